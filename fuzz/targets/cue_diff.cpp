// The launcher's CUE check against the disc layer's CUE reader: a sheet the launcher
// accepts names a BIN, and the disc layer opens the sheet to the same disc as that BIN.
// Two different BINs sit beside the sheet (under other names), so the launcher's
// fallback to the folder's only BIN never applies, every accepted sheet names its BIN
// itself, and the launcher and the disc layer picking different BINs shows.
#include "content/Disc.h"
#include "fuzz/FuzzFixtures.h"
#include "fuzz/FuzzTarget.h"
#include "launcher/CueCheck.h"

OV_FUZZ_TARGET(data, size) {
    static const bool binsWritten = [] {
        OV::Fuzz::WriteInput("image.bin", OV::Fuzz::SmallDiscBin(0));
        OV::Fuzz::WriteInput("other.bin", OV::Fuzz::SmallDiscBin(1));
        return true;
    }();
    (void)binsWritten;
    const std::filesystem::path cue = OV::Fuzz::WriteInput("sheet.cue", std::span(data, size));
    auto accepted = OV::Launcher::ValidateCueDescriptor(cue);
    if (!accepted) return;
    auto fromCue = OV::Content::Disc::Open(cue);
    if (!fromCue) FuzzFail("the launcher accepts a CUE sheet that the disc layer refuses: " + fromCue.ErrorText());
    auto fromBin = OV::Content::Disc::Open(*accepted);
    if (!fromBin) FuzzFail("the disc layer refuses the BIN the launcher accepted: " + fromBin.ErrorText());
    if ((*fromCue)->Label() != (*fromBin)->Label() || (*fromCue)->Entries() != (*fromBin)->Entries())
        FuzzFail("the CUE sheet and the BIN the launcher found open to different discs");
}
