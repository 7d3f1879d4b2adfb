/*
 * Opens the item detail screen on items placed in a storage buffer and steps it frame by frame,
 * checking paging, the hint icons, the exit codes and the part lines of a weapon. SetUp() hands
 * the buffer to the storage code before a test fills it, and the screen then reads the items
 * through the display order. Open() covers the usual start up to step 2, while the weapon test
 * starts the screen itself to watch the steps before that.
 */
#include "game/menu/ItemDetail.h"

#include "MenuTestSupport.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/FieldMenuTexts.h"
#include "game/menu/StorageBlocks.h"
#include "game/menu/StorageScreen.h"
#include "game/ui/MenuWindows.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace OV::Game {
namespace {

constexpr uint32_t kL1 = 0x0004, kR1 = 0x0008;

class ItemDetailTest : public OV::Test::MenuScreenTest {
protected:
    ItemDetailTest() : MenuScreenTest({.windows = true}) {}
    void SetUp() override {
        MenuScreenTest::SetUp();
        buffer_ = std::make_unique<StorageBuffer>();
        // Zero means an empty entry in the order lists and in a weapon's part slots, so each test
        // has to fill in just the items it uses.
        std::memset(buffer_.get(), 0, sizeof(StorageBuffer));
        SetStorageSides(*buffer_, 1);
    }
    // Gem g gets number g + 1 and a first class value of 10 * (g + 1), so the value on the panel
    // tells which gem is shown: 10, 20 or 30. That value is an int8_t, which limits n to 12.
    void Gems(int32_t n) {
        StorageBlock& b = buffer_->containerBlock;
        for (int32_t g = 0; g < n; ++g) {
            b.items.gems[size_t(g)] = OV::Test::MakeGem(int16_t(g + 1), {.classes = {int8_t(10 * (g + 1))}});
            b.order.gems[size_t(g)] = uint16_t(g + 1);
        }
    }
    int32_t Frame(uint32_t pressed = 0, uint32_t held = 0) {
        frame_->Restart();
        g_Pads.pressed = pressed;
        g_Pads.repeat = pressed;
        g_Pads.held = held | pressed;
        const int32_t r = RunItemDetailScreen(0);
        DrawMenuFrame();
        g_Pads = {};
        return r;
    }
    // The opening argument packs the list in the low bits (5 for gems, 0 for weapons), the 1-based
    // row from bit 4 and 20 from bit 12. Row 2 gives 5 + 0x30 + 0x14000 = 0x14035.
    void Open(int32_t row) {
        RunItemDetailScreen(5 | uint32_t(row + 1) << 4 | 20u << 12);
        for (int i = 0; i < 60 && g_ItemDetail.step != 2; ++i) Frame();
        ASSERT_EQ(g_ItemDetail.step, 2);
    }
    // Owned by the fixture because the storage code keeps working on it after SetUp() has
    // returned.
    std::unique_ptr<StorageBuffer> buffer_;
};

TEST_F(ItemDetailTest, PagingWrapsAndASingleItemRefuses) {
    Gems(3);
    Open(2);
    EXPECT_EQ(g_EquipmentPanels.classValues[0], 30);
    Frame(kR1);
    EXPECT_EQ(g_ItemDetail.row, 0) << "R1 on the last wraps to the first";
    EXPECT_EQ(g_EquipmentPanels.classValues[0], 10);
    Frame(kL1);
    EXPECT_EQ(g_ItemDetail.row, 2);
    EXPECT_EQ(g_StorageScreen.rememberedCursor[6], 2) << "the list comes back on the paged gem";
    // The second argument keeps L1 held while R1 is newly pressed, so the screen sees both
    // shoulders down.
    Frame(kR1, kL1);
    EXPECT_EQ(g_ItemDetail.row, 2) << "both shoulders held: no paging";
}

TEST_F(ItemDetailTest, TheHintIconsShowWhileBrowsing) {
    Gems(2);
    // Walks the linked packets of the front layer and counts the ones that draw the left arrow.
    // The limit of 5000 steps ends the walk even if the links form a loop.
    const auto leftArrows = [] {
        int n = 0;
        const Render::PacketTag* p = MenuEntry(kMenuLayerFront);
        for (int steps = 0; p != nullptr && steps < 5000; ++steps) {
            // The high half of word 3 is the y position. The low half of word 4 picks the picture,
            // here 48 in its upper byte and 0 in its lower one.
            if (Render::PacketLength(*p) == 5 && p[1] == kMenuArtDrawMode && (p[4] & 0xFFFF) == (48u << 8) &&
                int16_t(p[3] >> 16) == 5)
                ++n;
            const uint32_t link = Render::PacketLink(*p);
            if (link == Render::kEndOfChain) break;
            p = Render::ResolvePacketIndex(link);
        }
        return n;
    };
    Open(0);
    frame_->Restart();
    // The screen is called directly instead of through Frame(), so the chain is examined before
    // DrawMenuFrame() runs.
    RunItemDetailScreen(0);
    EXPECT_EQ(leftArrows(), 1) << "the L1 arrow of the page hint at y 5";
}

TEST_F(ItemDetailTest, OneItemRefusesPagingCrossReturnsTriangleClosesAll) {
    Gems(1);
    Open(0);
    OV::Test::g_RecordedSfx.clear();
    Frame(kL1);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{7}));
    Frame(kPadCross);
    int32_t r = 0;
    // Closing takes several frames that return 0. The first other value is the result: 1 after
    // Cross, -2 after Triangle.
    for (int i = 0; i < 60 && r == 0; ++i) r = Frame();
    EXPECT_EQ(r, 1);
    Open(0);
    Frame(kPadTriangle);
    r = 0;
    for (int i = 0; i < 60 && r == 0; ++i) r = Frame();
    EXPECT_EQ(r, -2);
}

