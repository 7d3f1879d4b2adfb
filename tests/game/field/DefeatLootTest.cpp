/*
 * Tests what a defeated enemy leaves behind and how its defeat is scored. For loot, a test gives
 * the enemy in slot 3 equipment and drop chances, lets BuildDefeatLoot roll them into a record,
 * and compares that record with the head of the loot queue. For scoring, the streaks and the score
 * live in g_ScoreRecord and carry over from one call to the next within a test, so the order of
 * the calls decides the expected numbers. SetUp resets all of this before each test.
 */
#include "game/field/DefeatLoot.h"

#include "game/base/GameHeap.h"
#include "game/base/Random.h"
#include "game/field/Mechanisms.h"
#include "game/screens/ScoreRecords.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class DefeatLootTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        InitRandomShuffle();
        enemy_ = OV::Test::PlaceTestActor(3, {.kind = kActorKindHostile, .maximumHp = 200});
    }

    void ArmourOn(int part, uint16_t definition, uint8_t chance) {
        enemy_.stats->bodyParts[part].armor.part.definition = definition;
        enemy_.stats->bodyParts[part].armorDropChance = chance;
    }
    const LootRecord* Head() const { return static_cast<const LootRecord*>(GetLootQueueHead()); }

    OV::Test::TestActor enemy_{};
};

TEST_F(DefeatLootTest, NothingToTakeQueuesNothing) {
    ActorStats& s = *enemy_.stats;
    s.weapon.blade.definition = 12;
    s.shield.base.definition = 30;
    ArmourOn(0, 40, 0);
    // An item whose id is set but whose chance is 0 must not be enough to queue a record.
    s.items[2] = {77, 0};  // item C with chance 0
    // Allocating and freeing once shows which address the next top allocation will get. Getting
    // the same address after BuildDefeatLoot proves that it left no block behind.
    void* before = GameHeapAllocTop(24);
    GameHeapFreeTop(before);
    EXPECT_EQ(BuildDefeatLoot(enemy_.actor), nullptr);
    EXPECT_EQ(Head(), nullptr);
    EXPECT_EQ(GameHeapAllocTop(24), before);  // the record was given back
}

TEST_F(DefeatLootTest, ChanceOf255AlwaysWinsAndZeroNever) {
    int wins255 = 0, wins0 = 0, wins128 = 0;
    for (int i = 0; i < 2000; ++i) {
        wins255 += RollDropChance(255);
        wins0 += RollDropChance(0);
        wins128 += RollDropChance(128);
    }
    EXPECT_EQ(wins255, 2000);
    EXPECT_EQ(wins0, 0);
    // A chance of 128 should win about half of the 2000 rolls; the band of 200 either side of 1000
    // leaves wide room for random spread.
    EXPECT_GT(wins128, 800);
    EXPECT_LT(wins128, 1200);
}

TEST_F(DefeatLootTest, WonPiecesFillTheRecordAndOneRecordPerActor) {
    ActorStats& s = *enemy_.stats;
    s.weapon.blade.definition = 12;
    s.weapon.grip.definition = 13;
    s.weapon.gems[1].definition = 14;
    s.weapon.name[0] = 'K';
    // The chances are for weapon, shield and accessory in that order, so the shield set below is
    // the one piece that must stay out of the record.
    s.equipmentDropChances = {255, 0, 255};
    s.shield.base.definition = 30;
    s.accessory.part.definition = 50;
    ArmourOn(1, 41, 255);
    ArmourOn(3, 43, 255);
    ArmourOn(4, 44, 255);  // won, but both armour entries are taken
    // The second value is a count for the first two items but a drop chance for the third: {101,
    // 2} arrives as two pieces, while {103, 255} is won and arrives as one.
    s.items[0] = {101, 2};
    s.items[1] = {0, 5};  // no id: not copied
    s.items[2] = {103, 255};

    const LootRecord* r = BuildDefeatLoot(enemy_.actor);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Head(), r);
    EXPECT_EQ(r->source, 3u);  // the actor's id once queued
    EXPECT_EQ(r->blade.definition, 12);
    EXPECT_EQ(r->grip.definition, 13);
    EXPECT_EQ(r->weaponGems[1].definition, 14);
    // Gem 0 has no definition, so its state stays 0 even though the weapon as a whole was won.
    EXPECT_EQ(r->pieceStates[kLootWeaponGems], 0);
    EXPECT_EQ(r->pieceStates[kLootWeaponGems + 1], kLootFilled);
    EXPECT_EQ(r->weapon.nameGlyphs[0], 'K');
    EXPECT_EQ(r->pieceStates[kLootShield], 0);
    EXPECT_EQ(r->accessory.definition, 50);
    EXPECT_EQ(r->armor[0].definition, 41);
    EXPECT_EQ(r->armor[1].definition, 43);
    EXPECT_EQ(r->items[0].id, 101);
    EXPECT_EQ(r->items[0].state, kLootFilled);
    EXPECT_EQ(r->items[0].count, 2);
    EXPECT_EQ(r->items[1].state, 0);
    EXPECT_EQ(r->items[2].id, 103);
    EXPECT_EQ(r->items[2].count, 1);

    EXPECT_EQ(BuildDefeatLoot(enemy_.actor), nullptr);  // already queued for this actor
    EXPECT_EQ(Head(), r);
    EXPECT_EQ(r->next, nullptr);
}

