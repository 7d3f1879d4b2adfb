/*
 * Checks the field's actor functions through the global tables they work on. Each test places
 * actors in numbered slots, calls the functions by id, and reads the outcome from return values,
 * model fields, the tables or the recorded log. Crates are put into g_GimmickTable by hand,
 * because a slot without an actor model can still hold one. The steps inside a test build on one
 * another: a later check often relies on a link, flag or log count that an earlier call left
 * behind, so they can't be reordered freely.
 */
#include "game/field/Actors.h"

#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"
#include "game/ai/RoomAi.h"
#include "game/base/GameHeap.h"
#include "game/field/ActorSpawn.h"
#include "game/field/Crates.h"
#include "game/session/GameServices.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/ActorFixture.h"
#include "support/HostTestSupport.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

using Test::PlaceTestActor;

class ActorsTest : public ::testing::Test {};

TEST_F(ActorsTest, DisplayChangesFollowTheLinkChainAndACycleEnds) {
    auto a3 = PlaceTestActor(3), a5 = PlaceTestActor(5), a7 = PlaceTestActor(7);
    Gimmick crate{};
    crate.present = 1;
    crate.display = 1;  // hidden
    g_GimmickTable[2] = &crate;
    ShowAllActors();  // the crate alone in slot 2 is shown too
    EXPECT_EQ(crate.display & 1, 0);
    // Slot 2 has no actor model, so the flags come from the crate alone. The senses are opposite:
    // display bit 0 set means hidden, while state flag bit 0 set means shown.
    EXPECT_EQ(GetActorStateFlags(2), 1u);
    CollapseActor(2, nullptr, 1);  // a crate settles instead
    EXPECT_EQ(crate.motionState, 247);
    EXPECT_EQ(crate.cue, 50);

    a3.model->linkedId = 5;
    a5.model->linkedId = 1;  // ids below 2 end the chain
    // The walk goes 3 -> 5 and stops at 1, so actor 7, which nothing links to yet, keeps its
    // display bit.
    HideActor(3);
    EXPECT_TRUE(a3.model->display & 1);
    EXPECT_TRUE(a5.model->display & 1);
    EXPECT_FALSE(a7.model->display & 1);
    EXPECT_EQ(GetActorStateFlags(3) & 1, 0u);

    // A chain reaching an id without a model ends on that id's gimmick.
    a5.model->linkedId = 2;
    // Hidden again first: ShowAllActors left the crate shown, and the check below would pass even
    // if the walk never reached it.
    crate.display = 1;
    ShowActor(3);
    EXPECT_FALSE(a5.model->display & 1);
    EXPECT_EQ(crate.display & 1, 0);

    // Script-set ids can close a cycle: the walk stops and says so.
    a5.model->linkedId = 7;
    // The links now run 3 -> 5 -> 7 -> 3. Seventeen steps make five full rounds plus two, so 3 and
    // 5 are visited six times and 7 five times.
    a7.model->linkedId = 3;
    OV::Test::LogRecorder log;
    HideActor(3);
    EXPECT_TRUE(a7.model->display & 1);
    EXPECT_EQ(log.Count("actors", "link chain from actor 3 runs past 17 models: stopped"), 1u);
    a7.model->flagsC |= 0x10;  // every animation start clears it
    CollapseActor(3, nullptr, 1);  // each model of the walk plays its collapse, 17 in all
    // The recorder keeps the line from HideActor as well, so the second walk brings the count to
    // 2.
    EXPECT_EQ(log.Count("actors", "link chain from actor 3 runs past 17 models: stopped"), 2u);
    EXPECT_EQ(a7.model->flagsC & 0x10, 0) << "its collapse animation was started";
    // The low four bits of state hold a number, and 1 is the collapsed state.
    EXPECT_EQ(a7.model->state & 0xF, 1);
}

