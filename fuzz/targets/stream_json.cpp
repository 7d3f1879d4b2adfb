// stream.json of one converted sound stream, checked against a fixed small stream.
#include "audio/formats/QuavStream.h"
#include "audio/formats/StreamFiles.h"
#include "fuzz/FuzzFixtures.h"
#include "fuzz/FuzzTarget.h"

#include <filesystem>

OV_FUZZ_TARGET(data, size) {
    namespace fs = std::filesystem;
    // Validated once per process; its identity names the directory that both the root set-up and
    // the file path use.
    static const OV::Audio::QuavStreamInfo stream = *OV::Audio::ValidateQuavStream(OV::Fuzz::SmallQuavStream());
    static const fs::path root = [] {
        const fs::path folder = OV::Fuzz::FreshFolder("streams");
        fs::create_directories(OV::Audio::QuavStreamDirectory(folder, stream.identity));
        return folder;
    }();
    // The directory already exists from the root set-up. WriteInput is given the path relative to
    // the temp folder, hence the conversion below.
    const fs::path file = OV::Audio::QuavStreamDirectory(root, stream.identity) / "stream.json";
    OV::Fuzz::WriteInput(fs::relative(file, OV::Fuzz::TempFolder()).string(), std::span(data, size));
    (void)OV::Audio::LoadStreamJson(stream, root);
}
