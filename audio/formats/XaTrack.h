#pragma once
// Raw XA audio tracks (2,352-byte CD sectors): the checks a track passes before it is
// converted, and the path of its converted FLAC file.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace OV::Audio {

constexpr size_t kRawSectorBytes = 2352;

// Sectors at 75 per second between two new audio sectors of one channel with this
// coding byte (stereo, half rate and eight-bit bits).
uint32_t XaPlaybackPeriod(uint8_t coding);

// Keeps the audio sectors of file 1, channel 0 and checks that their coding is constant,
// their redundant copies identical and that the track ends on a whole playback period.
// The result holds the kept sectors, 2,352 raw bytes each, in order.
Core::Result<std::vector<uint8_t>> ValidateXaTrack(std::span<const uint8_t> bytes);

// root/audio/streams/xa/<name>.flac. `name` is a disc path ("/" separators); an absolute
// form, "." and ".." pieces are dropped so the result stays inside the xa folder.
std::filesystem::path XaFlacPath(const std::filesystem::path& root, std::string_view name);

}  // namespace OV::Audio
