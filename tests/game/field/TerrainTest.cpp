#include "game/field/Terrain.h"

#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/field/Actors.h"
#include "game/field/Mechanisms.h"
#include "game/session/GameServices.h"
#include "support/HostTestSupport.h"
#include "support/RoomFileBuilder.h"
#include "support/RoomSectionBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::Game {
namespace {

using OV::Test::CollisionGridSpec;
using Render::ShortVector;

class TerrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    }

    void Install(const OV::Test::RoomFileSpec& spec) {
        file_ = OV::Test::BuildRoomFile(spec);
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file_.data()), file_.size());
        RoomFileHeader header{};
        ASSERT_TRUE(CheckRoomFile(bytes, "ROOM.MPD", &header));
        ASSERT_EQ(ParseRoomSections(0, bytes.subspan(header.pairs[kRoomPairData].offset)), 1);
    }

    // A room of width x height tiles, flat at height byte h over base 100, with the given tile words.
    void InstallFlat(int16_t width, int16_t height, uint8_t h, std::vector<uint32_t> words = {}) {
        OV::Test::RoomFileSpec spec;
        spec.sections[1] = OV::Test::BuildFlatCollisionGrid(width, height, 100, h);
        words.resize(size_t(width) * height, 0);
        spec.sections[2] = OV::Test::BuildTileWords(words);
        Install(spec);
    }

    std::string file_;
};

std::array<uint8_t, 16> Pattern(uint8_t fill) {
    std::array<uint8_t, 16> p;
    p.fill(fill);
    return p;
}

TEST_F(TerrainTest, GridSamplesAddTheBiasAndAnswerNoDataOutsideTheirBytes) {
    CollisionGridSpec grid{2, 1, 100, {0, 1u | 3u << 11, 0, 1}, {Pattern(10), Pattern(0x85)}};
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildCollisionGrid(grid);
    Install(spec);
    EXPECT_EQ(SampleCollisionGrid(0, 0, 0), 10);
    EXPECT_EQ(SampleCollisionGrid(4, 3, 0), 0x80 | 17);  // 0x85 with bias 3
    EXPECT_EQ(SampleCollisionGrid(7, 0, 1), 0x85);
    for (const auto& [x, z, layer] : {std::tuple{-1, 0, 0}, {0, -1, 0}, {8, 0, 0}, {0, 4, 0}, {0, 0, 2}, {0, 0, -1}})
        EXPECT_EQ(SampleCollisionGrid(x, z, layer), kGridNoData) << x << "," << z << "," << layer;

    // The same grid on explicit bytes: short of its descriptors, of a pattern, or with
    // fewer descriptors per layer than tiles, it has no data.
    const std::string bytes = OV::Test::BuildCollisionGrid(grid);
    auto sample = [](const std::string& s, int32_t x) {
        return SampleCollisionSection(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()), x, 0,
                                      0);
    };
    EXPECT_EQ(sample(bytes, 4), 0x80 | 17);
    EXPECT_EQ(sample(bytes.substr(0, bytes.size() - 1), 4), kGridNoData);  // the second pattern is cut
    EXPECT_EQ(sample(bytes.substr(0, bytes.size() - 1), 0), 10);
    EXPECT_EQ(sample(bytes.substr(0, 15), 0), kGridNoData);
    std::string few = bytes;
    few[6] = 1;  // one descriptor per layer for two tiles
    EXPECT_EQ(sample(few, 0), kGridNoData);
    std::string wide = bytes;
    wide[0] = 0;  // width 0
    EXPECT_EQ(sample(wide, 0), kGridNoData);
    // Without a room nothing has data.
    ClearRoomSectionTable();
    EXPECT_EQ(SampleCollisionGrid(0, 0, 0), kGridNoData);
    EXPECT_EQ(GetFloorHeight(0, 0), kFloorNoData);
    EXPECT_EQ(GetRoomGridExtent(), 0u);
}

