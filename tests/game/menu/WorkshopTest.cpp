/*
 * Checks the workshop: the arithmetic and table lookups behind combining, and the screens that
 * combine, repair, take apart, assemble and set gems. The mixing tests call the functions directly
 * with small result tables built in memory. The screen tests put records into g_Inventory, start a
 * screen with argument 1, then call it with 0 once per frame while feeding presses through g_Pads.
 * Inventory records refer to each other by numbers that count from 1, with 0 for none, so many
 * checks look at both ends of such a link. Worn equipment also has a copy in the actor's stats,
 * which has to follow the inventory.
 */
#include "game/menu/Workshop.h"
#include "game/base/FileLoad.h"

#include "MenuTestSupport.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/EquipParts.h"
#include "game/combat/Inventory.h"
#include "game/menu/EquipmentPanels.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuFrame.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"
#include "support/CombatBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace OV::Game {
namespace {

using Set6 = std::array<int8_t, 6>;

// Fixes the fourth argument at true, which goes with sets of six values; the affinity case below
// passes false with seven.
Set6 Mix(const Set6& a, const Set6& b, bool same) {
    Set6 out{};
    MixCombinedValues(a, b, out, true, same);
    return out;
}

TEST(WorkshopMixing, ValuesTakeTheExtremesOrTheScaledSum) {
    struct Case {
        Set6 first, second;
        bool same;
        Set6 want;
    };
    // The larger maximum and the smaller minimum of the two sets are kept at their own positions.
    // The other positions get the sum times a factor over ten, cut toward zero and held within
    // -100 to 100. In the second case index 1 gives -15 x 5 / 10 = -7.5, so -7, while 20 and -50
    // pass through unchanged.
    const Case cases[] = {
        // Largest of the first at 0, of the second at 2: selector 1, factor 6 (one
        // material): (-7 + -8) x 6 / 10 = -9 toward zero; 10 x 6 / 10 = 6.
        {{10, -7, 0, 0, 0, -50}, {0, -8, 20, 0, 0, 0}, true, {6, -9, 20, 0, 0, -50}},
        // The same pair of mixed materials: factor 5.
        {{10, -7, 0, 0, 0, -50}, {0, -8, 20, 0, 0, 0}, false, {5, -7, 20, 0, 0, -50}},
        // Selector 2 (factor 8) pushes 90 + 90 past the bounds: clamped.
        {{100, 90, -90, 0, 0, -100}, {100, 90, -90, 0, 0, 0}, true, {100, 100, -100, 0, 0, -100}},
        // Equal sets: the largest and smallest stay where they are, the rest mix.
        {{30, 10, 10, 10, 10, -5}, {30, 10, 10, 10, 10, -5}, true, {30, 16, 16, 16, 16, -5}},
    };
    for (const Case& c : cases) EXPECT_EQ(Mix(c.first, c.second, c.same), c.want);
    // The affinities use their own 7 x 7 selector table: water (4) against fire (2) is 0.
    std::array<int8_t, 7> a{0, 0, 0, 0, 40, 0, -30}, b{0, 0, 35, 0, 0, 0, 10}, out{};
    // Index 1 holds 20 in both sets. It is neither the largest nor the smallest value, so its
    // result shows the factor: (20 + 20) x 3 / 10 = 12.
    a[1] = 20;
    b[1] = 20;
    MixCombinedValues(a, b, out, false, false);
    EXPECT_EQ(out[1], 40 * 3 / 10);
}

// A result table: head (kind, material and definition offsets), then the three tables.
struct ResultTable {
    std::vector<uint8_t> bytes;
    // The kind table starts at 12 because the head before it is three offsets of four bytes each.
    uint32_t kindAt = 12, materialAt = 0, definitionAt = 0;
};
// Lays the three tables end to end behind the head and fills them with zeros, so a test only
// writes the entries it looks up. For the blade sizes the offsets are 12, 12 + 9216 = 9228 and
// 9228 + 2500 = 11728, and the whole table is 11856 bytes long.
ResultTable MakeResultTable(uint32_t kindBytes, uint32_t materialBytes, uint32_t definitionBytes) {
    ResultTable t;
    t.materialAt = t.kindAt + kindBytes;
    t.definitionAt = t.materialAt + materialBytes;
    t.bytes.assign(t.definitionAt + definitionBytes, 0);
    const auto put = [&](size_t at, uint32_t v) {
        // The offsets are stored lowest byte first, whatever the byte order of the machine that
        // runs the test.
        for (int i = 0; i < 4; ++i) t.bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put(0, t.kindAt);
    put(4, t.materialAt);
    put(8, t.definitionAt);
    return t;
}

// A blade table: a 96 x 96 kind table, the material table, definition records of 16 bytes.
std::vector<uint8_t> BladeTable() {
    ResultTable t = MakeResultTable(96 * 96, 2500, 16 * 8);
    // The row is the first blade's definition and the column the second's: 3 x 96 + 4 = 292, which
    // is byte 304 of the file.
    t.bytes[t.kindAt + 3 * 96 + 4] = 5;                                      // blades 3 and 4 make definition 5
    // The index runs over first material, first category, second material and second category,
    // with materials counted from 3. Five materials by ten categories, squared, give the 2500
    // bytes. Here it is 500 + 100 + 10 + 1 = 611.
    t.bytes[t.materialAt + (4 - 3) * 500 + 2 * 50 + (4 - 3) * 10 + 1] = 6;  // materials 4 + 4, categories 2 and 1
    // The kind table's result picks the record: definition 5 starts 5 x 16 = 80 bytes into the
    // definitions, which have room for numbers 0 to 7.
    uint8_t* d = &t.bytes[t.definitionAt + 5 * 16];
    d[0] = 3;   // category
    d[3] = 40;  // range
    d[8] = 7;   // base strength
    return t.bytes;
}

TEST(WorkshopMixing, BladeResultsReadBoundedTables) {
    OV::Test::LogCapture log;
    const std::vector<uint8_t> table = BladeTable();
    BladeEntry a{}, b{}, r{};
    a.definition = 3, a.material = 4, a.category = 2, a.maximumDp = 3000, a.pp = 10, a.assembledWeaponSlot = 2;
    b.definition = 4, b.material = 4, b.category = 1, b.maximumDp = 2001, b.pp = 21;
    ASSERT_TRUE(CombineBlades(a, b, table, r));
    EXPECT_EQ(r.definition, 5);
    EXPECT_EQ(r.material, 6);
    EXPECT_EQ(r.category, 3);
    EXPECT_EQ(r.range, 40);
    EXPECT_EQ(r.strength, 7);
    // DP and PP are averaged with the fraction dropped: (3000 + 2001) / 2 = 2500 and (10 + 21) / 2
    // = 15. The result starts with full DP.
    EXPECT_EQ(r.maximumDp, 2500);
    EXPECT_EQ(r.dp, 2500);
    EXPECT_EQ(r.pp, 15);
    // The first blade was mounted in weapon 2, but that link does not pass on to the result.
    EXPECT_EQ(r.assembledWeaponSlot, 0);
    // Indexes from the records are bounded to the loaded file: no result.
    BladeEntry far = b;
    // As the second material, 250 adds (250 - 3) x 10 = 2470 to the index. The total of 3071 lies
    // past the 2500 bytes of the material table.
    far.material = 250;
    EXPECT_FALSE(CombineBlades(a, far, table, r));
    far = b;
    far.material = 2;  // below the first material of the table
    EXPECT_FALSE(CombineBlades(a, far, table, r));
    // The first 100 bytes still hold a whole head with plausible offsets, but the kind entry
    // needed is at byte 304. The size of the span has to be checked, not just the head.
    EXPECT_FALSE(CombineBlades(a, b, std::span(table).first(100), r));
    EXPECT_FALSE(CombineBlades(a, b, {}, r));
    EXPECT_TRUE(OV::Test::Logged(log, "outside"));
}

class WorkshopTest : public OV::Test::MenuScreenTest {
protected:
    WorkshopTest() : MenuScreenTest({.windows = true}) {}
    // Fills the first n weapon entries and gives each its own blade. The index fields and
    // bladeSlot count from 1, while AppendContainerOrder takes the entry counted from 0. The
    // blades do not point back at their weapons, so a test that needs that link sets it itself.
    void CarryWeapons(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            g_Inventory.blades[size_t(i)] = BladeEntry{};
            g_Inventory.blades[size_t(i)].definition = 1;
            g_Inventory.blades[size_t(i)].index = uint8_t(i + 1);
            g_Inventory.weapons[size_t(i)] = WeaponEntry{};
            g_Inventory.weapons[size_t(i)].index = uint8_t(i + 1);
            g_Inventory.weapons[size_t(i)].bladeSlot = uint8_t(i + 1);
            AppendContainerOrder(kKindWeapon, uint8_t(i));
        }
    }
    // Runs the combine screen without input until its list can be used. A failed ASSERT_EQ only
    // leaves this helper; the calling test carries on.
    void UntilList() {
        for (int i = 0; i < 100 && !(step_ == 3 && g_MenuList.revealStep == kListActive); ++i) {
            frame_->Restart();
            RunCombineScreen(&step_);
            DrawMenuFrame();
        }
        ASSERT_EQ(step_, 3);
    }
    // Collects one flag per row of the open list, true where the row is restricted, so a whole
    // list can be compared at once.
    std::vector<bool> Disabled() {
        std::vector<bool> out;
        for (int32_t r = 0; r < g_MenuList.count; ++r) out.push_back((g_MenuList.rows[r].value & kRowRestricted) != 0);
        return out;
    }
    uint8_t step_ = 0;
    OV::Test::CombatBuilder build_;
};

// Triangle at the workshop list leaves the whole menu: opened by the status screen, it
// goes back to that screen with the saved byte 1 (the status screen then closes);
// opened directly, with no screen behind it, the menu closes without the main menu.
TEST_F(WorkshopTest, TriangleLeavesTheMenuWhetherAScreenOpenedTheWorkshopOrNot) {
    OV::Test::InstallMenuDisc();
    constexpr uint8_t kStatusFromMainMenu = 4 | kMenuFromMainMenu;
    for (const bool fromStatus : {true, false}) {
        SCOPED_TRACE(fromStatus);
        ASSERT_EQ(OpenInGameMenu(13, 2), 1);
        // The saved state is the same in both passes and only the status screen's step differs.
        // The direct pass therefore shows that a leftover saved state alone does not count as a
        // screen to return to.
        g_MenuDrive.savedState = kStatusFromMainMenu;  // an earlier opening left it
        g_MenuDrive.steps[4] = fromStatus ? 8 : 0;      // the status screen waits at its step 8
        bool mainMenuShown = false;
        // The main menu might show for just one frame, so mainMenuShown is gathered over all
        // frames instead of being read at the end.
        const auto frame = [&](uint32_t pressed) {
            ServiceFileLoadSlots();
            frame_->Restart();
            g_Pads.pressed = g_Pads.repeat = pressed;
            UpdateInGameMenu();
            g_Pads.pressed = g_Pads.repeat = 0;
            mainMenuShown = mainMenuShown || g_MenuDrive.state == 0;
        };
        for (int i = 0; i < 300 && !(g_MenuDrive.steps[13] == 3 && g_MenuList.revealStep == kListActive); ++i)
            frame(0);
        ASSERT_EQ(g_MenuDrive.steps[13], 3);
        frame(kPadTriangle);
        for (int i = 0; i < 3 && g_MenuDrive.steps[13] != 0; ++i) frame(0);
        if (fromStatus) {
            EXPECT_EQ(g_MenuDrive.state, kStatusFromMainMenu);
            EXPECT_EQ(g_MenuDrive.savedState, 1) << "the status screen closes the menu";
            // The status screen itself is not run here. The test requests the close in its place,
            // so that both passes end with the menu closed.
            g_MenuDrive.state = kMenuCloseRequested;
            frame(0);
        } else {
            for (int i = 0; i < 20 && g_MenuDrive.state != kMenuClosed; ++i) frame(0);
            EXPECT_EQ(g_MenuDrive.state, kMenuClosed);
            EXPECT_EQ(g_MenuStatusBlock.status, 2);
            EXPECT_FALSE(mainMenuShown);
        }
        ASSERT_EQ(g_MenuDrive.state, kMenuClosed);
        // The steps set by hand or left by this pass must not carry over into the next one.
        g_MenuDrive.steps = {};
    }
}

TEST_F(WorkshopTest, RowsAreDisabledByWhatIsCarriedAndTheBench) {
    // No room: no workbench (kind 0); no weapon.
    UntilList();
    EXPECT_EQ(Disabled(), (std::vector<bool>{true, false, false, true, true, true}));
    ResetMenuListsState();
    CompactInventoryContainer(kKindWeapon);
    CarryWeapons(8);
    // Step 3 is left from the first list, and UntilList could take it for the new one and return
    // without running a frame.
    step_ = 0;
    CloseMenuList();
    UntilList();
    // Eight weapons free only the fourth row; the first stays disabled because there is still no
    // workbench.
    EXPECT_EQ(Disabled(), (std::vector<bool>{true, false, false, false, true, true}));
}

TEST_F(WorkshopTest, RepairRestoresDpAndCostsPp) {
    CarryWeapons(1);
    BladeEntry& b = g_Inventory.blades[0];
    // Repair costs 1 PP for each 100 DP restored: 3000 - 1000 = 2000 costs 20, which leaves 30 of
    // the 50.
    b.maximumDp = 3000, b.dp = 1000, b.pp = 50;
    ArmorEntry& heavy = g_Inventory.armor[0];
    heavy = {};
    // Restoring 1000 DP would cost 10 PP, one more than the 9 there are, so this entry checks that
    // PP stops at 0.
    heavy.definition = 20, heavy.maximumDp = 1000, heavy.dp = 0, heavy.pp = 9;
    ArmorEntry& kind7 = g_Inventory.armor[1];
    kind7 = {};
    kind7.definition = 21, kind7.category = 7, kind7.maximumDp = 1000, kind7.dp = 0;
    RepairAllEquipment();
    EXPECT_EQ(b.dp, 3000);
    EXPECT_EQ(b.pp, 30) << "50 - 2000 / 100";
    EXPECT_EQ(heavy.dp, 1000);
    EXPECT_EQ(heavy.pp, 0) << "never below 0";
    EXPECT_EQ(kind7.dp, 0) << "kind 7 is left alone";
}

TEST_F(WorkshopTest, RepairRefreshesWornArmourOnItsOwnBodyPart) {
    ActorStats& stats = build_.AddActor(0);
    // Equipment slots 1 and 2 (body parts 0 and 1) wear armour 1 and 2; body part 2 is bare.
    for (uint8_t n = 1; n <= 2; ++n) {
        ArmorEntry& a = g_Inventory.armor[n - 1u];
        a = {};
        // The two pieces differ in definition and DP, so a refresh that put one on the wrong body
        // part would show up in the checks below.
        a.definition = uint8_t(20 + n), a.index = n, a.limb = n, a.maximumDp = 900, a.dp = uint16_t(100 * n);
        EquipPlayerArmor(n - 1, &a);
    }
    RepairAllEquipment();
    EXPECT_EQ(stats.bodyParts[0].armor.part.definition, 21);
    EXPECT_EQ(stats.bodyParts[0].armor.dp, 900);
    EXPECT_EQ(stats.bodyParts[1].armor.part.definition, 22);
    EXPECT_EQ(stats.bodyParts[1].armor.dp, 900);
    // The bare body part must stay bare: repairing does not put anything on it.
    EXPECT_EQ(stats.bodyParts[2].armorPresent, 0);
    EXPECT_EQ(stats.bodyParts[2].armor.part.definition, 0);
}

TEST_F(WorkshopTest, TakingAWeaponApartFreesItsPartsAndKeepsThem) {
    CarryWeapons(1);
    WeaponEntry& w = g_Inventory.weapons[0];
    // CarryWeapons has only linked the weapon to its blade. The lines from here to gemSlots add
    // the return link and tie in a grip and a gem, so that both directions can be seen to be
    // cleared.
    g_Inventory.blades[0].assembledWeaponSlot = 1;
    g_Inventory.grips[0] = GripEntry{};
    g_Inventory.grips[0].definition = 5, g_Inventory.grips[0].index = 1, g_Inventory.grips[0].assembledWeaponSlot = 1;
    AppendContainerOrder(kKindGrip, 0);
    g_Inventory.gems[0] = GemEntry{};
    g_Inventory.gems[0].definition = 9, g_Inventory.gems[0].index = 1, g_Inventory.gems[0].equippedItemSlot = 1;
    w.gripSlot = 1;
    w.gemSlots[0] = 1;
    const auto frame = [&](uint32_t pressed, int32_t& r) {
        frame_->Restart();
        g_Pads.pressed = g_Pads.repeat = pressed;
        r = RunDismantleScreen(0);
        DrawMenuFrame();
        g_Pads.pressed = g_Pads.repeat = 0;
    };
    int32_t r = 0;
    RunDismantleScreen(1);
    // Weapons on the two-row list, the weapon, then the first answer.
    for (int step = 0; step < 3; ++step) {
        // An active list is not enough: a list just answered can still be active, so its result
        // must also be open. Both list types are tested because the first choice uses g_MenuList
        // and later ones may use g_MenuItemList.
        for (int i = 0; i < 100 && !((g_MenuList.revealStep == kListActive && g_MenuList.result == kListOpen) ||
                                     (g_MenuItemList.revealStep == kListActive && g_MenuItemList.result == kListOpen));
             ++i)
            frame(0, r);
        frame(kPadCircle, r);
        // Step 1 is the press that chooses the weapon. Of its five rows, blade, grip and first gem
        // are filled (0), and the other two gem slots are empty and greyed (1).
        if (step == 1) {
            // The weapon's parts as rows (blade, grip, three gem slots) and the weapon in the panel.
            std::vector<int> rows;
            for (int32_t n = 11; n < 16; ++n) {
                const MenuWindow* win = GetMenuWindow(n);
                rows.push_back(win->state == kWindowFree ? -1 : win->restricted);
            }
            EXPECT_EQ(rows, (std::vector<int>{0, 0, 0, 1, 1}));
            EXPECT_EQ(g_EquipmentPanels.comparisonMode, 1);
        }
    }
    for (int i = 0; i < 5 && r == 0; ++i) frame(0, r);
    // The screen returns 0 while it runs and -1 after the weapon has been taken apart.
    EXPECT_EQ(r, -1);
    EXPECT_EQ(g_EquipmentPanels.comparisonMode, 2);
    EXPECT_EQ(g_Inventory.weapons[0].bladeSlot, 0);
    // The emptied weapon entry keeps its index, although the count below no longer includes it.
    // The index therefore does not tell whether a weapon is carried.
    EXPECT_EQ(g_Inventory.weapons[0].index, 1);
    EXPECT_EQ(g_Inventory.blades[0].definition, 1) << "the blade is still carried";
    EXPECT_EQ(g_Inventory.blades[0].assembledWeaponSlot, 0);
    EXPECT_EQ(g_Inventory.grips[0].definition, 5);
    EXPECT_EQ(g_Inventory.grips[0].assembledWeaponSlot, 0);
    EXPECT_EQ(g_Inventory.gems[0].equippedItemSlot, 0);
    EXPECT_EQ(CountInventoryEntries(kKindWeapon, nullptr), 0);
}

// Two blades of material 4 the blade table combines, both chosen on the family screen.
class WorkshopBladePairTest : public WorkshopTest {
protected:
    void SetUp() override {
        WorkshopTest::SetUp();
        table_ = BladeTable();
        // g_Workshop holds a bare pointer into table_. When the vector is replaced, pointer and
        // size must be set again, as the shield fixture does.
        g_Workshop.table = table_.data();
        g_Workshop.tableBytes = uint32_t(table_.size());
        g_Workshop.workshopKind = 2;  // materials 3 and 4
        for (size_t i = 0; i < 2; ++i) {
            BladeEntry& b = g_Inventory.blades[i];
            b = BladeEntry{};
            // Definitions 3 and 4 with categories 2 and 1 match the two entries written by
            // BladeTable, so this pair yields definition 5 of material 6.
            b.definition = uint8_t(3 + i), b.material = 4, b.category = uint8_t(2 - i), b.maximumDp = 1000,
            b.index = uint8_t(i + 1);
            AppendContainerOrder(kKindBlade, uint8_t(i));
        }
        g_WorkshopTexts.confirmQuestion = kPlain;
        g_WorkshopTexts.confirmMountedQuestion = kMounted;
    }
    void Frame(uint32_t pressed) {
        frame_->Restart();
        g_Pads.pressed = g_Pads.repeat = pressed;
        // Calling through screen_ lets the shield fixture reuse these helpers with another screen.
        result_ = screen_(0);
        DrawMenuFrame();
        g_Pads.pressed = g_Pads.repeat = 0;
    }
    void UntilItemList() {
        for (int i = 0; i < 100 && !(g_MenuItemList.revealStep == kListActive && g_MenuItemList.result == kListOpen); ++i)
            Frame(0);
    }
    // Starts the screen and fills both places. The frame without input after each choice lets the
    // screen take the answer before pair is read. No Down is needed between the places, as the
    // cursor is already on row 2 after the first choice. The numbers in pair count from 1.
    void ChooseBoth() {
        screen_(1);
        Frame(kPadCircle);  // row 1: the first place
        UntilItemList();
        Frame(kPadCircle);  // blade 1
        Frame(0);
        EXPECT_EQ(g_Workshop.pair[0], 1);
        Frame(kPadCircle);  // row 2
        UntilItemList();
        Frame(kPadDown);
        Frame(kPadCircle);  // blade 2
        Frame(0);
        ASSERT_EQ(g_Workshop.pair[1], 2);
    }
    // Two bytes are enough here because the two questions set in SetUp differ from the first byte
    // on.
    bool HelpStartsWith(const std::array<uint8_t, 2>& text) const {
        return g_MenuDraw.helpText[0] == text[0] && g_MenuDraw.helpText[1] == text[1];
    }
    static constexpr std::array<uint8_t, 2> kPlain{0x21, 0x22}, kMounted{0x23, 0x24};
    std::vector<uint8_t> table_;
    int32_t result_ = 0;
    int32_t (*screen_)(int32_t) = RunBladeCombine;
};

TEST_F(WorkshopBladePairTest, TwoBladesCombineIntoTheFirstEntry) {
    ChooseBoth();
    EXPECT_EQ(GetMenuWindow(12)->text[0], 255) << "no item data: the part's name is empty";
    Frame(kPadStart);
    EXPECT_TRUE(HelpStartsWith(kPlain));
    EXPECT_EQ(g_EquipmentPanels.comparisonMode, 1) << "the comparison panel comes with the prompt";
    UntilItemList();
    Frame(kPadCircle);  // answer 1
    for (int i = 0; i < 5 && result_ == 0; ++i) Frame(0);
    EXPECT_EQ(result_, 1);
    EXPECT_EQ(g_Inventory.blades[0].definition, 5);
    // The result takes over the first blade's entry and keeps its number, so the order list still
    // names it as 1.
    EXPECT_EQ(g_Inventory.blades[0].index, 1);
    EXPECT_EQ(g_Inventory.blades[1].definition, 0) << "the second part is used up";
    EXPECT_EQ(CountInventoryEntries(kKindBlade, nullptr), 1);
    EXPECT_EQ(g_InventoryOrder.blades[0], 1);
}

TEST_F(WorkshopBladePairTest, AMountedPartAsksTheOtherQuestionAndTheSecondAnswerGoesBack) {
    // Only the second blade is mounted, which shows that the question depends on both parts and
    // not just on the first.
    g_Inventory.blades[1].assembledWeaponSlot = 1;
    ChooseBoth();
    Frame(kPadStart);
    EXPECT_TRUE(HelpStartsWith(kMounted));
    UntilItemList();
    Frame(kPadDown);
    Frame(kPadCircle);  // answer 2: back to the places
    for (int i = 0; i < 5 && g_MenuItemList.result == kListOpen; ++i) Frame(0);
    EXPECT_EQ(result_, 0);
    EXPECT_EQ(g_EquipmentPanels.comparisonMode, 2) << "the panel slides out with the prompt";
    EXPECT_EQ(g_Inventory.blades[1].definition, 4) << "nothing committed";
    // Going back keeps the chosen pair, so the player returns to filled places.
    EXPECT_EQ(g_Workshop.pair[1], 2);
}

// A shield table: a 17 x 17 kind table, an 8 x 8 material table, 8-byte definitions.
std::vector<uint8_t> ShieldTable() {
    ResultTable t = MakeResultTable(17 * 17, 64, 8 * 8);
    // Row 1, column 2 is 1 x 17 + 2 = 19. The result 3 picks the definition record, but the
    // finished shield carries item number 129, which is 126 higher.
    t.bytes[t.kindAt + 1 * 17 + 2] = 3;        // shields 1 and 2 make definition 3 (item 129)
    t.bytes[t.materialAt + 4 * 8 + 4] = 4;     // material 4 with 4
    t.bytes[t.definitionAt + 3 * 8 + 2] = 2;  // two gem slots
    return t.bytes;
}

// Two shields with a gem set in each, the first worn by the player.
class WorkshopShieldPairTest : public WorkshopBladePairTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it also installs the blade table; table, size and
        // screen are then replaced. Its two blades stay in the inventory next to the shields.
        WorkshopBladePairTest::SetUp();
        table_ = ShieldTable();
        g_Workshop.table = table_.data();
        g_Workshop.tableBytes = uint32_t(table_.size());
        screen_ = RunShieldCombine;
        stats_ = &build_.AddActor(0);
        for (size_t i = 0; i < 2; ++i) {
            ShieldEntry& s = g_Inventory.shields[i];
            s = ShieldEntry{};
            s.index = uint8_t(i + 1), s.base.definition = uint8_t(i + 1), s.base.material = 4, s.base.maximumDp = 800;
            s.gemSlots[0] = uint8_t(i + 1);
            AppendContainerOrder(kKindShield, uint8_t(i));
            GemEntry& g = g_Inventory.gems[i];
            g = GemEntry{};
            // A gem names its holder by entry number, with 128 added for a shield, so these two
            // hold 129 and 130. A plain 1 would mean weapon 1.
            g.definition = uint16_t(9 + i), g.index = int16_t(i + 1), g.equippedItemSlot = uint8_t(128 + i + 1);
            AppendContainerOrder(kKindGem, uint8_t(i));
        }
        g_Inventory.shields[0].equipped = 1;
        // Wearing a shield is recorded twice: by the flag in the inventory entry and by the copy
        // in the actor's stats. Both have to be set here for the test to see both cleared.
        EquipPlayerShield(&g_Inventory.shields[0]);
    }
    ActorStats* stats_ = nullptr;
};

