/*
 * Keeps the stored equipment and items of two blocks, the bag and the container, and moves entries
 * between them by way of a selection. SetStorageSides decides which block is browsed and which
 * receives; the room checks, the sorting and the move all read that choice from g_StorageView.
 * CheckStorageMove tells whether an entry can join the selection, the reference list records what
 * is selected, and MoveSelectionToDestination copies each entry over with TransferStorageEntry
 * before removing it. Links between entries and the words of the order lists count from 1 with 0
 * for none, while the index arguments count from 0. Categories run from 0 to 6: weapons, blades,
 * grips, shields, armor, gems and items.
 */
#include "game/menu/StorageBlocks.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/combat/EquipParts.h"
#include "game/sound/SfxVoiceGroups.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace OV::Game {

// Holds pointers into a buffer owned by the caller, so that buffer must stay alive until the view
// is set again or reset.
StorageView g_StorageView{};

namespace {

constexpr int32_t kMaxStack = 100;
constexpr uint16_t kLastReference = 1791;  // category 6, entry 255

template <typename T>
void SetOwnIndex(T& e, int32_t index) {
    // Each entry carries its own position counted from 1. It has to be set again whenever an entry
    // is blanked or copied to another place.
    e.index = static_cast<decltype(e.index)>(index + 1);
}

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// Free entries of a category, lowest first, excluding those already taken by this move.
int32_t NextFree(int32_t category, const ContainerImage& items, const std::array<bool, 256>& taken) {
    // The taken flags are needed because places are picked before anything is written. Without
    // them, two gems of one weapon would both be given the same free entry.
    const int32_t capacity = StorageCapacity(category);
    for (int32_t i = 0; i < capacity; ++i)
        if (!taken[size_t(i)] && !IsStorageEntryPresent(category, i, items)) return i;
    return -1;
}

// Weapons and shields use three gem slots at most, so a larger stored capacity must not widen the
// loops over them.
int32_t GemSlotCount(uint32_t capacity) { return int32_t(std::min<uint32_t>(capacity, 3)); }

}  // namespace

// Side 1 browses the container and sends to the bag; any other value does the reverse.
void SetStorageSides(StorageBuffer& buffer, int32_t side) {
    g_StorageView.buffer = &buffer;
    const bool fromContainer = side == 1;
    g_StorageView.browsed = fromContainer ? &buffer.containerBlock : &buffer.bagBlock;
    g_StorageView.destination = fromContainer ? &buffer.bagBlock : &buffer.containerBlock;
    g_StorageView.destinationIsBag = fromContainer;
}

// The container's capacities also bound searches in the bag and the selection, since all share the
// same image type. The bag's own limits apply only through DestinationCapacity. Returning 0 for an
// unknown category makes loops over it do nothing.
int32_t StorageCapacity(int32_t category) {
    return category >= 0 && category < kStorageCategories ? kContainerCapacities[size_t(category)] : 0;
}

int32_t DestinationCapacity(int32_t category) {
    if (category < 0 || category >= kStorageCategories) return 0;
    return g_StorageView.destinationIsBag ? kBagCapacities[size_t(category)] : kContainerCapacities[size_t(category)];
}

// The span is a live view of the block, so writing through it changes the stored order. An unknown
// category gives an empty span.
std::span<uint16_t> GetOrderList(int32_t category, StorageBlock& block) {
    StorageOrderLists& o = block.order;
    switch (category) {
    case 0: return o.weapons;
    case 1: return o.blades;
    case 2: return o.grips;
    case 3: return o.shields;
    case 4: return o.armor;
    case 5: return o.gems;
    case 6: return o.items;
    default: return {};
    }
}

bool IsStorageEntryPresent(int32_t category, int32_t index, const ContainerImage& items) {
    // This test also turns away unknown categories, whose capacity is 0, so the default case below
    // is reached only for category 6.
    if (index < 0 || index >= StorageCapacity(category)) return false;
    const size_t i = size_t(index);
    switch (category) {
    // A weapon has no definition number of its own; it exists as long as it names a blade.
    case 0: return items.weapons[i].bladeSlot != 0;
    case 1: return items.blades[i].definition != 0;
    case 2: return items.grips[i].definition != 0;
    case 3: return items.shields[i].base.definition != 0;
    case 4: return items.armor[i].definition != 0;
    case 5: return items.gems[i].definition != 0;
    default: return items.misc[i].definition != 0;
    }
}

// For a weapon the result is the number of its blade entry, and for the others the definition
// number. 0 means the entry is absent.
uint32_t GetStorageEntryId(int32_t category, int32_t index, const ContainerImage& items) {
    if (!IsStorageEntryPresent(category, index, items)) return 0;
    const size_t i = size_t(index);
    switch (category) {
    case 0: return items.weapons[i].bladeSlot;
    case 1: return items.blades[i].definition;
    case 2: return items.grips[i].definition;
    case 3: return items.shields[i].base.definition;
    case 4: return items.armor[i].definition;
    case 5: return items.gems[i].definition;
    default: return items.misc[i].definition;
    }
}

int32_t CountStorageEntries(int32_t category, const ContainerImage& items) {
    int32_t n = 0;
    for (int32_t i = 0; i < StorageCapacity(category); ++i) n += IsStorageEntryPresent(category, i, items) ? 1 : 0;
    return n;
}

int32_t FindFreeStorageEntry(int32_t category, const ContainerImage& items) {
    for (int32_t i = 0; i < StorageCapacity(category); ++i)
        if (!IsStorageEntryPresent(category, i, items)) return i;
    return -1;
}