// Covers the ways an actor drops out of play: pausing takes it out of the count of its kind, and
// disabling takes it out of the linked chain.
TEST_F(ActorsTest, PausedActorsLeaveTheirKindCountAndTheChain) {
    PlaceTestActor(0);
    auto enemy = PlaceTestActor(4, {.kind = kActorKindHostile});
    auto other = PlaceTestActor(6, {.kind = kActorKindHostile});
    PlaceTestActor(8, {.kind = kActorKindPeaceful});
    EXPECT_EQ(CountActorsOfKind(4), 2);

    // For pausing, 0 pauses and 1 resumes. A pause sets bit 15 of the kind, so 4 becomes 0x8004
    // and no longer matches a count of kind 4; resuming takes the bit away again.
    SetActorPaused(4, 0);
    EXPECT_EQ(enemy.actor->kind, 0x8004);
    EXPECT_EQ(enemy.actor->state, kActorStatePaused);
    EXPECT_EQ(CountActorsOfKind(4), 1);
    SetAllEnemiesPaused(1);
    EXPECT_EQ(CountActorsOfKind(4), 2);
    EXPECT_EQ(enemy.actor->state, 0);

    // The chain: the player heads it, the newest actor right behind; peaceful,
    // object and already-linked actors are refused.
    EXPECT_TRUE(LinkActorIntoChain(enemy.actor));
    EXPECT_TRUE(LinkActorIntoChain(other.actor));
    EXPECT_FALSE(LinkActorIntoChain(enemy.actor));
    EXPECT_FALSE(LinkActorIntoChain(GetActor(8)));
    // Linking 4 and then 6 gives 0 -> 6 -> 4, since a new actor goes in directly behind the
    // player.
    EXPECT_EQ(GetActor(0)->next, other.actor);
    EXPECT_EQ(other.actor->next, enemy.actor);

    // A partner link toward the disabled actor shows its AI being cleaned up.
    AiActorState follower{};
    follower.actorId = 9;
    follower.partnerId = 6;
    g_AiStateTable[9] = &follower;
    // Here 1 disables and 0 enables. Disabling unlinks actor 6, so the player points straight to
    // actor 4.
    SetActorEnabled(6, 1);
    EXPECT_EQ(GetActor(0)->next, enemy.actor);
    EXPECT_EQ(follower.partnerId, kAiNoActor);
    EXPECT_TRUE(other.model->flagsD & 1);  // animation locked
    // Restored so that a second clean-up would be noticed: if the repeated call ran it again, the
    // partner would become kAiNoActor once more.
    follower.partnerId = 6;
    SetActorEnabled(6, 1);                 // not in the chain: nothing more
    EXPECT_EQ(follower.partnerId, 6);
    // Both disabling calls together account for one planning pass; enabling the actor adds the
    // second.
    EXPECT_EQ(g_AiPlanningPasses, 1u);
    SetActorEnabled(6, 0);
    // Enabling links the actor in again as the newest, directly behind the player.
    EXPECT_EQ(GetActor(0)->next, other.actor);
    EXPECT_FALSE(other.model->flagsD & 1) << "animation unlocked";
    EXPECT_EQ(g_AiPlanningPasses, 2u);
    // The table points at a local variable that ends with this test, so the entry must be cleared
    // before returning.
    g_AiStateTable[9] = nullptr;
}

