/*
 * Drives the item storage screen with simulated pad input and checks the global state it leaves
 * behind. The fixture owns the storage buffer, which the screen reaches through g_StorageView, and
 * the step byte that the screen advances between calls. A test fills container records, runs
 * frames until step 3, presses buttons and then reads the cursor, view, list step, option flags or
 * follow-up number. Waiting between presses matters, because a press counts for one frame and may
 * come before the list it is meant for.
 */
#include "game/menu/StorageScreen.h"

#include "MenuTestSupport.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/StorageBlocks.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

namespace OV::Game {
namespace {

class StorageScreenTest : public OV::Test::MenuScreenTest {
protected:
    StorageScreenTest() : MenuScreenTest({.disc = true, .windows = true}) {}
    void SetUp() override {
        MenuScreenTest::SetUp();
        buffer_ = std::make_unique<StorageBuffer>();
        // The zeroed buffer means empty container and bag records, so a test fills in just the
        // entries it needs.
        std::memset(buffer_.get(), 0, sizeof(StorageBuffer));
        g_StorageView.buffer = buffer_.get();
    }
    // One simulated frame. File loads are serviced before the screen runs, and the pads are
    // cleared afterwards so that a press lasts for a single call. The result is the screen's own:
    // 0 while it goes on, nonzero once it is done.
    int32_t Frame(uint32_t pressed = 0, uint32_t held = 0) {
        ServiceFileLoadSlots();
        frame_->Restart();
        g_Pads.pressed = g_Pads.repeat = pressed;
        // A new press also counts as held, as on a real pad; the both-sides case below relies on
        // this.
        g_Pads.held = held | pressed;
        const int32_t done = RunItemStorageScreen(&step_);
        DrawMenuFrame();
        UpdateMessageWindows();
        g_Pads.pressed = g_Pads.repeat = g_Pads.held = 0;
        return done;
    }
    // Frames until the windows are idle (and at least one).
    void Settle() {
        // This frame runs before the first idle test, since windows can still look idle before the
        // screen has reacted to the last press.
        Frame();
        for (int i = 0; i < 80 && !AreMenuWindowsIdle(); ++i) Frame();
        // A screen may open its next windows a few frames after the old ones come to rest, hence
        // the extra frames and the second wait.
        for (int i = 0; i < 3; ++i) Frame();
        for (int i = 0; i < 80 && !AreMenuWindowsIdle(); ++i) Frame();
        for (int i = 0; i < 20 && IsMenuListOpen() && g_MenuList.revealStep != kListActive; ++i) Frame();
        for (int i = 0; i < 20 && g_MenuItemList.result == kListOpen && g_MenuItemList.rows != nullptr &&
                        g_MenuItemList.revealStep != kListActive;
             ++i)
            Frame();
    }
    // The cap of 200 frames turns a screen that does not finish into a failed assertion instead of
    // an endless loop.
    int32_t UntilDone() {
        for (int i = 0; i < 200; ++i)
            if (Frame() != 0) return 1;
        return 0;
    }
    std::unique_ptr<StorageBuffer> buffer_;
    uint8_t step_ = 0;
};

TEST_F(StorageScreenTest, OkWritesAtOnceAndTheEmptyBitFollowsTheContainer) {
    buffer_->container.misc[0] = {40, 3, 1};
    // The bit is set beforehand so that the check below proves it was cleared, not merely left
    // unset.
    g_OptionSettings.optionFlags |= kOptionContainerEmpty;
    for (int i = 0; i < 20 && step_ != 3; ++i) Frame();
    Settle();
    Frame(kPadDown);
    Frame(kPadDown);
    EXPECT_EQ(g_StorageScreen.topCursor, 2);
    Frame(kPadCircle);
    ASSERT_EQ(UntilDone(), 1);
    EXPECT_EQ(g_MenuStatusBlock.followUp, 5);
    EXPECT_EQ(g_OptionSettings.optionFlags & kOptionContainerEmpty, 0);
    // An empty container, left with Cross: follow-up 1, the empty bit set.
    buffer_->container = {};
    // Step 0 starts the screen afresh within the same test.
    step_ = 0;
    for (int i = 0; i < 20 && step_ != 3; ++i) Frame();
    Settle();
    Frame(kPadCross);
    ASSERT_EQ(UntilDone(), 1);
    EXPECT_EQ(g_MenuStatusBlock.followUp, 1);
    EXPECT_NE(g_OptionSettings.optionFlags & kOptionContainerEmpty, 0);
}

TEST_F(StorageScreenTest, AMarkedWeaponMovesIntoTheBagOnLeaving) {
    ContainerImage& c = buffer_->container;
    c.blades[0] = OV::Test::MakeBlade(1);
    c.blades[0].assembledWeaponSlot = 1;
    c.grips[0] = OV::Test::MakeGrip(1);
    c.grips[0].assembledWeaponSlot = 1;
    // Slot numbers count from 1, so entry 0 is named 1. The weapon names its blade and grip, and
    // both name the weapon in return.
    c.weapons[0].index = 1, c.weapons[0].bladeSlot = 1, c.weapons[0].gripSlot = 1;
    for (int i = 0; i < 20 && step_ != 3; ++i) Frame();
    Settle();
    Frame(kPadCircle);  // the bag row: from the container into the bag
    Settle();
    ASSERT_EQ(g_StorageScreen.listStep, 2);
    ASSERT_EQ(g_StorageScreen.rowCount, 1);
    Frame(kPadCircle);  // mark
    Settle();
    Frame(kPadCircle);  // the same row again: the action list
    Settle();
    ASSERT_EQ(g_StorageScreen.listStep, 9);
    Frame(kPadCircle);  // move
    Settle();
    EXPECT_EQ(buffer_->references[0], 0 * 256 + 1);
    EXPECT_EQ(CountStorageEntries(0, buffer_->containerBlock.items), 0);
    Frame(kPadCross);  // to the selection view
    Settle();
    EXPECT_EQ(g_StorageScreen.view, 0);
    Frame(kPadCross);  // the leave prompt
    Settle();
    Frame(kPadCircle);  // confirm
    // Confirming does not end the screen: it comes back to step 3 and is left from there with
    // Cross.
    for (int i = 0; i < 40 && step_ != 3; ++i) Frame();
    EXPECT_EQ(CountStorageEntries(0, buffer_->bagBlock.items), 1);
    EXPECT_EQ(CountStorageEntries(1, buffer_->bagBlock.items), 1);
    Settle();
    Frame(kPadCross);
    ASSERT_EQ(UntilDone(), 1);
    EXPECT_EQ(g_MenuStatusBlock.followUp, 1);
    EXPECT_NE(buffer_->bag.weapons[0].bladeSlot, 0) << "the bag's records carry the weapon";
    EXPECT_EQ(buffer_->bagOrder.weapons[0], 1);
}

TEST_F(StorageScreenTest, AFullHeapLeavesTheListAsAfterCross) {
    OV::Test::LogCapture log;
    buffer_->container.misc[0] = {40, 3, 1};
    for (int i = 0; i < 20 && step_ != 3; ++i) Frame();
    Settle();
    // Leave less than the row text area free.
    std::vector<void*> taken;
    // Each size is taken until the heap refuses it, from 1 MiB down to 4 KiB, so afterwards not
    // even a 4 KiB block can be had.
    for (uint32_t size : {1u << 20, 1u << 16, 1u << 12})
        while (void* b = GameHeapAllocTop(size)) taken.push_back(b);
    Frame(kPadCircle);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(OV::Test::Logged(log, "no room in the game heap for the storage rows"));
    EXPECT_NE(g_StorageScreen.listStep, 2) << "no list is browsed";
    EXPECT_LE(step_, 3) << "back to the top menu";
    for (void* b : taken) GameHeapFreeTop(b);
}

TEST_F(StorageScreenTest, HoldingASideSkipsThroughTheViews) {
    constexpr uint32_t kR1 = 0x0008, kL1 = 0x0004;
    for (int i = 0; i < 20 && step_ != 3; ++i) Frame();
    Settle();
    Frame(kPadCircle);
    Settle();
    ASSERT_EQ(g_StorageScreen.listStep, 2);
    ASSERT_EQ(g_StorageScreen.view, 1);
    Frame(kPadRight);  // a pulse: the next view, not built yet
    EXPECT_EQ(g_StorageScreen.view, 2);
    EXPECT_EQ(g_StorageScreen.listStep, 3);
    // The held direction alone must neither change the view nor let the pending one be built, so
    // the list step stays at 3.
    for (int i = 0; i < 30; ++i) Frame(0, kPadRight);  // held, no pulse: waits
    EXPECT_EQ(g_StorageScreen.listStep, 3);
    Frame(kR1, kPadRight);  // another pulse while held
    EXPECT_EQ(g_StorageScreen.view, 3);
    // Frame adds the Left pulse to the held Right, so the screen sees both directions at once.
    Frame(kPadLeft, kPadRight);  // both sides held: no switching
    EXPECT_EQ(g_StorageScreen.view, 3);
    Settle();  // let go: the view is built
    EXPECT_EQ(g_StorageScreen.listStep, 2);
    EXPECT_EQ(g_StorageScreen.view, 3);
    // Left from the first category wraps round to the selection view and then to items.
    Frame(kL1);
    // Starting at view 3, the two L1 pulses lead to 2 and 1, the first Left to 0 and the second to
    // 7.
    Frame(kL1);
    Frame(kPadLeft);
    EXPECT_EQ(g_StorageScreen.view, 0);
    Frame(kPadLeft);
    EXPECT_EQ(g_StorageScreen.view, 7);
}

}  // namespace
}  // namespace OV::Game
