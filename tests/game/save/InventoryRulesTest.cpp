/*
 * Checks which inventories, storage containers and order rows are accepted or refused, comparing
 * the error text in full. The table-driven tests go through one runner that builds a fresh sample
 * state, applies a single edit function and validates the result, so no row sees another row's
 * changes. The two closing tests call the order compaction directly on hand-built items and rows.
 * Slots in the messages count from 1 while the arrays count from 0, so a fault in blades[0] is
 * reported as slot 1.
 */
#include "game/save/InventoryRules.h"

#include "support/SaveStateBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace OV::Game::Save {
namespace {

using namespace OV::Test::SaveFixture;

// The braces zero the whole body before the sample goes in, so whatever the builder leaves alone
// reads as empty.
SaveStateBody SampleBody() {
    SaveStateBody body{};
    PutSampleInventory(body);
    return body;
}

// The edit changes the body in place through its reference. The error is matched as a complete
// string, so rewording a validator message means updating the rows that quote it.
struct RuleCase {
    const char* name;
    std::function<void(SaveStateBody&)> edit;
    const char* error;  // null: accepted
};

// The checks are EXPECT rather than ASSERT, so a failing row does not stop the ones after it, and
// the trace puts the row's name into the failure output.
void RunCases(std::initializer_list<RuleCase> cases) {
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Building the sample again for each row lets an edit leave the state broken without any
        // cleanup.
        SaveStateBody body = SampleBody();
        c.edit(body);
        const Core::Status result = ValidateInventoryModel(body, kItemBounds);
        if (c.error == nullptr) {
            EXPECT_TRUE(result) << result.ErrorText();
        } else {
            EXPECT_EQ(result.ErrorText(), c.error);
        }
    }
}

TEST(InventoryModelRules, EmptyAndSampleStatesPass) {
    // A zeroed state holds no items and no references, and having nothing is legal.
    const SaveStateBody empty{};
    EXPECT_TRUE(ValidateInventoryModel(empty, kItemBounds));
    const Core::Status sample = ValidateInventoryModel(SampleBody(), kItemBounds);
    EXPECT_TRUE(sample) << sample.ErrorText();
}

// Several limits are tested from both sides: DP 100 passes and 101 fails, blade category 9 passes
// and 10 fails, grip category 4 passes and 5 fails. The blade ID bound is exclusive, so 19 is
// accepted and 20 refused. An ID must also fall in the range of its own list, which is why a
// shield with ID 90 and a gem with ID 110 are refused.
TEST(InventoryModelRules, RecordRules) {
    RunCases({
        {"blade dp = maximum", [](auto& b) { b.inventory.blades[0].dp = 100; }, nullptr},
        {"blade dp over maximum", [](auto& b) { b.inventory.blades[0].dp = 101; },
         "inventory.blades/slot 1: invalid ID, category, material or DP/PP"},
        {"blade id at bounds[0]", [](auto& b) { b.inventory.blades[0].definition = 20; },
         "inventory.blades/slot 1: invalid ID, category, material or DP/PP"},
        {"blade id bounds[0] - 1", [](auto& b) { b.inventory.blades[0].definition = 19; }, nullptr},
        {"blade category 9", [](auto& b) { b.inventory.blades[0].category = 9; }, nullptr},
        {"blade category 10", [](auto& b) { b.inventory.blades[0].category = 10; },
         "inventory.blades/slot 1: invalid ID, category, material or DP/PP"},
        {"grip category 4, capacity 3", [](auto& b) { b.inventory.grips[0].category = 4; }, nullptr},
        {"grip category 5", [](auto& b) { b.inventory.grips[0].category = 5; },
         "inventory.grips/slot 1: invalid ID, category or gem capacity"},
        {"grip capacity 4", [](auto& b) { b.inventory.grips[0].gemCapacity = 4; },
         "inventory.grips/slot 1: invalid ID, category or gem capacity"},
        {"armor limb 8", [](auto& b) { b.inventory.armor[1].limb = 8; },
         "inventory.armor/slot 2: invalid ID, limb, material or DP/PP"},
        {"shield id in the gem range", [](auto& b) { b.inventory.shields[0].base.definition = 90; },
         "inventory.shields/slot 1: invalid ID, gem capacity, material or DP/PP"},
        {"gem id in the misc range", [](auto& b) { b.inventory.gems[2].definition = 110; },
         "inventory.gems/slot 3: invalid definition ID"},
        {"misc count 0", [](auto& b) { b.inventory.misc[1].count = 0; }, "inventory.misc/slot 2: invalid ID or count"},
        {"storage record rule", [](auto& b) { b.storage.blades[4].pp = 11; },
         "storage.blades/slot 5: invalid ID, category, material or DP/PP"},
        {"storage record before inventory reference",
         [](auto& b) {
             // Both containers are edited, and the expected message is the inventory one: blade 1
             // names weapon 2 as its parent while the sample's weapon 1 is the one that holds it.
             b.storage.misc[0] = {110, 0, 1};
             b.inventory.blades[0].assembledWeaponSlot = 2;
         },
         "inventory.blades/slot 1: parent disagrees with weapon references"},
    });
}

