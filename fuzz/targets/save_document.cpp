// A save document: JSON, checksum, every field of the save state and its bounds.
// One decode per input: a seed is a whole save of some 60,000 values, and the
// validation decodes it as the game's load does (the document check is that same
// decode, so running it beside the validation only tripled the time per input).
#include "fuzz/FuzzTarget.h"
#include "game/save/SaveFiles.h"

OV_FUZZ_TARGET(data, size) {
    (void)OV::Game::Save::ValidateSaveBytes(OV::Fuzz::AsText(data, size), {});
}
