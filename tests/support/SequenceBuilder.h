#pragma once
// Synthetic QUAV sequences and the driver's constant tables for tests and benchmarks:
// header fields, channel streams written with note and opcode helpers, and an opcode
// table that binds handlers to opcodes through the console-address map, as the boot
// does from the boot executable's tables.

#include "audio/driver/Sequencer.h"
#include "content/ModuleData.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <algorithm>
#include <utility>
#include <vector>

namespace OV::Test {

// Handler console addresses by what they do.
namespace SeqOp {
constexpr uint32_t kEnd = 0x8001b138, kEndWhileQueued = 0x8001b20c, kTempo = 0x8001b248, kTempoSlide = 0x8001b294,
                   kJump = 0x8001b424, kConditionJump = 0x8001b450, kCall = 0x8001b4a8, kReturn = 0x8001b4e0,
                   kExpression = 0x8001b4ec, kExpressionSlide = 0x8001b514, kVolume = 0x8001b598,
                   kVolumeSlide = 0x8001b5c8, kLegatoOn = 0x8001b6e4, kLegatoOff = 0x8001b6f8, kPan = 0x8001b804,
                   kPanSlide = 0x8001b838, kOctave = 0x8001b8c4, kOctaveUp = 0x8001b8e0, kInstrument = 0x8001b910,
                   kTranspose = 0x8001bb00, kDetune = 0x8001bbd8, kPitchLfo = 0x8001bc9c, kPitchLfoDepth = 0x8001bd94,
                   kVolumeLfo = 0x8001be84, kPanLfo = 0x8001bfec, kKeyMode1 = 0x8001c36c, kFirstVoice = 0x8001c66c,
                   kRepeatStart = 0x8001c69c, kRepeatEnd = 0x8001c6ec, kRepeatCountJump = 0x8001c780,
                   kRepeatCountJumpLeave = 0x8001c7ec, kRepeatForever = 0x8001c868, kFixedDuration = 0x8001c8bc,
                   kDrumOn = 0x8001c92c, kTimeSignature = 0x8001c97c, kKeySplit = 0x8001ba24,
                   kRandomDepth = 0x8001cd08, kEndAtLoopOn = 0x8001cba4, kReverbOn = 0x8001c2ac;
}  // namespace SeqOp

struct OpcodeAssignment {
    uint32_t address;
    uint8_t opcode;     // 0xA0..0xFD, or 0xFE for an extended opcode
    uint8_t extended;   // the byte after 0xFE
    uint8_t operands;   // operand bytes
    bool special;       // the lookahead follows it instead of skipping it
};

// The opcode numbers the tests' tables give the handlers. 0xA0, 0xC9, 0xCA and the
// extended jumps, condition, repeat-count jumps, return and queued end are the
// driver's own numbers.
inline const std::vector<OpcodeAssignment>& TestOpcodeAssignments() {
    static const std::vector<OpcodeAssignment> rows = {
        {SeqOp::kEnd, 0xA0, 0, 0, true},          {SeqOp::kTempo, 0xA1, 0, 2, false},
        {SeqOp::kTempoSlide, 0xA2, 0, 3, false},  {SeqOp::kVolume, 0xA3, 0, 1, false},
        {SeqOp::kVolumeSlide, 0xA4, 0, 2, false}, {SeqOp::kPan, 0xA5, 0, 1, false},
        {SeqOp::kOctave, 0xA6, 0, 1, false},      {SeqOp::kOctaveUp, 0xA7, 0, 0, false},
        {SeqOp::kInstrument, 0xA9, 0, 1, false},  {SeqOp::kExpression, 0xAA, 0, 1, false},
        {SeqOp::kLegatoOn, 0xAB, 0, 0, false},    {SeqOp::kLegatoOff, 0xAC, 0, 0, false},
        {SeqOp::kRepeatStart, 0xAD, 0, 0, false}, {SeqOp::kTranspose, 0xAE, 0, 1, false},
        {SeqOp::kDetune, 0xAF, 0, 1, false},      {SeqOp::kPitchLfo, 0xB0, 0, 3, false},
        {SeqOp::kVolumeLfo, 0xB1, 0, 3, false},   {SeqOp::kPanLfo, 0xB2, 0, 2, false},
        {SeqOp::kTimeSignature, 0xB3, 0, 2, false}, {SeqOp::kFixedDuration, 0xB4, 0, 1, false},
        {SeqOp::kFirstVoice, 0xB5, 0, 1, false},  {SeqOp::kKeyMode1, 0xB6, 0, 0, false},
        {SeqOp::kDrumOn, 0xB7, 0, 0, false},      {SeqOp::kKeySplit, 0xB9, 0, 1, false},
        {SeqOp::kRandomDepth, 0xBA, 0, 1, false}, {SeqOp::kExpressionSlide, 0xBB, 0, 2, false},
        {SeqOp::kPanSlide, 0xBC, 0, 2, false},    {SeqOp::kPitchLfoDepth, 0xBD, 0, 1, false},
        {SeqOp::kEndAtLoopOn, 0xBE, 0, 0, false}, {SeqOp::kReverbOn, 0xBF, 0, 0, false},
        {SeqOp::kRepeatEnd, 0xC9, 0, 1, true},    {SeqOp::kRepeatForever, 0xCA, 0, 0, true},
        {SeqOp::kJump, 0xFE, 6, 2, true},         {SeqOp::kConditionJump, 0xFE, 7, 3, true},
        {SeqOp::kRepeatCountJump, 0xFE, 8, 3, true}, {SeqOp::kRepeatCountJumpLeave, 0xFE, 9, 3, true},
        {SeqOp::kCall, 0xFE, 14, 2, true},        {SeqOp::kReturn, 0xFE, 15, 0, true},
        {SeqOp::kEndWhileQueued, 0xFE, 31, 0, true},
    };
    return rows;
}

inline const OpcodeAssignment& AssignmentOf(uint32_t address) {
    for (const OpcodeAssignment& row : TestOpcodeAssignments())
        if (row.address == address) return row;
    throw std::logic_error("no opcode for the handler");
}

// Waveform data of the synthetic LFO tables: a square wave of 4 values, looping.
inline std::array<int16_t, 8> g_TestSquareWave = {16384, 16384, -16384, -16384, 0, 0, -6, 0};

// Synthetic constant tables and the handler tables, bound through the console-address
// map over the driver's module data.
inline void InstallSyntheticSequenceTables() {
    using namespace Audio;
    SequenceConstantTables& t = g_SequenceTables;
    t = SequenceConstantTables{};
    const uint16_t durations[11] = {96, 72, 48, 36, 32, 24, 16, 12, 8, 6, 4};
    for (int i = 0; i < 11; ++i) t.duration[i] = durations[i];
    for (int k = 0; k < 12; ++k) t.pitch[k] = static_cast<uint32_t>(std::lround(4096.0 * std::pow(2.0, k / 12.0)));
    for (int i = 0; i < 256; ++i) {
        t.random[i] = static_cast<int8_t>(i * 37);
        t.panLaw[i] = static_cast<int16_t>(std::min(32767, i * 128));  // left gain rises with the index
    }
    t.endByteCode[0] = t.endByteCode[1] = t.endByteCode[2] = t.endByteCode[3] = 0xA0;
    const Content::ModuleDataSection section = SoundDriverModuleData();
    const Content::ConsoleAddressMap map = Content::BuildConsoleAddressMap(section.addresses, kSoundDriverModule);
    std::fill(std::begin(g_SequenceOpcodeTable), std::end(g_SequenceOpcodeTable), nullptr);
    std::fill(std::begin(g_SequenceExtendedOpcodeTable), std::end(g_SequenceExtendedOpcodeTable), nullptr);
    for (const OpcodeAssignment& row : TestOpcodeAssignments()) {
        auto handler = reinterpret_cast<SequenceOpcodeHandler>(
            const_cast<void*>(Content::ResolveConsoleAddress(map, kSoundDriverModule, row.address)));
        if (handler == nullptr) throw std::logic_error("handler address not in the map");
        if (row.opcode == 0xFE) {
            g_SequenceExtendedOpcodeTable[row.extended] = handler;
            if (!row.special) t.extendedOpcodeLength[row.extended] = static_cast<uint8_t>(2 + row.operands);
        } else {
            g_SequenceOpcodeTable[row.opcode - 0xA0] = handler;
            if (!row.special) t.opcodeLength[row.opcode - 0xA0] = static_cast<uint8_t>(1 + row.operands);
        }
    }
    g_SequenceOpcodeTable[0xFF - 0xA0] = g_SequenceOpcodeTable[0];
    for (auto& entry : g_LfoWaveformTable) entry = nullptr;
    g_LfoWaveformTable[1] = g_TestSquareWave.data();
}

// One channel's byte code. Positions are offsets within the stream.
class ChannelStream {
public:
    // Pitch 0..11, 12 tie, 13.. rest; length code 0..10.
    ChannelStream& Note(uint32_t note, uint32_t lengthCode) { return Byte(note * 11 + lengthCode); }
    ChannelStream& Rest(uint32_t lengthCode) { return Note(13, lengthCode); }
    ChannelStream& Tie(uint32_t lengthCode) { return Note(12, lengthCode); }
    // A pitch (0..13) with an explicit duration.
    ChannelStream& NoteFor(uint32_t note, uint8_t ticks) { return Byte(0xF0 + note).Byte(ticks); }
    ChannelStream& Byte(uint32_t b) {
        bytes.push_back(static_cast<uint8_t>(b));
        return *this;
    }
    ChannelStream& I16(int32_t v) { return Byte(v & 0xFF).Byte((v >> 8) & 0xFF); }
    // A handler by console address with its operand bytes.
    ChannelStream& Op(uint32_t address, std::initializer_list<uint32_t> operands = {}) {
        const OpcodeAssignment& row = AssignmentOf(address);
        Byte(row.opcode);
        if (row.opcode == 0xFE) Byte(row.extended);
        for (uint32_t b : operands) Byte(b);
        return *this;
    }
    // A handler whose last operand is a jump to a position of this stream.
    ChannelStream& JumpOp(uint32_t address, std::initializer_list<uint32_t> operands, size_t target) {
        Op(address, operands);
        return I16(static_cast<int32_t>(target) - static_cast<int32_t>(bytes.size()));
    }
    ChannelStream& End() { return Op(SeqOp::kEnd); }
    size_t Here() const { return bytes.size(); }

