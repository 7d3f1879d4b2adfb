// Settings save -> load: the three remembered paths (split at NUL bytes) come back equal.
#include "fuzz/FuzzTarget.h"
#include "launcher/Settings.h"

#include <string>

OV_FUZZ_TARGET(data, size) {
    std::string parts[3];
    int part = 0;
    for (size_t i = 0; i < size; ++i) {
        // The bytes "a", NUL, "b" give the parts "a", "b" and an empty third. The third NUL ends
        // the loop before parts[3] could be indexed; later bytes are ignored.
        if (data[i] == 0) {
            if (++part == 3) break;
        } else {
            parts[part] += char(data[i]);
        }
    }
    const OV::Launcher::Settings settings{parts[0], parts[1], parts[2]};
    const std::filesystem::path folder = OV::Fuzz::TempFolder() / "roundtrip";
    const OV::Core::Status saved = OV::Launcher::SaveSettings(folder, settings);
    // A refused save ends the input quietly; only settings reported as saved must load and compare
    // equal.
    if (!saved) return;
    auto loaded = OV::Launcher::LoadSettings(folder);
    if (!loaded) FuzzFail("saved settings do not load: " + loaded.ErrorText());
    if (!(*loaded == settings)) FuzzFail("settings changed through save and load");
}
