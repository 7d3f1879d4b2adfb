/*
 * Runs the settings menu as a state machine on the caller's step byte: 3 waits for idle windows, 4
 * builds the row list, 5 polls it, 6 to 14 run one row's choice list, and 15 and 16 close the
 * screen. A picked row first resets its choice list, then steps it on each call until the answer
 * is nonzero. A positive answer is written to g_OptionSettings before the row list is built again.
 * The choice lists share one routine, with a step and a result slot per row in g_OptionsModule.
 */
#include "game/menu/OptionsScreen.h"

#include "audio/driver/SoundApi.h"
#include "game/base/OptionSettings.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuHelpers.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"

#include <algorithm>

namespace OV::Game {

OptionsScreenTexts g_OptionsScreenTexts{};
OptionsModuleState g_OptionsModule{};

namespace {

constexpr uint32_t kOptionsListCode = 325;
constexpr uint32_t kChoiceListCodeFirst = 582;
constexpr int32_t kModeFlagRow = 6;
constexpr uint8_t kModeFlagBit = 1u << 3;
// Bounds both the entries shown and the choices accepted. Only row 0 has a third choice, which
// fits the three-value simpleMapValues table.
constexpr int32_t kChoiceCounts[kOptionRows] = {3, 2, 2, 2, 2, 2, 2, 2, 2};

void SetBit(uint8_t bit, bool on) {
    if (on)
        g_OptionSettings.optionFlags |= bit;
    else
        g_OptionSettings.optionFlags &= uint8_t(~bit);
}

// The choice (0-based) that the settings hold now.
int32_t CurrentChoice(int32_t row) {
    const OptionSettings& o = g_OptionSettings;
    switch (row) {
    case 0:
        for (int32_t c = 0; c < 3; ++c)
            if (g_OptionsModule.simpleMapValues[size_t(c)] == o.simpleMap) return c;
        // A stored value that is not in the table gives -1, which matches no entry, so the list
        // opens with nothing marked.
        return -1;
    case 1: return (o.optionFlags & kOptionAbilityTiming) != 0 ? 0 : 1;
    case 2: return (o.optionFlags & kOptionWeaponStatus) != 0 ? 0 : 1;
    case 3: return (o.optionFlags & kOptionArmorStatus) != 0 ? 0 : 1;
    case 4: return o.cursorMemory == 1 ? 0 : 1;
    case 5: return o.information == 1 ? 0 : 1;
    // Reversed against the other flag rows: a clear bit is the first choice, a set bit the second.
    case 6: return (o.optionFlags & kModeFlagBit) == 0 ? 0 : 1;
    case 7: return o.monoSound;
    case 8: return o.vibration == 1 ? 0 : 1;
    default: return -1;
    }
}

// Shared body of the choice lists. Step 0 opens the list once the windows are idle, step 1 polls
// it, and step 2 waits for the closing windows before handing over the stored answer. A reset only
// rewinds the step, so the list opens on a later call with zero.
int32_t RunChoiceList(int32_t row, int32_t reset) {
    OptionsModuleState& m = g_OptionsModule;
    uint8_t& step = m.choiceSteps[size_t(row)];
    int32_t& result = m.choiceResults[size_t(row)];
    if (reset != 0) {
        step = 0;
        return 0;
    }
    switch (step) {
    case 0: {
        if (!AreMenuWindowsIdle()) return 0;
        const int32_t count = kChoiceCounts[row];
        const int32_t marked = CurrentChoice(row);
        std::array<MenuListEntry, 3> entries{};
        std::array<uint32_t, 3> values{};
        for (int32_t c = 0; c < count; ++c) {
            entries[size_t(c)] = {g_OptionsScreenTexts.choiceNames[size_t(row)][size_t(c)],
                                  g_OptionsScreenTexts.choiceDescriptions[size_t(row)][size_t(c)]};
            if (c == marked) values[size_t(c)] = kRowPalette1;
        }
        OpenMenuList(count, kChoiceListCodeFirst + uint32_t(row), std::span(entries).first(size_t(count)),
                     std::span(values).first(size_t(count)));
        step = 1;
        return 0;
    }
    case 1: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) return 0;
        // Leaving with close also takes down the help window and header, since the row list will
        // not be opened again; other answers lead back to it.
        if (r == kListClose) {
            CloseOtherMenuWindows(40);
            CloseMenuHelpWindow();
            SetMenuHeaderMode(0);
        } else {
            CloseOtherMenuWindows(7);
        }
        // Kept in the module state because the answer is reported on a later call, when the
        // windows have finished closing.
        result = r;
        step = 2;
        return 0;
    }
    default:
        if (!AreMenuWindowsIdle()) return 0;
        step = 0;
        // Shifted by one so that 0 stays free to mean busy: the first entry, 0, is returned as 1,
        // cancel -2 as -1 and close -3 as -2.
        return result + 1;
    }
}

