#pragma once
// The save screens run on top of the save controller: the in-game save/load screen of
// main-menu row 7, the game-over screen with its two-choice prompt and continue, the
// container screen's confirmation prompt and the container write-back table, the
// play-time readout, and the title save pages' display, fade and retry prompt.

#include "game/base/InventoryRecords.h"

#include <array>
#include <cstdint>
#include <span>

namespace OV::Game::Save {

inline constexpr uint32_t kGameOverImageSector = 85204;
inline constexpr uint32_t kGameOverImageBytes = 6144;
inline constexpr int32_t kContainerReferences = 704;

// Container positions by category in capacity order: weapons, blades, grips, shields,
// armor, gems, misc; entry i of a category is the 1-based source record of position i.
using ContainerReferenceList = std::array<uint16_t, kContainerReferences>;

struct GameOverChoiceState {
    int32_t fade;  // 0..128 fading in, -128..-8 fading out
    std::array<int32_t, 2> brightness;
    std::array<int32_t, 2> blend;
    int32_t choice;
};

struct GameOverScreenState {
    uint8_t loaded;
    void* slot;
    uint16_t* image;
    std::array<uint8_t, 32> optionBackup;
    uint8_t stateByte1Backup;
    int32_t countdown;
};

struct ContainerPromptState {
    uint8_t phase;
    int32_t choice;
    int32_t result;
    uint8_t triangleAllowed;
    uint8_t cursorSlot;
};

struct TitleRetryPromptState {
    uint8_t step;
    uint8_t choice;
};

extern GameOverChoiceState g_GameOverChoice;
extern GameOverScreenState g_GameOverScreen;
extern ContainerPromptState g_ContainerPrompt;
extern TitleRetryPromptState g_TitleRetryPrompt;
extern uint8_t g_TitleDisplayIndex;
extern uint8_t g_MenuSavePointState;
extern const std::array<uint16_t, 48> kGameOverPalettes;

int32_t RunSaveLoadScreen(uint8_t* step);
int32_t RunGameOverScreen(uint8_t* step);
int32_t RunGameOverChoice(int32_t start);
// Start: bit 0 clear puts the choice on the second answer, bit 2 allows Triangle as
// cancel. Polls: 0 running, 1 confirmed, -1 cancelled.
int32_t RunContainerConfirmPrompt(int32_t start);
// The container's answers (its screen's text data); empty until the screen sets them.
void SetContainerPromptTexts(std::span<const uint8_t> first, std::span<const uint8_t> second);
void BuildContainerItemTable(ContainerImage& destination, const ContainerImage& source,
                             const ContainerReferenceList& references);
// The same into the selected container (the container screen's write-back).
void BuildContainerItemTable(const ContainerImage& records, const ContainerReferenceList& references);
void DrawPlayTimeReadout();
void InitTitleSaveDisplay();
void SwapTitleSaveDisplay();
void DrawTitleSaveFade();
int32_t RunTitleSaveRetryPrompt(int32_t start);
void ResetSaveMenuModuleState();

void ResetSaveScreensState();

}  // namespace OV::Game::Save
