/*
 * Turns one piece of equipment into display values and animates three panels from them, all
 * through the global g_EquipmentPanels. A loader clears the old values, finds or assembles the
 * piece, copies its numbers in and ends by setting kind, index and the selectable pages. Drawing
 * never goes back to the containers, so a changed entry shows only after its loader runs again.
 * The three panel functions share a convention: a nonzero command only changes the panel's state,
 * while command 0 advances the slide by one frame and draws. ResetEquipmentPanels has to run
 * first, since zeroed state has no containers and a different durability mode.
 */
#include "game/menu/EquipmentPanels.h"

#include "core/Log.h"
#include "game/base/Actor.h"
#include "game/base/EquipAssembly.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/EquipParts.h"
#include "game/combat/Inventory.h"
#include "game/field/Actors.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuText.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace OV::Game {

// Starts with empty container spans, so each lookup by index finds nothing until
// ResetEquipmentPanels or SetPanelContainers supplies tables.
EquipmentPanelState g_EquipmentPanels{};

namespace {

using Audio::PlaySfx;
using Audio::PlaySystemSfx7;

using Render::PacketTag;

// The order of these labels is the row order of classValues, and likewise below for affinityValues
// and typeValues; reordering one side alone mislabels the numbers.
constexpr const char* kClassLabels[6] = {"#HUMAN", "#BEAST", "#UNDEAD", "#PHANTOM", "#DRAGON", "#EVIL"};
constexpr const char* kAffinityLabels[7] = {"#PHYSICAL", "#AIR", "#FIRE", "#EARTH", "#WATER", "#LIGHT", "#DARK"};
constexpr const char* kTypeLabels[3] = {"#BLUNT", "#EDGED", "#PIERCING"};
// The first index is the group DrawEquipmentComparison picks from the panel kind: 0 plain, 1
// attack, 2 defence. The second is the attribute row.
constexpr const char* kAttributeLabels[3][3] = {{"#STRENGTH", "#INTELLIGENCE", "#AGILITY"},
                                                {"#ATTACK/STR", "#ATTACK/INT", "#AGILITY"},
                                                {"#DEFENSE/STR", "#DEFENSE/INT", "#AGILITY"}};
constexpr const char* kPageNames[3] = {"CLASS", "AFFINITY", "TYPE"};
// Bar colours: positive set and negative set, four lines each (top to bottom).
constexpr uint32_t kBarPositive[4] = {0xC08040, 0xA06030, 0x804020, 0x603010};
constexpr uint32_t kBarNegative[4] = {0x4080C0, 0x3060A0, 0x204080, 0x103060};
constexpr uint32_t kGuideColour = 0x303030;
// The shade quads: a dark grey subtracted from the screen (draw mode 2, B - F).
constexpr uint32_t kShadeColour = 0x202020, kShadeDrawMode = 0xE1000040u;

PanelContainers& Containers() { return g_EquipmentPanels.containers; }

// Comparing the weapon table alone is enough to tell the sets apart as long as all six spans are
// switched together, as SetPanelContainers does. The loaders use a worn piece's live block only
// when this holds, because the slots of another container do not refer to what the player wears.
bool IsInventoryContainers() { return Containers().weapons.data() == g_Inventory.weapons.data(); }

// Indexes are 1-based: 1 gives table[0], and the table's size gives its last element. Zero,
// negative and larger values give nullptr, which the loaders treat as an empty panel.
template <typename T>
const T* EntryAt(std::span<T> table, int32_t index) {
    if (index < 1 || size_t(index) > table.size()) return nullptr;
    return &table[size_t(index - 1)];
}

// Checks a 1-based part reference before anything subtracts one from it. Callers must handle 0 as
// "no part" themselves where the part is optional, since 0 is refused here.
bool PartRef(int32_t index, size_t size, const char* what, const char* holder) {
    if (index >= 1 && size_t(index) <= size) return true;
    Core::LogFormat(Core::LogLevel::Warn, "menu", "{} of a {} names entry {} of {}: refused", what, holder, index, size);
    return false;
}

// Rounds up so that a small remainder still shows: 1 and 100 give 1, 101 gives 2. Zero and
// negative values give 0.
uint16_t Hundreds(int32_t v) { return uint16_t((std::max(v, 0) + 99) / 100); }

// Copies only as many elements as both arrays have. Any further output elements keep their
// contents, which are zero here because the loaders call ClearEquipmentPanel first.
template <size_t N, size_t M>
void CopyValues(std::array<int16_t, N>& out, const std::array<int16_t, M>& in) {
    for (size_t i = 0; i < std::min(N, M); ++i) out[i] = in[i];
}
// The same for signed byte tables; each value is widened with its sign, so negative stats stay
// negative.
template <size_t N, size_t M>
void CopyValues(std::array<int16_t, N>& out, const std::array<int8_t, M>& in) {
    for (size_t i = 0; i < std::min(N, M); ++i) out[i] = in[i];
}

// For pieces without a separate comparison column. Storing the same numbers on both sides makes
// CompareColour return the neutral colour for each row.
void SetClassAffinity(const auto& classes, const auto& affinities) {
    EquipmentPanelState& s = g_EquipmentPanels;
    CopyValues(s.classValues, classes);
    CopyValues(s.classCompare, classes);
    CopyValues(s.affinityValues, affinities);
    CopyValues(s.affinityCompare, affinities);
}

// Element 0 is the grip type and elements 1 to 3 are the values of the three type rows, hence the
// shift by one.
void SetTypes(const std::array<int8_t, 4>& types) {
    EquipmentPanelState& s = g_EquipmentPanels;
    s.gripType = types[0];
    for (size_t i = 0; i < 3; ++i) s.typeValues[i] = types[i + 1];
}

// The last step of most loaders. Index 0 records that nothing is shown; the mask says which stat
// pages can be selected for this kind.
void Finish(uint8_t kind, int32_t index, int32_t mask) {
    g_EquipmentPanels.kind = kind;
    g_EquipmentPanels.index = uint8_t(index);
    SetPanelPages(mask);
}

// The panels' values from an assembled weapon, shield or armour block. Weapons and shields
// show alike: class and affinity totals with their comparison column, damage types,
// durability and the attributes.
template <typename Block, typename Types>
void FillWeaponOrShield(const Block& b, const Types& damageTypes) {
    EquipmentPanelState& s = g_EquipmentPanels;
    CopyValues(s.classValues, b.classTotals[0]);
    CopyValues(s.classCompare, b.classTotals[1]);
    CopyValues(s.affinityValues, b.affinityTotals[0]);
    CopyValues(s.affinityCompare, b.affinityTotals[1]);
    SetTypes(damageTypes);
    SetPanelDurability(b.dp, b.maximumDp, b.pp, b.maximumPp);
    SetPanelAttributes(b.strength.current, b.intelligence.current, b.agility.current, 1);
    // Has to follow SetPanelAttributes, which sets the base values equal to the current ones. With
    // the real bases in place the comparison panel can colour an attribute that differs from its
    // base.
    s.baseAttributes = {b.strength.base, b.intelligence.base, b.agility.base, 0};
}

// A weapon takes its type values from the grip, while damageType selects which of the type rows is
// highlighted.
void FillWeapon(const EquippedWeapon& w) {
    FillWeaponOrShield(w, w.grip.damageTypeValues);
    g_EquipmentPanels.damageType = int16_t(w.damageType);
    // Must come after FillWeaponOrShield, because SetPanelAttributes inside it zeroes range and
    // risk and hides their rows. Only the low byte of the weapon's range is shown.
    SetPanelRangeRisk(int32_t(w.range & 0xFF), w.cost, 0, 1);
}

// Leaves the range and risk rows hidden and damageType at the 0 set by ClearEquipmentPanel.
void FillShield(const EquippedShield& sh) { FillWeaponOrShield(sh, sh.damageTypeValues); }

// The maxima are parameters because the callers take them from different places: the container
// entry or the worn block's own part. Base attributes stay equal to the current ones, so the item
// column of the comparison is neutral.
void FillArmour(const EquippedArmor& block, int32_t maximumDp, int32_t maximumPp, bool accessory) {
    EquipmentPanelState& s = g_EquipmentPanels;
    CopyValues(s.classValues, block.classTotals[0]);
    CopyValues(s.classCompare, block.classTotals[1]);
    CopyValues(s.affinityValues, block.affinityTotals[0]);
    CopyValues(s.affinityCompare, block.affinityTotals[1]);
    SetTypes(block.damageTypeValues);
    SetPanelDurability(block.dp, maximumDp, block.pp, maximumPp);
    SetPanelAttributes(block.strength.current, block.intelligence.current, block.agility.current, accessory ? 2 : 1);
}

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }

