/*
 * Keeps equipment, gems and item stacks in fixed arrays, one per kind, where records refer to each
 * other by 1-based slot numbers and 0 means none. A record counts as occupied when its key is
 * nonzero, and searching, counting and compaction rest on that test. A transfer enters at
 * HasContainerRoom, which checks the request, then either reports the slot that would be used or
 * copies the record together with its parts. Display order lives apart in g_InventoryOrder;
 * removing or consuming leaves it alone, and CompactInventoryContainer brings it back in line with
 * g_Inventory. Functions taking a block pointer fall back to g_Inventory on null.
 */
#include "game/combat/Inventory.h"

#include "core/Log.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

Inventory g_Inventory{};
// Per kind, a list of 1-based slot numbers in display order; 0 marks an unused position.
InventoryOrder g_InventoryOrder{};
uint8_t g_ContainerCapacityTable[8] = {8, 16, 16, 8, 16, 48, 64, 2};
// Exclusive upper bounds that sort an item id into a kind; InventoryHasItem tests the first five
// in turn, so they must ascend.
uint32_t g_ItemIdBounds[8] = {};
// Zero-based position in the stack container where ConsumeInventoryItem starts looking.
int32_t g_SelectedItemStack = 0;

namespace {

constexpr const char* kChannel = "inventory";

// Where each kind's records sit in a block, their size, and the container's size.
struct KindLayout {
    uint32_t offset;
    uint32_t entrySize;
    // Length of the array itself, which caps whatever g_ContainerCapacityTable says.
    int32_t slots;
    uint32_t orderOffset;
};
// Rows are looked up by kind number, so their order must match the kKind values used in EntryKey.
constexpr KindLayout kKinds[kKindCount] = {
    {offsetof(Inventory, weapons), sizeof(WeaponEntry), Inventory::kWeapons, offsetof(InventoryOrder, weapons)},
    {offsetof(Inventory, blades), sizeof(BladeEntry), Inventory::kBlades, offsetof(InventoryOrder, blades)},
    {offsetof(Inventory, grips), sizeof(GripEntry), Inventory::kGrips, offsetof(InventoryOrder, grips)},
    {offsetof(Inventory, shields), sizeof(ShieldEntry), Inventory::kShields, offsetof(InventoryOrder, shields)},
    {offsetof(Inventory, armor), sizeof(ArmorEntry), Inventory::kArmor, offsetof(InventoryOrder, armor)},
    {offsetof(Inventory, gems), sizeof(GemEntry), Inventory::kGems, offsetof(InventoryOrder, gems)},
    {offsetof(Inventory, misc), sizeof(ItemStackEntry), Inventory::kMisc, offsetof(InventoryOrder, misc)},
};

// Has to pass before kKinds is indexed, since the lookups below do no check of their own.
bool ValidKind(int32_t kind) { return kind >= 0 && kind < kKindCount; }

Inventory& Block(Inventory* block) { return block != nullptr ? *block : g_Inventory; }
const Inventory& Block(const Inventory* block) { return block != nullptr ? *block : g_Inventory; }

// Index is zero-based and unchecked here; callers bound it against the container first.
const uint8_t* EntryBytes(const Inventory& block, int32_t kind, int32_t index) {
    return reinterpret_cast<const uint8_t*>(&block) + kKinds[kind].offset + kKinds[kind].entrySize * index;
}
uint8_t* EntryBytes(Inventory& block, int32_t kind, int32_t index) {
    return reinterpret_cast<uint8_t*>(&block) + kKinds[kind].offset + kKinds[kind].entrySize * index;
}

// The value that decides whether a slot is occupied. A weapon has no definition of its own here,
// so its blade slot stands in: a weapon record without a blade reads as empty, whatever grip or
// gems it names.
uint32_t EntryKey(const Inventory& block, int32_t kind, int32_t index) {
    switch (kind) {
        case kKindWeapon: return block.weapons[index].bladeSlot;
        case kKindBlade: return block.blades[index].definition;
        case kKindGrip: return block.grips[index].definition;
        case kKindShield: return block.shields[index].base.definition;
        case kKindArmor: return block.armor[index].definition;
        case kKindGem: return block.gems[index].definition;
        case kKindItemStack: return block.misc[index].definition;
        default: return 0;
    }
}

// Zeroes one record and writes its own slot number back.
void EmptyEntry(Inventory& block, int32_t kind, int32_t index) {
    std::memset(EntryBytes(block, kind, index), 0, kKinds[kind].entrySize);
    // The memset also wiped the slot number. It is 1-based, so the entry at index 4 gets 5 back
    // and an empty record still knows its place.
    const auto own = static_cast<uint8_t>(index + 1);
    switch (kind) {
        case kKindWeapon: block.weapons[index].index = own; break;
        case kKindBlade: block.blades[index].index = own; break;
        case kKindGrip: block.grips[index].index = own; break;
        case kKindShield: block.shields[index].index = own; break;
        case kKindArmor: block.armor[index].index = own; break;
        case kKindGem: block.gems[index].index = own; break;
        case kKindItemStack: block.misc[index].index = own; break;
        default: break;
    }
}

// Slot 0 passes because it means that no part is fitted, so callers must still test for 0 before
// subtracting 1 to index. The log shows the owner as a 1-based slot.
bool CheckRef(int32_t slot, int32_t capacity, const char* what, int32_t kind, int32_t owner) {
    if (slot == 0 || IsPartSlot(slot, capacity)) return true;
    Core::LogFormat(Core::LogLevel::Error, kChannel, "{} slot {} of kind {} entry {} is outside 1..{}: refused", what,
                    slot, kind, owner + 1, capacity);
    return false;
}

// The gem slots a weapon or shield refers to (three are used), all bounded.
bool WeaponRefsValid(const WeaponEntry& w, int32_t index) {
    // The chain stops at the first bad reference, so a broken weapon logs one error rather than
    // one for each part.
    bool ok = CheckRef(w.bladeSlot, Inventory::kBlades, "blade", kKindWeapon, index) &&
              CheckRef(w.gripSlot, Inventory::kGrips, "grip", kKindWeapon, index);
    for (int32_t g = 0; g < 3; ++g) ok = ok && CheckRef(w.gemSlots[g], Inventory::kGems, "gem", kKindWeapon, index);
    return ok;
}
bool ShieldRefsValid(const ShieldEntry& s, int32_t index) {
    bool ok = true;
    for (int32_t g = 0; g < 3; ++g) ok = ok && CheckRef(s.gemSlots[g], Inventory::kGems, "gem", kKindShield, index);
    return ok;
}
template <typename T>
int32_t CountGemRefs(const T& entry) {
    // Counts fitted gems, so the room check asks for just as many free gem entries as the copy
    // will fill.
    int32_t n = 0;
    for (int32_t g = 0; g < 3; ++g) n += entry.gemSlots[g] != 0 ? 1 : 0;
    return n;
}

// Copies one part record into the destination's first free entry; answers its slot.
int32_t MovePart(int32_t kind, Inventory& destination, const Inventory& source, int32_t sourceIndex,
                 uint32_t parent) {
    // The lowest free slot is taken. Since the copied record brings its key along, the next call
    // for the same kind moves on to another slot, which lets a weapon's gems be placed one after
    // another.
    const int32_t free = FindFreeContainerEntry(kind, &destination);
    if (free >= ContainerCapacity(kind)) return 0;
    std::memcpy(EntryBytes(destination, kind, free), EntryBytes(source, kind, sourceIndex), kKinds[kind].entrySize);
    // The copy carries the source's slot number and parent, which mean nothing in the destination,
    // so both are rewritten. Armour has no parent field set here, and the parent passed for it is
    // ignored.
    const auto own = static_cast<uint8_t>(free + 1);
    switch (kind) {
        case kKindBlade:
            destination.blades[free].index = own;
            destination.blades[free].assembledWeaponSlot = static_cast<uint8_t>(parent);
            break;
        case kKindGrip:
            destination.grips[free].index = own;
            destination.grips[free].assembledWeaponSlot = static_cast<uint16_t>(parent);
            break;
        case kKindArmor: destination.armor[free].index = own; break;
        case kKindGem:
            destination.gems[free].index = own;
            destination.gems[free].equippedItemSlot = static_cast<uint16_t>(parent);
            break;
        default: break;
    }
    return free + 1;
}

// Tops up existing stacks of the same definition, then puts the rest in a free entry. Answers 1
// when existing stacks absorb everything, the 1-based new slot when an entry is needed, and 0 on
// refusal. Without transfer the same sums run but no stack changes.
int32_t TransferStacks(bool transfer, Inventory& destination, const ItemStackEntry& offered) {
    if (offered.count > kMaxStackCount) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "item {} offered in a stack of {}: refused", offered.definition,
                        offered.count);
        return 0;
    }
    // Refreshing the list first closes its gaps, so the walk below may stop at the first 0. This
    // happens on a mere query too.
    CompactInventoryContainer(kKindItemStack);
    const std::span<uint8_t> order = ContainerOrderList(kKindItemStack);
    const int32_t capacity = ContainerCapacity(kKindItemStack);
    int32_t left = offered.count;
    for (uint8_t slot : order) {
        if (slot == 0 || left == 0) break;
        ItemStackEntry& stack = destination.misc[slot - 1];
        if (stack.definition != offered.definition) continue;
        // A count above the limit would make the sum below negative, so left would grow instead of
        // shrinking.
        if (stack.count > kMaxStackCount) {
            Core::LogFormat(Core::LogLevel::Error, kChannel, "item stack {} holds {}: refused", slot, stack.count);
            return 0;
        }
        // Offering 10 to a stack with room for 4 adds 4 and leaves 6 for the next matching stack,
        // or for a new entry.
        const int32_t add = std::min(left, kMaxStackCount - stack.count);
        if (transfer) stack.count = static_cast<uint8_t>(stack.count + add);
        left -= add;
    }
    if (left == 0) return 1;
    const int32_t free = FindFreeContainerEntry(kKindItemStack, &destination);
    if (free >= capacity) return 0;
    if (transfer) {
        ItemStackEntry& stack = destination.misc[free];
        stack.definition = offered.definition;
        stack.count = static_cast<uint8_t>(left);
        stack.index = static_cast<uint8_t>(free + 1);
    }
    return free + 1;
}

