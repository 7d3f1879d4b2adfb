/*
 * Checks the rules by which an actor moves over the ground: the test of a single edge, the probes
 * for blockers and passable ground, the gap scan, hesitation and the directional move. Probe
 * answers are stored by direction in g_RoomAiHeader and stand for one plan, so a test that changes
 * the room calls NewPlan before it asks about the same direction again. The actor's position
 * exists as x and z and also as coarsePosition in 64-unit steps, and a test that moves the actor
 * by hand updates both. Trace lines show which rule decided an edge, or that no edge test ran.
 */
#include "game/ai/AiNavigation.h"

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

class AiNavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        room.Install();
        room.AddActor(0, 1, 1);
        s = room.AddActor(4, 10, 10);
    }
    // The two Tested words mark the directions already asked, and passable holds the answers, so
    // they are cleared together.
    void NewPlan() { g_RoomAiHeader.passableTested = g_RoomAiHeader.passable = g_RoomAiHeader.blockerTested = 0; }
    OV::Test::AiRoomFixture room;
    AiActorState* s = nullptr;
};

TEST_F(AiNavigationTest, TheEdgeTestDecidesByTheFirstRuleThatAppliesAndTracesIt) {
    struct Case {
        const char* name;
        void (*arrange)(OV::Test::AiRoomFixture&, AiActorState*);
        uint32_t to;
        int32_t direction;
        int32_t result;
        // Expected reason in the trace line; it tells apart refusals that share the result 0.
        const char* reason;
    };
    const Case cases[] = {
        {"disabled", [](auto&, AiActorState* s) { s->movementDisabled = 1; }, PackTile(11, 10), 6, 0, "disabled-or-bounds"},
        {"off the grid", [](auto&, AiActorState*) {}, PackTile(32, 10), 6, 0, "disabled-or-bounds"},
        {"a gap cell", [](auto& r, AiActorState*) { r.Nav(11, 10) |= kNavGap; }, PackTile(11, 10), 6, 0, "cell-flags-or-area"},
        {"another area", [](auto& r, AiActorState*) { r.SetArea(11, 10, 2); }, PackTile(11, 10), 6, 0, "cell-flags-or-area"},
        {"another area while stuck",
         [](auto& r, AiActorState* s) {
             r.SetArea(11, 10, 2);
             // With stuck set, the difference in area that refuses the case above no longer
             // counts.
             s->stuck = 1;
         },
         PackTile(11, 10), 6, 1, "no-target-distance-filter"},
        {"an actor one stride ahead",
         [](auto& r, AiActorState*) { r.AddActor(5, 11, 10)->model->x -= 20; }, PackTile(11, 10), 6, 0, "actor-blocker"},
        {"any adjacent descent", [](auto& r, AiActorState*) { r.SetHeight(11, 10, 640 + 4096); }, PackTile(11, 10), 6, 1,
         "no-target-distance-filter"},
        {"a descent with the height filter",
         [](auto& r, AiActorState* s) {
             r.SetHeight(11, 10, 640 + 128);
             s->heightFilter = 1;
         },
         PackTile(11, 10), 6, 0, "step-height"},
        {"a climb of the limit", [](auto& r, AiActorState*) { r.SetHeight(11, 10, 640 - 64); }, PackTile(11, 10), 6, 1,
         "no-target-distance-filter"},
        {"a climb past the limit",
         [](auto& r, AiActorState* s) {
             // The climb is 640 - 512 = 128 against a limit of 127, so one unit too high.
             r.SetHeight(11, 10, 640 - 128);
             s->stepHeightLimit = 127;
         },
         PackTile(11, 10), 6, 0, "step-height"},
        {"a climb with capability bit 3",
         [](auto& r, AiActorState* s) {
             r.SetHeight(11, 10, 640 - 4096);
             s->movementCapability |= 0x08;
         },
         PackTile(11, 10), 6, 1, "no-target-distance-filter"},
        {"two tiles east past the step distance", [](auto&, AiActorState*) {}, PackTile(12, 10), 6, 0, "step-distance"},
        {"two tiles west past the step distance", [](auto&, AiActorState*) {}, PackTile(8, 10), 2, 0, "step-distance"},
        {"two tiles west within the step distance", [](auto&, AiActorState* s) { s->stepDistanceLimit = 2; },
         PackTile(8, 10), 2, 1, "no-target-distance-filter"},
        {"as far from the destination",
         [](auto&, AiActorState* s) {
             // Ten rows to the destination remain after a step east, and a step that brings the
             // actor no nearer is refused.
             s->destinationFilter = 1;
             s->destinationTile = PackTile(10, 20);
         },
         PackTile(11, 10), 6, 0, "destination-distance"},
        {"nearer the destination",
         [](auto&, AiActorState* s) {
             s->destinationFilter = 1;
             s->destinationTile = PackTile(20, 10);
         },
         PackTile(11, 10), 6, 1, "destination-distance"},
        {"inside the approach radius",
         [](auto&, AiActorState* s) {
             s->destinationFilter = 1;
             s->requestedMode = 1;
             s->approachTargetId = 0;
             // The radius is the approach distance less 96, here 2560 units or 20 tiles. The
             // target on tile (1, 1) is well within that, which gives the third answer, -1, before
             // the destination is looked at.
             s->approachDistance = 96 + 20 * 128;
         },
         PackTile(11, 10), 6, -1, "target-approach-radius"},
        {"an approach distance of 96",
         [](auto&, AiActorState* s) {
             s->destinationFilter = 1;
             s->requestedMode = 1;
             s->approachTargetId = 0;
             // 96 less 96 leaves no radius, so the decision falls to the destination rule: 9
             // columns to go instead of 10.
             s->approachDistance = 96;
             s->destinationTile = PackTile(20, 10);
         },
         PackTile(11, 10), 6, 1, "destination-distance"},
    };
    for (const Case& c : cases) {
        // A new room for each case keeps a flag, actor or height set by one case from deciding the
        // next.
        ResetAllGameState();
        OV::Test::AiRoomFixture r;
        r.Install();
        r.AddActor(0, 1, 1);
        AiActorState* actor = r.AddActor(4, 10, 10);
        c.arrange(r, actor);
        OV::Test::LogCapture log(Core::LogLevel::Trace, "*");
        EXPECT_EQ(TestAiGroundEdge(actor, actor->tileWord, c.to, c.direction), c.result) << c.name;
        // The expected line takes its fields from the actor after the call. 000A000A is tile (10,
        // 10), with 10 in each half of the word.
        const std::string line = fmt::format(
            "actor=4 from=000A000A to={:08X} direction={} result={} reason={} flags={:04X} area={} stuck={} "
            "height_filter={}",
            c.to, c.direction, c.result, c.reason, actor->movementCapability, actor->tileClass, actor->stuck,
            actor->heightFilter);
        EXPECT_TRUE(log.Has(line)) << c.name << ": " << line;
    }
}

