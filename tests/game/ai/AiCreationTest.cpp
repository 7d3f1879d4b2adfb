/*
 * Checks what an enemy or an object receives when AI is bound to it. BindActorAiState builds the
 * state record: it links actor, model and stats, derives body and movement values, decodes the
 * parameter word and, for some records, adds the orbit state. BindActorAi also marks the ID as
 * active, finds a slot for objects and answers whether the actor starts engaged. The tests place
 * an actor in slot 3, bind it and then read the global tables, which is where the results end up.
 */
#include "game/ai/AiCreation.h"

#include "game/ai/AiBehaviours.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiThinkRecords.h"
#include "game/base/GameHeap.h"
#include "game/field/ActorSpawn.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"
#include "support/AiFixture.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class AiCreationTest : public ::testing::Test {
protected:

    // A hostile enemy in slot 3 with a reach profile and a big model.
    static OV::Test::TestActor Enemy(uint32_t parameterWord, uint16_t recordId = 40) {
        OV::Test::TestActor t = OV::Test::PlaceTestActor(3, {.kind = kActorKindHostile, .x = 320, .y = -10, .z = 448});
        t.model->radius = 90;
        // Each profile is a flag byte and a speed. The first supplies the walk speed of 5. The
        // second has bit 3 set, so it supplies the reach, 7 * 128 = 896, and it is also the
        // fastest.
        t.stats->profiles[0] = {0x02, 5};
        t.stats->profiles[1] = {0x08, 7};
        t.actor->aiParameter = parameterWord;
        t.actor->recordId = recordId;
        return t;
    }
};

TEST_F(AiCreationTest, ABoundEnemyGetsItsLinksBodyReachAndSpawnOptions) {
    OV::Test::AiThinkRoom room;
    room.AddActor(0);
    // The behaviour index starts at bit 16 and is 4 here, the friendliness starts at bit 21 and is
    // 3, bit 26 is the retaliation, and the 2 at bit 28 is the flee mode. The low half, 0x8006,
    // arrives unchanged in creationOptions.
    const uint32_t word = 1u << 26 | 1u << 24 | 3u << 21 | 4u << 16 | 2u << 28 | 1u << 25 | 0x8006;
    OV::Test::TestActor t = Enemy(word);
    BindActorAiState(t.actor, -1);

    AiActorState* s = g_AiStateTable[3];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(g_RoomAiHeader.actorStates[3], s);
    EXPECT_EQ(s->actor, t.actor);
    EXPECT_EQ(s->model, t.model);
    EXPECT_EQ(s->stats, t.stats);
    EXPECT_EQ(s->modelPosition, &t.model->x);
    EXPECT_EQ(s->actorId, 3);
    EXPECT_EQ(s->x, 320);
    EXPECT_EQ(s->z, 448);
    EXPECT_EQ(s->bodyRadius, 62);      // capped for everyone but the player
    EXPECT_EQ(s->reach, 7u * 128);     // the profile with flag bit 3
    EXPECT_EQ(s->walkSpeed, 5);
    EXPECT_EQ(s->fastestSpeed, 7);
    EXPECT_EQ(s->hoverOffset, -128);
    EXPECT_EQ(s->partnerId, kAiNoActor);
    EXPECT_EQ(s->commandTargetId, kAiNoActor);
    // The unset value is -1 because 0 would be a real tile.
    EXPECT_EQ(s->targetMemory, -1);
    EXPECT_EQ(s->lastNudgedTile, -1);
    EXPECT_EQ(s->lastStateIndex, 8);

    EXPECT_EQ(s->retaliation, 1);
    EXPECT_EQ(s->alertPropagation, 1);
    EXPECT_EQ(s->forgetting, 0);
    EXPECT_EQ(s->movementCooldownEnable, 1);
    EXPECT_EQ(s->friendliness, 3);
    EXPECT_EQ(s->fleeMode, 2);
    EXPECT_EQ(s->hold, 1);
    EXPECT_EQ(s->sightThrough, 1);
    EXPECT_EQ(s->creationOptions, 0x8006);
    EXPECT_EQ(g_AiThinkExtras[3].groupKind, 3);
    EXPECT_EQ(s->behaviour, g_AiBehaviourTable[4]);
    // Record 40 is not a circling kind, so no orbit state is made; record 172 further down does
    // get one.
    EXPECT_EQ(g_AiOrbitState, nullptr);
}