TEST_F(TerrainTest, FloorHeightsOfBothLayers) {
    // Tile 0: layer 0 height 10, layer 1 height 60; tile 1: layer 0 flagged at 10, layer 1 height 40.
    CollisionGridSpec grid{2, 1, 100, {0, 1, 2, 3}, {Pattern(10), Pattern(0x8A), Pattern(60), Pattern(40)}};
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildCollisionGrid(grid);
    Install(spec);
    EXPECT_EQ(GetFloorHeight(64, 64), 640);  // (100 - 20) x 8
    EXPECT_EQ(GetFloorHeight(192, 64), 0x8000 | 640);
    EXPECT_EQ(GetFloorHeight(256, 64), kFloorNoData);
    EXPECT_EQ(GetFloorHeight(-1, 64), kFloorNoData);
    EXPECT_EQ(GetRoomGridExtent(), 2u * 16 | 1u << 20);

    EXPECT_EQ(GetUpperFloorHeight(64, 64), ((100 - 120) & 0xFFF) << 3);
    EXPECT_EQ(GetUpperFloorOffset(64, 64), -160);
    EXPECT_EQ(FloorHeightToY(GetUpperFloorHeight(64, 64)), -160);
    EXPECT_EQ(GetUpperFloorHeight(192, 64), 0xF810);  // 2h below the base
    EXPECT_EQ(GetUpperFloorOffset(192, 64), -2032);
    EXPECT_EQ(GetUpperFloorHeight(256, 64), 0);
    EXPECT_EQ(GetUpperFloorOffset(256, 64), 0);

    EXPECT_EQ(GetFloorHeightPair(64, 64), 640u | 0xFECu << 19);
    EXPECT_EQ(GetFloorHeightPair(192, 64), (0x8000u | 640u) | 7938u << 19);
    EXPECT_EQ(GetFloorHeightPair(256, 64), 0x80008000u);
}

TEST_F(TerrainTest, SmoothedHeightsBlendOnlyCloseNeighbours) {
    // Sub-cell (0, 0) at height byte 10 (640); its x neighbour (1, 0) at byte n.
    struct Case {
        uint8_t neighbour;
        int32_t x, z;
        int32_t expected;
    };
    for (const Case c : {Case{13, 16, 16, 640},    // the centre of the sub-cell: its own height
                         Case{13, 31, 16, 617},    // 592 is 48 away: (592 x 480 + 640 x 544) / 1024
                         Case{14, 31, 16, 640},    // 584 is 56 away: not blended
                         Case{13, 0, 16, 640}}) {  // the neighbour on the left lies outside the grid
        ClearRoomSectionTable();
        std::array<uint8_t, 16> p = Pattern(10);
        p[1] = c.neighbour;
        OV::Test::RoomFileSpec spec;
        spec.sections[1] = OV::Test::BuildCollisionGrid({1, 1, 100, {0, 0}, {p}});
        Install(spec);
        EXPECT_EQ(GetSmoothedFloorHeight(c.x, c.z), c.expected) << int(c.neighbour) << " at " << c.x;
    }
    // In z the neighbour below (bit 4 of z set) takes part the same way, and the flag is kept.
    ClearRoomSectionTable();
    std::array<uint8_t, 16> p = Pattern(0x8A);
    p[4] = 13;
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildCollisionGrid({1, 1, 100, {0, 0}, {p}});
    Install(spec);
    EXPECT_EQ(GetSmoothedFloorHeight(16, 31), 0x8000 | 617);
    EXPECT_EQ(GetSmoothedFloorHeight(200, 16), kFloorNoData);
}

