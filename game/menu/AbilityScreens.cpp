/*
 * Runs the ability screens as state machines that advance one step per call; the caller owns the
 * main step byte and g_AbilityScreens holds the sub-steps. RunAbilityLearnedScreen announces
 * reached weapon arts one after another, then runs RunAbilityChoiceList for each offer that is
 * due. RunBattleAbilityScreen opens a two-row list that leads to an assignment page, where
 * AssignAbilityToButton writes the bindings into g_OptionSettings. The assignment rows lie on the
 * game heap just while that list is open, so a null rows pointer means closed.
 */
#include "game/menu/AbilityScreens.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/ArtsProgress.h"
#include "game/combat/CombatFlow.h"
#include "game/field/Actors.h"
#include "game/menu/MenuDrive.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/DrawingServices.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace OV::Game {

AbilityTables g_AbilityTables{};
AbilityTexts g_AbilityTexts{};
AbilityScreensState g_AbilityScreens{};

namespace {

using Audio::PlaySfx;
using Audio::PlaySystemSfx4;
using Audio::PlaySystemSfx5;
using Audio::PlaySystemSfx6;
using Audio::PlaySystemSfx7;

// Offers are filled from the front of these tables, so the order of the ids decides which
// abilities are offered first. Both lengths must match the 11-byte arrays that ResetAbilityScreens
// copies them into.
constexpr uint8_t kChainTable[11] = {24, 25, 34, 37, 35, 30, 26, 27, 32, 29, 31};
constexpr uint8_t kDefenseTable[11] = {47, 48, 49, 50, 41, 42, 51, 52, 44, 45, 53};
constexpr uint32_t kFaceAndShoulders = 0xFF;
// Counted in calls, and the count starts to fall once the help text has finished typing.
constexpr int32_t kLearnedTimer = 120;
constexpr int32_t kVisibleRows = 8;

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }

// A missing help window counts as read, so the steps that wait for the text cannot hang.
bool HelpTyped() {
    const MessageWindow* w = GetMessageWindow(kHelpWindow);
    return w == nullptr || w->typingPosition == kTypingRead || (w->flags & kWindowTextShown) != 0;
}

MenuTextSpan ActionName(int32_t action) { return std::span<const uint8_t>(GetActionRecord(action).reserved28); }
bool Learned(int32_t action) { return IsActionKnown(action) != 0; }

// The art n (0..3) of weapon category c (0..9, 0 the tenth class).
int32_t ArtAction(int32_t category, int32_t n) { return 180 + 4 * (category == 0 ? 10 : category) + n; }

// Slot 1 is filled before the message is shown; a caller whose message also needs slot 0, such as
// AnnounceArt, must set that slot first.
void ShowLearned(MenuTextSpan message, MenuTextSpan name) {
    ConfigureHelpWindow(3);
    g_TextStringSlots[1] = name;
    ShowMenuHelpText(message);
}

MenuWindow* SlideIn(int32_t n, int32_t y, int32_t width, MenuTextSpan text, int32_t target) {
    MenuWindow* w = SetupMenuWindow(n, kMenuScreenRight, y, width, 8, text);
    if (w != nullptr) {
        w->state = kWindowSlideX;
        w->targetX = int16_t(target);
        w->selected = 1;
    }
    return w;
}

// With forceMemory the cursor memory option is switched on for the OpenMenuList call alone and
// then put back, so the player's own setting survives.
void OpenList(int32_t count, uint32_t code, const std::vector<MenuListEntry>& entries,
              const std::vector<uint32_t>& values, bool forceMemory) {
    const uint8_t option = g_OptionSettings.cursorMemory;
    if (forceMemory) g_OptionSettings.cursorMemory = 1;
    OpenMenuList(count, code, entries, values);
    g_OptionSettings.cursorMemory = option;
}

// Slots 0, 1 and 2 belong to Circle, Triangle and Square; the fourth byte is not used on these
// screens. An id of 0 marks a button without an ability.
std::array<uint8_t, 4>& Bindings(int32_t listId) {
    return listId == kChainListId ? g_OptionSettings.chainBindings : g_OptionSettings.defenseBindings;
}

