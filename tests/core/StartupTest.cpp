/*
 * Runs the host's AppMain inside the test process, from command line to exit code, and checks what
 * it prints, which message boxes it raises and how far the game gets. The fixture replaces crash
 * handlers, boxes, presenter, clock, events and input devices with recording or inert ones; Run
 * turns a word list into argv and hands it to AppMain with those services and a test game.
 * Environment variables, log settings and the tick counter are process-wide, so SetUp and TearDown
 * put them in a known state around each test. The option tests at the end skip AppMain and call
 * the parsers directly.
 */
#include "core/host/Startup.h"

#include "core/host/CommandLine.h"
#include "core/host/FramePacer.h"
#include "support/HostTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace OV::Core;
using OV::Test::TempDir;

namespace {

// Global because the game's entry is a plain function without arguments and cannot reach the
// fixture.
uint64_t g_EntryBlanks = 0;

// Never returns by itself, so a run that gets this far must be ended by the host, for example
// through --frames. The count rises only after WaitVBlank comes back, which keeps it one behind
// the ticks begun.
void CountingEntry() {
    for (;;) {
        WaitVBlank(0);
        ++g_EntryBlanks;
    }
}

// One recorded call of showErrorMessageBox. The parent window is kept only as a yes or no, since
// the pointer may no longer be valid when the test looks at it.
struct Box {
    std::string title;
    std::string text;
    bool withParent = false;
};

// Runs AppMain on SDL's dummy drivers with every outside effect recorded.
class StartupTest : public ::testing::Test {
protected:
    // The replacements capture this and read the members when they are called, so a test may still
    // change presenterError_ or clock_ before it calls Run.
    void SetUp() override {
        OV::Test::ResetHostGlobals();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // A disc named in the developer's own environment, or left by an earlier test, would
        // otherwise be picked up by the runs here.
        unsetenv("OV_DISC");
        g_EntryBlanks = 0;
        minimum_ = GetLogLevel();
        // The setter returns the level it replaces, which TearDown puts back.
        console_ = SetConsoleLogLevel(LogLevel::Off);
        // An empty files.tsv is enough for the folder to count as extracted data; without the file
        // the start ends with "no extracted data at".
        OV::Test::WriteFile(data_ / "files.tsv", "");
        // Starting from the defaults means that a service not replaced below keeps its real
        // behaviour; openDisc is one, until the disc test replaces it.
        services_ = DefaultHostServices();
        HostServices& services = services_;
        services.installCrashHandlers = [] {};
        services.showErrorMessageBox = [this](const std::string& title, const std::string& text, SDL_Window* parent) {
            boxes_.push_back({title, text, parent != nullptr});
        };
        services.printError = [this](const std::string& text) { printed_.push_back(text); };
        // An engaged presenterError_ makes creation fail with that text; an empty optional makes
        // it succeed without touching the window.
        services.createPresenter = [this](SDL_Window*) -> Status {
            if (presenterError_) return MakeError(*presenterError_);
            return {};
        };
        services.presentImage = [](const HostImage&, float) {};
        services.presentBlank = [](const float*) {};
        services.releasePresenter = [] {};
        // Reading and sleeping share one stepped clock, so frame pacing follows the test's numbers
        // and not real time.
        services.now = [this] { return clock_.Read(); };
        services.sleepUntil = [this](double until) { clock_.SleepUntil(until); };
        // The handler is never called, so no key or window event can reach a run.
        services.pumpEvents = [](const EventHandler&) { return true; };
        services.inputDevices = OV::Test::QuietDevices;
        // One frame step per clock step is the default; a test that wants several ticks in a pass
        // raises it before Run.
        clock_.step = kFrameStepSeconds;
    }
    // Run can change the log level and the channel list through its options, and both would
    // outlive the fixture, so they are restored here.
    void TearDown() override {
        OV::Test::ResetHostGlobals();
        SetLogLevel(minimum_);
        SetConsoleLogLevel(console_);
        SetLogChannels("*");
    }

