/*
 * Checks the storage operations on a buffer that holds a container block, a bag block, a selection
 * and a list of references. SetStorageSides tells the storage code which block is browsed and
 * which receives, and the sort, check and move functions then work on that buffer without being
 * passed it. Records refer to each other by numbers that start at 1, with 0 meaning none, while
 * the functions here take indexes that start at 0. The tests cover sorting, room checks, list
 * positions, stacks, transfers, validation of bad data, and refusals that must leave entries in
 * place.
 */
#include "game/menu/StorageBlocks.h"

#include "MenuTestSupport.h"
#include "game/base/GameHeap.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace OV::Game {
namespace {

using OV::Test::PartValues;

class StorageBlocksTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OV::Test::InstallSfxRecorder();
        buffer_ = std::make_unique<StorageBuffer>();
        std::memset(buffer_.get(), 0, sizeof(StorageBuffer));
        // Must come after the buffer exists, since the calls that take no buffer argument work on
        // the one registered here.
        SetStorageSides(*buffer_, 1);  // browse the container, move into the bag
    }
    ContainerImage& Container() { return buffer_->containerBlock.items; }
    ContainerImage& Bag() { return buffer_->bagBlock.items; }
    // A weapon in slot w (0-based) of the items with its blade, grip and gems.
    static void PutWeapon(ContainerImage& items, int32_t w, int32_t blade, int32_t grip, std::vector<int32_t> gems,
                          int8_t strength = 0) {
        // The links run both ways: the weapon names its parts and each part names its weapon. With
        // weapon 0, blade 3, grip 2 and gems 4 and 9, the weapon stores 4, 3, 5 and 10, and every
        // part stores 1.
        items.blades[size_t(blade)] = OV::Test::MakeBlade(uint8_t(blade + 1), {.strength = strength});
        items.blades[size_t(blade)].assembledWeaponSlot = uint8_t(w + 1);
        items.grips[size_t(grip)] = OV::Test::MakeGrip(uint16_t(grip + 1), {}, 3);
        items.grips[size_t(grip)].assembledWeaponSlot = uint16_t(w + 1);
        WeaponEntry& e = items.weapons[size_t(w)];
        e = {};
        e.index = uint8_t(w + 1), e.bladeSlot = uint8_t(blade + 1), e.gripSlot = uint8_t(grip + 1);
        // Nothing limits the count here, so the caller must pass no more gems than the weapon
        // entry has gem slots.
        for (size_t g = 0; g < gems.size(); ++g) {
            items.gems[size_t(gems[g])] = OV::Test::MakeGem(int16_t(gems[g] + 1));
            items.gems[size_t(gems[g])].equippedItemSlot = uint16_t(w + 1);
            e.gemSlots[g] = uint8_t(gems[g] + 1);
        }
    }
    std::unique_ptr<StorageBuffer> buffer_;
};

