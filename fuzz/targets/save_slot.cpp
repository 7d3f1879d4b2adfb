// A save slot file and its backup as the save flow reads them: the storage's size
// limit and fallback, then the document decoder behind it.
#include "fuzz/FuzzTarget.h"
#include "game/save/SaveFiles.h"
#include "game/save/SaveStorage.h"

#include <filesystem>

OV_FUZZ_TARGET(data, size) {
    namespace Save = OV::Game::Save;
    // The first byte splits the rest into the slot file and its backup (none when zero).
    OV::Fuzz::ByteCursor cursor(data, size);
    const uint8_t split = cursor.U8();
    const std::span<const uint8_t> rest = cursor.Rest();
    const size_t primaryBytes = split == 0 ? rest.size() : rest.size() * split / 256;
    const std::filesystem::path folder = OV::Fuzz::FreshFolder("saves");
    auto storage = Save::OpenSaveStorage(folder);
    if (!storage) FuzzFail("cannot open the save folder: " + storage.ErrorText());
    auto slotPath = Save::MakeSlotPath(*storage, 3);
    if (!slotPath) FuzzFail("no path for slot 3: " + slotPath.ErrorText());
    const std::string relative = std::filesystem::relative(*slotPath, OV::Fuzz::TempFolder()).string();
    OV::Fuzz::WriteInput(relative, rest.first(primaryBytes));
    if (split != 0)
        OV::Fuzz::WriteInput(std::filesystem::relative(Save::MakeBackupPath(*slotPath), OV::Fuzz::TempFolder()).string(),
                             rest.subspan(primaryBytes));
    (void)Save::InspectSaveFile(*slotPath);
    if (auto files = Save::Files::Open(folder)) {
        (void)files->ProbeSlots();
        (void)files->Load(3);
        (void)files->LoadSlot(3);
    }
}
