#pragma once
// The options screen (main-menu row 8): nine setting rows; a chosen row opens a small
// choice list with the current choice marked, and a choice changes OptionSettings at
// once.

#include "game/menu/FieldMenuTexts.h"

#include <array>
#include <cstdint>

namespace OV::Game {

// Set by event scripts: the mode-flag row is shown restricted, with its own description.
inline constexpr int32_t kFlagModeRowBarred = 293;
inline constexpr int32_t kOptionRows = 9;

// The options module's texts: the rows' names and descriptions (2 i, 2 i + 1), the
// barred mode-flag row's description, and each choice list's names and descriptions.
// Native records of the module data with no known place in it: filled by the game's
// data installer (and tests).
struct OptionsScreenTexts {
    std::array<MenuTextSpan, 2 * kOptionRows> rows{};
    MenuTextSpan modeRowBarred;
    std::array<std::array<MenuTextSpan, 3>, kOptionRows> choiceNames{}, choiceDescriptions{};
};
extern OptionsScreenTexts g_OptionsScreenTexts;

struct OptionsModuleState {
    std::array<uint8_t, 3> simpleMapValues{3, 1, 0};
    std::array<uint8_t, kOptionRows> choiceSteps{};
    std::array<int32_t, kOptionRows> choiceResults{};
    bool reopened = false;  // step 4 reached from a choice list
};
extern OptionsModuleState g_OptionsModule;

// The screen; entered at step 3; 1 when finished.
int32_t RunOptionsScreen(uint8_t* step);

// The choice lists: nonzero resets the list, zero steps it. 0 while busy, then the
// choice counted from 1, -1 when left with cancel (-2), -2 when left with close (-3).
int32_t RunSimpleMapChoice(int32_t reset);
int32_t RunAbilityTimingChoice(int32_t reset);
int32_t RunWeaponStatusChoice(int32_t reset);
int32_t RunArmorStatusChoice(int32_t reset);
int32_t RunCursorMemoryChoice(int32_t reset);
int32_t RunInformationChoice(int32_t reset);
int32_t RunModeFlagChoice(int32_t reset);
int32_t RunSoundChoice(int32_t reset);
int32_t RunVibrationChoice(int32_t reset);

// Row 0..8's choice c (from 1) applied to the settings.
void ApplyOptionChoice(int32_t row, int32_t choice);

void ResetOptionsModuleState();
void ResetOptionsScreenState();

}  // namespace OV::Game
