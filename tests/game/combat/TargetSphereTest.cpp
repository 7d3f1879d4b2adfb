#include "game/combat/TargetSphere.h"

#include "game/base/RoomData.h"
#include "game/base/ViewContext.h"
#include "game/field/Crates.h"
#include "game/field/Terrain.h"
#include "game/session/GameServices.h"
#include "render/gte/Geometry.h"
#include "support/ActorFixture.h"
#include "support/LogCapture.h"
#include "support/RoomFileBuilder.h"
#include "support/RoomSectionBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

class TargetSphereTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        OV::Test::PlaceTestActor(0);  // sets the heap up
        BuildTargetSphereDisplay();
        g_SphereRings[0] = {0, 0, 0, 4096};
    }
    // Mesh 0 (class 0, opened) made of these commands.
    static int32_t Mesh(const std::vector<uint16_t>& commands, int end = -1) {
        g_SphereMeshIndex.fill(0);
        g_SphereMeshIndex[1] = static_cast<uint8_t>(end >= 0 ? end : static_cast<int>(commands.size()));
        for (size_t i = 0; i < commands.size(); ++i) g_SphereCommands[i] = commands[i];
        g_TargetSphere->openCount = 0;
        return BuildSphereWireframe(0);
    }
};

TEST_F(TargetSphereTest, MeshCommandsAppendTheirVertices) {
    EXPECT_EQ(Mesh({0x0000}), 33) << "a full ring: its start and 32 steps";
    EXPECT_EQ(g_TargetSphere->vertices[0].flag, 0);
    EXPECT_EQ(g_TargetSphere->vertices[32].flag, 1);
    EXPECT_EQ(Mesh({0x0000 | (1 << 11)}), 5) << "an arc of four steps";
    EXPECT_EQ(g_TargetSphere->vertices[4].flag, 2) << "an arc's last steps are opaque";
    EXPECT_EQ(Mesh({0x8000}), 5) << "a polyline of three points, forth and back";
    EXPECT_EQ(Mesh({0x4000 | 64}), 4 + 33 + 33) << "a spiral: four arms of one point and two circles";
    EXPECT_EQ(Mesh({0xC000}), 0) << "operation 3 draws nothing";
}

TEST_F(TargetSphereTest, MeshDataOutsideItsTablesIsRefused) {
    struct Case {
        const char* name;
        std::vector<uint16_t> commands;
        int end;
    };
    const Case cases[] = {
        {"ring record 18", {18}, -1},
        {"polyline past the point table", {static_cast<uint16_t>(0x8000 | 180)}, -1},
        {"command range past the table", {0}, 219},
        {"more vertices than the list holds", std::vector<uint16_t>(10, 0), -1},
    };
    for (const Case& c : cases) {
        OV::Test::LogCapture log;
        EXPECT_EQ(Mesh(c.commands, c.end), 0) << c.name;
        EXPECT_EQ(g_TargetSphere->vertexCount, 0) << c.name;
        EXPECT_FALSE(log.Messages(Core::LogLevel::Error, "targeting").empty()) << c.name;
    }
}

// The footprint's tile words see the room's crates: a crate on a tile lifts its samples
// to the crate's top, with the closed-top mark, where the floor beside it stays flat.
TEST_F(TargetSphereTest, TheFootprintSeesACrateOnItsTile) {
    OV::Test::RoomFileSpec spec;
    spec.sections[1] = OV::Test::BuildFlatCollisionGrid(9, 9, 100, 0);
    spec.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(81, 0));
    const std::string file = OV::Test::BuildRoomFile(spec);
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    RoomFileHeader header{};
    ASSERT_TRUE(CheckRoomFile(bytes, "ROOM.MPD", &header));
    ASSERT_EQ(ParseRoomSections(0, bytes.subspan(header.pairs[kRoomPairData].offset)), 1);
    const int32_t floor = static_cast<int16_t>(GetFloorHeight(4 * 128 + 64, 5 * 128 + 64));
    Gimmick crate{};
    crate.present = 1;
    crate.carrier = -1;
    crate.tileX = 4;
    crate.tileZ = 5;
    crate.y = static_cast<int16_t>(floor);  // resting on the floor
    g_GimmickTable[3] = &crate;
    const TargetShape centre{.x = 4 * 128 + 64, .z = 4 * 128 + 64};
    DrawTargetSphereTerrain(centre, 5);  // row z + 1: tiles (0..8, 5)
    const auto word = [](int32_t height, uint32_t open) {
        const uint32_t h = static_cast<uint32_t>(height);
        return 0x600000u + h * 0x20000u + (h & 0x7FFF) * 4 + open;
    };
    const int32_t top = floor - kCrateHeight + 32;  // the crate's top, plus 32 for a closed top
    EXPECT_EQ(g_TargetSphere->tileWords[5 * 9 + 4], word(top, 1)) << "the crate's tile";
    EXPECT_EQ(g_TargetSphere->tileWords[5 * 9 + 3], word(floor, 0)) << "the floor beside it";
    g_GimmickTable[3] = nullptr;
}

