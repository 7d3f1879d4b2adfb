#pragma once
// The save flow's process-wide objects: the save folder and the slot files opened on
// it, the one-line prompt of the save screens, the item container taken out of a save
// file for the container screen, and the clear-game state staged after the ending.

#include "core/Result.h"
#include "game/base/InventoryRecords.h"
#include "game/save/SaveFiles.h"
#include "game/save/SaveState.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace OV::Game::Save {

inline constexpr int32_t kSavePromptCodes = 48;
inline constexpr uint8_t kGameTextEnd = 231;

struct NativeSaveFolder {
    std::optional<std::filesystem::path> directory;
    std::optional<Files> storage;
    std::array<uint8_t, 50> prompt;  // GameText: at most 48 codes, then 231
    ContainerImage selectedContainer;
    uint8_t containerSelected;
    SaveState endingClearState;
    uint8_t endingClearStaged;
    std::string endingClearError;
};
static_assert(sizeof(NativeSaveFolder::prompt) == 50);

extern NativeSaveFolder g_NativeSaves;

// The platform's per-user data folder; a seam for tests (null: the platform's).
using UserDataSource = Core::Result<std::filesystem::path> (*)();
void SetUserDataSource(UserDataSource source);

// Opens the slot files on the configured folder (the user-data folder joined with
// "saves" when none was given), once; a failure is returned and retried next time.
Core::Result<Files*> OpenNativeSaves();
// Whether any slot holds a file; true when the folder cannot be inspected, so that the
// title still offers Continue and the load reports the failure.
bool InspectNativeSaves();
bool HasNativeSaves();
// Converts the ASCII prompt (digits, letters, space, ':', '/', '-'; at most 48) into
// the prompt buffer and points the current request's screen set at it. Anything else
// is a programming error: logged, then the process aborts.
void SetSavePromptText(const char* text, size_t length);
void SetSavePromptText(std::string_view text);
// Which set the prompt goes to (1 the title's); the controller sets it per request.
void SetSavePromptSet(int32_t fromTitle);
bool ContainerImageIsEmpty(const ContainerImage& image);
// The selected container; asking without one is a broken invariant (logged, abort).
ContainerImage& GetSelectedContainer();
void ReleaseSelectedContainer();
// Builds and keeps the clear-game state after the ending; a failure keeps its text.
void StageEndingClearSave();
// The configured folder, as given or as made on first use.
void ConfigureNativeSaveDirectory(std::optional<std::filesystem::path> directory);
void DropNativeSaveStorage();

void ResetNativeSavesState();

}  // namespace OV::Game::Save
