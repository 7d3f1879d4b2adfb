#pragma once
// Stand-in for the staged resume of a loaded game until the save flow lands: no
// resume is ever staged.

#include <cstdint>

namespace OV::Game {

struct ResumeStandIn {
    bool staged = false;
    bool applies = true;
    int32_t applied = 0;
};
extern ResumeStandIn g_ResumeStandIn;

bool IsNativeResumeStaged();
// Applies the staged resume at room entry; false sends the game to the title.
bool ApplyStagedResume();

void ResetResumeStandInState();

}  // namespace OV::Game
