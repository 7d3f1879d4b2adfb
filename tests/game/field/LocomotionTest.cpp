/*
 * Moves actors over small rooms built in memory and compares the positions, heights, states,
 * sounds and log lines that come out. A test usually installs a room, places actors, sets model
 * fields or pad bits by hand and then steps the motion one frame at a time. Pad input first
 * becomes a command speed and heading on the model, and a separate step turns those into movement.
 * Everything passes through globals, so the fixture resets them before each test. Negative y is
 * up, a tile is 128 units wide, a whole turn is 4096 and speeds carry 12 fraction bits.
 */
#include "game/field/Locomotion.h"

#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/ViewContext.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorSounds.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/Mechanisms.h"
#include "game/field/Terrain.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"
#include "support/LogCapture.h"
#include "support/RoomFileBuilder.h"
#include "support/RoomSectionBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace OV::Game {
namespace {

using Render::ShortVector;

// Height bytes count down from this base in units of 16, so higher ground has a larger byte: y =
// -48 gives (100 + 6) / 2 = 53, and y = 48 gives (100 - 6) / 2 = 47.
constexpr int16_t kBase = 100;
constexpr uint8_t kFloor = 50;  // height 0

// Height byte for a world height (multiples of 16).
uint8_t HeightByte(int32_t y) { return static_cast<uint8_t>((kBase - y / 8) / 2); }

// Shared setup for the tests. Rooms are optional, since turns and speed limits can be checked
// without terrain, but a test that steps or probes over ground installs one first.
class LocomotionTest : public ::testing::Test {
protected:
    // The reset comes first because the lines after it write globals that it would otherwise
    // clear. Free movement mode and a frame pacing of 2 are the conditions under which the
    // per-frame distances below hold.
    void SetUp() override {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        SetFieldCameraDefaults();
        g_InGameMode = kModeFreeMovement;
        g_FramePacing = 2;
    }

    // An 8 x 8 room, flat at 0, with some tiles at other heights ({x, z, y}) and tile words.
    void InstallRoom(std::vector<std::array<int32_t, 3>> raised = {}, std::vector<uint32_t> words = {}) {
        // The grid is stored row by row along x, so tile (4, 5) is byte 4 + 5 * 8 = 44. If a tile
        // is listed twice, the later height wins.
        std::vector<uint8_t> bytes(64, kFloor);
        for (const auto& [x, z, y] : raised) bytes[static_cast<size_t>(x + z * 8)] = HeightByte(y);
        OV::Test::RoomFileSpec spec;
        spec.sections[1] = OV::Test::BuildTileHeightGrid(8, 8, kBase, bytes);
        // The caller may pass no words or only the first few; the rest become 0, so a plain room
        // has no tile bits set.
        words.resize(64, 0);
        spec.sections[2] = OV::Test::BuildTileWords(words);
        // The bytes live in a fixture member because the view below points into them, and they
        // have to outlast this call while the test walks the room.
        file_ = OV::Test::BuildRoomFile(spec);
        std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(file_.data()), file_.size());
        RoomFileHeader header{};
        ASSERT_TRUE(CheckRoomFile(view, "ROOM.MPD", &header));
        ASSERT_EQ(ParseRoomSections(0, view.subspan(header.pairs[kRoomPairData].offset)), 1);
    }
    // Puts actor 0 on the floor with a walk of 9 and a run of 18. A multiplier of 4 leaves those
    // speeds as they are, since the pad speed is scaled by multiplier / 4.
    OV::Test::TestActor Player(int16_t x, int16_t z) {
        OV::Test::TestActor p = OV::Test::PlaceTestActor(0, {.x = x, .y = 0, .z = z});
        p.model->radius = 32;
        p.model->speedMultiplier = 4;
        p.stats->baseSpeeds = {9, 18};
        SetObjectSpeedLimits(0, 9 * 4096, 18 * 4096);
        return p;
    }
    // One frame of the pad walk: the pad, the command, the step.
    void Walk(uint32_t held) {
        // Input has to be applied before the step: it writes the command speed and heading that
        // the step moves by. Clearing the pressed bits makes each frame look like a button being
        // held, not newly pushed.
        g_Pads.held = held;
        g_Pads.pressed = 0;
        ApplyPlayerMovementInput();
        StepActorMotion(0);
    }
    std::string file_;
};

TEST_F(LocomotionTest, SpeedLimitsMakeWalkingSlowerThanRunning) {
    // Speeds go in as 4096ths and the thresholds come out as whole units. When the run is not
    // faster than the walk, as with 18 and 9 or with 9 and 9, the run threshold becomes 255.
    const struct {
        int32_t walk, run;
        uint8_t walkThreshold, runThreshold;
    } cases[] = {{9 * 4096, 18 * 4096, 9, 18}, {18 * 4096, 9 * 4096, 18, 255}, {9 * 4096, 9 * 4096, 9, 255}};
    const OV::Test::TestActor a = OV::Test::PlaceTestActor(2);
    for (const auto& c : cases) {
        SetObjectSpeedLimits(2, c.walk, c.run);
        EXPECT_EQ(a.model->walkThreshold, c.walkThreshold) << c.walk << " " << c.run;
        EXPECT_EQ(a.model->runThreshold, c.runThreshold) << c.walk << " " << c.run;
    }
}

