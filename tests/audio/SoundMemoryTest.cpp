// Sound memory and bank upload in pieces: the same bank in any chunking gives the same
// instrument table and memory, the sample slots a bank goes to, refused banks, the
// transfer address rule and stream voice pairs.

#include "audio/AudioState.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundCommands.h"
#include "audio/driver/SoundEffects.h"
#include "audio/driver/SoundMemory.h"
#include "support/SequenceBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace OV::Audio {
namespace {

class SoundMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAudioState();
        InitSoundDriver();
    }
    void TearDown() override { ResetAudioState(); }
    // Uploads the whole file in pieces of chunk bytes; returns the last result.
    uint32_t Upload(const std::vector<uint8_t>& file, uint32_t chunk, uint32_t kind = 0) {
        BeginBankUpload();
        uint32_t left = 0;
        for (size_t at = 0; at < file.size(); at += chunk)
            left = UploadBankChunk(file.data() + at, static_cast<uint32_t>(std::min<size_t>(chunk, file.size() - at)),
                                   kind, true);
        return left;
    }
};

TEST_F(SoundMemoryTest, AnyChunkingGivesTheSameTableAndMemory) {
    OV::Test::SoundBankFile bank;
    bank.destination = 0x20000;
    bank.firstInstrument = 10;
    bank.count = 3;
    const std::vector<uint8_t> file = bank.Build();
    std::vector<uint8_t> expected;
    // The whole file goes first and its table becomes the reference for the other sizes. A size of
    // 71 ends the first piece inside the 112 bytes that come before the samples.
    for (uint32_t chunk : {static_cast<uint32_t>(file.size()), 64u, 100u, 333u, 71u}) {
        SCOPED_TRACE(chunk);
        // SetUp ran once for the whole test, so each size needs its own blank table and memory;
        // data left by the last pass could hide a missing write.
        ResetAudioState();
        InitSoundDriver();
        EXPECT_EQ(Upload(file, chunk), 0u);
        EXPECT_FALSE(g_SoundDriver.status.word0 & 1);
        // Entries 10 to 12 are filled. The second instrument's sample lies 0x10 past the
        // destination, giving 0x20010, and entry 13 stays 0 because the count is 3.
        EXPECT_EQ(g_NativeInstrumentTable[11].sampleAddress, 0x20010u);
        EXPECT_EQ(g_NativeInstrumentTable[11].loopAddress, 0x20018u);
        EXPECT_EQ(g_NativeInstrumentTable[12].fineTune, 3);
        EXPECT_EQ(g_NativeInstrumentTable[13].sampleAddress, 0u);
        // The samples start at byte 112 of the file, 64 + 48. The byte after them in sound memory
        // must still be 0, which catches a copy that runs too long.
        EXPECT_EQ(std::memcmp(g_SoundRam.bytes + 0x20000, file.data() + 64 + 48, bank.sampleBytes), 0);
        EXPECT_EQ(g_SoundRam.bytes[0x20000 + bank.sampleBytes], 0);
        // No converted bank here: the samples arrive, but the transfer stays failed.
        EXPECT_EQ(g_SoundTransferStatus.load(), -1);
        std::vector<uint8_t> image(reinterpret_cast<const uint8_t*>(g_NativeInstrumentTable.data()),
                                   reinterpret_cast<const uint8_t*>(g_NativeInstrumentTable.data()) + 4096);
        if (expected.empty()) expected = image;
        EXPECT_EQ(image, expected);
    }
}

TEST_F(SoundMemoryTest, BanksGoToTheirSlots) {
    // Effect banks by kind.
    const std::pair<uint32_t, uint32_t> kinds[] = {{0, 128}, {1, 160}, {2, 192}, {7, 128}};
    // The expected address steps by 0x8000 per slot. For kind 1 the first entry is 160: 0x8000 *
    // 32 / 32 = 0x8000, so 0xB100 becomes 0x13100, plus 0x10 for the second instrument. Kind 7
    // falls back to the slot of kind 0.
    for (auto [kind, first] : kinds) {
        OV::Test::SoundBankFile bank;
        bank.id = 40 + kind;
        bank.destination = 0xB100;
        Upload(bank.Build(), 1000, kind);
        EXPECT_EQ(g_NativeInstrumentTable[first + 1].sampleAddress, 0xB100u + 0x8000 * (first - 128) / 32 + 0x10)
            << kind;
    }
    EXPECT_EQ(g_BankUpload.sfxSlotBank[0], 47u);  // kind 7 replaced kind 0 in slot 1
    EXPECT_EQ(g_BankUpload.sfxSlotBank[1], 41u);
    EXPECT_EQ(g_BankUpload.sfxSlotBank[2], 42u);
    EXPECT_EQ(SfxRequestBank(42), 2u);

    // Ordinary instrument banks alternate A, B, A; a large one always takes A.
    struct Case {
        uint32_t id, count, slotA, slotB;
    };
    // Bank 4 with its 33 instruments takes A and leaves B marked empty, so slotB reads 0. Bank 5
    // then goes to A again rather than to B.
    const Case cases[] = {{1, 2, 1, 0}, {2, 2, 1, 2}, {3, 2, 3, 2}, {4, 33, 4, 0}, {5, 2, 5, 0}};
    for (const Case& c : cases) {
        OV::Test::SoundBankFile bank;
        bank.id = c.id;
        bank.count = c.count;
        Upload(bank.Build(), 4096);
        EXPECT_EQ(g_BankUpload.slotABank, c.slotA) << c.id;
        EXPECT_EQ(g_BankUpload.slotBBank, c.slotB) << c.id;
    }
    // Slot B starts at entry 96, so 97 is the second instrument of bank 2. Marking B empty for
    // bank 4 did not erase the entry.
    EXPECT_EQ(g_NativeInstrumentTable[97].sampleAddress, 0x55100u + 0x10);  // bank 2 in slot B
    ResetSoundSessionFlags();
    EXPECT_EQ(g_BankUpload.slotABank, 0u);
}

