/*
 * Resets by assigning a fresh table, which restores trainingDraw to ShuffledRandom, not null.
 */
#include "game/base/TestSeams.h"

namespace OV::Game {

TestSeams g_TestSeams{};

void ResetTestSeams() { g_TestSeams = TestSeams{}; }

}  // namespace OV::Game
