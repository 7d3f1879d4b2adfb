#pragma once
// The spell list screen of main-menu row 1 (and of the spell shortcuts 1..4): the
// four spell categories, the learned spells of a category with their cost (the first
// category's leveled spells with a level picker), and the fifth row's travel list:
// the known travel places with their MP cost, opened on the current place. A chosen
// spell or place closes the menu and leaves the game a request; after a cast the
// menu reopens on the same category list.

#include <array>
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

struct SpellCategoryState {
    uint8_t subStep = 0;
    uint8_t reopened = 0;
    int32_t result = 0;
    int32_t count = 0;
    std::array<uint8_t, 18> actions{};  // the listed rows' action numbers
};

struct SpellListState {
    std::array<SpellCategoryState, 4> categories{};
    // The level picker of the first category.
    int32_t levelAction = 0, levelCount = 0, levelCursor = 0, levelPulse = 0;
    // The travel list.
    uint8_t travelSubStep = 0;
    int32_t travelResult = 0;
    int32_t notedMp = 0;
    int32_t travelCount = 0;
    std::array<uint8_t, 48> travelPlaces{};
    std::array<uint16_t, 48> travelCosts{};
    uint8_t forceMemory = 0;  // the category list reopens with its cursor
    // The leveled spells: two groups of 4 and 3 action numbers.
    std::array<uint8_t, 7> levelTable{};
};
extern SpellListState g_SpellList;

inline constexpr uint32_t kSpellFollowUpCast = 7, kSpellFollowUpTravel = 10;

int32_t RunSpellListScreen(uint8_t* step);
// Categories 0..3: argument 1 or 2 restarts (2: reopened after a cast), 0 steps.
// 0 while running, -1 back, -2 close the menu, else the chosen action.
int32_t RunSpellCategoryList(int32_t category, int32_t argument);
// Argument 1 starts, 0 steps: 0 while running, -1 back, -2 close, else 1 + the packed place.
int32_t RunTravelPlaceList(int32_t argument);
void ShowSpellCostHeader(int32_t action);
void ShowTravelCostHeader(int32_t cost, int32_t shift);
void ReopenSpellRowTitle();
void InitSpellLevelTable();

void ResetSpellListState();

}  // namespace OV::Game
