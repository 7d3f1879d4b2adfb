// The sound driver's players, sound tick and voice allocation.

#include "audio/driver/Sequencer.h"

#include "audio/driver/SoundCommands.h"

#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/SoundMemory.h"
#include "audio/driver/RoomStream.h"
#include "core/Log.h"
#include "core/console/ConsoleTiming.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace OV::Audio {

using Core::LogFormat;
using Core::LogLevel;

// Plays up to two layered sequences and a set of sound effects on one shared pool of voices, with
// almost all state held in g_SoundDriver. SoundTickHandler drives it: pending key-offs go out
// first, then UpdateVoices sends the notes and changes left by earlier steps, and only then do the
// players, the layer fade, the effects and the slides move on. What a step changes therefore
// reaches the voices on a later tick. Channels hold voices by number, and g_VoiceUsage decides
// which voice a new note may take. Commands such as start, stop, pause and resume mostly edit
// masks and flags that the next ticks act on.
SoundDriverGlobals g_SoundDriver{};
SequenceConstantTables g_SequenceTables{};
// One entry per voice: 0 means free, a value in between is the envelope level when last read, and
// 0x7FFF marks a voice that must not be taken. RefreshVoiceLevels fills it and AssignVoices marks
// each voice it hands out.
int16_t g_VoiceUsage[24]{};

namespace {

// SoundTickHandler adds this to a counter difference that is zero or negative, so it serves as the
// length of one counter round.
constexpr uint32_t kTickCounts = 17640;

// Reads byte by byte, so the address needs no alignment. The top byte is widened to unsigned
// first, because shifting it as an int could reach the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A channel without a voice gives 0 here, so masks can be built from channels without testing each
// one first.
uint32_t VoiceBit(uint32_t voice) { return voice < kNoVoice ? 1u << voice : 0u; }

// Voices that music may not touch. Paused effects count too, so their voices are still theirs when
// they resume.
uint32_t BusyVoices() {
    return g_SoundDriver.sfxActive | g_SoundDriver.sfxPaused | g_SoundDriver.reservedVoices;
}

// The voices a player's channels in mask hold.
uint32_t VoicesOf(const SequenceChannel* channels, uint32_t mask) {
    uint32_t voices = 0;
    for (uint32_t m = mask; m != 0; m &= m - 1) voices |= VoiceBit(channels[std::countr_zero(m)].voice);
    return voices;
}

// A sequence's header, offset table and tables inside its data.
bool ValidateSequence(ByteSpan s, const char** cause) {
    const size_t size = static_cast<size_t>(s.end - s.begin);
    // Size and magic come first because the later checks read header fields that exist only once
    // these have passed.
    if (s.begin == nullptr || size < QuavSequence::kHeaderSize) return *cause = "shorter than its header", false;
    if (U32(s.begin) != QuavSequence::kMagic) return *cause = "no QUAV magic", false;
    const uint32_t mask = U32(s.begin + QuavSequence::kChannelMask);
    const size_t entries = static_cast<size_t>(std::popcount(mask));
    // The table has one two-byte entry per set mask bit, not one per channel. A mask of 0x15 has
    // three bits set and needs six bytes of table.
    if (size < QuavSequence::kChannelOffsets + 2 * entries) return *cause = "channel offset table outside the data", false;
    for (size_t j = 0; j < entries; ++j) {
        const size_t position = QuavSequence::kChannelOffsets + 2 * j;
        // An offset counts from its own table entry, not from the start of the sequence.
        if (position + U16(s.begin + position) >= size) return *cause = "channel offset outside the data", false;
    }
    for (uint32_t field : {QuavSequence::kKeySplitOffset, QuavSequence::kDrumOffset}) {
        // These offsets are signed and count from the field that holds them, so a table may lie
        // before its field. Zero means the sequence has no such table.
        const int64_t offset = static_cast<int32_t>(U32(s.begin + field));
        if (offset != 0 && (field + offset < 0 || field + offset >= static_cast<int64_t>(size)))
            return *cause = "key-split or drum table outside the data", false;
    }
    return true;
}

// Does no range check of its own; ValidateSequence must have accepted the data first.
const uint8_t* TableAt(ByteSpan s, uint32_t field) {
    const int32_t offset = static_cast<int32_t>(U32(s.begin + field));
    return offset == 0 ? nullptr : s.begin + field + offset;
}

void ReleasePlayerVoices(SequenceChannel* channels) {
    for (uint32_t i = 0; i < kMusicChannels; ++i)
        if (channels[i].voice < kNoVoice) SetNativeVoiceRelease(channels[i].voice, 5, 3);
}

}  // namespace

// Chooses by address, not by content. Code that swaps the two player records must swap the two
// channel arrays as well, or each player would drive the other's channels.
SequenceChannel* ChannelsOf(const SequencePlayerState* player) {
    return player == &g_SoundDriver.secondaryPlayer ? g_SoundDriver.secondaryChannels : g_SoundDriver.mainChannels;
}

