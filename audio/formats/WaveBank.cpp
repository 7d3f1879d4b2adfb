#include "audio/formats/WaveBank.h"

#include "audio/formats/Adpcm.h"
#include "core/ByteOrder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace OV::Audio {

using Core::ReadU16;
using Core::ReadU32;
namespace {

constexpr const char* kMissingHeader = "missing QUAV wave-bank header";
constexpr const char* kBadRange = "instrument range exceeds native bank slots";
constexpr const char* kTruncated = "truncated or unaligned wave-bank data";

// A long record is plausible when its offsets lie in the sample area, its octave table
// is empty or rises within one octave of P0, and its envelope fields fit their bits.
bool IsPlausibleLongRecord(const uint8_t* record, uint64_t sampleDataSize) {
    if (ReadU32(record) > sampleDataSize || ReadU32(record + 4) > sampleDataSize) return false;
    const uint64_t p0 = ReadU32(record + 8);
    bool allZero = p0 == 0;
    for (int k = 1; k < 12; ++k) allZero = allZero && ReadU32(record + 8 + 4 * k) == 0;
    if (!allZero) {
        if (p0 == 0) return false;
        for (int k = 1; k < 12; ++k) {
            const uint64_t p = ReadU32(record + 8 + 4 * k);
            if (p <= p0 || p >= 2 * p0) return false;
        }
    }
    static constexpr uint8_t kLimits[8] = {127, 15, 15, 127, 31, 7, 7, 7};
    for (int k = 0; k < 8; ++k) {
        if (record[56 + k] > kLimits[k]) return false;
    }
    return true;
}

// Root note and fine tune of a long record's base pitch word: the word is brought into
// 0x80000..0x1FFFFF by octaves around note 72.
void PitchToNote(uint32_t p0, int16_t& rootNote, int16_t& fineTune) {
    uint32_t v = p0;
    int32_t note = 72;
    while (v >= 0x200000) {
        v >>= 1;
        note -= 12;
    }
    if (v >= 1) {
        while (v < 0x80000) {
            v <<= 1;
            note += 12;
        }
    }
    const uint32_t fine = v < 0x100000 ? v >> 4 : (v >> 5) - 0x8000;
    rootNote = static_cast<int16_t>(note);
    fineTune = static_cast<int16_t>(static_cast<uint16_t>(fine));
}

BankInstrument ReadInstrument(const uint8_t* record, size_t recordBytes) {
    BankInstrument instrument;
    instrument.sampleOffset = ReadU32(record);
    instrument.loopOffset = ReadU32(record + 4);
    instrument.sourceRecord.assign(record, record + recordBytes);
    if (recordBytes == kShortInstrumentRecordBytes) {
        instrument.fineTune = static_cast<int16_t>(ReadU16(record + 8));
        instrument.rootNote = static_cast<int16_t>(ReadU16(record + 10));
        instrument.adsrLower = ReadU16(record + 12);
        instrument.adsrUpper = ReadU16(record + 14);
        instrument.available = true;
        return instrument;
    }
    const uint32_t p0 = ReadU32(record + 8);
    instrument.available = p0 != 0;
    PitchToNote(p0, instrument.rootNote, instrument.fineTune);
    const uint32_t attackRate = record[56], decayShift = record[57], sustainLevel = record[58];
    const uint32_t sustainRate = record[59], releaseShift = record[60];
    const uint32_t attackMode = record[61], sustainMode = record[62], releaseMode = record[63];
    instrument.adsrLower =
        static_cast<uint16_t>((attackRate << 8) | (decayShift << 4) | sustainLevel | ((attackMode & 4) << 13));
    instrument.adsrUpper = static_cast<uint16_t>((sustainRate << 6) | ((sustainMode & 6) << 13) |
                                                 ((releaseMode & 4) << 3) | releaseShift);
    return instrument;
}

// The instrument has no sample of its own: both offsets point at the end of the usable
// data or into the final stretch of 0xFF padding of a 64-byte-aligned sample area.
bool HasNoSample(const BankInstrument& instrument, const uint8_t* area, uint64_t usable, uint64_t sampleDataSize) {
    if (!instrument.available) return true;
    const uint64_t o = instrument.sampleOffset;
    if (o != instrument.loopOffset) return false;
    if (o == usable) return true;
    if (o % 16 != 0 || sampleDataSize % 64 != 0 || o >= usable || sampleDataSize - o > 63) return false;
    return std::all_of(area + o, area + usable, [](uint8_t b) { return b == 0xFF; });
}

// The blocks of one sample, from its offset to its end block or to the end of the usable
// data. Found before decoding, so each sample is allocated once and a bank's total is
// known before any of it is decoded.
struct SampleSpan {
    uint64_t start = 0;
    uint64_t last = 0;  // offset of the last block to decode
    bool valid = false;  // the offset is aligned and inside the data
    uint64_t Samples() const { return valid ? ((last - start) / kAdpcmBlockBytes + 1) * kAdpcmBlockSamples : 0; }
};

SampleSpan FindSampleSpan(const BankInstrument& instrument, const uint8_t* area, uint64_t usable) {
    SampleSpan span;
    span.start = instrument.sampleOffset;
    if (span.start % 16 != 0 || span.start >= usable) return span;
    uint64_t end = span.start;
    while (end < usable && (area[end + 1] & kAdpcmFlagEnd) == 0) end += kAdpcmBlockBytes;
    span.last = std::min(end, usable - kAdpcmBlockBytes);
    span.valid = true;
    return span;
}

// Walks one sample's blocks to its end block.
Core::Result<DecodedSample> DecodeBankSample(const BankInstrument& instrument, const uint8_t* area,
                                             const SampleSpan& span) {
    if (!span.valid) return Core::MakeError("sample offset outside aligned ADPCM data");
    DecodedSample sample;
    sample.samples.resize(static_cast<size_t>(span.Samples()));
    AdpcmHistory history;
    uint64_t repeatOffset = instrument.loopOffset;
    int16_t* out = sample.samples.data();
    for (uint64_t offset = span.start; offset <= span.last; offset += kAdpcmBlockBytes, out += kAdpcmBlockSamples) {
        const uint8_t* block = area + offset;
        if (!DecodeAdpcmBlock(history, block, out)) return Core::MakeError(kInvalidAdpcmHeader);
        const uint8_t flags = block[1];
        if (flags & kAdpcmFlagRepeatStart) repeatOffset = offset;
        if (flags & kAdpcmFlagEnd) {
            sample.loops = (flags & kAdpcmFlagRepeat) != 0;
            if (sample.loops) {
                if (repeatOffset < span.start || repeatOffset > offset || repeatOffset % 16 != 0) {
                    return Core::MakeError("repeat offset outside decoded sample");
                }
                sample.loopStart = static_cast<uint32_t>((repeatOffset - span.start) / 16 * kAdpcmBlockSamples);
            }
            return sample;
        }
    }
    return Core::MakeError("sample has no end block");
}

}  // namespace

