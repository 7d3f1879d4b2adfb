#pragma once
// Where the session code takes part in a resume: zone entry asks whether one is
// staged, room entry applies it before the room's entry events, and every way back to
// the title or into a new game cancels it. A failure is kept as text for the next save
// request to show.

#include <cstdint>
#include <string>

namespace OV::Game {

// 1 while a resume is pending.
int IsNativeResumeStaged();
// Whether the staged resume carries the room cache of the saved room (every resume but
// a clear-game restart's): room entry keeps it then, whatever area it enters from.
bool StagedResumeKeepsRoomCache();
// Finishes the staged resume; false leaves its text in the last resume error (room
// entry then goes to the title, which cancels the resume).
bool ApplyStagedResume();
// Cancels a pending resume and resets the save controller.
void CancelStagedResume();
// The same without the controller reset.
void CancelStagedResumeOnly();

// Empty when the last staged resume succeeded or none was tried.
const char* GetLastResumeError();
void ClearLastResumeError();

}  // namespace OV::Game
