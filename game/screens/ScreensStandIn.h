#pragma once
// Stand-in for the title screen until it lands: the title menu starts a new game at once.

#include <cstdint>

namespace OV::Game {

// Start kind 0 (new game), with the start entry a new game begins at.
uint32_t RunTitleMenu();
// Sets the start entry for a start kind: 0 zone 1 room 0, 3 zone 20 room 0, 4 zone 2 room 1.
void ApplyStartKind(int32_t kind);

}  // namespace OV::Game