TEST_F(TerrainTest, TileWordsLieInsideSectionTwoAndTheGrid) {
    InstallFlat(3, 2, 10, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(ReadTileWord(GetTileWord(2, 1, 0)), 6u);
    EXPECT_EQ(ReadTileWord(GetTileWord(2, 1, 1)), 6u);  // layer 1 reads the one layer too
    EXPECT_EQ(GetTileWord(3, 0, 0), nullptr);
    EXPECT_EQ(GetTileWord(0, 2, 0), nullptr);
    EXPECT_EQ(GetTileWord(-1, 0, 0), nullptr);
    EXPECT_EQ(GetTileWord(0, 0, 2), nullptr);  // no platforms
    EXPECT_EQ(GetTileWords(), reinterpret_cast<RoomTileWord*>(GetRoomSection(2)));

    // Section 2 shorter than a word per tile: no tile words at all.
    ClearRoomSectionTable();
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildFlatCollisionGrid(3, 2, 100, 10);
    spec.sections[2] = OV::Test::BuildTileWords({1, 2, 3, 4, 5});
    Install(spec);
    EXPECT_EQ(GetTileWord(0, 0, 0), nullptr);
    EXPECT_EQ(GetTileWordValue(0, 0, 0), 0u);
}

TEST_F(TerrainTest, SetTileBlockedWritesOnlyInsideSectionTwo) {
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildFlatCollisionGrid(2, 2, 100, 10);
    spec.sections[2] = OV::Test::BuildTileWords({0xFFFFFFFF, 0, 0, 0});
    spec.sections[3] = std::string(16, '\x33');  // the bytes after the one layer
    std::string platforms(184 * 2, '\0');
    OV::Test::PutU32(platforms, 184 + 136, 0x21);
    spec.sections[17] = platforms;
    Install(spec);
    OV::Test::LogRecorder log;

    EXPECT_EQ(SetTileBlocked(1, 1, 0, 1), 1);
    EXPECT_EQ(GetTileWordValue(1, 1, 0), 0x1400u);
    EXPECT_EQ(SetTileBlocked(0, 0, 0, 1), 1);
    EXPECT_EQ(GetTileWordValue(0, 0, 0), 0xFFFFF7FFu);  // bits 10-12 := 5
    EXPECT_EQ(SetTileBlocked(0, 0, 0, 0), 1);
    EXPECT_EQ(GetTileWordValue(0, 0, 0), 0xFFFFE3FFu);

    // Layer 1 would address the words after the first layer: past section 2 here.
    for (const auto& [x, z, layer] : {std::tuple{0, 0, 1}, {1, 1, 1}, {2, 0, 0}, {0, 2, 0}, {-1, 0, 0}})
        EXPECT_EQ(SetTileBlocked(x, z, layer, 1), 0) << x << "," << z << "," << layer;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(GetRoomSection(3)), 16), std::string(16, '\x33'));
    EXPECT_EQ(log.Count("field", "tile (0, 0) of layer 1 lies outside the tile words"), 1u);

    // Layers 2 and above are the platforms' tile words.
    EXPECT_EQ(SetTileBlocked(0, 0, 3, 1), 1);
    EXPECT_EQ(GetTileWordValue(9, 9, 3), 0x1421u);
    EXPECT_EQ(SetTileBlocked(0, 0, 4, 1), 0);  // a third platform the room lacks
    ClearRoomSectionTable();
    EXPECT_EQ(SetTileBlocked(0, 0, 0, 1), 0);
}

TEST_F(TerrainTest, TileShapesLeaveHalvesOpen) {
    struct Case {
        uint32_t shape;
        int16_t x, z;
        bool solid;
    };
    for (const Case c : {Case{1, 100, 28, true},
                         {1, 100, 29, false},
                         {2, 30, 30, true},
                         {2, 31, 30, false},
                         {3, 100, 28, true},
                         {3, 100, 27, false},
                         {4, 31, 30, true},
                         {4, 30, 31, false},
                         {5, 64, 64, false},
                         {0, 127, 127, true},
                         {6, 0, 127, true},
                         {7, 127, 0, true}}) {
        ClearRoomSectionTable();
        InstallFlat(1, 1, 10, {c.shape << 10});
        EXPECT_EQ(GetTileWordAtPosition({c.x, 0, c.z, 0}, 0) != nullptr, c.solid)
            << "shape " << c.shape << " at " << c.x << "," << c.z;
        EXPECT_EQ(ProbeTerrainStep({0, 0, 0, 0}, c.x, c.z, 1), c.solid ? 640 : kProbeBlocked) << c.shape;
    }
    EXPECT_EQ(GetTileWordAtPosition({128, 0, 0, 0}, 0), nullptr);
}

