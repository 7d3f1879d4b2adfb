/*
 * Checks how an AI intent becomes a command on an actor. Each test prepares the AI state of actor
 * 4, calls IssueAiActorCommand and reads back the code, argument and target words left in the
 * actor, along with side effects such as a reserved tile or the remembered nudge tile. The state
 * and its actor come from the fixture's room, so the setup must run before either pointer is used.
 * The last test covers the checks that stop the game.
 */
#include "game/ai/AiCommands.h"

#include "game/ai/RoomAi.h"
#include "game/base/Actor.h"
#include "game/session/GameServices.h"
#include "support/AiRoomFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class AiCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first, because installing the room and adding actors build on the global
        // state it clears.
        ResetAllGameState();
        room.Install();
        room.AddActor(0, 1, 1);
        s = room.AddActor(4, 10, 10);
        a = s->actor;
    }
    OV::Test::AiRoomFixture room;
    AiActorState* s = nullptr;
    Actor* a = nullptr;
};

TEST_F(AiCommandsTest, EachIntentWritesItsCodeAndArguments) {
    s->commandTargetId = 9;
    s->trackingTurnRate = 40;
    s->turnRate = 24;
    s->moveDirection = 0x1234;
    s->targetX = 1000;
    s->targetZ = 2000;
    s->targetHeight = -300;
    s->reservedTile = PackTile(11, 10);
    struct Case {
        int32_t intent;
        uint8_t code;
        std::array<int32_t, 3> arguments;
    };
    // A word that stays 7 is one the intent does not write. Intent 3 keeps the low twelve bits of
    // the direction, 0x1234 becoming 0x234, while intent 16 stores it whole. Intents 9 and 10 pack
    // the height over X: -300 is 0xfed4 and 1000 is 0x03e8, giving 0xfed403e8. Intent 12 aims at
    // the centre of tile (11, 10), X 1472 and Z 1344, 128 above the floor at 640.
    const Case cases[] = {
        {0, 2, {7, 7, 7}},
        {1, 1, {7, 7, 7}},
        {2, 20, {7, 7, 7}},
        {3, 3, {40 << 16 | 0x234, 7, 7}},
        {8, 19, {1000, 2000, -300}},
        {9, 16, {static_cast<int32_t>(0xfed403e8u), 2000 | 0, 7}},
        {10, 17, {static_cast<int32_t>(0xfed403e8u), 2000 | 0, 7}},
        {11, 21, {static_cast<int32_t>(PackTile(11, 10)), 7, 7}},
        {12, 22, {(640 - 128) << 16 | (11 * 128 + 64), 10 * 128 + 64, 7}},
        {16, 6, {24 << 16 | 0x1234, 7, 7}},
        {17, 8, {7, 7, 7}},
    };
    for (const Case& c : cases) {
        // Refilled for each case so that a value left by the previous intent cannot pass for a
        // fresh write.
        a->commandTarget = {7, 7, 7};
        a->state = 0;
        IssueAiActorCommand(s, c.intent);
        EXPECT_EQ(a->state, kActorCommandPending) << c.intent;
        EXPECT_EQ(a->command, c.code) << c.intent;
        EXPECT_EQ(a->commandArgument, 9) << "the command target is written for every intent";
        EXPECT_EQ(a->commandTarget, c.arguments) << c.intent;
        EXPECT_EQ(g_RoomAiHeader.lastCommandIntent, static_cast<uint32_t>(c.intent));
    }
    // The grid is indexed by row first, so tile (11, 10) is cells[10][11].
    EXPECT_NE(g_NavTileGrid->cells[10][11] & kNavReserved, 0) << "the landing tile is reserved";
}

TEST_F(AiCommandsTest, AStepAsHighAsTheLimitTakesTheHighStepOfTheCapability) {
    s->reservedTile = PackTile(11, 10);
    room.SetHeight(11, 10, 640 - 64);  // a rise of exactly the limit
    struct Case {
        uint8_t firstType;
        uint8_t code;
    };
    for (const Case& c : {Case{0x02, 11}, Case{0x02 | 0x10, 18}, Case{0x42, 14}, Case{0x02 | 0x08, 23}}) {
        s->movementTypes = {c.firstType, 0};
        // The capability is worked out from movementTypes, so it is rebuilt after each change. The
        // bit next to 0x02 then picks the code: none gives 11, 0x10 gives 18, 0x40 gives 14 and
        // 0x08 gives 23.
        RefreshAiMoveCapability(s);
        IssueAiActorCommand(s, kIntentStep);
        EXPECT_EQ(a->command, c.code) << int(c.firstType);
        EXPECT_EQ(s->stepTarget, (std::array<int16_t, 3>{11 * 128 + 64, 640 - 64, 10 * 128 + 64}));
    }
    // With a limit of 65 the same rise of 64 falls short, so type 0x42, which gave code 14 above,
    // now takes the ordinary step.
    s->stepHeightLimit = 65;
    s->movementTypes = {0x42, 0};
    RefreshAiMoveCapability(s);
    OV::Test::LogCapture log(Core::LogLevel::Trace, "*");
    IssueAiActorCommand(s, kIntentStep);
    EXPECT_EQ(a->command, 11);
    EXPECT_EQ(a->commandTarget[1], 32) << "the walk speed";
    // Packed tiles are logged in hex with Z in the high half: 000A000B is X 11, Z 10.
    EXPECT_TRUE(log.Has("step actor=4 from=000A000A to=000A000B rise=64 threshold=65 flags=42"));
}

