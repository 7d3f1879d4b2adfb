#include "game/menu/EquipmentPanels.h"

#include "MenuTestSupport.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/Inventory.h"
#include "game/ui/MenuDrawing.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

using OV::Test::PartValues;

class EquipmentPanelsTest : public OV::Test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        OV::Test::InstallSfxRecorder();
        ResetEquipmentPanels();
    }
    // Steps the stat page panel until it has slid in, then one frame with the buttons.
    void SettlePagePanel(uint32_t pressed = 0) {
        for (int i = 0; i < 12 && g_EquipmentPanels.slideCounter > 0; ++i) StepStatPagePanel(0);
        g_Pads.pressed = pressed;
        StepStatPagePanel(0);
        g_Pads.pressed = 0;
    }
};

TEST_F(EquipmentPanelsTest, DurabilityInHundredsAndGaugeFill) {
    g_Inventory.blades[0] = OV::Test::MakeBlade(1, {.dp = 2550, .maximumDp = 3000, .pp = 7, .maximumPp = 40});
    LoadEquipmentStatArrays(1);
    EXPECT_EQ(g_EquipmentPanels.dpCurrent, 26);
    EXPECT_EQ(g_EquipmentPanels.dpMaximum, 30);
    EXPECT_EQ(g_EquipmentPanels.ppCurrent, 7);
    EXPECT_EQ(g_EquipmentPanels.kind, kPanelBlade);
    EXPECT_EQ(g_EquipmentPanels.pageMask, 3);
    struct Case {
        int32_t current, maximum, fill;
    };
    for (const Case& c : {Case{26, 30, 56}, Case{30, 30, 64}, Case{1, 30, 3}, Case{0, 0, 0}, Case{5, 0, 64}})
        EXPECT_EQ(DurabilityGaugeFill(c.current, c.maximum), c.fill) << c.current << "/" << c.maximum;
    // An index outside the container loads nothing.
    LoadEquipmentStatArrays(17);
    EXPECT_EQ(g_EquipmentPanels.index, 0);
    EXPECT_EQ(g_EquipmentPanels.dpMaximum, 0);
}

TEST_F(EquipmentPanelsTest, BarLengthsAndPixels) {
    struct Case {
        int32_t value, length;
    };
    for (const Case& c : {Case{100, 24}, Case{-130, -24}, Case{25, 6}, Case{-3, 0}, Case{50, 12}})
        EXPECT_EQ(StatBarLength(c.value), c.length) << c.value;

    OV::Test::MenuFrameFixture frame;
    g_Inventory.gems[0] = OV::Test::MakeGem(1, {.classes = {100}});
    LoadGemStats(1);
    g_EquipmentPanels.classValues[1] = -130;  // a summed value beyond one part's range
    StepStatPagePanel(3);
    SettlePagePanel();
    // Only the frame with the panel in place is drawn.
    LinkMenuOrderingTable();  // the settling frames go to the table given up here
    frame.Restart();
    StepStatPagePanel(0);
    frame.Draw();
    const int32_t bar = kStatPanelX + 116, row0 = kStatPanelRowY + 2, row1 = kStatPanelRowY + 16 + 2;
    // 100: 24 pixels from the bar's origin to the right.
    EXPECT_NE(OV::Test::Pixel(bar, row0), 0);
    EXPECT_NE(OV::Test::Pixel(bar + 23, row0), 0);
    EXPECT_EQ(OV::Test::Pixel(bar + 24, row0), 0);
    EXPECT_EQ(OV::Test::Pixel(bar - 1, row0), 0);
    // -130: 24 pixels to the left, in the other colour set.
    EXPECT_NE(OV::Test::Pixel(bar - 24, row1), 0);
    EXPECT_EQ(OV::Test::Pixel(bar - 25, row1), 0);
    EXPECT_EQ(OV::Test::Pixel(bar, row1), 0);
    EXPECT_NE(OV::Test::Pixel(bar - 1, row1), OV::Test::Pixel(bar, row0));
    // The frame: 45-pixel guide lines above and below the bar, ticks at the ends.
    const int32_t top = kStatPanelRowY, bottom = kStatPanelRowY + 7;
    for (const int32_t y : {top, top + 1, bottom - 1, bottom}) {
        EXPECT_TRUE(OV::Test::NearColour(OV::Test::Pixel(bar - 22, y), 0x303030)) << y;
        EXPECT_TRUE(OV::Test::NearColour(OV::Test::Pixel(bar + 22, y), 0x303030)) << y;
    }
    EXPECT_NE(OV::Test::Pixel(bar - 24, top), 0) << "the left end's tick";
    EXPECT_NE(OV::Test::Pixel(bar + 24, top), 0) << "the right end's tick";
    EXPECT_EQ(OV::Test::Pixel(bar + 25, top), 0);
}

TEST_F(EquipmentPanelsTest, SquareSwitchesPagesOrRefuses) {
    // A grip has only the type page: Square is refused and the page stays.
    g_Inventory.grips[0] = OV::Test::MakeGrip(1, {.types = {5, 6, 7}});
    LoadGripStats(1);
    EXPECT_EQ(g_EquipmentPanels.typeValues, (std::array<int16_t, 3>{5, 6, 7}));
    StepStatPagePanel(4);
    SettlePagePanel(kPadSquare);
    EXPECT_EQ(g_EquipmentPanels.currentPage, kStatPageType);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{7}));

    // With all three pages Square walks them in order and wraps, with page sound 14.
    OV::Test::g_RecordedSfx.clear();
    StepStatPagePanel(7);
    EXPECT_EQ(g_EquipmentPanels.currentPage, kStatPageClass);
    SettlePagePanel(kPadSquare);
    EXPECT_EQ(g_EquipmentPanels.currentPage, kStatPageAffinity);
    SettlePagePanel(kPadSquare);
    SettlePagePanel(kPadSquare);
    EXPECT_EQ(g_EquipmentPanels.currentPage, kStatPageClass);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{14, 14, 14}));
}

TEST_F(EquipmentPanelsTest, WeaponSumsItsPartsAndRefusesBadReferences) {
    g_Inventory.blades[2] = OV::Test::MakeBlade(3, {.dp = 900, .maximumDp = 1000, .strength = 4, .classes = {10}});
    g_Inventory.grips[0] = OV::Test::MakeGrip(1, {.strength = 2, .types = {1, 2, 3}});
    g_Inventory.gems[4] = OV::Test::MakeGem(5, {.classes = {7}});
    WeaponEntry& w = g_Inventory.weapons[0];
    w = {};
    w.index = 1, w.bladeSlot = 3, w.gripSlot = 1, w.gemSlots = {5, 0, 0, 0};
    LoadWeaponStats(1);
    EXPECT_EQ(g_EquipmentPanels.kind, kPanelWeapon);
    EXPECT_EQ(g_EquipmentPanels.index, 1);
    EXPECT_EQ(g_EquipmentPanels.classValues[0], 17);  // blade 10 + gem 7
    EXPECT_EQ(g_EquipmentPanels.typeValues, (std::array<int16_t, 3>{1, 2, 3}));
    EXPECT_EQ(g_EquipmentPanels.dpMaximum, 10);
    // A gem reference past the 48 gems of the bag is refused: nothing is shown.
    OV::Test::LogCapture log;
    w.gemSlots[1] = 49;
    LoadWeaponStats(1);
    EXPECT_EQ(g_EquipmentPanels.index, 0);
    EXPECT_EQ(g_EquipmentPanels.classValues[0], 0);
    EXPECT_TRUE(OV::Test::Logged(log, "gem of a weapon names entry 49"));
}

}  // namespace
}  // namespace OV::Game
