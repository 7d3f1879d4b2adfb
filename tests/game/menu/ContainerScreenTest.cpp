#include "game/menu/ContainerScreen.h"

#include "MenuTestSupport.h"
#include "game/combat/Inventory.h"
#include "game/field/GameHeap.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuWindows.h"
#include "game/menu/OptionSettings.h"
#include "game/menu/StorageBlocks.h"
#include "game/save/SaveFlowStandIn.h"
#include "game/screens/BattleHud.h"
#include "game/screens/MessageWindows.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace OV::Game {
namespace {

class ContainerScreenTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OV::Test::InstallSfxRecorder();
        frame_.emplace();
        ASSERT_TRUE(AllocateMenuWindowBlock());
        g_MenuDrive.state = 7;
        g_Inventory.misc[0] = {7, 30, 1};
        AppendContainerOrder(kKindItemStack, 0);
    }
    void TearDown() override {
        frame_.reset();
        MenuTest::TearDown();
    }
    int32_t Frame() {
        frame_->Restart();
        const int32_t r = g_MenuDrive.state == 7 ? RunContainerScreen(&step_) : 0;
        DrawMenuFrame();
        UpdateMessageWindows();
        return r;
    }
    // Frames until the exchange screen is due (menu state 14).
    void UntilExchange() {
        for (int i = 0; i < 100 && g_MenuDrive.state != 14; ++i) ASSERT_EQ(Frame(), 0);
        ASSERT_EQ(g_MenuDrive.state, 14);
        ASSERT_NE(g_StorageView.buffer, nullptr);
    }
    // What the exchange screen does when it ends: its answer and the state back.
    void Exchange(uint16_t answer) {
        g_MenuStatusBlock.followUp = answer;
        g_MenuDrive.state = g_MenuDrive.savedState;
    }
    int32_t UntilDone() {
        int32_t done = 0;
        for (int i = 0; i < 200 && done == 0; ++i) done = Frame();
        return done;
    }
    uint8_t step_ = 0;
    std::optional<OV::Test::MenuFrameFixture> frame_;
};

TEST_F(ContainerScreenTest, DecliningTheFirstQuestionLeavesNothingTaken) {
    g_SaveFlowStandIn.promptAnswer = -1;
    EXPECT_EQ(UntilDone(), 1);
    EXPECT_EQ(step_, 0);
    EXPECT_EQ(g_ContainerScreen.buffer, nullptr);
    EXPECT_EQ(g_StorageView.buffer, nullptr);
    EXPECT_EQ(g_SaveFlowStandIn.resourcesLoaded, 0);
    EXPECT_FALSE(g_SaveFlowStandIn.staged);
    // A cancelled file selection leaves the carried items alone.
    g_SaveFlowStandIn = {};
    g_SaveFlowStandIn.promptAnswer = 1;
    EXPECT_EQ(UntilDone(), 1);
    EXPECT_EQ(g_Inventory.misc[0].count, 30);
    EXPECT_EQ(g_HudState.hidden, 0);
}

TEST_F(ContainerScreenTest, NoChangesRestoreTheCarriedItemsAndTheEmptyBit) {
    g_SaveFlowStandIn.promptAnswer = 1;
    g_SaveFlowStandIn.containerResult = 1;
    g_OptionSettings.optionFlags |= kOptionContainerEmpty;
    const Inventory before = g_Inventory;
    const InventoryOrder order = g_InventoryOrder;
    UntilExchange();
    g_Inventory.misc[0].count = 99;
    g_InventoryOrder.misc[3] = 9;
    g_OptionSettings.optionFlags &= uint8_t(~kOptionContainerEmpty);
    Exchange(0);
    EXPECT_EQ(UntilDone(), 1);
    EXPECT_EQ(std::memcmp(&g_Inventory, &before, sizeof(Inventory)), 0);
    EXPECT_EQ(std::memcmp(&g_InventoryOrder, &order, sizeof(InventoryOrder)), 0);
    EXPECT_NE(g_OptionSettings.optionFlags & kOptionContainerEmpty, 0);
    EXPECT_EQ(g_SaveFlowStandIn.saves, 0);
    EXPECT_FALSE(g_SaveFlowStandIn.staged) << "the stage is released";
}

