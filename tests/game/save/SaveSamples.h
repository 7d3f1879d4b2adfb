#pragma once
// Save states for tests and benchmarks: random bytes masked to what a document
// carries and shaped to pass the semantic checks, and a full, realistic state.

#include "game/save/SaveState.h"

#include <cstring>
#include <random>

namespace OV::Game::Save::Samples {

// Clears what the document does not carry, so that a read-back record compares equal.
inline void MaskToDocument(SaveState& s) {
    for (uint8_t& learned : s.learned_actions) learned = learned & 1;
    s.tavrek.head_word = 0;
    auto lists = [](auto& items) {
        for (auto& shield : items.shields) shield.reserved_02 = 0;
        for (auto& blade : items.blades) blade.reserved_11 = 0;
        for (auto& gem : items.gems) gem.reserved_03 = 0;
    };
    lists(s.inventory);
    lists(s.storage);
    s.score.reserved_10 = 0;
    s.score.reserved_8a = 0;
    for (auto& entry : s.room_cache) {
        for (auto& actor : entry.actors) actor.reserved_1e = 0;
    }
    s.location.reserved_06 = 0;
    s.location.reserved_26 = 0;
    if (!s.has_new_game_entry) s.new_game_entry = NewGameEntry{};
    std::memset(reinterpret_cast<unsigned char*>(&s) + offsetof(SaveState, has_new_game_entry) + 1, 0,
                sizeof(SaveState) - offsetof(SaveState, has_new_game_entry) - 1);
}

// Shapes the fields that the semantic checks bound.
inline void MakeSemanticallyValid(SaveState& s, std::mt19937_64& rng) {
    s.generation = 1 + rng() % 1000000;
    s.saved_unix_ms = rng() % 253402300800000ull;
    s.has_new_game_entry = rng() & 1;
    if (s.has_new_game_entry) {
        s.new_game_entry.zone = 1;
        s.new_game_entry.room = 0;
    }
    s.location.zone = static_cast<uint16_t>(1 + rng() % 255);
    s.location.room = static_cast<uint16_t>(rng() % 256);
    s.location.scene = static_cast<uint16_t>(rng() % 1024);
    s.location.facing = static_cast<int32_t>(rng() % 4096);
    s.location.floor_layer = rng() & 1;
    s.location.previous_tile.layer = rng() & 1;
    s.location.saved_placement.tile.layer = rng() & 1;
    s.room_cache_slot = rng() % 4;
    s.play_ticks = rng() % 21816000;
    s.random.shuffle_index = rng() % 97;
    for (int32_t& entry : s.random.shuffle) entry = static_cast<int32_t>(rng() % 32768);
    for (auto& entry : s.room_cache) entry.next_slot = rng() % 8;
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
    s.learned_actions.fill(1);
    s.visits.maps.fill(0xFFFFFFFFu);
    s.visits.areas.fill(0xFFFFFFFFu);
    s.score.defeated_enemies.fill(0xFFFFFFFFu);
    return s;
}

}  // namespace OV::Game::Save::Samples
