#include "audio/AudioState.h"
#include "audio/NativeMixOutput.h"
#include "audio/XaPlayback.h"
#include "audio/formats/XaTrack.h"
#include "content/ContentState.h"
#include "content/DiscDrive.h"
#include "audio/driver/DriverRecords.h"
#include "content/ContentStore.h"
#include "core/Log.h"

#include "AudioFixtures.h"

#include "support/Fifo.h"
#include "support/FlacFile.h"
#include "support/LogCapture.h"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace OV::Audio {
namespace {

namespace fx = OV::Test;
using Content::g_CdRequestState;
using Content::kCdRequestRead;
using Content::kCdRequestXaPlaying;

// Encodes interleaved 16-bit PCM as a FLAC file.
void WriteFlac(const std::filesystem::path& path, const std::vector<int16_t>& pcm, uint32_t channels, uint32_t rate) {
    std::filesystem::create_directories(path.parent_path());
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    ASSERT_NE(encoder, nullptr);
    FLAC__stream_encoder_set_channels(encoder, channels);
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, rate);
    FLAC__stream_encoder_set_total_samples_estimate(encoder, pcm.size() / channels);
    ASSERT_EQ(FLAC__stream_encoder_init_file(encoder, path.c_str(), nullptr, nullptr),
              FLAC__STREAM_ENCODER_INIT_STATUS_OK);
    std::vector<FLAC__int32> wide(pcm.begin(), pcm.end());
    ASSERT_TRUE(FLAC__stream_encoder_process_interleaved(encoder, wide.data(), static_cast<uint32_t>(pcm.size() / channels)));
    ASSERT_TRUE(FLAC__stream_encoder_finish(encoder));
    FLAC__stream_encoder_delete(encoder);
}

class XaPlaybackTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        // Disc files in the data folder's manifest: VOICE.XA from sector 1000 (the
        // sectors of one second at 75 per second and a little more), MUSIC.XA from 2000,
        // DATA.BIN from 3000.
        fx::WriteFile(dir.Path() / "files.tsv",
                      "lba\tsize\tform\tpath\n"
                      "1000\t204800\traw\tSOUND/VOICE.XA\n"
                      "2000\t1024000\traw\tSOUND/MUSIC.XA\n"
                      "3000\t204800\traw\tDATA.BIN\n");
        ResetAudioState();
        ASSERT_TRUE(Content::LoadContentStore(dir.Path()));
        output = std::make_unique<NativeMixOutput>(false);
        ASSERT_TRUE(output->Open().Ok());
        output->SetDevicePaused(true);
    }
    void TearDown() override {
        output.reset();
        ResetAudioState();
        Content::ResetContentState();
    }

    bool Logged(const std::string& text) const { return log_.Has(text); }

    std::filesystem::path Flac(const std::string& discPath) { return XaFlacPath(dir.Path(), discPath); }

    // The device's next output.
    std::vector<float> Play(int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        output->RenderCallback(reinterpret_cast<uint8_t*>(out.data()), frames * 8);
        return out;
    }

    fx::TempDir dir;
    std::unique_ptr<NativeMixOutput> output;
    fx::LogCapture log_{Core::GetLogLevel()};
};

TEST_F(XaPlaybackTest, TheConvertedTrackLiesUnderTheDataFolder) {
    EXPECT_EQ(XaFlacPath("/data", "SOUND/VOICE.XA"), std::filesystem::path("/data/audio/streams/xa/SOUND/VOICE.XA.flac"));
}

