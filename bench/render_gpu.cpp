// Fill rate of the software GPU's rasterisers, and one synthetic game frame
// drawn through an ordering table, beside the literal reference rasteriser.
#include "render/gpu/Packets.h"
#include "render/gpu/SoftwareGpu.h"
#include "tests/render/GpuReferenceRasterizer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <random>
#include <vector>

using namespace OV::Render;

namespace {

enum class Kind { Flat, Gouraud, Textured4, Textured8, Textured15, SemiTransparent };

std::unique_ptr<SoftwareGpu> MakeGpu() {
    auto gpu = std::make_unique<SoftwareGpu>();
    std::mt19937 random(1);
    // Texture pages and CLUTs hold non-zero noise in the right half of VRAM.
    for (int y = 0; y < kVramHeight; ++y)
        for (int x = 512; x < kVramWidth; ++x) gpu->Vram()[VramIndex(x, y)] = uint16_t(random() | 0x0421);
    gpu->SetDrawArea(0, 0, 319, 239);
    return gpu;
}

PrimitiveAttributes Configure(SoftwareGpu& gpu, Kind kind) {
    PrimitiveAttributes a;
    a.gouraud = kind != Kind::Flat;
    a.textured = kind >= Kind::Textured4;
    a.semiTransparent = kind == Kind::SemiTransparent;
    a.clut = MakeClutId(512, 480);
    gpu.draw.dither = true;
    gpu.draw.semiMode = 0;
    const int depth = kind == Kind::Textured8 ? 1 : (kind == Kind::Textured15 ? 2 : 0);
    gpu.SetTexturePage(MakeTexturePageId(depth, 0, 640, 0));
    return a;
}

// Quads of 32 x 32 pixels as two triangles, exactly 1024 pixels each, spread over the screen.
void DrawQuads(benchmark::State& state, SoftwareGpu& gpu, const PrimitiveAttributes& a) {
    int64_t pixels = 0;
    int i = 0;
    for (auto _ : state) {
        const int32_t x = (i * 37) % 280, y = (i * 53) % 200;
        ++i;
        const RasterVertex v0{x, y, 200, 40, 90, 0, 0}, v1{x + 32, y, 40, 200, 90, 63, 0},
            v2{x, y + 32, 90, 40, 200, 0, 63}, v3{x + 32, y + 32, 128, 128, 128, 63, 63};
        gpu.DrawTriangle(v0, v1, v2, a);
        gpu.DrawTriangle(v1, v2, v3, a);
        pixels += 1024;
    }
    state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
}

void TriangleFill(benchmark::State& state, Kind kind) {
    auto gpu = MakeGpu();
    const PrimitiveAttributes a = Configure(*gpu, kind);
    DrawQuads(state, *gpu, a);
}

// Textured triangles (4-bit) beyond the Gouraud opaque case: blend modes 0..3
// (-1 opaque), flat-coloured and raw textures. Same quads as TriangleFill.
void TexturedTriangleFill(benchmark::State& state, int blend, bool gouraud, bool raw) {
    auto gpu = MakeGpu();
    PrimitiveAttributes a = Configure(*gpu, Kind::Textured4);
    a.gouraud = gouraud;
    a.rawTexture = raw;
    a.semiTransparent = blend >= 0;
    gpu->draw.semiMode = blend < 0 ? 0 : blend;
    DrawQuads(state, *gpu, a);
}

// 32 x 32 rectangles in one mode: depth -1 (untextured), 0, 1 or 2; raw or
// modulated texels; blend -1 (opaque) or a semi-transparency mode.
void SpriteFill(benchmark::State& state, int depth, bool raw, int blend) {
    auto gpu = MakeGpu();
    PrimitiveAttributes a = Configure(*gpu, depth == 1 ? Kind::Textured8 : (depth == 2 ? Kind::Textured15 : Kind::Textured4));
    a.gouraud = false;
    a.textured = depth >= 0;
    a.rawTexture = raw;
    a.semiTransparent = blend >= 0;
    gpu->draw.semiMode = blend < 0 ? 0 : blend;
    int64_t pixels = 0;
    int i = 0;
    for (auto _ : state) {
        gpu->DrawRectangle((i * 37) % 280, (i * 53) % 200, 32, 32, (i * 7) & 0xFF, 0, 0x808080, a);
        ++i;
        pixels += 1024;
    }
    state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
}

// SpriteFill/<texture>[_raw][_blend<m>] for every rectangle mode.
const bool g_SpriteFillRegistered = [] {
    for (int depth = -1; depth <= 2; ++depth)
        for (int raw = 0; raw <= (depth >= 0 ? 1 : 0); ++raw)
            for (int blend = -1; blend <= 3; ++blend) {
                std::string name = std::string("SpriteFill/") + (depth < 0 ? "flat" : "textured") +
                                   (depth < 0 ? "" : std::to_string(4 << depth == 16 ? 15 : 4 << depth));
                if (raw != 0) name += "_raw";
                if (blend >= 0) name += "_blend" + std::to_string(blend);
                benchmark::RegisterBenchmark(name.c_str(), SpriteFill, depth, raw != 0, blend);
            }
    return true;
}();

void ReferenceTriangleFill(benchmark::State& state) {
    auto gpu = MakeGpu();
    const PrimitiveAttributes a = Configure(*gpu, Kind::Textured4);
    int64_t pixels = 0;
    int i = 0;
    for (auto _ : state) {
        const int32_t x = (i * 37) % 280, y = (i * 53) % 200;
        ++i;
        const RasterVertex v0{x, y, 200, 40, 90, 0, 0}, v1{x + 32, y, 40, 200, 90, 63, 0},
            v2{x, y + 32, 90, 40, 200, 0, 63}, v3{x + 32, y + 32, 128, 128, 128, 63, 63};
        Reference::DrawTriangle(*gpu, v0, v1, v2, a);
        Reference::DrawTriangle(*gpu, v1, v2, v3, a);
        pixels += 1024;
    }
    state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
}

// ---- Synthetic frame ----------------------------------------------------------------
// 800 textured Gouraud quads (1,600 triangles, mostly 4-bit, some 8-bit and
// semi-transparent) and 200 sprites over 320 x 224, about twice the screen area.

struct FramePrimitive {
    bool sprite;
    uint16_t page;
    uint16_t clut;
    bool semi;
    RasterVertex v[4];
    int32_t width, height;
};

std::vector<FramePrimitive> MakeFrame() {
    std::mt19937 random(7);
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<FramePrimitive> frame;
    for (int i = 0; i < 800; ++i) {
        FramePrimitive p{};
        p.page = MakeTexturePageId(i % 8 == 0 ? 1 : 0, i % 6 == 0 ? 1 : 0, 576 + 64 * (i % 4), 0);
        p.clut = MakeClutId(512 + 16 * (i % 8), 480 + i % 32);
        p.semi = i % 6 == 0;
        const int x = between(0, 308), y = between(0, 212), s = 12;
        const int u = between(0, 200), v = between(0, 200);
        const int corners[4][2] = {{0, 0}, {s, 0}, {0, s}, {s, s}};
        for (int k = 0; k < 4; ++k) {
            // A little skew so the quads are not axis-aligned.
            p.v[k] = RasterVertex{x + corners[k][0] + (k == 3 ? between(-2, 2) : 0), y + corners[k][1],
                                  between(64, 192), between(64, 192), between(64, 192), u + corners[k][0] * 3,
                                  v + corners[k][1] * 3};
        }
        frame.push_back(p);
    }
    for (int i = 0; i < 200; ++i) {
        FramePrimitive p{};
        p.sprite = true;
        p.page = MakeTexturePageId(0, 0, 768, 0);
        p.clut = MakeClutId(512, 500);
        p.semi = i % 4 == 0;
        p.v[0] = RasterVertex{between(0, 308), between(0, 212), 128, 128, 128, between(0, 200), between(0, 200)};
        p.width = 12;
        p.height = 12;
        frame.push_back(p);
    }
    return frame;
}

uint32_t VertexWord(const RasterVertex& v) { return (uint32_t(v.y & 0x7FF) << 16) | uint32_t(v.x & 0x7FF); }
uint32_t ColourWord(const RasterVertex& v) { return uint32_t(v.red) | uint32_t(v.green) << 8 | uint32_t(v.blue) << 16; }
uint32_t UvWord(const RasterVertex& v, uint16_t high) { return uint32_t(high) << 16 | uint32_t(v.v) << 8 | uint32_t(v.u); }

// Packets for the frame, each linked into its own ordering-table entry.
struct FramePackets {
    std::vector<uint32_t> words;
    std::vector<PacketTag> table;
};

FramePackets BuildPackets(const std::vector<FramePrimitive>& frame) {
    FramePackets out;
    out.words.reserve(frame.size() * 16);
    std::vector<size_t> starts;
    for (const FramePrimitive& p : frame) {
        starts.push_back(out.words.size());
        if (p.sprite) {
            out.words.push_back(WithLength(0, 5));
            out.words.push_back(DrawModeWord(false, false, p.page));
            out.words.push_back(0x64000000u | (p.semi ? 0x02000000u : 0u) | 0x808080u);
            out.words.push_back(VertexWord(p.v[0]));
            out.words.push_back(UvWord(p.v[0], p.clut));
            out.words.push_back(uint32_t(p.height) << 16 | uint32_t(p.width));
        } else {
            out.words.push_back(WithLength(0, 12));
            out.words.push_back(0x3C000000u | (p.semi ? 0x02000000u : 0u) | ColourWord(p.v[0]));
            for (int k = 0; k < 4; ++k) {
                if (k > 0) out.words.push_back(ColourWord(p.v[k]));
                out.words.push_back(VertexWord(p.v[k]));
                out.words.push_back(UvWord(p.v[k], k == 0 ? p.clut : (k == 1 ? p.page : 0)));
            }
        }
    }
    out.table.resize(kFrameOrderingTableEntries);
    ClearOrderingTableReversed(out.table.data(), out.table.size());
    for (size_t i = 0; i < starts.size(); ++i)
        LinkPacket(&out.table[i % out.table.size()], reinterpret_cast<PacketTag*>(&out.words[starts[i]]));
    return out;
}

void FrameThroughOrderingTable(benchmark::State& state) {
    SoftwareGpu& gpu = GetSoftwareGpu();
    gpu.Init();
    auto source = MakeGpu();
    std::copy(source->Vram(), source->Vram() + kVramPixels, gpu.Vram());
    gpu.SetDrawArea(0, 0, 319, 223);
    gpu.draw.dither = true;
    const auto frame = MakeFrame();
    FramePackets packets = BuildPackets(frame);
    for (auto _ : state) {
        const int32_t count = DrawOrderingTable(&packets.table.back());
        benchmark::DoNotOptimize(count);
    }
    state.counters["primitives"] = double(frame.size());
}

void FrameReference(benchmark::State& state) {
    auto gpu = MakeGpu();
    gpu->SetDrawArea(0, 0, 319, 223);
    gpu->draw.dither = true;
    const auto frame = MakeFrame();
    for (auto _ : state) {
        for (const FramePrimitive& p : frame) {
            gpu->SetTexturePage(p.page);
            PrimitiveAttributes a;
            a.textured = true;
            a.semiTransparent = p.semi;
            a.clut = p.clut;
            if (p.sprite) {
                Reference::DrawRectangle(*gpu, p.v[0].x, p.v[0].y, p.width, p.height, p.v[0].u, p.v[0].v, 0x808080, a);
            } else {
                a.gouraud = true;
                Reference::DrawTriangle(*gpu, p.v[0], p.v[1], p.v[2], a);
                Reference::DrawTriangle(*gpu, p.v[1], p.v[2], p.v[3], a);
            }
        }
        benchmark::ClobberMemory();
    }
}

// ---- Display and uploads ---------------------------------------------------------------

// One display composition of a 320 x 240 area into the RGBA image: 15-bit, or 24-bit as a
// movie shows (the same area of VRAM holds 480 pixels' worth of bytes per row).
void DisplayComposition(benchmark::State& state, bool colour24) {
    auto gpu = MakeGpu();
    gpu->display = GpuDisplayState{512, 0, 320, 240, 0, 240, colour24, false, true};
    std::vector<uint32_t> image;
    uint32_t width = 0, height = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gpu->ComposeDisplayImage(image, width, height));
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = benchmark::Counter(double(state.iterations()) * width * height,
                                                  benchmark::Counter::kIsRate);
}