void FillRect(PacketTag* entry, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    // A bar of length 0 ends here and emits no packet.
    if (w <= 0 || h <= 0) return;
    if (PacketTag* p = EmitPacket(entry, 3)) {
        // The colour is cut to 24 bits so that it cannot alter the command in the top byte.
        p[1] = 0x60000000u | (colour & 0xFFFFFF);
        p[2] = PackScreenXY(x, y);
        p[3] = PackScreenXY(w, h);
    }
}

// The frame behind a bar: a row of eleven dark shade quads, the four 45-pixel guide
// lines (two above, two below the bar) and eight short diagonal ticks at the ends and
// quarter marks, inside a draw-mode pair. Packets go in at the front of their entry,
// so the subtractive mode emitted last is drawn first and the menu's mode restored.
void DrawStatBarFrame(int32_t x, int32_t y) {
    // One layer behind the bar's own, so that the frame never covers the coloured lines.
    PacketTag* entry = MenuEntry(kMenuLayerFront - 1);
    EmitOneWordPacket(kMenuArtDrawMode, entry);
    for (const int32_t gy : {y, y + 1, y + 6, y + 7})
        EmitThreeWordPacket(entry, 0x40000000u | kGuideColour, PackScreenXY(x - 22, gy), PackScreenXY(x + 22, gy));
    for (const int32_t k : {-24, -12, 12, 24})
        for (const int32_t gy : {y, y + 6}) {
            // Ticks on the left half step one pixel right and those on the right half one pixel
            // left, which mirrors them around x: the outer left tick runs from x - 24 to x - 23,
            // the outer right one from x + 24 to x + 23.
            const int32_t dx = k < 0 ? 1 : -1;
            EmitThreeWordPacket(entry, 0x40000000u | kGuideColour, PackScreenXY(x + k, gy), PackScreenXY(x + k + dx, gy + 1));
        }
    // Each quad is 4 pixels wide, so eleven of them cover x - 22 to x + 22 without gaps. They span
    // y + 2 to y + 6, the rows the bar itself occupies.
    for (int32_t q = 0; q < 11; ++q)
        if (PacketTag* p = EmitPacket(entry, 5)) {
            const int32_t qx = x - 22 + 4 * q;
            p[1] = 0x2A000000u | kShadeColour;
            p[2] = PackScreenXY(qx, y + 2);
            p[3] = PackScreenXY(qx + 4, y + 2);
            p[4] = PackScreenXY(qx, y + 6);
            p[5] = PackScreenXY(qx + 4, y + 6);
        }
    EmitOneWordPacket(kShadeDrawMode, entry);
}

