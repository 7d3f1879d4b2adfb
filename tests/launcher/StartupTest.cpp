// Start-up in this process with the platform's services replaced: the command line and
// its refusals, console and message-box reporting, the settings and their reset, the
// lock, the interrupted update, and the console modes' output.
#include "launcher/LauncherFixtures.h"

#include "core/Process.h"

#include "launcher/LauncherSeams.h"
#include "launcher/Startup.h"
#include "launcher/UpdateApply.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <future>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using namespace OV::Launcher;
using OV::Test::ReadFile;
using OV::Test::WriteFile;
namespace fs = std::filesystem;

namespace {

// One start-up with everything it printed or showed.
struct Outcome {
    int code = 0;
    std::string out, err;
    std::vector<std::string> boxes;     // error message boxes
    std::vector<std::string> questions; // the settings prompt
    std::optional<Settings> window;     // what the window mode received
};

class LauncherStartup : public ::testing::Test {
protected:
    void TearDown() override { ResetLauncherSeams(); }

    Outcome Start(std::vector<std::string> arguments, bool answer = false) {
        Outcome outcome;
        char* outText = nullptr;
        char* errText = nullptr;
        size_t outSize = 0, errSize = 0;
        StartupEnvironment environment;
        environment.gameFolder = dir / "game";
        environment.userDataDirectory = [this] { return OV::Core::Result<fs::path>(dir / "user-data"); };
        environment.showError = [&](const std::string& text) { outcome.boxes.push_back(text); };
        environment.askYesNo = [&](const std::string& title, const std::string& text) {
            outcome.questions.push_back(title + "|" + text);
            return answer;
        };
        environment.runWindow = [&](const Settings& settings, const fs::path&, const fs::path&) {
            outcome.window = settings;
            return 7;
        };
        environment.out = open_memstream(&outText, &outSize);
        environment.err = open_memstream(&errText, &errSize);
        arguments.insert(arguments.begin(), "OV.Launcher");
        outcome.code = RunLauncher(arguments, environment);
        std::fclose(environment.out);
        std::fclose(environment.err);
        outcome.out.assign(outText, outSize);
        outcome.err.assign(errText, errSize);
        std::free(outText);
        std::free(errText);
        return outcome;
    }

    std::string State() const { return (dir / "state").string(); }

    OV::Test::TempDir dir;
};

TEST_F(LauncherStartup, CommandLineRefusals) {
    const struct {
        std::vector<std::string> arguments;
        int code;
        std::string err;  // console mode: standard error
        std::string box;  // otherwise: the message box
    } cases[] = {
        {{"--self-check", "--bogus"}, 0, "", ""},
        {{"--bogus", "--self-check"}, 0, "", ""},
        {{"--cue", "--prepare-only"}, 1, "launcher: Missing launcher option value: --cue needs a value.\n", ""},
        {{"--verify-only", "--cue"}, 1, "launcher: Missing launcher option value: --cue needs a value.\n", ""},
        {{"--verify-only", "--bogus"}, 1, "launcher: Missing launcher option value: --bogus needs a value.\n", ""},
        {{"--verify-only", "--cue", ""}, 1, "launcher: Launcher option paths must not be empty: --cue has an empty value.\n", ""},
        {{"--verify-only", "--finish-update", ""}, 1,
         "launcher: Launcher option paths must not be empty: --finish-update has an empty value.\n", ""},
        {{"--verify-only", "--bogus", "x"}, 1, "launcher: Unknown launcher option --bogus (OV.Launcher --help lists them).\n", ""},
        {{"--verify-only", "--prepare-only", "--bogus", "x"}, 1,
         "launcher: Unknown launcher option --bogus (OV.Launcher --help lists them).\n", ""},
        {{"--verify-only", "--prepare-only"}, 1, "launcher: Choose either --prepare-only or --verify-only.\n", ""},
        {{"--verify-only", "--finish-update", "abc"}, 1, "launcher: invalid stoul argument\n", ""},
        {{"--verify-only", "--finish-update", "4294967296"}, 1, "launcher: stoul argument out of range\n", ""},
        {{"--bogus", "x"}, 1, "", "Unknown launcher option --bogus (OV.Launcher --help lists them)."},
        {{"--state-dir"}, 1, "", "Missing launcher option value: --state-dir needs a value."},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Start(c.arguments);
        std::string line;
        for (const auto& a : c.arguments) line += a + " ";
        EXPECT_EQ(outcome.code, c.code) << line;
        EXPECT_EQ(outcome.err, c.err) << line;
        EXPECT_EQ(outcome.boxes, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << line;
        EXPECT_FALSE(outcome.window) << line;
    }
    // The help, in either spelling and beside any other option, is all that is done.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--prepare-only", "--bogus", "--help"}}) {
        const Outcome help = Start(arguments);
        EXPECT_EQ(help.code, 0);
        EXPECT_EQ(help.out, LauncherHelpText());
        EXPECT_EQ(help.err, "");
        EXPECT_FALSE(help.window);
    }
    for (const char* option : {"--cue", "--save-dir", "--ffmpeg", "--state-dir", "--verify-only", "--prepare-only"})
        EXPECT_NE(LauncherHelpText().find(option), std::string::npos) << option;
    // A value "-" is a relative path like any other.
    const Outcome dash = Start({"--cue", "-", "--state-dir", State()});
    ASSERT_TRUE(dash.window);
    EXPECT_EQ(dash.window->cue, fs::current_path() / "-");
}

TEST_F(LauncherStartup, AStateFolderThatIsAFileIsNamedInTheAnswer) {
    const fs::path file = fs::path(State()).parent_path() / "state-file";
    fs::create_directories(file.parent_path());
    { std::ofstream(file) << "x"; }
    const Outcome console = Start({"--verify-only", "--state-dir", file.string()});
    EXPECT_EQ(console.code, 1);
    EXPECT_EQ(console.err, "launcher: Cannot create the state folder " + file.string() + ": " + file.string() +
                               " is a file, not a folder.\n");
    const Outcome window = Start({"--state-dir", (file / "below").string()});
    EXPECT_EQ(window.code, 1);
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Cannot create the state folder " + (file / "below").string() +
                                                     ": " + file.string() + " is a file, not a folder."});
}