    // Works on its own copy of the words, so a table row can hold placeholders and be printed
    // unchanged after the run. The result is AppMain's exit code.
    int Run(std::vector<std::string> arguments) {
        std::vector<std::string> words{"OV.Desktop"};
        for (std::string& argument : arguments) {
            // The placeholder is six characters long and only has to lead the word:
            // "{data}/missing" becomes the temporary folder's path followed by "/missing".
            if (argument.starts_with("{data}")) argument = data_.Path().string() + argument.substr(6);
            // Unlike {data}, this one must be the whole word. The folder lies inside the temporary
            // data folder and is not created here.
            if (argument == "{capture}") argument = (data_ / "shots").string();
            words.push_back(argument);
        }
        // Pointers are taken only once words is complete, because a later push_back could move the
        // strings and leave them dangling.
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        // Follows the C convention that argv[argc] is null; the count passed on comes from words
        // and leaves this entry out.
        argv.push_back(nullptr);
        return AppMain(static_cast<int>(words.size()), argv.data(), services_, game_);
    }

    // AppMain receives these two members on each Run, so changes made by a test last for its later
    // runs as well.
    HostServices services_;
    GameInterface game_ = OV::Test::TestGame(CountingEntry);
    TempDir data_;
    std::vector<Box> boxes_;
    std::vector<std::string> printed_;
    std::optional<std::string> presenterError_;
    OV::Test::SteppingClock clock_;
    LogLevel minimum_ = LogLevel::Info;
    LogLevel console_ = LogLevel::Info;
};

// One command line and its expected outcome. An empty printed or boxTitle means that nothing of
// that kind may appear, not that an empty text is expected.
struct StartupCase {
    std::vector<std::string> arguments;
    int exitCode;
    std::string printed;  // on standard error without a box
    std::string boxTitle;
    std::string boxText;
};

TEST_F(StartupTest, CommandLinesGiveTheirErrorsAndExitCodes) {
    const std::string failed = "Game startup failed";
    const std::string rangeError = "--trace-effect-paths requires first:last positive logical ticks";
    // Log option errors go to standard error, the other failures to a box. Some rows hold two
    // problems and so fix the order of the checks: --player-observations with the level "loud"
    // reports the missing detailed logging, not the bad level. The rows that exit with 0 show what
    // is tolerated: an unreadable --speed, an unknown button name, a trailing comma in --at or
    // --press, and a capture tick beyond the last frame.
    const std::vector<StartupCase> cases = {
        {{"--log-level", "loud"}, 1, "--log-level expects trace, debug, info, warn, error, or off", "", ""},
        {{"--log-level"}, 1, "--log-level requires a value", "", ""},
        {{"--log-level", "--frames"}, 1, "--log-level requires a value", "", ""},
        {{"--log-channels", "boot, input"}, 1, "--log-channels expects comma-separated names (no spaces), or *", "",
         ""},
        {{"--data", "{data}", "--verification-log"}, 1, "", failed,
         "player observations/verification log require detailed logging"},
        {{"--player-observations", "--log-level", "loud"}, 1, "", failed,
         "player observations/verification log require detailed logging"},
        {{"--data", "{data}", "--frames", "99999999999999999999"}, 1, "", failed,
         "--frames value does not fit in 64 bits"},
        {{"--data", "{data}", "--press", "10"}, 1, "", failed, "--press expects tick:Buttons entries"},
        {{"--data", "{data}", "--press", ",10:Cross"}, 1, "", failed, "--press expects tick:Buttons entries"},
        {{"--data", "{data}", "--press", ":Cross"}, 1, "", failed, "--press expects tick:Buttons entries"},
        {{"--data", "{data}", "--press", "99999999999999999999:Up"}, 1, "", failed,
         "--press expects tick:Buttons entries"},
        {{"--data", "{data}", "--capture", "{capture}", "--at", "1,,2"}, 1, "", failed,
         "--at contains an invalid tick"},
        {{"--data", "{data}", "--capture", "{capture}", "--at", "4x"}, 1, "", failed, "--at contains an invalid tick"},
        {{"--data", "{data}", "--capture", "{capture}", "--at", "9:3"}, 1, "", failed,
         "--at: the range 9:3 needs first:last positive logical ticks, first <= last"},
        {{"--frobnicate"}, 1, "", failed, "unknown option --frobnicate (OV.Desktop --help lists the options)"},
        {{"--data", "{data}", "stray"}, 1, "", failed, "unexpected argument stray (OV.Desktop --help lists the options)"},
        {{"--data", "{data}", "--save-dir", "{data}/files.tsv"}, 1, "", failed,
         "--save-dir: " + (data_ / "files.tsv").string() + " is a file, not a folder"},
        {{"--data", "{data}/files.tsv"}, 1, "", "Game data unavailable",
         "the data folder " + (data_ / "files.tsv").string() +
             " is a file, not a folder (run OV.Extract extract <disc> <dir>)"},
        {{"--data", "{data}", "--save-dir", "--frames", "3"}, 1, "", failed, "--save-dir requires a directory"},
        {{"--data", "{data}", "--save-dir"}, 1, "", failed, "--save-dir requires a directory"},
        {{"--data", "{data}", "--trace-effect-paths"}, 1, "", failed, "--trace-effect-paths requires first:last"},
        {{"--data", "{data}", "--trace-effect-paths", "5:x"}, 1, "", failed, rangeError},
        {{"--data", "{data}", "--trace-effect-paths", "5:5", "--speed", "2"}, 1, "", failed,
         "--trace-effect-paths requires normal --speed 1"},
        {{"--data", "{data}", "--log-level", "trace", "--log-channels", "effect-path", "--trace-effect-paths", "5:5"},
         1, "", failed, "effect-path tracing requires trace logging and the effect-path channel"},
        {{}, 1, "", "Game data not prepared", "Open OV.Launcher and press Play to prepare your own game disc."},
        {{"--data", "{data}/missing"}, 1, "", "Game data unavailable",
         "no extracted data at " + (data_ / "missing" / "files.tsv").string() +
             " (run OV.Extract extract <disc> <dir>)"},
        {{"--data", "{data}", "--frames", "3"}, 0, "", "", ""},
        {{"--data", "{data}", "--frames", "3", "--speed", "0"}, 0, "", "", ""},
        {{"--data", "{data}", "--frames", "3", "--speed", "3x"}, 0, "", "", ""},
        {{"--data", "{data}", "--frames", "3", "--speed", "99999999999"}, 0, "", "", ""},
        {{"--data", "{data}", "--frames", "3", "--log-level", "debug", "--log-channels", "*"}, 0, "", "", ""},
        {{"--data", "{data}", "--frames", "3", "--capture", "{capture}", "--at", "9:9,", "--press", "2:Bogus,"},
         0, "", "", ""},
    };
    // All rows share one fixture, and SetUp does not run between them, so the loop clears the
    // recordings itself.
    for (const StartupCase& row : cases) {
        std::string line;
        for (const std::string& word : row.arguments) line += word + " ";
        // Adds the command line to each failure message, since the checks below are the same for
        // every row.
        SCOPED_TRACE(line);
        boxes_.clear();
        printed_.clear();
        EXPECT_EQ(Run(row.arguments), row.exitCode);
        if (row.printed.empty()) {
            EXPECT_TRUE(printed_.empty());
        } else {
            // ASSERT guards the index in the next line; when it fails, the remaining rows are not
            // run.
            ASSERT_EQ(printed_.size(), 1u);
            EXPECT_EQ(printed_[0], row.printed);
        }
        if (row.boxTitle.empty()) {
            // The streamed text is evaluated only when the check fails, which means a box exists,
            // so boxes_[0] is never read from an empty vector.
            EXPECT_TRUE(boxes_.empty()) << boxes_[0].title << ": " << boxes_[0].text;
        } else {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(boxes_[0].title, row.boxTitle);
            EXPECT_EQ(boxes_[0].text, row.boxText);
            // None of these failures may hand a window to the box, unlike the presenter failure
            // tested further down.
            EXPECT_FALSE(boxes_[0].withParent);
        }
        // The game always runs silenced, whatever the options asked for.
        EXPECT_EQ(GetLogLevel(), LogLevel::Off);
        ResetGameHostState();
    }
}

// Help wins over other errors: the unknown option beside it would give exit code 1 and a box on
// its own.
TEST_F(StartupTest, HelpListsTheOptionsAndStartsNothing) {
    for (const char* help : {"--help", "-h"}) {
        // GoogleTest allows one stdout capture at a time, so each pass ends its capture before the
        // next begins.
        testing::internal::CaptureStdout();
        EXPECT_EQ(Run({help, "--frobnicate"}), 0) << help;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), DesktopHelpText()) << help;
        EXPECT_TRUE(boxes_.empty() && printed_.empty()) << help;
    }
    for (const char* option : {"--data", "--save-dir", "--disc", "--speed", "--frames", "--scripted", "--press",
                               "--capture", "--at", "--capture-pages", "--log-level", "--trace-effect-paths"})
        EXPECT_NE(DesktopHelpText().find(option), std::string::npos) << option;
}

