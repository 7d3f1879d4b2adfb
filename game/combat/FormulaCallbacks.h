#pragma once
// The operations the four formula callback tables can hold: hit chances, conditions,
// amounts and effects. Which operation stands in which slot is battle-module data;
// every operation is listed by name in FormulaOperations() with its console address.
// Integer arithmetic throughout; division truncates toward zero.

#include "game/base/ActionTable.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace OV::Game {

struct ActorStats;

// The element of an effect word: its own, or the attacker's weapon's strongest
// affinity (Physical counting as 0 below 1, ties to the lower index).
uint8_t ActionElement(uint32_t word, const CombatResult& attacker);

// Helpers the callbacks share.
int32_t TargetEvasion(const ActionRecord& record, const CombatResult& target, int32_t word);
int32_t WeaponGemAccuracy(const ActionRecord& record, const CombatResult& attacker);
int32_t GemDamageFactor(const ActionRecord& record, const CombatResult& attacker, const CombatResult& target,
                        int32_t amount);
int32_t GemPpFactor(const CombatResult& attacker, int32_t amount);
void SpreadOverLimbs(CombatResult& target, const ActorStats& stats, int32_t amount);
void SpreadByDamage(CombatResult& target, const ActorStats& stats, int32_t amount);
// The hit limb takes the whole amount.
void OnLimb(CombatResult& target, int32_t amount);
// Each limb takes its armour's share (percent) of the amount.
void ByArmourShare(CombatResult& target, const ActorStats& stats, int32_t amount);
void DistributeOverLimbs(const ActionRecord& record, CombatResult& target, const ActorStats& stats, int32_t amount);
void WearOnHit(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t amount);
void PpGainOnHit(const ActionRecord& record, CombatResult& attacker, CombatResult& target, int32_t amount);

// A named operation that a callback table slot can hold.
struct FormulaOperation {
    enum class Table : uint8_t { HitChance, Condition, Amount, Effect, Helper };
    std::string_view name;
    Table table;
    uint32_t consoleAddress;  // 0: the console address is not known
    const void* function;
};
std::span<const FormulaOperation> FormulaOperations();
// The operation of a table by its name; null when there is none.
const void* FindFormulaOperation(FormulaOperation::Table table, std::string_view name);

}  // namespace OV::Game
