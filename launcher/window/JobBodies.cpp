// The launcher operations behind the window's jobs, in one place.

#include "core/Process.h"
#include "extract/FfmpegTools.h"
#include "launcher/Release.h"
#include "launcher/Settings.h"
#include "launcher/Verify.h"
#include "launcher/window/JobServices.h"

namespace OV::Launcher {

namespace {

Core::Status Unavailable(const char* what) {
    return Core::MakeError(std::string(what) + " is not available in this build.");
}

}  // namespace

JobServices DefaultJobServices() {
    JobServices services;
    services.verifyDisc = [](const std::filesystem::path& image, const JobServices::PercentProgress& progress) -> Core::Status {
        Core::Result<VerifiedDisc> disc = VerifyBin(image, progress);
        if (!disc.Ok()) return std::move(disc).TakeError();
        return {};
    };
    services.prepare = [](const Settings&, const std::filesystem::path&, const std::filesystem::path&,
                          const JobServices::StageProgress&) -> Core::Result<std::filesystem::path> {
        return Unavailable("Asset preparation").TakeError();
    };
    services.gameCommandLine = [](const std::filesystem::path& gameFolder, const std::filesystem::path& assets,
                                  const Settings& settings) {
        return std::vector<std::string>{(gameFolder / "OV.Desktop").string(), "--data", assets.string(), "--save-dir",
                                        settings.saves.string()};
    };
    services.runProcess = [](const std::vector<std::string>& arguments, const std::filesystem::path& output) {
        return Core::RunProcess(arguments, output);
    };
    services.fetchLatestRelease = []() -> Core::Result<ReleaseOffer> { return Unavailable("The release check").TakeError(); };
    services.installUpdate = [](const ReleaseOffer&, const std::filesystem::path&, const JobServices::TextProgress&) {
        return Unavailable("The update install");
    };
    services.startUpdatedLauncher = [](const std::filesystem::path&, const std::filesystem::path&) {
        return Unavailable("The launcher restart");
    };
    services.installedVersion = [](const std::filesystem::path& gameFolder) { return ReadInstalledVersion(gameFolder); };
    services.findFfmpeg = [] { return Extract::FindFfmpeg(); };
    services.saveSettings = [](const std::filesystem::path& stateFolder, const Settings& settings) {
        return SaveSettings(stateFolder, settings);
    };
    return services;
}

}  // namespace OV::Launcher
