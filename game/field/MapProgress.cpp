/*
 * Turns a pending visit into two bits, one chosen by area code and one by where the current (zone,
 * room) pair stands in g_RoomList. The pending flag makes this happen once per SetVisitPending,
 * however often MarkRoomVisited is called. The list has to be filled first, because an empty one
 * cannot tell rooms apart.
 */
#include "game/field/MapProgress.h"

#include "core/Log.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/RoomExits.h"
#include "game/field/RoomServices.h"

namespace OV::Game {

std::array<RoomListEntry, kRoomListEntries> g_RoomList{};
uint64_t g_VisitedRoomBitmap = 0;
std::array<uint32_t, kRoomListEntries / 32> g_MapProgressBitmap{};
uint8_t g_VisitPending = 0;

void MarkRoomVisited() {
    if (g_VisitPending == 0) return;
    const int32_t area = GetRoomAreaCode();
    // Shifting a 64-bit value by a negative count or by 64 and more is undefined, so the range is
    // tested first.
    if (area >= 0 && area < kVisitedAreaBits)
        g_VisitedRoomBitmap |= uint64_t{1} << area;
    else
        Core::LogFormat(Core::LogLevel::Warn, "map", "room area code {} is outside the {} area bits; not recorded",
                        area, kVisitedAreaBits);
    const int32_t index = GetCurrentRoomListIndex();
    // List index 37 lands in word 1, bit 5.
    g_MapProgressBitmap[static_cast<size_t>(index) / 32] |= 1u << (index % 32);
    g_VisitPending = 0;
}

void SetVisitPending() { g_VisitPending = 1; }
void ClearVisitPending() { g_VisitPending = 0; }

int32_t FindRoomListIndex(int32_t zone, int32_t room) {
    for (int32_t i = 0; i < kRoomListEntries; ++i)
        if (g_RoomList[i].zone == zone && g_RoomList[i].room == room) return i;
    return 0;
}

int32_t GetCurrentRoomListIndex() { return FindRoomListIndex(GetCurrentZoneId(), GetCurrentRoomId()); }

void ShowCurrentRoom() { ShowRoom(0); }
void HideCurrentRoom() { HideRoom(0); }
void SetRoomEnvironmentPair(int32_t a, int32_t b) { ClearRoomCacheEntries(a, b); }

TravelState g_TravelState{};

void ResetMapProgressState() {
    g_TravelState = {};
    g_RoomList = {};
    g_VisitedRoomBitmap = 0;
    g_MapProgressBitmap = {};
    g_VisitPending = 0;
}

// What an event's map-progress value changes is not known: it is not kept.
void SetMapProgressValue(int32_t, int32_t) {}

}  // namespace OV::Game