// The null left behind is what lets OpenAbilityAssignList open again and makes
// StepAbilityAssignList report that it has ended.
void FreeAssignRows() {
    AbilityAssignList& l = g_AbilityScreens.list;
    if (l.rows != nullptr) GameHeapFreeTop(l.rows);
    l.rows = nullptr;
}

// The eight row windows from the top row, keeping each window's fade level.
void SetupAssignRows(bool slide) {
    AbilityAssignList& l = g_AbilityScreens.list;
    const int32_t shown = std::min(l.count, kVisibleRows);
    for (int32_t r = 0; r < shown; ++r) {
        MenuWindow* old = GetMenuWindow(20 + r);
        const uint8_t fade = old != nullptr ? old->fadeLevel : 0;
        const int32_t id = l.rows[l.top + r].id;
        MenuWindow* w = SetupMenuWindow(20 + r, slide ? kMenuScreenRight : 194, 50 + 16 * r, 126, 0, ActionName(id));
        if (w == nullptr) continue;
        w->fadeLevel = fade;
        if (slide) {
            w->state = kWindowSlideX;
            w->targetX = 194;
        }
        // The first window gets an arrow when rows lie above it and the last when rows lie below.
        // With 11 rows and top at 2, both show, since 2 + 8 is less than 11.
        if (r == 0 && l.top > 0) w->arrowKind = 1;
        if (r == shown - 1 && l.top + kVisibleRows < l.count) w->arrowKind = 2;
    }
}

void ShowRiskHeader(int32_t action) {
    char text[16];
    std::snprintf(text, sizeof text, "#%d", GetActionRecord(action).cost);
    SetMenuHeaderText(1, "RISK", 8, 0);
    SetMenuHeaderText(0, text, 72, 0);
}

}  // namespace

// Ids 0 to 23 and those in kFixed share one text; kFixed holds exactly the ids from 24 to 53 that
// stand in neither offer table. Other ids index the description table, and an id outside it gives
// an empty span.
MenuTextSpan GetAbilityDescription(int32_t action) {
    static constexpr uint8_t kFixed[] = {28, 33, 36, 38, 39, 40, 43, 46};
    if ((action >= 0 && action <= 23) || std::find(std::begin(kFixed), std::end(kFixed), action) != std::end(kFixed))
        return g_AbilityTexts.fixedDescription;
    if (action < 0 || size_t(action) >= g_AbilityTexts.descriptions.size()) return {};
    return g_AbilityTexts.descriptions[size_t(action)];
}

// The result is a number of kills: with a threshold of 50 and 43 kills it is 7. The test against
// kAbilityOffers comes first because it keeps the index inside the thresholds.
int32_t RemainingForNextAbility() {
    const int32_t offered = g_Arts.abilitiesUnlocked;
    if (offered >= kAbilityOffers) return 0;
    return std::max(0, int32_t(g_AbilityTables.thresholds[size_t(offered)]) - int32_t(g_Arts.totalKills));
}

void DrawNextAbilityCount(int32_t x) {
    char text[16];
    // The clamp keeps the readout at two digits, so 140 missing kills show as 99.
    std::snprintf(text, sizeof text, "#%02d", std::clamp(RemainingForNextAbility(), 0, 99));
    DrawAsciiText("NEXT", PackScreenXY(x, 208), kTextNeutral, nullptr);
    DrawAsciiText(text, PackScreenXY(x + 56, 208), kTextNeutral, nullptr);
}

void DrawRiskCost(int32_t action) { ShowRiskHeader(action); }

// Works as a toggle: the same button pressed again for the same ability clears it. With bindings
// 24, 25, 0, putting 25 on slot 0 gives 25, 0, 0; the displaced 24 is dropped and not moved to
// another button.
void AssignAbilityToButton(int32_t listId, int32_t slot, int32_t row) {
    AbilityAssignList& l = g_AbilityScreens.list;
    if (slot < 0 || slot > 2 || l.rows == nullptr || row < 0 || row >= l.count) return;
    const uint8_t id = l.rows[row].id;
    std::array<uint8_t, 4>& b = Bindings(listId);
    if (b[size_t(slot)] != id) {
        PlaySfx(126, 35);
        // The ability leaves its old button before the new slot is written, which keeps it on one
        // button at most. In the reverse order this loop would erase the new binding.
        for (int32_t s = 0; s < 3; ++s)
            if (b[size_t(s)] == id) b[size_t(s)] = 0;
        b[size_t(slot)] = id;
    } else {
        PlaySystemSfx6();
        b[size_t(slot)] = 0;
    }
}