TEST_F(DefeatLootTest, TalliesCountClassesStreaksAndTheScore) {
    // The class is held in the top byte of classWord, so this enemy counts in classKills[2].
    enemy_.stats->classWord = 2u << 24;
    enemy_.actor->recordId = 77;
    g_ScoreRecord.classKills[2] = 4;
    auto player = OV::Test::PlaceTestActor(0);
    player.stats->weapon.blade.category = 4;
    // The stored category matches the player's blade, so the streak goes on from 2 to 3 instead of
    // starting again.
    g_ScoreRecord.weaponStreakCategory = 4;
    g_ScoreRecord.weaponStreakCount = 2;
    g_DefeatBonusCount = 1;
    RecordDefeatTally(enemy_.actor);
    EXPECT_EQ(g_ScoreRecord.classKills[2], 5);
    EXPECT_EQ(g_ScoreRecord.killStreakClass, 2);
    EXPECT_EQ(g_ScoreRecord.killStreakCount, 0);
    EXPECT_EQ(g_ScoreRecord.weaponStreakCount, 3) << "the same weapon kind: the streak grows";
    // 200 + 200 × 0 / 2 + 200 × 3 / 2 + 200 × 1 / 2
    EXPECT_EQ(g_ScoreRecord.streakScore, 200u + 0 + 300 + 100);
    player.stats->weapon.blade.category = 5;
    RecordDefeatTally(enemy_.actor);
    EXPECT_EQ(g_ScoreRecord.killStreakCount, 1);
    EXPECT_EQ(g_ScoreRecord.weaponStreakCount, 0) << "another weapon kind starts the streak again";
    // The kill streak is now 1 and the weapon streak 0, so 200 + 100 + 0 + 100 takes the score
    // from 600 to 1000.
    EXPECT_EQ(g_ScoreRecord.streakScore, 600u + 200 + 100 + 0 + 100);
    EXPECT_TRUE(IsRecordDefeated(77));
    EXPECT_FALSE(IsRecordDefeated(78));

    // A class counter of -1 is not counted; the score stops at its limit.
    enemy_.stats->classWord = 7u << 24;
    // Only 10 short of the limit, the 200 for the defeat alone would overshoot, so the sum has to
    // stop at the limit exactly.
    g_ScoreRecord.streakScore = kDefeatScoreLimit - 10;
    std::memset(&g_ScoreRecord.reserved10, 0xFF, 4);
    RecordDefeatTally(enemy_.actor);
    EXPECT_EQ(g_ScoreRecord.reserved10, 0xFFFFFFFFu);
    EXPECT_EQ(g_ScoreRecord.streakScore, kDefeatScoreLimit);
    // The class is the same as in the defeat before, so the streak would reach 101 if it did not
    // stop at 100.
    g_ScoreRecord.killStreakCount = 100;
    RecordDefeatTally(enemy_.actor);
    EXPECT_EQ(g_ScoreRecord.killStreakCount, 100);

    // Only hostile actors count; every defeat marks its record.
    enemy_.actor->kind = kActorKindPeaceful;
    enemy_.actor->recordId = 90;
    // At the limit a wrongly added score would not show, so the score goes back to 0 first.
    g_ScoreRecord.streakScore = 0;
    RecordDefeatTally(enemy_.actor);
    EXPECT_EQ(g_ScoreRecord.streakScore, 0u);
    EXPECT_TRUE(IsRecordDefeated(90));
}

TEST_F(DefeatLootTest, TheWeaponStreakGrowsWhileThePlayerKeepsItsWeaponKind) {
    auto player = OV::Test::PlaceTestActor(0);
    player.stats->weapon.blade.category = 4;
    // The first defeat with a weapon kind returns 0, so it earns no streak bonus; each repeat adds
    // one, up to 100.
    EXPECT_EQ(CountDefeatStreak(), 0);  // a new kind
    EXPECT_EQ(CountDefeatStreak(), 1);
    EXPECT_EQ(CountDefeatStreak(), 2);
    g_ScoreRecord.weaponStreakCount = 100;
    EXPECT_EQ(CountDefeatStreak(), 100);
    player.stats->weapon.blade.category = 5;
    EXPECT_EQ(CountDefeatStreak(), 0);
    EXPECT_EQ(g_ScoreRecord.weaponStreakCategory, 5);
}

}  // namespace
}  // namespace OV::Game
