/*
 * Finds item names and numbered texts inside the loaded item data block and hands them out as
 * spans, without copying. Item name and table spans point into g_ItemData and end with it; a
 * weapon's name points into its own entry. A text without an end code inside its bounds comes back
 * empty.
 */
#include "game/combat/ItemTexts.h"

#include "core/Log.h"
#include "game/combat/ItemData.h"

namespace OV::Game {

std::array<uint16_t, kItemActionEntries> g_ItemActionTable{};

namespace {

constexpr uint8_t kEnd = 231;

// The text from offset up to and including its end code, within [offset, limit).
std::span<const uint8_t> TextAt(uint32_t offset, uint32_t limit) {
    if (g_ItemData == nullptr || offset >= limit || limit > kItemDataBytes) return {};
    uint32_t end = offset;
    while (end < limit && g_ItemData[end] != kEnd) ++end;
    if (end == limit) return {};
    return {g_ItemData + offset, end + 1 - offset};
}

}  // namespace

std::span<const uint8_t> ItemNameText(uint32_t definition) {
    // The 64-bit product cannot wrap for a huge definition. The names fill 12288 bytes at 24 each,
    // so 511 is the last definition accepted.
    const uint64_t offset = uint64_t(definition) * kItemNameBytes;
    if (offset + kItemNameBytes > kItemDataTextOffset) return {};
    return TextAt(uint32_t(offset), uint32_t(offset + kItemNameBytes));
}

std::span<const uint8_t> ItemTableText(uint32_t number) {
    const uint64_t slot = kItemDataTextOffset + uint64_t(number) * 2;
    if (g_ItemData == nullptr || slot + 2 > kItemDataRecordsOffset) return {};
    // The table holds low byte first, 16-bit offsets counted from the table's start; TextAt
    // refuses one that leads past the text area.
    const uint32_t relative = uint32_t(g_ItemData[slot]) | uint32_t(g_ItemData[slot + 1]) << 8;
    return TextAt(kItemDataTextOffset + relative, kItemDataRecordsOffset);
}

int32_t ItemActionOf(uint32_t item) {
    if (item >= uint32_t(kItemActionEntries)) {
        Core::LogFormat(Core::LogLevel::Warn, "inventory", "item {} has no entry in the item action table", item);
        return 0;
    }
    return g_ItemActionTable[item];
}

uint32_t ComposeMiscItemText(const ItemStackEntry& stack, std::span<const uint8_t>& name,
                             std::span<const uint8_t>& description) {
    name = ItemNameText(stack.definition);
    description = {};
    // The count goes into bits 19 to 25, and the 7-bit mask holds a full stack of 100.
    return uint32_t(stack.count & 127) << 19;
}

std::span<const uint8_t> ComposeWeaponEntryText(const WeaponEntry& weapon) {
    const auto& name = weapon.nameGlyphs;
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] == kEnd) return {name.data(), i + 1};
    return {};
}

std::span<const uint8_t> ComposeShieldEntryText(const ShieldEntry& shield) { return ItemNameText(shield.base.definition); }
std::span<const uint8_t> ComposeArmorEntryText(const ArmorEntry& armor) { return ItemNameText(armor.definition); }

void ResetItemTextsState() { g_ItemActionTable.fill(0); }

}  // namespace OV::Game