TEST_F(LocomotionTest, StickDeflectionAndDirectionButtons) {
    InstallRoom();
    const OV::Test::TestActor p = Player(4 * 128 + 64, 4 * 128 + 64);
    g_Pads.records[0].deviceType = 7;
    // The stick rests at 128, and 64 to 192 inclusive counts as centred on either axis. One unit
    // further, 63 or 193, is enough to move.
    const struct {
        int32_t x, y;
        bool moves;
    } cases[] = {{64, 128}, {192, 128}, {63, 128, true}, {193, 128, true}, {128, 64}, {128, 193, true}};
    for (const auto& c : cases) {
        g_Pads.sticks = {128, 128, c.x, c.y};
        g_Pads.held = 0;
        ApplyPlayerMovementInput();
        EXPECT_EQ(p.model->commandSpeed != 0, c.moves) << c.x << "," << c.y;
    }
    // 63 and 193 point opposite ways.
    g_Pads.sticks = {128, 128, 63, 128};
    ApplyPlayerMovementInput();
    const int32_t left = p.model->commandTarget;
    g_Pads.sticks = {128, 128, 193, 128};
    ApplyPlayerMovementInput();
    // The mask wraps the difference into one turn, so a negative result still reads as 2048, half
    // of 4096.
    EXPECT_EQ((left - p.model->commandTarget) & 0xFFF, 2048);
    // Up and Down together cancel; R2 walks.
    g_Pads.records[0].deviceType = 4;
    // The stick is still held at 193 from the check above, so a command speed of 0 also shows that
    // device type 4 takes its direction from the buttons alone.
    g_Pads.held = kPadUp | kPadDown;
    ApplyPlayerMovementInput();
    EXPECT_EQ(p.model->commandSpeed, 0);
    g_Pads.held = kPadUp;
    ApplyPlayerMovementInput();
    EXPECT_EQ(p.model->commandSpeed, 18 * 4096);
    EXPECT_EQ(p.model->commandTarget, 2048) << "up is along the camera's view";
    g_Pads.held = kPadUp | 0x2;
    ApplyPlayerMovementInput();
    EXPECT_EQ(p.model->commandSpeed, 9 * 4096);
}

TEST_F(LocomotionTest, RunsEighteenAndWalksNineUnitsAFrame) {
    InstallRoom();
    const OV::Test::TestActor p = Player(1 * 128 + 64, 1 * 128 + 64);
    for (const auto& [held, units] : {std::pair{kPadUp, 18}, std::pair{kPadUp | 0x2u, 9}}) {
        // The position is read afresh for each pass, because the walk starts where the run ended.
        const int32_t z = p.model->z;
        Walk(held);
        EXPECT_EQ(p.model->z - z, units);
        EXPECT_EQ(p.model->x, 1 * 128 + 64);
        // The run animations are 19 and 20, the walk's 13 to 16.
        const int32_t next = p.model->nextAnimationId;
        if (units == 18)
            EXPECT_TRUE(next == 19 || next == 20) << next;
        else
            EXPECT_TRUE(next >= 13 && next <= 16) << next;
    }
    // A diagonal run stays within 18 units.
    const int32_t x = p.model->x, z = p.model->z;
    // Adding the two axes at full speed would give a length of about 25 (18 times the square root
    // of 2), so the step has to be shared between them.
    Walk(kPadUp | kPadRight);
    EXPECT_LE(std::hypot(double(p.model->x - x), double(p.model->z - z)), 18.0);
    EXPECT_GT(p.model->z, z);
}

// A fast multiplier makes the pad run 0x1F000 units (31) a frame at most: 18 x 8 / 4 would be 36.
TEST_F(LocomotionTest, APadRunAtAHighMultiplierIsCappedAtThirtyOneUnits) {
    InstallRoom();
    const OV::Test::TestActor p = Player(1 * 128 + 64, 1 * 128 + 64);
    // Twice the usual multiplier of 4. The cap 0x1F000 is 31 * 4096, so the step is exactly 31
    // units.
    p.model->speedMultiplier = 8;
    const int32_t z = p.model->z;
    Walk(kPadUp);
    EXPECT_EQ(p.model->z - z, 31);
}

TEST_F(LocomotionTest, AWalkTurnsToItsHeadingInTwelveFrames) {
    InstallRoom();
    const OV::Test::TestActor p = Player(4 * 128 + 64, 4 * 128 + 64);
    p.model->facing = 2048;  // along +z, as Up walks
    // Down asks for heading 0, half a turn away from 2048. The loop also checks that the turn is
    // not finished early, at any frame before the twelfth.
    for (int frame = 1; frame <= 12; ++frame) {
        Walk(kPadDown);
        // Walking only sets the turn up; without this call the facing would not advance between
        // frames.
        UpdateActorBodyTransform(*p.model, 0);  // the actor pass plays the turn out
        if (frame < 12) {
            EXPECT_NE(p.model->facing, 0) << frame;
        }
    }
    EXPECT_EQ(p.model->facing, 0) << "turned round in 12 frames";
}

