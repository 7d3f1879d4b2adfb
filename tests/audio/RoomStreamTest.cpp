// Room and cutscene streams over streams converted into a temporary data folder: the
// binding, the voice pair with its volumes, pan and fades, and the end of a stream.

#include "audio/driver/RoomStream.h"

#include "audio/AudioState.h"
#include "audio/NativeVoiceEngine.h"
#include "audio/driver/SoundDataSlots.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundApi.h"
#include "audio/formats/StreamFiles.h"
#include "content/ContentStore.h"
#include "formats/AudioFormatFixtures.h"
#include "support/LogCapture.h"
#include "support/SequenceBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace OV::Audio {
namespace {

using OV::Test::Bytes;

Bytes Channel(size_t blocks, uint8_t code) {
    Bytes data;
    for (size_t b = 0; b < blocks; ++b) OV::Test::Append(data, OV::Test::AdpcmBlock(0x0C, 0, {code}));
    return data;
}

float Left(uint32_t voice) { return g_NativeVoiceParams[voice].parameters.leftVolume; }
float Right(uint32_t voice) { return g_NativeVoiceParams[voice].parameters.rightVolume; }
float Level(int32_t v) { return static_cast<float>(v) / 16384.0f; }

class RoomStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAudioState();
        InitSoundDriver();
        OV::Test::InstallSyntheticSequenceTables();  // pan law: index i gives i * 128
        OV::Test::WriteFile(dir_ / "files.tsv", "");
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
        mono_ = Convert(OV::Test::InterleavedStream({Channel(8, 1)}, 0, 0, 2048));
        stereo_ = Convert(OV::Test::InterleavedStream({Channel(8, 1), Channel(8, 2)}, 0, 1));
    }
    void TearDown() override {
        ResetAudioState();
        store_.Restore();
    }
    Bytes Convert(const Bytes& stream) {
        auto decoded = DecodeQuavStream({stream.data(), stream.size()});
        EXPECT_TRUE(decoded) << decoded.ErrorText();
        EXPECT_TRUE(ExportQuavStream(*decoded, dir_.Path()));
        return stream;
    }

    Content::ScopedContentStore store_;
    OV::Test::TempDir dir_;
    Bytes mono_, stereo_;
};

TEST_F(RoomStreamTest, AStereoStreamPlaysEachChannelOnItsSideAtHalfVolume) {
    OV::Test::LogCapture log(Core::LogLevel::Debug, "audio");
    ASSERT_EQ(BindRoomStream(stereo_.data(), stereo_.size()), 3);
    const std::string identity = MakeStreamIdentity({stereo_.data(), stereo_.size()});
    EXPECT_TRUE(log.Has("bound stream " + identity + ": 2 channels, " +
                        std::to_string(g_RoomStreamBinding.info.frames) + " frames"));
    // The slot holds it: another stream is not bound over it.
    EXPECT_EQ(BindRoomStream(mono_.data(), mono_.size()), 0);
    EXPECT_TRUE(log.Has("room stream slot is already bound"));
    EXPECT_EQ(g_RoomStreamBinding.data, stereo_.data());
    EXPECT_EQ(g_SoundDataSlots[2].begin, stereo_.data());

    PlayRoomStream(stereo_.data(), 0x4000, 1);
    EXPECT_EQ(g_RoomStreamPlayback.voiceMask, 3u << 22);
    EXPECT_EQ(g_SoundDriver.reservedVoices, 3u << 22);
    EXPECT_EQ(GetSoundStatus() & 0x10000, 0x10000u);
    EXPECT_FLOAT_EQ(Left(22), Level(0x7F00 / 2));
    EXPECT_FLOAT_EQ(Right(22), 0.0f);
    EXPECT_FLOAT_EQ(Left(23), 0.0f);
    EXPECT_FLOAT_EQ(Right(23), Level(0x7F00 / 2));
    EXPECT_TRUE(g_NativeVoiceParams[22].parameters.reverb);
    EXPECT_EQ(g_NativeVoiceParams[23].instrumentPath.filename(), "1.sfz");
    EXPECT_FLOAT_EQ(g_NativeVoiceParams[22].parameters.pitchRatio, 4096.0f * 44100.0f /
                                                                       (g_RoomStreamBinding.info.sampleRate * 4096.0f));

    EXPECT_EQ(StopRoomStream(), 1);
    EXPECT_TRUE(log.Has("stream stopped: voices=c00000"));
    EXPECT_EQ(g_SoundDriver.reservedVoices, 0u);
    EXPECT_FALSE(g_RoomStreamBinding.valid);
    EXPECT_EQ(StopRoomStream(), 0);
    PlayRoomStream(stereo_.data(), 0x4000, 0);
    EXPECT_TRUE(log.Has("cannot play an unbound cutscene stream"));
}

