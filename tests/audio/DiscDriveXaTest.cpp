// The disc drive's request machine with its XA requests played by the audio engine: XA
// requests, their failure back to idle so that data reads go on, the stop request and the
// title-session initialisation.

#include "content/DiscDrive.h"

#include "audio/AudioState.h"
#include "audio/XaPlayback.h"
#include "content/ContentSeams.h"
#include "content/ContentState.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::Content {
namespace {

int32_t FillSevens(int32_t, uint32_t bytes, void* destination) {
    std::memset(destination, 7, bytes);
    return 1;
}

class CdRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::ResetAudioState();
        ResetContentState();
        ConnectXaOutput(&Audio::XaPlaybackOutput());
        g_ContentSeams.discSectorReader = FillSevens;
    }
    void TearDown() override {
        ConnectXaOutput(nullptr);
        ResetContentState();
        Audio::ResetAudioState();
    }
};

TEST_F(CdRequestsTest, AFailedXaStartReturnsToIdleAndReadsGoOn) {
    OV::Test::LogCapture log(Core::LogLevel::Error, "audio");
    ASSERT_TRUE(RequestXaPlay(1000, 0x7FFF));
    EXPECT_FALSE(RequestCdRead(5, 16, nullptr));  // one request at a time
    EXPECT_FALSE(RequestXaPlay(5, 1));
    StepCdRequests();  // no data folder: the start is refused
    EXPECT_TRUE(log.Has("invalid XA request: sector=1000 volume=32767"));
    EXPECT_EQ(g_CdRequestState.failureCount, 1);
    EXPECT_EQ(g_CdRequestState.requestWord, 0x8000);
    EXPECT_EQ(g_CdRequestState.xaVolume, 128);

    uint8_t buffer[4] = {};
    ASSERT_TRUE(RequestCdRead(5, 4, buffer));
    StepCdRequests();
    EXPECT_EQ(GetCdRequestState(), kCdRequestIdle);
    EXPECT_EQ(buffer[3], 7);
    EXPECT_EQ(g_CdRequestState.sectorsDone, 1);
}

TEST_F(CdRequestsTest, StopsAndTheEndOfATrack) {
    EXPECT_FALSE(RequestXaStop());
    EXPECT_EQ(g_CdRequestState.requestWord, 0x8000);
    // A track that plays: a stop request, then the stop.
    g_CdRequestState.requestWord = kCdRequestXaPlaying;
    g_CdRequestState.xaVolume = 0;
    ASSERT_TRUE(RequestXaStop());
    EXPECT_EQ(GetCdRequestState(), kCdRequestXaStop);
    StepCdRequests();
    EXPECT_EQ(g_CdRequestState.requestWord, 0x8000);
    EXPECT_EQ(g_CdRequestState.xaVolume, 128);
    // A track that ended by itself: the poll finds nothing left to play.
    g_CdRequestState.requestWord = kCdRequestXaPlaying;
    StepCdRequests();
    EXPECT_EQ(g_CdRequestState.requestWord, 0x8000);
    EXPECT_EQ(g_CdRequestState.failureCount, 0);
}

TEST_F(CdRequestsTest, AFailedDataReadHoldsTheMachineUntilTheTitleStartsIt) {
    g_ContentSeams.discSectorReader = [](int32_t, uint32_t, void*) { return 0; };
    ASSERT_TRUE(RequestCdRead(5, 16, nullptr));
    StepCdRequests();
    EXPECT_EQ(GetCdRequestState(), kCdRequestFailed);
    EXPECT_FALSE(RequestXaPlay(1000, 1));
    EXPECT_EQ(InitCdRequests(), 0);
    EXPECT_EQ(g_CdRequestState.requestWord, 0x8000);
    EXPECT_EQ(g_CdRequestState.failureCount, 1);
    EXPECT_TRUE(RequestXaPlay(1000, 1));
}

}  // namespace
}  // namespace OV::Content