TEST_F(LocomotionTest, AWallStopsTheWalkBeforeItsTileAndAStepIsClimbed) {
    std::vector<std::array<int32_t, 3>> raised;
    for (int x = 0; x < 8; ++x) raised.push_back({x, 5, -512});  // a wall along z = 5
    raised.push_back({2, 2, -48});                               // a step
    InstallRoom(raised);
    const OV::Test::TestActor p = Player(4 * 128 + 64, 3 * 128 + 64);
    // Sixty frames at 18 units would cover 1080, far more than the 192 to the wall at z = 640, so
    // the actor is pushed against it for most of the loop.
    for (int frame = 0; frame < 60; ++frame) {
        Walk(kPadUp);
        EXPECT_LT(p.model->z, 5 * 128) << "the centre never enters the wall tile, frame " << frame;
        EXPECT_EQ(p.model->y, 0);
    }
    EXPECT_GT(p.model->z, 5 * 128 - 64) << "it got to the wall";
    // The 48 step: class 1, up 48 with no fall.
    p.model->x = 2 * 128 + 64, p.model->z = 1 * 128 + 64;
    // From z = 192 the centre of the step tile, z = 320, is 128 units away: 15 frames at 9 units,
    // within the limit of 20. The limit keeps a blocked actor from looping for good.
    for (int frame = 0; frame < 20 && p.model->z < 2 * 128 + 64; ++frame) {
        Walk(kPadUp | 0x2);
        // The low three bits of motion hold the phase, and 0 is ordinary ground movement.
        EXPECT_EQ(p.model->motion & 7, 0) << "no fall";
    }
    EXPECT_EQ(p.model->y, -48);
    EXPECT_GE(p.model->z, 2 * 128);
}

// An actor the walker does not touch still holds the ground it stands on: the walk's target probe
// finds it inside its contact radius and the span of heights they share.
TEST_F(LocomotionTest, AWalkStopsShortOfAnotherActorsContactSquare) {
    InstallRoom();
    const OV::Test::TestActor p = Player(4 * 128 + 64, 2 * 128 + 64);
    // Heights decide whether two actors can touch at all, so both get a span of 128; the second
    // half of the test relies on it.
    p.model->contactHeight = 128;
    const OV::Test::TestActor other = OV::Test::PlaceTestActor(1, {.x = 4 * 128 + 64, .y = 0, .z = 4 * 128 + 64});
    // A body radius of 0 leaves the contact radius of 100 as the only thing that can stop the
    // walker.
    other.model->radius = 0;
    other.model->contactRadius = 100;
    other.model->contactHeight = 128;
    for (int frame = 0; frame < 60; ++frame) Walk(kPadUp);
    // The square begins at z = 576 - 100 = 476. The walker's centre may not reach 540, which
    // leaves one half tile of slack past that edge.
    EXPECT_LT(p.model->z, other.model->z - 100 + 64) << "the probe ahead of the walker never enters the square";
    EXPECT_GT(p.model->z, 2 * 128 + 64 + 32) << "it walked up to it";
    other.model->y = -400;  // lifted above the walker's head: their spans no longer meet
    // With the spans apart the same 20 frames at 18 units allow 360 units, enough to pass z = 512
    // from where it was held.
    for (int frame = 0; frame < 20; ++frame) Walk(kPadUp);
    EXPECT_GT(p.model->z, other.model->z - 64);
}

TEST_F(LocomotionTest, DropsOfSixtyFourStartAFallAndSmallerOnesWalkOn) {
    // The first drop is 48, from 0 to 48, and the second is 64, from 48 to 112. The second is
    // measured from the lower tile, not from the starting floor.
    InstallRoom({{4, 4, 48}, {4, 5, 112}});
    const OV::Test::TestActor p = Player(4 * 128 + 64, 3 * 128 + 64);
    // Twelve frames at 9 units add at most 108 to z = 448, so the actor is at 556 or less and
    // still on tile 4, whose far edge is at 640.
    for (int frame = 0; frame < 12 && p.model->z < 4 * 128 + 64; ++frame) Walk(kPadUp | 0x2);
    EXPECT_EQ(p.model->motion & 7, 0) << "48 down walks on";
    EXPECT_EQ(p.model->y, 48);
    for (int frame = 0; frame < 20 && (p.model->motion & 7) == 0; ++frame) Walk(kPadUp | 0x2);
    EXPECT_EQ(p.model->motion & 7, 3) << "64 down falls";
    // Recording starts after the fall has begun, so sounds from the walk up to the edge do not
    // enter the list.
    OV::Test::InstallSfxRecorder();
    OV::Test::GiveTestActorSoundTable(*p.model, 40);
    g_ActorSurfaceTables.tile[0] = 3;
    // Stepping without pad input lets the fall run out by itself, up to the landing that clears
    // the phase.
    for (int frame = 0; frame < 40 && (p.model->motion & 7) != 0; ++frame) StepActorMotion(0);
    EXPECT_EQ(p.model->y, 112) << "landed on the lower floor";
    // The landing of a drop under 256 plays the surface's short-landing entry.
    std::vector<int32_t> played;
    for (const auto& c : OV::Test::g_RecordedSoundCommands)
        if (c.command == 36) played.push_back(OV::Test::SoundTableEntryIndex(*p.model, c.a0));
    // The surface value 3 set above picks entry 3 + 16 = 19, and the exact list also shows that
    // the landing sounds once.
    EXPECT_EQ(played, (std::vector<int32_t>{3 + 16}));
}

