#include "game/field/DefeatLoot.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/Random.h"
#include "game/base/ScoreRecord.h"
// Kept pair with combat: the defeat tallies read the finishing action; loot packs parts.
#include "game/combat/CurrentAction.h"  // calls GetCurrentActionRecordKind
#include "game/combat/EquipParts.h"  // calls PackArmorEntry, PackBladeEntry, PackGemEntry
#include "game/field/Mechanisms.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

int32_t g_DefeatBonusCount = 0;

namespace {

constexpr uint16_t kNotCounted = 0xFFFF;

// The eight class counters: six in the score record's kill tallies, two in the
// word after them.
uint16_t ReadClassCounter(int32_t cls) {
    if (cls < 6) return g_ScoreRecord.classKills[cls];
    uint16_t halves[2];
    std::memcpy(halves, &g_ScoreRecord.reserved10, 4);
    return halves[cls - 6];
}
void WriteClassCounter(int32_t cls, uint16_t value) {
    if (cls < 6) {
        g_ScoreRecord.classKills[cls] = value;
        return;
    }
    uint16_t halves[2];
    std::memcpy(halves, &g_ScoreRecord.reserved10, 4);
    halves[cls - 6] = value;
    std::memcpy(&g_ScoreRecord.reserved10, halves, 4);
}

void Take(LootRecord* record, int piece) {
    record->pieceStates[piece] = kLootFilled;
    record->source |= 1;
}

}  // namespace

void RecordDefeatTally(const Actor* actor) {
    if (!actor) return;
    if (actor->kind == kActorKindHostile && actor->stats) {
        const int32_t cls = (actor->stats->classWord >> 24) & 7;
        const uint16_t counter = ReadClassCounter(cls);
        if (counter != kNotCounted) WriteClassCounter(cls, static_cast<uint16_t>(counter + 1));
        if (cls == g_ScoreRecord.killStreakClass) {
            g_ScoreRecord.killStreakCount =
                static_cast<uint8_t>(std::min<int32_t>(g_ScoreRecord.killStreakCount + 1, kStreakLimit));
        } else {
            g_ScoreRecord.killStreakClass = static_cast<uint8_t>(cls);
            g_ScoreRecord.killStreakCount = 0;
        }
        // The weapon streak grows with each defeat while the player keeps its weapon kind.
        const uint64_t weaponStreak = static_cast<uint32_t>(CountDefeatStreak());
        const uint64_t v = static_cast<uint16_t>(actor->stats->maximumHp);
        const uint64_t gain = v + v * g_ScoreRecord.killStreakCount / 2 + v * weaponStreak / 2 +
                              v * static_cast<uint32_t>(std::max(g_DefeatBonusCount, 0)) / 2;
        g_ScoreRecord.streakScore =
            static_cast<uint32_t>(std::min<uint64_t>(g_ScoreRecord.streakScore + gain, kDefeatScoreLimit));
    }
    if (actor->recordId <= 255)
        g_ScoreRecord.defeatedEnemies[actor->recordId / 32] |= 1u << (actor->recordId % 32);
}

bool IsRecordDefeated(int32_t recordId) {
    if (recordId < 0 || recordId > 255) return false;
    return (g_ScoreRecord.defeatedEnemies[recordId / 32] >> (recordId % 32)) & 1;
}

int32_t CountDefeatStreak() {
    if (GetCurrentActionRecordKind() >= 40) return g_ScoreRecord.weaponStreakCount;
    const ActorStats* s = g_PlayerActor ? g_PlayerActor->stats : nullptr;
    const uint8_t kind = s ? s->weapon.blade.category : 0;
    if (kind != g_ScoreRecord.weaponStreakCategory) {
        g_ScoreRecord.weaponStreakCategory = kind;
        g_ScoreRecord.weaponStreakCount = 0;
        return 0;
    }
    g_ScoreRecord.weaponStreakCount =
        static_cast<uint8_t>(std::min<int32_t>(g_ScoreRecord.weaponStreakCount + 1, kStreakLimit));
    return g_ScoreRecord.weaponStreakCount;
}

bool RollDropChance(int32_t chance) { return ShuffledRandom(255) < chance; }

