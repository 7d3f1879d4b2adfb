/*
 * Opens the slot files lazily and holds the save flow's shared state in g_NativeSaves, with
 * g_PromptSet beside it. Callers that need slots go through OpenNativeSaves, which resolves the
 * folder once and then reuses the open storage. Prompt text is converted into one shared buffer,
 * so the set has to be chosen with SetSavePromptSet before the text is set. The container and the
 * ending state each carry a flag that says whether their contents count.
 */
#include "game/save/NativeSaves.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "core/PathText.h"
#include "core/platform/Platform.h"
#include "game/base/TestSeams.h"
#include "game/save/ContentValidation.h"
#include "game/save/SaveScreenWindows.h"

#include <cstdlib>
#include <cstring>

namespace OV::Game::Save {

NativeSaveFolder g_NativeSaves;

namespace {

// Index handed to SaveScreenSet; SetSavePromptSet reduces any nonzero request to 1.
int32_t g_PromptSet = 0;

// Being noreturn, it can end the character chain in SetSavePromptText without a code being
// assigned there.
[[noreturn]] void BrokenInvariant(std::string_view text) {
    Core::FatalStop("save", text);
}

bool IsUsed8(const uint8_t* record, size_t at) { return record[at] != 0; }
bool IsUsed16(const uint8_t* record, size_t at) { return record[at] != 0 || record[at + 1] != 0; }

// Scans the entries as raw bytes: at is the byte offset, inside each record, of the field that
// marks it used. With word set, a nonzero value in either of two adjacent bytes counts.
template <typename Entry>
bool AnyUsed(const Entry* entries, size_t count, size_t at, bool word) {
    for (size_t i = 0; i < count; ++i) {
        const auto* r = reinterpret_cast<const uint8_t*>(&entries[i]);
        if (word ? IsUsed16(r, at) : IsUsed8(r, at)) return true;
    }
    return false;
}

}  // namespace

Core::Result<Files*> OpenNativeSaves() {
    NativeSaveFolder& n = g_NativeSaves;
    // The pointer refers into the optional, so it is good only until DropNativeSaveStorage or
    // ResetNativeSavesState destroys the storage.
    if (n.storage) return &*n.storage;
    if (!n.directory) {
        Core::Result<std::filesystem::path> base = g_TestSeams.userDataSource ? g_TestSeams.userDataSource()
                                                                                 : Core::UserDataDirectory();
        if (!base) return std::move(base).TakeError();
        // Stored before the open is tried: a failed open retries on the same folder, while a
        // failed folder lookup stores nothing and is asked again.
        n.directory = *base / Core::PathFromUtf8("saves");
    }
    Core::Result<Files> opened =
        Files::Open(*n.directory, [](const SaveState& state) { return ValidateClearGameRestart(state); });
    if (!opened) return std::move(opened).TakeError();
    n.storage.emplace(std::move(*opened));
    Core::LogFormat(Core::LogLevel::Info, "save", "Native save directory: {}", Core::PathToUtf8(*n.directory));
    return &*n.storage;
}

bool InspectNativeSaves() {
    Core::Result<Files*> files = OpenNativeSaves();
    if (!files) {
        Core::LogFormat(Core::LogLevel::Error, "save", "Cannot inspect native saves: {}", files.ErrorText());
        return true;
    }
    Core::Result<bool> any = (*files)->ProbeSlots();
    if (!any) {
        Core::LogFormat(Core::LogLevel::Error, "save", "Cannot inspect native saves: {}", any.ErrorText());
        return true;
    }
    return *any;
}

bool HasNativeSaves() { return InspectNativeSaves(); }

void SetSavePromptSet(int32_t fromTitle) { g_PromptSet = fromTitle != 0 ? 1 : 0; }

void SetSavePromptText(const char* text, size_t length) {
    // 48 codes plus the end code take 49 of the buffer's 50 bytes.
    if (length > kSavePromptCodes) BrokenInvariant("Native save prompt exceeds one game text line");
    uint8_t* out = g_NativeSaves.prompt.data();
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        uint8_t code;
        // Digits and letters form one unbroken run: '0' to '9' give 0 to 9, 'A' (65 - 55) to 'Z'
        // give 10 to 35, and 'a' (97 - 61) to 'z' give 36 to 61.
        if (c >= '0' && c <= '9') code = uint8_t(c - '0');
        else if (c >= 'A' && c <= 'Z') code = uint8_t(c - 55);
        else if (c >= 'a' && c <= 'z') code = uint8_t(c - 61);
        else if (c == ' ') code = 143;
        else if (c == ':') code = 158;
        else if (c == '/') code = 161;
        else if (c == '-') code = 167;
        else BrokenInvariant("Unsupported native save label character");
        out[i] = code;
    }
    out[length] = kGameTextEnd;
    // The set receives the address of the shared buffer, so a later prompt also changes the text
    // seen through a set that was pointed here earlier.
    SaveScreenSet(g_PromptSet).helpText = g_NativeSaves.prompt.data();
}

