#include "game/menu/Workshop.h"

#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/combat/CombatStats.h"
#include "game/combat/EquipParts.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemTexts.h"
#include "game/field/ModelLoader.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuFrame.h"
#include "game/menu/MenuLists.h"
#include "game/menu/MenuServices.h"
#include "game/menu/NameEntry.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace OV::Game {

const std::array<std::array<uint8_t, 6>, 6> kClassSelectorTable{{
    {2, 0, 1, 1, 1, 0}, {0, 2, 0, 1, 1, 1}, {1, 0, 2, 0, 1, 1},
    {1, 1, 0, 2, 0, 1}, {1, 1, 1, 0, 2, 0}, {0, 1, 1, 1, 0, 2},
}};
const std::array<std::array<uint8_t, 7>, 7> kAffinitySelectorTable{{
    {2, 1, 1, 1, 1, 1, 1}, {1, 2, 1, 0, 1, 1, 1}, {1, 1, 2, 1, 0, 1, 1}, {1, 0, 1, 2, 1, 1, 1},
    {1, 1, 0, 1, 2, 1, 1}, {1, 1, 1, 1, 1, 2, 0}, {1, 1, 1, 1, 1, 0, 2},
}};

WorkshopTexts g_WorkshopTexts{};
WorkshopState g_Workshop{};

namespace {

using Audio::PlaySystemSfx6;
using Audio::PlaySystemSfx7;

constexpr uint32_t kWorkshopListCode = 309, kFamilyListCode = 573;
constexpr int32_t kRenameListNumber = 42;
constexpr int32_t kBladeDefinitionBytes = 16, kPartDefinitionBytes = 8;
constexpr int32_t kNameEntryState = 8;

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }

uint32_t ReadU32(std::span<const uint8_t> t, size_t at) {
    return uint32_t(t[at]) | uint32_t(t[at + 1]) << 8 | uint32_t(t[at + 2]) << 16 | uint32_t(t[at + 3]) << 24;
}

// One byte of a section of the table file: the section's offset comes from the file's
// head (entry 0 kind, 1 material, 2 definition table). False (logged) outside the file.
bool TableByte(std::span<const uint8_t> t, int32_t section, int64_t index, uint8_t& out, const char* what) {
    if (t.size() < 12) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "combination table of {} bytes has no head; no result", t.size());
        return false;
    }
    const uint64_t at = uint64_t(ReadU32(t, size_t(4 * section))) + uint64_t(index);
    if (index < 0 || at >= t.size()) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "combination {} index {} outside the {}-byte table; no result", what,
                        index, t.size());
        return false;
    }
    out = t[size_t(at)];
    return true;
}

bool DefinitionRecord(std::span<const uint8_t> t, int32_t definition, int32_t bytes, const uint8_t*& out) {
    if (t.size() < 12) return false;
    const uint64_t at = uint64_t(ReadU32(t, 8)) + uint64_t(definition) * uint64_t(bytes);
    if (at + uint64_t(bytes) > t.size()) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "combination definition {} outside the {}-byte table; no result",
                        definition, t.size());
        return false;
    }
    out = t.data() + at;
    return true;
}

int32_t IndexOfLargest(std::span<const int8_t> v) {
    int32_t best = 0;
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i] > v[size_t(best)]) best = int32_t(i);
    return best;
}

int8_t Bonus(int32_t material, int32_t k) {
    return material >= 0 && material < 8 ? g_WorkshopTexts.materialBonus[size_t(material)][size_t(k)] : 0;
}

uint16_t Average(uint16_t a, uint16_t b) { return uint16_t((int32_t(a) + int32_t(b)) >> 1); }

// The six class and seven affinity values of two parts mixed into the result.
template <typename Entry>
void MixSets(const Entry& a, const Entry& b, Entry& r, bool same) {
    MixCombinedValues(std::span(a.classes).first(6), std::span(b.classes).first(6), std::span(r.classes).first(6), true, same);
    MixCombinedValues(std::span(a.affinities).first(7), std::span(b.affinities).first(7), std::span(r.affinities).first(7),
                      false, same);
}

void CloseAll() {
    CloseOtherMenuWindows(40);
    CloseMenuHelpWindow();
}

}  // namespace

void MixCombinedValues(std::span<const int8_t> first, std::span<const int8_t> second, std::span<int8_t> out, bool classes,
                       bool same) {
    const size_t n = std::min({first.size(), second.size(), out.size(), size_t(classes ? 6 : 7)});
    if (n == 0) return;
    int32_t high = first[0], low = first[0];
    for (size_t i = 0; i < n; ++i) {
        high = std::max({high, int32_t(first[i]), int32_t(second[i])});
        low = std::min({low, int32_t(first[i]), int32_t(second[i])});
    }
    const size_t row = size_t(IndexOfLargest(first.first(n))), column = size_t(IndexOfLargest(second.first(n)));
    const int32_t selector = classes ? kClassSelectorTable[row][column] : kAffinitySelectorTable[row][column];
    const int32_t factor = same ? kSameMaterialFactors[size_t(selector)] : kMixedMaterialFactors[size_t(selector)];
    for (size_t i = 0; i < n; ++i) {
        int32_t v;
        if (first[i] == high || second[i] == high) v = high;
        else if (first[i] == low || second[i] == low) v = low;
        else v = int16_t((int32_t(first[i]) + int32_t(second[i])) * factor / 10);
        out[i] = int8_t(std::clamp(v, -100, 100));
    }
}

bool CombineBlades(const BladeEntry& a, const BladeEntry& b, std::span<const uint8_t> t, BladeEntry& r) {
    uint8_t definition = 0, material = 0;
    const int32_t am = a.material & 0xFF, bm = b.material & 0xFF;
    if (!TableByte(t, 0, int64_t(a.definition) * 96 + b.definition, definition, "kind")) return false;
    if (am < 3 || bm < 3 ||
        !TableByte(t, 1, int64_t(am - 3) * 500 + a.category * 50 + int64_t(bm - 3) * 10 + b.category, material, "material"))
        return false;
    const uint8_t* d = nullptr;
    if (!DefinitionRecord(t, definition, kBladeDefinitionBytes, d)) return false;
    r = a;
    r.definition = definition;
    r.material = material;
    // The definition record: category, damage-type flags, cost, three ranges and the
    // shape, the model, then the base strength, intelligence and agility.
    r.category = d[0];
    r.flags = d[1];
    r.cost = d[2];
    r.range = d[3];
    r.secondRange = d[4];
    r.thirdRange = d[5];
    r.shapeAngle = d[6];
    r.model = d[7];
    r.strength = int8_t(Bonus(material, 0) + int8_t(d[8]));
    r.intelligence = int8_t(Bonus(material, 1) + int8_t(d[9]));
    r.agility = int8_t(Bonus(material, 2) + int8_t(d[10]));
    r.maximumDp = r.dp = Average(a.maximumDp, b.maximumDp);
    r.maximumPp = Average(a.maximumPp, b.maximumPp);
    r.pp = Average(a.pp, b.pp);
    MixSets(a, b, r, am == bm);
    r.assembledWeaponSlot = 0;
    return true;
}