TEST_F(StartupTest, FramesRunsExactlyThatManyTicksOfTheGame) {
    // Ten is not a multiple of three, so whole passes alone could not end on the limit; the count
    // must be stopped inside a pass.
    clock_.step = 0.05;  // three steps a pass
    EXPECT_EQ(Run({"--data", "{data}", "--frames", "10", "--speed", "2"}), 0);
    EXPECT_EQ(g_EntryBlanks, 9u);  // the tenth tick's wait has not returned yet
}

// Covers two stages of the start. The presenter is created for an existing window, so its box has
// a parent; the second half fails earlier, in SDL itself.
TEST_F(StartupTest, DeviceFailuresShowTheirBoxes) {
    presenterError_ = "no renderer";
    EXPECT_EQ(Run({"--data", "{data}", "--frames", "1"}), 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].title, "Graphics initialization failed");
    EXPECT_EQ(boxes_[0].text, "no renderer");
    EXPECT_TRUE(boxes_[0].withParent);

    // Cleared so that the second run can fail only through the video driver.
    presenterError_.reset();
    boxes_.clear();
    // SDL_Init fails on a driver name it does not know. The variable stays set after this test,
    // and the next SetUp returns it to "dummy".
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    EXPECT_EQ(Run({"--data", "{data}", "--frames", "1"}), 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].title, "Window initialization failed");
    // Only the fixed part is compared, because the rest of the text may differ with the SDL in
    // use.
    EXPECT_NE(boxes_[0].text.find("SDL_Init failed"), std::string::npos);
}