TEST_F(AiCommandsTest, AStepWithoutAGaitStopsAndReservesNothing) {
    s->movementTypes = {0, 0};
    s->reservedTile = PackTile(11, 10);
    IssueAiActorCommand(s, kIntentStep);
    EXPECT_EQ(a->command, 2);
    EXPECT_EQ(g_NavTileGrid->cells[10][11] & kNavReserved, 0);
    s->movementTypes = {0, 0x84};
    s->run = 1;
    IssueAiActorCommand(s, kIntentStep);
    EXPECT_EQ(a->commandTarget[1], 48) << "running with the second type's run bit takes the run speed";
}

TEST_F(AiCommandsTest, AWalkIntoAWallIsNudgedInsideTheTileOncePerTile) {
    // Facing direction 6 (+x) from the tile's east edge, with a wall there.
    room.Wall(10, 10, 6);
    // X is 1380 on a tile spanning 1280 to 1407, so looking 40 ahead reaches 1420, beyond the
    // wall. The nudge goes back to 1407 - 40 = 1367, an offset of -13, stored times 4096 as
    // -53248.
    s->x = 10 * 128 + 100;
    s->moveDirection = 6;
    IssueAiActorCommand(s, kIntentWalkDirection);
    EXPECT_EQ(a->command, 13);
    EXPECT_EQ(a->commandTarget[0], (10 * 128 + 127 - 40 - s->x) * 4096);
    EXPECT_EQ(a->commandTarget[1], (10 * 128 + 127 - 40 - s->z) * 4096);
    IssueAiActorCommand(s, kIntentWalkDirection);
    EXPECT_EQ(a->command, 9) << "a second failing walk on the same tile keeps the walk";
    // A full circle is 4096 and a direction is an eighth of it, so 6 becomes 3072.
    EXPECT_EQ(a->commandTarget[0] & 0xfff, 6 * 512);

    // Forgetting the tile makes a nudge possible again, so only the position can prevent one now:
    // 1320 + 40 = 1360 is short of the edge at 1407.
    s->lastNudgedTile = -1;
    s->x = 10 * 128 + 40;  // the look-ahead stays inside the tile
    IssueAiActorCommand(s, kIntentWalkDirection);
    EXPECT_EQ(a->command, 9);
    EXPECT_EQ(s->lastNudgedTile, -1);
}

TEST_F(AiCommandsTest, ATurnEndsWhenWithinOneRateStep) {
    s->model->facing = 0;
    s->turnRate = 100;
    s->turnOption = 1;
    // The gap of 50 is smaller than the rate of 100, so the low half carries the target itself.
    s->turnTarget = 50;
    IssueAiActorCommand(s, kIntentTurn);
    EXPECT_EQ(a->command, 4);
    EXPECT_EQ(a->commandTarget[0], 100 << 16 | 50);
    s->turnTarget = 1000;
    IssueAiActorCommand(s, kIntentTurn);
    EXPECT_EQ(a->command, 7) << "the turn offset word moves";
    // Without the option the low half holds 100, one rate step from facing 0, and not the target
    // of 1000.
    s->turnOption = 0;
    IssueAiActorCommand(s, kIntentTurn);
    EXPECT_EQ(a->command, 3);
    EXPECT_EQ(a->commandTarget[0], 100 << 16 | 100);
}

TEST_F(AiCommandsTest, CommandsForAnActorOutsideTheTableOrAnotherActorStopTheGame) {
    // EXPECT_DEATH runs its statement in a child process, so the test carries on afterwards. ID 16
    // fails on range, while ID 0 is in range but belongs to the other actor in the room.
    s->actorId = 16;
    EXPECT_DEATH(IssueAiActorCommand(s, 0), "AI actor command ID is out of bounds");
    s->actorId = 41;
    EXPECT_DEATH(IssueAiActorCommand(s, 0), "AI actor command ID is out of bounds");
    s->actorId = 0;
    EXPECT_DEATH(IssueAiActorCommand(s, 0), "AI actor command identity does not match the actor table");
    s->actorId = 4;
    EXPECT_DEATH(IssueAiActorCommand(s, 18), "AI actor command intent is out of bounds");
    EXPECT_DEATH(IssueAiActorCommand(s, kIntentAttack), "AI attack requires a valid selected action slot");
}

}  // namespace
}  // namespace OV::Game
