/*
 * Runs the weapon arts menu as a set of state machines advanced by repeated calls.
 * RunWeaponArtsScreen switches on the caller's step byte and polls either the arts list or the
 * category list, both of which keep their state in g_WeaponArts. A list is opened with a nonzero
 * argument, then polled with 0; it returns 0 while busy and hands over its result once its windows
 * have finished closing. The category picked in one list is what the other opens next. A chosen
 * art is left in g_MenuStatusBlock for the game to use.
 */
#include "game/menu/WeaponArtsScreen.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/OptionSettings.h"
#include "game/base/Pads.h"
#include "game/combat/ArtsProgress.h"
#include "game/combat/CombatStats.h"
#include "game/field/Actors.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuHelpers.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace OV::Game {

WeaponArtsTexts g_WeaponArtsTexts{};
WeaponArtsState g_WeaponArts{};

namespace {

// The screen's steps (its step byte starts at 3).
enum ArtsStep : uint8_t {
    kArtsEnter = 3,         // the list of the equipped weapon's category
    kArtsReopen = 4,        // the list again for the remembered category
    kArtsResume = 5,        // back after an art was used: the title and the remembered cursor
    kArtsList = 6,
    kArtsCategoryList = 7,
    kArtsBack = 8,          // back to the main menu
    kArtsHandOver = 9,      // an art chosen: the game uses it
    kArtsClose = 10,        // the whole menu closes
};

constexpr uint32_t kListBank2 = 0x200;
constexpr int32_t kCategoryListNumber = 22;

bool FromShortcut() { return g_MenuDrive.kind == 6; }
bool ValidCategory(int32_t c) { return c >= 1 && c <= kArtsCategories; }
// Categories count from 1, so with four arts each, category 1 begins at kFirstArtAction + 4 and
// category 3 with k = 2 gives kFirstArtAction + 14.
int32_t ArtAction(int32_t category, int32_t k) { return kFirstArtAction + kArtsPerCategory * category + k; }
bool Known(int32_t action) { return (GetActionRecord(action).knownFlags & kActionKnownBit) != 0; }
bool AnyKnown(int32_t category) {
    if (!ValidCategory(category)) return false;
    for (int32_t k = 0; k < kArtsPerCategory; ++k)
        if (Known(ArtAction(category, k))) return true;
    return false;
}

// An index outside the loaded entries yields an empty span, so callers need no check of their own.
std::span<const uint8_t> Text(int32_t entry) {
    const auto& e = g_WeaponArtsTexts.entries;
    return entry >= 0 && entry < int32_t(e.size()) ? e[size_t(entry)] : std::span<const uint8_t>{};
}
// Each category owns three consecutive entries: its name, then the description shown when an art
// is known, then the one for none known. Category 3 uses entries 6, 7 and 8.
std::span<const uint8_t> CategoryText(int32_t category, int32_t which) {
    return ValidCategory(category) ? Text(3 * (category - 1) + which) : std::span<const uint8_t>{};
}
std::span<const uint8_t> ActionName(int32_t action) { return GetActionRecord(action).reserved28; }

// The window starts at the right screen edge and slides to x 180. The result can be null, so check
// it before touching the window.
MenuWindow* SlideIn(int32_t n, int32_t y, int32_t width, std::span<const uint8_t> text) {
    MenuWindow* w = SetupMenuWindow(n, kMenuScreenRight, y, width, 8, text);
    if (w != nullptr) {
        w->state = kWindowSlideX;
        w->targetX = 180;
        w->selected = 1;
    }
    return w;
}

void CloseEverything() {
    CloseOtherMenuWindows(kMenuWindowCount);
    CloseMenuHelpWindow();
    SetMenuHeaderMode(0);
}

void OpenList(int32_t count, uint32_t code, const std::vector<MenuListEntry>& entries,
              const std::vector<uint32_t>& values, bool memory) {
    // The player's cursor memory option is forced on just for the OpenMenuList call and put back
    // afterwards. With memory false the player's own setting applies.
    const uint8_t option = g_OptionSettings.cursorMemory;
    if (memory) g_OptionSettings.cursorMemory = 1;
    OpenMenuList(count, code, entries, values);
    g_OptionSettings.cursorMemory = option;
}

int32_t PlayerWeaponClass() {
    const Actor* player = ActorInSlot(0);
    // Without a player actor the class is 0, which is no valid category, so the arts list opens
    // without arts.
    return player != nullptr ? player->weaponClass : 0;
}

}  // namespace