TEST_F(ContainerScreenTest, AnswerTwoWritesAtOnceAndAnswerOneAsksFirst) {
    for (const uint16_t answer : {uint16_t(2), uint16_t(1)}) {
        g_SaveFlowStandIn = {};
        g_SaveFlowStandIn.promptAnswer = 1;
        g_SaveFlowStandIn.containerResult = 1;
        g_SaveFlowStandIn.saveResult = 1;
        UntilExchange();
        StorageBuffer& b = *g_StorageView.buffer;
        b.bag.misc[0].count = 12;                            // moved some into the container
        b.containerBlock.items.misc[0] = {7, 18, 1};
        Exchange(answer);
        EXPECT_EQ(UntilDone(), 1);
        EXPECT_EQ(g_SaveFlowStandIn.prompts, answer == 1 ? 2 : 1) << answer;
        EXPECT_EQ(g_SaveFlowStandIn.saves, 1) << answer;
        EXPECT_EQ(g_SaveFlowStandIn.container.misc[0].count, 18) << answer;
        EXPECT_EQ(g_Inventory.misc[0].count, 12) << answer;
        g_Inventory.misc[0].count = 30;
    }
}

TEST_F(ContainerScreenTest, AWriteBackCancelledInTheSaveFlowAsksAgain) {
    g_SaveFlowStandIn.promptAnswer = 1;
    g_SaveFlowStandIn.containerResult = 1;
    g_SaveFlowStandIn.saveResult = -1;
    UntilExchange();
    g_StorageView.buffer->bag.misc[0].count = 12;
    Exchange(2);
    for (int i = 0; i < 20 && g_SaveFlowStandIn.prompts < 2; ++i) Frame();
    EXPECT_EQ(g_SaveFlowStandIn.prompts, 2) << "the keep-changes question comes back";
    EXPECT_EQ(step_, 12);
    g_SaveFlowStandIn.promptAnswer = -1;  // discard
    EXPECT_EQ(UntilDone(), 1);
    EXPECT_EQ(g_Inventory.misc[0].count, 30);

    // Once the file is committed the screen ends even on a negative result.
    g_SaveFlowStandIn = {};
    g_SaveFlowStandIn.promptAnswer = 1;
    g_SaveFlowStandIn.containerResult = 1;
    g_SaveFlowStandIn.saveResult = -1;
    g_SaveFlowStandIn.committed = true;
    UntilExchange();
    Exchange(2);
    EXPECT_EQ(UntilDone(), 1);
    EXPECT_EQ(g_SaveFlowStandIn.prompts, 1);
}

TEST_F(ContainerScreenTest, NoRoomForTheWorkBufferLeavesAtOnce) {
    OV::Test::LogCapture log;
    std::vector<void*> taken;
    for (uint32_t size : {1u << 20, 1u << 16})
        while (void* b = GameHeapAllocTop(size)) taken.push_back(b);
    g_SaveFlowStandIn.promptAnswer = 1;
    EXPECT_EQ(UntilDone(), 1);
    EXPECT_TRUE(OV::Test::Logged(log, "container work buffer"));
    EXPECT_EQ(g_SaveFlowStandIn.prompts, 0) << "nothing asked";
    EXPECT_EQ(g_ContainerScreen.buffer, nullptr);
    for (void* b : taken) GameHeapFreeTop(b);
}

TEST_F(ContainerScreenTest, AStepOutsideTheFlowIsLoggedAndKept) {
    OV::Test::LogCapture log;
    step_ = 5;
    EXPECT_EQ(RunContainerScreen(&step_), 0);
    EXPECT_EQ(step_, 5);
    EXPECT_TRUE(OV::Test::Logged(log, "Invalid container menu state: 5"));
}

}  // namespace
}  // namespace OV::Game
