// One input read as the item data block (names, text table, item records): every
// definition's name and the table's first texts and some the input picks are looked
// up, and each text found must lie inside the block and end with its end code. (A
// text without an end code is searched to the table's end: looking up all 14,336
// numbers of a block without one would take seconds per input.)
#include "fuzz/FuzzTarget.h"
#include "game/combat/ItemData.h"
#include "game/combat/ItemTexts.h"

#include <algorithm>
#include <cstring>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Game;
    // The game always reads the whole block; a short input leaves the rest zero.
    static std::vector<uint8_t> block(kItemDataBytes);
    std::fill(block.begin(), block.end(), 0);
    std::memcpy(block.data(), data, std::min<size_t>(size, block.size()));
    g_ItemData = block.data();
    auto inside = [](std::span<const uint8_t> text) {
        if (text.empty()) return;
        if (text.data() < block.data() || text.data() + text.size() > block.data() + block.size())
            FuzzFail("an item text runs outside the item data");
        if (text.back() != 231) FuzzFail("an item text does not end with its end code");
    };
    for (uint32_t definition = 0; definition < kItemDataTextOffset / kItemNameBytes + 2; ++definition)
        inside(ItemNameText(definition));
    for (uint32_t number = 0; number < 64; ++number) inside(ItemTableText(number));
    OV::Fuzz::ByteCursor picks(data, size);
    for (int i = 0; i < 64; ++i) inside(ItemTableText(picks.U16()));
    g_ItemData = nullptr;
}