// The footprint seen from ahead over a window of floors 100 below the point.
class FootprintTest : public TargetSphereTest {
protected:
    void SetUp() override {
        TargetSphereTest::SetUp();
        g_ViewContext.packetCursor = packets.data();
        g_ViewContext.overlayEntry = &entry;
        g_ViewContext.viewMatrix = {};
        for (int i = 0; i < 9; i += 4) g_ViewContext.viewMatrix.m[i] = 4096;
        g_ViewContext.viewMatrix.t[0] = -1088;  // the view looks at the footprint from ahead
        g_ViewContext.viewMatrix.t[2] = 4000;
        g_TargetSphere->first.x = 1088;
        g_TargetSphere->first.z = 1088;
        g_TargetSphere->tileWords.fill(0x600000u + (100u & 0x7FFF) * 4);
        Render::SetProjectionDistance(512);
    }
    // Draws with an area of this radius (units of 32) and counts the wall quads and
    // corner posts written.
    std::pair<int, int> Draw(uint8_t radius) {
        g_ViewContext.packetCursor = packets.data();
        g_TargetSphere->second = TargetShape{1, 0, 0, radius, 1, radius, 0, 0, 0, 0, 0};
        DrawSphereTerrain(&point, axes, 4096);
        int quads = 0, posts = 0;
        for (uint8_t* p = packets.data(); p < g_ViewContext.packetCursor;) {
            const uint32_t code = reinterpret_cast<uint32_t*>(p)[1] >> 24;
            if (code == 0x2A) ++quads, p += 24;
            else if (code == 0x42) ++posts, p += 16;
            else return {-1, -1};
        }
        return {quads, posts};
    }
    std::vector<uint8_t> packets = std::vector<uint8_t>(64 * 1024);
    Render::PacketTag entry = 0;
    Render::ShortVector point{1088, 0, 1088, 0};
    int32_t axes[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
};

TEST_F(FootprintTest, NearerWallsHideTheColumnsBehindThem) {
    // One covered tile: its near wall takes every column its far and side walls would use;
    // the four corners get their posts.
    EXPECT_EQ(Draw(1), std::make_pair(1, 4));
    // Three tiles across (radius 1.5 tiles): the near row's walls and the outer sides, seen
    // at a slant, show; the back row and inner walls hide behind them.
    const auto [quads, posts] = Draw(6);
    EXPECT_GE(quads, 3);
    EXPECT_LT(quads, 12) << "walls behind nearer ones are not drawn";
    EXPECT_EQ(posts, 4) << "a square of tiles turns at its four corners";
    g_TargetSphere->tileWords.fill(0x10000);  // no floor anywhere: nothing to wall
    EXPECT_EQ(Draw(1), std::make_pair(0, 0));
    EXPECT_DEATH(DrawSphereTerrain(&point, axes, 4097), "sphere terrain drawing requires initialized targeting state");
}

TEST_F(FootprintTest, AWallProjectedTheWrongWayIsLeftOutAndLogged) {
    // Close to the eye the projection's divisor saturates, which can twist a wall's quad:
    // depth grows with x and with height, so the near wall's foot lies where the divisor
    // saturates while its top does not.
    const int16_t twisted[9] = {4096, 0, 0, 0, 4096, 0, 4096, -4096, 0};
    std::copy(twisted, twisted + 9, g_ViewContext.viewMatrix.m);
    g_ViewContext.viewMatrix.t[0] = 400 - 1024;
    g_ViewContext.viewMatrix.t[2] = 120 - 1024 + 100;
    OV::Test::LogCapture log;
    const auto drawn = Draw(1);
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "sphere wall edge has inverted projection"));
    EXPECT_NE(drawn.first, -1) << "the packets written stay well formed";
}

