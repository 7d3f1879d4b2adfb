/*
 * Tests the effect camera and effect nodes, which both work on the shared g_ViewContext. Camera
 * tests start a return, a move or a shake, call StepEffectCamera once per frame and read the view
 * or g_EffectCameraControl. Node tests load a built package, give the instance its source or
 * target points, let InitEffectNodes resolve the anchors and then read the positions that
 * UpdateEffectNodes works out. View positions carry 12 fraction bits, while effect points are in
 * whole units.
 */
#include "game/base/ViewContext.h"
#include "game/effects/EffectCamera.h"
#include "game/effects/EffectNodes.h"

#include "EffectTestFixture.h"

namespace OV::Test {
namespace {

using namespace Game;

class EffectCameraTest : public EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        ResetEffectCameraControl();
        // The eye stands at x 100, y -50 in units of 4096. The tests below compare against this
        // 100, so changing it changes what they expect.
        g_ViewContext.eye = {100 * 4096, -50 * 4096, 0, 0};
        g_ViewContext.target = {0, 0, 0, 0};
        g_ViewContext.viewScale = 4096;
    }
};

TEST_F(EffectCameraTest, WithNoMoveAndNoShakeTheViewIsUntouched) {
    const ViewContext before = g_ViewContext;
    StepEffectCamera();
    EXPECT_EQ(std::memcmp(&before, &g_ViewContext, sizeof(before)), 0);
}

TEST_F(EffectCameraTest, AZeroFrameMoveArrivesAndEnds) {
    // The snapshot is taken while eye x is still 100, so the jump to 900 is what the return has to
    // undo.
    SaveEffectCameraSnapshots();
    g_ViewContext.eye.x = 900 * 4096;
    // A length of 0 becomes a duration of 1, so two steps cover the move: frame 0 and frame 1. A
    // third step must leave the view alone.
    StartEffectCameraReturn(0);
    EXPECT_EQ(g_EffectCameraControl.duration, 1);
    StepEffectCamera();
    StepEffectCamera();
    EXPECT_EQ(g_EffectCameraControl.mode, 0);
    EXPECT_EQ(g_ViewContext.eye.x, 100 * 4096) << "back at the saved camera";
    const int32_t x = g_ViewContext.eye.x;
    StepEffectCamera();
    EXPECT_EQ(g_ViewContext.eye.x, x);
}

// The saved camera keeps the view's roll as an angle of one turn, biased by 0x8000; applied
// back, the view rolls by the same angle.
TEST_F(EffectCameraTest, TheSavedRollIsTheViewsAngleWithinOneTurn) {
    // A turn is 4096 units, so -256 wraps to 3840 and is saved as 3840 + 32768 = 36608. Applying
    // it removes the bias and gives 3840, the same angle but not the same number.
    g_ViewContext.angles.roll = -256;
    SaveEffectCameraSnapshots();
    EXPECT_EQ(g_SavedEffectCamera.roll, 3840 + 0x8000);
    EXPECT_EQ(g_SavedEffectCamera.eye[0], 100 * 4096);
    g_ViewContext.angles.roll = 0;
    ApplyEffectCamera(&g_SavedEffectCamera);
    EXPECT_EQ(g_ViewContext.angles.roll, 3840);
}

TEST_F(EffectCameraTest, MoveTowardAPointEasesTheTarget) {
    const int32_t point[3] = {40, 0, 0};
    StartEffectCameraMoveToPoint(point, 4);
    std::vector<int32_t> xs;
    // Five steps cover frames 0 to 4 of the 4-frame move: the third sample is frame 2, and the
    // fifth lands on the point and clears the mode.
    for (int i = 0; i < 5; ++i) {
        StepEffectCamera();
        xs.push_back(g_ViewContext.target.x / 4096);
    }
    EXPECT_EQ(xs.front(), 0);
    EXPECT_EQ(xs[2], 20) << "half way at half the time";
    EXPECT_EQ(xs.back(), 40);
    EXPECT_EQ(g_EffectCameraControl.mode, 0);
}

TEST_F(EffectCameraTest, ShakeStopsWhenItsCurveRunsOut) {
    Load(EffectPackageBuilder().Curves({{{3, 100}, {0, 100}}}).Build());
    StartEffectCameraShake(0b0010, 0, 1, 0, 256, 0, 0);  // vertical channel, phase step 256
    EXPECT_TRUE(g_EffectCameraControl.channels[1].active);
    // The limit of 10 keeps a channel that fails to stop from hanging the test.
    int steps = 0;
    while (g_EffectCameraControl.channels[1].active && steps < 10) StepEffectCamera(), ++steps;
    EXPECT_EQ(steps, 5) << "samples at 0..3, stopped at 4";
    EXPECT_EQ(g_WorkingEffectCamera.shake[1], 0) << "offsets cleared once no channel shakes";
}