TEST_F(AiNavigationTest, BlockerProbesAreCachedPerPlanAndSymmetric) {
    AiActorState* east = room.AddActor(5, 11, 10);
    AiActorState* west = room.AddActor(6, 9, 10);
    // The answer is the blocker's slot plus one, so slot 5 gives 6 and slot 6 gives 7, which
    // leaves 0 to mean nobody.
    EXPECT_EQ(ProbeAiBlocker(s, 6), 6u);
    EXPECT_EQ(ProbeAiBlocker(s, 2), 7u) << "west is probed like east";
    east->model->x = 30 * 128;
    west->model->x = 30 * 128;
    EXPECT_EQ(ProbeAiBlocker(s, 6), 6u) << "the cached answer stands for the plan";
    NewPlan();
    EXPECT_EQ(ProbeAiBlocker(s, 6), 0u);
    EXPECT_EQ(ProbeAiBlocker(s, 2), 0u);
}

TEST_F(AiNavigationTest, AStrideOfMoreThanOneTileIsMeasuredFromTheActorsOwnHeight) {
    // From the centre of tile 10 at 1344, 250 units further is 1594, past the start of tile 12 at
    // 1536.
    s->fastestSpeed = 250;  // lands two tiles east
    AiActorState* far = room.AddActor(5, 12, 10);
    // The other actor is level with the prober. Measured from the ground of its tile, at 640 -
    // 1024 = -384, the heights would lie 1024 apart and the blocker could be missed.
    far->model->y = static_cast<int16_t>(s->y);
    room.SetHeight(12, 10, 640 - 1024);  // the ground there is far higher
    EXPECT_EQ(ProbeAiBlocker(s, 6), 6u);
}

TEST_F(AiNavigationTest, GroundPassabilityLooksHalfATileAhead) {
    s->x = 10 * 128 + 100;  // in the tile's east half
    // x = 1380 is coarse column 21. One column east is 22, in tile 11, while one column west is
    // 20, still in tile 10.
    s->coarsePosition = static_cast<uint32_t>(s->x >> 6) | static_cast<uint32_t>(s->z >> 6) << 16;
    EXPECT_EQ(IsAiGroundPassable(s, 6), 1);
    NewPlan();
    room.Wall(10, 10, 6);
    EXPECT_EQ(IsAiGroundPassable(s, 6), 0);
    EXPECT_EQ(IsAiGroundPassable(s, 2), 1) << "west half a tile ahead is the actor's own tile";
    NewPlan();
    // Adds one gimmick to the count of the tile ahead, while the actor's own tile keeps its count.
    room.Occupancy(11, 10) += kOccupancyGimmickUnit;
    room.DirectionCell(10, 10) = 0;
    EXPECT_EQ(IsAiGroundPassable(s, 6), 0) << "more gimmicks ahead than on the actor's tile";
}