    std::vector<uint8_t> bytes;
};

class SequenceBuilder {
public:
    uint16_t id = 1;
    uint16_t reverbPreset = 4;
    uint32_t bankId = 0;
    uint32_t priorityMask = 0;
    uint32_t fixedVoiceMask = 0xFFFFFFFFu;  // channels play on their own voice unless cleared
    uint32_t layerMaskA = 0;
    uint32_t layerMaskB = 0;
    std::vector<uint8_t> keySplitTable;  // placed after the channels
    std::vector<uint8_t> drumTable;

    ChannelStream& Channel(uint32_t i) {
        channels_[i].used = true;
        return channels_[i].stream;
    }

    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> out(64, 0);
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put32(0, Audio::QuavSequence::kMagic);
        out[4] = id & 0xFF, out[5] = id >> 8;
        out[8] = reverbPreset & 0xFF, out[9] = reverbPreset >> 8;
        put32(20, bankId);
        uint32_t mask = 0;
        for (uint32_t i = 0; i < 32; ++i)
            if (channels_[i].used) mask |= 1u << i;
        put32(32, mask);
        put32(36, priorityMask);
        put32(40, fixedVoiceMask);
        put32(56, layerMaskA);
        put32(60, layerMaskB);
        const size_t table = out.size();
        out.resize(table + 2 * static_cast<size_t>(__builtin_popcount(mask)));
        size_t entry = table;
        for (uint32_t i = 0; i < 32; ++i) {
            if (!channels_[i].used) continue;
            const size_t relative = out.size() - entry;
            out[entry] = relative & 0xFF, out[entry + 1] = static_cast<uint8_t>(relative >> 8);
            out.insert(out.end(), channels_[i].stream.bytes.begin(), channels_[i].stream.bytes.end());
            entry += 2;
        }
        if (!keySplitTable.empty()) {
            put32(48, static_cast<uint32_t>(out.size() - 48));
            out.insert(out.end(), keySplitTable.begin(), keySplitTable.end());
        }
        if (!drumTable.empty()) {
            put32(52, static_cast<uint32_t>(out.size() - 52));
            out.insert(out.end(), drumTable.begin(), drumTable.end());
        }
        return out;
    }

private:
    struct Slot {
        bool used = false;
        ChannelStream stream;
    };
    std::array<Slot, 32> channels_{};
};