// Sets the playing state to its defaults but leaves the opcode, waveform and instrument tables
// alone; ResetSoundDriverState is the one that clears those too.
void InitSoundDriver() {
    ResetNativeFrontEnd();
    SoundDriverGlobals& d = g_SoundDriver;
    d = SoundDriverGlobals{};
    // StartSequence writes through this pointer, so it must be set again after the globals are
    // wiped.
    d.current = &d.mainPlayer;
    d.status.word1 = 1;
    d.mainPlayer.volume = 0x7F0000;
    // UpdateVoices shifts this right by 12 before sending it, so the depth starts at 0x3FFF.
    d.mainPlayer.reverbDepth = 0x3FFF000;
    d.cdVolume = 0x7FFF0000;
    d.sfxTempo = 0x66A8;
    // With this start and the tempo above, the sums are 26281, 52561 and 78841. The third passes
    // 0xFFFF, so effects first step on the third tick with an active effect and then on about two
    // ticks in five.
    d.sfxAccumulator = 1;
    d.updateFlags = kDriverUpdateReverbDepth;
    for (SequenceChannel* channels : {d.mainChannels, d.secondaryChannels}) {
        for (uint32_t i = 0; i < kMusicChannels; ++i) {
            channels[i].voice = kNoVoice;
            // The next decrement brings this to zero, so the channel reads its data on its first
            // step.
            channels[i].duration = 1;
            PointChannelAtEnd(channels[i]);
        }
    }
    for (uint32_t k = 0; k < kSfxChannels; ++k) {
        d.sfxChannels[k].voice = kSfxFirstVoice + k;
        d.sfxChannels[k].sfxFlag = 1;
        d.sfxChannels[k].sfxVolume = 0x7F00;
        PointChannelAtEnd(d.sfxChannels[k]);
    }
    std::fill(std::begin(g_VoiceUsage), std::end(g_VoiceUsage), int16_t{0});
    SetReverbPresetIfChanged(4);
    SetReverbEnabled(1);
}

// Returns the whole driver to its empty state, tables, instrument paths and bank cache included.
// After this the opcode tables are null and have to be filled again before a sequence is stepped.
void ResetSoundDriverState() {
    g_SoundDriver = SoundDriverGlobals{};
    g_SoundDriver.current = &g_SoundDriver.mainPlayer;
    g_SequenceTables = SequenceConstantTables{};
    std::fill(std::begin(g_SequenceOpcodeTable), std::end(g_SequenceOpcodeTable), nullptr);
    std::fill(std::begin(g_SequenceExtendedOpcodeTable), std::end(g_SequenceExtendedOpcodeTable), nullptr);
    std::fill(std::begin(g_LfoWaveformTable), std::end(g_LfoWaveformTable), nullptr);
    std::fill(std::begin(g_VoiceUsage), std::end(g_VoiceUsage), int16_t{0});
    g_NativeInstrumentTable = {};
    for (auto& path : g_InstrumentSfzPaths) path.clear();
    g_NativeBankCache.clear();
    for (auto& params : g_NativeVoiceParams) params = NativeVoiceParams{};
    g_ReverbControls = ReverbControls{};
    g_NativeVoiceInstrument.fill(0);
    g_NativeSampleCounter = 0;
    std::fill(std::begin(g_SoundDriverTable), std::end(g_SoundDriverTable), uint8_t{0});
    g_SoundTransferStatus.store(0, std::memory_order_release);
}

// Loads a sequence into the player d.current points at. Nothing is changed until the data has
// passed validation, so a refused sequence leaves the current music playing. The bytes are not
// copied: the player and its channels keep pointers into them, so they must outlive the playback.
bool StartSequence(ByteSpan s) {
    const char* cause = nullptr;
    if (!ValidateSequence(s, &cause)) {
        LogFormat(LogLevel::Error, "audio", "sequence refused: {}", cause);
        return false;
    }
    SoundDriverGlobals& d = g_SoundDriver;
    SequencePlayerState& p = *d.current;
    SequenceChannel* channels = ChannelsOf(&p);
    p.sequence = s.begin;
    p.sequenceSize = static_cast<uint32_t>(s.end - s.begin);
    const uint32_t mask = U32(s.begin + QuavSequence::kChannelMask);

    // Voices of a held second layer must go on sounding while the other player starts over.
    uint32_t keep = 0;
    if (d.secondary != nullptr && d.secondary != &p) {
        const SequenceChannel* held = ChannelsOf(d.secondary);
        keep = VoicesOf(held, d.secondary->active);
    }
    // KeyOffVoices does not filter this mask against busy voices, so effect and stream voices have
    // to be left out here.
    d.sfxPendingKeyOff |= 0xFFFFFFu & ~keep & ~BusyVoices();

    p.keyOff = 0;
    // While music is paused the new channels are parked in the paused mask, and ResumeMusic makes
    // them active later.
    if (d.pauseFlags & kPauseMusic) {
        p.active = 0;
        p.paused |= mask;
    } else {
        p.paused = 0;
        p.active |= mask;
    }
    p.priority = U32(s.begin + QuavSequence::kPriorityMask);
    p.fixedVoice = U32(s.begin + QuavSequence::kFixedVoiceMask);
    p.flags &= ~(kPlayerVoiceShortage | kPlayerBankNotInB | kPlayerBankInB);
    // An empty slot B (id 0) holds no bank, so a sequence never plays from it.
    p.flags |= g_BankUpload.slotBBank != 0 && U32(s.begin + QuavSequence::kBankId) == g_BankUpload.slotBBank ? kPlayerBankInB : kPlayerBankNotInB;
    p.keySplitTable = TableAt(s, QuavSequence::kKeySplitOffset);
    p.drumTable = TableAt(s, QuavSequence::kDrumOffset);
    p.firstVoice = 0;
    p.layerMaskA = U32(s.begin + QuavSequence::kLayerMaskA);
    p.layerMaskB = U32(s.begin + QuavSequence::kLayerMaskB);
    p.id = U16(s.begin + QuavSequence::kId);

    // Entries are packed: with mask 0x5, channel 0 uses the first entry and channel 2 the second.
    // The pointer therefore moves on only for channels in the mask.
    const uint8_t* entry = s.begin + QuavSequence::kChannelOffsets;
    for (uint32_t i = 0; i < kMusicChannels; ++i) {
        SequenceChannel& c = channels[i];
        if (mask & (1u << i)) {
            InitSequenceChannel(c, entry + U16(entry), s, !(p.fixedVoice & (1u << i)));
            entry += 2;
        } else {
            // A channel the new sequence does not use may still be active from the last one. It
            // gets a short count and an end position, so it finishes by itself within a few steps.
            c.duration = 3;
            c.gate = 1;
            PointChannelAtEnd(c);
            c.updateFlags |= 0x4400;
            // Replaces only the low five bits with 5 and keeps the rest of the envelope word.
            c.envelope2 = static_cast<uint16_t>((c.envelope2 & ~31u) | 5);
        }
        c.voice = kNoVoice;
    }
    // The high half, 0xFFFF, is what gets added per tick. With the accumulator at 1 and no tempo
    // scaling, the first addition gives 0x10000, so the sequence takes its first step at once.
    p.tempo = static_cast<int32_t>(0xFFFF0000u);
    p.accumulator = 1;
    p.volumeTicks = p.reverbTicks = 0;
    p.keyOn = p.sounding = 0;
    p.noiseVoices = p.reverbVoices = p.fmVoices = 0;
    p.conditionValue = 0;
    p.beat = p.tick = p.beatsPerMeasure = p.ticksPerBeat = 0;
    // The noise, reverb and FM masks were just cleared, and the voices learn of it only when this
    // flag is set.
    d.updateFlags |= kDriverUpdateVoiceModes;
    return true;
}

