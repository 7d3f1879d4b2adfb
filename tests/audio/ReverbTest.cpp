#include "audio/Reverb.h"

#include "PlainReverb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace OV::Audio {
namespace {

// 48 frames of a constant send, then silence.
StereoFrame Burst(int frame) { return frame < 48 ? StereoFrame{0.5f, -0.25f} : StereoFrame{}; }

std::vector<StereoFrame> Feed(Reverb& reverb, int frames, int offset = 0, bool feed = true) {
    std::vector<StereoFrame> out;
    for (int i = 0; i < frames; ++i) out.push_back(reverb.ProcessFrame(feed ? Burst(i + offset) : StereoFrame{}));
    return out;
}

// Every preset, enabled and frozen, under a send that moves every frame, goes past full
// scale (the clamps), and pauses.
TEST(Reverb, FollowsThePlainFrameByFrameReverbBitForBit) {
    for (uint32_t preset = 1; preset < kReverbPresetCount; ++preset)
        for (uint8_t enabled : {uint8_t{1}, uint8_t{0}}) {
            SCOPED_TRACE(testing::Message() << "preset " << preset << " enabled " << int(enabled));
            const ReverbControls controls{preset, enabled, 0.8f, -0.6f};
            auto reverb = std::make_unique<Reverb>();
            reverb->SetControls(controls, true);
            PlainReverb plain(controls);
            uint32_t seed = 12345 + preset;
            for (int frame = 0; frame < 30000; ++frame) {
                seed = seed * 1664525u + 1013904223u;
                const bool pause = (frame / 3000) % 3 == 2;
                const float a = float(int32_t(seed) >> 8) / float(1 << 23) * 1.3f;
                const StereoFrame send = pause ? StereoFrame{} : StereoFrame{a, 0.7f * std::sin(0.01f * frame) - a * 0.2f};
                const StereoFrame want = plain.Frame(send);
                const StereoFrame got = reverb->ProcessFrame(send);
                ASSERT_EQ(std::bit_cast<uint32_t>(got.left), std::bit_cast<uint32_t>(want.left)) << frame;
                ASSERT_EQ(std::bit_cast<uint32_t>(got.right), std::bit_cast<uint32_t>(want.right)) << frame;
            }
        }
}

TEST(Reverb, PresetZeroIsSilenceWhateverTheSend) {
    auto reverb = std::make_unique<Reverb>();
    reverb->SetControls({0, 1, 1.0f, 1.0f}, true);
    for (int i = 0; i < 4000; ++i) {
        const StereoFrame out = reverb->ProcessFrame({0.9f, -0.9f});
        ASSERT_EQ(out.left, 0.0f);
        ASSERT_EQ(out.right, 0.0f);
    }
}

// The response of each preset to the burst over one second, pinned: the first frame
// that sounds, the energy per channel, and three samples.
TEST(Reverb, ImpulseResponsePerPreset) {
    struct Pin {
        uint32_t preset;
        int firstSound;
        double energyLeft, energyRight;
        float at[3][2];  // frames 2,000, 10,000 and 30,000
    };
    const Pin pins[] = {
        {1, 2004, 11.5434497, 2.88595091, {{0, 0}, {0.00262233894, 0.0151884798}, {-3.41177365e-05, 5.83326291e-05}}},
        {2, 394, 30.6359366, 12.7938332,
         {{-0.0352437459, -1.5794838e-05}, {-0.0514652804, 0.0259579439}, {-0.00221022754, 0.00121061062}}},
        {3, 1926, 23.5195096, 7.30916498,
         {{-0.231282651, 0}, {-0.0645221323, 2.19096764e-05}, {0.00171528931, -0.000384020299}}},
        {4, 2065, 25.1653384, 9.90018496, {{0, 0}, {0.0977644026, 0}, {0.00403079716, -0.00963712763}}},
        {5, 2161, 19.217167, 6.47948617, {{0, 0}, {0, 0.0125431977}, {-0.0066969716, 0.0127276964}}},
        {6, 2579, 23.0865506, 8.98998656, {{0, 0}, {0, 0}, {0, 0}}},
        {7, 35633, 11.8167415, 2.95418537, {{0, 0}, {0, 0}, {0, 0}}},
        {8, 35633, 11.8167415, 2.95418537, {{0, 0}, {0, 0}, {0, 0}}},
        {9, 951, 103.109348, 70.1934842,
         {{-0.0834076479, 0.0202554911}, {-0.0600395538, 0.00904622953}, {0.00355938729, -0.0133301429}}},
    };
    for (const Pin& pin : pins) {
        SCOPED_TRACE(pin.preset);
        auto reverb = std::make_unique<Reverb>();
        reverb->SetControls({pin.preset, 1, 1.0f, 1.0f}, true);
        const std::vector<StereoFrame> out = Feed(*reverb, 48000);
        int first = -1;
        double left = 0.0, right = 0.0;
        for (int i = 0; i < 48000; ++i) {
            if (first < 0 && (out[i].left != 0.0f || out[i].right != 0.0f)) first = i;
            left += static_cast<double>(out[i].left) * out[i].left;
            right += static_cast<double>(out[i].right) * out[i].right;
        }
        EXPECT_EQ(first, pin.firstSound);
        EXPECT_NEAR(left, pin.energyLeft, 1e-4 * pin.energyLeft);
        EXPECT_NEAR(right, pin.energyRight, 1e-4 * pin.energyRight);
        const int frames[3] = {2000, 10000, 30000};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(out[frames[k]].left, pin.at[k][0], 1e-5) << frames[k];
            EXPECT_NEAR(out[frames[k]].right, pin.at[k][1], 1e-5) << frames[k];
        }
    }
}