// The entry is given counting from 1, but the position found counts from 0, so -1 rather than 0
// means not listed.
int32_t FindInOrderList(int32_t category, int32_t entry, StorageBlock& block) {
    const std::span<uint16_t> list = GetOrderList(category, block);
    for (size_t k = 0; k < list.size(); ++k)
        if (list[k] == entry) return int32_t(k);
    return -1;
}

// Fills the first hole, which need not be at the end. It does not look for duplicates, so callers
// have to check with FindInOrderList first.
bool AppendToOrderList(int32_t category, int32_t entry, StorageBlock& block) {
    const std::span<uint16_t> list = GetOrderList(category, block);
    if (entry < 1 || entry > int32_t(list.size())) return false;
    for (uint16_t& w : list)
        if (w == 0) {
            w = uint16_t(entry);
            return true;
        }
    return false;
}

// Keeps the player's order for entries that still exist and adds unlisted ones behind them. With
// entries 1, 3 and 5 present, the list 3, 0, 3, 5 becomes 3, 5, 1: the hole and the second 3 go,
// and 1 is appended.
void RebuildOrderList(int32_t category, StorageBlock& block) {
    const std::span<uint16_t> list = GetOrderList(category, block);
    size_t used = 0;
    for (size_t k = 0; k < list.size(); ++k) {
        const uint16_t e = list[k];
        if (e == 0 || !IsStorageEntryPresent(category, e - 1, block.items)) continue;
        if (std::find(list.begin(), list.begin() + std::ptrdiff_t(used), e) != list.begin() + std::ptrdiff_t(used)) continue;
        // used never runs ahead of k, so compacting in place does not overwrite a word that is
        // still to be read.
        list[used++] = e;
    }
    // The tail must be zeroed before the next loop, because AppendToOrderList looks for a zero
    // word to fill.
    std::fill(list.begin() + std::ptrdiff_t(used), list.end(), uint16_t{0});
    for (int32_t i = 0; i < int32_t(list.size()); ++i)
        if (IsStorageEntryPresent(category, i, block.items) && FindInOrderList(category, i + 1, block) < 0)
            AppendToOrderList(category, i + 1, block);
}

// Returns the weapon's number counted from 1, or 0 when the part is loose. A gem's byte uses bit 7
// to tell shields from weapons: 0x03 is weapon 3, while 0x83 is shield 3 and gives 0 here.
int32_t GetMountingWeapon(int32_t category, int32_t index, const ContainerImage& items) {
    if (!IsStorageEntryPresent(category, index, items)) return 0;
    const size_t i = size_t(index);
    switch (category) {
    case 1: return items.blades[i].assembledWeaponSlot;
    case 2: return items.grips[i].assembledWeaponSlot & 0xFF;
    case 5: {
        const uint32_t set = items.gems[i].equippedItemSlot & 0xFF;
        return (set & 0x80) == 0 ? int32_t(set) : 0;
    }
    default: return 0;
    }
}

// The counterpart for gems with bit 7 set: 0x83 gives 3, and 0x03 gives 0.
int32_t GetMountingShield(int32_t index, const ContainerImage& items) {
    if (!IsStorageEntryPresent(5, index, items)) return 0;
    const uint32_t set = items.gems[size_t(index)].equippedItemSlot & 0xFF;
    return (set & 0x80) != 0 ? int32_t(set & 0x7F) : 0;
}

int32_t CountWeaponGems(int32_t index, const ContainerImage& items) {
    if (!IsStorageEntryPresent(0, index, items)) return 0;
    const WeaponEntry& w = items.weapons[size_t(index)];
    // The number of gem slots comes from the grip, so a weapon without a valid grip counts no gems
    // whatever its gem bytes hold.
    const int32_t slots = InRange(w.gripSlot, 1, 64) ? GemSlotCount(items.grips[w.gripSlot - 1u].gemCapacity) : 0;
    int32_t n = 0;
    for (int32_t g = 0; g < slots; ++g) n += w.gemSlots[size_t(g)] != 0 ? 1 : 0;
    return n;
}

int32_t CountShieldGems(int32_t index, const ContainerImage& items) {
    if (!IsStorageEntryPresent(3, index, items)) return 0;
    const ShieldEntry& s = items.shields[size_t(index)];
    int32_t n = 0;
    // Bit 7 of a shield's gem byte is not part of the gem number and is masked off before the
    // test.
    for (int32_t g = 0; g < GemSlotCount(s.base.gemCapacity); ++g) n += (s.gemSlots[size_t(g)] & 0x7F) != 0 ? 1 : 0;
    return n;
}