// Continues the held second layer when its id matches the given sequence, and otherwise starts the
// sequence from the beginning. Invalid data also takes the StartSequence path, which logs the
// cause and returns false.
bool StartSequenceWithResume(ByteSpan s, bool fade) {
    SoundDriverGlobals& d = g_SoundDriver;
    const char* cause = nullptr;
    if (d.secondary == nullptr || !ValidateSequence(s, &cause) || d.secondary->id != U16(s.begin + QuavSequence::kId))
        return StartSequence(s);
    // The held layer comes back: the records change places and its references move
    // onto the new data.
    std::swap(d.mainPlayer, d.secondaryPlayer);
    std::swap(d.mainChannels, d.secondaryChannels);
    SequencePlayerState& p = d.mainPlayer;
    const uint8_t* oldBase = p.sequence;
    const size_t oldSize = p.sequenceSize;
    // Moves a pointer from the old copy of the data to the same distance in the new one: old base
    // plus 0x120 becomes new base plus 0x120. A pointer outside the old data, or past the end of a
    // shorter new copy, becomes null.
    auto rebase = [&](const uint8_t* ref) -> const uint8_t* {
        if (ref == nullptr || ref < oldBase || static_cast<size_t>(ref - oldBase) >= oldSize) return nullptr;
        const size_t at = static_cast<size_t>(ref - oldBase);
        return at < static_cast<size_t>(s.end - s.begin) ? s.begin + at : nullptr;
    };
    p.sequence = s.begin;
    p.sequenceSize = static_cast<uint32_t>(s.end - s.begin);
    p.keySplitTable = rebase(p.keySplitTable);
    p.drumTable = rebase(p.drumTable);
    for (uint32_t i = 0; i < kMusicChannels; ++i) {
        SequenceChannel& c = d.mainChannels[i];
        if (!(p.active & (1u << i))) {
            PointChannelAtEnd(c);
            continue;
        }
        const uint8_t* cursor = rebase(c.cursor);
        // Without a valid read position the channel cannot go on, so it is dropped from the active
        // mask while the others continue.
        if (cursor == nullptr) {
            PointChannelAtEnd(c);
            p.active &= ~(1u << i);
            continue;
        }
        c.data = s;
        c.cursor = cursor;
        for (auto& r : c.repeatStart) r = rebase(r);
        c.callReturn = rebase(c.callReturn);
        c.keySplitEntry = rebase(c.keySplitEntry);
        c.duration = static_cast<uint16_t>(c.duration + 2);
        c.gate = static_cast<uint16_t>(c.gate + 2);
        c.updateFlags |= 0x1FF93;
    }
    d.secondary = nullptr;
    if (fade) {
        // A saved volume or length of 0 counts as not set, and the current volume or 48 steps take
        // its place. StepSlowSlides applies one step every fourth tick, so 48 steps last 192
        // ticks.
        const int32_t target = p.savedVolume != 0 ? p.savedVolume : p.volume;
        const uint32_t ticks = p.savedVolumeTicks != 0 ? p.savedVolumeTicks : 48;
        p.volumeStep = static_cast<int32_t>((int64_t{target} - p.volume) / ticks);
        p.volumeTicks = static_cast<uint16_t>(ticks);
    }
    return true;
}

// An id of 0 stops whatever the player holds; any other id must match. The active mask stays as it
// is here, since the channels are pointed at their end and run out on their own.
void StopSequence(SequencePlayerState& p, SequenceChannel* channels, uint16_t id) {
    if (p.active == 0 && p.paused == 0) return;
    if (id != 0 && id != p.id) return;
    p.keyOff = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < kMusicChannels; ++i) {
        channels[i].duration = 3;
        channels[i].gate = 1;
        PointChannelAtEnd(channels[i]);
    }
    p.id = 0;
    p.keyOn = p.sounding = 0;
    ReleasePlayerVoices(channels);
}

// ---- voices -------------------------------------------------------------------------

