/*
 * Animates the groups of the room's mesh from records in the room data. InitRoomMotions scans two
 * lists into g_RoomMotions, and each StepRoomMotions call advances them by a frame. Simple motions
 * go through an update per kind that keeps its counters inside the record; command motions run
 * chains of opcodes through a handler table, with their state in a game-heap buffer made on start
 * and freed on stop. The tables hold raw pointers into the room sections, so InitRoomMotions needs
 * the sections loaded and ReleaseRoomObjectSounds must run before they go.
 */
#include "game/field/MeshMotions.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/sound/SfxVoiceGroups.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

RoomMotions g_RoomMotions;
uint8_t g_RoomMotionSkipping = 0;

namespace {

constexpr int32_t kRoomObjectSoundGroup = 0x100;
constexpr uint32_t kMotionHeadBytes = 8;
constexpr uint32_t kChainEntryBytes = 64;
// Byte offsets within a mesh group, each the first of three s32 values x, y, z; the flag byte at 1
// and the s16 at 2 lie before them.
constexpr uint32_t kGroupPosition = 4, kGroupAngles = 16;

// Operand words of each opcode:
//   0 nothing; 1 wait {frames}; 2 select group {group}; 3 move {dx, dy, dz, frames};
//   4 turn {ax, ay, az, frames}; 5 show; 6 hide; 7 play sound {entry}; 8 stop sound {entry};
//   9 place {x, y, z}; 10 face {x, y, z}; 11 end of chain; 12 back to the chain's start.
constexpr std::array<uint32_t, kMotionOpcodeCount> kOperandWords = {0, 1, 1, 4, 4, 0, 0, 1, 1, 3, 3, 0, 0};

// Built from single bytes, so the data is little-endian and may lie at any address.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int16_t ReadS16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }
int32_t ReadS32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void WriteS16(uint8_t* p, int32_t v) {
    const int16_t s = static_cast<int16_t>(v);
    std::memcpy(p, &s, 2);
}
void WriteS32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
// Adds as unsigned so that a value running past the s32 range wraps instead of being undefined
// behaviour.
void AddS32(uint8_t* p, int32_t delta) {
    WriteS32(p, static_cast<int32_t>(static_cast<uint32_t>(ReadS32(p)) + static_cast<uint32_t>(delta)));
}

// Kind 0 also gives 0 here, so InitRoomMotions has to tell it apart from the kinds that end the
// list.
uint32_t RecordLength(uint8_t kind) {
    switch (kind) {
        case 1: return 20;
        case 2: return 32;
        case 6: return 36;
        default: return 0;
    }
}

// The sound id of entry i of section 12, or -1.
int32_t RoomObjectSound(uint32_t entry) {
    // The entry is widened before the sum, so a huge index cannot wrap past the bound; entry 3
    // needs a section of at least 8 bytes. A negative stored id comes back negative too, so
    // callers need just the one sign test.
    const uint8_t* sounds = GetRoomSection(12);
    if (sounds == nullptr || (uint64_t{entry} + 1) * 2 > GetRoomSectionLength(12)) return -1;
    return ReadS16(sounds + 2 * entry);
}

// ---- Simple motion kinds ------------------------------------------------------

int32_t UpdateStill(SimpleMotion&) { return 0; }

// Returns 1 while the turn goes on. With 3 frames the count reaches 1, 2 and 3, the third call
// returns 0, and three steps have been applied. With 0 frames the count is ignored and the turn
// never ends.
int32_t UpdateTurn(SimpleMotion& m) {
    uint8_t* group = GetRoomMeshGroup(m.record[0]);
    if (group == nullptr) return 0;
    for (int axis = 0; axis < 3; ++axis) AddS32(group + kGroupAngles + 4 * axis, ReadS16(m.record + 8 + 2 * axis));
    const int32_t frames = ReadS16(m.record + 14);
    const int32_t count = ReadS16(m.record + 16) + 1;
    WriteS16(m.record + 16, count);
    return frames <= 0 || count < frames ? 1 : 0;
}

int32_t UpdateSwing(SimpleMotion& m) {
    uint8_t* group = GetRoomMeshGroup(m.record[0]);
    if (group == nullptr) return 0;
    // Any value that is not negative, zero included, counts as forward.
    const int32_t direction = ReadS16(m.record + 18) < 0 ? -1 : 1;
    for (int axis = 0; axis < 3; ++axis)
        AddS32(group + kGroupPosition + 4 * axis, direction * ReadS16(m.record + 8 + 2 * axis));
    const int32_t half = std::max<int32_t>(1, ReadS16(m.record + 14));
    int32_t count = ReadS16(m.record + 16) + 1;
    // With a half period of 30 the group takes 30 steps one way, the sign flips, and 30 equal
    // steps bring it back to where it began.
    if (count >= half) {
        count = 0;
        WriteS16(m.record + 18, -direction);
    }
    WriteS16(m.record + 16, count);
    return 1;
}

int32_t UpdateTravel(SimpleMotion& m) {
    uint8_t* group = GetRoomMeshGroup(m.record[0]);
    if (group == nullptr) return 0;
    for (int axis = 0; axis < 3; ++axis) {
        // Steps are world units x 4096; the fraction carries over.
        const int64_t sum = int64_t{ReadS32(m.record + 24 + 4 * axis)} + ReadS32(m.record + 8 + 4 * axis);
        // A step of 6144 (1.5 units) gives 1 with 2048 left over, then 2 with nothing left.
        // Division truncates toward zero, so a negative step leaves a negative remainder and
        // mirrors the same pattern. The 64-bit sum keeps step plus remainder from overflowing.
        const int32_t whole = static_cast<int32_t>(sum / 4096);
        WriteS32(m.record + 24 + 4 * axis, static_cast<int32_t>(sum - int64_t{whole} * 4096));
        AddS32(group + kGroupPosition + 4 * axis, whole);
    }
    const int32_t frames = ReadS16(m.record + 20);
    const int32_t count = ReadS16(m.record + 22) + 1;
    WriteS16(m.record + 22, count);
    // Unlike the turn, 0 frames does not mean for ever: the travel ends after a single step.
    return count < frames ? 1 : 0;
}

// ---- Command handlers: 0 goes on with the next command, non-zero waits a frame ----

int32_t CommandNothing(MotionChain&, const uint8_t*, uint32_t) { return 0; }

// The handler is called again each frame while it waits, and kind 3 marks that the operand has
// been loaded. A wait of 2 returns 1 on two calls; the third finds 0 left and lets the next
// command run in that same step.
int32_t CommandWait(MotionChain& chain, const uint8_t* command, uint32_t) {
    if (chain.kind != 3) {
        chain.kind = 3;
        chain.wait = ReadS16(command + 4);
    }
    if (g_RoomMotionSkipping != 0 || chain.wait <= 0) {
        chain.kind = 0;
        return 0;
    }
    --chain.wait;
    return 1;
}

// The index is stored unchecked; GetRoomMeshGroup refuses a bad one when a later command uses it.
int32_t CommandSelectGroup(MotionChain& chain, const uint8_t* command, uint32_t) {
    chain.group = ReadU16(command + 4);
    return 0;
}

// Moves (offset 4) or turns (offset 16) the chain's group by the operands over their frames.
int32_t Interpolate(MotionChain& chain, const uint8_t* command, uint32_t field, int32_t kind) {
    // A null group is tolerated below: the frames still count down, so the chain keeps its timing
    // and only the writes are dropped.
    uint8_t* group = GetRoomMeshGroup(chain.group);
    // A different kind means this is the command's first call, so the operands are loaded once and
    // later calls carry on from the chain's state.
    if (chain.kind != kind) {
        chain.kind = kind;
        chain.framesLeft = std::max<int32_t>(1, ReadS16(command + 10));
        for (int axis = 0; axis < 3; ++axis) {
            chain.step[axis] = ReadS16(command + 4 + 2 * axis);  // what is left to apply
            chain.remainder[axis] = 0;
        }
    }
    const int32_t frames = g_RoomMotionSkipping != 0 ? 1 : chain.framesLeft;
    for (int axis = 0; axis < 3; ++axis) {
        // Dividing what is left by the frames left spreads the rounding and lands exactly: 10 over
        // 4 frames goes 2, 2, 3, 3. While skipping, the divisor is 1 and the whole rest is applied
        // at once.
        const int32_t part = chain.step[axis] / frames;
        chain.step[axis] -= part;
        if (group != nullptr) AddS32(group + field + 4 * axis, part);
    }
    if (--chain.framesLeft > 0 && g_RoomMotionSkipping == 0) return 1;
    // Must be cleared here, or a following command of the same kind would take itself for already
    // loaded and ignore its operands.
    chain.kind = 0;
    return 0;
}

int32_t CommandMove(MotionChain& chain, const uint8_t* command, uint32_t) {
    return Interpolate(chain, command, kGroupPosition, 1);
}

int32_t CommandTurn(MotionChain& chain, const uint8_t* command, uint32_t) {
    return Interpolate(chain, command, kGroupAngles, 2);
}

int32_t CommandShow(MotionChain& chain, const uint8_t*, uint32_t) {
    EnableRoomMeshGroup(chain.group);
    return 0;
}

int32_t CommandHide(MotionChain& chain, const uint8_t*, uint32_t) {
    DisableRoomMeshGroup(chain.group);
    return 0;
}

int32_t CommandPlaySound(MotionChain&, const uint8_t* command, uint32_t) {
    if (const int32_t id = RoomObjectSound(ReadU16(command + 4)); id >= 0) Audio::PlaySfx(kRoomObjectSoundGroup, id);
    return 0;
}

int32_t CommandStopSound(MotionChain&, const uint8_t* command, uint32_t) {
    if (const int32_t id = RoomObjectSound(ReadU16(command + 4)); id >= 0)
        Audio::StopBankedSfx(kRoomObjectSoundGroup, id);
    return 0;
}

// Writes absolute values where Interpolate adds, each s16 operand being sign-extended into the
// group's s32 field.
int32_t Place(MotionChain& chain, const uint8_t* command, uint32_t field) {
    if (uint8_t* group = GetRoomMeshGroup(chain.group))
        for (int axis = 0; axis < 3; ++axis) WriteS32(group + field + 4 * axis, ReadS16(command + 4 + 2 * axis));
    return 0;
}

int32_t CommandPlace(MotionChain& chain, const uint8_t* command, uint32_t) {
    return Place(chain, command, kGroupPosition);
}

int32_t CommandFace(MotionChain& chain, const uint8_t* command, uint32_t) {
    return Place(chain, command, kGroupAngles);
}

// The null command is what StepChain takes as the end; it tests that before it looks at the
// returned wait.
int32_t CommandEndChain(MotionChain& chain, const uint8_t*, uint32_t) {
    chain.command = nullptr;
    return 1;
}

// Normally waits a frame after jumping back, so a loop without waits runs once per frame. While
// skipping it goes straight on, and kMaxCommandsPerStep bounds the loop. The selected group is not
// reset, so a chain that changes it restarts with the last one.
int32_t CommandRestart(MotionChain& chain, const uint8_t*, uint32_t) {
    chain.command = chain.start;
    chain.kind = 0;
    return g_RoomMotionSkipping != 0 ? 0 : 1;
}

// The byte length of a command that lies whole inside [command, end), or 0 when its
// offset, opcode or operands do not fit (the chain ends there).
uint32_t CommandBytes(const uint8_t* command, const uint8_t* end) {
    // The opcode must be checked before it indexes kOperandWords. A move has four operand words
    // and needs 4 + 8 = 12 bytes: offset 12 or 14 fits, 10 is refused because it would cut into
    // the operands, and so is any odd offset. Offset 0 marks a last command, which still needs its
    // operands inside the range.
    if (end - command < 4) return 0;
    const uint32_t available = static_cast<uint32_t>(end - command);
    const uint16_t offset = ReadU16(command), opcode = ReadU16(command + 2);
    if (opcode >= kMotionOpcodeCount) return 0;
    const uint32_t need = 4 + 2 * kOperandWords[opcode];
    if (offset == 0) return need <= available ? need : 0;
    if (offset < need || offset > available || (offset & 1) != 0) return 0;
    return offset;
}

// Converts a command motion's chains into its work buffer; false when there is no heap.
bool ConvertCommandMotion(CommandMotion& motion, int32_t number) {
    // The old buffer goes back first, so starting a motion that already runs begins all its chains
    // anew and loses no block. A motion without chains also returns false.
    GameHeapFreeBottom(motion.chains);
    motion.chains = nullptr;
    if (motion.chainCount == 0) return false;
    motion.chains = static_cast<MotionChain*>(GameHeapAllocBottom(kChainEntryBytes * motion.chainCount));
    if (motion.chains == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "field", "no heap block for mesh motion {}", number);
        return false;
    }
    const uint8_t* end = motion.record + motion.bytes;
    const uint8_t* at = motion.record + 4;
    for (uint32_t c = 0; c < motion.chainCount; ++c) {
        MotionChain& chain = motion.chains[c];
        chain = {};
        chain.start = chain.command = at < end ? at : nullptr;
        // Provisional: the scan below narrows it to this chain's own end, which keeps StepChain
        // from running on into the next chain.
        chain.end = end;
        chain.group = motion.record[3];
        // Find where the chain ends: its end command, a command that does not fit, or
        // the record's end. The next chain follows it.
        const uint8_t* cmd = at;
        for (;;) {
            // A restart command does not stop this scan by itself; it goes on until an end command
            // or a zero offset.
            const uint32_t bytes = cmd < end ? CommandBytes(cmd, end) : 0;
            if (bytes == 0) {
                if (cmd < end)
                    Core::LogFormat(Core::LogLevel::Error, "field",
                                    "mesh motion {} chain {}: command at byte {} does not fit: the chain ends there",
                                    number, c, cmd - motion.record);
                chain.end = cmd < end ? cmd : end;
                // With the boundary lost, later chains cannot be located. They get a null command
                // and count as ended from the first step.
                at = end;
                break;
            }
            const uint16_t opcode = ReadU16(cmd + 2);
            if (opcode == kMotionEndChain || ReadU16(cmd) == 0) {
                chain.end = cmd + bytes;
                at = cmd + bytes;
                break;
            }
            cmd += bytes;
        }
    }
    return true;
}