// One bar: four one-pixel lines from x toward the value's side, over its frame.
void DrawStatBar(int32_t x, int32_t y, int32_t value) {
    PacketTag* entry = MenuEntry(kMenuLayerFront);
    const int32_t length = StatBarLength(value);
    const uint32_t* colours = length >= 0 ? kBarPositive : kBarNegative;
    // FillRect needs a positive width, so a negative bar starts at its far end. A value of -50
    // gives length -12: the lines start at x - 12, are 12 wide and end at x.
    const int32_t left = length >= 0 ? x : x + length;
    for (int32_t line = 0; line < 4; ++line) FillRect(entry, left, y + 2 + line, std::abs(length), 1, colours[line]);
    DrawStatBarFrame(x, y);
}

uint32_t CompareColour(int32_t value, int32_t compare) {
    return value > compare ? kTextBetter : value < compare ? kTextWorse : kTextNeutral;
}

// A number right-aligned at the position, in the colour given.
void DrawDigitsCompared(int32_t value, uint32_t position, uint32_t colour, PacketTag* entry) {
    char text[16];
    // The longest result is the mark, a sign, ten digits and the terminator, 13 of the 16 bytes.
    std::snprintf(text, sizeof text, "#%d", value);
    DrawAsciiText(text, position, colour, entry);
}

// Any page other than class and affinity yields 3, so DrawStatPagePanel returns before this call
// when no page is selected.
int32_t PageRows(int32_t page) { return page == kStatPageClass ? 6 : page == kStatPageAffinity ? 7 : 3; }

}  // namespace

// The spans view the tables inside g_Inventory and copy no entries, so later loads see changes
// made there.
PanelContainers InventoryPanelContainers() {
    Inventory& v = g_Inventory;
    return {v.weapons, v.blades, v.grips, v.shields, v.armor, v.gems};
}

// Keeps only the views: the tables must stay alive while they are set here. The values on display
// do not change until the next loader call.
void SetPanelContainers(const PanelContainers& containers) { g_EquipmentPanels.containers = containers; }

// Wipes the displayed values but keeps kind, index, the page selection, the reference table and
// the slide states, so changing the item neither restarts an animation nor moves the player off
// the current page.
void ClearEquipmentPanel() {
    EquipmentPanelState& s = g_EquipmentPanels;
    s.classValues = s.classCompare = s.affinityValues = s.affinityCompare = {};
    s.gripType = 0;
    s.typeValues = {};
    s.damageType = 0;
    s.dpCurrent = s.dpMaximum = s.ppCurrent = s.ppMaximum = 0;
    SetPanelAttributes(0, 0, 0, 1);
}

// DP is stored in hundreds and PP unchanged: DP 250 of 1000 becomes 3 of 10. Callers pass raw DP
// and must not divide it beforehand.
void SetPanelDurability(int32_t dpCurrent, int32_t dpMaximum, int32_t ppCurrent, int32_t ppMaximum) {
    EquipmentPanelState& s = g_EquipmentPanels;
    s.dpCurrent = Hundreds(dpCurrent);
    s.dpMaximum = Hundreds(dpMaximum);
    s.ppCurrent = uint16_t(ppCurrent);
    s.ppMaximum = uint16_t(ppMaximum);
}

void SetPanelAttributes(int32_t strength, int32_t intelligence, int32_t agility, int32_t mode) {
    EquipmentPanelState& s = g_EquipmentPanels;
    s.strength = int16_t(strength);
    s.intelligence = int16_t(intelligence);
    s.agility = int16_t(agility);
    s.attributeMode = int16_t(mode);
    // Equal bases mean no difference to colour; a caller with real base values overwrites them
    // afterwards.
    s.baseAttributes = {s.strength, s.intelligence, s.agility, 0};
    // Range and risk are dropped with each new set of attributes, so SetPanelRangeRisk has to be
    // called after this method, not before.
    s.range = s.risk = s.spare = s.showRangeRisk = 0;
}

