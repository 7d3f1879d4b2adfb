/*
 * Drives the equipment pages, the choice list beneath them and the status screen one simulated
 * frame at a time, then checks inventory, player model, sounds and window positions. A page
 * function is called once with a nonzero argument to open it and then with 0 on later frames,
 * until a nonzero result reports how it ended. In the helpers and tests, results travel through
 * globals such as g_EquipChoiceList, g_EquipPages, g_ModelSwap and g_Inventory, so the order of
 * calls within a frame matters. Tests that change the weapon also advance the player's animation
 * when the page has to wait for a stance.
 */
#include "game/menu/EquipmentPages.h"

#include "MenuTestSupport.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/Inventory.h"
#include "content/ContentSeams.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ModelFiles.h"
#include "game/field/ModelLoader.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/FieldMenuTexts.h"
#include "game/menu/InventoryList.h"
#include "game/menu/MenuDrive.h"
#include "game/ui/MenuWindows.h"
#include "game/menu/StatusScreen.h"
#include "game/screens/BattleHud.h"
#include "game/ui/HudPrimitives.h"
#include "support/ActorFixture.h"
#include "support/RoomFileBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OV::Game {
namespace {

using OV::Test::GameTextOf;

// Gives the tests a player actor with small hand-built animation banks, plus helpers that run a
// page for one frame, until it ends, or until its choice list accepts input.
class EquipmentPagesTest : public OV::Test::MenuScreenTest {
protected:
    EquipmentPagesTest() : MenuScreenTest({.windows = true}) {}
    void SetUp() override {
        MenuScreenTest::SetUp();
        player_ = OV::Test::PlaceTestActor(0);
        g_PlayerActor = player_.actor;
        // The player stands idle (1); its banks hold the idle stance, the draw (11) and
        // the sheathing (12), and their drawn forms (101, 111, 112), two frames each.
        std::vector<uint8_t> ids(13, 255);
        // The table is indexed by animation id and gives the sequence to play: id 11 leads to
        // sequence 1. Entries left at 255 name none of the three sequences.
        ids[1] = 0, ids[11] = 1, ids[12] = 2;
        banks_[0] = OV::Test::BuildSequenceBank(1, {{.length = 2}, {.length = 2}, {.length = 2}}, ids);
        banks_[1] = banks_[0];
        ActorModel& m = *player_.model;
        // The model only points into the strings, so banks_ is a fixture member and must not be
        // changed while the model is in use.
        m.ownBank = reinterpret_cast<const uint8_t*>(banks_[0].data());
        m.ownBankBytes = uint32_t(banks_[0].size());
        m.ownBankCount = 13;
        m.secondBank = reinterpret_cast<const uint8_t*>(banks_[1].data());
        m.secondBankBytes = uint32_t(banks_[1].size());
        m.secondBankCount = 13;
        // Started only after both banks are in place, because animation 1 is looked up in them.
        PlayActorAnimation(0, 1, 0, 0);
    }
    // Runs one step as a whole menu frame: fresh drawing state, input, step, window drawing. The
    // buttons are set just before the step and cleared afterwards, so a press lasts exactly one
    // frame and the next call starts with none.
    template <typename F>
    int32_t Frame(F step, uint32_t pressed = 0) {
        frame_->Restart();
        LinkMenuOrderingTable();
        g_Pads.pressed = g_Pads.repeat = pressed;
        const int32_t r = step();
        DrawMenuWindows();
        g_Pads.pressed = g_Pads.repeat = 0;
        return r;
    }
    void ListFrame(uint32_t pressed = 0) {
        Frame([] { UpdateEquipChoiceList(1); return 0; }, pressed);
    }
    // Repeats frames without input until the step returns nonzero. Reaching the limit returns 0,
    // so a page that never ends fails the caller's comparison instead of hanging the test.
    template <typename F>
    int32_t Until(F step, int32_t limit = 200) {
        int32_t r = 0;
        for (int i = 0; i < limit && (r = Frame(step)) == 0; ++i) {
        }
        return r;
    }
    // Runs the page until its list has rows and reveal has reached 17. The check comes before the
    // step, so the page is not advanced again once the list is ready. The step's own result is
    // ignored.
    template <typename F>
    void UntilListActive(F step) {
        Until([&] {
            if (g_EquipChoiceList.rows != nullptr && g_EquipChoiceList.reveal == 17) return 1;
            step();
            return 0;
        });
        ASSERT_NE(g_EquipChoiceList.rows, nullptr);
    }
    // One unequipped weapon of the category on offer, chosen on the weapon page (row 1).
    void ChooseOnlyWeapon(uint8_t category) {
        Inventory& v = g_Inventory;
        v.blades[0] = OV::Test::MakeBlade(1, {.category = category});
        v.weapons[0] = {};
        // Slot references count from 1, so bladeSlot 1 means blades[0]. AppendContainerOrder below
        // takes the index from 0 instead.
        v.weapons[0].index = 1, v.weapons[0].bladeSlot = 1;
        AppendContainerOrder(kKindWeapon, 0);
        RunWeaponPage(1);
        UntilListActive([] { RunWeaponPage(0); });
        // Down and Circle go in separate frames, so the cursor is already on row 1 when the choice
        // is confirmed.
        Frame([] { return RunWeaponPage(0); }, kPadDown);
        Frame([] { return RunWeaponPage(0); }, kPadCircle);
    }
    OV::Test::TestActor player_{};
    std::array<std::string, 2> banks_;
};

// Eleven entries are one equipped row and ten candidates. Five candidates are visible at a time,
// so top runs from 0 to 5, while cursor 0 is the equipped row and 1 to 5 are the visible
// candidates.
TEST_F(EquipmentPagesTest, TenCandidatesScrollUnderTheCursor) {
    std::vector<std::vector<uint8_t>> names;
    std::vector<MenuListEntry> entries;
    std::vector<uint32_t> values;
    for (int32_t r = 0; r < 11; ++r) names.push_back(GameTextOf("ROW" + std::to_string(r)));
    for (int32_t r = 0; r < 11; ++r) entries.push_back({names[size_t(r)], {}}), values.push_back(uint32_t(r + 1) << 19);
    ASSERT_NE(OpenEquipChoiceList(11, entries, values), nullptr);
    for (int i = 0; i < 60 && g_EquipChoiceList.reveal != 17; ++i) ListFrame();
    ASSERT_EQ(g_EquipChoiceList.reveal, 17);
    // Rows rest at x 169, y 34 + 16 i below the equipped row at (155, 18).
    EXPECT_EQ(GetMenuWindow(20)->x, 155);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(GetMenuWindow(21 + i)->x, 169) << i;
        EXPECT_EQ(GetMenuWindow(21 + i)->y, 34 + 16 * i) << i;
    }
    EXPECT_EQ(GetMenuWindow(25)->arrowKind, 2);
    ListFrame();
    // The hand sits 14 left of and 8 above its row: (155, 18) gives (141, 10), and row 1 at (169,
    // 34) gives (155, 26).
    EXPECT_EQ(OV::Test::TableHands(), (std::vector<uint32_t>{PackScreenXY(141, 10)})) << "the hand on row 0";
    ListFrame(kPadDown);
    EXPECT_EQ(OV::Test::TableHands(), (std::vector<uint32_t>{PackScreenXY(155, 26)}));
    ListFrame(kPadUp);
    struct Move {
        uint32_t button;
        int32_t top, cursor;
    };
    // Going down, the cursor stops at 4 and the rows scroll until top is 5; only then does it
    // reach 5, where a further Down changes nothing. Going up, it stops at 2 and top drops to 4
    // instead, so a neighbouring candidate stays in view while there are more.
    const std::vector<Move> moves = {{kPadDown, 0, 1}, {kPadDown, 0, 2}, {kPadDown, 0, 3}, {kPadDown, 0, 4},
                                     {kPadDown, 1, 4}, {kPadDown, 2, 4}, {kPadDown, 3, 4}, {kPadDown, 4, 4},
                                     {kPadDown, 5, 4}, {kPadDown, 5, 5}, {kPadDown, 5, 5}, {kPadUp, 5, 4},
                                     {kPadUp, 5, 3}, {kPadUp, 5, 2}, {kPadUp, 4, 2}};
    for (size_t k = 0; k < moves.size(); ++k) {
        ListFrame(moves[k].button);
        EXPECT_EQ(g_EquipChoiceList.top, moves[k].top) << "move " << k;
        EXPECT_EQ(g_EquipChoiceList.cursor, moves[k].cursor) << "move " << k;
    }
    EXPECT_EQ(GetMenuWindow(21)->arrowKind, 1) << "rows above";
    // Top 4 plus cursor 2 is entry 6. selectedEntry holds it one higher, as 7, while the poll
    // below returns 6.
    EXPECT_EQ(g_EquipChoiceList.selectedEntry, 4 + 2 + 1);
    ListFrame(kPadCircle);
    EXPECT_EQ(PollEquipChoiceList(), 6);
    EXPECT_EQ(g_EquipChoiceList.rows, nullptr);
}

