/*
 * Drives the actor status page of the in-game menu through pad input and checks its state, the
 * packets it draws and what it gives back on leaving. Most tests open the page with
 * OpenInGameMenu, wait with UntilMain and then feed one Frame per button press; a few call a
 * calculation or drawing function directly. The page's step is g_MenuDrive.steps[5]: 5 is the main
 * step, 6 the icon grid, 8 the equipment list and 9 the part details. Slides take several frames,
 * so tests wait for a state within a frame limit before they press again. Drawing is checked by
 * walking the linked packets of the last frame.
 */
#include "game/menu/ActorStatusScreen.h"

#include "MenuTestSupport.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/menu/EquipmentDetail.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuModelViewer.h"
#include "game/screens/BattleHud.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"
#include "support/ActorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace OV::Game {
namespace {

constexpr uint32_t kPadL1 = 0x0004, kPadR1 = 0x0008;

// Sets up a player in slot 0 with three body parts, the ones with a nonzero name index, and a
// model entry. Tests that need a second actor place it in slot 3, and models_ has room for exactly
// that.
class ActorStatusScreenTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OV::Test::InstallMenuDisc();
        // The frame fixture is optional so that it is built here, after the base set-up and the
        // menu disc, and not together with the test object.
        frame_.emplace();
        player_ = OV::Test::PlaceTestActor(0);
        player_.stats->bodyParts[0].nameIndex = 1;
        player_.stats->bodyParts[1].nameIndex = 2;
        player_.stats->bodyParts[2].nameIndex = 3;
        models_[0] = {};
        g_ActorModelTable[0] = &models_[0];
    }
    // Runs one frame of the menu. File loads are serviced first so that data the page waits for
    // can arrive. A fresh press also counts as held, while the second argument holds buttons
    // without pressing them anew; all pad words are zeroed afterwards.
    void Frame(uint32_t pressed = 0, uint32_t held = 0) {
        ServiceFileLoadSlots();
        frame_->Restart();
        g_Pads.pressed = pressed;
        g_Pads.held = pressed | held;
        g_Pads.repeat = pressed;
        UpdateInGameMenu();
        g_Pads.pressed = g_Pads.held = g_Pads.repeat = 0;
    }
    // Both conditions are needed: the main step is reached while the part list is still sliding
    // in, with list state 1, and only state 2 means that it is in place.
    void UntilMain() {
        for (int i = 0; i < 300 && (g_MenuDrive.steps[5] != 5 || g_ActorStatus.listState != 2); ++i) Frame();
        ASSERT_EQ(g_MenuDrive.steps[5], 5);
        ASSERT_EQ(g_ActorStatus.listState, 2) << "the body-part list has slid in";
    }
    std::optional<OV::Test::MenuFrameFixture> frame_;
    OV::Test::TestActor player_{};
    std::array<ActorModel, 4> models_{};
};

TEST_F(ActorStatusScreenTest, GaugesFillToTheCeilingAndStayInTheirSixtyFourPixels) {
    struct Case {
        int32_t value, maximum, fill;
    };
    // The fill is value * 64 / maximum, rounded up and kept within 0 to 64. 1 of 100 gives 0.64
    // and so 1 pixel, 99 of 100 gives 63.36 and so 64. A zero maximum with a positive value counts
    // as full.
    for (const Case& c : {Case{50, 100, 32}, Case{1, 100, 1}, Case{0, 100, 0}, Case{200, 100, 64}, Case{-5, 10, 0},
                          Case{5, 0, 64}, Case{99, 100, 64}, Case{32767, 1, 64}})
        EXPECT_EQ(StatusGaugeFill(c.value, c.maximum), c.fill) << c.value << "/" << c.maximum;
}

