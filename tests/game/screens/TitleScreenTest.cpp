#include "game/screens/TitleScreen.h"

#include "content/ContentSeams.h"
#include "game/base/TestSeams.h"

#include "ScreensTestSupport.h"
#include "core/console/ConsoleTiming.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/OptionSettings.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "render/movie/TitleMovie.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace OV::Game {
namespace {

constexpr uint32_t kStart = 0x0800, kUp = 0x1000, kDown = 0x4000;

// Pad reads by their number: the buttons newly pressed at that read.
std::map<int32_t, uint32_t> g_Script;
int32_t g_Reads = 0;
int32_t ScriptedPads() {
    const auto it = g_Script.find(g_Reads++);
    g_Pads.pressed = it != g_Script.end() ? it->second : 0;
    return 0;
}
// The same, with the title movie already over (its close limit passed).
int32_t ScriptedPadsMovieOver() {
    if (Render::GetTitleMovieState().playing) Render::StopTitleMovie();
    return ScriptedPads();
}
// The save page's reads (the disc answers every one).
std::vector<int32_t> g_SectorsRead;
int32_t RecordSectors(int32_t sector, uint32_t, void*) {
    g_SectorsRead.push_back(sector);
    return 1;
}
bool g_Saves = false;
bool Saves() { return g_Saves; }
std::vector<int32_t> g_LoadResults;
int32_t g_LoadPolls = 0;
int32_t PollLoad() {
    const size_t i = size_t(g_LoadPolls++);
    return i < g_LoadResults.size() ? g_LoadResults[i] : -1;
}

class TitleScreenTest : public OV::Test::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        g_Script.clear();
        g_Reads = 0;
        g_Saves = false;
        g_LoadResults.clear();
        g_LoadPolls = 0;
        g_TitleServices.readPads = ScriptedPads;
        g_TitleServices.hasNativeSaves = Saves;
        g_TitleServices.pollTitleLoad = PollLoad;
        g_TitleState.visits = 1;  // past the first visit's splash unless a test wants it
        g_SectorsRead.clear();
        previousReader_ = std::exchange(Content::g_ContentSeams.discSectorReader, RecordSectors);
    }
    void TearDown() override {
        Content::g_ContentSeams.discSectorReader = previousReader_;
        ScreensTest::TearDown();
    }
    Content::DiscSectorReader previousReader_ = nullptr;
    // Presses at reads from the menu's first one on (the splash reads none on later visits).
    void PressAt(int32_t read, uint32_t buttons) { g_Script[read] = buttons; }
};

TEST_F(TitleScreenTest, NewGameFromTheFirstRowWithoutSaves) {
    Render::GetStreamFrameFormat() = Render::StreamFrameFormat{2, 0x1200};
    PressAt(5, kStart);
    EXPECT_EQ(RunTitleMenu(), 0u);
    EXPECT_EQ(Render::GetStreamFrameFormat().pictureType, 0) << "the menu forgets the streamed picture format";
    EXPECT_EQ(Render::GetStreamFrameFormat().pictureSize, 0);
    EXPECT_EQ(g_StartLocation.zone, 1);
    EXPECT_EQ(g_StartLocation.room, 0);
    EXPECT_EQ(GetScriptFlag(13), 0);
    EXPECT_EQ(GetScriptFlag(1), 1);
    EXPECT_EQ(GetScriptFlag(kFlagModeBit3Mirror), 1);
    EXPECT_EQ(g_TitleState.visits, 2);
}

TEST_F(TitleScreenTest, WithASaveTheCursorStartsOnContinueAndACancelReturnsToTheMenu) {
    g_Saves = true;
    g_LoadResults = {-1, 1};  // cancelled once, then a game is loaded
    PressAt(5, kStart);
    PressAt(200, kStart);
    EXPECT_EQ(RunTitleMenu(), 1u);
    EXPECT_EQ(g_LoadPolls, 2);
    EXPECT_GT(g_Reads, 200);  // the second confirm came from the menu shown again
}