int32_t OpenAbilityAssignList(int32_t count, int32_t listId, const uint8_t* ids) {
    AbilityAssignList& l = g_AbilityScreens.list;
    // An open list must be closed by StepAbilityAssignList first, otherwise its heap rows would be
    // lost.
    if (l.rows != nullptr) return 0;
    if (count <= 0) return 1;
    l.rows = static_cast<AbilityAssignList::Row*>(GameHeapAllocTop(uint32_t(count) * 128));
    if (l.rows == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "no room in the game heap for {} ability rows; list not opened",
                        count);
        l.count = 0;
        return 1;
    }
    // The ids are copied, so the caller's array need not stay unchanged while the list is open.
    for (int32_t r = 0; r < count; ++r) l.rows[r].id = ids[r];
    l.count = count;
    l.listId = listId;
    l.drawn = 0;
    MenuCursorPair remembered{0, 0};
    if (g_OptionSettings.cursorMemory != 0 && listId >= 0 && listId < kMenuListNumbers)
        remembered = g_MenuCursorMemory.pairs[size_t(listId)];
    // The remembered position may come from a list of another length, so it is fitted to this one.
    // With 11 rows, top is held to 0..3 and cursor to 0..7.
    if (count > 7) {
        l.top = std::clamp<int32_t>(remembered.top, 0, count - kVisibleRows);
        l.cursor = std::clamp<int32_t>(remembered.cursor, 0, kVisibleRows - 1);
        // A cursor on the edge window with more rows beyond it moves one window inward while top
        // shifts the other way, so the same row stays selected: top 3 and cursor 0 become top 2
        // and cursor 1, both row 3. StepAbilityAssignList scrolls by the same rule.
        if (l.cursor == 0 && l.top > 0) l.cursor = 1, --l.top;
        if (l.cursor == 7 && l.top + kVisibleRows < count) l.cursor = 6, ++l.top;
    } else {
        l.top = 0;
        l.cursor = remembered.cursor < count ? remembered.cursor : 0;
    }
    ShowRiskHeader(l.rows[l.top + l.cursor].id);
    return 1;
}

// Returns 1 when the list has ended, and also when none is open, so a page with no known ability
// ends at once. Input is not read until the windows have slid in and come to rest.
int32_t StepAbilityAssignList() {
    AbilityAssignList& l = g_AbilityScreens.list;
    if (l.rows == nullptr) return 1;
    const int32_t shown = std::min(l.count, kVisibleRows);
    if (l.drawn < shown) {
        if (l.drawn == 0) SetupAssignRows(true);
        // The first call sets up all the windows and the following ones just pass time: with three
        // rows, drawn goes 1, 2, 16.
        l.drawn = l.drawn + 1 >= shown ? 16 : l.drawn + 1;
        return 0;
    }
    if (l.drawn < 16) l.drawn = 16;
    const int32_t row = l.top + l.cursor;
    ShowMenuHelpText(GetAbilityDescription(l.rows[row].id));
    if (l.drawn == 16) {
        if (AreMenuWindowsIdle()) l.drawn = 17;
        return 0;
    }
    // The button icons of each visible row's ability.
    const std::array<uint8_t, 4>& b = Bindings(l.listId);
    // The icons stand at x 148, 164 and 180 for Circle, Triangle and Square, left of the row
    // windows at 194.
    for (int32_t r = 0; r < shown; ++r)
        for (int32_t s = 0; s < 3; ++s)
            if (b[size_t(s)] != 0 && b[size_t(s)] == l.rows[l.top + r].id)
                DrawMenuMarker(1 + s, 196 - 16 * (3 - s), 48 + 16 * r, nullptr);
    if (Pressed(kPadCircle)) AssignAbilityToButton(l.listId, 0, row);
    if (Pressed(kPadTriangle)) AssignAbilityToButton(l.listId, 1, row);
    if (Pressed(kPadSquare)) AssignAbilityToButton(l.listId, 2, row);
    // The position is stored whatever the cursor memory option says; the option is looked at when
    // a list opens. The row windows are left for RunAbilityPage to close.
    if (Pressed(kPadCross)) {
        PlaySystemSfx6();
        if (l.listId >= 0 && l.listId < kMenuListNumbers)
            g_MenuCursorMemory.pairs[size_t(l.listId)] = {uint8_t(l.cursor), uint8_t(l.top)};
        FreeAssignRows();
        return 1;
    }
    const int32_t oldTop = l.top, oldRow = row;
    const bool scrolls = l.count > kVisibleRows;
    if (Repeated(kPadUp)) {
        // Near the edge the rows move and the cursor stays: with top 3 and cursor 1, Up gives top
        // 2 and the selection goes from row 4 to row 3. Wrapping round an end also needs the
        // pressed bit, so a mere repeat stops there.
        if (scrolls && l.cursor <= 1 && l.top > 0) --l.top;
        else if (l.cursor > 0) --l.cursor;
        else if (Pressed(kPadUp)) {
            l.top = scrolls ? l.count - kVisibleRows : 0;
            l.cursor = shown - 1;
        }
    } else if (Repeated(kPadDown)) {
        if (scrolls && l.cursor >= 6 && l.top + kVisibleRows < l.count) ++l.top;
        else if (l.cursor < shown - 1) ++l.cursor;
        else if (Pressed(kPadDown)) l.top = 0, l.cursor = 0;
    }
    if (l.top + l.cursor != oldRow) PlaySystemSfx4();
    // The windows are set up anew just when the visible range has moved; a cursor move inside it
    // changes nothing but the selected marks below.
    if (l.top != oldTop) SetupAssignRows(false);
    for (int32_t r = 0; r < shown; ++r)
        if (MenuWindow* w = GetMenuWindow(20 + r)) w->selected = r == l.cursor ? 1 : 0;
    l.handSlot = DrawMenuRowCursor(l.handSlot, l.cursor + 2);
    ShowRiskHeader(l.rows[l.top + l.cursor].id);
    return 0;
}

