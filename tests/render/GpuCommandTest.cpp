// Command decoding of the software GPU: word counts, state commands, fills,
// copies and uploads.
#include "render/gpu/SoftwareGpu.h"
#include "tests/render/GpuReferenceRasterizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace OV::Render;

TEST(GpuCommand, WordCountsOfPrimitives) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        uint32_t consumed;
    } cases[] = {
        {"flat triangle", {0x20FFFFFF, 0, 0x00100000, 0x00000010}, 4},
        {"flat triangle, short", {0x20FFFFFF, 0, 0x00100000}, 0},
        {"gouraud textured quad", std::vector<uint32_t>(12, 0x3C000000), 12},
        {"gouraud textured quad, short", std::vector<uint32_t>(11, 0x3C000000), 0},
        {"flat textured quad", std::vector<uint32_t>(9, 0x2C000000), 9},
        {"gouraud triangle", std::vector<uint32_t>(6, 0x30000000), 6},
        {"flat line", {0x40FFFFFF, 0, 0x00050005}, 3},
        {"gouraud line, short", {0x50FFFFFF, 0, 0xFF}, 0},
        {"flat polyline with end word", {0x48FFFFFF, 0, 0x00050005, 0x00000009, 0x55555555, 0x20000000}, 5},
        {"flat polyline without end word", {0x48FFFFFF, 0, 0x00050005, 0x00000009}, 4},
        {"gouraud polyline", {0x58FFFFFF, 0, 0xFF, 0x00050005, 0xFF00, 0x00000009, 0x50005000}, 7},
        {"16x16 textured sprite", {0x7C808080, 0, 0}, 3},
        {"free-size rectangle", {0x60FFFFFF, 0, 0x00020002}, 3},
        {"1x1 dot", {0x68FFFFFF, 0}, 2},
        {"free-size textured sprite, short", {0x64808080, 0, 0}, 0},
        {"fill", {0x02000000, 0, 0}, 3},
        {"short fill skips one word", {0x02000000, 0}, 1},
        {"copy", {0x80000000, 0, 0x00100000, 0x00010001}, 4},
        {"short copy skips one word", {0x80000000, 0, 0}, 1},
        {"transfer code skipped", {0xA0000000, 1, 2, 3}, 1},
        {"cache word skipped", {0x01000000}, 1},
        {"empty span", {}, 0},
    };
    for (const Case& c : cases) {
        auto gpu = std::make_unique<SoftwareGpu>();
        EXPECT_EQ(gpu->ExecuteCommand(c.words), c.consumed) << c.name;
    }
}

TEST(GpuCommand, StateCommands) {
    auto gpu = std::make_unique<SoftwareGpu>();
    const uint32_t words[] = {0xE1000000 | 0x200 | (2 << 7) | (3 << 5) | 0x10 | 0x5, 0xE2000000 | 0x1079C,
                              0xE3000000 | (20 << 10) | 10, 0xE4000000 | (300 << 10) | 400,
                              0xE5000000 | (0x7FE << 11) | 0x7FF, 0xE6000003};
    for (uint32_t w : words) EXPECT_EQ(gpu->ExecuteCommand(std::span(&w, 1)), 1u);
    const GpuDrawState& s = gpu->draw;
    EXPECT_EQ(s.pageX, 320);
    EXPECT_EQ(s.pageY, 256);
    EXPECT_EQ(s.semiMode, 3);
    EXPECT_EQ(s.textureDepth, 2);
    EXPECT_TRUE(s.dither);
    EXPECT_EQ(s.windowMaskX, 28 * 8);
    EXPECT_EQ(s.windowMaskY, 28 * 8);
    EXPECT_EQ(s.windowOffsetX, 8);
    EXPECT_EQ(s.windowOffsetY, 16);
    EXPECT_EQ((std::array{s.areaLeft, s.areaTop, s.areaRight, s.areaBottom}), (std::array{10, 20, 400, 300}));
    EXPECT_EQ(s.offsetX, -1);
    EXPECT_EQ(s.offsetY, -2);
    EXPECT_TRUE(s.maskSet);
    EXPECT_TRUE(s.maskCheck);
}

