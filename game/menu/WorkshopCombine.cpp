/*
 * Makes one item out of two blades, shields or armour pieces. The family list loads the result
 * table of the chosen family, the family screen fills two places and recomputes a preview at each
 * change, and a confirmed preview replaces both parts. The Combine functions write only to their
 * result record, so previews leave the inventory alone until CommitCombination. The chosen pair
 * and the table live in g_Workshop, the cursor and the preview in g_Family. The table must be
 * fully loaded before a preview is computed, and it is freed when the family screen ends.
 */
#include "game/menu/Workshop.h"

#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemTexts.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuHelpers.h"
#include "game/menu/WorkshopCommon.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <vector>

// The combination of two blades, shields or armour pieces: the result tables, the
// mixing of the new item's values, and the family list and screens.

namespace OV::Game {

using namespace WorkshopCommon;

// The row is the index of the first part's largest class value, the column that of the second's;
// the entry picks the factor. Equal indices give 2, neighbours in a ring of six give 0, the rest
// 1. Indices 0 and 1 give 0, so the factor is 4 for equal materials and 3 for mixed ones.
const std::array<std::array<uint8_t, 6>, 6> kClassSelectorTable{{
    {2, 0, 1, 1, 1, 0}, {0, 2, 0, 1, 1, 1}, {1, 0, 2, 0, 1, 1},
    {1, 1, 0, 2, 0, 1}, {1, 1, 1, 0, 2, 0}, {0, 1, 1, 1, 0, 2},
}};
// Read like the class table. Equal indices give 2; the pairs 1 and 3, 2 and 4, 5 and 6 give 0; all
// others give 1.
const std::array<std::array<uint8_t, 7>, 7> kAffinitySelectorTable{{
    {2, 1, 1, 1, 1, 1, 1}, {1, 2, 1, 0, 1, 1, 1}, {1, 1, 2, 1, 0, 1, 1}, {1, 0, 1, 2, 1, 1, 1},
    {1, 1, 0, 1, 2, 1, 1}, {1, 1, 1, 1, 1, 2, 0}, {1, 1, 1, 1, 1, 0, 2},
}};
namespace {

using Audio::PlaySystemSfx6;
using Audio::PlaySystemSfx7;

constexpr uint32_t kFamilyListCode = 573;
constexpr int32_t kBladeDefinitionBytes = 16, kPartDefinitionBytes = 8;

// Reads a little-endian word without a bounds check; the caller must know that four bytes are
// there.
uint32_t ReadU32(std::span<const uint8_t> t, size_t at) {
    return uint32_t(t[at]) | uint32_t(t[at + 1]) << 8 | uint32_t(t[at + 2]) << 16 | uint32_t(t[at + 3]) << 24;
}

// One byte of a section of the table file: the section's offset comes from the file's
// head (entry 0 kind, 1 material, 2 definition table). False (logged) outside the file.
bool TableByte(std::span<const uint8_t> t, int32_t section, int64_t index, uint8_t& out, const char* what) {
    // The head is three 4-byte section offsets. With less than 12 bytes, reading an offset could
    // run past the end.
    if (t.size() < 12) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "combination table of {} bytes has no head; no result", t.size());
        return false;
    }
    const uint64_t at = uint64_t(ReadU32(t, size_t(4 * section))) + uint64_t(index);
    // The index needs its own sign test: with offset 100, an index of -1 would wrap in the
    // unsigned sum to 99 and pass as a place inside the table.
    if (index < 0 || at >= t.size()) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "combination {} index {} outside the {}-byte table; no result", what,
                        index, t.size());
        return false;
    }
    out = t[size_t(at)];
    return true;
}

// Points out into the table instead of copying, so the record is valid only while the table stays
// loaded. The whole record must fit: definition 3 with 16-byte records needs 64 bytes after the
// section's offset.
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

// The first of equal values wins, so {5, 9, 9} gives 1. An empty span gives 0.
int32_t IndexOfLargest(std::span<const int8_t> v) {
    int32_t best = 0;
    for (size_t i = 1; i < v.size(); ++i)
        if (v[i] > v[size_t(best)]) best = int32_t(i);
    return best;
}

// k is 0 for strength, 1 for intelligence and 2 for agility, and is not checked. A material
// outside 0..7 has no bonus.
int8_t Bonus(int32_t material, int32_t k) {
    return material >= 0 && material < 8 ? g_WorkshopTexts.materialBonus[size_t(material)][size_t(k)] : 0;
}

