/*
 * Puts a continued game's player numbers into a live actor. The first word of the saved record
 * gates the copy in ApplyPlayerSavedStats and is zeroed after it, so a later call changes nothing
 * until that word is set again.
 */
#include "game/base/SaveBlock.h"

#include "game/base/Actor.h"

namespace OV::Game {

SaveBlockPlayer g_SaveBlockPlayer{};
SaveBlockPlacement g_SaveBlockPlacement{};

void ApplySavedPlayerRecord(const SavedPlayer& t, Actor& player) {
    // Without a stats block nothing is copied, not even the stance, which lies in the actor
    // itself.
    if (player.stats == nullptr) return;
    ActorStats& s = *player.stats;
    s.hp = t.hp, s.maximumHp = t.maximumHp, s.mp = t.mp, s.maximumMp = t.maximumMp;
    // Each stat pair takes the total first and the plain value second; swapping them would still
    // compile.
    s.strength = {t.totalStrength, t.strength};
    s.intelligence = {t.totalIntelligence, t.intelligence};
    s.agility = {t.totalAgility, t.agility};
    // The casts narrow the saved fields to the actor's widths, so a risk of 65,537 would arrive as
    // 1.
    s.risk = static_cast<uint16_t>(t.risk);
    s.recovery = t.recovery;
    s.statuses = static_cast<uint32_t>(t.statuses);
    s.statusTimers = t.statusTimers;
    for (size_t i = 0; i < t.limbs.size(); ++i) {
        ActorBodyPart& part = s.bodyParts[i];
        const SavedLimb& limb = t.limbs[i];
        part.hp = static_cast<int16_t>(limb.hp);
        part.maximumHp = static_cast<int16_t>(limb.maximumHp);
        for (size_t k = 0; k < limb.types.size(); ++k) part.classValues[k] = static_cast<int16_t>(limb.types[k]);
        for (size_t k = 0; k < limb.affinities.size(); ++k) {
            part.elementValues[k] = static_cast<int16_t>(limb.affinities[k]);
        }
    }
    player.stance = static_cast<uint32_t>(t.weaponDrawn);
}

void ApplyPlayerSavedStats(Actor* player) {
    if (player == nullptr || !IsLoadedFromSaveFlagSet()) return;
    ApplySavedPlayerRecord(g_SaveBlockPlayer.player, *player);
    ClearLoadedFromSaveFlag();
}

bool IsLoadedFromSaveFlagSet() { return g_SaveBlockPlayer.player.headWord != 0; }
void ClearLoadedFromSaveFlag() { g_SaveBlockPlayer.player.headWord = 0; }

// Zeroing the player block also clears its flag word, so no copy is pending afterwards.
void ResetSaveBlockState() {
    g_SaveBlockPlayer = SaveBlockPlayer{};
    g_SaveBlockPlacement = SaveBlockPlacement{};
}

}  // namespace OV::Game