// References and room for every part are checked before anything is written, so a refusal leaves
// the destination as it was. The source is only read: removing the weapon there is up to the
// caller.
int32_t TransferWeapon(bool transfer, Inventory& destination, const Inventory& source, int32_t sourceIndex) {
    const WeaponEntry& w = source.weapons[sourceIndex];
    if (!WeaponRefsValid(w, sourceIndex)) return 0;
    // One free blade and one free grip entry are required even if the weapon has no grip. For gems
    // the exact number counts: with a capacity of 48 and 45 held, three more fit, while with 46
    // held they are refused.
    if (CountInventoryEntries(kKindWeapon, &destination) >= ContainerCapacity(kKindWeapon) ||
        CountInventoryEntries(kKindBlade, &destination) >= ContainerCapacity(kKindBlade) ||
        CountInventoryEntries(kKindGrip, &destination) >= ContainerCapacity(kKindGrip) ||
        CountInventoryEntries(kKindGem, &destination) + CountGemRefs(w) > ContainerCapacity(kKindGem)) {
        return 0;
    }
    const int32_t free = FindFreeContainerEntry(kKindWeapon, &destination);
    if (!transfer) return free + 1;
    // Built from zero because the source's part slots are positions in another block; each is
    // replaced by the slot MovePart answers, and the parts get the new weapon's slot as parent.
    WeaponEntry moved{};
    moved.index = static_cast<uint8_t>(free + 1);
    const uint32_t parent = moved.index;
    if (w.bladeSlot != 0) moved.bladeSlot = static_cast<uint8_t>(MovePart(kKindBlade, destination, source, w.bladeSlot - 1, parent));
    if (w.gripSlot != 0) moved.gripSlot = static_cast<uint8_t>(MovePart(kKindGrip, destination, source, w.gripSlot - 1, parent));
    for (int32_t g = 0; g < 3; ++g) {
        if (w.gemSlots[g] != 0) {
            moved.gemSlots[g] = static_cast<uint8_t>(MovePart(kKindGem, destination, source, w.gemSlots[g] - 1, parent));
        }
    }
    moved.nameGlyphs = w.nameGlyphs;
    destination.weapons[free] = moved;
    return free + 1;
}

