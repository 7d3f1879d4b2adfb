#pragma once
// Loader of the converted instruments: the one-region .sfz line and the 44-byte-header
// mono PCM16 WAV it names. Only what the extractor writes is accepted; anything else is
// refused with an error that names the file. Decoded samples are cached by file, so
// voices that load the same instrument share one copy of its PCM.

#include "audio/SfzPlayer.h"
#include "core/Result.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace OV::Audio {

// Parses the .sfz text (already read from sfzPath, which only names it in errors).
struct SfzRegionText {
    std::string sample;
    int32_t key = 60;
    SfzLoopMode loopMode = SfzLoopMode::NoLoop;
    bool hasLoopStart = false, hasLoopEnd = false;
    uint32_t loopStart = 0, loopEnd = 0;
    int32_t bendUp = 200, bendDown = -200;
};
Core::Result<SfzRegionText> ParseSfzRegion(std::string_view text, const std::filesystem::path& sfzPath);

// Reads a mono 16-bit PCM WAV with the plain 44-byte header.
Core::Result<std::shared_ptr<const SfzSampleData>> LoadWavSample(const std::filesystem::path& wavPath);

// The whole instrument: .sfz, then its sample from the same folder (cached).
Core::Result<std::shared_ptr<const SfzInstrument>> LoadSfzInstrument(const std::filesystem::path& sfzPath);

}  // namespace OV::Audio