namespace {

// Shields and armour share the part record: an 8-byte definition (category, model, gem
// slots, base strength, intelligence, agility).
bool CombineParts(const ArmorEntry& a, const ArmorEntry& b, int64_t kindIndex, int64_t materialIndex,
                  std::span<const uint8_t> t, ArmorEntry& r) {
    uint8_t definition = 0, material = 0;
    if (!TableByte(t, 0, kindIndex, definition, "kind") || !TableByte(t, 1, materialIndex, material, "material"))
        return false;
    const uint8_t* d = nullptr;
    if (!DefinitionRecord(t, definition, kPartDefinitionBytes, d) || definition + 126 > 255) return false;
    r = a;
    r.definition = uint8_t(definition + 126);
    r.material = material;
    r.category = d[0];
    r.model = d[1];
    r.gemCapacity = std::min<uint8_t>(d[2], 3);
    r.strength = int8_t(Bonus(material, 0) + int8_t(d[3]));
    r.intelligence = int8_t(Bonus(material, 1) + int8_t(d[4]));
    r.agility = int8_t(Bonus(material, 2) + int8_t(d[5]));
    r.maximumDp = r.dp = Average(a.maximumDp, b.maximumDp);
    r.maximumPp = Average(a.maximumPp, b.maximumPp);
    r.pp = Average(a.pp, b.pp);
    MixSets(a, b, r, (a.material & 0xFF) == (b.material & 0xFF));
    return true;
}

}  // namespace

bool CombineShields(const ShieldEntry& a, const ShieldEntry& b, std::span<const uint8_t> t, ShieldEntry& r) {
    r = a;
    const int32_t am = a.base.material & 0xFF, bm = b.base.material & 0xFF;
    if (!CombineParts(a.base, b.base, int64_t(a.base.definition) * 17 + b.base.definition, int64_t(am) * 8 + bm, t, r.base))
        return false;
    r.equipped = 0;
    return true;
}

bool CombineArmour(const ArmorEntry& a, const ArmorEntry& b, std::span<const uint8_t> t, ArmorEntry& r) {
    const int64_t kind = int64_t(a.definition) * 65 + b.definition - 1056;
    const int64_t material =
        int64_t(a.material & 0xFF) * 128 + a.category * 32 + int64_t(b.material & 0xFF) * 4 + b.category - 66;
    if (!CombineParts(a, b, kind, material, t, r)) return false;
    r.limb = 0;
    return true;
}

int32_t LoadCombinationTable(int32_t family) {
    WorkshopState& w = g_Workshop;
    if (family != 0) {
        FreeCombinationTable();
        if (family < 1 || family > 3) return -1;
        const CombinationTableFile& f = kCombinationTableFiles[size_t(family - 1)];
        w.table = static_cast<uint8_t*>(GameHeapAllocTop(f.bytes));
        if (w.table == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "menu", "no room in the game heap for combination table {} ({} bytes)",
                            family, f.bytes);
            return -1;
        }
        w.tableBytes = f.bytes;
        w.tableFamily = family;
        FileLoadSlot* slot = ClaimFileLoadSlot({f.sector, f.bytes});
        QueueFileLoad(slot, w.table);
        w.tableSlot = slot;
        return 0;
    }
    if (w.table == nullptr) return -1;
    auto* slot = static_cast<FileLoadSlot*>(w.tableSlot);
    if (slot == nullptr) return 1;
    if (slot->state != kFileLoadDone) return 0;
    ReleaseFileLoadSlot(slot);
    w.tableSlot = nullptr;
    return 1;
}

void FreeCombinationTable() {
    WorkshopState& w = g_Workshop;
    if (w.tableSlot != nullptr) CancelFileLoad(static_cast<FileLoadSlot*>(w.tableSlot));
    w.tableSlot = nullptr;
    if (w.table != nullptr) GameHeapFreeTop(w.table);
    w.table = nullptr;
    w.tableBytes = 0;
    w.tableFamily = 0;
}

void RepairAllEquipment() {
    const auto repair = [](uint16_t& dp, uint16_t maximumDp, uint16_t& pp) {
        const int32_t restored = int32_t(maximumDp) - int32_t(dp);
        dp = maximumDp;
        pp = uint16_t(std::max(0, int32_t(pp) - restored / 100));
    };
    Inventory& v = g_Inventory;
    for (uint8_t e : g_InventoryOrder.weapons) {
        if (e == 0 || e > Inventory::kWeapons) continue;
        WeaponEntry& w = v.weapons[e - 1u];
        if (w.bladeSlot >= 1 && w.bladeSlot <= Inventory::kBlades) {
            BladeEntry& b = v.blades[w.bladeSlot - 1u];
            repair(b.dp, b.maximumDp, b.pp);
        }
        if (w.equipped != 0) EquipPlayerWeapon(&w);
    }
    for (ShieldEntry& s : v.shields) {
        if (s.base.definition == 0) continue;
        repair(s.base.dp, s.base.maximumDp, s.base.pp);
        if (s.equipped != 0) EquipPlayerShield(&s);
    }
    for (ArmorEntry& a : v.armor) {
        if (a.definition == 0 || a.category == 7) continue;
        repair(a.dp, a.maximumDp, a.pp);
        // `limb` is the 1-based equipment slot; the player's body parts count from 0.
        if (a.limb >= 1 && a.limb <= kLimbCount) EquipPlayerArmor(a.limb - 1, &a);
    }
}

int32_t RunRepairAll(int32_t begin) {
    if (begin != 0) {
        RepairAllEquipment();
        ShowMenuHelpText(g_WorkshopTexts.repaired);
        return 0;
    }
    if (Pressed(kPadTriangle)) return -2;
    if (g_Pads.pressed != 0) {
        PlaySystemSfx6();
        CloseMenuHelpWindow();
        return 2;
    }
    return 0;
}

