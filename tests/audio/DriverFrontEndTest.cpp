// The driver's voice front end (worked values of each entry point, ticks without an
// audio device) and the native bank install over a converted bank folder.

#include "audio/AudioSeams.h"
#include "audio/AudioState.h"
#include "audio/NativeVoiceEngine.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "audio/formats/BankFiles.h"
#include "content/ContentStore.h"
#include "core/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::Audio {
namespace {

size_t g_PostCount = 0;
void CountPosts(FrontEndPost kind, uint32_t, const NativeVoiceParams&) { g_PostCount += kind == FrontEndPost::Voice; }

class DriverFrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAudioState();
        previousSink_ = Core::SetLogSink([this](const Core::LogRecord& r) { messages_.emplace_back(r.message); });
        g_AudioSeams.frontEndObserver = CountPosts;
        g_PostCount = 0;
    }
    void TearDown() override {
        Core::SetLogSink(previousSink_);
        ResetAudioState();
    }
    bool Logged(const std::string& text) const {
        for (const std::string& m : messages_)
            if (m == text) return true;
        return false;
    }
    const VoiceParameters& Voice(uint32_t v) const { return g_NativeVoiceParams[v].parameters; }

    std::vector<std::string> messages_;
    Core::LogSink previousSink_;
};

TEST_F(DriverFrontEndTest, EntryPointsStoreTheirWorkedValues) {
    struct Case {
        const char* what;
        void (*call)();
        uint32_t voice;
        float pitch, left, right;
    };
    const Case cases[] = {
        {"volume 0x3FFF / 0x4000", [] { SetNativeVoiceVolume(3, 0x3FFF, 0x4000, 0); }, 3, 1.0f, 16383.0f / 16384, -1.0f},
        {"volume 0x7FFF is -1", [] { SetNativeVoiceVolume(3, 0x7FFF, 0, 0); }, 3, 1.0f, -1.0f / 16384, 0.0f},
        {"scaled volume", [] { SetNativeVoiceVolume(4, 0x2000, 0x2000, 0x40); }, 4, 1.0f, 0.25f, 0.25f},
        {"pitch clamps at 4.0", [] { SetNativeVoicePitch(5, 0x5000); }, 5, 4.0f, 1.0f, 1.0f},
        {"negative pitch is 0", [] { SetNativeVoicePitch(5, -7); }, 5, 0.0f, 1.0f, 1.0f},
        {"pitch 0x1800", [] { SetNativeVoicePitch(6, 0x1800); }, 6, 1.5f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        ResetNativeFrontEnd();
        c.call();
        EXPECT_FLOAT_EQ(Voice(c.voice).pitchRatio, c.pitch) << c.what;
        EXPECT_FLOAT_EQ(Voice(c.voice).leftVolume, c.left) << c.what;
        EXPECT_FLOAT_EQ(Voice(c.voice).rightVolume, c.right) << c.what;
    }

    SetReverbDepth(0x18000, 0x4000);  // low 16 bits, signed
    EXPECT_FLOAT_EQ(g_ReverbControls.leftDepth, -1.0f);
    EXPECT_FLOAT_EQ(g_ReverbControls.rightDepth, 0.5f);

    SetNativeVoiceRelease(7, 6, 7);
    const EnvelopePhase& release = Voice(7).envelope.phases[kEnvelopeRelease];
    EXPECT_EQ(release.shift, 6);
    EXPECT_EQ(release.exponential, 1);
    EXPECT_EQ(release.decreasing, 1);
}

TEST_F(DriverFrontEndTest, ModeMasksPostOnlyChangedVoices) {
    SetNativeFmVoices(0x3);  // voice 0 is never modulated
    EXPECT_EQ(Voice(0).fm, 0);
    EXPECT_EQ(Voice(1).fm, 1);
    EXPECT_EQ(g_PostCount, 1u);
    SetNativeFmVoices(0x2);
    EXPECT_EQ(g_PostCount, 1u);
    SetNativeNoiseVoices(0x800001);
    EXPECT_EQ(g_PostCount, 3u);
    EXPECT_EQ(Voice(23).noise, 1);
}

TEST_F(DriverFrontEndTest, StreamVoiceDefaultsAndFailure) {
    EXPECT_EQ(StartStreamVoice(9, "/nonexistent/0.sfz", 0.5f, 0x2000, 0x4000, 1), 0);
    const VoiceParameters& v = Voice(9);
    EXPECT_FLOAT_EQ(v.pitchRatio, 0.5f);
    EXPECT_FLOAT_EQ(v.leftVolume, 0.5f);
    EXPECT_FLOAT_EQ(v.rightVolume, -1.0f);
    EXPECT_EQ(v.reverb, 1);
    EXPECT_EQ(v.envelope.phases[kEnvelopeAttack].shift, 0);
    EXPECT_EQ(v.envelope.phases[kEnvelopeDecay].shift, 15);
    EXPECT_EQ(v.envelope.sustainLevel, 0x7FFF);
    EXPECT_EQ(v.envelope.phases[kEnvelopeSustain].hold, 1);
    EXPECT_EQ(v.envelope.phases[kEnvelopeRelease].shift, 6);
    EXPECT_EQ(v.envelope.phases[kEnvelopeRelease].exponential, 0);
    EXPECT_EQ(g_NativeVoiceParams[9].instrumentPath, std::filesystem::path("/nonexistent/0.sfz"));
}

TEST_F(DriverFrontEndTest, TicksWithoutAnAudioDeviceDrainTheQueue) {
    InitSoundDriver();
    NativeVoiceEngine& engine = GetNativeVoiceEngine();
    for (int i = 0; i < 50; ++i) {
        SetNativeVoicePitch(static_cast<uint32_t>(i % 24), 0x1000 + i);
        SoundTickHandler();
    }
    EXPECT_EQ(engine.Queue().PendingTicks(), 0u);
    EXPECT_EQ(engine.Queue().Read(), engine.Queue().Published());
    EXPECT_EQ(g_NativeSampleCounter % 200, 0u);
}

TEST_F(DriverFrontEndTest, ReverbPresetChangesOnlyWhenItDiffers) {
    SetReverbPresetIfChanged(4);
    SetReverbDepth(0x4000, 0x4000);
    messages_.clear();
    SetReverbPresetIfChanged(4);  // the same preset: untouched
    EXPECT_FLOAT_EQ(g_ReverbControls.leftDepth, 0.5f);
    EXPECT_TRUE(messages_.empty());
    SetReverbPresetIfChanged(7);
    EXPECT_EQ(GetNativeReverbPreset(), 7u);
    EXPECT_EQ(g_ReverbControls.enabled, 1);
    EXPECT_FLOAT_EQ(g_ReverbControls.leftDepth, 0.0f);
    EXPECT_TRUE(Logged("reverb preset 7"));

    const uint8_t quav[4] = {'Q', 'U', 'A', 'V'};
    const uint8_t other[4] = {'Q', 'U', 'A', 'W'};
    EXPECT_EQ(CheckQuavHeader(quav), 0);
    EXPECT_NE(CheckQuavHeader(other), 0);
    EXPECT_NE(CheckQuavHeader(nullptr), 0);
}

TEST_F(DriverFrontEndTest, BrokenInvariantsStopTheProgram) {
    EXPECT_DEATH(SetNativeVoicePitch(24, 0), "invalid sequencer voice 24");
    EXPECT_DEATH(SetReverbPreset(10), "invalid reverb preset 10");
    EXPECT_DEATH(SetReverbEnabled(2), "invalid reverb enable 2");
}

// ---- bank install ---------------------------------------------------------------------

class BankInstallTest : public DriverFrontEndTest {
protected:
    void SetUp() override {
        DriverFrontEndTest::SetUp();
        OV::Test::WriteFile(dir_ / "files.tsv", "");
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
    }
    void TearDown() override {
        store_.Restore();
        DriverFrontEndTest::TearDown();
    }
    void Export(uint32_t id, uint32_t count, uint32_t unavailable = UINT32_MAX) {
        DecodedWaveBank bank;
        bank.bankId = id;
        for (uint32_t i = 0; i < count; ++i) {
            BankInstrument in;
            in.sampleOffset = 0x100 * i;
            in.loopOffset = 0x100 * i + 0x10;
            in.fineTune = static_cast<int16_t>(i);
            in.rootNote = 60;
            in.adsrLower = 0x80FF;
            in.adsrUpper = 0x1FC6;
            in.available = i != unavailable;
            bank.instruments.push_back(in);
            DecodedSample sample;
            if (in.available) sample.samples.assign(32, static_cast<int16_t>(i));
            bank.samples.push_back(sample);
        }
        ASSERT_TRUE(ExportAudioBank(bank, dir_.Path()));
    }
    static std::vector<uint8_t> Header(uint32_t id, uint32_t count) {
        std::vector<uint8_t> h(64, 0);
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(0, QuavSequence::kMagic);
        put(4, id);
        put(28, count);
        return h;
    }

    Content::ScopedContentStore store_;
    OV::Test::TempDir dir_;
};

TEST_F(BankInstallTest, FillsSlotsFromBankJson) {
    Export(12, 20, 3);
    const std::vector<uint8_t> header = Header(12, 20);
    ASSERT_EQ(InstallNativeBank(header.data(), 0, 0x1010), 0);
    EXPECT_EQ(g_NativeInstrumentTable[2].sampleAddress, 0x1210u);
    EXPECT_EQ(g_NativeInstrumentTable[2].loopAddress, 0x1220u);
    EXPECT_EQ(g_NativeInstrumentTable[19].fineTune, 19);
    EXPECT_TRUE(Logged("native bank 12: instruments 0..19"));
    EXPECT_EQ(g_SoundTransferStatus.load(), 0);
    EXPECT_EQ(g_InstrumentSfzPaths[2], BankInstrumentSfzPath(dir_.Path(), 12, 2));
    EXPECT_TRUE(g_InstrumentSfzPaths[3].empty());  // no sample, entry still written
    EXPECT_EQ(g_NativeInstrumentTable[3].sampleAddress, 0x1310u);
    EXPECT_EQ(g_NativeInstrumentTable[20].sampleAddress, 0u);
}

TEST_F(BankInstallTest, RefusesWhatDoesNotFitAndMarksTheTransferFailed) {
    Export(5, 17);
    Export(6, 16);
    struct Case {
        const char* what;
        std::vector<uint8_t> header;
        uint32_t slot;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"past slot 255", Header(5, 17), 240, "bank 5 has an invalid destination/count"},
        {"slot 256", Header(6, 16), 256, "bank 6 has an invalid destination/count"},
        {"count differs", Header(6, 15), 0, "bank 6 has an invalid destination/count"},
        {"no magic", std::vector<uint8_t>(64, 0), 0, "bank requires an QUAV header and an open data store"},
        {"no bank.json", Header(7, 1), 0, "audio bank 7 is missing; run OV.Extract audio"},
    };
    for (const Case& c : cases) {
        messages_.clear();
        g_SoundTransferStatus.store(1);
        EXPECT_EQ(InstallNativeBank(c.header.data(), c.slot, 0), -1) << c.what;
        EXPECT_TRUE(Logged(c.message)) << c.what;
        EXPECT_EQ(g_SoundTransferStatus.load(), -1) << c.what;
    }
    g_SoundTransferStatus.store(1);
    EXPECT_EQ(InstallNativeBank(nullptr, 0, 0), -1);
    EXPECT_EQ(g_SoundTransferStatus.load(), -1);
    EXPECT_EQ(InstallNativeBank(Header(6, 16).data(), 240, 0), 0);  // 16 fit
}

TEST_F(BankInstallTest, CachedUntilTheFrontEndReset) {
    Export(8, 2);
    const std::vector<uint8_t> header = Header(8, 2);
    ASSERT_EQ(InstallNativeBank(header.data(), 10, 0), 0);
    std::filesystem::remove(BankDirectory(dir_.Path(), 8) / "bank.json");
    EXPECT_EQ(InstallNativeBank(header.data(), 40, 0), 0);
    EXPECT_EQ(g_InstrumentSfzPaths[41], BankInstrumentSfzPath(dir_.Path(), 8, 1));
    ResetNativeFrontEnd();
    EXPECT_TRUE(g_InstrumentSfzPaths[41].empty());
    EXPECT_EQ(g_NativeInstrumentTable[41].loopAddress, 0x110u);  // the table is kept
    EXPECT_EQ(InstallNativeBank(header.data(), 40, 0), -1);
    EXPECT_TRUE(Logged("audio bank 8 is missing; run OV.Extract audio"));
    EXPECT_EQ(g_SoundTransferStatus.load(), -1);
}

}  // namespace
}  // namespace OV::Audio
