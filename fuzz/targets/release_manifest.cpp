// release.json of an installed or unpacked release: version and file digests.
#include "fuzz/FuzzTarget.h"
#include "launcher/Release.h"

OV_FUZZ_TARGET(data, size) {
    OV::Fuzz::WriteInput("release/release.json", std::span(data, size));
    const std::filesystem::path folder = OV::Fuzz::TempFolder() / "release";
    (void)OV::Launcher::ReadInstalledVersion(folder);
    (void)OV::Launcher::ReadReleaseManifest(folder);
}