namespace {

// A list of the carried entries of a kind (in display order); the chosen entry's
// number comes back through the list's row.
std::vector<uint8_t> g_ListedEntries;

void OpenEntryList(int32_t kind, int32_t listNumber, const std::vector<uint8_t>& entries) {
    g_ListedEntries = entries;
    std::vector<MenuListEntry> rows;
    std::vector<uint32_t> values;
    for (uint8_t e : entries) {
        const size_t i = size_t(e - 1);
        MenuListEntry row{};
        switch (kind) {
        case kKindWeapon: row.name = ComposeWeaponEntryText(g_Inventory.weapons[i]); break;
        case kKindBlade: row.name = ItemNameText(g_Inventory.blades[i].definition); break;
        case kKindShield: row.name = ComposeShieldEntryText(g_Inventory.shields[i]); break;
        default: row.name = ComposeArmorEntryText(g_Inventory.armor[i]); break;
        }
        rows.push_back(row);
        values.push_back(0);
    }
    OpenMenuItemList(int32_t(rows.size()), listNumber, rows, values);
}

std::vector<uint8_t> CarriedEntries(int32_t kind) {
    std::vector<uint8_t> out;
    for (uint8_t e : ContainerOrderList(kind))
        if (e != 0 && e <= ContainerCapacity(kind) && GetContainerEntryKey(kind, e - 1, nullptr) != 0) out.push_back(e);
    return out;
}

// The parts a family combines: blades, shields, or armour pieces not of kind 7.
int32_t FamilyKind(int32_t family) { return family == 1 ? kKindBlade : family == 2 ? kKindShield : kKindArmor; }
std::vector<uint8_t> FamilyParts(int32_t family) {
    std::vector<uint8_t> out;
    const uint8_t mask = kWorkshopMaterialMasks[std::min<size_t>(g_Workshop.workshopKind, 6)];
    for (uint8_t e : CarriedEntries(FamilyKind(family))) {
        const size_t i = size_t(e - 1);
        int32_t material = 0;
        if (family == 1) material = g_Inventory.blades[i].material & 0xFF;
        else if (family == 2) material = g_Inventory.shields[i].base.material & 0xFF;
        else if (g_Inventory.armor[i].category == 7) continue;
        else material = g_Inventory.armor[i].material & 0xFF;
        if (material < 8 && (mask & (1u << material)) != 0) out.push_back(e);
    }
    return out;
}

struct FamilyScreen {
    int32_t step = 0, cursor = 1, lastFilled = 0, blink = 0;
    bool previewMade = false;
    BladeEntry blade{};
    ShieldEntry shield{};
    ArmorEntry armor{};
};
FamilyScreen g_Family{};

void ComputePreview(int32_t family) {
    FamilyScreen& f = g_Family;
    WorkshopState& w = g_Workshop;
    f.previewMade = false;
    if (w.pair[0] == 0 || w.pair[1] == 0 || w.table == nullptr) return;
    const std::span<const uint8_t> table(w.table, w.tableBytes);
    const size_t a = size_t(w.pair[0] - 1), b = size_t(w.pair[1] - 1);
    if (family == 1) f.previewMade = CombineBlades(g_Inventory.blades[a], g_Inventory.blades[b], table, f.blade);
    else if (family == 2) f.previewMade = CombineShields(g_Inventory.shields[a], g_Inventory.shields[b], table, f.shield);
    else f.previewMade = CombineArmour(g_Inventory.armor[a], g_Inventory.armor[b], table, f.armor);
}

// An equipped piece leaves the player: its equipped block is cleared and, for a weapon
// or a shield, its model released.
void UnequipPiece(int32_t kind, int32_t entry) {
    if (kind == kKindWeapon && entry >= 1 && entry <= int32_t(Inventory::kWeapons) &&
        g_Inventory.weapons[size_t(entry - 1)].equipped != 0) {
        ClearWeaponContainer();
        ReleaseEquipmentModel(0);
    } else if (kind == kKindShield && entry >= 1 && entry <= int32_t(Inventory::kShields) &&
               g_Inventory.shields[size_t(entry - 1)].equipped != 0) {
        ClearShieldContainer();
        ReleaseEquipmentModel(1);
    } else if (kind == kKindArmor && entry >= 1 && entry <= int32_t(Inventory::kArmor)) {
        ArmorEntry& a = g_Inventory.armor[size_t(entry - 1)];
        if (a.limb >= 1 && a.limb <= kLimbCount) EquipPlayerArmor(a.limb - 1, nullptr);
        else if (a.limb != 0) EquipPlayerAccessory(nullptr);
        a.limb = 0;
    }
}

// Frees a weapon's parts (blade, grip, gems: mounted in nothing) and empties its entry,
// keeping its own number; an equipped weapon is unequipped first.
void TakeWeaponApart(int32_t weapon) {
    if (weapon < 1 || weapon > int32_t(Inventory::kWeapons)) return;
    UnequipPiece(kKindWeapon, weapon);
    WeaponEntry& w = g_Inventory.weapons[size_t(weapon - 1)];
    if (w.bladeSlot >= 1 && w.bladeSlot <= Inventory::kBlades) g_Inventory.blades[w.bladeSlot - 1u].assembledWeaponSlot = 0;
    if (w.gripSlot >= 1 && w.gripSlot <= Inventory::kGrips) g_Inventory.grips[w.gripSlot - 1u].assembledWeaponSlot = 0;
    for (uint8_t g : w.gemSlots)
        if (g >= 1 && g <= Inventory::kGems) g_Inventory.gems[g - 1u].equippedItemSlot = 0;
    w = WeaponEntry{};
    w.index = uint8_t(weapon);
    CompactInventoryContainer(kKindWeapon);
}

// Frees the gems set in a shield; they stay carried.
void FreeShieldGems(ShieldEntry& s) {
    for (uint8_t& g : s.gemSlots) {
        if (g >= 1 && g <= Inventory::kGems) g_Inventory.gems[g - 1u].equippedItemSlot = 0;
        g = 0;
    }
}

void TakeShieldApart(int32_t shield) {
    if (shield < 1 || shield > int32_t(Inventory::kShields)) return;
    UnequipPiece(kKindShield, shield);
    FreeShieldGems(g_Inventory.shields[size_t(shield - 1)]);
}

// Both parts leave the container; the preview takes the first part's entry. A part the
// player wears is unequipped, and gems set in a shield are freed first, so that nothing
// but the two parts is lost and no equipped block describes a removed item.
void CommitCombination(int32_t family) {
    FamilyScreen& f = g_Family;
    WorkshopState& w = g_Workshop;
    const int32_t kind = FamilyKind(family);
    const int32_t first = w.pair[0], second = w.pair[1];
    Audio::PlaySfx(126, 24);
    CloseOtherMenuWindows(40);
    for (int32_t e : {first, second}) {
        const size_t i = size_t(e - 1);
        if (family == 1) {
            // A blade mounted in a weapon: the weapon is taken apart first.
            TakeWeaponApart(g_Inventory.blades[i].assembledWeaponSlot);
        } else if (family == 2) {
            UnequipPiece(kKindShield, e);
            FreeShieldGems(g_Inventory.shields[i]);
        } else {
            UnequipPiece(kKindArmor, e);
        }
    }
    RemoveInventoryEntry(kind, first);
    RemoveInventoryEntry(kind, second);
    const size_t i = size_t(first - 1);
    if (family == 1) {
        g_Inventory.blades[i] = f.blade;
        g_Inventory.blades[i].index = uint8_t(first);
    } else if (family == 2) {
        g_Inventory.shields[i] = f.shield;
        g_Inventory.shields[i].index = uint8_t(first);
        g_Inventory.shields[i].gemSlots = {};
        g_Inventory.shields[i].equipped = 0;
    } else {
        g_Inventory.armor[i] = f.armor;
        g_Inventory.armor[i].index = uint8_t(first);
        g_Inventory.armor[i].limb = 0;
    }
    AppendContainerOrder(kind, uint8_t(first - 1));
    CompactInventoryContainer(kind);
    w.pair = {};
}

std::span<const uint8_t> PartName(int32_t family, int32_t entry) {
    if (entry < 1) return {};
    const size_t i = size_t(entry - 1);
    if (family == 1) return ItemNameText(g_Inventory.blades[i].definition);
    if (family == 2) return ComposeShieldEntryText(g_Inventory.shields[i]);
    return ComposeArmorEntryText(g_Inventory.armor[i]);
}

// Window 0 names the preview (the placeholder without one), windows 11 and 12 the parts.
void ShowFamilyWindows(int32_t family) {
    const FamilyScreen& f = g_Family;
    std::span<const uint8_t> preview = g_WorkshopTexts.noPreview;
    if (f.previewMade) {
        const uint32_t id = family == 1 ? f.blade.definition : family == 2 ? f.shield.base.definition : f.armor.definition;
        preview = ItemNameText(id);
    }
    SetupMenuWindow(0, 155, 18, 165, 0, preview);
    for (int32_t k = 0; k < 2; ++k)
        if (MenuWindow* w = SetupMenuWindow(11 + k, 155, 34 + 16 * k, 165, 0, PartName(family, g_Workshop.pair[size_t(k)])))
            w->selected = f.cursor == k + 1 ? 1 : 0;
}

// Whether either chosen part is mounted in a weapon (only blades are).
bool PairMounted(int32_t family) {
    if (family != 1) return false;
    for (int32_t e : g_Workshop.pair)
        if (e >= 1 && e <= static_cast<int32_t>(Inventory::kBlades) && g_Inventory.blades[size_t(e - 1)].assembledWeaponSlot != 0) return true;
    return false;
}

// One family screen: the two places, the preview, the part lists and the confirm prompt.
int32_t RunFamilyScreen(int32_t family, int32_t begin) {
    FamilyScreen& f = g_Family;
    WorkshopState& w = g_Workshop;
    if (begin != 0) {
        f = {};
        w.pair = {};
        f.cursor = 1;
        ComputePreview(family);
        ShowFamilyWindows(family);
        return 0;
    }
    const bool both = w.pair[0] != 0 && w.pair[1] != 0;
    if (f.step == 0) {
        ShowFamilyWindows(family);
        if (both) {
            // "OK" on row 3, pulsing grey.
            ++f.blink;
            const int32_t pulse = Render::SineFixed(f.blink * 128) >> 5;
            const uint32_t grey = uint32_t(std::clamp(0x40 + pulse, 0, 255));
            DrawAsciiText("OK", PackScreenXY(175, 32 + 16 * 2), grey | grey << 8 | grey << 16, nullptr);
        }
    }
    switch (f.step) {
    case 0:
        if (Pressed(kPadTriangle)) return -2;
        if (Pressed(kPadCross)) {
            PlaySystemSfx6();
            if (f.lastFilled == 0) return -1;
            w.pair[size_t(f.lastFilled - 1)] = 0;
            f.lastFilled = w.pair[0] != 0 ? 1 : w.pair[1] != 0 ? 2 : 0;
            ComputePreview(family);
            return 0;
        }
        if ((Pressed(kPadStart) && both) || (Pressed(kPadCircle) && f.cursor == 3)) {
            if (!f.previewMade) {
                PlaySystemSfx7();  // the tables give no result for this pair
                return 0;
            }
            std::array<MenuListEntry, 3> answers{};
            for (size_t k = 0; k < 3; ++k) answers[k] = {g_WorkshopTexts.confirmAnswers[k], {}};
            ShowMenuHelpText(PairMounted(family) ? g_WorkshopTexts.confirmMountedQuestion
                                                 : g_WorkshopTexts.confirmQuestion);
            const std::array<uint32_t, 3> values{};
            OpenMenuItemList(3, 43, answers, values);
            DrawEquipmentComparison(1);
            f.step = 2;
            return 0;
        }
        if (Pressed(kPadCircle)) {
            if (f.cursor == 0) {
                PlaySystemSfx7();
                return 0;
            }
            OpenEntryList(FamilyKind(family), 44, FamilyParts(family));
            f.step = 1;
            return 0;
        }
        if ((g_Pads.repeat & (kPadUp | kPadDown)) != 0) {
            const int32_t rows = both ? 4 : 3;
            f.cursor = (f.cursor + ((g_Pads.repeat & kPadUp) != 0 ? rows - 1 : 1)) % rows;
            Audio::PlaySystemSfx4();
        }
        return 0;
    case 1: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        f.step = 0;
        if (r == kListClose) return -2;
        if (r < 0 || size_t(r) >= g_ListedEntries.size()) return 0;
        const uint8_t e = g_ListedEntries[size_t(r)];
        uint8_t& place = w.pair[size_t(f.cursor - 1)];
        uint8_t& other = w.pair[size_t(2 - f.cursor)];
        if (place == e) {
            place = 0;
        } else if (other == e) {
            PlaySystemSfx7();  // one part cannot fill both places
        } else {
            place = e;
            f.lastFilled = f.cursor;
            if (f.cursor == 1 && w.pair[1] == 0) f.cursor = 2;
        }
        ComputePreview(family);
        return 0;
    }
    default: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        DrawEquipmentComparison(2);
        if (r == kListClose || r == 2) return -2;
        if (r != 0) {
            f.step = 0;
            return 0;
        }
        CommitCombination(family);
        return 1;
    }
    }
}

