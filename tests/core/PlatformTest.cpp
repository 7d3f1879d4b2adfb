/*
 * Runs the platform layer against a real SDL on its dummy drivers, and its path, message box and
 * clock functions on their own. Most window tests open host_, push events into SDL's queue and
 * pump them, where a false result means that quitting was asked for, or inspect what creation left
 * behind. SDL, the environment variables and the log sink belong to the whole process, so a test's
 * changes have to be put back or set again before the next one.
 */
#include "core/platform/Platform.h"

#include "core/Log.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace OV::Core;
using OV::Test::TempDir;
using OV::Test::WriteFile;

namespace {

// Every SDL test runs on the dummy drivers, so no display or sound device is needed.
class PlatformTest : public ::testing::Test {
protected:
    // SDL reads these variables when its video and audio start, so they are set before a window is
    // created. Setting them for each test also replaces the unknown driver name that one test
    // leaves behind.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        DestroyHostWindow(host_);
        // The sinks capture locals of a test body by reference and must not stay set once that
        // body has returned.
        SetLogSink({});
    }

    void OpenWindow(bool withDevices = false) {
        Status status = CreateHostWindow(host_, {"Ostrevane", 320, 240, true, withDevices});
        ASSERT_TRUE(status.Ok()) << status.ErrorText();
        // Left in the queue, they would show up in the exact event list that a test compares
        // later.
        PumpEvents({});  // start-up events of the window
    }

    static void Push(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    static void PushWindowEvent(Uint8 windowEvent) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = windowEvent;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    HostWindow host_;
};

TEST_F(PlatformTest, QuitDoesNotStopTheDraining) {
    OpenWindow();
    std::vector<Uint32> seen;
    const EventHandler handler = [&](SDL_Event& event) { seen.push_back(event.type); };

    Push(SDL_QUIT);
    Push(SDL_USEREVENT);
    Push(SDL_USEREVENT + 1);
    // The result is false although two more events follow the quit, so the answer is held until
    // the queue is empty.
    EXPECT_FALSE(PumpEvents(handler));
    EXPECT_EQ(seen, (std::vector<Uint32>{SDL_QUIT, SDL_USEREVENT, SDL_USEREVENT + 1}));

    seen.clear();
    EXPECT_TRUE(PumpEvents(handler));
    EXPECT_TRUE(seen.empty());
}

TEST_F(PlatformTest, WindowCloseRequestEndsTheLoopOtherWindowEventsDoNot) {
    OpenWindow();
    // Resize and close share the type SDL_WINDOWEVENT, so the pump has to look at the inner event
    // code to tell them apart.
    PushWindowEvent(SDL_WINDOWEVENT_RESIZED);
    Push(SDL_USEREVENT);
    EXPECT_TRUE(PumpEvents({}));
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(PumpEvents({}));
}

TEST_F(PlatformTest, EmptyHandlerDrainsAndStillSeesQuit) {
    OpenWindow();
    Push(SDL_USEREVENT);
    Push(SDL_QUIT);
    EXPECT_FALSE(PumpEvents({}));
    int later = 0;
    EXPECT_TRUE(PumpEvents([&](SDL_Event&) { ++later; }));
    EXPECT_EQ(later, 0);
}

TEST_F(PlatformTest, WindowCreationLogsVersionAndSizeAndReleasesOnce) {
    std::vector<std::string> messages;
    SetLogSink([&](const LogRecord& record) {
        if (record.channel == "platform") messages.emplace_back(record.message);
    });
    OpenWindow(/*withDevices=*/true);
    ASSERT_NE(host_.window, nullptr);
    EXPECT_TRUE(host_.sdlStarted);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER), 0u);
    const std::string expected = "SDL " + std::to_string(SDL_MAJOR_VERSION) + "." + std::to_string(SDL_MINOR_VERSION) +
                                 "." + std::to_string(SDL_PATCHLEVEL) + " window 320x240";
    EXPECT_EQ(messages, std::vector<std::string>{expected});

    DestroyHostWindow(host_);
    EXPECT_EQ(host_.window, nullptr);
    EXPECT_FALSE(host_.sdlStarted);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    DestroyHostWindow(host_);  // harmless twice
}

TEST(WindowFitTest, TheRequestedSizeWhereItFitsElseTheLargestOfItsShape) {
    struct Case {
        int32_t areaWidth, areaHeight;
        WindowSize expected;
    } cases[] = {
        {1920, 1080, {1280, 960}},  // fits
        {1280, 960, {1280, 960}},   // fits exactly
        {1280, 770, {1026, 770}},   // a 1280 x 800 screen with a panel: the height decides
        {1000, 1000, {1000, 750}},  // the width decides
        {1024, 768, {1024, 768}},
        {0, 0, {1280, 960}},        // no area known: the request
    };
    for (const Case& c : cases) {
        // A size that fits is returned unchanged, not enlarged. Otherwise the tighter side decides
        // and the other follows, rounded down: a height of 770 gives 770 * 1280 / 960 = 1026.67,
        // so 1026, and a width of 1000 gives 1000 * 960 / 1280 = 750.
        const WindowSize size = FitWindowSize(1280, 960, c.areaWidth, c.areaHeight);
        EXPECT_EQ(size.width, c.expected.width) << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(size.height, c.expected.height) << c.areaWidth << "x" << c.areaHeight;
    }
}