TEST_F(TitleScreenTest, UpAndDownTogetherMoveNothing) {
    g_LoadResults = {5};
    PressAt(5, kUp | kDown);
    PressAt(30, kStart);
    EXPECT_EQ(RunTitleMenu(), 0u);  // still New Game
    g_Reads = 0;
    PressAt(5, kDown);
    PressAt(30, kStart);
    EXPECT_EQ(RunTitleMenu(), 5u);  // Continue: the load screen's own result
}

TEST_F(TitleScreenTest, IdlingStartsTheDemosInTurn) {
    g_TitleServices.readPads = ScriptedPadsMovieOver;
    g_TitleState.visits = 0;
    EXPECT_EQ(RunTitleMenu(), 3u);
    EXPECT_EQ(g_StartLocation.zone, 20);
    EXPECT_EQ(GetScriptFlag(13), 1);
    EXPECT_EQ(GetScriptFlag(14), 1);
    EXPECT_EQ(g_OptionSettings.vibration, 1);  // the first visit's defaults
    g_Reads = 0;
    EXPECT_EQ(RunTitleMenu(), 4u);
    EXPECT_EQ(g_StartLocation.zone, 2);
    EXPECT_EQ(g_StartLocation.room, 1);
}

TEST_F(TitleScreenTest, OnlyTheSecondSplashImageCanBeCutShort) {
    const auto blanks = [] {
        const uint32_t before = uint32_t(Core::WaitVBlank(-1));
        RunIntroSplash();
        return uint32_t(Core::WaitVBlank(-1)) - before;
    };
    EXPECT_EQ(blanks(), 728u);
    for (int32_t i = 0; i < 1000; ++i) g_Script[i] = kStart;  // pressed all the time
    g_Reads = 0;
    EXPECT_EQ(blanks(), 364u + 33u + 32u);  // the second image's fade-out starts at its hold's first frame
}

TEST_F(TitleScreenTest, BackgroundRunsAreBounded) {
    OV::Test::LogCapture log;
    std::vector<uint8_t> out(16, 0xEE);
    const std::vector<uint32_t> runs = {1u | (2u << 16), 0x11111111, 0x22222222};
    EXPECT_EQ(ExpandTitleBackground(runs, out), 12);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[4], 0x11);
    EXPECT_EQ(out[12], 0xEE);
    const std::vector<uint32_t> tooLong = {5u};  // five zero words into a four-word picture
    EXPECT_EQ(ExpandTitleBackground(tooLong, out), -1);
    const std::vector<uint32_t> pastTable = {3u << 16, 1};  // literals the table does not hold
    EXPECT_EQ(ExpandTitleBackground(pastTable, out), -1);
    EXPECT_TRUE(log.Has("title background: a run at word 0 overruns the picture or the table; stopped"));
}

TEST_F(TitleScreenTest, StartKindsSetTheStartEntry) {
    struct Case {
        int32_t kind;
        uint8_t zone, room, flag13, flag14;
    };
    const Case cases[] = {{0, 1, 0, 0, 0}, {3, 20, 0, 1, 1}, {4, 2, 1, 1, 1}, {7, 9, 9, 0, 0}};
    for (const Case& c : cases) {
        g_StartLocation = {9, 9, 0, 0, 0, 0};
        SetScriptFlag(12, 5);
        SetScriptFlag(13, 5);
        SetScriptFlag(14, 0);
        ApplyStartKind(c.kind);
        EXPECT_EQ(g_StartLocation.zone, c.zone) << c.kind;
        EXPECT_EQ(g_StartLocation.room, c.room) << c.kind;
        EXPECT_EQ(GetScriptFlag(12), 0) << c.kind;
        EXPECT_EQ(GetScriptFlag(13), c.flag13) << c.kind;
        EXPECT_EQ(GetScriptFlag(14), c.flag14) << c.kind;
    }
}

