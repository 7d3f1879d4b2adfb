#pragma once
// The option settings block: menu switches, control bindings and the save counters
// that the option screens and the save flow keep.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

// optionFlags: mode_flags bits 0-3, container_empty bit 4, ability_timing bit 5,
// weapon_status bit 6, armor_status bit 7.
struct OptionSettings {
    uint8_t optionFlags;
    uint8_t cursorMemory;
    uint16_t menuFlags;
    uint32_t campaignIdentity;
    uint8_t information;
    uint8_t simpleMap;
    uint8_t monoSound;
    uint8_t vibration;
    std::array<uint8_t, 4> chainBindings;
    std::array<uint8_t, 4> defenseBindings;
    uint32_t sourceSaveKey;
    uint16_t cumulativeSaves;
    uint16_t currentGameSaves;
    uint32_t sourceSaveGeneration;
};

// Layout checks: sizes and offsets are part of the record's contract.
static_assert(sizeof(OptionSettings) == 32 && offsetof(OptionSettings, chainBindings) == 12 &&
              offsetof(OptionSettings, sourceSaveGeneration) == 28);

}  // namespace OV::Game
