/*
 * Checks how actors come into being: enemies from zone records, objects, model actors and the
 * rebuilt player. A spawn takes a slot, fills its stats and queues model loads, which a recorder
 * catches so that tests can examine them. Enemy files come through a fake disc reader that logs
 * each sector, which shows when a file is shared or read anew. Random variation, tile placement,
 * restoring, refusals and a full heap are covered too. The last test loads the common battle data
 * through a reader of its own and looks for the results in VRAM.
 */
#include "game/field/ActorSpawn.h"

#include "content/ContentSeams.h"
#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/Random.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ViewContext.h"
#include "game/combat/Inventory.h"
#include "game/field/Actors.h"
#include "game/field/RoomExits.h"
#include "game/menu/CommonBattleData.h"
#include "game/menu/MenuDrive.h"
#include "game/session/GameServices.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/ActorFixture.h"
#include "support/HostTestSupport.h"
#include "support/LogCapture.h"
#include "support/RoomFileBuilder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace OV::Game {
namespace {

// Enemy model files on the fake disc: file i at sector 500 + i, 68 bytes: the body
// at 48, weapon at 52, shield at 56, common animations at 60, weapon-class ones at 64.
std::vector<int32_t> g_Reads;
// Gives the same file for any sector, so tests tell files apart by the logged sector. The buffer
// is zeroed and the copy limited to the smaller size, because a request may be longer than the
// file.
int32_t FakeReader(int32_t sector, uint32_t bytes, void* destination) {
    g_Reads.push_back(sector);
    const std::string file = Test::BuildEnemyModelFile(4);
    std::memset(destination, 0, bytes);
    std::memcpy(destination, file.data(), std::min<size_t>(bytes, file.size()));
    return 1;
}

// Gives each test a fresh heap, two enemy files, a player in slot 0 and a recorder for model
// loads. The zone table points at entries_, so the entries have to live as long as the fixture.
class ActorSpawnTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        Content::g_ContentSeams.discSectorReader = &FakeReader;
        // The log is a global and would otherwise still hold the sectors of the test before.
        g_Reads.clear();
        for (uint32_t i = 0; i < 2; ++i) {
            // An entry starts with the file's sector and its length in bytes: 500 and 68 for file
            // 0.
            const uint32_t entry[2] = {500 + i, 68};
            std::memcpy(entries_[i].bytes.data(), entry, 8);
        }
        g_ZoneTables.actorEntries = entries_;
        g_ZoneTables.actorCount = 2;
        OV::Test::PlaceTestActor(0);
        InitRandomShuffle();
        OV::Test::RecordModelLoads();
    }

    static std::string Enemy(uint8_t model, uint32_t file) {
        return OV::Test::BuildEnemyRecord({.recordId = 40, .modelId = model, .hp = 300, .mp = 20, .stats = {30, 40, 50},
                                       .speeds = {10, 200}, .weaponModel = 7, .weaponClass = 3, .shieldModel = 9,
                                       .modelFile = file});
    }
    // Makes a typed copy, so that a test can change single fields before building stats. The
    // string must hold at least sizeof(EnemyRecord) bytes.
    static EnemyRecord Record(const std::string& bytes) {
        EnemyRecord e;
        std::memcpy(&e, bytes.data(), sizeof(e));
        return e;
    }
    // Options 1 gives a hostile actor, 2 a peaceful one. The placement lasts only for this call,
    // as does an enemy string passed as a temporary.
    Actor* Spawn(int32_t slot, const std::string& enemy, int32_t options = 1) {
        const auto placement = OV::Test::BuildEnemyPlacement(static_cast<uint8_t>(slot));
        return SpawnEnemyActor(slot, placement.data(), reinterpret_cast<const uint8_t*>(enemy.data()), options);
    }

    ZoneActorEntry entries_[2]{};
};

