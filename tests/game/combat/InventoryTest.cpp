/*
 * Checks how items move into, within and out of the Inventory, and how a pickup offers them first.
 * HasContainerRoom tests or moves an entry from a source container into g_Inventory, and further
 * functions consume, remove and reorder what is held there. A pickup copies its offers into a
 * staging Inventory, with one row for each item offered, and marks which rows fit. Links between a
 * weapon or shield and its parts are slot numbers counted from 1, with 0 for none, while array
 * indexes count from 0, so most expectations differ by one between the two.
 */
#include "game/combat/Inventory.h"

#include "game/base/Actor.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/ItemPickup.h"
#include "game/session/GameServices.h"
#include "support/CombatBuilder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace OV::Game {
namespace {

// Fills the container from its first entry. Each blade stores its slot number, one above its array
// index, and all other fields are cleared, so none belongs to a weapon. The caller keeps n within
// the container's 16 entries.
void FillBlades(Inventory& b, int n) {
    for (int i = 0; i < n; ++i) b.blades[i] = BladeEntry{.definition = 1, .index = static_cast<uint8_t>(i + 1)};
}
// Works like FillBlades for the 48 gem entries.
void FillGems(Inventory& b, int n) {
    for (int i = 0; i < n; ++i) b.gems[i] = GemEntry{.definition = 3, .index = static_cast<int16_t>(i + 1)};
}
// The stacks are identical, so with a count below 100 each of them could still take units of the
// same id.
void FillStacks(Inventory& b, int n, uint16_t id, uint8_t count) {
    for (int i = 0; i < n; ++i) b.misc[i] = ItemStackEntry{id, count, static_cast<uint8_t>(i + 1)};
}
// Used on the source for moves and on g_Inventory itself for removals. The weapon lands in the
// first slot, with its blade and grip in the first slot of their containers.
void SourceWeapon(Inventory& b, int gems) { OV::Test::PutWeapon(b, gems); }

// The request holds the kind in its low bits, a parent for single parts from bit 8 up, and the
// transfer bit. Without that bit the call answers whether there is room and moves nothing; kTest
// is 0 and just makes this visible.
constexpr uint32_t kTest = 0, kMove = kTransferBit;

class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        source_ = std::make_unique<Inventory>();
    }
    // The container that items come from. The table test clears it in place for each row, so the
    // reference handed to the lambdas stays good.
    std::unique_ptr<Inventory> source_;
};

