// launcher.json in the launcher's state folder.
#include "fuzz/FuzzTarget.h"
#include "launcher/Settings.h"

OV_FUZZ_TARGET(data, size) {
    OV::Fuzz::WriteInput("state/launcher.json", std::span(data, size));
    (void)OV::Launcher::LoadSettings(OV::Fuzz::TempFolder() / "state");
}
