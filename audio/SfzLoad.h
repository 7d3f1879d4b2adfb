#pragma once
// Loader of the converted instruments: the one-region .sfz line and the 44-byte-header
// mono PCM16 WAV it names. Only what the extractor writes is accepted; anything else is
// refused with an error that names the file. Decoded samples are cached by file, so
// voices that load the same instrument share one copy of its PCM.

#include "audio/SfzPlayer.h"
#include "audio/formats/SampleFiles.h"
#include "core/Result.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace OV::Audio {

// The .sfz text is parsed by ParseSfzRegion (audio/formats/SampleFiles.h), the one
// parser of the converted instruments, shared with the extractor's checks.

// Reads a mono 16-bit PCM WAV with the plain 44-byte header; only a regular file is read.
Core::Result<std::shared_ptr<const SfzSampleData>> LoadWavSample(const std::filesystem::path& wavPath);

// The whole instrument: .sfz, then its sample from the same folder (cached).
Core::Result<std::shared_ptr<const SfzInstrument>> LoadSfzInstrument(const std::filesystem::path& sfzPath);

}  // namespace OV::Audio