// Each row prepares both containers, makes one call and then looks at g_Inventory. A move answers
// the new slot number counted from 1, a test answers 1 or 0, and 0 stands for a refusal in both.
TEST_F(InventoryTest, RoomTransfersRemovalAndCompaction) {
    // The lambdas capture this by reference, so they read the live container and not a copy made
    // when the table was built.
    Inventory& inv = g_Inventory;
    struct Case {
        const char* name;
        // May be null for rows that need nothing beyond the reset.
        std::function<void(Inventory& src)> setup;
        std::function<int32_t(Inventory& src)> act;
        int32_t answer;
        // May be null where the answer says it all. It runs after the call, as it reads what the
        // call left behind.
        std::function<bool()> after;
    };
    // A stack holds at most 100 units. Moving 10 onto 95 adds 5 and puts the other 5 in the first
    // free slot. With no free slot the stack still rises to 100 and the answer is 0, so for stacks
    // a 0 does not mean that nothing changed. A weapon is different: one bad gem slot refuses it
    // before any part has moved.
    const Case cases[] = {
        {"a weapon does not fit beside 16 blades, with a weapon slot free",
         [&](Inventory& src) { SourceWeapon(src, 0); FillBlades(inv, 16); },
         [&](Inventory& src) { return HasContainerRoom(kKindWeapon | kTest, nullptr, 0, &src); }, 0, nullptr},
        {"a weapon with three gems does not fit beside 46 gems",
         [&](Inventory& src) { SourceWeapon(src, 3); FillGems(inv, 46); },
         [&](Inventory& src) { return HasContainerRoom(kKindWeapon | kTest, nullptr, 0, &src); }, 0, nullptr},
        {"a weapon with three gems fits beside 45 gems",
         [&](Inventory& src) { SourceWeapon(src, 3); FillGems(inv, 45); },
         [&](Inventory& src) { return HasContainerRoom(kKindWeapon | kTest, nullptr, 0, &src); }, 1, nullptr},
        {"a weapon moves with its parts, parented to its new slot",
         [&](Inventory& src) { SourceWeapon(src, 2); FillBlades(inv, 3); inv.weapons[0].bladeSlot = 1; },
         [&](Inventory& src) { return HasContainerRoom(kKindWeapon | kMove, nullptr, 0, &src); }, 2,
         [&] {
             // Weapon slot 1 is taken, since a nonzero blade slot marks an entry as used, so the
             // weapon becomes number 2. Its blade follows the three already there into slot 4, and
             // every part points back to 2, its new parent, not to the number it had in the
             // source.
             const WeaponEntry& w = inv.weapons[1];
             return w.index == 2 && w.bladeSlot == 4 && inv.blades[3].definition == 40 &&
                    inv.blades[3].assembledWeaponSlot == 2 && inv.blades[3].index == 4 && w.gripSlot == 1 &&
                    inv.grips[0].assembledWeaponSlot == 2 && w.gemSlots[0] == 1 && w.gemSlots[1] == 2 &&
                    inv.gems[1].equippedItemSlot == 2 && w.nameGlyphs[0] == 0x30;
         }},
        {"a part takes the parent of the request",
         [&](Inventory& src) { src.gems[4] = GemEntry{.definition = 9}; FillGems(inv, 2); },
         [&](Inventory& src) { return HasContainerRoom(kKindGem | kMove | (0x83u << 8), nullptr, 4, &src); }, 3,
         [&] { return inv.gems[2].definition == 9 && inv.gems[2].equippedItemSlot == 0x83 && inv.gems[2].index == 3; }},
        {"a shield's gems take 128 + its slot",
         [&](Inventory& src) {
             // The first socket holds 2, which means gems[1]: sockets store slot numbers counted
             // from 1.
             src.shields[0] = ShieldEntry{.index = 1, .base = ArmorEntry{.definition = 70}, .gemSlots = {2, 0, 0, 0}};
             src.gems[1] = GemEntry{.definition = 71};
             // For a shield the base's definition marks the entry as used, so the moved one goes
             // to slot 2.
             inv.shields[0].base.definition = 1;
         },
         [&](Inventory& src) { return HasContainerRoom(kKindShield | kMove, nullptr, 0, &src); }, 2,
         [&] {
             // The gem leaves source slot 2 for the first free slot 1, and the socket is
             // renumbered to match. Its parent is 128 + 2 = 130; the added 128 tells a shield's
             // gem from a weapon's.
             return inv.shields[1].base.definition == 70 && inv.shields[1].index == 2 && inv.shields[1].gemSlots[0] == 1 &&
                    inv.gems[0].equippedItemSlot == 130;
         }},
        {"ten units onto a stack of 95: 100 and a new stack of 5",
         [&](Inventory& src) { src.misc[0] = {500, 10, 1}; inv.misc[0] = {600, 1, 1}; inv.misc[3] = {500, 95, 4}; },
         [&](Inventory& src) { return HasContainerRoom(kKindItemStack | kMove, nullptr, 0, &src); }, 2,
         [&] { return inv.misc[3].count == 100 && inv.misc[1].definition == 500 && inv.misc[1].count == 5; }},
        {"ten units onto 95 with all 64 stacks used: raised to 100, answer 0",
         [&](Inventory& src) { src.misc[0] = {500, 10, 1}; FillStacks(inv, 64, 600, 1); inv.misc[7] = {500, 95, 8}; },
         [&](Inventory& src) { return HasContainerRoom(kKindItemStack | kMove, nullptr, 0, &src); }, 0,
         [&] { return inv.misc[7].count == 100; }},
        {"the test answers room for a stack that fits without a free slot",
         [&](Inventory& src) { src.misc[0] = {500, 5, 1}; FillStacks(inv, 64, 500, 90); },
         [&](Inventory& src) { return HasContainerRoom(kKindItemStack | kTest, nullptr, 0, &src); }, 1,
         [&] { return inv.misc[0].count == 90; }},
        {"a stack of more than 100 is refused",
         [&](Inventory& src) { src.misc[0] = {500, 150, 1}; },
         [&](Inventory& src) { return HasContainerRoom(kKindItemStack | kMove, nullptr, 0, &src); }, 0,
         [&] { return inv.misc[0].definition == 0; }},
        {"a weapon whose gem slot leaves the gems is refused whole",
         [&](Inventory& src) { SourceWeapon(src, 1); src.weapons[0].gemSlots[1] = 60; },
         [&](Inventory& src) { return HasContainerRoom(kKindWeapon | kMove, nullptr, 0, &src); }, 0,
         [&] { return inv.weapons[0].bladeSlot == 0 && inv.blades[0].definition == 0; }},
        {"kind 7 and above answer 0", nullptr,
         [&](Inventory& src) { return HasContainerRoom(7 | kMove, nullptr, 0, &src); }, 0, nullptr},
        {"a source index beyond its container is refused", nullptr,
         [&](Inventory& src) { return HasContainerRoom(kKindWeapon | kTest, nullptr, 8, &src); }, 0, nullptr},
        {"a full container has no free entry: the capacity", [&](Inventory&) { FillBlades(inv, 16); },
         [&](Inventory&) { return FindFreeContainerEntry(kKindBlade, nullptr); }, 16, nullptr},
        {"full weapons answer 8", [&](Inventory&) { for (auto& w : inv.weapons) w.bladeSlot = 1; },
         [&](Inventory&) { return FindFreeContainerEntry(kKindWeapon, nullptr); }, 8, nullptr},
        {"consuming the last unit empties the slot and leaves its order entry",
         [&](Inventory&) { inv.misc[2] = {400, 1, 3}; g_InventoryOrder.misc[0] = 3; },
         [&](Inventory&) { return ConsumeInventoryItem(400); }, 1,
         [&] { return inv.misc[2].definition == 0 && inv.misc[2].index == 3 && g_InventoryOrder.misc[0] == 3; }},
        {"consume starts at the menu's stack, taken modulo 64, for ids above 322",
         [&](Inventory&) { inv.misc[1] = {400, 5, 2}; inv.misc[6] = {400, 5, 7}; g_SelectedItemStack = 64 + 6; },
         [&](Inventory&) { return ConsumeInventoryItem(400); }, 1,
         [&] { return inv.misc[6].count == 4 && inv.misc[1].count == 5; }},
        {"consume of an id not held", nullptr, [&](Inventory&) { return ConsumeInventoryItem(401); }, 0, nullptr},
        {"compaction of {3, 0, 5, 2} with slots 2, 3 and 7 held is {3, 2, 7}",
         [&](Inventory&) {
             // Each held stack sits at its slot number minus one.
             for (int slot : {2, 3, 7}) inv.misc[slot - 1] = {100, 1, static_cast<uint8_t>(slot)};
             // 3 is held and stays, the 0 is a gap that closes, 5 is dropped because its slot is
             // empty, and 2 moves up. Slot 7 is held but not listed, so it is appended.
             g_InventoryOrder.misc = {3, 0, 5, 2};
         },
         [&](Inventory&) { CompactInventoryContainer(kKindItemStack); return 0; }, 0,
         [&] {
             // The entry after the last one must be 0, which shows that nothing of the old list
             // remains behind the compacted part.
             return g_InventoryOrder.misc[0] == 3 && g_InventoryOrder.misc[1] == 2 && g_InventoryOrder.misc[2] == 7 &&
                    g_InventoryOrder.misc[3] == 0;
         }},
        {"compaction drops order entries beyond the container",
         [&](Inventory&) { inv.weapons[0].bladeSlot = 1; g_InventoryOrder.weapons = {200, 1, 0}; },
         [&](Inventory&) { CompactInventoryContainer(kKindWeapon); return 0; }, 0,
         [&] { return g_InventoryOrder.weapons[0] == 1 && g_InventoryOrder.weapons[1] == 0; }},
        {"removing a weapon empties its parts, each keeping its own index",
         [&](Inventory&) { SourceWeapon(inv, 2); inv.gems[5] = GemEntry{.definition = 5, .index = 6}; },
         [&](Inventory&) { RemoveInventoryEntry(kKindWeapon, 1); return 0; }, 0,
         [&] {
             // The removal follows the weapon's own slot numbers, so gem 6, which the weapon does
             // not use, survives. Emptied entries keep their index, because it names the slot and
             // not the item.
             return inv.weapons[0].bladeSlot == 0 && inv.weapons[0].index == 1 && inv.blades[0].definition == 0 &&
                    inv.blades[0].index == 1 && inv.grips[0].definition == 0 && inv.gems[1].definition == 0 &&
                    inv.gems[1].index == 2 && inv.gems[5].definition == 5;
         }},
        {"removing a weapon with a bad blade slot follows only the good ones",
         [&](Inventory&) { SourceWeapon(inv, 1); inv.weapons[0].bladeSlot = 99; },
         [&](Inventory&) { RemoveInventoryEntry(kKindWeapon, 1); return 0; }, 0,
         [&] { return inv.weapons[0].bladeSlot == 0 && inv.grips[0].definition == 0 && inv.gems[0].definition == 0; }},
        {"removing slot 0 is refused", [&](Inventory&) { inv.blades[0].definition = 4; },
         [&](Inventory&) { RemoveInventoryEntry(kKindBlade, 0); return 0; }, 0,
         [&] { return inv.blades[0].definition == 4; }},
        {"appending past a full order list leaves it", [&](Inventory&) { g_InventoryOrder.weapons.fill(1); },
         [&](Inventory&) { return AppendContainerOrder(kKindWeapon, 2); }, 8,
         [&] { return FindContainerOrderSlot(kKindWeapon, 2) == 0; }},
        {"an order position is 1-based", [&](Inventory&) { g_InventoryOrder.gems[4] = 9; },
         [&](Inventory&) { return FindContainerOrderSlot(kKindGem, 8); }, 5, nullptr},
    };
    // Resets both containers for each row, so a row may rely on every slot it did not fill being
    // empty.
    for (const Case& c : cases) {
        ResetAllGameState();
        *source_ = {};
        // Collects error messages while a row runs. They are not checked here; the rows go by the
        // answer and the state left behind.
        OV::Test::LogCapture log(Core::LogLevel::Error);
        // Calling an empty std::function would throw, hence the test here and before the last
        // check.
        if (c.setup) c.setup(*source_);
        EXPECT_EQ(c.act(*source_), c.answer) << c.name;
        if (c.after) { EXPECT_TRUE(c.after()) << c.name; }
    }
}

