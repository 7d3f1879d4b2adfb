// The fast rasterisers against the literal reference, and the rules that the
// comparison alone would not pin down.
#include "render/gpu/Packets.h"
#include "render/gpu/SoftwareGpu.h"
#include "tests/render/GpuReferenceRasterizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace OV::Render;

namespace {

class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    int32_t Between(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(engine_); }
    bool Chance(int percent) { return Between(0, 99) < percent; }

private:
    std::mt19937 engine_;
};

void FillRandomVram(SoftwareGpu& gpu, Random& random) {
    uint16_t* vram = gpu.Vram();
    for (size_t i = 0; i < kVramPixels; ++i) {
        // Some zero texels, and mask bits on about a quarter of the pixels.
        const int32_t kind = random.Between(0, 15);
        vram[i] = kind == 0 ? 0 : uint16_t(random.Between(0, 0x7FFF) | (kind < 5 ? 0x8000 : 0));
    }
}

void RandomiseState(GpuDrawState& s, Random& random) {
    s.areaLeft = random.Between(0, 1023);
    s.areaTop = random.Between(0, 511);
    s.areaRight = random.Chance(20) ? random.Between(0, 1023) : std::min(1023, s.areaLeft + random.Between(0, 400));
    s.areaBottom = random.Chance(20) ? random.Between(0, 511) : std::min(511, s.areaTop + random.Between(0, 300));
    s.pageX = random.Between(0, 15) * 64;
    s.pageY = random.Chance(50) ? 256 : 0;
    s.semiMode = random.Between(0, 3);
    s.textureDepth = random.Between(0, 3);
    s.dither = random.Chance(50);
    s.maskSet = random.Chance(25);
    s.maskCheck = random.Chance(25);
    if (random.Chance(30)) {
        s.windowMaskX = random.Between(0, 31) * 8;
        s.windowMaskY = random.Between(0, 31) * 8;
        s.windowOffsetX = random.Between(0, 31) * 8;
        s.windowOffsetY = random.Between(0, 31) * 8;
    } else {
        s.windowMaskX = s.windowMaskY = s.windowOffsetX = s.windowOffsetY = 0;
    }
}

PrimitiveAttributes RandomAttributes(Random& random, bool allowGouraud) {
    PrimitiveAttributes a;
    a.textured = random.Chance(60);
    a.gouraud = allowGouraud && random.Chance(50);
    a.semiTransparent = random.Chance(50);
    a.rawTexture = random.Chance(30);
    a.clut = uint16_t(random.Between(0, 0xFFFF));
    return a;
}

RasterVertex RandomVertex(Random& random, int32_t cx, int32_t cy, int32_t spread) {
    RasterVertex v;
    v.x = cx + random.Between(-spread, spread);
    v.y = cy + random.Between(-spread / 2, spread / 2);
    v.red = random.Between(0, 255);
    v.green = random.Between(0, 255);
    v.blue = random.Between(0, 255);
    v.u = random.Between(0, 255);
    v.v = random.Between(0, 255);
    return v;
}

struct GpuPair {
    SoftwareGpu fast;
    SoftwareGpu reference;
    bool Same(std::string& where) const {
        if (std::memcmp(fast.Vram(), reference.Vram(), kVramPixels * 2) == 0) return true;
        for (size_t i = 0; i < kVramPixels; ++i)
            if (fast.Vram()[i] != reference.Vram()[i]) {
                where = "pixel (" + std::to_string(i & 1023) + ", " + std::to_string(i >> 10) + "): fast " +
                        std::to_string(fast.Vram()[i]) + ", reference " + std::to_string(reference.Vram()[i]);
                break;
            }
        return false;
    }
};

std::string Describe(const GpuDrawState& s, const PrimitiveAttributes& a) {
    return "depth " + std::to_string(s.textureDepth) + " mode " + std::to_string(s.semiMode) + " textured " +
           std::to_string(a.textured) + " gouraud " + std::to_string(a.gouraud) + " semi " +
           std::to_string(a.semiTransparent) + " raw " + std::to_string(a.rawTexture) + " dither " +
           std::to_string(s.dither) + " maskSet " + std::to_string(s.maskSet) + " maskCheck " +
           std::to_string(s.maskCheck);
}

}  // namespace

