#pragma once
// Actors for tests: a zeroed full actor block (header, stats, model, weapon and
// shield instances) from the bottom of the game heap, entered in the actor and
// model tables the way a spawn leaves it: shown, drawable and active, no parent,
// no link. The heap is set up over its arena when no test did it before.

#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/TestSeams.h"
#include "game/field/Actors.h"
#include "game/field/ModelFiles.h"
#include "game/field/ModelLoader.h"
#include "support/SequenceBuilder.h"

#include <cstring>
#include <deque>
#include <vector>

namespace OV::Test {

struct TestActor {
    Game::Actor* actor;
    Game::ActorStats* stats;
    Game::ActorModel* model;
    Game::EquipmentModel* weapon;
    Game::EquipmentModel* shield;
};

struct TestActorSpec {
    uint16_t kind = Game::kActorKindCompanion;
    int16_t x = 64, y = 0, z = 64, facing = 0;
    int16_t hp = 100, maximumHp = 100;
    bool equipment = false;  // enter the weapon and shield instances in the equipment table
};

inline TestActor PlaceTestActor(int32_t slot, const TestActorSpec& spec = {}) {
    using namespace Game;
    if (g_GameHeap.arena == nullptr) InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    auto* block = static_cast<uint8_t*>(GameHeapAllocBottom(kFullActorBlockBytes));
    std::memset(block, 0, kFullActorBlockBytes);
    TestActor t{};
    t.actor = reinterpret_cast<Actor*>(block);
    t.stats = reinterpret_cast<ActorStats*>(block + sizeof(Actor));
    t.model = reinterpret_cast<ActorModel*>(block + sizeof(Actor) + sizeof(ActorStats));
    t.weapon = reinterpret_cast<EquipmentModel*>(block + sizeof(Actor) + sizeof(ActorStats) + sizeof(ActorModel));
    t.shield = t.weapon + 1;
    t.actor->id = slot;
    t.actor->kind = slot == 0 ? kActorKindPlayer : spec.kind;
    t.actor->blockKind = 1;
    t.actor->stats = t.stats;
    t.actor->model = t.model;
    t.actor->weapon = t.weapon;
    t.actor->shield = t.shield;
    t.actor->weaponClass = 10;
    t.stats->hp = spec.hp;
    t.stats->maximumHp = spec.maximumHp;
    t.model->jointCount = 1;
    t.model->display = 0x06;
    t.model->actorId = static_cast<uint8_t>(slot);
    t.model->parentId = 255;
    t.model->x = spec.x;
    t.model->y = spec.y;
    t.model->z = spec.z;
    t.model->facing = spec.facing;
    t.model->tilePosition = static_cast<uint32_t>(spec.x / 128) | static_cast<uint32_t>(spec.z / 128) << 16;
    g_ActorTable[slot] = t.actor;
    g_ActorModelTable[slot] = t.model;
    if (spec.equipment && 2 * slot + 1 < kEquipmentModelCount) {
        t.weapon->flags = static_cast<uint8_t>(slot);
        t.shield->flags = static_cast<uint8_t>(slot);
        g_EquipmentModelTable[2 * slot] = t.weapon;
        g_EquipmentModelTable[2 * slot + 1] = t.shield;
    }
    if (slot == 0) g_PlayerActor = t.actor;
    return t;
}

// The slots the actor pass draws, in order, from RecordActorDraws() on.
inline std::vector<int32_t> g_DrawnActorSlots;
inline void RecordActorDraws() {
    g_DrawnActorSlots.clear();
    Game::g_TestSeams.actorDrawObserver = [](int32_t slot) { g_DrawnActorSlots.push_back(slot); };
}

// Every request the model load queue takes, from RecordModelLoads() on.
inline std::vector<Game::ModelLoadRequest> g_QueuedModelLoads;
inline void RecordModelLoads() {
    g_QueuedModelLoads.clear();
    Game::g_TestSeams.modelLoadObserver = [](const Game::ModelLoadRequest& r) { g_QueuedModelLoads.push_back(r); };
}

// Gives a placed actor's model joints: joint i at points[i] (world units, in its stored
// matrix), with joint id ids[i] and tag tags[i] (-1 none). Joint 0 is the body.
struct TestJoint {
    int16_t x, y, z;
    uint8_t id;
    int8_t tag;
};
inline void GiveTestActorJoints(Game::ActorModel& model, const std::vector<TestJoint>& joints) {
    static std::deque<std::vector<uint8_t>> storage;
    std::vector<uint8_t>& data = storage.emplace_back(Game::kModelHeaderBytes + Game::kModelLimbRecordBytes * joints.size());
    for (size_t i = 0; i < joints.size(); ++i) {
        uint8_t* j = data.data() + Game::kModelHeaderBytes + Game::kModelLimbRecordBytes * i;
        j[6] = joints[i].id;
        j[7] = static_cast<uint8_t>(joints[i].tag >= 0 ? joints[i].tag + 1 : 0);
        model.jointMatrices[i] = {};
        model.jointMatrices[i].t[0] = joints[i].x;
        model.jointMatrices[i].t[1] = joints[i].y;
        model.jointMatrices[i].t[2] = joints[i].z;
    }
    model.modelData = data.data();
    model.modelDataSize = static_cast<uint32_t>(data.size());
    model.jointCount = static_cast<uint8_t>(joints.size());
}

// Gives a placed actor's model a sound table of `entries` effects (offset at byte 48 of
// its data). SoundTableEntryIndex maps a played entry's address back to its index.
inline void GiveTestActorSoundTable(Game::ActorModel& model, uint32_t entries) {
    static std::deque<std::vector<uint8_t>> storage;
    ChannelStream program;
    program.Note(0, 5).End();
    std::vector<std::vector<uint8_t>> effects(entries, BuildSfxData({{program.bytes, {}}}));
    const std::vector<uint8_t> table = BuildSfxBank(effects);
    std::vector<uint8_t>& data = storage.emplace_back(Game::kModelHeaderBytes, 0);
    data[48] = static_cast<uint8_t>(Game::kModelHeaderBytes);
    data.insert(data.end(), table.begin(), table.end());
    model.modelData = data.data();
    model.modelDataSize = static_cast<uint32_t>(data.size());
}
inline int32_t SoundTableEntryIndex(const Game::ActorModel& model, uint64_t address) {
    const uint8_t* table = model.modelData + Game::kModelHeaderBytes;
    uint32_t count = 0;
    std::memcpy(&count, table, 4);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = 0;
        std::memcpy(&at, table + 4 + 4 * i, 4);
        if (reinterpret_cast<uintptr_t>(table + at) == address) return static_cast<int32_t>(i);
    }
    return -1;
}


}  // namespace OV::Test