namespace {

// Scales by bits 16 to 23 of scale. Byte 0 leaves the value alone, 1 to 0x7F raises it and 0x80 to
// 0xFF lowers it. For 1000, byte 0x40 gives 1000 + 500 = 1500, and byte 0x80 gives 1000 * 128 /
// 256 = 500.
int32_t ScaleByByte(int64_t value, int32_t scale) {
    const int8_t s = static_cast<int8_t>((scale >> 16) & 0xFF);
    if (s == 0) return static_cast<int32_t>(value);
    if (s < 0) return static_cast<int32_t>((value * static_cast<uint8_t>(s)) >> 8);
    return static_cast<int32_t>(value + ((value * s) >> 7));
}

// Recomputes only the outputs whose update flag is set and does not clear the flags, so callers
// must set them beforehand. A null player means a sound effect, which uses its own volume, pan and
// pitch offsets instead of the player's volume.
void ComputeOutput(SequenceChannel& c, const SequencePlayerState* player, uint32_t bit) {
    if (c.updateFlags & kUpdateVolume) {
        const int64_t base = (c.flags & kChannelNoteEnvelope) ? (c.noteVolume >> 16) : (c.volume >> 16);
        // The high byte of expression works as a fraction of 128: base 100 with expression 0x4000
        // gives 100 * 64 / 128 = 50, before the LFO offset is added.
        int64_t v = ((base * (c.expression >> 8)) >> 7) + c.volumeLfoOffset;
        bool held = false;
        if (player != nullptr) v = (v * ((player->volume >> 16) & 0x7F)) >> 7;
        else if (!(held = IsHeldSfx(c))) v = (v * ((c.sfxVolume >> 8) & 0x7F)) >> 7;
        // Pan wraps within 0 to 255, so an LFO swing past one edge comes back in at the other.
        uint32_t index = static_cast<uint32_t>(((c.pan + (player ? 0 : c.sfxPan)) >> 8) + c.panLfoOffset) & 0xFF;
        if (player == nullptr) index = held ? 128 : index ^ 0x80;
        int64_t left, right;
        // With this status bit set both sides use the middle entry of the pan table, so panning
        // has no effect.
        if (g_SoundDriver.status.word1 & 2) {
            left = right = (v * g_SequenceTables.panLaw[128]) >> 15;
        } else {
            left = (v * g_SequenceTables.panLaw[index]) >> 15;
            right = (v * g_SequenceTables.panLaw[index ^ 0xFF]) >> 15;
        }
        if (player != nullptr && (g_SoundDriver.muteMask & bit)) left = 0;
        c.outputLeft = static_cast<int16_t>(std::clamp<int64_t>(left, -32768, 32767));
        c.outputRight = static_cast<int16_t>(std::clamp<int64_t>(right, -32768, 32767));
    }
    if (c.updateFlags & kUpdatePitch) {
        int64_t p = int64_t{c.basePitch} + c.pitchLfoOffset + (c.pitchSlide >> 16);
        if (player == nullptr) p += c.sfxPitchOffset >> 8;
        // Detune is added after scaling, so the global pitch scale does not change its size.
        p = ScaleByByte(p, g_SoundDriver.pitchScale) + c.detune;
        c.outputPitch = static_cast<uint16_t>(p & 0x3FFF);
    }
}

// Takes the voice away from any music channel of either layer, so its former owner can no longer
// change it.
void ReleaseVoiceFromChannels(uint32_t voice) {
    for (SequenceChannel* channels : {g_SoundDriver.mainChannels, g_SoundDriver.secondaryChannels})
        for (uint32_t i = 0; i < kMusicChannels; ++i)
            if (channels[i].voice == voice) channels[i].voice = kNoVoice;
}

// Gives each channel in mask a voice, computes its output, sends it and adds the voice to out.
// Priority channels search from voice 0, the others from the player's firstVoice.
void AssignVoices(SequencePlayerState& p, SequenceChannel* channels, uint32_t mask, bool priority, uint32_t busy,
                  uint32_t& out) {
    for (uint32_t m = mask; m != 0; m &= m - 1) {
        const uint32_t i = static_cast<uint32_t>(std::countr_zero(m));
        SequenceChannel& c = channels[i];
        const uint32_t bit = 1u << i;
        c.updateFlags |= kUpdateVolume | kUpdatePitch;
        ComputeOutput(c, &p, bit);
        // A fixed channel uses the voice with its own number without any search. UpdateVoices has
        // already removed fixed channels whose voice is busy or does not exist.
        if (p.fixedVoice & bit) {
            c.voice = i < kNoVoice ? i : kNoVoice;
        } else {
            const uint32_t from = priority ? 0 : std::min<uint32_t>(p.firstVoice, 23);
            uint32_t chosen = kNoVoice;
            for (uint32_t v = from; v < kNoVoice; ++v) {
                if (!(busy & (1u << v)) && g_VoiceUsage[v] == 0) {
                    chosen = v;
                    break;
                }
            }
            // With no free voice left, the one with the lowest envelope level is taken, as cutting
            // it is heard least.
            if (chosen == kNoVoice) {
                p.flags |= kPlayerVoiceStolen;
                // The comparison is strict, so a voice marked 0x7FFF is never chosen. If all the
                // candidates are marked or busy, the note gets no voice.
                int32_t lowest = 0x7FFF;
                for (uint32_t v = from; v < kNoVoice; ++v) {
                    if (busy & (1u << v)) continue;
                    if (g_VoiceUsage[v] < lowest) {
                        lowest = g_VoiceUsage[v];
                        chosen = v;
                    }
                }
                if (chosen != kNoVoice) ReleaseVoiceFromChannels(chosen);
            }
            c.voice = chosen;
            if (chosen == kNoVoice) p.flags |= kPlayerVoiceShortage;
        }
        if (c.voice < kNoVoice) {
            // Marked at once so that the next channel in the same pass cannot pick the voice
            // again.
            g_VoiceUsage[c.voice] = 0x7FFF;
            out |= 1u << c.voice;
            UpdateSequencerVoice(c);
        }
    }
}

}  // namespace

// Rebuilds g_VoiceUsage before notes are assigned. Voices in held, and fixed voices of active
// channels, are marked as not to be taken without reading their envelope.
void RefreshVoiceLevels(uint32_t held) {
    SoundDriverGlobals& d = g_SoundDriver;
    const SequencePlayerState* players[2] = {&d.mainPlayer, d.secondary};
    for (const SequencePlayerState* p : players)
        if (p != nullptr) held |= VoicesOf(ChannelsOf(p), p->fixedVoice & p->active);
    for (uint32_t v = 0; v < kNoVoice; ++v) {
        if (held & (1u << v)) {
            g_VoiceUsage[v] = 0x7FFF;
            continue;
        }
        const int32_t level = GetNativeVoiceEnvelope(v);
        g_VoiceUsage[v] = static_cast<int16_t>(std::clamp(level, 0, 0x7FFF));
        for (SequencePlayerState* p : {&d.mainPlayer, d.secondary}) {
            if (p == nullptr) continue;
            SequenceChannel* channels = ChannelsOf(p);
            for (uint32_t i = 0; i < kMusicChannels; ++i) {
                if (channels[i].voice != v) continue;
                // An envelope at zero means the note has died away. The channel lets go of the
                // voice here, which is what makes it free for AssignVoices.
                if (level == 0) {
                    channels[i].voice = kNoVoice;
                    p->sounding &= ~(1u << i);
                } else if (p->priority & (1u << i)) {
                    g_VoiceUsage[v] = 0x7FFF;
                }
            }
        }
    }
}