TEST(GpuCommand, TexturedPolygonSetsPageAndOffsetMovesVertices) {
    auto gpu = std::make_unique<SoftwareGpu>();
    gpu->SetDrawOffset(100, 50);
    const uint16_t texel = 0x7FFF;
    gpu->WriteRect({960, 256, 1, 1}, &texel);  // 15-bit page 15, y 256
    const uint16_t page = uint16_t(0xF | 0x10 | (2 << 7));
    // Raw textured quad: vertex, texture word for each of (0,0), (16,0), (0,16), (16,16).
    const uint32_t words[] = {0x2D000000, 0x00000000, 0, 0x00000010, uint32_t(page) << 16,
                              0x00100000, 0, 0x00100010, 0};
    ASSERT_EQ(gpu->ExecuteCommand(words), 9u);
    EXPECT_EQ(gpu->draw.pageX, 960);
    EXPECT_EQ(gpu->draw.pageY, 256);
    EXPECT_EQ(gpu->draw.textureDepth, 2);
    EXPECT_EQ(gpu->VramAt(100, 50), 0x7FFF);
    EXPECT_EQ(gpu->VramAt(115, 65), 0x7FFF);
    EXPECT_EQ(gpu->VramAt(116, 50), 0);
    EXPECT_EQ(gpu->VramAt(99, 50), 0);
}

TEST(GpuCommand, FillRoundsToSixteenAndIgnoresDrawState) {
    auto gpu = std::make_unique<SoftwareGpu>();
    gpu->SetDrawArea(500, 500, 500, 500);
    gpu->draw.maskCheck = true;
    const uint32_t fill[] = {0x02FF0000 | 0x0000FF, (7u << 16) | 0x3F5, (2u << 16) | 1};
    ASSERT_EQ(gpu->ExecuteCommand(fill), 3u);
    int count = 0;
    for (size_t i = 0; i < kVramPixels; ++i) count += gpu->Vram()[i] != 0;
    EXPECT_EQ(count, 32);
    EXPECT_EQ(gpu->VramAt(0x3F0, 7), 0x7C1F);
    EXPECT_EQ(gpu->VramAt(0x3FF, 8), 0x7C1F);
    EXPECT_EQ(gpu->VramAt(0x3EF, 7), 0);
    const uint32_t empty[] = {0x02FFFFFF, 0, (2u << 16) | 0};
    gpu->Init();
    ASSERT_EQ(gpu->ExecuteCommand(empty), 3u);
    EXPECT_EQ(gpu->VramAt(0, 0), 0);
}

TEST(GpuCommand, CopyOfSizeZeroCopiesAllOfVram) {
    auto gpu = std::make_unique<SoftwareGpu>();
    for (int y = 0; y < kVramHeight; ++y)
        for (int x = 0; x < kVramWidth; ++x) gpu->Vram()[VramIndex(x, y)] = uint16_t((x * 3 + y * 7) & 0x7FFF);
    std::vector<uint16_t> before(gpu->Vram(), gpu->Vram() + kVramPixels);
    const uint32_t copy[] = {0x80000000, 0, (1u << 16) | 2, 0};
    ASSERT_EQ(gpu->ExecuteCommand(copy), 4u);
    for (int y = 0; y < kVramHeight; ++y)
        for (int x = 0; x < kVramWidth; x += 97)
            ASSERT_EQ(gpu->VramAt(x + 2, y + 1), before[VramIndex(x, y)]) << x << "," << y;
}

