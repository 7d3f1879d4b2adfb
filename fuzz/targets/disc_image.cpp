// A raw 2,352-byte Mode 2 disc image: the ISO 9660 volume and directories inside it,
// then every file the directories list.
#include "content/Disc.h"
#include "fuzz/FuzzTarget.h"

OV_FUZZ_TARGET(data, size) {
    OV::Fuzz::ReadWholeDisc(OV::Fuzz::WriteInput("image.bin", std::span(data, size)));
}