// Scales a player volume by the layer fade, where 0x7F0000 is full. Volume 0x400000 at full fade
// gives 64 * 0x7F0000 / 256 / 127 * 256 = 0x400000, so it comes out unchanged.
int32_t FadedLayerVolume(int32_t volume, int32_t fade) {
    return static_cast<int32_t>((((int64_t{volume >> 16} * fade) >> 8) / 127) * 256);
}

// Sends all that has changed since the last call: new notes, volume and pitch of sounding voices,
// then reverb depth, noise clock and voice modes. Requests are cleared as they are handled.
void UpdateVoices() {
    SoundDriverGlobals& d = g_SoundDriver;
    const uint32_t busy = BusyVoices();
    // The second layer comes first, so it has first choice of the free voices.
    SequencePlayerState* players[2] = {d.secondary, &d.mainPlayer};
    for (SequencePlayerState* p : players)
        if (p != nullptr && (p->active & p->keyOn)) {
            // Envelope levels matter only for choosing voices, so they are read once, and only
            // when a note is about to start.
            RefreshVoiceLevels(busy);
            break;
        }
    uint32_t keyOn = 0;
    for (SequencePlayerState* p : players) {
        if (p == nullptr) continue;
        SequenceChannel* channels = ChannelsOf(p);
        // A key-on whose channel is no longer marked as sounding is dropped. ApplyLayerSwitchMasks
        // relies on this to mute layers.
        uint32_t starting = p->sounding & p->keyOn;
        for (uint32_t m = starting & p->fixedVoice; m != 0; m &= m - 1) {
            const uint32_t i = static_cast<uint32_t>(std::countr_zero(m));
            if (i >= kNoVoice || (busy & (1u << i))) starting &= ~(1u << i);
        }
        // The faded volume is put into the player only while its voices are computed. It is
        // restored below, or the fade would be applied again on each call.
        const int32_t savedVolume = p->volume;
        if (p == d.secondary && (d.status.word1 & 0x100)) p->volume = FadedLayerVolume(p->volume, p->fadeValue);
        AssignVoices(*p, channels, starting & p->priority, true, busy, keyOn);
        AssignVoices(*p, channels, starting & ~p->priority, false, busy, keyOn);
        // Channels whose volume or pitch changed while they sound.
        for (uint32_t m = p->sounding & ~starting; m != 0; m &= m - 1) {
            const uint32_t i = static_cast<uint32_t>(std::countr_zero(m));
            SequenceChannel& c = channels[i];
            if ((c.updateFlags & (kUpdateVolume | kUpdatePitch)) && c.voice < kNoVoice) {
                ComputeOutput(c, p, 1u << i);
                UpdateSequencerVoice(c);
            }
        }
        p->volume = savedVolume;
        p->keyOn = 0;
    }
    for (uint32_t k = 0; k < kSfxChannels; ++k) {
        SequenceChannel& c = d.sfxChannels[k];
        const uint32_t bit = 1u << c.voice;
        const bool starting = (d.sfxPendingKeyOn & bit) != 0;
        if (!(d.sfxActive & bit) || (!starting && !(c.updateFlags & (kUpdateVolume | kUpdatePitch)))) continue;
        // A starting effect needs both outputs computed, whether or not anything flagged them.
        if (starting) c.updateFlags |= kUpdateVolume | kUpdatePitch;
        ComputeOutput(c, nullptr, bit);
        UpdateSequencerVoice(c);
        if (starting) keyOn |= bit;
    }
    d.sfxPendingKeyOn = 0;
    if (d.updateFlags & kDriverUpdateReverbDepth) {
        const int32_t depth = d.mainPlayer.reverbDepth >> 12;
        SetReverbDepth(depth, depth);
    }
    if (d.updateFlags & kDriverUpdateNoiseClock)
        SetNoiseClock(d.sfxActive != 0 ? d.sfxNoiseClock : d.mainPlayer.noiseClock);
    if (d.updateFlags & kDriverUpdateVoiceModes) {
        uint32_t noise = 0, reverb = 0, fm = 0;
        for (SequencePlayerState* p : players) {
            if (p == nullptr) continue;
            const SequenceChannel* channels = ChannelsOf(p);
            noise |= VoicesOf(channels, p->noiseVoices);
            reverb |= VoicesOf(channels, p->reverbVoices);
            fm |= VoicesOf(channels, p->fmVoices);
        }
        noise &= ~busy;
        // Reserved voices are part of busy and were just removed, so the stream's own reverb
        // choice is added back afterwards.
        reverb = (reverb & ~busy) | (d.streamReverbVoices & d.reservedVoices);
        fm &= ~busy;
        for (uint32_t k = 0; k < kSfxChannels; ++k) {
            const SequenceChannel& c = d.sfxChannels[k];
            const uint32_t bit = 1u << c.voice;
            if (!(d.sfxActive & bit)) continue;
            if (c.saved[3] & 1) noise |= bit;
            if (c.saved[3] & 2) fm |= bit;
            if (c.saved[3] & 4) reverb |= bit;
        }
        SetNativeNoiseVoices(noise);
        SetNativeReverbVoices(reverb);
        SetNativeFmVoices(fm);
    }
    d.updateFlags = 0;
    // Key-on comes last, so the voices start with their volume, pitch and modes already in place.
    if (keyOn != 0) KeyOnNativeVoices(keyOn);
}

