/*
 * Runs the spell screen: a category list, the spells of a category with a level picker, and a list
 * of travel places. RunSpellListScreen's step byte chooses which list runs; each sublist has its
 * own sub-step, is started with a nonzero argument and is then polled with 0 until it gives a
 * nonzero result. A positive result goes into g_MenuStatusBlock: a spell is handed over with a
 * step to resume at, a travel choice closes the menu. The state is shared in g_SpellList, whose
 * level table must be filled by InitSpellLevelTable before the lists run.
 */
#include "game/menu/SpellList.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/field/Actors.h"
#include "game/field/MapProgress.h"
#include "game/field/MapProgress.h"
#include "game/field/Mechanisms.h"
#include "game/menu/FieldMenuTexts.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuHelpers.h"
#include "game/sound/SfxVoiceGroups.h"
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

SpellListState g_SpellList{};

namespace {

using Audio::PlaySystemSfx4;
using Audio::PlaySystemSfx5;
using Audio::PlaySystemSfx6;
using Audio::PlaySystemSfx7;

// The screen's steps (its step byte starts at 3); categories 0..3 have a pair of steps
// each, two apart: the resume after a cast, then the category's list.
enum SpellStep : uint8_t {
    kSpellEnter = 3,
    kSpellCategories = 4,       // the category list is built
    kSpellCategoryChoice = 5,   // the category list
    kSpellResumeCategory = 6,   // 6, 8, 10, 12: back after a cast on that category's list
    kSpellCategoryList = 7,     // 7, 9, 11, 13: a category's spells
    kSpellTravel = 14,          // the travel places
    kSpellBack = 15,            // back to the main menu
    kSpellHandOver = 16,        // a spell chosen: the game casts it
    kSpellClose = 17,           // the whole menu closes
};

// A category list's sub-steps past the list's own: the level picker of a leveled spell.
enum CategoryStep : uint8_t { kCategoryLevelWait = 3, kCategoryLevelPicker = 4 };

// One of these availability bits is enough to restrict every spell and place row. Bits 3 and 6 are
// left out of the mask.
constexpr uint32_t kBarredFlags = 0xB7;
// Running sums of kCategorySizes: 0, 18, 18 + 6 = 24, 24 + 18 = 42. A changed size moves the
// starts after it.
constexpr int32_t kDescriptionFirst[4] = {0, 18, 24, 42};

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }
bool Barred() { return (g_MenuDrive.availability & kBarredFlags) != 0; }
// Kinds 1 to 4 open category kind - 1 directly, without the category list beneath it.
bool FromShortcut() { return g_MenuDrive.kind >= 1 && g_MenuDrive.kind <= 4; }

// A category's actions: action group `category` of the battle module's group lists (kept
// within the battle data), bounded by the category's own table size (its description
// texts follow that size).
constexpr size_t kCategorySizes[4] = {18, 6, 18, 8};
std::span<const uint8_t> CategoryTable(int32_t category) {
    if (category < 0 || category >= 4) return {};
    const std::span<const uint8_t> group = ActionGroupActions(category);
    if (group.size() > kCategorySizes[category]) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "action group {} lists {} actions; the spell list shows {}",
                        category, group.size(), kCategorySizes[category]);
    }
    // Cutting the group here keeps a category from reading into the next one's description texts;
    // a shorter group is shown as it is.
    return group.first(std::min(group.size(), kCategorySizes[category]));
}

bool Learned(int32_t action) { return (GetActionRecord(action).knownFlags & kActionKnownBit) != 0; }

std::span<const uint8_t> ActionName(int32_t action) {
    // Held by reference because the returned span looks into these bytes and would outlive a local
    // copy.
    const auto& name = GetActionRecord(action).reserved28;  // the record's name text
    return std::span<const uint8_t>(name);
}