TEST_F(ActorStatusScreenTest, TheCursorPassesPartsTheActorDoesNotHave) {
    struct Case {
        int32_t from;
        uint32_t pad;
        int32_t parts, to;
    };
    // Targets 0 to 5 are body parts and 6 is HP, the first of the vitals. The part count decides
    // where the parts end: with three, Down from 2 jumps to 6, with six the same jump happens from
    // 5. Up from the first part wraps to 10, and Left from HP leads to 13, the icon grid.
    const Case cases[] = {
        {2, kPadDown, 3, 6},  // past the last of three parts to HP
        {6, kPadUp, 3, 2},    // up from HP to the last part
        {0, kPadUp, 3, 10},   {6, kPadLeft, 3, 13}, {8, kPadDown, 3, 8},
        {6, kPadUp, 0, 6},    // no parts: the cursor stays on the vitals
        {5, kPadDown, 6, 6},  {1, kPadRight, 3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepStatusCursorTarget(c.from, c.pad, c.parts), c.to) << c.from << " " << c.pad << " " << c.parts;
}

TEST_F(ActorStatusScreenTest, OnlyQualifyingActorsAreFound) {
    EXPECT_EQ(FindNextStatusActor(0, 1), 0) << "nobody else: the player stays";
    OV::Test::PlaceTestActor(3);
    models_[3] = {};
    g_ActorModelTable[3] = &models_[3];
    EXPECT_EQ(FindNextStatusActor(0, 1), 3);
    // Slot 3 is the only other candidate, so a step of 14 finds it just as a step of 1 does, and
    // the search from slot 3 comes round to the player. When nobody else qualifies, the starting
    // slot is returned.
    EXPECT_EQ(FindNextStatusActor(0, 14), 3);
    EXPECT_EQ(FindNextStatusActor(3, 1), 0);
    models_[3].display = 1;  // hidden: it does not qualify
    EXPECT_EQ(FindNextStatusActor(0, 1), 0);
}

TEST_F(ActorStatusScreenTest, TheCameraPitchStaysInItsRangeAndCrossGoesBack) {
    ASSERT_EQ(OpenInGameMenu(5 | kMenuFromMainMenu, 0), 1);
    UntilMain();
    EXPECT_EQ(g_ActorStatus.yaw, 2816);
    EXPECT_NE(MenuActorModel(), nullptr) << "the player's model is in the menu slot";
    // L2 is held, not pressed, to turn the camera. Twenty frames are enough to cross the whole
    // pitch range, so each loop ends against a limit: 0 below and 896 above. Yaw moves by 64 in a
    // frame.
    for (int i = 0; i < 20; ++i) Frame(0, kPadL2 | kPadDown);
    EXPECT_EQ(g_ActorStatus.pitch, 0);
    for (int i = 0; i < 20; ++i) Frame(0, kPadL2 | kPadUp);
    EXPECT_EQ(g_ActorStatus.pitch, 896);
    Frame(0, kPadL2 | kPadRight);
    EXPECT_EQ(g_ActorStatus.yaw, 2816 + 64);

    // L1 and R1 with nobody else to show keep the player.
    Frame(kPadR1);
    Frame(kPadL1);
    // The actor number is the slot plus one: 1 is the player in slot 0, and 4 elsewhere in these
    // tests is slot 3.
    EXPECT_EQ(g_ActorStatus.actor, 1);

    Frame(kPadCross);
    bool mainMenu = false;
    // Leaving takes several frames, and the model slot is checked only once the main menu, state
    // 0, is back.
    for (int i = 0; i < 200 && !mainMenu; ++i) Frame(), mainMenu = g_MenuDrive.state == 0;
    EXPECT_TRUE(mainMenu);
    EXPECT_EQ(MenuActorModel(), nullptr) << "the menu slot given back";
    EXPECT_EQ(g_ActorModelTable[1], nullptr);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

TEST_F(ActorStatusScreenTest, SquareOpensThePartDetailsWhichStepThroughPartsAndFields) {
    player_.stats->bodyParts[1].elementValues = {1, 2, 3, 4, 5, 6, 7, 8};
    player_.stats->bodyParts[1].classValues = {9, 10, 11, 12};
    ASSERT_EQ(OpenInGameMenu(5 | kMenuFromMainMenu, 0), 1);
    UntilMain();
    // Square on the HP row is refused; on a part it opens the details.
    for (int i = 0; i < 3; ++i) Frame(kPadDown);
    ASSERT_EQ(g_ActorStatus.selected, 6);
    Frame(kPadSquare);
    EXPECT_EQ(g_MenuDrive.steps[5], 5);
    Frame(kPadUp);
    Frame(kPadSquare);
    ASSERT_EQ(g_MenuDrive.steps[5], 9);
    for (int i = 0; i < 12; ++i) Frame();
    // R1 steps to the next part, wrapping over the three.
    Frame(kPadR1);
    EXPECT_EQ(g_ActorStatus.selected, 0);
    Frame(kPadR1);
    EXPECT_EQ(g_ActorStatus.selected, 1);
    EXPECT_EQ(g_EquipmentPanels.affinityValues[7], 8);
    EXPECT_EQ(g_EquipmentPanels.classValues[3], 12);
    // The affinity page first: Up from the first row wraps to the seventh; Square turns
    // to the type page, whose three rows take the cursor to its last.
    EXPECT_EQ(g_EquipmentPanels.currentPage, 1);
    Frame(kPadUp);
    EXPECT_EQ(g_ActorStatus.detailCursor, 6);
    Frame(kPadSquare);
    Frame();
    EXPECT_EQ(g_EquipmentPanels.currentPage, 2);
    EXPECT_EQ(g_ActorStatus.detailCursor, 2);
    Frame(kPadDown);
    EXPECT_EQ(g_ActorStatus.detailCursor, 0);
    // Cross goes back to the main step.
    Frame(kPadCross);
    for (int i = 0; i < 20 && g_MenuDrive.steps[5] != 5; ++i) Frame();
    EXPECT_EQ(g_MenuDrive.steps[5], 5);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

TEST_F(ActorStatusScreenTest, CircleListsTheEquipmentOfTheActor) {
    player_.stats->weapon.blade.definition = 5;
    player_.stats->bodyParts[1].armor.part.definition = 7;
    ASSERT_EQ(OpenInGameMenu(5 | kMenuFromMainMenu, 0), 1);
    UntilMain();
    Frame(kPadCircle);
    for (int i = 0; i < 60 && g_MenuDrive.steps[5] != 8; ++i) Frame();
    ASSERT_EQ(g_MenuDrive.steps[5], 8);
    // The weapon and the armour of the three parts (two without any); no shield, no accessory.
    EXPECT_EQ(g_ActorStatus.equipmentRows, 4);
    EXPECT_EQ(g_MenuList.count, 4);
    // Lets the list finish opening before Cross is pressed.
    for (int i = 0; i < 30; ++i) Frame();
    Frame(kPadCross);  // back to the status screen
    for (int i = 0; i < 40 && g_MenuDrive.steps[5] != 5; ++i) Frame();
    EXPECT_EQ(g_MenuDrive.steps[5], 5);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

// Gives the player a weapon and armour on the second part only. The class totals at index 2
// differ, 17 for the weapon and 23 for the armour, so a test can tell from the panel which piece
// is shown.
class StatusEquipmentPageTest : public ActorStatusScreenTest {
protected:
    void SetUp() override {
        ActorStatusScreenTest::SetUp();
        ActorStats& st = *player_.stats;
        st.weapon.blade.definition = 5;
        st.weapon.grip.definition = 6;
        st.weapon.grip.gemCapacity = 2;
        st.weapon.classTotals[0][2] = 17;
        st.bodyParts[1].armor.part.definition = 7;
        st.bodyParts[1].armor.classTotals[0][2] = 23;
    }
    // From the main step: Circle on the first part, then the list's row.
    void OpenPage(int32_t row) {
        ASSERT_EQ(OpenInGameMenu(5 | kMenuFromMainMenu, 0), 1);
        UntilMain();
        Frame(kPadCircle);
        // Step 8 is reached before the list has finished revealing its rows, so the wait also asks
        // for the active reveal step before it sends the row presses.
        for (int i = 0; i < 60 && !(g_MenuDrive.steps[5] == 8 && g_MenuList.revealStep == kListActive); ++i) Frame();
        ASSERT_EQ(g_MenuList.revealStep, kListActive);
        for (int i = 0; i < row; ++i) Frame(kPadDown);
        Frame(kPadCircle);
        for (int i = 0; i < 60 && g_ActorStatus.pagePhase != 2; ++i) Frame();
        ASSERT_EQ(g_ActorStatus.listPhase, 2);
        ASSERT_EQ(g_ActorStatus.pagePhase, 2);
    }
};

TEST_F(StatusEquipmentPageTest, ChoosingAPieceOpensItsPageWhichStepsOverPagesWithoutAPiece) {
    OpenPage(0);
    EXPECT_EQ(g_ActorStatus.page, 0);
    EXPECT_EQ(g_EquipmentPanels.kind, kPanelWeapon);
    EXPECT_EQ(g_EquipmentPanels.classValues[2], 17) << "the worn weapon's values in the panel";
    EXPECT_STREQ(GetMenuWindow(32)->label, "WEAPON");
    EXPECT_GT(g_ActorStatus.slideOffset, 0) << "the view is slid aside";
    // No shield and no armour on the first part: R1 goes to the second part's armour.
    Frame(kPadR1);
    // Page 0 is the weapon, 1 the shield, and the parts' armour follows from 2. Pages 1 and 2 have
    // no piece here, so paging goes from 0 straight to 3 and from there back to 0.
    EXPECT_EQ(g_ActorStatus.page, 3);
    EXPECT_EQ(g_EquipmentPanels.kind, kPanelArmor);
    EXPECT_EQ(g_EquipmentPanels.classValues[2], 23);
    EXPECT_STREQ(GetMenuWindow(32)->label, "ARMOR");
    Frame(kPadR1);
    EXPECT_EQ(g_ActorStatus.page, 0) << "wraps to the weapon";
    Frame(kPadL1);
    EXPECT_EQ(g_ActorStatus.page, 3);
    // R1 is the fresh press while both are held. The held word cancels it, so the page must not
    // change in either direction.
    Frame(kPadR1, kPadL1 | kPadR1);
    EXPECT_EQ(g_ActorStatus.page, 3) << "both held: no paging";
    // With no neighbour table the field cursor stays on the piece.
    Frame(kPadUp);
    EXPECT_EQ(g_ActorStatus.field, 9);

    // Cross brings the list back and the view slides home; Cross there returns to the screen.
    Frame(kPadCross);
    EXPECT_EQ(g_ActorStatus.listPhase, 1);
    EXPECT_EQ(g_MenuList.result, kListOpen);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(g_ActorStatus.slideOffset, 0);
    Frame(kPadCross);
    for (int i = 0; i < 40 && g_MenuDrive.steps[5] != 5; ++i) Frame();
    EXPECT_EQ(g_MenuDrive.steps[5], 5);
}

TEST_F(StatusEquipmentPageTest, TheFieldCursorWalksTheTableAndTriangleLeavesTheMenu) {
    // 9 -Up-> 16 -Up-> 0: a weapon shows all three; the armour page passes 16 and 0 for 4.
    static std::array<std::array<uint8_t, 4>, kDetailFields> table{};
    for (auto& t : table) t = {0, 0, 0, 0};
    // The first two columns are the targets for Up and Down. Up from 9 reads 16, Up from 16 reads
    // 0, and an entry that names its own field keeps the cursor where it is.
    table[9] = {16, 10, 9, 9};
    table[16] = {0, 9, 16, 16};
    table[0] = {4, 9, 0, 0};
    // Fields outside the tested path link to themselves, so that a cursor placed on one, as on
    // field 2 below, does not move on.
    for (uint8_t f = 0; f < kDetailFields; ++f)
        if (f != 9 && f != 16 && f != 0) table[f] = {f, f, f, f};
    g_EquipmentDetailFields.neighbours = table;
    OpenPage(0);
    Frame(kPadUp);
    EXPECT_EQ(g_ActorStatus.field, 16);
    Frame(kPadUp);
    EXPECT_EQ(g_ActorStatus.field, 0);
    // The armour piece lacks field 0: the cursor moves to the nearest field it has.
    Frame(kPadR1);
    ASSERT_EQ(g_ActorStatus.page, 3);
    EXPECT_EQ(g_ActorStatus.field, 2);
    Frame(kPadDown);
    EXPECT_EQ(g_ActorStatus.field, 2) << "a self link stays";

    Frame(kPadTriangle);
    for (int i = 0; i < 200 && g_MenuStatusBlock.status != 2; ++i) Frame();
    EXPECT_EQ(g_MenuStatusBlock.status, 2) << "Triangle on a page closes the whole menu";
    EXPECT_EQ(MenuActorModel(), nullptr);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

// The digit sprites of the menu's front layer: position -> (class by width, digit).
std::map<std::pair<int, int>, std::pair<int, int>> FrontDigits() {
    std::map<std::pair<int, int>, std::pair<int, int>> digits;
    const Render::PacketTag* p = MenuEntry(kMenuLayerFront);
    // The step limit ends the walk even if the chain were linked in a loop. All layers share one
    // chain, so the walk also stops at the entry of the next layer.
    for (int steps = 0; p != nullptr && steps < 20000; ++steps) {
        if (Render::PacketLength(*p) == 5 && (p[4] >> 16) == kHudDigitPalette) {
            const int x = int16_t(p[3] & 0xFFFF), y = int16_t(p[3] >> 16), u = int(p[4] & 0xFF);
            const int width = int(p[5] & 0xFFFF);
            // The digit comes from the texture column: sprites 6 wide lie 6 apart, so u = 30 is a
            // 5, and sprites 7 wide start at column 64 and lie 8 apart. Other widths, such as the
            // separator's 5, are stored as -1.
            digits[{x, y}] = {width, width == 6 ? u / 6 : width == 7 ? (u - 64) / 8 : -1};
        }
        const uint32_t link = Render::PacketLink(*p);
        if (link == Render::kEndOfChain) break;
        p = Render::ResolvePacketIndex(link);
        if (p == MenuEntry(kMenuLayerFront + 1)) break;
    }
    return digits;
}

size_t FullGauges() {
    size_t n = 0;
    const Render::PacketTag* p = MenuEntry(kMenuLayerFront);
    for (int steps = 0; p != nullptr && steps < 20000; ++steps) {
        // Words 6 and 8 hold corner positions with x in the low half. A difference of 64 pixels
        // between them is a gauge filled to its full width.
        if (Render::PacketLength(*p) == 13 && int(p[8] & 0xFFFF) - int(p[6] & 0xFFFF) == 64) ++n;
        const uint32_t link = Render::PacketLink(*p);
        // The condition also advances p, so the comparison with the next layer's entry is made on
        // the new packet.
        if (link == Render::kEndOfChain || (p = Render::ResolvePacketIndex(link)) == MenuEntry(kMenuLayerFront + 1)) break;
    }
    return n;
}

TEST_F(ActorStatusScreenTest, VitalsAreDigitSpritesRightAlignedOrQuestionMarksWithFullGauges) {
    ActorStats& st = *player_.stats;
    st.hp = 75, st.maximumHp = 120, st.mp = 0, st.maximumMp = 8, st.risk = 100;
    // The drawing function is called without opening the menu, so the slot and the finished slide
    // have to be set by hand.
    g_ActorStatus.vitalsSlot = 0;
    g_ActorStatus.vitalsSlide = 4;  // in place
    frame_->Restart();
    DrawStatusVitals();
    const auto digits = FrontDigits();
    using D = std::pair<int, int>;
    // Numbers are built from the right, five pixels a digit. The separator stands 7 left of the
    // maximum's first digit, and the value's last digit 8 left of that: 222 - 7 = 215 and 215 - 8
    // = 207 for HP, 232 - 7 = 225 and 225 - 8 = 217 for MP. The three rows are 10 apart.
    const std::map<std::pair<int, int>, D> want = {
        // HP 75/120: the maximum's last digit at 232, five pixels a digit, the separator, then 75.
        {{232, 144}, {6, 0}}, {{227, 144}, {6, 2}}, {{222, 144}, {6, 1}}, {{215, 149}, {5, -1}},
        {{207, 144}, {6, 5}}, {{202, 144}, {6, 7}},
        // MP 0/8: a zero is one digit.
        {{232, 154}, {6, 8}}, {{225, 159}, {5, -1}}, {{217, 154}, {6, 0}},
        // RISK 100 alone.
        {{232, 164}, {6, 0}}, {{227, 164}, {6, 0}}, {{222, 164}, {6, 1}},
    };
    EXPECT_EQ(digits, want);
    // HP 75 of 120 fills 40 of the 64 pixels and MP 0 of 8 fills none.
    EXPECT_EQ(FullGauges(), 1u) << "only the RISK of 100 fills its gauge";

    // An actor whose values are not revealed: no digits but the two separators, all gauges full.
    OV::Test::TestActor other = OV::Test::PlaceTestActor(3);
    other.stats->hp = 50, other.stats->maximumHp = 100;
    other.stats->flags = 0;
    g_ActorStatus.vitalsSlot = 3;
    frame_->Restart();
    DrawStatusVitals();
    size_t separators = 0;
    for (const auto& [at, d] : FrontDigits()) {
        EXPECT_EQ(d.second, -1) << "a digit at " << at.first << ", " << at.second;
        separators += d.second == -1 ? 1 : 0;
    }
    // HP and MP have a separator each and RISK has none, but all three gauges are drawn full so
    // that they give nothing away.
    EXPECT_EQ(separators, 2u);
    EXPECT_EQ(FullGauges(), 3u);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

// What the part list tests need from a frame: the connecting lines with colour and both end
// points, and the number of condition squares, which equals the number of rows drawn.
struct FrontPackets {
    std::vector<std::array<uint32_t, 3>> lines;  // command word, from, to
    int squares = 0;                             // 7 x 7 condition squares
};
// The menu packets linked into the last frame.
FrontPackets CollectFront() {
    FrontPackets out;
    const Render::PacketTag* p = g_ViewContext.frontEntry;
    const Render::PacketTag* stop = g_CurrentOrderingTable->data() + 1;
    for (int steps = 0; p != nullptr && steps < 20000; ++steps) {
        if (Render::PacketLength(*p) == 3) {
            const uint32_t command = p[1] >> 24;
            // On the PlayStation's graphics chip 0x40 is an opaque line and 0x42 a
            // semi-transparent one. 0x60 is a rectangle whose size is in its third word, so the 7
            // x 7 test picks out the condition squares.
            if (command == 0x40 || command == 0x42) out.lines.push_back({p[1], p[2], p[3]});
            if (command == 0x60 && p[3] == PackScreenXY(7, 7)) ++out.squares;
        }
        const uint32_t link = Render::PacketLink(*p);
        if (link == Render::kEndOfChain || (p = Render::ResolvePacketIndex(link)) == stop) break;
    }
    return out;
}

TEST_F(ActorStatusScreenTest, ThePartListSlidesInRowByRowAndLinksEachRowToItsJoint) {
    // Three joints make 0 and 2 valid and 40 invalid. The joints lie at different places, so the
    // two lines must end at different points.
    models_[0].jointCount = 3;
    for (int j = 0; j < 3; ++j) models_[0].jointMatrices[size_t(j)].t = {40 * j, -200 - 100 * j, 50};
    player_.stats->bodyParts[0].jointIndex = 0;
    player_.stats->bodyParts[1].jointIndex = 2;
    player_.stats->bodyParts[2].jointIndex = 40;  // no such joint: no line
    ASSERT_EQ(OpenInGameMenu(5 | kMenuFromMainMenu, 0), 1);
    // Waits for the step only and not with UntilMain, because the slide itself is to be watched
    // from its start.
    for (int i = 0; i < 300 && g_MenuDrive.steps[5] != 5; ++i) Frame();
    ASSERT_EQ(g_ActorStatus.listState, 1);
    // Row i comes in when its counter (12 + i) has fallen to 7: one row a frame.
    std::vector<int> rowsShown;
    bool linesWhileSliding = false;
    for (int i = 0; i < 30 && g_ActorStatus.listState == 1; ++i) {
        Frame();
        rowsShown.push_back(CollectFront().squares);
        // The state is read again after the frame, so lines drawn in the frame that completes the
        // slide do not count against it.
        linesWhileSliding |= g_ActorStatus.listState == 1 && !CollectFront().lines.empty();
    }
    ASSERT_EQ(g_ActorStatus.listState, 2);
    EXPECT_FALSE(linesWhileSliding) << "no lines while the list slides";
    EXPECT_EQ(rowsShown.front(), 0);
    EXPECT_NE(std::find(rowsShown.begin(), rowsShown.end(), 1), rowsShown.end());
    EXPECT_NE(std::find(rowsShown.begin(), rowsShown.end(), 2), rowsShown.end());
    EXPECT_EQ(rowsShown.back(), 3);

    Frame();
    FrontPackets f = CollectFront();
    ASSERT_EQ(f.lines.size(), 2u);
    // Sorting by start point makes the check independent of link order. The packed word has y in
    // its high half, so the row at y 39 comes before the one at y 55.
    std::sort(f.lines.begin(), f.lines.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
    EXPECT_EQ(f.lines[0][0], 0x40D0E030u) << "the highlighted first row: opaque";
    EXPECT_EQ(f.lines[0][1], PackScreenXY(42, 39));
    EXPECT_EQ(f.lines[1][0], 0x42687018u) << "the others semi-transparent";
    EXPECT_EQ(f.lines[1][1], PackScreenXY(58, 55));
    EXPECT_NE(f.lines[0][2], f.lines[1][2]) << "each to its own joint";
    Frame(kPadDown);
    f = CollectFront();
    ASSERT_EQ(f.lines.size(), 2u);
    // Down moves the highlight to the second row, so the two colours change places while both
    // lines remain.
    for (const auto& l : f.lines) EXPECT_EQ(l[0], l[1] == PackScreenXY(58, 55) ? 0x40D0E030u : 0x42687018u);

    // Circle: the list slides out before the equipment list; back from it, in again.
    Frame(kPadCircle);
    // The list state runs 1 while sliding in, 2 in place, 3 while sliding out and 0 when gone. At
    // 0 no condition square may be left in the frame.
    EXPECT_EQ(g_ActorStatus.listState, 3);
    for (int i = 0; i < 30 && g_ActorStatus.listState != 0; ++i) Frame();
    EXPECT_EQ(g_ActorStatus.listState, 0);
    EXPECT_EQ(CollectFront().squares, 0);
    for (int i = 0; i < 60 && g_MenuList.revealStep != kListActive; ++i) Frame();
    Frame(kPadCross);
    for (int i = 0; i < 60 && !(g_MenuDrive.steps[5] == 5 && g_ActorStatus.listState == 2); ++i) Frame();
    EXPECT_EQ(g_MenuDrive.steps[5], 5);
    EXPECT_EQ(g_ActorStatus.listState, 2);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

TEST_F(ActorStatusScreenTest, AnotherActorsVitalsHideTheHudUntilTheScreenLeaves) {
    OV::Test::TestActor other = OV::Test::PlaceTestActor(3);
    other.stats->bodyParts[0].nameIndex = 1;
    other.stats->flags = 0;  // not revealed
    models_[3] = {};
    g_ActorModelTable[3] = &models_[3];
    ASSERT_EQ(OpenInGameMenu(5 | kMenuFromMainMenu, 0), 1);
    UntilMain();
    EXPECT_EQ(g_ActorStatus.tabSlide, 0) << "the title tab is in";
    EXPECT_EQ(g_EquipmentPanels.comparisonMode, 1) << "the attributes panel is in with the list";
    EXPECT_EQ(g_EquipmentPanels.actorSlot, 0);
    Frame(kPadR1);
    EXPECT_EQ(g_ActorStatus.actor, 4);
    EXPECT_EQ(g_EquipmentPanels.comparisonMode, 2) << "and leaves with it";
    EXPECT_EQ(g_HudState.hidden, 1) << "the battle HUD makes way for the vitals";
    for (int i = 0; i < 60 && !(g_ActorStatus.slideState == 6 && g_ActorStatus.listState == 2); ++i) {
        // Frame runs only the menu and not the battle HUD, so the test itself reports the HUD as
        // fully slid out while the swap to the other actor is waited for.
        g_HudState.slideOffset = kHudSlideOut;
        Frame();
    }
    ASSERT_EQ(g_ActorStatus.listState, 2);
    EXPECT_EQ(g_EquipmentPanels.comparisonMode, 1);
    EXPECT_EQ(g_EquipmentPanels.actorSlot, 3) << "the new actor's attributes";
    // The tab's slide runs from 0, fully in, to 10, fully out.
    EXPECT_EQ(g_ActorStatus.tabSlide, 10) << "an actor not revealed: the title tab is out";
    Frame(kPadCross);
    for (int i = 0; i < 200 && g_MenuDrive.state != 0; ++i) Frame();
    EXPECT_EQ(g_MenuDrive.state, 0);
    // The HUD stays hidden for as long as the page is open and is handed back once the main menu
    // has returned.
    EXPECT_EQ(g_HudState.hidden, 0) << "given back on leaving";
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

TEST_F(ActorStatusScreenTest, StatusIconsStandEightARowWithTheirPalettesAndSecondLayers) {
    // Status bits 5 and 6 are icons 0 and 1; bit 21 through its mask is icon 16.
    player_.stats->statuses = (1u << 5) | (1u << 6) | (1u << 21);
    g_HudLayout.statusIconMasks[0] = 1;
    // An icon word holds the texture position in its low half and the palette in its high half.
    // Icons 1 and 16 are expected with 0x0050 in place of 0x0010, a palette one row further down.
    g_HudLayout.statusIcons[0] = 0x00100000u | 0x0000;
    g_HudLayout.statusIcons[1] = 0x00100000u | 0x0010;
    g_HudLayout.statusIcons[16] = 0x00100000u | 0x2000;
    frame_->Restart();
    DrawStatusIcons(0);
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> sprites;  // position -> size, texture
    const Render::PacketTag* p = MenuEntry(kMenuLayerFront);
    for (int steps = 0; p != nullptr && steps < 100; ++steps) {
        if (Render::PacketLength(*p) == 5) sprites[p[3]] = {p[5], p[4]};
        const uint32_t link = Render::PacketLink(*p);
        if (link == Render::kEndOfChain || (p = Render::ResolvePacketIndex(link)) == MenuEntry(kMenuLayerFront + 1)) break;
    }
    const std::map<uint32_t, std::pair<uint32_t, uint32_t>> want = {
        {PackScreenXY(16, 144), {PackScreenXY(16, 16), 0x00100000u}},
        {PackScreenXY(32, 144), {PackScreenXY(16, 16), 0x00500010u}},  // bit 1: the alternate palette
        {PackScreenXY(48, 144), {PackScreenXY(16, 16), 0x00502000u}},  // bit 16 too
        {PackScreenXY(48, 160), {PackScreenXY(16, 8), 0x00503000u}},  // and its second layer
    };
    EXPECT_EQ(sprites, want);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

// Adds a second, revealed actor with a single body part in slot 3, so that L1 and R1 have somebody
// to switch to.
class StatusActorSwitchTest : public ActorStatusScreenTest {
protected:
    void SetUp() override {
        ActorStatusScreenTest::SetUp();
        other_ = OV::Test::PlaceTestActor(3);
        other_.stats->bodyParts[0].nameIndex = 1;
        other_.stats->flags = 2;  // revealed
        models_[3] = {};
        g_ActorModelTable[3] = &models_[3];
    }
    // Slide state 6 marks the end of the swap between two actors. The part list may still be
    // sliding in then, so tests wait for it separately.
    void UntilSwapDone() {
        for (int i = 0; i < 60 && g_ActorStatus.slideState != 6; ++i) Frame();
        ASSERT_EQ(g_ActorStatus.slideState, 6);
    }
    OV::Test::TestActor other_{};
};

TEST_F(StatusActorSwitchTest, TheIconGridFollowsTheSwapOnlyToAnActorWithIcons) {
    player_.stats->statuses = 1u << 5;
    other_.stats->statuses = (1u << 5) | (1u << 6);
    ASSERT_EQ(OpenInGameMenu(5 | kMenuFromMainMenu, 0), 1);
    UntilMain();
    for (int i = 0; i < 3; ++i) Frame(kPadDown);
    Frame(kPadLeft);  // from HP into the icon grid
    ASSERT_EQ(g_MenuDrive.steps[5], 6);
    Frame(kPadR1);
    EXPECT_EQ(g_ActorStatus.actor, 4);
    UntilSwapDone();
    EXPECT_EQ(g_MenuDrive.steps[5], 6) << "the new actor has icons: the grid stays";
    EXPECT_EQ(g_ActorStatus.iconCount, 2);
    for (int i = 0; i < 30 && g_ActorStatus.listState != 2; ++i) Frame();
    // Taken away while this actor is still shown, so it matters only on the next visit. The player
    // in between has one icon and keeps the grid open.
    other_.stats->statuses = 0;
    Frame(kPadL1);
    EXPECT_EQ(g_ActorStatus.actor, 1);
    EXPECT_EQ(g_MenuDrive.steps[5], 6);
    // Back to the player, who has one icon; then to an actor without any: the main step.
    UntilSwapDone();
    for (int i = 0; i < 30 && g_ActorStatus.listState != 2; ++i) Frame();
    Frame(kPadR1);
    // The step falls back to the main one in the same frame as the press, before the swap has
    // finished.
    EXPECT_EQ(g_MenuDrive.steps[5], 5);
}

TEST_F(StatusActorSwitchTest, L1AndR1InTheEquipmentListShowTheNextActorsEquipment) {
    player_.stats->weapon.blade.definition = 5;
    other_.stats->shield.base.definition = 9;
    other_.stats->bodyParts[0].armor.part.definition = 7;
    ASSERT_EQ(OpenInGameMenu(5 | kMenuFromMainMenu, 0), 1);
    UntilMain();
    Frame(kPadCircle);
    for (int i = 0; i < 60 && g_MenuList.revealStep != kListActive; ++i) Frame();
    ASSERT_EQ(g_ActorStatus.equipmentRows, 4);  // the weapon and three parts' armour rows
    Frame(kPadR1, kPadL1 | kPadR1);
    EXPECT_EQ(g_ActorStatus.actor, 1) << "both held: no change";
    Frame(kPadR1);
    EXPECT_EQ(g_ActorStatus.actor, 4);
    // The old list goes out in phase 3 and the new one is ready in phase 1, while the menu step
    // stays at 8 throughout.
    EXPECT_EQ(g_ActorStatus.listPhase, 3);
    for (int i = 0; i < 60 && g_ActorStatus.listPhase != 1; ++i) Frame();
    EXPECT_EQ(g_ActorStatus.listPhase, 1);
    // The player's four rows are the weapon and one row for each of three parts, worn armour or
    // not. The other actor has a shield, no weapon and one part, which makes two.
    EXPECT_EQ(g_ActorStatus.equipmentRows, 2) << "its shield and its one part's armour";
    EXPECT_EQ(g_MenuList.count, 2);
    EXPECT_EQ(g_MenuDrive.steps[5], 8);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

TEST_F(ActorStatusScreenTest, APartsHelpLineNamesThePartAndItsCondition) {
    static constexpr uint8_t kName[] = {10, 11, 231};                        // "AB"
    // 255 followed by a number is replaced by the string in that slot, 0 for the part's name and 1
    // for its condition, and 231 ends the text.
    static constexpr uint8_t kTemplate[] = {255, 0, 143, 255, 1, 231};       // name, space, condition
    g_ActorStatusTexts.partNames[1] = kName;
    g_ActorStatusTexts.partNames[2] = kName;
    g_ActorStatusTexts.conditionHelp = kTemplate;
    player_.stats->bodyParts[0].hp = player_.stats->bodyParts[0].maximumHp = 40;  // EXCELLENT
    player_.stats->bodyParts[1].hp = 1, player_.stats->bodyParts[1].maximumHp = 40;  // DYING
    const auto help = [] {
        const auto& t = g_MenuDraw.helpText;
        // Cuts the text at its end mark so that leftovers in the buffer do not enter the
        // comparison.
        return std::vector<uint8_t>(t.begin(), std::find(t.begin(), t.end(), uint8_t(231)));
    };
    ASSERT_EQ(OpenInGameMenu(5 | kMenuFromMainMenu, 0), 1);
    UntilMain();
    // E X C E L L E N T: capitals from glyph 10.
    EXPECT_EQ(help(), (std::vector<uint8_t>{10, 11, 143, 14, 33, 12, 14, 21, 21, 14, 23, 29}));
    Frame(kPadDown);
    // Both parts share one name, so only the condition changes: 1 of 40 HP reads DYING where 40 of
    // 40 read EXCELLENT.
    EXPECT_EQ(help(), (std::vector<uint8_t>{10, 11, 143, 13, 34, 18, 23, 16}));  // D Y I N G
    EXPECT_TRUE(g_TextStringSlots[0].empty()) << "the string slots are given back";
}

}  // namespace
}  // namespace OV::Game