TEST(GpuRaster, FastRasterisersMatchReferenceOnRandomPrimitives) {
    auto pair = std::make_unique<GpuPair>();
    Random random(20240601);
    FillRandomVram(pair->fast, random);
    std::memcpy(pair->reference.Vram(), pair->fast.Vram(), kVramPixels * 2);

    int triangles = 0, lines = 0, rectangles = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        GpuDrawState state;
        RandomiseState(state, random);
        pair->fast.draw = state;
        pair->reference.draw = state;
        const int32_t kind = random.Between(0, 9);
        // Mostly small primitives near the draw area, some large, some far out.
        const int32_t spread = random.Chance(5) ? 1100 : (random.Chance(30) ? 200 : 40);
        const int32_t cx = state.areaLeft + random.Between(-60, 260);
        const int32_t cy = state.areaTop + random.Between(-60, 200);
        PrimitiveAttributes a = RandomAttributes(random, kind < 7);
        if (kind < 6) {
            const RasterVertex v0 = RandomVertex(random, cx, cy, spread), v1 = RandomVertex(random, cx, cy, spread),
                               v2 = RandomVertex(random, cx, cy, spread);
            pair->fast.DrawTriangle(v0, v1, v2, a);
            Reference::DrawTriangle(pair->reference, v0, v1, v2, a);
            ++triangles;
        } else if (kind < 8) {
            const RasterVertex v0 = RandomVertex(random, cx, cy, spread), v1 = RandomVertex(random, cx, cy, spread);
            a.textured = false;
            pair->fast.DrawLine(v0, v1, a);
            Reference::DrawLine(pair->reference, v0, v1, a);
            ++lines;
        } else {
            const int32_t w = random.Between(0, spread), h = random.Between(0, spread / 2);
            const int32_t x = cx - random.Between(0, 40), y = cy - random.Between(0, 40);
            const int32_t u = random.Between(0, 255), v = random.Between(0, 255);
            const uint32_t colour = uint32_t(random.Between(0, 0xFFFFFF));
            pair->fast.DrawRectangle(x, y, w, h, u, v, colour, a);
            Reference::DrawRectangle(pair->reference, x, y, w, h, u, v, colour, a);
            ++rectangles;
        }
        std::string where;
        ASSERT_TRUE(pair->Same(where)) << "trial " << trial << ": " << where << "; " << Describe(state, a);
    }
    EXPECT_GT(triangles, 2000);
    EXPECT_GT(lines, 500);
    EXPECT_GT(rectangles, 500);
}