TEST_F(LauncherStartup, ProcessIdsReadLikeTheStandardConversion) {
    const struct {
        std::string text;
        uint32_t pid;
    } cases[] = {{"12abc", 12}, {" +7", 7}, {"007", 7}, {"4294967295", 4294967295u}, {"-1", 4294967295u}};
    for (const auto& c : cases) EXPECT_EQ(ParseProcessId(c.text), c.pid) << c.text;
    EXPECT_THROW(ParseProcessId("abc"), std::invalid_argument);
    EXPECT_THROW(ParseProcessId("-"), std::invalid_argument);
    EXPECT_THROW(ParseProcessId("99999999999"), std::out_of_range);
}

TEST_F(LauncherStartup, FinishUpdateWaitsForTheProcessToEnd) {
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char byte;
        ::close(gate[1]);
        while (::read(gate[0], &byte, 1) < 0) {
        }
        ::_exit(0);
    }
    ::close(gate[0]);
    auto waited = std::async(std::launch::async, [&] { return WaitForProcessExit(static_cast<uint32_t>(child), 30000); });
    ::close(gate[1]);  // lets the child end
    EXPECT_EQ(waited.get(), ProcessWait::Ended);
    ::waitpid(child, nullptr, 0);
    // Gone (and reaped) or never there: accepted silently.
    EXPECT_EQ(WaitForProcessExit(static_cast<uint32_t>(child), 30000), ProcessWait::NotFound);
    EXPECT_EQ(WaitForProcessExit(0, 30000), ProcessWait::NotFound);
    const Outcome outcome = Start({"--finish-update", std::to_string(child), "--state-dir", State()});
    EXPECT_EQ(outcome.code, 7);
}

TEST_F(LauncherStartup, SettingsAndTheirReset) {
    ASSERT_TRUE(SaveSettings(dir / "state", Settings{"/saved/disc.cue", "/saved/saves", "/saved/ffmpeg"}));
    // Options override the loaded settings for this run only.
    const Outcome overridden = Start({"--state-dir", State(), "--save-dir", "/other/saves"});
    ASSERT_TRUE(overridden.window);
    EXPECT_EQ(*overridden.window, (Settings{"/saved/disc.cue", "/other/saves", "/saved/ffmpeg"}));
    EXPECT_EQ(LoadSettings(dir / "state")->saves, "/saved/saves");

    WriteFile(dir / "state" / "launcher.json", "{damaged");
    const std::string error = "Invalid JSON in " + (dir / "state" / "launcher.json").string();
    const Outcome console = Start({"--verify-only", "--state-dir", State()});
    EXPECT_EQ(console.code, 1);
    EXPECT_EQ(console.err, "launcher: " + error + "\n");
    EXPECT_TRUE(console.questions.empty());

    const Outcome declined = Start({"--state-dir", State()}, /*answer=*/false);
    EXPECT_EQ(declined.code, 1);
    EXPECT_EQ(declined.questions,
              std::vector<std::string>{"Launcher settings|" + error +
                                       "\nReset launcher settings? Your assets and saves will not be deleted."});
    EXPECT_TRUE(declined.boxes.empty());
    EXPECT_FALSE(declined.window);
    EXPECT_EQ(ReadFile(dir / "state" / "launcher.json"), "{damaged");

    const Outcome accepted = Start({"--state-dir", State()}, /*answer=*/true);
    EXPECT_EQ(accepted.code, 7);
    ASSERT_TRUE(accepted.window);
    EXPECT_EQ(*accepted.window, Settings{});
    EXPECT_FALSE(fs::exists(dir / "state" / "launcher.json"));
    int renamed = 0;
    for (const auto& entry : fs::directory_iterator(dir / "state")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("launcher-invalid-") && name.ends_with(".json")) {
            ++renamed;
            EXPECT_EQ(ReadFile(entry.path()), "{damaged");
            EXPECT_EQ(name.find_first_not_of("0123456789", 17), name.size() - 5) << name;
        }
    }
    EXPECT_EQ(renamed, 1);
}

