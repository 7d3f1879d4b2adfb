#pragma once
// The thinking side's room: the shared AI room (set up through the real room AI set-up,
// every tile reachable by actions, engaged limit 7) with actors placed at world points,
// seeing far and wide, and helpers for the relation classes, the action grid and the
// action records the planner reads.

#include "game/ai/AiRecords.h"
#include "game/ai/AiThinkRecords.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "support/ActorFixture.h"
#include "support/AiRoomFixture.h"

#include <array>
#include <cstring>

namespace OV::Test {

class AiThinkRoom {
public:
    // Every tile carries the bit that lets actions reach a target on it.
    AiThinkRoom() {
        AiRoomSpec spec;
        spec.tileWords.assign(32 * 32, 1u << 29);
        spec.roomAiWord = 150u << 21 | 7u << 29;  // engaged limit 7
        room_.Install(spec);
    }
    AiThinkRoom(const AiThinkRoom&) = delete;
    AiThinkRoom& operator=(const AiThinkRoom&) = delete;

    AiRoomFixture& Base() { return room_; }
    Game::RoomAiState& Room() { return *Game::g_RoomAiState; }

    // A patrol waypoint of the room's section (row 0..3, index 0..7).
    void SetWaypoint(int row, int index, int x, int z) {
        const uint16_t w = static_cast<uint16_t>(0x8000 | (x & 31) | (z & 31) << 5);
        uint8_t* p = Game::g_RoomAiPatrol + 16 * row + 2 * index;
        p[0] = static_cast<uint8_t>(w);
        p[1] = static_cast<uint8_t>(w >> 8);
    }

    // An actor at (x, z) with an AI state, in the linked actor list in slot order (the
    // player heads it). The state sees far and wide until a test narrows it.
    Game::AiActorState& AddActor(int slot, int16_t x = 64, int16_t z = 64, int16_t hp = 100) {
        Game::AiActorState& s = *room_.AddActor(slot, x / 128, z / 128);
        s.actor->state = 0;
        s.actor->command = 8;
        s.stats->hp = s.stats->maximumHp = hp;
        for (Game::ActorBodyPart& part : s.stats->bodyParts) part.hp = part.maximumHp = 20;
        s.model->x = x;
        s.model->y = 0;
        s.model->z = z;
        AiRoomFixture::SyncFromModel(&s);
        s.lastStateIndex = 8;
        s.bodyRadius = slot == 0 ? 40 : 62;
        s.eyeHeight = -100;
        s.sightRangeSq = s.attackRangeSq = 0x240000;
        s.viewConeCosine = -4096;
        s.fastestSpeed = 8;
        s.movementCooldownEnable = 0;
        return s;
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
    AiRoomFixture room_;
};

}  // namespace OV::Test