int32_t CountFamily(int32_t family) { return int32_t(FamilyParts(family).size()); }

}  // namespace

int32_t RunBladeCombine(int32_t begin) { return RunFamilyScreen(1, begin); }
int32_t RunShieldCombine(int32_t begin) { return RunFamilyScreen(2, begin); }
int32_t RunArmourCombine(int32_t begin) { return RunFamilyScreen(3, begin); }

int32_t RunCombineFamilyMenu(int32_t begin) {
    WorkshopState& w = g_Workshop;
    using Handler = int32_t (*)(int32_t);
    static constexpr Handler kFamilies[3] = {RunBladeCombine, RunShieldCombine, RunArmourCombine};
    if (begin != 0) w.familyStep = 0;
    switch (w.familyStep) {
    case 0: {
        if (!AreMenuWindowsIdle()) return 0;
        std::array<MenuListEntry, 3> rows{};
        std::array<uint32_t, 3> values{};
        for (int32_t n = 0; n < 3; ++n) {
            const int32_t count = CountFamily(n + 1);
            rows[size_t(n)] = {g_WorkshopTexts.families[size_t(n)], g_WorkshopTexts.familyHelp[size_t(n)][size_t(std::min(count, 2))]};
            values[size_t(n)] = count < 2 ? kRowRestricted : 0;
        }
        OpenMenuList(3, kFamilyListCode, rows, values);
        w.familyStep = 1;
        return 0;
    }
    case 1: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) return 0;
        if (r < 0) return r == kListClose ? -2 : -1;
        w.family = std::clamp(r, 0, 2) + 1;
        CloseOtherMenuWindows(0);
        if (LoadCombinationTable(w.family) < 0) {
            PlaySystemSfx7();
            w.familyStep = 0;
            return 0;
        }
        kFamilies[w.family - 1](1);
        w.familyStep = 2;
        return 0;
    }
    case 2: {
        const int32_t loaded = LoadCombinationTable(0);
        if (loaded == 0) return 0;
        if (loaded < 0) {
            w.familyStep = 0;
            return 0;
        }
        const int32_t r = kFamilies[w.family - 1](0);
        if (r == 0) return 0;
        FreeCombinationTable();
        if (r == -1) {
            w.familyStep = 0;
            return 0;
        }
        return r;
    }
    default: w.familyStep = 0; return 0;
    }
}

