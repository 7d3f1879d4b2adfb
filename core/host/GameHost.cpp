#include "core/host/GameHost.h"

#include "core/Log.h"
#include "core/console/PadPorts.h"
#include "core/host/Sessions.h"

#include <stdexcept>

namespace OV::Core {
namespace {

bool g_ReturnReported = false;

}  // namespace

void CreateGameHost(GameHost& host, const GameHostSettings& settings) {
    if (Status complete = CheckGameInterface(settings.game); !complete) throw std::runtime_error(complete.ErrorText());
    host.disc = settings.disc;
    host.saveDirectory = settings.saveDirectory;
    host.ticks = 0;
    host.game = settings.game;
    if (host.saveDirectory) host.game.setSaveDirectory(*host.saveDirectory);
    if (Status filled = host.game.initModuleData(); !filled) {
        LogFormat(LogLevel::Error, "boot", "{}; game execution was not started", filled.ErrorText());
        throw std::runtime_error("Required module data initialization failed: " + filled.ErrorText());
    }
    BindSessionGame(&host.game);
    host.fiber = std::make_unique<GameFiber>();
    CreateGameFiber(*host.fiber, host.game.entry, settings.stackBytes);
}

void GameHostTick(GameHost& host, const HostPadState& pad, bool connected) {
    FeedPadPort(0, pad, connected);
    const bool running = host.fiber != nullptr && ResumeGameFiber(*host.fiber);
    if (!running && !g_ReturnReported) {
        g_ReturnReported = true;
        LogFormatPlain(LogLevel::Warn, "boot", "the game's main loop returned");
    }
    host.ticks += 1;
}

bool GameFinished(const GameHost& host) { return host.fiber == nullptr || host.fiber->finished; }

void DestroyGameHost(GameHost& host) {
    // A host that never started has no game to tell.
    if (host.game.shutdownSaves != nullptr) host.game.shutdownSaves();
    if (host.game.clearFieldFrameActive != nullptr) host.game.clearFieldFrameActive();
    if (host.fiber) DestroyGameFiber(*host.fiber);
    host.fiber.reset();
    host.saveDirectory.reset();
    BindSessionGame(nullptr);
    host.game = GameInterface{};
}

void ResetGameHostState() { g_ReturnReported = false; }

}  // namespace OV::Core
