/*
 * Runs the whole per-frame actor pass, UpdateAndDrawActors, and checks which models, equipment and
 * crates it steps and draws. Actors are placed in table slots and their flags set by hand.
 * Evidence comes from the recorded draw slots, the elapsed frames of each sequence, the bytes
 * written to a packet buffer and the crates' delay counters. Several checks run the pass again on
 * the state the previous one left behind, so the order of the calls matters.
 */
#include "game/field/Actors.h"

#include "game/base/ViewContext.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorRenderer.h"
#include "game/field/Crates.h"
#include "game/field/ModelLoader.h"
#include "game/session/GameServices.h"
#include "render/gte/Geometry.h"
#include "support/ActorFixture.h"
#include "support/RoomFileBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::Game {
namespace {

using OV::Test::PlaceTestActor;

class ActorPassTest : public ::testing::Test {
protected:
    // Used where the test doesn't look at projected coordinates.
    Render::Matrix4096 view_{};
};

TEST_F(ActorPassTest, ShownModelsStepAndDrawInIdOrder) {
    auto player = PlaceTestActor(0, {.equipment = true});
    auto hidden = PlaceTestActor(2);
    auto rider = PlaceTestActor(4);
    auto still = PlaceTestActor(6);
    auto unloaded = PlaceTestActor(8);
    // Bit 0 of the display flags hides a model; it is then neither stepped nor drawn.
    hidden.model->display |= 1;
    rider.model->state |= 0x20;  // attached to the player's limb 0
    rider.model->parentId = 0;
    rider.model->parentJoint = 0;
    still.model->display &= static_cast<uint8_t>(~0x04);  // no skeleton
    // No joints means nothing to draw, so slot 8 is missing from the list below.
    unloaded.model->jointCount = 0;
    // The contents don't matter here: the rider's parent only needs model data that isn't null, as
    // the second pass shows by taking it away.
    uint8_t playerData[64]{};
    player.model->modelData = playerData;
    still.model->x = 777;
    OV::Test::RecordActorDraws();

    UpdateAndDrawActors(view_);
    EXPECT_EQ(OV::Test::g_DrawnActorSlots, (std::vector<int32_t>{0, 4, 6}));
    // A skeleton steps its sequence; the model without one is only placed.
    EXPECT_EQ(player.model->targetPose.elapsedFrame, 1);
    EXPECT_EQ(rider.model->targetPose.elapsedFrame, 1);
    EXPECT_EQ(still.model->targetPose.elapsedFrame, 0);
    EXPECT_EQ(hidden.model->targetPose.elapsedFrame, 0);
    // The root matrix is shared and overwritten by each model placed. Slot 6 is the last one
    // shown, so its x of 777 is what remains.
    EXPECT_EQ(g_ActorRootMatrix.t[0], 777) << "the model without a skeleton is placed last";

    // Without a parent limb to hang on, an attached model is not drawn.
    player.model->modelData = nullptr;
    // Starts a new recording, so the list below holds this pass alone. The player is still drawn
    // without its model data; only the rider drops out.
    OV::Test::RecordActorDraws();
    UpdateAndDrawActors(view_);
    EXPECT_EQ(OV::Test::g_DrawnActorSlots, (std::vector<int32_t>{0, 6}));
}

TEST_F(ActorPassTest, FourBlanksAFrameDoubleTheSequenceStep) {
    auto a = PlaceTestActor(1);
    a.model->sequenceStep = 1;
    // At a pacing of 4 the step of 1 counts double, taking the frame from 0 to 2; at 2 it counts
    // once, giving 3.
    g_FramePacing = 4;
    UpdateAndDrawActors(view_);
    EXPECT_EQ(a.model->targetPose.elapsedFrame, 2);
    g_FramePacing = 2;
    UpdateAndDrawActors(view_);
    EXPECT_EQ(a.model->targetPose.elapsedFrame, 3);
    // The doubling must not be written back to the model, or the step would grow with every slow
    // frame.
    EXPECT_EQ(a.model->sequenceStep, 1);
}

TEST_F(ActorPassTest, EquipmentHangsOnShownParentsAndGimmicksStep) {
    auto player = PlaceTestActor(0, {.equipment = true});
    // A one-triangle weapon on joint 5, 1,000 in front; the view moves it 100 along x.
    OV::Test::ModelGeometrySpec spec;
    spec.vertices = {{0, 0, 0, 0}, {0, 40, 0, 0}, {40, 0, 0, 0}};
    spec.polygons = {{{0, 2, 1}, {{0, 0}, {15, 0}, {0, 15}}}};
    const std::string geometry = OV::Test::BuildModelGeometry(spec);
    for (EquipmentModel* e : {player.weapon, player.shield}) {
        e->geometry = reinterpret_cast<const uint8_t*>(geometry.data());
        e->geometryLength = uint16_t(geometry.size());
        e->polygonCounts = {1, 0, 0};
        e->loaded = 1;
        e->textureStrip = 0;
    }
    player.weapon->flags |= 0x10;  // shown
    player.weapon->jointIndex = 5;
    player.shield->flags |= 0x10;  // shown, but on joint 0: not drawn
    // Joint index 5 needs at least six joints to exist.
    player.model->jointCount = 6;
    player.model->jointMatrices[5].m = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
    player.model->jointMatrices[5].t = {0, 0, 1000};
    FrameOrderingTable ordering{};
    std::vector<uint8_t> packets(4096);
    // The packet space holds the address of this cursor and moves it as packets are written, so
    // its distance from the start of the buffer is the number of bytes drawn.
    uint8_t* cursor = packets.data();
    Render::PacketSpace space{&cursor, packets.data() + packets.size()};
    Render::BindPacketSpace(&space);
    g_CurrentOrderingTable = &ordering;
    Render::SetScreenOffset(160, 120);
    Render::SetProjectionDistance(256);
    Render::Matrix4096 view;
    view.m[0] = view.m[4] = view.m[8] = 4096;
    view.t[0] = 100;
    UpdateAndDrawActors(view);
    ASSERT_EQ(cursor - packets.data(), 32) << "one textured triangle: the weapon, not the shield";
    const auto* words = reinterpret_cast<const uint32_t*>(packets.data());
    // The low half of word 2 is the first vertex's screen x. That vertex is the joint's origin, at
    // x 100 and depth 1000 through the view: 160 + 100 * 256 / 1000 = 185 in whole numbers.
    EXPECT_EQ(words[2] & 0xFFFF, 160u + 100 * 256 / 1000) << "the joint seen through the view";
    player.model->display |= 1;  // a hidden parent draws no equipment
    UpdateAndDrawActors(view);
    // The cursor isn't rewound between passes, so an unchanged 32 means that nothing was added.
    EXPECT_EQ(cursor - packets.data(), 32);
    // The buffer, the cursor and the ordering table are locals of this test. The passes below can
    // do without them because the player stays hidden and so draws no equipment.
    Render::BindPacketSpace(nullptr);
    g_CurrentOrderingTable = nullptr;

    // A delay counter shows which crates the pass stepped: each step counts it down.
    Gimmick crate{}, settling{};
    crate.present = settling.present = 1;
    crate.motionState = 254;
    settling.motionState = 247;
    crate.delay = settling.delay = 5;
    crate.x = 300, settling.x = 500;
    g_GimmickTable[0] = &crate;
    g_GimmickTable[3] = &settling;
    // Names the crate in table slot 0 as the pushed one, so the flag on the next line holds back
    // that crate and not the settling one in slot 3.
    g_CratePush.pushedGimmick = 0;
    g_CratePush.pushStartedThisFrame = true;  // the push began this frame: not stepped yet
    PacketTag table[32]{};
    g_ViewContext.overlayEntry = &table[18];
    UpdateAndDrawActors(view_);
    EXPECT_EQ(crate.delay, 5);
    EXPECT_EQ(settling.delay, 4);
    // The held-back crate still gets its matrix, so it can be drawn in place on the frame its push
    // begins.
    EXPECT_EQ(crate.matrix.t[0], 300) << "each crate's matrix is kept";
    EXPECT_EQ(settling.matrix.t[0], 500);
    // The pass clears the flag itself, which is why the next pass steps both crates: 5 to 4 and 4
    // to 3.
    EXPECT_FALSE(g_CratePush.pushStartedThisFrame);
    EXPECT_EQ(g_ViewContext.overlayEntry, &table[18]);
    UpdateAndDrawActors(view_);
    EXPECT_EQ(crate.delay, 4);
    EXPECT_EQ(settling.delay, 3);
    EXPECT_EQ(g_GimmickDrawFrames, 4);
}

}  // namespace
}  // namespace OV::Game