// The window is set up at the right screen edge and then given a slide to x 180. Returns null when
// the setup fails.
MenuWindow* SlideInWindow(int32_t n, int32_t y, int32_t width, std::span<const uint8_t> text) {
    MenuWindow* w = SetupMenuWindow(n, kMenuScreenRight, y, width, 8, text);
    if (w != nullptr) {
        w->state = kWindowSlideX;
        w->targetX = 180;
        w->selected = 1;
    }
    return w;
}

// With forceMemory the cursor memory option is on just during the open, so the list starts at its
// remembered row; the player's setting is put back afterwards.
void OpenList(int32_t count, uint32_t code, const std::vector<MenuListEntry>& entries,
              const std::vector<uint32_t>& values, bool forceMemory) {
    const uint8_t option = g_OptionSettings.cursorMemory;
    if (forceMemory) g_OptionSettings.cursorMemory = 1;
    OpenMenuList(count, code, entries, values);
    g_OptionSettings.cursorMemory = option;
}

void CloseEverything() {
    CloseOtherMenuWindows(40);
    CloseMenuHelpWindow();
    SetMenuHeaderMode(0);
}

int32_t PlayerMp() {
    const ActorStats* s = GetActorStats(0);
    return s != nullptr ? s->mp : 0;
}

// Gives the leveled spell whose first level is this action, or -1. Higher levels do not match,
// since the table holds first levels.
int32_t LevelGroupOf(int32_t action) {
    for (int32_t g = 0; g < 7; ++g)
        if (g_SpellList.levelTable[size_t(g)] == action) return g;
    return -1;
}

// Levels of a leveled spell: 1 plus the learned following levels (2, 3 or 4 in all).
int32_t LevelCount(int32_t action) {
    // Counting stops at the first gap: with levels 2 and 4 learned but not 3, the result is 2. The
    // cap of 4 matters because the next action number already belongs to another spell, as 0x6A +
    // 4 is 0x6E.
    int32_t n = 1;
    while (n < 4 && Learned(action + n)) ++n;
    return n;
}

void DrawLevelPicker() {
    SpellListState& l = g_SpellList;
    l.levelPulse = (l.levelPulse + 1) & 31;
    Render::PacketTag* entry = MenuEntry(kMenuLayerFront);
    for (int32_t level = 0; level < 4; ++level) {
        const int32_t x = 194 + 32 * level, y = 66;
        uint32_t shade = 0x101010;
        // The cursor's cell pulses over 32 frames: the counter goes up to 15 and back, giving a
        // grey of 96 to 126. The multiplication by 0x010101 copies that grey into the three colour
        // bytes.
        if (level == l.levelCursor) shade = 0x010101u * uint32_t(96 + (l.levelPulse < 16 ? l.levelPulse : 31 - l.levelPulse) * 2);
        else if (level < l.levelCount) shade = 0x404040;
        if (Render::PacketTag* p = EmitPacket(entry, 3)) {
            p[1] = 0x60000000u | shade;
            p[2] = PackScreenXY(x, y);
            p[3] = PackScreenXY(28, 14);
        }
        // Levels not learned keep their cell but show dashes, so the picker has four cells for
        // every spell.
        if (level >= l.levelCount) DrawAsciiText("--", PackScreenXY(x + 8, y + 2), kTextDim, entry);
    }
    DrawMenuShadeLines(190, 64, 132, 1);
    DrawMenuShadeLines(190, 81, 132, 1);
}

}  // namespace

// Matches the low 16 bits of a place's word with the current room. Returns kTravelPlaceCount, one
// past the last index, when the room is no travel place.
int32_t FindCurrentTravelPlace() {
    const uint32_t room = uint32_t(GetCurrentRoomListIndex()) & 0xFFFF;
    for (int32_t p = 0; p < kTravelPlaceCount; ++p)
        if ((g_FieldMenuTables.travelPlaces[size_t(p)] & 0xFFFF) == room) return p;
    return kTravelPlaceCount;
}

