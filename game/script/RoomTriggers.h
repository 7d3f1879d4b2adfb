#pragma once
// Room triggers: each room brings a trigger program, an optional buffered event (its
// entry script) and an optional room-local event table. The field asks
// EvaluateRoomTriggers whether something should happen (room entry, a tile, examining,
// talking, a door); it requests an event from the interpreter or reports that nothing
// applies. All three come from the room file: every entry offset and every condition's
// operands are bounded by the program before they are read.

#include <cstdint>
#include <span>

namespace OV::Game {

struct RoomTriggers {
    uint8_t* program;  // bottom of the heap, or none
    uint32_t programSize;
    uint8_t* roomLocalTable;  // bottom of the heap, or none
    uint32_t roomLocalSize;
    uint8_t bufferedEventPresent;
    uint8_t triggerStarted;  // the running event came from kind 1 or 64
};
extern RoomTriggers g_RoomTriggers;

inline constexpr int32_t kTriggerEntryCount = 16;

// Installs the room's triggers at room entry. 1 when a running event carries on into
// this room (its buffered event is then not installed), else 0.
int32_t InstallRoomTriggers(std::span<const uint8_t> program, std::span<const uint8_t> bufferedEvent,
                            std::span<const uint8_t> roomLocalTable, int32_t keepFlags);
// The room file's three blocks as the room entry hands them over: the trigger program,
// the buffered (entry) event and the room-local event table, {bytes, size} each; keep
// is 1 when the session's entry kind is 1 (the room flags are kept).
struct RoomTriggerSources {
    const uint8_t* program;
    uint32_t programBytes;
    const uint8_t* localEvents;
    uint32_t localEventBytes;
    const uint8_t* thirdEvents;
    int16_t thirdEventBytes;
};
int32_t InstallRoomTriggers(const RoomTriggerSources& sources, int32_t keepFlags);
void ReleaseRoomTriggers();
// 1 an event was requested, 2 an event runs (kind 255, or a triggered event for the
// mask kinds), 0 nothing applies. The third argument is a value (an actor, or a packed
// tile: x in the low byte, z in the third).
int32_t EvaluateRoomTriggers(int32_t kind, int32_t second = 0, uint32_t third = 0, int32_t fourth = 0);
void RoomTriggerNoOp();

// The installed room-local table and its size, or none.
const uint8_t* GetRoomLocalEventTable(uint32_t* size);

void ResetRoomTriggersState();

}  // namespace OV::Game
