#pragma once
// Event scripts, room trigger programs and room-local event tables as bytes, and the
// opcode tables a build without a disc lacks. InstallEventTestTables puts each
// handler at the opcode the skip-mode table gives it (handlers without one at free
// opcodes, EventOp below) and fills the length table from the handlers' operands.

#include "game/script/ActorOpcodes.h"
#include "game/script/EventCamera.h"
#include "game/script/EventScript.h"
#include "game/script/FlowOpcodes.h"
#include "game/script/MessageOpcodes.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace OV::Test {

// Opcodes of the handlers the skip-mode table does not place: free opcodes.
namespace EventOp {
inline constexpr uint8_t kWaitButton = 0x01;
inline constexpr uint8_t kWaitFramesOrButton = 0x02;
inline constexpr uint8_t kWaitFrames = 0x03;
inline constexpr uint8_t kReturn = 0x04;
inline constexpr uint8_t kAnimateActor = 0x05;
inline constexpr uint8_t kWaitActorState = 0x06;
inline constexpr uint8_t kQueueActorAnimation = 0x07;
inline constexpr uint8_t kAnimateActorFrom = 0x08;
inline constexpr uint8_t kQueueActorAnimationAt = 0x09;
inline constexpr uint8_t kWeaponAnimation = 0x0B;
inline constexpr uint8_t kWaitCamera = 0x4D;
inline constexpr uint8_t kGiveLoot = 0x1C;
inline constexpr uint8_t kShowText = 0x11;
inline constexpr uint8_t kOpenWindow = 0x13;
inline constexpr uint8_t kWaitWindowClosed = 0x15;
inline constexpr uint8_t kNop = 0x10;
inline constexpr uint8_t kYield = 0x14;
inline constexpr uint8_t kUnknown = 0x00;
}  // namespace EventOp

