/*
 * Tests the loot screen at two levels. The first fixture opens the whole menu on a loot record or
 * a chest and plays it through to closing, checking which finds end up in the bag. The second
 * allocates the work area itself and drives single panels and sub-screens without the menu around
 * them. In both, the found items live in the staging inventory of g_PickupWork, and its rows name
 * a kind and a slot there, so rows and staging have to agree.
 */
#include "game/menu/LootScreen.h"

#include "MenuTestSupport.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/combat/Inventory.h"
#include "game/menu/MenuDrive.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace OV::Game {
namespace {

class LootScreenTest : public OV::Test::MenuScreenTest {
protected:
    LootScreenTest() : MenuScreenTest({.disc = true}) {}
    // File loads are serviced before the menu update, so a load the menu waits for can move on
    // within the same loop of frames.
    void Frame(uint32_t pressed = 0) {
        ServiceFileLoadSlots();
        frame_->Restart();
        g_Pads.pressed = g_Pads.repeat = pressed;
        UpdateInGameMenu();
        UpdateMessageWindows();  // the in-game frame steps the message windows
        g_Pads.pressed = g_Pads.repeat = 0;
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) Frame();
    }
    // Waits for the list to slide in and reach step 1, the step that takes input. Presses sent
    // earlier would not reach the list.
    void UntilActive() {
        for (int i = 0; i < 200 && !(g_LootScreen.listActive != 0 && g_LootScreen.listStep == 1); ++i) Frame();
        ASSERT_EQ(g_LootScreen.listActive, 1);
    }
    // The field order differs from a bag stack: here the state comes second and the count last.
    static void AddStack(LootRecord& r, size_t k, uint16_t id, uint8_t count) { r.items[k] = {id, kLootFilled, count}; }
    // Fills the bag's armour container.
    static void FillBagArmour() {
        for (uint8_t s = 0; s < 16; ++s) {
            g_Inventory.armor[s] = OV::Test::MakeArmor(uint8_t(s + 1), 2);
            AppendContainerOrder(kKindArmor, s);
        }
    }
    // Adds up every stack of the item, so the result does not depend on how the bag spreads it
    // over slots. It is 0 if the item is absent.
    static int32_t BagCount(uint16_t id) {
        int32_t n = 0;
        for (const ItemStackEntry& s : g_Inventory.misc)
            if (s.definition == id) n += s.count;
        return n;
    }
};

TEST_F(LootScreenTest, TakeOneTakeAllAndLeaveCommitsToTheBag) {
    FillBagArmour();
    LootRecord loot{};
    AddStack(loot, 0, 5, 10);
    AddStack(loot, 1, 6, 20);
    AddStack(loot, 2, 460, 1);  // a key item: taking it sets its script flag
    loot.armor[0] = OV::Test::MakeArmor(1, 3);
    loot.pieceStates[kLootArmor] = kLootFilled;  // the bag has no room for armour
    OpenLootMenu(&loot);
    UntilActive();
    // One armour piece and three stacks.
    ASSERT_EQ(g_PickupWork->rowCount, 4);
    // The armour comes first and does not fit: the stacks are rows 1..3.
    EXPECT_EQ(g_PickupWork->rows[0].kind, kKindArmor);
    EXPECT_EQ(g_PickupWork->rows[0].fits, 0);
    // Take one: the first stack. The hand points at the cursor row.
    Frame(kPadDown);
    // Rows are 16 apart, so row 1 puts the hand at y 42 + 16 = 58.
    EXPECT_EQ(OV::Test::FrameHands(), (std::vector<uint32_t>{PackScreenXY(10, 42 + 16)}));
    OV::Test::g_RecordedSfx.clear();
    Frame(kPadCircle);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{13}));
    // The taken row is removed over some frames, so the row count is read only after they have
    // passed.
    Frames(6);
    ASSERT_EQ(g_PickupWork->rowCount, 3);
    EXPECT_EQ(BagCount(5), 10);
    // Take all: the two stacks go, the armour stays.
    Frame(kPadSquare);
    Frames(4);
    ASSERT_EQ(g_PickupWork->rowCount, 1);
    EXPECT_EQ(g_PickupWork->rows[0].kind, kKindArmor);
    EXPECT_EQ(BagCount(6), 20);
    // A key item's flag number is its item number plus 438, here 898.
    EXPECT_EQ(GetScriptFlag(460 + 438), 1);
    // Leave: the prompt starts on its second row; the first confirms.
    Frame(kPadCross);
    Frame();
    // The prompt's windows must have come to rest before Up and Circle are sent.
    for (int i = 0; i < 60 && !AreMenuWindowsIdle(); ++i) Frame();
    Frame(kPadUp);
    OV::Test::g_RecordedSfx.clear();
    Frame(kPadCircle);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{28}));
    for (int i = 0; i < 200 && g_MenuStatusBlock.status != 2; ++i) Frame();
    EXPECT_EQ(g_MenuStatusBlock.status, 2);
    // The follow-up is 1 after items were taken. The tests that take nothing expect 0.
    EXPECT_EQ(g_MenuStatusBlock.followUp, 1);
    EXPECT_EQ(g_PickupWork, nullptr) << "the work area is given back";
    EXPECT_EQ(BagCount(5) + BagCount(6), 30);
}

