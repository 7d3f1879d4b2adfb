#pragma once
// Map progress: which rooms the player has visited, by the room's area code and by
// the room's place in the map screen's fixed list of 512 (zone, room) pairs. Room
// entry sets a visit-pending flag; the first MarkRoomVisited after it records the room.

#include <array>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kRoomListEntries = 512;
inline constexpr int32_t kVisitedAreaBits = 64;

struct RoomListEntry {
    uint8_t zone;
    uint8_t room;
};
static_assert(sizeof(RoomListEntry) == 2);

// The map screen's list of rooms; entry i lies at byte i * 2.
extern std::array<RoomListEntry, kRoomListEntries> g_RoomList;
// Bit n: a room of area code n was visited (the save's area bits).
extern uint64_t g_VisitedRoomBitmap;
// One bit per room list entry, 32 per word (the save's map bits).
extern std::array<uint32_t, kRoomListEntries / 32> g_MapProgressBitmap;
extern uint8_t g_VisitPending;

// Does nothing unless a visit is pending; an area code outside the 64 bits is
// logged and sets no area bit.
void MarkRoomVisited();
void SetVisitPending();
void ClearVisitPending();
// Index of the pair in the room list, the first match winning; 0 when absent.
int32_t FindRoomListIndex(int32_t zone, int32_t room);
int32_t GetCurrentRoomListIndex();

// Script wrappers.
void ShowCurrentRoom();
void HideCurrentRoom();
void SetRoomEnvironmentPair(int32_t a, int32_t b);

// The travel state the spell screen reads: the travel row's state (0 none, 1 offered,
// 2 barred) and one byte per travel place (0 unknown, 1 known, 2 known but barred).
// Nothing in the game is known to write it, so it stays as the game state left it.
struct TravelState {
    uint8_t rowState = 0;
    std::array<uint8_t, 48> places{};
};
extern TravelState g_TravelState;

// The map-progress value an event sets (opcode 0x53).
void SetMapProgressValue(int32_t value, int32_t index);

void ResetMapProgressState();

}  // namespace OV::Game
