#pragma once
// The field's formulas that the combat tables call: the risk hit chance and the two
// action amounts (one of them never takes the last HP point).

#include "game/base/Actor.h"

#include <cstdint>

namespace OV::Game {

// The acting actor (slot 0..15) and which of its six body parts acts.
struct ActionPair {
    uint8_t actor;
    uint8_t part;
};

// An action record's words: the formulas read word index + 5 of 13.
inline constexpr int32_t kActionWordCount = 13;

// 1 when a ShuffledRandom(100) draw falls below the limit the player's risk sets:
// 78 in 100 at risk 0, always from risk 55.
int32_t RiskHitCheck();
// The number of the 100 draws that succeed at a risk value.
int32_t RiskHitChances(uint32_t risk);
int32_t ActionAmount(const uint32_t* words, int32_t unused, ActionPair pair, int32_t index, int32_t spread);
int32_t ActionAmountCapped(const uint32_t* words, int32_t unused, ActionPair pair, int32_t index, int32_t spread);

// The stats fields the amounts read, by role.
struct AmountInputs {
    int32_t maximumHp, hp, strength, addedStrength, speed;
    const int16_t* classValues;      // 6 (the weapon's class totals)
    const int16_t* elementValues;    // 7
    const int16_t* thirdClassValues;
    const int16_t* thirdElementValues;
    int32_t linkedActor;             // whose stats flag bit 0 enables the guard term
    const int16_t* guardClassValues;
    const int16_t* guardElementValues;
    int32_t guardCurrent, guardMaximum, guardBonus, guardBonusBase, guardValue;
};
AmountInputs ReadAmountInputs(const ActorStats& stats);

}  // namespace OV::Game