int32_t ArtsKillsToNext(int32_t category) {
    if (!ValidCategory(category)) return -1;
    // Valid categories run 1..10 but the tables are indexed 0..9: category 10 wraps to index 0 and
    // the others keep their number.
    const size_t c = size_t(category % kArtsCategories);
    const int32_t learned = g_Arts.learned[c];
    if (learned >= kArtsPerCategory) return -1;  // a saved count above 4 counts as all learned
    const int32_t threshold = g_KillThresholds[c][size_t(learned)];
    // Clamped at 0 because the kills can already exceed the threshold: 130 kills against 100 shows
    // 0, not -30. A negative result is reserved for "nothing to show".
    return std::max(threshold - int32_t(g_Arts.weaponKills[c]), 0);
}

void ShowArtsTitle() {
    SlideIn(1, 18, 140, g_MenuModuleTables.texts[1]);
    SetMenuHeaderMode(2);
    ResetMenuHelpWindow();
}

void DrawArtCostLine(int32_t action) {
    const int32_t shift = GetActionUsability(0, action) != 0 ? 1 : 0;
    char text[16];
    std::snprintf(text, sizeof text, "#%d", GetActionRecord(action).cost);
    SetMenuHeaderText(1, "HP", 8, shift);
    SetMenuHeaderText(0, text, 72, shift);
}

void DrawArtsNextLine(int32_t slide, int32_t category, int32_t rows) {
    const int32_t remaining = ArtsKillsToNext(category);
    if (remaining < 0) return;
    // Places the line one 16-pixel row below the list: three rows give y = 98.
    const int32_t y = 50 + 16 * rows;
    DrawAsciiText("NEXT", PackScreenXY(206 + slide, y), kTextNeutral, nullptr);
    char text[16];
    std::snprintf(text, sizeof text, "#%d", remaining);
    DrawAsciiText(text, PackScreenXY(302 + slide, y), kTextNeutral, nullptr);
}

namespace {

// Opens the arts list of a category (any value: one outside 1..10 lists no arts).
void OpenArtsList(int32_t category, bool memory) {
    WeaponArtsState& s = g_WeaponArts;
    s.category = category;
    s.listMemory = memory;
    s.nextSlide = 10;
    s.listState = kListBuild;
    if (MenuWindow* w = SlideIn(10, 34, 126, CategoryText(category, 0)))
        w->icon = uint8_t(ValidCategory(category) ? category : 0);
}

}  // namespace

