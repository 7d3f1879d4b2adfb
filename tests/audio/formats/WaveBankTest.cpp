#include "audio/formats/WaveBank.h"

#include "AudioFormatFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::Audio {
namespace {

using namespace OV::Test;

Bytes Bank(uint32_t sampleDataSize, uint32_t first, const std::vector<Bytes>& records, const Bytes& area,
           uint32_t bankId = 7, uint32_t destination = 0x1010) {
    Bytes bank = WaveBankHeader(bankId, destination, sampleDataSize, first, static_cast<uint32_t>(records.size()));
    for (const Bytes& record : records) Append(bank, record);
    Append(bank, area);
    return bank;
}

// Blocks of filter 0 / shift 12 whose first code is the block number, the last one flagged.
Bytes Blocks(size_t count, uint8_t lastFlags = 0x01) {
    Bytes area;
    for (size_t i = 0; i < count; ++i) {
        Append(area, AdpcmBlock(0x0C, i + 1 == count ? lastFlags : 0, {static_cast<uint8_t>(i & 7)}));
    }
    return area;
}

TEST(WaveBank, HeaderAndRangeErrors) {
    const Bytes area = Blocks(4);
    struct Case {
        Bytes bytes;
        const char* error;
    };
    Bytes badMagic = Bank(64, 0, {ShortRecord(0, 0)}, area);
    badMagic[3] = 'X';
    const Case cases[] = {
        {Bytes(63, 0), "missing QUAV wave-bank header"},
        {badMagic, "missing QUAV wave-bank header"},
        {Bank(64, 200, std::vector<Bytes>(57, ShortRecord(0, 0)), area), "instrument range exceeds native bank slots"},
        {Bank(64, 0, {}, area), "instrument range exceeds native bank slots"},
        {Bank(64, 256, {ShortRecord(0, 0)}, area), "instrument range exceeds native bank slots"},
        {Bank(0, 0, {ShortRecord(0, 0)}, {}), "truncated or unaligned wave-bank data"},
        {Bank(72, 0, {ShortRecord(0, 0)}, Blocks(5)), "truncated or unaligned wave-bank data"},
        // Only the final padding of a 64-aligned area may be missing: 80 is not 64-aligned.
        {Bank(80, 0, {ShortRecord(0, 0)}, Blocks(4)), "truncated or unaligned wave-bank data"},
        // 128 bytes declared, 48 present: more than the final padding is missing.
        {Bank(128, 0, {ShortRecord(0, 0)}, Blocks(3)), "truncated or unaligned wave-bank data"},
        // Records alone do not fit.
        {Bytes(WaveBankHeader(1, 0, 16, 0, 8)), "truncated or unaligned wave-bank data"},
    };
    for (const Case& c : cases) {
        auto bank = DecodeQuavWaveBank(View(c.bytes));
        ASSERT_FALSE(bank);
        EXPECT_EQ(bank.ErrorText(), c.error);
    }
    auto last = DecodeQuavWaveBank(View(Bank(64, 255, {ShortRecord(0, 0)}, area)));
    ASSERT_TRUE(last) << last.ErrorText();
    EXPECT_EQ(last->firstInstrument, 255u);
}

TEST(WaveBank, ShortRecordsCopyFieldsAndDecodeTheirSamples) {
    Bytes area = Blocks(2);
    Append(area, Blocks(2, 0x03));  // second sample loops from the record's loop offset
    const Bytes bytes = Bank(64, 32, {ShortRecord(0, 0, -5, 48, 0x1234, 0xABCD), ShortRecord(32, 48)}, area, 9, 0x2000);
    auto bank = DecodeQuavWaveBank(View(bytes));
    ASSERT_TRUE(bank) << bank.ErrorText();
    EXPECT_EQ(bank->bankId, 9u);
    EXPECT_EQ(bank->firstInstrument, 32u);
    EXPECT_EQ(bank->sourceDestination, 0x2000u);
    ASSERT_EQ(bank->instruments.size(), 2u);
    const BankInstrument& first = bank->instruments[0];
    EXPECT_EQ(first.fineTune, -5);
    EXPECT_EQ(first.rootNote, 48);
    EXPECT_EQ(first.adsrLower, 0x1234);
    EXPECT_EQ(first.adsrUpper, 0xABCD);
    EXPECT_TRUE(first.available);
    EXPECT_EQ(first.sourceRecord, ShortRecord(0, 0, -5, 48, 0x1234, 0xABCD));
    ASSERT_EQ(bank->samples[0].samples.size(), 56u);
    EXPECT_EQ(bank->samples[0].samples[28], 1);
    EXPECT_FALSE(bank->samples[0].loops);
    EXPECT_TRUE(bank->samples[1].loops);
    EXPECT_EQ(bank->samples[1].loopStart, 28u);
}

// A plausible long record at offset 0 whose octave words P_k = 0x100000 + k * 0x10000 + 0x100
// make bytes 16..31 a valid ADPCM end block when the record is read as two short ones.
Bytes OctaveRecord() {
    Bytes record = LongRecord(0, 0, 0);
    PutU32(record, 8, 0x100000);
    for (uint32_t k = 1; k < 12; ++k) PutU32(record, 8 + 4 * k, 0x100000 + k * 0x10000 + 0x100);
    const uint8_t envelope[8] = {10, 4, 8, 20, 6, 4, 6, 4};
    std::memcpy(&record[56], envelope, 8);
    return record;
}

// The record form is decided by size and plausibility alone. Record 0 has no pitch and
// an all-zero envelope, so read as short records the bytes still decode.
TEST(WaveBank, LongRecordsOnlyWhenEveryRecordIsPlausibleAndTheSizeFits) {
    const Bytes area = Blocks(4);
    const std::vector<Bytes> records = {LongRecord(0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}), OctaveRecord()};
    auto longBank = DecodeQuavWaveBank(View(Bank(64, 0, records, area)));
    ASSERT_TRUE(longBank) << longBank.ErrorText();
    EXPECT_FALSE(longBank->instruments[0].available);
    EXPECT_EQ(longBank->instruments[1].sourceRecord.size(), 64u);
    EXPECT_EQ(longBank->samples[1].samples.size(), 112u);