// The class is the position, counted from 1, of the first threshold not below the value: 10 gives
// 1 and 11 gives 2. Zero and values past the last threshold give 10.
TEST_F(ActorSpawnTest, WeaponClassesStopAtTen) {
    g_WeaponClassThresholds = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    struct Case {
        uint32_t value;
        int32_t weaponClass;
    };
    for (const Case c : {Case{0, 10}, Case{1, 1}, Case{10, 1}, Case{11, 2}, Case{90, 9}, Case{91, 10},
                         Case{100, 10}, Case{101, 10}, Case{65535, 10}})
        EXPECT_EQ(WeaponClassFromValue(c.value), c.weaponClass) << c.value;
}

TEST_F(ActorSpawnTest, RandomisedNumbersStayInsideZeroTo999) {
    // The seeds that make the first draw vary a number by +5 and by -4.
    const auto seedFor = [](int32_t variation) {
        // Searches backwards from a wanted variation: each seed starts from a fresh shuffle and
        // makes one draw, until that draw less 10 matches. Seeds start at 1, so 0 can stand for
        // not found.
        for (uint32_t seed = 1; seed < 100000; ++seed) {
            InitRandomShuffle();
            SeedRandom(seed);
            if (BellCurveRandom(21) - 10 == variation) return seed;
        }
        return 0u;
    };
    struct Case {
        int16_t hp;
        int32_t variation, stored;
    };
    // 995 + 5 = 1000 is held at 999 and 3 - 4 = -1 at 0, while 500 + 5 is stored as it is.
    for (const Case c : {Case{995, 5, 999}, Case{3, -4, 0}, Case{500, 5, 505}}) {
        const uint32_t seed = seedFor(c.variation);
        ASSERT_NE(seed, 0u);
        // The search has used up draws, so shuffle and seed are set again. The first draw in
        // BuildEnemyStats then repeats the one found, and it goes to HP.
        InitRandomShuffle();
        SeedRandom(seed);
        EnemyRecord e = Record(Enemy(kNoModelId, 0));
        e.hp = c.hp;
        ActorStats stats{};
        BuildEnemyStats(3, &stats, e, 1);
        EXPECT_EQ(stats.hp, c.stored) << c.hp;
        EXPECT_EQ(stats.maximumHp, c.stored) << c.hp;
    }
    // Without randomising the numbers are the record's; an MP of 0 stays 0.
    EnemyRecord e = Record(Enemy(kNoModelId, 0));
    e.mp = 0;
    ActorStats stats{};
    BuildEnemyStats(3, &stats, e, 0);
    EXPECT_EQ(stats.hp, 300);
    EXPECT_EQ(stats.mp, 0);
    EXPECT_EQ(stats.strength.current, 30);
    EXPECT_EQ(stats.agility.base, 50);
    // The factor is slightly above nine tenths: 10 × 58,986 = 589,860 just passes 9 × 65,536 =
    // 589,824, so dropping the fraction leaves 9 and not 8.
    EXPECT_EQ(stats.profiles[0].speed, 9);     // 10 × 58,986 / 65,536
    EXPECT_EQ(stats.profiles[1].speed, 180);   // 200 × 58,986 / 65,536
    EXPECT_EQ(stats.owner, 3);
}

// Each body part's row of actions comes into the action grid; an id past the action
// table is refused (the planner would stop the game on it).
TEST_F(ActorSpawnTest, TheActionGridComesFromTheBodyParts) {
    EnemyRecord e = Record(Enemy(kNoModelId, 0));
    e.bodyParts[0].actions = {3, 0, 0, 9};
    // 255 is still accepted. 256 leaves its cell at 0 and logs one error, and the 7 after it
    // arrives all the same, so a refused id does not end the row.
    e.bodyParts[5].actions = {0, 255, 256, 7};
    ActorStats stats{};
    OV::Test::LogCapture log;
    BuildEnemyStats(3, &stats, e, 0);
    EXPECT_EQ(stats.actionGrid[0][0].actionId, 3);
    EXPECT_EQ(stats.actionGrid[0][3].actionId, 9);
    EXPECT_EQ(stats.actionGrid[5][1].actionId, 255);
    EXPECT_EQ(stats.actionGrid[5][2].actionId, 0) << "past the table";
    EXPECT_EQ(stats.actionGrid[5][3].actionId, 7);
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "actors").size(), 1u);
}

