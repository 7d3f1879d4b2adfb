/*
 * Checks walks that a script orders: a request copies the actor's AI state into a separate route
 * state, and the step call then issues a walk command toward the point or, close to it, a stop,
 * and frees the route. The route state hangs from the actor's own state, so the tests watch that
 * pointer to see whether a path exists. Bad actor numbers and points are logged and ignored, but a
 * cyclic actor list is fatal.
 */
#include "game/ai/ScriptedNavigation.h"

#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiCommands.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"
#include "game/ai/RoomAi.h"
#include "game/base/Actor.h"
#include "game/session/GameServices.h"
#include "support/AiRoomFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class ScriptedNavigationTest : public ::testing::Test {
protected:
    // The global reset comes first because Install and the actors build on what it leaves; s then
    // borrows the state of actor 4, which the game owns.
    void SetUp() override {
        ResetAllGameState();
        room.Install();
        room.AddActor(0, 1, 1);
        s = room.AddActor(4, 10, 10);
    }
    OV::Test::AiRoomFixture room;
    AiActorState* s = nullptr;
};

TEST_F(ScriptedNavigationTest, ARequestCopiesTheActorsStateIntoOneRouteState) {
    RequestScriptedPath(7, 100, 100);  // no AI state: ignored
    s->stepHeightLimit = 64;
    ASSERT_EQ(RequestEngagement(s), 1);
    RequestScriptedPath(4, 2000, 700);
    AiActorState* route = s->scriptedRoute;
    ASSERT_NE(route, nullptr);
    // The destination is packed in room units, x low and z high. The limits are the route's own:
    // 320 replaces the 64 set on the actor.
    EXPECT_EQ(route->scriptedDestination, 2000u | 700u << 16);
    EXPECT_EQ(route->stepHeightLimit, 320);
    EXPECT_EQ(route->stepDistanceLimit, 3);
    EXPECT_EQ(route->forbiddenCells, 3);
    EXPECT_EQ(route->actor, s->actor);
    EXPECT_EQ(route->scriptedRoute, nullptr);
    EXPECT_EQ(s->engagement, 0) << "a scripted route ends the engagement";
    s->walkSpeed = 17;
    RequestScriptedPath(4, 300, 300);
    EXPECT_EQ(s->scriptedRoute, route) << "the route state is reused";
    EXPECT_EQ(route->walkSpeed, 17) << "and copied again";
    EXPECT_EQ(ScriptedRouteDiverged(4), 1);
    EXPECT_TRUE(IsScriptedPathRunning(4));
    EXPECT_EQ(ScriptedRouteDiverged(5), 2);
}

TEST_F(ScriptedNavigationTest, APointOutsideTheRoomIsRefused) {
    OV::Test::LogCapture log;
    // Valid coordinates run from 0 to 4095, which is 32 tiles of 128 units, so 4096 is the first
    // one refused.
    for (auto [x, z] : {std::pair{4096, 10}, std::pair{10, -1}, std::pair{-5, 4096}}) RequestScriptedPath(4, x, z);
    EXPECT_EQ(s->scriptedRoute, nullptr);
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "Scripted navigation: point (4096,10) for actor 4 is outside the room"));
}

TEST_F(ScriptedNavigationTest, AnActorNearItsPointStopsAndItsRouteIsFreed) {
    RequestScriptedPath(4, s->x + 31, s->z);
    StepScriptedNavigation();
    EXPECT_EQ(s->actor->command, 2) << "stop";
    EXPECT_EQ(s->scriptedRoute, nullptr) << "freed";
}

TEST_F(ScriptedNavigationTest, ARoutedActorWalksTowardItsPointWhileIdle) {
    RequestScriptedPath(4, s->x + 4 * 128, s->z);
    StepScriptedNavigation();
    EXPECT_EQ(s->actor->state, kActorCommandPending);
    EXPECT_EQ(s->actor->command, 9) << "a walk";
    EXPECT_EQ(s->actor->commandTarget[0] & 0xfff, 6 * 512) << "east";
    // Writing 0 over the command while the state is still pending makes a second order visible,
    // because it would put a new number there.
    s->actor->command = 0;
    StepScriptedNavigation();
    EXPECT_EQ(s->actor->command, 0) << "the command still runs: the actor is left alone";
    EXPECT_NE(s->scriptedRoute, nullptr);
}

TEST_F(ScriptedNavigationTest, ACyclicActorListStopsTheGame) {
    RequestScriptedPath(4, 100, 100);
    s->actor->next = g_ActorTable[0];
    s->actor->state = 64;  // busy actors are passed over, so only the guard ends the walk
    EXPECT_DEATH(StepScriptedNavigation(), "Scripted navigation: actor list is cyclic or exceeds native storage");
    // The death ran in a child process, so this process still holds the loop and must break it
    // before clean-up.
    s->actor->next = nullptr;
}

TEST_F(ScriptedNavigationTest, AScriptActorOutsideTheTableIsRefused) {
    OV::Test::LogCapture log;
    RequestScriptedPath(16, 0, 0);
    RequestScriptedPath(-1, 0, 0);
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "Scripted navigation: actor 16 is outside the actor table"));
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "Scripted navigation: actor -1 is outside the actor table"));
}

}  // namespace
}  // namespace OV::Game
