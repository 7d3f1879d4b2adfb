// Asset preparation with stand-ins for OV.Extract and FFmpeg: the reports in order, the
// swap, the reuse of matching assets, each failure with its message and step, and the
// removal of earlier stagings and replaced generations.
#include "launcher/LauncherFixtures.h"

#include "core/Process.h"
#include "launcher/GameFiles.h"
#include "launcher/LauncherSeams.h"
#include "launcher/Prepare.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace OV::Launcher;
using OV::Test::ReadFile;
using OV::Test::WriteFile;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Generations(const fs::path& state) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(state)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("assets-")) names.push_back(name.substr(0, name.rfind('-')));
    }
    std::sort(names.begin(), names.end());
    return names;
}

class PrepareTest : public ::testing::Test {
public:
    void SetUp() override {
        const std::string bin = OV::Test::MakeLauncherDiscBin(40);
        WriteFile(dir / "disc.bin", bin);
        WriteFile(dir / "disc.cue", OV::Test::CueSheet("disc.bin", "MODE2/2352"));
        OV::Test::AcceptAsSupportedDump(bin);
        OV::Test::WriteExtraction(dir / "disc.bin", dir / "template", /*withBank=*/false);
        WriteFile(game / kDesktopProgram, "game");
        OV::Test::WriteFakeExtract(game / kExtractProgram, dir / "template");
        OV::Test::WriteFakeFfmpeg(dir / "ffmpeg");
        settings = {dir / "disc.cue", dir / "saves", dir / "ffmpeg"};
    }
    void TearDown() override { ResetLauncherSeams(); }

    OV::Core::Result<fs::path> Run(PrepareStep* step = nullptr) {
        reports.clear();
        return Prepare(settings, game, state, [&](const ProgressUpdate& u) { reports.push_back(u); }, step);
    }
    // The reports with the verification's own percents taken out.
    std::vector<ProgressUpdate> Steps() const {
        std::vector<ProgressUpdate> steps;
        for (const auto& r : reports)
            if (r.text != "Verifying BIN checksum...") steps.push_back(r);
        return steps;
    }

    OV::Test::TempDir dir;
    fs::path game = dir / "game", state = dir / "state";
    Settings settings;
    std::vector<ProgressUpdate> reports;
};

TEST_F(PrepareTest, PreparesOnceThenReusesTheAssets) {
    PrepareStep step{};
    auto prepared = Run(&step);
    ASSERT_TRUE(prepared) << prepared.ErrorText();
    EXPECT_EQ(*prepared, state / "assets");
    EXPECT_EQ(step, PrepareStep::Done);
    const std::vector<ProgressUpdate> expected = {
        {0, "Verifying the supported USA disc...", 0},
        {1, "Disc verified. Checking prepared assets...", -1},
        {1, "Preparing verified game assets. The game will start when complete.", -1},
        {2, "Preparing disc files, intro and streamed audio...", -1},
        {3, "Importing music and sound banks...", -1},
        {4, "Verifying all prepared assets...", -1},
        {5, "Assets ready.", 100},
    };
    EXPECT_EQ(Steps(), expected);
    // The verification's percents come in stage 0, between the first two steps.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports[1], (ProgressUpdate{0, "Verifying BIN checksum...", 0}));
    EXPECT_TRUE(fs::exists(state / "assets" / "launcher-assets.json"));
    EXPECT_TRUE(fs::exists(state / "assets" / "disc" / "SLUS_077.13"));
    EXPECT_EQ(Generations(state), std::vector<std::string>{});  // a single rename, nothing left beside
    const std::string log = ReadFile(state / "setup.log");
    EXPECT_NE(log.find("ffmpeg version fake"), std::string::npos);
    EXPECT_LT(log.find("fake OV.Extract extract"), log.find("fake OV.Extract audio"));
    EXPECT_FALSE(fs::exists(state / "ffmpeg-encoders.txt"));
    EXPECT_TRUE(fs::is_empty(dir / "saves"));  // the write probe is gone

    // Matching assets: no FFmpeg needed, no extraction.
    settings.ffmpeg.clear();
    prepared = Run();
    ASSERT_TRUE(prepared) << prepared.ErrorText();
    const std::vector<ProgressUpdate> reused = {
        {0, "Verifying the supported USA disc...", 0},
        {1, "Disc verified. Checking prepared assets...", -1},
        {5, "Assets ready. No extraction needed.", 100},
    };
    EXPECT_EQ(Steps(), reused);
}

