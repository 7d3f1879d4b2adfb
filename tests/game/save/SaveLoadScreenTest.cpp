// Main-menu row 7 over the menu framework: its list, the save row's restriction off a
// save point, and the two ways out.
#include "game/save/SaveScreens.h"

#include "../menu/MenuTestSupport.h"
#include "game/boot/Pads.h"
#include "game/field/FileLoad.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuFrame.h"
#include "game/menu/MenuLists.h"
#include "game/menu/MenuWindows.h"
#include "game/save/SaveScreenResources.h"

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