// Textured triangles whose box misses the texture page and CLUT, and untextured Gouraud
// ones: the lane pixel stages (eight lanes, and sixteen where the CPU has them), for every
// depth, blend mode, flat, Gouraud and raw colour, dithered or not, with the mask bit set
// and checked, texture windows and clipped boxes, small and large triangles, spans of any
// length (partial chunks too) and spans ending at the last VRAM pixel.
TEST(GpuRaster, LanePixelStageMatchesReference) {
    for (const bool wide : {false, true}) {
        if (wide && !SoftwareGpu::WideLanesSupported()) continue;
        auto pair = std::make_unique<GpuPair>();
        pair->fast.wideLanes = wide;
        Random random(4242);
        FillRandomVram(pair->fast, random);
        std::memcpy(pair->reference.Vram(), pair->fast.Vram(), kVramPixels * 2);
        for (int trial = 0; trial < 4000; ++trial) {
            GpuDrawState state;
            state.areaLeft = 0, state.areaTop = 0, state.areaRight = 1023, state.areaBottom = 511;
            state.pageX = random.Between(0, 2) * 64;
            state.pageY = random.Chance(50) ? 256 : 0;
            state.semiMode = trial % 4;
            state.textureDepth = random.Between(0, 2);
            state.dither = random.Chance(50);
            state.maskSet = random.Chance(25);
            state.maskCheck = random.Chance(20);
            if (random.Chance(20)) {
                state.windowMaskX = random.Between(0, 31) * 8, state.windowMaskY = random.Between(0, 31) * 8;
                state.windowOffsetX = random.Between(0, 31) * 8, state.windowOffsetY = random.Between(0, 31) * 8;
            }
            PrimitiveAttributes a;
            a.textured = (trial / 96) % 4 != 0;
            a.gouraud = !a.textured || (trial / 4) % 2 != 0;
            a.rawTexture = (trial / 8) % 3 == 0;
            a.semiTransparent = (trial / 24) % 4 != 0;
            a.clut = MakeClutId(256 + random.Between(0, 15) * 16, random.Between(0, 511));
            const int32_t spread = random.Chance(30) ? 100 : 24;
            const bool atEnd = random.Chance(10);
            const int32_t cx = atEnd ? 1018 : random.Between(900, 1023), cy = atEnd ? 508 : random.Between(0, 511);
            if (random.Chance(20)) {
                // A draw area that cuts the triangle.
                state.areaLeft = cx - random.Between(0, 30), state.areaRight = std::min(1023, cx + random.Between(0, 30));
                state.areaTop = std::max(0, cy - random.Between(0, 15));
                state.areaBottom = std::min(511, cy + random.Between(0, 3));
            }
            pair->fast.draw = pair->reference.draw = state;
            const RasterVertex v0 = RandomVertex(random, cx, cy, spread), v1 = RandomVertex(random, cx, cy, spread),
                               v2 = RandomVertex(random, cx, cy, spread);
            pair->fast.DrawTriangle(v0, v1, v2, a);
            Reference::DrawTriangle(pair->reference, v0, v1, v2, a);
            std::string where;
            ASSERT_TRUE(pair->Same(where)) << (wide ? "sixteen" : "eight") << " lanes, trial " << trial << ": "
                                           << where << "; " << Describe(state, a);
        }
    }
}

// Rectangles in every mode (untextured, each depth raw and modulated; opaque and
// each blend mode) in the plain state, mostly clear of the texture page and CLUT
// (the eight-lane path) and some over them: rows of any length (partial chunks
// too), texture coordinates wrapping at 256 and rows ending at the last VRAM pixel.
TEST(GpuRaster, LaneRectanglesMatchReferenceInEveryMode) {
    auto pair = std::make_unique<GpuPair>();
    Random random(6161);
    FillRandomVram(pair->fast, random);
    std::memcpy(pair->reference.Vram(), pair->fast.Vram(), kVramPixels * 2);
    for (int trial = 0; trial < 3500; ++trial) {
        const int mode = trial % 35;  // 5 untextured, then 3 depths x raw x 5 blends
        const int depth = mode < 5 ? -1 : (mode - 5) / 10;
        GpuDrawState state;
        state.areaLeft = 0, state.areaTop = 0, state.areaRight = 1023, state.areaBottom = 511;
        state.pageX = random.Between(0, 2) * 64;
        state.pageY = random.Chance(50) ? 256 : 0;
        state.semiMode = std::max(0, mode % 5 - 1);
        state.textureDepth = std::max(0, depth);
        state.dither = random.Chance(50);
        state.maskSet = random.Chance(25);
        pair->fast.draw = pair->reference.draw = state;
        PrimitiveAttributes a;
        a.textured = depth >= 0;
        a.rawTexture = depth >= 0 && (mode - 5) % 10 >= 5;
        a.semiTransparent = mode % 5 != 0;
        a.clut = MakeClutId(256 + random.Between(0, 15) * 16, random.Between(0, 511));
        const bool atEnd = random.Chance(10), overPage = random.Chance(10);
        const int32_t w = random.Between(1, random.Chance(30) ? 100 : 20), h = random.Between(1, 12);
        const int32_t x = atEnd ? 1024 - w : (overPage ? random.Between(0, 200) : random.Between(900, 1023));
        const int32_t y = atEnd ? 512 - h : random.Between(0, 511);
        const int32_t u = random.Between(0, 255), v = random.Between(0, 255);
        const uint32_t colour = uint32_t(random.Between(0, 0xFFFFFF));
        pair->fast.DrawRectangle(x, y, w, h, u, v, colour, a);
        Reference::DrawRectangle(pair->reference, x, y, w, h, u, v, colour, a);
        std::string where;
        ASSERT_TRUE(pair->Same(where)) << "trial " << trial << ": " << where << "; " << Describe(state, a);
    }
}

