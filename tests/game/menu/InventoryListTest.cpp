/*
 * Drives the inventory list screen one frame at a time with scripted pad input and checks the
 * global menu and bag state it leaves behind. Tests first fill bag slots and the matching display
 * order, then either call the move and sort routines directly or open the screen with Start() and
 * feed it presses through Frame(). Input only counts once the opening motion is over, so
 * UntilListening() has to run between presses that change the step or the kind. The discard window
 * is driven separately, by its own entry point.
 */
#include "game/menu/InventoryList.h"

#include "MenuTestSupport.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/Inventory.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace OV::Game {
namespace {

constexpr uint32_t kL1 = 0x0004, kR1 = 0x0008;

class InventoryListTest : public OV::Test::MenuScreenTest {
protected:
    InventoryListTest() : MenuScreenTest({.windows = true}) {}
    // Stack at 1-based slot, appended to the display list.
    void Carry(uint8_t slot, uint16_t item, uint8_t count) {
        // The array is indexed from 0, but the third field holds the 1-based slot number, and the
        // display order uses that number too.
        g_Inventory.misc[slot - 1u] = {item, count, slot};
        AppendContainerOrder(kKindItemStack, uint8_t(slot - 1));
    }
    // Returns the display order as 1-based slot numbers. Zero entries are skipped, so the expected
    // lists show the sequence of the stacks and not any gaps between them.
    std::vector<uint8_t> Order(int32_t kind) {
        std::vector<uint8_t> out;
        for (uint8_t e : ContainerOrderList(kind))
            if (e != 0) out.push_back(e);
        return out;
    }
    // Runs one frame. A press also counts as held and as a repeat, and all three words are cleared
    // afterwards so that the next call starts without input.
    int32_t Frame(uint32_t pressed = 0, uint32_t held = 0) {
        frame_->Restart();
        g_Pads.pressed = g_Pads.repeat = pressed;
        g_Pads.held = held | pressed;
        const int32_t r = RunInventoryListScreenVariant(0);
        DrawMenuFrame();
        g_Pads.pressed = g_Pads.repeat = g_Pads.held = 0;
        return r;
    }
    bool Listening() const { return g_MenuList.revealStep == kListActive && g_MenuList.result == kListOpen; }
    // Runs frames without input until the screen reaches the given step and its list takes input.
    // An empty kind has no list to wait for, so its flag is accepted instead. The cap of 200
    // frames turns a stuck screen into a failed assertion rather than an endless loop.
    void UntilListening(uint8_t step = 2) {
        for (int i = 0; i < 200 && !(g_InventoryList.step == step && (g_InventoryList.empty != 0 || Listening())); ++i)
            ASSERT_EQ(Frame(), 0);
        ASSERT_EQ(g_InventoryList.step, step);
    }
    // The kind is written after the opening call and before the first frame, so that the list is
    // built for this kind.
    void Start(uint8_t kind) {
        RunInventoryListScreenVariant(2);
        g_InventoryList.kind = kind;
        UntilListening();
    }
};

TEST_F(InventoryListTest, MovingStacksSwapsOrMergesUpToAHundred) {
    struct Case {
        uint16_t secondItem;
        uint8_t moved, target;
        std::vector<uint8_t> order;  // display list after moving row 0 onto row 1
        uint8_t movedAfter, targetAfter;
    };
    // A stack holds at most 100, and the moved stack is the one that fills up. 70 + 50 = 120 gives
    // 100 and a rest of 20, with both rows kept in order. 30 + 20 = 50 empties the target, whose
    // slot leaves the order. Different items keep their counts and only trade rows.
    const Case cases[] = {
        {7, 70, 50, {1, 2}, 100, 20},
        {7, 30, 20, {1}, 50, 0},
        {8, 30, 20, {2, 1}, 30, 20},
    };
    for (const Case& c : cases) {
        // The cases reuse slots 1 and 2, so each needs an empty bag and display order.
        ResetInventoryState();
        Carry(1, 7, c.moved);
        Carry(2, c.secondItem, c.target);
        MoveInventoryListEntry(kKindItemStack, 0, 1);
        CompactInventoryContainer(kKindItemStack);
        EXPECT_EQ(Order(kKindItemStack), c.order) << int(c.moved) << "+" << int(c.target);
        EXPECT_EQ(g_Inventory.misc[0].count, c.movedAfter);
        EXPECT_EQ(g_Inventory.misc[1].count, c.targetAfter);
    }
}

TEST_F(InventoryListTest, SortTakesTheLargestKeyFirstInListOrder) {
    // Counts 5, 9, 5, 9 of four items A, B, C, D: by count B, D, A, C.
    Carry(1, 10, 5);
    Carry(2, 11, 9);
    Carry(3, 12, 5);
    Carry(4, 13, 9);
    SortInventoryKind(kKindItemStack, 56);
    EXPECT_EQ(Order(kKindItemStack), (std::vector<uint8_t>{2, 4, 1, 3}));
    // By item number (key 0): the smallest number first.
    SortInventoryKind(kKindItemStack, 0);
    EXPECT_EQ(Order(kKindItemStack), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(InventorySortKeys(kKindGrip).size(), 7u);
    EXPECT_EQ(InventorySortKeys(kKindArmor).size(), 23u);
}

TEST_F(InventoryListTest, TheScreenMovesAStackOntoAnotherByTwoChoices) {
    Carry(1, 7, 70);
    Carry(2, 7, 50);
    Start(7);
    ASSERT_EQ(g_MenuList.count, 2);
    // The first Circle picks up row 0 and leads to step 6, where a second row is chosen. Down and
    // Circle then drop it on row 1, and the screen returns to step 2 with 70 + 50 shared out as
    // 100 and 20.
    Frame(kPadCircle);
    UntilListening(6);
    EXPECT_NE(g_MenuList.rows[0].value & kRowHighlighted, 0u) << "the first choice is marked";
    Frame(kPadDown);
    Frame(kPadCircle);
    UntilListening(2);
    EXPECT_EQ(g_Inventory.misc[0].count, 100);
    EXPECT_EQ(g_Inventory.misc[1].count, 20);
    EXPECT_EQ(g_MenuList.count, 2);
}

TEST_F(InventoryListTest, KindsSwitchOnOneSideOnlyAndAnEmptyKindTakesOnlyCrossAndTriangle) {
    Start(1);  // weapons: none carried
    EXPECT_EQ(g_InventoryList.empty, 1);
    // Both sides held: nothing.
    Frame(kR1, kL1 | kR1);
    EXPECT_EQ(g_InventoryList.kind, 1);
    // Circle is refused, R1 alone goes on to blades, L1 twice back to the kind page and item stacks.
    OV::Test::g_RecordedSfx.clear();
    EXPECT_EQ(Frame(kPadCircle), 0);
    EXPECT_EQ(g_InventoryList.step, 2);
    Frame(kR1);
    EXPECT_EQ(g_InventoryList.kind, 2);
    UntilListening();
    Frame(kL1);
    UntilListening();
    Frame(kL1);
    EXPECT_EQ(g_InventoryList.kind, 0);
    UntilListening();
    Frame(kPadLeft);
    EXPECT_EQ(g_InventoryList.kind, 7);
    UntilListening();
    // Cross and Triangle end the screen with different codes in the same frame, so it has to be
    // started again before the second one is tried.
    EXPECT_EQ(Frame(kPadCross), -1);
    Start(1);
    EXPECT_EQ(Frame(kPadTriangle), -2);
}

TEST_F(InventoryListTest, DiscardingACountKeepsTheRest) {
    Carry(1, 7, 30);
    // A non-zero argument opens the window, with the kind from bit 8 up. The later calls pass 0 to
    // run one frame.
    RunInventoryDiscard(1 << 16 | kKindItemStack << 8 | 1);
    EXPECT_EQ(g_InventoryList.discardCount, 30);
    // The count window: 34, sliding in to x 0 at y 130, "|>48|030/030" in digit codes.
    const MenuWindow* w = GetMenuWindow(34);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->y, 130);
    EXPECT_EQ(w->targetX, 0);
    const std::vector<uint8_t> text(w->text.begin(), w->text.begin() + 10);
    EXPECT_EQ(text, (std::vector<uint8_t>{250, 48, 0, 3, 0, 161, 0, 3, 0, 255}));
    const auto step = [&](uint32_t pressed) {
        frame_->Restart();
        g_Pads.pressed = g_Pads.repeat = pressed;
        const int32_t r = RunInventoryDiscard(0);
        DrawMenuFrame();
        g_Pads.pressed = g_Pads.repeat = 0;
        return r;
    };
    step(kPadUp);  // already the total
    EXPECT_EQ(g_InventoryList.discardCount, 30);
    // Up and Down change the digit under the cursor. On the tens each Down takes 10, so 30 becomes
    // 20, then 10, then 0, where it stays.
    step(kPadLeft);  // the tens
    step(kPadDown);
    step(kPadDown);
    EXPECT_EQ(g_InventoryList.discardCount, 10);
    step(kPadDown);
    step(kPadDown);
    EXPECT_EQ(g_InventoryList.discardCount, 0) << "never below 0";
    step(kPadCircle);
    EXPECT_EQ(g_InventoryList.discardStep, 1) << "0 is refused";
    // Back on the units, two presses of Up raise the count from 0 to 2, which Circle accepts.
    step(kPadRight);
    step(kPadUp);
    step(kPadUp);
    step(kPadCircle);
    ASSERT_EQ(g_InventoryList.discardStep, 3);
    int32_t r = 0;
    for (int i = 0; i < 60 && r == 0; ++i) {
        // Circle is pressed only in frames where the confirming list is already active. Discarding
        // 2 of 30 leaves 28.
        const bool ready = g_MenuItemList.revealStep == kListActive;
        r = step(ready ? kPadCircle : 0);
    }
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g_Inventory.misc[0].count, 28);
}

}  // namespace
}  // namespace OV::Game