TEST_F(LootScreenTest, AKeyItemLeftBehindShowsTheNoticeAndKeepsTheList) {
    FillBagArmour();
    LootRecord loot{};
    AddStack(loot, 0, 470, 1);  // a key item, left in the list
    AddStack(loot, 1, 5, 2);
    OpenLootMenu(&loot);
    UntilActive();
    ASSERT_EQ(g_PickupWork->rowCount, 2);
    Frame(kPadDown);
    Frame(kPadCircle);  // take the ordinary stack
    Frames(6);
    ASSERT_EQ(g_PickupWork->rowCount, 1);
    Frame(kPadCross);
    Frames(3);
    // With a key item still in the list, Cross leads to a notice instead of closing. Circle
    // dismisses it and the menu stays open, which the status of 1 confirms.
    EXPECT_EQ(g_LootScreen.listStep, 5) << "the notice waits in the leave prompt";
    EXPECT_EQ(g_LootScreen.subStep, 10);
    Frame(kPadCircle);
    EXPECT_EQ(g_LootScreen.listStep, 1) << "back to the list";
    EXPECT_EQ(g_LootScreen.listActive, 1);
    EXPECT_EQ(g_MenuStatusBlock.status, 1);
}

TEST_F(LootScreenTest, AChestLeftUntouchedEndsWithoutThePrompt) {
    ContainerContents chest{};
    chest.stacks[0] = {9, 1, 4};
    OpenChestLootMenu(&chest);
    UntilActive();
    // Nothing has been taken, so Cross goes straight to closing and no Circle is needed to
    // confirm.
    Frame(kPadCross);
    for (int i = 0; i < 200 && g_MenuStatusBlock.status != 2; ++i) Frame();
    EXPECT_EQ(g_MenuStatusBlock.status, 2);
    EXPECT_EQ(g_MenuStatusBlock.followUp, 0);
    EXPECT_EQ(BagCount(9), 0);
}

TEST_F(LootScreenTest, AFullHeapLeavesTheLootAsCrossWould) {
    LootRecord loot{};
    AddStack(loot, 0, 5, 10);
    OpenLootMenu(&loot);
    // The heap is filled only after the pending load is done, so that the allocation that fails is
    // the one for the work area.
    for (int i = 0; i < 100 && g_MenuDrive.loadPending != 0; ++i) Frame();
    std::vector<void*> blocks;
    while (void* b = GameHeapAllocTop(4096)) blocks.push_back(b);
    OV::Test::LogCapture log;
    // Stops at the first sign of progress: the list starting to slide or the message being logged.
    // Ten frames is the limit.
    for (int i = 0; i < 10 && g_LootScreen.listSlide == 10 && !OV::Test::Logged(log, "loot work area"); ++i) Frame();
    for (void* b : blocks) GameHeapFreeTop(b);
    EXPECT_TRUE(OV::Test::Logged(log, "no room in the game heap for the loot work area"));
    for (int i = 0; i < 200 && g_MenuStatusBlock.status != 2; ++i) Frame();
    EXPECT_EQ(g_MenuStatusBlock.status, 2);
    EXPECT_EQ(g_MenuStatusBlock.followUp, 0);
    EXPECT_EQ(BagCount(5), 0);
}