void KeyOffVoices() {
    SoundDriverGlobals& d = g_SoundDriver;
    const uint32_t busy = BusyVoices();
    uint32_t voices = 0;
    for (SequencePlayerState* p : {&d.mainPlayer, d.secondary}) {
        if (p == nullptr) continue;
        // A music channel may still name a voice that an effect or stream has since taken, so busy
        // voices are left out. Effect key-offs below are meant for such voices and are not
        // filtered.
        voices |= VoicesOf(ChannelsOf(p), p->keyOff) & ~busy;
        p->keyOff = 0;
    }
    voices |= d.sfxPendingKeyOff;
    d.sfxPendingKeyOff = 0;
    voices &= 0xFFFFFFu;
    if (voices != 0) KeyOffNativeVoices(voices);
}

// ---- the sound tick ------------------------------------------------------------------

namespace {

void StepChannels(SequencePlayerState& p, SequenceChannel* channels) {
    // Walks a copy of the active mask, so a channel that ends during its step does not upset the
    // loop.
    for (uint32_t m = p.active; m != 0; m &= m - 1) {
        const uint32_t i = static_cast<uint32_t>(std::countr_zero(m));
        const uint32_t bit = 1u << i;
        SequenceChannel& c = channels[i];
        // Duration counts to the next read of the data, gate to the key-off. With duration 48 and
        // gate 40 the note is released on step 40 and the next event is read on step 48. If both
        // run out together, only the read happens.
        --c.duration;
        --c.gate;
        if (c.duration == 0) StepSequenceChannel(c, bit);
        else if (c.gate == 0) p.keyOff |= bit;
        StepChannelSlides(c);
    }
}

}  // namespace

// Moves a requested layer switch one stage on at each measure end of the main player. Status
// 0x4100 becomes 0x2100 and then 0x1000; in the other direction 0x1400 becomes 0x1200 and then
// 0x100. A larger start value thus waits one measure longer.
void SwitchLayersAtMeasureEnd() {
    SoundDriverGlobals& d = g_SoundDriver;
    uint32_t& s = d.status.word0;
    if (!(s & 0x6600)) return;
    g_SoundCommandArgs.a5 = 0;  // the position the game reads: the start of a measure
    if (s & 0x100) {
        if (s & 0x4000) {
            s = (s & ~0x6000u) | 0x2000;
        } else {
            SequencePlayerState& p = d.mainPlayer;
            // Channels outside layerMaskB are released here, and ApplyLayerSwitchMasks keeps them
            // silent from then on.
            const uint32_t out = p.active & ~p.layerMaskB;
            p.keyOff |= out;
            p.sounding &= ~out;
            s = (s & ~0x7100u) | 0x1000;
        }
    } else if (s & 0x400) {
        s = (s & ~0x700u) | 0x200;
    } else {
        s = (s & ~0x1700u) | 0x100;
        if (d.secondary != nullptr) {
            d.secondary->sounding = 0;
            d.secondary->keyOff |= d.secondary->active;
        }
    }
}

namespace {

// Advances one player by at most one step per tick, except while measures are being skipped.
// d.current names this player during the step and is put back on both ways out.
void StepPlayer(SequencePlayerState& p, bool isMain) {
    SoundDriverGlobals& d = g_SoundDriver;
    SequenceChannel* channels = ChannelsOf(&p);
    SequencePlayerState* previous = d.current;
    d.current = &p;
    const int64_t t = ScaleByByte(static_cast<uint32_t>(p.tempo) >> 16, d.tempoScale);
    // Tempo is a fraction of 0x10000 added per tick: 0x8000 gives one step every second tick. Fast
    // forward steps on each tick whatever the sum.
    p.accumulator += static_cast<uint32_t>(t);
    if (p.accumulator <= 0xFFFF && !(d.pauseFlags & kFastForward)) {
        d.current = previous;
        return;
    }
    p.accumulator &= 0xFFFF;
    for (;;) {
        StepChannels(p, channels);
        if (p.tempoTicks != 0) {
            --p.tempoTicks;
            p.tempo += p.tempoStep;
        }
        if (p.reverbTicks != 0) {
            --p.reverbTicks;
            p.reverbDepth += p.reverbDepthStep;
            if (isMain) d.updateFlags |= kDriverUpdateReverbDepth;
        }
        bool measureEnd = false;
        if (p.ticksPerBeat != 0 && ++p.tick == p.ticksPerBeat) {
            p.tick = 0;
            // At the beat count: with none a measure lasts until the 16-bit count wraps.
            if (++p.beat == p.beatsPerMeasure) {
                p.beat = 0;
                ++p.measure;
                measureEnd = true;
                if (isMain && d.skipCount != 0) --d.skipCount;
            }
        }
        // Only the main player's measures time a layer switch; the second layer follows along.
        if (measureEnd && isMain) SwitchLayersAtMeasureEnd();
        // Skipping measures needs measures that end and a channel that runs.
        if (!isMain || d.skipCount == 0) break;
        if (p.ticksPerBeat == 0 || p.beatsPerMeasure == 0 || p.active == 0) {
            d.skipCount = 0;
            break;
        }
    }
    d.current = previous;
}

// All effects share one tempo and accumulator, and the accumulator stands still while none is
// active.
void StepSoundEffects() {
    SoundDriverGlobals& d = g_SoundDriver;
    if (d.sfxActive == 0) return;
    d.sfxAccumulator += d.sfxTempo & 0xFFFF;
    if (d.sfxAccumulator <= 0xFFFF && !(d.pauseFlags & kFastForward)) return;
    d.sfxAccumulator &= 0xFFFF;
    for (uint32_t k = 0; k < kSfxChannels; ++k) {
        SequenceChannel& c = d.sfxChannels[k];
        const uint32_t bit = 1u << c.voice;
        if (!(d.sfxActive & bit)) continue;
        // Held effects go on through a pause. Any other effect that is active while the pause flag
        // is set waits here without counting down.
        if ((d.pauseFlags & kPauseSfx) && !IsHeldSfx(c)) continue;
        ++c.stepCounter;
        --c.duration;
        --c.gate;
        if (c.duration == 0) StepSequenceChannel(c, bit);
        else if (c.gate == 0) {
            d.sfxPendingKeyOff |= bit;
            // The gate may close before a key-on has been sent. Key-offs go out before key-ons in
            // a tick, so a key-on left pending would start the note after its release.
            d.sfxPendingKeyOn &= ~bit;
        }
        StepChannelSlides(c);
    }
}

}  // namespace

