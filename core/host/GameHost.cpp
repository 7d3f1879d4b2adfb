#include "core/host/GameHost.h"

#include "core/CombatLab.h"
#include "core/Log.h"
#include "core/host/NeighbourServices.h"
#include "core/host/PadPorts.h"

#include <stdexcept>

namespace OV::Core {
namespace {

bool gReturnReported = false;

}  // namespace

void CreateGameHost(GameHost& host, const GameHostSettings& settings) {
    host.disc = settings.disc;
    host.saveDirectory = settings.saveDirectory;
    host.ticks = 0;
    if (host.saveDirectory) SetNativeSaveDirectory(*host.saveDirectory);
    const uint32_t failures = settings.initModuleData ? settings.initModuleData() : 0;
    if (failures != 0) {
        LogFormat(LogLevel::Error, "boot", "{} required module data entries failed; game execution was not started",
                  failures);
        throw std::runtime_error("Required module data initialization failed");
    }
    host.fiber = std::make_unique<GameFiber>();
    CreateGameFiber(*host.fiber, settings.entry, settings.stackBytes);
}

void GameHostTick(GameHost& host, const HostPadState& pad, bool connected) {
    FeedPadPort(0, pad, connected);
    const bool running = host.fiber != nullptr && ResumeGameFiber(*host.fiber);
    if (!running && !gReturnReported) {
        gReturnReported = true;
        LogFormatPlain(LogLevel::Warn, "boot", "the game's main loop returned");
    }
    host.ticks += 1;
}

bool GameFinished(const GameHost& host) { return host.fiber == nullptr || host.fiber->finished; }

void DestroyGameHost(GameHost& host) {
    ShutdownNativeSaves();
    ClearFieldFrameActive();
    if (host.fiber) DestroyGameFiber(*host.fiber);
    host.fiber.reset();
    host.saveDirectory.reset();
}

void ResetGameHostReport() { gReturnReported = false; }

}  // namespace OV::Core