TEST_F(LocomotionTest, ProbesFindWallsRisesAndSharedSteps) {
    // Rise 64 north (-z) is a wall, 48 south is not; a shared-step pair never walls.
    InstallRoom({{4, 3, -64}, {4, 5, -48}, {3, 4, -128}, {5, 4, -128}},
                [] {
                    // Both the player's tile (4, 4) and its east neighbour (5, 4) carry the bit
                    // 0x20. The west neighbour is just as high but lacks it, which is why only
                    // that side is a wall.
                    std::vector<uint32_t> w(64, 0);
                    w[4 + 4 * 8] = 0x20;
                    w[5 + 4 * 8] = 0x20;
                    return w;
                }());
    const OV::Test::TestActor p = Player(4 * 128 + 64, 4 * 128 + 64);
    // The player stands 64 units from each edge of its tile. A radius of 80 puts the straight
    // probes 16 units inside the neighbouring tiles: 576 - 80 = 496 lies in tile 3 and 576 + 80 =
    // 656 in tile 5.
    p.model->radius = 80;
    ProbeEightDirections(p.model, 0);
    // Directions run in eighths of a turn: 0 is -z, 2 is -x, 4 is +z and 6 is +x. This is a
    // reference to the global, so it shows the newest probe each time.
    const TerrainProbeArea& area = g_ViewContext.terrainProbe;
    EXPECT_EQ(area.walls[0], 1) << "64 up";
    EXPECT_EQ(area.walls[4], 0) << "48 up";
    EXPECT_EQ(area.walls[2], 1) << "west, no shared step there";
    EXPECT_EQ(area.walls[6], 0) << "east shares the step bit";
    // Terrain ignored: eight heights 0, every probe free.
    p.model->terrainFlags = 0x02;
    ProbeEightDirections(p.model, 0);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(area.heights[k], 0);
    TerrainMove move{0, 0, -40};
    int32_t steps = 0;
    EXPECT_EQ(MoveActorOnTerrain(p.model, &move, &steps, 0), 0);
    // A facing near a whole turn keeps the front direction inside the eight.
    p.model->terrainFlags = 0;
    p.model->motion = 1;
    // An eighth of a turn is 512, and 3900 is nearer to 8 * 512 = 4096 than to 7 * 512 = 3584. The
    // nearest direction is therefore number 8, which has to wrap round to 0.
    p.model->facing = 3900;
    EXPECT_EQ(ProbeEightDirections(p.model, 0), 0);
}

// A moving actor facing a ledge 193 to 255 high across its three front directions, with
// nothing that high on the other sides, finds no wall in front: it may climb.
TEST_F(LocomotionTest, ALedgeAcrossTheFrontOfAMovingActorIsNoWall) {
    // The first case meets both conditions. The second is above the 255 limit and the third is not
    // moving, so each of them keeps its wall.
    const struct {
        int32_t rise, motion;
        bool wall;
    } cases[] = {{224, 1, false}, {272, 1, true}, {224, 0, true}};
    for (const auto& c : cases) {
        std::vector<std::array<int32_t, 3>> raised;
        for (int x = 0; x < 8; ++x) raised.push_back({x, 3, -c.rise});  // the row ahead (-z)
        InstallRoom(raised);
        const OV::Test::TestActor p = Player(4 * 128 + 64, 4 * 128 + 64);
        // From z = 576 a radius of 128 reaches z = 448, inside the raised row (384 to 511).
        p.model->radius = 128;
        p.model->motion = static_cast<uint8_t>(c.motion);
        p.model->facing = 0;
        ProbeEightDirections(p.model, 0);
        const TerrainProbeArea& area = g_ViewContext.terrainProbe;
        EXPECT_EQ(area.walls[0], c.wall ? 1 : 0) << c.rise << " " << c.motion;
        // Dropping the wall also sets the probed height to 0, as if the ground ahead were level; a
        // wall that stays keeps the true height.
        EXPECT_EQ(area.heights[0], c.wall ? -c.rise : 0) << c.rise << " " << c.motion;
        EXPECT_EQ(area.walls[1] + area.walls[7], 2) << "the diagonals stay walls";
        // The setup runs once per test, not once per case, so each case leaves an empty state and
        // a fresh heap for the next room.
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    }
}

TEST_F(LocomotionTest, DirectModeStepsUpToItsLimitAndNeverOnto400) {
    // Both moves begin at 612 on their axis, 28 units short of the edge at 640, so a move of 40
    // ends at 652 on the raised tile.
    InstallRoom({{4, 5, -400}, {5, 4, -240}});
    const OV::Test::TestActor p = Player(4 * 128 + 64, 4 * 128 + 100);
    TerrainMove up{0, 0, 40};
    int32_t steps = 0;
    const int32_t result = MoveActorOnTerrain(p.model, &up, &steps, 1);
    // The move is passed by pointer and may be shortened, so a refusal can show either in the
    // result or in a dz that no longer goes forward.
    EXPECT_TRUE(result == 3 || up.dz <= 0) << "never onto ground 400 above the feet";
    p.model->z = 4 * 128 + 64;
    p.model->x = 4 * 128 + 100;
    TerrainMove east{40, 0, 0};
    EXPECT_EQ(MoveActorOnTerrain(p.model, &east, &steps, 1), 0) << "240 up is within the direct step-up";
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(g_LastTerrainProbe.y, -240);
    // With no platform section in this room the search finds nothing, and it also leaves the
    // standing platform at 0.
    EXPECT_EQ(FindPlatformSurface(100, 0, 100, 0), 0);
    EXPECT_EQ(g_StandingPlatform, 0);
}

