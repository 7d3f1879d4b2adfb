/*
 * Checks the room AI from set-up to teardown: building the navigation and height grids out of the
 * room's sections, the per-frame update, and the release of the global bindings. The fixture
 * supplies the sections. Install leaves the room AI ready to run, while after Build a test calls
 * the set-up itself. Most results are read back from globals, so a test has to prepare its own
 * room first.
 */
#include "game/ai/RoomAi.h"

#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"
#include "game/base/Actor.h"
#include "game/field/Locomotion.h"
#include "game/field/Mechanisms.h"
#include "game/field/TileOccupancy.h"
#include "game/session/GameServices.h"
#include "support/AiRoomFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class RoomAiTest : public ::testing::Test {
protected:
    OV::Test::AiRoomFixture room;
};

// The search starts just after the previous ID, goes round modulo 16 and ends on the previous ID
// itself. With previous 3 and actors 11 and 12, 3 xor 8 is 11, so 11 wins; with previous 15 the
// search goes on at 0 and finds actor 2.
TEST(RoomAiRoundRobin, TakesTheNextActorAroundTheCircleWithTheOppositeIdBeforeTheFarSide) {
    struct Case {
        uint32_t mask, previous, expected;
    };
    const Case cases[] = {
        {0, 5, 0},                        // no AI actor: back to 0
        {1u << 5, 5, 5},                  // only the previous one: it stays
        {1u << 5 | 1u << 4, 5, 4},        // d and d - 1: d - 1 is the last before d itself
        {1u << 11 | 1u << 12, 3, 11},     // d xor 8 comes before d + 9
        {1u << 6 | 1u << 9, 5, 6},        // d + 1 first
        {1u << 2, 15, 2},                 // wraps around 16
        {0x10000u | 1u << 3, 3, 3},       // bits above 15 are not actors
    };
    for (const Case& c : cases) EXPECT_EQ(NextRoundRobinActor(c.mask, c.previous), c.expected) << c.mask << " " << c.previous;
}

TEST_F(RoomAiTest, TheFrameRefreshesTheHeaderPicksTheNextActorAndRunsThePasses) {
    room.Install();
    room.AddActor(0, 1, 1);
    room.AddActor(3, 4, 4);
    g_AiRandomAccumulator = 77;
    g_AiRoundRobinCursor = 0;
    UpdateRoomAi();
    EXPECT_EQ(g_AiRoundRobinCursor, 3u);
    EXPECT_EQ(g_RoomAiHeader.actorStates[3], g_AiStateTable[3]);
    EXPECT_EQ(g_RoomAiHeader.navigation, g_NavTileGrid);
    EXPECT_EQ(g_RoomAiHeader.gridExtent, 32u | 32u << 8);
    EXPECT_EQ(g_RoomAiHeader.directionCellBytes, 1024u);
    EXPECT_EQ(g_RoomAiState->aiClock, 1) << "the actor pass ran";
    EXPECT_EQ(g_AiRandomAccumulator, g_RoomAiHeader.randomAccumulator) << "the accumulator is carried through the header";

    g_AiActiveMask = 0;
    UpdateRoomAi();
    EXPECT_EQ(g_AiRoundRobinCursor, 0u);
    EXPECT_EQ(g_RoomAiState->aiClock, 2) << "the passes run without AI actors";
}

TEST_F(RoomAiTest, WithoutRoomAiTheFrameDoesNothing) {
    g_AiActionCommitted = 1;
    UpdateRoomAi();
    EXPECT_EQ(g_AiActionCommitted, 1u) << "no pass ran";
}

TEST_F(RoomAiTest, ASectionOfExactlyTheHeadHasNoDirectionCells) {
    // The direction cells are whatever follows the fixed head, so a section of exactly the head is
    // accepted with 0 bytes of them. Tile (0, 0) is then inside the grid but past the data, while
    // tile 32 fails on the grid range and gets the other message.
    room.Install({.sectionBytes = kRoomAiSectionHeadBytes});
    EXPECT_EQ(g_RoomAiHeader.directionCellBytes, 0u);
    const uint8_t* cell = nullptr;
    OV::Test::LogCapture log;
    EXPECT_EQ(FindDirectionCell(0, 0, &cell), 0);
    EXPECT_TRUE(log.Has("AI direction cell exceeds source payload: tile=0,0 index=0 bytes=0"));
    EXPECT_EQ(FindDirectionCell(32, 0, &cell), 0);
    EXPECT_TRUE(log.Has("Invalid AI direction cell: tile=32,0 grid=32,32"));
}

