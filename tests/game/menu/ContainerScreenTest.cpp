#include "game/menu/ContainerScreen.h"

#include "MenuTestSupport.h"
#include "content/ContentStore.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/OptionSettings.h"
#include "game/base/Pads.h"
#include "game/combat/Inventory.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/StorageBlocks.h"
#include "game/save/NativeSaves.h"
#include "game/save/SaveController.h"
#include "game/save/SaveScreenResources.h"
#include "game/save/SaveScreens.h"
#include "game/save/SaveStateBody.h"
#include "game/screens/BattleHud.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"
#include "support/RoomSectionBuilder.h"
#include "support/SaveStateBuilder.h"
#include "support/SoundCommandRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace OV::Game {
namespace {

namespace Fixture = OV::Test::SaveFixture;
using namespace Save;

// The container screen on the real save flow: slot 0 of a synthetic save folder holds
// a valid game whose container keeps a weapon (blade 5, grip 6, gem 7); the live game
// carries the sample items (item stack 1 is three of item 110).
class ContainerScreenTest : public OV::Test::MenuScreenTest {
protected:
    ContainerScreenTest() : MenuScreenTest({.windows = true}) {}
    void SetUp() override {
        MenuScreenTest::SetUp();
        OV::Test::RoomDataFolder data;
        // Scene 5 has an area map, so the write-back's summary names the room.
        Fixture::WriteSaveContent(data, {0x2A, 0x31}, 5);
        data.Add("SMALL/SCEN005.ARM", OV::Test::BuildAreaMapFile({{Fixture::kSavedZone, 0, {22, 14, 10, 13, 231}}}));
        data.Write(content_.Path());
        ASSERT_TRUE(Content::LoadContentStore(content_.Path()));
        std::copy(Fixture::kItemBounds.begin(), Fixture::kItemBounds.end(), g_ItemIdBounds);
        SetNativeSaveDirectory(saves_.Path());
        SaveStateBody body = Fixture::ValidBody();
        body.location.scene = 5;
        live_ = std::make_unique<Fixture::LiveGame>(body);
        auto state = std::make_unique<SaveState>();
        state->body = body;
        state->generation = 3;
        state->savedUnixMs = 1000;
        ASSERT_TRUE((*OpenNativeSaves())->Store(0, *state, false).Ok());
        g_MenuDrive.state = 7;
    }
    void TearDown() override {
        live_.reset();
        MenuScreenTest::TearDown();
    }
    // One frame of the menu; the save screens' disc reads finish at once.
    int32_t Frame() {
        if (auto* slot = static_cast<FileLoadSlot*>(g_SaveScreenResources.loadSlot)) slot->state = kFileLoadDone;
        frame_->Restart();
        const int32_t r = g_MenuDrive.state == 7 ? RunContainerScreen(&step_) : 0;
        visited_.insert(step_);
        DrawMenuFrame();
        UpdateMessageWindows();
        return r;
    }
    // One frame with buttons newly pressed (and repeating).
    int32_t Press(uint32_t pressed, uint32_t repeat = 0) {
        g_Pads.pressed = pressed;
        g_Pads.repeat = repeat;
        const int32_t r = Frame();
        g_Pads.pressed = g_Pads.repeat = 0;
        return r;
    }
    void Until(const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) ASSERT_EQ(Frame(), 0);
        ASSERT_TRUE(done()) << "step " << unsigned(step_);
    }
    // Answers the container's confirm prompt once it takes input: the first answer or cancel.
    void Answer(bool first) {
        Until([] { return g_ContainerPrompt.phase == 2; });
        Press(first ? kPadCircle : kPadCross);
    }
    // Picks the file under the cursor in the save flow and confirms it.
    void PickFile() {
        Until([] { return g_NativeSlotCache.state == kSaveSelectingFile; });
        Press(kPadCircle);
        Press(0, kPadUp);
        Press(kPadCircle);
    }
    // Confirms, picks slot 0 and runs until the exchange screen is due (menu state 14).
    void OpenContainer() {
        Answer(true);
        PickFile();
        Until([] { return g_MenuDrive.state == 14; });
        ASSERT_NE(g_StorageView.buffer, nullptr);
    }
    // What the exchange screen does when it ends: its answer and the state back.
    void Exchange(uint16_t answer) {
        g_MenuStatusBlock.followUp = answer;
        g_MenuDrive.state = g_MenuDrive.savedState;
    }
    // The write-back's file selection: picks the container's file, takes the result.
    void WriteBack() {
        PickFile();
        Until([] { return g_NativeSlotCache.state == kSaveShowingResult; });
        ASSERT_EQ(g_NativeSlotCache.result, 1) << "the write-back failed";
        Press(kPadCircle);
    }
    int32_t UntilDone() {
        int32_t done = 0;
        for (int i = 0; i < 300 && done == 0; ++i) done = Frame();
        return done;
    }
    SaveState Slot0() {
        Core::Result<SlotLoadResult> slot = (*OpenNativeSaves())->LoadSlot(0);
        EXPECT_TRUE(slot.Ok()) << slot.ErrorText();
        return slot.Ok() ? slot->record : SaveState{};
    }
    // As the exchange screen leaves its buffer: the container's records with their
    // order lists, `moved` of item stack 1 carried into the container.
    static void MoveIntoContainer(StorageBuffer& b, uint8_t moved) {
        b.containerBlock.items = b.container;
        b.containerBlock.items.misc[0] = {110, moved, 1};
        for (int32_t c = 0; c < kStorageCategories; ++c) RebuildOrderList(c, b.containerBlock);
        b.bag.misc[0].count = uint8_t(b.bag.misc[0].count - moved);
    }