// The base cost plus the cost of each step between the two places, the same in both directions.
// From place 2 to place 5 the steps 2, 3 and 4 are added. When the player is at no travel place,
// the sum runs from the wanted place to the end of the table.
int32_t GetTravelPlaceCost(int32_t place) {
    const int32_t here = FindCurrentTravelPlace();
    if (place == here) return kTravelHereCost;
    // The clamps keep the sum inside the step table even for a place out of range.
    const int32_t first = std::clamp(std::min(place, here), 0, kTravelPlaceCount);
    const int32_t last = std::clamp(std::max(place, here), 0, kTravelPlaceCount);
    int32_t cost = kTravelHereCost;
    for (int32_t p = first; p < last; ++p) cost += g_FieldMenuTables.travelStepCosts[size_t(p)];
    return cost;
}

// Splits a start row into cursor and scroll top for a window of eight rows, with cursor + top
// equal to start. For 20 rows, start 5 gives {5, 0}, start 10 gives {3, 7} and start 19 gives {7,
// 12}.
TravelListView TravelListStart(int32_t count, int32_t start) {
    // A short list needs no scrolling; the inner max keeps the clamp's bounds valid when count is
    // 0.
    if (count < 9 || start <= 7) return {std::clamp(start, 0, std::max(count - 1, 0)), 0};
    if (start < count - 7) return {3, start - 3};
    return {start - (count - 8), count - 8};
}

// Packs bits 0 to 8 of the place's word, then its bits 16 to 20 at bit 9, its bits 24 to 28 at bit
// 14 and the cost at bit 19. The added 1 keeps a choice from being 0, which means still running. A
// word of 0x02010005 with cost 3 gives 1606149 + 1. The cost must stay below 4096, or the result
// turns negative and reads as a cancel.
int32_t PackTravelChoice(int32_t place, int32_t cost) {
    const uint32_t word = place >= 0 && place < kTravelPlaceCount ? g_FieldMenuTables.travelPlaces[size_t(place)] : 0;
    const uint32_t packed = (word & 0x1FF) | ((word >> 16) & 31) << 9 | ((word >> 24) & 31) << 14 | uint32_t(cost) << 19;
    return int32_t(packed) + 1;
}

namespace {

// Stores the result and starts closing the windows. The 0 it returns means still running; the
// closing sub-step hands the result out later.
int32_t FinishCategory(SpellCategoryState& c, int32_t result) {
    c.result = result;
    CloseEverything();
    c.subStep = kListClosing;
    return 0;
}

}  // namespace

// First levels, four numbers apart, so that a spell's level n is its entry plus n - 1. LevelCount
// and the picker rely on this spacing.
void InitSpellLevelTable() { g_SpellList.levelTable = {0x6A, 0x6E, 0x72, 0x76, 0x7A, 0x7E, 0x82}; }

// A negative action is the level picker's form: the same cost in brackets, set 4 pixels further
// right. Bit 1 of the usability selects the other shift, as too little MP does in the travel list.
void ShowSpellCostHeader(int32_t action) {
    const bool level = action < 0;
    const int32_t a = level ? -action : action;
    const int32_t shift = (GetActionUsability(0, a) & 2) != 0 ? 1 : 0;
    char text[16];
    std::snprintf(text, sizeof text, level ? "#(%d)" : "#%d", GetActionRecord(a).cost);
    SetMenuHeaderText(1, "MP", 8, shift);
    SetMenuHeaderText(0, text, level ? 76 : 72, shift);
}

void ShowTravelCostHeader(int32_t cost, int32_t shift) {
    char text[16];
    std::snprintf(text, sizeof text, "#%d", cost);
    SetMenuHeaderText(1, "MP", 8, shift);
    SetMenuHeaderText(0, text, 72, shift);
}