// A nonzero argument opens the list: the low four bits are the category and bit 16 asks for the
// remembered cursor, so 19 opens category 3 with memory. Zero advances the open list. The final
// result is an action number, kArtsCategoryRow, -1 for back or -2 to close the menu.
int32_t RunWeaponArtsList(int32_t a) {
    WeaponArtsState& s = g_WeaponArts;
    if (a != 0) {
        OpenArtsList(a & 15, (a & 16) != 0);
        return 0;
    }
    int32_t result = 0;
    switch (s.listState) {
    case kListBuild: {
        // Outside the shortcut the list waits for earlier windows to settle before it is built.
        if (!FromShortcut() && !AreMenuWindowsIdle()) break;
        std::vector<MenuListEntry> entries;
        std::vector<uint32_t> values;
        s.rowCount = 0;
        const bool restricted = (g_MenuDrive.availability & kArtsRestrictedMask) != 0;
        if (ValidCategory(s.category)) {
            for (int32_t k = 0; k < kArtsPerCategory; ++k) {
                const int32_t action = ArtAction(s.category, k);
                if (!Known(action)) continue;
                entries.push_back({ActionName(action), Text(28 + kArtsPerCategory * s.category + k)});
                values.push_back(GetActionUsability(0, action) != 0 || restricted ? kRowRestricted : 0);
                // Unknown arts are skipped, so a row number does not equal k. rowActions records
                // which action each visible row stands for and must grow in step with entries and
                // values.
                s.rowActions[size_t(s.rowCount++)] = uint16_t(action);
            }
        } else {
            Core::LogFormat(Core::LogLevel::Warn, "menu", "weapon class {} outside 1..10: no weapon arts", s.category);
        }
        if (!FromShortcut()) {
            entries.push_back({g_WeaponArtsTexts.categoryRowName, g_WeaponArtsTexts.categoryRowDescription});
            values.push_back(kRowSecondColour | (restricted ? kRowRestricted : 0));
            s.rowActions[size_t(s.rowCount++)] = kArtsCategoryRow;
        }
        // Only the shortcut can get here, since otherwise the category row is always present. The
        // menu closes without opening an empty list.
        if (s.rowCount == 0) {
            s.listResult = -2;
            CloseEverything();
            s.listState = kListClosing;
            break;
        }
        // Categories 1..10 take list numbers 12..21, just below the category list's 22.
        OpenList(s.rowCount, kListBank2 | uint32_t(s.category + 11), entries, values, s.listMemory);
        s.listState = kListPolling;
        s.nextSlide = s.rowCount;
        break;
    }
    case kListPolling: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) {
            const int32_t row = GetMenuListSelection();
            // The category row is not an action, so it must not reach the cost lookup.
            if (row >= 0 && row < s.rowCount && s.rowActions[size_t(row)] != kArtsCategoryRow)
                DrawArtCostLine(s.rowActions[size_t(row)]);
            break;
        }
        if (r >= 0 && r < s.rowCount) {
            s.listResult = s.rowActions[size_t(r)];
            // Going on to the category list keeps the header and help window; a chosen art closes
            // everything.
            if (s.listResult == kArtsCategoryRow) CloseOtherMenuWindows(1);
            else CloseEverything();
        } else {
            CloseEverything();
            // Cancel steps back to the main menu, but the shortcut did not come from there, so it
            // closes the whole menu instead.
            s.listResult = r == kListCancel && !FromShortcut() ? -1 : -2;
        }
        s.listState = kListClosing;
        break;
    }
    case kListClosing:
        // The result is held back until the windows are idle, so the caller never opens the next
        // list over one still closing.
        if (AdvanceWhenMenuWindowsIdle(s.listState, kListBuild)) result = s.listResult;
        break;
    default: s.listState = kListBuild; break;
    }
    // The "NEXT" line slides in with the list and stays under its last row.
    int32_t slide = 0;
    if (s.nextSlide > 0) {
        slide = g_MenuModuleTables.slideSteps[size_t(std::clamp(s.nextSlide, 0, 16))];
        // The counter starts at the row count when the list is built: three rows step through
        // slideSteps 3, 2, 1 and then rest at 0.
        if (s.listState != kListBuild) --s.nextSlide;
    }
    if (s.listState == kListPolling) DrawArtsNextLine(slide, s.category, s.rowCount);
    return result;
}