TEST_F(RoomAiTest, SetUpBuildsTheGridsFromTheRoom) {
    OV::Test::AiRoomSpec spec;
    spec.tileWords.assign(1024, 0);
    // Tile (1, 0): class 5 (bits 23-27), gap (17), closed (28), relation (29), walls (30, 31).
    spec.tileWords[1] = 5u << 23 | 1u << 17 | 1u << 28 | 1u << 29 | 1u << 30 | 1u << 31;
    // Bit 20 becomes roomFlag, the field from bit 21 engagedCooldown (99) and the top three bits
    // engagedLimit (5).
    spec.roomAiWord = 1u << 20 | 99u << 21 | 5u << 29;
    spec.bounds = {20, 21, 2, 3};
    TileEventRecord event{};
    event.tileX = 1;  // the special tile (1, 0)
    event.kind = 3;
    std::memcpy(event.unused, "\x01\x00", 2);  // the event's second word: 1
    TileEventRecord first = event;
    first.tileX = 0;
    spec.tileEvents = {first, event};  // on tiles (0, 0) and (1, 0)
    room.Install(spec);
    ASSERT_NE(g_RoomAiState, nullptr);
    // The grids lie inside the room state's own block: navigation starts at byte 88 and holds 32
    // by 32 two-byte cells, so the height grid follows at 88 + 2048 = 2136.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(g_NavTileGrid), reinterpret_cast<uint8_t*>(g_RoomAiState) + 88);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(g_GimmickOccupancyGrid), reinterpret_cast<uint8_t*>(g_RoomAiState) + 2136);
    // The class stays in the low bits and the flags of the tile word get places of their own above
    // it. The sum is 0x3A65, with 0x0200 coming from the tile event.
    EXPECT_EQ(g_NavTileGrid->cells[0][1], 5 | 0x20 | 0x40 | 0x2000 | 0x1000 | 0x0800 | 0x0200);
    EXPECT_EQ(g_NavTileGrid->cells[0][0], 0x0200) << "area 0 with the tile event's bit 9";
    EXPECT_EQ(g_GimmickOccupancyGrid->cells[5][5], 640 >> 6) << "the flat floor at 640";
    EXPECT_EQ(g_RoomAiState->bounds, (std::array<uint8_t, 4>{20, 21, 2, 3}));
    EXPECT_EQ(g_RoomAiState->engagedCooldown, 99);
    EXPECT_EQ(g_RoomAiState->roomFlag, 1);
    EXPECT_EQ(g_RoomAiState->engagedLimit, 5);
    EXPECT_EQ(g_RoomAiPatrol, g_RoomAiSection + 1024);
    EXPECT_EQ(g_RoomAiRouteGates, g_RoomAiSection + 1108);
}

TEST_F(RoomAiTest, TilesWithoutAWordAndRoomsWithoutASectionKeepTheGridDefaults) {
    // x = 4 and z = 3 are the first column and row past a 4 by 3 room, so they show where the
    // defaults begin. Without a section the bounds fall back to the room's size with minimums of
    // 0, and the cooldown to 150.
    room.Install({.width = 4, .height = 3, .section = false});
    EXPECT_EQ(g_NavTileGrid->cells[0][4], kNavNoTile);
    EXPECT_EQ(g_NavTileGrid->cells[3][0], kNavNoTile);
    EXPECT_EQ(g_GimmickOccupancyGrid->cells[3][0], 0);
    EXPECT_EQ(g_RoomAiState->bounds, (std::array<uint8_t, 4>{4, 3, 0, 0}));
    EXPECT_EQ(g_RoomAiState->engagedCooldown, 150);
    EXPECT_EQ(g_RoomAiSection, nullptr);
    EXPECT_EQ(g_RoomAiHeader.directionCells, nullptr);
}