TEST_F(WorkshopShieldPairTest, CombiningAWornShieldUnequipsItAndKeepsTheGems) {
    // Makes sure the shield really is worn, or the check for 0 at the end would prove nothing.
    ASSERT_EQ(stats_->shield.ownSlot, 1);
    ChooseBoth();
    Frame(kPadStart);
    UntilItemList();
    Frame(kPadCircle);  // answer 1
    for (int i = 0; i < 5 && result_ == 0; ++i) Frame(0);
    ASSERT_EQ(result_, 1);
    // The new shield is written into entry 0, the one that was worn, so old gem links or the
    // equipped flag could easily survive there.
    const ShieldEntry& made = g_Inventory.shields[0];
    EXPECT_EQ(made.base.definition, 129);
    EXPECT_EQ(made.equipped, 0);
    EXPECT_EQ(made.gemSlots, (std::array<uint8_t, 4>{})) << "the new shield has nothing set in it";
    EXPECT_EQ(g_Inventory.shields[1].base.definition, 0);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(g_Inventory.gems[i].definition, 9 + i) << "the gem is still carried";
        EXPECT_EQ(g_Inventory.gems[i].equippedItemSlot, 0);
    }
    EXPECT_EQ(CountInventoryEntries(kKindGem, nullptr), 2);
    EXPECT_EQ(stats_->shield.ownSlot, 0) << "the equipped block no longer names a removed shield";
    EXPECT_EQ(stats_->shield.base.definition, 0);
}

