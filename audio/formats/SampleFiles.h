#pragma once
// Converted sounds as file pairs: a 44-byte-header mono PCM16 WAV file and a one-region
// SFZ instrument that plays it unchanged on key 60.

#include "audio/formats/WaveBank.h"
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

// Writes the WAV beside `sfzPath` and then the SFZ, each flushed to disk. The folder must
// exist. Callers publish completion with a marker file written after both.
Core::Status WriteWavAndSfz(const DecodedSample& sample, const std::filesystem::path& sfzPath, int32_t sampleRate);

// Reads an SFZ instrument of the form written above (one <region> header and opcodes)
// and returns the path of its sample beside it. Refuses any other header, include or
// define, a default_path, and a sample value that is not a bare file name.
Core::Result<std::filesystem::path> ReadSfzSamplePath(const std::filesystem::path& sfzPath);

}  // namespace OV::Audio