void SetSavePromptText(std::string_view text) { SetSavePromptText(text.data(), text.size()); }

// The offset of the marking field differs by record type: byte 1 for weapons, byte 4 for shields,
// and the start of the record for the rest, where grips, gems and misc use two bytes. A change to
// those layouts must be matched here.
bool ContainerImageIsEmpty(const ContainerImage& c) {
    return !(AnyUsed(c.weapons.data(), c.weapons.size(), 1, false) ||
             AnyUsed(c.shields.data(), c.shields.size(), 4, false) ||
             AnyUsed(c.blades.data(), c.blades.size(), 0, false) ||
             AnyUsed(c.grips.data(), c.grips.size(), 0, true) || AnyUsed(c.armor.data(), c.armor.size(), 0, false) ||
             AnyUsed(c.gems.data(), c.gems.size(), 0, true) || AnyUsed(c.misc.data(), c.misc.size(), 0, true));
}

ContainerImage& GetSelectedContainer() {
    if (g_NativeSaves.containerSelected == 0) BrokenInvariant("Container access without a selected native file");
    return g_NativeSaves.selectedContainer;
}

// Clears just the flag; the image keeps its bytes, but GetSelectedContainer stops the process
// until a container is selected again.
void ReleaseSelectedContainer() { g_NativeSaves.containerSelected = 0; }

void StageEndingClearSave() {
    NativeSaveFolder& n = g_NativeSaves;
    // Cleared before building, so a failure cannot leave an earlier state marked as staged. The
    // old contents of endingClearState do remain then, which makes the flag the thing to test.
    n.endingClearStaged = 0;
    n.endingClearError.clear();
    Core::Result<SaveState> state = BuildEndingClearState();
    if (state) {
        n.endingClearState = *state;
        n.endingClearStaged = 1;
        Core::LogFormatPlain(Core::LogLevel::Info, "save", "Staged original ending clear save");
        return;
    }
    n.endingClearError = state.ErrorText();
    Core::LogFormat(Core::LogLevel::Error, "save", "Cannot stage ending clear save: {}", n.endingClearError);
}

// Storage that is already open stays in use, because OpenNativeSaves tests it first; the new
// folder counts once the storage has been dropped. An empty optional brings back the default
// lookup.
void ConfigureNativeSaveDirectory(std::optional<std::filesystem::path> directory) {
    g_NativeSaves.directory = std::move(directory);
}

void DropNativeSaveStorage() { g_NativeSaves.storage.reset(); }

void ResetNativeSavesState() {
    g_NativeSaves.directory.reset();
    g_NativeSaves.storage.reset();
    g_NativeSaves.prompt.fill(0);
    g_NativeSaves.selectedContainer = ContainerImage{};
    g_NativeSaves.containerSelected = 0;
    g_NativeSaves.endingClearState = SaveState{};
    g_NativeSaves.endingClearStaged = 0;
    g_NativeSaves.endingClearError.clear();
    g_PromptSet = 0;
}

}  // namespace OV::Game::Save
