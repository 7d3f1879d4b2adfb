#pragma once
// The fiber the game logic runs on: its own 16 MiB stack (mapped, with a guard
// page below it), entered by the host once per tick and left at the game's
// vertical-blank wait, or for good when the game starts the fiber again at another
// entry. Nothing unwinds across a switch: an exception that leaves the game's entry
// is caught on the fiber, the fiber finishes, and the host rethrows it on its own
// stack; a restart drops the frames on the stack without running their destructors.

#include <ucontext.h>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace OV::Core {

using GameEntry = void (*)();

inline constexpr size_t kGameFiberStackBytes = 0x1000000;

struct GameFiber {
    GameEntry entry = nullptr;
    GameEntry restartEntry = nullptr;  // set by RestartGameFiber until the host takes it
    ucontext_t context{};
    ucontext_t hostContext{};
    void* mapping = nullptr;  // guard page followed by the stack
    size_t mappingBytes = 0;
    size_t stackBytes = 0;
    bool created = false;
    bool started = false;
    bool finished = false;
    std::exception_ptr failure;
    // Sanitizer bookkeeping of the two stacks.
    void* fakeStack = nullptr;
    const void* hostStackBottom = nullptr;
    size_t hostStackBytes = 0;
};

// Maps the stack and prepares the context. Failure logs "CreateFiber failed ({})"
// at error on `fiber` with the system error code and leaves the fiber finished.
void CreateGameFiber(GameFiber& fiber, GameEntry entry, size_t stackBytes = kGameFiberStackBytes);

// Runs the fiber until it yields or finishes. False at once when it has finished;
// otherwise whether it is still unfinished after this run. An exception that left
// the entry is rethrown here, once.
bool ResumeGameFiber(GameFiber& fiber);

// On the game fiber: leaves the running stack for good; within the same resume the
// host starts the fiber again at entry on a fresh stack. Globals keep their
// contents. Off the fiber the process aborts: there is no stack to leave.
[[noreturn]] void RestartGameFiber(GameEntry entry);

// On the game fiber: back to the host. Anywhere else: nothing.
void YieldToHost();
bool IsOnGameFiber();

// Frees the stack; the fiber must not be running.
void DestroyGameFiber(GameFiber& fiber);

// The fiber the host has switched into, or none.
GameFiber* CurrentGameFiber();

}  // namespace OV::Core