namespace {

int32_t RunAbilityPage(int32_t reset, int32_t page) {
    AbilityScreensState& a = g_AbilityScreens;
    // A nonzero reset prepares the page and returns; the caller then passes 0 on each call until
    // the result is 1.
    if (reset != 0) {
        CloseMenuWindowBank(page, 1);
        a.pageStep = 0;
        return 0;
    }
    if (a.pageStep == 0) {
        // Kinds 7 and 8 enter a page directly and do not wait for the heading window to finish
        // sliding.
        const bool shortcut = g_MenuDrive.kind == 7 || g_MenuDrive.kind == 8;
        if (!shortcut && !AreMenuWindowsIdle()) return 0;
        const auto& ids = page == 0 ? g_AbilityTables.chainPage : g_AbilityTables.defensePage;
        // A zero in the page table is an empty place. pageIds has as many places as the table, so
        // the filtered ids fit.
        int32_t n = 0;
        for (uint8_t id : ids)
            if (id != 0 && Learned(id)) a.pageIds[size_t(n++)] = id;
        // The result can be ignored: if nothing was opened, the next StepAbilityAssignList call
        // returns 1 and the page ends.
        OpenAbilityAssignList(n, page == 0 ? kChainListId : kDefenseListId, a.pageIds.data());
        a.pageStep = 1;
        return 0;
    }
    if (StepAbilityAssignList() == 0) return 0;
    CloseOtherMenuWindows(2);
    a.pageStep = 0;
    return 1;
}

}  // namespace

int32_t RunChainAbilityPage(int32_t reset) { return RunAbilityPage(reset, 0); }
int32_t RunDefenseAbilityPage(int32_t reset) { return RunAbilityPage(reset, 1); }

namespace {

// The battle ability screen's page by number: 0 chain, 1 defense.
int32_t RunPage(int32_t reset, int32_t page) {
    return page == 0 ? RunChainAbilityPage(reset) : RunDefenseAbilityPage(reset);
}

}  // namespace

