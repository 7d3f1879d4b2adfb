#pragma once
// Stand-in for the title screen and the score record until they land: the title menu
// starts a new game at once.

#include "game/screens/ScoreRecord.h"

#include <cstdint>

namespace OV::Game {

// Start kind 0 (new game), with the start entry a new game begins at.
uint32_t RunTitleMenu();
// Sets the start entry for a start kind: 0 zone 1 room 0, 3 zone 20 room 0, 4 zone 2 room 1.
void ApplyStartKind(int32_t kind);

// The live score record (defeat tallies among its fields).
extern ScoreRecord g_ScoreRecord;

void ResetScreensStandInState();

}  // namespace OV::Game
