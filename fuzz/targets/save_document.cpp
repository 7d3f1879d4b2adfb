// A save document: JSON, checksum, every field of the save state and its bounds.
#include "fuzz/FuzzTarget.h"
#include "game/save/SaveDocument.h"
#include "game/save/SaveFiles.h"

OV_FUZZ_TARGET(data, size) {
    const std::string_view bytes = OV::Fuzz::AsText(data, size);
    const bool checked = bool(OV::Game::Save::CheckSaveDocument(bytes));
    const bool decoded = bool(OV::Game::Save::DecodeSaveDocument(bytes));
    if (checked != decoded) FuzzFail("the save document check and the decoder disagree");
    (void)OV::Game::Save::ValidateSaveBytes(bytes, {});
}