// CloseEverything took down the header before the cast, so a resume step calls this before it
// starts the category list again.
void ReopenSpellRowTitle() {
    SlideInWindow(0, 18, 140, g_MenuModuleTables.texts[0]);
    SetMenuHeaderMode(2);
    ResetMenuHelpWindow();
}

// Argument 1 starts the list, 2 starts it on its remembered row, and 0 runs one frame. The result
// is 0 while running, -1 for back to the categories, -2 for closing the menu, else the chosen
// action number.
int32_t RunSpellCategoryList(int32_t category, int32_t argument) {
    if (category < 0 || category > 3) return -1;
    SpellCategoryState& c = g_SpellList.categories[size_t(category)];
    SpellListState& l = g_SpellList;
    if (argument != 0) {
        c.reopened = argument == 2 ? 1 : 0;
        CloseMenuWindowBank(category, 1);
        c.subStep = kListBuild;
        return 0;
    }
    switch (c.subStep) {
    case kListBuild: {
        // A shortcut builds its list at once; from the category list the build waits until the
        // windows are at rest.
        if (!FromShortcut() && !AreMenuWindowsIdle()) return 0;
        const std::span<const uint8_t> table = CategoryTable(category);
        std::vector<MenuListEntry> entries;
        std::vector<uint32_t> values;
        c.count = 0;
        for (size_t k = 0; k < table.size(); ++k) {
            const int32_t action = table[k];
            if (!Learned(action)) continue;
            // The index uses k, the place in the whole table, and not the count of rows shown, so
            // unlearned spells do not shift the texts. Category 2 with k 3 reads text 27.
            const size_t text = size_t(kDescriptionFirst[category]) + k;
            MenuListEntry e{};
            e.name = category == 0 ? g_FieldMenuTexts.spellNames[k] : ActionName(action);
            e.description = g_FieldMenuTexts.spellDescriptions[text];
            uint32_t value = GetActionUsability(0, action) != 0 ? kRowRestricted : 0;
            if (Barred()) value |= kRowRestricted;
            // Remembers which action each visible row stands for, because rows and table positions
            // part at the first unlearned spell.
            c.actions[size_t(c.count++)] = uint8_t(action);
            entries.push_back(e);
            values.push_back(value);
        }
        // With nothing learned no list is opened; the closing sub-step reports -1.
        if (c.count == 0) {
            c.result = -1;
            c.subStep = kListClosing;
            return 0;
        }
        // The codes 0x207 to 0x20A give each category its own list, and so its own remembered row;
        // the travel list takes 0x20B.
        OpenList(c.count, 0x207u + uint32_t(category), entries, values, c.reopened != 0);
        c.subStep = kListPolling;
        return 0;
    }
    case kListPolling: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) {
            const int32_t row = GetMenuListSelection();
            if (row >= 0 && row < c.count) ShowSpellCostHeader(c.actions[size_t(row)]);
            return 0;
        }
        // Cancel returns to the category list and keeps window 0. From a shortcut there is no such
        // list, so the cancel falls through and closes the menu.
        if (r == kListCancel && !FromShortcut()) {
            CloseOtherMenuWindows(0);
            c.result = -1;
            c.subStep = kListClosing;
            return 0;
        }
        if (r < 0 || r >= c.count) return FinishCategory(c, -2);
        const int32_t action = c.actions[size_t(r)];
        // The picker appears only when the second level is learned; otherwise the first level is
        // chosen directly.
        if (category == 0 && LevelGroupOf(action) >= 0 && Learned(action + 1)) {
            l.levelAction = action;
            CloseMenuWindowBank(std::clamp(r - g_MenuList.top, 0, 9), 2);
            c.subStep = kCategoryLevelWait;
            return 0;
        }
        return FinishCategory(c, action);
    }
    // The result is held back until the windows are at rest, and the sub-step returns to building
    // for the next start.
    case kListClosing: return AdvanceWhenMenuWindowsIdle(c.subStep, kListBuild) ? c.result : 0;
    case kCategoryLevelWait:
        if (!AdvanceWhenMenuWindowsIdle(c.subStep, kCategoryLevelPicker)) return 0;
        l.levelCount = LevelCount(l.levelAction);
        // The level cursor is kept from the last picker, so it may exceed this spell's levels:
        // cursor 3 with two levels becomes 1.
        l.levelCursor = std::clamp(l.levelCursor, 0, l.levelCount - 1);
        return 0;
    case kCategoryLevelPicker: {
        if (Pressed(kPadTriangle)) {
            PlaySystemSfx6();
            return FinishCategory(c, -2);
        }
        if (Pressed(kPadCross)) {
            PlaySystemSfx6();
            for (int32_t n = 20; n < 30; ++n) CloseMenuWindow(n);
            // Back to the same spell list; reopened makes it open on the row the player came from.
            c.reopened = 1;
            c.subStep = kListBuild;
            return 0;
        }
        // Taken before this frame's cursor movement, so the circle button confirms the level that
        // was last drawn.
        const int32_t chosen = l.levelAction + l.levelCursor;
        if (Pressed(kPadCircle)) {
            if (GetActionUsability(0, chosen) == 0) {
                PlaySystemSfx5();
                return FinishCategory(c, chosen);
            }
            // An unusable level is refused with a sound and the picker stays open.
            PlaySystemSfx7();
        }
        const int32_t before = l.levelCursor;
        // The cursor stops at both ends without wrapping, and right wins when both directions
        // repeat.
        if (Repeated(kPadRight) && l.levelCursor < l.levelCount - 1) ++l.levelCursor;
        else if (Repeated(kPadLeft) && l.levelCursor > 0) --l.levelCursor;
        if (l.levelCursor != before) PlaySystemSfx4();
        ShowSpellCostHeader(-(l.levelAction + l.levelCursor));
        DrawLevelPicker();
        return 0;
    }
    default:
        c.subStep = kListBuild;
        return 0;
    }
}