// Values are cut to a byte. A nonzero show adds the range and risk rows to the comparison panel.
void SetPanelRangeRisk(int32_t range, int32_t risk, int32_t spare, int32_t show) {
    EquipmentPanelState& s = g_EquipmentPanels;
    s.range = uint8_t(range);
    s.risk = uint8_t(risk);
    s.spare = uint8_t(spare);
    s.showRangeRisk = uint8_t(show);
}

// Walks the cycle 0, 1, 2, 3 and skips 3, which stands for no page. From page 2 with mask 3 it
// tries 3, then returns 0. The fourth step lands on the starting page again, so a sole available
// page returns itself; an empty mask also returns the page unchanged.
int32_t NextStatPage(int32_t page) {
    const uint8_t mask = g_EquipmentPanels.pageMask & 7;
    for (int32_t step = 1; step <= 4; ++step) {
        const int32_t p = (page + step) & 3;
        if (p < 3 && (mask & (1u << p)) != 0) return p;
    }
    return page;
}

// Keeps the current page when the new mask still has it, so browsing items stays on one page.
// Otherwise it moves to the next available one: page 2 with mask 3 becomes page 0. An empty mask
// selects kStatPageNone, and a later nonempty mask leaves that state again.
void SetPanelPages(int32_t mask) {
    EquipmentPanelState& s = g_EquipmentPanels;
    s.pageMask = uint8_t(mask & 7);
    if (s.currentPage > 3) s.currentPage = 0;
    if (s.currentPage == kStatPageNone || (s.pageMask & (1u << s.currentPage)) == 0)
        s.currentPage = uint8_t(s.pageMask == 0 ? kStatPageNone : NextStatPage(s.currentPage));
}

bool BuildPanelWeapon(EquippedWeapon& record, const WeaponEntry& entry, const PanelContainers& c) {
    record = {};
    // All references are checked before any is used, because the code below subtracts one and
    // indexes directly. The blade is required; a grip or gem slot of 0 means the part is absent.
    // Checking stops at the first bad reference, so one warning is logged at most.
    bool ok = PartRef(entry.bladeSlot, c.blades.size(), "blade", "weapon") &&
              (entry.gripSlot == 0 || PartRef(entry.gripSlot, c.grips.size(), "grip", "weapon"));
    for (int32_t g = 0; g < 3 && ok; ++g)
        ok = entry.gemSlots[size_t(g)] == 0 || PartRef(entry.gemSlots[size_t(g)], c.gems.size(), "gem", "weapon");
    if (!ok) return false;
    WeaponAssembly a{};
    a.name = entry.nameGlyphs;
    const BladeEntry& blade = c.blades[entry.bladeSlot - 1u];
    a.blade = ExpandBladeEntry(blade);
    if (entry.gripSlot != 0) a.grip = ExpandGripEntry(c.grips[entry.gripSlot - 1u]);
    for (size_t g = 0; g < 3; ++g)
        if (entry.gemSlots[g] != 0) a.gems[g] = ExpandGemEntry(c.gems[entry.gemSlots[g] - 1u]);
    a.ownSlot = entry.index;
    // The parent slot comes from the blade entry, not from the weapon entry.
    a.parent = blade.assembledWeaponSlot;
    AssembleEquippedWeapon(record, a);
    return true;
}

bool BuildPanelShield(EquippedShield& record, const ShieldEntry& entry, const PanelContainers& c) {
    record = {};
    // The low seven bits of a shield's gem slot are the 1-based gem index, while the test for an
    // empty slot looks at the whole value. A slot of 0x83 names gem 3, element 2 of the table;
    // 0x80 is not empty but has index 0, so it is refused.
    for (size_t g = 0; g < 3; ++g)
        if (entry.gemSlots[g] != 0 && !PartRef(entry.gemSlots[g] & 0x7F, c.gems.size(), "gem", "shield")) return false;
    ShieldAssembly a{};
    a.base = ExpandArmorEntry(entry.base);
    for (size_t g = 0; g < 3; ++g)
        if (entry.gemSlots[g] != 0) a.gems[g] = ExpandGemEntry(c.gems[(entry.gemSlots[g] & 0x7Fu) - 1u]);
    a.ownSlot = entry.index;
    AssembleEquippedShield(record, a);
    return true;
}

void LoadWeaponStats(int32_t index) {
    ClearEquipmentPanel();
    const WeaponEntry* entry = EntryAt(Containers().weapons, index);
    if (entry != nullptr && entry->bladeSlot != 0) {
        EquippedWeapon built{};
        const EquippedWeapon* w = &built;
        // An equipped Inventory weapon is read from the player's live block, but only if that
        // block's slot matches this entry. In all other cases a temporary record is assembled from
        // the parts.
        const ActorStats* player = IsInventoryContainers() && entry->equipped != 0 ? GetActorStats(0) : nullptr;
        if (player != nullptr && player->weapon.ownSlot == entry->index) w = &player->weapon;
        else if (!BuildPanelWeapon(built, *entry, Containers())) index = 0;
        if (index != 0) FillWeapon(*w);
    } else {
        index = 0;
    }
    Finish(kPanelWeapon, index, 7);
}

