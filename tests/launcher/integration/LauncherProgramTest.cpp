// OV.Launcher as a program: the console modes' output and exit codes, the digest beside
// sha256sum's and openssl's, preparation with a failing OV.Extract, two launchers at
// once, and an interrupted update undone by the next start.
//
// The shipped program knows only the build's supported dump (a build setting), so this test program
// can also run as the launcher with the fixture disc as the supported dump (support/LauncherSeam.h).
// The real program is run where no dump is needed.
#include "launcher/LauncherFixtures.h"

#include "extract/ExtractFixtures.h"

#include "core/Process.h"
#include "core/platform/Platform.h"
#include "launcher/Release.h"
#include "launcher/Startup.h"
#include "launcher/UpdateApply.h"
#include "launcher/Verify.h"
#include "support/LauncherSeam.h"
#include "support/StateReset.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <map>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace OV::Launcher;
using OV::Test::ReadFile;
using OV::Test::WriteFile;
namespace fs = std::filesystem;

namespace {

const fs::path kLauncher = fs::path(OV_TEST_BIN_DIR) / "OV.Launcher";

using Ran = OV::Test::LaunchedProgram;

// Runs a program with extra environment entries; standard output and error apart.
Ran Launch(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
           const fs::path& scratch) {
    return OV::Test::LaunchProgram(arguments, extraEnvironment, scratch);
}

std::string ToolDigest(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        ::pclose(pipe);
    }
    // "sha256sum": "<hex>  <file>"; openssl: "SHA2-256(<file>)= <hex>".
    const size_t equals = text.find("= ");
    std::string hex = equals == std::string::npos ? text.substr(0, 64) : text.substr(equals + 2, 64);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

class LauncherProgram : public ::testing::Test {
protected:
    void SetUp() override {
        bin = OV::Test::MakeLauncherDiscBin();
        WriteFile(dir / "disc.bin", bin);
        WriteFile(dir / "disc.cue", OV::Test::CueSheet("disc.bin", "MODE2/2352"));
        fs::create_directories(game);
        fs::create_directories(scratch);
    }

    // This program as the launcher of `game`, with the fixture as the supported dump.
    Ran AsLauncher(std::vector<std::string> arguments, const fs::path& gameFolder = {}) {
        arguments.insert(arguments.begin(), fs::read_symlink("/proc/self/exe").string());
        std::vector<std::string> environment =
            OV::Test::LauncherSeamEnvironment(gameFolder.empty() ? game : gameFolder, bin.size(), OV::Test::HashOf(bin));
        environment.push_back("HOME=" + (dir / "home").string());
        environment.push_back("XDG_DATA_HOME=" + (dir / "home").string());
        return Launch(arguments, environment, scratch);
    }