TEST_F(StartupTest, IncompleteGameInterfaceIsRefusedByName) {
    // Pairs the name expected in the message with a function that clears that one member. A new
    // required member needs a row here to be covered.
    const std::vector<std::pair<std::string, std::function<void(GameInterface&)>>> blanks = {
        {"discName", [](GameInterface& g) { g.discName = ""; }},
        {"entry", [](GameInterface& g) { g.entry = nullptr; }},
        {"titleSession", [](GameInterface& g) { g.titleSession = nullptr; }},
        {"battleSession", [](GameInterface& g) { g.battleSession = nullptr; }},
        {"initModuleData", [](GameInterface& g) { g.initModuleData = nullptr; }},
        {"setSaveDirectory", [](GameInterface& g) { g.setSaveDirectory = nullptr; }},
        {"shutdownSaves", [](GameInterface& g) { g.shutdownSaves = nullptr; }},
        {"cancelStagedResume", [](GameInterface& g) { g.cancelStagedResume = nullptr; }},
        {"clearSessionTransitionState", [](GameInterface& g) { g.clearSessionTransitionState = nullptr; }},
        {"clearFieldFrameActive", [](GameInterface& g) { g.clearFieldFrameActive = nullptr; }},
        {"observeTick", [](GameInterface& g) { g.observeTick = nullptr; }},
    };
    // Each row starts again from this copy; otherwise the blanks would add up and a row could be
    // refused for an earlier member.
    const GameInterface complete = game_;
    // Shows that the unchanged interface passes, so that each refusal below comes from the member
    // its row cleared.
    ASSERT_TRUE(CheckGameInterface(complete));
    for (const auto& [name, blank] : blanks) {
        game_ = complete;
        blank(game_);
        printed_.clear();
        EXPECT_EQ(Run({"--data", "{data}", "--frames", "1"}), 1) << name;
        // Comparing the whole vector also demands that exactly one message is printed for each
        // run.
        EXPECT_EQ(printed_, std::vector<std::string>{"game interface: " + name + " is not set"});
    }
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(g_EntryBlanks, 0u);
}

