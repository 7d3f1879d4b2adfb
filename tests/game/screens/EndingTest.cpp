#include "game/screens/Ending.h"

#include "ScreensTestSupport.h"
#include "content/ContentSeams.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/observe/SessionObservation.h"
#include "game/screens/ScoreTally.h"
#include "support/LogCapture.h"
#include "support/ScreenDataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace OV::Game {
namespace {

class EndingTest : public OV::Test::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        g_EndingModule.fill(0);
    }
    void TearDown() override {
        g_EndingModule.fill(0);
        ScreensTest::TearDown();
    }
    void Sequence(std::vector<uint8_t> codes, uint32_t at = kEndingSequenceOffset) {
        std::memcpy(g_EndingModule.data() + at, codes.data(), codes.size());
        g_EndingState = {};
        g_EndingState.cursor = at;
    }
    // An ending that ends at once and goes to its results screen, whose tally and rank 0
    // pictures the disc holds.
    void InstallShortEnding() {
        InstallEmbeddedImages();
        static const uint8_t sequence[] = {1, 255};
        std::memcpy(g_EndingModule.data() + kEndingSequenceOffset, sequence, sizeof sequence);
        OV::Test::ResultDiscFiles().clear();
        OV::Test::ResultDiscFiles()[86332] = OV::Test::ResultPictureFile(100352, {});
        OV::Test::ResultDiscFiles()[86381] = OV::Test::TimFile(0, 0, 8, 4, 0x4321);  // the rank 0 picture
        Content::g_ContentSeams.discSectorReader = &OV::Test::ReadResultDiscSectors;
    }
    // Every embedded image valid: a 16-entry palette and a 4 x 2 image.
    void InstallEmbeddedImages() {
        const std::vector<uint8_t> tim = OV::Test::TimFile(0, 0, 4, 2, 0x1111, 16, 0x2222, 0);
        for (uint32_t offset : kEmbeddedTimOffsets) std::memcpy(g_EndingModule.data() + offset, tim.data(), tim.size());
    }
};

TEST_F(EndingTest, WaitCodesHoldTheSequenceForTwiceTheirOperand) {
    // wait 0; scroll stop; wait 3; scroll stop; end.
    Sequence({1, 0, 7, 1, 3, 7, 255});
    int32_t frame = 0;
    std::vector<int32_t> stops;
    while (g_EndingState.done == 0 && frame < 50) {
        g_EndingState.scrollSpeed = 5;
        ++frame;
        StepEndingSequence();
        if (g_EndingState.scrollSpeed == 0) stops.push_back(frame);
    }
    EXPECT_EQ(stops, (std::vector<int32_t>{2, 9}));  // the next frame, then 2 x 3 + 1 frames later
    EXPECT_EQ(frame, 9);
}

TEST_F(EndingTest, SequenceCodesStartTasksAndSetHoldTimes) {
    Sequence({2, 3, 'A', 'B', 'C', 3, 4, 2, 4, 9, 5, 8, 14, 0x00, 0x01, 8, 15, 0, 1, 1, 200});
    OV::Test::LogCapture log;
    StepEndingSequence();
    EXPECT_EQ(g_EndingTasks[1].step, &EndingCreditsTask);
    EXPECT_EQ(g_EndingTasks[1].data, g_EndingModule.data() + kEndingSequenceOffset + 1);
    EXPECT_EQ(g_EndingTasks[2].step, &EndingSlideshowTask);
    EXPECT_EQ(g_EndingTasks[3].step, &EndingCaptionTask);
    EXPECT_EQ(g_EndingTasks[4].step, nullptr);  // effect 9 does not exist
    EXPECT_TRUE(log.Has("effect task 9 is not one of 0..3; not started"));
    EXPECT_EQ(g_EndingTasks[0].step, &EndingFadeInTask);
    EXPECT_EQ(g_EndingState.holdTimes[14], 256 - 160);
    EXPECT_TRUE(log.Has("hold time of picture 15: no such picture"));
    EXPECT_EQ(g_EndingState.wait, 400);
}

TEST_F(EndingTest, UnknownCodesAndTheDataEndEndTheEnding) {
    OV::Test::LogCapture log;
    Sequence({9});
    StepEndingSequence();
    EXPECT_EQ(g_EndingState.done, 1);
    EXPECT_TRUE(log.Has("sequence at byte 4792: an unknown code; the ending ends"));
    Sequence({2, 200, 'A'}, kEndingModuleBytes - 3);  // a line longer than what is left
    StepEndingSequence();
    EXPECT_EQ(g_EndingState.done, 1);
    Sequence({7}, kEndingModuleBytes - 1);
    StepEndingSequence();
    EXPECT_EQ(g_EndingState.done, 1);
    EXPECT_TRUE(log.Has(fmt::format("sequence at byte {}: the data ends; the ending ends", kEndingModuleBytes)));
}

