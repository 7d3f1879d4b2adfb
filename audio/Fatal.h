#pragma once
// Broken invariants of the audio engine: one error record on channel "audio", then abort.

#include <string_view>

namespace OV::Audio {

[[noreturn]] void FatalAudioError(std::string_view message);

}  // namespace OV::Audio