// Follows the same protocol as the category list, but a choice comes back packed by
// PackTravelChoice.
int32_t RunTravelPlaceList(int32_t argument) {
    SpellListState& l = g_SpellList;
    if (argument != 0) {
        CloseMenuWindowBank(4, 1);
        l.travelSubStep = kListBuild;
        // The MP is noted once at the start, so the rows' restriction and the header's shift are
        // judged by the same value.
        l.notedMp = PlayerMp();
        return 0;
    }
    switch (l.travelSubStep) {
    case kListBuild: {
        if (!AreMenuWindowsIdle()) return 0;
        std::vector<MenuListEntry> entries;
        std::vector<uint32_t> values;
        int32_t start = 0;
        l.travelCount = 0;
        for (int32_t p = 0; p < kTravelPlaceCount; ++p) {
            const uint8_t state = g_TravelState.places[size_t(p)];
            // State 0 leaves the place out; state 2 lists it with the barred text and restricts
            // it.
            if (state == 0) continue;
            const int32_t cost = GetTravelPlaceCost(p);
            MenuListEntry e{g_FieldMenuTexts.placeNames[size_t(p)], g_FieldMenuTexts.placeDescriptions[size_t(p)]};
            if (state == 2) e.description = g_FieldMenuTexts.placeBarred;
            uint32_t value = l.notedMp < cost || state == 2 ? kRowRestricted : 0;
            // The base cost alone marks the place where the player stands, which holds as long as
            // each step cost is above 0. That row gets its own palette and becomes the start row.
            if (cost == kTravelHereCost) {
                value |= kRowPalette1;
                start = l.travelCount;
            }
            if (Barred()) value |= kRowRestricted;
            l.travelPlaces[size_t(l.travelCount)] = uint8_t(p);
            l.travelCosts[size_t(l.travelCount)] = uint16_t(cost);
            entries.push_back(e);
            values.push_back(value);
            ++l.travelCount;
        }
        if (l.travelCount == 0) {
            l.travelResult = -1;
            l.travelSubStep = kListClosing;
            return 0;
        }
        const TravelListView v = TravelListStart(l.travelCount, start);
        // The remembered pair is overwritten on each build, so the forced memory opens the list at
        // the current place and not at the last choice.
        g_MenuCursorMemory.pairs[11] = {uint8_t(v.cursor), uint8_t(v.top)};
        OpenList(l.travelCount, 0x20B, entries, values, true);
        l.travelSubStep = kListPolling;
        return 0;
    }
    case kListPolling: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) {
            const int32_t row = GetMenuListSelection();
            if (row >= 0 && row < l.travelCount) {
                const int32_t cost = l.travelCosts[size_t(row)];
                ShowTravelCostHeader(cost, l.notedMp < cost ? 1 : 0);
            }
            return 0;
        }
        // Adding 1 makes rows start at 1 and turns -2 and -3 into -1 and -2, the back and close
        // results the caller expects.
        l.travelResult = r + 1;
        if (r == kListCancel) CloseOtherMenuWindows(0);
        else CloseEverything();
        l.travelSubStep = kListClosing;
        return 0;
    }
    case kListClosing: {
        if (!AdvanceWhenMenuWindowsIdle(l.travelSubStep, kListBuild)) return 0;
        const int32_t r = l.travelResult;
        // Negative results pass through unchanged, and a row past the list counts as back.
        if (r < 1 || r > l.travelCount) return r < 1 ? r : -1;
        return PackTravelChoice(l.travelPlaces[size_t(r - 1)], l.travelCosts[size_t(r - 1)]);
    }
    default:
        l.travelSubStep = kListBuild;
        return 0;
    }
}

