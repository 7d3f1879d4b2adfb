/*
 * Checks which effect requests combat sends out: the hit effect chosen from action and impact, an
 * action's own effect, and the effect on a tile. A recording sink receives the finished requests,
 * which the tests read from g_Sent; with the sink set to null the request goes to the effect
 * manager instead. The ring slot filled by Hit is the input for the action effects and stays in
 * force until it is filled again. One test stands apart and covers the clearing of the player's
 * status groups.
 */
#include "game/combat/EffectLaunches.h"

#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/BattlePopups.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectPackage.h"
#include "game/session/GameServices.h"
#include "support/CombatBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace OV::Game {
namespace {

std::vector<EffectRequest> g_Sent;
// Grows in step with g_Sent but is not emptied when a test clears g_Sent midway, so the two
// indices agree only up to the first such clear.
std::vector<int32_t> g_SentPrimary;
void Record(const EffectRequest& r, int32_t primary) {
    g_Sent.push_back(r);
    g_SentPrimary.push_back(primary);
}
// Copies the two bytes out because the record's data is addressed by byte; index 0 is x, 1 is y
// and 2 is z.
int16_t PointWord(const EffectPositionRecord& r, int i) {
    int16_t v = 0;
    std::memcpy(&v, r.data + 2 * i, 2);
    return v;
}

class EffectLaunchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        g_Sent.clear();
        g_SentPrimary.clear();
        SetEffectLaunchSink(Record);
        build.AddActor(0);
        build.AddActor(1);
    }
    ActionSlot& Hit(int action, uint8_t impact) {
        ActionSlot& s = CurrentRingSlot(*g_ActionState);
        ClearActionSlot(s);
        s.action = static_cast<uint16_t>(action);
        s.targetCount = 1;
        s.targets[0].actorSlot = 1;
        s.targets[0].impactKind = impact;
        return s;
    }
    OV::Test::CombatBuilder build;
};

TEST_F(EffectLaunchesTest, HitEffectsByActionAndImpact) {
    struct Case {
        int action;
        uint8_t impact;
        int effect;  // -1 none
    };
    // For action 20, impact 2 gives effect 1, yet action 25 shows effect 25 for the same impact.
    // Impact 7 sends nothing and the call still returns 1, so the return value does not tell
    // whether an effect was launched.
    const Case cases[] = {{20, 2, 1}, {25, 2, 25}, {20, 3, 38}, {20, 1, 39}, {45, 1, 45}, {20, 7, -1}};
    for (const Case& c : cases) {
        g_Sent.clear();
        Hit(c.action, c.impact);
        EXPECT_EQ(SpawnActionHitEffects(0), 1);
        if (c.effect < 0) {
            EXPECT_TRUE(g_Sent.empty()) << c.action << "/" << int(c.impact);
            continue;
        }
        ASSERT_EQ(g_Sent.size(), 1u) << c.action;
        EXPECT_EQ(g_Sent[0].effectId, c.effect) << c.action << "/" << int(c.impact);
        EXPECT_EQ(g_Sent[0].targets[0].kind, kEffectPositionActor);
        EXPECT_EQ(g_Sent[0].targets[0].data[1], c.impact);
    }
    // Bits 7-12 of the record's word at byte 11 equal to 3 (bit 31 of the area shape and
    // recovery time 1) show the action's own effect; the first effect word plays no part.
    ActionRecord& record = g_ActionTable.records[20];
    record.effectWords[0] = 3u << 7;
    g_Sent.clear();
    Hit(20, 2);
    SpawnActionHitEffects(0);
    ASSERT_EQ(g_Sent.size(), 1u);
    EXPECT_EQ(g_Sent[0].effectId, 1);
    record.effectWords[0] = 0;
    // Byte 11 is the top byte of the area shape, so bit 31 lands on bit 7 of the word and the
    // recovery time starts at bit 8. Recovery time 1 makes the field 1 + 2 = 3, which selects
    // effect 20; recovery time 3 makes it 1 + 2 + 4 = 7, which falls back to effect 1.
    record.areaShape = 0x80000000u;
    record.recoveryTime = 1;
    g_Sent.clear();
    SpawnActionHitEffects(0);
    ASSERT_EQ(g_Sent.size(), 1u);
    EXPECT_EQ(g_Sent[0].effectId, 20);
    record.recoveryTime = 3;  // bits 7-12 read 7
    g_Sent.clear();
    SpawnActionHitEffects(0);
    ASSERT_EQ(g_Sent.size(), 1u);
    EXPECT_EQ(g_Sent[0].effectId, 1);
}