// Removes the notes of layers that the current switch state mutes, so it has to run before
// UpdateVoices. With layerMaskA 0x3 and layerMaskB 0xC, status 0x1000 cuts a main key-on of 0xF to
// 0xC, while 0x1200 still lets 0xF through because the switch is pending.
void ApplyLayerSwitchMasks() {
    SoundDriverGlobals& d = g_SoundDriver;
    const uint32_t s = d.status.word0;
    if (!(s & 0x1100)) return;
    SequencePlayerState* other = nullptr;
    if (s & 0x100) {
        if (d.secondary != nullptr) {
            if (s & 0x6000) {
                d.secondary->keyOn &= d.secondary->layerMaskA;
                d.secondary->sounding &= d.secondary->layerMaskA;
            } else {
                d.secondary->keyOn = d.secondary->sounding = 0;
            }
        }
        other = &d.mainPlayer;
    } else {
        SequencePlayerState& m = d.mainPlayer;
        const uint32_t keep = m.layerMaskB | ((s & 0x600) ? m.layerMaskA : 0);
        m.keyOn &= keep;
        m.sounding &= keep;
        other = d.secondary;
    }
    if (other != nullptr) {
        other->keyOn &= ~other->layerMaskA;
        other->sounding &= ~other->layerMaskA;
    }
}

// Does the work of one sound tick and returns how long it took in counter units, measured before
// the rendering at the end.
int32_t SoundTickHandler() {
    SoundDriverGlobals& d = g_SoundDriver;
    const uint32_t t0 = Core::GetRCnt(Core::kRootCounter2);
    ++d.tickCount;
    ApplyLayerSwitchMasks();

    if (d.sfxPendingKeyOff != 0 || d.mainPlayer.keyOff != 0 || (d.secondary != nullptr && d.secondary->keyOff != 0))
        KeyOffVoices();
    if (d.secondary != nullptr) {
        // When the main music has run out and is not merely paused, the second layer takes its
        // place, with player and channels swapped together.
        if (d.secondary->active != 0 && d.mainPlayer.active == 0 && d.mainPlayer.paused == 0) {
            std::swap(d.mainPlayer, d.secondaryPlayer);
            std::swap(d.mainChannels, d.secondaryChannels);
            d.secondary = nullptr;
        } else if (d.secondary->active == 0) {
            d.secondary = nullptr;
        }
    }
    if (d.pendingSequence.begin != nullptr && d.mainPlayer.active == 0) {
        // The queue is emptied before the start, so a sequence that is refused is not tried again
        // on each tick.
        const ByteSpan pending = d.pendingSequence;
        d.pendingSequence = {};
        d.mainPlayer.flags &= ~kPlayerQueuedWaits;
        if (StartQueuedSequence(pending))
            for (SequenceChannel& c : d.mainChannels) c.duration = 1;
    }
    bool anyUpdate = d.updateFlags != 0 || d.sfxPendingKeyOn != 0 || d.mainPlayer.sounding != 0 ||
                     (d.secondary != nullptr && d.secondary->sounding != 0);
    if (anyUpdate) UpdateVoices();

    if (d.mainPlayer.active != 0) StepPlayer(d.mainPlayer, true);
    if (d.secondary != nullptr && d.secondary->active != 0) StepPlayer(*d.secondary, false);
    if ((d.status.word1 & 0x100) && d.secondary != nullptr && (d.tickCount & 3) == 0) {
        SequencePlayerState& s = *d.secondary;
        // At the end of the fade the voices are only marked for key-off. The next tick sends that
        // key-off before it drops the inactive layer, so the order there matters.
        if (s.fadeTicks <= 1) {
            s.keyOff |= s.active;
            s.id = 0;
            s.active = s.keyOn = s.sounding = 0;
        } else {
            --s.fadeTicks;
            const int32_t before = s.fadeValue;
            s.fadeValue += s.fadeStep;
            if ((before >> 16) != (s.fadeValue >> 16))
                for (uint32_t m = s.active; m != 0; m &= m - 1)
                    ChannelsOf(&s)[std::countr_zero(m)].updateFlags |= kUpdateVolume;
        }
    }
    // Once no second layer is running the fade state must end, or it would apply to the next one.
    if (d.secondary == nullptr || d.secondary->active == 0) d.status.word1 &= ~0x100u;
    StepSoundEffects();
    if ((d.tickCount & 3) == 0) StepSlowSlides();

    const uint32_t t1 = Core::GetRCnt(Core::kRootCounter2);
    int32_t duration = static_cast<int32_t>(t1 - t0);
    // The counter can wrap during the tick: from 17600 to 40 is -17560, and adding 17640 gives 80.
    if (duration <= 0) duration += static_cast<int32_t>(kTickCounts);
    // Keeps the sum of the last four durations by replacing the oldest entry, without adding them
    // all up again.
    d.tickDurationSum += duration - d.tickDurations[d.tickCount & 3];
    d.tickDurations[d.tickCount & 3] = duration;
    RenderNativeTick();
    return duration;
}

