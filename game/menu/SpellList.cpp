#include "game/menu/SpellList.h"

#include "game/field/MapProgress.h"
#include "game/menu/FieldMenuTexts.h"

#include <algorithm>

namespace OV::Game {

int32_t FindCurrentTravelPlace() {
    const uint32_t room = uint32_t(GetCurrentRoomListIndex()) & 0xFFFF;
    for (int32_t p = 0; p < kTravelPlaceCount; ++p)
        if ((g_FieldMenuTables.travelPlaces[size_t(p)] & 0xFFFF) == room) return p;
    return kTravelPlaceCount;
}

int32_t GetTravelPlaceCost(int32_t place) {
    const int32_t here = FindCurrentTravelPlace();
    if (place == here) return kTravelHereCost;
    const int32_t first = std::clamp(std::min(place, here), 0, kTravelPlaceCount);
    const int32_t last = std::clamp(std::max(place, here), 0, kTravelPlaceCount);
    int32_t cost = kTravelHereCost;
    for (int32_t p = first; p < last; ++p) cost += g_FieldMenuTables.travelStepCosts[size_t(p)];
    return cost;
}

TravelListView TravelListStart(int32_t count, int32_t start) {
    if (count < 9 || start <= 7) return {std::clamp(start, 0, std::max(count - 1, 0)), 0};
    if (start < count - 7) return {3, start - 3};
    return {start - (count - 8), count - 8};
}

int32_t PackTravelChoice(int32_t place, int32_t cost) {
    const uint32_t word = place >= 0 && place < kTravelPlaceCount ? g_FieldMenuTables.travelPlaces[size_t(place)] : 0;
    const uint32_t packed = (word & 0x1FF) | ((word >> 16) & 31) << 9 | ((word >> 24) & 31) << 14 | uint32_t(cost) << 19;
    return int32_t(packed) + 1;
}

}  // namespace OV::Game