    struct Spoil {
        size_t offset;
        uint8_t value;
    };
    const Spoil spoils[] = {
        {57, 16},             // decay shift
        {56, 128},            // attack rate
        {59, 128},            // sustain rate
        {60, 32},             // release shift
        {61, 8},              // attack mode
        {63, 8},              // release mode
        {8 + 4 * 5 + 2, 0x20},  // P5 reaches 2 P0
        {8 + 4 * 7 + 2, 0x00},  // P7 falls below P0
        {4, 65},              // loop offset beyond V
    };
    for (const Spoil& spoil : spoils) {
        std::vector<Bytes> changed = records;
        changed[1][spoil.offset] = spoil.value;
        auto bank = DecodeQuavWaveBank(View(Bank(64, 0, changed, area)));
        ASSERT_TRUE(bank) << spoil.offset << ": " << bank.ErrorText();
        EXPECT_EQ(bank->instruments[0].sourceRecord.size(), 16u) << spoil.offset;
        EXPECT_TRUE(bank->instruments[0].available) << spoil.offset;
    }
    // P0 = 0 with other pitch words set is implausible as well.
    std::vector<Bytes> changed = records;
    PutU32(changed[1], 8, 0);
    auto bank = DecodeQuavWaveBank(View(Bank(64, 0, changed, area)));
    ASSERT_TRUE(bank) << bank.ErrorText();
    EXPECT_EQ(bank->instruments[0].sourceRecord.size(), 16u);

    // One byte more in the file than 64 + 64 N + V: short records.
    Bytes longer = Bank(64, 0, records, area);
    longer.push_back(0);
    bank = DecodeQuavWaveBank(View(longer));
    ASSERT_TRUE(bank) << bank.ErrorText();
    EXPECT_EQ(bank->instruments[0].sourceRecord.size(), 16u);
}