// Byte 2 of the record mirrors the active flag, so it is cleared together with it; the room data
// must still be in memory.
void StopCommandMotion(CommandMotion& motion) {
    GameHeapFreeBottom(motion.chains);
    motion.chains = nullptr;
    motion.active = 0;
    if (motion.record != nullptr) motion.record[2] = 0;
}

// Runs one chain's commands until one waits; false once the chain has ended.
bool StepChain(MotionChain& chain) {
    for (int32_t n = 0; n < kMaxCommandsPerStep; ++n) {
        if (chain.command == nullptr || chain.command >= chain.end) {
            chain.command = nullptr;
            return false;
        }
        const uint8_t* command = chain.command;
        // Measured again against the chain's narrowed end, so a zero here also covers a command
        // the conversion scan cut off.
        const uint32_t bytes = CommandBytes(command, chain.end);
        if (bytes == 0) {
            chain.command = nullptr;
            return false;
        }
        const uint16_t offset = ReadU16(command), opcode = ReadU16(command + 2);
        // CommandBytes has refused opcodes of 13 and above, so the table index is in range.
        const int32_t wait = g_RoomMotionCommandHandlers[opcode](chain, command, bytes);
        if (chain.command == nullptr) return false;  // the end of the chain
        if (chain.command != command) {              // moved by the handler (restart)
            if (wait != 0) return true;
            continue;
        }
        // The chain stays on this command, and its handler is called again next frame to continue
        // from kind, wait or framesLeft.
        if (wait != 0) return true;
        // A zero offset has no successor, so the chain ends once its last command has finished
        // waiting.
        if (offset == 0) {
            chain.command = nullptr;
            return false;
        }
        chain.command = command + offset;
    }
    return true;  // the budget ran out: on with it next frame
}

}  // namespace

