#include "game/save/SaveFlowStandIn.h"

namespace OV::Game {

const ResumedEnemy* FindResumedEnemy(int32_t) { return nullptr; }

bool HasNativeSaves() { return false; }
void StageEndingClearSave() {}
int32_t PollTitleLoad() { return -1; }
int32_t PollEndingClearSave() { return 0; }
void AdvanceScrambleSeed() {}

}  // namespace OV::Game
