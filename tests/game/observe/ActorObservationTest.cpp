/*
 * Pins the JSON that actors turn into: key counts, signedness, defaults and which models appear.
 * The first test hands a filled-in snapshot straight to ObserveActorSnapshot and needs no world.
 * The second puts models into the global g_ActorModelTable and reads them back through
 * ObserveActors, so it must empty its slot again before the local model goes out of scope.
 */
#include "game/observe/ActorObservation.h"
#include "support/ObservationFixture.h"

#include <gtest/gtest.h>

namespace OV::Game::Observe {
namespace {

using nlohmann::json;

TEST(ActorObservation, SnapshotKeysTypesAndSigns) {
    ActorSnapshot a{};
    a.slot = 2;
    a.hp = -3;
    a.risk = 0x8000;
    a.statuses = 0x80000000u;
    a.actorFlags = 0x80008001u;
    a.statusTimers = {1, 0, 0, 0, 0, 0, 0, 255};
    a.spawnIndex = 128;
    a.positionX = -1;
    a.positionY = 2;
    a.positionZ = -3;
    a.aiTarget = -1;
    a.aiCandidates = 3;
    const json o = ObserveActorSnapshot(a);
    EXPECT_EQ(o.size(), 31u);
    // nlohmann's is_number_integer is true for unsigned values too, so the second half is what
    // proves that hp was stored as signed.
    EXPECT_TRUE(o["hp"].is_number_integer() && !o["hp"].is_number_unsigned());
    EXPECT_EQ(o["hp"], -3);
    // 0x8000 must come out as 32768; a trip through a signed 16-bit type would make it -32768.
    EXPECT_EQ(o["risk"], 32768);
    EXPECT_TRUE(o["statuses"].is_number_unsigned());
    EXPECT_EQ(o["statuses"].get<uint64_t>(), 2147483648u);
    EXPECT_EQ(o["actor_flags"].get<uint64_t>(), 0x80008001u);
    ASSERT_EQ(o["status_timers"].size(), 8u);
    EXPECT_EQ(o["status_timers"][7], 255);
    EXPECT_TRUE(o["status_timers"][7].is_number_unsigned());
    EXPECT_EQ(o["spawn_index"], 128);
    EXPECT_EQ(o["defeated"], false);
    EXPECT_EQ(o["position"], json::array({-1, 2, -3}));
    EXPECT_EQ(o["ai"], (json{{"candidates", 3},
                             {"destination", {0, 0}},
                             {"engagement_frames", 0},
                             {"movement_mode", 0},
                             {"present", false},
                             {"target", -1}}));
}

TEST(ActorObservation, ModelsListLoadedIdsWithTheirPoses) {
    OV::Test::ObservedWorld w;
    // A default json is null and not equal to an empty array, so this also fixes the type given
    // when no model is loaded.
    EXPECT_EQ(ObserveActors(), json::array());
    w.AddActor(0);
    ActorModel extra{};
    extra.jointCount = 9;
    extra.modelKind = 0x8001;
    extra.x = -10;
    extra.facing = static_cast<int16_t>(0x8000);
    extra.currentPose.elapsedFrame = -2;
    extra.sequenceLength = 0xFFFF;
    extra.animationId = 12;
    extra.nextAnimationId = 13;
    extra.baseBankNumber = 4;
    extra.currentPose.flags = 1;
    extra.flagsD = 1;
    extra.state = 0x05;  // detached: keeps its last parent and bone
    extra.parentId = 3;
    extra.parentJoint = 7;
    g_ActorModelTable[16] = &extra;
    const json m = ObserveActors();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0]["slot"], 0);
    EXPECT_FALSE(m[0]["attached"].get<bool>());
    // Empty slots leave no entry, so array index and slot differ: index 1 holds slot 16.
    const json& e = m[1];
    EXPECT_EQ(e.size(), 16u);
    EXPECT_EQ(e["slot"], 16);
    EXPECT_EQ(e["model"], 0x8001);
    EXPECT_EQ(e["bones"], 9);
    EXPECT_EQ(e["position"], json::array({-10, 0, 0}));
    EXPECT_EQ(e["facing"], -32768);
    EXPECT_EQ(e["frame"], -2);
    // The stored length 0xFFFF is read as signed 16-bit, which gives -1.
    EXPECT_EQ(e["length"], -1);
    EXPECT_EQ(e["animation"], 12);
    EXPECT_EQ(e["queued_animation"], 13);
    EXPECT_EQ(e["animation_set"], 4);
    EXPECT_TRUE(e["holding_last_frame"].get<bool>());
    EXPECT_TRUE(e["animation_locked"].get<bool>());
    EXPECT_FALSE(e["attached"].get<bool>());
    EXPECT_EQ(e["attachment_parent"], 3);
    EXPECT_EQ(e["attachment_bone"], 7);
    EXPECT_EQ(e["appearance"], 5);
    // Only bit 0x20 is added to state 0x05; the parent fields stay as they were, so this bit alone
    // decides attachment.
    extra.state |= 0x20;
    EXPECT_TRUE(ObserveActors()[1]["attached"].get<bool>());
    g_ActorModelTable[16] = nullptr;
}

}  // namespace
}  // namespace OV::Game::Observe