// Runs on every fourth tick. Each slide adds its step until its tick count is zero, then the value
// stays where it is. Channels are flagged only when the part of the value that is compared has
// changed, which avoids needless voice updates.
void StepSlowSlides() {
    SoundDriverGlobals& d = g_SoundDriver;
    d.randomIndex = static_cast<uint16_t>((d.randomIndex + 1) & 0xFF);
    if (d.cdVolumeTicks != 0) {
        --d.cdVolumeTicks;
        d.cdVolume += d.cdVolumeStep;
    }
    StepRoomStream();
    if (d.tempoScaleTicks != 0) {
        --d.tempoScaleTicks;
        d.tempoScale += d.tempoScaleStep;
    }
    if (d.pitchScaleTicks != 0) {
        const int32_t before = d.pitchScale;
        --d.pitchScaleTicks;
        d.pitchScale += d.pitchScaleStep;
        if (((before >> 16) & 0xFF) != ((d.pitchScale >> 16) & 0xFF))
            for (SequenceChannel& c : d.mainChannels) c.updateFlags |= kUpdatePitch;
    }
    for (SequencePlayerState* p : {&d.mainPlayer, d.secondary}) {
        if (p == nullptr || p->volumeTicks == 0) continue;
        const int32_t before = p->volume;
        --p->volumeTicks;
        p->volume += p->volumeStep;
        // ComputeOutput uses just these seven bits of the player volume, so smaller changes would
        // not be heard.
        if (((before >> 16) & 0x7F) != ((p->volume >> 16) & 0x7F))
            for (uint32_t m = p->active; m != 0; m &= m - 1)
                ChannelsOf(p)[std::countr_zero(m)].updateFlags |= kUpdateVolume;
    }
    for (SequenceChannel& c : d.sfxChannels) {
        if (c.sfxVolumeTicks != 0) {
            const int32_t before = c.sfxVolume;
            --c.sfxVolumeTicks;
            c.sfxVolume += c.sfxVolumeStep;
            if ((before >> 8) != (c.sfxVolume >> 8)) c.updateFlags |= kUpdateVolume;
        }
        if (c.sfxPanTicks != 0) {
            const uint16_t before = c.sfxPan;
            --c.sfxPanTicks;
            c.sfxPan = static_cast<uint16_t>(c.sfxPan + c.sfxPanStep);
            if ((before >> 8) != (c.sfxPan >> 8)) c.updateFlags |= kUpdateVolume;
        }
        if (c.sfxPitchTicks != 0) {
            const int32_t before = c.sfxPitchOffset;
            --c.sfxPitchTicks;
            c.sfxPitchOffset += c.sfxPitchStep;
            if (((before >> 8) & 0xFF) != ((c.sfxPitchOffset >> 8) & 0xFF)) c.updateFlags |= kUpdatePitch;
        }
    }
}

// ---- pause and resume ------------------------------------------------------------------

namespace {
// Paused voices fall silent and stand still: no volume, no pitch, and the envelope
// held where it is (attack and sustain at rate 127) until the resume rebinds them.
void SilenceVoices(uint32_t voices) {
    for (uint32_t v = 0; v < kNoVoice; ++v) {
        if (!(voices & (1u << v))) continue;
        SetNativeVoiceVolume(v, 0, 0, 0);
        SetNativeVoicePitch(v, 0);
        SetNativeVoiceAttack(v, 127, 1);
        SetNativeVoiceSustain(v, 127, 3);
    }
}
}  // namespace

// Silences every voice that belongs to neither an effect nor a stream and parks the active
// channels. With nothing active the tick no longer steps the players, so their positions stay put.
void PauseMusic() {
    SoundDriverGlobals& d = g_SoundDriver;
    SilenceVoices(0xFFFFFFu & ~(d.sfxActive | d.sfxPaused | d.reservedVoices));
    for (SequencePlayerState* p : {&d.mainPlayer, d.secondary}) {
        if (p == nullptr) continue;
        p->paused = p->active;
        p->active = 0;
    }
    d.pauseFlags |= kPauseMusic;
}

void ResumeMusic() {
    SoundDriverGlobals& d = g_SoundDriver;
    for (SequencePlayerState* p : {&d.mainPlayer, d.secondary}) {
        if (p == nullptr) continue;
        // Pausing overwrote volume, pitch and envelope on the voices, so the channels are flagged
        // to have their settings sent again.
        for (uint32_t m = p->paused; m != 0; m &= m - 1) ChannelsOf(p)[std::countr_zero(m)].updateFlags |= 0x2B13;
        p->active = p->paused;
        p->paused = 0;
    }
    // Effects may have changed the noise, reverb and FM masks during the pause, so these are
    // rebuilt from the channels.
    d.updateFlags |= kDriverUpdateVoiceModes;
    d.pauseFlags &= ~kPauseMusic;
}

// Pauses the active effects except the held ones. The others move from the active to the paused
// mask, where they still count as busy and music cannot take their voices.
void PauseSoundEffects() {
    SoundDriverGlobals& d = g_SoundDriver;
    uint32_t held = 0;
    for (const SequenceChannel& c : d.sfxChannels)
        if (IsHeldSfx(c)) held |= 1u << c.voice;
    const uint32_t pausing = d.sfxActive & ~held;
    SilenceVoices(pausing);
    d.sfxPaused |= pausing;
    d.sfxActive &= ~pausing;
    d.pauseFlags |= kPauseSfx;
}

void ResumeSoundEffects() {
    SoundDriverGlobals& d = g_SoundDriver;
    // Flags are set while sfxPaused still tells which effects were stopped; the mask is cleared
    // right after.
    for (SequenceChannel& c : d.sfxChannels)
        if (d.sfxPaused & (1u << c.voice)) c.updateFlags |= 0x2B13;
    d.sfxActive |= d.sfxPaused;
    d.sfxPaused = 0;
    d.updateFlags |= kDriverUpdateVoiceModes;
    d.pauseFlags &= ~kPauseSfx;
}

}  // namespace OV::Audio
