/*
 * Checks what an action costs, how much recovery time it adds, whether an actor may use it and
 * which actions count as known. The cost comes back as one packed word that three small helpers
 * take apart. Cost and recovery calls take a commit argument: 0 asks, 1 changes the actor's stats.
 * Tests with a case table reset the global state for each case, then add an actor and build the
 * record. Learning, unpacking, group and weapon class queries meet in one bit of each record's
 * knownFlags.
 */
#include "game/base/ActionTable.h"

#include "game/base/BootImage.h"
#include "game/session/GameServices.h"
#include "support/CombatBuilder.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::Game {
namespace {

class ActionTableTest : public ::testing::Test {
protected:
    OV::Test::CombatBuilder build;
};

// Layout of the packed cost: the amount in bits 0 to 15, the kind in bits 16 to 23 and the
// affordable flag outside both. An amount of 24 with kind 2 is 0x20018 plus the flag.
uint32_t Amount(uint32_t cost) { return cost & 0xFFFF; }
uint32_t Kind(uint32_t cost) { return (cost >> 16) & 0xFF; }
bool Affordable(uint32_t cost) { return (cost & kCostAffordable) != 0; }

TEST_F(ActionTableTest, CostsAndWhatACommitDeducts) {
    struct Case {
        const char* name;
        int action;
        uint32_t kind, cost;
        int16_t hp, mp;
        uint16_t risk, pp;
        uint32_t chainSteps;
        bool affordable;
        uint32_t amount, reportedKind;
        int16_t hpAfter, mpAfter;
        uint16_t riskAfter, ppAfter;
    };
    // An HP cost must leave at least 1 HP: 11 HP pays 10, while 10 HP is refused and the amount
    // reads 11, the least that would do. MP may go down to 0. Risk rises instead of falling and
    // stops at 100. A refused cost leaves the stats as they were.
    const Case cases[] = {
        {"risk 95 + 10 stops at 100", 60, 2, 10, 50, 0, 95, 0, 0, true, 10, 2, 50, 0, 100, 0},
        {"risk 50 + 10", 60, 2, 10, 50, 0, 50, 0, 0, true, 10, 2, 50, 0, 60, 0},
        {"HP cost 10 at 10 HP", 60, 3, 10, 10, 0, 0, 0, 0, false, 11, 3, 10, 0, 0, 0},
        {"HP cost 10 at 11 HP", 60, 3, 10, 11, 0, 0, 0, 0, true, 10, 3, 1, 0, 0, 0},
        {"MP cost met exactly", 60, 1, 5, 50, 5, 0, 0, 0, true, 5, 1, 50, 0, 0, 0},
        {"MP short by one", 60, 1, 5, 50, 4, 0, 0, 0, false, 5, 1, 50, 4, 0, 0},
        {"weapon PP short", 60, 4, 4, 50, 0, 0, 3, 0, false, 4, 4, 50, 0, 0, 3},
        {"weapon PP paid", 60, 4, 4, 50, 0, 0, 9, 0, true, 4, 4, 50, 0, 0, 5},
        {"kind 0 with cost 0 is free", 60, 0, 0, 50, 0, 0, 0, 0, true, 0, 0, 50, 0, 0, 0},
        {"kind 0 with cost 5 is never affordable", 60, 0, 5, 50, 0, 0, 0, 0, false, 5, 0, 50, 0, 0, 0},
        {"kind 5 with cost 5", 60, 5, 5, 50, 0, 0, 0, 0, false, 5, 5, 50, 0, 0, 0},
        // Chained arts 22..39 cost more from ten steps on: 10 + 12 x 12 / 10.
        {"chained art at 12 steps", 30, 2, 10, 50, 0, 0, 0, 12, true, 24, 2, 50, 0, 24, 0},
        {"chained art at 9 steps", 30, 2, 10, 50, 0, 0, 0, 9, true, 10, 2, 50, 0, 10, 0},
        {"action 40 is not chained", 40, 2, 10, 50, 0, 0, 0, 12, true, 10, 2, 50, 0, 10, 0},
        {"action 22 at 10 steps", 22, 2, 10, 50, 0, 0, 0, 10, true, 20, 2, 50, 0, 20, 0},
    };
    for (const Case& c : cases) {
        ResetAllGameState();
        ActorStats& s = build.AddActor(1, c.hp);
        s.mp = c.mp;
        s.risk = c.risk;
        s.weapon.pp = c.pp;
        build.Action(c.action, c.kind, c.cost);
        g_ActionState->chainSteps = c.chainSteps;
        const uint32_t peek = CheckActionCost(c.action, s, 0);
        EXPECT_EQ(CheckActorActionCost(c.action, 1), peek) << c.name;
        EXPECT_EQ(s.risk, c.risk) << c.name << ": a check without commit deducts nothing";
        // Asked before and during the commit, the answer is the same because it is judged on the
        // stats before the deduction: 5 MP against a cost of 5 still reads as affordable although
        // 0 is left.
        const uint32_t cost = CheckActionCost(c.action, s, 1);
        EXPECT_EQ(cost, peek) << c.name;
        EXPECT_EQ(Affordable(cost), c.affordable) << c.name;
        EXPECT_EQ(Amount(cost), c.amount) << c.name;
        EXPECT_EQ(Kind(cost), c.reportedKind) << c.name;
        EXPECT_EQ(s.hp, c.hpAfter) << c.name;
        EXPECT_EQ(s.mp, c.mpAfter) << c.name;
        EXPECT_EQ(s.risk, c.riskAfter) << c.name;
        EXPECT_EQ(s.weapon.pp, c.ppAfter) << c.name;
    }
}

TEST_F(ActionTableTest, WeaponDependentCostTakesTheActorsOwnKindAndAmount) {
    ActorStats& s = build.AddActor(1);
    s.weapon.costType = kCostMp;
    s.weapon.cost = 7;
    s.mp = 10;
    // The 99 in the record is ignored; the weapon's 7 MP is taken from 10 and leaves 3.
    build.Action(70, kCostFromStats, 99);
    const uint32_t cost = CheckActionCost(70, s, 1);
    EXPECT_TRUE(Affordable(cost));
    EXPECT_EQ(Amount(cost), 7u);
    EXPECT_EQ(Kind(cost), 1u);
    EXPECT_EQ(s.mp, 3);
    // A kind from the stats outside 1..4 is always affordable and costs nothing.
    s.weapon.costType = 0;
    // The weapon's cost is still 7 here and only 3 MP are left. A record of kind 0 with a cost
    // above 0 is refused, but kind 0 from the stats is not.
    EXPECT_TRUE(Affordable(CheckActionCost(70, s, 1)));
    EXPECT_EQ(s.mp, 3);
}

TEST_F(ActionTableTest, Recovery) {
    struct Case {
        const char* name;
        int action;
        uint8_t recoveryTime, weaponValue, flags;
        uint16_t timerBefore;
        int32_t commit;
        int32_t answer;
        uint16_t timerAfter;
    };
    // The timer counts in units of 256 and the answer is the plain time: flags 8 and time 20 add
    // (2 + 20) x 256 = 5632 to 100, yet the answer is 20. A call without commit answers 1. In the
    // last row 62000 + 5120 = 67120 is held at 65535 instead of wrapping.
    const Case cases[] = {
        {"255 takes the weapon's value", 60, 255, 7, 0, 0, 1, 7, 7 * 256},
        {"flag byte adds F / 4", 60, 20, 0, 8, 100, 1, 20, 100 + (8 / 4 + 20) * 256},
        {"without commit nothing changes", 60, 20, 0, 0, 0, 0, 1, 0},
        {"action 22 adds none", 22, 20, 0, 0, 5, 1, 0, 5},
        {"action 53 adds none", 53, 20, 0, 0, 5, 1, 0, 5},
        {"action 54 adds", 54, 1, 0, 0, 0, 1, 1, 256},
        // (255 / 4 + 255) x 256 = 81,408 does not fit the 16-bit timer.
        {"saturates at 65535", 60, 255, 255, 255, 0, 1, 255, 65535},
        {"saturates on a running timer", 60, 20, 0, 0, 62000, 1, 20, 65535},
    };
    for (const Case& c : cases) {
        ResetAllGameState();
        ActorStats& s = build.AddActor(1);
        s.weapon.sourceParameter = c.weaponValue;
        s.flags = c.flags;
        s.recovery = c.timerBefore;
        build.Action(c.action).recoveryTime = c.recoveryTime;
        EXPECT_EQ(AddActionRecovery(c.action, s, c.commit), c.answer) << c.name;
        EXPECT_EQ(s.recovery, c.timerAfter) << c.name;
    }
}

TEST_F(ActionTableTest, UsabilityBits) {
    struct Case {
        const char* name;
        int slot, action;
        bool known, stance;
        uint16_t recovery;
        int16_t mp;
        uint32_t statuses;
        int32_t bits;
    };
    // The bits add up: 1 for a running recovery, 2 for a cost that cannot be paid, 4 for an action
    // that is not allowed. The last row has all three: recovery 9, 1 MP against a cost of 5, and
    // an ability without stance or known bit.
    const Case cases[] = {
        {"usable", 0, 100, true, false, 0, 50, 0, 0},
        {"recovering", 0, 100, true, false, 1, 50, 0, 1},
        {"cannot pay", 0, 100, true, false, 0, 1, 0, 2},
        {"player does not know it", 0, 100, false, false, 0, 50, 0, 4},
        {"an enemy needs no known bit", 1, 100, false, false, 0, 50, 0, 0},
        {"status 12 blocks actions up to 140", 1, 140, false, false, 0, 50, 1u << 12, 4},
        {"status 12 leaves abilities", 1, 141, false, true, 0, 50, 1u << 12, 0},
        {"abilities need the stance", 1, 150, false, false, 0, 50, 0, 4},
        {"status 13 blocks abilities", 1, 223, false, true, 0, 50, 1u << 13, 4},
        {"items have no further test", 1, 230, false, false, 0, 50, (1u << 12) | (1u << 13), 0},
        {"all three", 0, 150, false, false, 9, 1, 0, 7},
    };
    for (const Case& c : cases) {
        ResetAllGameState();
        ActorStats& s = build.AddActor(c.slot);
        s.recovery = c.recovery;
        s.mp = c.mp;
        s.statuses = c.statuses;
        build.ActorAt(c.slot).stance = c.stance ? 1 : 0;
        build.Action(c.action, kCostMp, 5);
        // The known bit lives in the record, so learning follows the building of that record.
        if (c.known) LearnAction(c.action);
        EXPECT_EQ(GetActionUsability(c.slot, c.action), c.bits) << c.name;
    }
}

TEST_F(ActionTableTest, KnownBitsOnlyForActions1To255) {
    build.Action(5).knownFlags = 0x41;
    LearnAction(5);
    EXPECT_EQ(IsActionKnown(5), 1);
    EXPECT_EQ(g_ActionTable.records[5].knownFlags, 0xC1) << "the other bits are kept";
    // A copy of the whole table shows a stray write to any record, not just to those near the
    // ends.
    const ActionTable before = g_ActionTable;
    for (int action : {0, 256, -1, 1000}) {
        LearnAction(action);
        EXPECT_EQ(IsActionKnown(action), 0) << action;
    }
    EXPECT_EQ(std::memcmp(&before, &g_ActionTable, sizeof before), 0);
    // The bit is set by hand to show that the number is tested as well as the bit.
    g_ActionTable.records[0].knownFlags = 0x80;
    EXPECT_EQ(IsActionKnown(0), 0) << "action 0 never reads as known";
}

TEST_F(ActionTableTest, LearnedBitsUnpackIntoTheRecords) {
    for (auto& r : g_ActionTable.records) r.knownFlags = 0xC1;
    UnpackLearnedActionFlags();
    for (const auto& r : g_ActionTable.records) ASSERT_EQ(r.knownFlags, 0x41) << "cleared, other bits kept";
    // Bits run from the highest down: action n is bit 7 - n % 8 of byte n / 8. So 0x80 in byte 0
    // is action 0, 0x01 in byte 1 is action 15 and 0x01 in byte 31 is action 255.
    g_LearnedActionBits[0] = 0x80;
    g_LearnedActionBits[1] = 0x01;
    g_LearnedActionBits[31] = 0x01;
    UnpackLearnedActionFlags();
    const ActionTable once = g_ActionTable;
    UnpackLearnedActionFlags();
    EXPECT_EQ(std::memcmp(&once, &g_ActionTable, sizeof once), 0) << "twice is once";
    for (int n = 0; n < 256; ++n) {
        const bool learned = n == 0 || n == 15 || n == 255;
        EXPECT_EQ(g_ActionTable.records[n].knownFlags, learned ? 0xC1 : 0x41) << n;
    }
}

TEST_F(ActionTableTest, GroupsAskTheirListsKnownBits) {
    // Static because the group table stores a pointer to the list, not a copy.
    static const uint8_t kList[] = {7, 9, 11};
    g_ActionGroupLists[2] = kList;
    g_ActionGroupCounts[2] = 3;
    EXPECT_EQ(IsAnyActionKnownInGroup(2), 0);
    LearnAction(11);
    EXPECT_EQ(IsAnyActionKnownInGroup(2), 1);
    g_ActionGroupCounts[2] = 2;
    EXPECT_EQ(IsAnyActionKnownInGroup(2), 0) << "only the counted entries";
    EXPECT_EQ(IsAnyActionKnownInGroup(0), 0) << "a group without a list";
    EXPECT_EQ(IsAnyActionKnownInGroup(4), 0);

    // A list in the battle module's data stops where the data ends.
    BattleDataImage[kBattleDataSize - 1] = 11;
    // Starts two bytes before the end, so 2 of the 200 counted entries remain, and the last of
    // them is the learned action 11.
    g_ActionGroupLists[2] = BattleDataImage + kBattleDataSize - 2;
    g_ActionGroupCounts[2] = 200;
    EXPECT_EQ(ActionGroupActions(2).size(), 2u);
    EXPECT_EQ(IsAnyActionKnownInGroup(2), 1);
    // Forty entries from here end one byte short of the 11, so the count stops the search before
    // the data does.
    g_ActionGroupLists[2] = BattleDataImage + kBattleDataSize - 1 - 40;
    g_ActionGroupCounts[2] = 40;
    EXPECT_EQ(IsAnyActionKnownInGroup(2), 0) << "the count holds inside the data";
}

TEST_F(ActionTableTest, WeaponArtsOfThePlayersClass) {
    build.AddActor(0);
    Actor& player = build.ActorAt(0);
    player.weaponClass = 3;
    EXPECT_EQ(IsAnyWeaponActionKnown(), 0);
    // A class owns four arts from 180 + 4 x class: 192 to 195 for class 3. Action 196 is the first
    // one past them and must not count; 195 is the last and must.
    LearnAction(180 + 4 * 4);  // class 4's first art
    EXPECT_EQ(IsAnyWeaponActionKnown(), 0);
    LearnAction(180 + 4 * 3 + 3);
    EXPECT_EQ(IsAnyWeaponActionKnown(), 1);
    OV::Test::LogCapture log(Core::LogLevel::Error);
    // These classes are out of range: each is answered with 0 and one logged error, hence three
    // messages over the loop.
    for (uint8_t c : {0, 11, 255}) {
        player.weaponClass = c;
        EXPECT_EQ(IsAnyWeaponActionKnown(), 0) << int(c);
    }
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "combat.result").size(), 3u);
}

}  // namespace
}  // namespace OV::Game
