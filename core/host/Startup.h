#pragma once
// How a run of OV.Desktop begins and ends: the logging options, the start function
// (crash handlers, disc, data folder, run options) and RunGame (window, presenter,
// sound, input, game host, hang watchdog, frame loop, and teardown in reverse).

#include "core/host/GameInterface.h"
#include "core/host/HostServices.h"
#include "core/host/RunSettings.h"

#include <stdexcept>
#include <string>

namespace OV::Core {

// A start-up failure; AppMain shows it in the "Game startup failed" box.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Exit code: 0 after a normal run, 1 after a start-up failure. An incomplete game
// interface is refused before anything starts, with a message naming its empty entry.
int AppMain(int argc, char** argv, const HostServices& services, const GameInterface& game);
int StartGame(int argc, char** argv, const HostServices& services, const GameInterface& game);
// gameplayTrace: the game's trace for the run, or null (nothing in the program makes
// one); with one, every tick is observed and a failed trace stops the run with
// "detailed gameplay trace failed".
int RunGame(const OpenedDisc* disc, const RunSettings& settings, const HostServices& services,
            const GameInterface& game, void* gameplayTrace = nullptr);

// The folder holding the data manifest: --data, else the folder of the first
// "Native/data/files.tsv" found from the program's folder upwards.
std::optional<std::filesystem::path> FindDataFolder(int argc, const char* const* argv);

// The disc image: --disc, else OV_DISC, else "disks/<discName>.cue" or the folder
// "disks/<discName>" found from the program's folder upwards.
std::optional<std::filesystem::path> FindDiscPath(int argc, const char* const* argv, std::string_view discName);

}  // namespace OV::Core