TEST_F(EquipmentPagesTest, AChoiceListWithoutHeapRoomEndsAsCrossWould) {
    const auto name = GameTextOf("ROW");
    const std::vector<MenuListEntry> entries(3, MenuListEntry{name, {}});
    const std::vector<uint32_t> values(3, 0);
    std::vector<void*> blocks;
    while (void* b = GameHeapAllocTop(128)) blocks.push_back(b);
    OV::Test::LogCapture log;
    EXPECT_EQ(OpenEquipChoiceList(3, entries, values), nullptr);
    // The blocks are given back before the poll, so the -2 comes from the failed opening and not
    // from a heap that is still full.
    for (void* b : blocks) GameHeapFreeTop(b);
    EXPECT_EQ(PollEquipChoiceList(), -2);
    EXPECT_TRUE(OV::Test::Logged(log, "no room in the game heap for 3 equipment rows"));
}

TEST_F(EquipmentPagesTest, AccessoryRowZeroRemovesAndAnotherRowEquips) {
    Inventory& v = g_Inventory;
    v.armor[0] = OV::Test::MakeArmor(1, 7);
    v.armor[0].limb = 7;  // worn
    v.armor[1] = OV::Test::MakeArmor(2, 7);
    v.armor[2] = OV::Test::MakeArmor(3, 2);  // a helmet: no candidate here
    for (uint8_t s = 0; s < 3; ++s) AppendContainerOrder(kKindArmor, s);
    // Equip the other accessory (row 1): sound 33.
    RunAccessoryPage(8);
    UntilListActive([] { RunAccessoryPage(0); });
    // Row 0 is the worn accessory and row 1 the spare one; the helmet is left out although it is
    // in the container order.
    ASSERT_EQ(g_EquipChoiceList.count, 2);
    Frame([] { return RunAccessoryPage(0); }, kPadDown);
    // Cleared after the Down press, so that only sounds from the Circle frame are compared.
    OV::Test::g_RecordedSfx.clear();
    Frame([] { return RunAccessoryPage(0); }, kPadCircle);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{33}));
    // The page's result tells the outcomes apart: 2 after equipping, 1 after removing and -1 after
    // leaving with Cross.
    EXPECT_EQ(Until([] { return RunAccessoryPage(0); }), 2);
    EXPECT_EQ(v.armor[0].limb, 0);
    EXPECT_EQ(v.armor[1].limb, 7);
    // Row 0 removes it: sound 34.
    RunAccessoryPage(8);
    UntilListActive([] { RunAccessoryPage(0); });
    OV::Test::g_RecordedSfx.clear();
    // No Down is needed here, because a newly opened list starts on row 0.
    Frame([] { return RunAccessoryPage(0); }, kPadCircle);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{34}));
    EXPECT_EQ(Until([] { return RunAccessoryPage(0); }), 1);
    EXPECT_EQ(v.armor[1].limb, 0);
    // An empty slot: row 0 is restricted, Circle refused, Cross leaves with -1.
    RunAccessoryPage(8);
    UntilListActive([] { RunAccessoryPage(0); });
    OV::Test::g_RecordedSfx.clear();
    Frame([] { return RunAccessoryPage(0); }, kPadCircle);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{7}));
    Frame([] { return RunAccessoryPage(0); }, kPadCross);
    EXPECT_EQ(Until([] { return RunAccessoryPage(0); }), -1);
}