TEST_F(StartupTest, FailedModuleDataStopsTheStart) {
    // The box must show this text in full behind a prefix that the host adds, so the cause reaches
    // the user.
    game_.initModuleData = []() -> Status { return MakeError("3 module data entries failed; the first: X.PRG: it is missing"); };
    EXPECT_EQ(Run({"--data", "{data}", "--frames", "1"}), 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].title, "Game startup failed");
    EXPECT_EQ(boxes_[0].text,
              "Required module data initialization failed: 3 module data entries failed; the first: X.PRG: it is missing");
    EXPECT_EQ(g_EntryBlanks, 0u);
}

// The disc opener records each path and then fails, so no disc image is needed. Both runs must
// still exit with 0.
TEST_F(StartupTest, DiscAndDataAreFoundFromOptionsAndEnvironment) {
    std::vector<std::string> opened;
    services_.openDisc = [&](const std::filesystem::path& path) -> Result<OpenedDisc> {
        opened.push_back(path.string());
        return MakeError("unreadable");
    };
    // Remains set for the second run as well, which is how that run shows --disc taking precedence
    // over the environment.
    setenv("OV_DISC", "/discs/from-environment.cue", 1);
    EXPECT_EQ(Run({"--data", "{data}", "--frames", "1"}), 0);
    EXPECT_EQ(Run({"--data", "{data}", "--frames", "1", "--disc", "/discs/given.chd"}), 0);
    // Two entries for two runs: the path from the environment is not tried in addition to the one
    // given.
    EXPECT_EQ(opened, (std::vector<std::string>{"/discs/from-environment.cue", "/discs/given.chd"}));
    EXPECT_TRUE(boxes_.empty());  // an unreadable disc is only logged
}

// ---- Option values ----------------------------------------------------------

Result<RunSettings> Parse(std::vector<std::string> arguments) {
    // Parsing skips the first word as the program name, so one is put in front before any pointer
    // is taken.
    arguments.insert(arguments.begin(), "OV.Desktop");
    std::vector<const char*> argv;
    for (const std::string& word : arguments) argv.push_back(word.c_str());
    // The pointers refer to the local copy of the words and are valid only during this call. No
    // null entry follows them, so the parser must keep to the count.
    return ParseRunSettings(static_cast<int>(argv.size()), argv.data());
}

// Digits are read up to the first other character: "12abc" gives 12, while "x12" has no leading
// digits and gives 0.
TEST(StartupOptionsTest, NumbersTakeTheirLeadingDigits) {
    struct Row {
        std::vector<std::string> arguments;
        uint32_t speed;
        uint64_t tickLimit;
    };
    // A speed that is zero, has no digits or exceeds 32 bits falls back to 1: 4294967295 is kept,
    // 4294967296 is not. For --frames, a missing or unreadable number gives the same 0 as leaving
    // the option out.
    const std::vector<Row> rows = {
        {{}, 1, 0},
        {{"--speed", "0"}, 1, 0},
        {{"--speed", "abc"}, 1, 0},
        {{"--speed", "4294967296"}, 1, 0},
        {{"--speed", "4294967295"}, 4294967295u, 0},
        {{"--speed", "3x"}, 3, 0},
        {{"--frames", "--speed"}, 1, 0},  // --speed given last has no value
        {{"--speed"}, 1, 0},
        {{"--frames", "0"}, 1, 0},
        {{"--frames", "x12"}, 1, 0},
        {{"--frames", "12abc"}, 1, 12},
        {{"--frames", "18446744073709551615"}, 1, 18446744073709551615ull},
    };
    for (const Row& row : rows) {
        Result<RunSettings> settings = Parse(row.arguments);
        ASSERT_TRUE(settings.Ok()) << settings.ErrorText();
        EXPECT_EQ(settings->speed, row.speed);
        EXPECT_EQ(settings->tickLimit, row.tickLimit);
    }
    // One above the largest 64-bit value. Here overflow is an error, whereas an oversized --speed
    // quietly becomes 1.
    Result<RunSettings> overflow = Parse({"--frames", "18446744073709551616"});
    ASSERT_FALSE(overflow.Ok());
    EXPECT_EQ(overflow.ErrorText(), "--frames value does not fit in 64 bits");
}