// Removing a weapon or shield also removes the parts and gems it names. Removing a part alone
// leaves the weapon or shield that names it unchanged, and order lists are not touched here, so a
// caller that keeps one has to rebuild it. A blanked entry keeps its own number.
void RemoveStorageEntry(int32_t category, int32_t index, ContainerImage& items) {
    if (index < 0 || index >= StorageCapacity(category)) return;
    const size_t i = size_t(index);
    switch (category) {
    case 0: {
        const WeaponEntry w = items.weapons[i];
        if (InRange(w.bladeSlot, 1, 64)) RemoveStorageEntry(1, w.bladeSlot - 1, items);
        if (InRange(w.gripSlot, 1, 64)) RemoveStorageEntry(2, w.gripSlot - 1, items);
        // Part numbers outside their lists are skipped, so a bad byte cannot remove an unrelated
        // entry.
        for (uint8_t g : std::span(w.gemSlots).first(3))
            if (InRange(g, 1, 192)) RemoveStorageEntry(5, g - 1, items);
        items.weapons[i] = {};
        SetOwnIndex(items.weapons[i], index);
        break;
    }
    case 1: items.blades[i] = {}, SetOwnIndex(items.blades[i], index); break;
    case 2: items.grips[i] = {}, SetOwnIndex(items.grips[i], index); break;
    case 3: {
        const ShieldEntry s = items.shields[i];
        for (uint8_t g : std::span(s.gemSlots).first(3))
            if (InRange(g & 0x7F, 1, 192)) RemoveStorageEntry(5, (g & 0x7F) - 1, items);
        items.shields[i] = {};
        SetOwnIndex(items.shields[i], index);
        break;
    }
    case 4: items.armor[i] = {}, SetOwnIndex(items.armor[i], index); break;
    case 5: items.gems[i] = {}, SetOwnIndex(items.gems[i], index); break;
    default: items.misc[i] = {}, SetOwnIndex(items.misc[i], index); break;
    }
}

// Copies one entry into dst and returns its new number counted from 1, or 0 when it is absent or
// does not fit. The source is left as it was, so the caller removes it after success. Only the low
// four bits of the request are read. Free places are sought by the container's capacities, so the
// bag's limits must have been checked beforehand.
int32_t TransferStorageEntry(uint32_t request, ContainerImage& dst, int32_t index, ContainerImage& src) {
    const int32_t category = int32_t(request & 15);
    if (!IsStorageEntryPresent(category, index, src)) return 0;
    const size_t i = size_t(index);
    std::array<bool, 256> none{};
    if (category == 0) {
        const WeaponEntry w = src.weapons[i];
        if (!InRange(w.bladeSlot, 1, 64) || (w.gripSlot != 0 && !InRange(w.gripSlot, 1, 64))) return 0;
        const int32_t nw = FindFreeStorageEntry(0, dst), nb = FindFreeStorageEntry(1, dst);
        // Without a grip this stays 0 rather than -1, so that the room test below does not take a
        // missing grip for a full list.
        const int32_t ng = w.gripSlot != 0 ? FindFreeStorageEntry(2, dst) : 0;
        std::array<int32_t, 3> gems{-1, -1, -1};
        std::array<bool, 256> taken{};
        // All places are found before the first write. If one part does not fit, the method
        // returns with dst unchanged instead of leaving half a weapon there.
        bool room = nw >= 0 && nb >= 0 && ng >= 0;
        for (size_t g = 0; g < 3 && room; ++g) {
            if (!InRange(w.gemSlots[g], 1, 192)) continue;
            gems[g] = NextFree(5, dst, taken);
            room = gems[g] >= 0;
            if (room) taken[size_t(gems[g])] = true;
        }
        if (!room) return 0;
        BladeEntry blade = src.blades[w.bladeSlot - 1u];
        // The links have to be rewritten on both sides, since the numbers belong to the source. If
        // the weapon lands at index 4, its blade, grip and gems all name weapon 5, and the weapon
        // gets the new numbers of its parts.
        blade.assembledWeaponSlot = uint8_t(nw + 1);
        SetOwnIndex(blade, nb);
        dst.blades[size_t(nb)] = blade;
        WeaponEntry moved = w;
        SetOwnIndex(moved, nw);
        moved.bladeSlot = uint8_t(nb + 1);
        if (w.gripSlot != 0) {
            GripEntry grip = src.grips[w.gripSlot - 1u];
            grip.assembledWeaponSlot = uint16_t(nw + 1);
            SetOwnIndex(grip, ng);
            dst.grips[size_t(ng)] = grip;
            moved.gripSlot = uint8_t(ng + 1);
        }
        for (size_t g = 0; g < 3; ++g) {
            // Covers both empty gem slots and gem numbers outside 1 to 192, neither of which was
            // given a place.
            if (gems[g] < 0) {
                moved.gemSlots[g] = 0;
                continue;
            }
            GemEntry gem = src.gems[w.gemSlots[g] - 1u];
            gem.equippedItemSlot = uint16_t(nw + 1);
            SetOwnIndex(gem, gems[g]);
            dst.gems[size_t(gems[g])] = gem;
            moved.gemSlots[g] = uint8_t(gems[g] + 1);
        }
        dst.weapons[size_t(nw)] = moved;
        return nw + 1;
    }
    if (category == 3) {
        const ShieldEntry s = src.shields[i];
        const int32_t ns = FindFreeStorageEntry(3, dst);
        std::array<int32_t, 3> gems{-1, -1, -1};
        std::array<bool, 256> taken{};
        bool room = ns >= 0;
        for (size_t g = 0; g < 3 && room; ++g) {
            if (!InRange(s.gemSlots[g] & 0x7F, 1, 192)) continue;
            gems[g] = NextFree(5, dst, taken);
            // Index 126 is the last that fits, since its number 127 fills all seven bits.
            room = gems[g] >= 0 && gems[g] < 127;  // a shield's gem byte holds 7 bits
            if (room) taken[size_t(gems[g])] = true;
        }
        if (!room) return 0;
        ShieldEntry moved = s;
        SetOwnIndex(moved, ns);
        for (size_t g = 0; g < 3; ++g) {
            if (gems[g] < 0) {
                moved.gemSlots[g] = 0;
                continue;
            }
            GemEntry gem = src.gems[(s.gemSlots[g] & 0x7Fu) - 1u];
            // Bit 7 marks the holder as a shield: shield index 2 is stored as 0x83.
            gem.equippedItemSlot = uint16_t(0x80 | (ns + 1));
            SetOwnIndex(gem, gems[g]);
            dst.gems[size_t(gems[g])] = gem;
            moved.gemSlots[g] = uint8_t(gems[g] + 1);
        }
        dst.shields[size_t(ns)] = moved;
        return ns + 1;
    }
    if (category == 6) {
        // Onto the stacks of the same item first, the rest into the first free stack.
        const ItemStackEntry s = src.misc[i];
        // Example: 70 pieces meet stacks of 60 and 90 of the same item, so room is 40 + 10 = 50.
        // The stacks are filled to 100 and the remaining 20 start a new stack.
        int32_t left = std::min<int32_t>(s.count, kMaxStack), last = -1, room = 0;
        for (const ItemStackEntry& d : dst.misc)
            if (d.definition == s.definition) room += std::max(0, kMaxStack - int32_t(d.count));
        const int32_t free = FindFreeStorageEntry(6, dst);
        // Refused before any stack is changed. It also guarantees that free is a valid index
        // whenever pieces are left over after the loop.
        if (left > room && free < 0) return 0;
        for (size_t k = 0; k < dst.misc.size() && left > 0; ++k) {
            ItemStackEntry& d = dst.misc[k];
            if (d.definition != s.definition || d.count >= kMaxStack) continue;
            const int32_t add = std::min(left, kMaxStack - int32_t(d.count));
            d.count = uint8_t(d.count + add);
            left -= add;
            last = int32_t(k);
        }
        if (left > 0) {
            dst.misc[size_t(free)] = {s.definition, uint8_t(left), uint8_t(free + 1)};
            last = free;
        }
        // Gives the stack that took the last pieces, which may not be the only one changed.
        return last + 1;
    }
    const int32_t n = FindFreeStorageEntry(category, dst);
    if (n < 0) return 0;
    const size_t k = size_t(n);
    switch (category) {
    // A part moved on its own arrives loose. Its old link would name a weapon of the source image,
    // so blades, grips and gems have it cleared.
    case 1: dst.blades[k] = src.blades[i], dst.blades[k].assembledWeaponSlot = 0, SetOwnIndex(dst.blades[k], n); break;
    case 2: dst.grips[k] = src.grips[i], dst.grips[k].assembledWeaponSlot = 0, SetOwnIndex(dst.grips[k], n); break;
    case 4: dst.armor[k] = src.armor[i], SetOwnIndex(dst.armor[k], n); break;
    default: dst.gems[k] = src.gems[i], dst.gems[k].equippedItemSlot = 0, SetOwnIndex(dst.gems[k], n); break;
    }
    (void)none;
    return n + 1;
}