// Each case changes one model field. XOR with the base flags leaves exactly the bits that differ,
// so a case fails on a missing bit as well as on an unrelated bit that was set or cleared.
TEST_F(ActorsTest, StateFlagsReportTheModel) {
    auto a = PlaceTestActor(3, {.equipment = true});
    const uint32_t base = GetActorStateFlags(3);
    EXPECT_EQ(base, 0x8007u);  // shown, drawable, active
    struct Case {
        const char* name;
        void (*set)(ActorModel&);
        // The difference from the base flags, not the whole value; 0 means the change must not
        // show at all.
        uint32_t bits;
    };
    // Several fields are compared as numbers rather than bit by bit: posture 3 contains the bit of
    // posture 2, yet raises bit 28 alone and not bit 25. The platform value goes into bits 16 and
    // up, so 3 becomes 3 << 16.
    const Case cases[] = {
        {"forced motion", [](ActorModel& m) { m.flagsA = 1; }, (1u << 3) | (1u << 4)},
        {"scaling", [](ActorModel& m) { m.scaleFrames = 2; }, 1u << 5},
        {"held at the end", [](ActorModel& m) { m.targetPose.flags = 1; }, (1u << 7) | (1u << 27)},
        {"animation locked", [](ActorModel& m) { m.flagsD = 1; }, 1u << 13},
        {"down", [](ActorModel& m) { m.motion = 3; }, 1u << 14},
        {"riding platform 1", [](ActorModel& m) { m.platform = 3; }, 3u << 16},
        {"sliding", [](ActorModel& m) { m.motion = 0x10; }, 1u << 20},
        {"following a path", [](ActorModel& m) { m.motion = 0x08; }, (1u << 20) | (1u << 29)},
        {"collapsed", [](ActorModel& m) { m.state = 1; }, 1u << 24},
        {"state number 6", [](ActorModel& m) { m.state = 6; }, 0},
        {"posture 2", [](ActorModel& m) { m.posture = 2; }, 1u << 25},
        {"posture 3", [](ActorModel& m) { m.posture = 3; }, 1u << 28},
        {"scripted move", [](ActorModel& m) { m.state = 0x40; }, 1u << 30},
        {"animation 71", [](ActorModel& m) { m.animationId = 71; }, 1u << 19},
    };
    for (const Case& c : cases) {
        // The whole model is saved and put back, so the changes of successive cases don't add up.
        ActorModel saved = *a.model;
        c.set(*a.model);
        EXPECT_EQ(GetActorStateFlags(3) ^ base, c.bits) << c.name;
        // The global holds the result of the latest query, so this check relies on the call just
        // above it.
        EXPECT_EQ(g_LastActorStateFlags ^ base, c.bits) << c.name;
        *a.model = saved;
    }
    // Bit 11 depends on the weapon's own flags, not on the actor's model.
    a.weapon->flags |= 0x10;
    EXPECT_EQ(GetActorStateFlags(3) ^ base, 1u << 11);
    // 6214 is 0x1846: bits 1, 2, 11 and 12 are set and bit 0 is clear. Under the mask 0x1807 that
    // reads back as 0x1806.
    SetActorDisplayFlags(3, 6214);  // hidden, active, weapon and shield shown
    EXPECT_EQ(GetActorStateFlags(3) & 0x1807u, 0x1806u);
    // A slot with nothing in it reports 0, not an error value.
    EXPECT_EQ(GetActorStateFlags(9), 0u);
}

TEST_F(ActorsTest, AModelResetAndARoomExit) {
    auto a = PlaceTestActor(3);
    ActorModel& m = *a.model;
    // The fields start with values that differ from those the reset must leave, so an untouched
    // field is noticed. The radius and baseOffset are inputs instead: they decide the look speed
    // and the root base.
    m.scale = {100, 200, 300};
    m.facing = 1000;
    m.moveFrames = 4;
    m.motion = 0xFF;
    m.posture = 0xF3;
    m.state = 0x7F;
    m.display = 0;
    m.radius = 200;
    m.linkedId = 1;
    m.flagsB = 0x81;
    m.baseOffset = {11, 22};
    m.commandSpeed = 9;
    m.flagsC = 0x10;  // every animation start clears it
    ResetActorModelState(3);
    EXPECT_EQ(m.scale, (std::array<int16_t, 3>{4096, 4096, 4096}));
    EXPECT_EQ(m.facing, 0);
    EXPECT_EQ(m.moveFrames, 0);
    EXPECT_EQ(m.motion, 0xE0);    // motion state and path mode cleared
    // 0xF3 becomes 0x80, so bits 0, 1, 4, 5 and 6 are dropped.
    EXPECT_EQ(m.posture, 0x80);
    EXPECT_EQ(m.state, 0xB0);     // bits 4, 5 and 7 kept, bit 7 set
    EXPECT_EQ(m.display & 7, 7);  // hidden and active
    EXPECT_EQ(m.lookTargetId, -2);
    EXPECT_EQ(m.lookSpeed, 20);   // a large model
    EXPECT_EQ(m.linkedId, 0);
    EXPECT_EQ(m.flagsB, 0);
    EXPECT_EQ(m.flagsD & 1, 0);
    EXPECT_EQ(m.resetByte, 4);
    EXPECT_EQ(m.rootBase, (std::array<int16_t, 2>{11, 22}));
    EXPECT_EQ(m.commandSpeed, 0);
    EXPECT_EQ(m.flagsC & 0x10, 0) << "its standing animation was started";
    m.flagsD = 1;  // locked: the reset's animation does not start, but the lock is lifted
    ResetActorModelState(3);
    EXPECT_EQ(m.flagsD & 1, 0);

    // A room exit takes no id and resets a smaller set of fields. Motion again loses its low five
    // bits, 0xFF to 0xE0, but state goes fully to 0, and flagsA loses just bit 3, 0x0F to 0x07.
    m.platform = 0x23;
    m.motion = 0xFF;
    m.state = 0x40;
    m.flagsA = 0x0F;
    m.commandSpeed = 5;
    ClearRoomActorState();
    EXPECT_EQ(m.platform, 0);
    EXPECT_EQ(m.motion, 0xE0);
    EXPECT_EQ(m.state, 0);
    EXPECT_EQ(m.flagsA, 0x07);
    EXPECT_EQ(m.commandSpeed, 0);
}

