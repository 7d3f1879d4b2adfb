// One input read as the combat rules' disc data (action records, status rules, the
// category reaction and limb status tables, the amount scale) and as the battle
// numbers of three actors; every action it defines is previewed, committed, applied
// and followed by status ticks, with every formula operation somewhere in the tables.
#include "fuzz/FuzzTarget.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/Random.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/CombatReset.h"
#include "game/combat/CombatResults.h"
#include "game/combat/FormulaCallbacks.h"
#include "game/combat/StatusEffects.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

namespace Game = OV::Game;

// Every operation of a table, in turn, into its slots.
template <typename F, size_t N>
void FillTable(F* (&table)[N], Game::FormulaOperation::Table kind) {
    std::vector<const void*> ops;
    for (const Game::FormulaOperation& op : Game::FormulaOperations()) {
        if (op.table == kind) ops.push_back(op.function);
    }
    for (size_t i = 0; i < N; ++i) table[i] = reinterpret_cast<F*>(const_cast<void*>(ops[i % ops.size()]));
}

}  // namespace

OV_FUZZ_TARGET(data, size) {
    Game::ResetCombatState();
    Game::InitRandomShuffle();
    const auto take = [&](void* out, size_t bytes) {
        const size_t n = std::min(bytes, size);
        std::memset(out, 0, bytes);
        std::memcpy(out, data, n);
        data += n;
        size -= n;
    };
    constexpr int kActions = 8;
    for (int a = 1; a <= kActions; ++a) take(&Game::g_ActionTable.records[a], sizeof(Game::ActionRecord));
    take(Game::g_StatusRules, sizeof Game::g_StatusRules);
    take(Game::g_CategoryReactionTable, sizeof Game::g_CategoryReactionTable);
    take(&Game::g_PlayerLimbStatuses, sizeof Game::g_PlayerLimbStatuses);
    take(Game::g_AmountScale, sizeof Game::g_AmountScale);
    FillTable(Game::g_HitChanceTable, Game::FormulaOperation::Table::HitChance);
    FillTable(Game::g_ConditionTable, Game::FormulaOperation::Table::Condition);
    FillTable(Game::g_AmountCalculatorTable, Game::FormulaOperation::Table::Amount);
    FillTable(Game::g_EffectCallbackTable, Game::FormulaOperation::Table::Effect);

    // The actors are not heap blocks: they are retained, so a defeat never releases them.
    static std::array<Game::Actor, 3> actors;
    static std::array<Game::ActorStats, 3> stats;
    static std::array<Game::ActorModel, 3> models;
    for (int slot = 0; slot < 3; ++slot) {
        actors[slot] = {};
        models[slot] = {};
        take(&stats[slot], sizeof(Game::ActorStats));
        actors[slot].id = slot;
        actors[slot].blockKind = 1;
        actors[slot].stats = &stats[slot];
        actors[slot].model = &models[slot];
        actors[slot].stance = stats[slot].identity[0] & 1;
        actors[slot].weaponClass = stats[slot].identity[1];
        actors[slot].retain = 1;
        models[slot].parentId = 255;
        models[slot].actorId = static_cast<uint8_t>(slot);
        Game::g_ActorTable[slot] = &actors[slot];
        Game::g_ActorModelTable[slot] = &models[slot];
    }

    Game::ActionState& state = *Game::g_ActionState;
    for (int a = 1; a <= kActions; ++a) {
        Game::ActionSlot& command = state.slots[0];
        Game::ClearActionSlot(command);
        const uint8_t shape = Game::g_ActionTable.records[a].reserved28[0];
        command.attacker.actorSlot = static_cast<uint8_t>(shape % 3);
        command.attacker.targetKind = (shape >> 2) & 1;
        command.targetCount = static_cast<uint16_t>(1 + (shape >> 3) % 4);
        for (int t = 0; t < command.targetCount; ++t) {
            command.targets[t].actorSlot = static_cast<uint8_t>((shape + t) % 4);  // slot 3 holds no actor
            command.targets[t].limb = Game::g_ActionTable.records[a].reserved28[1 + t];
            command.targets[t].targetKind = (Game::g_ActionTable.records[a].reserved28[5] >> t) & 1;
        }
        Game::ActionSlot& ring = Game::CurrentRingSlot(state);
        Game::ResolveCombatAction(a, ring, command, 0);
        Game::ResolveCombatAction(a, ring, command, 1);
        for (int slot = 0; slot < 4; ++slot) Game::ApplyCombatResults(slot, nullptr);
        ++state.chainSteps;
    }
    for (int frame = 0; frame < 120; ++frame) (void)Game::TickActorRecovery();
    for (int slot = 0; slot < 3; ++slot) {
        Game::g_ActorTable[slot] = nullptr;
        Game::g_ActorModelTable[slot] = nullptr;
    }
}
