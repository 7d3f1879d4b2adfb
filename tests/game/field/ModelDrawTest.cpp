/*
 * Checks the path from a model's geometry bytes to pixels. Geometry is built in memory,
 * TransformModelLimbs turns limb angles into one matrix per limb, SubmitModelPolygons links
 * packets into an ordering table, and the software GPU draws that table so VRAM can be read back.
 * Other tests stop earlier and compare counts, matrices or packet words. They share a fixture with
 * the table, a 4096-byte packet buffer and its cursor; the screen offset and projection distance
 * set there fix the expected coordinates. Limb matrices have to exist before polygons are
 * submitted.
 */
#include "game/field/ModelDraw.h"

#include "game/session/FieldReset.h"
#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/gte/Geometry.h"
#include "support/LogCapture.h"
#include "support/RoomFileBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace OV::Game {
namespace {

using Render::Matrix4096;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// 4096 is 1.0 in the matrix's fixed point, so x and y pass through unchanged and the model sits tz
// units in front of the view.
Matrix4096 Identity(int32_t tz) {
    Matrix4096 m;
    m.m[0] = m.m[4] = m.m[8] = 4096;
    m.t[2] = tz;
    return m;
}

// A quadrilateral on the root limb and a triangle on limb 1, which sits 100 units
// along minus x from the root.
OV::Test::ModelGeometrySpec TwoLimbModel() {
    OV::Test::ModelGeometrySpec g;
    g.limbs = {{.length = 100}, {.length = 30, .parent = 0}};
    // The fourth number is the limb that carries the vertex, and positions are relative to that
    // limb: x -20 on limb 1 ends up at -120.
    g.vertices = {{-40, -40, 0, 0}, {40, -40, 0, 0}, {-40, 40, 0, 0}, {40, 40, 0, 0},
                  {-20, -40, 0, 1}, {20, -40, 0, 1}, {-20, 40, 0, 1}};
    // The triangle has to come first, because the polygon counts {1, 1, 0} used below read one
    // triangle and then one quadrilateral.
    g.polygons = {{{4, 5, 6}, {{0, 0}, {15, 0}, {0, 15}}}, {{0, 1, 2, 3}, {{0, 0}, {15, 0}, {0, 15}, {15, 15}}}};
    return g;
}

class ModelDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFieldState();
        Render::ResetRenderState();
        // Reversed means that each entry links to the one before it, so drawing has to start at
        // the last entry.
        Render::ClearOrderingTableReversed(table.data(), table.size());
        cursor = buffer.data();
        // The packet space points at the fixture's own cursor, so a test rewinds the buffer just
        // by assigning cursor.
        space.cursor = &cursor;
        space.end = buffer.data() + buffer.size();
        Render::SetScreenOffset(160, 120);
        Render::SetProjectionDistance(256);
    }
    void TearDown() override {
        Render::ResetRenderState();
        ResetFieldState();
    }
    ModelDrawTarget Target() { return {table.data(), int32_t(table.size()), &space}; }

    std::array<Render::PacketTag, 2082> table{};
    std::vector<uint8_t> buffer = std::vector<uint8_t>(4096);
    uint8_t* cursor = nullptr;
    Render::PacketSpace space;
};

