#pragma once
// The detail view of one carried item that the inventory screens open: a dispatcher
// by item kind to six handlers (weapon, blade, grip, shield, armour, gem). Each pins
// the chosen row as a title, shows the comparison panel and the item's sub-rows, pages
// through the kind with L1/R1 and closes with Triangle or Cross. The kind icons of
// the inventory screens are drawn here too. The storage screens keep their own
// handlers (StorageDetail).

#include <array>
#include <cstdint>
#include <span>

namespace OV::Game {

// The comparison panel's field cursor, shared by the detail views of carried items and
// of an actor's worn pieces: 21 fields (0-1 the heading rows, 2-8 the stat page's rows,
// 9-15 the piece and its parts, 16-20 further stats).
inline constexpr int32_t kDetailFields = 21;
inline constexpr int32_t kDetailHeadingField = 9;
// Field flags: the low nibble counts the piece's part rows; bit 4 shows fields 16-17,
// bit 5 field 0, bit 6 field 1.
inline constexpr uint32_t kFieldsExtraStats = 1u << 4, kFieldsHeading0 = 1u << 5, kFieldsHeading1 = 1u << 6;

// The menu module's tables of the field cursor: per field its neighbour for Up, Down,
// Left and Right, its cursor position (packed x, y) and its help text. Native records
// with no known place in the module: empty until filled (a field without a neighbour
// keeps the cursor, one without a position draws no cursor).
struct EquipmentDetailFieldTables {
    std::span<const std::array<uint8_t, 4>> neighbours;
    std::span<const uint32_t> positions;
    std::array<std::span<const uint8_t>, kDetailFields> help{};
};
extern EquipmentDetailFieldTables g_EquipmentDetailFields;

// Whether the field cursor may stop on a field: 2-4 and 18-20 always, 5-7 unless the
// stat page is 2, 8 only on page 1, 9-15 while the part rows reach it, 0, 1 and 16-17
// by their flag bits.
bool IsEquipmentDetailFieldShown(int32_t field, uint32_t flags);
// The field the repeat mask's direction (Up, Down, Left, Right by priority) moves to:
// the neighbour chain is followed past hidden fields; when it comes back to the start
// (or runs out of the table) on a hidden start the nearest shown field below, then
// above, is taken. No direction, or no neighbour known: the same field.
int32_t MoveEquipmentDetailCursor(int32_t field, uint32_t flags);
// The nearest shown field from field: itself, else below, else above.
int32_t NearestEquipmentDetailField(int32_t field, uint32_t flags);

struct EquipmentDetailState {
    int32_t kind = -1;
    uint8_t openWord = 0;       // 1 open, 2 closing, 0 closed
    uint8_t triangle = 0;       // closed with Triangle
    uint8_t detailState = 0;    // the menu's detail state
    std::array<uint8_t, 3> displayFlags{1, 1, 1};
    // The running handler.
    int32_t rowWindow = 0, position = 0, counter = 0, state = 0;
    uint8_t cursorOff = 0;  // the menu's cursor is off the list: the panel's cursor left its heading
    int32_t helpField = 9;  // the comparison panel's cursor field (9 its heading)
    uint8_t fieldCursorMode = 0;  // 1: an armour piece other than type 7 (its own field set)
    uint8_t cursorSlot = 0;       // the field cursor's sprite slot
    std::array<char, 8> gemSlotLine{};
};
extern EquipmentDetailState g_EquipmentDetail;

// request: bits 0-3 kind, 4-11 position + 1, 12-19 the chosen row's window; 0 steps.
// 0 while running, -2 closed with Triangle, else the handler's result.
int32_t RunItemDetailSubScreen(uint32_t request);
void DrawItemKindIcons(int32_t window, int32_t mode);
// The x left of which the pop-up title (window 31) carries kind k's icon in the
// inventory list's column (kinds 1, 5 and 6); 0 for a kind that is always drawn lit.
int32_t KindIconTitleThreshold(int32_t kind);
void SetItemDetailFlags(uint8_t value);
void PinItemDetailRow(int32_t window);
void BeginItemDetail(int32_t window, int32_t panelMode);
void EndItemDetail(int32_t sound);
void RememberItemListPosition(int32_t kind, int32_t position);
int32_t CycleItemListPosition(int32_t kind, int32_t position);
void ResetItemDetailSubScreens();

namespace EquipmentDetail {
// arg: bits 0-7 position + 1, 8-15 the row window; 0 steps; nonzero once closed.
int32_t RunWeaponDetail(int32_t arg);
int32_t RunBladeDetail(int32_t arg);
int32_t RunGripDetail(int32_t arg);
int32_t RunShieldDetail(int32_t arg);
int32_t RunArmourDetail(int32_t arg);
int32_t RunGemDetail(int32_t arg);
}  // namespace EquipmentDetail

void ResetEquipmentDetailState();

}  // namespace OV::Game