// Indexed by kind. Entries 3 to 5 only fill the gap, since InitRoomMotions ends its list at those
// kinds.
const std::array<MotionKindUpdate, kMotionKindCount> g_RoomMotionKindUpdates = {
    UpdateStill, UpdateTurn, UpdateSwing, UpdateStill, UpdateStill, UpdateStill, UpdateTravel};

// Indexed by opcode, so the order must match kOperandWords.
const std::array<MotionCommandHandler, kMotionOpcodeCount> g_RoomMotionCommandHandlers = {
    CommandNothing,   CommandWait,      CommandSelectGroup, CommandMove, CommandTurn,     CommandShow,   CommandHide,
    CommandPlaySound, CommandStopSound, CommandPlace,       CommandFace, CommandEndChain, CommandRestart};

uint8_t* GetRoomMeshGroup(int32_t n) {
    uint8_t* mesh = GetRoomSection(0);
    const uint32_t length = GetRoomSectionLength(0);
    if (mesh == nullptr || length < 4 || n < 0) return nullptr;
    uint32_t count;
    std::memcpy(&count, mesh, 4);
    // Both the stored count and the real section length bound the index, as the count itself is
    // data. The 64-bit product cannot wrap for a large n, and negative values were refused before
    // the cast.
    if (static_cast<uint32_t>(n) >= count || 4 + (uint64_t(n) + 1) * kRoomMeshGroupBytes > length) return nullptr;
    return mesh + 4 + kRoomMeshGroupBytes * static_cast<uint32_t>(n);
}

