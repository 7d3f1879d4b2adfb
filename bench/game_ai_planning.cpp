// One planning pass of a full room: 14 enemies, one ally and the player, each enemy
// with 8 usable single-target actions (a typical room) or a full 6 x 4 grid, every
// candidate previewed through the combat resolver.
#include "game/ai/AiPlanning.h"
#include "game/session/GameServices.h"
#include "support/AiFixture.h"
#include "support/CombatBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace OV::Game;
using AiRoomFixture = OV::Test::AiThinkRoom;

struct Room {
    std::unique_ptr<AiRoomFixture> room;
    explicit Room(int actions) {
        // The game state is global, so it is cleared before the fixture is built on it and again
        // after the fixture is gone.
        ResetAllGameState();
        InitRandomShuffle();
        // The table indexes must agree with the effect word built below: callback 0, kind 10, hit
        // 0 and amount 0 select these entries.
        OV::Test::CombatBuilder::FillTables({
            .hit = {{0, "AgilityChance"}},
            .condition = {{10, "Always"}},
            .amount = {{0, "PhysicalDamage"}},
            .effect = {{0, "HpDamageEffect"}},
        });
        room = std::make_unique<AiRoomFixture>();
        AiActorState* states[kAiActorCount]{};
        for (int slot = 0; slot < kAiActorCount; ++slot) {
            // Places the actors four to a row, 150 units apart: slot 5 stands at (350, 350).
            states[slot] = &room->AddActor(slot, static_cast<int16_t>(200 + 150 * (slot % 4)),
                                           static_cast<int16_t>(200 + 150 * (slot / 4)), 300);
            states[slot]->stats->strength.current = 30;
            states[slot]->stats->agility.current = 20;
        }
        for (int action = 1; action <= 24; ++action) {
            ActionRecord& r = AiRoomFixture::Action(100 + action, 0x8000);
            r.effectWords[0] = OV::Test::EffectWord({.callback = 0, .kind = 10, .hit = 0, .amount = 0, .power = 4});
        }
        for (int slot = 0; slot < kAiActorCount; ++slot) {
            AiActorState& s = *states[slot];
            for (int other = 0; other < kAiActorCount; ++other) {
                // The player and the ally (slot 1) against the enemies (2..15).
                const bool sameSide = (slot <= 1) == (other <= 1);
                AiRoomFixture::SetClass(s, other, sameSide ? kClassFriendly : kClassHostile);
            }
            if (slot < 2) continue;
            // Fills the grid row by row with records 101 and up: k = 7 goes to row 1, column 3
            // with record 108. Only 24 records exist, so actions must not exceed 24.
            for (int k = 0; k < actions; ++k)
                AiRoomFixture::GridAction(s, k / 4, k % 4, static_cast<uint16_t>(101 + k));
        }
    }
    ~Room() {
        // The fixture is destroyed explicitly first; as a member it would otherwise outlive the
        // reset in this body.
        room.reset();
        ResetAllGameState();
    }
};

void BM_PlanAllActorActions(benchmark::State& state) {
    // The room is built once, outside the timing, and every iteration plans in that same room.
    Room room(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PlanAllActorActions();
        benchmark::DoNotOptimize(g_AiStateTable[15]->rankedCount);
    }
    // Taken from slot 15 after the last pass, so it describes one enemy and not the sum over the
    // room.
    state.counters["candidates"] = g_AiStateTable[15]->rankedCount;
    state.SetLabel(state.range(0) == 8 ? "14 enemies, 8 actions each" : "14 enemies, full 6 x 4 grids");
}
BENCHMARK(BM_PlanAllActorActions)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace
