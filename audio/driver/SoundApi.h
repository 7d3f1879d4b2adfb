#pragma once
// The game side of the sound driver: one small wrapper per command, which stores its
// argument words in g_SoundCommandArgs and issues the command; the 240 Hz sound tick
// on root counter 2; sound-memory transfers with their status word; the voice
// register shadow and its attribute setters; and a few status queries.
//
// Sequence and sound-data arguments are spans; the wrappers pass their address in a0
// (the caller keeps the span alive while the call runs).

#include "audio/VoiceCommand.h"
#include "audio/driver/DriverRecords.h"

#include <cstdint>

namespace OV::Audio {

int32_t StartSequenceCommand(const ByteSpan& seq);
int32_t StopSequenceCommand(uint32_t id);
int32_t StartSequenceAtMeasure(const ByteSpan& seq, int32_t measure);
int32_t QueueSequence(const ByteSpan& seq);
// The second sequence travels beside the arguments; returns a0 + (a1 << 16) as they
// stand after the command.
int32_t StartSequencePair(const ByteSpan& seq, const ByteSpan& second);
int32_t ToggleSequenceLayer();
int32_t StartSequenceOverLayer(const ByteSpan& seq, int32_t volume);
int32_t StartSequenceFaded(const ByteSpan& seq, int32_t ticks, int32_t volume);
// The system id's entry is checked first: -1 (nothing sent) for an absent id.
int32_t PlaySystemSfxCommand(uint32_t id, uint32_t mask, uint32_t pan, uint32_t volume);
int32_t StopSfxCommand(uint64_t source, uint32_t mask);
// -1 (nothing sent) unless the data starts with "QUAV".
int32_t PlaySfxDataCommand(const ByteSpan& data, uint32_t mask, uint32_t pan, uint32_t volume);
// -1 (nothing sent) for an absent id, as command 32.
int32_t PlaySystemSfxDefault(uint32_t id);
int32_t SendSoundCommand64();
int32_t SetMonoSound(int32_t mono);
int32_t SoundCommand144(int32_t value);
int32_t SetSoundConditionValue(int32_t value);
int32_t SendSoundCommand146(uint8_t value);
int32_t SelectSoundCommand152(int32_t n);
int32_t SelectSoundCommand153(int32_t n);
int32_t SetSfxVolume(uint64_t source, uint32_t mask, int32_t volume);
int32_t SlideSfxVolume(uint64_t source, uint32_t mask, int32_t ticks, int32_t volume);
int32_t SetSfxPan(uint64_t source, uint32_t mask, int32_t pan);
int32_t SlideSfxPan(uint64_t source, uint32_t mask, int32_t ticks, int32_t pan);
int32_t SetSfxPitch(uint64_t source, uint32_t mask, int32_t offset);
int32_t SlideSfxPitch(uint64_t source, uint32_t mask, int32_t ticks, int32_t offset);
int32_t SetAllSfxVolume(int32_t volume);
int32_t SlideAllSfxVolume(int32_t ticks, int32_t volume);
int32_t SetAllSfxPan(int32_t pan);
int32_t SlideAllSfxPan(int32_t ticks, int32_t pan);
int32_t SetAllSfxPitch(int32_t offset);
int32_t SlideAllSfxPitch(int32_t ticks, int32_t offset);
int32_t SetMusicVolume(int32_t id, int32_t volume);
int32_t SlideMusicVolume(int32_t id, int32_t ticks, int32_t volume);
int32_t SetAndSlideMusicVolume(int32_t id, int32_t ticks, int32_t from, int32_t to);
int32_t SetCdVolume(int32_t volume);
int32_t SlideCdVolume(int32_t ticks, int32_t volume);
int32_t SetAndSlideCdVolume(int32_t ticks, int32_t from, int32_t to);
int32_t SetTempoScale(int32_t v);
int32_t SlideTempoScale(int32_t ticks, int32_t v);
int32_t SetAndSlideTempoScale(int32_t ticks, int32_t from, int32_t to);
int32_t SetPitchScale(int32_t v);
int32_t SlidePitchScale(int32_t ticks, int32_t v);
int32_t SetAndSlidePitchScale(int32_t ticks, int32_t from, int32_t to);
int32_t SetTempoAndPitchScale(int32_t v);
int32_t SlideTempoAndPitchScale(int32_t ticks, int32_t v);
int32_t SetAndSlideTempoAndPitchScale(int32_t ticks, int32_t from, int32_t to);
// Non-zero (nothing sent) unless the data starts with "QUAV".
int32_t SoundDataCommand224(const ByteSpan& data, int32_t byte, int32_t value);
int32_t SoundDataCommand226();
int32_t SoundDataCommand228(int32_t v);
int32_t SoundDataCommand229(int32_t a, int32_t v);
int32_t SoundDataCommand230(int32_t v);
int32_t SoundStopAllMusic();
int32_t SoundStopAllEffects();

int32_t SetDriverStatusBit4(int32_t flag);
uint32_t GetSfxChannelSources(uint64_t out[12]);
uint32_t GetSoundStatus();
uint32_t GetResidentInstrumentBanks();
int32_t GetSoundLevelMax(uint32_t flags);
uint32_t GetSequencePlayerCounters();
// Battle start: the secondary layer's state word back to 0.
int32_t ClearSecondaryPlayerWord();

// The sound tick: the driver starts, root counter 2 runs at 17,640 counts per tick and
// its event calls the tick. Starting again closes the event still open first.
int32_t StartSoundTick();
void StartSoundTickTimer();
int32_t StopSoundTick();
void StopSoundTickTimer();

// Sound-memory transfers (synchronous; the status word is 1 only inside a copy).
using SoundTransferCallback = void (*)();
SoundTransferCallback EndSoundTransfer();
void BeginSoundTransfer();
uint32_t WriteSoundMemory(const uint8_t* source, uint32_t length);
uint32_t ReadSoundMemory(uint8_t* destination, uint32_t length);
int32_t WaitSoundTransfer();

// The console library's voice registers as last written: left, right, pitch, start / 8,
// envelope 1, envelope 2, envelope level, repeat / 8.
struct VoiceRegisterShadow {
    uint16_t words[kVoiceCount][8];
};
static_assert(sizeof(VoiceRegisterShadow) == 384);
extern VoiceRegisterShadow g_VoiceRegisterShadow;
VoiceRegisterShadow& GetVoiceRegisterShadow();

// A voice's attributes as the driver hands them over, with the mask of what changed.
struct VoiceAttributes {
    uint32_t changeMask;
    uint16_t left, right, pitch, envelope1, envelope2, spare;
    uint32_t startAddress, repeatAddress;
    uint32_t scale;
};

void SetVoiceStartAddress(uint32_t v, uint32_t address);
void SetVoiceRepeatAddress(uint32_t v, uint32_t address);
void SetVoiceEnvelope1(uint32_t v, uint16_t value);
void SetVoiceEnvelope2(uint32_t v, uint16_t value);
void SetVoiceAttack(uint32_t v, uint32_t rate, uint32_t mode);
void SetVoiceDecay(uint32_t v, uint32_t rate);
void SetVoiceSustainLevel(uint32_t v, uint32_t level);
void SetVoiceSustain(uint32_t v, uint32_t rate, uint32_t mode);
void SetVoiceAttributes(uint32_t v, VoiceAttributes& attributes, uint32_t scale);
void ApplyVoiceAttributes(uint32_t v, VoiceAttributes& attributes);

void ResetSoundApiState();

}  // namespace OV::Audio
