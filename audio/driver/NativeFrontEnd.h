#pragma once
// The driver's side of the 24 voices: one parameter record per voice, updated by the
// sequencer and the streams and posted whole to the voice engine; the per-tick step
// that hands a sound tick's work to the output; and the bank install that fills the
// 256 instrument slots from a converted bank.json.

#include "audio/VoiceCommand.h"
#include "audio/driver/DriverRecords.h"
#include "audio/formats/WaveBank.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <string_view>

namespace OV::Audio {

extern std::array<NativeVoiceParams, kVoiceCount> g_NativeVoiceParams;
extern std::array<uint32_t, kVoiceCount> g_NativeVoiceInstrument;
extern std::array<std::filesystem::path, kInstrumentSlots> g_InstrumentSfzPaths;
extern std::map<uint32_t, DecodedWaveBank> g_NativeBankCache;
// 1 while a transfer runs, 0 when complete, -1 when it failed.
extern std::atomic<int32_t> g_SoundTransferStatus;
extern ReverbControls g_ReverbControls;
extern uint64_t g_NativeSampleCounter;

// The low 15 bits as a signed number (bit 14 is the sign).
constexpr int32_t Signed15(uint32_t x) { return static_cast<int32_t>((x & 0x3FFF) - (x & 0x4000)); }

void UpdateSequencerVoice(SequenceChannel& channel);
void KeyOnNativeVoices(uint32_t mask);
void KeyOffNativeVoices(uint32_t mask);
void SetNativeVoiceRelease(uint32_t voice, uint32_t releaseShift, uint32_t releaseMode);
// The attack and the sustain phase of a voice as the sound library's rate and mode
// give them (mode 1 and 5 rise linearly and exponentially, 3 and 7 fall); rate 127
// holds the phase where it is.
void SetNativeVoiceAttack(uint32_t voice, uint32_t rate, uint32_t mode);
void SetNativeVoiceSustain(uint32_t voice, uint32_t rate, uint32_t mode);
void SetNativeVoiceVolume(uint32_t voice, uint32_t left, uint32_t right, uint32_t scale);
void SetNativeVoicePitch(uint32_t voice, int32_t pitch);
void SetNativeNoiseVoices(uint32_t mask);
void SetNativeFmVoices(uint32_t mask);
void SetNativeReverbVoices(uint32_t mask);
void SetNativeVoiceReverb(uint32_t voice, int32_t on);
void SetNoiseClock(int32_t clock);
uint32_t GetNativeReverbPreset();
void SetReverbPreset(uint32_t preset);
void SetReverbDepth(int32_t left, int32_t right);
void SetReverbEnabled(uint32_t on);
int32_t GetNativeVoiceEnvelope(uint32_t voice);
int32_t GetNativeVoiceStatus(uint32_t voice);
int32_t StartStreamVoice(uint32_t voice, std::string_view assetPath, float pitch, uint32_t left, uint32_t right,
                         int32_t reverb);
void RenderNativeTick();
// The native output is open: the driver's output mode reaches a device.
bool IsNativeOutputOpen();

// What the front end hands the voice engine, for an observer in the audio seams (tests):
// a posted voice record, a key-on or a key-off.
enum class FrontEndPost : uint32_t { Voice = 0, KeyOn = 1, KeyOff = 2 };
using FrontEndObserver = void (*)(FrontEndPost kind, uint32_t voice, const NativeVoiceParams& params);
void ResetNativeFrontEnd();

// Fills instrument slots firstSlot.. from the bank's bank.json; bank is the 64-byte
// wave-bank header in memory. 0 on success, -1 on failure.
int32_t InstallNativeBank(const uint8_t* bank, uint32_t firstSlot, uint32_t baseAddress, uint32_t unused = 0);

// Sequence data check and reverb swap used when a sequence starts.
int32_t CheckQuavHeader(const uint8_t* data);
void SetReverbPresetIfChanged(uint32_t preset);

}  // namespace OV::Audio
