// A CUE sheet beside a small valid BIN: whatever track layout the sheet claims, the
// disc layer opens the BIN through it or refuses it.
#include "content/Disc.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzFixtures.h"

OV_FUZZ_TARGET(data, size) {
    static const bool binWritten = (OV::Fuzz::WriteInput("image.bin", OV::Fuzz::SmallDiscBin()), true);
    (void)binWritten;
    OV::Fuzz::ReadWholeDisc(OV::Fuzz::WriteInput("image.cue", std::span(data, size)));
}
