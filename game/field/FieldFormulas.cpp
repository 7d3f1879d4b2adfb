/*
 * Computes the risk hit chance and the HP amount of an action. Both amount functions share
 * ComputeAmount, which unpacks the action word, weighs the acting body part, weapon and shield
 * values, and adds an optional random spread; the callers then apply their own final clamp.
 */
#include "game/field/FieldFormulas.h"

#include "core/Log.h"
#include "game/base/Random.h"
#include "game/base/RoomData.h"
#include "game/field/Actors.h"

#include <algorithm>

namespace OV::Game {

AmountInputs ReadAmountInputs(const ActorStats& s) {
    return {s.maximumHp,
            s.hp,
            s.strength.current,
            s.weapon.strength.current,
            s.agility.current,
            s.weapon.classTotals[0].data(),
            s.weapon.affinityTotals[0].data(),
            s.weapon.classTotals[2].data(),
            s.weapon.affinityTotals[2].data(),
            s.owner,
            s.shield.classTotals[0].data(),
            s.shield.affinityTotals[0].data(),
            s.shield.dp,
            s.shield.maximumDp,
            s.shield.pp,
            s.shield.maximumPp,
            s.shield.damageTypeValues[0]};
}

namespace {

// The amount before the final clamp, or nothing (false) when the inputs are refused.
bool ComputeAmount(const uint32_t* words, ActionPair pair, int32_t index, int32_t spread, int32_t* amount,
                   int32_t* actorHp) {
    const ActorStats* stats = GetActorStats(pair.actor);
    // An index from 0 to 7 passes, since word index + 5 must lie inside the 13 words.
    if (words == nullptr || stats == nullptr || pair.part > 5 || index < 0 || index + 5 >= kActionWordCount) {
        Core::LogFormat(Core::LogLevel::Error, "actors", "action amount refused: actor {} part {} word {}", pair.actor,
                        pair.part, index + 5);
        return false;
    }
    const AmountInputs in = ReadAmountInputs(*stats);
    const ActorBodyPart& part = stats->bodyParts[pair.part];
    const uint32_t w = words[index + 5];
    const int32_t power = (w >> 22) & 31, c = (w >> 27) & 3, e = (w >> 29) & 7;
    const bool hasClass = (w & (3u << 27)) != 0;
    const bool hasElement = e > 1;  // element 1 adds nothing (and 0 names none)

    int32_t f = 100, g = 100;
    if (hasClass) {
        f = 100 + part.classValues[c];
        g = 100 + in.classValues[c];
    }
    if (hasElement) {
        f += part.elementValues[e - 1];
        g += in.elementValues[e - 1];
    }
    // Part damage takes up to 25 from the factor: 40 of 100 HP left gives 60 * 100 / 100 / 4 = 15.
    if (part.maximumHp != 0) f -= (part.maximumHp - part.hp) * 100 / part.maximumHp / 4;

    int32_t guard = 0;
    const ActorStats* linked = in.linkedActor >= 0 && in.linkedActor < kActorSlotCount ? GetActorStats(in.linkedActor)
                                                                                       : nullptr;
    if (linked && (linked->flags & 1)) {
        int32_t h = 100;
        if (hasClass) h += in.guardClassValues[c];
        if (hasElement) h += in.guardElementValues[e - 1];
        if (in.guardMaximum != 0) h -= (in.guardMaximum - in.guardCurrent) * 100 / in.guardMaximum / 4;
        if (in.guardBonusBase != 0) h += (in.guardBonus * 100 / in.guardBonusBase) >> 2;
        guard = h * in.guardValue;
    }
    const int32_t third = (hasClass ? in.thirdClassValues[c] : 0) + (hasElement ? in.thirdElementValues[e - 1] : 0);
    const int32_t base = (in.strength + in.addedStrength - 20) * (g + third);
    const int32_t divisor = std::max(in.speed / 2 + 100, 1);
    // With maximum HP 250, power 4, room byte 0, no guard, defence term 1000, base 2000 and
    // divisor 150, this is 100 - 20 + 10 = 90.
    const int32_t raw = (in.maximumHp / 10) * power + GetRoomInfoByte50() * 10 -
                        (guard + part.defence * f + base) / divisor + 10;
    // The total is narrowed to 16 bits before the sign test; a nonpositive result leaves just the
    // spread as the amount.
    const int16_t kept = static_cast<int16_t>(raw);
    const int32_t v = spread ? BellCurveRandom(11) - 5 : 0;
    *amount = kept <= 0 ? v : kept + v;
    *actorHp = in.hp;
    return true;
}

}  // namespace

int32_t RiskHitChances(uint32_t risk) {
    // Risk 54 gives 20400 >> 8 = 79 and so 99 chances. Testing the risk first also keeps a huge
    // value from overflowing the product.
    const int32_t limit = risk < 106 ? static_cast<int32_t>((risk * 100 + 15000) >> 8) : 100;
    return limit + 20;
}

int32_t RiskHitCheck() {
    const ActorStats* s = g_PlayerActor ? g_PlayerActor->stats : nullptr;
    // Without a player actor or stats the risk counts as 0.
    return ShuffledRandom(100) < RiskHitChances(s ? s->risk : 0) ? 1 : 0;
}

int32_t ActionAmount(const uint32_t* words, int32_t, ActionPair pair, int32_t index, int32_t spread) {
    int32_t amount = 0, hp = 0;
    if (!ComputeAmount(words, pair, index, spread, &amount, &hp)) return 0;
    return amount > 0 ? amount : 0;
}

int32_t ActionAmountCapped(const uint32_t* words, int32_t, ActionPair pair, int32_t index, int32_t spread) {
    int32_t amount = 0, hp = 0;
    if (!ComputeAmount(words, pair, index, spread, &amount, &hp)) return 0;
    if (amount <= 0) return 0;
    // An amount of 45 against 30 HP returns 29; with 1 HP or less left it returns 0.
    return amount >= hp ? std::max(hp - 1, 0) : amount;
}

}  // namespace OV::Game
