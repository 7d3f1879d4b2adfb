#include "audio/NativeMixOutput.h"
#include "audio/NativeVoiceEngine.h"
#include "core/Log.h"

#include "AudioFixtures.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace OV::Audio {
namespace {

namespace fx = OV::Test;

// Records every log message; SDL runs on its dummy driver (no sound card needed).
class MixOutputTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        unsetenv("OV_AUDIO_CAPTURE");
    }
    void TearDown() override {
        unsetenv("OV_AUDIO_CAPTURE");
    }

    bool Logged(const std::string& text) const { return log_.Has(text); }

    // The device thread is held so the test drives the callback itself.
    std::vector<float> Callback(NativeMixOutput& output, int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2, 7.0f);
        output.RenderCallback(reinterpret_cast<uint8_t*>(out.data()), frames * 8);
        return out;
    }

    fx::TempDir dir;
    fx::LogCapture log_{Core::GetLogLevel()};
};

TEST_F(MixOutputTest, OpenOnceAttachOnlyInDemandMode) {
    NativeMixOutput push(false);
    ASSERT_TRUE(push.Open().Ok());
    EXPECT_EQ(GetNativeMixOutput(), &push);
    EXPECT_EQ(push.Open().ErrorText(), "audio device is already open");
    NativeVoiceEngine* engine = &GetNativeVoiceEngine();
    EXPECT_EQ(push.AttachRenderer(engine).ErrorText(), "accelerated playback uses sequencer-driven PCM");
    push.Close();
    EXPECT_EQ(GetNativeMixOutput(), nullptr);
    EXPECT_EQ(push.AttachRenderer(engine).ErrorText(), "native audio stream is not open");

    NativeMixOutput demand(true);
    ASSERT_TRUE(demand.Open().Ok());
    auto other = std::make_unique<NativeVoiceEngine>();
    EXPECT_TRUE(demand.AttachRenderer(other.get()).Ok());
    EXPECT_TRUE(demand.AttachRenderer(other.get()).Ok());  // the same renderer again
    EXPECT_EQ(demand.AttachRenderer(engine).ErrorText(), "native renderer is already attached");
    float block[kBlockSamples] = {};
    EXPECT_FALSE(demand.Push(block, kBlockSamples));
    EXPECT_TRUE(Logged("cannot push PCM into a demand-rendered native mix"));
}

TEST_F(MixOutputTest, PushModeCapturesTheRawMixAndRefusesOddBlocks) {
    const auto capture = dir / "mix.f32";
    setenv("OV_AUDIO_CAPTURE", capture.c_str(), 1);
    std::vector<float> pushed;
    {
        NativeMixOutput output(false);
        ASSERT_TRUE(output.Open().Ok());
        EXPECT_TRUE(Logged("native mix capture: " + capture.string() + " (f32le, 48000 Hz, 2 ch)"));
        output.SetDevicePaused(true);
        output.Reset();  // the device thread may have played some of the priming before the pause
        float block[kBlockSamples];
        for (int b = 0; b < 3; ++b) {
            for (int i = 0; i < kBlockSamples; ++i) block[i] = static_cast<float>(b * 1000 + i) / 4096.0f;
            ASSERT_TRUE(output.Push(block, kBlockSamples));
            pushed.insert(pushed.end(), block, block + kBlockSamples);
        }
        EXPECT_FALSE(output.Push(block, 401));
        EXPECT_TRUE(Logged("invalid native mix block: 401 samples"));

        // The device takes the primed 50 ms first, then the pushed blocks.
        const int queued = output.QueuedBytes();
        EXPECT_EQ(queued, NativeMixOutput::kPrimeBytes + 3 * NativeMixOutput::kBlockBytes);
        const std::vector<float> primed = Callback(output, NativeMixOutput::kPrimeBytes / 8);
        for (float v : primed) ASSERT_EQ(v, 0.0f);
        EXPECT_EQ(Callback(output, 600), pushed);
        // Starved: silence, then the next push restores the 50 ms buffer.
        for (float v : Callback(output, 100)) ASSERT_EQ(v, 0.0f);
        ASSERT_TRUE(output.Push(block, kBlockSamples));
        EXPECT_TRUE(Logged("native mix starved; restoring 50 ms scheduling buffer"));
        pushed.insert(pushed.end(), block, block + kBlockSamples);
    }
    // Raw 32-bit float stereo, no header.
    const std::string bytes = fx::ReadFile(capture);
    ASSERT_EQ(bytes.size(), pushed.size() * 4);
    EXPECT_EQ(std::memcmp(bytes.data(), pushed.data(), bytes.size()), 0);
}