    uint8_t step_ = 0;
    std::set<uint8_t> visited_;
    Content::ScopedContentStore scope_;
    OV::Test::TempDir content_, saves_;
    std::unique_ptr<Fixture::LiveGame> live_;
};

TEST_F(ContainerScreenTest, DecliningTheFirstQuestionLeavesNothingTaken) {
    const Inventory before = g_Inventory;
    Answer(false);
    EXPECT_EQ(UntilDone(), 1);
    EXPECT_EQ(step_, 0);
    EXPECT_EQ(g_ContainerScreen.buffer, nullptr);
    EXPECT_EQ(g_StorageView.buffer, nullptr);
    EXPECT_EQ(visited_.count(2), 0u) << "the save screens are not loaded";
    EXPECT_EQ(g_SaveScreenResources.buffer, nullptr);
    EXPECT_EQ(g_NativeSaves.containerSelected, 0);
    // A cancelled file selection leaves the carried items alone.
    Answer(true);
    Until([] { return g_NativeSlotCache.state == kSaveSelectingFile; });
    Press(kPadCross);
    EXPECT_EQ(UntilDone(), 1);
    EXPECT_EQ(std::memcmp(&g_Inventory, &before, sizeof(Inventory)), 0);
    EXPECT_EQ(g_NativeSaves.containerSelected, 0);
    EXPECT_EQ(g_SaveScreenResources.buffer, nullptr);
    EXPECT_EQ(g_HudState.hidden, 0);
}

TEST_F(ContainerScreenTest, NoChangesRestoreTheCarriedItemsAndTheEmptyBit) {
    g_OptionSettings.optionFlags |= kOptionContainerEmpty;
    const Inventory before = g_Inventory;
    const InventoryOrder order = g_InventoryOrder;
    OpenContainer();
    EXPECT_EQ(g_OptionSettings.optionFlags & kOptionContainerEmpty, 0) << "the file's container holds a weapon";
    EXPECT_EQ(g_StorageView.buffer->container.weapons[2].bladeSlot, 5) << "slot 0's container is staged";
    g_Inventory.misc[0].count = 99;
    g_InventoryOrder.misc[3] = 9;
    Exchange(0);
    EXPECT_EQ(UntilDone(), 1);
    EXPECT_EQ(std::memcmp(&g_Inventory, &before, sizeof(Inventory)), 0);
    EXPECT_EQ(std::memcmp(&g_InventoryOrder, &order, sizeof(InventoryOrder)), 0);
    EXPECT_NE(g_OptionSettings.optionFlags & kOptionContainerEmpty, 0);
    EXPECT_EQ(visited_.count(10), 0u) << "nothing written";
    EXPECT_EQ(Slot0().generation, 3u);
    EXPECT_EQ(g_NativeSaves.containerSelected, 0) << "the stage is released";
}