// Sliver and near-degenerate triangles stress the span bounds and the rounding.
TEST(GpuRaster, ThinAndTinyTrianglesMatchReference) {
    auto pair = std::make_unique<GpuPair>();
    Random random(77);
    FillRandomVram(pair->fast, random);
    std::memcpy(pair->reference.Vram(), pair->fast.Vram(), kVramPixels * 2);
    for (int trial = 0; trial < 2000; ++trial) {
        GpuDrawState state;
        RandomiseState(state, random);
        state.areaLeft = state.areaTop = 0;
        state.areaRight = 1023;
        state.areaBottom = 511;
        pair->fast.draw = pair->reference.draw = state;
        const PrimitiveAttributes a = RandomAttributes(random, true);
        RasterVertex v0 = RandomVertex(random, 500, 250, 3);
        RasterVertex v1 = RandomVertex(random, 500, 250, trial % 2 ? 3 : 300);
        RasterVertex v2 = v1;
        v2.x += random.Between(-2, 2);
        v2.y += random.Between(-2, 2);
        v2.red = random.Between(0, 255);
        v2.u = random.Between(0, 255);
        pair->fast.DrawTriangle(v0, v1, v2, a);
        Reference::DrawTriangle(pair->reference, v0, v1, v2, a);
        std::string where;
        ASSERT_TRUE(pair->Same(where)) << "trial " << trial << ": " << where;
    }
}

// Slivers of area weight 1: their attributes change by up to 255 per pixel, so
// any evaluation away from the drawn pixels (the clipped box's corner) leaves
// the fixed-point range; the sanitizer build catches such an overflow.
TEST(GpuRaster, SliverTrianglesOfAreaOneMatchReference) {
    struct Case {
        RasterVertex v0, v1, v2;
    } cases[] = {
        {{10, 300, 0, 255, 0, 0, 255}, {266, 45, 255, 0, 255, 255, 0}, {267, 44, 0, 0, 255, 0, 255}},
        {{267, 44, 255, 255, 0, 255, 255}, {10, 300, 0, 0, 255, 0, 0}, {266, 45, 255, 0, 0, 255, 0}},
        {{0, 0, 255, 0, 255, 0, 255}, {1023, 511, 0, 255, 0, 255, 0}, {1021, 510, 255, 255, 255, 0, 255}},
        {{1000, 10, 0, 0, 0, 0, 0}, {1, 510, 255, 255, 255, 255, 255}, {3, 509, 0, 255, 0, 255, 0}},
    };
    for (bool textured : {false, true})
        for (bool clipped : {false, true})
            for (const Case& c : cases) {
                auto pair = std::make_unique<GpuPair>();
                Random random(3);
                FillRandomVram(pair->fast, random);
                std::memcpy(pair->reference.Vram(), pair->fast.Vram(), kVramPixels * 2);
                GpuDrawState state;
                state.areaLeft = clipped ? 100 : 0, state.areaTop = clipped ? 100 : 0;
                state.areaRight = 1023, state.areaBottom = 511;
                state.textureDepth = 2, state.dither = true;
                pair->fast.draw = pair->reference.draw = state;
                PrimitiveAttributes a;
                a.gouraud = true, a.textured = textured;
                pair->fast.DrawTriangle(c.v0, c.v1, c.v2, a);
                Reference::DrawTriangle(pair->reference, c.v0, c.v1, c.v2, a);
                std::string where;
                EXPECT_TRUE(pair->Same(where)) << c.v0.x << "," << c.v0.y << " textured " << textured << ": " << where;
            }
}