int32_t TransferShield(bool transfer, Inventory& destination, const Inventory& source, int32_t sourceIndex) {
    const ShieldEntry& s = source.shields[sourceIndex];
    if (!ShieldRefsValid(s, sourceIndex)) return 0;
    if (CountInventoryEntries(kKindShield, &destination) >= ContainerCapacity(kKindShield) ||
        CountInventoryEntries(kKindGem, &destination) + CountGemRefs(s) > ContainerCapacity(kKindGem)) {
        return 0;
    }
    const int32_t free = FindFreeContainerEntry(kKindShield, &destination);
    if (!transfer) return free + 1;
    ShieldEntry moved{};
    moved.index = static_cast<uint8_t>(free + 1);
    moved.base = s.base;
    // Gem parents share one number space: weapons use their slot directly and shields start above
    // 128, so shield 3 is parent 131.
    const uint32_t parent = 128u + moved.index;
    for (int32_t g = 0; g < 3; ++g) {
        if (s.gemSlots[g] != 0) {
            moved.gemSlots[g] = static_cast<uint8_t>(MovePart(kKindGem, destination, source, s.gemSlots[g] - 1, parent));
        }
    }
    // The base copied above holds the definition that marks the slot as occupied.
    destination.shields[free] = moved;
    return free + 1;
}

}  // namespace