TEST_F(ModelDrawTest, TexturedTwoLimbModelLandsWhereTheProjectionPutsIt) {
    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    gpu.SetDrawArea(0, 0, 319, 239);
    gpu.SetDrawOffset(0, 0);
    // An 8-bit texture at x 320 whose texels all use colour 1 of the CLUT at (768, 228).
    std::vector<uint16_t> texels(16 * 16, 0x0101);
    gpu.WriteRect({320, 0, 16, 16}, texels.data());
    // Texels are only indices, so finding 0x001F in VRAM proves that the CLUT lookup took place.
    const uint16_t clut[2] = {0, 0x001F};
    gpu.WriteRect({768, 228, 2, 1}, clut);

    const auto g = Bytes(OV::Test::BuildModelGeometry(TwoLimbModel()));
    const LimbEntry angles[2] = {};
    Matrix4096 limbs[kMaxModelLimbs];
    ASSERT_TRUE(TransformModelLimbs(g, 2, angles, nullptr, Identity(1000), limbs));
    EXPECT_EQ(limbs[1].t[0], -100);
    const uint16_t counts[3] = {1, 1, 0};
    // A colour of 128 is neutral on this GPU: texel colours go through unchanged and can be
    // compared exactly.
    const ModelPolygonStyle style{Render::MakeTexturePageId(1, 0, 320, 0), Render::MakeClutId(768, 228),
                                  {128, 128, 128, 0}, false};
    ASSERT_EQ(SubmitModelPolygons(g, 2, counts, limbs, style, Target()), 2);
    Render::DrawOrderingTable(&table[table.size() - 1]);

    // x' = 160 + x * 256 / 1000: the quad spans 150..170, the triangle (limb 1) 129..139.
    EXPECT_EQ(gpu.VramAt(160, 120) & 0x7FFF, 0x001F) << "the root limb's quadrilateral";
    EXPECT_EQ(gpu.VramAt(131, 115) & 0x7FFF, 0x001F) << "limb 1's triangle, 100 units along minus x";
    EXPECT_EQ(gpu.VramAt(145, 120), 0) << "between the limbs";
    EXPECT_EQ(gpu.VramAt(100, 120), 0);

    // Facing the other way round (a half turn in yaw), both polygons turn their backs.
    const LimbEntry turned[2] = {{0, 4096, 0, 0}, {}};
    ASSERT_TRUE(TransformModelLimbs(g, 2, turned, nullptr, Identity(1000), limbs));
    EXPECT_EQ(SubmitModelPolygons(g, 2, counts, limbs, style, Target()), 0);
}

TEST_F(ModelDrawTest, PolygonsOffTheScreenOrPastTheFarDepthAreLeftOut) {
    const auto g = Bytes(OV::Test::BuildModelGeometry(TwoLimbModel()));
    const LimbEntry angles[2] = {};
    Matrix4096 limbs[kMaxModelLimbs];
    ASSERT_TRUE(TransformModelLimbs(g, 2, angles, nullptr, Identity(1000), limbs));
    const uint16_t counts[3] = {1, 1, 0};
    const ModelPolygonStyle style{0, 0, {128, 128, 128, 0}, false};
    // The quadrilateral spans x 149..170, the triangle 129..139, both at y 109..130 and
    // depth 250.
    struct Case {
        const char* name;
        int32_t minX, maxX, minY, maxY, farthest;
        int32_t drawn;
    };
    // The upper limits are exclusive: a quadrilateral starting at x 149 is out when maxX is 149.
    // The far depth is inclusive, and depth is a quarter of z, so z 1000 passes at 250 and fails
    // at 249.
    const Case cases[] = {
        {"all on the screen", 0, 320, 0, 224, 2047, 2},
        {"quadrilateral past the right edge", 0, 149, 0, 224, 2047, 1},
        {"triangle past the left edge", 140, 320, 0, 224, 2047, 1},
        {"straddling the left edge stays", 160, 320, 0, 224, 2047, 1},
        {"all below the bottom edge", 0, 320, 0, 109, 2047, 0},
        {"all above the top edge", 0, 320, 131, 224, 2047, 0},
        {"at the far depth", 0, 320, 0, 224, 250, 2},
        {"past the far depth", 0, 320, 0, 224, 249, 0},
    };
    for (const Case& c : cases) {
        ModelDrawTarget t = Target();
        t.minX = c.minX, t.maxX = c.maxX, t.minY = c.minY, t.maxY = c.maxY, t.farthestDepth = c.farthest;
        // Nothing rewinds the cursor between cases, so the packets of all the drawn polygons,
        // seven in total, have to fit the buffer together.
        EXPECT_EQ(SubmitModelPolygons(g, 2, counts, limbs, style, t), c.drawn) << c.name;
    }
}

