#pragma once

namespace OV::Game {

// Clears every record of the trace and combat-lab folder (tests).
void ResetTraceState();

}  // namespace OV::Game
