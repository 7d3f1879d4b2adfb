#include "game/base/ResumedEnemy.h"

namespace OV::Game {

// Where a loaded game keeps its room enemies is not known (the saved state carries none):
// no enemy is resumed.
const ResumedEnemy* FindResumedEnemy(int32_t) { return nullptr; }

}  // namespace OV::Game