TEST_F(ModelDrawTest, LimbTransformRefusesBrokenSkeletons) {
    struct Case {
        const char* name;
        size_t limbs;
        int parentOfLast;
        uint8_t special;
        bool drawn;
    };
    const Case cases[] = {
        {"42 limbs", 42, 0, 0, true},
        {"43 limbs", 43, 0, 0, false},
        {"a parent equal to its own index", 5, 4, 0, false},
        {"special kind 2", 3, 0, 2, true},
        {"special kind 3", 3, 0, 3, false},
    };
    for (const Case& c : cases) {
        OV::Test::ModelGeometrySpec spec;
        spec.limbs.resize(c.limbs);
        spec.limbs.back().parent = uint8_t(c.parentOfLast);
        spec.limbs.back().special = c.special;
        const auto g = Bytes(OV::Test::BuildModelGeometry(spec));
        std::vector<LimbEntry> angles(c.limbs);
        // One matrix more than the limit, so the 43-limb case has room even if its limb count were
        // not refused.
        Matrix4096 out[kMaxModelLimbs + 1];
        EXPECT_EQ(TransformModelLimbs(g, uint32_t(c.limbs), angles.data(), nullptr, Identity(500), out), c.drawn)
            << c.name;
    }
    const auto g = Bytes(OV::Test::BuildModelGeometry(TwoLimbModel()));
    const LimbEntry angles[2] = {};
    Matrix4096 out[kMaxModelLimbs];
    EXPECT_FALSE(TransformModelLimbs(std::span(g).first(64 + 16), 2, angles, nullptr, Identity(500), out))
        << "data shorter than the limb table";
    // Scales multiply down the chain: 128 on the root and 32 on the child give 64.
    const LimbEntry scales[2] = {{128, 128, 128, 0}, {32, 32, 32, 0}};
    ASSERT_TRUE(TransformModelLimbs(g, 2, angles, scales, Identity(500), out));
    EXPECT_EQ(out[0].m[0], 8192);
    EXPECT_EQ(out[1].m[0], 4096);
}

TEST_F(ModelDrawTest, BlendTakesTheShorterWayRound) {
    const LimbEntry target[2] = {{6000, 100, -100, 0}, {10, 20, 30, 0}};
    LimbEntry out[2] = {};
    // The output is also the starting pose: entries move a / b of the way from what they hold
    // towards the target. With a = b the target is stored as it is, 6000 and not its wrapped equal
    // -2192.
    BlendLimbEntries(out, target, 2, true, 1, 1);
    EXPECT_EQ(out[0].x, 6000) << "a = b copies";
    EXPECT_EQ(WrapAngleDifference(0, 6000), -2192);
    LimbEntry half[1] = {{0, 0, 0, 0}};
    // 6000 is more than half a turn ahead of 0, so the blend goes back by 8192 - 6000 = 2192 and
    // half of that is -1096. y is only 100 away and simply halves.
    BlendLimbEntries(half, target, 1, true, 1, 2);
    EXPECT_EQ(half[0].x, -1096) << "the midpoint of 0 and 6000 the short way";
    EXPECT_EQ(half[0].y, 50);
    LimbEntry quarter[1] = {{0, 0, 0, 0}};
    BlendLimbEntries(quarter, target, 1, true, 1, 4);
    EXPECT_EQ(quarter[0].x, -548);
    LimbEntry scale[1] = {{0, 0, 0, 0}};
    BlendLimbEntries(scale, target, 1, false, 1, 2);
    EXPECT_EQ(scale[0].x, 3000) << "scales are not wrapped";
}

TEST_F(ModelDrawTest, ShadowDrawsADiscAndStopsWhenTheBufferRunsOut) {
    Matrix4096 view;
    // These angles count 4096 to the turn, unlike limb entries, so 1024 is a quarter turn.
    Render::RotationMatrixFromAngles({1024, 0, 0, 0}, view);  // looking down on the ground
    view.t[2] = 1000;
    const int32_t full = DrawActorShadow(0, 0, 0, 96, 200, view, Target());
    EXPECT_EQ(full, 28);
    auto* tags = reinterpret_cast<Render::PacketTag*>(buffer.data());
    // Word 0 is the packet's link; word 1 sets the draw mode, whose bits 5 and 6 hold the blend
    // mode, here 2.
    EXPECT_EQ(tags[1], 0xE1000640u) << "subtractive blending";
    // 0x32 is the GPU command for a semi-transparent shaded triangle; its low byte is the first
    // corner's red.
    EXPECT_EQ(tags[2] >> 24, 0x32u);
    EXPECT_EQ(tags[2] & 0xFF, 200u) << "the centre ring at full intensity";

    cursor = buffer.data();
    // A packet takes 32 bytes: link, draw mode and six words of triangle. The limit is one byte
    // short of a second packet.
    space.end = buffer.data() + 32 + 31;  // room for one triangle
    OV::Test::LogCapture log;
    EXPECT_EQ(DrawActorShadow(0, 0, 0, 96, 200, view, Target()), 1);
    int messages = 0;
    for (const auto& r : log.records) messages += r.message == "Actor shadow primitive buffer exhausted";
    EXPECT_EQ(messages, 1);
}

}  // namespace
}  // namespace OV::Game