TEST_F(AiNavigationTest, AGapScanWithAStepLimitOfTwoLandsTwoTilesOnWithoutAnEdgeTest) {
    s->stepDistanceLimit = 2;
    room.Nav(11, 10) |= kNavGap;
    room.Nav(12, 10) |= kNavGap;
    OV::Test::LogCapture log(Core::LogLevel::Trace, "*");
    // Compared whole, without the mask used further down, so the bits outside the packed tile have
    // to be 0 as well.
    EXPECT_EQ(ScanAiGap(s, PackTile(11, 10), 6, s->tileWord), PackTile(13, 10)) << "code 0";
    EXPECT_EQ(log.Lines().size(), 0u) << "no edge test";
    room.Nav(12, 10) &= ~kNavGap;
    EXPECT_EQ(ScanAiGap(s, PackTile(11, 10), 6, s->tileWord) & kPackedTileMask, PackTile(12, 10));
    EXPECT_FALSE(log.Lines().empty()) << "a landing one tile beyond the gap start is edge-tested";
    EXPECT_EQ(ScanAiGap(s, PackTile(20, 20), 6, s->tileWord), PackTile(20, 20)) << "no gap: the start tile";
}

TEST_F(AiNavigationTest, AHesitationOfKindOneLooksOneWayThenTheOther) {
    // Kind 1 takes entry 1 as its length, so the hesitation lasts 60 calls: 8 one way, 35 the
    // other and 17 straight. The last call returns 0.
    g_AiHesitationLengths = {0, 60, 20, 20};
    std::vector<int16_t> turns;
    for (int i = 0; i < 60; ++i) {
        const int32_t still = StartAiHesitation(s, 128, 1, 2);
        turns.push_back(static_cast<int16_t>(s->moveDirection));
        EXPECT_EQ(still, i < 59 ? 1 : 0) << i;
    }
    EXPECT_EQ(std::count(turns.begin(), turns.begin() + 8, 800), 8);
    EXPECT_EQ(std::count(turns.begin() + 8, turns.begin() + 43, -800), 35);
    EXPECT_EQ(std::count(turns.begin() + 43, turns.end(), 0), 17);
    EXPECT_EQ(s->actor->command, 6);
    EXPECT_EQ(s->hesitation[2][1], 0);
    g_AiHesitationLengths = {0, 0, 20, 20};
    EXPECT_DEATH(StartAiHesitation(s, 128, 1, 2), "AI hesitation lengths were not loaded");
    // The length for kind 1 is still 0 here, so this message can appear only if slot and kind are
    // checked before the length.
    EXPECT_DEATH(StartAiHesitation(s, 128, 1, 7), "AI hesitation request has an invalid slot or kind");
}

TEST_F(AiNavigationTest, DirectionalMovesWalkOpenGroundAndDetourAlongAWall) {
    s->destinationTile = PackTile(10, 4);
    MoveAiDirectional(s, 0, 0);
    EXPECT_EQ(g_RoomAiHeader.lastCommandIntent, static_cast<uint32_t>(kIntentWalkAngle));
    EXPECT_EQ(s->actor->command, 9);
    NewPlan();
    // A wall north of the actor, which stands at the tile's north edge: it turns to walk along it.
    for (int x = 8; x <= 12; ++x) {
        room.Wall(x, 10, 0);
        room.SetHeight(x, 9, 640 - 512);
    }
    // Row 10 starts at z = 1280, so 1290 is in coarse row 20, and half a tile further north is
    // already row 9. From the tile's centre, in coarse row 21, the look ahead would end inside row
    // 10 and not reach the wall.
    s->z = 10 * 128 + 10;
    s->coarsePosition = static_cast<uint32_t>(s->x >> 6) | static_cast<uint32_t>(s->z >> 6) << 16;
    MoveAiDirectional(s, 0, 0);
    EXPECT_EQ(g_RoomAiHeader.lastCommandIntent, static_cast<uint32_t>(kIntentWalkDirection));
    EXPECT_NE(s->movementCooldown & kDetourSet, 0u);
    const int32_t along = s->moveDirection;
    EXPECT_TRUE(along == 2 || along == 6) << along;
}

TEST_F(AiNavigationTest, BadDirectionsAndModesStopTheGame) {
    // EXPECT_DEATH runs its statement in a child process, so the test goes on after each abort.
    // Valid directions are 0 to 7, which makes 8 the first bad one.
    EXPECT_DEATH(IsAiGroundPassable(s, 8), "AI ground direction is out of bounds");
    g_RoomAiHeader.directionOffsets[3] = 0x22;  // a step of -2
    EXPECT_DEATH(IsAiGroundPassable(s, 3), "AI ground direction has an invalid delta");
    EXPECT_DEATH(MoveAiDirectional(s, 0, 4), "AI directional movement mode is invalid");
    EXPECT_DEATH(IsAiTileFree(nullptr, 0), "AI ground navigation requires state");
    s->movementClass = 3;
    EXPECT_DEATH(DispatchAiLocomotion(s, 0, 0), "AI locomotion dispatch has an invalid mode or request");
}

}  // namespace
}  // namespace OV::Game
