// One input read as a built-in card save image (the disc's continue presets): it is
// descrambled, checked block by block and, when it passes, its sections are checked
// and applied to the game's records.
#include "fuzz/FuzzTarget.h"
#include "game/save/CardImages.h"

#include <algorithm>
#include <cstring>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Game::Save;
    static std::vector<uint8_t> buffer(kSaveScreenBufferBytes);
    std::fill(buffer.begin(), buffer.end(), 0);
    std::memcpy(buffer.data() + kCardReadOffset, data, std::min<size_t>(size, kCardImageBytes));
    g_SaveScreenResources.buffer = buffer.data();
    g_SaveScreenResources.summaries = buffer.data() + kCardSummaryOffset;
    (void)VerifyCardSaveImage(1, 32);
    g_SaveScreenResources = SaveScreenResources{};
}
