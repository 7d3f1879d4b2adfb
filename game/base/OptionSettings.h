#pragma once
// The option settings block: menu switches, control bindings and the save counters
// that the option screens and the save flow keep. One global instance that the whole
// game reads; saves carry it whole.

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

inline constexpr uint8_t kOptionContainerEmpty = 1u << 4, kOptionAbilityTiming = 1u << 5,
                          kOptionWeaponStatus = 1u << 6, kOptionArmorStatus = 1u << 7;
// Rows 4, 5, 7, 8 and 10 of the main menu.
inline constexpr uint16_t kDefaultMenuFlags = 0x02D8;

extern OptionSettings g_OptionSettings;

// The settings of a new game: container empty and ability timing on, cursor memory and
// information on, the minimap with its frame, rows 4, 5, 7, 8 and 10 enabled.
void ResetOptionSettings();
// The option that shows the battle info messages.
bool InfoMessagesEnabled();

}  // namespace OV::Game
