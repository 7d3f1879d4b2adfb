/*
 * Tests the field camera: turning, zooming, following the player, building the view matrix and
 * going in and out of first person. The tests write pad state and game mode straight into the
 * globals, call an update once per frame, and read the result back. Turning and zooming change the
 * orbit in g_FieldCamera, the follow code moves the target in g_ViewContext, and BuildViewMatrix
 * works from the eye and target there. Angles have 4096 steps to a full turn. Eye and target hold
 * 4096 steps to a unit, while actor positions are whole units.
 */
#include "game/field/FieldCamera.h"

#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/ViewContext.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace OV::Game {
namespace {

using Render::LongVector;

class FieldCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        SetFieldCameraDefaults();
        // The bounds are in tiles of 128 units, so the room is 4096 units wide and the player at
        // 2048 stands in its middle.
        g_RoomCameraBounds = {0, 0, 32, 32};
        g_InGameMode = kModeFreeMovement;
        player_ = OV::Test::PlaceTestActor(0, {.x = 2048, .y = 0, .z = 2048});
    }
    // Nothing here clears the pressed bits between updates, so a test calls Hold again after one
    // update to make a single press.
    void Hold(uint32_t held, uint32_t pressed = 0) {
        g_Pads.held = held;
        g_Pads.pressed = pressed;
    }
    OV::Test::TestActor player_{};
};

TEST_F(FieldCameraTest, HeldTurnCarriesIntoTheNextStepAndReleaseEndsOnAMultipleOf512) {
    // Held throughout: the turn passes 2560 without stopping.
    Hold(0x4);
    bool passedFirstStep = false;
    for (int frame = 0; frame < 200 && g_FieldCamera.yaw < 3072; ++frame) {
        UpdateFieldCameraRotation();
        if (g_FieldCamera.yaw > 2560) passedFirstStep = true;
        EXPECT_LE(g_FieldCamera.rotationSpeed, 40);
    }
    EXPECT_TRUE(passedFirstStep);
    EXPECT_EQ(g_FieldCamera.rotationState, 2) << "still turning while held";
    // Released: the turn ends on the next multiple of 512 and stays there.
    Hold(0);
    for (int frame = 0; frame < 200 && g_FieldCamera.rotationState != 0; ++frame) UpdateFieldCameraRotation();
    EXPECT_EQ(g_FieldCamera.rotationState, 0);
    EXPECT_EQ(g_FieldCamera.yaw % 512, 0);
    // The loop above ended at 3072 or more, so the release must finish the turn forwards and never
    // swing back to an earlier step.
    EXPECT_GT(g_FieldCamera.yaw, 3072 - 1);

    // Turning down from 0 wraps into the turn: 3584.
    SetFieldCameraDefaults();
    // One held frame is enough to start a whole step: 0 - 512 = -512, which wraps to 3584. Yaw and
    // its target are set together so that no turn is pending at the start.
    g_FieldCamera.yaw = g_FieldCamera.targetYaw = 0;
    Hold(0x8);
    UpdateFieldCameraRotation();
    Hold(0);
    for (int frame = 0; frame < 200 && g_FieldCamera.rotationState != 0; ++frame) UpdateFieldCameraRotation();
    EXPECT_EQ(g_FieldCamera.yaw, 3584);

    // No turn in event mode, or both shoulder buttons at once.
    SetFieldCameraDefaults();
    g_InGameMode = kModeEvent;
    Hold(0x4);
    UpdateFieldCameraRotation();
    EXPECT_EQ(g_FieldCamera.rotationState, 0);
    g_InGameMode = kModeFreeMovement;
    Hold(0xC);
    UpdateFieldCameraRotation();
    EXPECT_EQ(g_FieldCamera.rotationState, 0);
}

TEST_F(FieldCameraTest, ZoomTogglesAndSettlesAtTheFarAndNearDistances) {
    Hold(0, 0x100);
    UpdateFieldCameraRotation();
    EXPECT_EQ(g_FieldCamera.zoomMode, 2);
    Hold(0);
    int frames = 0;
    // Mode 2 is the move outwards and 3 the rest at the far distance; a second press leads back to
    // 1, the rest at the near distance. The frame limits keep a zoom that never settles from
    // hanging the test.
    while (g_FieldCamera.zoomMode != 3 && frames++ < 100) {
        const int32_t before = g_FieldCamera.distance;
        UpdateFieldCameraRotation();
        EXPECT_LE(g_FieldCamera.distance - before, 64);
    }
    EXPECT_EQ(g_FieldCamera.distance, kFarDistance);
    EXPECT_TRUE(FieldCameraAtRest());
    Hold(0, 0x100);
    UpdateFieldCameraRotation();
    Hold(0);
    for (frames = 0; g_FieldCamera.zoomMode != 1 && frames < 100; ++frames) UpdateFieldCameraRotation();
    EXPECT_EQ(g_FieldCamera.distance, kNearDistance);
    // While turning is not allowed a press only re-sets the current mode's target.
    g_InGameMode = kModeEvent;
    Hold(0, 0x100);
    UpdateFieldCameraRotation();
    EXPECT_EQ(g_FieldCamera.zoomMode, 1);
}