inline Audio::ByteSpan SpanOf(const std::vector<uint8_t>& bytes) {
    return {bytes.data(), bytes.data() + bytes.size()};
}

// A system effect table of the driver's 22,528 bytes: every id absent unless given
// programs; programs are stored one after the other behind the offset and flag tables.
class SystemSfxTableBuilder {
public:
    SystemSfxTableBuilder() : bytes_(22528, 0) {
        bytes_[0] = 'Q', bytes_[1] = 'U', bytes_[2] = 'A', bytes_[3] = 'V';
        for (uint32_t id = 0; id < 384; ++id) Put16(16 + 4 * id, 0xFFFF), Put16(18 + 4 * id, 0xFFFF);
    }
    // Programs of an id (empty = none) and its flag word.
    SystemSfxTableBuilder& Effect(uint32_t id, const std::vector<uint8_t>& first, const std::vector<uint8_t>& second,
                                  uint16_t flags = 0) {
        Put16(16 + 4 * id, Program(first));
        Put16(18 + 4 * id, Program(second));
        Put16(1552 + 2 * id, flags);
        return *this;
    }
    // A raw offset, for offsets that point outside the table.
    SystemSfxTableBuilder& RawOffsets(uint32_t id, uint16_t first, uint16_t second) {
        Put16(16 + 4 * id, first);
        Put16(18 + 4 * id, second);
        return *this;
    }
    // The flag word of an id (bit 15: the effect takes a voice of its group's rotation).
    SystemSfxTableBuilder& Flags(uint32_t id, uint16_t flags) {
        Put16(1552 + 2 * id, flags);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    uint16_t Program(const std::vector<uint8_t>& code) {
        if (code.empty()) return 0xFFFF;
        const size_t at = next_;
        std::copy(code.begin(), code.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(2320 + at));
        next_ += code.size();
        return static_cast<uint16_t>(at);
    }
    void Put16(size_t at, uint32_t v) { bytes_[at] = v & 0xFF, bytes_[at + 1] = static_cast<uint8_t>(v >> 8); }
    std::vector<uint8_t> bytes_;
    size_t next_ = 0;
};

// Effect data played by data reference: "QUAV", part count, bank id, the parts' offsets,
// then each part's two stream offsets (relative to the part + 4) and its streams.
inline std::vector<uint8_t> BuildSfxData(
    const std::vector<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>>& parts, uint32_t bankId = 0) {
    std::vector<uint8_t> out(32, 0);
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out.resize(std::max<size_t>(32, 16 + 4 * parts.size()), 0);
    put(0, Audio::QuavSequence::kMagic, 4);
    put(4, static_cast<uint32_t>(parts.size()), 4);
    put(8, bankId, 4);
    for (size_t k = 0; k < parts.size(); ++k) {
        const size_t part = out.size();
        put(16 + 4 * k, static_cast<uint32_t>(part - 32), 4);
        out.resize(part + 4, 0);
        const auto& [first, second] = parts[k];
        put(part, first.empty() ? 0xFFFF : static_cast<uint32_t>(out.size() - part - 4), 2);
        out.insert(out.end(), first.begin(), first.end());
        put(part + 2, second.empty() ? 0xFFFF : static_cast<uint32_t>(out.size() - part - 4), 2);
        out.insert(out.end(), second.begin(), second.end());
    }
    return out;
}

// An effect bank or sound table: u32 count, the effects' u32 offsets from its start,
// then the effects one after the other.
inline std::vector<uint8_t> BuildSfxBank(const std::vector<std::vector<uint8_t>>& effects) {
    std::vector<uint8_t> out(4 + 4 * effects.size(), 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, static_cast<uint32_t>(effects.size()));
    for (size_t k = 0; k < effects.size(); ++k) {
        put(4 + 4 * k, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), effects[k].begin(), effects[k].end());
    }
    return out;
}

