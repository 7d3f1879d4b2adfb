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
    bool from_backup = false;
    std::string primary_error;
};

enum class SlotStatus : int { Empty = 0, Valid = 1, BackupAvailable = 2, Invalid = 3 };

struct SlotLoadResult {
    int32_t slot = 0;
    SlotStatus status = SlotStatus::Empty;
    SaveState record{};
    bool has_record = false;
    std::string text;  // the primary's error for BackupAvailable, the load error for Invalid
};

// Decodes the document and runs the content check.
Core::Result<SaveState> ValidateSaveBytes(std::string_view bytes, const ContentCheck& content_check);

class Files {
public:
    static Core::Result<Files> Open(const std::filesystem::path& folder, ContentCheck content_check = {});

    Core::Result<bool> ProbeSlots() const;
    Core::Result<LoadedDocument> Load(int32_t slot) const;
    Core::Result<SlotLoadResult> LoadSlot(int32_t slot) const;
    Core::Status Store(int32_t slot, const SaveState& record, bool replace_invalid) const;

    const SaveStorage& Storage() const { return storage_; }

private:
    Files(SaveStorage storage, ContentCheck content_check)
        : storage_(std::move(storage)), content_check_(std::move(content_check)) {}

    SaveStorage storage_;
    ContentCheck content_check_;
};

}  // namespace OV::Game::Save