TEST(WaveBank, LongRecordPitchGivesRootNoteAndFineTune) {
    struct Case {
        uint32_t p0;
        int16_t rootNote;
        uint16_t fineTune;
    };
    const Case cases[] = {{0x100000, 72, 0},      {0xFFFFF, 72, 0xFFFF}, {0x80000, 72, 0x8000}, {0x7FFFF, 84, 0xFFFF},
                          {0x200000, 60, 0},      {0x1FFFFF, 72, 0x7FFF}, {0x800000, 36, 0},    {0x20000, 96, 0x8000},
                          {0x80000000, -60, 0}};
    for (const Case& c : cases) {
        auto bank = DecodeQuavWaveBank(View(Bank(64, 0, {LongRecord(0, 0, c.p0)}, Blocks(4))));
        ASSERT_TRUE(bank) << bank.ErrorText();
        ASSERT_EQ(bank->instruments[0].sourceRecord.size(), 64u) << std::hex << c.p0;
        EXPECT_EQ(bank->instruments[0].rootNote, c.rootNote) << std::hex << c.p0;
        EXPECT_EQ(static_cast<uint16_t>(bank->instruments[0].fineTune), c.fineTune) << std::hex << c.p0;
    }
}

TEST(WaveBank, LongRecordEnvelopeWords) {
    // attack 0x55 exp, decay 0xA, sustain level 0x3, sustain rate 0x41, release 0x1B,
    // sustain mode decreasing+exponential, release exponential.
    auto bank = DecodeQuavWaveBank(
        View(Bank(64, 0, {LongRecord(0, 0, 0x100000, {0x55, 0x0A, 0x03, 0x41, 0x1B, 0x04, 0x06, 0x04})}, Blocks(4))));
    ASSERT_TRUE(bank) << bank.ErrorText();
    EXPECT_EQ(bank->instruments[0].adsrLower, 0x8000 | 0x5500 | 0xA0 | 0x3);
    EXPECT_EQ(bank->instruments[0].adsrUpper, 0xC000 | (0x41 << 6) | 0x20 | 0x1B);
    // Mode bits other than the exponential/decreasing ones do not enter the words.
    bank = DecodeQuavWaveBank(View(Bank(64, 0, {LongRecord(0, 0, 0x100000, {0, 0, 0, 0, 0, 3, 1, 3})}, Blocks(4))));
    ASSERT_TRUE(bank) << bank.ErrorText();
    EXPECT_EQ(bank->instruments[0].adsrLower, 0);
    EXPECT_EQ(bank->instruments[0].adsrUpper, 0);
}

TEST(WaveBank, InstrumentsWithoutSamples) {
    // All-zero pitch words: plausible, not available, nothing decoded even from a bad offset.
    auto bank = DecodeQuavWaveBank(View(Bank(64, 0, {LongRecord(0, 0, 0x100000), LongRecord(5, 5, 0)}, Blocks(4))));
    ASSERT_TRUE(bank) << bank.ErrorText();
    EXPECT_FALSE(bank->instruments[1].available);
    EXPECT_TRUE(bank->samples[1].samples.empty());

    // Short record with offset = loop offset = U.
    bank = DecodeQuavWaveBank(View(Bank(64, 0, {ShortRecord(0, 0), ShortRecord(64, 64)}, Blocks(4))));
    ASSERT_TRUE(bank) << bank.ErrorText();
    EXPECT_FALSE(bank->instruments[1].available);

    // Inside a final all-0xFF stretch under 64 bytes of a 64-aligned area.
    Bytes area = Blocks(2);
    area.resize(64, 0xFF);
    bank = DecodeQuavWaveBank(View(Bank(64, 0, {ShortRecord(0, 0), ShortRecord(48, 48)}, area)));
    ASSERT_TRUE(bank) << bank.ErrorText();
    EXPECT_FALSE(bank->instruments[1].available);
    EXPECT_TRUE(bank->instruments[0].available);

    // The same offsets with a stretch that is not all 0xFF are decoded (and fail here).
    area[63] = 0;
    bank = DecodeQuavWaveBank(View(Bank(64, 0, {ShortRecord(0, 0), ShortRecord(48, 48)}, area)));
    ASSERT_FALSE(bank);
    EXPECT_EQ(bank.ErrorText(), "instrument 1: invalid ADPCM predictor or shift");
}