// The caller must pass two stacks of the same item, as the definitions are not compared. 60 and 30
// become 90 and an empty second stack, returning true; 80 and 50 become 100 and 30, returning
// false.
bool CombineItemStacks(ItemStackEntry& first, ItemStackEntry& second) {
    const int32_t sum = std::min<int32_t>(first.count, kMaxStack) + std::min<int32_t>(second.count, kMaxStack);
    if (sum <= kMaxStack) {
        first.count = uint8_t(sum);
        // The second stack's own number is saved across the blanking, because it describes the
        // position and not the item.
        const uint8_t own = second.index;
        second = {};
        second.index = own;
        return true;
    }
    first.count = uint8_t(kMaxStack);
    second.count = uint8_t(sum - kMaxStack);
    return false;
}

// Works out how the destination's items would look after the move, without changing destination or
// selection. Only the misc list of scratch is overwritten. Pieces that find neither a matching
// stack with room nor a blank one are left out of the result.
void MergeSelectedItemStacks(const ContainerImage& destination, const ContainerImage& selection, ContainerImage& scratch) {
    scratch.misc = destination.misc;
    for (const ItemStackEntry& s : selection.misc) {
        if (s.definition == 0) continue;
        int32_t left = std::min<int32_t>(s.count, kMaxStack);
        for (ItemStackEntry& d : scratch.misc) {
            if (left == 0) break;
            if (d.definition != s.definition || d.count >= kMaxStack) continue;
            const int32_t add = std::min(left, kMaxStack - int32_t(d.count));
            d.count = uint8_t(d.count + add);
            left -= add;
        }
        if (left == 0) continue;
        for (size_t k = 0; k < scratch.misc.size(); ++k)
            if (scratch.misc[k].definition == 0) {
                scratch.misc[k] = {s.definition, uint8_t(left), uint8_t(k + 1)};
                break;
            }
    }
}

int32_t CountSelectedItemStacks(uint16_t id, const ContainerImage& selection) {
    int32_t n = 0;
    // Blank stacks have definition 0, so an id of 0 must count nothing instead of counting all
    // blanks.
    for (const ItemStackEntry& s : selection.misc) n += s.definition == id && id != 0 ? 1 : 0;
    return n;
}