TEST(GpuCommand, OverlappingCopyReadsSourceFirst) {
    auto gpu = std::make_unique<SoftwareGpu>();
    const uint16_t row[4] = {1, 2, 3, 4};
    gpu->WriteRect({0, 0, 4, 1}, row);
    gpu->CopyRect({0, 0, 4, 1}, 1, 0);
    EXPECT_EQ((std::array{gpu->VramAt(0, 0), gpu->VramAt(1, 0), gpu->VramAt(2, 0), gpu->VramAt(3, 0), gpu->VramAt(4, 0)}),
              (std::array<uint16_t, 5>{1, 1, 2, 3, 4}));
}

TEST(GpuCommand, UploadHonoursMaskBits) {
    auto gpu = std::make_unique<SoftwareGpu>();
    const uint16_t protectedPixel = 0x8001;
    gpu->WriteRect({10, 10, 1, 1}, &protectedPixel);
    gpu->draw.maskCheck = true;
    gpu->draw.maskSet = true;
    const uint16_t pixels[2] = {0x0005, 0x0006};
    gpu->WriteRect({10, 10, 2, 1}, pixels);
    EXPECT_EQ(gpu->VramAt(10, 10), 0x8001);
    EXPECT_EQ(gpu->VramAt(11, 10), 0x8006);
    // Uploads and reads wrap at the VRAM edges.
    gpu->draw.maskCheck = gpu->draw.maskSet = false;
    const uint16_t edge[4] = {7, 8, 9, 10};
    gpu->WriteRect({1023, 511, 2, 2}, edge);
    EXPECT_EQ(gpu->VramAt(1023, 511), 7);
    EXPECT_EQ(gpu->VramAt(0, 511), 8);
    EXPECT_EQ(gpu->VramAt(1023, 0), 9);
    EXPECT_EQ(gpu->VramAt(0, 0), 10);
    uint16_t back[4] = {};
    gpu->ReadRect({1023, 511, 2, 2}, back);
    EXPECT_EQ((std::array{back[0], back[1], back[2], back[3]}), (std::array<uint16_t, 4>{7, 8, 9, 10}));
}

TEST(GpuCommand, SettersClampAndDecode) {
    auto gpu = std::make_unique<SoftwareGpu>();
    gpu->SetDrawArea(-5, -1, 2000, 600);
    EXPECT_EQ((std::array{gpu->draw.areaLeft, gpu->draw.areaTop, gpu->draw.areaRight, gpu->draw.areaBottom}),
              (std::array{0, 0, 1023, 511}));
    gpu->draw.dither = true;
    gpu->SetTexturePage(uint16_t((1 << 7) | (2 << 5) | 0x10 | 10));
    EXPECT_EQ(gpu->draw.pageX, 640);
    EXPECT_EQ(gpu->draw.pageY, 256);
    EXPECT_EQ(gpu->draw.semiMode, 2);
    EXPECT_EQ(gpu->draw.textureDepth, 1);
    EXPECT_TRUE(gpu->draw.dither);
}

