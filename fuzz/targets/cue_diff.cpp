// The launcher's CUE check against the disc layer's CUE reader: a sheet the launcher
// accepts names the BIN it found, and the disc layer opens that sheet.
#include "content/Disc.h"
#include "fuzz/FuzzFixtures.h"
#include "fuzz/FuzzTarget.h"
#include "launcher/CueCheck.h"

OV_FUZZ_TARGET(data, size) {
    static const bool binWritten = (OV::Fuzz::WriteInput("image.bin", OV::Fuzz::SmallDiscBin()), true);
    (void)binWritten;
    const std::filesystem::path cue = OV::Fuzz::WriteInput("image.cue", std::span(data, size));
    auto accepted = OV::Launcher::ValidateCueDescriptor(cue);
    (void)OV::Launcher::ResolveCueBin(cue);
    if (!accepted) return;
    auto disc = OV::Content::Disc::Open(cue);
    if (!disc) FuzzFail("the launcher accepts a CUE sheet that the disc layer refuses: " + disc.ErrorText());
}
