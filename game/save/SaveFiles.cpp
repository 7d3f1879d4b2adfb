/*
 * Joins the document codec to the slot storage. On a load, storage gets a validator that decodes
 * the bytes, runs the content check and keeps the decoded record, so the accepted document needs
 * no second decode. On a store, the record is checked and turned into text before storage is asked
 * to write, and the validator passed along decodes bytes by the same route as a load. Failures
 * travel as Result or Status values, and LoadSlot folds a failed load into a slot status.
 */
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

// The steady clock never runs backwards, so subtracting an earlier reading cannot wrap. Its zero
// point is arbitrary: only differences mean anything.
uint64_t NowNanoseconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Calling an empty std::function throws, so no check counts as success.
Status CheckContent(const ContentCheck& contentCheck, const SaveState& record) {
    return contentCheck ? contentCheck(record) : Status{};
}

}  // namespace

Result<SaveState> ValidateSaveBytes(std::string_view bytes, const ContentCheck& contentCheck) {
    const uint64_t start = NowNanoseconds();
    Result<SaveState> decoded = DecodeSaveDocument(bytes);
    const uint64_t decodedAt = NowNanoseconds();
    // Undecodable bytes leave before the log line, whose "valid" is therefore the content verdict
    // alone.
    if (!decoded) return decoded;
    Status content = CheckContent(contentCheck, *decoded);
    const uint64_t checkedAt = NowNanoseconds();
    Core::LogFormat(Core::LogLevel::Debug, "save.perf", "Validate bytes={} decode_us={} content_us={} valid={}",
                    bytes.size(), (decodedAt - start) / 1000, (checkedAt - decodedAt) / 1000, content.Ok());
    if (!content) return std::move(content).TakeError();
    return decoded;
}

Result<Files> Files::Open(const std::filesystem::path& folder, ContentCheck contentCheck) {
    Result<SaveStorage> storage = OpenSaveStorage(folder);
    if (!storage) return std::move(storage).TakeError();
    return Files(std::move(*storage), std::move(contentCheck));
}

Result<bool> Files::ProbeSlots() const {
    for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
        Result<bool> present = InspectSaveSlot(storage_, slot);
        // An error ends the scan just as a found save does: if slot 0 fails, slot 1 is not looked
        // at. False means every slot was inspected and absent.
        if (!present || *present) return present;
    }
    return false;
}

Result<LoadedDocument> Files::Load(int32_t slot) const {
    const uint64_t start = NowNanoseconds();
    int attempts = 0;
    std::optional<SaveState> kept;
    const SaveValidator validator = [&](std::string_view bytes) -> Status {
        ++attempts;
        Result<SaveState> record = ValidateSaveBytes(bytes, contentCheck_);
        if (!record) return std::move(record).TakeError();
        // Each accepted document replaces the one before, so a rejected attempt leaves nothing
        // here.
        kept = *record;
        return {};
    };
    Result<SlotReadResult> read = ReadSaveSlot(storage_, slot, validator);
    Core::LogFormat(Core::LogLevel::Debug, "save.perf", "Load slot={} read_validate_us={} decode_attempts={} valid={}",
                    slot, (NowNanoseconds() - start) / 1000, attempts, read.Ok());
    if (!read) return std::move(read).TakeError();
    // Guards the dereference below: a successful read must have gone through the validator.
    if (!kept) throw std::logic_error("Save storage accepted a file without validation");
    return LoadedDocument{*kept, read->fromBackup, std::move(read->primaryError)};
}

Result<SlotLoadResult> Files::LoadSlot(int32_t slot) const {
    // A slot with no path is the caller's error, not an Invalid slot.
    if (Result<std::filesystem::path> path = MakeSlotPath(storage_, slot); !path) return std::move(path).TakeError();
    Result<bool> present = InspectSaveSlot(storage_, slot);
    SlotLoadResult result;
    result.slot = slot;
    // Only a definite "absent" gives Empty; a failed inspection goes on to Load.
    if (present && !*present) return result;
    // A slot file or backup that cannot be inspected (a folder, a FIFO) fails as its read
    // would: the other file is still offered, and the slot alone is unusable.
    Result<LoadedDocument> loaded = Load(slot);
    if (!loaded) {
        result.status = SlotStatus::Invalid;
        result.text = loaded.ErrorText();
        return result;
    }
    result.status = loaded->fromBackup ? SlotStatus::BackupAvailable : SlotStatus::Valid;
    result.record = loaded->record;
    result.hasRecord = true;
    result.text = std::move(loaded->primaryError);
    return result;
}

Status Files::Store(int32_t slot, const SaveState& record, bool replaceInvalid) const {
    // A record the check refuses never reaches storage.
    if (Status content = CheckContent(contentCheck_, record); !content) return content;
    Result<std::string> text = BuildSaveDocument(record);
    if (!text) return std::move(text).TakeError();
    const SaveValidator validator = [this](std::string_view bytes) -> Status {
        Result<SaveState> record = ValidateSaveBytes(bytes, contentCheck_);
        if (!record) return std::move(record).TakeError();
        return {};
    };
    return WriteSaveSlot(storage_, slot, *text, validator, replaceInvalid ? 1 : 0);
}

}  // namespace OV::Game::Save