// The dummy driver's one display is 1024 x 768: the game's 1280 x 960 window opens at the
// largest 4:3 size that fits it.
TEST_F(PlatformTest, AWindowLargerThanTheScreenOpensAtTheLargestSizeOfItsShapeThatFits) {
    std::vector<std::string> messages;
    SetLogSink([&](const LogRecord& record) {
        if (record.channel == "platform") messages.emplace_back(record.message);
    });
    ASSERT_TRUE(CreateHostWindow(host_, {"Ostrevane", 1280, 960, true, false}).Ok());
    SDL_Rect area{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0) << SDL_GetError();
    // On a display at least 1280 wide the window might not need shrinking, and the checks below
    // would show little.
    ASSERT_LT(area.w, 1280);
    int width = 0, height = 0;
    SDL_GetWindowSize(host_.window, &width, &height);
    EXPECT_LE(width, area.w);
    EXPECT_LE(height, area.h);
    // Cross multiplication tests the 4:3 shape without a division: 1024 * 3 and 768 * 4 are both
    // 3072.
    EXPECT_EQ(width * 3, height * 4);
    // Touching at least one edge of the area shows that no larger window of this shape would fit.
    EXPECT_TRUE(width == area.w || height == area.h) << width << "x" << height;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].ends_with(fmt::format(" window {}x{}", width, height))) << messages[0];
}

TEST_F(PlatformTest, FailedSdlStartIsReportedWithSdlsText) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    Status status = CreateHostWindow(host_, {"Ostrevane", 320, 240, false, false});
    ASSERT_FALSE(status.Ok());
    // With position 0, rfind can match only at the start, so this tests a prefix; the next check
    // wants some further text after it.
    EXPECT_EQ(status.ErrorText().rfind("SDL_Init failed: ", 0), 0u) << status.ErrorText();
    EXPECT_GT(status.ErrorText().size(), std::string("SDL_Init failed: ").size());
    EXPECT_FALSE(host_.sdlStarted);
    EXPECT_EQ(host_.window, nullptr);
}

TEST_F(PlatformTest, DevicesNeedTheApplicationFirst) {
    // This window was never created, so its devices are refused, while the one opened below
    // without devices can add them later.
    HostWindow idle;
    Status status = InitSdlSubsystems(idle, true);
    ASSERT_FALSE(status.Ok());
    EXPECT_EQ(status.ErrorText(), "initialize the application before its devices");

    OpenWindow();
    Status started = InitSdlSubsystems(host_, true);
    ASSERT_TRUE(started.Ok()) << started.ErrorText();
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

TEST(PlatformPathsTest, BasePathIsTheExecutablesFolder) {
    const auto executable = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(BasePath(), executable.parent_path());
}

TEST(PlatformPathsTest, UserDataDirectoryIsThePreferenceFolder) {
    TempDir dir;
    const char* previous = std::getenv("XDG_DATA_HOME");
    // The text is copied first because setenv may invalidate the pointer that getenv gave.
    const std::string saved = previous ? previous : "";
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    Result<std::filesystem::path> folder = UserDataDirectory();
    // Put back before the checks, so that a failed ASSERT does not leave later tests with this
    // folder; a variable that was not set is removed, not emptied.
    if (previous) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(folder.Ok()) << folder.ErrorText();
    EXPECT_EQ(*folder, dir / "OV-Kilnbridge" / "Ostrevane");
    EXPECT_TRUE(std::filesystem::is_directory(*folder));
    EXPECT_EQ(*folder / "saves", dir.Path() / "OV-Kilnbridge/Ostrevane/saves");
}

TEST(PlatformPathsTest, FindNearPathWalksUpToTheNearestHit) {
    TempDir dir;
    const auto start = dir / "game" / "bin" / "x64";
    std::filesystem::create_directories(start);
    WriteFile(dir / "disks" / "SLUS-07713.cue", "FILE");
    WriteFile(dir / "game" / "Native" / "data" / "files.tsv", "");
    std::filesystem::create_directories(dir / "game" / "bin" / "disks" / "SLUS-07713");

    struct Case {
        const char* relative;
        std::optional<std::filesystem::path> expected;
    };
    // From x64 the cue file is looked for under x64, bin, game and then dir. The folder bin/disks
    // exists but lacks the file, so the walk goes on to dir/disks. The folder SLUS-07713 is found
    // already at bin, as a folder counts as a hit too.
    const Case cases[] = {
        {"disks/SLUS-07713.cue", dir / "disks" / "SLUS-07713.cue"},
        {"disks/SLUS-07713", dir / "game" / "bin" / "disks" / "SLUS-07713"},  // a folder, nearer
        {"Native/data/files.tsv", dir / "game" / "Native" / "data" / "files.tsv"},
        {"x64", dir / "game" / "bin" / "x64"},
        {"Native/data/missing.tsv", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FindNearPath(start, c.relative), c.expected) << c.relative;
}

TEST(PlatformPathsTest, FindNearBasePathStartsAtTheExecutable) {
    const auto executable = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(FindNearBasePath(executable.filename()), executable);
    EXPECT_EQ(FindNearBasePath("ov-no-such-file-anywhere.none"), std::nullopt);
}

TEST(PlatformMessageBoxTest, WithoutBoxesTheMessageGoesToStandardError) {
    setenv("OV_NO_MESSAGE_BOX", "1", 1);
    ::testing::internal::CaptureStderr();
    ShowErrorMessageBox("Game data not prepared", "Open OV.Launcher and press Play to prepare your own game disc.");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    unsetenv("OV_NO_MESSAGE_BOX");
    EXPECT_EQ(printed,
              "Game data not prepared: Open OV.Launcher and press Play to prepare your own game disc.\n");
}

TEST(PlatformClockTest, NowSecondsNeverGoesBack) {
    double previous = NowSeconds();
    for (int i = 0; i < 1000; ++i) {
        const double now = NowSeconds();
        // Equal readings are allowed, since two calls may fall into the same clock step.
        ASSERT_GE(now, previous);
        previous = now;
    }
}

}  // namespace
