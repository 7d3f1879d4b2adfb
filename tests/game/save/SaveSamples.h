#pragma once
// Save states for tests and benchmarks: random bytes masked to what a document
// carries and shaped to pass the semantic checks, and a full, realistic state.

#include "game/save/SaveState.h"

#include <cstring>
#include <random>

namespace OV::Game::Save::Samples {

// Clears what the document does not carry, so that a read-back record compares equal.
inline void MaskToDocument(SaveState& s) {
    for (uint8_t& learned : s.body.learnedActions) learned = learned & 1;
    s.body.tavrek.headWord = 0;
    auto lists = [](auto& items) {
        for (auto& shield : items.shields) shield.reserved02 = 0;
        for (auto& blade : items.blades) blade.reserved11 = 0;
        for (auto& gem : items.gems) gem.reserved03 = 0;
    };
    lists(s.body.inventory);
    lists(s.body.storage);
    s.body.score.reserved10 = 0;
    s.body.score.reserved8a = 0;
    for (auto& entry : s.body.roomCache) {
        for (auto& actor : entry.actors) actor.reserved1e = 0;
    }
    s.body.location.reserved06 = 0;
    s.body.location.reserved26 = 0;
    if (!s.hasNewGameEntry) s.newGameEntry = NewGameEntry{};
    std::memset(reinterpret_cast<unsigned char*>(&s) + offsetof(SaveState, hasNewGameEntry) + 1, 0,
                sizeof(SaveState) - offsetof(SaveState, hasNewGameEntry) - 1);
}

// Shapes the fields that the semantic checks bound.
inline void MakeSemanticallyValid(SaveState& s, std::mt19937_64& rng) {
    s.generation = 1 + rng() % 1000000;
    s.savedUnixMs = rng() % 253402300800000ull;
    s.hasNewGameEntry = rng() & 1;
    if (s.hasNewGameEntry) {
        s.newGameEntry.zone = 1;
        s.newGameEntry.room = 0;
    }
    s.body.location.zone = static_cast<uint16_t>(1 + rng() % 255);
    s.body.location.room = static_cast<uint16_t>(rng() % 256);
    s.body.location.scene = static_cast<uint16_t>(rng() % 1024);
    s.body.location.facing = static_cast<int32_t>(rng() % 4096);
    s.body.location.floorLayer = rng() & 1;
    s.body.location.previousTile.layer = rng() & 1;
    s.body.location.savedPlacement.tile.layer = rng() & 1;
    s.body.roomCacheSlot = rng() % 4;
    s.body.playTicks = rng() % 21816000;
    s.body.random.shuffleIndex = rng() % 97;
    for (int32_t& entry : s.body.random.shuffle) entry = static_cast<int32_t>(rng() % 32768);
    for (auto& entry : s.body.roomCache) entry.nextSlot = rng() % 8;
}

inline SaveState RandomState(uint64_t seed) {
    std::mt19937_64 rng(seed);
    SaveState s{};
    auto* bytes = reinterpret_cast<unsigned char*>(&s);
    for (size_t i = 0; i < sizeof(SaveState); ++i) bytes[i] = static_cast<unsigned char>(rng());
    MakeSemanticallyValid(s, rng);
    MaskToDocument(s);
    return s;
}

// Every storage and carried slot filled, every identifier set full: the largest document.
inline SaveState FullState() {
    SaveState s = RandomState(20240601);
    s.body.learnedActions.fill(1);
    s.body.visits.maps.fill(0xFFFFFFFFu);
    s.body.visits.areas.fill(0xFFFFFFFFu);
    s.body.score.defeatedEnemies.fill(0xFFFFFFFFu);
    return s;
}

}  // namespace OV::Game::Save::Samples
