/*
 * Tests how the camera moves onto a combat action and back, and two helpers for the map and for a
 * fixed-pitch matrix. The fixture puts one action in the current ring slot, with the player at x 0
 * and the target at x 400. Camera steps then change the field camera's distance, the projection
 * distance and the look-at point, while the frame pacing or the sub-mode tells when the movement
 * is done.
 */
#include "game/combat/CombatCamera.h"

#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/ViewContext.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/CombatFlow.h"
#include "game/combat/Targeting.h"
#include "game/field/FieldCamera.h"
#include "game/field/MapProgress.h"
#include "game/session/GameServices.h"
#include "game/session/InGameModes.h"
#include "support/CombatBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::Game {
namespace {

class CombatCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        build.AddActor(0);
        build.AddActor(1, 100, 400, 0);
        OV::Test::GiveTestActorJoints(*g_ActorModelTable[0], {{0, -50, 0, 1, -1}});
        OV::Test::GiveTestActorJoints(*g_ActorModelTable[1], {{400, -50, 0, 1, -1}});
        ActionSlot& s = CurrentRingSlot(*g_ActionState);
        ClearActionSlot(s);
        s.action = 1;
        s.targetCount = 1;
        s.targets[0].actorSlot = 1;
        s.targets[0].limb = 255;  // the body
        g_CombatFlow.ringCount = 1;
        g_InGameMode = kModeAction;
    }
    OV::Test::CombatBuilder build;
};

TEST_F(CombatCameraTest, TheActionSavesTheDistanceOfTheZoomMode) {
    struct Case {
        int32_t zoomMode, distance, saved;
    };
    // Zooming in or near: 1,536; zooming out or far: 2,304, whatever the distance is now.
    for (const Case c : {Case{0, 2000, 1536}, Case{1, 1536, 1536}, Case{2, 1700, 2304}, Case{3, 2304, 2304}}) {
        // The mode decides and not the present distance: in mode 2 a camera still at 1700 is saved
        // as 2304, the distance its zoom is heading for.
        g_FieldCamera.zoomMode = c.zoomMode;
        g_FieldCamera.distance = c.distance;
        BeginCombatAction(0, 1);
        EXPECT_EQ(g_CombatFlow.savedDistance, c.saved) << "zoom mode " << c.zoomMode;
    }
}

TEST_F(CombatCameraTest, TheCloseZoomMovesTheFieldCameraOntoTheAction) {
    g_RoomCameraBounds = {-20, -20, 20, 20};
    g_CombatFlow.zoomKind = 1;
    g_FieldCamera.zoomMode = 1;
    g_FieldCamera.distance = 1700;
    g_InGameSubMode = 4;
    StepCombatCamera();
    EXPECT_EQ(g_FieldCamera.distance, 1536) << "below 1729: straight to 1536";
    EXPECT_EQ(g_ProjectionDistance, 576);
    EXPECT_GT(g_ViewContext.target.x, 0) << "the look-at moves toward the midpoint of attacker and target";
    EXPECT_EQ(g_FramePacing, 2) << "the scale is not there yet";
    // The limit of 200 steps makes a camera that never settles fail the checks below instead of
    // hanging the test.
    for (int i = 0; i < 200 && g_FramePacing != 4; ++i) StepCombatCamera();
    EXPECT_EQ(g_ProjectionDistance, 768);
    // The look-at point carries 12 fraction bits, so the midpoint of x 0 and x 400 is 200 * 4096.
    EXPECT_EQ(g_ViewContext.target.x, 200 * 4096) << "centred between attacker and target";
    EXPECT_EQ(g_FramePacing, 4) << "settled: the action starts (without an effect its results apply)";
}

TEST_F(CombatCameraTest, TheCameraWorksOnlyWhileItsZoomRests) {
    g_CombatFlow.zoomKind = 2;
    // Mode 2 is a zoom still under way, and the combat camera must not move the distance at the
    // same time. In mode 3 the zoom rests, so the same call takes one step of 192.
    g_FieldCamera.zoomMode = 2;
    g_FieldCamera.distance = 1536;
    StepCombatCamera();
    EXPECT_EQ(g_FieldCamera.distance, 1536);
    g_FieldCamera.zoomMode = 3;
    StepCombatCamera();
    EXPECT_EQ(g_FieldCamera.distance, 1536 + 192);
}