TEST_F(RoomAiTest, ATileOfMostlyNoFloorTakesItsCentreSample) {
    // Every sub-cell flagged as no floor, with different heights: the centre sub-cell
    // (2, 2) holds height byte 1 (784), the others byte 40 (160).
    OV::Test::CollisionGridSpec grid{1, 1, 100, {0, 1}, {}};
    // The sixteen bytes are a 4 by 4 block indexed x + 4 * z, so the centre sample is entry 10.
    // Bit 0x80 marks no floor and the rest is a height byte that counts downwards: byte 1 gives
    // 784 and byte 40 gives 160, so one unit is 16.
    std::array<uint8_t, 16> pattern{};
    pattern.fill(0x80 | 40);
    pattern[2 + 4 * 2] = 0x80 | 1;
    grid.patterns.push_back(pattern);
    std::string collision = OV::Test::BuildCollisionGrid(grid);
    std::string words = OV::Test::BuildTileWords({0});
    // The section table keeps raw pointers into these strings, so they must stay alive and in
    // place until the last height call.
    g_RoomSections.sections[1] = reinterpret_cast<uint8_t*>(collision.data());
    g_RoomSections.lengths[1] = static_cast<uint32_t>(collision.size());
    g_RoomSections.sections[2] = reinterpret_cast<uint8_t*>(words.data());
    g_RoomSections.lengths[2] = static_cast<uint32_t>(words.size());
    EXPECT_EQ(ComputeAiTileHeight(0, 0), 784);
    // One hole only: the highest sample value wins.
    pattern.fill(40);
    // The flagged sample still competes: with only one hole, its 784 beats the 160 of the others.
    pattern[0] = 0x80 | 1;
    grid.patterns[0] = pattern;
    collision = OV::Test::BuildCollisionGrid(grid);
    // Assigning a new string may move its bytes, so the pointer is set again; the grid keeps its
    // shape, so the length set earlier still applies.
    g_RoomSections.sections[1] = reinterpret_cast<uint8_t*>(collision.data());
    EXPECT_EQ(ComputeAiTileHeight(0, 0), 784);
    // Byte 41 is 144 on the same scale, so the maximum falls back to the 160 of the other samples.
    pattern[0] = 41;
    grid.patterns[0] = pattern;
    collision = OV::Test::BuildCollisionGrid(grid);
    g_RoomSections.sections[1] = reinterpret_cast<uint8_t*>(collision.data());
    EXPECT_EQ(ComputeAiTileHeight(0, 0), 160);
}

TEST_F(RoomAiTest, CollisionGridsUpTo32TilesAreAcceptedAndLargerOnesRefused) {
    for (auto [w, h, accepted] : {std::tuple{32, 32, 1}, std::tuple{33, 32, 0}, std::tuple{32, 33, 0}}) {
        // Build only lays out the sections, since the record under test is a local one passed
        // straight to BuildRoomAiState. The log capture is new on each pass, so a message from one
        // size cannot count for the next.
        room.Build({.width = static_cast<int16_t>(w), .height = static_cast<int16_t>(h), .section = false});
        RoomAiState record{};
        OV::Test::LogCapture log;
        EXPECT_EQ(BuildRoomAiState(&record), accepted) << w << "x" << h;
        EXPECT_EQ(log.Has("Invalid room AI header: auxiliary_bytes=0"), accepted == 0);
    }
}