// Reads the entry directly, as a blade needs no assembly. It has no type values of its own, so
// mask 3 offers only the class and affinity pages.
void LoadEquipmentStatArrays(int32_t index) {
    ClearEquipmentPanel();
    if (const BladeEntry* b = EntryAt(Containers().blades, index); b != nullptr && b->definition != 0) {
        SetClassAffinity(b->classes, b->affinities);
        SetPanelDurability(b->dp, b->maximumDp, b->pp, b->maximumPp);
        SetPanelAttributes(b->strength, b->intelligence, b->agility, 1);
        // The damage type is held in the low two bits of the flags: flags of 6 give type 2.
        g_EquipmentPanels.damageType = int16_t(b->flags & 3);
        SetPanelRangeRisk(b->range, b->cost, 0, 1);
    } else {
        index = 0;
    }
    Finish(kPanelBlade, index, 3);
}

// A grip contributes type values and attributes only, so the type page is the sole one offered;
// durability stays at zero.
void LoadGripStats(int32_t index) {
    ClearEquipmentPanel();
    if (const GripEntry* g = EntryAt(Containers().grips, index); g != nullptr && g->definition != 0) {
        SetTypes(g->types);
        SetPanelAttributes(g->strength, g->intelligence, g->agility, 1);
    } else {
        index = 0;
    }
    Finish(kPanelGrip, index, 4);
    g_EquipmentPanels.currentPage = kStatPageType;
}

void LoadShieldStats(int32_t index) {
    ClearEquipmentPanel();
    const ShieldEntry* entry = EntryAt(Containers().shields, index);
    if (entry != nullptr && entry->base.definition != 0) {
        EquippedShield built{};
        const EquippedShield* sh = &built;
        // Follows the same rule as for weapons: the live block is used for the player's own
        // equipped shield, an assembled copy otherwise.
        const ActorStats* player = IsInventoryContainers() && entry->equipped != 0 ? GetActorStats(0) : nullptr;
        if (player != nullptr && player->shield.ownSlot == entry->index) sh = &player->shield;
        else if (!BuildPanelShield(built, *entry, Containers())) index = 0;
        if (index != 0) FillShield(*sh);
    } else {
        index = 0;
    }
    Finish(kPanelShield, index, 7);
}

void LoadArmorStats(int32_t index) {
    ClearEquipmentPanel();
    const ArmorEntry* a = EntryAt(Containers().armor, index);
    uint8_t kind = kPanelArmor;
    if (a != nullptr && a->definition != 0) {
        // Category 7 marks an accessory within the armour table. It changes the panel kind and the
        // attribute mode, and it rules out reading a body part's block.
        const bool accessory = a->category == 7;
        kind = accessory ? kPanelAccessory : kPanelArmor;
        EquippedArmor built{};
        const EquippedArmor* block = &built;
        // A limb of 1 to 5 selects element 0 to 4 of the player's body parts. The range test
        // protects that index; an entry with another limb value is assembled from its own data
        // instead.
        const ActorStats* player = IsInventoryContainers() && !accessory && a->limb >= 1 && a->limb <= 5 ? GetActorStats(0)
                                                                                                      : nullptr;
        if (player != nullptr) block = &player->bodyParts[a->limb - 1u].armor;
        else AssembleEquippedArmor(built, ExpandArmorEntry(*a));
        // Current durability comes from the block, which may be the live one, but the maxima come
        // from the container entry.
        FillArmour(*block, a->maximumDp, a->maximumPp, accessory);
    } else {
        index = 0;
    }
    Finish(kind, index, 7);
}

// Gems show class, affinity and attributes but no durability or types, hence mask 3 and the zeros
// left by the clear.
void LoadGemStats(int32_t index) {
    ClearEquipmentPanel();
    if (const GemEntry* g = EntryAt(Containers().gems, index); g != nullptr && g->definition != 0) {
        SetClassAffinity(g->classes, g->affinities);
        SetPanelAttributes(g->strength, g->intelligence, g->agility, 1);
    } else {
        index = 0;
    }
    Finish(kPanelGem, index, 3);
}

// Unlike the accessory case in LoadArmorStats, this sets no durability and makes the comparison
// column equal to the totals, so the rows are drawn neutral.
void LoadAccessoryStats(int32_t index) {
    ClearEquipmentPanel();
    const ArmorEntry* a = EntryAt(Containers().armor, index);
    if (a != nullptr && a->definition != 0) {
        EquippedArmor block{};
        BuildEquippedAccessory(block, a);
        SetClassAffinity(block.classTotals[0], block.affinityTotals[0]);
        SetTypes(block.damageTypeValues);
        SetPanelAttributes(block.strength.current, block.intelligence.current, block.agility.current, 2);
    } else {
        index = 0;
    }
    g_EquipmentPanels.kind = kPanelAccessory;
    g_EquipmentPanels.index = uint8_t(index);
    SetPanelPages(7);
}