TEST_F(LauncherStartup, ConsoleVerification) {
    const std::string bin = OV::Test::MakeLauncherDiscBin(40);
    WriteFile(dir / "disc.bin", bin);
    g_LauncherSeams.supportedDump = SupportedDump{};  // a build without a supported dump
    const Outcome unconfigured = Start({"--verify-only", "--cue", (dir / "disc.bin").string(), "--state-dir", State()});
    EXPECT_EQ(unconfigured.code, 1);
    EXPECT_EQ(unconfigured.err, std::string("launcher: ") + kNoSupportedDumpMessage + "\n");

    OV::Test::AcceptAsSupportedDump(bin);
    const Outcome verified = Start({"--verify-only", "--cue", (dir / "disc.bin").string(), "--state-dir", State()});
    EXPECT_EQ(verified.code, 0) << verified.err;
    EXPECT_EQ(verified.out, "Verified USA SLUS-07713\nSHA-256: " + OV::Test::HashOf(bin) + "\n");

    const Outcome noDisc = Start({"--verify-only", "--state-dir", State()});
    EXPECT_EQ(noDisc.err, "launcher: Select a .cue, .chd or .bin file.\n");
    EXPECT_EQ(noDisc.code, 1);
}

TEST_F(LauncherStartup, OneLauncherPerStateFolder) {
    fs::create_directories(dir / "state");
    {
        auto held = InstanceLock::Take(dir / "state");
        ASSERT_TRUE(held);
        const Outcome second = Start({"--verify-only", "--state-dir", State()});
        EXPECT_EQ(second.code, 1);
        EXPECT_EQ(second.err, "launcher: The launcher is already open.\n");
        EXPECT_EQ(Start({"--state-dir", State()}).boxes, std::vector<std::string>{"The launcher is already open."});
        // Another state folder is another launcher.
        EXPECT_EQ(Start({"--state-dir", (dir / "other").string()}).code, 7);
    }
    EXPECT_EQ(Start({"--state-dir", State()}).code, 7);  // released with its holder
}

TEST_F(LauncherStartup, AnUndoThatFailsStopsTheStart) {
    fs::create_directories(dir / "game" / "update-backup");
    WriteFile(UpdateRecordPath(dir / "game"), R"({"files": []})");
    WriteFile(dir / "game" / "update.zip", "package");
    const Outcome console = Start({"--verify-only", "--state-dir", State()});
    EXPECT_EQ(console.code, 1);
    EXPECT_EQ(console.err,
              "launcher: An interrupted update could not be undone: The interrupted update's record is damaged.\n");
    const Outcome window = Start({"--state-dir", State()});
    EXPECT_EQ(window.code, 1);
    EXPECT_FALSE(window.window);
    EXPECT_EQ(window.boxes, std::vector<std::string>{"An interrupted update could not be undone: The interrupted "
                                                     "update's record is damaged."});
    EXPECT_TRUE(fs::exists(dir / "game" / "update.zip"));  // the update folders are left as they are

    // A record that can be undone is, and the leftovers go.
    WriteFile(UpdateRecordPath(dir / "game"), R"({"added": [], "files": []})");
    EXPECT_EQ(Start({"--state-dir", State()}).code, 7);
    EXPECT_FALSE(fs::exists(dir / "game" / "update-backup"));
    EXPECT_FALSE(fs::exists(dir / "game" / "update.zip"));
}