TEST_F(LocomotionTest, TurnsSnapWhenTheirStepsRoundToZero) {
    const OV::Test::TestActor a = OV::Test::PlaceTestActor(2, {.facing = 100});
    a.model->defaultTurnSpeed = 64;
    // A speed of -1 means the actor's default turn speed. There is no angle to cover here, so no
    // turn is started.
    TurnActorToAngle(2, 100, -1);
    EXPECT_EQ(a.model->turnFrames, 0);
    EXPECT_EQ(a.model->facing, 100);
    TurnActorToAngle(2, 600, 0);  // speed 0: no steps, at once
    EXPECT_EQ(a.model->facing, 600);
    TurnActorToAngle(2, 600 + 2048, -1);  // half a turn at 64: 32 frames
    EXPECT_EQ(a.model->turnFrames, 32);
    // Half a turn is equally long both ways; it is taken in the negative direction, hence -2048.
    EXPECT_EQ(a.model->rotationRemainder[1], -2048);
}

// A scripted move with its own step count (flags A bit 2) ends with a turn to the target
// facing as a plain delta over that count; a count of 0 turns at once.
TEST_F(LocomotionTest, AScriptedMoveEndsTurningToItsFacingOverItsOwnCount) {
    const OV::Test::TestActor a = OV::Test::PlaceTestActor(2, {.facing = 100});
    for (const uint16_t steps : {uint16_t{4}, uint16_t{0}}) {
        a.model->facing = 100;
        a.model->flagsA = 2 | 4;
        // No frames are left, so this one call reaches the end of the move and starts the closing
        // turn.
        a.model->moveFrames = 0;
        a.model->moveSteps = steps;
        a.model->moveTargetFacing = 1024;
        RunActorScriptedMove(2, a.model);
        EXPECT_EQ(a.model->flagsA & 3, 0);
        EXPECT_EQ(a.model->turnFrames, steps);
        // With 4 steps the facing stays at 100 and the whole 1024 - 100 = 924 waits in the
        // remainder; with 0 steps it is applied here and nothing remains.
        EXPECT_EQ(a.model->facing, steps == 0 ? 1024 : 100);
        EXPECT_EQ(a.model->rotationRemainder[1], steps == 0 ? 0 : 1024 - 100);
    }
    OV::Test::LogCapture log;
    TurnActorByDeltaQuiet(9, 100, 4);  // no such actor
    EXPECT_TRUE(log.Has("movement wrapper skips absent actor=9"));
}

TEST_F(LocomotionTest, MoveToTileAtOnceAndBallisticWalkSpeed) {
    InstallRoom();
    const OV::Test::TestActor a = OV::Test::PlaceTestActor(2);
    MoveActorToTile(2, PackTile(3, 0, 5, 32), 0, 0);
    EXPECT_EQ(a.model->x, 3 * 128 + 64);
    EXPECT_EQ(a.model->z, 5 * 128 + 64);
    // The fourth value of a packed tile is a facing in units of 16: 32 * 16 = 512, an eighth of a
    // turn.
    EXPECT_EQ(a.model->facing, 512);
    EXPECT_EQ(a.model->tilePosition, PackTile(3, 0, 5, 32));
    SetObjectSpeedLimits(2, 9 * 4096, 18 * 4096);
    // Three tiles are 384 units. At the run speed of 18 that is 21.3 frames, rounded up to 22, and
    // the velocity of 384 / 22 then stays within 18.
    BeginActorWalk(a.model, PackTile(6, 0, 5), 10, 0);
    EXPECT_EQ(a.model->landingPending, 1) << "a slow move is marked";
    EXPECT_EQ(a.model->ballisticFrames, 22) << "and moves at 18: 384 units in 22 frames";
    EXPECT_LE(a.model->stepVelocity[0], 18);
    EXPECT_EQ(a.model->motion & 7, 2);
}

TEST_F(LocomotionTest, DriftDrainsAtMostEightUnitsAnAxis) {
    // 0x9000 is 9 units: 8 are taken and 0x1000, one unit, is kept for later. Below the cap the
    // fraction is dropped, so 0x7FFF gives 7 and leaves 0. Negative values round towards zero:
    // -0x7FFF gives -7, not -8.
    const struct {
        int32_t in, out, left;
    } cases[] = {{0x9000, 8, 0x1000}, {0x7FFF, 7, 0}, {-0x9000, -8, -0x1000}, {-0x7FFF, -7, 0}, {0x800, 0, 0}};
    for (const auto& c : cases) {
        int32_t a = c.in;
        EXPECT_EQ(DrainAccumulator(a), c.out) << c.in;
        EXPECT_EQ(a, c.left) << c.in;
    }
}

TEST_F(LocomotionTest, CommandsEndOrRunAndZeroRateTurnsAreRefused) {
    InstallRoom();
    const OV::Test::TestActor a = OV::Test::PlaceTestActor(2);
    // State 128 hands a new command to the update. It becomes 0 when the command has ended and 64
    // while it keeps running.
    a.actor->state = 128;
    a.actor->command = 25;
    EXPECT_EQ(UpdateActorLocomotion(), 0);
    EXPECT_EQ(a.actor->state, 0) << "an unknown command ends";
    a.actor->state = 128;
    a.actor->command = 13;
    a.actor->drift = {0x9000, 0, 0};
    UpdateActorLocomotion();
    EXPECT_EQ(a.actor->state, 64);
    // The drift of 9 units is limited to 8 on its way into the step vector.
    EXPECT_EQ(a.model->stepVector[0], 8);
    OV::Test::LogCapture log;
    // Unlike TurnActorToAngle, which snaps round at speed 0, a request with rate 0 returns -1 and
    // starts no turn.
    EXPECT_EQ(RequestActorTurn(2, 100, 0), -1);
    EXPECT_EQ(a.model->turnFrames, 0);
}