// Links run both ways and must agree. A weapon or shield names its parts by slot number, and the
// part names its owner back: the plain slot for a weapon, 128 plus the slot for a shield, 0 when
// loose. A bad number is reported on the weapon or shield, a wrong owner on the part.
TEST(InventoryModelRules, ReferenceRules) {
    // Inventory blades and grips are numbered 1 to 16 and gems 1 to 48, so 17 and 49 are refused,
    // as is a grip of 0 beside a real blade. The fourth gem byte of a weapon is not treated as a
    // reference, so 200 passes there.
    RunCases({
        {"loose weapon fields while empty",
         [](auto& b) {
             b.inventory.weapons[3] = {};
             // With the rest of the slot zeroed, a grip number and gem numbers do not make it a
             // weapon. They are ignored instead of being reported as dangling.
             b.inventory.weapons[3].gripSlot = 5, b.inventory.weapons[3].gemSlots = {9, 9, 9, 9};
         },
         nullptr},
        {"empty weapon equipped", [](auto& b) { b.inventory.weapons[3].equipped = 1; },
         "inventory.weapons/slot 4: empty slot is equipped"},
        {"empty shield equipped", [](auto& b) { b.inventory.shields[5].equipped = 1; },
         "inventory.shields/slot 6: empty slot is equipped"},
        {"shared blade",
         [](auto& b) {
             // Grip 2 is made to name weapon 2 correctly, which leaves blade 1, already used by
             // weapon 1, as the shared part.
             PutGrip(b.inventory, 2).assembledWeaponSlot = 2;
             b.inventory.weapons[1] = {2, 1, 2, 0, {}, {}};
         },
         "inventory.weapons/slot 2: blade=1, grip=2: dangling or shared part"},
        {"grip 0", [](auto& b) { b.inventory.weapons[0].gripSlot = 0; },
         "inventory.weapons/slot 1: blade=1, grip=0: dangling or shared part"},
        {"blade 17", [](auto& b) { b.inventory.weapons[0].bladeSlot = 17; },
         "inventory.weapons/slot 1: blade=17, grip=1: dangling or shared part"},
        {"grip 17", [](auto& b) { b.inventory.weapons[0].gripSlot = 17; },
         "inventory.weapons/slot 1: blade=1, grip=17: dangling or shared part"},
        {"empty blade", [](auto& b) { b.inventory.weapons[0].bladeSlot = 9; },
         "inventory.weapons/slot 1: blade=9, grip=1: dangling or shared part"},
        {"loose blade naming a weapon", [](auto& b) { PutBlade(b.inventory, 4).assembledWeaponSlot = 2; },
         "inventory.blades/slot 4: parent disagrees with weapon references"},
        {"loose grip naming a weapon", [](auto& b) { PutGrip(b.inventory, 4).assembledWeaponSlot = 1; },
         "inventory.grips/slot 4: parent disagrees with weapon references"},
        {"weapon gem with the wrong owner", [](auto& b) { b.inventory.gems[0].equippedItemSlot = 2; },
         "inventory.gems/slot 1: parent disagrees with equipment references"},
        {"shield gem must carry 129", [](auto& b) { b.inventory.gems[1].equippedItemSlot = 1; },
         "inventory.gems/slot 2: parent disagrees with equipment references"},
        {"loose gem must carry 0", [](auto& b) { b.inventory.gems[2].equippedItemSlot = 1; },
         "inventory.gems/slot 3: parent disagrees with equipment references"},
        {"gem beyond the grip's capacity",
         [](auto& b) {
             b.inventory.grips[0].gemCapacity = 1;
             // Gem 1 is a real gem that belongs to this weapon, but it now sits at index 1 while a
             // capacity of 1 allows index 0 alone.
             b.inventory.weapons[0].gemSlots = {0, 1, 0, 0};
         },
         "inventory.weapons/slot 1: gems[1]=1: dangling, duplicate or excess reference"},
        {"gem past the list", [](auto& b) { b.inventory.weapons[0].gemSlots[2] = 49; },
         "inventory.weapons/slot 1: gems[2]=49: dangling, duplicate or excess reference"},
        {"shield gem 129 is gem 1",
         [](auto& b) {
             // Shield references carry an offset of 128, so 129 means gem 1. Moving that gem takes
             // all four edits: the weapon lets go of it, its owner becomes shield 1 (128 + 1), and
             // the shield gets room for a second gem before naming it.
             b.inventory.weapons[0].gemSlots[0] = 0;
             b.inventory.gems[0].equippedItemSlot = 129;
             b.inventory.shields[0].base.gemCapacity = 2;
             b.inventory.shields[0].gemSlots[1] = 129;
         },
         nullptr},
        {"shield gem 128",
         [](auto& b) {
             b.inventory.shields[0].base.gemCapacity = 2;
             // Taking the offset off 128 leaves gem number 0, which is no gem.
             b.inventory.shields[0].gemSlots[1] = 128;
         },
         "inventory.shields/slot 1: gems[1]=128: dangling, duplicate or excess reference"},
        {"weapon gem 129", [](auto& b) { b.inventory.weapons[0].gemSlots[1] = 129; },
         "inventory.weapons/slot 1: gems[1]=129: dangling, duplicate or excess reference"},
        {"gem of a weapon and a shield",
         [](auto& b) {
             b.inventory.shields[0].base.gemCapacity = 2;
             // Weapon 1 still holds gem 1 here. The shield gets the complaint because its
             // reference is the second one to that gem.
             b.inventory.shields[0].gemSlots[1] = 128 + 1;
         },
         "inventory.shields/slot 1: gems[1]=129: dangling, duplicate or excess reference"},
        {"fourth gem byte", [](auto& b) { b.inventory.weapons[0].gemSlots[3] = 200; }, nullptr},
        {"storage weapon reaches storage gems",
         [](auto& b) {
             // Storage has a longer gem list than the inventory, so 49 is a valid reference here.
             // What fails is the gem's side of the link, since its owner was not set. The limit
             // for storage shows in the next row, where 193 is refused.
             PutGem(b.storage, 49);
             b.storage.weapons[2].gemSlots[2] = 49;
         },
         "storage.gems/slot 49: parent disagrees with equipment references"},
        {"storage weapon gem 193", [](auto& b) { b.storage.weapons[2].gemSlots[2] = 193; },
         "storage.weapons/slot 3: gems[2]=193: dangling, duplicate or excess reference"},
    });
}