TEST_F(ActorsTest, HpPercent) {
    struct Case {
        int16_t hp, maximum;
        int32_t percent;
    };
    // 1 of 999 would round down to 0 but is raised to 1, so an actor with HP left doesn't read as
    // empty. 500 of 999 is 50.05 and gives 50, negative HP gives 0, and a maximum of 0 gives 100
    // instead of a division by zero.
    for (const Case c : {Case{1, 999, 1}, Case{0, 999, 0}, Case{-5, 100, 0}, Case{500, 999, 50},
                         Case{999, 999, 100}, Case{7, 0, 100}}) {
        PlaceTestActor(2, {.hp = c.hp, .maximumHp = c.maximum});
        EXPECT_EQ(GetActorHpPercent(2), c.percent) << c.hp << "/" << c.maximum;
    }
    EXPECT_EQ(GetActorHpPercent(9), 0);
}

TEST_F(ActorsTest, NearestActorAheadTakesTheLowerIdOnATie) {
    // The player at the origin facing 0 looks toward -z.
    PlaceTestActor(0, {.x = 1000, .z = 1000});
    // dx and dz are offsets from the player at (1000, 1000), while y is used as it stands. The
    // casts are needed because the sums are int, which braces won't narrow to int16_t.
    const auto at = [](int32_t id, int16_t dx, int16_t y, int16_t dz) {
        PlaceTestActor(id, {.x = static_cast<int16_t>(1000 + dx), .y = y, .z = static_cast<int16_t>(1000 + dz)});
    };
    // Actors 5 and 2 lie at mirrored offsets and so at the same distance. The higher id is placed
    // first, so the tie can't be won by order of placement.
    at(5, 100, 0, -100);
    at(2, -100, 0, -100);
    at(9, 0, 0, 60);    // nearer, but behind
    at(11, 0, 200, -50);  // nearer, but above the band
    EXPECT_EQ(FindNearestActorAhead(0, 160, 128), 2);
    // The distance is the square root of 100 * 100 + 100 * 100, about 141.4, so a range of 142
    // takes both actors in and 141 leaves both out.
    EXPECT_EQ(FindNearestActorAhead(0, 142, 128), 2);
    EXPECT_EQ(FindNearestActorAhead(0, 141, 128), -1);   // both just out of range
    EXPECT_EQ(FindNearestActorAhead(0, 160, 200), 11);  // the band is inclusive
    GetActorModel(2)->display |= 1;                     // hidden
    EXPECT_EQ(FindNearestActorAhead(0, 160, 128), 5);
    EXPECT_EQ(FindNearestActorAhead(3, 160, 128), -1);  // no model
}

