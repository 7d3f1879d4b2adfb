#pragma once
// The game's top level: a session runner that runs the title or the battle session.
// A change between them records the target and leaves the game fiber's stack for
// good; the host starts the fiber again at the target's entry within the same tick.
// The frames left behind are dropped without running their destructors, and the
// game's global records keep their contents.

#include "core/host/GameInterface.h"

#include <cstdint>

namespace OV::Core {

inline constexpr uint32_t kSessionRefused = 0xFFFFFFFFu;

// The game whose sessions the runner runs (CreateGameHost binds it; null unbinds).
void BindSessionGame(const GameInterface* game);

// On the game fiber: runs the title session and returns its result when it returns
// normally. A session entered by a change ends the fiber when it returns. No game
// bound, or a runner already running: kSessionRefused.
uint32_t RunSessions();

// The same with other session entries (a test harness's): the title and battle
// entries a change restarts the fiber at, and a step run once when the runner
// stops, whichever start of the fiber that happens in (may be null).
struct SessionEntries {
    SessionEntry title = nullptr;
    SessionEntry battle = nullptr;
    void (*finished)() = nullptr;
};
uint32_t RunSessionsWith(const SessionEntries& entries);

// Leave the running session for the title or the battle session; with none
// running the process aborts.
[[noreturn]] void TransitionToTitle();
[[noreturn]] void TransitionToBattle();

bool SessionRunning();

// Stops the runner and unbinds the game (tests).
void ResetSessionRunnerState();

}  // namespace OV::Core
