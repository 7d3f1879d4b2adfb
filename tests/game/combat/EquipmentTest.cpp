/*
 * Checks equipment on its way from the inventory to the actor and back, and the training that
 * changes it. Inventory entries are compact records that name each other by slot number; equipping
 * expands them into a block on the actor, sums its totals and clears the matching equipment
 * statuses. Training and wear change that block, and StoreEquipmentBack packs it into the entries
 * again. A test seam replaces the random draw, so a rise or fall is decided in advance. Loading
 * and polling the item data are checked at the end.
 */
#include "game/combat/EquipmentLearning.h"

#include "game/base/EquipAssembly.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/OptionSettings.h"
#include "game/base/TestSeams.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/EquipParts.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemData.h"
#include "game/session/GameServices.h"
#include "support/CombatBuilder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstring>

namespace OV::Game {
namespace {

int32_t g_FixedDraw = 0;
int32_t g_Draws = 0;
// Ignores its argument and returns the preset value, so a test chooses the outcome. The call count
// shows that a draw was made even when it changed nothing.
int32_t FixedDraw(int32_t) {
    ++g_Draws;
    return g_FixedDraw;
}

class EquipmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        g_TestSeams.trainingDraw = FixedDraw;
        g_FixedDraw = 0;
        g_Draws = 0;
    }
    OV::Test::CombatBuilder build;
};

TEST_F(EquipmentTest, ClassTrainingAndItsNeighbours) {
    struct Case {
        const char* name;
        int k;
        int8_t value;
        int32_t draw;
        std::array<int8_t, 6> before, after;
    };
    // The neighbours are the next two classes, counted round the six: class 5 lowers 0 and 1,
    // class 3 lowers 4 and 5. They fall only if the class itself rises, so at 100, or at draw 46,
    // all six values stay as they were. A neighbour already at -100 does not hold the rise back.
    const Case cases[] = {
        {"raising human lowers beast and undead", 0, 0, 0, {0, 0, 0, 0, 0, 0}, {1, -1, -1, 0, 0, 0}},
        {"raising evil lowers human and beast", 5, 0, 0, {0, 0, 0, 0, 0, 0}, {-1, -1, 0, 0, 0, 1}},
        {"100 never rises", 2, 100, 0, {0, 0, 100, 0, 0, 0}, {0, 0, 100, 0, 0, 0}},
        {"-100 never falls", 0, 0, 0, {0, -100, -100, 0, 0, 0}, {1, -100, -100, 0, 0, 0}},
        // At 0 a rise needs a draw of at most 70 - 100 / 4 = 45.
        {"draw 45 rises, and 45 lets a neighbour at 0 fall", 3, 0, 45, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, -1, -1}},
        {"draw 46 does not rise", 3, 0, 46, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ResetAllGameState();
        g_TestSeams.trainingDraw = FixedDraw;
        g_FixedDraw = c.draw;
        EquipPart part{};
        part.classValues = c.before;
        TrainClassValue(part, 240, c.k);
        EXPECT_EQ(part.classValues, c.after) << c.name;
    }
}

