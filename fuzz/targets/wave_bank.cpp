// A wave bank: header, instrument records and the ADPCM sample data they point into.
#include "audio/formats/WaveBank.h"
#include "fuzz/FuzzTarget.h"

OV_FUZZ_TARGET(data, size) {
    const std::span<const uint8_t> bytes(data, size);
    (void)OV::Audio::ReadQuavWaveBankHeader(bytes);
    (void)OV::Audio::DecodeQuavWaveBank(bytes);
}