// One enemy file is held at a time. Asking for the same index reuses it without a read, and
// another index takes its place.
TEST_F(ActorSpawnTest, EnemiesOfOneFileShareOneRead) {
    Actor* a = Spawn(2, Enemy(5, 0));
    Actor* b = Spawn(3, Enemy(5, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(g_Reads, (std::vector<int32_t>{500}));
    Spawn(4, Enemy(5, 1));
    EXPECT_EQ(g_Reads, (std::vector<int32_t>{500, 501}));
    EXPECT_EQ(g_EnemyModelFile.index, 1);
    FreeZoneActorModelBuffer();
    EXPECT_EQ(g_EnemyModelFile.data, nullptr);
    // The heap's top is whole again: the freed files left nothing behind.
    void* top = GameHeapAllocTop(68);
    // Allocating and freeing at once only reveals the address at the heap's top. When the next
    // file lands on that address, no earlier file can still be occupying it.
    GameHeapFreeTop(top);
    Spawn(5, Enemy(5, 0));
    EXPECT_EQ(g_EnemyModelFile.data, top);
}

TEST_F(ActorSpawnTest, AnEnemyQueuesItsBodyEquipmentAndAnimations) {
    Actor* a = Spawn(2, Enemy(5, 0));
    ASSERT_NE(a, nullptr);
    const std::vector<ModelLoadRequest>& q = OV::Test::g_QueuedModelLoads;
    ASSERT_EQ(q.size(), 5u);  // body, weapon, shield, weapon-class and common animations
    EXPECT_EQ(q[0].kind, 2);
    EXPECT_EQ(q[0].record, a->model);
    EXPECT_EQ(q[0].data, reinterpret_cast<uintptr_t>(g_EnemyModelFile.data + 48));
    EXPECT_EQ(q[1].kind, 4);
    EXPECT_EQ(q[1].actor, 4);
    EXPECT_EQ(q[1].model, 7);
    EXPECT_EQ(static_cast<uint8_t>(q[1].link), 240);
    EXPECT_EQ(q[2].actor, 5);
    EXPECT_EQ(static_cast<uint8_t>(q[2].link), 241);
    EXPECT_EQ(q[3].kind, 8);
    // The weapon-class set at 64 is queued ahead of the common set at 60, the reverse of their
    // order in the file.
    EXPECT_EQ(q[3].data, reinterpret_cast<uintptr_t>(g_EnemyModelFile.data + 64));
    EXPECT_EQ(q[4].data, reinterpret_cast<uintptr_t>(g_EnemyModelFile.data + 60));
    EXPECT_EQ(a->weaponClass, 3);
    EXPECT_EQ(a->kind, kActorKindHostile);
    EXPECT_EQ(a->stance, 1u);
    EXPECT_EQ(GetActor(0)->next, a);  // chained behind the player
    // The record's 300 HP may vary by up to 10 either way, because a spawn randomises its numbers.
    EXPECT_EQ(a->stats->hp >= 290 && a->stats->hp <= 310, true);

    // A twin-model enemy loads its second model into slot + 4 instead of equipment.
    OV::Test::g_QueuedModelLoads.clear();
    // A non-zero pair entry makes model 6 a twin. The queue was emptied just before, so request 0
    // is the new body and request 1 the second model, bound for slot 3 + 4 = 7.
    g_ActorPairTable[6] = 1;
    Actor* twin = Spawn(3, Enemy(6, 0), 2);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->blockKind, 2);
    ASSERT_GE(OV::Test::g_QueuedModelLoads.size(), 2u);
    EXPECT_EQ(OV::Test::g_QueuedModelLoads[1].kind, 1);
    EXPECT_EQ(OV::Test::g_QueuedModelLoads[1].actor, 7);
    EXPECT_EQ(OV::Test::g_QueuedModelLoads[1].model, 7);
    EXPECT_EQ(OV::Test::g_QueuedModelLoads[1].record, twin->weapon);
    EXPECT_EQ(twin->kind, kActorKindPeaceful);
    // Its second model in slot 14 + 4 would be past the table: spawned as a single model.
    EXPECT_EQ(Spawn(14, Enemy(6, 0))->blockKind, 1);
}

// A position packs four bytes. In 0x10020105 tile x is 5, the level 1, tile z 2 and the facing
// 0x10, which gives x 704, z 320 and an angle of 0x10 × 16 = 256.
TEST_F(ActorSpawnTest, PlacingOnATile) {
    auto a = OV::Test::PlaceTestActor(3);
    OV::Test::LogRecorder log;
    struct Case {
        const char* name;
        uint32_t position;  // tile x, level, tile z, facing / 16
        int32_t height, mask;
        int16_t y;
        uint8_t motion, platform;
    };
    // Level 7 takes its y from the height argument. Mask bits become motion values, though not one
    // to one: 0x40 stays 0x40, but 0x10 becomes 0x20.
    for (const Case c : {Case{"floor", 0x10020105, 0, 0, 0, 0, 0},
                         Case{"lying at a height", 0x10020705, -300, 0, -300, 3, 0},
                         Case{"crouched", 0x10020105, 0, 0x40, 0, 0x40, 0},
                         Case{"carried", 0x10020105, 0, 0x10, 0, 0x20, 0},
                         Case{"a platform the room lacks", 0x10020305, 0, 0, 0, 0, 0}}) {
        // Motion and platform are cleared because the previous case's placement is still in the
        // model.
        a.model->motion = 0;
        a.model->platform = 0;
        PlaceActorOnTile(3, c.position, c.height, c.mask);
        EXPECT_EQ(a.model->x, 5 * 128 + 64) << c.name;
        EXPECT_EQ(a.model->z, 2 * 128 + 64) << c.name;
        EXPECT_EQ(a.model->y, c.y) << c.name;
        EXPECT_EQ(a.model->facing, 0x10 * 16) << c.name;
        EXPECT_EQ(a.model->motion, c.motion) << c.name;
        EXPECT_EQ(a.model->platform, c.platform) << c.name;
        EXPECT_EQ(a.model->tilePosition, c.position) << c.name;
    }
    EXPECT_EQ(log.Count("actors", "actor 3 placed on platform 1, which the room lacks: put on the floor"), 1u);
}

TEST_F(ActorSpawnTest, ObjectActorsTakeTheFirstFreeSlotFromTwo) {
    for (int32_t slot = 2; slot < 15; ++slot) OV::Test::PlaceTestActor(slot);
    // Slot 255 asks for a free one, and 15 is all that is left. The second argument packs type and
    // model: 0x0107 is type 1, model 7.
    Actor* object = SpawnObjectActor(255, 0x0107, 0x00030002, 9);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->id, 15);
    EXPECT_EQ(object->kind, kActorKindObject);
    EXPECT_EQ(object->scriptId, 254);
    EXPECT_EQ(object->blockKind, 0);
    EXPECT_EQ(object->stats->hp, 1);
    EXPECT_EQ(object->stats->owner, 128);
    EXPECT_EQ(object->placementIndex, 128);
    ASSERT_EQ(OV::Test::g_QueuedModelLoads.size(), 1u);
    EXPECT_EQ(OV::Test::g_QueuedModelLoads[0].kind, 6);
    EXPECT_EQ(OV::Test::g_QueuedModelLoads[0].model, 7);
    EXPECT_EQ(OV::Test::g_QueuedModelLoads[0].type, 1);
    EXPECT_EQ(SpawnObjectActor(255, 7, 0, 0), nullptr);  // none free: console error 134
    EXPECT_EQ(SpawnObjectActor(15, 7, 0, 0), nullptr);   // occupied
}