TEST(Reverb, APresetChangeOrResetStartsEmptyAndTheSamePresetKeepsItsTail) {
    auto reference = std::make_unique<Reverb>();
    reference->SetControls({3, 1, 1.0f, 1.0f}, true);
    const std::vector<StereoFrame> whole = Feed(*reference, 8000);

    struct Case {
        const char* name;
        ReverbControls second;
        bool reset;
        bool keepsTail;
    };
    const Case cases[] = {
        {"same preset", {3, 1, 1.0f, 1.0f}, false, true},
        {"same preset with reset", {3, 1, 1.0f, 1.0f}, true, false},
        {"other preset and back", {3, 1, 1.0f, 1.0f}, false, false},
    };
    for (const Case& c : cases) {
        auto reverb = std::make_unique<Reverb>();
        reverb->SetControls({3, 1, 1.0f, 1.0f}, true);
        Feed(*reverb, 4000);
        if (std::string_view(c.name) == "other preset and back") reverb->SetControls({5, 1, 1.0f, 1.0f}, false);
        reverb->SetControls(c.second, c.reset);
        const std::vector<StereoFrame> rest = Feed(*reverb, 4000, 4000);
        bool silent = true;
        for (const StereoFrame& f : rest) silent = silent && f.left == 0.0f && f.right == 0.0f;
        if (c.keepsTail) {
            for (int i = 0; i < 4000; ++i) ASSERT_EQ(rest[i].left, whole[4000 + i].left) << c.name << " " << i;
        } else {
            EXPECT_TRUE(silent) << c.name;  // the burst is over: an empty work area stays silent
        }
    }
}