TEST_F(EquipmentPagesTest, ATwoHandedWeaponTakesTheShieldAndSwapsTheModel) {
    Inventory& v = g_Inventory;
    v.blades[0] = OV::Test::MakeBlade(1, {.category = 5});
    v.blades[0].model = 12;
    v.weapons[0] = {};
    v.weapons[0].index = 1, v.weapons[0].bladeSlot = 1;
    AppendContainerOrder(kKindWeapon, 0);
    v.shields[0] = {};
    v.shields[0].index = 1, v.shields[0].equipped = 1, v.shields[0].base = OV::Test::MakeArmor(1, 1);
    RunWeaponPage(1);
    UntilListActive([] { RunWeaponPage(0); });
    // Nothing is held yet, so row 0 stands for the empty hand and row 1 for the weapon.
    ASSERT_EQ(g_EquipChoiceList.count, 2);
    Frame([] { return RunWeaponPage(0); }, kPadDown);
    Frame([] { return RunWeaponPage(0); }, kPadCircle);
    // Stops as soon as the page reaches step 2, so that the inventory is checked before the model
    // change has finished.
    for (int i = 0; i < 60 && g_EquipPages[0].step != 2; ++i) Frame([] { return RunWeaponPage(0); });
    EXPECT_EQ(v.weapons[0].equipped, 1);
    EXPECT_EQ(v.shields[0].equipped, 0) << "category 5 leaves no hand for the shield";
    // The model change waits for the player's stance: idle (1) before the new model, idle
    // with the weapon drawn (101) after it; the actor pass plays the draw in between.
    for (int i = 0; i < 10 && g_ModelSwap.step != 3; ++i) Frame([] { return RunWeaponPage(0); });
    EXPECT_EQ(g_ModelSwap.step, 3) << "standing idle: the new weapon is drawn";
    EXPECT_EQ(player_.model->motion & 0x80, 0x80) << "drawn";
    // The skeleton has not been updated so far, so the draw is still playing: 11 + 100 = 111.
    EXPECT_EQ(player_.model->animationId, 111) << "the draw (11) in its drawn form";
    int32_t r = 0;
    for (int i = 0; i < 20 && r == 0; ++i) {
        r = Frame([] { return RunWeaponPage(0); });
        // Advances the draw animation. Without it the player would not reach stance 101 and the
        // page would keep returning 0.
        UpdateActorSkeleton(*player_.model);
    }
    EXPECT_EQ(r, 2) << "back on the page once the draw has ended in the drawn idle stance";
    EXPECT_EQ(GetPlayerStanceByte(), 101);
}

