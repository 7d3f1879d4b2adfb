/*
 * Puts the combat rules back to their starting state and owns the action state record that
 * g_ActionState points at. ResetCombatState clears the copied module tables, then runs the
 * subsystems' own resets, and ends with InitActionState, which can also be called on its own.
 */
#include "game/combat/CombatReset.h"

#include "game/base/ActionTable.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/ArtsProgress.h"
#include "game/combat/BattleModes.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatCamera.h"
#include "game/combat/CombatFlow.h"
#include "game/combat/CombatFlowModuleData.h"
#include "game/combat/CombatModuleData.h"
#include "game/combat/EffectLaunches.h"
#include "game/combat/EquipmentLearning.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemData.h"
#include "game/combat/ItemPickup.h"
#include "game/combat/ItemTexts.h"
#include "game/combat/StatusEffects.h"
#include "game/combat/TargetPages.h"
#include "game/combat/TargetSphere.h"
#include "game/combat/Targeting.h"
#include "game/combat/TileEvents.h"

#include <memory>

namespace OV::Game {

namespace {
// The record is large (93 KB): it lives for the process and is cleared per session.
std::unique_ptr<ActionState> g_ActionStateRecord;
}  // namespace

void InitActionState() {
    // Allocated on the first call only; later calls clear the same object in place, so its address
    // does not change.
    if (!g_ActionStateRecord) g_ActionStateRecord = std::make_unique<ActionState>();
    *g_ActionStateRecord = ActionState{};
    g_ActionState = g_ActionStateRecord.get();
}

void ResetCombatState() {
    Content::ClearModuleData(CombatModuleData());
    Content::ClearModuleData(CombatFlowModuleData());
    g_MapCompletion = {};
    ResetActionTableState();
    // The decided addresses sit in a static vector that outlives the reset, so they need a call of
    // their own.
    ForgetStatusSetterAddresses();
    ResetActionResolutionState();
    ResetStatusEffectsState();
    ResetTileEventsState();
    ResetArtsProgressState();
    ResetInventoryState();
    ResetItemPickupState();
    ResetItemDataState();
    ResetItemTextsState();
    ResetBattlePopupsState();
    ResetBattleModesState();
    ResetCombatFlowState();
    ResetTargetPagesState();
    ResetTargetSphereState();
    ResetEffectLaunchesState();
    ResetTargetingState();
    InitActionState();
}

}  // namespace OV::Game
