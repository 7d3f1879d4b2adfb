/*
 * Pairs the AI's functions with numeric addresses of the battle module and hands that table over,
 * with three copied data tables, as one section named game/ai. AiModuleData is the way in: it
 * builds its records on the first call and takes the function rows from AddressRows, which also
 * builds them just once. Both tables then live until the program ends.
 */
#include "game/ai/AiModuleData.h"

#include "game/ai/AiAreas.h"
#include "game/ai/AiCommands.h"
#include "game/ai/AiHeights.h"
#include "game/ai/AiLocomotion.h"
#include "game/ai/AiNavigation.h"
#include "game/ai/AiRecords.h"
#include "game/ai/RoomAi.h"
#include "game/ai/ScriptedNavigation.h"
#include "game/base/BootImage.h"
#include "game/field/TileOccupancy.h"

#include <vector>

namespace OV::Game {

namespace {

// A lambda initialises the function-local static, so the rows are built on the first call and
// later calls return a reference to the same vector. The rows follow topics and not address order
// (0x800e6158 is followed by 0x800db0bc), so a binary search over them would go wrong.
const std::vector<Content::ConsoleAddressRecord>& AddressRows() {
    static const std::vector<Content::ConsoleAddressRecord> rows = [] {
        Content::FunctionRows add{kBattleModulePath, {}};
        // Driver and set-up.
        add(0x800e65dc, RefreshRoomAiHeader);
        add(0x800e6828, RefreshAiMoveCapability);
        add(0x800e685c, SetAiMoveSpeeds);
        add(0x800e6b4c, BuildSpecialTerrain);
        add(0x800dc638, CheckRouteAvailability);
        add(0x800e68ec, MarkNavTileBlocked);
        add(0x800e6898, AddGimmickOccupancy);
        add(0x800e68a0, RemoveGimmickOccupancy);
        add(0x800e4690, IsNeighbourStepBlocked);
        // Scripted navigation.
        add(0x800e527c, RequestScriptedPath);
        add(0x800e5308, StepScriptedNavigation);
        // Ground navigation.
        add(0x800d8400, ProbeAiStep);
        add(0x800d954c, IsAiTileFree);
        add(0x800d96c8, TestAiGroundEdge);
        add(0x800d98e8, ProbeAiBlocker);
        add(0x800d9b6c, IsAiGroundPassable);
        add(0x800db93c, ScanAiGap);
        add(0x800e2f5c, ContinueAiDetour);
        add(0x800e3600, MoveAiDirectional);
        add(0x800e3bc8, SetAiDetourLines);
        add(0x800e3cdc, RearmAiDetour);
        add(0x800e3d5c, GetAiCardinalPassability);
        add(0x800e3ddc, RefreshAiDetourWord);
        add(0x800e4180, StartAiHesitation);
        add(0x800e4764, GetAiVerticalGait);
        add(0x800e47e4, IsAiTileBehind);
        add(0x800e49d8, ScanAiDescent);
        add(0x800e4b10, IssueAiLanding);
        add(0x800e4b18, IssueAiTakeoff);
        add(0x800e4b2c, ContinueAiRoute);
        add(0x800e4fe0, MoveAiTowardPoint);
        // Heights.
        add(0x800e0850, GetLowestPassableNeighbourHeight);
        add(0x800e6a6c, SampleAiSegmentHeights);
        // Commands.
        add(0x800d9538, StoreAiRandomAccumulator);
        add(0x800deefc, IssueAiActorCommand);
        // Areas.
        add(0x800dd7cc, FindNearestSpecialPoint);
        add(0x800df9a8, GetRouteGatePartner);
        add(0x800dfa54, GetRouteGateExit);
        add(0x800dfaf8, FindRouteGate);
        add(0x800dfbcc, PlanAiAreaTransition);
        add(0x800e19fc, StartAiNavigation);
        add(0x800e5ec0, FillAiGapHeight);
        add(0x800e5fdc, GetGapBankHeight);
        add(0x800e6098, BuildAiSpecialTerrain);
        add(0x800e6158, RebuildRoomAi);
        // Locomotion.
        add(0x800db0bc, ChooseMovementAction);
        add(0x800e02b4, ProbeAiAirBlocker);
        add(0x800e0678, IsAiFlightPassable);
        add(0x800e0918, TryAiLanding);
        add(0x800e0a68, MoveAiAirborne);
        add(0x800e1238, MoveAiAirborneToward);
        add(0x800e1388, FindAiStraightDestination);
        add(0x800e153c, MoveAiStraight);
        add(0x800e1764, MoveAiStraightToward);
        add(0x800e1850, MaskAiDirectionsBelow);
        add(0x800e1908, FollowAiSpecialRoute);
        add(0x800e1bb8, StepAiWanderWalk);
        add(0x800e1eac, StepAiWander);
        add(0x800e23ac, StepAiPatrol);
        add(0x800e24ec, StepAiApproach);
        add(0x800e2b2c, StepAiTracking);
        add(0x800e2ccc, IdleAiActor);
        // add.rows is a member of a local object, which a return statement does not move by
        // itself; without std::move the whole vector would be copied.
        return std::move(add.rows);
    }();
    return rows;
}

}  // namespace

Content::ModuleDataSection AiModuleData() {
    // Static storage keeps the array alive after the return, which matters if the section refers
    // to it instead of copying it. The first two offsets, 0x88eec and 0x88ef4, lie 8 bytes apart,
    // so the direction table has 8 bytes before the frame budget begins. StartAiHesitation stops
    // with a fatal error when the hesitation length it picks is still zero.
    static const Content::ModuleDataRecord records[] = {
        Content::CopyRecord(kBattleModulePath, 0x88eec, g_AiDirectionOffsets),
        Content::CopyRecord(kBattleModulePath, 0x88ef4, g_AiFrameBudget),
        Content::CopyRecord(kBattleModulePath, 0x88f58, g_AiHesitationLengths),
    };
    return {"game/ai", records, AddressRows(), {}};
}

}  // namespace OV::Game
