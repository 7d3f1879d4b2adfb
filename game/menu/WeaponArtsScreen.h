#pragma once
// The weapon arts screen of main-menu row 2 (and of the arts shortcut): the known
// arts of one weapon category with their HP cost, the kills still needed for the
// next art ("NEXT"), and a list of the ten categories to look at another one. A
// chosen art closes the menu and leaves the game the action to use.

#include <array>
#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr int32_t kArtsCategories = 10;
inline constexpr int32_t kArtsPerCategory = 4;
inline constexpr int32_t kFirstArtAction = 180;  // 180 + 4 x category + k
inline constexpr uint16_t kArtsCategoryRow = 0xFFFF;
inline constexpr uint32_t kArtsRestrictedMask = 0x15F;
inline constexpr uint32_t kArtsFollowUpUse = 6;

// The arts text block of the menu module: entries 3 (c - 1) .. 3 (c - 1) + 2 are the
// name, description and none-known description of category c; entry 28 + 4 c + k
// describes art k of category c; the category row's name (also the category list's
// title) and description. A native record with no known place in the module.
struct WeaponArtsTexts {
    std::array<std::span<const uint8_t>, 28 + 4 * (kArtsCategories + 1)> entries{};
    std::span<const uint8_t> categoryRowName, categoryRowDescription;
};
extern WeaponArtsTexts g_WeaponArtsTexts;

struct WeaponArtsState {
    int32_t category = 0;  // the remembered category while the screen runs
    std::array<uint16_t, 5> rowActions{};
    int32_t rowCount = 0;
    int32_t nextSlide = 10;
    int32_t listState = 0;  // 0 build, 1 open, 2 closing
    int32_t listResult = 0;
    bool listMemory = false;
    int32_t categoryState = 0;
    int32_t categoryResult = 0;
};
extern WeaponArtsState g_WeaponArts;

int32_t RunWeaponArtsScreen(uint8_t* step);
// a nonzero opens the list for category a & 15 (bit 4: with the list's remembered
// cursor); 0 steps it: 0 while open, then the chosen action, 0xFFFF for the category
// row, -1 back or -2 close.
int32_t RunWeaponArtsList(int32_t a);
// Nonzero opens it; 0 steps: 0 while open, the chosen category 1..10, -1 back, -2 close.
int32_t RunArtsCategoryList(int32_t open);
void ShowArtsTitle();
void DrawArtCostLine(int32_t action);
void DrawArtsNextLine(int32_t slide, int32_t category, int32_t rows);
// Kills still needed in the category for its next art, 0 once reached; -1 when all
// four are learned (a saved count of 4 or more) or the category is not 1..10.
int32_t ArtsKillsToNext(int32_t category);

void ResetWeaponArtsScreen();

}  // namespace OV::Game
