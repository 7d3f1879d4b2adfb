/*
 * Decides whether the carried items and the storage are consistent: ids and limits of each record,
 * links between equipment, parts and gems, the display order rows, and the equipped marks.
 * ValidateInventoryModel runs these stages in turn and returns the first error, worded by
 * FormatSlotError. Templates let the record and link checks serve two containers of different
 * capacities. Slot references count from 1 and 0 means none, whereas loops and error arguments
 * count from 0. CompactInventoryOrder stands apart from the checks, as it rewrites the rows it is
 * given.
 */
#include "game/save/InventoryRules.h"

#include "game/save/SaveStateBody.h"

#include <fmt/format.h>

#include <vector>

namespace OV::Game::Save {
namespace {

constexpr std::string_view kWeapons = "weapons", kShields = "shields", kBlades = "blades", kGrips = "grips",
                           kArmor = "armor", kGems = "gems", kMisc = "misc";
// Keeps shield owners apart from weapon owners in the one gem table. Weapon slot 2 has code 2,
// shield slot 2 has code 130.
constexpr uint32_t kShieldOwnerBase = 128;

// A weapon record has no definition of its own to test; it counts as filled once it names a blade.
bool IsEmpty(const WeaponEntry& e) { return e.bladeSlot == 0; }
bool IsEmpty(const ShieldEntry& e) { return e.base.definition == 0; }
bool IsEmpty(const BladeEntry& e) { return e.definition == 0; }
bool IsEmpty(const GripEntry& e) { return e.definition == 0; }
bool IsEmpty(const ArmorEntry& e) { return e.definition == 0; }
bool IsEmpty(const GemEntry& e) { return e.definition == 0; }
bool IsEmpty(const ItemStackEntry& e) { return e.definition == 0; }

// The upper bound is excluded, so neighbouring categories can share a boundary without
// overlapping.
bool InRange(uint32_t id, uint32_t low, uint32_t high) { return low <= id && id < high; }

// Serves armor and shields alike, which is why the id range spans two categories, from b[1] up to
// b[3]. Limb 0 passes and means not worn.
bool ArmorRulesHold(const ArmorEntry& a, const ItemCategoryTable& b) {
    return InRange(a.definition, b[1], b[3]) && a.dp <= a.maximumDp && a.pp <= a.maximumPp && a.gemCapacity <= 3 &&
           a.limb <= 7 && a.material <= 7 && a.category <= 7;
}

// Stages 1 and 3: every filled record against its id range and field limits.
template <typename Lists>
Core::Status CheckRecords(const Lists& l, std::string_view section, const ItemCategoryTable& b) {
    // The table splits the ids into consecutive ranges: blades lie below b[0], grips run from b[0]
    // to b[1], and so on. If b[0] were 90, id 90 would be a grip and fail as a blade. Empty
    // records are skipped whatever their other fields hold. Weapons have no pass here, because
    // they consist of references, which CheckReferences examines.
    for (size_t j = 0; j < l.blades.size(); ++j) {
        const BladeEntry& e = l.blades[j];
        if (IsEmpty(e)) continue;
        if (!(e.definition < b[0] && e.dp <= e.maximumDp && e.pp <= e.maximumPp && e.material <= 7 && e.category <= 9)) {
            return FormatSlotError(section, kBlades, int32_t(j), "invalid ID, category, material or DP/PP");
        }
    }
    for (size_t j = 0; j < l.grips.size(); ++j) {
        const GripEntry& e = l.grips[j];
        if (IsEmpty(e)) continue;
        if (!(InRange(e.definition, b[0], b[1]) && e.gemCapacity <= 3 && e.category <= 4)) {
            return FormatSlotError(section, kGrips, int32_t(j), "invalid ID, category or gem capacity");
        }
    }
    for (size_t j = 0; j < l.armor.size(); ++j) {
        if (!IsEmpty(l.armor[j]) && !ArmorRulesHold(l.armor[j], b)) {
            return FormatSlotError(section, kArmor, int32_t(j), "invalid ID, limb, material or DP/PP");
        }
    }
    for (size_t j = 0; j < l.shields.size(); ++j) {
        if (!IsEmpty(l.shields[j]) && !ArmorRulesHold(l.shields[j].base, b)) {
            return FormatSlotError(section, kShields, int32_t(j), "invalid ID, gem capacity, material or DP/PP");
        }
    }
    for (size_t j = 0; j < l.gems.size(); ++j) {
        if (!IsEmpty(l.gems[j]) && !InRange(l.gems[j].definition, b[3], b[4])) {
            return FormatSlotError(section, kGems, int32_t(j), "invalid definition ID");
        }
    }
    for (size_t j = 0; j < l.misc.size(); ++j) {
        const ItemStackEntry& e = l.misc[j];
        // A filled stack needs at least one item; a count of 0 with a definition is refused.
        if (!IsEmpty(e) && !(InRange(e.definition, b[4], b[7]) && e.count >= 1)) {
            return FormatSlotError(section, kMisc, int32_t(j), "invalid ID or count");
        }
    }
    return {};
}

// The owners of one section's parts and gems while its references are checked.
template <typename Lists>
struct OwnerTables {
    // Each element holds the code of the owner that claimed the part, with 0 for unclaimed. The
    // sizes come from the container type, so carried items and storage each get tables of the
    // right length.
    std::array<uint32_t, Lists::kBlades> blades{};
    std::array<uint32_t, Lists::kGrips> grips{};
    std::array<uint32_t, Lists::kGems> gems{};
};

// Gem positions 0..2 of one weapon or shield (the fourth byte is never read).
template <typename Lists>
Core::Status CheckGemReferences(const Lists& l, OwnerTables<Lists>& owners, std::string_view section,
                                const std::array<uint8_t, 4>& gemSlots, uint32_t capacity, uint32_t ownerCode,
                                bool shield) {
    const std::string_view list = shield ? kShields : kWeapons;
    // Turns the owner code back into a zero-based slot for the error text: 130 - 128 - 1 is 1,
    // which is printed as slot 2.
    const int32_t slot = int32_t(shield ? ownerCode - kShieldOwnerBase : ownerCode) - 1;
    for (uint32_t p = 0; p < 3; ++p) {
        const uint32_t v = gemSlots[p];
        if (v == 0) continue;
        // The top bit of a shield's byte is not part of the slot number. A byte of 0x80 is
        // non-zero yet names slot 0, so it is refused below.
        const uint32_t r = shield ? (v & 0x7Fu) : v;
        // The range terms must stay ahead of the lookups, which index with r - 1. A gem at a
        // position beyond the capacity is refused even if the gem itself exists: with capacity 1,
        // only position 0 may be used. An owner already recorded means that the gem is used twice.
        const bool valid = r >= 1 && r <= Lists::kGems && p < capacity && !IsEmpty(l.gems[r - 1]) &&
                           owners.gems[r - 1] == 0;
        if (!valid) {
            return FormatSlotError(section, list, slot,
                                   fmt::format("gems[{}]={}: dangling, duplicate or excess reference", p, v));
        }
        // Claims the gem, both to expose a second use and for the comparison with the gem's own
        // record in CheckReferences.
        owners.gems[r - 1] = ownerCode;
    }
    return {};
}

// Stages 2 and 4: weapons and shields against the parts and gems they name, then
// every part and gem against the owner that names it.
template <typename Lists>
Core::Status CheckReferences(const Lists& l, std::string_view section) {
    OwnerTables<Lists> owners;
    for (size_t i = 0; i < l.weapons.size(); ++i) {
        const WeaponEntry& w = l.weapons[i];
        // Counts from 1 so that 0 can stand for no owner.
        const uint32_t code = uint32_t(i) + 1;
        if (IsEmpty(w)) {
            if (w.equipped != 0) return FormatSlotError(section, kWeapons, int32_t(i), "empty slot is equipped");
            continue;
        }
        // The blade slot needs no lower bound, since IsEmpty has already ruled out 0; the grip
        // slot does. Both limits are tested before they serve as indexes, and a part already
        // claimed by an earlier weapon fails.
        const bool assembled = w.bladeSlot <= Lists::kBlades && w.gripSlot >= 1 && w.gripSlot <= Lists::kGrips &&
                               !IsEmpty(l.blades[w.bladeSlot - 1]) && !IsEmpty(l.grips[w.gripSlot - 1]) &&
                               owners.blades[w.bladeSlot - 1] == 0 && owners.grips[w.gripSlot - 1] == 0;
        if (!assembled) {
            return FormatSlotError(section, kWeapons, int32_t(i),
                                   fmt::format("blade={}, grip={}: dangling or shared part", w.bladeSlot, w.gripSlot));
        }
        owners.blades[w.bladeSlot - 1] = code;
        owners.grips[w.gripSlot - 1] = code;
        // A weapon's room for gems is set by its grip, so this must follow the check that the grip
        // slot is valid and filled.
        if (Core::Status gems = CheckGemReferences(l, owners, section, w.gemSlots, l.grips[w.gripSlot - 1].gemCapacity,
                                                   code, false);
            !gems) {
            return gems;
        }
    }
    for (size_t i = 0; i < l.shields.size(); ++i) {
        const ShieldEntry& s = l.shields[i];
        if (IsEmpty(s)) {
            if (s.equipped != 0) return FormatSlotError(section, kShields, int32_t(i), "empty slot is equipped");
            continue;
        }
        // A shield carries its own gem capacity and has no parts to look up.
        if (Core::Status gems = CheckGemReferences(l, owners, section, s.gemSlots, s.base.gemCapacity,
                                                   kShieldOwnerBase + uint32_t(i) + 1, true);
            !gems) {
            return gems;
        }
    }
    // The reverse direction. A blade must name the weapon that claimed it, and a loose one must
    // hold 0, so a blade that says 3 while no weapon uses it is refused. This works only after the
    // loops above have recorded every claim.
    for (size_t j = 0; j < l.blades.size(); ++j) {
        if (!IsEmpty(l.blades[j]) && l.blades[j].assembledWeaponSlot != owners.blades[j]) {
            return FormatSlotError(section, kBlades, int32_t(j), "parent disagrees with weapon references");
        }
    }
    for (size_t j = 0; j < l.grips.size(); ++j) {
        if (!IsEmpty(l.grips[j]) && l.grips[j].assembledWeaponSlot != owners.grips[j]) {
            return FormatSlotError(section, kGrips, int32_t(j), "parent disagrees with weapon references");
        }
    }
    // Gems compare against the shared code: a gem in shield slot 2 must store 130, one in weapon
    // slot 2 must store 2.
    for (size_t j = 0; j < l.gems.size(); ++j) {
        if (!IsEmpty(l.gems[j]) && l.gems[j].equippedItemSlot != owners.gems[j]) {
            return FormatSlotError(section, kGems, int32_t(j), "parent disagrees with equipment references");
        }
    }
    return {};
}

// One carried list as the order rows see it.
struct OrderListView {
    std::string_view key;
    size_t size;
    // Plain function pointers, so that one routine can walk lists whose entry types differ.
    bool (*filled)(const InventoryItems&, size_t slot);
    uint32_t (*storedIndex)(const InventoryItems&, size_t slot);
};

const OrderListView& ViewOf(OrderList list) {
    // Picked by the numeric value of the OrderList enumerator, so the rows must stay in the order
    // of the enumeration. Grips and gems have only the low byte of their index compared; the
    // remaining bits may hold other data.
    static const OrderListView views[] = {
        {kWeapons, 8, [](const InventoryItems& l, size_t i) { return !IsEmpty(l.weapons[i]); },
         [](const InventoryItems& l, size_t i) { return uint32_t(l.weapons[i].index); }},
        {kBlades, 16, [](const InventoryItems& l, size_t i) { return !IsEmpty(l.blades[i]); },
         [](const InventoryItems& l, size_t i) { return uint32_t(l.blades[i].index); }},
        {kGrips, 16, [](const InventoryItems& l, size_t i) { return !IsEmpty(l.grips[i]); },
         [](const InventoryItems& l, size_t i) { return uint32_t(l.grips[i].index & 0xFFu); }},
        {kShields, 8, [](const InventoryItems& l, size_t i) { return !IsEmpty(l.shields[i]); },
         [](const InventoryItems& l, size_t i) { return uint32_t(l.shields[i].index); }},
        {kArmor, 16, [](const InventoryItems& l, size_t i) { return !IsEmpty(l.armor[i]); },
         [](const InventoryItems& l, size_t i) { return uint32_t(l.armor[i].index); }},
        {kGems, 48, [](const InventoryItems& l, size_t i) { return !IsEmpty(l.gems[i]); },
         [](const InventoryItems& l, size_t i) { return uint32_t(uint16_t(l.gems[i].index) & 0xFFu); }},
        {kMisc, 64, [](const InventoryItems& l, size_t i) { return !IsEmpty(l.misc[i]); },
         [](const InventoryItems& l, size_t i) { return uint32_t(l.misc[i].index); }},
    };
    return views[static_cast<size_t>(list)];
}

template <typename Order>
auto RowsOf(Order& rows, OrderList list) {
    using Byte = std::conditional_t<std::is_const_v<Order>, const uint8_t, uint8_t>;
    // A const order yields read-only bytes and a mutable one yields writable bytes, so the
    // validator cannot alter the rows that the compactor edits through the same function.
    switch (list) {
        case OrderList::Weapons: return std::span<Byte>(rows.weapons);
        case OrderList::Blades: return std::span<Byte>(rows.blades);
        case OrderList::Grips: return std::span<Byte>(rows.grips);
        case OrderList::Shields: return std::span<Byte>(rows.shields);
        case OrderList::Armor: return std::span<Byte>(rows.armor);
        case OrderList::Gems: return std::span<Byte>(rows.gems);
        // Leaves the switch so that the final return supplies the misc rows.
        case OrderList::Misc: break;
    }
    return std::span<Byte>(rows.misc);
}

constexpr std::string_view kOrderSection = "inventory_order";

// Stage 6: one equipped weapon, one equipped shield, each limb worn once.
Core::Status CheckEquipRules(const InventoryItems& l) {
    bool weapon = false, shield = false;
    for (size_t i = 0; i < l.weapons.size(); ++i) {
        if (l.weapons[i].equipped == 0) continue;
        if (weapon) return FormatSlotError("inventory", kWeapons, int32_t(i), "multiple equipped weapons");
        weapon = true;
    }
    for (size_t i = 0; i < l.shields.size(); ++i) {
        if (l.shields[i].equipped == 0) continue;
        if (shield) return FormatSlotError("inventory", kShields, int32_t(i), "multiple equipped shields");
        shield = true;
    }
    // Indexed by limb number; element 0 stays unused because limb 0 means not worn.
    std::array<bool, 8> worn{};
    for (size_t j = 0; j < l.armor.size(); ++j) {
        const uint32_t limb = l.armor[j].limb;
        if (limb == 0) continue;
        // The limit has to come first, since worn[limb] has just eight elements. An empty armor
        // record that still names a limb is refused too.
        if (limb > 7 || IsEmpty(l.armor[j]) || worn[limb]) {
            return FormatSlotError("inventory", kArmor, int32_t(j), fmt::format("duplicate or invalid equipped limb {}", limb));
        }
        worn[limb] = true;
    }
    return {};
}

}  // namespace

Core::Status FormatSlotError(std::string_view section, std::string_view list, int32_t slot,
                             std::string_view message) {
    // Callers pass a zero-based slot and the text shows it from 1: slot 0 of the carried blades
    // reads "inventory.blades/slot 1".
    return Core::MakeError(fmt::format("{}.{}/slot {}: {}", section, list, slot + 1, message));
}

Core::Status ValidateInventoryOrder(const InventoryItems& items, const InventoryOrder& order, OrderList list) {
    const OrderListView& view = ViewOf(list);
    const std::span<const uint8_t> rows = RowsOf(order, list);
    const size_t capacity = rows.size();
    // Indexed by the reference itself, which starts at 1. The longest list has 64 slots, so 65
    // elements reach the highest reference.
    std::array<bool, 65> named{};
    for (size_t k = 0; k < capacity; ++k) {
        const uint32_t r = rows[k];
        if (r == 0) continue;
        const int32_t slot = int32_t(k);
        if (r > capacity) {
            return FormatSlotError(kOrderSection, view.key, slot, fmt::format("reference {} exceeds capacity {}", r, capacity));
        }
        // Must follow the capacity test, as r - 1 selects the item slot.
        if (!view.filled(items, r - 1)) {
            return FormatSlotError(kOrderSection, view.key, slot, fmt::format("reference {} points to an empty slot", r));
        }
        if (named[r]) return FormatSlotError(kOrderSection, view.key, slot, fmt::format("duplicate reference {}", r));
        named[r] = true;
        // Looking at the previous row is enough to find any gap, since every filled row is tested
        // this way. In 3, 0, 1 the last row fails because a 0 stands before it.
        if (k > 0 && rows[k - 1] == 0) {
            return FormatSlotError(kOrderSection, view.key, slot, fmt::format("reference {} follows an empty row", r));
        }
    }
    // Each filled record must carry its own slot number, counted from 1: the record at i = 4 has
    // to store 5.
    for (size_t i = 0; i < view.size; ++i) {
        if (!view.filled(items, i)) continue;
        const uint32_t stored = view.storedIndex(items, i);
        if (stored != i + 1) {
            return FormatSlotError("inventory", view.key, int32_t(i), fmt::format("stored index {}, expected {}", stored, i + 1));
        }
    }
    return {};
}

Core::Status CompactInventoryOrder(const InventoryItems& items, InventoryOrder& order, OrderList list) {
    const OrderListView& view = ViewOf(list);
    const std::span<uint8_t> rows = RowsOf(order, list);
    const size_t n = rows.size();
    // Notes references to empty slots as well, so naming the same empty slot twice is an error
    // although both rows would have been dropped.
    std::array<bool, 65> met{};
    size_t p = 0;
    for (size_t k = 0; k < n; ++k) {
        const uint32_t r = rows[k];
        if (r == 0) continue;
        if (r > n) {
            // Rows before this one may already have been moved, so after an error the order should
            // be discarded, as CaptureGameplayState does with its body.
            return FormatSlotError(kOrderSection, view.key, int32_t(k), fmt::format("reference {} exceeds capacity {}", r, n));
        }
        if (met[r]) return FormatSlotError(kOrderSection, view.key, int32_t(k), fmt::format("duplicate reference {}", r));
        met[r] = true;
        // Writing in place is sound because p never passes k, so no unread row is overwritten.
        // With slot 5 empty, the rows 3, 0, 5, 1 become 3, 1, and the loop below fills the rest
        // with 0. The order of the kept rows does not change.
        if (view.filled(items, r - 1)) rows[p++] = static_cast<uint8_t>(r);
    }
    for (; p < n; ++p) rows[p] = 0;
    return {};
}

Core::Status ValidateInventoryModel(const SaveStateBody& body, const ItemCategoryTable& bounds) {
    // Records come before references in each container, so a bad id or limit is reported ahead of
    // a broken link.
    if (Core::Status s = CheckRecords(body.inventory, "inventory", bounds); !s) return s;
    if (Core::Status s = CheckReferences(body.inventory, "inventory"); !s) return s;
    if (Core::Status s = CheckRecords(body.storage, "storage", bounds); !s) return s;
    if (Core::Status s = CheckReferences(body.storage, "storage"); !s) return s;
    // Order rows exist for the carried items only; the storage ends with its reference check.
    for (OrderList list : {OrderList::Weapons, OrderList::Blades, OrderList::Grips, OrderList::Shields, OrderList::Armor,
                           OrderList::Gems, OrderList::Misc}) {
        if (Core::Status s = ValidateInventoryOrder(body.inventory, body.inventoryOrder, list); !s) return s;
    }
    // Runs last, when empty equipped weapons and shields have already been refused, so each mark
    // it counts belongs to a filled record.
    return CheckEquipRules(body.inventory);
}

}  // namespace OV::Game::Save
