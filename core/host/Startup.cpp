#include "core/host/Startup.h"

#include "core/HangWatchdog.h"
#include "core/Log.h"
#include "core/host/CommandLine.h"
#include "core/host/FrameLoop.h"
#include "core/host/GameHost.h"
#include "core/host/HostInput.h"
#include "core/platform/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace OV::Core {
namespace {

constexpr const char* kRefusedObservations = "player observations/verification log require detailed logging";

// Releases, in reverse order of creation, whatever RunGame has made so far; also
// on the way out of a failure.
struct RunResources {
    const HostServices& services;
    HostWindow window;
    bool presenter = false;
    bool audio = false;
    HostInput input;
    bool inputReady = false;
    GameHost host;
    bool hostReady = false;
    std::unique_ptr<HangWatchdog> watchdog;

    explicit RunResources(const HostServices& s) : services(s) {}
    RunResources(const RunResources&) = delete;
    RunResources& operator=(const RunResources&) = delete;
    ~RunResources() {
        StopHangWatchdog(watchdog);
        if (hostReady) DestroyGameHost(host);
        if (inputReady) CloseGamepads(input);
        services.stopMovie();
        if (audio) services.destroyAudio();
        if (presenter) services.releasePresenter();
        DestroyHostWindow(window);
    }
};

// The logging options, checked and applied before the start; an error message, or empty.
std::string CheckLoggingOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option != "--log-level" && option != "--log-channels") continue;
        if (i + 1 >= argc) return fmt::format("{} requires a value", option);
        const std::string_view value = argv[i + 1];
        if (value.size() >= 2 && value.starts_with("--")) return fmt::format("{} requires a value", option);
        if (option == "--log-level") {
            const std::optional<LogLevel> level = ParseLogLevel(value);
            if (!level) return "--log-level expects trace, debug, info, warn, error, or off";
            SetLogLevel(*level);
        } else if (!SetLogChannels(value)) {
            return "--log-channels expects comma-separated names (no spaces), or *";
        }
        ++i;
    }
    return {};
}

}  // namespace

std::optional<std::filesystem::path> FindDiscPath(int argc, const char* const* argv, std::string_view discName) {
    if (const std::optional<std::string> disc = FindOptionValue(argc, argv, "--disc")) return PathFromUtf8(*disc);
    if (const char* environment = std::getenv("OV_DISC"); environment != nullptr && environment[0] != '\0')
        return PathFromUtf8(environment);
    const std::string name(discName);
    if (auto found = FindNearBasePath(std::filesystem::path("disks") / (name + ".cue"))) return found;
    return FindNearBasePath(std::filesystem::path("disks") / name);
}

std::optional<std::filesystem::path> FindDataFolder(int argc, const char* const* argv) {
    if (const std::optional<std::string> data = FindOptionValue(argc, argv, "--data")) return PathFromUtf8(*data);
    if (auto manifest = FindNearBasePath(std::filesystem::path("Native") / "data" / "files.tsv"))
        return manifest->parent_path();
    return std::nullopt;
}

