#pragma once
// The sound driver's records: the QUAV sequence layout, the two sequence players, the
// channel record shared by music and sound effects, the status words, the update flags,
// the driver globals and the constant tables copied from the boot executable.
//
// Everything here is owned by the driver and touched on the game fiber only.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Audio {

// ---- QUAV sequence layout (little-endian, offsets from the start of the data) ------
namespace QuavSequence {
constexpr uint32_t kMagic = 0x56415551u;  // "QUAV"
constexpr uint32_t kId = 4;               // u16
constexpr uint32_t kReverbPreset = 8;     // u16
constexpr uint32_t kBankId = 20;          // u32
constexpr uint32_t kChannelMask = 32;     // u32
constexpr uint32_t kPriorityMask = 36;    // u32
constexpr uint32_t kFixedVoiceMask = 40;  // u32
constexpr uint32_t kKeySplitOffset = 48;  // i32, relative to this field; 0 = none
constexpr uint32_t kDrumOffset = 52;      // i32, relative to this field; 0 = none
constexpr uint32_t kLayerMaskA = 56;      // u32
constexpr uint32_t kLayerMaskB = 60;      // u32
constexpr uint32_t kChannelOffsets = 64;  // u16 per channel of the mask, self-relative
constexpr uint32_t kHeaderSize = 64;
}  // namespace QuavSequence

constexpr uint32_t kMusicChannels = 32;
constexpr uint32_t kSfxChannels = 12;
constexpr uint32_t kSfxFirstVoice = 12;
constexpr uint32_t kNoVoice = 24;
constexpr uint32_t kInstrumentSlots = 256;

// A byte-code buffer and its extent; every read of the driver stays inside it.
struct ByteSpan {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;

    bool Contains(const uint8_t* p, size_t bytes) const {
        return begin != nullptr && p >= begin && p <= end && static_cast<size_t>(end - p) >= bytes;
    }
};

// Player flag bits.
constexpr uint32_t kPlayerVoiceShortage = 0x1;
constexpr uint32_t kPlayerVoiceStolen = 0x2;
constexpr uint32_t kPlayerBankNotInB = 0x20;
constexpr uint32_t kPlayerBankInB = 0x40;
constexpr uint32_t kPlayerQueuedWaits = 0x10000;

struct SequencePlayerState {
    uint32_t flags;
    uint32_t active;      // channels still running byte code
    uint32_t priority;    // channels whose voices are not stolen
    uint32_t fixedVoice;  // channel i plays on voice i
    uint32_t keyOn;
    uint32_t sounding;
    uint32_t keyOff;
    uint32_t paused;           // active mask saved by a pause
    int32_t tempo;             // 16.16; the high half feeds the accumulator
    int32_t tempoStep;
    uint32_t accumulator;      // a step runs each time it passes 0xFFFF
    uint32_t layerMaskA;
    uint32_t layerMaskB;
    uint32_t sequenceSize;     // bytes of the loaded sequence
    const uint8_t* sequence;   // the loaded sequence data
    const uint8_t* keySplitTable;
    const uint8_t* drumTable;
    const uint8_t* driverTable;  // the player table reference an opcode selects
    uint32_t firstVoice;
    uint32_t noiseVoices;
    uint32_t reverbVoices;
    uint32_t fmVoices;
    int32_t reverbDepth;  // 16-bit signed depth at bit 12
    int32_t reverbDepthStep;
    int32_t volume;  // 7 bits at bit 16
    int32_t volumeStep;
    int32_t fadeValue;  // the secondary layer's fade (7 bits at bit 16)
    int32_t fadeStep;
    uint16_t volumeTicks;
    uint16_t reverbTicks;
    uint16_t tempoTicks;
    uint16_t id;
    uint16_t conditionValue;
    uint16_t noiseClock;
    uint16_t beatsPerMeasure;
    uint16_t beat;
    uint16_t ticksPerBeat;
    uint16_t tick;
    uint16_t measure;
    uint16_t markerWord;  // set by a byte-code opcode
    uint16_t fadeTicks;
    uint16_t savedVolumeTicks;  // the fade length a resumed layer slides over
    int32_t savedVolume;
    // Read and cleared by the game-side sound wrappers.
    uint16_t levelWord;     // the player's 16-bit level
    uint16_t stateWord;     // cleared when a battle session starts; a sequence start keeps it
    uint32_t counter;       // 32-bit counter
    uint16_t smallCounter;  // 16-bit counter
    uint16_t spare16;
    uint32_t spare32;
};
static_assert(sizeof(SequencePlayerState) == 176);
static_assert(offsetof(SequencePlayerState, flags) == 0);
static_assert(offsetof(SequencePlayerState, tempo) == 32);
static_assert(offsetof(SequencePlayerState, sequence) == 56);