TEST_F(FieldCameraTest, PitchPresetsAndGuardedTangent) {
    // Only -128 and -768 are kept as given; other values, such as -500 and 0, fall back to -384.
    const struct {
        int32_t value, stored;
    } cases[] = {{-128, -128}, {-768, -768}, {-500, -384}, {0, -384}};
    for (const auto& c : cases) {
        SetCameraPitchPreset(c.value);
        EXPECT_EQ(g_FieldCamera.pitch, c.stored) << c.value;
    }
    // A pitch of a quarter turn (a save can hold one) still gives an eye on the
    // right side, within the orbit's distance.
    LongVector eye{};
    // The orbit is given as yaw, pitch and distance. At 1024, a quarter turn, the tangent has no
    // finite value, so the eye's height is checked only for its sign and against the distance.
    ComputeOrbitEye({0, 1024, 1536}, {0, 0, 0, 0}, &eye);
    EXPECT_GT(eye.y, 0);
    EXPECT_LE(eye.y, 1536 * 4096);
    ComputeOrbitEye({0, -1024, 1536}, {0, 0, 0, 0}, &eye);
    EXPECT_LT(eye.y, 0);
    EXPECT_GE(eye.y, -1536 * 4096);
    // Yaw 0 puts the eye along +z, level pitch.
    ComputeOrbitEye({0, 0, 1000}, {4096, 0, 0, 0}, &eye);
    EXPECT_EQ(eye.x, 4096);
    EXPECT_NEAR(eye.z, 1000 * 4096, 4096);
}

TEST_F(FieldCameraTest, FollowMovesAtMost18UnitsAndStaysInsideTheBounds) {
    // The 360 unit margin of the far distance is scaled by the near to far ratio, held in 4096ths.
    // Masking with ~0xFFF drops the fraction and leaves whole units.
    const int32_t margin = kNearDistance * 4096 / kFarDistance * 360;
    g_ViewContext.target = {margin & ~0xFFF, 0, margin & ~0xFFF, 0};
    LongVector last = g_ViewContext.target;
    // Start and player lie about 1808 units apart on each axis, some 2557 along the diagonal. At
    // 18 units a frame that takes at least 142 frames, so 400 leaves room to arrive.
    for (int frame = 0; frame < 400; ++frame) {
        UpdateOrbitCameraLookAt();
        const LongVector& t = g_ViewContext.target;
        // The step is measured along the diagonal, since the limit is on the whole movement and
        // not on each axis; the extra 1 below allows for rounding.
        const double step = std::hypot(double(t.x - last.x), double(t.z - last.z));
        EXPECT_LE(step, 18.0 * 4096 + 1) << frame;
        EXPECT_GE(t.x, margin & ~0xFFF);
        last = t;
    }
    EXPECT_EQ(g_ViewContext.target.x, 2048 * 4096);
    EXPECT_EQ(g_ViewContext.target.z, 2048 * 4096);
    // The follow point is 90 above the player, at -90. That is within the 96 units of slack, so
    // the height does not move.
    EXPECT_EQ(g_ViewContext.target.y, 0) << "the look-at never goes below 0";

    // Near the edge: clamped at the margin (240 units near).
    player_.model->x = 10;
    for (int frame = 0; frame < 400; ++frame) UpdateOrbitCameraLookAt();
    EXPECT_EQ(g_ViewContext.target.x, margin & ~0xFFF);
    // Bounds narrower than twice the margin: the middle.
    g_RoomCameraBounds = {4, 4, 6, 6};
    LongVector out{};
    ClampFollowTargetToBounds({0, 0, 0, 0}, &out);
    EXPECT_EQ(out.x, 5 * 128 * 4096);
    EXPECT_EQ(out.z, 5 * 128 * 4096);
}

TEST_F(FieldCameraTest, LookAtHeightMovesOnlyBeyond96UnitsAndNeverAboveZero) {
    g_ViewContext.target = {2048 * 4096, 0, 2048 * 4096, 0};
    player_.model->y = -50;  // follow point -140: within 96 of 0? no, 140 away
    UpdateOrbitCameraLookAt();
    // The point at -140 is 44 beyond the slack, so the look-at moves just those 44 units and stops
    // 96 short of it.
    EXPECT_EQ(g_ViewContext.target.y, (-140 + 96) * 4096);
    player_.model->y = -100;  // -190: 146 away from -44
    // From -150 the follow point at -190 is only 40 away; left at -44, the look-at would have to
    // move.
    g_ViewContext.target.y = -150 * 4096;
    UpdateOrbitCameraLookAt();
    EXPECT_EQ(g_ViewContext.target.y, -150 * 4096) << "within 96 units: held";
    player_.model->y = 500;  // 410: the target is capped at 0, the look-at comes to 96 units from it
    UpdateOrbitCameraLookAt();
    EXPECT_EQ(g_ViewContext.target.y, -96 * 4096);
}