// Among carried items at most one weapon and one shield may be equipped, and a limb may be worn
// once. The complaint names the later slot, where the conflict appears.
TEST(InventoryModelRules, EquipRules) {
    RunCases({
        {"two equipped weapons",
         [](auto& b) {
             PutWeapon(b.inventory, 2, 2, 2).equipped = 1;
             PutWeapon(b.inventory, 5, 3, 3).equipped = 1;
             // Clearing weapon 1 makes slot 2 the first equipped weapon, so slot 5 is where the
             // second one is found.
             b.inventory.weapons[0].equipped = 0;
         },
         "inventory.weapons/slot 5: multiple equipped weapons"},
        {"two equipped shields", [](auto& b) { PutShield(b.inventory, 4).equipped = 1; },
         "inventory.shields/slot 4: multiple equipped shields"},
        {"limb worn twice", [](auto& b) { PutArmor(b.inventory, 5, 43, 2); },
         "inventory.armor/slot 5: duplicate or invalid equipped limb 2"},
        {"empty armor slot wearing a limb", [](auto& b) { b.inventory.armor[3].limb = 1; },
         "inventory.armor/slot 4: duplicate or invalid equipped limb 1"},
        {"two equipped weapons in storage",
         [](auto& b) {
             // The single-weapon rule applies to the inventory, not to storage, so two equipped
             // flags are accepted here.
             b.storage.weapons[2].equipped = 1;
             PutWeapon(b.storage, 4, 8, 8).equipped = 1;
         },
         nullptr},
    });
}