TEST_F(EndingTest, StartPressedTwiceStartsOneSkip) {
    Sequence({1, 255});  // a long wait: only the skip ends the ending
    int32_t frames = 0;
    for (; g_EndingState.done == 0 && frames < 400; ++frames) {
        g_Pads.pressed = frames == 0 || frames == 10 ? 0x0800 : 0;
        RunEndingFrame();
        int32_t skips = 0;
        for (const EndingTask& task : g_EndingTasks) skips += task.step == &EndingSkipTask;
        ASSERT_LE(skips, 1);
    }
    g_Pads.pressed = 0;
    EXPECT_EQ(frames, 130);  // the skip darkens over 128 frames after the frame it started in
}

TEST_F(EndingTest, TaskSlotsFillUpAndFreeFinishedTasks) {
    for (int32_t i = 1; i < kEndingTaskCount; ++i) ASSERT_NE(SpawnEndingTask(&EndingCaptionTask), nullptr);
    EXPECT_EQ(SpawnEndingTask(&EndingCaptionTask), nullptr);  // no free slot: nothing starts
    EXPECT_NE(SetEndingFadeTask(&EndingFadeInTask), nullptr);
    EXPECT_EQ(SetEndingFadeTask(&EndingFadeInTask), nullptr);
    g_EndingTasks[5].state = -1;
    EXPECT_EQ(RunEndingTasks(), 31);  // the finished task is freed instead of run
    EXPECT_EQ(g_EndingTasks[5].step, nullptr);
    EXPECT_EQ(SpawnEndingTask(&EndingCaptionTask), &g_EndingTasks[5]);
}

TEST_F(EndingTest, FadesMoveTheGlobalBrightnessAndOnlyAnEndFlagEndsTheEnding) {
    SetEndingFadeTask(&EndingFadeInTask);
    for (int32_t i = 0; i < 130; ++i) RunEndingTasks();
    EXPECT_EQ(g_EndingState.brightness, 128);
    EXPECT_EQ(g_EndingState.fadeFlag, 0);
    EXPECT_EQ(g_EndingTasks[0].step, nullptr);
    EndingTask* fade = SetEndingFadeTask(&EndingFadeOutTask);
    for (int32_t i = 0; i < 130; ++i) RunEndingTasks();
    EXPECT_EQ(g_EndingState.brightness, 0);
    EXPECT_EQ(g_EndingState.done, 0);
    fade = SetEndingFadeTask(&EndingFadeOutTask);
    fade->parameter = 1;
    for (int32_t i = 0; i < 130; ++i) RunEndingTasks();
    EXPECT_EQ(g_EndingState.done, 1);
}

TEST_F(EndingTest, EmbeddedImagesAreCheckedBeforeUse) {
    OV::Test::LogCapture log;
    InstallEmbeddedImages();
    ASSERT_TRUE(PrepareEmbeddedTims());
    ASSERT_NE(GetEmbeddedTim(11), nullptr);
    EXPECT_EQ(GetEmbeddedTim(12), nullptr);
    EXPECT_TRUE(log.Has("unprepared or invalid embedded TIM index=12"));
    ParsedTim tim{};
    ParseTimImage(GetEmbeddedTim(3), tim);
    EXPECT_EQ(tim.paletteRect.width, 16);
    EXPECT_EQ(tim.imageRect.width, 4);
    EXPECT_EQ(tim.pixels[0], 0x1111);

    // Image 5's palette block length no longer matches its rectangle.
    g_EndingModule[kEmbeddedTimOffsets[4] + 8] += 2;
    EXPECT_FALSE(PrepareEmbeddedTims());
    EXPECT_TRUE(log.Has(Core::LogLevel::Error, "embedded TIM5 has invalid source blocks"));
    EXPECT_EQ(GetEmbeddedTim(0), nullptr);  // not ready
    // A wrong identifier and a block past the module's end fail the same way.
    InstallEmbeddedImages();
    g_EndingModule[kEmbeddedTimOffsets[0]] = 17;
    EXPECT_FALSE(PrepareEmbeddedTims());
    EXPECT_TRUE(log.Has("embedded TIM1 has invalid source blocks"));
}

int32_t g_EndingReads = 0;
// Start at the sixth frame, then any button from the 300th on.
int32_t ScriptedEndingPads() {
    const int32_t read = g_EndingReads++;
    g_Pads.pressed = read == 5 ? 0x0800u : read >= 300 ? 0x0020u : 0u;
    return 0;
}

