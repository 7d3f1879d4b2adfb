// A 2,048-byte-sector ISO 9660 image: volume descriptor, directories, files.
#include "content/Disc.h"
#include "fuzz/FuzzTarget.h"

OV_FUZZ_TARGET(data, size) {
    OV::Fuzz::ReadWholeDisc(OV::Fuzz::WriteInput("image.iso", std::span(data, size)));
}
