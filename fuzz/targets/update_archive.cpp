// An update package (zip): unpacking into a fresh folder, then the unpacked tree's checks.
#include "fuzz/FuzzTarget.h"
#include "launcher/UpdatePackage.h"

#include <filesystem>

OV_FUZZ_TARGET(data, size) {
    const std::filesystem::path archive = OV::Fuzz::WriteInput("update.zip", std::span(data, size));
    const std::filesystem::path folder = OV::Fuzz::FreshFolder("unpacked");
    if (!OV::Launcher::UnpackUpdatePackage(archive, folder)) return;
    // Nothing may land outside the folder it was unpacked into.
    for (const auto& entry : std::filesystem::directory_iterator(OV::Fuzz::TempFolder())) {
        const std::string name = entry.path().filename().string();
        if (name != "update.zip" && name != "unpacked") FuzzFail("unpacking wrote " + entry.path().string());
    }
    (void)OV::Launcher::CheckUnpackedUpdate(folder, "1.0.0");
}
