#pragma once
// AI fixtures: a room AI state bound to the AI globals, with a room AI section (patrol
// waypoints and all), and AI actors in the linked actor list: each a test actor with a
// zeroed AI state from the game heap, as AI creation leaves it, and helpers for the
// relation classes, the action grid and the action records the planner reads.

#include "game/ai/AiRecords.h"
#include "game/ai/AiThinkRecords.h"
#include "game/combat/ActionTable.h"
#include "game/field/Actor.h"
#include "game/field/GameHeap.h"
#include "support/ActorFixture.h"

#include <array>
#include <cstring>

namespace OV::Test {

class AiRoomFixture {
public:
    // Every navigation cell carries the bit that lets actions reach a target on it.
    AiRoomFixture() {
        room_ = Game::RoomAiState{};
        room_.bounds = {31, 31, 0, 0};
        room_.gridExtent = 32 | 32 << 8;
        room_.engagedCooldown = 150;
        room_.engagedLimit = 7;
        for (auto& row : room_.navigation.cells) row.fill(Game::kNavRelationBit);
        section_.fill(0);
        Game::g_RoomAiState = &room_;
        Game::g_NavTileGrid = &room_.navigation;
        Game::g_GimmickOccupancyGrid = &room_.occupancy;
        Game::g_RoomAiSection = section_.data();
        Game::g_RoomAiPatrol = section_.data() + Game::kRoomAiPatrolOffset;
        Game::g_RoomAiHeader.room = &room_;
        Game::g_RoomAiHeader.navigation = &room_.navigation;
    }
    AiRoomFixture(const AiRoomFixture&) = delete;
    AiRoomFixture& operator=(const AiRoomFixture&) = delete;

    Game::RoomAiState& Room() { return room_; }

    // A patrol waypoint of the room's section (row 0..3, index 0..7).
    void SetWaypoint(int row, int index, int x, int z) {
        const uint16_t w = static_cast<uint16_t>(0x8000 | (x & 31) | (z & 31) << 5);
        uint8_t* p = section_.data() + Game::kRoomAiPatrolOffset + 16 * row + 2 * index;
        p[0] = static_cast<uint8_t>(w);
        p[1] = static_cast<uint8_t>(w >> 8);
    }

    // An actor at (x, z) with an AI state, appended to the linked actor list (slot 0
    // heads it). The state sees far and wide until a test narrows it.
    Game::AiActorState& AddActor(int slot, int16_t x = 64, int16_t z = 64, int16_t hp = 100) {
        TestActorSpec spec{};
        spec.kind = slot == 0 ? Game::kActorKindPlayer : Game::kActorKindHostile;
        spec.x = x;
        spec.z = z;
        spec.hp = spec.maximumHp = hp;
        const TestActor t = PlaceTestActor(slot, spec);
        for (Game::ActorBodyPart& part : t.stats->bodyParts) part.hp = part.maximumHp = 20;
        t.actor->state = 0;
        t.actor->command = 8;
        auto* s = static_cast<Game::AiActorState*>(Game::GameHeapAllocBottom(sizeof(Game::AiActorState)));
        std::memset(static_cast<void*>(s), 0, sizeof *s);
        s->actorId = static_cast<uint8_t>(slot);
        s->actor = t.actor;
        s->model = t.model;
        s->stats = t.stats;
        s->partnerId = s->commandTargetId = s->attentionTarget = static_cast<uint8_t>(Game::kAiNoActor);
        s->lastStateIndex = 8;
        s->targetMemory = -1;
        s->bodyRadius = slot == 0 ? 40 : 62;
        s->bodyHeight = 128;
        s->eyeHeight = -100;
        s->sightRangeSq = s->attackRangeSq = 0x240000;
        s->viewConeCosine = -4096;
        s->fastestSpeed = 8;
        s->x = x;
        s->z = z;
        s->tileWord = t.model->tilePosition;
        Game::g_AiStateTable[slot] = s;
        Game::g_RoomAiHeader.actorStates[slot] = s;
        Game::g_AiActiveMask |= 1u << slot;
        if (slot != 0) {
            Game::Actor* last = Game::g_ActorTable[0];
            while (last != nullptr && last->next != nullptr) last = last->next;
            if (last != nullptr) last->next = t.actor;
        }
        return *s;
    }

    static void SetClass(Game::AiActorState& observer, int other, uint32_t cls) {
        observer.relations[other] = Game::WithRelationClass(observer.relations[other], cls);
    }
    // Both see each other with the class given, with clear lines.
    static void Relate(Game::AiActorState& a, Game::AiActorState& b, uint32_t cls) {
        constexpr uint32_t seen = Game::kRelationSees | Game::kRelationEyeLine | Game::kRelationBodyLine |
                                  Game::kRelationAware | Game::kRelationNavBit;
        a.relations[b.actorId] = Game::WithRelationClass(a.relations[b.actorId] | seen, cls);
        b.relations[a.actorId] = Game::WithRelationClass(b.relations[a.actorId] | seen, cls);
    }

    // An action record the planner reads: cost kind and cost, reach flags, category.
    static Game::ActionRecord& Action(int number, uint16_t reachFlags, uint32_t costKind = 0, uint32_t cost = 0,
                                      uint32_t category = 1) {
        Game::ActionRecord& r = Game::g_ActionTable.records[number];
        r.number = static_cast<uint8_t>(number);
        r.flags = static_cast<uint8_t>(1 | (costKind & 7) << 1 | (category & 15) << 4);
        r.cost = static_cast<uint8_t>(cost);
        r.reachFlags = reachFlags;
        return r;
    }

    // An action in the actor's grid with a usable slot of the targeting mode and range.
    static void GridAction(Game::AiActorState& s, int row, int column, uint16_t action, uint32_t mode = 1,
                           int32_t range = 0x240000) {
        s.stats->actionGrid[row][column].actionId = action;
        Game::AiActionSlot& slot = s.actionGrid[row][column];
        slot.flags = static_cast<uint8_t>(Game::kSlotUsable | (mode & 3) << 3);
        slot.range = range;
    }

private:
    Game::RoomAiState room_{};
    std::array<uint8_t, Game::kRoomAiSectionHeadBytes> section_{};
};

}  // namespace OV::Test