void LoadWeaponPanel(const EquippedWeapon& weapon) {
    ClearEquipmentPanel();
    const bool present = weapon.blade.definition != 0;
    if (present) FillWeapon(weapon);
    // A worn piece may have slot 0, which would read as an empty panel; raising it to 1 keeps a
    // present piece distinct.
    Finish(kPanelWeapon, present ? std::max<int32_t>(weapon.ownSlot, 1) : 0, 7);
}

// The base definition decides whether a shield is there, since a shield can exist without gems.
void LoadShieldPanel(const EquippedShield& shield) {
    ClearEquipmentPanel();
    const bool present = shield.base.definition != 0;
    if (present) FillShield(shield);
    Finish(kPanelShield, present ? std::max<int32_t>(shield.ownSlot, 1) : 0, 7);
}

// Here the maxima come from the armour's own part, as no container entry is involved.
void LoadArmourPanel(const EquippedArmor& armour) {
    ClearEquipmentPanel();
    const bool present = armour.part.definition != 0;
    if (present) FillArmour(armour, armour.part.maximumDp, armour.part.maximumPp, false);
    Finish(kPanelArmor, present ? std::max<int32_t>(armour.ownSlot, 1) : 0, 7);
}

// Shows the totals alone, without durability, in the same way as LoadAccessoryStats.
void LoadAccessoryPanel(const EquippedArmor& accessory) {
    ClearEquipmentPanel();
    const bool present = accessory.part.definition != 0;
    if (present) {
        SetClassAffinity(accessory.classTotals[0], accessory.affinityTotals[0]);
        SetTypes(accessory.damageTypeValues);
        SetPanelAttributes(accessory.strength.current, accessory.intelligence.current, accessory.agility.current, 2);
    }
    Finish(kPanelAccessory, present ? std::max<int32_t>(accessory.ownSlot, 1) : 0, 7);
}

int32_t DurabilityGaugeFill(int32_t current, int32_t maximum) {
    const int32_t m = maximum <= 0 ? 1 : maximum;
    // Adding m - 1 rounds up, so any current value above 0 fills at least one step: 1 of 100 gives
    // 163 / 100 = 1, 50 of 100 gives 32. The clamp covers a current value above its maximum.
    return std::clamp((std::max(current, 0) * 64 + m - 1) / m, 0, 64);
}

// A value of 25 gives 6 and -30 gives -7. From 100 upwards the bar stays at its full 24.
int32_t StatBarLength(int32_t value) { return std::clamp(value * 6 / 25, -24, 24); }

void DrawDurabilityPanel(int32_t command) {
    EquipmentPanelState& s = g_EquipmentPanels;
    if (command != 0) {
        // A command holds the mode times four plus the gauge bits. 3 slides both gauges in and 11
        // puts both in place at once. With bit 2 set, as in 4, the gauge bits are ignored, so the
        // panel slides out with the gauges it already shows.
        s.durabilityMode = uint8_t(command / 4);
        if ((command & 4) == 0) s.durabilityGauges = uint8_t(command & 3);
        return;
    }
    if (s.durabilityMode == 2) s.durabilitySlide = 5;
    else if (s.durabilityMode == 1 && s.durabilitySlide > 0) --s.durabilitySlide;
    else if (s.durabilityMode == 0 && s.durabilitySlide < 5) ++s.durabilitySlide;
    if (s.durabilitySlide == 0 || s.durabilityGauges == 0) return;
    // The panel rises 8 pixels per step: slide 1 draws at y 208, slide 5 at the resting 176.
    const int32_t x = kDurabilityPanelX, y0 = kDurabilityPanelY + (5 - s.durabilitySlide) * 8;
    PacketTag* entry = MenuEntry(kMenuLayerFront);
    int32_t y = y0;
    for (int32_t gauge = 0; gauge < 2; ++gauge) {
        // A gauge that is not selected takes no space, since y advances only after a drawn one; PP
        // alone sits in the top place.
        if ((s.durabilityGauges & (1u << gauge)) == 0) continue;
        const int32_t current = gauge == 0 ? s.dpCurrent : s.ppCurrent;
        const int32_t maximum = gauge == 0 ? s.dpMaximum : s.ppMaximum;
        DrawAsciiText(gauge == 0 ? "DP" : "PP", PackScreenXY(x, y), kTextNeutral, entry);
        // The maximum is drawn first because the x position it returns places the sprite and the
        // current value beside it.
        const int32_t next = DrawBcdDigits(0, x + 96, y, uint32_t(maximum), entry);
        DrawDigitSprite(2, next - 2, y + 3, 0, entry);
        DrawBcdDigits(1, next - 10, y - 2, uint32_t(current), entry);
        DrawGaugeBar(gauge, DurabilityGaugeFill(current, maximum), entry, x + 2, y + 11);
        y += 24;
    }
}