// Effect data whose rotation flag (bit 7 of byte 9) is set.
inline std::vector<uint8_t> WithRotationFlag(std::vector<uint8_t> effect) {
    effect.at(9) |= 0x80;
    return effect;
}

// A sound bank file as uploaded in pieces: the 64-byte header, one 16-byte record per
// instrument (sample and loop addresses relative to the destination), then samples.
struct SoundBankFile {
    uint32_t id = 1;
    uint32_t destination = 0x35100;
    uint32_t firstInstrument = 0;
    uint32_t count = 2;
    uint32_t sampleBytes = 300;

    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> out(64 + 16 * static_cast<size_t>(count) + sampleBytes, 0);
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(0, Audio::QuavSequence::kMagic);
        put(4, id);
        put(16, destination);
        put(20, sampleBytes);
        put(24, firstInstrument);
        put(28, count);
        for (uint32_t i = 0; i < count; ++i) {
            put(64 + 16 * i, 0x10 * i);
            put(68 + 16 * i, 0x10 * i + 8);
            out[72 + 16 * i] = static_cast<uint8_t>(i + 1);  // fine tune
        }
        for (uint32_t k = 0; k < sampleBytes; ++k) out[64 + 16 * count + k] = static_cast<uint8_t>(k * 7 + 3);
        return out;
    }
};

}  // namespace OV::Test