Core::Result<QuavWaveBank> ReadQuavWaveBankHeader(std::span<const uint8_t> bytes) {
    if (bytes.size() < kQuavHeaderBytes || std::memcmp(bytes.data(), "QUAV", 4) != 0) {
        return Core::MakeError(kMissingHeader);
    }
    QuavWaveBank header;
    header.bankId = ReadU32(bytes.data() + 4);
    header.destination = ReadU32(bytes.data() + 16);
    header.sampleDataSize = ReadU32(bytes.data() + 20);
    header.firstInstrument = ReadU32(bytes.data() + 24);
    header.instrumentCount = ReadU32(bytes.data() + 28);
    if (header.instrumentCount == 0 || header.firstInstrument >= kNativeInstrumentSlots ||
        kNativeInstrumentSlots - header.firstInstrument < header.instrumentCount) {
        return Core::MakeError(kBadRange);
    }
    return header;
}

Core::Result<DecodedWaveBank> DecodeQuavWaveBank(std::span<const uint8_t> bytes) {
    auto headerRead = ReadQuavWaveBankHeader(bytes);
    if (!headerRead) return std::move(headerRead).TakeError();
    const QuavWaveBank& header = *headerRead;
    const uint64_t size = bytes.size();
    const uint64_t count = header.instrumentCount;  // at most 256
    const uint64_t sampleDataSize = header.sampleDataSize;

    // No field marks the record form: long records fill the file exactly and are all plausible.
    size_t recordBytes = kShortInstrumentRecordBytes;
    const uint64_t longEnd = kQuavHeaderBytes + kLongInstrumentRecordBytes * count;
    if (size >= longEnd && size - longEnd == sampleDataSize) {
        bool plausible = true;
        for (uint64_t i = 0; i < count && plausible; ++i) {
            plausible = IsPlausibleLongRecord(bytes.data() + kQuavHeaderBytes + i * kLongInstrumentRecordBytes,
                                              sampleDataSize);
        }
        if (plausible) recordBytes = kLongInstrumentRecordBytes;
    }

    const uint64_t areaOffset = kQuavHeaderBytes + count * recordBytes;
    if (sampleDataSize == 0 || sampleDataSize % 16 != 0 || size < areaOffset) return Core::MakeError(kTruncated);
    const uint64_t present = size - areaOffset;
    const uint64_t usable = std::min(present, sampleDataSize);
    // A file may lack at most the final padding of a 64-byte-aligned sample area.
    if (usable % 16 != 0 || (present < sampleDataSize && (present + 63) / 64 * 64 != sampleDataSize)) {
        return Core::MakeError(kTruncated);
    }
    const uint8_t* area = bytes.data() + areaOffset;

    DecodedWaveBank bank;
    bank.bankId = header.bankId;
    bank.firstInstrument = header.firstInstrument;
    bank.sourceDestination = header.destination;
    bank.instruments.reserve(count);
    bank.samples.resize(count);
    std::vector<SampleSpan> spans(count);
    uint64_t total = 0;
    for (uint64_t i = 0; i < count; ++i) {
        BankInstrument instrument = ReadInstrument(bytes.data() + kQuavHeaderBytes + i * recordBytes, recordBytes);
        if (HasNoSample(instrument, area, usable, sampleDataSize)) {
            instrument.available = false;
        } else {
            spans[i] = FindSampleSpan(instrument, area, usable);
            total += spans[i].Samples();
            if (total > kMaxBankDecodedSamples) {
                return Core::MakeError(fmt::format("instrument {}: wave-bank samples exceed the decode limit", i));
            }
        }
        bank.instruments.push_back(std::move(instrument));
    }
    for (uint64_t i = 0; i < count; ++i) {
        if (!bank.instruments[i].available) continue;
        auto sample = DecodeBankSample(bank.instruments[i], area, spans[i]);
        if (!sample) return Core::MakeError(fmt::format("instrument {}: {}", i, sample.ErrorText()));
        bank.samples[i] = std::move(sample).Value();
    }
    return bank;
}

}  // namespace OV::Audio
