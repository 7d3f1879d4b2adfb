#pragma once
// Combat fixtures: actors with battle numbers in the actor table, action records with
// their effect words, the formula callback tables filled from a list naming the
// operation in each slot, and a peek at the next random draws. Everything it builds
// lives in the builder; the game's tables point into it until the next reset.

#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/InventoryRecords.h"
#include "game/base/Random.h"
#include "game/combat/FormulaCallbacks.h"
#include "support/ActorFixture.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace OV::Test {

// An effect word from its fields.
struct EffectWordSpec {
    uint32_t callback = 0;  // EffectCallbackTable slot
    uint32_t kind = 0;      // 0 none, 3 self, 6-8 first target, else condition slot
    uint32_t hit = 0;       // HitChanceTable slot
    uint32_t amount = 0;    // AmountCalculatorTable slot
    uint32_t power = 0;
    uint32_t damageType = 0;
    uint32_t element = 0;   // 0 the weapon's, else element + 1
};
inline uint32_t EffectWord(const EffectWordSpec& s) {
    return (s.callback & 0x7F) | (s.kind & 0x3F) << 7 | (s.hit & 7) << 13 | (s.amount & 0x3F) << 16 |
           (s.power & 0x1F) << 22 | (s.damageType & 3) << 27 | (s.element & 7) << 29;
}

// Which named operation stands in which slot of each table.
struct CallbackTableFixture {
    std::vector<std::pair<int, const char*>> hit, condition, amount, effect;
};

// A weapon in slot 1 of a block: blade 1, grip 1 and gems 1..gems, each part parented to it.
inline void PutWeapon(Game::Inventory& b, int gems) {
    b.blades[0] = Game::BladeEntry{.definition = 40, .assembledWeaponSlot = 1, .index = 1};
    b.grips[0] = Game::GripEntry{.definition = 41, .assembledWeaponSlot = 1, .index = 1};
    b.weapons[0] = Game::WeaponEntry{.index = 1, .bladeSlot = 1, .gripSlot = 1};
    b.weapons[0].nameGlyphs[0] = 0x30;
    for (int g = 0; g < gems; ++g) {
        b.gems[g] = Game::GemEntry{.definition = static_cast<uint16_t>(50 + g), .equippedItemSlot = 1,
                                   .index = static_cast<int16_t>(g + 1)};
        b.weapons[0].gemSlots[g] = static_cast<uint8_t>(g + 1);
    }
}

class CombatBuilder {
public:
    // An actor in a slot with a model at the position, bound stats and every limb alive.
    // Actors live in game-heap blocks, as spawned ones do, so that a release can free them.
    Game::ActorStats& AddActor(int slot, int16_t hp = 100, int16_t x = 0, int16_t z = 0) {
        const OV::Test::TestActor t = OV::Test::PlaceTestActor(slot);
        Game::Actor& actor = *t.actor;
        Game::ActorStats& stats = *t.stats;
        Game::ActorModel& model = *t.model;
        actor.kind = 0;
        actor.retain = 1;
        model = {};
        model.x = x;
        model.z = z;
        model.parentId = 255;
        model.actorId = static_cast<uint8_t>(slot);
        Game::g_ActorModelTable[slot] = &model;
        stats.owner = static_cast<uint8_t>(slot);
        stats.hp = stats.maximumHp = hp;
        stats.mp = stats.maximumMp = 50;
        for (Game::ActorBodyPart& part : stats.bodyParts) part.hp = part.maximumHp = 20;
        return stats;
    }
    Game::Actor& ActorAt(int slot) { return *Game::g_ActorTable[slot]; }

    Game::ActionRecord& Action(int number, uint32_t costKind = 0, uint32_t cost = 0, uint32_t category = 1) {
        Game::ActionRecord& r = Game::g_ActionTable.records[number];
        r.number = static_cast<uint8_t>(number);
        r.flags = static_cast<uint8_t>(1 | (costKind & 7) << 1 | (category & 15) << 4);
        r.cost = static_cast<uint8_t>(cost);
        return r;
    }

    static void FillTables(const CallbackTableFixture& f) {
        using Table = Game::FormulaOperation::Table;
        Fill(Game::g_HitChanceTable, f.hit, Table::HitChance);
        Fill(Game::g_ConditionTable, f.condition, Table::Condition);
        Fill(Game::g_AmountCalculatorTable, f.amount, Table::Amount);
        Fill(Game::g_EffectCallbackTable, f.effect, Table::Effect);
    }

    // The next values ShuffledRandom(range) will give, without drawing them.
    static std::vector<int32_t> PeekShuffled(std::vector<int32_t> ranges) {
        const uint32_t state = Game::g_RandomState;
        const Game::RandomShuffleTable table = Game::g_RandomShuffleTable;
        std::vector<int32_t> out;
        for (int32_t range : ranges) out.push_back(Game::ShuffledRandom(range));
        Game::g_RandomState = state;
        Game::g_RandomShuffleTable = table;
        return out;
    }

private:
    template <typename F, size_t N>
    static void Fill(F* (&table)[N], const std::vector<std::pair<int, const char*>>& slots,
                     Game::FormulaOperation::Table kind) {
        for (const auto& [slot, name] : slots) {
            const void* op = Game::FindFormulaOperation(kind, name);
            if (op == nullptr || slot < 0 || static_cast<size_t>(slot) >= N) {
                throw std::invalid_argument(std::string("no operation ") + name);
            }
            table[slot] = reinterpret_cast<F*>(const_cast<void*>(op));
        }
    }

    std::deque<Game::Actor> actors_;
    std::deque<Game::ActorStats> stats_;
    std::deque<Game::ActorModel> models_;
};

}  // namespace OV::Test
