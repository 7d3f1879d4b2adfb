#pragma once
// The sound data of the synthetic road disc, real enough to be heard once the driver's
// constant tables are there: the two wave banks of the sound start-up each hold one
// instrument whose sample is a short looping tone; the system effects (the New Game
// sounds and the chest's lid) select the effect bank's instrument, the room sequence the
// instrument bank's; the boot executable's opcode tables bind the handlers those streams
// use, by the opcode numbers of the tests' tables (support/SequenceBuilder.h).

#include "support/SequenceBuilder.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace OV::Test {

namespace RoadSound {
// The tone: one period of a sine of 28 samples at the banks' 44,100 Hz (1,575 Hz at the
// sample's own rate, pitch 4096), peaking at 7 x 4,096, in four 16-byte ADPCM blocks
// (filter 0, shift 0) that loop from the first.
inline constexpr uint32_t kToneSamples = 28, kToneBlocks = 4;
inline constexpr double kToneRate = 44100.0;
inline constexpr int32_t kTonePeak = 7 * 4096;
// The bank ids of the sound start-up's effect bank and instrument bank.
inline constexpr uint32_t kEffectBankId = 0, kInstrumentBankId = 1;
// The banks' one instrument: root note 60, no fine tune.
inline constexpr int32_t kRootNote = 60;
// The instruments the streams select: the effect bank's first (effect slot 1, 128) and
// the instrument bank's first (instrument slot A, 64).
inline constexpr uint8_t kEffectInstrument = 128, kMusicInstrument = 64;
// The notes: an effect on octave 5, note 9 (semitone 69), length code 0; the sequence on
// channel 0, octave 6, note 4 (semitone 76), two notes of length code 0, then its end.
inline constexpr uint8_t kEffectOctave = 5, kEffectNote = 9, kMusicOctave = 6, kMusicNote = 4;
// The system effect ids: the New Game sounds and the chest's lid (its first opening
// plays 59 and 60 once the delay of its switch has run out; 60 has no stream here).
inline constexpr uint32_t kNewGameEffects[] = {1, 2, 3};
inline constexpr uint32_t kChestLidEffect = 59;
// The boot executable's offsets of the byte-code handler tables (opcodes 0xA0..0xFF and
// the sub-codes of 0xFE), in console addresses of the handlers.
inline constexpr uint32_t kOpcodeTableOffset = 0x20DE0, kExtendedOpcodeTableOffset = 0x20F60;
}  // namespace RoadSound

// A wave bank of one instrument (sample and loop at the start of the sample data) whose
// sample is the tone, for the sound memory destination given.
inline std::string ToneWaveBankFile(uint32_t bankId, uint32_t destination) {
    using namespace RoadSound;
    std::vector<uint8_t> area(16 * kToneBlocks, 0);
    for (uint32_t b = 0; b < kToneBlocks; ++b) {
        uint8_t* block = area.data() + 16 * b;
        block[1] = b == 0 ? 0x04 : b + 1 == kToneBlocks ? 0x03 : 0x00;  // repeat start; end with repeat
        for (uint32_t i = 0; i < kToneSamples; ++i) {
            const int code = static_cast<int>(std::lround(7.0 * std::sin(2.0 * M_PI * i / kToneSamples)));
            block[2 + i / 2] |= static_cast<uint8_t>((code & 0x0F) << (4 * (i & 1)));
        }
    }
    std::string bank(64 + 16, '\0');
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(bank.data() + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(bank.data() + at, &v, 2); };
    std::memcpy(bank.data(), "QUAV", 4);
    put32(4, bankId);
    put32(16, destination);
    put32(20, static_cast<uint32_t>(area.size()));
    put32(28, 1);
    put16(64 + 10, static_cast<uint16_t>(kRootNote));
    put16(64 + 12, 0x80FF);  // envelope: fast attack, full sustain level
    put16(64 + 14, 0x5FC0);
    bank.append(area.begin(), area.end());
    return bank;
}

// The system effect table: the New Game sounds and the chest's lid, each one note of the
// effect bank's instrument.
inline std::vector<uint8_t> RoadSystemEffects() {
    using namespace RoadSound;
    ChannelStream tone;
    tone.Op(SeqOp::kInstrument, {kEffectInstrument}).Op(SeqOp::kOctave, {kEffectOctave}).Note(kEffectNote, 0).End();
    SystemSfxTableBuilder table;
    for (uint32_t id : kNewGameEffects) table.Effect(id, tone.bytes, {});
    table.Effect(kChestLidEffect, tone.bytes, {});
    return table.Bytes();
}

// The room sequence: channel 0 plays two notes of the instrument bank's instrument and
// ends. It expects the instrument bank, which the sound start-up puts in instrument slot A.
inline std::vector<uint8_t> RoadSequence() {
    using namespace RoadSound;
    SequenceBuilder sequence;
    sequence.bankId = kInstrumentBankId;
    sequence.Channel(0)
        .Op(SeqOp::kInstrument, {kMusicInstrument})
        .Op(SeqOp::kOctave, {kMusicOctave})
        .Note(kMusicNote, 0)
        .Note(kMusicNote, 0)
        .End();
    return sequence.Build();
}

// The boot executable's byte-code handler tables: each handler of the tests' opcode
// table at its opcode, as its console address.
inline void FillSequenceOpcodeTables(std::string& boot) {
    using namespace RoadSound;
    for (const OpcodeAssignment& row : TestOpcodeAssignments()) {
        const size_t at = row.opcode == 0xFE ? kExtendedOpcodeTableOffset + 4 * size_t(row.extended)
                                             : kOpcodeTableOffset + 4 * size_t(row.opcode - 0xA0);
        std::memcpy(boot.data() + at, &row.address, 4);
    }
}

}  // namespace OV::Test
