/*
 * Tests the map that turns function addresses of the battle module into the program's own
 * operations. The section from CombatModuleData is built into a console address map, and addresses
 * are resolved through it and compared with operations looked up by name. One group of status
 * setters has no fixed entry: decideAddresses works it out from the effect table in
 * BattleDataImage, so that table must be filled before the decision and the decision made before
 * the map is built. The last test calls two resolved conditions.
 */
#include "game/combat/CombatModuleData.h"

#include "game/combat/FormulaCallbacks.h"
#include "game/combat/StatusEffects.h"
#include "game/session/GameServices.h"
#include "support/CombatBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace OV::Game {
namespace {

using Table = FormulaOperation::Table;

// Console addresses of the battle module and the operation each one holds.
TEST(CombatModuleDataTest, ConsoleAddressesResolveToTheirOperations) {
    const Content::ModuleDataSection sections[] = {CombatModuleData()};
    const Content::ConsoleAddressMap map = Content::BuildConsoleAddressMap(sections, "");
    struct Case {
        uint32_t address;
        Table table;
        const char* name;
    };
    const Case cases[] = {
        {0x8007E97C, Table::HitChance, "ChanceAfterFirstWord"}, {0x8007EA74, Table::HitChance, "AgilityChance"},
        {0x8007F1A4, Table::HitChance, "LimbChance"},           {0x80085000, Table::HitChance, "NoEffect"},
        {0x8007F5B8, Table::Condition, "Never"},                {0x8007F58C, Table::Condition, "IsNotUndead"},
        {0x8007F6D8, Table::Condition, "CanApplyStatus4"},      {0x8007FD28, Table::Condition, "CanApplyStatus30Undead"},
        {0x8007FD74, Table::Condition, "CanApplyStatus30NotUndead"},
        {0x800819D0, Table::Amount, "PhysicalDamage"},          {0x80082234, Table::Amount, "CommandAmount"},
        {0x8008364C, Table::Amount, "ArtEchoAmount"},           {0x800838BC, Table::Amount, "TargetRisk"},
        {0x80084B70, Table::Effect, "HpDamageEffect"},          {0x80084E28, Table::Effect, "HpRecoveryEffect"},
        {0x80084670, Table::Effect, "HpRecoveryForElement3"},   {0x80083998, Table::Effect, "SetStatus5"},
        {0x80084028, Table::Effect, "SetStatus28"},             {0x800840EC, Table::Effect, "ClearStatus16"},
        {0x800841C8, Table::Effect, "ClearMarkEffect"},         {0x80084A8C, Table::Effect, "StrengthDownEffect"},
    };
    for (const Case& c : cases) {
        const void* expected = FindFormulaOperation(c.table, c.name);
        // An unmapped address also resolves to null, so a misspelt name would otherwise match it
        // and pass.
        ASSERT_NE(expected, nullptr) << c.name;
        EXPECT_EQ(Content::ResolveConsoleAddress(map, kBattleModulePath, c.address), expected) << c.name;
    }
    // The status timer step is no formula operation and has no name to look up, so it is compared
    // by its function address.
    EXPECT_EQ(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x80088B6C),
              reinterpret_cast<const void*>(&StepStatusTimers));
    // Only a function's first address maps.
    EXPECT_EQ(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x80084B74), nullptr);
}

