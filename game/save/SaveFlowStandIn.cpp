/*
 * Ignores its argument and answers null, so callers need a null branch.
 */
#include "game/save/SaveFlowStandIn.h"

namespace OV::Game {

const ResumedEnemy* FindResumedEnemy(int32_t) { return nullptr; }

}  // namespace OV::Game