int AppMain(int argc, char** argv, const HostServices& services, const GameInterface& game) {
    if (Status complete = CheckGameInterface(game); !complete) {
        services.printError(complete.ErrorText());
        return 1;
    }
    SetLogLevel(LogLevel::Off);
    SetConsoleLogLevel(LogLevel::Off);
    if (HasOption(argc, argv, "--help") || HasOption(argc, argv, "-h")) {
        std::fputs(DesktopHelpText().c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    try {
        if (HasOption(argc, argv, "--player-observations") || HasOption(argc, argv, "--verification-log"))
            throw StartupError(kRefusedObservations);
        if (const std::string error = CheckLoggingOptions(argc, argv); !error.empty()) {
            services.printError(error);
            return 1;
        }
        if (Status names = CheckOptionNames(argc, argv); !names) throw StartupError(names.ErrorText());
        // The options are checked, but the game always runs with logging silenced.
        SetLogLevel(LogLevel::Off);
        SetConsoleLogLevel(LogLevel::Off);
        return StartGame(argc, argv, services, game);
    } catch (const std::exception& failure) {
        LogFormat(LogLevel::Error, "boot", "{}", failure.what());
        services.showErrorMessageBox("Game startup failed", failure.what(), nullptr);
        return 1;
    }
}

int StartGame(int argc, char** argv, const HostServices& services, const GameInterface& game) {
    services.installCrashHandlers();

    OpenedDisc disc;
    bool haveDisc = false;
    if (const std::optional<std::filesystem::path> discPath = FindDiscPath(argc, argv, game.discName)) {
        Result<OpenedDisc> opened = services.openDisc(*discPath);
        if (opened) {
            disc = std::move(*opened);
            haveDisc = true;
            LogFormat(LogLevel::Info, "boot", "disc '{}' ({} entries) from {}", disc.label, disc.entryCount,
                      PathToUtf8(*discPath));
        } else {
            LogFormat(LogLevel::Warn, "boot", "{}", opened.ErrorText());
        }
    }

    const std::optional<std::filesystem::path> data = FindDataFolder(argc, argv);
    if (!data) {
        LogFormatPlain(LogLevel::Error, "boot",
                       "no extracted data; run OV.Extract extract <disc> Native/data, or pass --data <dir>");
        services.showErrorMessageBox("Game data not prepared",
                                     "Open OV.Launcher and press Play to prepare your own game disc.", nullptr);
        return 1;
    }
    if (Status loaded = services.loadContentStore(*data); !loaded) {
        LogFormat(LogLevel::Error, "boot", "{}", loaded.ErrorText());
        services.showErrorMessageBox("Game data unavailable", loaded.ErrorText(), nullptr);
        return 1;
    }

    Result<RunSettings> settings = ParseRunSettings(argc, argv);
    if (!settings) throw StartupError(settings.ErrorText());
    return RunGame(haveDisc ? &disc : nullptr, *settings, services, game);
}

int RunGame(const OpenedDisc* disc, const RunSettings& settings, const HostServices& services,
            const GameInterface& game, void* gameplayTrace) {
    services.setEffectPathTraceRange(settings.effectPathTrace);
    LogFormat(LogLevel::Info, "boot", "run: tick limit={}, speed={}, scripted presses={}", settings.tickLimit,
              settings.speed, settings.presses.size());

    RunResources run(services);
    if (Status created = CreateHostWindow(run.window, {"Ostrevane", 1280, 960, true, true}); !created) {
        LogFormat(LogLevel::Error, "boot", "{}", created.ErrorText());
        services.showErrorMessageBox("Window initialization failed", created.ErrorText(), nullptr);
        return 1;
    }
    run.presenter = true;
    if (Status created = services.createPresenter(run.window.window); !created) {
        LogFormat(LogLevel::Error, "boot", "{}", created.ErrorText());
        services.showErrorMessageBox("Graphics initialization failed", created.ErrorText(), run.window.window);
        return 1;
    }
    if (Status opened = services.openAudio(settings.speed == 1); opened)
        run.audio = true;
    else
        LogFormat(LogLevel::Warn, "boot", "{} (continuing without audio)", opened.ErrorText());

    PrepareHostInput(run.input, services.inputDevices(), settings.useKeyboardAndGamepad);
    run.inputReady = true;

    GameHostSettings hostSettings;
    if (disc != nullptr) hostSettings.disc = disc->handle;
    hostSettings.saveDirectory = settings.saveDirectory;
    hostSettings.game = game;
    run.hostReady = true;
    CreateGameHost(run.host, hostSettings);

    run.watchdog = StartHangWatchdog(settings.tickLimit != 0);
    FrameLoopState loop;
    loop.gameplayTrace = gameplayTrace;
    RunFrameLoop(settings, run.host, run.input, run.watchdog.get(), services, loop);
    return 0;
}

}  // namespace OV::Core