// Drops entries whose numbers would lead other methods outside their lists, and returns how many
// entries and order words were dropped. Each drop is logged under the given name.
int32_t ValidateStorageBlock(StorageBlock& block, std::string_view name) {
    ContainerImage& items = block.items;
    int32_t dropped = 0;
    const auto drop = [&](int32_t category, int32_t index, const char* why) {
        Core::LogFormat(Core::LogLevel::Warn, "save", "{}: {} entry {} of category {} dropped", name, why, index + 1,
                        category);
        RemoveStorageEntry(category, index, items);
        ++dropped;
    };
    // Weapons come first, so that a later drop works on weapons whose part numbers are known to be
    // in range.
    for (int32_t i = 0; i < 32; ++i) {
        const WeaponEntry& w = items.weapons[size_t(i)];
        if (w.bladeSlot == 0) continue;
        bool ok = InRange(w.bladeSlot, 1, 64) && (w.gripSlot == 0 || InRange(w.gripSlot, 1, 64));
        for (size_t g = 0; g < 3; ++g) ok = ok && (w.gemSlots[g] == 0 || InRange(w.gemSlots[g], 1, 192));
        if (!ok) {
            // Only the weapon goes: its part numbers cannot be trusted to name its parts.
            items.weapons[size_t(i)] = {};
            SetOwnIndex(items.weapons[size_t(i)], i);
            Core::LogFormat(Core::LogLevel::Warn, "save", "{}: weapon entry {} names a part outside its list; dropped",
                            name, i + 1);
            ++dropped;
        }
    }
    for (int32_t i = 0; i < 32; ++i) {
        const ShieldEntry& s = items.shields[size_t(i)];
        if (s.base.definition != 0 && s.base.gemCapacity > 3) drop(3, i, "gem slot count beyond 3 in");
    }
    for (int32_t i = 0; i < 64; ++i) {
        if (items.blades[size_t(i)].definition != 0 && items.blades[size_t(i)].assembledWeaponSlot > 32)
            drop(1, i, "mounted-in weapon beyond 32 in");
        const GripEntry& g = items.grips[size_t(i)];
        if (g.definition != 0 && (g.assembledWeaponSlot > 32 || g.gemCapacity > 3)) drop(2, i, "mounting or gem slots out of range in");
    }
    for (int32_t i = 0; i < 192; ++i) {
        const GemEntry& g = items.gems[size_t(i)];
        if (g.definition == 0) continue;
        // The low seven bits name the holder and bit 7 its kind, so 0xA0, shield 32, passes while
        // 0xA1, shield 33, is dropped.
        const uint32_t set = g.equippedItemSlot;
        if (set > 0xFF || (set & 0x7F) > 32) drop(5, i, "set-in item beyond 32 in");
    }
    for (int32_t i = 0; i < 256; ++i)
        if (items.misc[size_t(i)].definition != 0 && items.misc[size_t(i)].count > kMaxStack)
            drop(6, i, "stack count beyond 100 in");
    for (int32_t c = 0; c < kStorageCategories; ++c)
        for (uint16_t& e : GetOrderList(c, block))
            if (e > StorageCapacity(c)) {
                Core::LogFormat(Core::LogLevel::Warn, "save", "{}: order entry {} of category {} beyond {}; dropped", name,
                                e, c, StorageCapacity(c));
                // This leaves a hole in the list; RebuildOrderList closes it and lists entries
                // that have no word.
                e = 0;
                ++dropped;
            }
    return dropped;
}

PanelContainers StoragePanelContainers(ContainerImage& items) {
    return {items.weapons, items.blades, items.grips, items.shields, items.armor, items.gems};
}

bool BuildWeaponDisplayRecord(EquippedWeapon& record, const WeaponEntry& entry, ContainerImage& items) {
    return BuildPanelWeapon(record, entry, StoragePanelContainers(items));
}

bool BuildArmorDisplayRecord(EquippedShield& record, const ShieldEntry& entry, ContainerImage& items) {
    // The display record is assembled in a work record from the top of the heap.
    void* work = GameHeapAllocTop(196);
    // On a full heap the record is blanked, so that a caller ignoring the result does not read old
    // values.
    if (work == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "no room in the game heap for a shield display record");
        record = {};
        return false;
    }
    const bool ok = BuildPanelShield(record, entry, StoragePanelContainers(items));
    GameHeapFreeTop(work);
    return ok;
}

// --- The selection -----------------------------------------------------------------

int32_t CheckDestinationRoom(int32_t category, int32_t count) {
    // Returns 1 when there is no room or no view is set, and 0 when count more entries fit.
    // Entries already selected are counted as if they had arrived: with a capacity of 8, 6 present
    // and 1 selected, one more fits but two do not. Item stacks count one each, even if they could
    // be merged.
    StorageView& v = g_StorageView;
    if (v.buffer == nullptr || v.destination == nullptr) return 1;
    const int32_t present = CountStorageEntries(category, v.destination->items) +
                            CountStorageEntries(category, v.buffer->selection);
    return DestinationCapacity(category) < count + present ? 1 : 0;
}

// Returns 0 when the entry may be selected, 1 when the reference list would overflow or no view is
// set, and 2 when the destination lacks room.
int32_t CheckStorageMove(int32_t category, int32_t entry) {
    StorageView& v = g_StorageView;
    if (v.buffer == nullptr || v.browsed == nullptr) return 1;
    const auto& refs = v.buffer->references;
    // The first zero word marks the end, which is right only while the list has no holes;
    // RebuildSelectionReferences keeps it so.
    const int32_t used = int32_t(std::find(refs.begin(), refs.end(), uint16_t{0}) - refs.begin());
    const ContainerImage& items = v.browsed->items;
    int32_t gems = 0;
    if (category == 0) {
        gems = CountWeaponGems(entry, items);
        // A weapon takes one word each for itself, its blade and its grip, plus one per gem, and
        // 64 words are the limit. With 60 used, one gem makes 63 and passes, while two gems make
        // 64 and are refused. The grip is counted even if the weapon has none.
        if (used + gems + 2 > 63) return 1;
    } else if (category == 3) {
        gems = CountShieldGems(entry, items);
        if (used + gems > 63) return 1;
    } else if (used > 63) {
        return 1;
    }
    // This must come before noRoom is used: it also answers 1 for a missing destination, which the
    // lambda reads without a check.
    if (CheckDestinationRoom(category, 1) != 0) return 2;
    const ContainerImage& selection = v.buffer->selection;
    const auto noRoom = [&](int32_t c) {
        return DestinationCapacity(c) < CountStorageEntries(c, v.destination->items) + CountStorageEntries(c, selection) + 1;
    };
    // The parts need places in their own categories too, so a weapon can be refused even when the
    // weapon list has room.
    if (category == 0 && (noRoom(1) || noRoom(2) || CheckDestinationRoom(5, gems) != 0)) return 2;
    if (category == 3 && CheckDestinationRoom(5, gems) != 0) return 2;
    return 0;
}