// The same options are parsed twice, first with a valueless --trace-effect-paths at the end that
// spoils the whole result, then without it to check the values.
TEST(StartupOptionsTest, ListsFlagsAndFolders) {
    Result<RunSettings> settings = Parse({"--press", "10:Cross+Start,20:Up,30:Bogus,", "--capture", "shots", "--at",
                                          "30,10,2:4,10,", "--save-dir", "a", "--save-dir", "b", "--scripted",
                                          "--capture-pages", "--trace-effect-paths"});
    // The last --trace-effect-paths has no value.
    ASSERT_FALSE(settings.Ok());
    EXPECT_EQ(settings.ErrorText(), "--trace-effect-paths requires first:last");

    settings = Parse({"--press", "10:Cross+Start,20:Up,30:Bogus,", "--capture", "shots", "--at", "30,10,2:4,10,",
                      "--save-dir", "a", "--save-dir", "b", "--scripted", "--capture-pages"});
    ASSERT_TRUE(settings.Ok()) << settings.ErrorText();
    // Buttons joined by + merge into one mask, here 0x840. The unknown name Bogus adds no bits,
    // but its entry stays with mask 0, and the trailing comma adds no entry.
    EXPECT_EQ(settings->presses, (std::vector<ScriptedPress>{{10, 0x840}, {20, 0x1000}, {30, 0}}));
    EXPECT_EQ(settings->capture.folder, "shots");
    // Single ticks are sorted and duplicates stay: 30, 10 and 10 become 10, 10, 30. The item 2:4
    // goes to the separate list of ranges.
    EXPECT_EQ(settings->capture.ticks, (std::vector<uint64_t>{10, 10, 30}));
    EXPECT_EQ(settings->capture.ranges, (std::vector<TickRange>{{2, 4}}));
    EXPECT_TRUE(settings->capture.pages);
    // The last --save-dir wins, unlike FindOptionValue, which returns the value of the first
    // match.
    EXPECT_EQ(settings->saveDirectory, std::filesystem::path("b"));
    // --scripted switches off live input; the parse without it further down shows that the default
    // is on.
    EXPECT_FALSE(settings->useKeyboardAndGamepad);

    // Without --capture, --at is not read at all.
    settings = Parse({"--at", ",,"});
    ASSERT_TRUE(settings.Ok());
    EXPECT_TRUE(settings->capture.folder.empty());
    EXPECT_TRUE(settings->useKeyboardAndGamepad);
    EXPECT_FALSE(settings->capture.pages);
}

// Both bounds must be plain digits and at least 1, with first not above last; equal bounds are
// accepted. Signs, spaces, a missing side, a third part and numbers beyond 64 bits all give the
// same error text.
TEST(StartupOptionsTest, TickRanges) {
    EXPECT_EQ(ParseEffectPathTraceRange("5:5").Value(), (TickRange{5, 5}));
    EXPECT_EQ(ParseEffectPathTraceRange("1:18446744073709551615").Value(), (TickRange{1, 18446744073709551615ull}));
    for (const char* bad : {"0:5", "7:5", "5", ":5", "5:", "5:x", "+5:6", "5 :6", "5: 6", "5:6 ", "-1:2", "", "5:6:7",
                            "18446744073709551616:1", "18446744073709551616:18446744073709551617"})
        EXPECT_EQ(ParseEffectPathTraceRange(bad).ErrorText(),
                  "--trace-effect-paths requires first:last positive logical ticks")
            << bad;
}

TEST(StartupOptionsTest, OptionValuesAndPaths) {
    // An option's value is simply the next word, even if it looks like an option: --disc yields
    // "--data". The first --data is at index 2, so its value is the second "--data" and not "x".
    // The final --capture has nothing after it and yields no value.
    const char* argv[] = {"OV.Desktop", "--disc", "--data", "--data", "x", "--capture"};
    EXPECT_EQ(FindOptionValue(6, argv, "--disc"), std::optional<std::string>("--data"));
    EXPECT_EQ(FindOptionValue(6, argv, "--data"), std::optional<std::string>("--data"));
    EXPECT_EQ(FindOptionValue(6, argv, "--capture"), std::nullopt);
    EXPECT_EQ(FindOptionValue(6, argv, "--DISC"), std::nullopt);
    // Holds a two-byte and a three-byte UTF-8 sequence, written as escapes so that the bytes do
    // not depend on the encoding of the source.
    const std::string utf8 = "Spi\xC3\xA9l/\xE6\x97\xA5";
    EXPECT_EQ(PathToUtf8(PathFromUtf8(utf8)), utf8);
}

}  // namespace