TEST_F(EffectLaunchesTest, AnActionBeginsItsOwnEffectOnEveryResultEntry) {
    build.AddActor(2);
    g_ActionTable.records[30].effectId = 77;
    ActionSlot& s = Hit(30, 2);
    s.attacker.actorSlot = 2;
    s.targetCount = 2;
    s.targets[1].targetKind = 1;  // an area point
    SetResultPosition(s.targets[1], {300, -20, 700});
    StartCurrentActionEffect();
    ASSERT_EQ(g_Sent.size(), 1u);
    EXPECT_EQ(g_SentPrimary[0], 1) << "the action's effect is the primary request";
    const EffectRequest& r = g_Sent[0];
    EXPECT_EQ(r.effectId, 77) << "the record's effect id, not the action id";
    EXPECT_EQ(r.source.kind, kEffectPositionActor);
    EXPECT_EQ(r.source.data[0], 2);
    ASSERT_EQ(r.targetCount, 2);
    EXPECT_EQ(r.targets[0].kind, kEffectPositionActor);
    EXPECT_EQ(r.targets[0].data[0], 1);
    EXPECT_EQ(r.targets[0].data[1], 2) << "the impact kind";
    EXPECT_EQ(r.targets[1].kind, kEffectPositionPoint);
    EXPECT_EQ(PointWord(r.targets[1], 0), 300);
    EXPECT_EQ(PointWord(r.targets[1], 1), -20);
    EXPECT_EQ(PointWord(r.targets[1], 2), 700);
    // More entries than a request holds: the first 18 are sent.
    g_Sent.clear();
    s.targetCount = 20;
    StartCurrentActionEffect();
    EXPECT_EQ(g_Sent.at(0).targetCount, kEffectRequestTargetLimit);
    // Through the effect manager: the request is its primary one and starts loading.
    SetEffectLaunchSink(nullptr);
    s.targetCount = 1;
    StartCurrentActionEffect();
    EXPECT_EQ(g_EffectRequests[1].effectId, 77);
    EXPECT_EQ(g_EffectRequests[1].targetCount, 1);
    EXPECT_NE(GetEffectManagerState(), 0u);
}

TEST_F(EffectLaunchesTest, ABlockedSecondaryLaunchSkipsTheTileEffect) {
    ObjectPosition p{};
    // The tile number packs x in the low 16 bits and z in the high 16. A tile is 128 units wide
    // and the effect sits at its centre, so tile 3, 4 gives 448 and 576.
    p.tile = 3 | (4u << 16);
    p.y = -20;
    g_EffectBusyFlags = 2;
    SpawnTileEffect(p);
    EXPECT_TRUE(g_Sent.empty());
    g_EffectBusyFlags = 0;
    SpawnTileEffect(p);
    ASSERT_EQ(g_Sent.size(), 1u);
    EXPECT_EQ(g_Sent[0].effectId, 33);
    EXPECT_EQ(g_Sent[0].targets[0].kind, kEffectPositionPoint);
    EXPECT_EQ(PointWord(g_Sent[0].targets[0], 0), 3 * 128 + 64);
    EXPECT_EQ(PointWord(g_Sent[0].targets[0], 2), 4 * 128 + 64);
}

TEST_F(EffectLaunchesTest, PlayerStatusGroupsClearWithTheirPopups) {
    ActorStats& player = *GetActorStats(0);
    // The bits are counted from 0: the group 21 to 24 takes bit 22 and leaves 20 and 26, and the
    // popup carries the bit number. Bit 0 belongs to none of the three groups and survives all the
    // calls.
    player.statuses = (1u << 20) | (1u << 22) | (1u << 26) | 1u;
    ClearPlayerStatusBits21To24();
    EXPECT_EQ(player.statuses, (1u << 20) | (1u << 26) | 1u);
    ASSERT_EQ(g_BattlePopups.count, 1);
    EXPECT_EQ(g_BattlePopups.entries[0].value, 22);
    ClearPlayerStatusBits21To24();
    EXPECT_EQ(g_BattlePopups.count, 1) << "nothing set: no popup";
    ClearPlayerStatusBit20();
    ClearPlayerStatusBits25To28();
    EXPECT_EQ(player.statuses, 1u);
}

}  // namespace
}  // namespace OV::Game