TEST_F(ActorSpawnTest, ModelActors) {
    g_WeaponClassThresholds = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    // Options bit 7: parent 3 (bits 12-15) on joint 5 (bits 8-11).
    Actor* a = SpawnModelActor(2, 5, 25, 0, 0, 0, 0x00030004u, 0x3581);
    ASSERT_NE(a, nullptr);
    // Weapon 25 lies above threshold 20 and not above 30, which makes class 3. The class also
    // picks the animation bank in the last request.
    EXPECT_EQ(a->weaponClass, 3);
    EXPECT_EQ(a->kind, kActorKindHostile);
    EXPECT_EQ(a->stats->hp, 100);
    EXPECT_EQ(a->stats->profiles[1].speed, 18);
    // This reference points into the queue's vector, which may move when it grows, so it has to be
    // used before another load is queued.
    const ModelLoadRequest& body = OV::Test::g_QueuedModelLoads[0];
    EXPECT_EQ(body.kind, 1);
    EXPECT_EQ(body.type, 3);
    EXPECT_EQ(body.link, 5);
    EXPECT_EQ(body.extra, 2);
    // Body, animation set, weapon 25 on the hand and (options low bits 1) the bank of
    // weapon class 3.
    ASSERT_EQ(OV::Test::g_QueuedModelLoads.size(), 4u);
    const ModelLoadRequest& baseSet = OV::Test::g_QueuedModelLoads[1];
    EXPECT_EQ(baseSet.kind, 7);
    EXPECT_EQ(baseSet.type, 0);
    EXPECT_EQ(baseSet.model, 0) << "its base bank, not bank 5 (the weapon class 5 set)";
    EXPECT_EQ(OV::Test::g_QueuedModelLoads[2].kind, 3);
    EXPECT_EQ(OV::Test::g_QueuedModelLoads[2].model, 25);
    EXPECT_EQ(OV::Test::g_QueuedModelLoads[2].actor, 4);
    const ModelLoadRequest& weaponSet = OV::Test::g_QueuedModelLoads[3];
    EXPECT_EQ(weaponSet.kind, 7);
    EXPECT_EQ(weaponSet.type, 0);
    EXPECT_EQ(weaponSet.actor, 2);
    EXPECT_EQ(weaponSet.model, 3);

    EXPECT_EQ(SpawnModelActor(10, 5, 0, 0, 0, 0, 0, 0), nullptr);  // model actors take slots 0..9
    EXPECT_EQ(SpawnModelActor(2, 5, 0, 0, 0, 0, 0, 0), nullptr);   // occupied
    // Model 127: the actor is returned as it is, unbound and with no other load.
    OV::Test::g_QueuedModelLoads.clear();
    Actor* bare = SpawnModelActor(3, kNoModelId, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(bare, nullptr);
    // One request is still queued, yet the stats stay empty: HP is 0, where the actor above got
    // 100.
    EXPECT_EQ(OV::Test::g_QueuedModelLoads.size(), 1u);
    EXPECT_EQ(bare->stats->hp, 0);
}

TEST_F(ActorSpawnTest, ThePlayerIsRebuiltWithItsEquipment) {
    // SetUp put a test actor in slot 0. It is taken out of both tables so that the rebuild finds
    // the slot free.
    g_ActorTable[0] = nullptr;
    g_ActorModelTable[0] = nullptr;
    Inventory& v = g_Inventory;
    // Inventory links count from 1: bladeSlot 2 means blades[1], and an item's index is its array
    // position plus 1. Both weapons name the same blade, so the equipped flag alone decides which
    // one reaches the stats.
    v.blades[1] = {.definition = 4, .model = 12, .category = 3, .material = 2};
    v.weapons[2] = {.index = 3, .bladeSlot = 2, .equipped = 1};
    v.weapons[0] = {.index = 1, .bladeSlot = 2, .equipped = 0};  // carried, not equipped
    v.shields[1] = {.index = 2, .equipped = 1, .base = {.definition = 5, .model = 100, .material = 4}};
    v.armor[4] = {.definition = 7, .limb = 3, .index = 5};  // worn on the third limb
    v.armor[6] = {.definition = 8, .limb = 7, .index = 7};  // the accessory
    Actor* player = RebuildPlayerActor();
    ASSERT_NE(player, nullptr);
    std::vector<std::pair<int, int>> equipment;  // model id and variant of the equipment loads
    for (const ModelLoadRequest& r : OV::Test::g_QueuedModelLoads)
        if (r.kind == 3) equipment.push_back({r.model, r.extra});
    // The weapon's load takes model and material from its blade, the shield's from its base. The
    // carried weapon adds no pair.
    EXPECT_EQ(equipment, (std::vector<std::pair<int, int>>{{12, 2}, {100, 4}}));
    const ActorStats& s = *player->stats;
    EXPECT_EQ(s.weapon.ownSlot, 3) << "the equipped weapon's block";
    EXPECT_EQ(s.shield.ownSlot, 2);
    // Limbs count from 1 as well, so limb 3 lands in bodyParts[2]. Limb 7 lies past the six parts
    // and goes to the accessory.
    for (int limb = 0; limb < 6; ++limb) EXPECT_EQ(s.bodyParts[limb].armorPresent, limb == 2 ? 1 : 0) << limb;
    EXPECT_EQ(s.accessory.part.definition, 8);
}

TEST_F(ActorSpawnTest, AFullRestore) {
    Actor* a = SpawnModelActor(2, 5, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(a, nullptr);
    ActorStats& s = *a->stats;
    s.hp = 3;
    s.mp = 1;
    s.risk = 60;
    s.recovery = 900;
    // The part is cleared and then given only a maximum, so the 40 HP expected below can come only
    // from the restore.
    s.bodyParts[4] = {};
    s.bodyParts[4].maximumHp = 40;
    s.statuses = 0x12;
    RestoreActorFully(2);
    EXPECT_EQ(s.hp, 100);
    EXPECT_EQ(s.mp, 100);
    EXPECT_EQ(s.risk, 0);
    EXPECT_EQ(s.recovery, 0);
    EXPECT_EQ(s.bodyParts[4].hp, 40);
    EXPECT_EQ(s.statuses, 0u);
}

// Refusals take two forms. Without a model, or with a bad file index, an actor still appears but
// loads nothing; an occupied slot, a slot past the table or a full heap gives null.
TEST_F(ActorSpawnTest, RefusedSpawns) {
    OV::Test::LogRecorder log;
    // No model: header and stats, nothing loads.
    Actor* a = Spawn(2, Enemy(kNoModelId, 0));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(OV::Test::g_QueuedModelLoads.empty());
    EXPECT_TRUE(g_Reads.empty());
    EXPECT_GT(a->stats->hp, 0);
    EXPECT_EQ(Spawn(2, Enemy(5, 0)), nullptr);  // occupied
    EXPECT_EQ(Spawn(16, Enemy(5, 0)), nullptr);
    // A file index past the zone's files loads no model.
    ASSERT_NE(Spawn(3, Enemy(5, 9)), nullptr);
    EXPECT_TRUE(OV::Test::g_QueuedModelLoads.empty());
    EXPECT_EQ(log.Count("actors", "enemy model file 9 is not in the zone's 2 files: no model"), 1u);

    // The script call answers with a number: 0 for a refusal, otherwise the queue index plus 1, so
    // a request at index 0 can be told from a failure.
    EXPECT_EQ(SpawnScriptActor(16, 5, 0), 0);
    EXPECT_EQ(log.Count("actors", "script spawn actor=16 model=5 existing=0x0"), 1u);
    EXPECT_EQ(SpawnScriptActor(2, 5, 0), 0);  // occupied
    EXPECT_EQ(SpawnScriptActor(6, 5, 0), 1);  // queue index 0, plus 1

    // A full heap: the spawn returns null and says so.
    while (GameHeapAllocBottom(1 << 20) != nullptr) {}
    // The large blocks leave a remainder, which this pass uses up until not even 4,096 bytes fit.
    // Nothing is freed here; SetUp initialises the heap again for each test.
    while (GameHeapAllocBottom(4096) != nullptr) {}
    EXPECT_EQ(Spawn(8, Enemy(5, 0)), nullptr);
    EXPECT_EQ(GetActor(8), nullptr);
    EXPECT_EQ(log.Count("actors", fmt::format("no heap block of {} bytes for actor 8: not spawned", kFullActorBlockBytes)), 1u);
}

}  // namespace
}  // namespace OV::Game