int32_t RunRenameScreen(int32_t begin) {
    if (begin != 0) {
        OpenEntryList(kKindWeapon, kRenameListNumber, CarriedEntries(kKindWeapon));
        return 0;
    }
    UpdateMenuItemList();
    const int32_t r = PollMenuItemListChoice();
    if (r == kListOpen) return 0;
    if (r == kListClose) return -2;
    if (r < 0 || size_t(r) >= g_ListedEntries.size()) return 2;
    g_MenuTextStaging[0] = 1;
    g_MenuTextStaging[1] = g_ListedEntries[size_t(r)];
    return 1;
}

namespace {

struct PieceScreen {
    int32_t step = 0, kind = 0, piece = 0;
    std::array<uint8_t, 5> parts{};  // assembling: blade, grip, up to three gems
    int32_t row = 0;
};
PieceScreen g_Piece{};

// The two-row list (weapons, shields) of the gem setting and dismantling screens.
void OpenPieceKindList(uint32_t code) {
    std::array<MenuListEntry, 2> rows{};
    std::array<uint32_t, 2> values{};
    const int32_t kinds[2] = {kKindWeapon, kKindShield};
    for (size_t r = 0; r < 2; ++r) {
        const bool none = CarriedEntries(kinds[r]).empty();
        rows[r] = {g_WorkshopTexts.pieceKinds[r], none ? g_WorkshopTexts.pieceKindReasons[r] : MenuTextSpan{}};
        values[r] = none ? kRowRestricted : 0;
    }
    OpenMenuList(2, code, rows, values);
}

// The name of a carried entry of a kind (1-based; empty for none or out of range).
std::span<const uint8_t> CarriedName(int32_t kind, int32_t entry) {
    if (entry < 1 || entry > ContainerCapacity(kind)) return {};
    const size_t i = size_t(entry - 1);
    switch (kind) {
    case kKindWeapon: return ComposeWeaponEntryText(g_Inventory.weapons[i]);
    case kKindBlade: return ItemNameText(g_Inventory.blades[i].definition);
    case kKindGrip: return ItemNameText(g_Inventory.grips[i].definition);
    case kKindShield: return ComposeShieldEntryText(g_Inventory.shields[i]);
    case kKindGem: return ItemNameText(g_Inventory.gems[i].definition);
    default: return {};
    }
}

// The piece screens' part rows: windows 11.. at x 155 from y 34, one per row, an empty
// place greyed, the cursor's row selected; the windows past the last row slide out.
constexpr int32_t kPartRowWindow = 11, kPartRowCount = 5;
void ShowPartRows(std::span<const int32_t> kinds, std::span<const uint8_t> entries, int32_t cursor) {
    const int32_t rows = int32_t(std::min({kinds.size(), entries.size(), size_t(kPartRowCount)}));
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t kind = kinds[size_t(r)], entry = entries[size_t(r)];
        if (MenuWindow* w = SetupMenuWindow(kPartRowWindow + r, 155, 34 + 16 * r, 165, 0, CarriedName(kind, entry))) {
            w->restricted = entry >= 1 && entry <= ContainerCapacity(kind) ? 0 : 1;
            w->selected = r == cursor ? 1 : 0;
        }
    }
    for (int32_t r = rows; r < kPartRowCount; ++r) {
        const MenuWindow* w = GetMenuWindow(kPartRowWindow + r);
        if (w != nullptr && w->state != kWindowFree) CloseMenuWindow(kPartRowWindow + r);
    }
}

void HidePartRows() { ShowPartRows({}, {}, -1); }