TEST_F(WorkshopTest, DismantlingAWornShieldUnequipsIt) {
    ActorStats& stats = build_.AddActor(0);
    ShieldEntry& shield = g_Inventory.shields[0];
    shield = ShieldEntry{};
    shield.index = 1, shield.equipped = 1, shield.base.definition = 30, shield.base.gemCapacity = 1;
    shield.gemSlots[0] = 1;
    AppendContainerOrder(kKindShield, 0);
    g_Inventory.gems[0] = GemEntry{};
    g_Inventory.gems[0].definition = 9, g_Inventory.gems[0].index = 1, g_Inventory.gems[0].equippedItemSlot = 129;
    AppendContainerOrder(kKindGem, 0);
    EquipPlayerShield(&shield);
    ASSERT_EQ(stats.shield.base.definition, 30);
    int32_t r = 0;
    const auto frame = [&](uint32_t pressed) {
        frame_->Restart();
        g_Pads.pressed = g_Pads.repeat = pressed;
        r = RunDismantleScreen(0);
        DrawMenuFrame();
        g_Pads.pressed = g_Pads.repeat = 0;
    };
    RunDismantleScreen(1);
    // Shields on the two-row list, the shield, then the first answer.
    for (uint32_t first : {uint32_t(kPadDown), 0u, 0u}) {
        for (int i = 0; i < 100 && !((g_MenuList.revealStep == kListActive && g_MenuList.result == kListOpen) ||
                                     (g_MenuItemList.revealStep == kListActive && g_MenuItemList.result == kListOpen));
             ++i)
            frame(0);
        if (first != 0) frame(first);
        frame(kPadCircle);
    }
    for (int i = 0; i < 5 && r == 0; ++i) frame(0);
    ASSERT_EQ(r, -1);
    EXPECT_EQ(shield.gemSlots[0], 0);
    EXPECT_EQ(g_Inventory.gems[0].equippedItemSlot, 0);
    // The entry's flag and the actor's copy are checked separately, since clearing one does not
    // clear the other.
    EXPECT_EQ(shield.equipped, 0);
    EXPECT_EQ(stats.shield.base.definition, 0) << "the dismantled shield is not worn again";
}