// The id alone decides which container is searched, by the range it falls into. The bounds are
// replaced with round numbers so that each range is easy to see.
TEST_F(InventoryTest, HeldTestsByItemIdRange) {
    const uint32_t bounds[8] = {100, 200, 300, 400, 500, 600, 700, 800};
    std::copy(std::begin(bounds), std::end(bounds), g_ItemIdBounds);
    g_Inventory.blades[5].definition = 42;
    g_Inventory.grips[2].definition = 150;
    g_Inventory.armor[1].definition = 250;
    // A shield with an id from the armour range. Asking for 251 must answer 0, since that range
    // searches the armour and not the shields.
    g_Inventory.shields[0].base.definition = 251;
    g_Inventory.gems[7].definition = 450;
    // An empty stack ahead of a filled one of the same id. The search has to go past it to reach
    // the 7 units.
    g_Inventory.misc[3] = {550, 0, 4};
    g_Inventory.misc[9] = {550, 7, 10};
    // Held, but its id lies above the last bound, so the answer is 0 all the same.
    g_Inventory.misc[10] = {850, 3, 11};
    struct Case {
        uint32_t id;
        int32_t held;
    };
    // For stacks the answer is the number of units, 7 for id 550, while for the other kinds it is
    // 1 or 0. Id 0 counts as held.
    for (const Case& c : {Case{0, 1}, Case{42, 1}, Case{43, 0}, Case{150, 1}, Case{250, 1}, Case{251, 0}, Case{350, 0},
                          Case{450, 1}, Case{550, 7}, Case{850, 0}}) {
        EXPECT_EQ(InventoryHasItem(c.id), c.held) << c.id;
    }
}

