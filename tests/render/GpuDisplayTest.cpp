// Displayed-image composition and the effect-path trace.
#include "render/gpu/SoftwareGpu.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace OV::Render;
using OV::Core::LogLevel;
using OV::Test::LogCapture;

TEST(GpuDisplay, DisabledDisplayIsBlackAtConstructionSize) {
    auto gpu = std::make_unique<SoftwareGpu>();
    gpu->Vram()[0] = 0x7FFF;
    std::vector<uint32_t> image;
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(gpu->ComposeDisplayImage(image, width, height));
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240u);
    ASSERT_EQ(image.size(), 320u * 240u);
    for (uint32_t pixel : image) ASSERT_EQ(pixel, 0xFF000000u);
}

TEST(GpuDisplay, FifteenBitPixelsExpandAndIgnoreBitFifteen) {
    auto gpu = std::make_unique<SoftwareGpu>();
    gpu->display = GpuDisplayState{1020, 511, 8, 2, 0, 240, false, false, true};
    gpu->Vram()[VramIndex(1020, 511)] = 0x7FFF;
    gpu->Vram()[VramIndex(1021, 511)] = 0x8000;
    gpu->Vram()[VramIndex(1022, 511)] = 0x0001 | (0x10 << 5) | (0x1F << 10);
    gpu->Vram()[VramIndex(0, 511)] = 0x001F;  // wraps in x
    gpu->Vram()[VramIndex(1020, 0)] = 0x03E0;  // second row wraps in y
    std::vector<uint32_t> image;
    uint32_t width = 0, height = 0;
    EXPECT_TRUE(gpu->ComposeDisplayImage(image, width, height));
    EXPECT_EQ(width, 8u);
    EXPECT_EQ(height, 240u);
    EXPECT_EQ(image[0], 0xFFFFFFFFu);
    EXPECT_EQ(image[1], 0xFF000000u);
    EXPECT_EQ(image[2], 0xFFFF8408u);  // red 1 -> 8, green 16 -> 0x84, blue 31 -> 0xFF
    EXPECT_EQ(image[4], 0xFF0000FFu);
    EXPECT_EQ(image[8], 0xFF00FF00u);
    EXPECT_EQ(image[16], 0xFF000000u);  // only 2 rows displayed
}

TEST(GpuDisplay, TwentyFourBitRowsReadBytes) {
    auto gpu = std::make_unique<SoftwareGpu>();
    gpu->display = GpuDisplayState{0, 0, 2, 1, 0, 240, true, false, true};
    gpu->Vram()[0] = 0x2211;
    gpu->Vram()[1] = 0x4433;
    gpu->Vram()[2] = 0x6655;
    std::vector<uint32_t> image;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(gpu->ComposeDisplayImage(image, width, height));
    EXPECT_EQ(image[0], 0xFF332211u);
    EXPECT_EQ(image[1], 0xFF665544u);
}

// Whole 24-bit rows against the byte rule (three bytes per pixel, low byte of a VRAM
// pixel first), inside a row, wrapping at its right edge and ending just past it.
TEST(GpuDisplay, TwentyFourBitRowsFollowTheByteRule) {
    auto gpu = std::make_unique<SoftwareGpu>();
    for (size_t i = 0; i < kVramPixels; ++i) gpu->Vram()[i] = uint16_t(i * 40503u);
    std::vector<uint32_t> image;
    uint32_t width = 0, height = 0;
    for (const GpuDisplayState& display : {GpuDisplayState{0, 0, 320, 240, 0, 240, true, false, true},
                                           GpuDisplayState{900, 3, 368, 240, 0, 240, true, false, true},
                                           GpuDisplayState{5, 100, 681, 200, 20, 240, true, false, true}}) {
        gpu->display = display;
        ASSERT_TRUE(gpu->ComposeDisplayImage(image, width, height));
        auto byteAt = [&](int32_t y, uint32_t k) {
            const uint16_t p = gpu->VramAt(int32_t((uint32_t(display.x) + k / 2) & 0x3FF), y);
            return (k & 1) ? uint32_t(p >> 8) : uint32_t(p & 0xFF);
        };
        for (uint32_t row = 0; row < height; ++row) {
            const int32_t i = int32_t(row) - display.firstLine;
            for (uint32_t j = 0; j < width; ++j) {
                uint32_t expected = 0xFF000000u;
                if (i >= 0 && i < display.height) {
                    const int32_t y = display.y + i;
                    expected |= byteAt(y, 3 * j) | byteAt(y, 3 * j + 1) << 8 | byteAt(y, 3 * j + 2) << 16;
                }
                ASSERT_EQ(image[size_t(row) * width + j], expected) << row << "," << j;
            }
        }
    }
}