// A movie frame's upload into VRAM: 240 rows of a 24-bit 320-pixel picture (480 VRAM pixels each).
void MovieFrameUpload(benchmark::State& state) {
    auto gpu = MakeGpu();
    std::vector<uint16_t> frame(480 * 240);
    std::mt19937 random(3);
    for (uint16_t& p : frame) p = uint16_t(random());
    for (auto _ : state) {
        gpu->WriteRect(VramRect{0, 0, 480, 240}, frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size() * 2));
}

}  // namespace

BENCHMARK_CAPTURE(TriangleFill, flat, Kind::Flat);
BENCHMARK_CAPTURE(TriangleFill, gouraud, Kind::Gouraud);
BENCHMARK_CAPTURE(TriangleFill, textured4_gouraud, Kind::Textured4);
BENCHMARK_CAPTURE(TriangleFill, textured8_gouraud, Kind::Textured8);
BENCHMARK_CAPTURE(TriangleFill, textured15_gouraud, Kind::Textured15);
BENCHMARK_CAPTURE(TriangleFill, semi_transparent_gouraud, Kind::SemiTransparent);
BENCHMARK_CAPTURE(TexturedTriangleFill, textured4_gouraud_blend1, 1, true, false);
BENCHMARK_CAPTURE(TexturedTriangleFill, textured4_gouraud_blend2, 2, true, false);
BENCHMARK_CAPTURE(TexturedTriangleFill, textured4_gouraud_blend3, 3, true, false);
BENCHMARK_CAPTURE(TexturedTriangleFill, textured4_flat, -1, false, false);
BENCHMARK_CAPTURE(TexturedTriangleFill, textured4_flat_blend1, 1, false, false);
BENCHMARK_CAPTURE(TexturedTriangleFill, textured4_raw, -1, false, true);
BENCHMARK_CAPTURE(TexturedTriangleFill, textured4_raw_blend1, 1, false, true);
BENCHMARK(ReferenceTriangleFill);
BENCHMARK(FrameThroughOrderingTable)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameReference)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DisplayComposition, colour15, false);
BENCHMARK_CAPTURE(DisplayComposition, colour24, true);
BENCHMARK(MovieFrameUpload);