int32_t RunAbilityChoiceList(int32_t argument) {
    AbilityScreensState& a = g_AbilityScreens;
    if (argument != 0) {
        // A saved offer count of 22 or more means everything was offered.
        const int32_t offered = g_Arts.abilitiesUnlocked;
        if (offered >= kAbilityOffers || g_Arts.totalKills < g_AbilityTables.thresholds[size_t(offered)]) return 1;
        // The offer is counted when it is prepared, before the player picks anything, so the next
        // preparation tests the following threshold.
        g_Arts.abilitiesUnlocked = uint16_t(offered + 1);
        // The choice lists open with cursor memory forced on, so these remembered positions are
        // cleared before a new offer.
        for (int32_t n : {26, 27, 28}) g_MenuCursorMemory.pairs[size_t(n)] = {0, 0};
        a.chainCount = a.defenseCount = 0;
        // The offers hold the unlearned ids in table order, and the later steps rely on a list row
        // being an index into them.
        for (uint8_t id : g_AbilityTables.chain)
            if (!Learned(id)) a.chainOffer[size_t(a.chainCount++)] = id;
        for (uint8_t id : g_AbilityTables.defense)
            if (!Learned(id)) a.defenseOffer[size_t(a.defenseCount++)] = id;
        a.choiceStep = 0;
        return 0;
    }
    switch (a.choiceStep) {
    case 0:
        // With both kinds on offer the player picks one first; with one kind left its heading
        // slides in and that choice is skipped.
        if (a.chainCount > 0 && a.defenseCount > 0) {
            OpenList(2, 26, {{g_AbilityTexts.chainHeading, {}}, {g_AbilityTexts.defenseHeading, {}}}, {0, 0}, true);
            a.choiceStep = 1;
        } else if (a.chainCount > 0) {
            SlideIn(0, 18, 140, g_AbilityTexts.chainHeading, 180);
            a.choiceStep = 2;
        } else if (a.defenseCount > 0) {
            SlideIn(1, 18, 140, g_AbilityTexts.defenseHeading, 180);
            a.choiceStep = 3;
        } else {
            ShowMenuHelpText(g_AbilityTexts.nothingToLearn);
            a.timer = kLearnedTimer;
            a.choiceStep = 6;
        }
        return 0;
    case 1: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) return 0;
        // Backing out goes to step 7, which waits for the windows and starts again at step 0. An
        // offer therefore ends by learning something, or with the message that nothing is left.
        if (r < 0) {
            CloseOtherMenuWindows(40);
            a.choiceStep = 7;
        } else {
            CloseMenuWindowBank(r, 0);
            a.choiceStep = uint8_t(r == 0 ? 2 : 3);
        }
        return 0;
    }
    case 2:
    case 3: {
        if (!AreMenuWindowsIdle()) return 0;
        const bool chain = a.choiceStep == 2;
        const auto& ids = chain ? a.chainOffer : a.defenseOffer;
        // At least 1 here, since step 0 leads just to kinds that have something to offer. The list
        // then shows 1 row for an offer of 1, 2 rows for 3 and 4 rows for 5 or more.
        const int32_t offered = chain ? a.chainCount : a.defenseCount;
        // The last ability of a longer offer waits for a later one.
        const int32_t count = offered == 1 ? 1 : std::min(offered - 1, 4);
        std::vector<MenuListEntry> entries;
        std::vector<uint32_t> values;
        for (int32_t r = 0; r < count; ++r) {
            entries.push_back({ActionName(ids[size_t(r)]), GetAbilityDescription(ids[size_t(r)])});
            values.push_back(0);
        }
        OpenList(count, chain ? 283 : 284, entries, values, true);
        a.choiceStep = uint8_t(chain ? 4 : 5);
        return 0;
    }
    case 4:
    case 5: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) return 0;
        CloseOtherMenuWindows(40);
        // Taken before choiceStep changes, because the step number is the record of which offer is
        // open.
        const bool chain = a.choiceStep == 4;
        if (r < 0) {
            a.choiceStep = 7;
            return 0;
        }
        // The clamp holds the index inside the 11-entry offers.
        const int32_t id = (chain ? a.chainOffer : a.defenseOffer)[size_t(std::clamp(r, 0, 10))];
        ShowLearned(g_AbilityTexts.abilityLearned, ActionName(id));
        LearnAction(id);
        a.timer = kLearnedTimer;
        a.choiceStep = 6;
        return 0;
    }
    case 6:
        // A button press counts once the text is complete, so a press made while it is typing does
        // not skip the message.
        if (!HelpTyped()) return 0;
        if (a.timer <= 0 || Pressed(kFaceAndShoulders)) {
            a.choiceStep = 0;
            return 1;
        }
        --a.timer;
        return 0;
    case 7:
        if (AreMenuWindowsIdle()) a.choiceStep = 0;
        return 0;
    default:
        a.choiceStep = 0;
        return 1;
    }
}

