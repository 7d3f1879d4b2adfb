#include "game/field/FieldFormulas.h"

#include "game/base/Random.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"
#include "support/HostTestSupport.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class FieldFormulasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        InitRandomShuffle();
    }
};

TEST_F(FieldFormulasTest, RiskSetsTheHitChance) {
    struct Case {
        uint32_t risk;
        int32_t chances;
    };
    for (const Case c : {Case{0, 78}, Case{54, 99}, Case{55, 100}, Case{105, 119}, Case{106, 120}, Case{200, 120}})
        EXPECT_EQ(RiskHitChances(c.risk), c.chances) << c.risk;

    auto player = OV::Test::PlaceTestActor(0);
    int hits = 0;
    for (int i = 0; i < 20000; ++i) hits += RiskHitCheck();
    EXPECT_GT(hits, 20000 * 76 / 100);
    EXPECT_LT(hits, 20000 * 80 / 100);
    player.stats->risk = 55;
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(RiskHitCheck(), 1);
}

// Power 4, class 1, element 3 (table index 2).
constexpr uint32_t kWord = (4u << 22) | (1u << 27) | (3u << 29);

class ActionAmountTest : public FieldFormulasTest {
protected:
    void SetUp() override {
        FieldFormulasTest::SetUp();
        actor_ = OV::Test::PlaceTestActor(2, {.hp = 250, .maximumHp = 300});
        ActorStats& s = *actor_.stats;
        s.strength.current = 40;
        s.weapon.strength.current = 10;
        s.agility.current = 60;
        s.weapon.classTotals[0][1] = 5;
        s.weapon.affinityTotals[0][2] = 7;
        s.weapon.classTotals[2][1] = 3;
        s.weapon.affinityTotals[2][2] = 2;
        ActorBodyPart& p = s.bodyParts[1];
        p.classValues[1] = 20;
        p.elementValues[2] = 10;
        p.maximumHp = 100;
        p.hp = 60;
        p.defence = 8;
        s.owner = 2;
        s.flags = 1;  // the guard term on
        s.shield.classTotals[0][1] = 4;
        s.shield.affinityTotals[0][2] = 6;
        s.shield.dp = 30;
        s.shield.maximumDp = 40;
        s.shield.pp = 10;
        s.shield.maximumPp = 20;
        s.shield.damageTypeValues[0] = 2;
        words_[6] = kWord;
    }
    OV::Test::TestActor actor_{};
    uint32_t words_[kActionWordCount]{};
};

TEST_F(ActionAmountTest, OneAmountWorkedByHand) {
    // F = 100 + 20 + 10 - (40 × 100 / 100 / 4) = 120; G = 100 + 5 + 7 = 112;
    // guard H = 100 + 4 + 6 - (10 × 100 / 40 / 4) + ((10 × 100 / 20) >> 2) = 116, × 2 = 232;
    // base = (40 + 10 - 20) × (112 + 3 + 2) = 3,510; divisor 60 / 2 + 100 = 130;
    // amount = 300 / 10 × 4 + 0 - (232 + 8 × 120 + 3,510) / 130 + 10 = 120 - 36 + 10 = 94.
    EXPECT_EQ(ActionAmount(words_, 0, {2, 1}, 1, 0), 94);
    EXPECT_EQ(ActionAmountCapped(words_, 0, {2, 1}, 1, 0), 94);
    actor_.stats->hp = 50;
    EXPECT_EQ(ActionAmountCapped(words_, 0, {2, 1}, 1, 0), 49);  // never the last point
    EXPECT_EQ(ActionAmount(words_, 0, {2, 1}, 1, 0), 94);
    // Without the guard: 120 - (960 + 3,510) / 130 + 10 = 96.
    actor_.stats->flags = 0;
    EXPECT_EQ(ActionAmount(words_, 0, {2, 1}, 1, 0), 96);
    // A part with no maximum HP has no wear term: F = 130, 120 - (1,040 + 3,510) / 130 + 10 = 95.
    actor_.stats->bodyParts[1].maximumHp = 0;
    EXPECT_EQ(ActionAmount(words_, 0, {2, 1}, 1, 0), 95);
}

TEST_F(ActionAmountTest, SpreadAndClamps) {
    // A heavy defence makes the amount negative: the spread alone remains (-5..5), then 0 or more.
    actor_.stats->bodyParts[1].defence = 30000;
    for (int i = 0; i < 200; ++i) {
        const int32_t a = ActionAmount(words_, 0, {2, 1}, 1, 1);
        ASSERT_GE(a, 0);
        ASSERT_LE(a, 5);
    }
    EXPECT_EQ(ActionAmount(words_, 0, {2, 1}, 1, 0), 0);
    // A speed of -400 would divide by -100 (and give 120 + 47 + 10): the divisor is kept
    // at 1, so the whole defence counts and the amount is 0.
    actor_.stats->bodyParts[1].defence = 8;
    actor_.stats->agility.current = -400;
    EXPECT_EQ(ActionAmount(words_, 0, {2, 1}, 1, 0), 0);
    actor_.stats->agility.current = -198;  // divisor 1 exactly: still 0
    EXPECT_EQ(ActionAmount(words_, 0, {2, 1}, 1, 0), 0);
}

TEST_F(ActionAmountTest, RefusedInputs) {
    OV::Test::LogRecorder log;
    EXPECT_EQ(ActionAmount(words_, 0, {2, 6}, 1, 0), 0);   // part 6
    EXPECT_EQ(ActionAmount(words_, 0, {16, 1}, 1, 0), 0);  // actor 16
    EXPECT_EQ(ActionAmount(words_, 0, {5, 1}, 1, 0), 0);   // no actor in slot 5
    EXPECT_EQ(ActionAmount(words_, 0, {2, 1}, 8, 0), 0);   // word 13 of 13
    EXPECT_EQ(ActionAmountCapped(nullptr, 0, {2, 1}, 1, 0), 0);
    EXPECT_EQ(log.Count("actors", "action amount refused: actor 2 part 6 word 6"), 1u);
    // A link byte naming no actor (128: unbound) leaves the guard out.
    actor_.stats->owner = 128;
    EXPECT_EQ(ActionAmount(words_, 0, {2, 1}, 1, 0), 96);
}

}  // namespace
}  // namespace OV::Game