class ItemPickupTest : public InventoryTest {
protected:
    // The base resets the game state first. The two globals are set after that, so the reset
    // cannot undo them.
    void SetUp() override {
        InventoryTest::SetUp();
        work_ = std::make_unique<PickupWorkArea>();
        *work_ = {};
        // The work area belongs to this fixture and the global merely points to it, so it must
        // outlive every pickup call in the test.
        g_PickupWork = work_.get();
        contents_ = {};
        // These contents are what BeginItemPickup offers when it is given no loot records.
        g_DefaultPickupContents = &contents_;
    }
    std::unique_ptr<PickupWorkArea> work_;
    ContainerContents contents_;
};

// The presence value says in which round an item is offered: the gem and the stack with 1 come in
// the first, the blade with 2 in the second.
TEST_F(ItemPickupTest, OffersByRoundStagesAndFits) {
    contents_.bladePresence = 2;  // second round only
    contents_.blade.definition = 30;
    contents_.gemPresence = 1;
    contents_.gem.definition = 31;
    contents_.stacks[0] = {500, 1, 4};
    contents_.stacks[1] = {501, 1, 0};  // a count of 0 is not offered
    BeginItemPickup(nullptr);
    // Stops the test if the count is wrong, since the lines below read the rows by index.
    ASSERT_EQ(work_->rowCount, 2);
    EXPECT_EQ(work_->rows[0].kind, kKindGem);
    EXPECT_EQ(work_->rows[1].kind, kKindItemStack);
    EXPECT_EQ(work_->staging.misc[0].count, 4);
    // An offer keeps the address of the presence value in the source, so the source can be marked
    // as taken later on.
    EXPECT_EQ(g_ItemPickupList.offers[0], &contents_.gemPresence);
    SetScriptFlag(1, 1);  // the second round
    // Starting again builds the list anew: the gem and the stack of the first round are gone, and
    // the blade is row 0.
    BeginItemPickup(nullptr);
    ASSERT_EQ(work_->rowCount, 1);
    EXPECT_EQ(work_->rows[0].kind, kKindBlade);
    EXPECT_EQ(work_->staging.blades[0].definition, 30);
    // The fit flags test each staged entry against the Inventory.
    FillBlades(g_Inventory, 16);
    // The flags are stored in the rows and do not follow the Inventory by themselves, so they need
    // a refresh after each change to it.
    RefreshPickupFitFlags();
    EXPECT_EQ(work_->rows[0].fits, 0);
    // Frees one of the 16 blade slots, which is enough for the one staged blade.
    g_Inventory.blades[15] = {};
    RefreshPickupFitFlags();
    EXPECT_EQ(work_->rows[0].fits, 1);
}