TEST_F(ActorsTest, ReleasingASlotFreesItsBlockAndItsTableEntries) {
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    // 16 is a valid model id but lies past the actor slots, so the release returns 0. An empty
    // slot within the range returns 1.
    EXPECT_EQ(ReleaseActorSlot(16, 0), 0);
    EXPECT_EQ(ReleaseActorSlot(3, 0), 1);  // empty: nothing happens
    // Room AI, so that the release tears the actor's AI state down.
    static RoomAiState room{};
    // The room is static and keeps its contents if the test runs again in the same process, so it
    // is cleared here.
    room = {};
    g_RoomAiState = &room;
    g_NavTileGrid = &room.navigation;

    PlaceTestActor(0);
    // Allocating and freeing a block of an actor's size shows where the next one will land. The
    // enemy must take that address, and after its release a block of the same size must get it
    // again.
    void* probe = GameHeapAllocBottom(kFullActorBlockBytes);
    GameHeapFreeBottom(probe);
    auto enemy = PlaceTestActor(4, {.kind = kActorKindHostile, .equipment = true});
    EXPECT_EQ(static_cast<void*>(enemy.actor), probe);
    LinkActorIntoChain(enemy.actor);
    auto* enemyAi = static_cast<AiActorState*>(GameHeapAllocBottom(sizeof(AiActorState)));
    *enemyAi = {};
    enemyAi->actorId = 4;
    enemyAi->actor = enemy.actor;
    g_AiStateTable[4] = enemyAi;
    auto object = PlaceTestActor(6, {.kind = kActorKindObject});

    EXPECT_TRUE(IsActorSlotOccupied(4));
    EXPECT_EQ(ReleaseActorSlot(4, 0), 1);
    EXPECT_EQ(GetActor(4), nullptr);
    // An id outside the slots gets false from both questions: 16 is not empty, and -1 is not
    // occupied.
    EXPECT_TRUE(IsActorSlotEmpty(4));
    EXPECT_FALSE(IsActorSlotEmpty(16));
    EXPECT_FALSE(IsActorSlotOccupied(-1));
    EXPECT_EQ(GetActorModel(4), nullptr);
    // Equipment takes two entries for each actor, at 2 * id and 2 * id + 1, so actor 4 owns 8 and
    // 9.
    EXPECT_EQ(g_EquipmentModelTable[8], nullptr);
    EXPECT_EQ(g_EquipmentModelTable[9], nullptr);
    EXPECT_EQ(GetActor(0)->next, nullptr);
    EXPECT_EQ(g_AiStateTable[4], nullptr) << "its AI state was torn down";
    Gimmick crate{};
    crate.present = 1;
    g_GimmickTable[6] = &crate;
    // The freed block is the first the heap hands out again.
    void* again = GameHeapAllocBottom(kFullActorBlockBytes);
    EXPECT_EQ(again, probe);

    EXPECT_EQ(g_GimmickTable[6], &crate) << "an actor slot leaves the crates alone";
    EXPECT_EQ(ReleaseActorSlot(6, 0), 1);
    EXPECT_EQ(g_GimmickTable[6], nullptr) << "an object actor releases its crate";
    (void)object;
}