    OV::Test::TempDir dir;
    fs::path game = dir / "game", state = dir / "state", scratch = dir / "scratch";
    std::string bin;
};

TEST_F(LauncherProgram, VerifyOnlyPrintsTheDigestThatSha256sumAndOpensslGive) {
    ASSERT_TRUE(OV::Core::RunProcess({"chdman", "createcd", "-f", "-i", (dir / "disc.cue").string(), "-o",
                                      (dir / "disc.chd").string()},
                                     dir / "chdman.log")
                    .Ok());
    const std::string quoted = "'" + (dir / "disc.bin").string() + "'";
    const std::string sha256sum = ToolDigest("sha256sum " + quoted);
    const std::string openssl = ToolDigest("openssl dgst -sha256 " + quoted);
    ASSERT_EQ(sha256sum.size(), 64u);
    EXPECT_EQ(openssl, sha256sum);
    for (const char* image : {"disc.bin", "disc.cue", "disc.chd"}) {
        const Ran ran = AsLauncher({"--verify-only", "--cue", (dir / image).string(), "--state-dir", state.string()});
        EXPECT_EQ(ran.code, 0) << image << ": " << ran.err;
        EXPECT_EQ(ran.out, "Verified USA SLUS-07713\nSHA-256: " + sha256sum + "\n") << image;
    }
    // One byte short: the size message, exit code 1.
    WriteFile(dir / "short.bin", bin.substr(0, bin.size() - 1));
    const Ran shortBin = AsLauncher({"--verify-only", "--cue", (dir / "short.bin").string(), "--state-dir", state.string()});
    EXPECT_EQ(shortBin.code, 1);
    EXPECT_TRUE(shortBin.err.starts_with("launcher: Wrong BIN size: " + std::to_string(bin.size() - 1) + " bytes.\n"))
        << shortBin.err;
}

// The shipped program knows the build's supported dump, or none; either way it refuses
// the fixture disc, for its size or for the missing setting.
std::string ShippedRefusal(const std::string& bin) {
    const SupportedDump build = ConfiguredSupportedDump();
    if (!build.Configured()) return kNoSupportedDumpMessage;
    return fmt::format(
        "Wrong BIN size: {} bytes.\nThis build requires the unmodified Ostrevane USA (SLUS-07713) raw dump: exactly "
        "{} bytes.\nRenaming a different image will not make it compatible. No extraction or game launch was started.",
        bin.size(), build.size);
}

TEST_F(LauncherProgram, TheShippedProgramRefusesTheFixtureDisc) {
    const auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), kLauncher.string());
        return Launch(arguments, {"HOME=" + (dir / "home").string(), "XDG_DATA_HOME=" + (dir / "home").string()},
                      scratch);
    };
    EXPECT_EQ(run({"--self-check", "--bogus"}).code, 0);
    const Ran verify = run({"--verify-only", "--cue", (dir / "disc.bin").string(), "--state-dir", state.string()});
    EXPECT_EQ(verify.code, 1);
    EXPECT_EQ(verify.out, "");
    EXPECT_EQ(verify.err, "launcher: " + ShippedRefusal(bin) + "\n");
    const Ran prepare = run({"--prepare-only", "--cue", (dir / "disc.bin").string(), "--state-dir", state.string()});
    EXPECT_EQ(prepare.code, 1);
    EXPECT_EQ(prepare.err, "launcher: " + ShippedRefusal(bin) + "\n");
    // No disc at all is answered first, on either kind of build.
    const Ran none = run({"--verify-only", "--state-dir", state.string()});
    EXPECT_EQ(none.err, "launcher: Select a .cue, .chd or .bin file.\n");
    // No console mode and no display: the window cannot open, and says so.
    const Ran window = Launch({kLauncher.string(), "--state-dir", state.string()},
                              {"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=" + (dir / "home").string(),
                               "XDG_DATA_HOME=" + (dir / "home").string()},
                              scratch);
    EXPECT_EQ(window.code, 1);
    EXPECT_EQ(window.err, "Ostrevane Native: Cannot initialize the window system. Is a display available?\n");
    // An error outside the console modes goes to the message box, here its text on stderr.
    const Ran unknown = run({"--bogus", "value"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.err, "Ostrevane Native: Unknown launcher option --bogus (OV.Launcher --help lists them).\n");
}

TEST_F(LauncherProgram, PrepareOnlyWithAFailingExtractor) {
    WriteFile(game / "OV.Desktop", "");
    OV::Test::WriteScript(game / "OV.Extract", "echo \"extractor says: $1 $2\"\necho 'extractor failed' >&2\nexit 1\n");
    OV::Test::WriteFakeFfmpeg(dir / "ffmpeg");
    WriteFile(state / "setup.log", "an earlier run\n");
    const Ran ran = AsLauncher({"--prepare-only", "--cue", (dir / "disc.cue").string(), "--save-dir",
                                (dir / "saves").string(), "--ffmpeg", (dir / "ffmpeg").string(), "--state-dir",
                                state.string()});
    EXPECT_EQ(ran.code, 1);
    EXPECT_TRUE(ran.err.starts_with("launcher: Asset setup failed: exit code 1\nSee " + (state / "setup.log").string() +
                                    "\nIncomplete assets retained at " + (state / "assets-staging-").string()))
        << ran.err;
    EXPECT_TRUE(ran.out.ends_with("Preparing disc files, intro and streamed audio...\n")) << ran.out;
    const std::string log = ReadFile(state / "setup.log");
    EXPECT_TRUE(log.starts_with("an earlier run\n")) << log;
    EXPECT_TRUE(log.ends_with("extractor says: extract " + (dir / "disc.bin").string() + "\nextractor failed\n")) << log;
    EXPECT_FALSE(fs::exists(state / "assets"));
}