TEST_F(TitleScreenTest, RowsBrightenMoveAndGlowOnTheSelectedPlace) {
    BuildTitleMenuImage(1);
    EXPECT_EQ(g_TitleRows[1].position, 64);
    EXPECT_EQ(g_TitleRows[2].position, 96);
    EXPECT_EQ(g_TitleRows[0].position, 32);
    g_TitleRows[3] = {1, 1, 0, 0, 128, 96, 0, 0};
    for (int32_t i = 0; i < 8; ++i) StepTitleMenuRows();
    EXPECT_EQ(g_TitleRows[3].position, 96);
    EXPECT_EQ(g_TitleRows[3].motion, 0);
    EXPECT_EQ(g_TitleRows[3].brightness, 64);
    EXPECT_EQ(g_TitleRows[1].blend, 16);  // the selected row's palette blends in 4 a frame
    EXPECT_EQ(g_TitleRows[2].blend, 0);
}

}  // namespace
}  // namespace OV::Game


#include "game/save/SaveScreenResources.h"
#include "game/save/SaveScreenWindows.h"

namespace OV::Game {
namespace {

// The title's save page: the resources come in through the file-load slots serviced by
// the frame wait, the save request starts only once they are in, the page is drawn on
// every frame of the request, and the resources are freed on the way out.
int32_t g_PagePackets = 0;
void CountPagePackets(const uint32_t*, size_t) { ++g_PagePackets; }
int32_t g_PollsWithResources = 0;
int32_t PollLoadWithPage() {
    if (Save::g_SaveScreenResources.loaded == 1) ++g_PollsWithResources;
    return PollLoad();
}

class TitleSavePageTest : public TitleScreenTest {
protected:
    void SetUp() override {
        TitleScreenTest::SetUp();
        g_PagePackets = 0;
        g_PollsWithResources = 0;
        g_TestSeams.savePacketObserver = CountPagePackets;
        g_TitleServices.pollTitleLoad = PollLoadWithPage;
    }
};

TEST_F(TitleSavePageTest, ContinueLoadsDrawsAndFreesThePage) {
    g_LoadResults = {0, 0, 0, 1};
    EXPECT_EQ(RunTitleContinue(), 1);
    EXPECT_EQ(g_SectorsRead, (std::vector<int32_t>{int32_t(Save::kSaveScreenImageSector),
                                                   int32_t(Save::kSaveIconFileSector)}));
    EXPECT_EQ(g_PollsWithResources, 4);  // every poll ran with the resources in
    EXPECT_GE(g_PagePackets, 4 * 2);     // the background's two sprites a frame at least
    EXPECT_EQ(Save::g_SaveScreenResources.buffer, nullptr);
    void* whole = GameHeapAllocBottom(Save::kSaveScreenBufferBytes);
    EXPECT_NE(whole, nullptr);  // the buffer went back to the heap
    GameHeapFreeBottom(whole);
}

TEST_F(TitleSavePageTest, WithoutHeapRoomContinueLeavesAsCancelled) {
    InitGameHeap(GetGameHeapArena(), 4096);
    g_LoadResults = {1};
    EXPECT_EQ(RunTitleContinue(), -1);
    EXPECT_EQ(g_LoadPolls, 0);
    EXPECT_TRUE(g_SectorsRead.empty());
}

std::vector<int32_t> g_ClearResults;
int32_t g_ClearPolls = 0;
int32_t PollClear() {
    const size_t i = size_t(g_ClearPolls++);
    return i < g_ClearResults.size() ? g_ClearResults[i] : 1;
}

TEST_F(TitleSavePageTest, AFailedClearGameSaveOffersARetry) {
    g_TitleServices.pollEndingClearSave = PollClear;
    g_ClearResults = {0, -1, 1};
    for (int32_t read = 0; read < 400; read += 4) PressAt(read, 0x20);  // retry
    RunEndingClearSaveScreen();
    EXPECT_EQ(g_ClearPolls, 3);  // the retry began the save again
    EXPECT_GT(g_PagePackets, 0);
    EXPECT_EQ(Save::g_SaveScreenResources.buffer, nullptr);
}

}  // namespace
}  // namespace OV::Game
