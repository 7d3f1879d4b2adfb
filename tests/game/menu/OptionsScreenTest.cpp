/*
 * Runs the options screen frame by frame with simulated pad input and checks the settings, script
 * flags and sound commands that its choices produce. The fixture owns the step byte that
 * RunOptionsScreen advances through a pointer, so a test can tell which list is showing. Frame
 * presses buttons for a single frame, UntilListActive waits until a list can take input, and
 * MoveTo walks the cursor down to a row. Two of the tests skip the screen and call
 * ResetOptionSettings and ApplyOptionChoice directly.
 */
#include "game/menu/OptionsScreen.h"

#include "MenuTestSupport.h"
#include "audio/driver/SoundCommands.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/menu/MenuDrive.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace OV::Game {
namespace {

class OptionsScreenTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OV::Test::InstallSfxRecorder();
        // Row 7 of the options sends commands 128 and 129. Recording both handlers lets a test
        // read them back in the order they were sent.
        Audio::g_SoundCommandTable.handlers[128] = OV::Test::RecordSoundCommand<128>;
        Audio::g_SoundCommandTable.handlers[129] = OV::Test::RecordSoundCommand<129>;
        frame_.emplace();
        ASSERT_TRUE(AllocateMenuWindowBlock());
        ResetOptionSettings();
    }
    void TearDown() override {
        frame_.reset();
        MenuTest::TearDown();
    }
    // Returns what RunOptionsScreen returned: 0 while the screen runs on, 1 once it has ended. The
    // buttons are cleared again before returning, so a press lasts exactly one frame.
    int32_t Frame(uint32_t pressed = 0) {
        frame_->Restart();
        g_Pads.pressed = g_Pads.repeat = pressed;
        const int32_t r = RunOptionsScreen(&step_);
        DrawMenuFrame();
        g_Pads.pressed = g_Pads.repeat = 0;
        return r;
    }
    // Frames until a list takes input at the given step.
    void UntilListActive(uint8_t step) {
        // The result must still be kListOpen, because a list in which something was just chosen
        // can otherwise still look active. The cap of 200 frames turns a screen that hangs into a
        // failed assertion instead of an endless loop.
        for (int i = 0; i < 200 && !(step_ == step && g_MenuList.revealStep == kListActive && g_MenuList.result == kListOpen); ++i)
            Frame();
        ASSERT_EQ(step_, step);
        ASSERT_EQ(g_MenuList.revealStep, kListActive);
    }
    // Only moves down, so the target must be at or below the present row; a row above it fails the
    // assertion.
    void MoveTo(int32_t row) {
        for (int i = 0; i < 40 && GetMenuListSelection() < row; ++i) Frame(kPadDown);
        ASSERT_EQ(GetMenuListSelection(), row);
    }
    // The options list takes input at step 5 and the choice list of row r at step 6 + r: row 1
    // waits at 7, row 4 at 10 and row 8 at 14.
    uint8_t step_ = 3;
    std::optional<OV::Test::MenuFrameFixture> frame_;
};