// Channel flag bits.
constexpr uint32_t kChannelPitchLfo = 0x1;
constexpr uint32_t kChannelVolumeLfo = 0x2;
constexpr uint32_t kChannelPanLfo = 0x4;
constexpr uint32_t kChannelDrum = 0x8;
constexpr uint32_t kChannelNoteEnvelope = 0x20;
constexpr uint32_t kChannelFullGate = 0x40;
constexpr uint32_t kChannelKeySplit = 0x1000;
constexpr uint32_t kChannelPairSecond = 0x100;
constexpr uint32_t kChannelEndAtLoop = 0x2000;
constexpr uint32_t kChannelMarker = 0x80000;

// Channel update flags.
constexpr uint32_t kUpdateVolume = 0x03;
constexpr uint32_t kUpdatePitch = 0x10;
constexpr uint32_t kUpdateKeyOnNext = 0x40;
constexpr uint32_t kUpdateInstrument = 0x1FF80;
constexpr uint32_t kUpdateKeyOnPending = 0x4000;

struct SequenceChannel {
    const uint8_t* cursor;
    const uint8_t* repeatStart[4];
    const uint8_t* callReturn;
    const uint8_t* keySplitEntry;
    const int16_t* lfoWave[3];  // pitch, volume, pan
    ByteSpan data;              // the buffer the byte code runs in
    uint32_t voiceMask;
    uint32_t basePitch;
    int32_t pitchSlide;
    uint32_t flags;
    uint32_t sfxBankBit;
    uint32_t volumeScale;  // applied by the voice front end, 0 = none
    uint64_t source;
    int32_t sfxPitchOffset, sfxPitchStep;
    int32_t sfxVolume, sfxVolumeStep;
    int32_t pitchSlideStep;
    int32_t detune;
    int32_t stepCounter;
    int32_t noteVolume, noteVolumeStep;
    int32_t volume, volumeStep;  // 7 bits at bit 23
    uint16_t sfxFlag, duration, gate, instrument, sfxPan, sfxPanTicks, repeatDepthValue;
    uint16_t repeatCounter[4];
    uint16_t saved[4];
    uint16_t expression, expressionTicks, sfxPitchTicks, volumeTicks, noteVolumeTicks, sfxVolumeTicks;
    uint16_t pan, panTicks, portaTicks, octave, portaLength, autoPortaTicks, keyMode;
    // Pitch LFO.
    uint16_t plDelay, plDelayCounter, plPeriod, plPeriodCounter, plSelector, plDepth, plRawDepth, plDepthTicks,
        plDepthStep, plPosition;
    // Volume LFO.
    uint16_t vlDelay, vlDelayCounter, vlPeriod, vlPeriodCounter, vlSelector, vlDepth, vlDepthTicks, vlDepthStep,
        vlPosition;
    // Pan LFO.
    uint16_t pnPeriod, pnPeriodCounter, pnSelector, pnDepth, pnDepthTicks, pnDepthStep, pnPosition;
    uint16_t noiseNotes, fmNotes, repeatDepth, randomDepth, lastDuration, fixedDuration, expressionStep, sfxPanStep;
    uint16_t volume2, volume2Step, volume2Ticks, panStep;
    int16_t transpose, rawDetune, currentNote, portaRemainder, previousNote;
    int16_t pitchLfoOffset, volumeLfoOffset, panLfoOffset;
    uint32_t voice;  // 0..23, 24 = none
    uint32_t updateFlags;
    uint32_t sampleAddress, loopAddress;
    uint16_t outputPitch, envelope1, envelope2, envelopeOverride;
    int16_t outputLeft, outputRight;
};
// The channel record with 8-byte references and the buffer extent every channel carries.
static_assert(sizeof(SequenceChannel) == 352);
static_assert(offsetof(SequenceChannel, cursor) == 0);