using ChoiceList = int32_t (*)(int32_t);
// Indexed by row, so the order must match the case numbers in CurrentChoice and ApplyOptionChoice.
constexpr ChoiceList kChoiceLists[kOptionRows] = {
    RunSimpleMapChoice,    RunAbilityTimingChoice, RunWeaponStatusChoice, RunArmorStatusChoice, RunCursorMemoryChoice,
    RunInformationChoice,  RunModeFlagChoice,      RunSoundChoice,        RunVibrationChoice};

void OpenOptionsList() {
    OptionsModuleState& m = g_OptionsModule;
    const bool barred = GetScriptFlag(kFlagModeRowBarred) != 0;
    std::array<MenuListEntry, kOptionRows> entries{};
    std::array<uint32_t, kOptionRows> values{};
    for (size_t i = 0; i < size_t(kOptionRows); ++i)
        entries[i] = {g_OptionsScreenTexts.rows[2 * i], g_OptionsScreenTexts.rows[2 * i + 1]};
    // While the script flag is set, only the look and description of this row change here; its
    // stored bit is left alone.
    if (barred) {
        entries[kModeFlagRow].description = g_OptionsScreenTexts.modeRowBarred;
        values[kModeFlagRow] = kRowRestricted;
    }
    // Back from a choice list the cursor returns to the row just used.
    const uint8_t memory = g_OptionSettings.cursorMemory;
    if (m.reopened) g_OptionSettings.cursorMemory = 1;
    OpenMenuList(kOptionRows, kOptionsListCode, entries, values);
    // Puts the player's own setting back straight after the list has opened, so the forced 1 is
    // never left in the settings.
    g_OptionSettings.cursorMemory = memory;
}

}  // namespace

int32_t RunSimpleMapChoice(int32_t reset) { return RunChoiceList(0, reset); }
int32_t RunAbilityTimingChoice(int32_t reset) { return RunChoiceList(1, reset); }
int32_t RunWeaponStatusChoice(int32_t reset) { return RunChoiceList(2, reset); }
int32_t RunArmorStatusChoice(int32_t reset) { return RunChoiceList(3, reset); }
int32_t RunCursorMemoryChoice(int32_t reset) { return RunChoiceList(4, reset); }
int32_t RunInformationChoice(int32_t reset) { return RunChoiceList(5, reset); }
int32_t RunModeFlagChoice(int32_t reset) { return RunChoiceList(6, reset); }
int32_t RunSoundChoice(int32_t reset) { return RunChoiceList(7, reset); }
int32_t RunVibrationChoice(int32_t reset) { return RunChoiceList(8, reset); }

