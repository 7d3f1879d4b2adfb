#include "game/combat/CurrentAction.h"

#include "game/base/ActionTable.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/CombatResults.h"

#include <algorithm>

namespace OV::Game {

// Where the game keeps the menu-block word and the action-ban bits is not known: nothing blocks.
int32_t GetPlayerMenuBlockWord() { return 0; }
uint32_t GetPlayerActionBanBits() { return 0; }
// Which flags of the action state a tile event clears is not known: none are.
void ClearActionStateFlags() {}
// What the 16-bit counter a full restore clears counts is not known: nothing keeps it.
void ResetCombatRestoreCounter() {}

namespace {
const ActionSlot* Current() { return g_ActionState != nullptr ? &CurrentRingSlot(*g_ActionState) : nullptr; }
}  // namespace

int32_t GetActionHitCount() {
    const ActionSlot* slot = Current();
    return slot != nullptr ? std::min<int32_t>(slot->targetCount, kMaxActionTargets) : 0;
}

int32_t GetActionHitImpactKind(int32_t target) {
    const ActionSlot* slot = Current();
    if (slot == nullptr || target < 0 || target >= GetActionHitCount()) return 0;
    return slot->targets[target].impactKind;
}

int32_t GetCurrentActionId() {
    const ActionSlot* slot = Current();
    return slot != nullptr ? slot->action : 0;
}

// An action's kind is its record's class number: attacks lie below 40. No action (0) is kind 0.
int32_t GetCurrentActionRecordKind() {
    const int32_t action = GetCurrentActionId();
    return action >= 1 && action <= 255 ? GetActionRecord(action).number : 0;
}

bool CurrentActionHasEffect() { return ActionPlaysEffect(GetActionRecord(GetCurrentActionId())); }

void ApplyResultsOfCurrentAction() {
    const ActionSlot* slot = Current();
    if (slot == nullptr) return;
    uint32_t applied = 0;  // one bit per actor slot
    for (int32_t i = 0; i < GetActionHitCount(); ++i) {
        const CombatResult& r = slot->targets[i];
        if (r.targetKind != 0 || r.actorSlot >= 16 || (applied & (1u << r.actorSlot)) != 0) continue;
        applied |= 1u << r.actorSlot;
        ApplyCombatResults(r.actorSlot, nullptr);
    }
}

void LoadTrapAction(int32_t actionId, int32_t actor) {
    if (g_ActionState == nullptr) return;
    ActionSlot& command = g_ActionState->slots[0];
    ClearActionSlot(command);
    command.action = static_cast<uint16_t>(actionId);
    command.attacker.targetKind = 3;
    command.targetCount = 1;
    command.targets[0].actorSlot = static_cast<uint8_t>(actor);
    ResolveCombatAction(actionId, CurrentRingSlot(*g_ActionState), command, 1);
}

}  // namespace OV::Game