// The chosen weapon or shield in the comparison panel (slides in).
void ShowPieceInPanel(int32_t kind, int32_t piece) {
    SetPanelContainers(InventoryPanelContainers());
    if (kind == kKindWeapon) LoadWeaponStats(piece);
    else LoadShieldStats(piece);
    DrawEquipmentComparison(1);
}

// A piece's parts as rows: a weapon's blade, grip and gems, a shield's gems.
void ShowPieceParts(int32_t kind, int32_t piece, int32_t cursor) {
    if (piece < 1 || piece > ContainerCapacity(kind)) return;
    if (kind == kKindWeapon) {
        const WeaponEntry& w = g_Inventory.weapons[size_t(piece - 1)];
        const int32_t kinds[5] = {kKindBlade, kKindGrip, kKindGem, kKindGem, kKindGem};
        const uint8_t entries[5] = {w.bladeSlot, w.gripSlot, w.gemSlots[0], w.gemSlots[1], w.gemSlots[2]};
        ShowPartRows(kinds, entries, cursor);
    } else {
        const ShieldEntry& sh = g_Inventory.shields[size_t(piece - 1)];
        const int32_t kinds[3] = {kKindGem, kKindGem, kKindGem};
        const uint8_t entries[3] = {sh.gemSlots[0], sh.gemSlots[1], sh.gemSlots[2]};
        ShowPartRows(kinds, entries, cursor);
    }
}

void OpenAnswers(MenuTextSpan question) {
    std::array<MenuListEntry, 3> answers{};
    for (size_t k = 0; k < 3; ++k) answers[k] = {g_WorkshopTexts.confirmAnswers[k], {}};
    const std::array<uint32_t, 3> values{};
    ShowMenuHelpText(question);
    OpenMenuItemList(3, 43, answers, values);
}

}  // namespace

int32_t RunDismantleScreen(int32_t begin) {
    PieceScreen& d = g_Piece;
    if (begin != 0) {
        d = {};
        return 0;
    }
    switch (d.step) {
    case 0:
        if (!AreMenuWindowsIdle()) return 0;
        OpenPieceKindList(569);
        d.step = 1;
        return 0;
    case 1: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) return 0;
        if (r == kListClose) return -2;
        if (r < 0) return 2;
        d.kind = r == 0 ? kKindWeapon : kKindShield;
        OpenEntryList(d.kind, 45, CarriedEntries(d.kind));
        d.step = 2;
        return 0;
    }
    case 2: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        if (r == kListClose) return -2;
        if (r < 0 || size_t(r) >= g_ListedEntries.size()) {
            d.step = 0;  // back to the two-row list
            return 0;
        }
        d.piece = g_ListedEntries[size_t(r)];
        ShowPieceParts(d.kind, d.piece, -1);
        ShowPieceInPanel(d.kind, d.piece);
        const bool equipped = d.kind == kKindWeapon ? g_Inventory.weapons[size_t(d.piece - 1)].equipped != 0
                                                    : g_Inventory.shields[size_t(d.piece - 1)].equipped != 0;
        OpenAnswers(equipped ? g_WorkshopTexts.dismantleEquippedQuestion : g_WorkshopTexts.dismantleQuestion);
        d.step = 3;
        return 0;
    }
    default: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        if (r == kListClose || r == 2) return -2;
        HidePartRows();
        DrawEquipmentComparison(2);
        if (r == 1 || r < 0) {
            OpenEntryList(d.kind, 45, CarriedEntries(d.kind));
            d.step = 2;
            return 0;
        }
        Audio::PlaySfx(126, 25);
        if (d.kind == kKindWeapon) TakeWeaponApart(d.piece);
        else TakeShieldApart(d.piece);
        CloseOtherMenuWindows(40);
        return -1;
    }
    }
}

int32_t RunAssembleScreen(int32_t begin) {
    PieceScreen& a = g_Piece;
    if (begin != 0) {
        a = {};
        return 0;
    }
    const auto freeBlades = [] {
        std::vector<uint8_t> out;
        for (uint8_t e : CarriedEntries(kKindBlade))
            if (g_Inventory.blades[e - 1u].assembledWeaponSlot == 0) out.push_back(e);
        return out;
    };
    const auto freeGrips = [] {
        std::vector<uint8_t> out;
        for (uint8_t e : CarriedEntries(kKindGrip))
            if (g_Inventory.grips[e - 1u].assembledWeaponSlot == 0) out.push_back(e);
        return out;
    };
    switch (a.step) {
    case 0: {
        // The rows: blade, grip and the grip's gem slots.
        if (Pressed(kPadTriangle)) return -2;
        if (Pressed(kPadCross)) {
            PlaySystemSfx6();
            HidePartRows();
            return 2;
        }
        const int32_t gems = a.parts[1] != 0 ? std::min<int32_t>(g_Inventory.grips[a.parts[1] - 1u].gemCapacity, 3) : 0;
        const int32_t rows = 2 + gems;
        if ((g_Pads.repeat & (kPadUp | kPadDown)) != 0) {
            a.row = (a.row + ((g_Pads.repeat & kPadUp) != 0 ? rows - 1 : 1)) % rows;
            Audio::PlaySystemSfx4();
        }
        {
            const int32_t kinds[5] = {kKindBlade, kKindGrip, kKindGem, kKindGem, kKindGem};
            ShowPartRows(std::span(kinds, size_t(rows)), std::span(a.parts.data(), size_t(rows)), a.row);
        }
        if (Pressed(kPadStart)) {
            if (a.parts[0] == 0 || a.parts[1] == 0) {
                PlaySystemSfx7();
                return 0;
            }
            OpenAnswers(g_WorkshopTexts.assembleQuestion);
            a.step = 2;
            return 0;
        }
        if (Pressed(kPadCircle)) {
            std::vector<uint8_t> list;
            if (a.row == 0) list = freeBlades();
            else if (a.row == 1) list = freeGrips();
            else
                for (uint8_t e : CarriedEntries(kKindGem))
                    if (g_Inventory.gems[e - 1u].equippedItemSlot == 0) list.push_back(e);
            OpenEntryList(a.row == 0 ? kKindBlade : a.row == 1 ? kKindGrip : kKindGem, 46, list);
            // A blade the chosen grip does not take, or a grip that does not take the blade, is disabled.
            if (a.row <= 1 && g_MenuItemList.rows != nullptr)
                for (size_t i = 0; i < list.size(); ++i) {
                    const int32_t blade = a.row == 0 ? list[i] : a.parts[0];
                    const int32_t grip = a.row == 1 ? list[i] : a.parts[1];
                    if (blade == 0 || grip == 0) continue;
                    const uint32_t kind = std::min<uint32_t>(g_Inventory.grips[size_t(grip - 1)].category, 4);
                    const uint32_t category = g_Inventory.blades[size_t(blade - 1)].category;
                    if (category >= 16 || (kGripBladeMasks[kind] & (1u << category)) == 0)
                        g_MenuItemList.rows[i].value |= kRowRestricted;
                }
            a.step = 1;
        }
        return 0;
    }
    case 1: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        a.step = 0;
        if (r == kListClose) return -2;
        if (r >= 0 && size_t(r) < g_ListedEntries.size()) {
            a.parts[size_t(a.row)] = g_ListedEntries[size_t(r)];
            if (a.row == 1)
                for (size_t g = 2; g < 5; ++g) a.parts[g] = 0;  // a new grip: its gem slots again
        }
        return 0;
    }
    default: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        if (r == kListClose || r == 2) return -2;
        if (r != 0) {
            a.step = 0;
            return 0;
        }
        const int32_t free = FindFreeContainerEntry(kKindWeapon, nullptr);
        if (free >= int32_t(Inventory::kWeapons)) {
            PlaySystemSfx7();
            a.step = 0;
            return 0;
        }
        WeaponEntry& w = g_Inventory.weapons[size_t(free)];
        w = WeaponEntry{};
        w.index = uint8_t(free + 1);
        w.bladeSlot = a.parts[0];
        w.gripSlot = a.parts[1];
        w.nameGlyphs[0] = kTextEnd;
        g_Inventory.blades[a.parts[0] - 1u].assembledWeaponSlot = uint8_t(free + 1);
        g_Inventory.grips[a.parts[1] - 1u].assembledWeaponSlot = uint16_t(free + 1);
        for (size_t g = 0; g < 3; ++g)
            if (a.parts[2 + g] != 0) {
                w.gemSlots[g] = a.parts[2 + g];
                g_Inventory.gems[a.parts[2 + g] - 1u].equippedItemSlot = uint16_t(free + 1);
            }
        AppendContainerOrder(kKindWeapon, uint8_t(free));
        CloseOtherMenuWindows(40);
        g_MenuTextStaging[0] = 0;
        g_MenuTextStaging[1] = uint8_t(free + 1);
        return 1;
    }
    }
}