void StepStatPagePanel(int32_t command) {
    EquipmentPanelState& s = g_EquipmentPanels;
    if (command > 0) {
        s.pageMask = uint8_t(command & 7);
        // Starting from 3 makes the search begin at page 0, so mask 6 opens page 1. Bit 3 of the
        // command keeps the page that was current.
        if ((command & 8) == 0) s.currentPage = uint8_t(s.pageMask == 0 ? kStatPageNone : NextStatPage(3));
        s.pagePanelMode = command;
        s.slideCounter = 10;
        return;
    }
    if (command < 0) {
        // Only a shown panel can start to leave; the slide continues from its present counter, so
        // closing halfway through reverses the motion.
        if (s.pagePanelMode > 0) s.pagePanelMode = -1;
        return;
    }
    if (s.pagePanelMode > 0) {
        // The page button is ignored until the panel has arrived.
        if (s.slideCounter > 0) {
            --s.slideCounter;
        } else if (Pressed(kPadSquare)) {
            const int32_t next = NextStatPage(s.currentPage);
            // Getting the same page back means there is no other to switch to, which is answered
            // with a different sound.
            if (next != s.currentPage) {
                s.currentPage = uint8_t(next);
                PlaySfx(126, 14);
            } else {
                PlaySystemSfx7();
            }
        }
    } else if (s.pagePanelMode < 0) {
        // The last step hides the panel without drawing it. Drawn frames therefore have a counter
        // of 0 to 9, and 0 is the resting position that needs no table entry.
        if (++s.slideCounter >= 10) {
            s.slideCounter = 10;
            s.pagePanelMode = 0;
            return;
        }
    } else {
        return;
    }
    const int32_t offset = s.slideCounter == 0 ? 0 : -int32_t(g_MenuModuleTables.slideSteps[size_t(s.slideCounter)]);
    DrawStatPagePanel(kStatPanelX + offset);
}

void DrawStatPagePanel(int32_t x) {
    EquipmentPanelState& s = g_EquipmentPanels;
    PacketTag* entry = MenuEntry(kMenuLayerFront);
    // Tab row: the three page names, current bright, available neutral, others dark.
    int32_t tx = x + 34;
    for (int32_t page = 0; page < 3; ++page) {
        const bool available = (s.pageMask & (1u << page)) != 0;
        const uint32_t colour = page == s.currentPage ? kTextNeutral : available ? kTextDim : 0x202020;
        DrawAsciiText(kPageNames[page], PackScreenXY(tx, kStatPanelTabY), colour, entry);
        tx += MeasureLabelWidth(kPageNames[page]) + 8;
    }
    const int32_t page = s.currentPage;
    // With no page selected only the tab names are drawn, and the arrays below are never indexed.
    if (page > 2) return;
    const int32_t rows = PageRows(page);
    const int16_t* values = page == 0 ? s.classValues.data() : page == 1 ? s.affinityValues.data() : s.typeValues.data();
    // Types have no comparison values, so they are compared with themselves and come out neutral.
    const int16_t* compare = page == 0 ? s.classCompare.data() : page == 1 ? s.affinityCompare.data() : s.typeValues.data();
    const char* const* labels = page == 0 ? kClassLabels : page == 1 ? kAffinityLabels : kTypeLabels;
    const bool weaponView = s.kind == kPanelWeapon && s.pageMask == 7;
    int32_t largest = INT32_MIN, largestRow = -1;
    if (page == 1)
        for (int32_t r = 0; r < rows; ++r)
            if (values[r] > largest) largest = values[r], largestRow = r;
    // The difference column needs the flag in reference[15] and a piece that offers all three
    // pages; the type page has no reference values.
    const bool difference = page < 2 && s.reference[15] != 0 && s.pageMask == 7;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t y = kStatPanelRowY + 16 * r;
        const int32_t v = values[r];
        uint32_t valueColour = CompareColour(v, compare[r]);
        uint32_t labelColour = kTextNeutral;
        if (weaponView && page == 1) {
            // On a weapon's affinity page a changed value keeps its better or worse colour. Among
            // the unchanged ones only the largest row is bright.
            valueColour = v == compare[r] ? (r == largestRow ? kTextNeutral : kTextDim) : CompareColour(v, compare[r]);
        } else if (weaponView && page == 2) {
            // damageType counts from 1 and rows from 0, so type 2 lights row 1. With type 0 no row
            // is lit.
            valueColour = labelColour = r + 1 == s.damageType ? kTextNeutral : kTextDim;
        }
        DrawAsciiText(labels[r], PackScreenXY(x + 64, y), labelColour, entry);
        DrawDigitsCompared(v, PackScreenXY(x + 88, y), valueColour, entry);
        if (difference) {
            // The six class references come first, so affinity row r is at 6 + r, up to element
            // 12.
            const int32_t ref = s.reference[size_t(page * 6 + r)];
            const int32_t d = v - ref;
            DrawDigitsCompared(d, PackScreenXY(x + 164, y), d >= 0 ? kTextBetter : kTextWorse, entry);
            // With a reference of 10, a value of 15 shows 5 and a plus, 10 shows 0 and a star, and
            // 8 shows -2 without a mark.
            if (v >= ref) DrawAsciiText(v > ref ? "#+" : "#*", PackScreenXY(x + 172, y), kTextBetter, entry);
        }
        DrawStatBar(x + 116, y, v);
    }
}

