/*
 * Ties entries of the battle module to the functions and tables of the combat code. AddressRows
 * lists functions by address, and CombatFlowModuleData joins that list with records that link
 * module offsets to the targeting and sphere tables. Both lists are built once, on first use, and
 * kept for the rest of the run.
 */
#include "game/combat/CombatFlowModuleData.h"

#include "game/combat/ActionCycle.h"
#include "game/combat/BattleModes.h"
#include "game/combat/CombatCamera.h"
#include "game/combat/CombatFlow.h"
#include "game/combat/CombatModuleData.h"
#include "game/combat/EffectLaunches.h"
#include "game/combat/TargetSphere.h"
#include "game/combat/Targeting.h"

#include <vector>

namespace OV::Game {

namespace {

// Returns a reference to the one static list, so repeated calls do not build it again.
const std::vector<Content::ConsoleAddressRecord>& AddressRows() {
    static const std::vector<Content::ConsoleAddressRecord> rows = [] {
        // The rows added below belong to kBattleModulePath. Each number is a plain literal that
        // compiles whatever its value, so a changed row has to be checked by hand.
        Content::FunctionRows add{kBattleModulePath, {}};
        // Combat flow.
        add(0x80069C6C, OpenChainWindowOnHit);
        // StepCombatFollowUp has no row of its own; StepCombatFlow calls it directly.
        add(0x80078AB4, StepCombatFlow);
        // Battle modes.
        add(0x8006C2FC, FreezeFieldForContainer);
        add(0x8006C350, FreezeFieldForDoor);
        add(0x8006C39C, EnterDimmedPause);
        add(0x8006C40C, LeaveDimmedPause);
        add(0x8006F5CC, ReturnToFreeMovement);
        add(0x800733F8, PlayFieldEffect);
        add(0x80073484, ReturnToFreeMovementAfterAction);
        add(0x8007352C, OpenShortcutChoice);
        add(0x80073554, LeaveDimmedMode);
        add(0x8007357C, OpenCommandMenuDimmed);
        add(0x800735CC, CloseMenuAndRestoreField);
        add(0x800735F8, DispatchPlayerCommand);
        add(0x8007B410, DimFieldShort);
        add(0x8007B470, RestoreFieldShort);
        add(0x8007C088, GetActorStanceBit);
        add(0x8007C0AC, SetActorBattleStance);
        add(0x8008B4C8, SetFieldOverlayShown);
        // Combat camera and action steps.
        add(0x80077F14, GetActorJointOrOrigin);
        add(0x80077F70, GetActionTargetDistance);
        add(0x800780A8, GetActionMidpoint);
        add(0x8007820C, CentreCameraOnAction);
        add(0x80078248, StepCommandTargeting);
        add(0x800782E4, StepAreaTargeting);
        add(0x80078364, StepCursorTargeting);
        add(0x800784AC, StepCombatCamera);
        add(0x80078748, CheckActionReadyToPlay);
        add(0x800787F0, StartActionEffects);
        // Not to be confused with StartActionEffect in the next row. StepCombatCamera calls that
        // one when the camera has settled; this one applies the results and launches effect phase
        // 0.
        add(0x80079030, StartActionEffect);
        add(0x80079050, ReplanForCurrentAction);
        add(0x800790BC, CheckActionOutcome);
        add(0x800793C0, EaseCameraScaleToDefault);
        add(0x8008B590, BuildFixedPitchRotation);
        // Effect launches.
        add(0x8006C4C4, SpawnEffectOnActionTarget);
        add(0x8006C84C, SpawnActionHitEffects);
        add(0x8006D028, StartScreenTint);
        add(0x8006D064, EndScreenTint);
        add(0x8006F450, SpawnPositionEffect);
        add(0x8006F4B0, SpawnTileEffect);
        add(0x8006F848, SpawnPlayerAuraEffect);
        add(0x80074294, GetEffectBusyBits);
        add(0x8007BE20, BeginScriptEffect);
        add(0x8006CDB8, FlagActorModelForEffect);
        // The ForScript functions are listed here, while the combat steps call
        // CanLaunchEffectPhase and LaunchEffectPhase of the effect manager.
        add(0x8007BEC4, LaunchEffectPhaseForScript);
        add(0x8007BEE4, GetEffectStateForScript);
        add(0x8006C480, StartLimbTrail);
        add(0x8006C4A4, EndLimbTrails);
        add(0x8007BF0C, CanLaunchEffectPhaseForScript);
        add(0x8006B214, ClearPlayerStatusBit20);
        add(0x8006B270, ClearPlayerStatusBits21To24);
        add(0x8006B2D4, ClearPlayerStatusBits25To28);
        // This row and the next are map progress functions defined with the combat camera, not
        // effect launches. The list as a whole is not in ascending address order, so a search must
        // not assume it is.
        add(0x8008B4D8, RefreshListFlagStates);
        add(0x8008E5F0, GetMapCompletionPercent);
        // The explicit move is needed: rows is a member of a local object, and returning it
        // plainly would copy the vector.
        return std::move(add.rows);
    }();
    return rows;
}

}  // namespace

Content::ModuleDataSection CombatFlowModuleData() {
    // Static, like the address rows, so the records outlive the call and the returned section can
    // refer to them. Each record names the module, an offset in it and the global table that
    // belongs to it; the offset and the table must be changed together.
    static const Content::ModuleDataRecord records[] = {
        Content::CopyRecord(kBattleModulePath, 0x7F984, g_TargetCategoryTables.chooseInRange),
        Content::CopyRecord(kBattleModulePath, 0x7F9B4, g_TargetCategoryTables.selfAllowed),
        Content::CopyRecord(kBattleModulePath, 0x7F9C4, g_TargetCategoryTables.bodyParts),
        Content::CopyRecord(kBattleModulePath, 0x7F9D4, g_TargetCategoryTables.sideMask),
        Content::CopyRecord(kBattleModulePath, 0x81A34, g_SphereRings),
        Content::CopyRecord(kBattleModulePath, 0x81AC4, g_SpherePoints),
        Content::CopyRecord(kBattleModulePath, 0x81C38, g_SphereMeshIndex),
        Content::CopyRecord(kBattleModulePath, 0x81C6C, g_SphereCommands),
        Content::CopyRecord(kBattleModulePath, 0x81E70, g_SphereMarkers.texture),
        Content::CopyRecord(kBattleModulePath, 0x81E84, g_SphereMarkers.offset),
        Content::CopyRecord(kBattleModulePath, 0x81E98, g_SphereMarkers.size),
        Content::CopyRecord(kBattleModulePath, 0x81EAC, g_SphereMarkerFrame),
    };
    return {"game/combat", records, AddressRows(), {}};
}

}  // namespace OV::Game
