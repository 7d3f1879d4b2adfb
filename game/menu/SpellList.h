#pragma once
// The travel part of the spell list screen: the known travel places with their MP
// cost, the row the list opens on (the current place) and the packed place value the
// game's travel request carries.

#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kTravelPlaceCount = 48;
inline constexpr int32_t kTravelHereCost = 15;

// The place of the current room: the first place whose room list number is the
// current room's, 48 when none is.
int32_t FindCurrentTravelPlace();
// 15 for the current place; else 15 plus the step costs between the two places.
int32_t GetTravelPlaceCost(int32_t place);

struct TravelListView {
    int32_t cursor, top;
};
// The cursor and top that put start row s of n rows under the cursor, eight visible.
TravelListView TravelListStart(int32_t count, int32_t start);

// 1 + (room list number bits 0-8, the two arrival coordinates' low 5 bits at 9 and 14,
// the cost from bit 19): the travel list's result for a chosen place.
int32_t PackTravelChoice(int32_t place, int32_t cost);

}  // namespace OV::Game