// Sets up the work area that OpenLootMenu() would otherwise lead to, so that panels and
// sub-screens can be called on their own.
class LootPanelTest : public OV::Test::MenuScreenTest {
protected:
    LootPanelTest() : MenuScreenTest({.windows = true}) {}
    void SetUp() override {
        MenuScreenTest::SetUp();
        work_ = static_cast<PickupWorkArea*>(GameHeapAllocTop(sizeof(PickupWorkArea)));
        // The heap block comes with undefined contents. Zeroing it gives an empty staging
        // inventory and a row count of 0, which Stage() relies on.
        std::memset(work_, 0, sizeof(PickupWorkArea));
        g_PickupWork = work_;
        g_LootScreen = {};
    }
    // Puts a found stack into a 0-based staging slot and appends its row. The stack stores slot +
    // 1 as its number while the row keeps the 0-based slot.
    void Stage(uint8_t slot, uint16_t id, uint8_t count) {
        work_->staging.misc[slot] = {id, count, uint8_t(slot + 1)};
        work_->rows[work_->rowCount++] = {kKindItemStack, slot, 0, 0};
    }
    // One frame of a sub-screen with the item panel's motion and the windows.
    template <typename F>
    int32_t SubFrame(F step, uint32_t pressed = 0) {
        frame_->Restart();
        LinkMenuOrderingTable();
        g_Pads.pressed = g_Pads.repeat = pressed;
        const int32_t r = step();
        LootScreenState& l = g_LootScreen;
        // The slide stays within 0 and 10 and moves by one a frame, towards 0 while the panel is
        // in and towards 10 while it is out. Sub-screens only set itemIn, so the motion has to be
        // supplied here.
        if (l.itemIn != 0 && l.itemSlide > 0) --l.itemSlide;
        if (l.itemIn == 0 && l.itemSlide < 10) ++l.itemSlide;
        DrawMenuWindows();
        g_Pads.pressed = g_Pads.repeat = 0;
        return r;
    }
    PickupWorkArea* work_ = nullptr;
};

TEST_F(LootPanelTest, BagCountsAreColouredByRoom) {
    for (uint8_t s = 0; s < 8; ++s) g_Inventory.armor[s] = OV::Test::MakeArmor(uint8_t(s + 1), 2);  // 8 of 16
    for (uint8_t s = 0; s < 16; ++s) g_Inventory.grips[s] = OV::Test::MakeGrip(uint16_t(s + 1));  // full
    // Finds the count on the line at y by its x, between 240 and 272, and returns its colour.
    // Positions hold y in the high half and x in the low half. 0 means that no such label was
    // drawn.
    const auto countColour = [](const std::vector<OV::Test::LabelRun>& runs, int32_t y) {
        for (const auto& r : runs)
            if (int16_t(r.firstPosition >> 16) == y && int16_t(r.firstPosition & 0xFFFF) < 272 &&
                int16_t(r.firstPosition & 0xFFFF) > 240)
                return r.colour;
        return 0u;
    };
    frame_->Restart();
    LinkMenuOrderingTable();
    DrawGadgetBagPanel(0);
    auto runs = OV::Test::LabelRuns(MenuEntry(kMenuLayerFront));
    EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [](const auto& r) {
        return r.firstPosition == PackScreenXY(176, 12) && r.colour == kTextNeutral;
    })) << "GADGET BAG";
    // Category lines are 12 apart from y 24: weapons at 24, grips at 48, armour at 72. Less than
    // half full is shown as better; from exactly half (8 of 16) up to full (16 of 16) the colour
    // is neutral.
    EXPECT_EQ(countColour(runs, 24), kTextBetter) << "no weapons: under half full";
    EXPECT_EQ(countColour(runs, 24 + 12 * 2), kTextNeutral) << "grips full";
    EXPECT_EQ(countColour(runs, 24 + 12 * 4), kTextNeutral) << "armour exactly half full";
    // A found grip under the cursor would overflow the grips: red; other categories dim.
    work_->staging.grips[0] = OV::Test::MakeGrip(1);
    work_->rows[0] = {kKindGrip, 0, 0, 0};
    work_->rowCount = 1;
    g_LootScreen.cursorIndicator = 1;
    LinkMenuOrderingTable();
    frame_->Restart();
    DrawGadgetBagPanel(0);
    runs = OV::Test::LabelRuns(MenuEntry(kMenuLayerFront));
    EXPECT_EQ(countColour(runs, 24 + 12 * 2), kTextWorse);
    EXPECT_EQ(countColour(runs, 24), kTextDim);
}

TEST_F(LootPanelTest, RegroupingFillsTheBagsRoomFirst) {
    // The found 70 + 60 = 130 are regrouped as 30, which tops up the bag's stack to 100, and a
    // full stack of 100 for the rest.
    g_Inventory.misc[0] = {40, 70, 1};  // 30 free in the bag's stack of item 40
    Stage(0, 40, 70);
    Stage(1, 40, 60);
    RunLootStackMerge(1);
    // Argument 1 opens the sub-screen and 0 runs a frame. The rows are inspected as soon as
    // subStep leaves 0, before anything is confirmed.
    for (int i = 0; i < 20 && g_LootScreen.subStep == 0; ++i) SubFrame([] { return RunLootStackMerge(0); });
    ASSERT_EQ(work_->rowCount, 2);
    EXPECT_EQ(work_->staging.misc[work_->rows[0].slot].count, 30);
    EXPECT_EQ(work_->rows[0].fits, 1);
    EXPECT_EQ(work_->staging.misc[work_->rows[1].slot].count, 100);
    EXPECT_EQ(work_->rows[1].fits, 0);
    // Confirmed: the found list holds the regrouped stacks.
    for (int i = 0; i < 60 && g_LootScreen.subStep != 4; ++i) SubFrame([] { return RunLootStackMerge(0); });
    // Reaching step 4 is not enough: the windows must be idle as well before Circle is sent.
    for (int i = 0; i < 60 && !AreMenuWindowsIdle(); ++i) SubFrame([] { return RunLootStackMerge(0); });
    SubFrame([] { return RunLootStackMerge(0); }, kPadCircle);
    int32_t r = 0;
    for (int i = 0; i < 60 && r == 0; ++i) r = SubFrame([] { return RunLootStackMerge(0); });
    EXPECT_EQ(r, -1);
    ASSERT_EQ(work_->rowCount, 2);
    int32_t total = 0;
    for (int32_t k = 0; k < 2; ++k) total += work_->staging.misc[work_->rows[size_t(k)].slot].count;
    // Regrouping may move items between stacks but must not lose or create any: 30 + 100 = 130.
    EXPECT_EQ(total, 130);
}

