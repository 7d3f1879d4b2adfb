#include "game/combat/TargetSphere.h"

#include "game/boot/GameServices.h"
#include "game/field/ViewContext.h"
#include "render/gte/Geometry.h"
#include "support/ActorFixture.h"
#include "support/LogCapture.h"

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
    void TearDown() override { ResetAllGameState(); }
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

TEST_F(TargetSphereTest, TheFootprintWallsOutlineTheCoveredTiles) {
    std::vector<uint8_t> packets(64 * 1024);
    Render::PacketTag entry = 0;
    g_ViewContext.packetCursor = packets.data();
    g_ViewContext.overlayEntry = &entry;
    g_ViewContext.viewMatrix = {};
    for (int i = 0; i < 9; i += 4) g_ViewContext.viewMatrix.m[i] = 4096;
    g_ViewContext.viewMatrix.t[2] = 4000;  // the view looks at the footprint from ahead
    g_TargetSphere->first.x = 1088;
    g_TargetSphere->first.z = 1088;
    g_TargetSphere->second = TargetShape{1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0};  // 32 units: one tile
    g_TargetSphere->tileWords.fill(0x600000u + (100u & 0x7FFF) * 4);  // floors 100 below
    const Render::ShortVector point{1088, 0, 1088, 0};
    int32_t axes[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
    DrawSphereTerrain(&point, axes, 4096);
    EXPECT_EQ(g_ViewContext.packetCursor - packets.data(), 4 * 24) << "one covered tile: four walls";
    g_ViewContext.packetCursor = packets.data();
    g_TargetSphere->tileWords.fill(0x10000);  // no floor anywhere: nothing to wall
    DrawSphereTerrain(&point, axes, 4096);
    EXPECT_EQ(g_ViewContext.packetCursor, packets.data());
    EXPECT_DEATH(DrawSphereTerrain(&point, axes, 4097), "sphere terrain drawing requires initialized targeting state");
    g_ViewContext.packetCursor = nullptr;
    g_ViewContext.overlayEntry = nullptr;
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