TEST(GpuDisplay, InterlaceAndFirstLineAndWidths) {
    struct Case {
        GpuDisplayState display;
        uint32_t width, height;
        int32_t firstRow, rows;
    } cases[] = {
        {{0, 0, 320, 480, 0, 240, false, true, true}, 320, 480, 0, 480},
        {{0, 0, 320, 480, 8, 240, false, true, true}, 320, 480, 16, 464},
        {{0, 0, 320, 240, 8, 240, false, false, true}, 320, 240, 8, 232},
        {{0, 0, 320, 240, 0, 100, false, false, true}, 320, 240, 0, 100},
        {{0, 0, 0, 10, 0, 240, false, false, true}, 1, 240, 0, 10},
        {{0, 0, 1, 10, 0, 240, false, false, true}, 1, 240, 0, 10},
    };
    for (const Case& c : cases) {
        auto gpu = std::make_unique<SoftwareGpu>();
        std::fill(gpu->Vram(), gpu->Vram() + kVramPixels, uint16_t(0x7FFF));
        gpu->display = c.display;
        std::vector<uint32_t> image;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(gpu->ComposeDisplayImage(image, width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        for (uint32_t row = 0; row < height; ++row) {
            const bool lit = int32_t(row) >= c.firstRow && int32_t(row) < c.firstRow + c.rows;
            ASSERT_EQ(image[size_t(row) * width], lit ? 0xFFFFFFFFu : 0xFF000000u)
                << "row " << row << " first line " << c.display.firstLine;
        }
    }
}

TEST(GpuDisplay, TraceWritesSemiTransparentPrimitivesInRange) {
    auto gpu = std::make_unique<SoftwareGpu>();
    EXPECT_THROW(gpu->SetEffectPathTraceRange(EffectPathTraceRange{0, 5}), std::invalid_argument);
    EXPECT_THROW(gpu->SetEffectPathTraceRange(EffectPathTraceRange{7, 5}), std::invalid_argument);
    gpu->SetEffectPathTraceRange(EffectPathTraceRange{5, 5});
    gpu->SetDrawOffset(10, 20);
    LogCapture log;

    const uint32_t semiTriangle[] = {0x22010203, 0x00000000, 0x00000008, 0x00080000};
    const uint32_t opaqueTriangle[] = {0x20010203, 0x00000000, 0x00000008, 0x00080000};
    gpu->TraceFrameBegin(4);
    gpu->ExecuteCommand(semiTriangle);
    EXPECT_FALSE(gpu->EffectPathTraceActive());
    gpu->TraceFrameBegin(5);
    EXPECT_TRUE(gpu->EffectPathTraceActive());
    gpu->ExecuteCommand(opaqueTriangle);
    gpu->ExecuteCommand(semiTriangle);
    gpu->TraceFrameBegin(6);
    gpu->ExecuteCommand(semiTriangle);

    ASSERT_EQ(log.records.size(), 2u);
    for (const auto& r : log.records) {
        EXPECT_EQ(r.channel, "effect-path");
        EXPECT_EQ(r.level, LogLevel::Trace);
    }
    EXPECT_EQ(log.records[0].message, "{\"kind\":\"frame\",\"logical_tick\":5}");
    const std::string expected =
        "{\"kind\":\"primitive\",\"command_address\":" +
        std::to_string(reinterpret_cast<uintptr_t>(&semiTriangle[0])) +
        ",\"opcode\":34,\"textured\":false,\"raw\":false,\"clut\":0,\"texture_page\":[0,0],\"texture_depth\":0,"
        "\"blend\":0,\"draw_offset\":[10,20],\"draw_area\":[0,0,1023,511],\"display\":[0,0,320,240],"
        "\"display_lines\":[0,240],\"vertices\":[{\"screen\":[0,0],\"raster\":[10,20],\"uv\":[0,0],\"rgb\":[3,2,1]},"
        "{\"screen\":[8,0],\"raster\":[18,20],\"uv\":[0,0],\"rgb\":[3,2,1]},"
        "{\"screen\":[0,8],\"raster\":[10,28],\"uv\":[0,0],\"rgb\":[3,2,1]}]}";
    EXPECT_EQ(log.records[1].message, expected);
}

TEST(GpuDisplay, TraceOfSemiTransparentLinesAndRectangles) {
    auto gpu = std::make_unique<SoftwareGpu>();
    gpu->SetEffectPathTraceRange(EffectPathTraceRange{1, 1});
    LogCapture log;
    gpu->TraceFrameBegin(1);
    const uint32_t polyline[] = {0x4A000000, 0, 0x00000004, 0x00040004, 0x55555555};
    EXPECT_EQ(gpu->ExecuteCommand(polyline), 5u);
    const uint32_t sprite[] = {0x7E808080, 0x00100010, 0x12340201};  // 16x16, u 1, v 2, clut 0x1234
    EXPECT_EQ(gpu->ExecuteCommand(sprite), 3u);
    ASSERT_EQ(log.records.size(), 4u);  // frame, two segments, one rectangle
    EXPECT_NE(log.records[3].message.find("\"clut\":4660"), std::string::npos);
    EXPECT_NE(log.records[3].message.find("{\"screen\":[32,32],\"raster\":[32,32],\"uv\":[17,18],\"rgb\":[128,128,128]}"),
              std::string::npos)
        << log.records[3].message;
}

// Whole rows of every 15-bit value, wrapping at the right edge of VRAM, against the
// per-pixel rule; the image is reused across calls without a stale row.
TEST(GpuDisplay, FifteenBitRowsFollowThePerPixelRule) {
    auto gpu = std::make_unique<SoftwareGpu>();
    for (size_t i = 0; i < kVramPixels; ++i) gpu->Vram()[i] = uint16_t(i * 40503u);
    auto expand = [](uint32_t c) { return (c << 3) | (c >> 2); };
    std::vector<uint32_t> image;
    uint32_t width = 0, height = 0;
    for (const GpuDisplayState& display : {GpuDisplayState{900, 3, 368, 240, 0, 240, false, false, true},
                                           GpuDisplayState{5, 100, 1023, 200, 20, 240, false, false, true}}) {
        gpu->display = display;
        ASSERT_TRUE(gpu->ComposeDisplayImage(image, width, height));
        ASSERT_EQ(image.size(), size_t(width) * height);
        for (uint32_t row = 0; row < height; ++row) {
            const int32_t i = int32_t(row) - display.firstLine;
            for (uint32_t j = 0; j < width; ++j) {
                uint32_t expected = 0xFF000000u;
                if (i >= 0 && i < display.height) {
                    const uint16_t p = gpu->VramAt(int32_t((uint32_t(display.x) + j) & 0x3FF), display.y + i);
                    expected |= expand(p & 0x1F) | expand((p >> 5) & 0x1F) << 8 | expand((p >> 10) & 0x1F) << 16;
                }
                ASSERT_EQ(image[size_t(row) * width + j], expected) << row << "," << j;
            }
        }
    }
}