// Polygon and rectangle commands of every code, decoded here from the command
// layout and drawn by the reference rasteriser, against the interpreter.
TEST(GpuCommand, DecodedPrimitivesMatchReference) {
    auto fast = std::make_unique<SoftwareGpu>();
    auto reference = std::make_unique<SoftwareGpu>();
    std::mt19937 random(99);
    for (size_t i = 0; i < kVramPixels; ++i) fast->Vram()[i] = uint16_t(random());
    std::memcpy(reference->Vram(), fast->Vram(), kVramPixels * 2);
    auto vertexWord = [&] {
        const uint32_t x = uint32_t(int32_t(random() % 160) - 40) & 0x7FF, y = uint32_t(int32_t(random() % 120) - 30) & 0x7FF;
        return (y << 16) | x;
    };
    auto decode = [&](uint32_t word, uint32_t colour) {
        RasterVertex v;
        v.x = (int32_t(word << 21) >> 21) + reference->draw.offsetX;
        v.y = (int32_t((word >> 16) << 21) >> 21) + reference->draw.offsetY;
        v.red = int32_t(colour & 0xFF), v.green = int32_t((colour >> 8) & 0xFF), v.blue = int32_t((colour >> 16) & 0xFF);
        return v;
    };
    for (int trial = 0; trial < 600; ++trial) {
        const uint32_t offset = 0xE5000000u | ((random() % 64) << 11) | (random() % 64);
        const uint32_t mode = 0xE1000000u | (random() & 0x3FF);
        for (SoftwareGpu* gpu : {fast.get(), reference.get()}) {
            gpu->ExecuteCommand(std::span(&offset, 1));
            gpu->ExecuteCommand(std::span(&mode, 1));
        }
        std::vector<uint32_t> words;
        const bool rectangle = trial % 4 == 3;
        const uint32_t code = rectangle ? 0x60 + (random() % 32) : 0x20 + (random() % 32);
        words.push_back((code << 24) | (random() & 0xFFFFFF));
        const uint32_t colour = words[0] & 0xFFFFFF;
        PrimitiveAttributes a;
        a.textured = (code & 0x04) != 0;
        a.semiTransparent = (code & 0x02) != 0;
        a.rawTexture = (code & 0x01) != 0;
        if (!rectangle) {
            a.gouraud = (code & 0x10) != 0;
            const int n = (code & 0x08) ? 4 : 3;
            RasterVertex v[4];
            for (int k = 0; k < n; ++k) {
                uint32_t vertexColour = colour;
                if (k > 0 && a.gouraud) {
                    vertexColour = random() & 0xFFFFFF;
                    words.push_back(vertexColour | 0xAB000000u);  // top byte ignored
                }
                words.push_back(vertexWord());
                v[k] = decode(words.back(), vertexColour);
                if (a.textured) {
                    uint32_t texture = random();
                    if (k == 1) texture = (texture & 0x01FFFFFF);  // a page id with valid high bits
                    words.push_back(texture);
                    v[k].u = int32_t(texture & 0xFF), v[k].v = int32_t((texture >> 8) & 0xFF);
                    if (k == 0) a.clut = uint16_t(texture >> 16);
                    if (k == 1) reference->SetTexturePage(uint16_t(texture >> 16));
                }
            }
            Reference::DrawTriangle(*reference, v[0], v[1], v[2], a);
            if (n == 4) Reference::DrawTriangle(*reference, v[1], v[2], v[3], a);
        } else {
            words.push_back(vertexWord());
            const RasterVertex corner = decode(words.back(), colour);
            int32_t u = 0, v = 0;
            if (a.textured) {
                words.push_back(random());
                u = int32_t(words.back() & 0xFF), v = int32_t((words.back() >> 8) & 0xFF);
                a.clut = uint16_t(words.back() >> 16);
            }
            const uint32_t sizeCode = (code >> 3) & 3;
            int32_t w = sizeCode == 1 ? 1 : (sizeCode == 2 ? 8 : 16), h = w;
            if (sizeCode == 0) {
                words.push_back(random() & 0x00FF007F);
                w = int32_t(words.back() & 0x3FF), h = int32_t((words.back() >> 16) & 0x1FF);
            }
            Reference::DrawRectangle(*reference, corner.x, corner.y, w, h, u, v, colour, a);
        }
        ASSERT_EQ(fast->ExecuteCommand(words), words.size()) << "code " << code;
        ASSERT_EQ((std::array{fast->draw.pageX, fast->draw.pageY, fast->draw.semiMode, fast->draw.textureDepth}),
                  (std::array{reference->draw.pageX, reference->draw.pageY, reference->draw.semiMode,
                              reference->draw.textureDepth}))
            << "trial " << trial;
        ASSERT_EQ(std::memcmp(fast->Vram(), reference->Vram(), kVramPixels * 2), 0)
            << "trial " << trial << " code 0x" << std::hex << code;
    }
}
