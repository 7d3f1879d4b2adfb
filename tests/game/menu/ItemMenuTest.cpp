/*
 * Opens the item menu through menu shortcut 5 and runs it until the status block reports 2, the
 * closed state. What the player chose is then read from followUp and value in that block: a use
 * request after Circle on an item, or 0 when the menu closes without a choice. The last test makes
 * the work area allocation fail and expects the same ending as Cross.
 */
#include "game/menu/ItemMenu.h"

#include "MenuTestSupport.h"
#include "game/base/ActionTable.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemData.h"
#include "game/combat/ItemTexts.h"
#include "game/menu/FieldMenuTexts.h"
#include "game/menu/MenuDrive.h"
#include "game/ui/MenuLists.h"
#include "support/ActorFixture.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <optional>

namespace OV::Game {
namespace {

class ItemMenuTest : public OV::Test::MenuScreenTest {
protected:
    ItemMenuTest() : MenuScreenTest({.disc = true}) {}
    void Carry(uint8_t index, uint16_t item, uint8_t count) {
        g_Inventory.misc[index - 1u] = {item, count, index};
        AppendContainerOrder(kKindItemStack, uint8_t(index - 1));  // takes the 0-based slot
    }
    // Frames until the list is taking input (or the empty menu waits), at most limit.
    void UntilWaiting() {
        for (int i = 0; i < 200 && !(g_ItemMenu.step == 3 && (g_ItemMenu.empty != 0 || g_MenuList.revealStep == kListActive)); ++i)
            Frame();
        ASSERT_EQ(g_ItemMenu.step, 3);
    }
    void UntilClosed() {
        for (int i = 0; i < 200 && g_MenuStatusBlock.status != 2; ++i) Frame();
        ASSERT_EQ(g_MenuStatusBlock.status, 2);
    }
};

TEST_F(ItemMenuTest, ChoosingAnItemClosesTheMenuWithTheUseRequest) {
    Carry(1, 7, 3);    // a potion: action 106, whose next level (107) is learned
    Carry(2, 460, 1);  // a key item: listed, restricted
    // The table links the item to action 106, but the request below carries 107, the learned
    // level, so both settings are needed for the expected value.
    g_ItemActionTable[7] = 106;
    LearnAction(107);
    OV::Test::PlaceTestActor(0);
    ASSERT_EQ(OpenMenuShortcut(5), 1);
    UntilWaiting();
    ASSERT_EQ(g_MenuList.count, 2);
    EXPECT_EQ(g_MenuList.rows[0].value & kRowRestricted, 0u);
    EXPECT_NE(g_MenuList.rows[1].value & kRowRestricted, 0u);
    Frame(kPadCircle);
    UntilClosed();
    EXPECT_EQ(g_MenuStatusBlock.followUp, 8);
    // The low half is the action and the high half the item number, so 107 with item 7 gives
    // 0x0007006B.
    EXPECT_EQ(g_MenuStatusBlock.value, 107u | 7u << 16);
    // Counted from 1: the first stack is 1 although its list row is 0.
    EXPECT_EQ(g_SelectedItemStack, 1);
    EXPECT_EQ(g_MenuDrive.state, kMenuClosed);
    EXPECT_EQ(g_ItemData, nullptr) << "the item data is released";
}

TEST_F(ItemMenuTest, AnEmptyBagRefusesCircleAndCrossCloses) {
    const auto empty = OV::Test::GameTextOf("NONE");
    g_FieldMenuTexts.itemMenuEmpty = empty;
    ASSERT_EQ(OpenMenuShortcut(5), 1);
    UntilWaiting();
    EXPECT_EQ(g_ItemMenu.empty, 1);
    OV::Test::g_RecordedSfx.clear();
    Frame(kPadCircle);
    // Sound 7 alone marks the refusal, and the step must not change.
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{7}));
    EXPECT_EQ(g_ItemMenu.step, 3);
    Frame(kPadCross);
    UntilClosed();
    EXPECT_EQ(g_MenuStatusBlock.followUp, 0);
}

TEST_F(ItemMenuTest, AFullHeapClosesTheMenuAsCrossWould) {
    Carry(1, 7, 1);
    ASSERT_EQ(OpenMenuShortcut(5), 1);
    // Step 2 is the last point before the work area is allocated. The heap is filled here so that
    // the very next frame meets the failure.
    for (int i = 0; i < 200 && g_ItemMenu.step != 2; ++i) Frame();
    ASSERT_EQ(g_ItemMenu.step, 2);
    // Fill the heap so that the work area no longer fits.
    std::vector<void*> blocks;
    while (void* b = GameHeapAllocTop(4096)) blocks.push_back(b);
    OV::Test::LogCapture log;
    Frame();
    EXPECT_TRUE(OV::Test::Logged(log, "no room in the game heap for the item menu"));
    // The blocks go back before the closing frames run, so only the single frame above sees the
    // full heap.
    for (void* b : blocks) GameHeapFreeTop(b);
    UntilClosed();
    EXPECT_EQ(g_MenuStatusBlock.followUp, 0);
}

}  // namespace
}  // namespace OV::Game
