#include "core/host/Sessions.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "core/host/GameFiber.h"

#include <cstdlib>

namespace OV::Core {
namespace {

struct SessionRunner {
    bool running = false;
    const GameInterface* game = nullptr;
    SessionEntries entries;
};
SessionRunner g_SessionRunner;

uint32_t RunChosenSession(SessionEntry entry) {
    const GameInterface& game = *g_SessionRunner.game;
    const uint32_t result = entry();
    game.clearSessionTransitionState();
    game.cancelStagedResume();
    g_SessionRunner.running = false;
    game.clearFieldFrameActive();
    if (void (*finished)() = g_SessionRunner.entries.finished; finished != nullptr) {
        g_SessionRunner.entries = SessionEntries{};
        finished();
    }
    return result;
}

// The fiber's entries after a change: the target session, then the fiber ends.
void RestartAtTitle() { RunChosenSession(g_SessionRunner.entries.title); }
void RestartAtBattle() { RunChosenSession(g_SessionRunner.entries.battle); }

[[noreturn]] void LeaveSession(GameEntry restart, const char* name) {
    if (!g_SessionRunner.running) {
        FatalStopFormat("boot", "native session transition to {} without a running session", name);
    }
    g_SessionRunner.game->clearSessionTransitionState();
    g_SessionRunner.game->clearFieldFrameActive();
    LogFormat(LogLevel::Debug, "boot", "native session transition: {}", name);
    RestartGameFiber(restart);
}

}  // namespace

void BindSessionGame(const GameInterface* game) {
    g_SessionRunner.game = game;
    g_SessionRunner.running = false;
}

uint32_t RunSessions() {
    if (g_SessionRunner.game == nullptr) return kSessionRefused;
    return RunSessionsWith({g_SessionRunner.game->titleSession, g_SessionRunner.game->battleSession, nullptr});
}

uint32_t RunSessionsWith(const SessionEntries& entries) {
    if (g_SessionRunner.game == nullptr || g_SessionRunner.running) return kSessionRefused;
    const GameInterface& game = *g_SessionRunner.game;
    game.clearSessionTransitionState();
    g_SessionRunner.running = true;
    g_SessionRunner.entries = entries;
    game.clearFieldFrameActive();
    return RunChosenSession(entries.title);
}

void TransitionToTitle() {
    if (g_SessionRunner.running) g_SessionRunner.game->cancelStagedResume();
    LeaveSession(RestartAtTitle, "title");
}

void TransitionToBattle() { LeaveSession(RestartAtBattle, "battle"); }

bool SessionRunning() { return g_SessionRunner.running; }

void ResetSessionRunnerState() { g_SessionRunner = SessionRunner{}; }

}  // namespace OV::Core