TEST_F(LocomotionTest, EachCommandLeavesItsState) {
    InstallRoom();
    const OV::Test::TestActor a = OV::Test::PlaceTestActor(2);
    const struct {
        uint8_t command;
        uint8_t state;
    } cases[] = {{2, 0}, {3, 0}, {5, 0}, {6, 0}, {8, 0}, {9, 64}, {20, 64}, {21, 64}, {23, 64}, {25, 0}, {200, 0}};
    for (const auto& c : cases) {
        // State and command are written again for each case, because the update replaces the state
        // as it handles a command.
        a.actor->state = 128;
        a.actor->command = c.command;
        a.actor->commandArgument = 16;  // no argument actor: the angle word is the heading
        a.actor->commandTarget = {0x00100200, 0, 0};
        UpdateActorLocomotion();
        EXPECT_EQ(a.actor->state, c.state) << int(c.command);
    }
    // Command 24 begins the action of its grid entry and waits for it.
    a.actor->state = 128;
    a.actor->command = 24;
    a.actor->commandTarget = {2, 0, 0};
    UpdateActorLocomotion();
    EXPECT_EQ(a.actor->state, 8);
    // Command 24 read this word as an entry number. The angle word goes back in because command 9
    // below takes its heading, 0x200, from the low half.
    a.actor->commandTarget = {0x00100200, 0, 0};
    // Command 8 asks for a zero step vector; 9 walks at the profile speed along the angle word.
    a.actor->state = 128;
    a.actor->command = 8;
    UpdateActorLocomotion();
    EXPECT_EQ(a.model->stepMode, 2);
    a.stats->profiles[0].speed = 12;
    a.actor->state = 128;
    a.actor->command = 9;
    UpdateActorLocomotion();
    EXPECT_EQ(a.model->stepSpeed, 12 * 4096);
    EXPECT_EQ(a.model->stepHeading, 0x200);
}

// Command 19 steps the actor onto the point its drift accumulators hold, in one frame.
TEST_F(LocomotionTest, CommandNineteenStepsOntoTheDriftPoint) {
    InstallRoom();
    const OV::Test::TestActor a = OV::Test::PlaceTestActor(2, {.x = 300, .y = 0, .z = 400});
    a.actor->state = 128;
    a.actor->command = 19;
    a.actor->commandArgument = 16;
    // For this command the second accumulator holds z, not y. The move is 20 units on x and -12 on
    // z, so the limit of 8 units an axis for ordinary drift does not apply.
    a.actor->drift = {320 * 4096, 388 * 4096, 0};
    UpdateActorLocomotion();
    EXPECT_EQ(a.actor->state, 0);
    // The command is already over at this point; the update only prepared the step, and this call
    // carries it out.
    StepActorMotion(2);
    EXPECT_EQ(a.model->x, 320);
    EXPECT_EQ(a.model->z, 388);
}

TEST_F(LocomotionTest, MotionRequestsWithoutAnActorOrTargetStop) {
    const uint32_t target = PackTile(1, 0, 1);
    EXPECT_DEATH(RequestActorMotion(17, &target, 18, 0), "Motion request requires actor 17");
    EXPECT_DEATH(RequestAirborneMotion(3, &target, 18, 0), "Motion request requires actor 3");
    // Actor 2 has to exist for the next two checks, otherwise the missing actor would stop the
    // request before the missing target or vector is looked at.
    OV::Test::PlaceTestActor(2);
    EXPECT_DEATH(RequestActorMotion(2, nullptr, 18, 0), "requires a packed target");
    EXPECT_DEATH(RequestStepVector(2, nullptr), "requires a native step vector");
}

// Each request kind runs the traced start: a request line naming its entry, then the result.
TEST_F(LocomotionTest, MotionRequestsAreTracedWithTheirEntry) {
    InstallRoom();
    const uint32_t target = PackTile(2, 0, 3);
    struct Case {
        void (*request)(int32_t, const uint32_t*, int32_t, int32_t);
        uint8_t motion;
        const char* entry;
    };
    // The motion bits can override the function called: a plain request goes in as airborne when
    // 0x40 is set and as navigation when 0x20 is set.
    for (const Case& c : {Case{RequestActorMotion, 0, "plain"}, Case{RequestActorMotion, 0x40, "airborne"},
                          Case{RequestAirborneMotion, 0, "airborne"}, Case{RequestNavigationMotion, 0, "navigation"},
                          Case{RequestActorMotion, 0x20, "navigation"}}) {
        const OV::Test::TestActor a = OV::Test::PlaceTestActor(2, {.x = 300, .y = 0, .z = 400});
        a.model->motion = c.motion;
        // A new capture for each case, so that a line logged by an earlier case with the same
        // entry cannot satisfy this one.
        OV::Test::LogCapture log(Core::LogLevel::Debug, "*");
        c.request(2, &target, 18, 0);
        EXPECT_TRUE(log.Contains("actors.jump", fmt::format("request actor=2 entry={} target=[2,0,3,0] speed=18", c.entry))) << c.entry;
        EXPECT_TRUE(log.Contains("actors.jump", "result actor=2 phase=")) << c.entry;
    }
}

