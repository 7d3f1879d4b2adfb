#pragma once
// The workshop (direct screen 13): a six-entry list where the room allows item work:
// assembling a weapon, setting gems, taking a weapon or shield apart, renaming a
// weapon, repairing all equipment, and combining two blades, shields or armour pieces
// by three result tables read from the disc.

#include "game/base/InventoryRecords.h"
#include "game/menu/FieldMenuTexts.h"

#include <array>
#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr std::array<uint8_t, 7> kWorkshopMaterialMasks{0x00, 0x0E, 0x18, 0x38, 0xC0, 0x3E, 0xFE};
inline constexpr std::array<uint16_t, 5> kGripBladeMasks{0x0000, 0x000E, 0x00F0, 0x0100, 0x0200};
inline constexpr std::array<int32_t, 3> kSameMaterialFactors{4, 6, 8}, kMixedMaterialFactors{3, 5, 7};
extern const std::array<std::array<uint8_t, 6>, 6> kClassSelectorTable;
extern const std::array<std::array<uint8_t, 7>, 7> kAffinitySelectorTable;

struct CombinationTableFile {
    uint32_t sector, bytes;
};
enum CombineFamily : int32_t { kFamilyBlades = 1, kFamilyShields = 2, kFamilyArmour = 3 };
inline constexpr std::array<CombinationTableFile, 3> kCombinationTableFiles{
    CombinationTableFile{85274, 14336}, CombinationTableFile{85281, 2048}, CombinationTableFile{85282, 6144}};

// The workshop module's data with no known place in it: the list's rows and help texts
// (with the reasons a row is disabled), the family list's rows and helps, the
// placeholder name of an empty preview, the combine prompt, and each material's strength, intelligence
// and agility bonus.
struct WorkshopTexts {
    std::array<MenuTextSpan, 6> rows{}, rowHelp{}, rowReasons{};
    std::array<MenuTextSpan, 3> families{};
    std::array<std::array<MenuTextSpan, 3>, 3> familyHelp{};  // none, one, two or more
    MenuTextSpan noPreview, repaired;
    std::array<MenuTextSpan, 3> confirmAnswers{};
    MenuTextSpan confirmQuestion;
    MenuTextSpan confirmMountedQuestion;  // asked instead when a part is mounted in a weapon
    std::array<MenuTextSpan, 2> pieceKinds{}, pieceKindReasons{};
    MenuTextSpan assembleQuestion, dismantleQuestion, dismantleEquippedQuestion;
    std::array<std::array<int8_t, 3>, 8> materialBonus{};
};
extern WorkshopTexts g_WorkshopTexts;

struct WorkshopState {
    uint8_t workshopKind = 0;  // the room's container access, 0 no workbench
    bool firstOpening = true;
    int32_t sub = 0;           // the running sub-screen's step
    int32_t subResult = 0;
    // The loaded result table of the chosen family (top of the game heap).
    uint8_t* table = nullptr;
    uint32_t tableBytes = 0;
    int32_t tableFamily = 0;
    void* tableSlot = nullptr;
    int32_t familyStep = 0, family = 0;
    std::array<uint8_t, 2> pair{};  // CombinePair: the chosen entries, 1-based
};
extern WorkshopState g_Workshop;

// The screen: called each frame with its step byte; it leaves by the menu state.
int32_t RunCombineScreen(uint8_t* step);

// Mixes one value set (6 class or 7 affinity values) of two parts into out: the set's
// largest (H) or smallest (L) value where either part holds it, else the parts' sum x
// factor / 10 (toward zero), clamped to -100..100.
void MixCombinedValues(std::span<const int8_t> first, std::span<const int8_t> second, std::span<int8_t> out,
                       bool classes, bool sameMaterial);
// Result records: false (logged) when an index leaves the loaded table; the preview
// is then not made.
bool CombineBlades(const BladeEntry& first, const BladeEntry& second, std::span<const uint8_t> table,
                   BladeEntry& result);
bool CombineShields(const ShieldEntry& first, const ShieldEntry& second, std::span<const uint8_t> table,
                    ShieldEntry& result);
bool CombineArmour(const ArmorEntry& first, const ArmorEntry& second, std::span<const uint8_t> table,
                   ArmorEntry& result);
// Begin with family 1..3, poll with 0: 1 when loaded, -1 (logged) when refused.
int32_t LoadCombinationTable(int32_t family);
void FreeCombinationTable();
// Every carried weapon, shield and armour piece (not kind 7) back to full DP, losing
// PP by the DP restored / 100.
void RepairAllEquipment();
int32_t RunRepairAll(int32_t begin);
int32_t RunRenameScreen(int32_t begin);
int32_t RunCombineFamilyMenu(int32_t begin);
int32_t RunBladeCombine(int32_t begin);
int32_t RunShieldCombine(int32_t begin);
int32_t RunArmourCombine(int32_t begin);
int32_t RunAssembleScreen(int32_t begin);
int32_t RunGemSettingScreen(int32_t begin);
int32_t RunDismantleScreen(int32_t begin);
void ResetWorkshopModule();

void ResetWorkshopState();

}  // namespace OV::Game
