#pragma once
// The save flow's window onto the slot files: the document format joined to the
// slot-file storage, with a validator that decodes the document and runs the
// content check, and the load and validation timings on channel "save.perf".

#include "core/Result.h"
#include "game/save/SaveState.h"
#include "game/save/SaveStorage.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace OV::Game::Save {

// The check of a decoded record against the game's content (the clear-game restart
// rules and the content validation of the save flow). Empty: no content check.
using ContentCheck = std::function<Core::Status(const SaveState& record)>;

struct LoadedDocument {
    SaveState record{};
    bool fromBackup = false;
    std::string primaryError;
};

// Invalid: neither the slot file nor its backup could be read and accepted; the storage
// never overwrites such a slot.
enum class SlotStatus : int { Empty = 0, Valid = 1, BackupAvailable = 2, Invalid = 3 };

struct SlotLoadResult {
    int32_t slot = 0;
    SlotStatus status = SlotStatus::Empty;
    SaveState record{};
    bool hasRecord = false;
    std::string text;  // the primary's error for BackupAvailable, the load error for Invalid
};

// Decodes the document and runs the content check.
Core::Result<SaveState> ValidateSaveBytes(std::string_view bytes, const ContentCheck& contentCheck);

class Files {
public:
    static Core::Result<Files> Open(const std::filesystem::path& folder, ContentCheck contentCheck = {});

    Core::Result<bool> ProbeSlots() const;
    Core::Result<LoadedDocument> Load(int32_t slot) const;
    Core::Result<SlotLoadResult> LoadSlot(int32_t slot) const;
    Core::Status Store(int32_t slot, const SaveState& record, bool replaceInvalid) const;

    const SaveStorage& Storage() const { return storage_; }

private:
    Files(SaveStorage storage, ContentCheck contentCheck)
        : storage_(std::move(storage)), contentCheck_(std::move(contentCheck)) {}

    SaveStorage storage_;
    ContentCheck contentCheck_;
};

}  // namespace OV::Game::Save