TEST_F(LocomotionTest, PlatformPlacementChecksTheSection) {
    OV::Test::LogCapture log;
    PlatformPlacement out{};
    EXPECT_EQ(GetPlatformPlacement(6, &out), 0);
    EXPECT_TRUE(log.Has("Invalid moving-platform layer 6 or span 0"));
    // One byte too long: 185 is refused and 184, below, is accepted, so the length of the section
    // is checked as well as the layer.
    std::vector<uint8_t> section(185, 0);
    g_RoomSections.sections[17] = section.data();
    g_RoomSections.lengths[17] = 185;
    EXPECT_EQ(GetPlatformPlacement(2, &out), 0);
    EXPECT_TRUE(log.Has("Invalid moving-platform layer 2 or span 185"));
    section.resize(184);
    // The pointer and the length are stored separately, so both are set again after the resize.
    g_RoomSections.sections[17] = section.data();
    g_RoomSections.lengths[17] = 184;
    const int32_t x = 300 * 4096, y = -50 * 4096, z = 200 * 4096;
    std::memcpy(section.data() + 168, &x, 4);
    std::memcpy(section.data() + 172, &y, 4);
    std::memcpy(section.data() + 176, &z, 4);
    // Layer numbers start at 2 for the first platform, so layer 2 reads the record filled in above
    // and layer 3 asks for a second one.
    ASSERT_EQ(GetPlatformPlacement(2, &out), 1);
    EXPECT_EQ(out.x, 300);
    // Positions come back in whole units, and y changes sign: -50 in the section becomes 50.
    EXPECT_EQ(out.y, 50) << "bounce frame 7 lifts 0";
    EXPECT_EQ(out.z, 200);
    EXPECT_EQ(GetPlatformPlacement(3, &out), 0) << "no second platform";
    section[1] = 0x02;  // disabled
    EXPECT_EQ(GetMovingPlatformTransform(2), nullptr);
    // The section is a local vector, so the global pointer is cleared before the vector is
    // destroyed.
    g_RoomSections.sections[17] = nullptr;
    g_RoomSections.lengths[17] = 0;
}

TEST_F(LocomotionTest, ARiderLeavesAPlatformThatIsMissingOrDisabled) {
    InstallRoom();
    const OV::Test::TestActor p = Player(2 * 128 + 64, 2 * 128 + 64);
    p.model->platform = 0x22;  // riding platform 0, none in this room
    StepActorMotion(0);
    EXPECT_EQ(p.model->platform & 0xF, 0);
    // A platform it rides carries it by its movement.
    std::vector<uint8_t> section = OV::Test::BuildPlatformSection({{2 * 128 + 64, 0, 2 * 128 + 64}});
    g_RoomSections.sections[17] = section.data();
    g_RoomSections.lengths[17] = static_cast<uint32_t>(section.size());
    p.model->platform = 0x22;
    p.model->lastPlatformPosition = {0, 0, 0};
    // The first step only takes the platform's position as its starting point. Had it carried the
    // actor from the old {0, 0, 0}, x would have jumped by 320; the next step carries it by the 10
    // units the platform really moved.
    StepActorMotion(0);
    reinterpret_cast<MovingPlatform*>(section.data())->x += 10 * 4096;
    StepActorMotion(0);
    EXPECT_EQ(p.model->x, 2 * 128 + 64 + 10);
    section[1] = 0x02;  // disabled
    StepActorMotion(0);
    EXPECT_EQ(p.model->platform & 0xF, 0);
    g_RoomSections.sections[17] = nullptr;
    g_RoomSections.lengths[17] = 0;
}

// An actor in contact with a platform keeps the contact while it stays within 64 units of
// it, and forgets it further away; a bounded destination stays where it is.
TEST_F(LocomotionTest, PlatformContactLastsWhileTheActorIsNearThePlatform) {
    InstallRoom();
    Player(1 * 128 + 64, 1 * 128 + 64);
    std::vector<uint8_t> section = OV::Test::BuildPlatformSection({{2 * 128 + 64, 0, 2 * 128 + 64}});
    g_RoomSections.sections[17] = section.data();
    g_RoomSections.lengths[17] = static_cast<uint32_t>(section.size());
    const OV::Test::TestActor a = OV::Test::PlaceTestActor(2, {.x = 2 * 128 + 64 + 60, .z = 2 * 128 + 64});
    // Layer 2, the first platform, whose centre is at 320 on both axes; the actor begins at 320 +
    // 60 = 380.
    a.model->platformContact = 2;
    a.model->destinationMode = 1;
    StepActorMotion(2);
    EXPECT_EQ(a.model->platformContact, 2) << "60 units off: still near";
    EXPECT_EQ(a.model->destinationXz, (std::array<int16_t, 2>{2 * 128 + 64 + 60, 2 * 128 + 64}));
    a.model->x = 2 * 128 + 64 + 65;
    StepActorMotion(2);
    EXPECT_EQ(a.model->platformContact, 0) << "65 units off";
    g_RoomSections.sections[17] = nullptr;
    g_RoomSections.lengths[17] = 0;
}