TEST_F(LootPanelTest, TakingAWeaponApartAddsItsPartsOrIsRefusedWhenTheListIsFull) {
    Inventory& s = work_->staging;
    s.blades[0] = OV::Test::MakeBlade(1);
    s.grips[0] = OV::Test::MakeGrip(1, {}, 2);
    s.gems[0] = OV::Test::MakeGem(1);
    s.gems[1] = OV::Test::MakeGem(2);
    s.weapons[0] = {};
    // The weapon refers to its parts by 1-based slot, so gemSlots 1 and 2 are gems[0] and gems[1],
    // and 0 is an empty slot.
    s.weapons[0].index = 1, s.weapons[0].bladeSlot = 1, s.weapons[0].gripSlot = 1, s.weapons[0].gemSlots = {1, 2, 0, 0};
    // Taking the weapon apart replaces one row by four. With 1 row the list ends at 4. With 174
    // rows it would reach 177, above the limit of 176.
    for (int32_t fill : {1, 174}) {
        work_->rowCount = 0;
        work_->rows[work_->rowCount++] = {kKindWeapon, 0, 0, 0};
        while (work_->rowCount < fill) work_->rows[work_->rowCount++] = {kKindItemStack, 0, 0, 0};
        g_LootScreen = {};
        // The item panel starts fully in, at slide 0, so no frames are spent on its entry.
        g_LootScreen.itemIn = 1;
        g_LootScreen.itemSlide = 0;
        RunLootDismantlePreview(1);
        for (int i = 0; i < 20 && g_LootScreen.subStep == 0; ++i) SubFrame([] { return RunLootDismantlePreview(0); });
        // While the preview is open the rows show just the weapon and its parts, even in the pass
        // that began with 174 rows. The full list returns when the preview ends.
        ASSERT_EQ(work_->rowCount, 5) << "the weapon, its blade, grip and two gems";
        for (int i = 0; i < 60 && g_LootScreen.subStep != 4; ++i) SubFrame([] { return RunLootDismantlePreview(0); });
        for (int i = 0; i < 60 && !AreMenuWindowsIdle(); ++i) SubFrame([] { return RunLootDismantlePreview(0); });
        OV::Test::LogCapture log;
        SubFrame([] { return RunLootDismantlePreview(0); }, kPadCircle);
        int32_t r = 0;
        for (int i = 0; i < 60 && r == 0; ++i) r = SubFrame([] { return RunLootDismantlePreview(0); });
        EXPECT_EQ(r, -1);
        if (fill == 1) {
            ASSERT_EQ(work_->rowCount, 4);
            EXPECT_EQ(work_->rows[0].kind, kKindBlade);
            EXPECT_EQ(work_->rows[1].kind, kKindGrip);
            EXPECT_EQ(work_->rows[3].kind, kKindGem);
            // The link is cut on both sides: the weapon forgets its gems and the blade no longer
            // names a weapon.
            EXPECT_EQ(s.weapons[0].gemSlots[0], 0);
            EXPECT_EQ(s.blades[0].assembledWeaponSlot, 0);
            // Dismantling has cleared the gem slots, and the second pass needs them to list five
            // rows again.
            s.weapons[0].gemSlots = {1, 2, 0, 0};
        } else {
            // A refusal leaves the list as it was, with the whole weapon still in the first row.
            EXPECT_EQ(work_->rowCount, 174) << "174 - 1 + 4 would pass 176: refused";
            EXPECT_EQ(work_->rows[0].kind, kKindWeapon);
            EXPECT_TRUE(OV::Test::Logged(log, "would pass 176 found entries"));
        }
    }
}

}  // namespace
}  // namespace OV::Game
