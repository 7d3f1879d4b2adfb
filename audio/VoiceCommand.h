#pragma once
// The records that cross from the game fiber to the render side: a voice's parameter
// block and the voice command that carries it (or a key event, noise clock, reverb
// settings, output mode or a sound tick's block marker).

#include "audio/Envelope.h"
#include "audio/Reverb.h"

#include <cstdint>
#include <filesystem>

namespace OV::Audio {

constexpr uint32_t kVoiceCount = 24;

// Everything the renderer needs of a voice except its instrument file.
struct VoiceParameters {
    float pitchRatio = 1.0f;  // 1.0 plays the instrument at its own pitch
    float leftVolume = 1.0f;
    float rightVolume = 1.0f;
    EnvelopeParams envelope{};
    uint8_t noise = 0;      // plays the noise generator instead of the instrument
    uint8_t fm = 0;         // pitch modulated by the previous voice's output
    uint8_t reverb = 0;     // feeds the reverb
    uint8_t mode1010 = 0;   // no instrument output, but the envelope runs and the voice stays active
    uint8_t suspended = 0;  // neither rendered nor advanced
};

// The driver's record of one voice, posted whole.
struct NativeVoiceParams {
    std::filesystem::path instrumentPath;  // the voice's .sfz file; empty for none
    VoiceParameters parameters{};
};

enum class VoiceCommandKind : uint32_t {
    SetParameters = 0,
    KeyOn = 1,
    KeyOff = 2,
    Silence = 3,
    NoiseClock = 4,
    ReverbControls = 5,
    OutputMono = 6,
    BlockMarker = 7,
};

// Called on the game fiber with a command's handle once its ring slot is reclaimed.
using VoiceHandleCallback = void (*)(void* handle);

struct VoiceCommand {
    VoiceCommandKind kind = VoiceCommandKind::SetParameters;
    uint64_t voice = 0;
    uint64_t generation = 0;  // stamped by the queue
    uint64_t serial = 0;      // key-on serial
    VoiceParameters parameters{};
    uint8_t newSynth = 0;  // key-on: the handle is the voice's new synthesizer (may be null)
    uint32_t noiseClock = 0;
    ReverbControls reverbControls{};
    uint8_t reverbReset = 0;
    uint8_t mono = 0;
    // Moved, not copied, through the ring.
    VoiceHandleCallback callback = nullptr;
    void* handle = nullptr;
};

}  // namespace OV::Audio