bool IsPartSlot(int32_t slot, int32_t capacity) { return slot >= 1 && slot <= capacity; }
// Parent 0 is accepted and means unattached; 128 itself belongs to neither range.
bool IsPartParent(uint32_t parent) {
    return parent <= Inventory::kWeapons || (parent > 128 && parent <= 128 + Inventory::kShields);
}

void InitContainerCapacities() {
    static constexpr uint8_t kCapacities[8] = {8, 16, 16, 8, 16, 48, 64, 2};
    std::memcpy(g_ContainerCapacityTable, kCapacities, sizeof kCapacities);
}

int32_t ContainerCapacity(int32_t kind) {
    if (!ValidKind(kind)) return 0;
    // The table is writable data, so the smaller of the two limits keeps loops inside the arrays.
    return std::min<int32_t>(g_ContainerCapacityTable[kind], kKinds[kind].slots);
}

// A writable view into the global order block, as long as the kind's capacity. An unknown kind
// gives an empty span, which callers can loop over without harm.
std::span<uint8_t> ContainerOrderList(int32_t kind) {
    if (!ValidKind(kind)) return {};
    return {reinterpret_cast<uint8_t*>(&g_InventoryOrder) + kKinds[kind].orderOffset,
            static_cast<size_t>(ContainerCapacity(kind))};
}

// Answers 1 or 0 for blades, grips, armour and gems, but the stack's count for stackable items.
// That is the first nonempty matching stack in slot order, not a sum over several. Id 0 always
// counts as present.
int32_t InventoryHasItem(uint32_t id) {
    if (id == 0) return 1;
    const uint32_t* b = g_ItemIdBounds;
    const auto any = [&](int32_t kind) {
        for (int32_t i = 0; i < ContainerCapacity(kind); ++i) {
            if (EntryKey(g_Inventory, kind, i) == id) return 1;
        }
        return 0;
    };
    if (id < b[0]) return any(kKindBlade);
    if (id < b[1]) return any(kKindGrip);
    if (id < b[2]) return any(kKindArmor);
    if (id < b[3]) return 0;
    if (id < b[4]) return any(kKindGem);
    // Ids below at least one of the last three bounds go on to the stack search. While the bounds
    // are still zero after a reset, each nonzero id ends here with 0.
    if (id >= b[5] && id >= b[6] && id >= b[7]) return 0;
    for (int32_t i = 0; i < ContainerCapacity(kKindItemStack); ++i) {
        const ItemStackEntry& stack = g_Inventory.misc[i];
        if (stack.definition == id && stack.count != 0) return stack.count;
    }
    return 0;
}