TEST_F(StorageBlocksTest, SortingIsDescendingAndKeepsEqualKeysInOrder) {
    // Weapons A, B, C, D with strengths 5, 9, 5, 9, listed in that order.
    const int8_t strengths[4] = {5, 9, 5, 9};
    for (int32_t w = 0; w < 4; ++w) PutWeapon(Container(), w, w, w, {}, strengths[w]);
    auto& order = buffer_->containerBlock.order;
    order.weapons = {};
    for (uint16_t k = 0; k < 4; ++k) order.weapons[k] = uint16_t(k + 1);
    // Key 8 sorts by strength. Weapons 2 and 4 have 9 and weapons 1 and 3 have 5; within each pair
    // the earlier entry stays first, and the unused words remain 0 at the end.
    ASSERT_TRUE(SortWeaponList(8));
    EXPECT_EQ(std::vector<uint16_t>(order.weapons.begin(), order.weapons.begin() + 5),
              (std::vector<uint16_t>{2, 4, 1, 3, 0}));
    // Item stacks by count: empty words end up last, equal counts keep their order.
    Container().misc[0] = {7, 5, 1};
    Container().misc[1] = {8, 9, 2};
    Container().misc[2] = {9, 5, 3};
    order.items = {};
    // The gap at position 1 checks that empty words are pushed behind the used ones. The counts
    // are 5 for stack 1, 9 for stack 2 and 5 for stack 3, which gives 2, 1, 3.
    order.items[0] = 1, order.items[1] = 0, order.items[2] = 2, order.items[3] = 3;
    ASSERT_TRUE(SortItemStackList(true));
    EXPECT_EQ(std::vector<uint16_t>(order.items.begin(), order.items.begin() + 4), (std::vector<uint16_t>{2, 1, 3, 0}));
    // By item number: ascending (7, 8, 9).
    ASSERT_TRUE(SortItemStackList(false));
    EXPECT_EQ(std::vector<uint16_t>(order.items.begin(), order.items.begin() + 3), (std::vector<uint16_t>{1, 2, 3}));
    // Entries with the smallest keys, one naming an empty record, still all stay listed.
    for (int32_t g = 0; g < 3; ++g) Container().gems[size_t(g)] = OV::Test::MakeGem(int16_t(g + 1), {.strength = -128});
    order.gems = {};
    // Entry 7 names an empty record. It ends up behind gems of strength -128, the lowest an int8_t
    // can hold, but still ahead of the unused words, so it is not lost from the list.
    order.gems[0] = 3, order.gems[1] = 7, order.gems[2] = 1, order.gems[3] = 2;
    ASSERT_TRUE(SortPartList(5, 8));
    EXPECT_EQ(std::vector<uint16_t>(order.gems.begin(), order.gems.begin() + 5), (std::vector<uint16_t>{3, 1, 2, 7, 0}));
}

TEST_F(StorageBlocksTest, MarkingAnEntryNeedsReferencesAndDestinationRoom) {
    PutWeapon(Container(), 0, 0, 0, {0, 1});  // a weapon with two gems
    Container().grips[5] = OV::Test::MakeGrip(6);
    struct Case {
        int32_t used, weapon, grip;
    };
    // There are 64 references. The weapon needs five of them, for itself, its blade, its grip and
    // two gems, so it fits with 59 used (59 + 5 = 64) but not with 60. The lone grip needs one and
    // fails only at 64. A result of 0 allows the move and 1 means too few references.
    for (const Case& c : {Case{62, 1, 0}, Case{60, 1, 0}, Case{59, 0, 0}, Case{64, 1, 1}}) {
        buffer_->references = {};
        // A reference is the category times 256 plus the entry's number, so these fillers run
        // upward from 6 * 256 + 1 = 1537.
        for (int32_t k = 0; k < c.used; ++k) buffer_->references[size_t(k)] = uint16_t(6 * 256 + k + 1);
        EXPECT_EQ(CheckStorageMove(0, 0), c.weapon) << c.used << " used: weapon with two gems";
        EXPECT_EQ(CheckStorageMove(2, 5), c.grip) << c.used << " used: a lone grip";
    }
    buffer_->references = {};
    // The bag holds 16 blades: the weapon's blade would be the 17th.
    for (uint8_t b = 0; b < 16; ++b) Bag().blades[b] = OV::Test::MakeBlade(uint8_t(b + 1));
    // The references were cleared just before, so only the destination can refuse; that has its
    // own result, 2.
    EXPECT_EQ(CheckStorageMove(0, 0), 2);
    SetStorageSides(*buffer_, 2);  // the container (64 blades) is the destination now
    // The weapon must be on the browsed side, which is now the bag, so the two blocks trade
    // contents. The container then holds the 16 blades, and a 17th fits within its 64.
    std::swap(buffer_->containerBlock, buffer_->bagBlock);
    EXPECT_EQ(CheckStorageMove(0, 0), 0);
}

TEST_F(StorageBlocksTest, GoToPutsTheHolderInView) {
    struct Case {
        int32_t count, position, cursor, top;
    };
    // Positions count from 1 and eight rows are visible. Position 12 of 20 gives top 10 and cursor
    // 1. For position 19 the top stops at 20 - 8 = 12, which leaves the cursor at 6. Near the
    // start, as with position 3, the top stays at 0.
    for (const Case& c : {Case{20, 12, 1, 10}, Case{20, 19, 6, 12}, Case{20, 20, 7, 12}, Case{8, 5, 4, 0},
                          Case{20, 3, 2, 0}, Case{20, 13, 1, 11}}) {
        const StorageListView v = GoToListPosition(c.count, c.position);
        EXPECT_EQ(v.cursor, c.cursor) << c.position << " of " << c.count;
        EXPECT_EQ(v.top, c.top) << c.position << " of " << c.count;
        EXPECT_EQ(v.top + v.cursor + 1, c.position);
    }
}