TEST_F(ItemPickupTest, AnOverflowedPickupIsOfferedAgain) {
    // 17 armour pieces: three per loot record (two armour entries and the accessory),
    // each with its state byte; the staging block holds 16.
    std::vector<LootRecord> loot(6);
    // The records form a linked list through next, ended by a null pointer. They point into the
    // vector, so it must not grow after this.
    for (size_t i = 0; i < loot.size(); ++i) {
        loot[i] = {};
        loot[i].next = i + 1 < loot.size() ? &loot[i + 1] : nullptr;
        for (int piece : {kLootArmor, kLootArmor + 1, kLootAccessory}) loot[i].pieceStates[piece] = kLootFilled;
        // All three pieces of a record share the definition 10 + i, so a staged piece tells which
        // record it came from.
        loot[i].armor[0].definition = loot[i].armor[1].definition = loot[i].accessory.definition =
            static_cast<uint8_t>(10 + i);
    }
    // Takes one piece away: 6 x 3 - 1 = 17, one more than the staging block holds.
    loot[5].pieceStates[kLootAccessory] = 0;
    BeginItemPickup(&loot[0]);
    // The first five records fill 15 entries and the sixth adds one more, so its other piece is
    // left over and sets the overflow mark.
    EXPECT_EQ(work_->rowCount, 16);
    EXPECT_EQ(g_ItemPickupList.overflow, 1);
    // The commit clears the states of the pieces already offered before it gathers the next batch.
    // Without this the second batch would start with the same 16 pieces again.
    EXPECT_EQ(CommitItemPickup(), 1) << "a further batch is offered";
    EXPECT_EQ(work_->rowCount, 1) << "the one that did not fit";
    // 10 + 5 = 15: the piece comes from the last record.
    EXPECT_EQ(work_->staging.armor[0].definition, 15);
    EXPECT_EQ(loot[0].pieceStates[kLootArmor], 0) << "the offered items are taken";
    EXPECT_EQ(g_ItemPickupList.overflow, 0);
    EXPECT_EQ(CommitItemPickup(), 0) << "without an overflow nothing more comes";
}