TEST_F(AiCreationTest, TheOverrideWordReplacesBitsTwentyOneAndUpAndPicksTheBehaviour) {
    struct Case {
        uint32_t word, override;
        uint8_t friendliness, retaliation;
        AiBehaviourCallback behaviour;
    };
    // An override counts when its bit 0 is set, and its other bits land 20 places higher: bit 1
    // becomes bit 21 and gives friendliness 1, bit 6 becomes bit 26 and gives retaliation.
    // Everything from bit 21 up is replaced, so the second case loses the retaliation of its own
    // word but keeps behaviour 2.
    const Case cases[] = {
        {3u << 21 | 1u << 26 | 2u << 16, 0, 3, 1, g_AiBehaviourTable[2]},
        {3u << 21 | 1u << 26 | 2u << 16, 1 | 1u << 1, 1, 0, g_AiBehaviourTable[2]},  // low bits kept
        {3u << 21, 1 | 1u << 6, 0, 1, g_AiBehaviourTable[0]},
        {9u << 16, 0, 0, 0, nullptr},  // past the nine entries: no behaviour
    };
    for (const Case& c : cases) {
        Actor a{};
        a.aiParameter = c.word;
        a.aiOverride = c.override;
        AiActorState s{};
        // The ID must be set before decoding, since it selects the g_AiThinkExtras entry that
        // receives the group kind.
        s.actorId = 5;
        InitAiStateFromParams(&s, EffectiveAiParameterWord(a));
        EXPECT_EQ(s.friendliness, c.friendliness) << std::hex << c.word << " " << c.override;
        EXPECT_EQ(s.retaliation, c.retaliation) << std::hex << c.word << " " << c.override;
        EXPECT_EQ(s.behaviour, c.behaviour) << std::hex << c.word << " " << c.override;
        EXPECT_EQ(g_AiThinkExtras[5].groupKind, c.friendliness);
    }
}

TEST_F(AiCreationTest, TheCirclingKindsGetTheOrbitStateAndEnemiesTheirActionGrid) {
    OV::Test::AiThinkRoom room;
    room.AddActor(0);
    // The action has to be registered before the binding, because that is when the grid is built
    // from it. A slot with 0xffff holds no action and ends up with flags 0.
    OV::Test::AiThinkRoom::Action(9, 0);
    OV::Test::TestActor t = Enemy(0, 172);
    t.stats->actionGrid[0][0].actionId = 9;
    t.stats->actionGrid[0][1].actionId = 0xffff;
    BindActorAiState(t.actor, -1);
    ASSERT_NE(g_AiOrbitState, nullptr);
    EXPECT_EQ(g_AiOrbitState->countdown, 900);
    const AiActorState* s = g_AiStateTable[3];
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->actionGrid[0][0].flags, 0);  // built from the stats' grid
    EXPECT_EQ(s->actionGrid[0][1].flags, 0);
}

TEST_F(AiCreationTest, WithoutHeapTheActorIsLeftWithoutAi) {
    OV::Test::AiThinkRoom room;
    OV::Test::TestActor t = Enemy(0);
    // Blocks of each size from 1 MiB down to 16 bytes are taken until none is left, so the gaps
    // too small for one size are used up by the next and the binding finds no room.
    for (uint32_t chunk = 1u << 20; chunk >= 16; chunk /= 2)
        while (GameHeapAllocBottom(chunk) != nullptr) {}
    EXPECT_FALSE(BindActorAiState(t.actor, -1));
    EXPECT_EQ(g_AiStateTable[3], nullptr);
}

TEST_F(AiCreationTest, BindingMarksTrackedIdsAndGivesObjectsAnAiSlot) {
    OV::Test::AiThinkRoom room;
    OV::Test::TestActor t = Enemy(0);
    BindActorAi(t.actor, -1);
    EXPECT_NE(g_AiActiveMask & 1u << 3, 0u);
    EXPECT_NE(g_AiStateTable[3], nullptr);

    // An object actor (block kind 0) of model kind 4 takes the first free AI object slot.
    Actor object{};
    ObjectModel model{};
    model.modelKind = 4;
    object.id = 7;
    object.kind = kActorKindObject;
    object.blockKind = 0;
    object.model = &model;
    // Slot 0 is occupied beforehand, so the object has to land in slot 1.
    room.Room().specialActors[0] = t.actor;
    EXPECT_EQ(BindActorAi(&object, -1), 0);
    EXPECT_EQ(room.Room().specialActors[1], &object);
    EXPECT_NE(g_AiActiveMask & 1u << 7, 0u);
    EXPECT_EQ(g_AiStateTable[7], nullptr);  // objects get no AI state
    // The object lives on this test's stack, so the room must not keep a pointer to it after the
    // test ends.
    room.Room().specialActors = {};
}

TEST_F(AiCreationTest, TheResumeWordTellsWhetherTheActorStartsEngaged) {
    OV::Test::AiThinkRoom room;
    OV::Test::TestActor t = Enemy(0);
    // A word of -1 has every bit set, so bit 15 cancels bit 5. 0x21 shows that bit 0 makes no
    // difference.
    struct Case {
        int32_t resumeWord;
        int32_t engaged;
    };
    // Bit 5 set and bit 15 clear; -1 (no resume record) has both.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{0x20, 1}, Case{0x21, 1}, Case{0x8020, 0}, Case{0x8000, 0}})
        EXPECT_EQ(BindActorAi(t.actor, c.resumeWord), c.engaged) << c.resumeWord;
    // A kind without AI (neither bit 0 nor 2) never starts engaged.
    t.actor->kind = kActorKindPeaceful;
    // The same word, 0x20, gave 1 for the hostile kind, so the kind alone decides here.
    EXPECT_EQ(BindActorAi(t.actor, 0x20), 0);
}

}  // namespace
}  // namespace OV::Game
