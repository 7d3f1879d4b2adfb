#pragma once
// The places where tests, benchmarks and fuzz targets put their own values and code into
// the launcher's path. One table, one global; an empty member means the launcher's own
// behaviour (named at each member), so the table at its reset value is the production
// launcher. ResetLauncherSeams puts it back there.

#include "launcher/Http.h"
#include "launcher/LatestRelease.h"
#include "launcher/Verify.h"
#include "launcher/window/Dialogs.h"

#include <optional>

namespace OV::Launcher {

struct LauncherSeams {
    // The dump discs are verified against; empty: the build's setting (ConfiguredSupportedDump).
    std::optional<SupportedDump> supportedDump;
    // The release service updates come from; empty: the build's setting.
    std::optional<ReleaseService> releaseService;
    // Where HTTPS requests go; empty: port 443 and the system's certificate authorities.
    std::optional<HttpEndpoint> httpEndpoint;
    // Answers the message boxes; empty: the real dialogs (standard error without a display).
    MessageBoxHandler messageBox;
    // Answers the path pickers; empty: the real dialogs.
    PathChooser pathChooser;
};

extern LauncherSeams g_LauncherSeams;

void ResetLauncherSeams();

}  // namespace OV::Launcher