TEST_F(EquipmentTest, AffinityTrainingCostsTheOpposite) {
    g_OptionSettings.optionFlags = kOptionWeaponStatus | kOptionArmorStatus;
    EquipPart part{};
    TrainAffinityValue(part, 241, kElementFire);
    EXPECT_EQ(part.affinities, (std::array<int8_t, 7>{-1, 0, 1, 0, -1, 0, 0})) << "physical, then water fall";
    // The part is cleared here but the popup queue is not, so the first entries checked below
    // still come from the fire training: the rise, then physical, then water.
    part = {};
    TrainAffinityValue(part, 241, kElementPhysical);
    EXPECT_EQ(part.affinities, (std::array<int8_t, 7>{1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(static_cast<int8_t>(part.unused47), -1) << "the unused eighth value falls too";
    // Each change shows a learning number at index 6 + element, lowering ones with bit 31.
    ASSERT_GE(g_BattlePopups.count, 3);
    EXPECT_EQ(g_BattlePopups.entries[0].kind, kPopupLearningHeld);
    EXPECT_EQ(g_BattlePopups.entries[0].joint, 6 + kElementFire);
    EXPECT_EQ(g_BattlePopups.entries[0].value, 1);
    EXPECT_EQ(g_BattlePopups.entries[1].joint, 6 + kElementPhysical);
    EXPECT_EQ(g_BattlePopups.entries[1].value, 0x8001) << "a lowering of one";
}

TEST_F(EquipmentTest, AttackerWeaponTrainsUnlessTheActionIsASpell) {
    ActorStats& s = build.AddActor(0);
    s.weapon.blade.definition = 1;
    s.weapon.grip.classValues[0] = 50;  // the grip adds no class values
    ActionRecord& art = build.Action(60, kCostRisk);
    // Class and element are passed as their number plus 1, which leaves 0 to mean none, as in the
    // spell call below. The totals are up to date after training: beast reads 1 from the blade,
    // and human reads 0 although the grip holds 50.
    TrainAttackerWeapon(art, s, kClassBeast + 1, kElementAir + 1);
    EXPECT_EQ(s.weapon.blade.classValues[kClassBeast], 1);
    EXPECT_EQ(s.weapon.blade.affinities[kElementAir], 1);
    EXPECT_EQ(s.weapon.classTotals[1][kClassBeast], 1);
    EXPECT_EQ(s.weapon.classTotals[1][kClassHuman], 0);
    EXPECT_EQ(s.weapon.affinityTotals[1][kElementAir], 1);
    ActionRecord& spell = build.Action(61, kCostMp);
    TrainAttackerWeapon(spell, s, kClassBeast + 1, 0);
    EXPECT_EQ(s.weapon.blade.classValues[kClassBeast], 1);
}

TEST_F(EquipmentTest, DefenderCandidatesByCategory) {
    g_OptionSettings.optionFlags = kOptionArmorStatus;
    ActorStats& s = build.AddActor(1);
    s.bodyParts[3].armorPresent = 1;
    s.bodyParts[3].learningSource = 77;
    g_FixedDraw = 0;
    // Category 1: the armoured limbs (no shield out of stance); the draw picks the first.
    TrainDefenderEquipment(build.Action(60, kCostRisk, 0, 1), s, kClassHuman + 1, 0, 0);
    EXPECT_EQ(s.bodyParts[3].armor.part.classValues[kClassHuman], 1);
    EXPECT_EQ(s.bodyParts[3].armor.classTotals[1][kClassHuman], 1);
    EXPECT_EQ(g_BattlePopups.entries[0].style, 77) << "the limb's own source byte";
    // Category 6: only the hit limb.
    TrainDefenderEquipment(build.Action(61, kCostRisk, 0, 6), s, kClassHuman + 1, 0, 4);
    EXPECT_EQ(s.bodyParts[4].armor.part.classValues[kClassHuman], 1);
    // With no candidate the draw is still made and nothing trains.
    s.bodyParts[3].armorPresent = 0;
    const EquippedArmor before = s.bodyParts[3].armor;
    const int32_t draws = g_Draws;
    TrainDefenderEquipment(build.Action(62, kCostRisk, 0, 2), s, kClassHuman + 1, kElementFire + 1, 0);
    EXPECT_EQ(g_Draws, draws + 1);
    EXPECT_EQ(std::memcmp(&before, &s.bodyParts[3].armor, sizeof before), 0);
    // Category 15 trains nothing.
    s.bodyParts[3].armorPresent = 1;
    TrainDefenderEquipment(build.Action(63, kCostRisk, 0, 15), s, kClassHuman + 1, 0, 3);
    // The value is still the 1 gained under category 1, although limb 3 is the hit limb and has
    // its armour again.
    EXPECT_EQ(s.bodyParts[3].armor.part.classValues[kClassHuman], 1);
}

// Records filled with a byte pattern, so that every byte a round trip loses shows.
template <typename T>
T Pattern(uint8_t seed) {
    // Steps of 7 give neighbouring bytes different values, 3, 10, 17 and so on for seed 3, and the
    // pattern repeats only after 256 bytes. A field copied to the wrong place therefore shows in
    // the comparison. T has to be a plain record that may be filled byte by byte.
    T value;
    auto* bytes = reinterpret_cast<uint8_t*>(&value);
    for (size_t i = 0; i < sizeof value; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return value;
}

TEST_F(EquipmentTest, ExpandThenPackKeepsEveryByte) {
    const BladeEntry blade = Pattern<BladeEntry>(3);
    // Packing goes onto a copy of the source, so bytes that the expanded part does not carry must
    // be left alone, and a difference means that something was altered. This would also pass if
    // packing wrote nothing, which is why a cleared blade is packed at the end.
    BladeEntry b = blade;
    PackBladeEntry(b, ExpandBladeEntry(blade));
    EXPECT_EQ(std::memcmp(&b, &blade, sizeof b), 0);
    const GripEntry grip = Pattern<GripEntry>(5);
    GripEntry g = grip;
    PackGripEntry(g, ExpandGripEntry(grip));
    EXPECT_EQ(std::memcmp(&g, &grip, sizeof g), 0);
    const ArmorEntry armor = Pattern<ArmorEntry>(11);
    ArmorEntry a = armor;
    PackArmorEntry(a, ExpandArmorEntry(armor));
    EXPECT_EQ(std::memcmp(&a, &armor, sizeof a), 0);
    const GemEntry gem = Pattern<GemEntry>(13);
    GemEntry m = gem;
    PackGemEntry(m, ExpandGemEntry(gem));
    EXPECT_EQ(std::memcmp(&m, &gem, sizeof m), 0);
    // Packing into a cleared record writes the part's fields, and a blade keeps bits 5-7 of byte 16.
    BladeEntry cleared{};
    cleared.flags = 0xE0;
    const EquipPart part = ExpandBladeEntry(blade);
    PackBladeEntry(cleared, part);
    EXPECT_EQ(cleared.flags, (blade.flags & 0x1F) | 0xE0);
    EXPECT_EQ(cleared.dp, blade.dp);
    EXPECT_EQ(cleared.classes[5], blade.classes[5]);
    EXPECT_EQ(cleared.affinities[6], blade.affinities[6]);
}

// A weapon in slot 2: blade 3, grip 4, gems 5 and 7.
void HoldWeapon() {
    // Slot numbers start at 1 and the arrays at 0, so weapon slot 2 is weapons[1], blade slot 3 is
    // blades[2] and gem slot 7 is gems[6]. In gemSlots a 0 marks an empty socket. Each index field
    // repeats the entry's own slot number.
    WeaponEntry& w = g_Inventory.weapons[1];
    w.index = 2;
    w.bladeSlot = 3;
    w.gripSlot = 4;
    w.gemSlots = {5, 0, 7, 0};
    w.nameGlyphs[0] = 0x21;
    BladeEntry& b = g_Inventory.blades[2];
    b = {};
    b.definition = 9;
    b.category = 4;
    b.dp = b.maximumDp = 80;
    b.pp = 3;
    b.maximumPp = 50;
    b.strength = 4;
    b.classes[0] = 10;
    b.affinities[1] = 3;
    b.range = 6;
    b.secondRange = 2;
    b.thirdRange = 254;
    b.shapeAngle = 0x2A;
    b.index = 3;
    GripEntry& g = g_Inventory.grips[3];
    g = {};
    g.definition = 200;
    g.strength = 2;
    g.types = {0, 1, 9, 0};
    g.index = 4;
    // The value 2 selects types[2] of the grip, the 9 that is later expected as the grip damage
    // value.
    b.flags = 2;  // edged
    for (int slot : {5, 7}) {
        GemEntry& gem = g_Inventory.gems[slot - 1];
        gem = {};
        gem.definition = static_cast<uint16_t>(300 + slot);
        gem.strength = 1;
        gem.classes[0] = 5;
        gem.index = static_cast<int16_t>(slot);
    }
}

TEST_F(EquipmentTest, WeaponBlockTotalsSkipTheGripAndSetTheRange) {
    ActorStats& s = build.AddActor(0);
    // The bonus of 3 goes on all three reaches: 6 gives 9, 2 gives 5, and 254 would give 257 but
    // is held at 255, so it does not spill into the shape bits above it. For the shape, 0x2A & 7
    // is 2, and setting bit 24 makes it 3.
    s.classWord = 3u << 27;  // range bonus 3
    s.statuses = 0x100000u | 0x200000u | (1u << 25);
    g_FixedDraw = 255;  // the end of the affinity shift teaches nothing
    HoldWeapon();
    EquipPlayerWeapon(&g_Inventory.weapons[1]);
    const EquippedWeapon& w = s.weapon;
    // Blade 4, grip 2 and two gems at 1 each give 8; empty sockets add 0. The grip counts here but
    // is left out of the class totals, 10 + 5 + 5 = 20.
    EXPECT_EQ(w.strength.base, 4 + 2 + 1 + 1) << "strength sums all five parts";
    EXPECT_EQ(w.classTotals[0][0], 10 + 5 + 5);
    EXPECT_EQ(w.classTotals[2][0], 20);
    EXPECT_EQ(w.affinityTotals[1][1], 3);
    EXPECT_EQ(w.gripDamageValue, 9) << "the grip's value at the blade's damage type";
    EXPECT_EQ(w.ownSlot, 2);
    EXPECT_EQ(w.dp, 80);
    EXPECT_EQ(build.ActorAt(0).weaponClass, 4);
    // Shape 2 (bits 24-26 of 0x2A) with bit 24 set; each reach plus 3, at most 255.
    EXPECT_EQ(w.range, (3u << 24) | (255u << 16) | (5u << 8) | 9u);
    EXPECT_EQ(s.statuses, 1u << 25) << "the equipment statuses of a weapon are cleared";
    std::vector<int> shown;  // each cleared status is shown first, bit 20 before the shift bits
    for (int32_t i = 0; i < g_BattlePopups.count; ++i)
        if (g_BattlePopups.entries[i].kind == kPopupStatus && g_BattlePopups.entries[i].actor == 0)
            shown.push_back(g_BattlePopups.entries[i].value);
    EXPECT_EQ(shown, (std::vector<int>{20, 21}));
    // A grip's class and affinity values never reach the totals.
    WeaponAssembly parts{};
    parts.blade.classValues[1] = 4;
    parts.grip.classValues[1] = 30;
    parts.grip.affinities[1] = 30;
    parts.grip.strength = 6;
    EquippedWeapon block{};
    AssembleEquippedWeapon(block, parts);
    EXPECT_EQ(block.classTotals[1][1], 4);
    EXPECT_EQ(block.affinityTotals[0][1], 0);
    EXPECT_EQ(block.strength.current, 6) << "its strength does";
    // Unequipping leaves no weapon and class 10.
    ClearWeaponContainer();
    EXPECT_EQ(s.weapon.blade.definition, 0);
    EXPECT_EQ(build.ActorAt(0).weaponClass, 10);
}

TEST_F(EquipmentTest, EquippingShieldArmourAndAccessoryClearsTheirStatuses) {
    ActorStats& s = build.AddActor(0);
    ShieldEntry& shield = g_Inventory.shields[0];
    shield.index = 1;
    shield.base.definition = 30;
    shield.base.dp = shield.base.maximumDp = 40;
    shield.base.classes[2] = 6;
    shield.gemSlots[0] = 4;
    g_Inventory.gems[3] = GemEntry{.definition = 80, .strength = 2, .classes = {0, 0, 3}, .index = 4};
    // Bit 20 is cleared by a weapon and by a shield, bit 21 by a weapon and bit 26 by a shield, so
    // one status of each kind is set here.
    s.statuses = 0x100000u | (1u << 21) | (1u << 26);
    g_FixedDraw = 255;
    EquipPlayerShield(&shield);
    EXPECT_EQ(s.shield.classTotals[1][2], 6 + 3) << "the base and its gem";
    EXPECT_EQ(s.shield.strength.current, 2);
    EXPECT_EQ(s.shield.dp, 40);
    EXPECT_EQ(s.shield.ownSlot, 1);
    EXPECT_EQ(s.statuses, 1u << 21) << "the armour shift statuses go, the weapon's stay";
    ArmorEntry& armour = g_Inventory.armor[2];
    armour.definition = 12;
    armour.index = 3;
    EquipPlayerArmor(4, &armour);
    EXPECT_EQ(s.bodyParts[4].armorPresent, 1);
    EXPECT_EQ(s.bodyParts[4].armor.ownSlot, 3);
    // A null entry takes the armour off the limb, clearing both the present flag and the part.
    EquipPlayerArmor(4, nullptr);
    EXPECT_EQ(s.bodyParts[4].armorPresent, 0);
    EXPECT_EQ(s.bodyParts[4].armor.part.definition, 0);
    EquipPlayerAccessory(&armour);
    EXPECT_EQ(s.accessory.part.definition, 12);
    ClearShieldContainer();
    EXPECT_EQ(s.shield.base.definition, 0);
}

TEST_F(EquipmentTest, WriteBackCarriesWear) {
    ActorStats& s = build.AddActor(0);
    HoldWeapon();
    EquipPlayerWeapon(&g_Inventory.weapons[1]);
    // The equipped block is separate from the inventory: these changes stay on the actor until
    // StoreEquipmentBack writes them out. The entries expected to change follow the slot numbers
    // in HoldWeapon: blade slot 3 is blades[2], and the third socket's gem slot 7 is gems[6].
    s.weapon.dp = 41;
    s.weapon.pp = 17;
    s.weapon.gems[2].classValues[3] = 8;
    s.weapon.name[1] = 0x22;
    ArmorEntry& armour = g_Inventory.armor[6];
    armour.definition = 12;
    armour.dp = armour.maximumDp = 30;
    armour.index = 7;
    EquipPlayerArmor(2, &armour);
    s.bodyParts[2].armor.dp = 11;
    StoreEquipmentBack();
    EXPECT_EQ(g_Inventory.blades[2].dp, 41);
    EXPECT_EQ(g_Inventory.blades[2].pp, 17);
    EXPECT_EQ(g_Inventory.blades[2].definition, 9);
    EXPECT_EQ(g_Inventory.gems[6].classes[3], 8) << "gem 3 goes back to slot 7";
    EXPECT_EQ(g_Inventory.weapons[1].nameGlyphs[1], 0x22);
    EXPECT_EQ(g_Inventory.armor[6].dp, 11);
}

TEST_F(EquipmentTest, BadReferencesAreRefused) {
    build.AddActor(0);
    HoldWeapon();
    OV::Test::LogCapture log(Core::LogLevel::Error);
    EquippedWeapon block{};
    // The second socket was empty, so 49 is the one bad number; it goes back to 0 before the blade
    // slot is spoiled, so that each refusal has a single cause.
    g_Inventory.weapons[1].gemSlots[1] = 49;
    EXPECT_FALSE(BuildEquippedWeapon(block, &g_Inventory.weapons[1]));
    EXPECT_EQ(block.blade.definition, 0);
    g_Inventory.weapons[1].gemSlots[1] = 0;
    g_Inventory.weapons[1].bladeSlot = 17;
    EXPECT_FALSE(BuildEquippedWeapon(block, &g_Inventory.weapons[1]));
    EquippedShield shield{};
    ShieldEntry bad{};
    bad.gemSlots[0] = 200;
    EXPECT_FALSE(BuildEquippedShield(shield, &bad));
    // Write-back of a block whose slot left the container writes nothing.
    ActorStats& s = *build.ActorAt(0).stats;
    s.weapon.blade.definition = 1;
    s.weapon.ownSlot = 9;
    const Inventory before = g_Inventory;
    StoreEquippedWeaponBack(s);
    EXPECT_EQ(std::memcmp(&before, &g_Inventory, sizeof before), 0);
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "inventory").size(), 4u);
}

TEST_F(EquipmentTest, ItemDataLoadsPollsAndReleases) {
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    // LoadItemData(1) starts a read and LoadItemData(0) polls it; 1 means nothing is left to wait
    // for and 0 means still reading. ReleaseItemData also returns 0 while the read is pending,
    // since the block is still the target of that read.
    EXPECT_EQ(LoadItemData(0), 1) << "nothing pending";
    EXPECT_EQ(ReleaseItemData(), 1) << "nothing loaded";
    EXPECT_EQ(LoadItemData(1), 0);
    ASSERT_NE(g_ItemData, nullptr);
    FileLoadSlot* slot = nullptr;
    for (FileLoadSlot& s : g_FileLoadSlots) {
        if (s.buffer == g_ItemData) slot = &s;
    }
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->request.startSector, kItemDataSector);
    EXPECT_EQ(slot->request.byteCount, kItemDataBytes);
    EXPECT_EQ(LoadItemData(1), 0) << "a second start keeps the pending read";
    EXPECT_EQ(ReleaseItemData(), 0) << "still reading";
    EXPECT_EQ(LoadItemData(0), 0);
    // The test marks the read as done itself, in place of the file loader. The next poll then
    // frees the slot, and after that the block can be released.
    slot->state = kFileLoadDone;
    EXPECT_EQ(LoadItemData(0), 1);
    EXPECT_EQ(slot->state, kFileLoadFree) << "the slot is released once read";
    EXPECT_EQ(ReleaseItemData(), 1);
    EXPECT_EQ(g_ItemData, nullptr);
    // A heap without room for the block stops the game with a message.
    EXPECT_DEATH(
        {
            InitGameHeap(GetGameHeapArena(), 24 * 64);
            LoadItemData(1);
        },
        "item data: the game heap is full");
    InitItemRankThresholds();
    EXPECT_EQ(g_ItemRankThresholds[10], 32767);
    EXPECT_EQ(g_ItemRankScale[1], 95);
}

}  // namespace
}  // namespace OV::Game
