#pragma once
// The sound driver's sequencer: sequence start and stop on the two players, the 240 Hz
// sound tick, the byte code of music and sound-effect channels, voice allocation and
// the per-tick voice update.

#include "audio/driver/DriverRecords.h"
#include "content/ModuleData.h"

#include <cstdint>

namespace OV::Audio {

// The module whose address space holds the driver's code and tables.
inline constexpr const char* kSoundDriverModule = "SLUS_077.13";

constexpr uint32_t kMaxOpcodesPerStep = 1024;
// The lookahead's answer for a channel that ends.
constexpr uint32_t kPeekEnd = 160;

void InitSoundDriver();
// The driver's records and tables back to their start-up form (part of ResetAudioState).
void ResetSoundDriverState();
// Loads a QUAV sequence into the current player. False (logged) when the header, its
// offset table or its tables do not fit the data.
bool StartSequence(ByteSpan sequence);
// As StartSequence, restoring the held secondary layer when it plays the same id.
bool StartSequenceWithResume(ByteSpan sequence, bool fade);
void StopSequence(SequencePlayerState& player, SequenceChannel* channels, uint16_t id);
int32_t SoundTickHandler();

void StepSequenceChannel(SequenceChannel& channel, uint32_t bit);
// The class of the next note event from the cursor: a note byte, 131, 132, 143 or 160.
uint32_t PeekNextEvent(SequenceChannel& channel);
// The voice pitch of semitone n on an instrument; detuneOut gets the detune of the
// raw detune byte, shifted the same way.
uint16_t NotePitch(uint32_t instrument, int32_t n, uint8_t detune, int32_t* detuneOut);

// The layer switch state's hold on the players' key-on and sounding masks (each tick)
// and its transition at a measure end of the main player.
void ApplyLayerSwitchMasks();
void SwitchLayersAtMeasureEnd();

void UpdateVoices();
// The volume a fading secondary layer plays at for one voice update: its 7-bit volume
// scaled by the fade value (both 7 bits at bit 16), ((volume >> 16) * fade >> 8) / 127 * 256.
int32_t FadedLayerVolume(int32_t volume, int32_t fade);
void KeyOffVoices();
void RefreshVoiceLevels(uint32_t held);

void PauseMusic();
void ResumeMusic();
void PauseSoundEffects();
void ResumeSoundEffects();
void StepSlowSlides();

// The channels of a player's records (main or secondary).
SequenceChannel* ChannelsOf(const SequencePlayerState* player);
// Binds an instrument's sample, loop and envelope words to a channel.
void BindInstrument(SequenceChannel& channel, uint32_t instrument);
// Music channel set-up at a sequence start; also used for sound-effect channels.
void InitSequenceChannel(SequenceChannel& channel, const uint8_t* cursor, ByteSpan data, bool fullGate);

// The driver's console addresses: every byte-code handler.
Content::ModuleDataSection SoundDriverModuleData();

}  // namespace OV::Audio

namespace OV::Audio {
void EndSequenceChannel(SequenceChannel& channel, uint32_t bit);
void StepChannelSlides(SequenceChannel& channel);
void PointChannelAtEnd(SequenceChannel& channel);
}  // namespace OV::Audio