// Returns the position counted from 1, or 0 when not selected. The category is in the high byte
// and the entry number, counted from 1, in the low byte: gem index 9 is 5 * 256 + 10 = 1290.
int32_t FindSelectionReference(int32_t category, int32_t entry) {
    if (g_StorageView.buffer == nullptr) return 0;
    const uint16_t word = uint16_t(category * 256 + entry + 1);
    const auto& refs = g_StorageView.buffer->references;
    for (size_t k = 0; k < refs.size(); ++k)
        if (refs[k] == word) return int32_t(k + 1);
    return 0;
}

// Takes the first empty word without looking for duplicates. When the list is full nothing is
// stored and the caller is not told.
void AddSelectionReference(int32_t category, int32_t entry) {
    if (g_StorageView.buffer == nullptr) return;
    for (uint16_t& w : g_StorageView.buffer->references)
        if (w == 0) {
            w = uint16_t(category * 256 + entry + 1);
            return;
        }
}

// Brings the references in line with the selection after entries were added or removed: stale
// words are cleared, the rest are closed up in their old order, and unlisted entries follow by
// category and index.
void RebuildSelectionReferences() {
    if (g_StorageView.buffer == nullptr) return;
    StorageBuffer& b = *g_StorageView.buffer;
    auto& refs = b.references;
    for (uint16_t& w : refs) {
        if (w == 0) continue;
        const int32_t category = w >> 8, entry = (w & 0xFF) - 1;
        if (w > kLastReference || entry < 0 || !IsStorageEntryPresent(category, entry, b.selection)) w = 0;
    }
    // The partition has to be stable, since the order of the references is the order in which
    // entries are moved.
    const auto end = std::stable_partition(refs.begin(), refs.end(), [](uint16_t w) { return w != 0; });
    std::fill(end, refs.end(), uint16_t{0});
    for (int32_t c = 0; c < kStorageCategories; ++c)
        for (int32_t e = 0; e < std::min(StorageCapacity(c), 255); ++e)
            if (IsStorageEntryPresent(c, e, b.selection) && FindSelectionReference(c, e) == 0) AddSelectionReference(c, e);
}

// Returns false if no view is set or an entry was refused. In the second case, entries moved
// earlier stay in the destination and the rest stay selected.
bool MoveSelectionToDestination() {
    StorageView& v = g_StorageView;
    if (v.buffer == nullptr || v.destination == nullptr) return false;
    StorageBuffer& b = *v.buffer;
    bool moved = true;
    // The first reference is always the next to move: removing an entry also removes its parts,
    // and the rebuild then closes up the list. So a weapon's blade, grip and gems are not moved a
    // second time after the weapon took them along.
    while (b.references[0] != 0) {
        const int32_t category = b.references[0] >> 8, entry = (b.references[0] & 0xFF) - 1;
        if (TransferStorageEntry(uint32_t(category) | 16, v.destination->items, entry, b.selection) == 0) {
            // Removed only once moved: a refused entry stays selected with the rest.
            Core::LogFormat(Core::LogLevel::Warn, "menu", "no room for selected entry {} of category {}; move stopped",
                            entry + 1, category);
            Audio::PlaySystemSfx7();
            moved = false;
            break;
        }
        RemoveStorageEntry(category, entry, b.selection);
        RebuildSelectionReferences();
    }
    // Runs after a stopped move as well, since the entries that did arrive must be listed. The
    // browsed block's lists are not rebuilt here.
    for (int32_t c = 0; c < kStorageCategories; ++c) RebuildOrderList(c, *v.destination);
    return moved;
}

// --- Sorting -----------------------------------------------------------------------