TEST_F(FootprintTest, TheHeightStageAddsTheArrowsAboveAndBelowTheMarker) {
    for (uint32_t i = 0; i < 5; ++i) {
        g_SphereMarkers.texture[i] = 0x100 + i;
        g_SphereMarkers.offset[i] = i == 3 ? 0xFFF00000u : (i == 4 ? 0x00100000u : 0);  // 16 up, 16 down
    }
    const auto textures = [&](int32_t stage) {
        g_ViewContext.packetCursor = packets.data();
        DrawTargetSphereMarker(point, stage);
        std::vector<uint32_t> t;
        for (uint8_t* p = packets.data(); p < g_ViewContext.packetCursor; p += 20)
            t.push_back(reinterpret_cast<uint32_t*>(p)[3]);
        return t;
    };
    EXPECT_EQ(textures(1), (std::vector<uint32_t>{0x103, 0x104, 0x100, 0x101, 0x102}));
    const int16_t up = static_cast<int16_t>(reinterpret_cast<uint32_t*>(packets.data())[2] >> 16);
    const int16_t down = static_cast<int16_t>(reinterpret_cast<uint32_t*>(packets.data() + 20)[2] >> 16);
    EXPECT_EQ(down - up, 32) << "one arrow above the point, one below";
    EXPECT_EQ(textures(0), (std::vector<uint32_t>{0x100, 0x101, 0x102})) << "placing: no arrows";
}

TEST(FootprintSpans, SubtractionRemovesTrimsAndSplits) {
    struct Case {
        int a, b;
        std::vector<std::pair<int, int>> after;
    };
    // Starting from {0, 10}, {20, 30}, {40, 50}.
    const Case cases[] = {
        {15, 45, {{0, 10}, {45, 50}}},          // one inside removed, one trimmed
        {5, 45, {{0, 5}, {45, 50}}},            // both ends trimmed, the middle gone
        {22, 28, {{0, 10}, {20, 22}, {28, 30}, {40, 50}}},  // split in two
        {10, 20, {{0, 10}, {20, 30}, {40, 50}}},  // touching ends keep their spans
        {-5, 60, {}},
        {30, 30, {{0, 10}, {20, 30}, {40, 50}}},  // empty
    };
    for (const Case& c : cases) {
        FootprintSpanList list;
        list.spans[0] = {0, 10};
        list.spans[1] = {20, 30};
        list.spans[2] = {40, 50};
        list.count = 3;
        EXPECT_TRUE(SubtractFootprintSpan(list, c.a, c.b));
        std::vector<std::pair<int, int>> got;
        for (int i = 0; i < list.count; ++i) got.emplace_back(list.spans[i].start, list.spans[i].end);
        EXPECT_EQ(got, c.after) << c.a << ".." << c.b;
    }
    FootprintSpanList full;
    full.count = kFootprintSpanCapacity;
    for (int i = 0; i < full.count; ++i) full.spans[i] = {static_cast<int16_t>(i * 4), static_cast<int16_t>(i * 4 + 3)};
    EXPECT_FALSE(SubtractFootprintSpan(full, 1, 2)) << "a split with no room left";
    EXPECT_EQ(full.count, kFootprintSpanCapacity);
}

TEST_F(TargetSphereTest, OpeningAndRetargeting) {
    TargetShape range{1, 2, 0, 4, 4, 4, 64, 100, -50, 100, 0};
    TargetShape area{1, 0, 0, 2, 2, 2, 64, 0, 0, 0, 0};
    ConfigureTargetSphere(range, &area, 0, nullptr);
    EXPECT_EQ(GetTargetingSphereState(), 0) << "opening";
    EXPECT_EQ(g_TargetSphere->second.kind, 0x81) << "the area starts hidden";
    g_TargetSphere->openCount = 0;
    EXPECT_EQ(GetTargetingSphereState(), 1);
    g_TargetSphere->stage = 1;
    g_TargetSphere->offsetX = 300;
    g_RetargetKeepsSphere = 1;
    ConfigureTargetSphere(range, &area, 0, nullptr);
    EXPECT_EQ(g_TargetSphere->offsetX, 300) << "the cursor is kept";
    EXPECT_EQ(g_TargetSphere->stage, 1);
    EXPECT_EQ(g_TargetSphere->first.kind, 0x81);
    EXPECT_EQ(g_RetargetKeepsSphere, 0);
    ConfigureTargetSphere(range, &area, 0, nullptr);
    EXPECT_EQ(g_TargetSphere->offsetX, 0);
    EXPECT_EQ(g_TargetSphere->openCount, 15);
}

}  // namespace
}  // namespace OV::Game