TEST_F(ItemPickupTest, StagingAShieldAndAWeapon) {
    contents_.shieldPresence = 1;
    contents_.shield.base.definition = 60;
    // The gem is in the second socket on purpose. Staging has to keep its position, so the slot
    // number is expected in gemSlots[1] and not in gemSlots[0].
    contents_.shield.gems[1].definition = 61;
    contents_.weaponPresence = 1;
    contents_.weapon.blade.definition = 40;
    contents_.weapon.grip.definition = 41;
    contents_.weapon.gems[0].definition = 42;
    contents_.weapon.name[0] = 0x31;
    BeginItemPickup(nullptr);
    ASSERT_EQ(work_->rowCount, 2);
    // The weapon is staged before the shield, so the weapon's gem gets gem slot 1 and the shield's
    // gets 2. The weapon's gem points to parent 1, the shield's to 128 + 1 = 129.
    const Inventory& s = work_->staging;
    EXPECT_EQ(s.weapons[0].index, 1);
    EXPECT_EQ(s.weapons[0].bladeSlot, 1);
    EXPECT_EQ(s.blades[0].assembledWeaponSlot, 1);
    EXPECT_EQ(s.grips[0].assembledWeaponSlot, 1);
    EXPECT_EQ(s.gems[0].equippedItemSlot, 1);
    EXPECT_EQ(s.weapons[0].nameGlyphs[0], 0x31);
    // A staged shield keeps its slot in its base's limb byte; its own index stays 0.
    EXPECT_EQ(s.shields[0].index, 0);
    EXPECT_EQ(s.shields[0].base.limb, 1);
    EXPECT_EQ(s.shields[0].gemSlots[1], 2);
    EXPECT_EQ(s.gems[1].equippedItemSlot, 129);
    // Two of the 48 gem entries are in use, so 46 more fit and 47 do not. An unknown kind has no
    // room even for 0 entries.
    EXPECT_TRUE(HasStagingRoom(kKindGem, 46));
    EXPECT_FALSE(HasStagingRoom(kKindGem, 47));
    EXPECT_FALSE(HasStagingRoom(9, 0));
    // The rows move over: the weapon with its parts into the Inventory.
    EXPECT_EQ(HasContainerRoom(kKindWeapon | kTransferBit, nullptr, work_->rows[0].slot, &work_->staging), 1);
    // Row 0 is the weapon. Its blade arrives in the first blade slot, as the Inventory was empty.
    EXPECT_EQ(g_Inventory.blades[0].definition, 40);
    ResetItemPickupList(nullptr);
    EXPECT_EQ(work_->rowCount, 0);
    EXPECT_EQ(g_ItemPickupList.used, 0);
}

// For gems the answer is the number of filled sockets within the item's gem capacity, not just yes
// or no. Other filters answer 1 or 0.
TEST_F(ItemPickupTest, FilterMatches) {
    work_->staging.grips[0] = GripEntry{.definition = 5, .gemCapacity = 2};
    // The grip gives two sockets. The first is filled and the second empty, so 1 gem counts; the 3
    // in the third socket lies beyond the capacity.
    work_->staging.weapons[0] = WeaponEntry{.index = 1, .bladeSlot = 1, .gripSlot = 1, .gemSlots = {1, 0, 3, 0}};
    work_->staging.shields[0].base.gemCapacity = 3;
    work_->staging.shields[0].gemSlots = {1, 2, 3, 0};
    work_->staging.shields[1].base.gemCapacity = 9;  // more than its three slots
    work_->staging.shields[1].gemSlots = {1, 2, 3, 4};
    struct Case {
        uint32_t filter;
        PickupOfferRow row;
        int32_t match;
    };
    // The second number of a row is the array index of the staged item, so {kKindShield, 1, 0, 0}
    // means shields[1]. Its capacity of 9 is cut to three sockets, and the 4 in the last one is
    // not counted. A weapon row also matches the blade and grip filters, as it contains both.
    const Case cases[] = {
        {kKindArmor, {kKindArmor, 0, 0, 0}, 1},  {kKindArmor, {kKindShield, 0, 0, 0}, 0},
        {kKindBlade, {kKindWeapon, 0, 0, 0}, 1}, {kKindGrip, {kKindWeapon, 0, 0, 0}, 1},
        {kKindGem, {kKindGem, 3, 0, 0}, 1},      {kKindGem, {kKindWeapon, 0, 0, 0}, 1},
        {kKindGem, {kKindShield, 0, 0, 0}, 3},   {kKindGem, {kKindShield, 1, 0, 0}, 3},
        {7, {kKindArmor, 0, 0, 0}, 0},
    };
    // Has to exist before the loop, as the message checked at the end is logged during it.
    OV::Test::LogCapture log(Core::LogLevel::Error);
    for (const Case& c : cases) EXPECT_EQ(MatchesPickupFilter(c.filter, c.row), c.match) << c.filter << " " << int(c.row.kind);
    // Compares the whole list, so it also shows that no other row logged an error under this name.
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "inventory"),
              std::vector<std::string>{"gem capacity 9 beyond the 3 gem slots: 3 counted"});
}

}  // namespace
}  // namespace OV::Game