// Nonzero opens the list, zero polls it. It returns 0 while busy, then a category 1..10, -1 on
// cancel or -2 to close the menu.
int32_t RunArtsCategoryList(int32_t open) {
    WeaponArtsState& s = g_WeaponArts;
    if (open != 0) {
        SlideIn(10, 34, 126, g_WeaponArtsTexts.categoryRowName);
        s.categoryState = kListBuild;
        return 0;
    }
    switch (s.categoryState) {
    case kListBuild: {
        if (!AreMenuWindowsIdle()) return 0;
        std::vector<MenuListEntry> entries;
        std::vector<uint32_t> values;
        for (int32_t row = 0; row < kArtsCategories; ++row) {
            const int32_t c = row + 1;
            const bool known = AnyKnown(c);
            entries.push_back({CategoryText(c, 0), CategoryText(c, known ? 1 : 2)});
            uint32_t value = RowValue(known ? 0 : kRowRestricted, 0, 0, 0, uint32_t(row));
            // Marks the category the arts list was last showing.
            if (c == s.category) value |= kRowPalette1;
            values.push_back(value);
        }
        OpenList(kArtsCategories, kListBank2 | kCategoryListNumber, entries, values, false);
        s.categoryState = kListPolling;
        return 0;
    }
    case kListPolling: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) return 0;
        if (r >= 0 && r < kArtsCategories) {
            // Rows count from 0 and categories from 1; the shift also keeps the first row distinct
            // from 0, which means busy.
            s.categoryResult = r + 1;
            CloseOtherMenuWindows(1);
        } else if (r == kListCancel) {
            s.categoryResult = -1;
            CloseOtherMenuWindows(1);
        } else {
            s.categoryResult = -2;
            CloseEverything();
        }
        s.categoryState = kListClosing;
        return 0;
    }
    case kListClosing: return AdvanceWhenMenuWindowsIdle(s.categoryState, kListBuild) ? s.categoryResult : 0;
    default: s.categoryState = kListBuild; return 0;
    }
}

// Call repeatedly with the same step byte. The first steps open a list and move on at once, the
// list steps wait for a nonzero result, and the last three pass their helper's return value to the
// caller.
int32_t RunWeaponArtsScreen(uint8_t* stepByte) {
    uint8_t& step = *stepByte;
    WeaponArtsState& s = g_WeaponArts;
    switch (step) {
    case kArtsEnter:
        if (!AreMenuWindowsIdle()) return 0;
        ResetMenuHelpWindow();
        OpenArtsList(PlayerWeaponClass(), false);
        step = kArtsList;
        return 0;
    case kArtsReopen:
        OpenArtsList(s.category, false);
        step = kArtsList;
        return 0;
    case kArtsResume:
        ShowArtsTitle();
        OpenArtsList(s.category, true);
        step = kArtsList;
        return 0;
    case kArtsList: {
        const int32_t r = RunWeaponArtsList(0);
        if (r == 0) return 0;
        // -2 has to be tested before the general negative case, or closing the menu would be taken
        // for going back.
        if (r == -2) {
            step = kArtsClose;
        } else if (r < 0) {
            step = kArtsBack;
        } else if (r == kArtsCategoryRow) {
            RunArtsCategoryList(1);
            step = kArtsCategoryList;
        } else {
            g_MenuStatusBlock.value = uint32_t(r);
            // The resume step makes a later return to the menu rebuild the title and reopen this
            // category with its cursor remembered.
            g_MenuDrive.resumeStep = kArtsResume;
            step = kArtsHandOver;
        }
        return 0;
    }
    case kArtsCategoryList: {
        const int32_t r = RunArtsCategoryList(0);
        if (r == 0) return 0;
        if (r == -2) step = kArtsClose;
        else {
            // On cancel the category stays as it was, so the previous arts list reopens.
            if (r > 0) s.category = r;
            step = kArtsReopen;
        }
        return 0;
    }
    case kArtsBack: return CloseMenuScreen(step);
    case kArtsHandOver: return HandOverMenuScreen(step, kArtsFollowUpUse, 2);
    case kArtsClose: return LeaveMenuScreen(step, 2);
    default: return 0;
    }
}

// Also forgets the chosen category, which kArtsReopen and kArtsResume rely on.
void ResetWeaponArtsScreen() { g_WeaponArts = {}; }

}  // namespace OV::Game