// The low four bits choose the actor, and 16 or more asks for the base attributes on both sides:
// 18 means actor 2 that way. If there is no such actor, all the values stay zero.
void LoadComparisonActor(int32_t slot) {
    EquipmentPanelState& s = g_EquipmentPanels;
    s.actorSlot = uint8_t(slot & 15);
    s.withoutOnly = slot >= 16 ? 1 : 0;
    s.actorWith = s.actorWithout = {};
    s.actorRangeChange = s.actorRiskChange = 0;
    if (const ActorStats* a = GetActorStats(s.actorSlot)) {
        s.actorWithout = {a->strength.base, a->intelligence.base, a->agility.base};
        s.actorWith = s.withoutOnly != 0 ? s.actorWithout
                                         : std::array<int16_t, 3>{a->strength.current, a->intelligence.current,
                                                                  a->agility.current};
    }
}

void DrawEquipmentComparison(int32_t command) {
    EquipmentPanelState& s = g_EquipmentPanels;
    if (command == 1 || command == 2) {
        s.comparisonMode = uint8_t(command);
        // Sliding in starts at 11 and sliding out at 7, as the counter runs down in one mode and
        // up in the other.
        s.comparisonCounter = uint8_t(15 - 4 * command);
        return;
    }
    if (command != 0 || s.comparisonMode == 0) return;
    int32_t offset = 0;
    if (s.comparisonMode == 1) {
        if (s.comparisonCounter > 0) --s.comparisonCounter;
        offset = g_MenuModuleTables.slideSteps[std::min<size_t>(s.comparisonCounter, 16)];
    } else {
        // From 7 the panel is drawn at offsets 256, 288 and 320, then hidden on the following
        // frame.
        if (s.comparisonCounter >= 10) {
            s.comparisonMode = 0;
            return;
        }
        offset = 32 * ++s.comparisonCounter;
    }
    PacketTag* entry = MenuEntry(kMenuLayerFront);
    const int32_t x = kComparisonPanelX + offset;
    int32_t y = kComparisonPanelY;
    DrawAsciiText("ORG/EQP", PackScreenXY(x + 40, y), kTextNeutral, entry);
    y += 12;
    // Without these two rows the attribute rows move up, because y advances only inside this
    // block.
    if (s.showRangeRisk != 0) {
        DrawAsciiText("#RANGE", PackScreenXY(x + 40, y), kTextNeutral, entry);
        DrawDigitsCompared(s.range, PackScreenXY(x + 76, y), kTextNeutral, entry);
        DrawDigitsCompared(s.range + s.actorRangeChange, PackScreenXY(x + 112, y), kTextNeutral, entry);
        y += 12;
        DrawAsciiText("#RISK", PackScreenXY(x + 40, y), kTextNeutral, entry);
        DrawDigitsCompared(s.risk, PackScreenXY(x + 76, y), kTextNeutral, entry);
        DrawDigitsCompared(s.risk, PackScreenXY(x + 112, y), kTextNeutral, entry);
        y += 12;
    }
    // Each kind is a single bit, so one mask tests several kinds. Accessories, gems and an empty
    // kind get the plain labels.
    const int32_t group = (s.kind & (kPanelWeapon | kPanelBlade | kPanelGrip)) != 0  ? 1
                          : (s.kind & (kPanelShield | kPanelArmor)) != 0            ? 2
                                                                                    : 0;
    const int16_t values[3] = {s.strength, s.intelligence, s.agility};
    for (int32_t r = 0; r < 3; ++r, y += 12) {
        DrawAsciiText(kAttributeLabels[group][r], PackScreenXY(x + 40, y), kTextNeutral, entry);
        if (s.attributeMode == 0) {
            DrawAsciiText("#??", PackScreenXY(x + 76, y), kTextNeutral, entry);
            DrawAsciiText("#??", PackScreenXY(x + 112, y), kTextNeutral, entry);
            continue;
        }
        DrawDigitsCompared(values[r], PackScreenXY(x + 76, y), CompareColour(values[r], s.baseAttributes[size_t(r)]),
                           entry);
        // The second column is the actor's base plus this item, coloured against the actor's
        // current value. With base 50, current 60 and an item worth 12 it shows 62 as better.
        const int32_t eqp = s.actorWithout[size_t(r)] + values[r];
        DrawDigitsCompared(eqp, PackScreenXY(x + 112, y), CompareColour(eqp, s.actorWith[size_t(r)]), entry);
    }
}

// Must run once per frame, because each call also moves the slides and reads the page button.
void DrawEquipmentPanels() {
    DrawDurabilityPanel(0);
    StepStatPagePanel(0);
    DrawEquipmentComparison(0);
}

void ResetEquipmentPanels() {
    g_EquipmentPanels = {};
    g_EquipmentPanels.containers = InventoryPanelContainers();
    // Mode 0 would print question marks in place of the attributes.
    g_EquipmentPanels.attributeMode = 1;
    // Mode 0 would make the durability slide start counting up at once; mode 1 with a slide of 0
    // keeps the panel hidden.
    g_EquipmentPanels.durabilityMode = 1;
    g_EquipmentPanels.slideCounter = 10;
}

void ResetEquipmentPanelsState() { ResetEquipmentPanels(); }

}  // namespace OV::Game