int32_t EnableRoomMeshGroup(int32_t n) {
    uint8_t* group = GetRoomMeshGroup(n);
    if (group == nullptr) return 0;
    // Bit 0 of the flag byte means hidden, so enabling clears it.
    group[1] &= ~1;
    return 1;
}

int32_t DisableRoomMeshGroup(int32_t n) {
    uint8_t* group = GetRoomMeshGroup(n);
    if (group == nullptr) return 0;
    group[1] |= 1;
    return 1;
}

int32_t MarkRoomMeshGroup(int32_t n) {
    uint8_t* group = GetRoomMeshGroup(n);
    if (group == nullptr) return 0;
    // Sets bit 4 and leaves the hidden bit alone.
    group[1] |= 0x10;
    return 1;
}

// Exchanges only the first four bytes, that is the flags and the s16 at 2; positions and angles
// stay with their own index.
int32_t SwapRoomMeshGroups(int32_t a, int32_t b) {
    uint8_t* ga = GetRoomMeshGroup(a);
    uint8_t* gb = GetRoomMeshGroup(b);
    if (ga == nullptr || gb == nullptr) return 0;
    uint8_t word[4];
    std::memcpy(word, ga, 4);
    std::memcpy(ga, gb, 4);
    std::memcpy(gb, word, 4);
    return 1;
}

