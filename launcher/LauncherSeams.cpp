/*
 * Defines the launcher's single table of overrides and empties it on reset.
 */
#include "launcher/LauncherSeams.h"

namespace OV::Launcher {

LauncherSeams g_LauncherSeams;

void ResetLauncherSeams() { g_LauncherSeams = {}; }

}  // namespace OV::Launcher