namespace {

// The art of the equipped weapon's category that its progress has reached, or -1.
int32_t ReachedArt(int32_t& category) {
    // Category 10 becomes 0 here, and ArtAction turns 0 back into 10. Without stats the category
    // is 0 as well.
    const ActorStats* s = GetActorStats(0);
    category = s != nullptr ? s->weapon.blade.category % 10 : 0;
    // The number of arts learned is also the index of the next one. The test for 4 runs first and
    // keeps the threshold lookup inside its row.
    const int32_t learned = g_Arts.learned[size_t(category)];
    if (learned >= 4 || g_Arts.weaponKills[size_t(category)] < g_KillThresholds[category][learned]) return -1;
    return learned;
}

// For category 3 with two arts learned, the art is 180 + 4 * 3 + 2 = 194. Raising the learned
// count at the end makes the next ReachedArt call test the following art.
void AnnounceArt(int32_t category, int32_t learned) {
    const int32_t art = ArtAction(category, learned);
    g_TextStringSlots[0] = g_AbilityTexts.weaponCategories[size_t(category)];
    ShowLearned(g_AbilityTexts.artLearned, ActionName(art));
    LearnAction(art);
    g_Arts.learned[size_t(category)] = uint8_t(learned + 1);
    g_AbilityScreens.learnedTimer = kLearnedTimer;
}

}  // namespace

// Handles a single art per preparation; a caller that wants further arts must prepare again after
// the 1.
int32_t CheckWeaponArtLearned(int32_t prepare) {
    if (prepare != 0) {
        int32_t category = 0;
        const int32_t learned = ReachedArt(category);
        if (learned < 0) return 1;
        AnnounceArt(category, learned);
        return 0;
    }
    if (!HelpTyped()) return 0;
    if (g_AbilityScreens.learnedTimer <= 0 || Pressed(kFaceAndShoulders)) return 1;
    --g_AbilityScreens.learnedTimer;
    return 0;
}

// Steps 1 and 2 alternate until no art is left, then steps 3 and 4 alternate until no offer is
// due, so passing two thresholds in one fight gives two choices in a row. Step 5 closes the help
// window.
int32_t RunAbilityLearnedScreen(uint8_t* stepByte) {
    uint8_t& step = *stepByte;
    AbilityScreensState& a = g_AbilityScreens;
    switch (step) {
    case 0:
        ResetMenuHelpWindow();
        [[fallthrough]];
    case 1: {
        // Moving on is the default, and step 2 replaces it when an art is announced.
        step = 3;
        if (g_MenuDrive.artReached == 0) return 0;
        int32_t category = 0;
        const int32_t learned = ReachedArt(category);
        if (learned >= 0) {
            AnnounceArt(category, learned);
            step = 2;
        }
        return 0;
    }
    case 2:
        if (!HelpTyped()) return 0;
        if (a.learnedTimer <= 0 || Pressed(kFaceAndShoulders)) step = 1;
        else --a.learnedTimer;
        return 0;
    case 3:
        step = 5;
        // A prepared offer is reported as 0, while the stepping call in step 4 reports its end
        // with a nonzero value.
        if (g_MenuDrive.abilityReached != 0 && RunAbilityChoiceList(1) == 0) step = 4;
        return 0;
    case 4:
        if (RunAbilityChoiceList(0) != 0) step = 3;
        return 0;
    case 5:
        // A nonzero result means the window is not closed yet, so the step repeats.
        if (CloseMessageWindow(kHelpWindow) != 0) return 0;
        step = 0;
        return 1;
    default:
        step = 0;
        return 0;
    }
}

