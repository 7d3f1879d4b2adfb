// Sound effects: system ids and effect data through the commands, voice pairs with
// stealing of the oldest effect, the stop rules, and refused tables and data.

#include "audio/AudioState.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundCommands.h"
#include "audio/driver/SoundEffects.h"
#include "audio/driver/SoundMemory.h"
#include "support/SequenceBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Audio {
namespace {

// A program that plays one note and ends.
std::vector<uint8_t> Program() {
    OV::Test::ChannelStream s;
    s.Note(0, 5).End();
    return s.bytes;
}

class SoundEffectsTest : public ::testing::Test {
protected:
    // The table goes in after the reset and the driver start, so each test begins with three known
    // effects: 5 has both programs, 6 only the second, 383 only the first.
    void SetUp() override {
        ResetAudioState();
        InitSoundDriver();
        OV::Test::InstallSyntheticSequenceTables();
        OV::Test::SystemSfxTableBuilder table;
        table.Effect(5, Program(), Program()).Effect(6, {}, Program()).Effect(383, Program(), {});
        ASSERT_TRUE(RegisterSystemSfxTable(table.Bytes().data(), table.Bytes().size()));
    }
    void TearDown() override { ResetAudioState(); }
    // Fills the shared argument block first, because command 32 takes its arguments from there.
    // The voices are claimed by the time this returns, with no tick in between.
    void PlaySystem(uint64_t id, int32_t mask, int32_t pan = 128, int32_t volume = 127) {
        g_SoundCommandArgs = {id, mask, pan, volume, 0, 0};
        SendSoundCommand(32);
    }
    // sfxChannels[0] belongs to voice 12, so v must lie in 12 to 23; a smaller v wraps around as
    // unsigned and indexes far outside the array.
    SequenceChannel& OnVoice(uint32_t v) { return g_SoundDriver.sfxChannels[v - 12]; }
};

TEST_F(SoundEffectsTest, SystemEffectStartsOnTheFirstFreePair) {
    PlaySystem(5 + 1024, 2, 300, 200);  // the id is taken as 10 bits; pan and volume masked
    // Bit n of sfxActive stands for voice n, so 3 << 22 is the pair 22 and 23.
    EXPECT_EQ(g_SoundDriver.sfxActive, 3u << 22);
    const SequenceChannel& first = OnVoice(22);
    const SequenceChannel& second = OnVoice(23);
    EXPECT_EQ(first.source, 5u);
    EXPECT_EQ(first.voiceMask, 2u);
    // Pan keeps 8 bits and volume 7: 300 - 256 = 44 and 200 - 128 = 72. Both are stored 8 bits up,
    // here as 11,264 and 18,432.
    EXPECT_EQ(first.sfxPan, 44 << 8);
    EXPECT_EQ(first.sfxVolume, 72 << 8);
    EXPECT_EQ(first.sfxBankBit, 1u);
    EXPECT_EQ(first.stepCounter, -2);
    EXPECT_EQ(first.cursor, g_SystemSfxTable.bytes + SystemSfxTable::kPrograms);
    EXPECT_FALSE(first.flags & kChannelPairSecond);
    EXPECT_TRUE(second.flags & kChannelPairSecond);

    // Only a second program: it takes the lower voice of the next pair.
    g_SoundCommandArgs = {6, 0, 0, 0, 0, 0};
    // Command 48 starts the effect with pan 128 in spite of the 0 in the arguments.
    SendSoundCommand(48);
    EXPECT_EQ(g_SoundDriver.sfxActive, (3u << 22) | (1u << 20));
    EXPECT_EQ(OnVoice(20).sfxPan, 128 << 8);

    // The same mask stops the older effect first.
    PlaySystem(383, 2);
    // Effect 383 has one program, so it retakes voice 22 and leaves 23 idle. Effect 6 was started
    // with mask 0, so the mask match does not touch it.
    EXPECT_EQ(g_SoundDriver.sfxActive, (1u << 22) | (1u << 20));
    EXPECT_EQ(OnVoice(22).source, 383u);
}

TEST_F(SoundEffectsTest, AbsentIdsAndBadTablesStartNothing) {
    for (uint64_t id : {uint64_t{7}, uint64_t{384}, uint64_t{1023}}) {
        PlaySystem(id, 0);
        EXPECT_EQ(g_SoundDriver.sfxActive, 0u) << id;
    }
    OV::Test::SystemSfxTableBuilder bad;
    bad.RawOffsets(5, 20300, 0xFFFF);  // 2,320 + 20,300 lies outside the 22,528 bytes
    // Registering accepts the bad offset; it is refused only when the effect is played. The new
    // table also replaces the fixture's, in which id 5 would have started.
    ASSERT_TRUE(RegisterSystemSfxTable(bad.Bytes().data(), bad.Bytes().size()));
    PlaySystem(5, 0);
    EXPECT_EQ(g_SoundDriver.sfxActive, 0u);

    std::vector<uint8_t> shortTable(bad.Bytes().begin(), bad.Bytes().end() - 1);
    EXPECT_FALSE(RegisterSystemSfxTable(shortTable.data(), shortTable.size()));
    std::vector<uint8_t> noMagic = bad.Bytes();
    noMagic[0] = 'X';
    EXPECT_FALSE(RegisterSystemSfxTable(noMagic.data(), noMagic.size()));
}

TEST_F(SoundEffectsTest, FullVoicesStealTheOldestEffect) {
    // Six pairs fill all twelve voices, from 22/23 down to 12/13. The masks must differ, since an
    // equal mask would stop the earlier effect instead of taking a new pair.
    for (int32_t k = 0; k < 6; ++k) PlaySystem(5, 1 << k);
    ASSERT_EQ(g_SoundDriver.sfxActive, 0xFFF000u);
    // A larger stepCounter means an older effect: 50 beats the 12 to 23 of the others, so pair
    // 16/17, started with mask 1 << 3, is the one to lose its voices.
    for (uint32_t v = 12; v < 24; ++v) OnVoice(v).stepCounter = static_cast<int32_t>(v == 16 || v == 17 ? 50 : v);
    PlaySystem(5, 1 << 10);
    EXPECT_EQ(OnVoice(16).voiceMask, 1u << 10);
    EXPECT_EQ(OnVoice(17).voiceMask, 1u << 10);
    EXPECT_EQ(OnVoice(18).voiceMask, 1u << 2);  // the others play on
    EXPECT_EQ(g_SoundDriver.sfxActive, 0xFFF000u);
    // Nothing old enough to steal: every effect just started.
    for (uint32_t v = 12; v < 24; ++v) OnVoice(v).stepCounter = -2;
    PlaySystem(5, 1 << 11);
    for (uint32_t v = 12; v < 24; ++v) EXPECT_NE(OnVoice(v).voiceMask, 1u << 11);
}

TEST_F(SoundEffectsTest, StopRules) {
    std::vector<uint8_t> data = OV::Test::BuildSfxData({{Program(), Program()}});
    const ByteSpan span = OV::Test::SpanOf(data);
    auto setUp = [&] {
        // Two stops are needed to clear everything: the mask form misses voice 20, whose effect
        // has mask 0.
        StopSfx(0, 0xFFFFFF);
        StopSfx(kStopMaskless, 0);
        PlaySystem(5, 2);     // 22, 23
        PlaySystem(6, 0);     // 20
        g_SoundCommandArgs = {SpanReference(span), 4, 128, 127, 0, 0};
        SendSoundCommand(36);  // 18, 19 from data
    };
    struct Case {
        uint64_t source;
        uint32_t mask;
        uint32_t left;  // active voices afterwards
    };
    // Mask 6 is 2 | 4, so it takes the system pair and the data pair together; source 5 with mask
    // 0 selects by effect id instead.
    const Case cases[] = {
        {0, 2, (1u << 20) | (3u << 18)},
        {0, 6, 1u << 20},
        {11, kStopByIndex, (1u << 20) | (3u << 18)},  // channel 11 (voice 23) and its partner
        {8, kStopByIndex, (3u << 22) | (3u << 18)},   // voice 20 alone: its partner is idle
        {5, 0, (1u << 20) | (3u << 18)},
        {kStopDataSources, 0, (3u << 22) | (1u << 20)},
        {kStopMaskless, 0, (3u << 22) | (3u << 18)},
    };
    for (const Case& c : cases) {
        setUp();
        ASSERT_EQ(g_SoundDriver.sfxActive, (3u << 22) | (1u << 20) | (3u << 18));
        g_SoundCommandArgs = {c.source, static_cast<int32_t>(c.mask), 0, 0, 0, 0};
        SendSoundCommand(33);
        EXPECT_EQ(g_SoundDriver.sfxActive, c.left) << c.source << " " << c.mask;
    }
}

TEST_F(SoundEffectsTest, EffectDataPartsAndTheirBounds) {
    // Bank 77 sits at index 2 and the data below names bank 77, so its effects get bank bit 1 << 2
    // = 4.
    g_BankUpload.sfxSlotBank[2] = 77;
    std::vector<uint8_t> data = OV::Test::BuildSfxData({{Program(), {}}, {{}, Program()}}, 77);
    ByteSpan span = OV::Test::SpanOf(data);
    g_SoundCommandArgs = {SpanReference(span), 8, 128, 127, 0, 0};
    SendSoundCommand(36);
    // Both parts play (the second keeps the first), from effect slot 3.
    EXPECT_EQ(g_SoundDriver.sfxActive, (1u << 22) | (1u << 20));
    EXPECT_EQ(OnVoice(22).sfxBankBit, 4u);
    EXPECT_EQ(OnVoice(22).source, reinterpret_cast<uintptr_t>(data.data()));

    struct Bad {
        size_t at;
        uint32_t value;
    };
    // Each entry breaks one 16-bit value, low byte first: 1000 is 0x03E8, stored as E8 03. One bad
    // value is enough for the command to start neither part.
    for (Bad bad : {Bad{4, 1000}, Bad{16, 5000}, Bad{32, 0x7FFF}}) {
        StopSfx(0, 0xFFFFFF);
        std::vector<uint8_t> broken = data;
        broken[bad.at] = bad.value & 0xFF, broken[bad.at + 1] = static_cast<uint8_t>(bad.value >> 8);
        span = OV::Test::SpanOf(broken);
        g_SoundCommandArgs.a0 = SpanReference(span);
        SendSoundCommand(36);
        EXPECT_EQ(g_SoundDriver.sfxActive, 0u) << bad.at;
    }
}

}  // namespace
}  // namespace OV::Audio
