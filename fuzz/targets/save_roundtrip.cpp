// Save build -> decode -> compare: every state the builder accepts must decode to an
// equal state. The input fills the state's bytes; the first byte may also shape the
// semantically bounded fields so that most states pass the builder.
#include "fuzz/FuzzTarget.h"
#include "game/save/SaveDocument.h"
#include "tests/game/save/SaveSamples.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

OV_FUZZ_TARGET(data, size) {
    namespace Save = OV::Game::Save;
    if (size < 9) return;
    auto state = std::make_unique<Save::SaveState>();
    std::memcpy(reinterpret_cast<unsigned char*>(state.get()), data + 9, std::min(size - 9, sizeof(Save::SaveState)));
    if (data[0] & 1) {
        uint64_t seed = 0;
        std::memcpy(&seed, data + 1, 8);
        std::mt19937_64 rng(seed);
        Save::Samples::MakeSemanticallyValid(*state, rng);
    }
    Save::Samples::MaskToDocument(*state);
    auto document = Save::BuildSaveDocument(*state);
    if (!document) return;
    auto decoded = Save::DecodeSaveDocument(*document);
    if (!decoded) FuzzFail("a built save document does not decode: " + decoded.ErrorText());
    auto same = Save::CompareSaveStates(*state, *decoded);
    if (!same) FuzzFail("cannot compare save states: " + same.ErrorText());
    if (!*same) FuzzFail("a save state changed through build and decode");
}