namespace {

void StartCategory(int32_t category, uint8_t& step, bool reopened) {
    RunSpellCategoryList(category, reopened ? 2 : 1);
    // Moves to the category's polling step, one past its resume step: category 2 gives 7 + 4 = 11.
    step = uint8_t(kSpellCategoryList + 2 * category);
}

void BuildCategoryRows(bool forceMemory) {
    std::vector<MenuListEntry> entries;
    std::vector<uint32_t> values;
    for (int32_t g = 0; g < 4; ++g) {
        // A category with no known action keeps its row, so row numbers still equal category
        // numbers, but it shows its alternative name and is restricted.
        const bool known = IsAnyActionKnownInGroup(g) != 0;
        entries.push_back({known ? g_FieldMenuTexts.categoryNames[size_t(g)] : g_FieldMenuTexts.categoryAlternatives[size_t(g)],
                           g_FieldMenuTexts.categoryDescriptions[size_t(g)]});
        values.push_back(known ? 0 : kRowRestricted);
    }
    // The fifth row exists only when rowState is nonzero. It can be chosen when some place is
    // listed, rowState is not 2 and the player is at a save point; the barred text needs rowState
    // 2 at a save point.
    if (g_TravelState.rowState != 0) {
        bool anyPlace = false;
        for (uint8_t p : g_TravelState.places) anyPlace = anyPlace || p != 0;
        const bool savePoint = GetSavePointStateAtPlayer() != 0;
        const bool open = anyPlace && g_TravelState.rowState != 2 && savePoint;
        const bool barredHere = g_TravelState.rowState == 2 && savePoint;
        entries.push_back({g_FieldMenuTexts.travelName,
                           barredHere ? g_FieldMenuTexts.travelBarred : g_FieldMenuTexts.travelDescription});
        values.push_back(open ? 0 : kRowRestricted);
    }
    OpenList(int32_t(entries.size()), 0x105, entries, values, forceMemory);
}

}  // namespace