TEST_F(TerrainTest, TerrainStepsFindGroundPlatformsAndRefusals) {
    // Tile 0 plain, tile 1 blocked, tile 2 no ground; tile 3's sub-cells are flagged.
    CollisionGridSpec grid{4, 1, 100, {0, 0, 0, 1}, {Pattern(10), Pattern(0x8A)}};
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildCollisionGrid(grid);
    spec.sections[2] = OV::Test::BuildTileWords({0x25, 5u << 10, kTileNoGround | 7, 0});
    Install(spec);
    const ShortVector at{64, 0, 64, 0};
    EXPECT_EQ(ProbeTerrainStep(at, 0, 0, 0), 640);
    EXPECT_EQ(g_LastProbedTileWord, 0x25u);
    EXPECT_EQ(ProbeTerrainStep(at, 0, 0, 1), 640);
    g_LastProbedTileWord = 0;
    EXPECT_EQ(ProbeTerrainStep(at, 128, 0, 0), kProbeBlocked);  // blocked: not remembered
    EXPECT_EQ(g_LastProbedTileWord, 0u);
    EXPECT_EQ(ProbeTerrainStep({64, 7, 64, 0}, 128, 0, 3), 7);  // kind 3 answers its own height
    EXPECT_EQ(ProbeTerrainStep(at, -65, 0, 1), kProbeBlocked);
    EXPECT_EQ(ProbeTerrainStep(at, 0, 128, 1), kProbeBlocked);
    EXPECT_EQ(ProbeTerrainStep(at, 256, 0, 1), 3000);           // no ground below
    EXPECT_EQ(ProbeTerrainStep(at, 256, 0, 3), 3000);           // its material is no kind 20
    EXPECT_EQ(ProbeTerrainStep(at, 384, 0, 0), kProbeBlocked);  // flagged sub-cell
    EXPECT_EQ(ProbeTerrainStep({64, 5, 64, 0}, 384, 0, 3), 5);

    // A platform whose top covers the point and is higher than the ground.
    std::vector<uint8_t> platforms = OV::Test::BuildPlatformSection({{300, 0, 300}, {100, 500, 64}});  // one elsewhere
    g_RoomSections.sections[17] = platforms.data();
    g_RoomSections.lengths[17] = static_cast<uint32_t>(platforms.size());
    EXPECT_EQ(ProbeTerrainStep(at, 0, 0, 1), 500);
    EXPECT_EQ(g_StandingPlatform, 3);
    EXPECT_EQ(ProbeTerrainStep(at, 0, 0, 2), 640);                // kind 2 leaves platforms out
    EXPECT_EQ(ProbeTerrainStep({64, 600, 64, 0}, 0, 0, 3), 640);  // more than 64 above: the ground
    GetMovingPlatforms(nullptr)[1].x = 164 * 4096;                 // x range is [top - 64, top + 64)
    EXPECT_EQ(ProbeTerrainStep(at, 0, 0, 1), 640);
    EXPECT_EQ(g_StandingPlatform, 0);
}

TEST_F(TerrainTest, SegmentsHitTheGroundPlatformsOrNothing) {
    InstallFlat(4, 4, 10);  // floor at 640
    ShortVector hit{};
    const ShortVector from{64, 0, 64, 0};
    // Straight down: the step that reaches the floor is the hit.
    ShortVector down{64, 1280, 64, 0};
    ASSERT_EQ(TraceSegment(&from, &down, &hit, 0), &hit);
    EXPECT_EQ(hit.y, 640);
    EXPECT_EQ(hit.pad, 0);
    // Level above the floor: no hit.
    ShortVector across{448, 0, 448, 0};
    EXPECT_EQ(TraceSegment(&from, &across, &hit, 0), nullptr);
    // Out of the grid the ground is a wall.
    ShortVector out{64 - 640, 0, 64, 0};
    ASSERT_EQ(TraceSegment(&from, &out, &hit, 0), &hit);
    EXPECT_EQ(hit.x, 64 - 640 / 32 * 4);  // the fourth step leaves the grid
    // A platform top 1..63 below the point.
    std::vector<uint8_t> platforms = OV::Test::BuildPlatformSection({{256, 40, 256}});
    g_RoomSections.sections[17] = platforms.data();
    g_RoomSections.lengths[17] = static_cast<uint32_t>(platforms.size());
    ASSERT_EQ(TraceSegment(&from, &across, &hit, 0), &hit);
    EXPECT_EQ(hit.x, 64 + 12 * 11);  // the first step within 63 of x 256
    EXPECT_EQ(hit.pad, 0);
}