TEST_F(WorkshopTest, GemsSetIntoAShieldAreMountedInIt) {
    ShieldEntry& shield = g_Inventory.shields[0];
    shield = ShieldEntry{};
    shield.index = 1, shield.base.definition = 30, shield.base.gemCapacity = 2;
    AppendContainerOrder(kKindShield, 0);
    for (size_t i = 0; i < 2; ++i) {
        g_Inventory.gems[i] = GemEntry{};
        g_Inventory.gems[i].definition = uint16_t(9 + i), g_Inventory.gems[i].index = int16_t(i + 1);
        AppendContainerOrder(kKindGem, uint8_t(i));
    }
    int32_t r = 0;
    const auto frame = [&](uint32_t pressed) {
        frame_->Restart();
        g_Pads.pressed = g_Pads.repeat = pressed;
        r = RunGemSettingScreen(0);
        DrawMenuFrame();
        g_Pads.pressed = g_Pads.repeat = 0;
    };
    const auto untilList = [&] {
        for (int i = 0; i < 100 && !((g_MenuList.revealStep == kListActive && g_MenuList.result == kListOpen) ||
                                     (g_MenuItemList.revealStep == kListActive && g_MenuItemList.result == kListOpen));
             ++i)
            frame(0);
    };
    RunGemSettingScreen(1);
    untilList();
    EXPECT_NE(g_MenuList.rows[0].value & kRowRestricted, 0u) << "no weapon carried";
    frame(kPadDown);
    frame(kPadCircle);  // shields
    untilList();
    frame(kPadCircle);  // the shield
    frame(0);
    EXPECT_EQ(g_EquipmentPanels.comparisonMode, 1) << "the shield in the comparison panel";
    frame(kPadDown);    // its second slot
    {
        // One row per gem slot of the shield (two), the cursor's selected.
        const MenuWindow* first = GetMenuWindow(11);
        // Windows from 11 on stand for the gem slots in order. With a capacity of 2, windows 11
        // and 12 are in use and 13 stays free.
        const MenuWindow* second = GetMenuWindow(12);
        EXPECT_NE(first->state, kWindowFree);
        EXPECT_EQ(first->restricted, 1) << "an empty slot";
        EXPECT_EQ(second->selected, 1);
        EXPECT_EQ(GetMenuWindow(13)->state, kWindowFree);
    }
    frame(kPadCircle);
    untilList();
    frame(kPadDown);
    frame(kPadCircle);  // the second gem
    frame(0);
    frame(kPadStart);
    // Start ends the screen with 2, and only then are the links checked: slot 2 names gem 2, while
    // the first slot and the first gem stay unlinked.
    EXPECT_EQ(r, 2);
    EXPECT_EQ(shield.gemSlots[0], 0);
    EXPECT_EQ(shield.gemSlots[1], 2);
    EXPECT_EQ(g_Inventory.gems[1].equippedItemSlot, 129) << "entry + 1 + 128 for a shield";
    EXPECT_EQ(g_EquipmentPanels.comparisonMode, 2);
    EXPECT_EQ(g_Inventory.gems[0].equippedItemSlot, 0);
}