TEST(WaveBank, LoopComesFromTheEndBlockAndTheRepeatStartBlock) {
    // End block without the repeat bit: no loop whatever the record says.
    auto bank = DecodeQuavWaveBank(View(Bank(64, 0, {ShortRecord(16, 32)}, Blocks(4, 0x01))));
    ASSERT_TRUE(bank) << bank.ErrorText();
    EXPECT_FALSE(bank->samples[0].loops);
    EXPECT_EQ(bank->samples[0].loopStart, 0u);
    EXPECT_EQ(bank->samples[0].samples.size(), 84u);

    // A repeat-start block at o + 32 overrides the record's loop offset.
    Bytes area = Blocks(5, 0x03);
    area[16 * 3 + 1] |= 0x04;
    area.resize(128, 0);
    bank = DecodeQuavWaveBank(View(Bank(128, 0, {ShortRecord(16, 16)}, area)));
    ASSERT_TRUE(bank) << bank.ErrorText();
    EXPECT_TRUE(bank->samples[0].loops);
    EXPECT_EQ(bank->samples[0].loopStart, 56u);
    EXPECT_EQ(bank->samples[0].samples.size(), 4u * 28);

    // A repeat start on the end block itself gives a one-block loop.
    area = Blocks(4, 0x07);
    bank = DecodeQuavWaveBank(View(Bank(64, 0, {ShortRecord(0, 0)}, area)));
    ASSERT_TRUE(bank) << bank.ErrorText();
    EXPECT_EQ(bank->samples[0].loopStart, 84u);
}

TEST(WaveBank, MissingFinalPaddingIsAccepted) {
    // V = 128, 80 bytes present: 48 short of a 64-aligned V, U = 80.
    const Bytes area = Blocks(5);
    auto bank = DecodeQuavWaveBank(View(Bank(128, 0, {ShortRecord(0, 0), ShortRecord(80, 80)}, area)));
    ASSERT_TRUE(bank) << bank.ErrorText();
    EXPECT_EQ(bank->samples[0].samples.size(), 5u * 28);
    EXPECT_FALSE(bank->instruments[1].available);  // offset = U
}

TEST(WaveBank, SampleErrorsNameThePositionInTheBank) {
    struct Case {
        Bytes record;
        Bytes area;
        const char* error;
    };
    Bytes badHeader = Blocks(4);
    badHeader[16] = 0x5C;
    const Case cases[] = {
        {ShortRecord(8, 0), Blocks(4), "instrument 2: sample offset outside aligned ADPCM data"},
        {ShortRecord(64, 0), Blocks(4), "instrument 2: sample offset outside aligned ADPCM data"},
        {ShortRecord(0x80000000u, 0), Blocks(4), "instrument 2: sample offset outside aligned ADPCM data"},
        {ShortRecord(0, 0), Blocks(4, 0x00), "instrument 2: sample has no end block"},
        {ShortRecord(0, 0), badHeader, "instrument 2: invalid ADPCM predictor or shift"},
        {ShortRecord(16, 0), Blocks(4, 0x03), "instrument 2: repeat offset outside decoded sample"},
        {ShortRecord(0, 64), Blocks(4, 0x03), "instrument 2: repeat offset outside decoded sample"},
        {ShortRecord(0, 8), Blocks(4, 0x03), "instrument 2: repeat offset outside decoded sample"},
        {ShortRecord(0, 0xFFFFFFF0u), Blocks(4, 0x03), "instrument 2: repeat offset outside decoded sample"},
    };
    for (const Case& c : cases) {
        // Two instruments without samples first; the failing one is the third record, in slot 12.
        auto bank =
            DecodeQuavWaveBank(View(Bank(64, 10, {ShortRecord(64, 64), ShortRecord(64, 64), c.record}, c.area)));
        ASSERT_FALSE(bank);
        EXPECT_EQ(bank.ErrorText(), c.error);
    }
}

}  // namespace
}  // namespace OV::Audio

namespace OV::Audio {
namespace {

// 256 records sharing one 160 KiB sample: each would decode 286,720 samples, and the
// 235th takes the bank past its decode limit of 2^26 samples. Nothing is decoded.
TEST(WaveBank, RecordsSharingALongSampleHitTheDecodeLimit) {
    Bytes area(160 * 1024, 0);
    area[area.size() - 16 + 1] = 0x01;
    Bytes bytes = WaveBankHeader(1, 0, static_cast<uint32_t>(area.size()), 0, 256);
    for (int i = 0; i < 256; ++i) Append(bytes, ShortRecord(0, 0));
    Append(bytes, area);
    auto bank = DecodeQuavWaveBank(View(bytes));
    ASSERT_FALSE(bank);
    EXPECT_EQ(bank.ErrorText(), "instrument 234: wave-bank samples exceed the decode limit");
}

}  // namespace
}  // namespace OV::Audio