TEST_F(TerrainTest, CratesOnTilesHoldUpStepsAndSupport) {
    InstallFlat(4, 4, 10);  // floor at 640
    Gimmick low{}, high{}, moving{};
    for (Gimmick* g : {&low, &high, &moving}) {
        g->present = 1;
        g->tileX = 1;
        g->tileZ = 2;
        g->x = 192;
        g->z = 320;
    }
    low.y = 100;  // its top: the smaller y is the higher one
    high.y = 40;
    moving.y = 0;
    moving.motionState = 5;  // not at rest: not counted
    g_GimmickTable[3] = &low;
    g_GimmickTable[7] = &high;
    g_GimmickTable[9] = &moving;
    EXPECT_EQ(FindLowestGimmickOnTile(1, 2), 40 - 128);
    EXPECT_EQ(g_LastGimmickSlot, 7);
    EXPECT_EQ(FindLowestGimmickOnTile(2, 2), 0);
    EXPECT_EQ(g_LastGimmickSlot, -1);
    EXPECT_EQ(FindGimmickTopAbove(1, 2, 50), 100 - 128);  // the first top below y 50
    EXPECT_EQ(FindGimmickTopAbove(1, 2, 100), 0);
    EXPECT_EQ(ProbeTerrainStep({192, 0, 320, 0}, 0, 0, 1), 40 - 128);
    EXPECT_EQ(ProbeTerrainStep({192, 60, 320, 0}, 0, 0, 2), 100 - 128);
    EXPECT_EQ(GetSupportHeight(192, 320), 40 - 128);
    EXPECT_EQ(GetSupportHeight(193, 320), 640);
    high.y = 200;  // a top at 128 or below holds nothing up
    low.y = 130;
    EXPECT_EQ(FindLowestGimmickOnTile(1, 2), 0);
    EXPECT_EQ(ProbeTerrainStep({192, 0, 320, 0}, 0, 0, 1), 640);
}

