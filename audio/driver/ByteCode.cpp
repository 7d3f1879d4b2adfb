// Sequence byte code: notes, the lookahead, note pitch and the opcode handlers.

#include "audio/driver/Sequencer.h"

#include "core/Log.h"

#include <algorithm>
#include <bit>

namespace OV::Audio {

using Core::LogFormat;
using Core::LogLevel;

// Plays sequence byte code one note at a time. StepSequenceChannel reads codes from a channel's
// cursor and runs their handlers, found through this table by code minus 0xA0, until a note, tie
// or rest ends the loop. It then looks ahead for the next event, works out duration and gate, and
// sets key-on, pitch and LFO state. StepChannelSlides moves the running slides and LFOs on from
// there. Handlers share the current player in g_SoundDriver and report trouble through two step
// flags, so a player must be current before a channel is stepped.
SequenceOpcodeHandler g_SequenceOpcodeTable[96]{};
// Indexed by the byte that follows 0xFE. An empty entry, or an index of 32 and above, counts as a
// fault and ends the channel.
SequenceOpcodeHandler g_SequenceExtendedOpcodeTable[32]{};
// Indexed by the selector byte of the LFO codes. An empty entry means the waveform is not
// supported: the error is logged and that LFO is not started.
const int16_t* g_LfoWaveformTable[256]{};
uint8_t g_SoundDriverTable[304]{};

namespace {

// Set by an operand read or a jump that leaves the channel's data; the step then ends
// the channel.
bool g_StepFault = false;
// Set by EndSequenceChannel and cleared at the start of a step. The step loop needs it because an
// ended channel already points at the end byte code and would otherwise go on reading from there.
bool g_ChannelEnded = false;

SequencePlayerState& Player() { return *g_SoundDriver.current; }

bool IsSfx(const SequenceChannel& c) { return c.sfxFlag != 0; }

// Past the data this returns 0 and leaves the cursor where it is. The handler still finishes with
// that 0, and the step loop sees the fault on its next pass and ends the channel.
uint8_t ReadByte(SequenceChannel& c) {
    if (!c.data.Contains(c.cursor, 1)) {
        g_StepFault = true;
        return 0;
    }
    return *c.cursor++;
}

uint16_t ReadU16(SequenceChannel& c) {
    // The low byte is read in a statement of its own, because the order of two reads within one
    // expression is not fixed. Bytes 0x34 0x12 give 0x1234.
    const uint8_t lo = ReadByte(c);
    return static_cast<uint16_t>(lo | (ReadByte(c) << 8));
}

// cursor = base + offset, refused (fault) when the target leaves the data.
void JumpFrom(SequenceChannel& c, const uint8_t* base, int32_t offset) {
    // The target is worked out as an index and tested before a pointer is made from it. An index
    // equal to the data size is refused as well, since no byte could be read there. An earlier
    // fault also refuses the jump, because the offset may then be made of missing bytes.
    const int64_t index = (base - c.data.begin) + int64_t{offset};
    if (g_StepFault || index < 0 || index >= c.data.end - c.data.begin) {
        g_StepFault = true;
        return;
    }
    c.cursor = c.data.begin + index;
}

// A jump operand: i16 relative to its own position.
void JumpByOperand(SequenceChannel& c) {
    // Taken before the operand is read, so the offset counts from the operand's first byte: an
    // offset of 2 simply goes on behind the operand.
    const uint8_t* base = c.cursor;
    const int16_t offset = static_cast<int16_t>(ReadU16(c));
    JumpFrom(c, base, offset);
}

// A tick count of 0 means 256. The slide handlers divide by this result, so it also keeps them
// from dividing by zero.
uint32_t Ticks(uint8_t byte) { return byte == 0 ? 256u : byte; }

void Refresh(SequenceChannel& c, uint32_t flags) { c.updateFlags |= flags; }

// An ended channel gets the shared end code as its data, so cursor and bounds stay valid and a
// further step only finds an end.
void PointAtEnd(SequenceChannel& c) {
    c.data = {g_SequenceTables.endByteCode, g_SequenceTables.endByteCode + sizeof g_SequenceTables.endByteCode};
    c.cursor = c.data.begin;
}

}  // namespace

void BindInstrument(SequenceChannel& c, uint32_t instrument) {
    // Cut to 8 bits because it indexes the instrument table. Sample and envelope values are copied
    // to the channel, so the envelope codes change this channel alone and OpEnvelopeReset can
    // fetch the table's values again.
    c.instrument = static_cast<uint16_t>(instrument & 0xFF);
    const NativeInstrument& in = g_NativeInstrumentTable[c.instrument];
    c.sampleAddress = in.sampleAddress;
    c.loopAddress = in.loopAddress;
    c.envelope1 = in.envelopeLower;
    c.envelope2 = in.envelopeUpper;
    c.updateFlags |= kUpdateInstrument;
}

// ---- end of channel ---------------------------------------------------------------

void EndSequenceChannel(SequenceChannel& c, uint32_t bit) {
    g_ChannelEnded = true;
    if (IsSfx(c)) {
        g_SoundDriver.sfxActive &= ~bit;
        g_SoundDriver.sfxPaused &= ~bit;
        // Effects queue their key-off here. The music branch does not, which is why
        // StepSequenceChannel adds the player's keyOff bit itself after a music channel has ended.
        g_SoundDriver.sfxPendingKeyOff |= bit;
        c.voiceMask = 0;
        c.source = 0;
    } else {
        SequencePlayerState& p = Player();
        p.active &= ~bit;
        p.sounding &= ~bit;
        p.priority &= ~bit;
        p.noiseVoices &= ~bit;
        p.reverbVoices &= ~bit;
        p.fmVoices &= ~bit;
        // The last channel to end frees the player by clearing its id and flags. The skip count
        // belongs to the main player's song, so another player ending leaves it alone.
        if (p.active == 0) {
            p.id = 0;
            p.flags = 0;
            if (&p == &g_SoundDriver.mainPlayer) g_SoundDriver.skipCount = 0;
        }
    }
    PointAtEnd(c);
    c.flags = 0;
    // Assigned, not added: updates still pending for the channel are dropped with it.
    c.updateFlags = 0x110;
    g_SoundDriver.updateFlags |= kDriverUpdateVoiceModes;
}

namespace {

void OpEnd(SequenceChannel& c, uint32_t bit) { EndSequenceChannel(c, bit); }
void OpEndWhileQueued(SequenceChannel& c, uint32_t bit) {
    // Looks at the main player's flags even when another player is current. PeekFrom makes the
    // same test at sub-code 31.
    if (g_SoundDriver.mainPlayer.flags & kPlayerQueuedWaits) EndSequenceChannel(c, bit);
}
void OpTempo(SequenceChannel& c, uint32_t) {
    const uint16_t v = ReadU16(c);
    // Tempo keeps 16 fraction bits so that slides can move by parts of a unit: an operand of 100
    // is stored as 100 * 65536. Clearing the tick count cancels a running slide.
    Player().tempo = static_cast<int32_t>(uint32_t{v} << 16);
    Player().tempoTicks = 0;
}
void OpTempoSlide(SequenceChannel& c, uint32_t) {
    const uint32_t ticks = Ticks(ReadByte(c));
    const int64_t target = int64_t{ReadU16(c)} << 16;
    SequencePlayerState& p = Player();
    // The stored tempo is read as unsigned, so that values from 0x8000 up do not turn negative in
    // the difference. Going from 100 to 120 in 10 ticks gives a step of 2 * 65536.
    p.tempoStep = static_cast<int32_t>((target - static_cast<uint32_t>(p.tempo)) / ticks);
    p.tempoTicks = static_cast<uint16_t>(ticks);
}
void OpReverbDepth(SequenceChannel& c, uint32_t) {
    const uint8_t lo = ReadByte(c);
    const int8_t hi = static_cast<int8_t>(ReadByte(c));
    // The signed 16-bit depth gets 12 fraction bits for the slide: 0x0100 becomes 0x100000. The
    // largest operand, 0x7FFF, still fits in 32 bits.
    Player().reverbDepth = static_cast<int32_t>(static_cast<int16_t>((hi << 8) | lo)) * 4096;
    Player().reverbTicks = 0;
    g_SoundDriver.updateFlags |= kDriverUpdateReverbDepth;
}
void OpReverbDepthSlide(SequenceChannel& c, uint32_t) {
    const uint32_t ticks = Ticks(ReadByte(c));
    const uint8_t lo = ReadByte(c);
    const int8_t hi = static_cast<int8_t>(ReadByte(c));
    const int64_t target = int64_t{static_cast<int16_t>((hi << 8) | lo)} * 4096;
    Player().reverbDepthStep = static_cast<int32_t>((target - Player().reverbDepth) / ticks);
    Player().reverbTicks = static_cast<uint16_t>(ticks);
}
void OpJump(SequenceChannel& c, uint32_t) { JumpByOperand(c); }
void OpConditionJump(SequenceChannel& c, uint32_t) {
    const uint8_t v = ReadByte(c);
    if (Player().conditionValue < v) {
        // The jump is taken when the condition value is at least the operand. Otherwise the offset
        // must still be read, or its two bytes would be run as codes.
        ReadU16(c);
        return;
    }
    JumpByOperand(c);
}
void OpCall(SequenceChannel& c, uint32_t) {
    const uint8_t* base = c.cursor;
    const int16_t offset = static_cast<int16_t>(ReadU16(c));
    // Set after the operand is read, so that a return goes on behind it. There is one slot per
    // channel: a second call before the return replaces the first return position.
    c.callReturn = c.cursor;
    JumpFrom(c, base, offset);
}
void OpReturn(SequenceChannel& c, uint32_t) {
    // A return without an earlier call, or to a place outside the data, is a fault and ends the
    // channel.
    if (c.callReturn == nullptr || !c.data.Contains(c.callReturn, 1)) {
        g_StepFault = true;
        return;
    }
    c.cursor = c.callReturn;
}
void OpExpression(SequenceChannel& c, uint32_t) {
    // The operand goes to the high byte, and the low byte holds the fraction that slides build up.
    // Setting the value directly cancels a slide, as in the other direct setters that clear a tick
    // count.
    c.expression = static_cast<uint16_t>(ReadByte(c) << 8);
    c.expressionTicks = 0;
    Refresh(c, kUpdateVolume);
}
void OpExpressionSlide(SequenceChannel& c, uint32_t) {
    const uint32_t ticks = Ticks(ReadByte(c));
    const int32_t target = ReadByte(c) << 8;
    // A downward step is stored as its 16-bit wrap, and slide16 wraps in the same way when it adds
    // it. From 0x7F00 to 0x4000 in 16 ticks the step is -1008, kept as 64528.
    c.expressionStep = static_cast<uint16_t>((target - c.expression) / static_cast<int32_t>(ticks));
    c.expressionTicks = static_cast<uint16_t>(ticks);
}
void OpVolume(SequenceChannel& c, uint32_t) {
    // The byte lands in bits 23 to 30, so even 255 stays positive as a signed 32-bit value.
    c.volume = static_cast<int32_t>(static_cast<uint32_t>(ReadByte(c)) << 23);
    c.volumeTicks = 0;
    // A channel volume, set or slid, replaces the per-note volume ramp until OpNoteEnvelope
    // switches it on again.
    c.flags &= ~kChannelNoteEnvelope;
    Refresh(c, kUpdateVolume);
}
void OpVolumeSlide(SequenceChannel& c, uint32_t) {
    const uint32_t ticks = Ticks(ReadByte(c));
    const int64_t target = int64_t{static_cast<int32_t>(static_cast<uint32_t>(ReadByte(c)) << 23)};
    c.volumeStep = static_cast<int32_t>((target - c.volume) / ticks);
    c.volumeTicks = static_cast<uint16_t>(ticks);
    c.flags &= ~kChannelNoteEnvelope;
}
void OpNoteEnvelope(SequenceChannel& c, uint32_t) {
    const int32_t start = ReadByte(c) << 23;
    const uint32_t ticks = Ticks(ReadByte(c));
    const int32_t end = ReadByte(c) << 23;
    c.noteVolume = start;
    // Start and tick count are kept so that StepSequenceChannel can restart the ramp at each
    // key-on. The start has its low 23 bits clear, so saving only the upper 16 bits loses nothing.
    c.saved[0] = static_cast<uint16_t>(start >> 16);
    c.noteVolumeStep = static_cast<int32_t>((int64_t{end} - start) / ticks);
    c.saved[1] = static_cast<uint16_t>(ticks);
    c.noteVolumeTicks = static_cast<uint16_t>(ticks);
    c.flags |= kChannelNoteEnvelope;
}
// With this flag a note's gate equals its whole duration, whatever the lookahead finds.
void OpLegatoOn(SequenceChannel& c, uint32_t) { c.flags |= kChannelFullGate; }
void OpLegatoOff(SequenceChannel& c, uint32_t) { c.flags &= ~kChannelFullGate; }
void OpMarker(SequenceChannel& c, uint32_t) { Player().markerWord = ReadByte(c); }
void OpNothing(SequenceChannel&, uint32_t) {}
void OpVolume2(SequenceChannel& c, uint32_t) {
    c.volume2 = static_cast<uint16_t>(ReadByte(c) << 8);
    c.volume2Ticks = 0;
    Refresh(c, kUpdateVolume);
}
void OpVolume2Slide(SequenceChannel& c, uint32_t) {
    const uint32_t ticks = Ticks(ReadByte(c));
    const int32_t target = ReadByte(c) << 8;
    c.volume2Step = static_cast<uint16_t>((target - c.volume2) / static_cast<int32_t>(ticks));
    c.volume2Ticks = static_cast<uint16_t>(ticks);
}
void OpPan(SequenceChannel& c, uint32_t) {
    // The operand is a signed position around 0, and the cast to 16 bits does the wrap: byte 0
    // gives 0x4000, the value a new channel starts with, and byte 0xC0 (-64) gives 256 << 8, which
    // wraps to 0.
    c.pan = static_cast<uint16_t>((ReadByte(c) + 64) << 8);
    c.panTicks = 0;
    Refresh(c, kUpdateVolume);
}
void OpPanSlide(SequenceChannel& c, uint32_t) {
    const uint32_t ticks = Ticks(ReadByte(c));
    // Cast to 16 bits before the subtraction, so that a negative position wraps as in OpPan and
    // the slide heads for the same value.
    const int32_t target = static_cast<uint16_t>((ReadByte(c) + 64) << 8);
    c.panStep = static_cast<uint16_t>((target - c.pan) / static_cast<int32_t>(ticks));
    c.panTicks = static_cast<uint16_t>(ticks);
}
void OpOctave(SequenceChannel& c, uint32_t) { c.octave = ReadByte(c) & 15; }
void OpOctaveUp(SequenceChannel& c, uint32_t) { c.octave = (c.octave + 1) & 15; }
// Adding 15 and masking steps down by one without going below zero. Octave 0 wraps to 15, just as
// OpOctaveUp wraps 15 to 0.
void OpOctaveDown(SequenceChannel& c, uint32_t) { c.octave = (c.octave + 15) & 15; }
void OpInstrument(SequenceChannel& c, uint32_t) {
    uint32_t instrument = ReadByte(c);
    if (IsSfx(c)) {
        // Effect instruments 128 to 159 move up by 32 for each bank, the bank being the position
        // of the set bit: with sfxBankBit 4, instrument 130 becomes 130 + 2 * 32 = 194. Bank bits
        // 0 and 1 leave the number alone, which also keeps the bit count away from zero.
        if (instrument >= 128 && instrument < 160 && c.sfxBankBit > 1)
            instrument += 32 * static_cast<uint32_t>(std::countr_zero(c.sfxBankBit));
    } else if ((Player().flags & kPlayerBankInB) && instrument >= 64 && instrument < 96) {
        // A song whose bank sits in the second place finds its instruments 64 to 95 at 96 to 127,
        // so 70 becomes 102.
        instrument += 32;
    }
    BindInstrument(c, instrument);
    // Naming an instrument ends drum and key-split mode, which would otherwise replace it at the
    // next note.
    c.flags &= ~(kChannelDrum | kChannelKeySplit | 0x19000000u);
}
void OpSilentInstrument(SequenceChannel& c, uint32_t) {
    BindInstrument(c, ReadByte(c));
    // Must follow BindInstrument, which writes the sample address too. The loop address and
    // envelope of the named instrument stay in force.
    c.sampleAddress = 0x1010;
}
void OpKeySplit(SequenceChannel& c, uint32_t) {
    // Read before the test for a table, so the operand is consumed even when the code has no
    // effect.
    const uint8_t index = ReadByte(c);
    const SequencePlayerState& p = Player();
    if (p.keySplitTable == nullptr) return;
    const ByteSpan seq{p.sequence, p.sequence + p.sequenceSize};
    // The table starts with little-endian 16-bit offsets, counted from the table's own start. A
    // slot outside the sequence is a fault and ends the channel, while an offset that leads
    // outside only switches key split off.
    const uint8_t* slot = p.keySplitTable + 2 * index;
    if (!seq.Contains(slot, 2)) {
        g_StepFault = true;
        return;
    }
    const uint16_t offset = static_cast<uint16_t>(slot[0] | (slot[1] << 8));
    if (offset > 32768 || !seq.Contains(p.keySplitTable + offset, 2)) {
        c.flags &= ~kChannelKeySplit;
        return;
    }
    c.keySplitEntry = p.keySplitTable + offset;
    c.flags |= kChannelKeySplit;
}
void OpEnvelopeReset(SequenceChannel& c, uint32_t) {
    const NativeInstrument& in = g_NativeInstrumentTable[c.instrument];
    c.envelope1 = in.envelopeLower;
    c.envelope2 = in.envelopeUpper;
    c.updateFlags |= 0xFF;
}
void OpTranspose(SequenceChannel& c, uint32_t) { c.transpose = static_cast<int8_t>(ReadByte(c)); }
void OpTransposeAdd(SequenceChannel& c, uint32_t) {
    c.transpose = static_cast<int16_t>(c.transpose + static_cast<int8_t>(ReadByte(c)));
}
void OpPortamento(SequenceChannel& c, uint32_t) {
    const uint32_t ticks = Ticks(ReadByte(c));
    const int8_t semitones = static_cast<int8_t>(ReadByte(c));
    const int32_t from = static_cast<int32_t>(c.basePitch);
    // The target is counted from the note now playing, with the same transpose that note was
    // given. From pitch 4096 to 8192 in 16 ticks the step is 256 * 65536. StepChannelSlides adds
    // the finished slide to basePitch.
    const int32_t target = NotePitch(c.instrument, c.currentNote + semitones + c.transpose,
                                     static_cast<uint8_t>(c.rawDetune), nullptr);
    c.pitchSlideStep = static_cast<int32_t>((int64_t{target - from} << 16) / ticks);
    c.portaTicks = static_cast<uint16_t>(ticks);
}
void OpAutoPortamento(SequenceChannel& c, uint32_t) {
    // From here on, notes glide in from the one before. This lasts until it is switched off or a
    // rest clears the tick count.
    c.autoPortaTicks = static_cast<uint16_t>(Ticks(ReadByte(c)));
    c.keyMode = 1;
}
void OpAutoPortamentoOff(SequenceChannel& c, uint32_t) {
    c.autoPortaTicks = 0;
    c.keyMode = 0;
}
int32_t DetuneOf(uint32_t pitch, int8_t byte) {
    const int64_t p = pitch;
    return static_cast<int32_t>(byte < 0 ? ((p * byte) >> 8) - p : (p * byte) >> 7);
}
void OpDetune(SequenceChannel& c, uint32_t) {
    // The raw byte is kept because the detune amount depends on pitch: it is worked out here for
    // the note now playing, and again by StepSequenceChannel for each later one.
    c.rawDetune = static_cast<int8_t>(ReadByte(c));
    c.detune = DetuneOf(c.basePitch, static_cast<int8_t>(c.rawDetune));
    Refresh(c, kUpdatePitch);
}
void OpDetuneAdd(SequenceChannel& c, uint32_t) {
    c.rawDetune = static_cast<int8_t>(c.rawDetune + static_cast<int8_t>(ReadByte(c)));
    c.detune = DetuneOf(c.basePitch, static_cast<int8_t>(c.rawDetune));
    Refresh(c, kUpdatePitch);
}
void OpPitchLfo(SequenceChannel& c, uint32_t) {
    const uint8_t first = ReadByte(c);
    const uint8_t period = ReadByte(c);
    const uint8_t selector = ReadByte(c);
    // The first operand means different things: a depth for effects, a delay for music, which sets
    // its depth with a code of its own. The waveform is not looked up here but at the next note
    // that is not a tie.
    if (IsSfx(c)) c.plRawDepth = static_cast<uint16_t>(first << 8);
    else c.plDelay = first;
    c.plPeriod = Ticks(period) & 0xFFFF;
    c.plSelector = selector;
    c.flags |= kChannelPitchLfo;
}
void OpPitchLfoDepth(SequenceChannel& c, uint32_t) { c.plRawDepth = static_cast<uint16_t>(ReadByte(c) << 8); }
void OpPitchLfoDepthSlide(SequenceChannel& c, uint32_t) {
    const uint32_t ticks = Ticks(ReadByte(c));
    const int32_t target = ReadByte(c) << 8;
    c.plDepthStep = static_cast<uint16_t>((target - c.plRawDepth) / static_cast<int32_t>(ticks));
    c.plDepthTicks = static_cast<uint16_t>(ticks);
}
void OpPitchLfoOff(SequenceChannel& c, uint32_t) {
    c.flags &= ~kChannelPitchLfo;
    // The last LFO value would otherwise stay in the pitch, as nothing recomputes it once the flag
    // is off.
    c.pitchLfoOffset = 0;
    Refresh(c, kUpdatePitch);
}
void OpVolumeLfo(SequenceChannel& c, uint32_t) {
    const uint8_t first = ReadByte(c);
    const uint8_t period = ReadByte(c);
    const uint8_t selector = ReadByte(c);
    // Volume LFO depth has seven bits, so the top bit of the operand is dropped here and in the
    // depth codes below.
    if (IsSfx(c)) c.vlDepth = static_cast<uint16_t>((first & 0x7F) << 8);
    else c.vlDelay = first;
    c.vlPeriod = Ticks(period) & 0xFFFF;
    c.vlSelector = selector;
    c.flags |= kChannelVolumeLfo;
}
void OpVolumeLfoDepth(SequenceChannel& c, uint32_t) { c.vlDepth = static_cast<uint16_t>((ReadByte(c) & 0x7F) << 8); }
void OpVolumeLfoDepthSlide(SequenceChannel& c, uint32_t) {
    const uint32_t ticks = Ticks(ReadByte(c));
    const int32_t target = (ReadByte(c) & 0x7F) << 8;
    c.vlDepthStep = static_cast<uint16_t>((target - c.vlDepth) / static_cast<int32_t>(ticks));
    c.vlDepthTicks = static_cast<uint16_t>(ticks);
}
void OpVolumeLfoOff(SequenceChannel& c, uint32_t) {
    c.flags &= ~kChannelVolumeLfo;
    c.volumeLfoOffset = 0;
    Refresh(c, kUpdateVolume);
}
void OpPanLfo(SequenceChannel& c, uint32_t) {
    const uint8_t period = ReadByte(c);
    const uint8_t selector = ReadByte(c);
    c.pnPeriod = Ticks(period) & 0xFFFF;
    // The pan LFO starts here rather than with a note, and has no delay. A counter of 1 makes the
    // next channel step read the first value, and later notes do not restart it.
    c.pnPeriodCounter = 1;
    c.pnSelector = selector;
    const int16_t* wave = g_LfoWaveformTable[selector];
    if (wave == nullptr) {
        LogFormat(LogLevel::Error, "audio.lfo", "unsupported source waveform selector={}", selector);
        return;
    }
    c.lfoWave[2] = wave;
    c.pnPosition = 0;
    c.flags |= kChannelPanLfo;
}
void OpPanLfoDepth(SequenceChannel& c, uint32_t) { c.pnDepth = static_cast<uint16_t>(ReadByte(c) << 7); }
void OpPanLfoDepthSlide(SequenceChannel& c, uint32_t) {
    const uint32_t ticks = Ticks(ReadByte(c));
    const int32_t target = ReadByte(c) << 7;
    c.pnDepthStep = static_cast<uint16_t>((target - c.pnDepth) / static_cast<int32_t>(ticks));
    c.pnDepthTicks = static_cast<uint16_t>(ticks);
}
void OpPanLfoOff(SequenceChannel& c, uint32_t) {
    c.flags &= ~kChannelPanLfo;
    c.panLfoOffset = 0;
    Refresh(c, kUpdateVolume);
}
uint32_t& ModeMask(int which) {
    SequencePlayerState& p = Player();
    return which == 0 ? p.noiseVoices : which == 1 ? p.fmVoices : p.reverbVoices;
}
// Music channels share one mask per mode in their player, with one bit for each channel. A mode
// change in either branch asks the driver to work out the voice modes again.
void SetMode(SequenceChannel& c, uint32_t bit, int which, bool on) {
    if (IsSfx(c)) {
        // Effects keep their modes on the channel (bit 0 noise, 1 FM, 2 reverb); FM only
        // on the second channel of a pair.
        if (which == 1 && !(c.flags & kChannelPairSecond)) return;
        c.saved[3] = static_cast<uint16_t>(on ? c.saved[3] | (1u << which) : c.saved[3] & ~(1u << which));
    } else {
        uint32_t& mask = ModeMask(which);
        mask = on ? mask | bit : mask & ~bit;
    }
    g_SoundDriver.updateFlags |= kDriverUpdateVoiceModes;
}
void OpNoiseOn(SequenceChannel& c, uint32_t bit) { SetMode(c, bit, 0, true); }
void OpNoiseOff(SequenceChannel& c, uint32_t bit) { SetMode(c, bit, 0, false); }
void OpFmOn(SequenceChannel& c, uint32_t bit) { SetMode(c, bit, 1, true); }
void OpFmOff(SequenceChannel& c, uint32_t bit) { SetMode(c, bit, 1, false); }
void OpReverbOn(SequenceChannel& c, uint32_t bit) { SetMode(c, bit, 2, true); }
void OpReverbOff(SequenceChannel& c, uint32_t bit) { SetMode(c, bit, 2, false); }
void OpKeyMode1(SequenceChannel& c, uint32_t) { c.keyMode = 1; }
void OpKeyMode4(SequenceChannel& c, uint32_t) {
    if (IsSfx(c)) c.keyMode = 4;
}
void OpNoiseClock(SequenceChannel& c, uint32_t) {
    const uint8_t v = ReadByte(c);
    uint16_t& clock = IsSfx(c) ? g_SoundDriver.sfxNoiseClock : Player().noiseClock;
    // Operands below 64 set the clock, larger ones add to it modulo 64. With the clock at 10,
    // operand 254 gives 264 & 63 = 8, a step of -2.
    clock = v < 64 ? v : static_cast<uint16_t>((clock + v) & 0x3F);
    g_SoundDriver.updateFlags |= kDriverUpdateNoiseClock;
}
// Envelope word edits: lower word attack (bits 8..15), decay (4..7), sustain level (0..3);
// upper word sustain (6..15), release (0..5).
void SetBits(uint16_t& word, int shift, int width, uint32_t value) {
    // Bits of the value beyond the field are cut off, so a large operand cannot spill into
    // neighbouring fields: 0x1F written to the decay field sets 0xF0 and nothing above it.
    const uint32_t mask = ((1u << width) - 1) << shift;
    word = static_cast<uint16_t>((word & ~mask) | ((value << shift) & mask));
}
// Only seven bits are written, because bit 15 holds the attack mode and has a code of its own.
void OpAttackRate(SequenceChannel& c, uint32_t) { SetBits(c.envelope1, 8, 7, ReadByte(c)); c.updateFlags |= 0x80; }
void OpDecayRate(SequenceChannel& c, uint32_t) { SetBits(c.envelope1, 4, 4, ReadByte(c)); c.updateFlags |= 0x80; }
void OpSustainLevel(SequenceChannel& c, uint32_t) { SetBits(c.envelope1, 0, 4, ReadByte(c)); c.updateFlags |= 0x80; }
void OpSustainRate(SequenceChannel& c, uint32_t) { SetBits(c.envelope2, 6, 7, ReadByte(c)); c.updateFlags |= 0x80; }
void OpReleaseRate(SequenceChannel& c, uint32_t) { SetBits(c.envelope2, 0, 5, ReadByte(c)); c.updateFlags |= 0x80; }
void OpAttackMode(SequenceChannel& c, uint32_t) { SetBits(c.envelope1, 15, 1, ReadByte(c) == 5); c.updateFlags |= 0x80; }
void OpSustainMode(SequenceChannel& c, uint32_t) {
    const uint8_t mode = ReadByte(c);  // 1 linear up, 3 linear down, 5 exponential up, 7 exponential down
    // Bit 2 of the operand goes to bit 15 of the word and bit 1 to bit 14. Mode 5 thus gives
    // binary 10, and mode 3 gives 01.
    SetBits(c.envelope2, 14, 2, ((mode >> 2) & 1) << 1 | ((mode >> 1) & 1));
    c.updateFlags |= 0x80;
}
void OpReleaseMode(SequenceChannel& c, uint32_t) { SetBits(c.envelope2, 5, 1, ReadByte(c) == 7); c.updateFlags |= 0x80; }
void OpDecaySustain(SequenceChannel& c, uint32_t) {
    SetBits(c.envelope1, 4, 4, ReadByte(c));
    SetBits(c.envelope1, 0, 4, ReadByte(c));
    c.updateFlags |= 0x80;
}
void OpFirstVoice(SequenceChannel& c, uint32_t) { Player().firstVoice = std::min<uint32_t>(ReadByte(c), 23); }
void OpFirstVoiceZero(SequenceChannel&, uint32_t) { Player().firstVoice = 0; }
void OpRepeatStart(SequenceChannel& c, uint32_t) {
    // Repeats nest four deep in a ring. A fifth level wraps round and overwrites the outermost
    // one.
    c.repeatDepth = (c.repeatDepth + 1) & 3;
    c.repeatStart[c.repeatDepth] = c.cursor;
    c.repeatCounter[c.repeatDepth] = 0;
}
// The start may be null when a repeat end comes without a repeat start, so it is tested before the
// cursor is moved to it.
bool RepeatTargetValid(SequenceChannel& c) {
    const uint8_t* start = c.repeatStart[c.repeatDepth];
    if (start == nullptr || !c.data.Contains(start, 1)) {
        g_StepFault = true;
        return false;
    }
    return true;
}
void OpRepeatEnd(SequenceChannel& c, uint32_t) {
    const uint8_t count = ReadByte(c);
    if (g_StepFault) return;
    uint16_t& counter = c.repeatCounter[c.repeatDepth];
    // The count is the total number of passes. With 3, the first two ends jump back and the third
    // leaves the repeat and goes up one level. Counts 0 and 1 both play the body once.
    if (++counter >= count) {
        c.repeatDepth = (c.repeatDepth + 3) & 3;
        return;
    }
    if (RepeatTargetValid(c)) c.cursor = c.repeatStart[c.repeatDepth];
}
void OpRepeatCountJump(SequenceChannel& c, uint32_t) {
    const uint8_t count = ReadByte(c);
    // The counter holds finished passes, so counter + 1 is the pass now playing: a count of 2
    // jumps during the second pass. On other passes the offset is read only to step over it.
    if (c.repeatCounter[c.repeatDepth] + 1 == count) JumpByOperand(c);
    else ReadU16(c);
}
void OpRepeatCountJumpLeave(SequenceChannel& c, uint32_t) {
    const uint8_t count = ReadByte(c);
    if (c.repeatCounter[c.repeatDepth] + 1 == count) {
        JumpByOperand(c);
        // This jump leaves the repeat, so its level has to be given up here. Otherwise the next
        // repeat end would count on the wrong level.
        c.repeatDepth = (c.repeatDepth + 3) & 3;
    } else {
        ReadU16(c);
    }
}
void OpRepeatForever(SequenceChannel& c, uint32_t) {
    // Neither counts nor gives up the level. A channel marked to end at its loop does not get
    // here, since StepSequenceChannel turns the code into an end first.
    if (RepeatTargetValid(c)) c.cursor = c.repeatStart[c.repeatDepth];
}
void OpFixedDuration(SequenceChannel& c, uint32_t) { c.fixedDuration = ReadByte(c); }
void OpFixedDurationAdd(SequenceChannel& c, uint32_t) {
    const int8_t delta = static_cast<int8_t>(ReadByte(c));
    // Zero means that no fixed duration is set, and adding must not switch it on. The clamp to 1
    // likewise keeps a reduction from switching it off: 4 with -10 becomes 1.
    if (c.fixedDuration == 0) return;
    c.fixedDuration = static_cast<uint16_t>(std::clamp(c.fixedDuration + delta, 1, 255));
}
void OpDrumOn(SequenceChannel& c, uint32_t) {
    if (Player().drumTable != nullptr) c.flags |= kChannelDrum;
}
void OpDrumOff(SequenceChannel& c, uint32_t) { c.flags &= ~kChannelDrum; }
void OpTimeSignature(SequenceChannel& c, uint32_t) {
    SequencePlayerState& p = Player();
    p.ticksPerBeat = ReadByte(c);
    p.beatsPerMeasure = ReadByte(c);
    p.beat = 0;
    p.tick = 0;
}
void OpMeasure(SequenceChannel& c, uint32_t) {
    const uint8_t lo = ReadByte(c);
    Player().measure = static_cast<uint16_t>((ReadByte(c) << 8) | lo);
}
void OpNoiseNotes(SequenceChannel& c, uint32_t bit) {
    c.noiseNotes = ReadByte(c);
    SetMode(c, bit, 0, true);
}
void OpNoiseCounter(SequenceChannel& c, uint32_t) { c.noiseNotes = ReadByte(c); }
void OpFmNotes(SequenceChannel& c, uint32_t bit) {
    c.fmNotes = ReadByte(c);
    SetMode(c, bit, 1, true);
}
void OpFmCounter(SequenceChannel& c, uint32_t) { c.fmNotes = ReadByte(c); }
void OpModesOff(SequenceChannel& c, uint32_t bit) {
    SetMode(c, bit, 0, false);
    SetMode(c, bit, 1, false);
    SetMode(c, bit, 2, false);
    c.noiseNotes = 0;
    c.fmNotes = 0;
}
// A marker bit no driver code reads; kept apart from the key-split bit.
void OpSecondFlagSet(SequenceChannel& c, uint32_t) { c.flags |= kChannelMarker; }
void OpSecondFlagClear(SequenceChannel& c, uint32_t) { c.flags &= ~kChannelMarker; }
void OpEndAtLoopOn(SequenceChannel& c, uint32_t) { c.flags |= kChannelEndAtLoop; }
void OpEndAtLoopOff(SequenceChannel& c, uint32_t) { c.flags &= ~kChannelEndAtLoop; }
void OpStartEffect(SequenceChannel& c, uint32_t) {
    // Sound effects from sequence data start once the effect code is built.
    ReadU16(c);
    ReadU16(c);
}
// The player's transpose table: 12 signed bytes inside the driver table.
void OpDriverTable(SequenceChannel& c, uint32_t) {
    const uint8_t offset = ReadByte(c);
    // After a failed read the offset is a made-up 0, which would pass the range test and change
    // the player's table.
    if (g_StepFault) return;
    if (offset + 12u > sizeof g_SoundDriverTable) {
        LogFormat(LogLevel::Error, "audio", "driver table offset {} outside the table", offset);
        return;
    }
    Player().driverTable = g_SoundDriverTable + offset;
}
void OpPriorityOn(SequenceChannel& c, uint32_t bit) {
    // Priority bits belong to music players. An effect's bit counts in a different set, so setting
    // it here would mark an unrelated music channel.
    if (!IsSfx(c)) Player().priority |= bit;
}
void OpPriorityOff(SequenceChannel& c, uint32_t bit) {
    if (!IsSfx(c)) Player().priority &= ~bit;
}
void OpRandomDepth(SequenceChannel& c, uint32_t) { c.randomDepth = ReadByte(c); }
void OpRandomDepthOff(SequenceChannel& c, uint32_t) { c.randomDepth = 0; }

struct HandlerRow {
    uint32_t address;
    SequenceOpcodeHandler handler;
};

// The handlers under the console addresses the boot executable's tables name.
const HandlerRow kHandlers[] = {
    {0x8001b138, OpEnd},           {0x8001cd2c, OpEnd},          {0x8001b20c, OpEndWhileQueued},
    {0x8001b248, OpTempo},         {0x8001b294, OpTempoSlide},   {0x8001b334, OpReverbDepth},
    {0x8001b37c, OpReverbDepthSlide}, {0x8001b424, OpJump},      {0x8001b450, OpConditionJump},
    {0x8001b4a8, OpCall},          {0x8001b4e0, OpReturn},       {0x8001b4ec, OpExpression},
    {0x8001b514, OpExpressionSlide}, {0x8001b598, OpVolume},     {0x8001b5c8, OpVolumeSlide},
    {0x8001b654, OpNoteEnvelope},  {0x8001b6e4, OpLegatoOn},     {0x8001b6f8, OpLegatoOff},
    {0x8001b70c, OpMarker},        {0x8001b72c, OpNothing},      {0x8001c378, OpNothing},
    {0x8001c39c, OpNothing},       {0x8001b734, OpVolume2},      {0x8001b778, OpVolume2Slide},
    {0x8001b804, OpPan},           {0x8001b838, OpPanSlide},     {0x8001b8c4, OpOctave},
    {0x8001b8e0, OpOctaveUp},      {0x8001b8f8, OpOctaveDown},   {0x8001b910, OpInstrument},
    {0x8001b9b8, OpSilentInstrument}, {0x8001ba24, OpKeySplit},  {0x8001bab8, OpEnvelopeReset},
    {0x8001bb00, OpTranspose},     {0x8001bb24, OpTransposeAdd}, {0x8001bb50, OpPortamento},
    {0x8001bb98, OpAutoPortamento}, {0x8001bbd0, OpAutoPortamentoOff}, {0x8001bbd8, OpDetune},
    {0x8001bc38, OpDetuneAdd},     {0x8001bc9c, OpPitchLfo},     {0x8001bd94, OpPitchLfoDepth},
    {0x8001bdf4, OpPitchLfoDepthSlide}, {0x8001be60, OpPitchLfoOff}, {0x8001be84, OpVolumeLfo},
    {0x8001bf34, OpVolumeLfoDepth}, {0x8001bf58, OpVolumeLfoDepthSlide}, {0x8001bfc8, OpVolumeLfoOff},
    {0x8001bfec, OpPanLfo},        {0x8001c058, OpPanLfoDepth},  {0x8001c078, OpPanLfoDepthSlide},
    {0x8001c0e4, OpPanLfoOff},     {0x8001c108, OpNoiseOn},      {0x8001c168, OpNoiseOff},
    {0x8001c1d0, OpFmOn},          {0x8001c244, OpFmOff},        {0x8001c2ac, OpReverbOn},
    {0x8001c30c, OpReverbOff},     {0x8001c36c, OpKeyMode1},     {0x8001c380, OpKeyMode4},
    {0x8001c3a4, OpNoiseClock},    {0x8001c440, OpAttackRate},   {0x8001c484, OpDecayRate},
    {0x8001c4b8, OpSustainLevel},  {0x8001c4e8, OpSustainRate},  {0x8001c52c, OpReleaseRate},
    {0x8001c56c, OpAttackMode},    {0x8001c5b0, OpSustainMode},  {0x8001c628, OpReleaseMode},
    {0x8001c9f0, OpDecaySustain},  {0x8001c66c, OpFirstVoice},   {0x8001c68c, OpFirstVoiceZero},
    {0x8001c69c, OpRepeatStart},   {0x8001c6ec, OpRepeatEnd},    {0x8001c780, OpRepeatCountJump},
    {0x8001c7ec, OpRepeatCountJumpLeave}, {0x8001c868, OpRepeatForever}, {0x8001c8bc, OpFixedDuration},
    {0x8001c8e4, OpFixedDurationAdd}, {0x8001c92c, OpDrumOn},    {0x8001c964, OpDrumOff},
    {0x8001c97c, OpTimeSignature}, {0x8001c9b4, OpMeasure},      {0x8001ca2c, OpNoiseNotes},
    {0x8001ca70, OpNoiseCounter},  {0x8001caa0, OpFmNotes},      {0x8001cae4, OpFmCounter},
    {0x8001cb14, OpModesOff},      {0x8001cb7c, OpSecondFlagSet}, {0x8001cb90, OpSecondFlagClear},
    {0x8001cc84, OpSecondFlagSet}, {0x8001cba4, OpEndAtLoopOn},  {0x8001cbb8, OpEndAtLoopOff},
    {0x8001cbcc, OpStartEffect},   {0x8001cc98, OpDriverTable},  {0x8001ccc8, OpPriorityOn},
    {0x8001cce8, OpPriorityOff},   {0x8001cd08, OpRandomDepth},  {0x8001cd24, OpRandomDepthOff},
};

}  // namespace

Content::ModuleDataSection SoundDriverModuleData() {
    // Built on the first call and static, so the rows are still there after the function returns.
    static const auto rows = [] {
        std::array<Content::ConsoleAddressRecord, std::size(kHandlers)> out{};
        for (size_t i = 0; i < std::size(kHandlers); ++i)
            out[i] = Content::FunctionAt(kSoundDriverModule, kHandlers[i].address, kHandlers[i].handler);
        return out;
    }();
    // Codes 0xA0-0xFF (+0x20DE0, 96 handlers) and the sub-codes of 0xFE (+0x20F60, 32).
    static const Content::PointerTableRecord tables[] = {
        Content::PointerTableAt(kSoundDriverModule, 0x20DE0, g_SequenceOpcodeTable),
        Content::PointerTableAt(kSoundDriverModule, 0x20F60, g_SequenceExtendedOpcodeTable),
    };
    return {"audio/driver", {}, rows, tables};
}

// ---- notes ------------------------------------------------------------------------

uint16_t NotePitch(uint32_t instrument, int32_t n, uint8_t detune, int32_t* detuneOut) {
    // Returns the note's pitch without the detune, which goes to detuneOut as a separate
    // difference when the caller wants it. The sum is done with 8 extra fraction bits that are
    // dropped at the end.
    const NativeInstrument& in = g_NativeInstrumentTable[instrument & 0xFF];
    const uint32_t f = static_cast<uint16_t>(in.fineTune);
    const int32_t d = n - in.rootNote;
    // Floor arithmetic keeps the table index in 0 to 11 for notes below the root. One semitone
    // below gives d = -1, k = 11 and octaves = -1, which is the top table entry one octave down.
    const int32_t k = ((d % 12) + 12) % 12;
    const int32_t octaves = (d - k) / 12;  // floor division
    const uint64_t p = g_SequenceTables.pitch[k];
    // Fine tune below 0x8000 raises the pitch by f / 32768, and from 0x8000 up it scales it by f /
    // 65536. With p = 4096, 0x4000 gives 6144 and 0xC000 gives 3072, each with 8 fraction bits.
    uint64_t g = f != 0 ? (f >= 0x8000 ? (f * p) >> 8 : f * p / 128 + p * 256) : p << 8;
    // Detune bytes from 0x80 up lower the pitch by 1 - detune / 256, and smaller ones raise it by
    // detune / 128: 0xC0 is a quarter down, 0x40 a half up.
    int64_t dt = detune >= 0x80 ? static_cast<int64_t>(detune * g / 256) - static_cast<int64_t>(g)
                                : static_cast<int64_t>(detune * g / 128);
    const int32_t shift = std::min(std::abs(octaves), 31);
    if (octaves < 0) {
        g >>= shift;
        dt >>= shift;
    } else {
        g <<= shift;
        dt = static_cast<int64_t>(static_cast<uint64_t>(dt) << shift);  // wraps as the console's words did
    }
    if (detuneOut != nullptr) *detuneOut = static_cast<int32_t>(dt >> 8);
    // The result is cut to 16 bits, so notes far above the root wrap instead of stopping at a
    // highest pitch.
    return static_cast<uint16_t>(g >> 8);
}

namespace {

// A byte class of the lookahead: below 143 a pitch or tie, 143 and above a rest.
uint32_t PeekFrom(SequenceChannel& c) {
    // The walk works on copies of the cursor and the repeat state, so the channel still plays
    // these bytes itself later. keyMode is the exception: it is changed on the channel, and the
    // gate of the note being set up depends on that.
    const uint8_t* p = c.cursor;
    uint16_t depth = c.repeatDepth;
    uint16_t counters[4] = {c.repeatCounter[0], c.repeatCounter[1], c.repeatCounter[2], c.repeatCounter[3]};
    const uint8_t* callReturn = c.callReturn;
    auto at = [&](size_t k, uint8_t& out) {
        if (!c.data.Contains(p, k + 1)) return false;
        out = p[k];
        return true;
    };
    auto jump = [&](const uint8_t* base, int32_t offset) {
        const int64_t index = (base - c.data.begin) + int64_t{offset};
        if (index < 0 || index >= c.data.end - c.data.begin) return false;
        p = c.data.begin + index;
        return true;
    };
    auto i16 = [&](size_t k, int16_t& out) {
        uint8_t lo, hi;
        if (!at(k, lo) || !at(k + 1, hi)) return false;
        out = static_cast<int16_t>(lo | (hi << 8));
        return true;
    };
    for (uint32_t ops = 0; ops < kMaxOpcodesPerStep; ++ops) {
        uint8_t b;
        if (!at(0, b)) return kPeekEnd;
        if (b < 0xA0) {
            // A rest ahead clears bits 1 and 4 of keyMode, so that the present note is not held
            // over into silence.
            if (b >= 143) c.keyMode &= ~5;
            return b;
        }
        // Notes with a length byte are reported as a byte of the same class: 131 is the highest
        // pitch byte, 132 the lowest tie and 143 the lowest rest.
        if (b >= 0xF0 && b <= 0xFB) return 131;
        if (b == 0xFC) return 132;
        if (b == 0xFD) return 143;
        const uint8_t length = g_SequenceTables.opcodeLength[b - 0xA0];
        // A code with a known length can be stepped over. Length 0 marks codes that change the
        // flow or need special care, handled below. The limit on the step leaves the walk at the
        // data end, where the next read reports the channel's end.
        if (b != 0xFE && length != 0) {
            p += std::min<size_t>(length, c.data.end - p);
            continue;
        }
        switch (b) {
            case 0xC9: {
                uint8_t count;
                if (!at(1, count)) return kPeekEnd;
                // Follows OpRepeatEnd on the copied counters, so the lookahead goes back to the
                // repeat start on just those passes where the channel will.
                if (counters[depth] + 1 < count && c.repeatStart[depth] != nullptr &&
                    c.data.Contains(c.repeatStart[depth], 1)) {
                    ++counters[depth];
                    p = c.repeatStart[depth];
                } else {
                    depth = (depth + 3) & 3;
                    p += 2;
                }
                continue;
            }
            case 0xCA:
                if (c.flags & kChannelEndAtLoop) return kPeekEnd;
                if (c.repeatStart[depth] == nullptr || !c.data.Contains(c.repeatStart[depth], 1)) return kPeekEnd;
                p = c.repeatStart[depth];
                continue;
            case 0xCB:
            case 0xCD:
            case 0xD1:
            case 0xDB:
                // These codes also stop the present note from being joined to the next: with the
                // two bits cleared, StepSequenceChannel shortens its gate.
                c.keyMode &= ~5;
                p += std::min<size_t>(2, c.data.end - p);
                continue;
            case 0xFE: {
                uint8_t e;
                if (!at(1, e)) return kPeekEnd;
                const uint8_t extLength = e < sizeof g_SequenceTables.extendedOpcodeLength
                                              ? g_SequenceTables.extendedOpcodeLength[e] : 0;
                if (extLength != 0) {
                    p += std::min<size_t>(extLength, c.data.end - p);
                    continue;
                }
                int16_t offset;
                if (e == 6 || e == 14) {
                    // The operand begins behind 0xFE and the sub-code, and its offset counts from
                    // there, as in JumpByOperand.
                    if (!i16(2, offset) || !jump(p + 2, offset)) return kPeekEnd;
                    continue;
                }
                if (e == 7) {
                    uint8_t v;
                    if (!at(2, v) || !i16(3, offset)) return kPeekEnd;
                    if (c.sfxFlag == 0 && g_SoundDriver.current->conditionValue < v) p += 5;
                    else if (!jump(p + 3, offset)) return kPeekEnd;
                    continue;
                }
                if (e == 8 || e == 9) {
                    uint8_t count;
                    if (!at(2, count) || !i16(3, offset)) return kPeekEnd;
                    if (counters[depth] + 1 == count) {
                        if (!jump(p + 3, offset)) return kPeekEnd;
                        if (e == 9) depth = (depth + 3) & 3;
                    } else {
                        // Steps over 0xFE, the sub-code, the count and the two offset bytes.
                        p += 5;
                    }
                    continue;
                }
                if (e == 15) {
                    if (callReturn == nullptr || !c.data.Contains(callReturn, 1)) return kPeekEnd;
                    p = callReturn;
                    continue;
                }
                if (e == 31 && !(g_SoundDriver.mainPlayer.flags & kPlayerQueuedWaits)) {
                    p += 2;
                    continue;
                }
                return kPeekEnd;
            }
            default:
                return kPeekEnd;
        }
    }
    // Jumps without a note: the lookahead gives up as at a channel end.
    return kPeekEnd;
}

uint32_t NoteClass(uint32_t byte) { return byte >= 143 ? 2u : (byte / 11 == 12 ? 1u : 0u); }  // 0 pitch 1 tie 2 rest

void StartLfo(SequenceChannel& c, int which) {
    const uint16_t selector = which == 0 ? c.plSelector : c.vlSelector;
    const int16_t* wave = selector < 256 ? g_LfoWaveformTable[selector] : nullptr;
    if (wave == nullptr) {
        LogFormat(LogLevel::Error, "audio.lfo", "unsupported source waveform selector={}", selector);
        g_StepFault = false;
        c.flags &= which == 0 ? ~kChannelPitchLfo : ~kChannelVolumeLfo;
        return;
    }
    LogFormat(LogLevel::Debug, "audio.lfo", "source selector={} program={}", selector, static_cast<const void*>(wave));
    c.lfoWave[which] = wave;
    if (which == 0) {
        c.plDelayCounter = c.plDelay;
        // A counter of 1 runs out on the first step after the delay, so the first waveform value
        // is read at once and not one period late.
        c.plPeriodCounter = 1;
        c.plPosition = 0;
    } else {
        c.vlDelayCounter = c.vlDelay;
        c.vlPeriodCounter = 1;
        c.vlPosition = 0;
    }
}

const uint8_t* EntryIn(const SequencePlayerState& p, const uint8_t* table, size_t offset, size_t bytes) {
    if (table == nullptr) return nullptr;
    const ByteSpan seq{p.sequence, p.sequence + p.sequenceSize};
    // The offset is compared with the bytes left before it is added, so no pointer beyond the
    // sequence is formed.
    if (!seq.Contains(table, 0) || static_cast<size_t>(seq.end - table) < offset ||
        !seq.Contains(table + offset, bytes))
        return nullptr;
    return table + offset;
}

void KeyOffChannel(SequenceChannel& c, uint32_t bit) {
    if (c.sfxFlag) {
        g_SoundDriver.sfxPendingKeyOff |= bit;
        // Also withdraws a key-on still waiting, or the effect would be started after it was told
        // to stop.
        g_SoundDriver.sfxPendingKeyOn &= ~bit;
    } else {
        g_SoundDriver.current->keyOff |= bit;
    }
}

}  // namespace

// Not a pure query: like the lookahead inside a step, it can clear bits of the channel's keyMode.
uint32_t PeekNextEvent(SequenceChannel& channel) { return PeekFrom(channel); }

void StepSequenceChannel(SequenceChannel& c, uint32_t bit) {
    g_StepFault = false;
    g_ChannelEnded = false;
    uint32_t note = 0, lengthCode = 0, explicitDuration = 0;
    for (uint32_t ops = 0;; ++ops) {
        // The limit stops byte code that loops without reaching a note, which would otherwise hang
        // the caller. A fault raised by a handler is picked up here on the next pass.
        if (ops >= kMaxOpcodesPerStep || g_StepFault) {
            LogFormat(LogLevel::Error, "audio", "sequence channel {}: {}; channel ended", std::countr_zero(bit | 0x80000000u),
                      g_StepFault ? "byte code left its data" : "no note within 1024 opcodes");
            EndSequenceChannel(c, bit);
            if (!c.sfxFlag) g_SoundDriver.current->keyOff |= bit;
            return;
        }
        if (!c.data.Contains(c.cursor, 1)) {
            g_StepFault = true;
            continue;
        }
        uint8_t b = *c.cursor++;
        if (b < 0xA0) {
            // One byte carries both note and length: 91 is note 8 with length code 3. Notes 0 to
            // 11 are semitones, 12 is a tie, 13 and above are rests.
            note = b / 11;
            lengthCode = b % 11;
            break;
        }
        if (b >= 0xF0 && b <= 0xFD) {
            // The same note numbers 0 to 13, followed by an explicit length in ticks, where 0
            // means 256.
            note = b - 0xF0u;
            lengthCode = 0;
            explicitDuration = ReadByte(c);
            if (g_StepFault) continue;
            if (explicitDuration == 0) explicitDuration = 256;
            break;
        }
        if (b == 0xFE) {
            const uint8_t e = ReadByte(c);
            SequenceOpcodeHandler handler = e < 32 ? g_SequenceExtendedOpcodeTable[e] : nullptr;
            if (!g_StepFault && handler == nullptr && e < 32) Content::ReportNullTableEntry("sequence code 0xFE", e);
            if (!g_StepFault && handler == nullptr) g_StepFault = true;
            if (g_StepFault) continue;
            handler(c, bit);
            ++c.stepCounter;
            if (g_ChannelEnded) {
                if (!c.sfxFlag) g_SoundDriver.current->keyOff |= bit;
                return;
            }
            continue;
        }
        // 0xFF is a second end code and shares the handler of 0xA0.
        if (b == 0xFF) b = 0xA0;
        // Code 0xCA jumps back without limit. With this flag the channel is keyed off and ends
        // there instead.
        if (b == 0xCA && (c.flags & kChannelEndAtLoop)) {
            KeyOffChannel(c, bit);
            b = 0xA0;
        }
        SequenceOpcodeHandler handler = g_SequenceOpcodeTable[b - 0xA0];
        // Without a handler the code's operands are unknown: the channel ends.
        if (handler == nullptr) Content::ReportNullTableEntry("sequence code", b);
        if (handler == nullptr) handler = OpEnd;
        handler(c, bit);
        ++c.stepCounter;
        // Code 0xA0 ends the channel even if the handler in its table slot did not do so.
        if (b == 0xA0 || g_ChannelEnded) {
            if (!g_ChannelEnded) EndSequenceChannel(c, bit);
            if (!c.sfxFlag) g_SoundDriver.current->keyOff |= bit;
            return;
        }
    }

    ++c.stepCounter;
    // Has to come before the gate is worked out, since the lookahead may clear the keyMode bits
    // tested below.
    const uint32_t peek = NoteClass(PeekFrom(c));
    uint32_t d;
    uint16_t gate;
    if (c.fixedDuration != 0 || explicitDuration != 0) {
        d = c.fixedDuration != 0 ? c.fixedDuration : explicitDuration;
        gate = static_cast<uint16_t>(d);
        // The gate closes two ticks early so that the next note can be struck afresh. With 48
        // ticks, a plain pitch next gives a gate of 46, while a tie, or a pitch under keyMode 1 or
        // 4, keeps all 48.
        if (peek == 2 || (peek == 0 && !(c.keyMode & 5))) gate = static_cast<uint16_t>(gate - 2);
    } else {
        // Used only without a fixed or explicit duration. A fixed one wins over an explicit one,
        // which wins over the length code.
        d = g_SequenceTables.duration[lengthCode];
        gate = static_cast<uint16_t>(peek == 1 || (c.keyMode & 5) ? d : d - 2);
    }
    c.duration = static_cast<uint16_t>(d);
    c.gate = (c.flags & kChannelFullGate) ? c.duration : gate;
    c.lastDuration = static_cast<uint16_t>(d);
    c.updateFlags |= kUpdateKeyOnPending;

    SequencePlayerState& p = *g_SoundDriver.current;
    if (note >= 13) {  // rest
        if (!c.sfxFlag) p.sounding &= ~bit;
        // Only a channel that holds a voice is keyed off.
        if (c.voice < kNoVoice) KeyOffChannel(c, bit);
        // A rest ends automatic portamento, so the note after it starts on its own pitch.
        c.autoPortaTicks = 0;
        c.portaTicks = 0;
        c.pitchLfoOffset = 0;
        return;
    }
    const bool tie = note == 12;
    int32_t n = c.octave * 12 + static_cast<int32_t>(tie ? c.currentNote % 12 : note);
    // A tie keeps the current note in full, including an octave that has since been changed for
    // later notes.
    if (tie) n = c.currentNote;
    // A tie, or bit 2 of keyMode, lets the sounding voice go on: no key-on and no new instrument,
    // only the pitch and slide work below.
    if (!tie && !(c.keyMode & 2)) {
        if ((c.flags & kChannelDrum) && !c.sfxFlag) {
            // Drum entries take 5 bytes per note, so note 40 starts at offset 200. The first four
            // give the instrument, the note to play in its place, the volume and the pan.
            const uint8_t* entry = EntryIn(p, p.drumTable, size_t(n) * 5, 5);
            if (entry == nullptr) {
                LogFormat(LogLevel::Error, "audio", "drum entry {} outside the sequence", n);
            } else {
                BindInstrument(c, entry[0]);
                n = entry[1];
                c.volume = static_cast<int32_t>(static_cast<uint32_t>(entry[2] & 0x7F) << 23);
                c.pan = static_cast<uint16_t>((entry[3] + 64) << 8);
            }
        } else {
            // The table shifts each of the 12 semitones separately and comes before key split, so
            // the instrument is chosen by the shifted note.
            if ((g_SoundDriver.status.word1 & 0x10) && p.driverTable != nullptr) n += static_cast<int8_t>(p.driverTable[n % 12]);
            if (c.flags & kChannelKeySplit) {
                // Entries: (highest note, instrument) pairs, ended by a highest note of 127.
                for (const uint8_t* e = c.keySplitEntry; e != nullptr; e += 2) {
                    // Checked pair by pair, because a list without its end mark would otherwise
                    // run on past the sequence. With pairs (59, 1) and (127, 2), note 60 takes
                    // instrument 2.
                    if (EntryIn(p, e, 0, 2) == nullptr) {
                        LogFormat(LogLevel::Error, "audio", "key-split entry outside the sequence");
                        break;
                    }
                    if (n <= e[0] || e[0] >= 127) {
                        BindInstrument(c, e[1]);
                        break;
                    }
                }
            }
        }
        if (c.sfxFlag) {
            g_SoundDriver.sfxPendingKeyOn |= bit;
        } else {
            p.keyOn |= bit;
            // A voice that is still sounding gets a key-off along with the key-on, so that the new
            // note is struck afresh.
            if (p.sounding & bit) p.keyOff |= bit;
        }
        if (c.flags & kChannelNoteEnvelope) {
            // Starts the volume ramp again from the values OpNoteEnvelope saved.
            c.noteVolume = static_cast<int32_t>(static_cast<uint32_t>(c.saved[0]) << 16);
            c.noteVolumeTicks = c.saved[1];
        }
    }
    int32_t detune = 0;
    uint32_t pitch = NotePitch(c.instrument, n + c.transpose, static_cast<uint8_t>(c.rawDetune), &detune);
    if (c.autoPortaTicks != 0 && c.previousNote != 0 && !tie) {
        // previousNote is stored without transpose, so the transpose is added here as it is for
        // the new note.
        const uint32_t from = NotePitch(c.instrument, c.previousNote + c.transpose, 0, nullptr);
        // The slide starts at the distance back to the old pitch and shrinks to zero. From 4096 to
        // 6144 in 8 ticks it starts at -2048 and rises by 256 a tick, both with 16 fraction bits.
        c.pitchSlide = static_cast<int32_t>((int64_t{from} - pitch) << 16);
        c.pitchSlideStep = static_cast<int32_t>(-(int64_t{c.pitchSlide}) / c.autoPortaTicks);
        c.portaTicks = c.autoPortaTicks;
    }
    if (c.randomDepth != 0) {
        const int8_t r = g_SequenceTables.random[g_SoundDriver.randomIndex & 0xFF];
        // Random values push further up than down: the divisor is 128 for positive ones and 512
        // for negative ones. With depth 128 and pitch 4096, a value of 64 gives 5120 and -64 gives
        // 3840.
        const int64_t u = int64_t{c.randomDepth} * pitch / 256 * r;
        pitch = static_cast<uint32_t>(std::clamp<int64_t>(pitch + (r < 0 ? u / 512 : u / 128), 0, 0x3FFF));
    }
    // Stored only now, because the portamento above still needs the note before. For drums this is
    // the replaced note, without transpose.
    c.previousNote = static_cast<int16_t>(n);
    c.currentNote = static_cast<int16_t>(n);
    c.basePitch = pitch;
    // With a raw detune of 0 nothing needs storing, since OpDetune and OpDetuneAdd have then
    // already set the amount to 0.
    if (c.rawDetune != 0) c.detune = detune;
    if (!c.sfxFlag) p.sounding |= bit;
    c.updateFlags |= 0x13;
    if (c.flags & kChannelPitchLfo) {
        const uint32_t raw = c.plRawDepth;
        // The top bit of the raw depth selects the whole pitch as the range, otherwise 15/256 of
        // it. At pitch 4096, 0x4000 gives 64 * 240 / 128 = 120, and 0xC000 gives 2048. A depth
        // slide is therefore heard from the next note or tie on.
        const uint64_t base = (raw & 0x8000) ? pitch : (uint64_t{pitch} * 15) >> 8;
        c.plDepth = static_cast<uint16_t>((((raw >> 8) & 0x7F) * base) >> 7);
        // A tie takes the new depth but does not restart the waveform, so the vibrato runs on
        // through it.
        if (!tie) StartLfo(c, 0);
    }
    if ((c.flags & kChannelVolumeLfo) && !tie) StartLfo(c, 1);
    c.pitchLfoOffset = 0;
    if (c.portaTicks == 0) c.pitchSlide = 0;
}

// Per-tick slides and LFOs of one stepped channel.
void StepChannelSlides(SequenceChannel& c) {
    // The value ends after its tick count, not on reaching the target, and may fall short by the
    // rounding of the step: 100 in 3 ticks adds 33 three times. A refresh is asked for only when
    // the high byte changes.
    auto slide16 = [&](uint16_t& value, uint16_t step, uint16_t& ticks, uint32_t refresh) {
        if (ticks == 0) return;
        const uint16_t before = value;
        value = static_cast<uint16_t>(value + step);
        --ticks;
        if ((before >> 8) != (value >> 8)) c.updateFlags |= refresh;
    };
    slide16(c.expression, c.expressionStep, c.expressionTicks, kUpdateVolume);
    slide16(c.volume2, c.volume2Step, c.volume2Ticks, kUpdateVolume);
    slide16(c.pan, c.panStep, c.panTicks, kUpdateVolume);
    if (c.volumeTicks != 0) {
        const int32_t before = c.volume;
        // Added as unsigned, because signed overflow is undefined while this wraps.
        c.volume = static_cast<int32_t>(static_cast<uint32_t>(c.volume) + static_cast<uint32_t>(c.volumeStep));
        --c.volumeTicks;
        if ((before >> 16) != (c.volume >> 16)) c.updateFlags |= kUpdateVolume;
    }
    if ((c.flags & kChannelNoteEnvelope) && c.noteVolumeTicks != 0) {
        c.noteVolume = static_cast<int32_t>(static_cast<uint32_t>(c.noteVolume) + static_cast<uint32_t>(c.noteVolumeStep));
        --c.noteVolumeTicks;
        c.updateFlags |= kUpdateVolume;
    }
    if (c.portaTicks != 0) {
        c.pitchSlide = static_cast<int32_t>(static_cast<uint32_t>(c.pitchSlide) + static_cast<uint32_t>(c.pitchSlideStep));
        if (--c.portaTicks == 0) {
            // When the slide ends, its whole part becomes part of the base pitch, or the pitch
            // would jump back once pitchSlide is cleared.
            c.basePitch = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{c.basePitch} + (c.pitchSlide >> 16), 0, 0x3FFF));
            c.pitchSlide = 0;
        }
        c.updateFlags |= kUpdatePitch;
    }
    // The depths ask for no refresh. They reach the voice only through the LFO values worked out
    // from them.
    slide16(c.plRawDepth, c.plDepthStep, c.plDepthTicks, 0);
    slide16(c.vlDepth, c.vlDepthStep, c.vlDepthTicks, 0);
    slide16(c.pnDepth, c.pnDepthStep, c.pnDepthTicks, 0);
    // LFOs: each waits out its delay, then reads the next waveform value every period.
    // A pair of zero values followed by an offset jumps within the waveform.
    auto next = [](const int16_t* wave, uint16_t& position) {
        int16_t v = wave[position];
        if (v == 0 && wave[position + 1] == 0) {
            // The jump counts from the word that holds the offset: zeros at 5 and 6 and -7 at 7
            // lead back to position 0.
            position = static_cast<uint16_t>(position + 2 + wave[position + 2]);
            v = wave[position];
        }
        ++position;
        return int64_t{v};
    };
    if ((c.flags & kChannelPitchLfo) && c.lfoWave[0] != nullptr) {
        if (c.plDelayCounter != 0) --c.plDelayCounter;
        else if (--c.plPeriodCounter == 0) {
            c.plPeriodCounter = c.plPeriod;
            const int64_t v = next(c.lfoWave[0], c.plPosition);
            int64_t offset = (v * c.plDepth) >> 16;
            // Upward swings are doubled. With depth 120, a waveform value of 16384 gives +60 and
            // -16384 gives -30.
            if (offset >= 0) offset *= 2;
            c.pitchLfoOffset = static_cast<int16_t>(std::clamp<int64_t>(offset, -32768, 32767));
            c.updateFlags |= kUpdatePitch;
        }
    }
    if ((c.flags & kChannelVolumeLfo) && c.lfoWave[1] != nullptr) {
        if (c.vlDelayCounter != 0) --c.vlDelayCounter;
        else if (--c.vlPeriodCounter == 0) {
            c.vlPeriodCounter = c.vlPeriod;
            const int64_t v = next(c.lfoWave[1], c.vlPosition);
            // The swing is a share of the channel volume, so quiet channels waver less. Volume
            // 16256 at depth 64 gives 8128, and a waveform value of 16384 makes that an offset of
            // 4064.
            const int64_t scaled = ((int64_t{c.volume >> 16}) * (c.vlDepth >> 8)) >> 7;
            c.volumeLfoOffset = static_cast<int16_t>(std::clamp<int64_t>((scaled * v) >> 15, -32768, 32767));
            c.updateFlags |= kUpdateVolume;
        }
    }
    if ((c.flags & kChannelPanLfo) && c.lfoWave[2] != nullptr) {
        if (--c.pnPeriodCounter == 0) {
            c.pnPeriodCounter = c.pnPeriod;
            const int64_t v = next(c.lfoWave[2], c.pnPosition);
            // Needs no clamp: a depth set by OpPanLfoDepth is at most 255 * 128 = 32640, so the
            // result fits in 16 bits.
            c.panLfoOffset = static_cast<int16_t>((v * c.pnDepth) >> 15);
            c.updateFlags |= kUpdateVolume;
        }
    }
}

void InitSequenceChannel(SequenceChannel& c, const uint8_t* cursor, ByteSpan data, bool fullGate) {
    // Voice and effect flag are carried over the reset. They say which voice and which kind of
    // channel this is, not what it plays.
    const uint32_t voice = c.voice;
    const uint16_t sfxFlag = c.sfxFlag;
    c = SequenceChannel{};
    c.voice = voice;
    c.sfxFlag = sfxFlag;
    c.data = data;
    c.cursor = cursor;
    c.duration = 4;
    // Gate and duration differ by the same two ticks as for an ordinary note.
    c.gate = 2;
    c.expression = 0x7F00;
    c.volume = 0x3FFF0000;
    c.volume2 = 0x4000;
    c.pan = 0x4000;
    c.flags = fullGate ? kChannelFullGate : 0;
    // Comes after the reset, which would wipe out the bound sample, envelope and update flag.
    BindInstrument(c, 0);
}

// Moves only the data and cursor. Unlike EndSequenceChannel, it leaves flags, masks and voices as
// they are.
void PointChannelAtEnd(SequenceChannel& c) {
    PointAtEnd(c);
}

}  // namespace OV::Audio