TEST_F(PrepareTest, ReplacedAssetsAndFailedStagingsDoNotPileUp) {
    ASSERT_TRUE(Run());
    // The disc image touched: the assets no longer match and are prepared again; the
    // replaced generation is removed after the swap.
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "disc.bin").c_str(), times, 0), 0);
    ASSERT_TRUE(Run());
    EXPECT_EQ(Steps().back(), (ProgressUpdate{5, "Assets ready.", 100}));
    EXPECT_EQ(Generations(state), std::vector<std::string>{});

    // A failing extraction keeps its staging for inspection until the next attempt.
    OV::Test::WriteScript(game / kExtractProgram, "echo 'fake failure' >&2\nexit 1\n");
    const timespec later[2] = {{1100000000, 0}, {1100000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "disc.bin").c_str(), later, 0), 0);
    auto failed = Run();
    ASSERT_FALSE(failed);
    const std::vector<std::string> one = {"assets-staging"};
    EXPECT_EQ(Generations(state), one);
    fs::path firstStaging;
    for (const auto& entry : fs::directory_iterator(state))
        if (entry.path().filename().string().starts_with("assets-staging-")) firstStaging = entry.path();
    EXPECT_EQ(failed.ErrorText(), "Asset setup failed: exit code 1\nSee " + (state / "setup.log").string() +
                                      "\nIncomplete assets retained at " + firstStaging.string());
    EXPECT_TRUE(fs::exists(state / "assets" / "launcher-assets.json"));  // the old assets stay active

    ASSERT_FALSE(Run());
    EXPECT_EQ(Generations(state), one);
    EXPECT_FALSE(fs::exists(firstStaging));  // replaced by the new attempt's own staging
    const std::string log = ReadFile(state / "setup.log");
    EXPECT_TRUE(log.ends_with("fake failure\n")) << log;
    EXPECT_NE(log.find("fake OV.Extract audio"), std::string::npos);  // earlier runs' output stays before it
}

// Something other than a regular file where a prepared file was (a FIFO would block a
// reader, a folder has no size) is damage like any other: the next Play prepares again.
TEST_F(PrepareTest, AssetThatIsNoLongerAFileIsPreparedAgain) {
    const struct {
        const char* file;
        bool fifo;
    } cases[] = {
        {"files.tsv", true}, {"disc/MOVIE.STR.mkv", true}, {"files.tsv", false}, {"disc/SLUS_077.13", false},
    };
    ASSERT_TRUE(Run());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = state / "assets" / c.file;
        fs::remove(file);
        if (c.fifo) ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        else fs::create_directory(file);
        auto prepared = Run();
        ASSERT_TRUE(prepared) << prepared.ErrorText();
        EXPECT_EQ(Steps().back(), (ProgressUpdate{5, "Assets ready.", 100}));
        EXPECT_TRUE(fs::is_regular_file(file));
    }
}

