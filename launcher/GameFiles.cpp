#include "launcher/GameFiles.h"

#include "core/Process.h"
#include "launcher/CueCheck.h"

#include <fmt/format.h>

#include <csignal>

namespace OV::Launcher {
namespace fs = std::filesystem;

const std::vector<std::string>& RequiredGameFiles() {
    static const std::vector<std::string> files = {kDesktopProgram, kExtractProgram};
    return files;
}

Core::Status CheckGameFiles(const fs::path& gameFolder) {
    for (const std::string& file : RequiredGameFiles())
        if (Core::Status readable = RequireReadableFile(gameFolder / file); !readable) return readable;
    return {};
}

Core::Status RunSetupChild(const fs::path& stateFolder, const fs::path& staging, std::vector<std::string> arguments,
                           std::chrono::milliseconds timeLimit) {
    const fs::path log = stateFolder / "setup.log";
    const Core::Result<int32_t> ran = Core::RunProcess(arguments, log, timeLimit);
    // The launcher interrupted, or the child ended by Ctrl-C or SIGTERM on its own.
    const bool childInterrupted =
        ran && (*ran == Core::kSignalExitBase + SIGINT || *ran == Core::kSignalExitBase + SIGTERM);
    if (Core::InterruptSignal() != 0 || childInterrupted) {
        // Nothing half-prepared stays behind; the next Play starts afresh.
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        return Core::MakeError(fmt::format("Asset setup was interrupted; nothing of it was kept.\nSee {}", log.string()));
    }
    if (ran && *ran == 0) return {};
    const std::string detail = ran ? fmt::format("exit code {}", *ran) : ran.ErrorText();
    return Core::MakeError(fmt::format("Asset setup failed: {}\nSee {}\nIncomplete assets retained at {}", detail,
                                       log.string(), staging.string()));
}

std::vector<std::string> BuildGameCommandLine(const fs::path& gameFolder, const fs::path& assets,
                                              const Settings& settings) {
    return {(gameFolder / kDesktopProgram).string(), "--data", assets.string(), "--save-dir", settings.saves.string()};
}

}  // namespace OV::Launcher
