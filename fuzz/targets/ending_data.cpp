// The ending program's data: its embedded images checked, its sequence stepped with the
// tasks it starts, and the same bytes as a compressed picture stream.
// Input: the first byte splits the rest into the sequence (placed at the sequence's
// offset, then the images' checks run over the module) and the picture stream.
#include "fuzz/FuzzTarget.h"
#include "game/screens/Ending.h"

#include <algorithm>
#include <cstring>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Game;
    if (size < 1) return;
    const size_t split = std::min<size_t>(size_t(data[0]) * 16, size - 1);
    ResetEndingState();
    g_EndingModule.fill(0);
    g_CreditsFontWidths.fill(7);
    const size_t sequence = std::min<size_t>(split, kEndingModuleBytes - kEndingSequenceOffset);
    std::memcpy(g_EndingModule.data() + kEndingSequenceOffset, data + 1, sequence);
    // The same bytes over the first embedded image's place.
    std::memcpy(g_EndingModule.data(), data + 1, std::min<size_t>(split, kEndingModuleBytes));
    (void)PrepareEmbeddedTims();
    g_EndingState.cursor = kEndingSequenceOffset;
    for (int32_t frame = 0; frame < 64 && g_EndingState.done == 0; ++frame) {
        StepEndingSequence();
        RunEndingTasks();
    }
    static std::vector<uint8_t> picture(kEmbeddedTimSlotBytes);
    StartEndingDecompression(picture, std::span(data + 1 + split, size - 1 - split));
    StepEndingDecompression();
    ResetEndingState();
}
