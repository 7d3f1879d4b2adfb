// The release service's description of its latest release.
#include "fuzz/FuzzTarget.h"
#include "launcher/LatestRelease.h"
#include "launcher/LauncherSeams.h"

OV_FUZZ_TARGET(data, size) {
    // The static initialiser sets the service once, before the first parse; the comma expression
    // only supplies its bool.
    static const bool configured =
        (OV::Launcher::g_LauncherSeams.releaseService =
             OV::Launcher::ReleaseService{"api.example.test", "site.example.test", "owner/name"},
         true);
    (void)configured;
    auto release = OV::Launcher::ParseLatestRelease(OV::Fuzz::AsText(data, size));
    // A SHA-256 digest is 32 bytes, hence 64 hex digits.
    if (release && release->Installable() && (release->bytes == 0 || release->sha256.size() != 64))
        FuzzFail("an installable release without a size or digest");
}