int32_t OffsetRoomMeshGroup(int32_t n, int32_t delta) {
    uint8_t* group = GetRoomMeshGroup(n);
    if (group == nullptr) return 0;
    // The result is cut to 16 bits, so reading the old value as unsigned makes no difference:
    // 65535 (-1) plus 1 stores 0.
    WriteS16(group + 2, ReadU16(group + 2) + delta);
    return 1;
}

void InitRoomMotions() {
    // The previous room's buffers went back when it was left (ReleaseRoomObjectSounds).
    g_RoomMotions = {};
    // Sound id 0 is valid, so the zeroed table needs an explicit -1 for no ambient loop.
    g_RoomMotions.ambientSound = -1;

    // Simple motions: records while their kind gives a length that fits.
    if (uint8_t* objects = GetRoomSection(19)) {
        const uint32_t length = GetRoomSectionLength(19);
        uint32_t at = 0;
        while (at + kMotionHeadBytes <= length && g_RoomMotions.simpleCount < kMaxSimpleMotions) {
            uint8_t* record = objects + at;
            const uint8_t kind = record[6];
            if (kind != 0 && RecordLength(kind) == 0) break;  // 3-5 and above 6
            const uint32_t bytes = kind == 0 ? kMotionHeadBytes : RecordLength(kind);
            if (at + bytes > length) break;
            SimpleMotion& m = g_RoomMotions.simple[g_RoomMotions.simpleCount++];
            // A record that starts paused has active 0 but running 1. Toggling it changes only
            // running, so it takes StartRoomMeshMotion to set it going.
            m = {static_cast<uint8_t>(record[5] == 0 ? 1 : 0), 1, kind, record, bytes};
            record[4] = m.active;
            if (kind == 0) break;  // no length to go on by
            at += bytes;
        }
    }

    // Command motions: 4-byte aligned records of at least their head.
    if (uint8_t* motions = GetRoomSection(11)) {
        const uint32_t length = GetRoomSectionLength(11);
        uint32_t at = 0;
        while (at + 4 <= length && g_RoomMotions.commandCount < kMaxCommandMotions) {
            uint8_t* record = motions + at;
            const uint32_t bytes = record[0];
            if (bytes < 4 || at + bytes > length) break;
            CommandMotion& m = g_RoomMotions.command[g_RoomMotions.commandCount];
            m = {0, record[1], record, bytes, nullptr};
            const bool start = record[2] != 0;
            // Counted before the start, because StartRoomMeshMotion refuses an index at or beyond
            // commandCount. The first motion makes the count 1 and is started as 64 + 1 - 1 = 64.
            ++g_RoomMotions.commandCount;
            if (start) StartRoomMeshMotion(kFirstCommandMotion + g_RoomMotions.commandCount - 1);
            // Rounds up to the next multiple of 4: a record of 10 bytes puts the next one 12
            // further on.
            at += (bytes + 3) & ~3u;
        }
    }
}