// Encoded lengths (opcode byte included) of the opcodes the handlers decode.
inline void FillEventTestLengths(uint8_t lengths[256]) {
    for (int op = 0; op < 256; ++op) lengths[op] = 1;
    struct Row {
        uint8_t op, length;
    };
    static constexpr Row kRows[] = {
        // flow, flag, wait and thread
        {0x0D, 2}, {0x0E, 3}, {0x40, 6}, {0x41, 6}, {0x42, 3}, {0x45, 3}, {0x4B, 3}, {0x4C, 3}, {0x46, 3},
        {0x47, 4}, {0x49, 3}, {0x4A, 4}, {0x50, 4}, {0x51, 4}, {0x52, 5}, {0x56, 3}, {0x5A, 7}, {0x5F, 2},
        {0xB7, 3}, {0xF1, 2}, {0xF4, 2}, {0xF5, 4}, {0xF7, 3},
        {EventOp::kWaitButton, 2}, {EventOp::kWaitFramesOrButton, 3}, {EventOp::kWaitFrames, 2},
        // camera: commands by the low nibble, for both tracks
        {0xDF, 2}, {0xE8, 3}, {0xE9, 3}, {EventOp::kWaitCamera, 2}, {0xE1, 2}, {0xE2, 5}, {0xE3, 5},
        {0xEA, 4}, {0xEB, 4}, {0xEC, 4}, {0xEE, 4}, {0xEF, 6}, {0xB9, 3}, {0xBA, 2}, {0xBF, 3}, {0xE4, 5},
        {0xE5, 6}, {0xE6, 5}, {0xE7, 2}, {0xED, 5},
        // actors
        {0x1E, 4}, {0x1F, 5}, {0x20, 9}, {0x21, 6}, {EventOp::kAnimateActor, 6}, {0x23, 5}, {0x24, 7}, {0x25, 9},
        {0x26, 12}, {0x27, 7}, {0x28, 10}, {0x29, 7}, {0x2A, 7}, {0x2B, 6}, {0x2C, 6}, {0x2D, 7}, {0x2E, 10},
        {0x2F, 3}, {EventOp::kWaitActorState, 5}, {0x31, 6}, {EventOp::kQueueActorAnimation, 6}, {0x33, 11},
        {0x34, 8}, {EventOp::kAnimateActorFrom, 7}, {EventOp::kQueueActorAnimationAt, 7}, {0x37, 5}, {0x38, 6},
        {0x39, 10}, {0x3A, 4}, {0x3C, 2}, {0x3D, 2}, {0x3E, 10}, {0x3F, 4}, {EventOp::kWeaponAnimation, 4},
        {0x55, 2}, {0x57, 3}, {0x5C, 6}, {0x5D, 4}, {0x71, 4}, {0xB1, 2}, {0xB2, 8}, {0xB3, 4}, {0xB5, 3},
        {0xB6, 7}, {EventOp::kGiveLoot, 7},
        // effects, sound, screen and room
        {0x16, 4}, {0x17, 6}, {0x18, 7}, {0x6B, 2}, {0x6C, 4}, {0x70, 6}, {0xA1, 2}, {0xA2, 2}, {0xA6, 2},
        {0xAA, 5}, {0xF3, 2}, {0x53, 3}, {0x58, 2}, {0x59, 2}, {0x60, 3}, {0x61, 3}, {0x62, 2}, {0x64, 2},
        {0x65, 2}, {0x66, 3}, {0x67, 5}, {0x68, 10}, {0x73, 2}, {0x74, 2}, {0x77, 5}, {0x78, 2}, {0x7A, 2},
        {0x79, 3}, {0x7B, 5}, {0x7C, 2}, {0x7D, 3}, {0x7E, 3}, {0x84, 3}, {0x85, 3}, {0x86, 2}, {0x87, 2},
        {0x88, 2}, {0x90, 3}, {0x91, 2}, {0x99, 2}, {0x9D, 2}, {0xA8, 2},
        // messages, choices and the weapon mode
        {0x12, 2}, {0x1B, 4}, {0x1D, 2}, {0x5B, 4}, {0x72, 3}, {EventOp::kShowText, 4}, {EventOp::kOpenWindow, 11},
        {EventOp::kWaitWindowClosed, 2},
    };
    for (const Row& row : kRows) lengths[row.op] = row.length;
    static constexpr uint8_t kTrackLengths[12] = {7, 1, 3, 3, 4, 8, 1, 10, 11, 2, 10, 3};
    for (uint8_t base : {0xC0, 0xD0}) {
        for (int command = 0; command < 12; ++command) {
            if (command == 6) continue;
            lengths[base + command] = kTrackLengths[command];
        }
    }
}

inline void InstallEventTestTables() {
    using namespace Game;
    for (int op = 0; op < 256; ++op) g_EventDispatchTable[op] = g_EventSkipTable[op];
    g_EventDispatchTable[EventOp::kWaitButton] = &EventOpWaitButton;
    g_EventDispatchTable[EventOp::kWaitFramesOrButton] = &EventOpWaitFramesOrButton;
    g_EventDispatchTable[EventOp::kWaitFrames] = &EventOpWaitFrames;
    g_EventDispatchTable[EventOp::kReturn] = &EventOpReturn;
    g_EventDispatchTable[EventOp::kWaitCamera] = &EventOpWaitCamera;
    g_EventDispatchTable[EventOp::kAnimateActor] = &EventOpAnimateActor;
    g_EventDispatchTable[EventOp::kWaitActorState] = &EventOpWaitActorState;
    g_EventDispatchTable[EventOp::kQueueActorAnimation] = &EventOpQueueActorAnimation;
    g_EventDispatchTable[EventOp::kAnimateActorFrom] = &EventOpAnimateActorFrom;
    g_EventDispatchTable[EventOp::kQueueActorAnimationAt] = &EventOpQueueActorAnimationAt;
    g_EventDispatchTable[EventOp::kWeaponAnimation] = &EventOpWeaponAnimation;
    g_EventDispatchTable[EventOp::kGiveLoot] = &EventOpGiveLoot;
    g_EventDispatchTable[EventOp::kShowText] = &EventOpShowText;
    g_EventDispatchTable[EventOp::kOpenWindow] = &EventOpOpenWindow;
    g_EventDispatchTable[EventOp::kWaitWindowClosed] = &EventOpWaitWindowClosed;
    FillEventTestLengths(g_EventOpLengthTable);
}