void RollWeaponLoot(LootRecord* record, const EquippedWeapon& weapon, int32_t chance) {
    if (weapon.blade.definition == 0 || !RollDropChance(chance)) return;
    PackBladeEntry(&record->blade, &weapon.blade);
    Take(record, kLootBlade);
    if (weapon.grip.definition != 0) {
        PackGripEntry(&record->grip, &weapon.grip);
        Take(record, kLootGrip);
    }
    for (int i = 0; i < 3; ++i) {
        if (weapon.gems[i].definition == 0) continue;
        PackGemEntry(&record->weaponGems[i], &weapon.gems[i]);
        Take(record, kLootWeaponGems + i);
    }
    std::memcpy(record->weapon.nameGlyphs.data(), weapon.name.data(), weapon.name.size());
}

void RollShieldLoot(LootRecord* record, const EquippedShield& shield, int32_t chance) {
    if (shield.base.definition == 0 || !RollDropChance(chance)) return;
    PackArmorEntry(&record->shield.base, &shield.base);
    Take(record, kLootShield);
    for (int i = 0; i < 3; ++i) {
        if (shield.gems[i].definition == 0) continue;
        PackGemEntry(&record->shieldGems[i], &shield.gems[i]);
        Take(record, kLootShieldGems + i);
    }
}

void RollArmorLoot(LootRecord* record, const EquippedArmor& armor, int32_t chance) {
    if (armor.part.definition == 0 || !RollDropChance(chance)) return;
    PackArmorEntry(&record->accessory, &armor.part);
    Take(record, kLootAccessory);
}

void RollArmorLootPair(LootRecord* record, const EquippedArmor& armor, int32_t chance) {
    if (armor.part.definition == 0 || !RollDropChance(chance)) return;
    for (int i = 0; i < 2; ++i) {
        if (record->pieceStates[kLootArmor + i] == kLootFilled) continue;
        PackArmorEntry(&record->armor[i], &armor.part);
        Take(record, kLootArmor + i);
        return;
    }
    // Both armour entries are taken: a further piece is not kept.
}

void CopyLootItemPair(LootRecord* record, const ActorItemPair& a, const ActorItemPair& b) {
    const ActorItemPair* pairs[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        if (pairs[i]->id == 0) continue;
        record->items[i] = {pairs[i]->id, kLootFilled, static_cast<uint8_t>(pairs[i]->count)};
        record->source |= 1;
    }
}

void RollLootItem(LootRecord* record, const ActorItemPair& item) {
    if (item.id == 0 || !RollDropChance(item.count)) return;
    record->items[2] = {item.id, kLootFilled, 1};
    record->source |= 1;
}

LootRecord* BuildDefeatLoot(const Actor* actor) {
    if (!actor || !actor->stats) return nullptr;
    auto* record = static_cast<LootRecord*>(GameHeapAllocTop(sizeof(LootRecord)));
    if (!record) {
        Core::LogFormat(Core::LogLevel::Error, "actors", "no heap block for the loot of actor {}: none left",
                        actor->id);
        return nullptr;
    }
    std::memset(record, 0, sizeof(LootRecord));
    const ActorStats& s = *actor->stats;
    RollWeaponLoot(record, s.weapon, s.equipmentDropChances[0]);
    RollShieldLoot(record, s.shield, s.equipmentDropChances[1]);
    RollArmorLoot(record, s.accessory, s.equipmentDropChances[2]);
    for (const ActorBodyPart& part : s.bodyParts) RollArmorLootPair(record, part.armor, part.armorDropChance);
    CopyLootItemPair(record, s.items[0], s.items[1]);
    RollLootItem(record, s.items[2]);
    if (!(record->source & 1)) {
        GameHeapFreeTop(record);
        return nullptr;
    }
    const auto* queued = static_cast<const LootRecord*>(GetLootQueueHead());
    for (int guard = 0; queued && guard < 4096; queued = queued->next, ++guard) {
        if (queued->source == static_cast<uint32_t>(actor->id)) {
            GameHeapFreeTop(record);
            return nullptr;
        }
    }
    record->source = static_cast<uint32_t>(actor->id);
    PushLootRecord(record);
    return record;
}

void ResetDefeatLootState() { g_DefeatBonusCount = 0; }

}  // namespace OV::Game
