// Main-menu row 7 over the menu framework: its list, the save row's restriction off a
// save point, and the two ways out.
#include "game/save/SaveScreens.h"

#include "../menu/MenuTestSupport.h"
#include "game/base/FileLoad.h"
#include "game/base/Pads.h"
#include "game/menu/MenuDrive.h"
#include "game/save/SaveScreenResources.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"

#include <gtest/gtest.h>

#include <optional>

namespace OV::Game::Save {
namespace {

class SaveLoadScreenTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        frame_.emplace();
        ASSERT_TRUE(AllocateMenuWindowBlock());
    }
    void TearDown() override {
        frame_.reset();
        MenuTest::TearDown();
    }
    // One frame of the screen: reads finish at once, then the list's step and the windows.
    int32_t Frame(uint32_t pressed = 0) {
        if (auto* slot = static_cast<FileLoadSlot*>(g_SaveScreenResources.loadSlot)) slot->state = kFileLoadDone;
        g_Pads.pressed = pressed;
        g_Pads.repeat = pressed;
        frame_->Restart();
        LinkMenuOrderingTable();
        const int32_t done = RunSaveLoadScreen(&step_);
        UpdateMenuListRows();
        DrawMenuWindows();
        for (int32_t n = 0; n < 40; ++n)
            if (MenuWindow* w = GetMenuWindow(n)) StepMenuWindowMotion(*w);
        g_Pads.pressed = g_Pads.repeat = 0;
        return done;
    }
    void UntilListActive() {
        for (int32_t i = 0; i < 80 && !(step_ == 6 && g_MenuList.revealStep == kListActive); ++i) Frame();
        ASSERT_EQ(step_, 6);
    }
    std::optional<OV::Test::MenuFrameFixture> frame_;
    uint8_t step_ = 3;
};

TEST_F(SaveLoadScreenTest, OffASavePointTheSaveRowIsRestrictedAndCloseEndsTheWholeMenu) {
    UntilListActive();
    EXPECT_EQ(g_SaveScreenResources.loaded, 1);
    ASSERT_NE(GetMenuWindow(10), nullptr);  // list code 323: bank 1, rows in windows 10 up
    EXPECT_EQ(GetMenuWindow(10)->restricted, 1);  // no save point under the player
    EXPECT_EQ(GetMenuWindow(11)->restricted, 0);
    g_MenuDrive.state = 7 | kMenuFromMainMenu;
    Frame(0x10);  // Triangle: close the menu
    int32_t done = 0;
    for (int32_t i = 0; i < 80 && done == 0; ++i) done = Frame();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(step_, 0);
    EXPECT_EQ(g_MenuDrive.state, 7);  // without the opened-from-main-menu bit
    EXPECT_EQ(g_SaveScreenResources.buffer, nullptr);
}

TEST_F(SaveLoadScreenTest, CancelReturnsToTheMainMenu) {
    UntilListActive();
    g_MenuDrive.state = 7 | kMenuFromMainMenu;
    Frame(0x40);  // Cross
    int32_t done = 0;
    for (int32_t i = 0; i < 80 && done == 0; ++i) done = Frame();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(g_MenuDrive.state, 7 | kMenuFromMainMenu);
}

}  // namespace
}  // namespace OV::Game::Save

#include "content/ContentStore.h"
#include "game/base/RoomData.h"
#include "game/combat/Inventory.h"
#include "game/field/Mechanisms.h"
#include "game/save/NativeSaves.h"
#include "game/save/SaveController.h"
#include "game/save/SaveStateBody.h"
#include "support/RoomSectionBuilder.h"
#include "support/SaveStateBuilder.h"
#include "support/TempDir.h"

namespace OV::Game::Save {
namespace {

namespace Fixture = OV::Test::SaveFixture;

// The save road through row 7: a live game on a save point, the save row chosen, slot 4
// picked and confirmed, the file written, and the screen back on its list.
class SaveLoadScreenRoadTest : public SaveLoadScreenTest {
protected:
    void SetUp() override {
        SaveLoadScreenTest::SetUp();
        OV::Test::RoomDataFolder data;
        Fixture::WriteSaveContent(data, {0x2A, 0x31}, 5);
        data.Add("SMALL/SCEN005.ARM", OV::Test::BuildAreaMapFile({{Fixture::kSavedZone, 0, {22, 14, 231}}}));
        data.Write(content_.Path());
        ASSERT_TRUE(Content::LoadContentStore(content_.Path()));
        std::copy(Fixture::kItemBounds.begin(), Fixture::kItemBounds.end(), g_ItemIdBounds);
        SetNativeSaveDirectory(saves_.Path());
        SaveStateBody body = Fixture::ValidBody();
        body.location.scene = 5;
        live_ = std::make_unique<Fixture::LiveGame>(body);
        grid_ = OV::Test::BuildFlatCollisionGrid(Fixture::kRoomWidth, Fixture::kRoomHeight, 0, 0);
        words_.assign(4 * Fixture::kRoomWidth * Fixture::kRoomHeight, '\0');
        words_[4 * (1 + 2 * Fixture::kRoomWidth) + 2] = 1;
        trigger_.assign(12, '\0');
        TileEventRecord savePoint{1, 2, 0, kSavePointKind, {0, 0}, 3, 0};
        std::memcpy(trigger_.data(), &savePoint, sizeof savePoint);
        auto section = [](int n, std::string& bytes) {
            g_RoomSections.sections[size_t(n)] = reinterpret_cast<uint8_t*>(bytes.data());
            g_RoomSections.lengths[size_t(n)] = uint32_t(bytes.size());
        };
        section(1, grid_);
        section(2, words_);
        section(8, trigger_);
    }
    void TearDown() override {
        live_.reset();
        SaveLoadScreenTest::TearDown();
    }
    Content::ScopedContentStore scope_;
    OV::Test::TempDir content_, saves_;
    std::unique_ptr<Fixture::LiveGame> live_;
    std::string grid_, words_, trigger_;
};

TEST_F(SaveLoadScreenRoadTest, TheSaveRowSavesIntoSlotFour) {
    g_LastSelectedSlot = 4;
    UntilListActive();
    EXPECT_EQ(GetMenuWindow(10)->restricted, 0);  // on an enabled save point
    Frame(kPadCircle);                            // the save row
    for (int32_t i = 0; i < 60 && step_ != 8; ++i) Frame();
    ASSERT_EQ(step_, 8);
    for (int32_t i = 0; i < 5 && g_NativeSlotCache.state != kSaveSelectingFile; ++i) Frame();
    ASSERT_EQ(g_NativeSlotCache.state, kSaveSelectingFile);
    Frame(kPadCircle);   // slot 4
    Frame(kPadUp);       // "yes"
    Frame(kPadCircle);   // confirm
    Frame();             // the save runs
    ASSERT_EQ(g_NativeSlotCache.result, 1);
    Frame(kPadCircle);   // acknowledge: back to the list
    EXPECT_EQ(step_, 5);
    Core::Result<SlotLoadResult> slot = (*OpenNativeSaves())->LoadSlot(4);
    ASSERT_TRUE(slot.Ok());
    EXPECT_EQ(slot->status, SlotStatus::Valid);
    EXPECT_EQ(slot->record.generation, 1u);
    EXPECT_EQ(slot->record.body.location.scene, 5);
}

}  // namespace
}  // namespace OV::Game::Save