// Gem setting: a weapon or shield, then its gem slots; Circle on a slot picks a free
// gem (the same gem again empties the slot), Start writes the slots.
int32_t RunGemSettingScreen(int32_t begin) {
    PieceScreen& g = g_Piece;
    if (begin != 0) {
        g = {};
        return 0;
    }
    const auto slotCount = [&]() -> int32_t {
        if (g.kind == kKindWeapon) {
            const WeaponEntry& w = g_Inventory.weapons[size_t(g.piece - 1)];
            return w.gripSlot >= 1 && w.gripSlot <= Inventory::kGrips
                       ? std::min<int32_t>(g_Inventory.grips[w.gripSlot - 1u].gemCapacity, 3)
                       : 0;
        }
        return std::min<int32_t>(g_Inventory.shields[size_t(g.piece - 1)].base.gemCapacity, 3);
    };
    switch (g.step) {
    case 0:
        if (!AreMenuWindowsIdle()) return 0;
        OpenPieceKindList(566);
        g.step = 1;
        return 0;
    case 1: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) return 0;
        if (r == kListClose) return -2;
        if (r < 0) return 2;
        g.kind = r == 0 ? kKindWeapon : kKindShield;
        OpenEntryList(g.kind, 47, CarriedEntries(g.kind));
        g.step = 2;
        return 0;
    }
    case 2: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        if (r == kListClose) return -2;
        if (r < 0 || size_t(r) >= g_ListedEntries.size()) {
            g.step = 0;
            return 0;
        }
        g.piece = g_ListedEntries[size_t(r)];
        const std::array<uint8_t, 4>& slots =
            g.kind == kKindWeapon ? g_Inventory.weapons[size_t(g.piece - 1)].gemSlots : g_Inventory.shields[size_t(g.piece - 1)].gemSlots;
        for (size_t k = 0; k < 3; ++k) g.parts[k] = slots[k] <= Inventory::kGems ? slots[k] : 0;
        g.row = 0;
        g.step = slotCount() > 0 ? 3 : 2;
        if (g.step == 3) ShowPieceInPanel(g.kind, g.piece);
        if (g.step == 2) {
            PlaySystemSfx7();  // no gem slots
            OpenEntryList(g.kind, 47, CarriedEntries(g.kind));
        }
        return 0;
    }
    case 3: {
        const int32_t slots = slotCount();
        if (Pressed(kPadTriangle)) return -2;
        if (Pressed(kPadCross)) {
            PlaySystemSfx6();
            HidePartRows();
            DrawEquipmentComparison(2);
            OpenEntryList(g.kind, 47, CarriedEntries(g.kind));
            g.step = 2;
            return 0;
        }
        if ((g_Pads.repeat & (kPadUp | kPadDown)) != 0) {
            g.row = (g.row + ((g_Pads.repeat & kPadUp) != 0 ? slots - 1 : 1)) % slots;
            Audio::PlaySystemSfx4();
        }
        {
            const int32_t kinds[3] = {kKindGem, kKindGem, kKindGem};
            ShowPartRows(std::span(kinds, size_t(slots)), std::span(g.parts.data(), size_t(slots)), g.row);
        }
        if (Pressed(kPadCircle)) {
            std::vector<uint8_t> list;
            for (uint8_t e : CarriedEntries(kKindGem)) {
                const bool chosen = std::find(g.parts.begin(), g.parts.begin() + 3, e) != g.parts.begin() + 3;
                if (g_Inventory.gems[e - 1u].equippedItemSlot == 0 || chosen) list.push_back(e);
            }
            OpenEntryList(kKindGem, 48, list);
            g.step = 4;
            return 0;
        }
        if (!Pressed(kPadStart)) return 0;
        // Write the slots: gems taken out are mounted in nothing, gems put in in this piece.
        std::array<uint8_t, 4>& slotsOut =
            g.kind == kKindWeapon ? g_Inventory.weapons[size_t(g.piece - 1)].gemSlots : g_Inventory.shields[size_t(g.piece - 1)].gemSlots;
        for (uint8_t old : slotsOut)
            if (old >= 1 && old <= Inventory::kGems) g_Inventory.gems[old - 1u].equippedItemSlot = 0;
        const uint16_t mount = uint16_t(g.piece + (g.kind == kKindShield ? 128 : 0));
        for (size_t k = 0; k < 3; ++k) {
            slotsOut[k] = k < size_t(slots) ? g.parts[k] : 0;
            if (slotsOut[k] != 0) g_Inventory.gems[slotsOut[k] - 1u].equippedItemSlot = mount;
        }
        Audio::PlaySystemSfx5();
        if (g.kind == kKindWeapon && g_Inventory.weapons[size_t(g.piece - 1)].equipped != 0)
            EquipPlayerWeapon(&g_Inventory.weapons[size_t(g.piece - 1)]);
        if (g.kind == kKindShield && g_Inventory.shields[size_t(g.piece - 1)].equipped != 0)
            EquipPlayerShield(&g_Inventory.shields[size_t(g.piece - 1)]);
        CloseOtherMenuWindows(40);
        DrawEquipmentComparison(2);
        return 2;
    }
    default: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        g.step = 3;
        if (r == kListClose) return -2;
        if (r < 0 || size_t(r) >= g_ListedEntries.size()) return 0;
        const uint8_t e = g_ListedEntries[size_t(r)];
        uint8_t& slot = g.parts[size_t(g.row)];
        if (slot == e) {
            slot = 0;
        } else {
            for (size_t k = 0; k < 3; ++k)
                if (g.parts[k] == e) g.parts[k] = 0;  // a gem sits in one slot only
            slot = e;
        }
        return 0;
    }
    }
}

