#pragma once
// Converted sounds as file pairs: a 44-byte-header mono PCM16 WAV file and a one-region
// SFZ instrument that plays it unchanged on key 60.

#include "audio/formats/WaveBank.h"
#include "core/AtomicFile.h"
#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Audio {

// The WAV file's bytes: RIFF header, 16-byte format chunk, data chunk, nothing else.
std::vector<uint8_t> BuildWavFile(const std::vector<int16_t>& samples, int32_t sampleRate);

// The one line of the SFZ instrument, newline included.
std::string BuildSfzText(const DecodedSample& sample, std::string_view wavFileName);

// The SFZ `sample=` value must be a bare file name beside the .sfz file: not empty, not
// "." or "..", with no path separator, drive colon, blank or control character.
bool IsBareSampleFileName(std::string_view name);

// The WAV path of an SFZ path: its extension replaced by (or, without one, extended by) ".wav".
std::filesystem::path WavPathForSfz(const std::filesystem::path& sfzPath);

// Writes the WAV beside `sfzPath` and then the SFZ, each flushed to disk and renamed into
// place; a link at either name is refused. The folder must exist. Callers publish
// completion with a marker file written after both, once the folder is flushed.
Core::Status WriteWavAndSfz(const DecodedSample& sample, const std::filesystem::path& sfzPath, int32_t sampleRate);
// The same inside a folder opened by the caller; sfzName is a bare file name.
Core::Status WriteWavAndSfz(const DecodedSample& sample, const Core::OpenFolder& folder, std::string_view sfzName,
                            int32_t sampleRate);

// The one-region line that BuildSfzText writes, parsed: "<region>" and name=value opcodes
// separated by single-line blanks, every opcode and value one the writer uses. sfzPath
// only names the file in errors ("SFZ instrument <path>: <cause>").
struct SfzRegionText {
    std::string sample;
    int32_t key = 60;
    bool loopContinuous = false;
    bool hasLoopStart = false, hasLoopEnd = false;
    uint32_t loopStart = 0, loopEnd = 0;
    int32_t bendUp = 200, bendDown = -200;
};
Core::Result<SfzRegionText> ParseSfzRegion(std::string_view text, const std::filesystem::path& sfzPath);

// The largest .sfz file read: one region line.
inline constexpr uint64_t kMaxSfzBytes = 64 * 1024;

// Reads an SFZ instrument of the form written above and returns the path of its sample
// beside it. The file must be a regular file; its text goes through ParseSfzRegion.
Core::Result<std::filesystem::path> ReadSfzSamplePath(const std::filesystem::path& sfzPath);

}  // namespace OV::Audio