// In the terminal the verification's percents come in a few lines of a log, and a missing
// FFmpeg is asked for by its option.
TEST_F(LauncherProgram, PrepareOnlyShowsPercentsAndAsksForFfmpegByItsOption) {
    WriteFile(game / "OV.Desktop", "");
    WriteFile(game / "OV.Extract", "");
    const Ran ran = AsLauncher({"--prepare-only", "--cue", (dir / "disc.cue").string(), "--save-dir",
                                (dir / "saves").string(), "--state-dir", state.string()});
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.err, "launcher: FFmpeg is required for first-time setup. Give it with --ffmpeg <program>, such as "
                       "--ffmpeg /usr/bin/ffmpeg of the system's ffmpeg package.\n");
    EXPECT_NE(ran.out.find("Verifying BIN checksum...\nVerifying BIN checksum... 25%\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("Verifying BIN checksum... 100%\n"), std::string::npos) << ran.out;
    size_t lines = 0;
    for (char c : ran.out) lines += c == '\n';
    EXPECT_LT(lines, 12u) << ran.out;
}

// The real OV.Extract over a game-like disc; FFmpeg stands in for the conversions
// (the synthetic movie is no real one) and answers -version and -encoders.
TEST_F(LauncherProgram, PrepareOnlyWithTheRealExtractor) {
    std::vector<OV::Test::SyntheticFile> files = OV::Test::GameLikeFiles();
    files.push_back({"SLUS_077.13", OV::Test::RandomBytes(7000, 9), {}});
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    bin = OV::Test::BuildRawDisc("OVLAUNCHER", files);
    WriteFile(dir / "disc.bin", bin);
    for (const char* program : {"OV.Extract", "OV.Desktop"})
        fs::copy_file(fs::path(OV_TEST_BIN_DIR) / program, game / program, fs::copy_options::overwrite_existing);
    OV::Test::WriteScript(dir / "ffmpeg",
                          "case \"$*\" in\n"
                          "  -version) echo 'ffmpeg version stand-in' ;;\n"
                          "  *-encoders*) echo ' V..... libsvtav1 SVT-AV1 (codec av1)'; echo ' A..... flac FLAC' ;;\n"
                          "  *) for last; do :; done; printf 'converted' > \"$last\" ;;\n"
                          "esac\n");
    const std::vector<std::string> prepare = {"--prepare-only", "--cue", (dir / "disc.bin").string(), "--save-dir",
                                              (dir / "saves").string(), "--ffmpeg", (dir / "ffmpeg").string(),
                                              "--state-dir", state.string()};
    const Ran ran = AsLauncher(prepare);
    ASSERT_EQ(ran.code, 0) << ran.err << "\n" << ReadFile(state / "setup.log");
    EXPECT_TRUE(ran.out.ends_with("Verifying all prepared assets...\nAssets ready.\n")) << ran.out;
    const fs::path assets = state / "assets";
    EXPECT_EQ(ReadFile(assets / "disc" / "SLUS_077.13"), OV::Test::RandomBytes(7000, 9));
    EXPECT_TRUE(fs::exists(assets / "disc" / "MOVIE" / "OPEN.STR.mkv"));
    const nlohmann::json inventory = nlohmann::json::parse(ReadFile(assets / "launcher-assets.json"));
    EXPECT_EQ(inventory["version"], 2);
    EXPECT_EQ(inventory["source"]["sha256"], OV::Test::HashOf(bin));
    bool bank = false;
    for (const auto& file : inventory["files"]) bank = bank || file["path"].get<std::string>().ends_with("/bank.json");
    EXPECT_TRUE(bank);
    EXPECT_FALSE(ReadFile(state / "setup.log").empty());

    const Ran again = AsLauncher(prepare);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_TRUE(again.out.ends_with("Assets ready. No extraction needed.\n")) << again.out;
    // A prepared file cut short: the next start prepares again, and the old
    // generation does not stay behind.
    fs::resize_file(assets / "disc" / "SLUS_077.13", 10);
    const Ran repaired = AsLauncher(prepare);
    EXPECT_EQ(repaired.code, 0) << repaired.err;
    EXPECT_TRUE(repaired.out.ends_with("Verifying all prepared assets...\nAssets ready.\n")) << repaired.out;
    EXPECT_EQ(fs::file_size(assets / "disc" / "SLUS_077.13"), 7000u);
    for (const auto& entry : fs::directory_iterator(state))
        EXPECT_FALSE(entry.path().filename().string().starts_with("assets-")) << entry.path();
}

TEST_F(LauncherProgram, TwoLaunchersAtOnce) {
    OV::Test::WriteExtraction(dir / "disc.bin", dir / "template", false);
    WriteFile(game / "OV.Desktop", "");
    // The first launcher's extractor reports that it runs, fails if it was handed the
    // launcher's lock, and waits for the test to let it finish.
    OV::Test::WriteFakeExtract(
        game / "OV.Extract", dir / "template",
        "if [ \"$1\" = extract ]; then\n"
        "  for fd in /proc/$$/fd/*; do readlink \"$fd\"; done | grep -q launcher.lock && exit 9\n"
        "  touch '" + (dir / "started").string() + "'\n"
        "  while [ ! -e '" + (dir / "gate").string() + "' ]; do sleep 0.02; done\n"
        "fi\n");
    OV::Test::WriteFakeFfmpeg(dir / "ffmpeg");
    const std::vector<std::string> prepare = {"--prepare-only", "--cue", (dir / "disc.bin").string(), "--save-dir",
                                              (dir / "saves").string(), "--ffmpeg", (dir / "ffmpeg").string(),
                                              "--state-dir", state.string()};
    auto first = std::async(std::launch::async, [&] { return AsLauncher(prepare); });
    while (!fs::exists(dir / "started") && first.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    }
    ASSERT_TRUE(fs::exists(dir / "started")) << first.get().err;

    for (const auto& arguments : {prepare, std::vector<std::string>{"--verify-only", "--state-dir", state.string()}}) {
        const Ran second = AsLauncher(arguments);
        EXPECT_EQ(second.code, 1);
        EXPECT_EQ(second.err, "launcher: The launcher is already open.\n");
    }
    WriteFile(dir / "gate", "");
    const Ran done = first.get();
    EXPECT_EQ(done.code, 0) << done.err;
    EXPECT_TRUE(done.out.ends_with("Assets ready.\n")) << done.out;
    // Once the first has ended, the next one starts.
    EXPECT_EQ(AsLauncher(prepare).code, 0);
}

// A launcher of another state folder that recovers, cleans or installs holds the program
// folder: the next one waits for it, then stops without touching the update's files.
TEST_F(LauncherProgram, TheProgramFolderIsLockedAcrossStateFolders) {
    fs::create_directories(game / "update-staging");
    WriteFile(game / "update-staging/OV.Launcher", "being unpacked");
    WriteFile(game / "update.zip", "being downloaded");
    auto held = ProgramFolderLock::Take(game, 0);
    ASSERT_TRUE(held) << held.ErrorText();
    const Ran second = AsLauncher({"--verify-only", "--state-dir", (dir / "other-state").string()});
    EXPECT_EQ(second.code, 1);
    EXPECT_EQ(second.err, "launcher: The launcher is already open.\n");
    EXPECT_EQ(ReadFile(game / "update-staging/OV.Launcher"), "being unpacked");
    EXPECT_EQ(ReadFile(game / "update.zip"), "being downloaded");
    { auto released = std::move(*held); }
    EXPECT_EQ(AsLauncher({"--verify-only", "--state-dir", (dir / "other-state").string()}).err,
              "launcher: Select a .cue, .chd or .bin file.\n");
    EXPECT_FALSE(fs::exists(game / "update.zip"));
}

// Every file under a folder with its bytes, but the program folder's lock file.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path() != folder / kProgramFolderLockName)
            files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    return files;
}