// Order rows hold 1-based slot numbers, and a slot may go unnamed without harm. For the stored
// index, the grip and gem rows show that the low byte counts: 258 is 256 + 2 and passes in slot 2,
// and -255 reads as 1.
TEST(InventoryModelRules, OrderRowsAndStoredIndices) {
    RunCases({
        {"rows 1, 2 with an unnamed weapon", [](auto& b) { PutWeapon(b.inventory, 3, 3, 3); }, nullptr},
        {"rows 0, 1",
         [](auto& b) {
             // Rows must be packed from the front. A zero ends the list, so the 1 behind it is
             // refused even though weapon 1 exists.
             b.inventoryOrder.weapons[0] = 0;
             b.inventoryOrder.weapons[1] = 1;
         },
         "inventory_order.weapons/slot 2: reference 1 follows an empty row"},
        {"blade rows 1, 1", [](auto& b) { b.inventoryOrder.blades[1] = 1; },
         "inventory_order.blades/slot 2: duplicate reference 1"},
        {"weapon row 9", [](auto& b) { b.inventoryOrder.weapons[1] = 9; },
         "inventory_order.weapons/slot 2: reference 9 exceeds capacity 8"},
        {"gem row 49", [](auto& b) { b.inventoryOrder.gems[3] = 49; },
         "inventory_order.gems/slot 4: reference 49 exceeds capacity 48"},
        {"empty before duplicate",
         [](auto& b) {
             b.inventoryOrder.armor = {};
             // Row 1 already fails because armor slot 3 is empty, so the repeat in row 2 is not
             // reached.
             b.inventoryOrder.armor[0] = 3, b.inventoryOrder.armor[1] = 3;
         },
         "inventory_order.armor/slot 1: reference 3 points to an empty slot"},
        {"blade index 5 in slot 4", [](auto& b) { PutBlade(b.inventory, 4).index = 5; },
         "inventory.blades/slot 4: stored index 5, expected 4"},
        {"grip index 258 in slot 2", [](auto& b) { PutGrip(b.inventory, 2).index = 258; }, nullptr},
        {"grip index 3 in slot 2", [](auto& b) { PutGrip(b.inventory, 2).index = 3; },
         "inventory.grips/slot 2: stored index 3, expected 2"},
        {"gem index -255 reads 1", [](auto& b) { b.inventory.gems[0].index = -255; }, nullptr},
        {"weapon index before a blade row",
         [](auto& b) {
             // Two faults in different lists fix the reporting order: the weapon's stored index
             // comes out ahead of the blade row.
             b.inventory.weapons[0].index = 4;
             b.inventoryOrder.blades[1] = 17;
         },
         "inventory.weapons/slot 1: stored index 4, expected 1"},
        {"blade row before a later list",
         [](auto& b) {
             b.inventoryOrder.blades[1] = 17;
             // The misc row is edited as well, yet the blade row is the one reported.
             b.inventoryOrder.misc[5] = 200;
         },
         "inventory_order.blades/slot 2: reference 17 exceeds capacity 16"},
    });
}

// Compaction keeps the relative order of the rows that survive and does not sort them.
TEST(InventoryOrderCompaction, ClosesGapsAndDropsEmptySlots) {
    InventoryItems items{};
    PutGem(items, 2);
    PutGem(items, 5);
    InventoryOrder rows{};
    // The rows read 0, 5, 3, 0, 2. Gem 3 does not exist and is dropped, the zeros close up, and 5,
    // 2 remain with zeros behind them.
    rows.gems[1] = 5, rows.gems[2] = 3, rows.gems[4] = 2;
    ASSERT_TRUE(CompactInventoryOrder(items, rows, OrderList::Gems));
    EXPECT_EQ(rows.gems[0], 5);
    EXPECT_EQ(rows.gems[1], 2);
    for (size_t k = 2; k < rows.gems.size(); ++k) EXPECT_EQ(rows.gems[k], 0) << k;
    // The compacted rows must satisfy the validator, which refuses gaps and references to empty
    // slots.
    EXPECT_TRUE(ValidateInventoryOrder(items, rows, OrderList::Gems));

    InventoryOrder zero{};
    ASSERT_TRUE(CompactInventoryOrder(items, zero, OrderList::Misc));
    EXPECT_EQ(zero.misc, InventoryOrder{}.misc);
}

// No items exist in this test, so the faults must be noticed before references to empty slots are
// dropped, or the rows would simply vanish.
TEST(InventoryOrderCompaction, RefusesRepeatsAndRowsPastTheCapacity) {
    const InventoryItems items{};
    InventoryOrder rows{};
    // Rows 1 and 3 both say 4, and the message names the later one.
    rows.armor[0] = 4, rows.armor[1] = 7, rows.armor[2] = 4;
    EXPECT_EQ(CompactInventoryOrder(items, rows, OrderList::Armor).ErrorText(),
              "inventory_order.armor/slot 3: duplicate reference 4");
    InventoryOrder past{};
    // Index 6 is row 7 in the message, and 9 is one past the eight weapon slots.
    past.weapons[6] = 9;
    EXPECT_EQ(CompactInventoryOrder(items, past, OrderList::Weapons).ErrorText(),
              "inventory_order.weapons/slot 7: reference 9 exceeds capacity 8");
}

}  // namespace
}  // namespace OV::Game::Save