TEST_F(CombatCameraTest, EasingBackReturnsAFarCameraToItsDistance) {
    g_FieldCamera.zoomMode = 3;
    // Zoom mode 3 makes 2304 the distance to return to. From 1536 that is four steps of 192: 1728,
    // 1920, 2112 and 2304. The phase may end only on the fourth, when the projection distance is
    // back at 512 too.
    StoreActionCameraDistance();
    g_FieldCamera.distance = 1536;
    SetViewProjectionDistance(768);
    g_InGameSubMode = 11;
    RunActionPhase();
    EXPECT_EQ(g_InGameSubMode, 11);
    EXPECT_EQ(g_FieldCamera.distance, 1536 + 192);
    for (int i = 0; i < 2; ++i) RunActionPhase();
    EXPECT_EQ(g_InGameSubMode, 11) << "the distance is still 2,304 - 192";
    RunActionPhase();
    EXPECT_EQ(g_ProjectionDistance, 512);
    EXPECT_EQ(g_FieldCamera.distance, 2304);
    EXPECT_EQ(g_InGameMode, kModeGimmickSettle) << "back at the player: the field continues";
}

TEST_F(CombatCameraTest, TheShoulderButtonsTurnTheCameraWhileTargetingOnly) {
    // The action mode's camera step is the field camera's turn and zoom; it does not
    // turn while the camera moves onto the action (4) or back (11).
    for (const auto& [subMode, turns] : {std::pair{1, true}, std::pair{4, false}, std::pair{11, false}}) {
        // Cleared for each case, because the turn started in sub-mode 1 would otherwise still show
        // in the next ones.
        g_FieldCamera.rotationState = 0;
        g_InGameSubMode = subMode;
        g_Pads.held = 0x4;
        RunInGameModeHandler();
        EXPECT_EQ(g_FieldCamera.rotationState != 0, turns) << "sub-mode " << subMode;
    }
}

TEST_F(CombatCameraTest, FixedPitchRotation) {
    Render::Matrix4096 m{};
    BuildFixedPitchRotation(&m, 0);
    // In this fixed point 4096 stands for 1. The pitch is 50 degrees: its cosine gives 2633 and
    // its sine 3138, whatever the angle passed in. With that angle at 0, the first element stays
    // 4096.
    EXPECT_EQ(m.m[0], 4096);
    EXPECT_EQ(m.m[4], 2633);
    EXPECT_EQ(m.m[7], 3138);
    EXPECT_EQ(m.m[8], 2633);
}

TEST_F(CombatCameraTest, MapCompletionCountsMaskedBits) {
    // With a full mask no bit is filtered out. The first word gives 8 and bit 23 counts for two,
    // so 10 of 361 gives 2 percent after integer division.
    g_MapCompletion.mapMask.fill(0xFFFFFFFF);
    g_MapProgressBitmap[0] = 0xFF;
    g_MapProgressBitmap[1] = 1u << 23;  // also counts bit 22
    EXPECT_EQ(GetMapCompletionPercent(), 10 * 100 / 361);
    g_RoomList[5] = {2, 3};
    g_MapProgressBitmap[0] = 1u << 5;
    uint8_t list[4 + 24] = {};
    // Entries are 12 bytes long and follow a 4-byte header, so the buffer ends after the second.
    // The byte size passed in, not the claimed count, must stop the loop.
    list[0] = 3;  // three entries claimed, two fit
    list[4] = 2;
    list[6] = 4;  // room 3 + 1
    list[16] = 9;
    list[18] = 9;
    RefreshListFlagStates(list, sizeof list);
    uint32_t flag = 0;
    std::memcpy(&flag, list + 4, 4);
    // The flag word overwrites the zone and room bytes that selected the entry. Zone 2, room 3 is
    // room list entry 5, hence bit 5.
    EXPECT_EQ(flag, 1u << 5) << "the masked bit of its room, in its shown word";
    std::memcpy(&flag, list + 16, 4);
    EXPECT_EQ(flag, 0u) << "an unlisted room";
}

}  // namespace
}  // namespace OV::Game