void WriteRelease(const fs::path& folder, const std::string& version,
                  const std::vector<std::pair<std::string, std::string>>& files) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [path, bytes] : files) {
        WriteFile(folder / path, bytes);
        list.push_back({{"path", path}, {"sha256", OV::Test::HashOf(bytes)}});
    }
    WriteFile(folder / "release.json", nlohmann::json{{"version", version}, {"files", list}}.dump());
}

// The moves of ApplyUpdate up to `moves`, then the process "ends": what a crash leaves.
void InterruptUpdate(const fs::path& game, const fs::path& staging, int moves) {
    const std::vector<std::string> files = {"bin/a.so", "dropped.txt", "new.txt", "OV.Launcher", "release.json"};
    const std::set<std::string> incoming = {"bin/a.so", "new.txt", "OV.Launcher", "release.json"};
    fs::create_directories(game / "update-backup");
    WriteFile(UpdateRecordPath(game), nlohmann::json{{"added", {"new.txt"}}, {"files", files}}.dump());
    int done = 0;
    for (const std::string& entry : files) {
        if (done < moves && fs::exists(game / entry)) {
            ASSERT_TRUE(MoveWithRetries(game / entry, game / "update-backup" / entry));
            ++done;
        }
        if (done < moves && incoming.count(entry)) {
            ASSERT_TRUE(MoveWithRetries(staging / entry, game / entry));
            ++done;
        }
    }
}

