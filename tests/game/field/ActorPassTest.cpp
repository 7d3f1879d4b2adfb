#include "game/field/Actors.h"

#include "game/boot/GameServices.h"
#include "game/field/ActorsStandIn.h"
#include "game/field/Crates.h"
#include "game/field/ViewContext.h"
#include "support/ActorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

using OV::Test::PlaceTestActor;

class ActorPassTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAllGameState(); }
    void TearDown() override { ResetAllGameState(); }
    Render::Matrix4096 view_{};
};

TEST_F(ActorPassTest, ShownModelsStepAndDrawInIdOrder) {
    auto player = PlaceTestActor(0, {.equipment = true});
    auto hidden = PlaceTestActor(2);
    auto rider = PlaceTestActor(4);
    auto still = PlaceTestActor(6);
    auto unloaded = PlaceTestActor(8);
    hidden.model->display |= 1;
    rider.model->state |= 0x20;  // attached to the player's limb 0
    rider.model->parentId = 0;
    rider.model->parentJoint = 0;
    still.model->display &= static_cast<uint8_t>(~0x04);  // no skeleton
    unloaded.model->jointCount = 0;
    uint8_t playerData[64]{};
    player.model->modelData = playerData;
    OV::Test::RecordActorDraws();

    UpdateAndDrawActors(view_);
    EXPECT_EQ(OV::Test::g_DrawnActorSlots, (std::vector<int32_t>{0, 4, 6}));
    // A skeleton steps its sequence; the model without one is only placed.
    EXPECT_EQ(player.model->targetPose.elapsedFrame, 1);
    EXPECT_EQ(rider.model->targetPose.elapsedFrame, 1);
    EXPECT_EQ(still.model->targetPose.elapsedFrame, 0);
    EXPECT_EQ(hidden.model->targetPose.elapsedFrame, 0);
    EXPECT_EQ(g_ActorsStandIn.rootTransforms, 1);

    // Without a parent limb to hang on, an attached model is not drawn.
    player.model->modelData = nullptr;
    OV::Test::RecordActorDraws();
    UpdateAndDrawActors(view_);
    EXPECT_EQ(OV::Test::g_DrawnActorSlots, (std::vector<int32_t>{0, 6}));
}

TEST_F(ActorPassTest, FourBlanksAFrameDoubleTheSequenceStep) {
    auto a = PlaceTestActor(1);
    a.model->sequenceStep = 1;
    g_FramePacing = 4;
    UpdateAndDrawActors(view_);
    EXPECT_EQ(a.model->targetPose.elapsedFrame, 2);
    g_FramePacing = 2;
    UpdateAndDrawActors(view_);
    EXPECT_EQ(a.model->targetPose.elapsedFrame, 3);
    EXPECT_EQ(a.model->sequenceStep, 1);
}

TEST_F(ActorPassTest, EquipmentHangsOnShownParentsAndGimmicksStep) {
    auto player = PlaceTestActor(0, {.equipment = true});
    player.weapon->flags |= 0x10;  // shown
    player.weapon->jointIndex = 5;
    player.shield->flags |= 0x10;  // shown, but on joint 0: not drawn
    UpdateAndDrawActors(view_);
    EXPECT_EQ(g_ActorsStandIn.attachedModelsDrawn, 1);
    player.model->display |= 1;  // a hidden parent draws no equipment
    UpdateAndDrawActors(view_);
    EXPECT_EQ(g_ActorsStandIn.attachedModelsDrawn, 1);

    // A delay counter shows which crates the pass stepped: each step counts it down.
    Gimmick crate{}, settling{};
    crate.present = settling.present = 1;
    crate.motionState = 254;
    settling.motionState = 247;
    crate.delay = settling.delay = 5;
    g_GimmickTable[0] = &crate;
    g_GimmickTable[3] = &settling;
    g_CratePush.pushedGimmick = 0;
    g_CratePush.pushStartedThisFrame = true;  // the push began this frame: not stepped yet
    PacketTag table[32]{};
    g_ViewContext.overlayEntry = &table[18];
    UpdateAndDrawActors(view_);
    EXPECT_EQ(crate.delay, 5);
    EXPECT_EQ(settling.delay, 4);
    EXPECT_EQ(g_ActorsStandIn.gimmicksDrawn, 2);
    EXPECT_FALSE(g_CratePush.pushStartedThisFrame);
    EXPECT_EQ(g_ViewContext.overlayEntry, &table[18]);
    UpdateAndDrawActors(view_);
    EXPECT_EQ(crate.delay, 4);
    EXPECT_EQ(settling.delay, 3);
    EXPECT_EQ(g_GimmickDrawFrames, 4);
}

}  // namespace
}  // namespace OV::Game