// Additive blending of red 1 turns VRAM into a count of writes per pixel.
TEST(GpuRaster, QuadTrianglesNeverWriteOnePixelTwice) {
    auto gpu = std::make_unique<SoftwareGpu>();
    gpu->draw.semiMode = 1;
    PrimitiveAttributes a;
    a.semiTransparent = true;
    Random random(5);
    for (int trial = 0; trial < 200; ++trial) {
        std::memset(gpu->Vram(), 0, kVramPixels * 2);
        // A quadrilateral: vertices 0 and 3 on opposite sides of the diagonal 1-2.
        RasterVertex v[4];
        auto side = [&](const RasterVertex& p) {
            return int64_t(v[2].x - v[1].x) * (p.y - v[1].y) - int64_t(v[2].y - v[1].y) * (p.x - v[1].x);
        };
        do {
            for (RasterVertex& vertex : v) {
                vertex = RandomVertex(random, 300, 200, trial < 100 ? 30 : 200);
                vertex.red = 8, vertex.green = 0, vertex.blue = 0;
            }
        } while (!((side(v[0]) < 0 && side(v[3]) > 0) || (side(v[0]) > 0 && side(v[3]) < 0)));
        gpu->DrawTriangle(v[0], v[1], v[2], a);
        gpu->DrawTriangle(v[1], v[2], v[3], a);
        for (size_t i = 0; i < kVramPixels; ++i) ASSERT_LE(gpu->Vram()[i] & 0x1F, 1) << "trial " << trial;
    }
    // The axis-aligned quad covers its area exactly once.
    std::memset(gpu->Vram(), 0, kVramPixels * 2);
    RasterVertex q[4] = {{10, 10, 8}, {40, 10, 8}, {10, 30, 8}, {40, 30, 8}};
    gpu->DrawTriangle(q[0], q[1], q[2], a);
    gpu->DrawTriangle(q[1], q[2], q[3], a);
    int written = 0;
    for (size_t i = 0; i < kVramPixels; ++i) {
        ASSERT_LE(gpu->Vram()[i] & 0x1F, 1);
        written += gpu->Vram()[i] & 0x1F;
    }
    EXPECT_EQ(written, 30 * 20);  // top and left edges in, bottom and right out
}

TEST(GpuRaster, TriangleSizeLimitsAndDegenerates) {
    struct Case {
        RasterVertex v0, v1, v2;
        bool drawn;
    } cases[] = {
        {{0, 0, 255}, {1024, 0, 255}, {0, 10, 255}, false},   // 1024 wide
        {{0, 0, 255}, {1023, 0, 255}, {0, 10, 255}, true},    // 1023 wide
        {{0, 0, 255}, {10, 0, 255}, {0, 512, 255}, false},    // 512 tall
        {{0, 0, 255}, {10, 0, 255}, {0, 511, 255}, true},     // 511 tall
        {{0, 0, 255}, {5, 5, 255}, {10, 10, 255}, false},     // collinear
    };
    for (const Case& c : cases) {
        auto gpu = std::make_unique<SoftwareGpu>();
        gpu->DrawTriangle(c.v0, c.v1, c.v2, PrimitiveAttributes{});
        bool any = false;
        for (size_t i = 0; i < kVramPixels && !any; ++i) any = gpu->Vram()[i] != 0;
        EXPECT_EQ(any, c.drawn) << c.v1.x << "," << c.v2.y;
    }
}

TEST(GpuRaster, LinesPlotTheirSteps) {
    auto gpu = std::make_unique<SoftwareGpu>();
    gpu->DrawLine({0, 0, 255, 255, 255}, {3, 1, 255, 255, 255}, PrimitiveAttributes{});
    std::vector<std::pair<int, int>> plotted;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            if (gpu->VramAt(x, y)) plotted.emplace_back(x, y);
    EXPECT_EQ(plotted, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));

    gpu->Init();
    gpu->DrawLine({7, 9, 255, 0, 0}, {7, 9, 255, 0, 0}, PrimitiveAttributes{});
    int count = 0;
    for (size_t i = 0; i < kVramPixels; ++i) count += gpu->Vram()[i] != 0;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(gpu->VramAt(7, 9), 0x1F);
}