// Interrupted while OV.Extract runs, the launcher ends it, keeps nothing of the
// half-made staging folder and says it was interrupted; the old assets stay active.
TEST_F(PrepareTest, AnInterruptedPreparationKeepsNothingOfIt) {
    ASSERT_TRUE(Run());
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "disc.bin").c_str(), times, 0), 0);
    const fs::path pid = dir / "extract.pid";
    OV::Test::WriteFakeExtract(game / kExtractProgram, dir / "template",
                               "[ \"$1\" = extract ] && { cp -R '" + (dir / "template").string() + "/.' \"$3\"; echo $$ > '" +
                                   pid.string() + ".tmp'; mv '" + pid.string() + ".tmp' '" + pid.string() +
                                   "'; exec sleep 1000; }\n");
    OV::Core::EndChildrenOnInterrupt();
    std::thread interrupter([&] {
        for (int i = 0; i < 500 && !fs::exists(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(::getpid(), SIGTERM);
    });
    PrepareStep step{};
    auto prepared = Run(&step);
    interrupter.join();
    EXPECT_EQ(OV::Core::InterruptSignal(), SIGTERM);
    OV::Core::ClearInterruptSignal();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    EXPECT_EQ(prepared.ErrorText(),
              "Asset setup was interrupted; nothing of it was kept.\nSee " + (state / "setup.log").string());
    EXPECT_EQ(Generations(state), std::vector<std::string>{});  // no staging left
    EXPECT_TRUE(fs::exists(state / "assets" / "launcher-assets.json"));
    pid_t child = 0;
    std::ifstream(pid) >> child;
    EXPECT_TRUE(child > 0 && ::kill(child, 0) != 0);  // OV.Extract is gone
}

TEST_F(PrepareTest, FailuresNameTheirCauseAndTheirStep) {
    const std::string ffmpegRequired =
        "FFmpeg is required for first-time setup. Press Detect, choose ffmpeg with Browse..., use Download, or "
        "Install FFmpeg.";
    WriteFile(dir / "plain-file", "");
    const struct {
        const char* what;
        std::function<void(PrepareTest&)> arrange;
        PrepareStep step;
        std::string message;  // prefix
        size_t reports;       // outside the verification's percents
    } cases[] = {
        {"no OV.Extract", [](PrepareTest& t) { fs::remove(t.game / kExtractProgram); }, PrepareStep::GameFiles,
         "Missing or unreadable file: " + (game / kExtractProgram).string() + "\nExtract the entire tester ZIP.", 0},
        {"other disc", [](PrepareTest& t) { WriteFile(t.dir / "disc.bin", OV::Test::MakeLauncherDiscBin(40, 1)); },
         PrepareStep::Disc, "Unsupported or modified disc: checksum mismatch.", 1},
        {"save folder under a file", [](PrepareTest& t) { t.settings.saves = t.dir / "plain-file" / "saves"; },
         PrepareStep::SaveFolder, "The save folder cannot be used: Create ", 1},
        {"save folder is a file", [](PrepareTest& t) { t.settings.saves = t.dir / "plain-file"; },
         PrepareStep::SaveFolder, "The save folder cannot be used: ", 1},
        {"no save folder", [](PrepareTest& t) { t.settings.saves.clear(); }, PrepareStep::SaveFolder,
         "Save directory is missing", 1},
        {"unwritable save folder", [](PrepareTest& t) { t.settings.saves = "/proc/self"; }, PrepareStep::SaveFolder,
         "The save folder is not writable: /proc/self", 1},
        {"empty ffmpeg", [](PrepareTest& t) { t.settings.ffmpeg.clear(); }, PrepareStep::Assets, ffmpegRequired, 3},
        {"missing ffmpeg", [](PrepareTest& t) { t.settings.ffmpeg = "/nonexistent/ffmpeg"; }, PrepareStep::Assets,
         "FFmpeg is required for first-time setup. No readable FFmpeg at /nonexistent/ffmpeg. Press Detect", 3},
        {"ffmpeg fails", [](PrepareTest& t) { OV::Test::WriteScript(t.dir / "ffmpeg", "exit 2\n"); },
         PrepareStep::Assets, "FFmpeg could not run. See " + (state / "setup.log").string(), 3},
        {"disc changed during extraction",
         [](PrepareTest& t) {
             OV::Test::WriteFakeExtract(t.game / kExtractProgram, t.dir / "template",
                                        "[ \"$1\" = extract ] && touch -d '2001-02-03' \"$2\"\n");
         },
         PrepareStep::Disc, "The disc file changed after it was verified: " + (dir / "disc.bin").string(), 5},
        {"link in staging",
         [](PrepareTest& t) {
             OV::Test::WriteFakeExtract(t.game / kExtractProgram, t.dir / "template",
                                        "[ \"$1\" = audio ] && ln -s /etc/passwd \"$3/files.link\"\n");
         },
         PrepareStep::Assets, "Unexpected asset link: ", 6},
    };
    for (const auto& c : cases) {
        fs::remove_all(state);
        SetUp();
        c.arrange(*this);
        PrepareStep step = PrepareStep::Done;
        auto prepared = Run(&step);
        ASSERT_FALSE(prepared) << c.what;
        EXPECT_TRUE(prepared.ErrorText().starts_with(c.message)) << c.what << ": " << prepared.ErrorText();
        EXPECT_EQ(step, c.step) << c.what;
        EXPECT_EQ(Steps().size(), c.reports) << c.what;
        for (size_t i = 1; i < Steps().size(); ++i) EXPECT_EQ(Steps()[i].percent, -1) << c.what;
        // Failures before the save-folder probe leave the state folder uncreated.
        if (c.reports <= 1) {
            EXPECT_FALSE(fs::exists(state)) << c.what;
        }
    }
    const std::string linked = Run().ErrorText();  // the last case again, for the suffix naming the staging
    const size_t suffix = linked.rfind("\nIncomplete assets: ");
    ASSERT_NE(suffix, std::string::npos) << linked;
    EXPECT_TRUE(fs::path(linked.substr(suffix + 20)).filename().string().starts_with("assets-staging-")) << linked;
    // In a terminal (--prepare-only) the way to give FFmpeg is its option.
    fs::remove_all(state);
    SetUp();
    settings.ffmpeg.clear();
    std::vector<ProgressUpdate> ignored;
    const auto console = Prepare(settings, game, state, [&](const ProgressUpdate& u) { ignored.push_back(u); },
                                 nullptr, kFfmpegConsoleHint);
    EXPECT_EQ(console.ErrorText(), "FFmpeg is required for first-time setup. Give it with --ffmpeg <program>, such as "
                                   "--ffmpeg /usr/bin/ffmpeg of the system's ffmpeg package.");
}

TEST(GameFiles, CheckSetupChildAndCommandLine) {
    OV::Test::TempDir dir;
    const std::chrono::seconds kLimit{60};
    EXPECT_EQ(CheckGameFiles(dir.Path()).ErrorText(), "Missing or unreadable file: " + (dir / kDesktopProgram).string());
    WriteFile(dir / kDesktopProgram, "");
    EXPECT_EQ(CheckGameFiles(dir.Path()).ErrorText(), "Missing or unreadable file: " + (dir / kExtractProgram).string());
    fs::create_directory(dir / kExtractProgram);  // a folder is not a program
    EXPECT_FALSE(CheckGameFiles(dir.Path()));
    fs::remove(dir / kExtractProgram);
    WriteFile(dir / kExtractProgram, "");
    EXPECT_TRUE(CheckGameFiles(dir.Path()));

    WriteFile(dir / "setup.log", "earlier\n");
    OV::Test::WriteScript(dir / "child", "echo out; echo err >&2; exit \"$1\"\n");
    EXPECT_TRUE(RunSetupChild(dir.Path(), dir / "staging", {(dir / "child").string(), "0"}, kLimit));
    EXPECT_EQ(RunSetupChild(dir.Path(), dir / "staging", {(dir / "child").string(), "3"}, kLimit).ErrorText(),
              "Asset setup failed: exit code 3\nSee " + (dir / "setup.log").string() +
                  "\nIncomplete assets retained at " + (dir / "staging").string());
    EXPECT_EQ(ReadFile(dir / "setup.log"), "earlier\nout\nerr\nout\nerr\n");
    // A child ended by Ctrl-C or SIGTERM was interrupted, not failed; its staging goes.
    for (const char* code : {"130", "143"}) {
        fs::create_directories(dir / "staging");
        EXPECT_EQ(RunSetupChild(dir.Path(), dir / "staging", {(dir / "child").string(), code}, kLimit).ErrorText(),
                  "Asset setup was interrupted; nothing of it was kept.\nSee " + (dir / "setup.log").string());
        EXPECT_FALSE(fs::exists(dir / "staging"));
    }
    // A child that never ends is ended at its time limit.
    OV::Test::WriteScript(dir / "endless", "exec sleep 1000\n");
    EXPECT_EQ(RunSetupChild(dir.Path(), dir / "staging", {(dir / "endless").string()}, std::chrono::seconds(1)).ErrorText(),
              "Asset setup failed: " + (dir / "endless").string() + " did not finish within 1 s and was ended\nSee " +
                  (dir / "setup.log").string() + "\nIncomplete assets retained at " + (dir / "staging").string());
    const auto missing = RunSetupChild(dir.Path(), dir / "staging", {(dir / "absent").string()}, kLimit);
    EXPECT_TRUE(missing.ErrorText().starts_with("Asset setup failed: Cannot start " + (dir / "absent").string()))
        << missing.ErrorText();

    const std::vector<std::string> line = {(dir / kDesktopProgram).string(), "--data", "/state/assets", "--save-dir", ""};
    EXPECT_EQ(BuildGameCommandLine(dir.Path(), "/state/assets", Settings{"/disc.cue", "", "/ffmpeg"}), line);
}

}  // namespace
