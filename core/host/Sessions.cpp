#include "core/host/Sessions.h"

#include "core/CombatLab.h"
#include "core/Log.h"
#include "core/host/NeighbourServices.h"

#include <csetjmp>
#include <cstdlib>

namespace OV::Core {
namespace {

// The value of the return point: 0 the first time, then the transition taken.
enum SessionJump : int { kToTitle = 1, kToBattle = 2 };

struct SessionRunner {
    bool running = false;
    std::jmp_buf returnPoint;
    SessionEntry title = nullptr;
    SessionEntry battle = nullptr;
};
SessionRunner gRunner;

// Kept out of RunSessions so that no local of the frame that set the return point
// changes between the setjmp and a jump back to it.
uint32_t RunChosenSession(SessionEntry entry) {
    const uint32_t result = entry();
    ClearSessionTransitionState();
    CancelStagedResume();
    gRunner.running = false;
    ClearFieldFrameActive();
    return result;
}

[[noreturn]] void JumpToRunner(int jump, const char* name) {
    if (!gRunner.running) {
        LogFormat(LogLevel::Error, "boot", "native session transition to {} without a running session", name);
        std::abort();
    }
    ClearSessionTransitionState();
    ClearFieldFrameActive();
    LogFormat(LogLevel::Debug, "boot", "native session transition: {}", name);
    std::longjmp(gRunner.returnPoint, jump);
}

}  // namespace

uint32_t RunSessions(SessionEntry title, SessionEntry battle) {
    if (title == nullptr || battle == nullptr || gRunner.running) return kSessionRefused;
    ClearSessionTransitionState();
    gRunner.running = true;
    gRunner.title = title;
    gRunner.battle = battle;
    ClearFieldFrameActive();
    if (setjmp(gRunner.returnPoint) == kToBattle) return RunChosenSession(gRunner.battle);
    return RunChosenSession(gRunner.title);
}

void TransitionToTitle() {
    CancelStagedResume();
    JumpToRunner(kToTitle, "title");
}

void TransitionToBattle() { JumpToRunner(kToBattle, "battle"); }

bool SessionRunning() { return gRunner.running; }

void ResetSessionRunner() { gRunner.running = false, gRunner.title = nullptr, gRunner.battle = nullptr; }

}  // namespace OV::Core