void ClearRoomMotions() {
    g_RoomMotions = {};
    g_RoomMotions.ambientSound = -1;
}

void StepRoomMotions() {
    if (g_RoomSections.loaded == 0) return;
    for (int32_t i = 0; i < g_RoomMotions.simpleCount; ++i) {
        SimpleMotion& m = g_RoomMotions.simple[i];
        // Active means the motion has not finished, running is the pause switch; both must be set
        // for it to move.
        if (m.active == 0 || m.running == 0 || m.kind >= kMotionKindCount) continue;
        m.active = g_RoomMotionKindUpdates[m.kind](m) != 0 ? 1 : 0;
        m.record[4] = m.active;
    }
    for (int32_t i = 0; i < g_RoomMotions.commandCount; ++i) {
        CommandMotion& m = g_RoomMotions.command[i];
        if (m.active == 0 || m.chains == nullptr) continue;
        bool running = false;
        // StepChain stands left of the || on purpose: the other way round, one running chain would
        // keep all later chains from being stepped.
        for (uint32_t c = 0; c < m.chainCount; ++c) running = StepChain(m.chains[c]) || running;
        // The buffer is held until the last chain has ended, then freed at once.
        if (!running) StopCommandMotion(m);
    }
}

int32_t StartRoomMeshMotion(int32_t n) {
    if (n >= 0 && n < g_RoomMotions.simpleCount) {
        SimpleMotion& m = g_RoomMotions.simple[n];
        m.active = m.running = 1;
        m.record[4] = 1;
        return 1;
    }
    const int32_t index = n - kFirstCommandMotion;
    if (index < 0 || index >= g_RoomMotions.commandCount) return 0;
    CommandMotion& m = g_RoomMotions.command[index];
    if (!ConvertCommandMotion(m, n)) return 0;
    m.active = 1;
    m.record[2] = 1;
    return 1;
}