TEST_F(ItemDetailTest, AWeaponListsItsPartsOneAFrame) {
    StorageBlock& b = buffer_->containerBlock;
    b.items.blades[0] = OV::Test::MakeBlade(1);
    b.items.grips[0] = OV::Test::MakeGrip(1, {}, 1);
    b.items.gems[0] = OV::Test::MakeGem(1);
    // Part slots are 1-based and 0 means none, so this weapon uses blades[0], grips[0] and gems[0]
    // and has three empty gem slots.
    b.items.weapons[0].index = 1, b.items.weapons[0].bladeSlot = 1, b.items.weapons[0].gripSlot = 1;
    b.items.weapons[0].gemSlots = {1, 0, 0, 0};
    b.order.weapons[0] = 1;
    // Open() would run on to step 2 and past the frames in which the lines appear, so the screen
    // is started here and stopped at step 1.
    RunItemDetailScreen(0 | 1u << 4 | 20u << 12);
    for (int i = 0; i < 60 && g_ItemDetail.step != 1; ++i) Frame();
    ASSERT_EQ(g_ItemDetail.step, 1);
    for (int32_t line = 0; line < 5; ++line) {
        // Checking the window both before and after the frame proves that each line arrives in its
        // own frame and not earlier.
        EXPECT_EQ(GetMenuWindow(32 + line)->state, kWindowFree) << "line " << line << " not yet";
        Frame();
        EXPECT_NE(GetMenuWindow(32 + line)->state, kWindowFree) << "line " << line;
    }
    // The empty gem slots show restricted rows.
    EXPECT_EQ(GetMenuWindow(32 + 2)->restricted, 0);
    EXPECT_EQ(GetMenuWindow(32 + 3)->restricted, 1);
    EXPECT_EQ(g_EquipmentPanels.kind, kPanelWeapon);
    // The help cursor on the weapon's blade item loads the blade into the panels.
    g_FieldMenuTables.detailMoves[9] = {9, 10, 9, 9};
    g_FieldMenuTables.detailMoves[10] = {9, 10, 10, 10};
    for (int i = 0; i < 60 && !(g_ItemDetail.step == 2 && AreMenuWindowsIdle()); ++i) Frame();
    Frame(kPadDown);
    EXPECT_EQ(g_ItemDetail.helpItem, 10);
    EXPECT_EQ(g_EquipmentPanels.kind, kPanelBlade);
    Frame(kPadUp);
    EXPECT_EQ(g_ItemDetail.helpItem, 9);
    EXPECT_EQ(g_EquipmentPanels.kind, kPanelWeapon) << "back on the weapon itself";
}

}  // namespace
}  // namespace OV::Game