TEST_F(EndingTest, StartSkipsToTheTallyAndAPressEndsIt) {
    InstallShortEnding();
    g_EndingReads = 0;
    g_EndingReadPads = ScriptedEndingPads;
    SetScriptFlag(0, 1);
    RunEnding();
    Content::ResetContentSeams();
    EXPECT_GT(g_EndingReads, 300);  // the tally waited for its press
    EXPECT_LT(g_EndingReads, 400);
    EXPECT_EQ(GetScriptFlag(0), 2);  // the clear is recorded
    EXPECT_EQ(Render::GetSoftwareGpu().VramAt(7, 259), 0x4321);  // the rank picture at (0, 256)
}

// What the trace's results_leaving shows at each of the ending's pad reads: a Cross at
// read 300 (any button leaves the results screen).
std::vector<bool> g_LeavingSeen;
int32_t ObservedEndingPads() {
    const int32_t read = g_EndingReads++;
    g_Pads.pressed = read == 5 ? 0x0800u : read == 300 ? 0x0040u : 0u;
    g_LeavingSeen.push_back(
        Observe::ObserveSession(Observe::ObservationSnapshot{})["ending"]["results_leaving"].get<bool>());
    return 0;
}

TEST_F(EndingTest, AnyPressOnTheResultsScreenSetsItsLeavingFlagUntilItHasLeft) {
    InstallShortEnding();
    g_EndingReads = 0;
    g_LeavingSeen.clear();
    g_EndingReadPads = ObservedEndingPads;
    RunEnding();
    Content::ResetContentSeams();
    ASSERT_GT(g_LeavingSeen.size(), 305u);
    const auto first = std::find(g_LeavingSeen.begin(), g_LeavingSeen.end(), true) - g_LeavingSeen.begin();
    EXPECT_EQ(first, 301) << "set by the press read at 300, seen at the next read";
    EXPECT_EQ(std::count(g_LeavingSeen.begin(), g_LeavingSeen.end(), true), 7) << "through the seven fade frames";
    EXPECT_FALSE(Observe::ObserveSession(Observe::ObservationSnapshot{})["ending"]["results_leaving"].get<bool>());
}

TEST_F(EndingTest, InvalidImagesSkipTheEndingButKeepTheClear) {
    OV::Test::LogCapture log;
    SetScriptFlag(0, 1);
    RunEnding();  // the module is all zeros
    EXPECT_TRUE(log.Has("embedded TIM1 has invalid source blocks"));
    EXPECT_TRUE(log.Has("the ending's images are invalid; the ending is skipped"));
    EXPECT_EQ(GetScriptFlag(0), 2);  // the next round
    EXPECT_EQ(g_StartLocation.zone, 1);
}

TEST_F(EndingTest, DecompressorCodesAndBounds) {
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        int64_t bytes;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"literals", {2, 'A', 'B', 'C', 127}, 3, "ABC"},
        {"a copy repeated by two 124s", {2, 'A', 'B', 'C', 0x80, 2, 124, 124, 127}, 12, "ABCABCABCABC"},
        {"an overlapping copy", {0, 'x', 0x90, 0, 127}, 5, "xxxxx"},
        {"byte run", {125, 3, 'z', 127}, 4, "zzzz"},
        {"pair run", {126, 1, 'a', 'b', 127}, 4, "abab"},
        {"124 outside a copy is a literal run", {124, 'q', 127}, -1, ""},  // 125 literals: past the stream
        {"a copy before the start", {0, 'x', 0x80, 5, 127}, -1, ""},
        {"no end code", {1, 'a', 'b'}, -1, ""},
        {"past the buffer", {125, 255, 'z', 127}, -1, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(64, 0);
        StartEndingDecompression(out, c.stream);
        ASSERT_TRUE(IsEndingDecompressionArmed());
        StepEndingDecompression();
        EXPECT_FALSE(IsEndingDecompressionArmed()) << c.name;
        EXPECT_EQ(EndingDecompressedBytes(), c.bytes) << c.name;
        if (c.bytes > 0) {
            EXPECT_EQ(std::string(out.begin(), out.begin() + c.bytes), c.out) << c.name;
        }
    }
}

TEST_F(EndingTest, CreditsWidthsStayInsideTheirTable) {
    g_CreditsFontWidths.fill(9);
    const uint8_t line[] = {'A', 'B', 31, 2, 'A', 255, 1, 3};
    // A and B: 8 each; code 31 one back; second half 'A' at 33 + 112 = 145: 8; 255 + 112 is past the table.
    EXPECT_EQ(MeasureCreditsText(line), 8 + 8 - 1 + 8);
}

}  // namespace
}  // namespace OV::Game