// A simple motion is paused and resumes where it stood. A command motion is stopped and loses its
// chain state, so the next toggle plays it from the beginning.
int32_t ToggleRoomMeshMotion(int32_t n) {
    if (n >= 0 && n < g_RoomMotions.simpleCount) {
        g_RoomMotions.simple[n].running ^= 1;
        return 1;
    }
    const int32_t index = n - kFirstCommandMotion;
    if (index < 0 || index >= g_RoomMotions.commandCount) return 0;
    if (g_RoomMotions.command[index].active != 0) {
        StopCommandMotion(g_RoomMotions.command[index]);
        return 1;
    }
    return StartRoomMeshMotion(n);
}

int32_t IsRoomMeshMotionActive(int32_t n) {
    // A simple motion paused by ToggleRoomMeshMotion still reports active, as only its running
    // flag changed.
    if (n >= 0 && n < g_RoomMotions.simpleCount) return g_RoomMotions.simple[n].active;
    const int32_t index = n - kFirstCommandMotion;
    if (index < 0 || index >= g_RoomMotions.commandCount) return 0;
    return g_RoomMotions.command[index].active;
}

// Turns a travel around so that it retraces its way: after 30 of 100 frames the count becomes 70,
// leaving 30 frames back. It does not set active, so a travel that has already finished also needs
// StartRoomMeshMotion.
int32_t ReverseRoomMeshMotion(int32_t n) {
    if (n < 0 || n >= g_RoomMotions.simpleCount || g_RoomMotions.simple[n].kind != 6) return 0;
    uint8_t* record = g_RoomMotions.simple[n].record;
    for (int axis = 0; axis < 3; ++axis) {
        WriteS32(record + 8 + 4 * axis,
                 static_cast<int32_t>(0u - static_cast<uint32_t>(ReadS32(record + 8 + 4 * axis))));
        WriteS32(record + 24 + 4 * axis, 0);
    }
    const int32_t frames = ReadS16(record + 20);
    // The upper bound is raised to at least 0 because std::clamp requires that it is not below the
    // lower one.
    WriteS16(record + 22, std::clamp<int32_t>(frames - ReadS16(record + 22), 0, std::max(frames, 0)));
    MarkRoomMeshGroup(record[0]);
    return 1;
}

void StartRoomAmbientSound(int32_t flag) {
    const int32_t id = RoomObjectSound(0);
    if (id < 0) return;
    // A loop that already plays is not started again, so repeated calls only slide its volume.
    if (g_RoomMotions.ambientSound != id) Audio::PlaySfx(kRoomObjectSoundGroup, id);
    g_RoomMotions.ambientSound = static_cast<int16_t>(id);
    Audio::SlideBankedSfxVolume(kRoomObjectSoundGroup, id, flag != 0 ? 32 : 127, 8);
}

void StopRoomAmbientSound() {
    if (g_RoomMotions.ambientSound >= 0) Audio::StopBankedSfx(kRoomObjectSoundGroup, g_RoomMotions.ambientSound);
    g_RoomMotions.ambientSound = -1;
}

// The order matters: stopping the loop needs the stored sound id, and stopping the motions needs
// their buffer pointers and writes into their records. Clearing the tables first would lose all of
// these.
void ReleaseRoomObjectSounds() {
    StopRoomAmbientSound();
    for (int32_t i = 0; i < g_RoomMotions.commandCount; ++i) StopCommandMotion(g_RoomMotions.command[i]);
    // The records lie in the room's sections, which go next.
    ClearRoomMotions();
}

// Frees no chain buffers, it only forgets them; unlike ClearRoomMotions it also ends skipping.
void ResetMeshMotionsState() {
    g_RoomMotions = {};
    g_RoomMotions.ambientSound = -1;
    g_RoomMotionSkipping = 0;
}

}  // namespace OV::Game