TEST_F(LauncherStartup, ConsolePreparationPrintsEachStep) {
    const std::string bin = OV::Test::MakeLauncherDiscBin(40);
    WriteFile(dir / "disc.bin", bin);
    OV::Test::AcceptAsSupportedDump(bin);
    OV::Test::WriteExtraction(dir / "disc.bin", dir / "template", false);
    WriteFile(dir / "game" / "OV.Desktop", "");
    OV::Test::WriteFakeExtract(dir / "game" / "OV.Extract", dir / "template");
    OV::Test::WriteFakeFfmpeg(dir / "ffmpeg");
    const std::vector<std::string> arguments = {"--prepare-only", "--cue", (dir / "disc.bin").string(), "--save-dir",
                                                (dir / "saves").string(), "--ffmpeg", (dir / "ffmpeg").string(),
                                                "--state-dir", State()};
    const Outcome prepared = Start(arguments);
    EXPECT_EQ(prepared.code, 0) << prepared.err;
    EXPECT_TRUE(prepared.out.starts_with("Verifying the supported USA disc...\nVerifying BIN checksum...\n"))
        << prepared.out;
    EXPECT_TRUE(prepared.out.ends_with("Verifying all prepared assets...\nAssets ready.\n")) << prepared.out;
    const Outcome again = Start(arguments);
    EXPECT_TRUE(again.out.ends_with("Disc verified. Checking prepared assets...\nAssets ready. No extraction needed.\n"))
        << again.out;

    fs::remove(dir / "game" / "OV.Extract");
    const Outcome missing = Start(arguments);
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "launcher: Missing or unreadable file: " + (dir / "game" / "OV.Extract").string() +
                               "\nExtract the entire tester ZIP.\n");
}

// Ctrl-C during a console preparation: the launcher says it was interrupted, not that
// OV.Extract failed, and ends as the signal would have ended it.
TEST_F(LauncherStartup, AnInterruptedConsolePreparationSaysSo) {
    const std::string bin = OV::Test::MakeLauncherDiscBin(40);
    WriteFile(dir / "disc.bin", bin);
    OV::Test::AcceptAsSupportedDump(bin);
    WriteFile(dir / "game" / "OV.Desktop", "");
    const fs::path started = dir / "extract-started";
    OV::Test::WriteScript(dir / "game" / "OV.Extract", "touch '" + started.string() + "'\nexec sleep 1000\n");
    OV::Test::WriteFakeFfmpeg(dir / "ffmpeg");
    OV::Core::EndChildrenOnInterrupt();
    std::thread interrupter([&] {
        for (int i = 0; i < 500 && !fs::exists(started); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(::getpid(), SIGINT);
    });
    const Outcome interrupted =
        Start({"--prepare-only", "--cue", (dir / "disc.bin").string(), "--save-dir", (dir / "saves").string(),
               "--ffmpeg", (dir / "ffmpeg").string(), "--state-dir", State()});
    interrupter.join();
    OV::Core::ClearInterruptSignal();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_EQ(interrupted.code, 128 + SIGINT);
    EXPECT_EQ(interrupted.err, "launcher: Asset setup was interrupted; nothing of it was kept.\nSee " + State() +
                                   "/setup.log\n");
}

}  // namespace

// --prepare-only's lines: the verification's hundred percents on one terminal line, or
// at each quarter in a log; the other steps a line each.
TEST(LauncherConsoleProgress, PercentsOnOneTerminalLineOrAFewLogLines) {
    std::vector<ProgressUpdate> updates = {{0, "Verifying the supported USA disc...", 0}};
    for (int32_t percent = 0; percent <= 100; ++percent) updates.push_back({0, "Verifying BIN checksum...", percent});
    updates.push_back({1, "Disc verified. Checking prepared assets...", -1});
    updates.push_back({5, "Assets ready. No extraction needed.", 100});
    auto print = [&](bool terminal) {
        char* text = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&text, &size);
        {
            ConsoleProgress console(out, terminal);
            for (const ProgressUpdate& update : updates) console.Show(update);
        }
        std::fclose(out);
        std::string printed(text, size);
        std::free(text);
        return printed;
    };
    std::string terminal = "Verifying the supported USA disc...\nVerifying BIN checksum...";
    for (int percent = 1; percent <= 100; ++percent) terminal += fmt::format("\rVerifying BIN checksum... {}%", percent);
    terminal += "\nDisc verified. Checking prepared assets...\nAssets ready. No extraction needed.\n";
    EXPECT_EQ(print(true), terminal);
    EXPECT_EQ(print(false),
              "Verifying the supported USA disc...\n"
              "Verifying BIN checksum...\n"
              "Verifying BIN checksum... 25%\n"
              "Verifying BIN checksum... 50%\n"
              "Verifying BIN checksum... 75%\n"
              "Verifying BIN checksum... 100%\n"
              "Disc verified. Checking prepared assets...\n"
              "Assets ready. No extraction needed.\n");
}