inline uint8_t Lo(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }
inline uint8_t Hi(int32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }

// An event script: a 16-byte header, then thread 0's instructions.
class EventScriptBuilder {
public:
    EventScriptBuilder() : bytes_(16, 0) {}

    // Offset of the next instruction.
    int32_t Here() const { return static_cast<int32_t>(bytes_.size()); }

    // Appends one instruction; its operands must fill the opcode's test length.
    int32_t Op(uint8_t opcode, std::initializer_list<uint8_t> operands = {}) {
        const int32_t at = Here();
        bytes_.push_back(opcode);
        bytes_.insert(bytes_.end(), operands.begin(), operands.end());
        // Opcodes the builder knows must get their operands; others (a test's own) any.
        uint8_t lengths[256];
        FillEventTestLengths(lengths);
        assert(lengths[opcode] == 1 || operands.size() + 1 == lengths[opcode]);
        return at;
    }
    // Raw bytes (data, tables, deliberately bad instructions).
    int32_t Raw(std::initializer_list<uint8_t> raw) {
        const int32_t at = Here();
        bytes_.insert(bytes_.end(), raw.begin(), raw.end());
        return at;
    }
    // Writes a little-endian 16-bit value at a byte offset (a branch fixed up later).
    void Patch16(int32_t at, int32_t value) {
        bytes_[at] = Lo(value);
        bytes_[at + 1] = Hi(value);
    }
    void SetHeader(uint16_t dataOffset, uint16_t tableA, uint16_t tableB) {
        Patch16(2, dataOffset);
        Patch16(4, tableA);
        Patch16(6, tableB);
    }
    std::vector<uint8_t> Build() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Flag operand bytes 1 and 2: kind (or operator) in the high nibble of byte 1.
inline uint8_t FlagByte1(int32_t kind, int32_t flag) { return static_cast<uint8_t>(kind << 4 | (flag >> 6 & 0x0F)); }
inline uint8_t FlagByte2(int32_t flag, int32_t second = 0) {
    return static_cast<uint8_t>((flag & 0x3F) << 2 | (second >> 8 & 3));
}

// A room trigger program: the entry offsets (0xFFFF-terminated unless full), then the
// entries {kind mask, u16 selector, conditions..., 255}.
class TriggerProgramBuilder {
public:
    TriggerProgramBuilder& Entry(uint8_t mask, uint16_t selector, std::initializer_list<uint8_t> conditions) {
        std::vector<uint8_t> entry = {mask, Lo(selector), Hi(selector)};
        entry.insert(entry.end(), conditions.begin(), conditions.end());
        entry.push_back(255);
        entries_.push_back(entry);
        return *this;
    }
    std::vector<uint8_t> Build(bool endMark = true) const {
        const size_t table = 2 * (entries_.size() + (endMark ? 1 : 0));
        std::vector<uint8_t> out(table, 0);
        size_t offset = table;
        for (size_t i = 0; i < entries_.size(); ++i) {
            out[2 * i] = Lo(static_cast<int32_t>(offset));
            out[2 * i + 1] = Hi(static_cast<int32_t>(offset));
            offset += entries_[i].size();
        }
        if (endMark) out[table - 2] = out[table - 1] = 0xFF;
        for (const auto& entry : entries_) out.insert(out.end(), entry.begin(), entry.end());
        return out;
    }

private:
    std::vector<std::vector<uint8_t>> entries_;
};

// A room-local event table: s16 offsets, one per event, then the scripts.
inline std::vector<uint8_t> BuildRoomLocalTable(const std::vector<std::vector<uint8_t>>& scripts) {
    std::vector<uint8_t> out(2 * scripts.size(), 0);
    for (size_t i = 0; i < scripts.size(); ++i) {
        out[2 * i] = Lo(static_cast<int32_t>(out.size()));
        out[2 * i + 1] = Hi(static_cast<int32_t>(out.size()));
        out.insert(out.end(), scripts[i].begin(), scripts[i].end());
    }
    return out;
}

}  // namespace OV::Test