TEST_F(XaPlaybackTest, StereoAndMonoTracksPlayScaledByTheVolume) {
    struct Case {
        uint32_t channels;
        bool monoOutput;
    };
    for (const Case c : {Case{2, false}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch, mono output " << c.monoOutput);
        // 48,000 Hz, so the source stream only converts 16-bit to float.
        std::vector<int16_t> pcm;
        for (int i = 0; i < 4800; ++i) {
            pcm.push_back(static_cast<int16_t>(i * 4));
            if (c.channels == 2) pcm.push_back(static_cast<int16_t>(-i * 2));
        }
        WriteFlac(Flac("SOUND/VOICE.XA"), pcm, c.channels, 48000);
        SetXaVolumeSource(0, c.monoOutput);
        ASSERT_TRUE(StartXaPlayback(1000, 0x4000));
        EXPECT_EQ(XaPackedVolume(), 0x4000u | 127u << 16 | (c.monoOutput ? 1u << 24 : 0u));
        EXPECT_EQ(PollXaPlayback(), 1);

        // Nothing is pushed: the main stream gives silence and the XA source is all there is.
        const std::vector<float> out = Play(1000);
        const size_t first = 0;
        const uint32_t attenuation = c.monoOutput ? (127 * 46448) >> 17 : 127;
        const float gain = attenuation * 16384.0f / 32768.0f / 128.0f;
        for (int i = 0; i < 1000; ++i) {
            const float l = static_cast<float>(i * 4);
            const float r = c.channels == 2 ? static_cast<float>(-i * 2) : l;
            const float expectL = static_cast<int16_t>(c.monoOutput ? (l + r) * gain : l * gain) / 32768.0f;
            const float expectR = static_cast<int16_t>(c.monoOutput ? (l + r) * gain : r * gain) / 32768.0f;
            ASSERT_FLOAT_EQ(out[first + 2 * i], expectL) << i;
            ASSERT_FLOAT_EQ(out[first + 2 * i + 1], expectR) << i;
        }
        StopXaPlayback();
        EXPECT_EQ(PollXaPlayback(), 0);
        SetXaVolumeSource(0, false);
    }
}

TEST_F(XaPlaybackTest, TheSectorChoosesTheStartFrameAtAnyRate) {
    for (uint32_t rate : {18900u, 37800u, 44100u}) {
        SCOPED_TRACE(rate);
        // Three seconds of stereo.
        WriteFlac(Flac("SOUND/MUSIC.XA"), std::vector<int16_t>(rate * 3 * 2, 1000), 2, rate);
        ASSERT_TRUE(StartXaPlayback(2000 + 150, 0x7FFF));  // two seconds in
        EXPECT_EQ(XaTrackFrames(), rate * 3);
        EXPECT_EQ(XaTrackPosition(), rate * 2);
        ASSERT_TRUE(StartXaPlayback(2000 + 1, 0x7FFF));  // 1/75 s, rounded down
        EXPECT_EQ(XaTrackPosition(), rate / 75);
        // A request past the decoded end.
        EXPECT_FALSE(StartXaPlayback(2000 + 225, 0x7FFF));
        const std::string path = Flac("SOUND/MUSIC.XA").string();
        EXPECT_TRUE(Logged("XA sector 2225 is past decoded EOF: " + path));
        EXPECT_EQ(PollXaPlayback(), 0);
    }
}

TEST_F(XaPlaybackTest, PollReportsPlayingUntilTheStreamHasDrained) {
    WriteFlac(Flac("SOUND/VOICE.XA"), std::vector<int16_t>(2205, 300), 1, 22050);  // 0.1 s
    ASSERT_TRUE(StartXaPlayback(1000, 0x7FFF));
    int rounds = 0;
    while (XaTrackPosition() < XaTrackFrames() && rounds++ < 100) {
        EXPECT_EQ(PollXaPlayback(), 1);
        Play(256);
    }
    ASSERT_EQ(XaTrackPosition(), XaTrackFrames());
    // Fed completely; what the stream still holds plays out.
    int polls = 0;
    while (PollXaPlayback() == 1 && polls++ < 100) Play(256);
    EXPECT_EQ(PollXaPlayback(), 0);
    EXPECT_GT(polls, 0);
}

TEST_F(XaPlaybackTest, RefusedRequests) {
    WriteFlac(Flac("SOUND/VOICE.XA"), std::vector<int16_t>(100, 0), 1, 44100);
    std::filesystem::create_directories(Flac("SOUND/MUSIC.XA").parent_path());
    fx::WriteFile(Flac("SOUND/MUSIC.XA"), "not a flac file");
    struct Case {
        int64_t sector;
        int32_t volume;
        std::string message;
    };
    const Case cases[] = {
        {3000, 0x7FFF, "invalid XA request: sector=3000 volume=32767"},  // not an .XA file
        {-1, 0x7FFF, "invalid XA request: sector=-1 volume=32767"},
        {5000, 0x7FFF, "invalid XA request: sector=5000 volume=32767"},   // no file there
        {(int64_t{1} << 32) + 1000, 0x7FFF, "invalid XA request: sector=4294968296 volume=32767"},  // past any sector
        {1000, 0x8000, "invalid XA request: sector=1000 volume=32768"},
        {2000, 0x7FFF, "cannot decode XA FLAC " + Flac("SOUND/MUSIC.XA").string() + "; run OV.Extract streams"},
        {1001, 0x7FFF, "XA sector 1001 is past decoded EOF: " + Flac("SOUND/VOICE.XA").string()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(StartXaPlayback(c.sector, c.volume)) << c.message;
        EXPECT_TRUE(Logged(c.message)) << c.message;
    }
    // A FIFO at the track's name is refused at once, not waited on.
    std::filesystem::remove(Flac("SOUND/MUSIC.XA"));
    fx::MakeFifo(Flac("SOUND/MUSIC.XA"));
    EXPECT_FALSE(fx::CallBounded(Flac("SOUND/MUSIC.XA"), [] { return StartXaPlayback(2000, 0x7FFF); }));
    EXPECT_TRUE(Logged("cannot decode XA FLAC " + Flac("SOUND/MUSIC.XA").string() +
                       ": not a regular file; run OV.Extract streams"));
    std::filesystem::remove(Flac("SOUND/MUSIC.XA"));
    {
        Content::ScopedContentStore none;  // no data folder loaded
        EXPECT_FALSE(StartXaPlayback(1002, 0x7FFF));
        EXPECT_TRUE(Logged("invalid XA request: sector=1002 volume=32767"));
    }
    // Eight-bit audio is not what the extractor writes.
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(encoder, 1);
    FLAC__stream_encoder_set_bits_per_sample(encoder, 8);
    FLAC__stream_encoder_set_sample_rate(encoder, 44100);
    ASSERT_EQ(FLAC__stream_encoder_init_file(encoder, Flac("SOUND/MUSIC.XA").c_str(), nullptr, nullptr),
              FLAC__STREAM_ENCODER_INIT_STATUS_OK);
    std::vector<FLAC__int32> samples(1000, 5);
    FLAC__stream_encoder_process_interleaved(encoder, samples.data(), 1000);
    FLAC__stream_encoder_finish(encoder);
    FLAC__stream_encoder_delete(encoder);
    EXPECT_FALSE(StartXaPlayback(2000, 0x7FFF));
    EXPECT_TRUE(Logged("XA asset must be nonempty mono/stereo PCM16: " + Flac("SOUND/MUSIC.XA").string()));
    // A small file that declares far more sound than any track holds (a hundred million
    // stereo frames, 400 MB decoded) is refused before its buffer is sized.
    log_.Clear();
    std::vector<uint8_t> declared = fx::EncodeFlac(fx::FlacTone(100, 2), 2, 48000);
    const uint64_t frames = 100'000'000;  // the 36-bit count ends STREAMINFO's packed word at byte 18
    for (int i = 0; i < 4; ++i) declared[25 - i] = uint8_t(frames >> (8 * i));
    declared[21] = uint8_t((declared[21] & 0xF0) | ((frames >> 32) & 0x0F));
    fx::WriteFile(Flac("SOUND/MUSIC.XA"), std::string(declared.begin(), declared.end()));
    EXPECT_FALSE(StartXaPlayback(2000, 0x7FFF));
    EXPECT_TRUE(Logged("XA asset must be nonempty mono/stereo PCM16: " + Flac("SOUND/MUSIC.XA").string())) << log_.All();

    EXPECT_EQ(SetXaMixAttenuation(256), -1);
    EXPECT_TRUE(Logged("invalid XA mix attenuation: 256"));
    EXPECT_EQ(SetXaMixAttenuation(64), 0);
    EXPECT_EQ((XaPackedVolume() >> 16) & 0xFF, 64u);
}

TEST_F(XaPlaybackTest, StartSetsTheDriversCdVolumeAndAStopFreesTheRequestMachine) {
    WriteFlac(Flac("SOUND/VOICE.XA"), std::vector<int16_t>(4800, 0), 1, 48000);
    ASSERT_TRUE(StartXaPlayback(1000, 0x1234));
    EXPECT_EQ(g_SoundDriver.cdVolume, 0x1234 << 16);
    EXPECT_EQ(XaPackedVolume() & 0xFFFF, 0x1234u);

    // Only an XA state of the machine returns to idle.
    g_CdRequestState.requestWord = kCdRequestRead;
    StopXaPlayback();
    EXPECT_EQ(g_CdRequestState.requestWord, kCdRequestRead);
    g_CdRequestState.requestWord = kCdRequestXaPlaying;
    g_CdRequestState.xaVolume = 0;
    g_CdRequestState.cdVolumeWords[0] = 5;
    StopXaPlayback();
    EXPECT_EQ(g_CdRequestState.requestWord, 0x8000);
    EXPECT_EQ(g_CdRequestState.xaVolume, 128);
    EXPECT_EQ(g_CdRequestState.cdVolumeWords[0], 0);
}

TEST_F(XaPlaybackTest, NeedsAnOpenDevice) {
    WriteFlac(Flac("SOUND/VOICE.XA"), std::vector<int16_t>(100, 0), 1, 44100);
    output.reset();
    EXPECT_FALSE(StartXaPlayback(1000, 0x7FFF));
    EXPECT_TRUE(Logged("XA playback requires an open audio device"));
}

}  // namespace
}  // namespace OV::Audio
