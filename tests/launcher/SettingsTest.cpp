#include "launcher/Settings.h"

#include "support/Fifo.h"
#include "support/TempDir.h"

#include "launcher/CloseFault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using namespace OV::Launcher;
namespace fs = std::filesystem;

namespace {

TEST(LauncherSettings, MissingFileGivesDefaultsAndCreatesNothing) {
    OV::Test::TempDir dir;
    auto settings = LoadSettings(dir / "state");
    ASSERT_TRUE(settings) << settings.ErrorText();
    EXPECT_EQ(*settings, Settings{});
    EXPECT_FALSE(fs::exists(dir / "state"));
}

TEST(LauncherSettings, RoundTripWritesTheDocumentedForm) {
    OV::Test::TempDir dir;
    Settings chosen{"/discs/Ostrevane (USA) ü.cue", "/home/p/saves", "/usr/bin/ffmpeg"};
    ASSERT_TRUE(SaveSettings(dir / "state", chosen));
    EXPECT_EQ(OV::Test::ReadFile(dir / "state" / "launcher.json"),
              "{\n  \"cue\": \"/discs/Ostrevane (USA) ü.cue\",\n  \"ffmpeg\": \"/usr/bin/ffmpeg\",\n"
              "  \"saves\": \"/home/p/saves\",\n  \"version\": 1\n}\n");
    auto loaded = LoadSettings(dir / "state");
    ASSERT_TRUE(loaded) << loaded.ErrorText();
    EXPECT_EQ(*loaded, chosen);
    EXPECT_FALSE(fs::exists(dir / "state" / "launcher.json.tmp"));
}

TEST(LauncherSettings, PathThatIsNotUtf8IsRefusedAndKeepsTheOldFile) {
    OV::Test::TempDir dir;
    ASSERT_TRUE(SaveSettings(dir.Path(), Settings{"a.cue", "", ""}));
    auto saved = SaveSettings(dir.Path(), Settings{"/discs/caf\xE9.cue", "", ""});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.ErrorText(), "Cannot write " + (dir / "launcher.json").string() + ": a value is not UTF-8 text");
    auto loaded = LoadSettings(dir.Path());
    ASSERT_TRUE(loaded) << loaded.ErrorText();
    EXPECT_EQ(loaded->cue, "a.cue");
}

TEST(LauncherSettings, RefusedDocuments) {
    OV::Test::TempDir dir;
    const fs::path file = dir / "launcher.json";
    const std::string unsupported = "Unsupported launcher settings: " + file.string();
    const struct {
        const char* text;
        std::string error;
    } cases[] = {
        {R"({"version": 2, "cue": "", "saves": "", "ffmpeg": ""})", unsupported},
        {R"({"version": "1", "cue": "", "saves": "", "ffmpeg": ""})", unsupported},
        {R"({"version": 1.0, "cue": "", "saves": "", "ffmpeg": ""})", unsupported},
        {R"([1])", unsupported},
        {R"({"version": 1, "cue": "", "saves": null, "ffmpeg": ""})", "Invalid launcher setting: saves"},
        {R"({"version": 1, "cue": "", "saves": ""})", "Invalid launcher setting: ffmpeg"},
        {R"({"version": 1, "saves": 3})", "Invalid launcher setting: cue"},
        {R"({"version": 1} {"version": 1})", "Invalid JSON in " + file.string()},
        {R"({"version": 1, /* no */ "cue": ""})", "Invalid JSON in " + file.string()},
    };
    for (const auto& c : cases) {
        OV::Test::WriteFile(file, c.text);
        auto loaded = LoadSettings(dir.Path());
        ASSERT_FALSE(loaded) << c.text;
        EXPECT_EQ(loaded.ErrorText(), c.error) << c.text;
    }

    // What is not a regular file cannot be read: an error, never an exception or a wait.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(LoadSettings(dir.Path()).ErrorText(), "Cannot read " + file.string() + ": not a regular file");
    fs::remove(file);
    OV::Test::MakeFifo(file);
    EXPECT_EQ(OV::Test::CallBounded(file, [&] { return LoadSettings(dir.Path()).ErrorText(); }),
              "Cannot read " + file.string() + ": not a regular file");
    // A path that cannot be looked at keeps the system's reason.
    fs::remove(file);
    const fs::path looped = dir / "loop";
    fs::create_symlink("loop", looped);
    EXPECT_EQ(LoadSettings(looped).ErrorText(),
              "Cannot read " + (looped / "launcher.json").string() + ": " + std::strerror(ELOOP));
}

// The new text is written in full but its close fails (bytes may be lost): the commit
// stops there, and the old file and nothing else remain.
TEST(LauncherSettings, FailedCommitKeepsTheOldFile) {
    OV::Test::TempDir dir;
    ASSERT_TRUE(SaveSettings(dir.Path(), Settings{"a.cue", "", ""}));
    const std::string before = OV::Test::ReadFile(dir / "launcher.json");
    OV::Core::Status saved;
    {
        OV::Test::CloseFault fault((dir / "launcher.json.tmp").string());
        saved = SaveSettings(dir.Path(), Settings{"b.cue", "", ""});
    }
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.ErrorText(), "Cannot write " + (dir / "launcher.json.tmp").string());
    EXPECT_EQ(OV::Test::ReadFile(dir / "launcher.json"), before);
    EXPECT_FALSE(fs::exists(dir / "launcher.json.tmp"));
    EXPECT_EQ(LoadSettings(dir.Path())->cue, "a.cue");
}

TEST(LauncherSettings, CommitOverAFolderFailsWithReason) {
    OV::Test::TempDir dir;
    fs::create_directories(dir / "launcher.json" / "x");
    auto saved = SaveSettings(dir.Path(), Settings{});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.ErrorText().rfind("Cannot commit " + (dir / "launcher.json").string() + ": ", 0), 0u)
        << saved.ErrorText();
}

}  // namespace
