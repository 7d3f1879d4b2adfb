// OV.Launcher: verifies the disc, prepares the assets and starts the game.
#include "core/CrashHandler.h"
#include "core/platform/Platform.h"
#include "launcher/Startup.h"
#include "launcher/window/App.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    OV::Core::InstallCrashHandlers();
    OV::Launcher::StartupEnvironment environment;
    environment.gameFolder = OV::Core::BasePath();
    environment.userDataDirectory = [] { return OV::Core::UserDataDirectory(); };
    environment.showError = [](const std::string& text) { OV::Core::ShowErrorMessageBox("Ostrevane Native", text); };
    environment.askYesNo = [](const std::string& title, const std::string& text) {
        return OV::Core::AskYesNoMessageBox(title, text);
    };
    environment.runWindow = [](const OV::Launcher::Settings& settings, const std::filesystem::path& game,
                               const std::filesystem::path& state) { return OV::Launcher::App::Run(settings, game, state); };
    return OV::Launcher::RunLauncher(std::vector<std::string>(argv, argv + argc), environment);
}