TEST_F(StorageBlocksTest, StacksCombineUpToAHundred) {
    struct Case {
        uint8_t first, second, firstAfter, secondAfter;
        bool usedUp;
    };
    // The first stack is filled up to 100 and the second keeps the remainder: 70 + 50 gives 100
    // and 20. The result is true only when the second stack is emptied, which includes a sum of
    // exactly 100.
    for (const Case& c : {Case{70, 50, 100, 20, false}, Case{30, 50, 80, 0, true}, Case{50, 50, 100, 0, true}}) {
        ItemStackEntry a{5, c.first, 1}, b{5, c.second, 2};
        EXPECT_EQ(CombineItemStacks(a, b), c.usedUp);
        EXPECT_EQ(a.count, c.firstAfter);
        EXPECT_EQ(b.count, c.secondAfter);
        if (c.usedUp) {
            EXPECT_EQ(b.definition, 0);
        }
    }
}

TEST_F(StorageBlocksTest, TransfersMoveThePartsOrChangeNothing) {
    PutWeapon(Bag(), 0, 3, 2, {4, 9});
    // Into an empty container: the weapon, its blade, grip and gems at the first free entries.
    const int32_t moved = TransferStorageEntry(0 | 16, Container(), 0, Bag());
    ASSERT_EQ(moved, 1);
    const WeaponEntry& w = Container().weapons[0];
    // The parts are renumbered for their new places: blade 4, grip 3 and gems 5 and 10 of the bag
    // become 1, 1, 1 and 2, and the links back to the weapon follow.
    EXPECT_EQ(w.bladeSlot, 1);
    EXPECT_EQ(w.gripSlot, 1);
    EXPECT_EQ(w.gemSlots[0], 1);
    EXPECT_EQ(w.gemSlots[1], 2);
    EXPECT_EQ(Container().blades[0].assembledWeaponSlot, 1);
    EXPECT_EQ(Container().gems[1].equippedItemSlot, 1);
    EXPECT_EQ(Container().gems[1].index, 2);
    // A container with 64 blades refuses and neither block changes.
    for (uint8_t b = 0; b < 64; ++b) Container().blades[b] = OV::Test::MakeBlade(uint8_t(b + 1));
    // A copy of the whole buffer, so the byte comparison also catches a part that was placed
    // before the refusal.
    const auto before = std::make_unique<StorageBuffer>(*buffer_);
    EXPECT_EQ(TransferStorageEntry(0 | 16, Container(), 0, Bag()), 0);
    EXPECT_EQ(std::memcmp(before.get(), buffer_.get(), sizeof(StorageBuffer)), 0);
    // Removing a weapon clears its parts and keeps the own-index bytes.
    RemoveStorageEntry(0, 0, Bag());
    EXPECT_EQ(Bag().blades[3].definition, 0);
    // The record at position 3 keeps its number 4 even when empty, so the entry can be used again
    // without renumbering.
    EXPECT_EQ(Bag().blades[3].index, 4);
    EXPECT_EQ(Bag().gems[9].definition, 0);
    EXPECT_EQ(Bag().gems[9].index, 10);
}

