#pragma once
// Texts and small tables the field menu screens take from their menu modules. They
// are native records of the modules' data with no known place inside them, so nothing
// fills them when a module is read: the game's data installer (and tests) fill them.
// An empty text draws nothing.

#include <array>
#include <cstdint>
#include <span>

namespace OV::Game {

using MenuTextSpan = std::span<const uint8_t>;

struct FieldMenuTexts {
    // Item menu: the help text of an empty bag.
    MenuTextSpan itemMenuEmpty;
    // Spell list: category names, their alternative names, the travel row (name,
    // description, barred description), and the spell and travel place texts.
    std::array<MenuTextSpan, 4> categoryNames{}, categoryAlternatives{};
    std::array<MenuTextSpan, 4> categoryDescriptions{};
    MenuTextSpan travelName, travelDescription, travelBarred;
    std::array<MenuTextSpan, 50> spellDescriptions{};  // 0..49 by category, as the list tables give
    std::array<MenuTextSpan, 18> spellNames{};         // category 0
    std::array<MenuTextSpan, 48> placeNames{}, placeDescriptions{};
    MenuTextSpan placeBarred;
    // Status screen module: page titles 0..7, slot names 12..19, the empty slot's
    // name and description 20 and 21; the slot list's heading.
    std::array<MenuTextSpan, 24> statusTexts{};
    MenuTextSpan slotListHeading;
    // Loot screen module: the empty-loot help, the no-room choice's rows and helps, the
    // prompts' rows, the questions (game text naming the item through string slot 0)
    // and the notice for a key item left behind; the categories' names.
    MenuTextSpan lootEmpty, lootBagView, lootDismantle, lootRegroup;
    std::array<MenuTextSpan, 3> lootNoRoomHelp{};  // second row, dismantle, regroup
    MenuTextSpan lootConfirm, lootCancel, lootDismantleQuestion, lootRegroupQuestion;
    MenuTextSpan lootLeaveQuestion, lootLeaveUntouchedQuestion, lootKeyItemNotice;
    std::array<MenuTextSpan, 7> lootCategoryNames{};
    // Storage screen module: the side headings (bag, container), the storage heading,
    // the top menu's rows and helps and the "OK" help, each side's empty-list help,
    // the action rows (move, go to, discard, discard all, sort) with their reasons, the
    // yes/no rows and the leave prompt's rows.
    std::array<MenuTextSpan, 2> storageSideHeadings{}, storageTopRows{}, storageTopHelp{}, storageEmpty{};
    MenuTextSpan storageHeading, storageOkHelp;
    std::array<MenuTextSpan, 5> storageActions{}, storageActionHelp{};
    std::array<MenuTextSpan, 8> storageRefusals{};  // mounted, set, equipped, key item, no references, no room, ...
    MenuTextSpan storageYes, storageNo, storageLeaveConfirm, storageLeaveCancel, storageDiscardQuestion;
    // Detail screens: the help texts of the help cursor's items (by item number).
    std::array<MenuTextSpan, 21> detailHelp{};
};
extern FieldMenuTexts g_FieldMenuTexts;

// The travel places: 48 place words (room list number in bits 0-15, arrival coordinates
// in bytes 2 and 3) with the step costs between neighbours.
struct FieldMenuTables {
    std::array<uint32_t, 48> travelPlaces{};
    std::array<uint8_t, 48> travelStepCosts{};
    // The detail screens' help cursor: per item the item that Up, Down, Left and Right
    // lead to, and the cursor's packed screen position.
    std::array<std::array<uint8_t, 4>, 21> detailMoves{};
    std::array<uint32_t, 21> detailPositions{};
};
extern FieldMenuTables g_FieldMenuTables;

// The travel step costs of a new game: 4 between neighbours, none after the last.
void InitTravelStepCosts();

void ResetFieldMenuTextsState();

}  // namespace OV::Game