class EffectNodesTest : public EffectTest {};

EffectNodeDefinition Node(uint16_t flags) {
    EffectNodeDefinition d{};
    d.flags = flags;
    // 4096 is a scale of one, so the node's size does not alter the results.
    d.scaleX = d.scaleY = d.scaleZ = 4096;
    return d;
}

TEST_F(EffectNodesTest, AnchorsComeFromTheirSourceAndBadOnesAreNone) {
    // The number at bit 3 picks where the anchor comes from: 0 the definition's own anchor field,
    // 1 sourceB, 2 targetB.
    EffectNodeDefinition fromTarget = Node(2 | (2 << 3) | (1 << 6));  // anchor from targetB, absolute
    EffectNodeDefinition badAnchor = Node(2);
    badAnchor.anchor = 40;
    EffectNodeDefinition actor = Node(2 | (1 << 3));  // anchor from sourceB
    actor.anchorLimb = 7;
    Load(EffectPackageBuilder().Header({.nodes = 3}).Nodes({fromTarget, badAnchor, actor}).Build());
    EffectInstance* instance = Instance();
    instance->targetB = EffectPointAt(10, -20, 30);
    instance->sourceB = EffectActorAt(4, 2);
    InitEffectNodes(instance);
    // A point is not an actor, so the node has no anchor number and keeps the point's coordinates
    // in anchorPoint instead.
    EXPECT_EQ(instance->nodeRecords[0].anchor, kEffectAnchorNone);
    EXPECT_EQ(instance->nodeRecords[0].anchorPoint[2], 30);
    EXPECT_EQ(instance->nodeRecords[1].anchor, kEffectAnchorNone) << "40 names nothing";
    EXPECT_EQ(instance->nodeRecords[2].anchor, 4);
    EXPECT_EQ(instance->nodeRecords[2].anchorLimb, 7) << "the definition's limb unless kept";
    UpdateEffectNodes(instance);
    EXPECT_EQ(instance->nodeRecords[0].position[0], 10);
    EXPECT_EQ(instance->nodeRecords[0].position[1], -20);
    // The node's depth is the view's translation plus the point's z of 30 times m[8], shifted down
    // by the 12 fraction bits.
    EXPECT_EQ(instance->nodeRecords[0].worldMatrix.t[2], g_ViewContext.viewMatrix.t[2] + ((g_ViewContext.viewMatrix.m[8] * 30) >> 12));
}

TEST_F(EffectNodesTest, LinearMotionReachesTheAimOverItsLength) {
    EffectNodeDefinition d = Node(2 | (2 << 3) | (1 << 6) | (1 << 7) | (1 << 12));  // aim source 0: anchor 18
    d.aim = 18;
    d.motionLength = 3;
    Load(EffectPackageBuilder().Header({.nodes = 1}).Nodes({d}).Build());
    // Anchor 18 resolves to this origin, so the node travels from targetB at 0 to x 80, z -40.
    g_EffectOrigin = {80, 0, -40, 0};
    EffectInstance* instance = Instance();
    instance->targetB = EffectPointAt(0, 0, 0);
    InitEffectNodes(instance);
    std::vector<int32_t> xs;
    // A length of 3 takes four updates to arrive, each moving 80 / 4 = 20. The fifth update shows
    // that the node then stays at the aim.
    for (int i = 0; i < 5; ++i) {
        UpdateEffectNodes(instance);
        xs.push_back(instance->nodeRecords[0].position[0]);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{20, 40, 60, 80, 80}));
    EXPECT_EQ(instance->nodeRecords[0].position[2], -40);
}

TEST_F(EffectNodesTest, NodeCountIsBoundedByTheTableAndSixteen) {
    // The header claims 40 nodes both times. The count is the smallest of that claim, the
    // definitions present and 16, giving 2 here and 16 for the table of 20.
    Load(EffectPackageBuilder().Header({.nodes = 40}).Nodes({Node(0), Node(0)}).Build());
    EXPECT_EQ(EffectNodeDefinitionCount(), 2u);
    Load(EffectPackageBuilder().Header({.nodes = 40}).Nodes(std::vector<EffectNodeDefinition>(20, Node(0))).Build());
    EXPECT_EQ(EffectNodeDefinitionCount(), 16u);
}

}  // namespace
}  // namespace OV::Test