// Runs one frame of the current step. The step byte belongs to the caller and, after a cast,
// brings the screen back at a resume step.
int32_t RunSpellListScreen(uint8_t* stepByte) {
    uint8_t& step = *stepByte;
    SpellListState& l = g_SpellList;
    switch (step) {
    case kSpellEnter:
        if (!AreMenuWindowsIdle()) return 0;
        ResetMenuHelpWindow();
        if (FromShortcut()) {
            const int32_t k = g_MenuDrive.kind - 1;
            SetupMenuWindow(10 + k, kMenuScreenRight, 34, 140, 8, g_FieldMenuTexts.categoryNames[size_t(k)]);
            if (MenuWindow* w = GetMenuWindow(10 + k)) w->selected = 1;
            StartCategory(k, step, false);
            return 0;
        }
        l.forceMemory = 0;
        [[fallthrough]];
    case kSpellCategories:
        // Falling through from the enter step leaves step at 3, so the first build follows the
        // player's option. Coming back from a sublist step is 4, and the remembered row is forced.
        BuildCategoryRows(step == 4);
        step = kSpellCategoryChoice;
        return 0;
    case kSpellCategoryChoice: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) return 0;
        if (r == kListClose) {
            CloseOtherMenuWindows(40);
            step = kSpellClose;
        } else if (r < 0) {
            step = kSpellBack;
        } else if (r < 4) {
            StartCategory(r, step, false);
        } else {
            RunTravelPlaceList(1);
            step = kSpellTravel;
        }
        return 0;
    }
    case kSpellResumeCategory:
    case kSpellResumeCategory + 2:
    case kSpellResumeCategory + 4:
    case kSpellResumeCategory + 6: {
        // Turns the step back into its category: step 10 gives (10 - 6) / 2 = 2.
        const int32_t k = (step - kSpellResumeCategory) / 2;
        ReopenSpellRowTitle();
        if (MenuWindow* w = SetupMenuWindow(10 + k, kMenuScreenRight, 34, 126, 8, g_FieldMenuTexts.categoryNames[size_t(k)]))
            w->selected = 1;
        StartCategory(k, step, true);
        return 0;
    }
    case kSpellCategoryList:
    case kSpellCategoryList + 2:
    case kSpellCategoryList + 4:
    case kSpellCategoryList + 6: {
        const int32_t k = (step - kSpellCategoryList) / 2;
        const int32_t r = RunSpellCategoryList(k, 0);
        if (r == 0) return 0;
        // -2 closes the menu, another negative result rebuilds the category list, and a positive
        // one is the action to cast.
        if (r == -2) step = kSpellClose;
        else if (r < 0) step = kSpellCategories;
        else {
            g_MenuStatusBlock.value = uint32_t(r);
            // Names the step to come back to, so that after the cast the same category's list
            // opens again on its remembered row.
            g_MenuDrive.resumeStep = uint8_t(kSpellResumeCategory + 2 * k);
            step = kSpellHandOver;
        }
        return 0;
    }
    case kSpellTravel: {
        const int32_t r = RunTravelPlaceList(0);
        if (r == 0) return 0;
        if (r == -2) step = kSpellClose;
        else if (r < 0) step = kSpellCategories;
        else {
            g_MenuStatusBlock.followUp = kSpellFollowUpTravel;
            // Takes off the 1 that PackTravelChoice added. Unlike a cast, a travel choice sets no
            // resume step and closes the menu.
            g_MenuStatusBlock.value = uint32_t(r - 1);
            step = kSpellClose;
        }
        return 0;
    }
    case kSpellBack: return CloseMenuScreen(step);
    case kSpellHandOver: return HandOverMenuScreen(step, kSpellFollowUpCast, 1);
    case kSpellClose: return LeaveMenuScreen(step, 1);
    // A step value outside the known ones restarts the screen at its entry.
    default:
        step = kSpellEnter;
        return 0;
    }
}

void ResetSpellListState() {
    g_SpellList = {};
    // Clearing the state also wipes the level table, so it must be refilled here, after the clear.
    InitSpellLevelTable();
}

}  // namespace OV::Game