TEST_F(LocomotionTest, TheClimbSequenceSnapsOntoItsTileAndEnds) {
    InstallRoom({{3, 3, -128}});
    const OV::Test::TestActor a = OV::Test::PlaceTestActor(2, {.x = 3 * 128 + 64, .z = 2 * 128 + 64});
    a.model->moveTargetTile = PackTile(3, 0, 3);
    a.model->moveTargetFacing = 1024;
    a.model->posture = 1;
    // Each step moves the climb on by one stage, from the starting posture 1 through 5 and back to
    // 0, so five steps finish it.
    const int32_t expected[] = {2, 3, 4, 5, 0};
    for (const int32_t state : expected) {
        StepActorMotion(2);
        EXPECT_EQ(a.model->posture & 0x0F, state);
    }
    EXPECT_EQ(a.model->z, 3 * 128 + 64) << "on the tile it climbed";
    EXPECT_EQ(a.model->y, -128);
    EXPECT_EQ(a.model->facing, 1024);
    EXPECT_EQ(a.model->groundedTile, PackTile(3, 0, 3));
}

TEST_F(LocomotionTest, ClimbProbeRestoresThePositionAndMove) {
    InstallRoom({{4, 5, -192}});
    const OV::Test::TestActor p = Player(4 * 128 + 64, 5 * 128 - 40);
    // A copy by value, so it keeps the starting position and motion while the probe works on the
    // model itself.
    const ActorModel before = *p.model;
    TerrainMove move{0, 0, 16}, out{};
    // The last probe is filled in by hand: a point 10 units inside the raised tile, whose edge is
    // at z = 640, at that tile's height of -192.
    g_LastTerrainProbe = {static_cast<int16_t>(4 * 128 + 64), -192, static_cast<int16_t>(5 * 128 + 10), 0, 4};
    TryClimbLedge(p.model, &move, &out);
    EXPECT_EQ(p.model->x, before.x);
    EXPECT_EQ(p.model->y, before.y);
    EXPECT_EQ(p.model->z, before.z);
    EXPECT_EQ(p.model->motion, before.motion);
    EXPECT_EQ(move.dz, 16);
}

}  // namespace
}  // namespace OV::Game

// A ledge 80 high across the way ahead (climb class 2) for an actor whose walls start at
// 96 and that probes at its centre (radius 0): the player lines up with the ledge's edge
// and climbs onto it with its climb sounds.
namespace OV::Game {
namespace {

TEST_F(LocomotionTest, APlayerClimbsALedgeOfClassTwo) {
    std::vector<std::array<int32_t, 3>> raised;
    for (int x = 0; x < 8; ++x)
        for (int z = 4; z < 8; ++z) raised.push_back({x, z, -80});
    InstallRoom(raised);
    OV::Test::InstallSfxRecorder();
    const OV::Test::TestActor p = Player(4 * 128 + 64, 3 * 128 + 64);
    // Facings stay below 4096, so this start value cannot be mistaken for a direction, and the
    // 2048 checked at the end must come from the climb.
    p.model->edgeDirection = 0xFFFF;
    p.model->wallHeightSelector = 1;
    p.model->radius = 0;
    // The ledge begins at z = 512, 64 units ahead, and the loop stops as soon as the height
    // changes. Every row from there on is raised, so the actor cannot step off the far side.
    for (int frame = 0; frame < 30 && p.model->y == 0; ++frame) Walk(kPadUp);
    std::vector<uint64_t> played;
    for (const auto& c : OV::Test::g_RecordedSoundCommands)
        if (c.command == 32) played.push_back(c.a0);
    EXPECT_EQ(p.model->y, -80) << "on the ledge";
    EXPECT_GE(p.model->z, 4 * 128);
    EXPECT_EQ(p.model->climbClass, 2);
    EXPECT_EQ(p.model->edgeDirection, 2048) << "lined up with the edge it climbed (direction 4)";
    // The list is compared in order: 41 is played before 43, and neither is repeated.
    EXPECT_EQ(played, (std::vector<uint64_t>{41, 43}));
}

// Another actor climbing the same ledge, on its scripted walk, plays its own sound 12.
TEST_F(LocomotionTest, AnotherActorsClimbPlaysItsSoundTwelve) {
    std::vector<std::array<int32_t, 3>> raised;
    for (int x = 0; x < 8; ++x)
        for (int z = 4; z < 8; ++z) raised.push_back({x, z, -80});
    InstallRoom(raised);
    Player(1 * 128 + 64, 1 * 128 + 64);
    // The player is placed on the low floor away from the ledge, so the climb belongs to actor 2
    // alone.
    OV::Test::TestActor a = OV::Test::PlaceTestActor(2, {.x = 4 * 128 + 64, .y = 0, .z = 3 * 128 + 64});
    a.model->radius = 0;
    a.model->wallHeightSelector = 1;
    OV::Test::GiveTestActorSoundTable(*a.model, 16);
    OV::Test::InstallSfxRecorder();
    for (int frame = 0; frame < 40 && a.model->y == 0; ++frame) {
        a.model->stepMode = 1;  // a scripted walk step each frame, toward +z
        a.model->stepHeading = 2048;
        a.model->stepSpeed = 9 * 4096;
        StepActorMotion(2);
    }
    EXPECT_EQ(a.model->y, -80);
    std::vector<int32_t> played;
    // This actor's sounds arrive as command 36 and are turned back into an index in its own table,
    // whereas the player's climb above is read from command 32.
    for (const auto& c : OV::Test::g_RecordedSoundCommands)
        if (c.command == 36) played.push_back(OV::Test::SoundTableEntryIndex(*a.model, c.a0));
    EXPECT_EQ(played, (std::vector<int32_t>{12}));
}

}  // namespace
}  // namespace OV::Game