namespace OV::Game {
namespace {

// The common battle data: five TIMs, 15 colours, one image placed at (768, 240) and the
// menu block, at the offsets its header gives.
std::string g_CommonData;
// Serves the same bytes for any sector. Zeroing first and copying the smaller size lets the loader
// ask for more than the test built.
int32_t CommonReader(int32_t, uint32_t bytes, void* destination) {
    std::memset(destination, 0, bytes);
    std::memcpy(destination, g_CommonData.data(), std::min<size_t>(bytes, g_CommonData.size()));
    return 1;
}

// Builds the data in memory, loads it once and checks where each part arrived. There is no fixture
// here, so the test resets the game state itself, before and after.
TEST(CommonBattleData, ImagesColoursAndTheMenuBlockArrive) {
    ResetAllGameState();
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    Content::g_ContentSeams.discSectorReader = &CommonReader;
    std::string d(64, '\0');
    // Appends a part, pads the data to a multiple of four and returns the part's start. The 30
    // colour bytes grow to 32, so the next offset is aligned.
    const auto add = [&](const std::string& bytes) {
        const uint32_t at = static_cast<uint32_t>(d.size());
        d += bytes;
        d.resize((d.size() + 3) & ~size_t{3}, '\0');
        return at;
    };
    // Initialisers in braces are evaluated from left to right, so the parts are appended in header
    // order and each offset matches its entry.
    const uint32_t header[8] = {add(OV::Test::BuildTim(0, 300, 2, 2, 0x100)), add(OV::Test::BuildTim(8, 300, 2, 2)),
                                add(std::string(30, '\1')),                  add(OV::Test::BuildTim(16, 300, 2, 2)),
                                add(OV::Test::BuildTim(24, 300, 2, 2)),     0xFFFFFF00u,  // refused
                                add(OV::Test::BuildTim(0, 0, 4, 1, 0x500)), add(std::string(16, 'm'))};
    // The header is written last, over the space reserved at the front, because the offsets are
    // known only once the parts are in place.
    std::memcpy(d.data(), header, sizeof(header));
    g_CommonData = d;
    OV::Test::LogRecorder log;
    // Notes the address at the heap's top before the load. Getting the same address again at the
    // end shows that the load gave its block back.
    void* probe = GameHeapAllocTop(kCommonBattleDataBytes);
    GameHeapFreeTop(probe);
    LoadCommonBattleData();
    const uint16_t* vram = Render::GetSoftwareGpu().Vram();
    EXPECT_EQ(vram[300 * 1024 + 0], 0x100);
    // VRAM is indexed as y × 1024 + x. The 2 × 2 image counts up from 0x100, so its last pixel is
    // 0x103.
    EXPECT_EQ(vram[301 * 1024 + 1], 0x103);
    EXPECT_EQ(vram[240 * 1024 + 768 + 3], 0x503);  // placed at (768, 240), not (0, 0)
    EXPECT_EQ(vram[0], 0);
    // Fifteen colours of ones straight into palette row 15 (VRAM y 239), the sixteenth untouched.
    EXPECT_EQ(vram[239 * 1024 + 768], 0x0101);
    EXPECT_EQ(vram[239 * 1024 + 768 + 14], 0x0101);
    EXPECT_EQ(vram[239 * 1024 + 768 + 15], 0);
    EXPECT_EQ(g_MenuDrive.state, kMenuClosed);  // the menu system was reset from the block
    EXPECT_EQ(log.Count("actors", "common battle data: image at 4294967040 refused"), 1u);
    // The block is given back: the heap's top is free again.
    EXPECT_EQ(GameHeapAllocTop(kCommonBattleDataBytes), probe);
    ResetAllGameState();
}

}  // namespace
}  // namespace OV::Game
