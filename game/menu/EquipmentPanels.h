#pragma once
// The three panels every equipment screen shows: durability ("DP"/"PP" with gauges),
// the stat pages (creature classes, affinities, damage types: eight-row value tables
// with bars) and the comparison ("ORG/EQP": range, risk and the attributes before and
// after equipping). One global state holds what they show; the loaders fill it from
// an entry of the current containers (the player's Inventory, or a storage block),
// and the menu frame draws the panels every frame.

#include "game/base/EquipPart.h"
#include "game/base/InventoryRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

// The tables the loaders index: spans over the player's Inventory or a storage block.
struct PanelContainers {
    std::span<WeaponEntry> weapons;
    std::span<BladeEntry> blades;
    std::span<GripEntry> grips;
    std::span<ShieldEntry> shields;
    std::span<ArmorEntry> armor;
    std::span<GemEntry> gems;
};

inline constexpr uint8_t kPanelNone = 0, kPanelWeapon = 1, kPanelBlade = 2, kPanelGrip = 4, kPanelShield = 8,
                         kPanelArmor = 16, kPanelAccessory = 32, kPanelGem = 64;
inline constexpr int32_t kStatPageClass = 0, kStatPageAffinity = 1, kStatPageType = 2, kStatPageNone = 3;

struct EquipmentPanelState {
    uint16_t dpCurrent, dpMaximum;  // in hundreds, rounded up
    uint16_t ppCurrent, ppMaximum;
    uint8_t helpMarker;
    uint8_t durabilityGauges;  // bit 0 DP, bit 1 PP
    uint16_t durabilitySlide;  // 0..5
    std::array<int16_t, 8> classValues, classCompare;
    std::array<int16_t, 8> affinityValues, affinityCompare;
    int16_t gripType;
    std::array<int16_t, 3> typeValues;
    int16_t damageType;  // the weapon's, 1..3
    std::array<int16_t, 16> reference;  // class then affinity; entry 15 nonzero: difference column
    int16_t strength, intelligence, agility, attributeMode;  // mode 1 normally, 2 accessory, 0 nothing
    std::array<int16_t, 4> baseAttributes;
    uint8_t kind;
    uint8_t index;  // 1-based in its container
    uint8_t currentPage;
    uint8_t pageMask;
    uint8_t lastIndex, helpCursorSlot;
    uint8_t durabilityMode;  // 0 in, 1 out, 2 in place
    uint8_t slideCounter;    // stat page slide 10..0
    int32_t pagePanelMode;   // > 0 shown (its mask), < 0 leaving, 0 hidden
    uint8_t range, risk, spare, showRangeRisk;
    // The comparison actor: slot, attributes with and without the equipment, changes.
    uint8_t actorSlot;
    uint8_t withoutOnly;
    std::array<int16_t, 3> actorWith, actorWithout;
    int16_t actorRangeChange, actorRiskChange;
    uint8_t comparisonMode;  // 0 hidden, 1 slide in, 2 slide out
    uint8_t comparisonCounter;
    PanelContainers containers;
};
static_assert(offsetof(EquipmentPanelState, classValues) == 12 && offsetof(EquipmentPanelState, gripType) == 76 &&
              offsetof(EquipmentPanelState, reference) == 86 && offsetof(EquipmentPanelState, kind) == 134 &&
              sizeof(EquipmentPanelState) == 272);
extern EquipmentPanelState g_EquipmentPanels;

// Where the panels draw (left edges and tops).
inline constexpr int32_t kStatPanelX = 0, kStatPanelRowY = 66, kStatPanelTabY = 48;
inline constexpr int32_t kDurabilityPanelX = 8, kDurabilityPanelY = 176;
inline constexpr int32_t kComparisonPanelX = 180, kComparisonPanelY = 178;

// The containers of the player's Inventory.
PanelContainers InventoryPanelContainers();
void SetPanelContainers(const PanelContainers& containers);

void ClearEquipmentPanel();
void SetPanelDurability(int32_t dpCurrent, int32_t dpMaximum, int32_t ppCurrent, int32_t ppMaximum);
void SetPanelAttributes(int32_t strength, int32_t intelligence, int32_t agility, int32_t mode);
void SetPanelRangeRisk(int32_t range, int32_t risk, int32_t spare, int32_t show);
void SetPanelPages(int32_t mask);
int32_t NextStatPage(int32_t page);

// Display records of container entries; a part reference outside its container is
// refused (logged) and the record is left empty (false).
bool BuildPanelWeapon(EquippedWeapon& record, const WeaponEntry& entry, const PanelContainers& c);
bool BuildPanelShield(EquippedShield& record, const ShieldEntry& entry, const PanelContainers& c);

// Loaders: index 1-based in the current containers, 0 none.
void LoadWeaponStats(int32_t index);
void LoadEquipmentStatArrays(int32_t index);  // a blade
void LoadGripStats(int32_t index);
void LoadShieldStats(int32_t index);
void LoadArmorStats(int32_t index);
void LoadGemStats(int32_t index);
void LoadAccessoryStats(int32_t index);
// The same from a piece an actor wears (its weapon, shield, a body part's armour, its
// accessory); an empty piece clears the panels.
void LoadWeaponPanel(const EquippedWeapon& weapon);
void LoadShieldPanel(const EquippedShield& shield);
void LoadArmourPanel(const EquippedArmor& armour);
void LoadAccessoryPanel(const EquippedArmor& accessory);

// The gauge fill of a value: ceil(current x 64 / maximum), maximum 0 as 1, 0..64.
int32_t DurabilityGaugeFill(int32_t current, int32_t maximum);
// The bar length of a stat value: value x 6 / 25, toward zero, within -24..24.
int32_t StatBarLength(int32_t value);

void DrawDurabilityPanel(int32_t command);
void StepStatPagePanel(int32_t command);
void DrawStatPagePanel(int32_t x);
void LoadComparisonActor(int32_t slot);
void DrawEquipmentComparison(int32_t command);
// The panels as the menu frame draws them each frame.
void DrawEquipmentPanels();

void ResetEquipmentPanels();
void ResetEquipmentPanelsState();

}  // namespace OV::Game
