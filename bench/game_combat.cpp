// A committed area action against 15 targets, both effect words running a condition,
// the agility hit chance and physical damage, the first word an HP hit and the second
// a status setter; and the results of that action applied to all 15 targets.
#include "game/combat/ActionResolution.h"
#include "game/combat/CombatResults.h"
#include "game/combat/StatusEffects.h"
#include "game/session/GameServices.h"
#include "support/CombatBuilder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace OV::Game;

// Times the two halves of one combat action: resolving it against fifteen actors, and applying the
// resolved results to them. Encounter builds the same fight for both benchmarks in the global game
// state, with the attacker in slot 0 and the targets in the slots after it. Resolution takes the
// command slot and fills the current ring slot, so the second benchmark has to resolve once before
// it can apply anything.
constexpr int kAction = 150;
constexpr int kTargets = 15;

struct Encounter {
    OV::Test::CombatBuilder build;
    Encounter() {
        // The reset has to come before the setup below, or it would wipe the tables, rules and
        // actors written here.
        ResetAllGameState();
        InitRandomShuffle();
        OV::Test::CombatBuilder::FillTables({
            .hit = {{0, "AgilityChance"}},
            .condition = {{10, "Always"}, {11, "CanApplyStatus5"}},
            .amount = {{0, "PhysicalDamage"}},
            .effect = {{0, "HpDamageEffect"}, {1, "SetStatus5"}},
        });
        g_StatusRules[5] = {.applyMask = 1u << 5, .duration = 8};
        ActorStats& attacker = build.AddActor(0);
        build.ActorAt(0).stance = 1;
        attacker.strength.current = 60;
        attacker.agility.current = 40;
        attacker.weapon.blade.definition = 1;
        attacker.weapon.gripDamageValue = 30;
        for (int slot = 1; slot <= kTargets; ++slot) {
            ActorStats& t = build.AddActor(slot, 500);
            t.strength.current = 20;
            t.agility.current = 20;
        }
        ActionRecord& r = build.Action(kAction, kCostRisk, 0, 6);
        // The words name table entries by number: this one takes condition 10 and effect 0, the
        // next condition 11 and effect 1. Each number used needs its entry in FillTables above.
        r.effectWords[0] = OV::Test::EffectWord({.callback = 0, .kind = 10, .hit = 0, .amount = 0, .power = 5});
        r.effectWords[1] = OV::Test::EffectWord({.callback = 1, .kind = 11, .hit = 0, .amount = 0, .power = 1});
        ActionSlot& command = g_ActionState->slots[0];
        ClearActionSlot(command);
        command.targetCount = kTargets;
        for (int i = 0; i < kTargets; ++i) {
            // Target 0 is actor 1, so the attacker in slot 0 is not among the targets. Limbs
            // repeat after six: target 7 is actor 8 with limb 1.
            command.targets[i].actorSlot = static_cast<uint8_t>(i + 1);
            command.targets[i].limb = static_cast<uint8_t>(i % 6);
        }
        g_ActionState->chainSteps = 1;  // the command stays as built
    }
    ~Encounter() { ResetAllGameState(); }
};

void BM_ResolveAreaActionCommitted(benchmark::State& state) {
    Encounter encounter;
    ActionSlot& command = g_ActionState->slots[0];
    ActionSlot& ring = CurrentRingSlot(*g_ActionState);
    for (auto _ : state) {
        ResolveCombatAction(kAction, ring, command, 1);
        benchmark::DoNotOptimize(ring.targets[kTargets - 1].hp);
    }
    state.SetLabel("15 targets, two words");
}
BENCHMARK(BM_ResolveAreaActionCommitted)->Unit(benchmark::kMicrosecond);

void BM_ApplyResultsToFifteenTargets(benchmark::State& state) {
    Encounter encounter;
    ActionSlot& ring = CurrentRingSlot(*g_ActionState);
    ResolveCombatAction(kAction, ring, g_ActionState->slots[0], 1);
    for (auto _ : state) {
        for (int slot = 1; slot <= kTargets; ++slot) {
            ActorStats& s = *encounter.build.ActorAt(slot).stats;
            // Without this the damage and statuses of earlier passes would carry over and later
            // passes would time another case. The restoring is part of the measured time.
            s.hp = 500;
            s.statuses = 0;
            ApplyCombatResults(slot, nullptr);
        }
        benchmark::DoNotOptimize(encounter.build.ActorAt(kTargets).stats->hp);
    }
}
BENCHMARK(BM_ApplyResultsToFifteenTargets)->Unit(benchmark::kMicrosecond);

}  // namespace
