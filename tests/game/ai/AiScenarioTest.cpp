#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/RoomAi.h"
#include "game/session/GameServices.h"
#include "support/AiFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

using AiRoomFixture = Test::AiThinkRoom;

class AiScenarioTest : public ::testing::Test {};

// A preview that reports 30 damage at a hit chance of 90 on the target.
uint32_t PreviewDamage(int32_t action, int32_t attacker, int32_t target, int32_t limb, ActionSlot& slot) {
    slot.action = static_cast<uint16_t>(action);
    slot.attacker = {};
    slot.attacker.actorSlot = static_cast<uint8_t>(attacker);
    slot.targetCount = 1;
    slot.targets[0] = {};
    slot.targets[0].actorSlot = static_cast<uint8_t>(target);
    slot.targets[0].limb = static_cast<uint8_t>(limb);
    slot.targets[0].hitChance = 90;
    slot.targets[0].hp = 30;
    SetResultFlags(slot.targets[0], kFlagsHp, 1);
    return 1;
}

// One enemy against the player: it plans at the boundary through the combat preview,
// engages, and issues its attack once the first candidate is due and the engagement ready.
TEST_F(AiScenarioTest, AnEnemyPlansEngagesAndAttacksWhenItsFirstCandidateIsDue) {
    AiRoomFixture room;
    AiActorState& player = room.AddActor(0, 300, 64);
    AiActorState& enemy = room.AddActor(1, 64, 64);
    AiRoomFixture::Relate(enemy, player, kClassHostile);
    AiRoomFixture::SetClass(enemy, 1, kClassFriendly);
    AiRoomFixture::Action(12, 0x8000);  // harms its target
    AiRoomFixture::GridAction(enemy, 0, 0, 12);
    enemy.behaviour = BehaviourApproachPlayer;
    g_AiPreview = PreviewDamage;

    PlanAllActorActions();
    ASSERT_GE(enemy.rankedCount, 1);
    const AiCandidate& first = *RankedCandidate(&enemy, 0);
    EXPECT_EQ(CandidateAction(first), 12u);
    EXPECT_EQ(CandidateTarget(first), 0u);
    EXPECT_NE(first.flags & kCandidateHarms, 0u);
    const uint32_t due = CandidateReadyTime(first);

    int attackFrame = -1;
    for (int frame = 1; frame <= 200 && attackFrame < 0; ++frame) {
        enemy.actor->state = 0;
        UpdateRoomAi();
        if (enemy.actor->state == 128 && enemy.actor->command == 24) attackFrame = frame;
    }
    ASSERT_GT(attackFrame, 0) << "the attack was issued";
    EXPECT_EQ(g_RoomAiHeader.lastCommandIntent, 15u);
    EXPECT_GE(static_cast<uint32_t>(attackFrame), due);
    EXPECT_GE(enemy.engagement, kEngagementReady);
    EXPECT_EQ(enemy.selectedCandidate, RankedCandidate(&enemy, 0));
    EXPECT_EQ(enemy.actionCooldown, 150) << "the room's engaged-action cooldown";
    EXPECT_EQ(g_AiActionCommitted, 1u);
}

// The same frames from the same start draw the same AI numbers, however long the
// frame work takes.
TEST_F(AiScenarioTest, TheSameFramesTwiceGiveTheSameAiDraws) {
    const auto run = [] {
        ResetAllGameState();
        AiRoomFixture room;
        AiActorState& player = room.AddActor(0, 900, 900);
        AiActorState& a = room.AddActor(1, 64, 64);
        AiActorState& b = room.AddActor(2, 1500, 300);
        AiRoomFixture::Relate(a, player, kClassNeutral);
        AiRoomFixture::Relate(b, player, kClassNeutral);
        a.wanderRadius = b.wanderRadius = 512;
        std::vector<uint32_t> trace;
        for (int frame = 0; frame < 120; ++frame) {
            UpdateRoomAi();
            trace.push_back(g_AiRandomAccumulator);
            trace.push_back(a.actor->command | b.actor->command << 8);
        }
        return trace;
    };
    const std::vector<uint32_t> first = run();
    EXPECT_EQ(run(), first);
    EXPECT_NE(first.front(), first.back()) << "the actors drew numbers";
}

}  // namespace
}  // namespace OV::Game