// A weapon of another category brings that category's bank into the player's model
// while the model changes (the page equips the weapon first, so the player's weapon
// class is already the new one); the weapon-type bank goes and the command is cleared.
TEST_F(EquipmentPagesTest, AWeaponOfAnotherCategoryBringsItsMotions) {
    // Static so that the reader below can use it without a capture.
    static std::string file;
    file = OV::Test::BuildAnimationBank(21, 0, std::string(40, 'w'));
    // Stands in for the disc: sector 9000 yields the bank, other sectors yield zeros. The copy is
    // limited to the smaller of request and file, so neither buffer is overrun.
    const auto reader = std::exchange(Content::g_ContentSeams.discSectorReader, [](int32_t sector, uint32_t bytes, void* destination) {
        std::memset(destination, 0, bytes);
        if (sector == 9000) std::memcpy(destination, file.data(), std::min<size_t>(bytes, file.size()));
        return int32_t{1};
    });
    ActorModel& m = *player_.model;
    const uint32_t sector = 9000;
    const uint16_t size = 2048;
    // Bank sectors are 4-byte entries from model offset 124 and sizes 2-byte entries from 172, so
    // bank 5 uses offsets 144 and 182. The parameter array begins at kModelParameterOffset, which
    // is therefore subtracted.
    std::memcpy(m.parameters.data() + (124 + 4 * 5 - kModelParameterOffset), &sector, 4);  // bank 5
    std::memcpy(m.parameters.data() + (172 + 2 * 5 - kModelParameterOffset), &size, 2);
    // The actor's class and the model's loaded bank both say 2 at the start, so choosing category
    // 5 is a real change of bank.
    player_.actor->weaponClass = 2;
    m.extraBankNumber = 2;  // a category-2 weapon in hand
    auto* weaponTypes = static_cast<uint8_t*>(GameHeapAllocBottom(64));
    // Both pointers share one game heap block. The test does not free it; it expects the model
    // change to clear weaponBank.
    m.weaponBank = m.alternateBank = weaponTypes;
    ChooseOnlyWeapon(5);
    // Set after the weapon is chosen, so the command is still pending while the model change runs.
    player_.actor->state = 64;  // a command still running
    int32_t r = 0;
    // Each pass runs the page, then the animation, then the file loads. The page waits on the
    // other two, so leaving either out could keep it from finishing.
    for (int i = 0; i < 100 && r == 0; ++i) {
        r = Frame([] { return RunWeaponPage(0); });
        UpdateActorSkeleton(m);
        WaitFileLoadFrame();
    }
    // Restored before the checks, because a failing ASSERT returns from the test at once and would
    // leave the replacement installed.
    Content::g_ContentSeams.discSectorReader = reader;
    EXPECT_EQ(r, 2);
    EXPECT_EQ(player_.actor->weaponClass, 5);
    EXPECT_EQ(GetPlayerMotionCategory(), 5) << "the new category's bank";
    EXPECT_EQ(m.extraBankByte, 21);
    ASSERT_NE(m.extraBank, nullptr);
    EXPECT_EQ(m.extraBank[0], 'w');
    EXPECT_EQ(m.weaponBank, nullptr) << "the weapon-type bank is retired";
    EXPECT_EQ(player_.actor->state, 0) << "the command was cleared";
    EXPECT_EQ(FindFreeModelLoadSlot(), 0) << "nothing more to load";
}

