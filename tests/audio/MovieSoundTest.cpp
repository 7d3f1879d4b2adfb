// The movie soundtrack over the native mix: a source stream of the current output,
// mixed into the device's sound until the stream is dropped.
#include "audio/MovieSound.h"
#include "audio/NativeMixOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace OV::Audio {
namespace {

class MovieSoundTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
};

TEST_F(MovieSoundTest, PlaysIntoTheOpenOutputUntilDropped) {
    Render::MovieSoundOutput& sound = NativeMovieSoundOutput();
    const std::vector<int16_t> samples(4800 * 2, 16384);  // 0.1 s of stereo at half scale
    EXPECT_FALSE(sound.HasDevice());
    EXPECT_EQ(sound.Play(48000, 2, samples), nullptr);

    NativeMixOutput output(false);
    ASSERT_TRUE(output.Open().Ok());
    output.SetDevicePaused(true);
    output.Reset();
    EXPECT_TRUE(sound.HasDevice());
    EXPECT_EQ(sound.Play(48000, 9, samples), nullptr);  // the mix refuses nine channels

    auto stream = sound.Play(48000, 2, samples);
    ASSERT_NE(stream, nullptr);
    std::vector<float> out(400, 0.0f);
    output.RenderCallback(reinterpret_cast<uint8_t*>(out.data()), int(out.size() * sizeof(float)));
    EXPECT_NEAR(out[200], 0.5f, 1e-3f);

    stream.reset();
    output.RenderCallback(reinterpret_cast<uint8_t*>(out.data()), int(out.size() * sizeof(float)));
    EXPECT_EQ(out[200], 0.0f);
    output.Close();
    EXPECT_FALSE(sound.HasDevice());
}

}  // namespace
}  // namespace OV::Audio