TEST_F(RoomAiTest, RouteGatesOpenOnlyForTheirActivePlatform) {
    OV::Test::AiRoomSpec spec;
    spec.gates[0] = {OV::Test::GateTile(4, 6), OV::Test::GateTile(5, 6)};
    // First endpoint (4, 6) gated, platform number 2; second endpoint plain.
    spec.routes[1] = OV::Test::RoutePoint(4, 6, 1u << 10 | 2u << 13) | OV::Test::RoutePoint(9, 9) << 16;
    spec.routes[2] = OV::Test::RoutePoint(1, 1);  // ungated: kept as it is
    spec.platformTops = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // Bit n - 1 stands for platform n: 0b101 lists 1 and 3, 0b011 lists 1 and 2. Despite the
    // field's name, a listed platform is one the gate code treats as active.
    spec.disabledPlatforms = 0b101;  // platform 1 listed, not 2
    room.Build(spec);
    SetUpRoomAi();
    // A route word holds two 16-bit endpoints, and a closed gate sets the top bit of both halves,
    // even though only the first endpoint is gated.
    EXPECT_NE(ReadRouteWord(1) & 0x8000u, 0u) << "platform 2 is not active: the gate stays closed";
    EXPECT_NE(ReadRouteWord(1) & 0x80000000u, 0u);
    EXPECT_EQ(ReadRouteWord(2), OV::Test::RoutePoint(1, 1));

    TeardownRoomAi();
    spec.disabledPlatforms = 0b011;  // platform 2 listed
    room.Build(spec);
    SetUpRoomAi();
    EXPECT_EQ(ReadRouteWord(1) & 0x8000u, 0u) << "platform 2 is active: the gate opens";
}

// Direction 6 steps to x + 1, 4 to z + 1 and 2 to x - 1. A step counts as blocked from a height
// difference of 64: 704 against 640 blocks, 703 against 640 passes.
TEST_F(RoomAiTest, NeighbourStepsAreBlockedOutsideTheGridAndOnSteps) {
    room.Install();
    room.SetHeight(5, 5, 640);
    room.SetHeight(6, 5, 640 + 64);
    room.SetHeight(5, 6, 640 + 63);
    EXPECT_EQ(IsNeighbourStepBlocked(PackTile(5, 5), 6), 1) << "64 apart";
    room.SetHeight(6, 5, 640);
    EXPECT_EQ(IsNeighbourStepBlocked(PackTile(5, 5), 6), 0);
    EXPECT_EQ(IsNeighbourStepBlocked(PackTile(5, 5), 4), 0) << "63 apart is a step";
    EXPECT_EQ(IsNeighbourStepBlocked(PackTile(0, 5), 2), 1) << "off the grid";
    room.SetHeight(6, 5, -64);
    EXPECT_EQ(IsNeighbourStepBlocked(PackTile(5, 5), 6), 1) << "a negative raw height";
}

TEST_F(RoomAiTest, MoveSpeedsAndCapabilities) {
    room.Install();
    AiActorState* s = room.AddActor(2, 1, 1);
    EXPECT_EQ(SetAiMoveSpeeds(2, 20, 40), s);
    EXPECT_EQ(s->walkSpeed, 20);
    EXPECT_EQ(s->runSpeed, 40);
    EXPECT_EQ(s->fastestSpeed, 40);
    EXPECT_EQ(SetAiMoveSpeeds(3, 20, 40), nullptr) << "no AI state";
    struct Case {
        std::array<uint8_t, 2> types;
        uint16_t capability;
        uint8_t cls;
    };
    // The low byte is both types ORed and the high byte the second type alone: 0x42 | 0x84 is
    // 0xc6, and 0x84 above it gives 0x84c6.
    for (const Case& c : {Case{{0x42, 0x84}, 0x84c6, 0}, Case{{0x10, 0}, 0x10, 1}, Case{{0, 0x30}, 0x3030, 1},
                          Case{{0x08, 0}, 0x08, 2}}) {
        s->movementTypes = c.types;
        EXPECT_EQ(RefreshAiMoveCapability(s), c.cls);
        EXPECT_EQ(s->movementCapability, c.capability);
    }
}

TEST_F(RoomAiTest, TeardownWalksEveryOneOfTheSixteenSlots) {
    room.Install();
    for (int slot = 0; slot < kActorSlotCount; ++slot) room.AddActor(slot, slot, 2);
    TeardownRoomAi();
    // Every AI actor's state goes; the player's teardown ends before its own.
    for (int slot = 1; slot < kActorSlotCount; ++slot) EXPECT_EQ(g_AiStateTable[slot], nullptr) << slot;
    EXPECT_NE(g_AiStateTable[0], nullptr);
    EXPECT_EQ(g_RoomAiState, nullptr);
    EXPECT_EQ(g_NavTileGrid, nullptr);
    EXPECT_EQ(g_RoomAiSection, nullptr);
    EXPECT_EQ(g_RoomAiHeader.navigation, nullptr);
}