TEST_F(LauncherProgram, AnUpdateInterruptedAtEachMoveIsUndoneAtTheNextStart) {
    for (int moves = 0; moves <= 8; ++moves) {
        const fs::path folder = dir / ("game-" + std::to_string(moves)), staging = folder / "update-staging";
        WriteRelease(folder, "1.0", {{"OV.Launcher", "old launcher"}, {"dropped.txt", "old"}, {"bin/a.so", "a1"}});
        const auto before = Snapshot(folder);
        WriteRelease(staging, "1.1", {{"OV.Launcher", "new launcher"}, {"bin/a.so", "a2"}, {"new.txt", "n"}});
        InterruptUpdate(folder, staging, moves);
        const Ran ran = AsLauncher({"--verify-only", "--state-dir", state.string()}, folder);
        EXPECT_EQ(ran.err, "launcher: Select a .cue, .chd or .bin file.\n") << moves << " moves";
        EXPECT_EQ(Snapshot(folder), before) << moves << " moves";
    }
}

TEST_F(LauncherProgram, TheShippedProgramUndoesAnInterruptedUpdateOfItsOwnFolder) {
    const std::string launcher = ReadFile(kLauncher);
    WriteRelease(game, "1.0", {{"OV.Launcher", launcher}, {"dropped.txt", "old"}, {"bin/a.so", "a1"}});
    ::chmod((game / "OV.Launcher").c_str(), 0755);
    const auto before = Snapshot(game);
    WriteRelease(game / "update-staging", "1.1", {{"OV.Launcher", launcher + "new"}, {"bin/a.so", "a2"}, {"new.txt", "n"}});
    InterruptUpdate(game, game / "update-staging", 4);  // both libraries' moves and the new file's
    const Ran ran = Launch({(game / "OV.Launcher").string(), "--verify-only", "--state-dir", state.string()},
                           {"HOME=" + (dir / "home").string(), "XDG_DATA_HOME=" + (dir / "home").string()}, scratch);
    EXPECT_EQ(ran.err, "launcher: Select a .cue, .chd or .bin file.\n");
    EXPECT_EQ(Snapshot(game), before);

    // A damaged record: the start is refused with the reason.
    fs::create_directories(game / "update-backup");
    WriteFile(UpdateRecordPath(game), "not json");
    const Ran refused = Launch({(game / "OV.Launcher").string(), "--verify-only", "--state-dir", state.string()},
                               {"HOME=" + (dir / "home").string(), "XDG_DATA_HOME=" + (dir / "home").string()},
                               scratch);
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err,
              "launcher: An interrupted update could not be undone: The interrupted update's record is damaged.\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> code = OV::Test::RunAsLauncherWhenAsked(argc, argv)) return *code;
    ::testing::InitGoogleTest(&argc, argv);
    OV::Test::InstallStateResetListener();
    return RUN_ALL_TESTS();
}
