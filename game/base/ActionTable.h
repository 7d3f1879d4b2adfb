#pragma once
// The action table and its queries (cost, recovery, usability, the known bits), the
// four formula callback tables that the effect words index, and the small battle
// module tables the combat rules read. All are filled at boot from module data.

#include "game/base/ActionRecords.h"

#include <array>
#include <cstdint>
#include <span>

namespace OV::Game {

struct ActorStats;

// Formula callbacks, as the tables hold them.
using HitChanceCallback = int32_t(const ActionRecord& record, CombatResult& attacker, CombatResult& target,
                                  int32_t word, int32_t commit);
using ConditionCallback = int32_t(const ActionRecord& record, CombatResult& target, int32_t word);
using AmountCallback = int16_t(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t word,
                               int32_t commit);
using EffectCallback = void(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t commit,
                            int32_t word);

inline constexpr int32_t kHitChanceSlots = 8;
inline constexpr int32_t kConditionSlots = 40;
inline constexpr int32_t kAmountSlots = 27;
inline constexpr int32_t kEffectSlots = 70;

extern ActionTable g_ActionTable;
extern HitChanceCallback* g_HitChanceTable[kHitChanceSlots];
extern ConditionCallback* g_ConditionTable[kConditionSlots];
extern AmountCallback* g_AmountCalculatorTable[kAmountSlots];
extern EffectCallback* g_EffectCallbackTable[kEffectSlots];

// Battle-module tables.
extern uint8_t g_CategoryReactionTable[16];  // nonzero: no hit reaction for the category
struct PlayerLimbStatusTable {
    uint8_t rules[4];  // the status rule of limbs 0..3 of the player
    uint32_t masks[4];
};
static_assert(sizeof(PlayerLimbStatusTable) == 20);
extern PlayerLimbStatusTable g_PlayerLimbStatuses;
extern uint16_t g_AmountScale[12];  // by weapon kind
extern uint8_t g_ActionGroupCounts[4];
extern const uint8_t* g_ActionGroupLists[4];
// Group g's action numbers: its count, cut where a list in the battle module's data
// would run past that data; empty for a group outside 0..3 or without a list.
std::span<const uint8_t> ActionGroupActions(int32_t group);
// Kills of weapon class k at level L that unlock the next art (10 x 4).
extern uint16_t g_KillThresholds[10][4];

// The actions the player has learned, one bit per action id, most significant bit
// first: action n is bit 7 - n % 8 of byte n / 8 (part of the saved game state).
extern uint8_t g_LearnedActionBits[32];
// Copies the learned bits into the known bits of all 256 records.
void UnpackLearnedActionFlags();

// The record of the action being carried out; allocated at in-game set-up.
extern ActionState* g_ActionState;

// The record of an action number; action 0 and numbers outside 0..255 give action 0's
// record (read-only use only).
const ActionRecord& GetActionRecord(int32_t action);
// The record's 52 bytes as the disc holds them, or null outside 0..255.
const uint8_t* GetActionRecordBytes(int32_t action);

// Cost: amount bits 0-15, cost kind bits 16-23, affordable bit 24.
inline constexpr uint32_t kCostAffordable = 1u << 24;
uint32_t CheckActionCost(int32_t action, ActorStats& stats, int32_t commit);
uint32_t CheckActorActionCost(int32_t action, int32_t actorSlot);
int32_t AddActionRecovery(int32_t action, ActorStats& stats, int32_t commit);
int32_t GetActionUsability(int32_t actorSlot, int32_t action);

int32_t IsActionKnown(int32_t action);
void LearnAction(int32_t action);
int32_t IsAnyActionKnownInGroup(int32_t group);
// The two fixed lists of 14 action ids of the boot data (0 ends a list); empty until
// their place is known.
extern std::array<std::array<uint8_t, 14>, 2> g_FixedActionLists;
bool IsAnyActionKnownInList(int32_t list);
// The four actions 180 + 4c .. 183 + 4c of the player's weapon class c (1..10); a class
// outside 1..10 has none (logged).
int32_t IsAnyWeaponActionKnown();

void ResetActionTableState();

}  // namespace OV::Game