TEST_F(RoomStreamTest, PanVolumeAndFades) {
    OV::Test::LogCapture log(Core::LogLevel::Error, "audio");
    ASSERT_EQ(BindRoomStream(mono_.data(), mono_.size()), 3);
    PlayRoomStream(mono_.data(), 0x8001, 0);
    EXPECT_TRUE(log.Has("invalid packed stream pan 32769"));
    EXPECT_EQ(g_RoomStreamPlayback.voiceMask, 0u);
    PlayRoomStream(mono_.data(), 0x8000, 0);
    ASSERT_EQ(g_RoomStreamPlayback.voiceMask, 3u << 22);
    const int32_t v = 0x7F00;
    EXPECT_FLOAT_EQ(Left(22), Level(v * (128 * 128) >> 16));
    EXPECT_FLOAT_EQ(Right(23), Level(v * (127 * 128) >> 16));
    SetRoomStreamPan(0xFF00);
    EXPECT_FLOAT_EQ(Left(23), Level(v * (255 * 128) >> 16));
    EXPECT_FLOAT_EQ(Right(22), 0.0f);
    SetRoomStreamPan(0x1234);
    EXPECT_TRUE(log.Has("invalid packed stream pan 4660"));

    // A fade of 0 ticks is one of 1 tick; the last tick lands on the target.
    FadeRoomStream({0, 1000});
    StepRoomStream();
    EXPECT_EQ(g_RoomStreamPlayback.volume, 1000);
    FadeRoomStream({3, 0});
    std::vector<int32_t> volumes;
    for (int i = 0; i < 4; ++i) StepRoomStream(), volumes.push_back(g_RoomStreamPlayback.volume);
    EXPECT_EQ(volumes, (std::vector<int32_t>{667, 334, 0, 0}));
    for (const RoomStreamFade fade : {RoomStreamFade{0x8000, 0}, RoomStreamFade{1, 32513}, RoomStreamFade{1, -1}}) {
        FadeRoomStream(fade);
        EXPECT_EQ(g_RoomStreamPlayback.fadeTicks, 0);
    }
    EXPECT_TRUE(log.Has("invalid stream fade duration or target"));
    SetRoomStreamVolume(32513);
    EXPECT_TRUE(log.Has("invalid stream volume 32513"));
    // Mono output: every side at the pan law's centre.
    g_SoundDriver.status.word1 = 2;
    SetRoomStreamVolume(32512);
    for (uint32_t voice : {22u, 23u}) {
        EXPECT_FLOAT_EQ(Left(voice), Level(32512 * (128 * 128) >> 16));
        EXPECT_FLOAT_EQ(Right(voice), Level(32512 * (128 * 128) >> 16));
    }
}

TEST_F(RoomStreamTest, AStreamWhoseVoicesEndStopsItself) {
    OV::Test::LogCapture log(Core::LogLevel::Info, "audio");
    ASSERT_EQ(BindRoomStream(mono_.data(), mono_.size()), 3);
    PlayRoomStream(mono_.data(), 0x8000, 1);
    StepRoomStream();
    EXPECT_EQ(g_RoomStreamPlayback.voiceMask, 3u << 22);
    GetNativeVoiceEngine().ResetNativeVoices();  // both voices have played out
    StepRoomStream();
    EXPECT_EQ(g_RoomStreamPlayback.voiceMask, 0u);
    EXPECT_TRUE(log.Has("stream stopped: voices=c00000"));
    EXPECT_EQ(g_SoundDriver.reservedVoices | g_SoundDriver.streamReverbVoices, 0u);
    EXPECT_TRUE(g_RoomStreamBinding.valid);  // still bound, ready to play again
}

// The sound-data commands drive the bound stream: playing the stream slot starts it on a
// pair with reverb at the centre pan, then its volume, pan, fade and stop follow.
TEST_F(RoomStreamTest, TheStreamSlotsCommandsPlayAndShapeTheStream) {
    ASSERT_EQ(BindRoomStream(mono_.data(), mono_.size()), 3);
    ASSERT_EQ(PlaySoundDataSlot(3), 1);
    ASSERT_EQ(g_RoomStreamPlayback.voiceMask, 3u << 22);
    EXPECT_EQ(g_RoomStreamPlayback.pan, 0x8000);
    EXPECT_EQ(g_SoundDriver.streamReverbVoices, 3u << 22);
    EXPECT_TRUE(g_NativeVoiceParams[22].parameters.reverb);
    StepRoomStream();
    EXPECT_EQ(g_RoomStreamPlayback.volume, 127 << 8) << "the slot's fade to full volume";
    SoundDataCommand228(64);
    EXPECT_EQ(g_RoomStreamPlayback.volume, 64 << 8);
    SoundDataCommand230(0x40);
    EXPECT_EQ(g_RoomStreamPlayback.pan, 0x4000);
    EXPECT_FLOAT_EQ(Left(22), Level((64 << 8) * (0x40 * 128) >> 16));
    SoundDataCommand229(2, 0);
    StepRoomStream();
    EXPECT_EQ(g_RoomStreamPlayback.volume, 64 << 7);
    StepRoomStream();
    EXPECT_EQ(g_RoomStreamPlayback.volume, 0);
    StopSoundData();
    EXPECT_EQ(g_RoomStreamPlayback.voiceMask, 0u);
    EXPECT_EQ(g_SoundDriver.reservedVoices, 0u);
    EXPECT_TRUE(g_RoomStreamBinding.valid) << "stopping the voices keeps the binding";
}

TEST_F(RoomStreamTest, RefusedBindings) {
    OV::Test::LogCapture log(Core::LogLevel::Error, "audio");
    EXPECT_EQ(BindRoomStream(nullptr, 10), 0);
    EXPECT_TRUE(log.Has("stream binding requires data and an open data store"));
    Bytes junk = mono_;
    junk[0] = 'X';
    EXPECT_EQ(BindRoomStream(junk.data(), junk.size()), 0);
    Bytes unconverted = OV::Test::InterleavedStream({Channel(3, 5)}, 0, 0);
    EXPECT_EQ(BindRoomStream(unconverted.data(), unconverted.size()), 0);
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(g_SoundDataSlots[2].begin, nullptr);
}

}  // namespace
}  // namespace OV::Audio
