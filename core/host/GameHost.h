#pragma once
// The per-run host of the game: the save folder, module data and the game fiber;
// one Tick feeds pad port 0 and runs the game up to its next vertical blank.

#include "core/host/GameFiber.h"
#include "core/host/GameInterface.h"
#include "core/host/HostPadState.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace OV::Core {

struct GameHostSettings {
    std::shared_ptr<void> disc;  // kept, not used by the host
    std::optional<std::filesystem::path> saveDirectory;
    // Complete (CheckGameInterface); the host keeps a copy for the run.
    GameInterface game;
    size_t stackBytes = kGameFiberStackBytes;
};

struct GameHost {
    std::shared_ptr<void> disc;
    std::optional<std::filesystem::path> saveDirectory;
    uint64_t ticks = 0;
    GameInterface game;
    std::unique_ptr<GameFiber> fiber;
};

// Raises std::runtime_error("Required module data initialization failed: <count and
// the first failed module file or row, and why>") when a module-data entry fails,
// and the interface check's message for an incomplete game.
void CreateGameHost(GameHost& host, const GameHostSettings& settings);
void GameHostTick(GameHost& host, const HostPadState& pad, bool connected);
bool GameFinished(const GameHost& host);
void DestroyGameHost(GameHost& host);

// Forgets that "the game's main loop returned" was logged (tests).
void ResetGameHostState();

}  // namespace OV::Core