TEST_F(OptionsScreenTest, ResetGivesTheDocumentedBytes) {
    // Filled with a nonzero pattern first, so a byte that the reset leaves unwritten shows up as
    // 0xAB.
    std::memset(&g_OptionSettings, 0xAB, sizeof(g_OptionSettings));
    ResetOptionSettings();
    uint8_t bytes[32];
    std::memcpy(bytes, &g_OptionSettings, 32);
    const uint8_t head[10] = {0x30, 0x01, 0xD8, 0x02, 0, 0, 0, 0, 0x01, 0x03};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], head[i]) << "byte " << i;
    for (int i = 10; i < 32; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

TEST_F(OptionsScreenTest, EachChoiceChangesItsSetting) {
    struct Case {
        int32_t row, choice;
        uint8_t flags, cursor, information, map, mono, vibration;
    };
    // From the defaults: flags 0x30, cursor memory 1, information 1, map 3, mono 0, vibration 0.
    const Case cases[] = {
        {0, 2, 0x30, 1, 1, 1, 0, 0}, {0, 3, 0x30, 1, 1, 0, 0, 0}, {1, 2, 0x10, 1, 1, 3, 0, 0},
        {2, 1, 0x70, 1, 1, 3, 0, 0}, {3, 1, 0xB0, 1, 1, 3, 0, 0}, {4, 2, 0x30, 0, 1, 3, 0, 0},
        {5, 2, 0x30, 1, 0, 3, 0, 0}, {6, 2, 0x38, 1, 1, 3, 0, 0}, {7, 2, 0x30, 1, 1, 3, 1, 0},
        {8, 1, 0x30, 1, 1, 3, 0, 1},
    };
    // Rows count from 0 and choices from 1. Each case starts from the defaults and compares all
    // six settings, so a choice that also disturbs another setting fails. For example, row 1
    // choice 2 clears bit 0x20 (0x30 becomes 0x10) and row 3 choice 1 sets bit 0x80 (0x30 becomes
    // 0xB0).
    for (const Case& c : cases) {
        ResetOptionSettings();
        ApplyOptionChoice(c.row, c.choice);
        const OptionSettings& o = g_OptionSettings;
        EXPECT_EQ(o.optionFlags, c.flags) << "row " << c.row;
        EXPECT_EQ(o.cursorMemory, c.cursor) << "row " << c.row;
        EXPECT_EQ(o.information, c.information) << "row " << c.row;
        EXPECT_EQ(o.simpleMap, c.map) << "row " << c.row;
        EXPECT_EQ(o.monoSound, c.mono) << "row " << c.row;
        EXPECT_EQ(o.vibration, c.vibration) << "row " << c.row;
    }
    // The mode flag's mirror, the sound mode and the vibration pulse.
    ResetOptionSettings();
    // The mirror is the inverse of option bit 3: choice 2 sets the bit and gives 0, choice 1
    // clears it and gives 1.
    ApplyOptionChoice(6, 2);
    EXPECT_EQ(GetScriptFlag(kFlagModeBit3Mirror), 0);
    ApplyOptionChoice(6, 1);
    EXPECT_EQ(GetScriptFlag(kFlagModeBit3Mirror), 1);
    EXPECT_EQ(g_OptionSettings.optionFlags & 8, 0);
    // The loop above already sent a command through row 7, which would shift the indexes checked
    // below.
    OV::Test::g_RecordedSoundCommands.clear();
    ApplyOptionChoice(7, 2);
    ApplyOptionChoice(7, 1);
    ASSERT_EQ(OV::Test::g_RecordedSoundCommands.size(), 2u);
    EXPECT_EQ(OV::Test::g_RecordedSoundCommands[0].command, 129);
    EXPECT_EQ(OV::Test::g_RecordedSoundCommands[1].command, 128);
    ResetVibration();
    ApplyOptionChoice(8, 2);
    EXPECT_EQ(g_Pads.vibration[0].active, 0) << "switching vibration off gives no pulse";
    ApplyOptionChoice(8, 1);
    EXPECT_EQ(g_Pads.vibration[0].active, 1) << "switching it on pulses at once";
}

TEST_F(OptionsScreenTest, ChoosingMarksTheCurrentChoiceAndReturnsToTheSameRow) {
    g_OptionSettings.cursorMemory = 0;  // the return to the row is forced anyway
    UntilListActive(5);
    EXPECT_EQ(g_MenuList.count, kOptionRows);
    MoveTo(1);  // ability timing
    Frame(kPadCircle);
    UntilListActive(7);
    ASSERT_EQ(g_MenuList.count, 2);
    EXPECT_EQ(g_MenuList.rows[0].value, kRowPalette1) << "on: the first choice is marked";
    EXPECT_EQ(g_MenuList.rows[1].value, 0u);
    // Down and Circle take the second choice, which turns the timing bit off.
    Frame(kPadDown);
    Frame(kPadCircle);
    UntilListActive(5);
    EXPECT_EQ(g_OptionSettings.optionFlags & kOptionAbilityTiming, 0);
    EXPECT_EQ(GetMenuListSelection(), 1);
    EXPECT_EQ(g_OptionSettings.cursorMemory, 0) << "the setting is restored after the opening";

    // Cancel inside a choice list: nothing changes, back on the same row.
    MoveTo(4);
    Frame(kPadCircle);
    UntilListActive(10);
    Frame(kPadCross);
    UntilListActive(5);
    EXPECT_EQ(GetMenuListSelection(), 4);
    EXPECT_EQ(g_OptionSettings.cursorMemory, 0);

    // Cross on the options list ends the screen back to the main menu.
    g_MenuDrive.state = 8 | kMenuFromMainMenu;
    Frame(kPadCross);
    int32_t done = 0;
    // The screen needs some frames to close, so the loop stops at the first nonzero return.
    for (int i = 0; i < 100 && done == 0; ++i) done = Frame();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(step_, 0);
    EXPECT_EQ(g_MenuDrive.state, 8 | kMenuFromMainMenu);
}

TEST_F(OptionsScreenTest, TriangleInAChoiceListLeavesTheWholeMenu) {
    UntilListActive(5);
    MoveTo(8);
    Frame(kPadCircle);
    UntilListActive(14);
    g_MenuDrive.state = 8 | kMenuFromMainMenu;
    Frame(kPadTriangle);
    int32_t done = 0;
    for (int i = 0; i < 100 && done == 0; ++i) done = Frame();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(g_MenuDrive.state, 8) << "no bit 6: the framework closes the menu";
    EXPECT_EQ(g_OptionSettings.vibration, 0);
}

TEST_F(OptionsScreenTest, BarredModeRowIsRestricted) {
    SetScriptFlag(kFlagModeRowBarred, 1);
    UntilListActive(5);
    EXPECT_EQ(g_MenuList.rows[6].value & kRowRestricted, kRowRestricted);
    // The neighbouring row shows that the flag restricts row 6 alone and not the rows before it as
    // well.
    EXPECT_EQ(g_MenuList.rows[5].value & kRowRestricted, 0u);
}

}  // namespace
}  // namespace OV::Game