// An unknown step, such as the 0 left after the last run, becomes 3 and costs one call. The pages
// run in steps 6 and 7, and the screen returns 1 once, from step 8 or 9.
int32_t RunBattleAbilityScreen(uint8_t* stepByte) {
    uint8_t& step = *stepByte;
    AbilityScreensState& a = g_AbilityScreens;
    const bool shortcut = g_MenuDrive.kind == 7 || g_MenuDrive.kind == 8;
    int32_t done = 0;
    switch (step) {
    case 3:
        a.nextShown = 0;
        a.nextSlide = 10;
        if (!AreMenuWindowsIdle()) break;
        ResetMenuHelpWindow();
        if (shortcut) {
            // Kind 7 gives page 0 and kind 8 gives page 1. The page is reset before its step first
            // runs, as every entry to step 6 or 7 does.
            const int32_t page = g_MenuDrive.kind - 7;
            SlideIn(10 + page, 34, 140, page == 0 ? g_AbilityTexts.chainHeading : g_AbilityTexts.defenseHeading, 180);
            RunPage(1, page);
            step = uint8_t(6 + page);
            break;
        }
        // The first opening follows the player's cursor memory option. When a page returns to step
        // 4 the memory is forced on, so the cursor can come back to the row just used.
        a.firstOpening = 1;
        step = 4;
        [[fallthrough]];
    case 4: {
        if (!AreMenuWindowsIdle()) break;
        // A kind with no known ability stays in the list as a restricted row with its own
        // explanation.
        const bool chain = IsAnyActionKnownInList(0), defense = IsAnyActionKnownInList(1);
        OpenList(2, 279,
                 {{g_AbilityTexts.chainHeading, chain ? MenuTextSpan{} : g_AbilityTexts.chainDisabled},
                  {g_AbilityTexts.defenseHeading, defense ? MenuTextSpan{} : g_AbilityTexts.defenseDisabled}},
                 {chain ? 0u : kRowRestricted, defense ? 0u : kRowRestricted}, a.firstOpening == 0);
        a.firstOpening = 0;
        step = 5;
        break;
    }
    case 5: {
        a.nextShown = 1;
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) break;
        a.nextShown = 0;
        if (r == 0 || r == 1) {
            RunPage(1, r);
            step = uint8_t(6 + r);
        } else {
            CloseOtherMenuWindows(40);
            // Steps 8 and 9 close in the same way, but 9 also sets the follow-up and clears the
            // main-menu flag.
            step = uint8_t(r == kListClose ? 9 : 8);
        }
        break;
    }
    case 6:
    case 7:
        if (RunPage(0, step - 6) == 0) break;
        // A page entered directly has no list to return to, so the screen closes instead.
        if (shortcut) {
            CloseOtherMenuWindows(40);
            step = 9;
        } else {
            step = 4;
        }
        break;
    case 8:
    case 9:
        CloseMenuHelpWindow();
        SetMenuHeaderMode(0);
        // The closing calls above repeat until the windows rest, and the state is changed once
        // after that.
        if (!AreMenuWindowsIdle()) break;
        if (step == 9) {
            g_MenuStatusBlock.followUp = 3;
            g_MenuDrive.state = uint8_t(g_MenuDrive.state & ~kMenuFromMainMenu);
        }
        step = 0;
        done = 1;
        break;
    default:
        step = 3;
        break;
    }
    // The NEXT readout: slides in over ten frames while shown, out 32 pixels a frame.
    if (a.nextShown != 0 && g_Arts.abilitiesUnlocked < kAbilityOffers) {
        // nextSlide is 0 in place and 10 off the screen, where nothing is drawn. Going out, 1
        // gives x = 8 - 32 = -24. With all offers used up the readout takes the outward branch
        // too.
        if (a.nextSlide > 0) --a.nextSlide;
        DrawNextAbilityCount(8 - g_MenuModuleTables.slideSteps[size_t(a.nextSlide)]);
    } else if (a.nextSlide < 10) {
        ++a.nextSlide;
        DrawNextAbilityCount(8 - 32 * a.nextSlide);
    }
    return done;
}

// Thresholds, page orders and texts in the tables stay as they are; the state and the two offer
// orders are set anew.
void ResetAbilityScreens() {
    // The rows belong to the game heap, which is reset with the menu's module.
    g_AbilityScreens = {};
    std::copy(std::begin(kChainTable), std::end(kChainTable), g_AbilityTables.chain.begin());
    std::copy(std::begin(kDefenseTable), std::end(kDefenseTable), g_AbilityTables.defense.begin());
}

}  // namespace OV::Game