TEST_F(ContainerScreenTest, AnswerTwoWritesAtOnceAndAnswerOneAsksFirst) {
    uint64_t generation = 3;
    for (const uint16_t answer : {uint16_t(2), uint16_t(1)}) {
        visited_.clear();
        const uint8_t carried = g_Inventory.misc[0].count;
        OpenContainer();
        MoveIntoContainer(*g_StorageView.buffer, 1);
        Exchange(answer);
        if (answer == 1) Answer(true);
        WriteBack();
        EXPECT_EQ(UntilDone(), 1) << answer;
        EXPECT_EQ(visited_.count(12), answer == 1 ? 1u : 0u) << answer;
        EXPECT_EQ(Slot0().generation, ++generation) << answer;
        EXPECT_EQ(g_Inventory.misc[0].count, carried - 1) << answer;
        EXPECT_EQ(g_NativeSaves.containerSelected, 0) << answer;
    }
}

TEST_F(ContainerScreenTest, TheExchangedItemsReachTheSlotFile) {
    OpenContainer();
    MoveIntoContainer(*g_StorageView.buffer, 2);
    Exchange(2);
    WriteBack();
    EXPECT_EQ(UntilDone(), 1);
    const SaveState saved = Slot0();
    EXPECT_EQ(saved.generation, 4u);
    EXPECT_EQ(saved.body.storage.misc[0].definition, 110);
    EXPECT_EQ(saved.body.storage.misc[0].count, 2);
    EXPECT_EQ(saved.body.inventory.misc[0].count, 1);
    // The container is stored in its display order: the weapon and its parts first,
    // their cross references following them.
    EXPECT_EQ(saved.body.storage.weapons[0].index, 1);
    EXPECT_EQ(saved.body.storage.weapons[0].bladeSlot, 1);
    EXPECT_EQ(saved.body.storage.weapons[0].gripSlot, 1);
    EXPECT_EQ(saved.body.storage.blades[0].assembledWeaponSlot, 1);
    EXPECT_EQ(saved.body.storage.weapons[2].index, 0);
    EXPECT_FALSE(saved.body.settings.optionFlags & kOptionContainerEmpty);
}

TEST_F(ContainerScreenTest, AWriteBackCancelledInTheSaveFlowAsksAgain) {
    OpenContainer();
    MoveIntoContainer(*g_StorageView.buffer, 1);
    Exchange(2);
    Until([this] { return step_ == 11 && g_NativeSlotCache.state == kSaveSelectingFile; });
    Press(kPadCross);
    Until([this] { return step_ == 12; });
    Answer(false);  // discard
    EXPECT_EQ(UntilDone(), 1);
    EXPECT_EQ(g_Inventory.misc[0].count, 3);
    EXPECT_EQ(Slot0().generation, 3u);

    // Once the file is committed the screen ends even on a negative result.
    visited_.clear();
    OpenContainer();
    Exchange(2);
    Until([this] { return step_ == 11 && g_NativeSlotCache.state == kSaveSelectingFile; });
    g_SavedInRequest = 1;
    Press(kPadCross);
    EXPECT_EQ(UntilDone(), 1);
    EXPECT_EQ(visited_.count(12), 0u);
}

TEST_F(ContainerScreenTest, NoRoomForTheWorkBufferLeavesAtOnce) {
    OV::Test::LogCapture log;
    std::vector<void*> taken;
    for (uint32_t size : {1u << 20, 1u << 16})
        while (void* b = GameHeapAllocTop(size)) taken.push_back(b);
    EXPECT_EQ(UntilDone(), 1);
    EXPECT_TRUE(OV::Test::Logged(log, "container work buffer"));
    EXPECT_EQ(visited_.count(1), 0u) << "nothing asked";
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