// A shield taken up while a two-handed weapon (category 5) is held: the page takes the
// weapon off first, and the model change still drops the weapon's model from the hand.
TEST_F(EquipmentPagesTest, AShieldTakesTheTwoHandedWeaponsModelFromTheHand) {
    // Static because a global table points at it; it is reset on the next line so that no state
    // carries over between runs.
    static EquipmentModel weaponModel;
    weaponModel = {};
    weaponModel.geometry = g_EquipmentGeometryBuffers[0];
    weaponModel.polygonCounts = {1, 0, 0};
    weaponModel.textureStrip = 255;
    g_EquipmentModelTable[0] = &weaponModel;
    Inventory& v = g_Inventory;
    v.blades[0] = OV::Test::MakeBlade(1, {.category = 5});
    v.weapons[0] = {};
    // The held weapon is recorded in the inventory, the player's stats, the actor's class and the
    // model's bank number. These are set to agree, as they would with category 5 in hand.
    v.weapons[0].index = 1, v.weapons[0].bladeSlot = 1, v.weapons[0].equipped = 1;
    player_.stats->weapon.ownSlot = 1;
    player_.stats->weapon.blade.category = 5;
    player_.actor->weaponClass = 5;
    player_.model->extraBankNumber = 5;
    v.shields[0] = {};
    v.shields[0].index = 1, v.shields[0].base = OV::Test::MakeArmor(1, 1);
    v.shields[0].base.model = 100;
    AppendContainerOrder(kKindShield, 0);
    RunShieldPage(2);
    UntilListActive([] { RunShieldPage(0); });
    Frame([] { return RunShieldPage(0); }, kPadDown);
    Frame([] { return RunShieldPage(0); }, kPadCircle);
    int32_t r = 0;
    for (int i = 0; i < 100 && r == 0; ++i) {
        r = Frame([] { return RunShieldPage(0); });
        UpdateActorSkeleton(*player_.model);
    }
    EXPECT_EQ(r, 2);
    EXPECT_EQ(v.shields[0].equipped, 1);
    EXPECT_EQ(v.weapons[0].equipped, 0);
    EXPECT_EQ(g_EquipmentModelTable[0], nullptr) << "the weapon's model left the hand";
    // Clears the entry even when the check above has failed, so later tests do not find this model
    // in the table.
    g_EquipmentModelTable[0] = nullptr;
}

TEST_F(EquipmentPagesTest, AModelWithoutTheStancesStillReturnsToThePage) {
    // A model whose banks hold neither the idle stance (1) nor its drawn form (101): the
    // model change cannot wait for them, and the page comes back with the weapon on.
    ActorModel& m = *player_.model;
    m.ownBank = m.secondBank = nullptr;
    m.ownBankCount = m.secondBankCount = 0;
    m.animationId = 99;  // still in the pose a chest left him in
    ChooseOnlyWeapon(2);
    int32_t r = 0;
    // The skeleton is deliberately not updated: the page has to return without any animation
    // progress.
    for (int i = 0; i < 100 && r == 0; ++i) r = Frame([] { return RunWeaponPage(0); });
    EXPECT_EQ(r, 2) << "the page returns once the weapon is equipped";
    EXPECT_EQ(g_Inventory.weapons[0].equipped, 1);
    EXPECT_EQ(g_ModelSwap.step, 0);
}

