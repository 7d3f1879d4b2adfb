#pragma once
// QUAV wave banks: a 64-byte header, one record per instrument (64-byte long records or
// the driver's own 16-byte entries), then the instruments' ADPCM sample data.

#include "core/Result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace OV::Audio {

constexpr size_t kQuavHeaderBytes = 64;
constexpr size_t kLongInstrumentRecordBytes = 64;
constexpr size_t kShortInstrumentRecordBytes = 16;
constexpr uint32_t kNativeInstrumentSlots = 256;
// Records may share sample data, so a hostile bank could have every record decode the
// same long sample. A bank decodes to at most this many samples in total: 73 records
// that each span the console's whole 512 KiB of sound memory still fit.
constexpr uint64_t kMaxBankDecodedSamples = uint64_t{1} << 26;

// The header fields of a wave bank that the decoder and the bank install read.
struct QuavWaveBank {
    uint32_t bankId = 0;
    uint32_t destination = 0;      // sound-memory address of the sample data on the console
    uint32_t sampleDataSize = 0;   // V
    uint32_t firstInstrument = 0;  // first instrument slot
    uint32_t instrumentCount = 0;  // N
};

// One decoded mono PCM16 sound and its loop.
struct DecodedSample {
    std::vector<int16_t> samples;
    uint32_t loopStart = 0;  // sample index where the loop begins; 0 without a loop
    bool loops = false;
};

// One instrument in the console driver's terms, whichever record form the bank has.
struct BankInstrument {
    uint32_t sampleOffset = 0;  // from the start of the sample data area
    uint32_t loopOffset = 0;
    int16_t fineTune = 0;
    int16_t rootNote = 0;
    uint16_t adsrLower = 0;  // the sound processor's ADSR word 1
    uint16_t adsrUpper = 0;  // ADSR word 2
    bool available = false;  // the instrument has a sample
    std::vector<uint8_t> sourceRecord;  // the raw record, 64 or 16 bytes
};

// Entry i of `instruments` and of `samples` describe record i; an instrument that is
// not available has an empty sample. `samples` is empty when read from bank.json.
struct DecodedWaveBank {
    uint32_t bankId = 0;
    uint32_t firstInstrument = 0;
    uint32_t sourceDestination = 0;
    std::vector<BankInstrument> instruments;
    std::vector<DecodedSample> samples;
};

// Reads and checks the header: magic and instrument range.
Core::Result<QuavWaveBank> ReadQuavWaveBankHeader(std::span<const uint8_t> bytes);

// Decodes a whole bank file held in memory. No partial bank is returned.
Core::Result<DecodedWaveBank> DecodeQuavWaveBank(std::span<const uint8_t> bytes);

}  // namespace OV::Audio