namespace {

// Whether a screen opened the workshop and waits behind it (the status screen waits at
// its step 8): the saved state names a screen whose step byte is not 0. Opened directly,
// nothing waits, and the saved state is whatever an earlier screen left there.
bool OpenedFromAScreen() {
    const int32_t saved = g_MenuDrive.savedState & 63;
    return saved != 0 && saved != 13 && saved < kMenuClosing && g_MenuDrive.steps[size_t(saved & 15)] != 0;
}

// Leaves the workshop: back to the screen that opened it with the saved byte given (1:
// the player left the whole menu, so that screen closes too; 0: it goes on), or, with no
// screen behind it, the menu closes.
void LeaveWorkshop(uint8_t savedByte) {
    if (OpenedFromAScreen()) {
        g_MenuDrive.state = g_MenuDrive.savedState;
        g_MenuDrive.savedState = savedByte;
        return;
    }
    g_MenuDrive.state = kMenuClosing;
    g_MenuDrive.savedState = 0;
}

}  // namespace

int32_t RunCombineScreen(uint8_t* stepByte) {
    uint8_t& step = *stepByte;
    WorkshopState& w = g_Workshop;
    using Sub = int32_t (*)(int32_t);
    static constexpr Sub kSubScreens[6] = {RunAssembleScreen, RunGemSettingScreen, RunDismantleScreen,
                                           RunRenameScreen,   RunRepairAll,        RunCombineFamilyMenu};
    switch (step) {
    case 0:
    case 1: {
        if (step == 0) w.firstOpening = true;
        for (int32_t k = 0; k < kKindCount; ++k) CompactInventoryContainer(k);
        SetMenuBackdropFade(2046, 128);
        MenuWindow* t = GetMenuWindow(0);
        if (t == nullptr || t->state == kWindowFree || t->x != 180) {
            if (MenuWindow* nw = SetupMenuWindow(0, kMenuScreenRight, 18, 140, 8, g_WorkshopTexts.rows[0])) {
                nw->state = kWindowSlideX;
                nw->targetX = 180;
                nw->selected = 1;
            }
        }
        step = 2;
        return 0;
    }
    case 2: {
        if (!AreMenuWindowsIdle()) return 0;
        w.workshopKind = uint8_t(std::min(GetRoomContainerAccess() & 0xFF, 6));
        std::array<MenuListEntry, 6> rows{};
        std::array<uint32_t, 6> values{};
        for (size_t r = 0; r < 6; ++r) rows[r] = {g_WorkshopTexts.rows[r], g_WorkshopTexts.rowHelp[r]};
        const auto disable = [&](size_t r) {
            values[r] = kRowRestricted;
            rows[r].description = g_WorkshopTexts.rowReasons[r];
        };
        if (CountInventoryEntries(kKindWeapon, nullptr) == 0) disable(3);
        if (CountInventoryEntries(kKindWeapon, nullptr) >= int32_t(Inventory::kWeapons)) disable(0);
        if (w.workshopKind == 0) {
            disable(0);
            disable(4);
            disable(5);
        }
        const uint8_t memory = g_OptionSettings.cursorMemory;
        if (w.firstOpening) g_OptionSettings.cursorMemory = 0;
        OpenMenuList(6, kWorkshopListCode, rows, values);
        g_OptionSettings.cursorMemory = memory;
        w.firstOpening = false;
        step = 3;
        return 0;
    }
    case 3: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) return 0;
        if (r == kListClose) {
            CloseAll();
            step = 11;
            return 0;
        }
        if (r == kListCancel) {
            CloseAll();
            LeaveWorkshop(0);
            step = 0;
            return 0;
        }
        const int32_t row = std::clamp(r, 0, 5);
        CloseMenuWindowBank(std::clamp(r - g_MenuList.top, 0, 9), g_MenuList.bank);
        kSubScreens[row](1);
        step = uint8_t(4 + row);
        return 0;
    }
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: {
        const int32_t r = kSubScreens[step - 4](0);
        if (r == 0) return 0;
        if (r == -2) {
            CloseAll();
            step = 11;
            return 0;
        }
        if (r == 1 && (step == 4 || step == 7)) {
            if (step == 4) CloseMenuHelpWindow();
            g_MenuDrive.state = kNameEntryState;
        }
        step = 10;
        return 0;
    }
    case 10:
        ResetMenuHelpWindow();
        if (AreMenuWindowsIdle()) step = 1;
        return 0;
    case 11:
        LeaveWorkshop(1);
        step = 0;
        return 0;
    default: step = 0; return 0;
    }
}

void ResetWorkshopModule() {
    WorkshopState& w = g_Workshop;
    FreeCombinationTable();
    w = {};
    g_Family = {};
    g_Piece = {};
}

void ResetWorkshopState() {
    // The heap may have been made afresh: the table is forgotten, not freed.
    g_Workshop = {};
    g_Family = {};
    g_Piece = {};
    g_WorkshopTexts = {};
    g_ListedEntries.clear();
}

}  // namespace OV::Game
