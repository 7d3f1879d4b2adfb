#pragma once
// The availability word a menu opens with: what the player's state allows (stance,
// model, MP, HP, statuses), and how the menu was opened.

#include <cstdint>

namespace OV::Game {

// Opened directly on a screen (not through the pause menu's rows); a container screen.
inline constexpr uint32_t kAvailabilityDirect = 1u << 9, kAvailabilityContainer = 1u << 10;

// mode 2: a direct screen.
uint32_t ComputeMenuAvailabilityFlags(int32_t mode);

}  // namespace OV::Game