TEST_F(TerrainTest, ActorsOnTilesAndInTheWayOfSegments) {
    InstallFlat(8, 8, 10);
    static ActorModel player{}, other{};
    static Actor actors[3]{};
    player.x = 64, player.y = 0, player.z = 64;
    player.tilePosition = 0 | 0u << 16;
    player.radius = 40, player.height = 100;
    other.x = 512 + 64, other.y = 0, other.z = 64;
    other.tilePosition = 4 | 0u << 16;
    other.radius = 40, other.height = 100;
    g_ActorModelTable[0] = &player;
    g_ActorModelTable[1] = &other;
    g_ActorTable[0] = &actors[0];
    g_ActorTable[1] = &actors[1];
    EXPECT_EQ(FindActorAtTile(4, 0, 0, 1), &other);
    EXPECT_EQ(FindActorAtTile(0, 0, 0, 1), &player);
    EXPECT_EQ(FindActorAtTile(0, 0, 0, 2), nullptr);    // from the second model on
    EXPECT_EQ(FindActorAtTile(4, 0, 200, 1), nullptr);  // 200 above it: out of reach
    EXPECT_EQ(FindActorAtTile(4, 0, 0, 17), nullptr);
    other.state = 127;
    EXPECT_EQ(FindActorAtTile(4, 0, 0, 1), nullptr);
    other.state = 0;

    // A segment from the player east runs into actor 1 (hit slot 2), not into the player itself.
    ShortVector hit{};
    const ShortVector from{64, -50, 64, 0}, to{64 + 640, -50, 64, 0};  // 20 a step
    ASSERT_EQ(TraceSegment(&from, &to, &hit, 0), &hit);
    EXPECT_EQ(hit.pad, 2);
    EXPECT_EQ(hit.x, 64 + 20 * 24);  // the first step within 40 of x 576
    // Seen from actor 1 going west, the player is ahead; actor 1 itself is skipped.
    const ShortVector back{576, -50, 64, 0}, west{576 - 640, -50, 64, 0};
    ASSERT_EQ(TraceSegment(&back, &west, &hit, 1), &hit);
    EXPECT_EQ(hit.pad, 1);
    EXPECT_EQ(hit.x, 576 - 20 * 24);
    // Hidden actors and flagged ones are not in the way.
    player.display = 1;
    player.targetPose.flags = 1;  // state word bit 7
    other.display = 1;
    EXPECT_EQ(TraceSegment(&from, &to, &hit, 3), nullptr);
    // A crate in a slot stands in for its actor there: a box around top - 64.
    Gimmick crate{};
    crate.present = 1;
    crate.x = 320, crate.y = 0, crate.z = 64;
    g_GimmickTable[1] = &crate;
    ASSERT_EQ(TraceSegment(&from, &to, &hit, 0), &hit);
    EXPECT_EQ(hit.pad, 2);
    EXPECT_EQ(hit.x, 64 + 20 * 10);  // within 63 of x 320
    // Starting inside the crate's box, going away from it: the crate is behind, not hit.
    other.display = 0;
    g_GimmickTable[1] = nullptr;
    g_GimmickTable[2] = &crate;
    g_ActorTable[2] = &actors[2];
    const ShortVector inside{330, -50, 64, 0}, away{330 + 640, -50, 64, 0};
    ASSERT_EQ(TraceSegment(&inside, &away, &hit, 3), &hit);
    EXPECT_EQ(hit.pad, 2);

    // The script control bits: bit 0 to model bit 1, bit 1 to bit 3.
    SetActorScriptControlFlags(1, 3);
    EXPECT_EQ(other.terrainFlags, 0x0A);
    EXPECT_EQ(GetActorScriptControlFlags(1), 3);
    SetActorScriptControlFlags(1, 2);
    EXPECT_EQ(other.terrainFlags, 0x08);
    EXPECT_EQ(GetActorScriptControlFlags(1), 2);
    SetActorScriptControlFlags(5, 3);  // no model there
    EXPECT_EQ(GetActorScriptControlFlags(5), 0);
    EXPECT_EQ(GetActorScriptControlFlags(17), 0);
}

TEST_F(TerrainTest, SolidVolumesAndTheFatalChecks) {
    const ShortVector volumes[2] = {{0, 0, 0, 0}, {500, 100, 500, 0}};
    struct Case {
        ShortVector point;
        int32_t outside;
    };
    for (const Case c : {Case{{63, 32, 63, 0}, 0},
                         {{64, 32, 0, 0}, 1},
                         {{0, 64, 0, 0}, 1},
                         {{0, 63, 0, 0}, 0},
                         {{0, 1, 0, 0}, 0},
                         {{0, 0, 0, 0}, 1},
                         {{0, 32, 64, 0}, 1},
                         {{500, 140, 437, 0}, 0}})
        EXPECT_EQ(IsPointOutsideSolids(&c.point, volumes, 2), c.outside)
            << c.point.x << "," << c.point.y << "," << c.point.z;
    EXPECT_EQ(IsPointOutsideSolids(&volumes[0], volumes, 0), 1);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ShortVector p{};
    EXPECT_DEATH(TraceSegment(&p, nullptr, &p, 0), "segment trace: segment endpoints and output are required");
    EXPECT_DEATH(IsPointOutsideSolids(nullptr, volumes, 1),
                 "segment trace: solid-volume predicate requires a point and valid span");
    EXPECT_DEATH(IsPointOutsideSolids(&p, nullptr, 1), "valid span");
}

}  // namespace
}  // namespace OV::Game