TEST(GpuRaster, DitherFollowsTheTableOnlyWhereAllowed) {
    auto gpu = std::make_unique<SoftwareGpu>();
    gpu->draw.dither = true;
    // Flat untextured: never dithered. Red 100 -> 12 everywhere.
    gpu->DrawRectangle(0, 0, 8, 8, 0, 0, 100, PrimitiveAttributes{});
    gpu->DrawTriangle({0, 20, 100}, {40, 20, 100}, {0, 60, 100}, PrimitiveAttributes{});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(gpu->VramAt(x, y), 12);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(gpu->VramAt(x, 21), 12);

    // Gouraud with equal colours 100: red5 = (100 + table) >> 3.
    PrimitiveAttributes gouraud;
    gouraud.gouraud = true;
    gpu->DrawTriangle({0, 100, 100}, {64, 100, 100}, {0, 164, 100}, gouraud);
    const int table[4][4] = {{-4, 0, -3, 1}, {2, -2, 3, -1}, {-3, 1, -4, 0}, {3, -1, 2, -2}};
    for (int y = 100; y < 108; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(gpu->VramAt(x, y), (100 + table[y & 3][x & 3]) >> 3) << x << "," << y;
}

TEST(GpuRaster, TexelZeroSkipsAndBitFifteenBlends) {
    auto gpu = std::make_unique<SoftwareGpu>();
    gpu->draw.textureDepth = 2;
    gpu->draw.pageX = 512;
    gpu->draw.semiMode = 1;
    const uint16_t texels[4] = {0x0000, 0x8000, 0x001F, 0x801F};
    gpu->WriteRect({512, 0, 4, 1}, texels);
    for (int x = 0; x < 4; ++x) gpu->Vram()[VramIndex(x, 10)] = 0x0003;
    PrimitiveAttributes a;
    a.textured = true;
    a.rawTexture = true;
    a.semiTransparent = true;
    gpu->DrawRectangle(0, 10, 4, 1, 0, 0, 0, a);
    EXPECT_EQ(gpu->VramAt(0, 10), 0x0003);          // transparent
    EXPECT_EQ(gpu->VramAt(1, 10), 0x8003);          // black + destination, keeps bit 15
    EXPECT_EQ(gpu->VramAt(2, 10), 0x001F);          // opaque texel, no blend
    EXPECT_EQ(gpu->VramAt(3, 10), 0x801F);          // 3 + 31 saturates
}

TEST(GpuRaster, ModulationAndTextureWindow) {
    auto gpu = std::make_unique<SoftwareGpu>();
    gpu->draw.textureDepth = 2;
    gpu->draw.pageX = 512;
    std::vector<uint16_t> row(256);
    for (int i = 0; i < 256; ++i) row[i] = uint16_t(0x7C00 | ((i & 31) << 5) | 31);  // red 248
    gpu->WriteRect({512, 0, 256, 1}, row.data());
    PrimitiveAttributes a;
    a.textured = true;
    gpu->DrawRectangle(0, 0, 16, 1, 0, 0, 0x808080, a);   // 128 reproduces the texel
    gpu->DrawRectangle(0, 1, 16, 1, 0, 0, 0xFFFFFF, a);   // 255 saturates 248 -> 31
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(gpu->VramAt(x, 0), row[x]);
        EXPECT_EQ(gpu->VramAt(x, 1) & 0x1F, 31);
    }
    gpu->SetTextureWindow(31);  // mask x 0xF8: u taken modulo 8
    gpu->DrawRectangle(0, 2, 16, 1, 0, 0, 0x808080, a);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(gpu->VramAt(x, 2), row[x % 8]);
}