// Takes one unit from the first matching stack, searching from the remembered position and
// wrapping round. Answers 1 if one was found, otherwise 0.
int32_t ConsumeInventoryItem(int32_t id) {
    if (id <= 0 || id > 0xFFFF) return 0;
    const int32_t capacity = ContainerCapacity(kKindItemStack);
    if (id <= 322) g_SelectedItemStack = 0;
    // The remembered position comes from the menus: it is taken modulo the container.
    const int32_t start = ((g_SelectedItemStack % capacity) + capacity) % capacity;
    for (int32_t n = 0; n < capacity; ++n) {
        ItemStackEntry& stack = g_Inventory.misc[(start + n) % capacity];
        if (stack.definition != id) continue;
        if (stack.count <= 1) {
            // Clearing the definition frees the slot, as that is its key; the record's own slot
            // number stays.
            stack.definition = 0;
            stack.count = 0;
        } else {
            --stack.count;
        }
        return 1;
    }
    return 0;
}

// Empties the record and, for a weapon or shield, the parts it refers to. The order list is not
// touched, so the slot number stays listed there until the container is compacted.
void RemoveInventoryEntry(int32_t kind, int32_t slot) {
    if (!ValidKind(kind) || !IsPartSlot(slot, ContainerCapacity(kind))) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "remove of kind {} slot {}: refused", kind, slot);
        return;
    }
    const int32_t index = slot - 1;
    if (kind == kKindWeapon) {
        const WeaponEntry w = g_Inventory.weapons[index];
        // A bad part reference is not followed; the weapon itself still goes.
        if (CheckRef(w.bladeSlot, Inventory::kBlades, "blade", kind, index) && w.bladeSlot != 0) {
            EmptyEntry(g_Inventory, kKindBlade, w.bladeSlot - 1);
        }
        if (CheckRef(w.gripSlot, Inventory::kGrips, "grip", kind, index) && w.gripSlot != 0) {
            EmptyEntry(g_Inventory, kKindGrip, w.gripSlot - 1);
        }
        for (int32_t g = 0; g < 3; ++g) {
            if (CheckRef(w.gemSlots[g], Inventory::kGems, "gem", kind, index) && w.gemSlots[g] != 0) {
                EmptyEntry(g_Inventory, kKindGem, w.gemSlots[g] - 1);
            }
        }
    } else if (kind == kKindShield) {
        const ShieldEntry s = g_Inventory.shields[index];
        for (int32_t g = 0; g < 3; ++g) {
            if (CheckRef(s.gemSlots[g], Inventory::kGems, "gem", kind, index) && s.gemSlots[g] != 0) {
                EmptyEntry(g_Inventory, kKindGem, s.gemSlots[g] - 1);
            }
        }
    }
    EmptyEntry(g_Inventory, kind, index);
}

uint32_t GetContainerEntryKey(int32_t kind, int32_t index, const Inventory* block) {
    if (!ValidKind(kind) || index < 0 || index >= ContainerCapacity(kind)) return 0;
    return EntryKey(Block(block), kind, index);
}

// Answers the 1-based position of a zero-based entry, or 0 if it is not listed: with the order 3,
// 1, entry 0 is at position 2.
int32_t FindContainerOrderSlot(int32_t kind, int32_t index) {
    const std::span<uint8_t> order = ContainerOrderList(kind);
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == index + 1) return static_cast<int32_t>(i + 1);
    }
    return 0;
}

// Writes into the first unused position and leaves a full list unchanged. The result is the list's
// length, not the position used. Duplicates are not looked for, so ask FindContainerOrderSlot
// first, as compaction does.
int32_t AppendContainerOrder(int32_t kind, uint8_t index) {
    const std::span<uint8_t> order = ContainerOrderList(kind);
    if (index >= order.size()) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "order entry {} of kind {} beyond {}: refused", index + 1, kind,
                        order.size());
        return static_cast<int32_t>(order.size());
    }
    for (uint8_t& entry : order) {
        if (entry == 0) {
            entry = static_cast<uint8_t>(index + 1);
            break;
        }
    }
    return static_cast<int32_t>(order.size());
}