// The 24 setters between the two known ones are the distinct addresses of the copied
// effect table in their range, when there are exactly 26 with both ends.
TEST(CombatModuleDataTest, TheStatusSettersBetweenTheEndsAreDecidedFromTheEffectTable) {
    ResetAllGameState();
    uint8_t* table = BattleDataImage + (0x7FB78 - kBattleDataOffset);
    const auto put = [&](size_t i, uint32_t address) { std::memcpy(table + 4 * i, &address, 4); };
    // The decision has to run before the map is built, since the map takes up its outcome.
    const auto decideAndMap = [&] {
        const Content::ModuleDataSection section = CombatModuleData();
        section.decideAddresses();
        const Content::ModuleDataSection sections[] = {section};
        return Content::BuildConsoleAddressMap(sections, "");
    };
    const auto setter = [](int rule) {
        return FindFormulaOperation(Table::Effect, "SetStatus" + std::to_string(rule));
    };
    // In the order of their rules (5, 7, 9, 19, ...), whatever the order of the table;
    // repeats and addresses outside the range do not count.
    const uint32_t between[24] = {0x800839E8, 0x80083A0C, 0x80083A5C, 0x80083A80, 0x80083AD0, 0x80083AF4,
                                  0x80083B44, 0x80083B68, 0x80083BB8, 0x80083BDC, 0x80083C2C, 0x80083C50,
                                  0x80083CA0, 0x80083CC4, 0x80083D14, 0x80083D38, 0x80083D88, 0x80083DAC,
                                  0x80083DFC, 0x80083E20, 0x80083E70, 0x80083E94, 0x80083EE4, 0x80083F08};
    put(0, 0x80084028);
    // Written from the highest address to the lowest, so that the expected pairing can only come
    // from sorting and not from the order in the table.
    for (size_t i = 0; i < 24; ++i) put(1 + i, between[23 - i]);
    put(25, 0x80083998);
    // Entry 26 repeats an address and entry 27 lies above the range, so neither may change the
    // count of 26: the 24 plus both ends.
    put(26, 0x800839E8);
    put(27, 0x80084B70);
    Content::ConsoleAddressMap map = decideAndMap();
    // The sorted addresses go to the rules in rising order: the lowest of the 24 to rule 7, the
    // next to rule 9 and the highest to rule 27.
    EXPECT_EQ(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x800839E8), setter(7));
    EXPECT_EQ(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x80083A0C), setter(9));
    EXPECT_EQ(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x80083F08), setter(27));
    EXPECT_EQ(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x80084028), setter(28));

    // One more address in the range: the table does not give the 26; the 24 stay unmapped.
    put(28, 0x80083F10);
    map = decideAndMap();
    EXPECT_EQ(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x800839E8), nullptr);
    EXPECT_EQ(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x80083998), setter(5));
    ResetAllGameState();
    // Deciding once more after the reset replaces the outcome reached from this test's table,
    // which later tests would otherwise meet.
    decideAndMap();
}

// The two instances of rule 30 answer opposite ways for an undead target.
TEST(CombatModuleDataTest, TheRule30InstancesTellUndeadApart) {
    ResetAllGameState();
    OV::Test::CombatBuilder build;
    // Bit 30 is the rule's whole mask, the same for both instances, so only the target's class can
    // make their answers differ.
    g_StatusRules[30].applyMask = 1u << 30;
    ActorStats& t = build.AddActor(1);
    const Content::ModuleDataSection sections[] = {CombatModuleData()};
    const Content::ConsoleAddressMap map = Content::BuildConsoleAddressMap(sections, "");
    // The map stores plain addresses, so the caller must know that this one is a condition and
    // cast it back to that type before the call.
    auto* undead = reinterpret_cast<ConditionCallback*>(
        const_cast<void*>(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x8007FD28)));
    auto* living = reinterpret_cast<ConditionCallback*>(
        const_cast<void*>(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x8007FD74)));
    ASSERT_NE(undead, nullptr);
    ASSERT_NE(living, nullptr);
    const ActionRecord record{};
    CombatResult target{};
    target.actorSlot = 1;
    // The class is in the top byte of the word. The conditions find it through the target's actor
    // slot 1, whose stats t refers to, so a change here reaches the next call.
    t.classWord = uint32_t{kClassUndead} << 24;
    EXPECT_EQ(undead(record, target, 0), 1);
    EXPECT_EQ(living(record, target, 0), 0);
    t.classWord = uint32_t{kClassBeast} << 24;
    EXPECT_EQ(undead(record, target, 0), 0);
    EXPECT_EQ(living(record, target, 0), 1);
    ResetAllGameState();
}

}  // namespace
}  // namespace OV::Game
