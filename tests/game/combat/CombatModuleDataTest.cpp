#include "game/combat/CombatModuleData.h"

#include "game/combat/FormulaCallbacks.h"
#include "game/boot/GameServices.h"
#include "game/combat/StatusEffects.h"
#include "support/CombatBuilder.h"

#include <gtest/gtest.h>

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
        ASSERT_NE(expected, nullptr) << c.name;
        EXPECT_EQ(Content::ResolveConsoleAddress(map, kBattleModulePath, c.address), expected) << c.name;
    }
    EXPECT_EQ(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x80088B6C),
              reinterpret_cast<const void*>(&StepStatusTimers));
    // Only a function's first address maps; the 24 setters between the two known ones do not.
    EXPECT_EQ(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x80084B74), nullptr);
    EXPECT_EQ(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x800839E8), nullptr);
}

// The two instances of rule 30 answer opposite ways for an undead target.
TEST(CombatModuleDataTest, TheRule30InstancesTellUndeadApart) {
    ResetAllGameState();
    OV::Test::CombatBuilder build;
    g_StatusRules[30].applyMask = 1u << 30;
    ActorStats& t = build.AddActor(1);
    const Content::ModuleDataSection sections[] = {CombatModuleData()};
    const Content::ConsoleAddressMap map = Content::BuildConsoleAddressMap(sections, "");
    auto* undead = reinterpret_cast<ConditionCallback*>(
        const_cast<void*>(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x8007FD28)));
    auto* living = reinterpret_cast<ConditionCallback*>(
        const_cast<void*>(Content::ResolveConsoleAddress(map, kBattleModulePath, 0x8007FD74)));
    ASSERT_NE(undead, nullptr);
    ASSERT_NE(living, nullptr);
    const ActionRecord record{};
    CombatResult target{};
    target.actorSlot = 1;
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