// Rounds down: 101 and 104 give 102. The sum is made in 32 bits, so two large 16-bit values do not
// overflow.
uint16_t Average(uint16_t a, uint16_t b) { return uint16_t((int32_t(a) + int32_t(b)) >> 1); }

// The six class and seven affinity values of two parts mixed into the result.
template <typename Entry>
void MixSets(const Entry& a, const Entry& b, Entry& r, bool same) {
    // An array element past the sixth class or seventh affinity would keep what r already holds,
    // the copy of the first part.
    MixCombinedValues(std::span(a.classes).first(6), std::span(b.classes).first(6), std::span(r.classes).first(6), true, same);
    MixCombinedValues(std::span(a.affinities).first(7), std::span(b.affinities).first(7), std::span(r.affinities).first(7),
                      false, same);
}
}  // namespace

// High and low are taken over both parts together, and high is tested first. Class values {10, 30,
// 0} and {20, -5, 4} of equal material: high is 30, low is -5, the largest sit at indices 1 and 0,
// so the selector is 0 and the factor 4. The result is 30 x 4 / 10 = 12, then 30 (high wins over
// low), then 4 x 4 / 10 = 1.
void MixCombinedValues(std::span<const int8_t> first, std::span<const int8_t> second, std::span<int8_t> out, bool classes,
                       bool same) {
    const size_t n = std::min({first.size(), second.size(), out.size(), size_t(classes ? 6 : 7)});
    if (n == 0) return;
    int32_t high = first[0], low = first[0];
    for (size_t i = 0; i < n; ++i) {
        high = std::max({high, int32_t(first[i]), int32_t(second[i])});
        low = std::min({low, int32_t(first[i]), int32_t(second[i])});
    }
    // n is at most 6 for classes and 7 for affinities, the sizes of the selector tables, so both
    // indices stay inside them.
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

// The order of the blades matters: the first one picks the row in both lookups, and fields not set
// below are its own.
bool CombineBlades(const BladeEntry& a, const BladeEntry& b, std::span<const uint8_t> t, BladeEntry& r) {
    uint8_t definition = 0, material = 0;
    const int32_t am = a.material & 0xFF, bm = b.material & 0xFF;
    // The kind section has 96 bytes for each first definition: definitions 2 and 5 read byte 197.
    if (!TableByte(t, 0, int64_t(a.definition) * 96 + b.definition, definition, "kind")) return false;
    // Materials count from 3 here. The test must come first, because a second material of 2 would
    // only take 10 off the index and could land in another pair's row, which TableByte cannot
    // notice. Materials 4 and 3 with categories 2 and 1 read byte 500 + 100 + 0 + 1 = 601.
    if (am < 3 || bm < 3 ||
        !TableByte(t, 1, int64_t(am - 3) * 500 + a.category * 50 + int64_t(bm - 3) * 10 + b.category, material, "material"))
        return false;
    const uint8_t* d = nullptr;
    if (!DefinitionRecord(t, definition, kBladeDefinitionBytes, d)) return false;
    // Copied only once every lookup has succeeded, so a refused pair leaves r as it was.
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
    // The record's base values are signed bytes, so 0xFE takes 2 off the material's bonus.
    r.strength = int8_t(Bonus(material, 0) + int8_t(d[8]));
    r.intelligence = int8_t(Bonus(material, 1) + int8_t(d[9]));
    r.agility = int8_t(Bonus(material, 2) + int8_t(d[10]));
    // The new blade has full DP, but its PP is averaged apart from the maximum: 10 of 40 and 30 of
    // 60 give 20 of 50.
    r.maximumDp = r.dp = Average(a.maximumDp, b.maximumDp);
    r.maximumPp = Average(a.maximumPp, b.maximumPp);
    r.pp = Average(a.pp, b.pp);
    MixSets(a, b, r, am == bm);
    // The copy of the first blade may still name the weapon it is mounted in.
    r.assembledWeaponSlot = 0;
    return true;
}

namespace {

// Shields and armour share the part record: an 8-byte definition (category, model, gem
// slots, base strength, intelligence, agility).
bool CombineParts(const ArmorEntry& a, const ArmorEntry& b, int64_t kindIndex, int64_t materialIndex,
                  std::span<const uint8_t> t, ArmorEntry& r) {
    // Both indices are worked out by the caller, because shields and armour lay out their sections
    // differently.
    uint8_t definition = 0, material = 0;
    if (!TableByte(t, 0, kindIndex, definition, "kind") || !TableByte(t, 1, materialIndex, material, "material"))
        return false;
    const uint8_t* d = nullptr;
    // The stored definition must fit in a byte, so table definitions above 129 give no result.
    if (!DefinitionRecord(t, definition, kPartDefinitionBytes, d) || definition + 126 > 255) return false;
    r = a;
    r.definition = uint8_t(definition + 126);
    r.material = material;
    r.category = d[0];
    r.model = d[1];
    // A record with more than three gem slots is cut to 3.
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

// r is filled before the lookups, so it has changed even when false is returned; go by the return
// value. The kind section has 17 bytes per first definition, the material section 8 per first
// material: materials 1 and 4 read byte 12.
bool CombineShields(const ShieldEntry& a, const ShieldEntry& b, std::span<const uint8_t> t, ShieldEntry& r) {
    r = a;
    const int32_t am = a.base.material & 0xFF, bm = b.base.material & 0xFF;
    if (!CombineParts(a.base, b.base, int64_t(a.base.definition) * 17 + b.base.definition, int64_t(am) * 8 + bm, t, r.base))
        return false;
    r.equipped = 0;
    return true;
}

bool CombineArmour(const ArmorEntry& a, const ArmorEntry& b, std::span<const uint8_t> t, ArmorEntry& r) {
    // 1056 is 16 x 65 + 16, so both definitions count from 16: 17 and 18 read byte 65 + 2 = 67.
    const int64_t kind = int64_t(a.definition) * 65 + b.definition - 1056;
    // 66 is 2 x 32 + 2, so both categories count from 2. Materials 1 and 2 with categories 3 and 4
    // read byte 128 + 96 + 8 + 4 - 66 = 170.
    const int64_t material =
        int64_t(a.material & 0xFF) * 128 + a.category * 32 + int64_t(b.material & 0xFF) * 4 + b.category - 66;
    if (!CombineParts(a, b, kind, material, t, r)) return false;
    // The first piece may be worn; the new one is not.
    r.limb = 0;
    return true;
}

// Beginning drops any earlier table, even when the new family is then refused. A poll gives 0
// while the file is being read. The poll that finds it done releases the slot, and later polls
// give 1 because the table is there without a slot.
int32_t LoadCombinationTable(int32_t family) {
    WorkshopState& w = g_Workshop;
    if (family != 0) {
        FreeCombinationTable();
        if (family < kFamilyBlades || family > kFamilyArmour) return -1;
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

// A running load is cancelled before the memory goes back to the heap, so the file is not read
// into a freed block. With nothing loaded it only clears the fields.
void FreeCombinationTable() {
    WorkshopState& w = g_Workshop;
    if (w.tableSlot != nullptr) CancelFileLoad(static_cast<FileLoadSlot*>(w.tableSlot));
    w.tableSlot = nullptr;
    if (w.table != nullptr) GameHeapFreeTop(w.table);
    w.table = nullptr;
    w.tableBytes = 0;
    w.tableFamily = 0;
}

namespace {

// The parts a family combines: blades, shields, or armour pieces not of kind 7.
int32_t FamilyKind(int32_t family) { return family == kFamilyBlades ? kKindBlade : family == kFamilyShields ? kKindShield : kKindArmor; }
// Each bit of the mask stands for one material: workshop kind 2 has 0x18, so only materials 3 and
// 4 are listed, and kind 0 lists nothing. The result is in the container's order and holds 1-based
// entries.
std::vector<uint8_t> FamilyParts(int32_t family) {
    std::vector<uint8_t> out;
    const uint8_t mask = kWorkshopMaterialMasks[std::min<size_t>(g_Workshop.workshopKind, 6)];
    for (uint8_t e : CarriedEntries(FamilyKind(family))) {
        const size_t i = size_t(e - 1);
        int32_t material = 0;
        if (family == kFamilyBlades) material = g_Inventory.blades[i].material & 0xFF;
        else if (family == kFamilyShields) material = g_Inventory.shields[i].base.material & 0xFF;
        else if (g_Inventory.armor[i].category == 7) continue;
        else material = g_Inventory.armor[i].material & 0xFF;
        if (material < 8 && (mask & (1u << material)) != 0) out.push_back(e);
    }
    return out;
}

// A family screen's steps: the two places, a place's part list, the prompt.
enum FamilyStep : int32_t { kFamilyPlaces, kFamilyPartList, kFamilyAnswers };
// The family list's last step: the chosen family's screen runs.
constexpr int32_t kFamilyRunning = 2;

// cursor is 0 on the preview, 1 or 2 on a place and 3 on "OK". lastFilled is the place that the
// cross button empties next, 0 for none. Only the record of the running family is used, and it
// counts only while previewMade is true.
struct FamilyScreen {
    int32_t step = 0, cursor = 1, lastFilled = 0, blink = 0;
    bool previewMade = false;
    BladeEntry blade{};
    ShieldEntry shield{};
    ArmorEntry armor{};
};
FamilyScreen g_Family{};

// Must run after each change of the pair, since previewMade decides whether the prompt may open.
// The flag is cleared first, so an early return cannot leave an older preview standing.
void ComputePreview(int32_t family) {
    FamilyScreen& f = g_Family;
    WorkshopState& w = g_Workshop;
    f.previewMade = false;
    if (w.pair[0] == 0 || w.pair[1] == 0 || w.table == nullptr) return;
    const std::span<const uint8_t> table(w.table, w.tableBytes);
    const size_t a = size_t(w.pair[0] - 1), b = size_t(w.pair[1] - 1);
    if (family == kFamilyBlades) f.previewMade = CombineBlades(g_Inventory.blades[a], g_Inventory.blades[b], table, f.blade);
    else if (family == kFamilyShields) f.previewMade = CombineShields(g_Inventory.shields[a], g_Inventory.shields[b], table, f.shield);
    else f.previewMade = CombineArmour(g_Inventory.armor[a], g_Inventory.armor[b], table, f.armor);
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
    // Links to weapons, gems and worn equipment are read from the parts' own entries, so they are
    // cut for both parts before either is removed. The two entries differ, as the part list
    // refuses one part for both places.
    for (int32_t e : {first, second}) {
        const size_t i = size_t(e - 1);
        if (family == kFamilyBlades) {
            // A blade mounted in a weapon: the weapon is taken apart first.
            TakeWeaponApart(g_Inventory.blades[i].assembledWeaponSlot);
        } else if (family == kFamilyShields) {
            UnequipPiece(kKindShield, e);
            FreeShieldGems(g_Inventory.shields[i]);
        } else {
            UnequipPiece(kKindArmor, e);
        }
    }
    RemoveInventoryEntry(kind, first);
    RemoveInventoryEntry(kind, second);
    const size_t i = size_t(first - 1);
    if (family == kFamilyBlades) {
        g_Inventory.blades[i] = f.blade;
        g_Inventory.blades[i].index = uint8_t(first);
    } else if (family == kFamilyShields) {
        // The preview was copied from the first shield before its gems were freed, so its gem
        // slots must be emptied here or they would still name those gems.
        g_Inventory.shields[i] = f.shield;
        g_Inventory.shields[i].index = uint8_t(first);
        g_Inventory.shields[i].gemSlots = {};
        g_Inventory.shields[i].equipped = 0;
    } else {
        g_Inventory.armor[i] = f.armor;
        g_Inventory.armor[i].index = uint8_t(first);
        g_Inventory.armor[i].limb = 0;
    }
    // This call counts entries from 0, unlike the pair. It comes before compacting, while the new
    // item is still known to sit at the first part's entry.
    AppendContainerOrder(kind, uint8_t(first - 1));
    CompactInventoryContainer(kind);
    // The old numbers no longer stand for the chosen parts.
    w.pair = {};
}

// An empty place is entry 0 and gets an empty name.
std::span<const uint8_t> PartName(int32_t family, int32_t entry) {
    if (entry < 1) return {};
    const size_t i = size_t(entry - 1);
    if (family == kFamilyBlades) return ItemNameText(g_Inventory.blades[i].definition);
    if (family == kFamilyShields) return ComposeShieldEntryText(g_Inventory.shields[i]);
    return ComposeArmorEntryText(g_Inventory.armor[i]);
}

// Window 0 names the preview (the placeholder without one), windows 11 and 12 the parts.
void ShowFamilyWindows(int32_t family) {
    const FamilyScreen& f = g_Family;
    std::span<const uint8_t> preview = g_WorkshopTexts.noPreview;
    if (f.previewMade) {
        const uint32_t id = family == kFamilyBlades ? f.blade.definition : family == kFamilyShields ? f.shield.base.definition : f.armor.definition;
        preview = ItemNameText(id);
    }
    SetupMenuWindow(0, 155, 18, 165, 0, preview);
    // The window's selected flag shows the cursor: 1 marks window 11 and 2 marks window 12; on 0
    // or 3 neither is marked.
    for (int32_t k = 0; k < 2; ++k)
        if (MenuWindow* w = SetupMenuWindow(11 + k, 155, 34 + 16 * k, 165, 0, PartName(family, g_Workshop.pair[size_t(k)])))
            w->selected = f.cursor == k + 1 ? 1 : 0;
}

// Whether either chosen part is mounted in a weapon (only blades are).
bool PairMounted(int32_t family) {
    if (family != kFamilyBlades) return false;
    for (int32_t e : g_Workshop.pair)
        if (e >= 1 && e <= int32_t(Inventory::kBlades) && g_Inventory.blades[size_t(e - 1)].assembledWeaponSlot != 0) return true;
    return false;
}

// One family screen: the two places, the preview, the part lists and the confirm prompt.
int32_t RunFamilyScreen(int32_t family, int32_t begin) {
    // Returns 0 while it runs, 1 after a combination, -1 when the player backs out with no place
    // left to empty, and kLeaveMenu to close the menu.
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
    if (f.step == kFamilyPlaces) {
        ShowFamilyWindows(family);
        if (both) {
            // "OK" on row 3, pulsing grey.
            ++f.blink;
            const int32_t pulse = Render::SineFixed(f.blink * 128) >> 5;
            // Clamped so that the grey fits a colour byte whatever the sine gives, before it is
            // repeated in the three channels.
            const uint32_t grey = uint32_t(std::clamp(0x40 + pulse, 0, 255));
            DrawAsciiText("OK", PackScreenXY(175, 32 + 16 * 2), grey | grey << 8 | grey << 16, nullptr);
        }
    }
    switch (f.step) {
    case kFamilyPlaces:
        if (Pressed(kPadTriangle)) return kLeaveMenu;
        if (Pressed(kPadCross)) {
            PlaySystemSfx6();
            // Cross empties the places one at a time, the last filled first. After filling 1 and
            // then 2, the first press empties 2, the second empties 1 and the third goes back.
            if (f.lastFilled == 0) return -1;
            w.pair[size_t(f.lastFilled - 1)] = 0;
            f.lastFilled = w.pair[0] != 0 ? 1 : w.pair[1] != 0 ? 2 : 0;
            ComputePreview(family);
            return 0;
        }
        // Start confirms from any row once both places are filled; circle does so only on row 3.
        if ((Pressed(kPadStart) && both) || (Pressed(kPadCircle) && f.cursor == 3)) {
            // The cursor can still be on row 3 after cross has emptied a place. There is no
            // preview then, so the prompt stays shut.
            if (!f.previewMade) {
                PlaySystemSfx7();  // the tables give no result for this pair
                return 0;
            }
            OpenAnswers(PairMounted(family) ? g_WorkshopTexts.confirmMountedQuestion : g_WorkshopTexts.confirmQuestion);
            DrawEquipmentComparison(1);
            f.step = kFamilyAnswers;
            return 0;
        }
        if (Pressed(kPadCircle)) {
            if (f.cursor == 0) {
                PlaySystemSfx7();
                return 0;
            }
            OpenEntryList(FamilyKind(family), 44, FamilyParts(family));
            f.step = kFamilyPartList;
            return 0;
        }
        if ((g_Pads.repeat & (kPadUp | kPadDown)) != 0) {
            // Row 3 exists only with both places filled. Up adds rows - 1 instead of taking 1 off,
            // which keeps the value from going negative: from 0 with four rows it gives 3. With
            // both directions held, up wins.
            const int32_t rows = both ? 4 : 3;
            f.cursor = (f.cursor + ((g_Pads.repeat & kPadUp) != 0 ? rows - 1 : 1)) % rows;
            Audio::PlaySystemSfx4();
        }
        return 0;
    case kFamilyPartList: {
        UpdateMenuItemList();
        const int32_t r = PollMenuItemListChoice();
        if (r == kListOpen) return 0;
        // Set before the result is examined, so cancelling the list also returns to the places.
        f.step = kFamilyPlaces;
        if (r == kListClose) return kLeaveMenu;
        if (r < 0 || size_t(r) >= g_ListedEntries.size()) return 0;
        const uint8_t e = g_ListedEntries[size_t(r)];
        // The list opens only with the cursor on 1 or 2, so these are this place and the other
        // one: cursor 1 gives pair[0] and pair[1], cursor 2 the reverse.
        uint8_t& place = w.pair[size_t(f.cursor - 1)];
        uint8_t& other = w.pair[size_t(2 - f.cursor)];
        // Choosing the part that already fills this place takes it out again.
        if (place == e) {
            place = 0;
        } else if (other == e) {
            PlaySystemSfx7();  // one part cannot fill both places
        } else {
            place = e;
            f.lastFilled = f.cursor;
            // With the first place just filled and the second empty, the cursor moves on to the
            // second.
            if (f.cursor == 1 && w.pair[1] == 0) f.cursor = 2;
        }
        ComputePreview(family);
        return 0;
    }
    default: {
        const Answer answer = PollAnswers();
        if (answer == Answer::Choosing) return 0;
        // Pairs with the call made with 1 when the prompt opened; it stands before the branches so
        // that it runs for every answer.
        DrawEquipmentComparison(2);
        if (answer == Answer::Leave) return kLeaveMenu;
        if (answer == Answer::Back) {
            f.step = kFamilyPlaces;
            return 0;
        }
        CommitCombination(family);
        return 1;
    }
    }
}

int32_t CountFamily(int32_t family) { return int32_t(FamilyParts(family).size()); }

}  // namespace

int32_t RunBladeCombine(int32_t begin) { return RunFamilyScreen(kFamilyBlades, begin); }
int32_t RunShieldCombine(int32_t begin) { return RunFamilyScreen(kFamilyShields, begin); }
int32_t RunArmourCombine(int32_t begin) { return RunFamilyScreen(kFamilyArmour, begin); }

// Beginning sets the first step and runs it in the same call. Returns 0 while a list or a family
// screen runs and -1 when the family list is cancelled. A family screen's -1 is not passed on but
// brings the family list back.
int32_t RunCombineFamilyMenu(int32_t begin) {
    WorkshopState& w = g_Workshop;
    using Handler = int32_t (*)(int32_t);
    static constexpr Handler kFamilies[3] = {RunBladeCombine, RunShieldCombine, RunArmourCombine};
    if (begin != 0) w.familyStep = kListBuild;
    switch (w.familyStep) {
    case kListBuild: {
        if (!AreMenuWindowsIdle()) return 0;
        std::array<MenuListEntry, 3> rows{};
        std::array<uint32_t, 3> values{};
        for (int32_t n = 0; n < 3; ++n) {
            // A combination needs two parts, so a smaller count restricts the row. The help text
            // index stops at 2: a count of 5 uses the text for two or more.
            const int32_t count = CountFamily(n + 1);
            rows[size_t(n)] = {g_WorkshopTexts.families[size_t(n)], g_WorkshopTexts.familyHelp[size_t(n)][size_t(std::min(count, 2))]};
            values[size_t(n)] = count < 2 ? kRowRestricted : 0;
        }
        OpenMenuList(3, kFamilyListCode, rows, values);
        w.familyStep = kListPolling;
        return 0;
    }
    case kListPolling: {
        const int32_t r = PollMenuListChoice();
        if (r == kListOpen) return 0;
        if (r < 0) return r == kListClose ? kLeaveMenu : -1;
        // Families are numbered from 1, list rows from 0.
        w.family = std::clamp(r, 0, 2) + 1;
        CloseOtherMenuWindows(0);
        if (LoadCombinationTable(w.family) < 0) {
            PlaySystemSfx7();
            w.familyStep = kListBuild;
            return 0;
        }
        // The table is only queued at this point. The begin call can do without it because it
        // empties the pair, and ComputePreview then returns early.
        kFamilies[w.family - 1](1);
        w.familyStep = kFamilyRunning;
        return 0;
    }
    case kFamilyRunning: {
        // The family screen is not polled until the load has finished, so no preview reads a
        // half-filled table. With no table at all, the family list is built again.
        const int32_t loaded = LoadCombinationTable(0);
        if (loaded == 0) return 0;
        if (loaded < 0) {
            w.familyStep = kListBuild;
            return 0;
        }
        const int32_t r = kFamilies[w.family - 1](0);
        if (r == 0) return 0;
        // Every way out of the family screen frees the table, so choosing the same family again
        // loads it anew.
        FreeCombinationTable();
        if (r == -1) {
            w.familyStep = kListBuild;
            return 0;
        }
        return r;
    }
    default: w.familyStep = kListBuild; return 0;
    }
}
// Lets the workshop's reset functions clear g_Family, which is visible only in this file.
void WorkshopCommon::ResetFamilyScreen() { g_Family = {}; }

}  // namespace OV::Game
