/*
 * Answers the resume calls from one global record: applying counts the call, unstages the resume
 * and returns the preset result.
 */
#include "game/save/ResumeStandIn.h"

namespace OV::Game {

ResumeStandIn g_ResumeStandIn;

bool IsNativeResumeStaged() { return g_ResumeStandIn.staged; }
bool ApplyStagedResume() {
    ++g_ResumeStandIn.applied;
    g_ResumeStandIn.staged = false;
    return g_ResumeStandIn.applies;
}

void ResetResumeStandInState() { g_ResumeStandIn = ResumeStandIn{}; }

}  // namespace OV::Game
