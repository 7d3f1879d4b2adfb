#include "game/save/SaveFiles.h"

#include "core/Log.h"
#include "game/save/SaveDocument.h"

#include <chrono>
#include <optional>
#include <stdexcept>

namespace OV::Game::Save {

using Core::MakeError;
using Core::Result;
using Core::Status;

namespace {

uint64_t NowNanoseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

Status CheckContent(const ContentCheck& content_check, const SaveState& record) {
    return content_check ? content_check(record) : Status{};
}

}  // namespace

Result<SaveState> ValidateSaveBytes(std::string_view bytes, const ContentCheck& content_check) {
    const uint64_t start = NowNanoseconds();
    Result<SaveState> decoded = DecodeSaveDocument(bytes);
    const uint64_t decoded_at = NowNanoseconds();
    if (!decoded) return decoded;
    Status content = CheckContent(content_check, *decoded);
    const uint64_t checked_at = NowNanoseconds();
    Core::LogFormat(Core::LogLevel::Debug, "save.perf", "Validate bytes={} decode_us={} content_us={} valid={}",
                    bytes.size(), (decoded_at - start) / 1000, (checked_at - decoded_at) / 1000, content.Ok());
    if (!content) return std::move(content).TakeError();
    return decoded;
}

Result<Files> Files::Open(const std::filesystem::path& folder, ContentCheck content_check) {
    Result<SaveStorage> storage = OpenSaveStorage(folder);
    if (!storage) return std::move(storage).TakeError();
    return Files(std::move(*storage), std::move(content_check));
}

Result<bool> Files::ProbeSlots() const {
    for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
        Result<bool> present = InspectSaveSlot(storage_, slot);
        if (!present || *present) return present;
    }
    return false;
}

Result<LoadedDocument> Files::Load(int32_t slot, SlotReadFault* fault) const {
    const uint64_t start = NowNanoseconds();
    int attempts = 0;
    std::optional<SaveState> kept;
    const SaveValidator validator = [&](std::string_view bytes) -> Status {
        ++attempts;
        Result<SaveState> record = ValidateSaveBytes(bytes, content_check_);
        if (!record) return std::move(record).TakeError();
        kept = *record;
        return {};
    };
    Result<SlotReadResult> read = ReadSaveSlot(storage_, slot, validator, fault);
    Core::LogFormat(Core::LogLevel::Debug, "save.perf", "Load slot={} read_validate_us={} decode_attempts={} valid={}",
                    slot, (NowNanoseconds() - start) / 1000, attempts, read.Ok());
    if (!read) return std::move(read).TakeError();
    if (!kept) throw std::logic_error("Save storage accepted a file without validation");
    return LoadedDocument{*kept, read->fromBackup, std::move(read->primaryError)};
}

Result<SlotLoadResult> Files::LoadSlot(int32_t slot) const {
    Result<bool> present = InspectSaveSlot(storage_, slot);
    if (!present) return std::move(present).TakeError();
    SlotLoadResult result;
    result.slot = slot;
    if (!*present) return result;
    SlotReadFault fault = SlotReadFault::None;
    Result<LoadedDocument> loaded = Load(slot, &fault);
    if (!loaded) {
        result.status = fault == SlotReadFault::Unreadable ? SlotStatus::Unreadable : SlotStatus::Invalid;
        result.text = loaded.ErrorText();
        return result;
    }
    result.status = loaded->fromBackup ? SlotStatus::BackupAvailable : SlotStatus::Valid;
    result.record = loaded->record;
    result.hasRecord = true;
    result.text = std::move(loaded->primaryError);
    return result;
}

Status Files::Store(int32_t slot, const SaveState& record, bool replace_invalid) const {
    if (Status content = CheckContent(content_check_, record); !content) return content;
    Result<std::string> text = BuildSaveDocument(record);
    if (!text) return std::move(text).TakeError();
    const SaveValidator validator = [this](std::string_view bytes) -> Status {
        Result<SaveState> record = ValidateSaveBytes(bytes, content_check_);
        if (!record) return std::move(record).TakeError();
        return {};
    };
    return WriteSaveSlot(storage_, slot, *text, validator, replace_invalid ? 1 : 0);
}

}  // namespace OV::Game::Save
