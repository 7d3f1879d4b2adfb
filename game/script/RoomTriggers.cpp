/*
 * Decides whether something that happens in a room starts an event. Installing copies the room's
 * program and local table to the heap and its entry event to the interpreter's script buffer.
 * EvaluateRoomTriggers then walks a list of up to sixteen 16-bit offsets; each leads to a kind
 * mask byte, a 16-bit event selector and a run of conditions. The first entry whose conditions all
 * hold has its event requested. Conditions may write script flags while they are tested, so the
 * order of entries and of conditions matters.
 */
#include "game/script/RoomTriggers.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/GameHeap.h"
#include "game/base/ScriptFlags.h"
// Kept pair with combat: event scripts set stances, use items and launch effects; combat
// fires the room's triggers and hands the field to events.
#include "game/combat/Inventory.h"  // calls InventoryHasItem
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/ActorSpawn.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"
#include "game/field/Terrain.h"
#include "game/script/EventActors.h"
#include "game/script/EventScript.h"
#include "game/script/FlowOpcodes.h"

#include <cstring>

namespace OV::Game {

RoomTriggers g_RoomTriggers{};

namespace {

// Returns null for empty input as well as for a full heap, and only the latter is logged. The
// caller owns the block and gives it back through FreeTriggerBlocks.
uint8_t* CopyIntoHeap(std::span<const uint8_t> bytes, const char* what) {
    if (bytes.empty()) return nullptr;
    auto* block = static_cast<uint8_t*>(GameHeapAllocBottom(static_cast<uint32_t>(bytes.size())));
    if (block == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "event", "the game heap has no room for the room's {} ({} bytes)",
                        what, bytes.size());
        return nullptr;
    }
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

void FreeTriggerBlocks() {
    RoomTriggers& t = g_RoomTriggers;
    GameHeapFreeBottom(t.program);
    GameHeapFreeBottom(t.roomLocalTable);
    // Pointers and sizes are cleared together, so after a release evaluation finds no program and
    // GetRoomLocalEventTable reports none.
    t.program = t.roomLocalTable = nullptr;
    t.programSize = t.roomLocalSize = 0;
}

// Condition lengths, opcode included (0: no such condition).
uint32_t ConditionLength(uint8_t op) {
    // Indexed by opcode. A length must cover the last operand that EvaluateCondition reads,
    // because EntryFires checks bounds with it alone: condition 14 reads up to byte 6 and is 7
    // long.
    static constexpr uint8_t kLengths[17] = {0, 3, 5, 4, 3, 4, 5, 5, 3, 1, 5, 5, 5, 5, 7, 4, 3};
    if (op < 17) return kLengths[op];
    return op == 254 || op == 255 ? 1 : 0;
}

// No actor: an unresolved reference, a literal, or an empty slot.
bool Absent(int32_t resolved) { return !IsEventActorSlot(resolved) || !IsActorSlotOccupied(resolved); }

bool OnTile(int32_t slot, int32_t x, int32_t z, int32_t width = 1, int32_t depth = 1) {
    EventActorPlace place{};
    if (!GetEventActorPlace(slot, &place)) return false;
    // The far edges are exclusive: x 5 with width 2 covers tiles 5 and 6, and a width of 0 covers
    // none.
    return place.tileX >= x && place.tileX < x + width && place.tileZ >= z && place.tileZ < z + depth;
}

// The stored value of a condition with a store operand.
bool StoreOrTest(uint16_t flag, int32_t value) {
    // Flag 0 means "do not store" and tests the value itself. With another flag the value is
    // written and the condition holds even for 0, so that a later condition can compare it. After
    // a 254 prefix the storing form ends the entry, with the flag already written.
    if (flag == 0) return value != 0;
    SetScriptFlag(flag, value);
    return true;
}

// Fails can be turned round by a 254 prefix; FailsAlways ends the entry with or without one.
enum class Outcome { Holds, Fails, FailsAlways };

// What the caller of EvaluateRoomTriggers reported; conditions 6 and 8 match against it.
struct TriggerCall {
    int32_t second;
    uint32_t third;
    int32_t fourth;
};

Outcome EvaluateCondition(const uint8_t* c, const TriggerCall& call) {
    const auto u16 = [&](int at) { return ReadU16(c + at); };
    switch (c[0]) {
        case 1: return OnTile(0, c[1], c[2]) ? Outcome::Holds : Outcome::Fails;
        case 2: return OnTile(0, c[1], c[2], c[3], c[4]) ? Outcome::Holds : Outcome::Fails;
        case 3: {
            const int32_t kind = c[1] >> 4;
            if (kind > 5) return Outcome::Fails;
            // Ten bits of flag number are split over two bytes: 0x21, 0x08 gives kind 2 (equal)
            // and flag 1 * 64 + 2 = 66, compared with byte 3.
            const int32_t flag = (c[1] & 0x0F) << 6 | c[2] >> 2;
            return CompareEventValues(kind, GetScriptFlag(flag), c[3]) ? Outcome::Holds : Outcome::Fails;
        }
        case 4: {
            const int32_t slot = ResolveEventActorRef(u16(1));
            // A missing actor is a plain failure here, so a 254 prefix can ask for its absence.
            return Absent(slot) ? Outcome::Fails : Outcome::Holds;
        }
        case 5: return StoreOrTest(u16(2), CountActorsOfKind(c[1])) ? Outcome::Holds : Outcome::Fails;
        case 6: {
            // The fourth argument tells what the third one holds: 0 for an actor, as here, and 1
            // for a packed tile, as in condition 8.
            if (call.fourth != 0) return Outcome::Fails;
            const int32_t a = ResolveEventActorRef(u16(1));
            const int32_t b = ResolveEventActorRef(u16(3));
            if (Absent(a) || Absent(b)) return Outcome::Fails;
            return a == call.second && static_cast<uint32_t>(b) == call.third ? Outcome::Holds : Outcome::Fails;
        }
        case 7: {
            const int32_t slot = ResolveEventActorRef(u16(1));
            if (Absent(slot)) return Outcome::FailsAlways;
            return StoreOrTest(u16(3), GetActorHpPercent(slot)) ? Outcome::Holds : Outcome::Fails;
        }
        case 8: {
            // Tile x 5, z 9 arrives as 0x00090005.
            const bool holds = call.fourth == 1 && (call.third & 0xFF) == c[1] && (call.third >> 16 & 0xFF) == c[2];
            return holds ? Outcome::Holds : Outcome::Fails;
        }
        case 9: return (GetActorStateFlags(0) & 0x104000) == 0 ? Outcome::Holds : Outcome::Fails;
        case 10: return StoreOrTest(u16(3), InventoryHasItem(u16(1))) ? Outcome::Holds : Outcome::Fails;
        case 11:  // its room routine is not part of this edition: as 12
        case 12: {
            const int32_t r = FindLowestGimmickOnTile(c[1], c[2]);
            // The division drops the remainder towards zero before the sign is turned: -256 gives
            // 2, -100 gives 0 and 300 gives -2. Without a store flag, 0 fails.
            return StoreOrTest(u16(3), -(r / 128)) ? Outcome::Holds : Outcome::Fails;
        }
        case 13:
        case 14: {
            const int32_t slot = ResolveEventActorRef(u16(1));
            // "Not on this tile" must not hold for an actor that is not there, hence the failure
            // that no prefix can turn.
            if (Absent(slot)) return Outcome::FailsAlways;
            const bool on = c[0] == 13 ? OnTile(slot, c[3], c[4]) : OnTile(slot, c[3], c[4], c[5], c[6]);
            return on ? Outcome::Holds : Outcome::Fails;
        }
        case 15: {
            const int32_t kind = c[1] >> 4;
            if (kind > 5) return Outcome::Fails;
            const int32_t f = (c[1] & 0x0F) << 6 | c[2] >> 2;
            // The second flag takes the two bits left over in byte 2: bytes 0x20, 0x09, 0x02
            // compare flag 2 with flag 258.
            const int32_t g = (c[2] & 3) << 8 | c[3];
            return CompareEventValues(kind, GetScriptFlag(f), GetScriptFlag(g)) ? Outcome::Holds : Outcome::Fails;
        }
        case 16: {
            const int32_t slot = ResolveEventActorRef(u16(1));
            if (Absent(slot)) return Outcome::FailsAlways;
            return GetActorRetainFlag(slot) != 0 ? Outcome::Holds : Outcome::Fails;
        }
        default: return Outcome::FailsAlways;
    }
}

// True when every condition of the entry at offset holds up to its end byte.
bool EntryFires(uint32_t offset, const TriggerCall& call) {
    const RoomTriggers& t = g_RoomTriggers;
    bool negate = false;
    for (uint32_t at = offset; at < t.programSize;) {
        const uint8_t op = t.program[at];
        const uint32_t length = ConditionLength(op);
        // Without a length the next condition cannot be found, so an unknown opcode ends the
        // entry.
        if (length == 0) return false;
        if (at + length > t.programSize) break;
        // An entry whose first condition byte is 255 has nothing to test and fires on its mask
        // alone.
        if (op == 255) return true;
        if (op == 254) {
            // Applies to the next condition only; a second 254 in a row changes nothing.
            negate = true;
            at += 1;
            continue;
        }
        const Outcome outcome = EvaluateCondition(t.program + at, call);
        if (outcome == Outcome::FailsAlways) return false;
        if ((outcome == Outcome::Holds) == negate) return false;
        negate = false;
        at += length;
    }
    Core::LogFormat(Core::LogLevel::Error, "event", "room trigger entry at {} runs past the program's end ({} bytes)",
                    offset, t.programSize);
    return false;
}

}  // namespace

int32_t InstallRoomTriggers(std::span<const uint8_t> program, std::span<const uint8_t> bufferedEvent,
                            std::span<const uint8_t> roomLocalTable, int32_t keepFlags) {
    RoomTriggers& t = g_RoomTriggers;
    EventInterpreter& s = g_EventInterpreter;
    SetScriptFlag(kFlagRoomEntry, 0);
    if (keepFlags == 0) {
        // Flags 32 to 63 last for one room unless the caller asks to keep them.
        for (int32_t flag = 32; flag < 64; ++flag) SetScriptFlag(flag, 0);
    }
    // The old blocks go first, so that their space is free for the new copies.
    FreeTriggerBlocks();
    t.program = CopyIntoHeap(program, "trigger program");
    t.programSize = t.program != nullptr ? static_cast<uint32_t>(program.size()) : 0;
    t.roomLocalTable = CopyIntoHeap(roomLocalTable, "room-local event table");
    t.roomLocalSize = t.roomLocalTable != nullptr ? static_cast<uint32_t>(roomLocalTable.size()) : 0;
    if (s.roomExitState == kRoomExitEndWithRoom) {
        s.runState = kEventIdle;
        s.roomExitState = kRoomExitNone;
        s.startPermission = 0;
    } else if (s.roomExitState == kRoomExitCarryOn) {
        // Leaves before the script buffer is touched, since a copy would overwrite what the
        // continuing event has there. The new program and local table are already in place.
        s.roomExitState = kRoomExitArrived;
        return 1;
    }
    // Cleared before the size check, so a refused or absent entry event leaves no mark from the
    // previous room.
    t.bufferedEventPresent = 0;
    if (bufferedEvent.size() > kEventScriptBytes) {
        Core::LogFormat(Core::LogLevel::Error, "event", "the room's entry event of {} bytes is refused: the script "
                        "buffer holds {}", bufferedEvent.size(), kEventScriptBytes);
    } else if (!bufferedEvent.empty() && s.scriptBuffer != nullptr) {
        std::memcpy(s.scriptBuffer, bufferedEvent.data(), bufferedEvent.size());
        t.bufferedEventPresent = 1;
    }
    return 0;
}

int32_t InstallRoomTriggers(const RoomTriggerSources& sources, int32_t keepFlags) {
    // The wide signed size takes both field types, and a negative 16-bit size becomes an empty
    // block, not a huge one.
    const auto block = [](const uint8_t* bytes, int64_t size) {
        return bytes != nullptr && size > 0 ? std::span<const uint8_t>(bytes, static_cast<size_t>(size))
                                            : std::span<const uint8_t>();
    };
    return InstallRoomTriggers(block(sources.program, sources.programBytes),
                               block(sources.localEvents, sources.localEventBytes),
                               block(sources.thirdEvents, sources.thirdEventBytes), keepFlags);
}

void ReleaseRoomTriggers() {
    // With other exit states a running event is left alone and outlives the room's blocks.
    if (g_EventInterpreter.roomExitState == kRoomExitEndWithRoom) EndEventScript();
    FreeTriggerBlocks();
}

int32_t EvaluateRoomTriggers(int32_t kind, int32_t second, uint32_t third, int32_t fourth) {
    RoomTriggers& t = g_RoomTriggers;
    const EventInterpreter& s = g_EventInterpreter;
    kind = static_cast<int16_t>(kind);
    // The entry event fires once, ahead of the program and of the check for a running event. Later
    // calls of kind 1 go through the program like other mask kinds.
    if (kind == 1 && t.bufferedEventPresent != 0) {
        t.bufferedEventPresent = 0;
        RequestEvent(s.eventNumber, kEventSourceBuffer);
        t.triggerStarted = 1;
        return 1;
    }
    // Here the second argument is itself the event number, and no condition is tested.
    if (kind == 64) {
        RequestEvent(static_cast<int16_t>(second), kEventSourceDisc);
        t.triggerStarted = 1;
        return 1;
    }
    if (kind == 255) return s.runState != kEventIdle ? 2 : 0;
    // Only events started by kind 1 or 64 block further triggers; one requested by the program
    // does not.
    if (s.runState != kEventIdle && t.triggerStarted != 0) return 2;
    if (t.program == nullptr) return 0;
    const TriggerCall call{static_cast<int16_t>(second), third, static_cast<int16_t>(fourth)};
    for (uint32_t i = 0; i < kTriggerEntryCount; ++i) {
        if (2 * i + 2 > t.programSize) break;
        const uint16_t offset = ReadU16(t.program + 2 * i);
        if (offset == 0xFFFF) return 0;
        // Mask and selector take three bytes. An entry without room for them is passed over and
        // the rest are still tried.
        if (static_cast<uint32_t>(offset) + 3 > t.programSize) {
            Core::LogFormat(Core::LogLevel::Error, "event", "room trigger entry {} at {} lies outside the program "
                            "({} bytes)", i, offset, t.programSize);
            continue;
        }
        // A mask of 0x05 answers kinds 1 and 4.
        if ((kind & 0xFF & t.program[offset]) == 0) continue;
        if (!EntryFires(offset + 3, call)) continue;
        const uint16_t selector = ReadU16(t.program + offset + 1);
        const bool roomLocal = (selector & 0x8000) != 0;
        // Bit 15 marks a room-local event: 0x8003 requests number 3 with source 2, while 0x0123
        // requests number 291 with source 0.
        RequestEvent(roomLocal ? selector & 0xF : static_cast<int16_t>(selector),
                     static_cast<uint16_t>(selector >> 14 & 2));
        t.triggerStarted = 0;
        return 1;
    }
    // No entry fired (an unmarked list of 16 entries included): nothing was requested.
    return 0;
}

void RoomTriggerNoOp() {}

// The table stays owned by this module; the pointer is good until the next install or release.
const uint8_t* GetRoomLocalEventTable(uint32_t* size) {
    *size = g_RoomTriggers.roomLocalSize;
    return g_RoomTriggers.roomLocalTable;
}

// Forgets the blocks without returning them to the heap; ReleaseRoomTriggers is the call that
// frees them.
void ResetRoomTriggersState() { g_RoomTriggers = RoomTriggers{}; }

}  // namespace OV::Game