void ApplyOptionChoice(int32_t row, int32_t c) {
    OptionSettings& o = g_OptionSettings;
    // Choices count from 1. Anything outside the row's own count is dropped, which also keeps c -
    // 1 inside simpleMapValues.
    if (c < 1 || row < 0 || row >= kOptionRows || c > kChoiceCounts[row]) return;
    const bool first = c == 1;
    switch (row) {
    case 0: o.simpleMap = g_OptionsModule.simpleMapValues[size_t(c - 1)]; break;
    case 1: SetBit(kOptionAbilityTiming, first); break;
    case 2: SetBit(kOptionWeaponStatus, first); break;
    case 3: SetBit(kOptionArmorStatus, first); break;
    // Maps choice 1 to 1 and choice 2 to 0; CurrentChoice tests for 1 to find the first choice.
    case 4: o.cursorMemory = uint8_t(2 - c); break;
    case 5:
        o.information = uint8_t(2 - c);
        ResetMenuHelpWindow();
        break;
    case 6:
        SetBit(kModeFlagBit, !first);
        // The script flag holds the opposite of the settings bit: choice 1 clears the bit and sets
        // the flag to 1. Both must change together.
        SetScriptFlag(kFlagModeBit3Mirror, first ? 1 : 0);
        break;
    case 7:
        o.monoSound = uint8_t(c - 1);
        Audio::SetMonoSound(o.monoSound);
        break;
    case 8:
        o.vibration = uint8_t(2 - c);
        // Runs preset 0 only when the first choice is taken, after the new setting has been
        // stored.
        if (first) StartVibrationPreset(0);
        break;
    default: break;
    }
}

int32_t RunOptionsScreen(uint8_t* step) {
    OptionsModuleState& m = g_OptionsModule;
    switch (*step) {
    case 3:
        if (!AreMenuWindowsIdle()) return 0;
        ResetMenuHelpWindow();
        // Cleared on a fresh entry only. Step 4 is also the way back from a choice list, where the
        // flag has to stay set.
        m.reopened = false;
        [[fallthrough]];
    case 4:
        OpenOptionsList();
        m.reopened = true;
        *step = 5;
        return 0;
    case 5: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) {
            // The help style is chosen on each poll because the cursor may have moved: style 1 on
            // the barred row, style 2 on the others if information is on.
            if (GetScriptFlag(kFlagModeRowBarred) != 0) {
                if (GetMenuListSelection() == kModeFlagRow)
                    SetMenuHelpStyle(1);
                else if (g_OptionSettings.information != 0)
                    SetMenuHelpStyle(2);
            }
            return 0;
        }
        if (r < 0) {
            CloseOtherMenuWindows(40);
            *step = r == kListClose ? 16 : 15;
            return 0;
        }
        const int32_t row = r < kOptionRows ? r : 0;
        // Turns the list index into a position among the visible rows: with top 2, picking row 7
        // gives 5. The clamp keeps it within 0 to 9.
        CloseMenuWindowBank(std::clamp(r - g_MenuList.top, 0, 9), g_MenuList.bank);
        // The reset must come before the first poll, since a step left over from earlier use would
        // skip opening the list.
        kChoiceLists[row](1);
        *step = uint8_t(6 + row);
        return 0;
    }
    case 15: return CloseMenuScreen(*step);
    case 16:
        g_MenuDrive.state = 8;
        return CloseMenuScreen(*step);
    default: {
        // An unknown step value falls back to building the row list, which also keeps the table
        // index below within 0 to 8.
        if (*step < 6 || *step > 14) {
            *step = 4;
            return 0;
        }
        const int32_t row = *step - 6;
        const int32_t c = kChoiceLists[row](0);
        if (c == 0) return 0;
        // Close inside a choice list leaves the whole screen; cancel, -1, changes no setting and
        // returns to the rows.
        if (c == -2) {
            *step = 16;
        } else {
            if (c > 0) ApplyOptionChoice(row, c);
            *step = 4;
        }
        return 0;
    }
    }
}

// Leaves the reopened flag and the texts as they are, unlike ResetOptionsScreenState, which clears
// both.
void ResetOptionsModuleState() {
    g_OptionsModule.simpleMapValues = {3, 1, 0};
    g_OptionsModule.choiceSteps = {};
    g_OptionsModule.choiceResults = {};
}

void ResetOptionsScreenState() {
    g_OptionsModule = {};
    g_OptionsScreenTexts = {};
}

}  // namespace OV::Game
