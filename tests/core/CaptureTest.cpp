/*
 * Feeds CaptureFrame tiny in-memory images and inspects what lands in a temporary folder. Settings
 * pick the ticks, the files present afterwards show which calls were captured, and header fields,
 * raw bytes and the log confirm what was written. The page dump takes a video memory buffer as
 * well, and a folder that cannot be created must surface as an exception.
 */
#include "core/host/FrameCapture.h"
#include "core/ByteOrder.h"

#include "support/HostTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OV::Core;
using OV::Test::TempDir;

namespace {

uint32_t Le32(const std::string& bytes, size_t at) {
    // The caller must leave four bytes from this offset on, since nothing here checks the length.
    return ReadU32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

std::vector<std::string> Files(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // Iterating a missing folder would throw, so one that was never created counts as empty.
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // Directory order is unspecified; sorting makes the list comparable with a fixed one.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CaptureTest, SelectedTicksOnlyEachOnce) {
    OV::Test::LogRecorder log;
    TempDir temp;
    CaptureSettings settings;
    settings.folder = temp / "shots" / "deep";
    const uint32_t image[6] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF000000u, 0x80808080u};

    for (uint64_t tick = 1; tick <= 12; ++tick) CaptureFrame(settings, tick, image, 3, 2, nullptr);
    EXPECT_TRUE(Files(settings.folder).empty());  // a folder but no ticks: nothing

    // Tick 3 is listed twice and tick 6 lies in both ranges, yet each gives one file. Both ends of
    // a range count, so {5, 6} and {6, 7} select 5, 6 and 7.
    settings.ticks = {3, 3, 9};
    settings.ranges = {{5, 6}, {6, 7}};
    for (uint64_t tick = 1; tick <= 12; ++tick) CaptureFrame(settings, tick, image, 3, 2, nullptr);
    EXPECT_EQ(Files(settings.folder), (std::vector<std::string>{"frame_3.bmp", "frame_5.bmp", "frame_6.bmp",
                                                                "frame_7.bmp", "frame_9.bmp"}));
    const std::string bmp = OV::Test::ReadFile(settings.folder / "frame_6.bmp");
    // A BMP header holds its width at byte 18 and its height at byte 22.
    EXPECT_EQ(Le32(bmp, 18), 3u);
    EXPECT_EQ(Le32(bmp, 22), 2u);
    EXPECT_EQ(log.Count("capture", (settings.folder / "frame_6.bmp").string() + " (3x2)"), 1u);

    CaptureSettings off;
    off.ticks = {1};
    CaptureFrame(off, 1, image, 3, 2, nullptr);  // no folder: capture off
}

TEST(CaptureTest, PagesAreRawAndConverted) {
    OV::Test::LogRecorder log;
    TempDir temp;
    CaptureSettings settings;
    settings.folder = temp.Path();
    settings.ticks = {4};
    settings.pages = true;
    std::vector<uint16_t> vram(size_t{kVramWidth} * kVramHeight, 0);
    // The pixel is 0x861F, so the raw dump must begin with 0x1F, 0x86, low byte first.
    vram[0] = 0x8000 | 31 | 16 << 5 | 1 << 10;
    vram[kVramWidth * kVramHeight - 1] = 0x1234;
    const uint32_t image[1] = {0xFF112233u};
    CaptureFrame(settings, 4, image, 1, 1, vram.data());
    EXPECT_EQ(Files(temp.Path()), (std::vector<std::string>{"frame_4.bmp", "pages_4.bin", "pages_4.bmp"}));
    const std::string raw = OV::Test::ReadFile(temp / "pages_4.bin");
    // 1024 x 512 pixels of two bytes make exactly 1 << 20 bytes.
    ASSERT_EQ(raw.size(), 1u << 20);
    EXPECT_EQ(uint8_t(raw[0]), 0x1F);
    EXPECT_EQ(uint8_t(raw[1]), 0x86);
    EXPECT_EQ(uint8_t(raw[raw.size() - 2]), 0x34);
    EXPECT_EQ(uint8_t(raw[raw.size() - 1]), 0x12);
    const std::string bmp = OV::Test::ReadFile(temp / "pages_4.bmp");
    EXPECT_EQ(Le32(bmp, 18), 1024u);
    EXPECT_EQ(Le32(bmp, 22), 512u);

    // 5-bit levels to 8 bits: 31 -> 255, 16 -> 131, 1 -> 8; bit 15 ignored, alpha 255.
    EXPECT_EQ(VramPixelToRgba(vram[0]), 0xFF0883FFu);
    // A zero pixel still comes out opaque.
    EXPECT_EQ(VramPixelToRgba(0), 0xFF000000u);
}

TEST(CaptureTest, FolderThatCannotBeMadeRaises) {
    TempDir temp;
    OV::Test::WriteFile(temp / "file", "x");
    CaptureSettings settings;
    // The parent is a regular file, so no folder can be made below it.
    settings.folder = temp / "file" / "below";
    settings.ticks = {1};
    const uint32_t image[1] = {0};
    EXPECT_THROW(CaptureFrame(settings, 1, image, 1, 1, nullptr), std::filesystem::filesystem_error);
}

}  // namespace
