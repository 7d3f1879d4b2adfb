/*
 * Checks how CaptureActorSnapshot gathers one actor from several places: its stats, actor record,
 * model, marker byte and the AI state found by slot. The first test gives nearly every source
 * field its own value, so that a swapped copy shows up, and uses high bits to catch wrong sign
 * extension. The second removes the model and the AI to see the defaults. AI states are locals
 * lent to g_AiStateTable, so each test clears its entry before returning.
 */
#include "game/ai/AiRecords.h"
#include "game/combat/BattlePopups.h"
#include "game/observe/ObservationRecords.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"

#include <gtest/gtest.h>

namespace OV::Game::Observe {
namespace {

class ActorSnapshotCapture : public ::testing::Test {};

TEST_F(ActorSnapshotCapture, CopiesVitalsWithTheirSignsAndTheAiSummary) {
    OV::Test::TestActor t = OV::Test::PlaceTestActor(3, {.x = -200, .y = -16, .z = 700, .hp = -5, .maximumHp = 300});
    t.stats->mp = 12;
    t.stats->risk = 0x8001;                    // u16: stays positive
    t.stats->strength = {static_cast<int16_t>(0x9000), 90};
    // The second number of each pair is the speed: 7 from the first profile for walking, 14 from
    // the second for running.
    t.stats->profiles = {{{0, 7}, {0, 14}}};
    t.stats->statuses = 0x80000010u;
    t.stats->statusTimers = {1, 2, 3, 4, 5, 6, 7, 8};
    t.stats->weapon.blade.definition = 33;
    t.stats->weapon.grip.definition = 44;
    t.stats->weapon.modelId = 5;
    t.stats->shield.modelId = 6;
    t.stats->recovery = 0xFFFF;
    t.actor->state = 0x20;
    t.actor->command = 9;
    t.actor->stance = 1;
    t.actor->weaponClass = 4;
    t.actor->placementIndex = 128;
    t.actor->defeated = 0x80;
    g_ActorMarkers[3] = 0xC1;

    AiActorState ai{};
    ai.rankedCount = 2;
    ai.ranked[0] = 5;
    // The target takes two steps: ranked[0] is 5, so candidates[5] is read, and 0x1237 & 0xF gives
    // 7.
    ai.candidates[5].target = 0x1237;  // low four bits: actor 7
    ai.engagement = 32;
    ai.activeMode = 4;
    ai.destinationTile = 0x00110009;  // tile x 9 in byte 0, z 17 in byte 2
    g_AiStateTable[3] = &ai;

    // A marker value set before the capture, so that a write to this global would be noticed.
    g_LastActorStateFlags = 0x1234;
    ActorSnapshot s{};
    CaptureActorSnapshot(s, 3, *t.actor);
    EXPECT_EQ(g_LastActorStateFlags, 0x1234u);  // the game's copy is left alone
    EXPECT_EQ(s.slot, 3);
    EXPECT_EQ(s.hp, -5);
    EXPECT_EQ(s.maxHp, 300);
    EXPECT_EQ(s.mp, 12);
    EXPECT_EQ(s.risk, 0x8001);
    // The source is a negative int16, yet the snapshot must hold 36864, not -28672; strength is
    // kept unsigned while hp keeps its sign.
    EXPECT_EQ(s.strength, 0x9000);
    EXPECT_EQ(s.totalStrength, 90);
    EXPECT_EQ(s.walkSpeed, 7);
    EXPECT_EQ(s.runSpeed, 14);
    EXPECT_EQ(s.statuses, 0x80000010u);
    EXPECT_EQ(s.statusTimers[7], 8);
    EXPECT_EQ(s.commandState, 0x20);
    EXPECT_EQ(s.command, 9);
    EXPECT_EQ(s.weaponDrawn, 1);
    EXPECT_EQ(s.weaponCategory, 4);
    EXPECT_EQ(s.weaponBlade, 33);
    EXPECT_EQ(s.weaponGrip, 44);
    EXPECT_EQ(s.weaponModel, 5);
    EXPECT_EQ(s.shieldModel, 6);
    EXPECT_EQ(s.recovery, 0xFFFF);
    EXPECT_EQ(s.positionX, -200);
    EXPECT_EQ(s.positionY, -16);
    EXPECT_EQ(s.positionZ, 700);
    EXPECT_NE(s.actorFlags & 0x8000u, 0u);
    EXPECT_EQ(s.spawnIndex, 128);
    // The source byte is 0x80, so any nonzero value has to count as defeated, not just 1.
    EXPECT_TRUE(s.defeated);
    EXPECT_TRUE(s.aiPresent);
    EXPECT_EQ(s.aiTarget, 7);
    EXPECT_EQ(s.aiCandidates, 2);
    EXPECT_EQ(s.aiEngagementFrames, 32);
    EXPECT_EQ(s.aiMovementMode, 4);
    EXPECT_EQ(s.aiDestinationX, 9);
    EXPECT_EQ(s.aiDestinationZ, 17);
    EXPECT_EQ(s.awarenessMarker, 0xC1);
    g_AiStateTable[3] = nullptr;
}

TEST_F(ActorSnapshotCapture, WithoutAiOrModelTheDefaultsHold) {
    OV::Test::TestActor t = OV::Test::PlaceTestActor(2);
    // The model can be reached from the table and from the actor, so both pointers are cleared;
    // the position then stays 0.
    g_ActorModelTable[2] = nullptr;
    t.actor->model = nullptr;
    AiActorState ai{};
    ai.rankedCount = 0;
    ActorSnapshot s{};
    CaptureActorSnapshot(s, 2, *t.actor);
    EXPECT_FALSE(s.aiPresent);
    EXPECT_EQ(s.aiTarget, -1);
    EXPECT_EQ(s.aiCandidates, 0);
    EXPECT_EQ(s.positionX, 0);
    EXPECT_EQ(s.positionZ, 0);
    // An AI with no candidates keeps the target at -1.
    g_AiStateTable[2] = &ai;
    CaptureActorSnapshot(s, 2, *t.actor);
    EXPECT_TRUE(s.aiPresent);
    // Four bits of a target word can never give -1, so this result shows that rankedCount is
    // tested before ranked[0] is followed.
    EXPECT_EQ(s.aiTarget, -1);
    g_AiStateTable[2] = nullptr;
}

}  // namespace
}  // namespace OV::Game::Observe