TEST_F(EquipmentPagesTest, TheSlotListShowsEmptySlotsAndTriangleLeavesAtOnce) {
    const auto empty = GameTextOf("EMPTY");
    g_FieldMenuTexts.statusTexts[20] = empty;
    g_Inventory.armor[0] = OV::Test::MakeArmor(1, 2);
    g_Inventory.armor[0].limb = 3;  // a helmet in armour slot 3: row 4
    RunStatusPages(1);
    for (int i = 0; i < 100 && !(g_MenuList.rows != nullptr && g_MenuList.revealStep == kListActive); ++i)
        Frame([] { RunStatusPages(0); UpdateMenuListRows(); return 0; });
    ASSERT_EQ(g_MenuList.count, 8);
    // Only the first glyph is compared, which is enough to tell the empty text from the helmet's
    // name.
    EXPECT_EQ(g_MenuList.rows[0].name[0], empty[0]);
    EXPECT_NE(g_MenuList.rows[4].name[0], empty[0]);
    // Bits 9 to 15 of the value hold a character code; 'x' is 120, stored as 120 << 9.
    EXPECT_EQ((g_MenuList.rows[0].value >> 9) & 0x7F, uint32_t('x'));
    EXPECT_EQ((g_MenuList.rows[7].value >> 9) & 0x7F, uint32_t('z'));
    Frame([] { UpdateMenuListRows(); return 0; }, kPadTriangle);
    // Called directly rather than through Frame, so no windows are drawn between the two calls:
    // the first returns 0 and the second already reports -2.
    EXPECT_EQ(RunStatusPages(0), 0);
    EXPECT_EQ(RunStatusPages(0), -2) << "at once, without waiting for the windows";
}

TEST_F(EquipmentPagesTest, TheStatusScreenHidesTheSceneAndRestoresItOnEachWayOut) {
    OV::Test::InstallMenuDisc();
    struct Case {
        uint32_t pad;       // what the inventory list is answered with
        uint8_t state;      // the menu state the screen leaves (0: unchanged)
        uint16_t followUp;
    };
    // Cross keeps the menu state with its kMenuFromMainMenu flag, while Triangle leaves plain
    // state 4.
    for (const Case& c : {Case{kPadCross, 0, 0}, Case{kPadTriangle, 4, 0}}) {
        g_InventoryList = {};
        g_MenuStatusBlock.followUp = 0;
        g_MenuDrive.state = 4 | kMenuFromMainMenu;
        uint8_t step = 3;
        Frame([&] { return RunStatusScreen(&step); });
        EXPECT_EQ(g_HudState.hidden, 1);
        EXPECT_EQ(g_HudState.slideOffset, 0x200000);
        int32_t done = 0;
        for (int i = 0; i < 200 && done == 0; ++i) {
            // Pending loads are serviced before the screen runs, so it can see finished files in
            // the same frame.
            ServiceFileLoadSlots();
            // The button is sent only while the list is active and unanswered; a press during the
            // reveal could be lost.
            const bool listening = g_MenuList.revealStep == kListActive && g_MenuList.result == kListOpen;
            done = Frame([&] {
                const int32_t r = RunStatusScreen(&step);
                if (IsMenuListOpen()) UpdateMenuListRows();
                return r;
            }, listening ? c.pad : 0);
        }
        EXPECT_EQ(done, 1) << c.pad;
        EXPECT_EQ(g_HudState.hidden, 0) << c.pad;
        EXPECT_EQ(g_HudState.slideOffset, 0) << c.pad;
        EXPECT_EQ(g_MenuDrive.state, c.state == 0 ? (4 | kMenuFromMainMenu) : c.state) << c.pad;
        EXPECT_EQ(g_MenuStatusBlock.followUp, c.followUp) << c.pad;
    }
}

}  // namespace
}  // namespace OV::Game