// The sound-effect flag of an effect channel: bit 0 marks the channel as an effect's,
// bit 1 holds it (it keeps playing through an effect pause, at its own volume and centre
// pan, and the commands for every effect pass it by). Effects start unheld; no command
// or opcode of the driver is known to set the hold.
constexpr uint16_t kSfxChannelFlag = 0x1;
constexpr uint16_t kSfxHeld = 0x2;
inline bool IsHeldSfx(const SequenceChannel& c) { return (c.sfxFlag & kSfxHeld) != 0; }

struct SoundDriverStatus {
    uint32_t word0;  // bit 0 upload may run; 0x100..0x4000 layer switch state
    uint32_t word1;  // 1 stereo, 2 mono; bit 4 transpose table; bit 8 secondary fading
};
static_assert(sizeof(SoundDriverStatus) == 8);

constexpr uint32_t kDriverUpdateNoiseClock = 0x10;
constexpr uint32_t kDriverUpdateReverbDepth = 0x80;
constexpr uint32_t kDriverUpdateVoiceModes = 0x100;

// Pause flag bits.
constexpr uint32_t kPauseMusic = 0x1;
constexpr uint32_t kPauseSfx = 0x2;
constexpr uint32_t kFastForward = 0x4;

// Constant tables copied from the boot executable's data.
struct SequenceConstantTables {
    uint8_t opcodeLength[152];
    uint8_t extendedOpcodeLength[56];
    uint16_t duration[12];  // 11 used
    uint32_t pitch[88];     // 12 used per octave
    int8_t random[256];
    int16_t panLaw[256];
    uint8_t endByteCode[4];
};

struct SequenceChannel;
using SequenceOpcodeHandler = void (*)(SequenceChannel& channel, uint32_t bit);

// The driver's state beside the players, in one record so a reset is one assignment.
struct SoundDriverGlobals {
    SequencePlayerState mainPlayer;
    SequencePlayerState secondaryPlayer;
    SequencePlayerState* current;  // the player the handlers work on
    SequencePlayerState* secondary;  // null when no secondary layer is held
    SequenceChannel mainChannels[kMusicChannels];
    SequenceChannel secondaryChannels[kMusicChannels];
    SequenceChannel sfxChannels[kSfxChannels];
    SoundDriverStatus status;
    uint32_t updateFlags;
    uint32_t sfxActive, sfxPaused, sfxPendingKeyOn, sfxPendingKeyOff;
    uint32_t reservedVoices;  // voices held by streams
    uint32_t streamReverbVoices;  // stream voices that feed the reverb
    uint32_t musicHeldVoices;
    ByteSpan pendingSequence;
    uint32_t skipCount;
    uint32_t sfxTempo, sfxAccumulator;
    uint16_t sfxNoiseClock;
    int32_t tempoScale, tempoScaleStep;
    int32_t pitchScale, pitchScaleStep;
    uint16_t tempoScaleTicks, pitchScaleTicks, cdVolumeTicks, randomIndex;
    int32_t cdVolume, cdVolumeStep;
    uint32_t muteMask;
    uint32_t pauseFlags;
    uint32_t tickCount;
    int32_t tickDurations[4];
    int32_t tickDurationSum;
    uint16_t levelB, levelC;  // the two driver levels the game-side level query compares
};

extern SoundDriverGlobals g_SoundDriver;
extern SequenceConstantTables g_SequenceTables;
extern SequenceOpcodeHandler g_SequenceOpcodeTable[96];
extern SequenceOpcodeHandler g_SequenceExtendedOpcodeTable[32];
extern const int16_t* g_LfoWaveformTable[256];
// The 304-byte driver table a byte-code opcode points a player at (transpose entries).
extern uint8_t g_SoundDriverTable[304];

// The 16-byte instrument entry the sequencer reads when it starts a note.
struct NativeInstrument {
    uint32_t sampleAddress;
    uint32_t loopAddress;
    int16_t fineTune;
    int16_t rootNote;
    uint16_t envelopeLower;
    uint16_t envelopeUpper;
};
static_assert(sizeof(NativeInstrument) == 16);
extern std::array<NativeInstrument, kInstrumentSlots> g_NativeInstrumentTable;

// One voice's usage level: 0 free, 0x7FFF not to be taken, else its envelope level.
extern int16_t g_VoiceUsage[24];

}  // namespace OV::Audio
