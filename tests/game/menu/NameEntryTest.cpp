/*
 * Tests the weapon name screen from the edit buffer up to the whole dialogue. The lower tests call
 * the load, edit and commit functions directly: a stored name is spread over 20 places, edited
 * there, then staged with its end code. The upper tests set the menu state to 8 and step the
 * screen frame by frame with simulated pad input, until the prompt's answer decides what is
 * written to the weapon. The buffer, the pads, the menu state and the inventory are all globals,
 * so each test sets the ones it relies on before it starts.
 */
#include "game/menu/NameEntry.h"

#include "MenuTestSupport.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemTexts.h"
#include "game/menu/MenuDrive.h"
#include "game/ui/GameText.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace OV::Game {
namespace {

constexpr uint32_t kL1 = 0x0004, kR1 = 0x0008;
constexpr uint8_t S = kTextSpace, E = kTextEnd;

std::vector<uint8_t> Places() {
    return {g_NameEntry.buffer.places.begin(), g_NameEntry.buffer.places.end()};
}
// Pads the given codes with spaces to the full number of places, so Line({}) stands for a blank
// buffer.
std::vector<uint8_t> Line(std::initializer_list<uint8_t> head) {
    std::vector<uint8_t> v(head);
    v.resize(kNamePlaces, S);
    return v;
}

class NameEntryTest : public OV::Test::MenuScreenTest {
protected:
    NameEntryTest() : MenuScreenTest({.windows = true}) {}
    // Runs one edit step and returns the new cursor. A repeating button also counts as held, as on
    // a real pad, and the pads are cleared afterwards so that no input leaks into the next call.
    int32_t Edit(int32_t cursor, uint32_t pressed, uint32_t repeat, uint32_t held = 0) {
        g_Pads.pressed = pressed;
        g_Pads.repeat = repeat;
        g_Pads.held = held | repeat;
        const int32_t c = EditNameLine(cursor);
        g_Pads.pressed = g_Pads.repeat = g_Pads.held = 0;
        return c;
    }
    // One frame of the screen: the input lasts for this frame only, so a later Frame() without an
    // argument counts as released buttons. The message windows are updated too, since the prompt
    // has to open before it can be answered.
    void Frame(uint32_t pressed = 0) {
        frame_->Restart();
        g_Pads.pressed = g_Pads.repeat = g_Pads.held = pressed;
        RunNameEntryScreen(&step_);
        DrawMenuFrame();
        UpdateMessageWindows();
        g_Pads.pressed = g_Pads.repeat = g_Pads.held = 0;
    }
    uint8_t step_ = 0;
};

TEST_F(NameEntryTest, AStoredNameFillsThePlacesFromTheFirst) {
    struct Case {
        std::vector<uint8_t> name;
        std::vector<uint8_t> places;
    };
    std::vector<uint8_t> long20(20, 12);
    long20.push_back(E);
    std::vector<uint8_t> noEnd(24, 13);
    const Case cases[] = {
        {{10, 11, E}, Line({10, 11})},
        {{10, kTextPenMove, 3, 11, E}, Line({10, S, 11})},  // the pixel skip leaves a space
        {{S, 10, E, 11}, Line({S, 10})},
        {long20, std::vector<uint8_t>(20, 12)},
        {noEnd, std::vector<uint8_t>(20, 13)},  // at most 20 places, never the bounce counter
    };
    for (const Case& c : cases) {
        // A nonzero start value makes the check below prove that loading resets the counter.
        g_NameEntry.buffer.bounce = 7;
        LoadNameEditBuffer(c.name.data(), c.name.size());
        EXPECT_EQ(Places(), c.places);
        EXPECT_EQ(g_NameEntry.buffer.bounce, 0);
    }
}

TEST_F(NameEntryTest, CommitDropsTrailingSpacesAndReportsAnEmptyName) {
    LoadNameEditBuffer(nullptr, 0);
    g_NameEntry.buffer.places[0] = 10;
    g_NameEntry.buffer.places[1] = 11;
    EXPECT_EQ(CommitNameBuffer(), 0);
    std::vector<uint8_t> want{10, 11, E};
    // The whole staged array is compared, so the bytes after the end code must be zero as well.
    want.resize(kStagedNameBytes, 0);
    EXPECT_EQ(std::vector<uint8_t>(g_NameEntry.staged.begin(), g_NameEntry.staged.end()), want);
    LoadNameEditBuffer(nullptr, 0);
    EXPECT_EQ(CommitNameBuffer(), 1);
    EXPECT_EQ(g_NameEntry.staged[0], E);
}

TEST_F(NameEntryTest, LineEditing) {
    std::vector<uint8_t> full(20);
    for (int i = 0; i < 20; ++i) full[size_t(i)] = uint8_t(i);
    full.push_back(E);
    LoadNameEditBuffer(full.data(), full.size());
    EXPECT_EQ(Edit(0, kPadTriangle, kPadTriangle), 0);
    std::vector<uint8_t> inserted{S};
    for (int i = 0; i < 19; ++i) inserted.push_back(uint8_t(i));
    EXPECT_EQ(Places(), inserted) << "the 20th glyph is lost";
    // Square deletes at the cursor: the inserted space goes, the glyphs move back and a space
    // fills place 19.
    EXPECT_EQ(Edit(0, kPadSquare, kPadSquare), 0);
    EXPECT_EQ(Places()[19], S);
    EXPECT_EQ(Places()[0], 0);
    // L1 with R1 held: frozen; L1 held on place 0 wraps only on a fresh press.
    EXPECT_EQ(Edit(5, 0, kL1, kL1 | kR1), 5);
    // A repeat alone stops at the end of the line; the fresh press in the next call wraps from
    // place 0 to 19, and R1 mirrors this from 19 to 0.
    EXPECT_EQ(Edit(0, 0, kL1), 0);
    EXPECT_EQ(Edit(0, kL1, kL1), 19);
    EXPECT_EQ(Edit(19, 0, kR1), 19);
    EXPECT_EQ(Edit(19, kR1, kR1), 0);
    // Cross: backspace.
    EXPECT_EQ(Edit(3, kPadCross, kPadCross), 2);
    // Glyph 2, left of the cursor, is gone, so glyph 3 has moved from place 3 to place 2.
    EXPECT_EQ(Places()[2], 3);
}

TEST_F(NameEntryTest, RenamingKeepsTheNewNameAndAnEmptyOneTakesTheBladeName) {
    g_Inventory.weapons[0] = WeaponEntry{};
    g_Inventory.weapons[0].index = 1;
    g_Inventory.weapons[0].bladeSlot = 1;
    g_Inventory.weapons[0].nameGlyphs = {20, 21, E};
    g_Inventory.blades[0].definition = 1;
    // Each grid row holds its own glyph, 30 plus the row number, so the stored code tells which
    // row the grid cursor was on.
    for (size_t r = 0; r < 9; ++r) g_NameEntryTexts.grid[r].fill(uint8_t(30 + r));
    // Rename: start from the name, add a glyph from the grid at place 2, keep it.
    g_MenuTextStaging[0] = 1;
    g_MenuTextStaging[1] = 1;
    g_MenuDrive.state = 8;
    // The screen needs some frames before it accepts editing. The bounded loop lets the assertion
    // fail instead of hanging if that point is not reached.
    for (int i = 0; i < 20 && g_NameEntry.focus != 1; ++i) Frame();
    ASSERT_EQ(g_NameEntry.focus, 1);
    EXPECT_EQ(Places(), Line({20, 21}));
    Frame(kR1);
    Frame(kR1);
    // One step down from the top row reaches row 1, so Circle enters glyph 31 at place 2, where
    // the two R1 presses put the cursor.
    Frame(kPadDown);
    Frame(kPadCircle);
    EXPECT_EQ(Places(), Line({20, 21, 31}));
    Frame(kPadStart);
    for (int i = 0; i < 40 && !g_NameEntry.promptOpen; ++i) Frame();
    ASSERT_TRUE(g_NameEntry.promptOpen);
    Frame(kPadCircle);
    for (int i = 0; i < 40 && g_MenuDrive.state == 8; ++i) Frame();
    EXPECT_EQ(g_MenuDrive.state, 13) << "back to the workshop";
    // The step is back at 0, so the second half of this test can enter the screen again with the
    // same variable.
    EXPECT_EQ(step_, 0);
    EXPECT_EQ(g_Inventory.weapons[0].nameGlyphs[2], 31);
    EXPECT_EQ(g_Inventory.weapons[0].nameGlyphs[3], E);

    // A new weapon starts blank; kept empty it is named after its blade (no item data
    // here: the blade's name is empty, so the stored name is just the end code).
    g_MenuTextStaging[0] = 0;
    g_MenuDrive.state = 8;
    for (int i = 0; i < 20 && g_NameEntry.focus != 1; ++i) Frame();
    EXPECT_EQ(Places(), Line({}));
    Frame(kPadStart);
    for (int i = 0; i < 40 && !g_NameEntry.promptOpen; ++i) Frame();
    Frame(kPadCircle);
    EXPECT_EQ(g_Inventory.weapons[0].nameGlyphs[0], E);
}

TEST_F(NameEntryTest, TheSecondAnswerGoesBackToEditingWithTheTextKept) {
    g_MenuTextStaging = {0, 1};
    g_Inventory.weapons[0].bladeSlot = 1;
    g_Inventory.weapons[0].nameGlyphs = {20, E};
    g_MenuDrive.state = 8;
    for (int i = 0; i < 20 && g_NameEntry.focus != 1; ++i) Frame();
    // Written straight into the buffer, so the edited text (40) differs from the stored name (20)
    // and the checks below can tell them apart.
    g_NameEntry.buffer.places[0] = 40;
    Frame(kPadStart);
    for (int i = 0; i < 40 && !g_NameEntry.promptOpen; ++i) Frame();
    Frame(kPadCross);  // answer 2
    for (int i = 0; i < 40 && g_NameEntry.focus != 1; ++i) Frame();
    EXPECT_EQ(g_NameEntry.focus, 1);
    EXPECT_EQ(Places()[0], 40);
    EXPECT_EQ(g_Inventory.weapons[0].nameGlyphs[0], 20) << "the name is written only by answers 1 and 3";
    // Answer 3 keeps the old name.
    Frame(kPadStart);
    for (int i = 0; i < 40 && !g_NameEntry.promptOpen; ++i) Frame();
    // A single Up moves the prompt's choice to answer 3, which Circle then confirms.
    Frame(kPadUp);
    Frame(kPadCircle);
    EXPECT_EQ(g_Inventory.weapons[0].nameGlyphs[0], 20);
}

}  // namespace
}  // namespace OV::Game