TEST_F(WorkshopTest, AssemblingShowsARowPerPartAndOnePerGemSlotOfTheChosenGrip) {
    g_Inventory.blades[0] = BladeEntry{};
    g_Inventory.blades[0].definition = 1, g_Inventory.blades[0].index = 1;
    AppendContainerOrder(kKindBlade, 0);
    g_Inventory.grips[0] = GripEntry{};
    g_Inventory.grips[0].definition = 5, g_Inventory.grips[0].index = 1, g_Inventory.grips[0].gemCapacity = 2;
    AppendContainerOrder(kKindGrip, 0);
    const auto frame = [&](uint32_t pressed) {
        frame_->Restart();
        g_Pads.pressed = g_Pads.repeat = pressed;
        RunAssembleScreen(0);
        DrawMenuFrame();
        g_Pads.pressed = g_Pads.repeat = 0;
    };
    const auto rows = [] {
        std::vector<int> out;  // -1 closed, else whether greyed
        for (int32_t n = 11; n < 16; ++n) {
            const MenuWindow* w = GetMenuWindow(n);
            // A row that slides out still has a window for a while, so it also counts as closed
            // when its target lies at or beyond the right edge of the screen.
            out.push_back(w->state == kWindowFree || w->targetX >= kMenuScreenRight ? -1 : w->restricted);
        }
        return out;
    };
    RunAssembleScreen(1);
    frame(0);
    EXPECT_EQ(rows(), (std::vector<int>{1, 1, -1, -1, -1})) << "blade and grip, both empty";
    frame(kPadDown);
    EXPECT_EQ(GetMenuWindow(12)->selected, 1);
    frame(kPadCircle);  // the grip list
    for (int i = 0; i < 100 && !(g_MenuItemList.revealStep == kListActive && g_MenuItemList.result == kListOpen); ++i)
        frame(0);
    frame(kPadCircle);  // grip 1
    frame(0);
    // Choosing the grip clears the grey from its own row and opens one row for each of its two gem
    // slots. Those are greyed because they are empty, as the blade's row still is.
    EXPECT_EQ(rows(), (std::vector<int>{1, 0, 1, 1, -1})) << "the grip and its two gem slots";
    frame(kPadCross);  // back to the workshop list: the rows slide out
    EXPECT_EQ(rows(), (std::vector<int>{-1, -1, -1, -1, -1}));
}

}  // namespace
}  // namespace OV::Game