namespace {

// The sort puts the largest key first, so negating a value puts the smallest first.
int64_t Ascending(int64_t v) { return -v; }

int64_t SharedKey(int32_t key, int32_t classAt, const std::array<int16_t, 6>& classes,
                  const std::array<int16_t, 7>& affinities, const std::array<int64_t, 3>& types, int64_t dp, int64_t dpMax,
                  int64_t pp, int64_t ppMax, int64_t str, int64_t intl, int64_t agi) {
    (void)classAt;
    switch (key) {
    case 4: return dp;
    case 5: return dpMax;
    case 6: return pp;
    case 7: return ppMax;
    case 8: return str;
    case 9: return intl;
    case 10: return agi;
    default: break;
    }
    // For example, 27 becomes 11, the first class value, and 40 becomes 24, the first damage type
    // value. A key that fits no range gives 0 for every entry, which leaves their order unchanged.
    const int32_t k = key >= 27 ? key - 16 : key;  // 27..42 name the same values as 11..26
    if (k >= 11 && k <= 16) return classes[size_t(k - 11)];
    if (k >= 17 && k <= 23) return affinities[size_t(k - 17)];
    if (k >= 24 && k <= 26) return types[size_t(k - 24)];
    return 0;
}

template <size_t N>
std::array<int16_t, N> Widen(const std::array<int8_t, N>& v) {
    std::array<int16_t, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = v[i];
    return out;
}

// The stable descending sort by key of one order list.
template <typename KeyOf>
void SortOrderList(std::span<uint16_t> list, KeyOf keyOf) {
    // Each pass finds the largest key left and takes all entries that have it, in list order. If
    // entries 5, 2 and 7 have the keys 2, 9 and 2, the result is 2, 5, 7. Zero words are skipped,
    // so holes end up at the tail. keyOf is called repeatedly for the same entry and must give the
    // same answer each time.
    std::array<uint16_t, 256> output{};
    std::array<uint16_t, 256> left{};
    std::copy(list.begin(), list.end(), left.begin());
    size_t out = 0;
    for (;;) {
        bool any = false;
        int64_t largest = std::numeric_limits<int64_t>::min();
        for (size_t k = 0; k < list.size(); ++k)
            if (left[k] != 0) {
                const int64_t key = keyOf(left[k]);
                // The any flag makes the first key count whatever its value, so even the lowest
                // possible number can be the largest of a pass.
                if (!any || key > largest) largest = key;
                any = true;
            }
        if (!any) break;  // ends when no entry is left, whatever the keys
        for (size_t k = 0; k < list.size(); ++k)
            if (left[k] != 0 && keyOf(left[k]) == largest) {
                output[out++] = left[k];
                left[k] = 0;
            }
    }
    std::copy_n(output.begin(), list.size(), list.begin());
}

StorageBlock* Browsed() { return g_StorageView.browsed; }

}  // namespace

// Keys 0 to 3 describe the blade alone, and the rest use the totals of the assembled weapon.
// Category, material and damage type sort smallest first, while range sorts largest first.
int64_t GetWeaponSortKey(int32_t key, const EquippedWeapon& w, const BladeEntry& blade) {
    switch (key) {
    case 0: return Ascending(blade.category);
    case 1: return Ascending(blade.material & 0xFF);
    case 2: return blade.range;
    case 3: return Ascending(blade.flags & 3);
    default: break;
    }
    const std::array<int64_t, 3> types{w.grip.damageTypeValues[1], w.grip.damageTypeValues[2], w.grip.damageTypeValues[3]};
    return SharedKey(key, 0, w.classTotals[0], w.affinityTotals[0], types, w.dp, w.maximumDp, w.pp, w.maximumPp,
                     w.strength.current, w.intelligence.current, w.agility.current);
}

// Only the material is read from the stored entry. Keys 0, 2 and 3 have no value here and end as 0
// in SharedKey, so they leave the order unchanged.
int64_t GetArmorSortKey(int32_t key, const EquippedShield& s, const ShieldEntry& entry) {
    if (key == 1) return Ascending(entry.base.material & 0xFF);
    // The casts read the values as unsigned bytes, so a stored 0xFF sorts as 255 instead of below
    // zero.
    const std::array<int64_t, 3> types{uint8_t(s.damageTypeValues[1]), uint8_t(s.damageTypeValues[2]),
                                       uint8_t(s.damageTypeValues[3])};
    return SharedKey(key, 0, s.classTotals[0], s.affinityTotals[0], types, s.dp, s.maximumDp, s.pp, s.maximumPp,
                     s.strength.current, s.intelligence.current, s.agility.current);
}

// Serves all loose parts, not just gems: 1 blades, 2 grips, 4 armor and 5 gems. SortPartList
// admits only these, which is why the default case can stand for gems. Grips and gems leave the
// material at 0, so key 1 does not reorder them.
int64_t GetGemSortKey(int32_t category, int32_t key, const ContainerImage& items, int32_t index) {
    if (!IsStorageEntryPresent(category, index, items)) return std::numeric_limits<int32_t>::min();
    const size_t i = size_t(index);
    EquipPart p{};
    int64_t byte3 = 0, material = 0;
    switch (category) {
    case 1: p = ExpandBladeEntry(items.blades[i]), byte3 = items.blades[i].category, material = items.blades[i].material & 0xFF; break;
    case 2: p = ExpandGripEntry(items.grips[i]), byte3 = items.grips[i].category; break;
    case 4: p = ExpandArmorEntry(items.armor[i]), byte3 = items.armor[i].category, material = items.armor[i].material & 0xFF; break;
    default: p = ExpandGemEntry(items.gems[i]), byte3 = items.gems[i].reserved03; break;
    }
    switch (key) {
    case 0: return Ascending(byte3);
    case 1: return Ascending(material);
    case 2: return p.range & 0xFF;
    case 3: return Ascending(p.damageType);
    default: break;
    }
    std::array<int16_t, 6> classes{};
    for (size_t k = 0; k < 6; ++k) classes[k] = p.classValues[k];
    const std::array<int64_t, 3> types{p.damageTypeValues[1], p.damageTypeValues[2], p.damageTypeValues[3]};
    return SharedKey(key, 0, classes, Widen(p.affinities), types, p.dp, p.maximumDp, p.pp, p.maximumPp, p.strength,
                     p.intelligence, p.agility);
}

