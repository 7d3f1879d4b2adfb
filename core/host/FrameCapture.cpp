#include "core/host/FrameCapture.h"

#include "core/Log.h"
#include "core/host/CommandLine.h"
#include "core/platform/ImageFile.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace OV::Core {
namespace {

// floor(c * 255 / 31) for each 5-bit level.
constexpr auto kLevels = [] {
    std::array<uint32_t, 32> levels{};
    for (uint32_t c = 0; c < 32; ++c) levels[c] = c * 255 / 31;
    return levels;
}();

void WriteRawPages(const std::filesystem::path& path, uint64_t tick, const uint16_t* vram) {
    // Little-endian 16-bit pixels, row-major.
    std::vector<uint8_t> bytes(size_t{kVramWidth} * kVramHeight * 2);
    for (size_t i = 0; i < size_t{kVramWidth} * kVramHeight; ++i) {
        bytes[i * 2] = static_cast<uint8_t>(vram[i]);
        bytes[i * 2 + 1] = static_cast<uint8_t>(vram[i] >> 8);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && std::fclose(file) != 0) ok = false;
    if (!ok) LogFormat(LogLevel::Error, "capture", "Failed to write raw pages at tick {}", tick);
}

}  // namespace

uint32_t VramPixelToRgba(uint16_t p) {
    return kLevels[p & 31u] | kLevels[(p >> 5) & 31u] << 8 | kLevels[(p >> 10) & 31u] << 16 | 0xFF000000u;
}

void CaptureFrame(const CaptureSettings& settings, uint64_t tick, const uint32_t* image, uint32_t width,
                  uint32_t height, const uint16_t* vram) {
    if (settings.folder.empty() || !settings.Selects(tick)) return;
    std::filesystem::create_directories(settings.folder);

    const std::filesystem::path frame = settings.folder / ("frame_" + std::to_string(tick) + ".bmp");
    if (Status saved = SaveRgbaBmp(frame, image, width, height); saved)
        LogFormat(LogLevel::Info, "capture", "{} ({}x{})", PathToUtf8(frame), width, height);
    else
        LogFormat(LogLevel::Error, "capture", "{}: {}", PathToUtf8(frame), saved.ErrorText());

    if (!settings.pages || vram == nullptr) return;
    WriteRawPages(settings.folder / ("pages_" + std::to_string(tick) + ".bin"), tick, vram);
    std::vector<uint32_t> picture(size_t{kVramWidth} * kVramHeight);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = VramPixelToRgba(vram[i]);
    const std::filesystem::path pages = settings.folder / ("pages_" + std::to_string(tick) + ".bmp");
    if (Status saved = SaveRgbaBmp(pages, picture.data(), kVramWidth, kVramHeight); !saved)
        LogFormat(LogLevel::Error, "capture", "{}: {}", PathToUtf8(pages), saved.ErrorText());
}

}  // namespace OV::Core