TEST_F(RoomAiTest, TheHeapResetForgetsEveryBindingWithoutFreeing) {
    room.Install();
    room.AddActor(0, 1, 1);
    g_AiRoundRobinCursor = 7;
    g_AiActionCommitted = 1;
    // The orbit state is a local that no allocator owns, so the reset may only drop the pointers
    // to it; trying to free it would corrupt the process.
    AiOrbitState orbit{};
    AiPlannerWork* work = reinterpret_cast<AiPlannerWork*>(&orbit);  // only the pointer is kept
    g_AiOrbitState = &orbit;
    BindPlannerWork(work);
    OV::Test::LogCapture log(Core::LogLevel::Trace, "*");
    ResetRoomAiBindings();
    EXPECT_EQ(g_AiStateTable[0], nullptr);
    EXPECT_EQ(g_AiActiveMask, 0u);
    EXPECT_EQ(g_AiRoundRobinCursor, 0u);
    EXPECT_EQ(g_AiActionCommitted, 0u);
    EXPECT_EQ(g_RoomAiState, nullptr);
    EXPECT_EQ(g_AiOrbitState, nullptr);
    EXPECT_EQ(g_AiPlannerWork, nullptr);
    EXPECT_TRUE(log.Has("invalidated AI bindings after game-arena reset"));
}

// The end of a landing releases the contact between an actor and its AI state: the room
// AI event bit of the tile layer it had reserved goes.
TEST_F(RoomAiTest, ALandingEndsTheActorsContactWithItsReservedLayer) {
    // The layer sits in bits 8 and up of reservedTile, so 3u << 8 pairs with event bit 3, mask
    // 0x08. A countdown of 0 lets the single motion step finish the landing.
    room.Install();
    room.AddActor(0, 1, 1);
    Game::AiActorState& s = *room.AddActor(2, 3, 3);
    s.actor->command = 11;
    s.reservedTile = 3u << 8;
    SetRoomAiEventBit(3);
    s.model->motion = 4;  // landing
    s.model->moveCountdown = 0;
    StepActorMotion(2);
    EXPECT_EQ(s.model->motion & 7, 0) << "landed";
    EXPECT_EQ(g_RoomAiState->eventMask & 0x08, 0);
}

using RoomAiDeathTest = RoomAiTest;

TEST_F(RoomAiDeathTest, BadRoomDataAndBrokenInvariantsStopTheGame) {
    // Each entry gives a label, the action to run and a pattern for the fatal message, which is
    // why the parentheses in the last one are escaped.
    OV::Test::ExpectEachCaseStopsTheGame({
        {"a section one byte short", [](OV::Test::AiRoomFixture& r) { r.Install({.sectionBytes = 1175}); },
         "Room AI initialization rejected the room header"},
        {"a platform section that is no whole number of platforms",
         [](OV::Test::AiRoomFixture& r) { r.Install({.platformSectionBytes = 185}); },
         "Route availability: moving-platform count exceeds the original bounded buffer"},
        {"a navigation id past the table", [](OV::Test::AiRoomFixture&) { HasNavigationState(16); },
         "AI navigation actor ID 16 is out of bounds"},
        {"room AI without the actor list", [](OV::Test::AiRoomFixture& r) { r.Install(); UpdateRoomAi(); },
         "AI update requires a room and the linked actor list"},
        {"a section that shrank", [](OV::Test::AiRoomFixture& r) {
             // Set-up and actor creation must succeed first; the length is cut afterwards, to show
             // that the frame checks it again rather than relying on the set-up.
             r.Install();
             r.AddActor(0, 1, 1);
             g_RoomSections.lengths[5] = 1000;
             UpdateRoomAi();
         },
         "AI terrain bitmap header is truncated"},
        {"a bad direction offset", [](OV::Test::AiRoomFixture& r) {
             r.Install();
             g_RoomAiHeader.directionOffsets[6] = 0x00;
             IsNeighbourStepBlocked(PackTile(1, 1), 6);
         },
         "AI neighbor direction 6 has invalid delta \\(0,0\\)"},
    });
}

}  // namespace
}  // namespace OV::Game
