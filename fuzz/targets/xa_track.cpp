// A raw XA track: 2,352-byte sectors with subheaders, coding bytes and audio data.
#include "audio/formats/XaTrack.h"
#include "fuzz/FuzzTarget.h"

OV_FUZZ_TARGET(data, size) {
    (void)OV::Audio::ValidateXaTrack(std::span(data, size));
}