TEST_F(FieldCameraTest, ViewMatrixLooksFromTheEyeAtTheTarget) {
    g_ViewContext.viewScale = 4096;
    g_ViewContext.eye = {0, 0, -1000 * 4096, 0};
    g_ViewContext.target = {0, 0, 0, 0};
    BuildViewMatrix();
    // A reference, so the checks after each later build read the new matrix.
    const Render::Matrix4096& m = g_ViewContext.viewMatrix;
    // Forward +z: identity rotation; the target lies 1000 ahead.
    EXPECT_EQ(m.m[0], 4096);
    EXPECT_EQ(m.m[4], 4096);
    EXPECT_EQ(m.m[8], 4096);
    EXPECT_EQ(m.t[2], 1000);
    // A 90 degree roll swaps the screen axes.
    g_ViewContext.angles.roll = 1024;
    BuildViewMatrix();
    EXPECT_EQ(m.m[1], -4096);
    EXPECT_EQ(m.m[3], 4096);
    // Eye and target the same: no division by zero, forward z.
    g_ViewContext.angles.roll = 0;
    // The direction from eye to target now has length zero and cannot be normalised, so the build
    // needs a fallback direction.
    g_ViewContext.eye = g_ViewContext.target;
    BuildViewMatrix();
    EXPECT_EQ(m.m[8], 4096);
}

TEST_F(FieldCameraTest, CameraReturnsToThePlayer) {
    // The camera starts 1048 units from the player along x. The calls below pass the follow point,
    // 90 above the player, as the place to reach.
    g_ViewContext.target = {1000 * 4096, 0, 2048 * 4096, 0};
    EXPECT_EQ(IsCameraOnPlayer(), 0);
    int frames = 0;
    while (ClampCameraToRoomBounds(2048, -90, 2048, 1, 40) != 0 && frames < 200) ++frames;
    EXPECT_LT(frames, 200);
    EXPECT_EQ(IsCameraOnPlayer(), 1);
    // Further calls at the goal give the speed time to run down after the camera has arrived.
    for (int i = 0; i < 8; ++i) ClampCameraToRoomBounds(2048, -90, 2048, 1, 40);
    EXPECT_EQ(g_FieldCamera.trackingSpeed, 0) << "the speed falls back to 0 once on the player";
}

TEST_F(FieldCameraTest, FirstPersonHidesThePlayerOnlyBelow272AndRestoresTheView) {
    SetViewProjectionDistance(512);
    ResetFieldCamera(3, 1);
    const LongVector eye = g_ViewContext.eye, target = g_ViewContext.target;
    EnterFirstPersonView();
    ASSERT_NE(g_FieldCamera.transition, nullptr);
    EXPECT_EQ(g_InGameMode, kModeFirstPerson);
    int frames = 0;
    while (g_InGameSubMode == 0 && frames++ < 100) {
        StepFirstPersonEnter();
        // Bit 2 of display means the player is drawn. Comparing both sides for equality on each
        // step catches hiding too late as well as too early.
        EXPECT_EQ((player_.model->display & 2) == 0, g_ProjectionDistance < kFirstPersonShowDistance);
    }
    EXPECT_EQ(g_InGameSubMode, 1);
    EXPECT_EQ(player_.model->display & 2, 0);
    // 1636 is 100 past the step at 1536 and 412 short of the next at 2048, so leaving first person
    // must snap back to 1536.
    g_FieldCamera.yaw = 1536 + 100;
    BeginFirstPersonExit(0x40);
    EXPECT_EQ(g_InGameSubMode, 2);
    while (g_FieldCamera.transition != nullptr && frames++ < 200) StepFirstPersonExit();
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
    EXPECT_NE(player_.model->display & 2, 0);
    EXPECT_EQ(g_ProjectionDistance, 512);
    EXPECT_EQ(g_FieldCamera.yaw, 1536) << "snapped to the step it looked along";
    EXPECT_EQ(target.x, g_ViewContext.target.x);
    (void)eye;
}

TEST_F(FieldCameraTest, FirstPersonWithAFullHeapStaysInFreeMovement) {
    // Large blocks use up the heap quickly, then small ones fill what is left, until not even 24
    // bytes can be had for the transition. They need no freeing here, because SetUp initialises
    // the heap again for each test.
    while (GameHeapAllocTop(64 * 1024) != nullptr) {
    }
    while (GameHeapAllocTop(24) != nullptr) {
    }
    EnterFirstPersonView();
    EXPECT_EQ(g_FieldCamera.transition, nullptr);
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
}

}  // namespace
}  // namespace OV::Game
