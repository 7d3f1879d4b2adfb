/*
 * Moves the class and affinity values of a weapon's blade, a shield's base or a limb's armour
 * after a hit. Two entry points choose the part and turn 1-based class and element arguments into
 * indices. The per-part steps then draw for a rise and, if it succeeds, draw again for falls in
 * related values. Totals are recomputed last so that they take in the new values.
 */
#include "game/combat/EquipmentLearning.h"

#include "game/base/EquipAssembly.h"
#include "game/base/TestSeams.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatStats.h"

namespace OV::Game {

namespace {

// A rise is queued as plain 1; a fall is the same 1 with the top bit set.
constexpr int32_t kLearningDown = static_cast<int32_t>(0x80000001u);  // a learning number -1

// A rise happens when a draw of 0..255 is at most 70 - (value + 100) / 4.
bool TryRise(int8_t& value) {
    // At 100 it returns before drawing, so no random number is used up. At value 0 the limit is 70
    // - 25 = 45, so 46 of the 256 draws succeed; at 99 the limit is 21.
    if (value >= 100) return false;
    if (g_TestSeams.trainingDraw(256) > 70 - (value + 100) / 4) return false;
    ++value;
    return true;
}
// A fall happens when a fresh draw is at most (value + 100) / 4 + 20.
bool TryFall(int8_t& value) {
    // A value of -99 can still fall, which makes -100 the floor. At value 0 the limit is 25 + 20 =
    // 45; at 99 it is 69.
    if (value < -99) return false;
    if (g_TestSeams.trainingDraw(256) > (value + 100) / 4 + 20) return false;
    --value;
    return true;
}

}  // namespace

void TrainClassValue(EquipPart& part, int32_t source, int32_t k) {
    if (k < 0 || k >= 6) return;
    if (!TryRise(part.classValues[k])) return;
    QueueLearningPopup(source, k, 1);
    for (int32_t step = 1; step <= 2; ++step) {
        // The two classes after k may pay for the rise, wrapping round: k = 5 gives 0 and 1.
        const int32_t n = (k + step) % 6;
        if (TryFall(part.classValues[n])) QueueLearningPopup(source, n, kLearningDown);
    }
}

void TrainAffinityValue(EquipPart& part, int32_t source, int32_t e) {
    if (e < 0 || e >= 7) return;
    if (!TryRise(part.affinities[e])) return;
    QueueLearningPopup(source, 6 + e, 1);
    const auto fall = [&](int32_t n) {
        if (TryFall(part.affinities[n])) QueueLearningPopup(source, 6 + n, kLearningDown);
    };
    if (e == kElementPhysical) {
        for (int32_t n = 1; n < 7; ++n) fall(n);
        // The eighth byte of the affinity row has no element; it falls with the others.
        int8_t spare = static_cast<int8_t>(part.unused47);
        if (TryFall(spare)) QueueLearningPopup(source, 13, kLearningDown);
        part.unused47 = static_cast<uint8_t>(spare);
        return;
    }
    // Pairs 1 with 3, 2 with 4 and 5 with 6. Entry 0 is not read, because Physical has returned
    // above.
    static constexpr int32_t kOpposite[7] = {0, 3, 4, 1, 2, 6, 5};
    fall(kElementPhysical);
    fall(kOpposite[e]);
}

void TrainAttackerWeapon(const ActionRecord& record, ActorStats& s, int32_t classPlusOne, int32_t elementPlusOne) {
    if (IsSpell(record) || !HasWeapon(s)) return;
    // An element the first effect word names is the one that trains.
    const uint32_t named = record.effectWords[0] >> 29;
    // The field is 1-based like the argument, so 3 trains affinity 2. It applies here even when
    // the caller passed 0.
    if (named != 0) elementPlusOne = static_cast<int32_t>(named);
    if (classPlusOne != 0) TrainClassValue(s.weapon.blade, 240, classPlusOne - 1);
    if (elementPlusOne != 0) TrainAffinityValue(s.weapon.blade, 240, elementPlusOne - 1);
    RecomputeWeaponTotals(s);
}

void TrainDefenderEquipment(const ActionRecord& record, ActorStats& s, int32_t classPlusOne, int32_t elementPlusOne,
                            int32_t limb) {
    const uint32_t c = ActionCategory(record);
    if (c == 15 || limb < 0 || limb >= kLimbCount) return;
    const uint32_t named = record.effectWords[0] >> 29;
    // Unlike on the attacker's side, a 0 from the caller still skips the element.
    if (named != 0 && elementPlusOne != 0) elementPlusOne = static_cast<int32_t>(named);
    const int32_t slot = SlotOfStats(&s);
    const bool shield = slot >= 0 && IsInStance(slot) && HasShield(s);
    // Candidates: -1 the shield, 0..5 a limb.
    int32_t candidates[7];
    int32_t count = 0;
    if (c >= 1 && c <= 4) {
        if (shield) candidates[count++] = -1;
        for (int32_t l = 0; l < kLimbCount; ++l) {
            if (HasLimbArmour(s, l)) candidates[count++] = l;
        }
    } else if (c == 6 || c == 8 || c == 11 || c == 12) {
        // The hit limb is a candidate whether or not it wears armour.
        candidates[count++] = limb;
    } else if (c == 5 || c == 7 || c == 14) {
        if (shield) candidates[count++] = -1;
        candidates[count++] = limb;
    }
    // Nothing to train: the draw is still made, and nothing changes.
    const int32_t pick = g_TestSeams.trainingDraw(count);
    if (count == 0) return;
    const int32_t chosen = candidates[pick];
    if (chosen < 0) {
        if (classPlusOne != 0) TrainClassValue(s.shield.base, 241, classPlusOne - 1);
        if (elementPlusOne != 0) TrainAffinityValue(s.shield.base, 241, elementPlusOne - 1);
        RecomputeShieldTotals(s);
        return;
    }
    ActorBodyPart& part = s.bodyParts[chosen];
    if (classPlusOne != 0) TrainClassValue(part.armor.part, part.learningSource, classPlusOne - 1);
    if (elementPlusOne != 0) TrainAffinityValue(part.armor.part, part.learningSource, elementPlusOne - 1);
    RecomputeBodyPartTotals(s, chosen);
}

}  // namespace OV::Game