TEST_F(SoundMemoryTest, RefusedBanksWriteNothing) {
    struct Case {
        uint32_t destination, first, count;
        bool magic;
    };
    // Address 0x80000 equals the size of sound memory and is the first one past its end. The huge
    // count, at 16 bytes an entry, wraps to 0 in 32 bits, so a size check on the product alone
    // would not notice it.
    const Case cases[] = {
        {0x20000, 200, 57, true},  // 200 + 57 instruments pass 256
        {0x1B100 - 0x1000, 0, 0x10000000, true},
        {0x1000, 0, 1, true},      // below the first usable address
        {0x80000, 0, 1, true},
        {0x20000, 0, 1, false},
    };
    for (const Case& c : cases) {
        OV::Test::SoundBankFile bank;
        bank.destination = c.destination, bank.firstInstrument = c.first;
        // Build gets at most 64 instruments to keep the file small; the wanted count is then
        // patched into the header, low byte first. Byte 30 needs no write, as no case sets those
        // bits.
        bank.count = std::min<uint32_t>(c.count, 64);
        std::vector<uint8_t> file = bank.Build();
        file[28] = c.count & 0xFF, file[29] = (c.count >> 8) & 0xFF, file[31] = static_cast<uint8_t>(c.count >> 24);
        if (!c.magic) file[0] = 'X';
        BeginBankUpload();
        EXPECT_EQ(UploadBankChunk(file.data(), static_cast<uint32_t>(file.size()), 0, true), 0u) << c.destination;
        EXPECT_FALSE(g_SoundDriver.status.word0 & 1);
        for (const NativeInstrument& in : g_NativeInstrumentTable) ASSERT_EQ(in.sampleAddress, 0u);
        EXPECT_EQ(std::count(g_SoundRam.bytes, g_SoundRam.bytes + SoundRam::kSize, 0), SoundRam::kSize);
        EXPECT_EQ(g_SoundTransferStatus.load(), -1);  // a waiter sees the refusal
        // Cleared so that the -1 seen in the next pass comes from its own refusal.
        g_SoundTransferStatus = 0;
    }
    // Without a begun upload a piece does nothing.
    OV::Test::SoundBankFile bank;
    const std::vector<uint8_t> file = bank.Build();
    EXPECT_EQ(UploadBankChunk(file.data(), static_cast<uint32_t>(file.size()), 0, true), 0u);
    EXPECT_EQ(g_BankUpload.slotABank, 0u);
}

TEST_F(SoundMemoryTest, TransferAddressAndClippedWrites) {
    // The low three bits are dropped, so 0x2007 becomes 0x2000.
    EXPECT_EQ(SetSoundRamAddress(0x2007), 0x2000u);
    // A refused address returns 0 and leaves the earlier one, 0x2000, in force.
    EXPECT_EQ(SetSoundRamAddress(4000), 0u);
    EXPECT_EQ(g_SoundRam.transferAddress, 0x2000u);
    EXPECT_EQ(SetSoundRamAddress(0x80000), 0u);
    SetSoundRamAddress(0x7FFF8);
    const std::vector<uint8_t> bytes(16, 0xAB);
    // Memory ends at 0x80000, 8 bytes past 0x7FFF8, so 8 of the 16 bytes are written and the
    // return value reports that.
    EXPECT_EQ(WriteSoundRam(bytes.data(), 16), 8u);
    EXPECT_EQ(g_SoundRam.bytes[SoundRam::kSize - 1], 0xAB);
}

TEST_F(SoundMemoryTest, StreamPairStealsOrFails) {
    OV::Test::SystemSfxTableBuilder table;
    OV::Test::ChannelStream s;
    s.Note(0, 5).End();
    table.Effect(5, s.bytes, s.bytes);
    ASSERT_TRUE(RegisterSystemSfxTable(table.Bytes().data(), table.Bytes().size()));
    EXPECT_EQ(AllocateStreamVoicePair(), 22);
    for (int32_t k = 0; k < 6; ++k) {
        g_SoundCommandArgs = {5, 1 << k, 128, 127, 0, 0};
        SendSoundCommand(32);
    }
    EXPECT_EQ(AllocateStreamVoicePair(), -1);  // every effect just started: nothing to steal
    // Channels 2 and 3 are voices 14 and 15. A counter of 9 makes that pair old enough to steal,
    // and the call returns its lower voice.
    g_SoundDriver.sfxChannels[2].stepCounter = g_SoundDriver.sfxChannels[3].stepCounter = 9;
    EXPECT_EQ(AllocateStreamVoicePair(), 14);
}

}  // namespace
}  // namespace OV::Audio
