#pragma once
// The game's top level: a session runner that runs the title or the battle session
// and is re-entered by a non-local return when the game moves between them. The
// jump stays on the stack it was taken on (the game fiber); the abandoned frames
// are discarded without running their destructors, and the game's global records
// keep their contents.

#include <cstdint>

namespace OV::Core {

using SessionEntry = uint32_t (*)();

inline constexpr uint32_t kSessionRefused = 0xFFFFFFFFu;

// Runs the title entry first and after TransitionToTitle, the battle entry after
// TransitionToBattle; returns the result of the entry that returns normally.
// Missing entries or a runner already running: kSessionRefused.
uint32_t RunSessions(SessionEntry title, SessionEntry battle);

// Non-local returns to the running RunSessions; with none running the process aborts.
[[noreturn]] void TransitionToTitle();
[[noreturn]] void TransitionToBattle();

bool SessionRunning();

// Clears the runner's state (tests).
void ResetSessionRunner();

}  // namespace OV::Core