TEST_F(StorageBlocksTest, ASavedBlockWithBadIndexesLosesOnlyTheBadRecords) {
    StorageBlock& b = buffer_->containerBlock;
    PutWeapon(b.items, 0, 0, 0, {1});
    PutWeapon(b.items, 1, 1, 1, {2});
    b.items.weapons[1].gemSlots[0] = 193;          // no such gem
    b.items.blades[5] = OV::Test::MakeBlade(6);
    b.items.blades[5].assembledWeaponSlot = 33;    // no such weapon
    b.items.grips[7] = OV::Test::MakeGrip(8, {}, 4);  // four gem slots
    b.items.gems[30] = OV::Test::MakeGem(31);
    b.items.gems[30].equippedItemSlot = 0x80 | 40;  // no such shield
    b.items.misc[3] = {12, 101, 4};                 // more than a stack holds
    b.order.weapons[0] = 33;                        // past the 32 weapons
    b.order.weapons[1] = 1;
    OV::Test::LogCapture log;
    // The six are weapon 1, blade 5, grip 7, gem 30, item stack 3 and the first order word. The
    // parts of the dropped weapon do not add to the count.
    EXPECT_EQ(ValidateStorageBlock(b, "container 2"), 6);
    EXPECT_NE(b.items.weapons[0].bladeSlot, 0) << "a good weapon stays";
    EXPECT_EQ(b.items.weapons[1].bladeSlot, 0);
    EXPECT_EQ(b.items.blades[5].definition, 0);
    EXPECT_EQ(b.items.grips[7].definition, 0);
    EXPECT_EQ(b.items.gems[30].definition, 0);
    EXPECT_EQ(b.items.misc[3].definition, 0);
    // A bad order word is set to 0 in place; the words after it do not move up.
    EXPECT_EQ(b.order.weapons[0], 0);
    EXPECT_EQ(b.order.weapons[1], 1);
    EXPECT_TRUE(OV::Test::Logged(log, "container 2"));
}

TEST_F(StorageBlocksTest, ARefusedMoveKeepsTheRestSelected) {
    // Two armour pieces selected; the destination block has one free armour entry.
    for (uint8_t a = 0; a < 63; ++a) Bag().armor[a] = OV::Test::MakeArmor(uint8_t(a + 1), 2);
    ContainerImage& sel = buffer_->selection;
    sel.armor[0] = OV::Test::MakeArmor(1, 3);
    sel.armor[1] = OV::Test::MakeArmor(2, 3);
    sel.misc[0] = {9, 4, 1};
    // The references are derived from the selection, so this has to follow any direct change to
    // it. Here it yields two armour references, 1025 and 1026, and then 1537 for the item stack.
    RebuildSelectionReferences();
    EXPECT_EQ(buffer_->references[0], 4 * 256 + 1);
    EXPECT_EQ(buffer_->references[2], 6 * 256 + 1);
    OV::Test::LogCapture log;
    OV::Test::g_RecordedSfx.clear();
    // The first piece takes the last free armour entry and the second finds none. The move ends at
    // that refusal, so the item stack is not tried even though the bag has room for it.
    EXPECT_FALSE(MoveSelectionToDestination());
    EXPECT_EQ(Bag().armor[63].definition, 1) << "the first one moved";
    EXPECT_EQ(sel.armor[0].definition, 0);
    EXPECT_NE(sel.armor[1].definition, 0) << "the refused one stays selected";
    EXPECT_NE(sel.misc[0].definition, 0) << "and so does the rest";
    EXPECT_EQ(FindSelectionReference(4, 1), 1);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{7}));
    EXPECT_TRUE(OV::Test::Logged(log, "move stopped"));
}

TEST_F(StorageBlocksTest, AShieldSortWithoutHeapRoomIsRefused) {
    for (uint8_t k = 0; k < 2; ++k) {
        Container().shields[k].index = uint8_t(k + 1);
        Container().shields[k].base = OV::Test::MakeArmor(uint8_t(k + 1), 1, {.dp = uint16_t(100 * (k + 1))});
    }
    auto& order = buffer_->containerBlock.order.shields;
    order[0] = 1, order[1] = 2;
    // Filled with small blocks until an allocation fails, because the sort needs working memory
    // from this heap.
    std::vector<void*> blocks;
    while (void* b = GameHeapAllocTop(128)) blocks.push_back(b);
    OV::Test::LogCapture log;
    EXPECT_FALSE(SortShieldList(4));
    EXPECT_EQ(order[0], 1) << "left as it was";
    EXPECT_TRUE(OV::Test::Logged(log, "no room in the game heap to sort the shields"));
    for (void* b : blocks) GameHeapFreeTop(b);
    // The same call succeeds once the blocks are returned, which shows that the refusal left the
    // list usable. Shield 2 has 200 DP against 100, so it now comes first.
    EXPECT_TRUE(SortShieldList(4));
    EXPECT_EQ(order[0], 2) << "DP descending";
}

}  // namespace
}  // namespace OV::Game