TEST_F(ActorsTest, ScriptSetLinksAndParentsStayInsideTheModelTable) {
    auto a = PlaceTestActor(3), parent = PlaceTestActor(5);
    OV::Test::LogRecorder log;
    const int32_t words[2] = {7, 8};
    // 17 is one past the last model id, so the link stays as it was.
    SetActorModelLink(3, 17, words);
    EXPECT_EQ(a.model->linkedId, 0);
    SetActorModelLink(3, 5, words);
    EXPECT_EQ(a.model->linkedId, 5);
    EXPECT_EQ(a.model->linkWords[1], 8);
    AttachActorToParent(3, 40, 2);
    EXPECT_EQ(a.model->parentId, 255);
    EXPECT_EQ(log.Count("actors", "parent 40 of actor 3 refused: ids run 0..16"), 1u);
    AttachActorToParent(3, 5, 2);
    EXPECT_EQ(a.model->parentId, 5);
    EXPECT_EQ(parent.model->flagsA & 0x30, 0x10);
    // -1 is also the answer when the parent is ready, so it must not be read as a failure; the
    // outcome shows in bit 5 of the state.
    EXPECT_EQ(CheckActorParentLoaded(3), -1);
    EXPECT_EQ(a.model->state & 0x20, 0);  // the parent has joints: no longer waiting
    // Bit 9 marks an actor that has something attached, and bit 10 the one that is attached.
    EXPECT_EQ(GetActorStateFlags(5) & (1u << 9), 1u << 9);
    EXPECT_EQ(GetActorStateFlags(3) & (1u << 10), 1u << 10);
    // Highlights are numbered from the top of a byte: 0 is 0x80, and 8 is past the end and
    // refused.
    EXPECT_EQ(SetActorHighlightBit(3, 8), -2);
    // The first highlight uploads the actor's palette to its direct row 246 + id.
    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    a.model->workingPalette[0] = 0x1234;
    a.model->workingPalette[159] = 0x4321;
    EXPECT_EQ(SetActorHighlightBit(3, 0), 0);
    EXPECT_EQ(a.model->highlightBits, 0x80);
    // Row 246 + 3 is 249. The 160 colours lie side by side, from x 768 to 927.
    EXPECT_EQ(gpu.VramAt(768, 249), 0x1234);
    EXPECT_EQ(gpu.VramAt(768 + 159, 249), 0x4321);
    // Changed after the first upload, so a second upload would show up as 0x0777 in video memory.
    a.model->workingPalette[0] = 0x0777;
    EXPECT_EQ(SetActorHighlightBit(3, 1), 0);
    EXPECT_EQ(gpu.VramAt(768, 249), 0x1234) << "a further highlight uploads nothing";
    // -1 clears all highlights at once; bits 0 and 1 were both set.
    EXPECT_EQ(ClearActorHighlightBit(3, -1), 0);
    EXPECT_EQ(a.model->highlightBits, 0);
}

TEST_F(ActorsTest, AnInGameStartForgetsTheRecordsOfTheOldHeap) {
    PlaceTestActor(0, {.equipment = true});
    Gimmick crate{};
    g_GimmickTable[1] = &crate;
    // A record whose buffer lies inside the arena. Once the heap is set up anew that address
    // belongs to no block of it, so the resets must forget the record rather than free it.
    g_EnemyModelFile = {GetGameHeapArena() + 4096, 100, 3};
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    ResetModelAndActorTables();
    ResetActorTables();
    EXPECT_EQ(GetActorModel(0), nullptr);
    EXPECT_EQ(g_EquipmentModelTable[0], nullptr);
    EXPECT_EQ(GetGimmick(1), nullptr);
    EXPECT_EQ(g_PlayerActor, nullptr);
    EXPECT_EQ(GetActor(0), nullptr);
    FreeZoneActorModelBuffer();  // nothing of the old heap is handed back to the new one
    EXPECT_EQ(g_EnemyModelFile.index, -1);
}

TEST_F(ActorsTest, MovementCommands) {
    OV::Test::LogRecorder log;
    SetActorMovementCommand(3, 0x10002, 5);  // no actor 3: logged, dropped
    // An id beyond the table is handled like an empty slot: one log line, and the command is
    // dropped.
    SetActorMovementCommandPacked(17, 0x10002, 5, 0);
    EXPECT_EQ(log.Count("actors", "Movement command references missing actor 3"), 1u);
    EXPECT_EQ(log.Count("actors", "Movement command references missing actor 17"), 1u);
    auto a = PlaceTestActor(3);
    SetActorMovementCommand(3, 0x00120034, 5);
    EXPECT_EQ(a.model->commandTarget, 0x34);
    // The low half of the command, 0x34, is the target. The facing joins both halves: 0x12 | 0x34
    // is 0x36.
    EXPECT_EQ(a.model->commandFacing, 0x36);
    EXPECT_EQ(a.model->commandSpeed, 5);
    SetActorMovementCommandPacked(3, 0x00120034, 7, 0x0800);
    EXPECT_EQ(a.model->commandKind, 1);
    // In the packed form the high half is joined with the last argument instead: 0x0800 | 0x12 is
    // 0x0812.
    EXPECT_EQ(a.model->commandFacing, 0x0812);
}

}  // namespace
}  // namespace OV::Game