TEST_F(MixOutputTest, PushModeDiscardsAQueueBeyond250Milliseconds) {
    NativeMixOutput output(false);
    ASSERT_TRUE(output.Open().Ok());
    output.SetDevicePaused(true);
    output.Reset();
    float block[kBlockSamples] = {};
    while (output.QueuedBytes() <= NativeMixOutput::kPushCeilingBytes) ASSERT_TRUE(output.Push(block, kBlockSamples));
    ASSERT_TRUE(output.Push(block, kBlockSamples));
    EXPECT_TRUE(Logged("native mix exceeded 250 ms queue; discarding stale output"));
    EXPECT_EQ(output.QueuedBytes(), NativeMixOutput::kPrimeBytes + NativeMixOutput::kBlockBytes);
}

TEST_F(MixOutputTest, DemandModeRendersBlocksAndCapturesThem) {
    const auto capture = dir / "demand.f32";
    setenv("OV_AUDIO_CAPTURE", capture.c_str(), 1);
    const auto sfz = fx::WriteInstrument(dir.Path(), "dc", {8192, 8192}, true, 0);
    auto engine = std::make_unique<NativeVoiceEngine>();
    uint64_t rendered = 0;
    {
        NativeMixOutput output(true);
        ASSERT_TRUE(output.Open().Ok());
        output.SetDevicePaused(true);
        ASSERT_TRUE(output.AttachRenderer(engine.get()).Ok());
        NativeVoiceParams params;
        params.instrumentPath = sfz;
        params.parameters.envelope = DecodeEnvelopeWords(0x00FF, 0x1FC6);
        engine->PostVoiceCommand(0, params);
        ASSERT_TRUE(engine->LoadVoiceInstrument(0).Ok());
        engine->AdvanceShadowEnvelopes();
        output.SubmitRendered();

        // Whatever is left of the priming, then the voice (before the pause the device
        // thread may have taken part of the priming).
        const std::vector<float> sound = Callback(output, NativeMixOutput::kPrimeBytes / 8 + 300);
        EXPECT_NEAR(sound.back(), 0.25f, 1e-3f);
        EXPECT_EQ(sound.front(), 0.0f);
        rendered = output.RenderedFrames();
        EXPECT_GE(rendered, 400u);
        output.SubmitRendered();
    }
    EXPECT_EQ(fx::ReadFile(capture).size(), rendered * 8);
}

TEST_F(MixOutputTest, CaptureEndsWhenNotFlushedForTwoSeconds) {
    setenv("OV_AUDIO_CAPTURE", (dir / "late.f32").c_str(), 1);
    auto engine = std::make_unique<NativeVoiceEngine>();
    NativeMixOutput output(true);
    ASSERT_TRUE(output.Open().Ok());
    output.SetDevicePaused(true);
    ASSERT_TRUE(output.AttachRenderer(engine.get()).Ok());
    for (int i = 0; i < 25; ++i) Callback(output, 4800);  // 2.5 s without a flush
    output.SubmitRendered();
    EXPECT_TRUE(Logged("native mix capture exceeded its two-second backlog"));
    const uint64_t before = output.RenderedFrames();
    Callback(output, 4800);  // the sound goes on
    EXPECT_GT(output.RenderedFrames(), before);
}

TEST_F(MixOutputTest, AStalledDeviceDoesNotOverflowTheCommandRing) {
    auto engine = std::make_unique<NativeVoiceEngine>();
    NativeMixOutput output(true);
    ASSERT_TRUE(output.Open().Ok());
    output.SetDevicePaused(true);  // the device stops asking for sound
    ASSERT_TRUE(output.AttachRenderer(engine.get()).Ok());
    // Two seconds of ticks with 20 commands each: 9,600 commands through a 4,096-slot ring.
    for (int tick = 0; tick < 480; ++tick) {
        for (int i = 0; i < 20; ++i) engine->SetNativeNoiseClock(static_cast<uint32_t>(i));
        engine->AdvanceShadowEnvelopes();
        output.SubmitRendered();
    }
    EXPECT_LE(engine->Queue().PendingTicks(), 121u);
    EXPECT_TRUE(Logged("audio device stalled; rendered 119 sound ticks without it"));
    // The device comes back and plays on.
    Callback(output, 4800);
    EXPECT_EQ(output.StarvedRequests(), 0u);
}

}  // namespace
}  // namespace OV::Audio