TEST(Reverb, DisabledFreezesTheWorkAreaButKeepsReadingIt) {
    auto fed = std::make_unique<Reverb>();
    auto unfed = std::make_unique<Reverb>();
    for (Reverb* r : {fed.get(), unfed.get()}) {
        r->SetControls({2, 1, 1.0f, 1.0f}, true);
        Feed(*r, 3000);
        r->SetControls({2, 0, 1.0f, 1.0f}, false);
    }
    // New send does not enter a frozen work area: both sound the same tail.
    const std::vector<StereoFrame> a = Feed(*fed, 4000, 0, true);
    const std::vector<StereoFrame> b = Feed(*unfed, 4000, 0, false);
    bool sounding = false;
    for (int i = 0; i < 4000; ++i) {
        sounding = sounding || a[i].left != 0.0f;
        // The resampler still carries the new send for the 39-tap filter's length.
        if (i > 200) {
            ASSERT_EQ(a[i].left, b[i].left) << i;
        }
    }
    EXPECT_TRUE(sounding);
}

TEST(Reverb, ZeroDepthsSilenceTheOutputWhileTheNetworkRuns) {
    auto reference = std::make_unique<Reverb>();
    reference->SetControls({4, 1, 1.0f, 1.0f}, true);
    const std::vector<StereoFrame> whole = Feed(*reference, 12000);

    auto quiet = std::make_unique<Reverb>();
    quiet->SetControls({4, 1, 0.0f, 0.0f}, true);
    for (const StereoFrame& f : Feed(*quiet, 6000)) ASSERT_EQ(f.left, 0.0f);
    quiet->SetControls({4, 1, 1.0f, 1.0f}, false);
    const std::vector<StereoFrame> rest = Feed(*quiet, 6000, 6000);
    for (int i = 0; i < 6000; ++i) ASSERT_EQ(rest[i].right, whole[6000 + i].right) << i;
}

}  // namespace
// A silent stretch skipped rather than run leaves the same reverb: for every preset,
// frozen or running, either sign of depth, and a stretch of an odd number of frames
// (the resampler's phase), the outputs after it are bit for bit those of the frames run.
TEST(Reverb, SkippedSilenceMatchesSilenceRunBitForBit) {
    auto bits = [](const std::vector<StereoFrame>& frames) {
        std::vector<uint32_t> out;
        for (const StereoFrame& f : frames) out.insert(out.end(), {std::bit_cast<uint32_t>(f.left), std::bit_cast<uint32_t>(f.right)});
        return out;
    };
    for (uint32_t preset = 1; preset < kReverbPresetCount; ++preset)
        for (uint8_t enabled : {uint8_t{0}, uint8_t{1}})
            for (float depth : {0.75f, -0.5f}) {
                SCOPED_TRACE(testing::Message() << "preset " << preset << " enabled " << int(enabled) << " depth " << depth);
                auto run = std::make_unique<Reverb>(), skip = std::make_unique<Reverb>();
                for (Reverb* r : {run.get(), skip.get()}) r->SetControls({preset, enabled, depth, 1.0f}, true);
                std::vector<StereoFrame> ran, skipped;
                for (int round = 0; round < 2; ++round) {
                    const int stretch = 1237 + round * 3001;
                    ASSERT_TRUE(skip->StateIsSilent());
                    std::vector<StereoFrame> silentRun = Feed(*run, stretch, 0, false);
                    EXPECT_TRUE(run->StateIsSilent());  // running silence keeps every value +0
                    skip->SkipSilentFrames(stretch);
                    const std::vector<StereoFrame> silentSkip(size_t(stretch), skip->SilentOutput());
                    EXPECT_EQ(bits(silentRun), bits(silentSkip));
                    // The burst and its tail; the tail is not silence.
                    const std::vector<StereoFrame> a = Feed(*run, 6000), b = Feed(*skip, 6000);
                    ran.insert(ran.end(), a.begin(), a.end());
                    skipped.insert(skipped.end(), b.begin(), b.end());
                    if (enabled) {
                        EXPECT_FALSE(skip->StateIsSilent());
                    }
                    for (Reverb* r : {run.get(), skip.get()}) r->SetControls({preset, enabled, depth, 1.0f}, true);
                }
                EXPECT_EQ(bits(ran), bits(skipped));
            }
}

}  // namespace OV::Audio