int64_t GetMiscItemSortKey(bool byCount, const ItemStackEntry& stack) {
    // By count the fullest stack comes first; otherwise the lowest definition number does.
    return byCount ? int64_t(stack.count) : -int64_t(stack.definition);
}

bool SortWeaponList(int32_t key) {
    StorageBlock* b = Browsed();
    if (b == nullptr) return false;
    ContainerImage& items = b->items;
    SortOrderList(b->order.weapons, [&](uint16_t e) -> int64_t {
        if (!IsStorageEntryPresent(0, e - 1, items)) return std::numeric_limits<int32_t>::min();
        const WeaponEntry& w = items.weapons[e - 1u];
        EquippedWeapon record{};  // rebuilt for every entry on every pass
        BuildWeaponDisplayRecord(record, w, items);
        // A blade number out of range gives a blank blade, so the weapon is still sorted without
        // reading past the list.
        const BladeEntry blade = InRange(w.bladeSlot, 1, 64) ? items.blades[w.bladeSlot - 1u] : BladeEntry{};
        return GetWeaponSortKey(key, record, blade);
    });
    return true;
}

bool SortShieldList(int32_t key) {
    StorageBlock* b = Browsed();
    if (b == nullptr) return false;
    ContainerImage& items = b->items;
    // The work record must fit before the sort starts; a full heap refuses the sort.
    void* probe = GameHeapAllocTop(196);
    if (probe == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "no room in the game heap to sort the shields; not sorted");
        return false;
    }
    GameHeapFreeTop(probe);
    bool ok = true;
    SortOrderList(b->order.shields, [&](uint16_t e) -> int64_t {
        if (!IsStorageEntryPresent(3, e - 1, items)) return std::numeric_limits<int32_t>::min();
        EquippedShield record{};
        // The build stands before the && so that it runs for each entry even after an earlier
        // failure. One failure makes the whole sort return false, although the list has been
        // reordered.
        ok = BuildArmorDisplayRecord(record, items.shields[e - 1u], items) && ok;
        return GetArmorSortKey(key, record, items.shields[e - 1u]);
    });
    return ok;
}

bool SortItemStackList(bool byCount) {
    StorageBlock* b = Browsed();
    if (b == nullptr) return false;
    ContainerImage& items = b->items;
    SortOrderList(b->order.items, [&](uint16_t e) -> int64_t {
        // Checked before the array access, because order words index the stacks directly. Zero
        // words do not get here, as SortOrderList skips them.
        if (e > 256) return std::numeric_limits<int32_t>::min();
        return GetMiscItemSortKey(byCount, items.misc[e - 1u]);
    });
    return true;
}

bool SortPartList(int32_t category, int32_t key) {
    StorageBlock* b = Browsed();
    // Weapons, shields and items are refused because they have sort methods of their own.
    if (b == nullptr || (category != 1 && category != 2 && category != 4 && category != 5)) return false;
    ContainerImage& items = b->items;
    SortOrderList(GetOrderList(category, *b), [&](uint16_t e) { return GetGemSortKey(category, key, items, e - 1); });
    return true;
}

// Leaves part as it was when the entry is absent or the category is not a loose part, so the
// caller should start from a known value.
void ExpandStoragePart(EquipPart& part, int32_t category, int32_t entry) {
    StorageBlock* b = Browsed();
    if (b == nullptr || !IsStorageEntryPresent(category, entry, b->items)) return;
    const size_t i = size_t(entry);
    switch (category) {
    case 1: part = ExpandBladeEntry(b->items.blades[i]); break;
    case 2: part = ExpandGripEntry(b->items.grips[i]); break;
    case 4: part = ExpandArmorEntry(b->items.armor[i]); break;
    case 5: part = ExpandGemEntry(b->items.gems[i]); break;
    default: break;
    }
}

// Lists the sort key for each row offered in a category. The arrays are static, so the returned
// span stays valid after the call. Keys from 27 to 42 give the same values as 11 to 26; shields,
// armor and gems use that second range for them.
std::span<const uint8_t> SortKeyRows(int32_t category) {
    static constexpr uint8_t kAll[24] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    static constexpr uint8_t kGrips[7] = {0, 8, 9, 10, 24, 25, 26};
    static constexpr uint8_t kShields[24] = {1, 4, 5, 6, 7, 8, 9, 10, 40, 41, 42, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39};
    static constexpr uint8_t kArmor[23] = {0, 1, 4, 5, 8, 9, 10, 40, 41, 42, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39};
    static constexpr uint8_t kGems[16] = {8, 9, 10, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39};
    static constexpr uint8_t kItems[2] = {0, 56};
    switch (category) {
    case 0:
    case 1: return kAll;
    case 2: return kGrips;
    case 3: return kShields;
    case 4: return kArmor;
    case 5: return kGems;
    case 6: return kItems;
    default: return {};
    }
}

// n is the number of rows and p the wanted row, counted from 1; eight rows are visible. The first
// value is the row within the window and the second the rows scrolled past, adding up to p - 1.
// With 20 rows, p = 10 gives 1 and 8, and p = 18 gives 5 and 12, where the window stops at the end
// of the list.
StorageListView GoToListPosition(int32_t n, int32_t p) {
    if (n < 9 || p < 9) return {std::max(p - 1, 0), 0};
    if (n - 8 < p - 1) return {p - n + 7, n - 8};
    return {1, p - 2};
}

// Drops only the pointers; the buffer they led to is left as it is. Until SetStorageSides is
// called again, the sorts return false and the room checks answer 1.
void ResetStorageBlocksState() { g_StorageView = {}; }

}  // namespace OV::Game