// With 8 slots of which 2 and 3 are occupied, the list 3, 0, 1, 9 loses 9 as out of range and 1 as
// empty, closes up to 3, then gains 2 and ends as 3, 2.
void CompactInventoryContainer(int32_t kind) {
    const std::span<uint8_t> order = ContainerOrderList(kind);
    if (order.empty()) return;
    const auto capacity = static_cast<int32_t>(order.size());
    // 1. Entries naming an empty slot (or no slot of this container) go.
    for (uint8_t& entry : order) {
        if (entry == 0) continue;
        if (entry > capacity) {
            Core::LogFormat(Core::LogLevel::Error, kChannel, "order entry {} of kind {} beyond {}: dropped", entry, kind,
                            capacity);
            entry = 0;
        } else if (EntryKey(g_Inventory, kind, entry - 1) == 0) {
            entry = 0;
        }
    }
    // 2. Close up, keeping the order.
    size_t used = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // The write position never passes the read position, so closing up in place loses nothing.
        // It has to come before step 3, whose additions take the first zero and would otherwise
        // land in the gaps.
        if (order[i] != 0) order[used++] = order[i];
    }
    std::fill(order.begin() + static_cast<std::ptrdiff_t>(used), order.end(), uint8_t{0});
    // 3. Occupied slots the list lacks, in slot order.
    for (int32_t i = 0; i < capacity; ++i) {
        if (EntryKey(g_Inventory, kind, i) != 0 && FindContainerOrderSlot(kind, i) == 0) {
            AppendContainerOrder(kind, static_cast<uint8_t>(i));
        }
    }
}

int32_t CountInventoryEntries(int32_t kind, const Inventory* block) {
    int32_t n = 0;
    for (int32_t i = 0; i < ContainerCapacity(kind); ++i) n += EntryKey(Block(block), kind, i) != 0 ? 1 : 0;
    return n;
}

// Answers a zero-based index, with the capacity itself meaning full; callers must compare before
// using it.
int32_t FindFreeContainerEntry(int32_t kind, const Inventory* block) {
    const int32_t capacity = ContainerCapacity(kind);
    for (int32_t i = 0; i < capacity; ++i) {
        if (EntryKey(Block(block), kind, i) == 0) return i;
    }
    return capacity;
}

// Despite the name, this also performs the transfer when kTransferBit is set. The low four bits of
// the request are the kind and bits 8 to 15 the parent, so 0x0305 is kind 5 for parent 3. The
// result is a 1-based slot or 0 for refusal, except that a stack fully merged into others answers
// 1.
int32_t HasContainerRoom(uint32_t request, Inventory* destination, int32_t sourceIndex, const Inventory* source) {
    const auto kind = static_cast<int32_t>(request & 0xF);
    const bool transfer = (request & kTransferBit) != 0;
    const uint32_t parent = (request >> 8) & 0xFF;
    if (!ValidKind(kind)) return 0;
    if (sourceIndex < 0 || sourceIndex >= ContainerCapacity(kind)) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "transfer of kind {} from entry {}: refused", kind,
                        sourceIndex + 1);
        return 0;
    }
    if (!IsPartParent(parent)) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "transfer of kind {} to parent {}: refused", kind, parent);
        return 0;
    }
    Inventory& to = Block(destination);
    const Inventory& from = Block(source);
    // These kinds have parts or counts to handle and ignore the requested parent. Single blades,
    // grips, armour and gems fall through to the plain copy below.
    switch (kind) {
        case kKindWeapon: return TransferWeapon(transfer, to, from, sourceIndex);
        case kKindShield: return TransferShield(transfer, to, from, sourceIndex);
        case kKindItemStack: return TransferStacks(transfer, to, from.misc[sourceIndex]);
        default: break;
    }
    const int32_t capacity = ContainerCapacity(kind);
    if (CountInventoryEntries(kind, &to) >= capacity) return 0;
    if (!transfer) return FindFreeContainerEntry(kind, &to) + 1;
    return MovePart(kind, to, from, sourceIndex, parent);
}

// Clears the records and their order together, so no list entry outlives its slot. The id bounds
// go to zero as well and must be filled again before InventoryHasItem can find a nonzero id.
void ResetInventoryState() {
    g_Inventory = {};
    g_InventoryOrder = {};
    InitContainerCapacities();
    std::fill(std::begin(g_ItemIdBounds), std::end(g_ItemIdBounds), 0u);
    g_SelectedItemStack = 0;
}

}  // namespace OV::Game
