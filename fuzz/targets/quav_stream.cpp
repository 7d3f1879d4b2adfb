// A sound stream: its 64-byte header and the interleaved ADPCM channels.
#include "audio/formats/QuavStream.h"
#include "fuzz/FuzzTarget.h"

OV_FUZZ_TARGET(data, size) {
    const std::span<const uint8_t> bytes(data, size);
    (void)OV::Audio::MakeStreamIdentity(bytes);
    (void)OV::Audio::ValidateQuavStream(bytes);
    (void)OV::Audio::DecodeQuavStream(bytes);
}
