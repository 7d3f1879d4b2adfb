// OV.Launcher: verifies the disc, prepares the assets and starts the game.
#include "core/platform/Platform.h"
#include "launcher/Startup.h"

int main(int argc, char** argv) { return OV::Launcher::LauncherMain(argc, argv, OV::Core::BasePath()); }
