#include "launcher/Release.h"
#include "launcher/UpdateApply.h"

#include "support/Fifo.h"
#include "support/FileFaults.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace OV::Launcher;
namespace fs = std::filesystem;
using OV::Test::ReadFile;
using OV::Test::WriteFile;

namespace {

TEST(ReleaseVersion, ParseAndCompare) {
    EXPECT_EQ(ParseReleaseVersion("007.0"), (std::vector<uint64_t>{7, 0}));
    EXPECT_EQ(ParseReleaseVersion("v18446744073709551615"), (std::vector<uint64_t>{UINT64_MAX}));
    for (const char* bad : {"18446744073709551616", "V1.0", "1.0-beta", "1..2", ".1", "1.", " 1", "v", "", "1.a"})
        EXPECT_EQ(ParseReleaseVersion(bad), std::nullopt) << bad;

    const struct {
        const char* installed;
        const char* latest;
        int expected;
    } cases[] = {
        {"v1.2", "1.2.0", 0}, {"1.9", "1.10", 1}, {"1.10", "1.9", 0}, {"2", "1.99.99", 0},
        {"", "1.0", 2},       {"1.0", "x", 2},    {"v1.4.0", "v1.4.1", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareReleaseVersions(c.installed, c.latest), c.expected) << c.installed << " vs " << c.latest;
}

TEST(ReleaseManifest, Readers) {
    OV::Test::TempDir dir;
    EXPECT_EQ(ReadInstalledVersion(dir.Path()), "");
    EXPECT_EQ(ReadReleaseManifest(dir.Path()).ErrorText(), "The release has no release.json.");

    const std::string damaged = "The release's release.json is damaged.";
    const struct {
        const char* text;
        std::string error;
    } cases[] = {
        {"{", damaged},
        {R"({"version": "", "files": []})", damaged},
        {R"({"version": "1", "files": {}})", damaged},
        {R"({"version": "1", "files": [3]})", damaged},
        {R"({"version": "1", "files": [{"path": "a"}]})", "The release lists an unsafe file: a"},
        {R"({"version": "1", "files": [{"sha256": "ab"}]})", "The release lists an unsafe file: "},
        {R"({"version": "1", "files": [{"path": "..\\x", "sha256": "ab"}]})", "The release lists an unsafe file: ..\\x"},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "release.json", c.text);
        EXPECT_EQ(ReadReleaseManifest(dir.Path()).ErrorText(), c.error) << c.text;
    }

    WriteFile(dir / "release.json", R"({"version": "v1.4.0", "files": [{"path": "bin\\a.so", "sha256": "abC1"}]})");
    auto manifest = ReadReleaseManifest(dir.Path());
    ASSERT_TRUE(manifest) << manifest.ErrorText();
    EXPECT_EQ(manifest->version, "v1.4.0");
    ASSERT_EQ(manifest->files.size(), 1u);
    EXPECT_EQ(manifest->files[0].path, fs::path("bin/a.so"));
    EXPECT_EQ(manifest->files[0].sha256, "ABC1");
    EXPECT_EQ(ReadInstalledVersion(dir.Path()), "v1.4.0");

    WriteFile(dir / "release.json", R"({"version": 3, "files": []})");
    EXPECT_EQ(ReadInstalledVersion(dir.Path()), "");

    // A folder or a FIFO at the name reads as a damaged file, never as an exception or a wait.
    fs::remove(dir / "release.json");
    fs::create_directory(dir / "release.json");
    EXPECT_EQ(ReadInstalledVersion(dir.Path()), "");
    EXPECT_EQ(ReadReleaseManifest(dir.Path()).ErrorText(), damaged);
    fs::remove(dir / "release.json");
    OV::Test::MakeFifo(dir / "release.json");
    EXPECT_EQ(OV::Test::CallBounded(dir / "release.json", [&] { return ReadReleaseManifest(dir.Path()).ErrorText(); }),
              damaged);
}

TEST(UpdateApply, SafeRelativePaths) {
    for (const char* bad : {"", "../x", "/x", "a:b", "update-backup/x", "updater", "Update-Backup/x", "UPDATE.zip", "a/./b", "a/../b"})
        EXPECT_FALSE(IsSafeRelativePath(bad)) << bad;
    for (const char* good : {"OV.Launcher", "bin/a.so", "data/update-notes.txt"}) EXPECT_TRUE(IsSafeRelativePath(good)) << good;
}

void WriteRelease(const fs::path& folder, const std::string& version, std::map<std::string, std::string> files) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [path, bytes] : files) {
        WriteFile(folder / path, bytes);
        list.push_back({{"path", path}, {"sha256", "00"}});
    }
    WriteFile(folder / "release.json", nlohmann::json{{"version", version}, {"files", list}}.dump());
}

std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    return files;
}

TEST(UpdateApply, ApplyReplacesAndCleanUpRemovesTheOldFiles) {
    OV::Test::TempDir dir;
    const fs::path game = dir / "game", staging = game / "update-staging";
    WriteRelease(game, "1.0", {{"OV.Launcher", "old launcher"}, {"dropped.txt", "old"}, {"bin/a.so", "a1"}});
    WriteRelease(staging, "1.1", {{"OV.Launcher", "new launcher"}, {"bin/a.so", "a2"}, {"new.txt", "n"}});

    ASSERT_TRUE(ApplyUpdate(staging, game));
    EXPECT_FALSE(fs::exists(UpdateRecordPath(game)));
    EXPECT_EQ(ReadFile(game / "OV.Launcher"), "new launcher");
    EXPECT_EQ(ReadFile(game / "bin/a.so"), "a2");
    EXPECT_EQ(ReadFile(game / "new.txt"), "n");
    EXPECT_FALSE(fs::exists(game / "dropped.txt"));
    EXPECT_EQ(ReadFile(game / "update-backup" / "dropped.txt"), "old");
    EXPECT_EQ(ReadInstalledVersion(game), "1.1");

    CleanUpdateFolders(game);
    EXPECT_FALSE(fs::exists(game / "update-backup"));
    EXPECT_FALSE(fs::exists(game / "update-staging"));
}

TEST(UpdateApply, InterruptedAtEveryMoveIsUndoneExactly) {
    // Simulate a crash after k moves by replaying the record by hand: apply fully in a
    // scratch copy to learn the move order, then for each k rebuild the state a crash
    // after k moves leaves and recover it.
    for (int movesDone = 0; movesDone <= 8; ++movesDone) {
        OV::Test::TempDir dir;
        const fs::path game = dir / "game", staging = game / "update-staging";
        WriteRelease(game, "1.0", {{"OV.Launcher", "old launcher"}, {"dropped.txt", "old"}, {"bin/a.so", "a1"}});
        const auto before = Snapshot(game);
        WriteRelease(staging, "1.1", {{"OV.Launcher", "new"}, {"bin/a.so", "a2"}, {"new.txt", "n"}});

        // The record and the moves as ApplyUpdate makes them.
        const std::vector<std::string> files = {"bin/a.so", "dropped.txt", "new.txt", "OV.Launcher", "release.json"};
        const std::set<std::string> incoming = {"bin/a.so", "new.txt", "OV.Launcher", "release.json"};
        fs::create_directories(game / "update-backup");
        WriteFile(UpdateRecordPath(game),
                  nlohmann::json{{"added", {"new.txt"}}, {"files", files}}.dump());
        int done = 0;
        for (const std::string& entry : files) {
            if (done < movesDone && fs::exists(game / entry)) {
                ASSERT_TRUE(MoveWithRetries(game / entry, game / "update-backup" / entry));
                ++done;
            }
            if (done < movesDone && incoming.count(entry)) {
                ASSERT_TRUE(MoveWithRetries(staging / entry, game / entry));
                ++done;
            }
        }
        ASSERT_TRUE(CheckPendingUpdate(game)) << "after " << movesDone << " moves";
        CleanUpdateFolders(game);
        EXPECT_EQ(Snapshot(game), before) << "after " << movesDone << " moves";
    }
}

// A flush that fails is a failed step: the update stops before any file moves when the
// record cannot be made durable, and a move whose folder cannot be flushed is undone
// (once the disk works again, if it still fails while undoing).
TEST(UpdateApply, FailedFlushesStopTheUpdate) {
    OV::Test::TempDir dir;
    const fs::path game = dir / "game", staging = game / "update-staging";
    WriteRelease(game, "1.0", {{"OV.Launcher", "old launcher"}, {"dropped.txt", "old"}, {"bin/a.so", "a1"}});
    const auto before = Snapshot(game);
    const fs::path record = UpdateRecordPath(game);
    struct Case {
        const char* name;
        fs::path faulty;
        std::string error;
        bool recordLeft;  // the undoing failed too, while the fault lasted
    } cases[] = {
        {"the record", fs::path(record.string() + ".tmp"),
         "Cannot write to the game folder. " + record.string() + ".tmp: Input/output error", false},
        {"a moved file's folder", game / "bin",
         "Cannot move " + (game / "bin/a.so").string() + " (fsync " + (game / "bin").string() +
             ": Input/output error).\nThe previous version could not be fully restored yet. Reopen the launcher to "
             "finish restoring it. Cannot move " + (game / "update-backup/bin/a.so").string() + " (fsync " +
             (game / "bin").string() + ": Input/output error).",
         true},
    };
    for (const Case& c : cases) {
        WriteRelease(staging, "1.1", {{"OV.Launcher", "new launcher"}, {"bin/a.so", "a2"}, {"new.txt", "n"}});
        OV::Core::Status applied;
        {
            const OV::Test::SyncFault lost(c.faulty.string(), EIO);
            applied = ApplyUpdate(staging, game);
        }
        ASSERT_FALSE(applied) << c.name;
        EXPECT_EQ(applied.ErrorText(), c.error) << c.name;
        EXPECT_EQ(fs::exists(record), c.recordLeft) << c.name;
        ASSERT_TRUE(CheckPendingUpdate(game)) << c.name;
        CleanUpdateFolders(game);
        EXPECT_EQ(Snapshot(game), before) << c.name;
        EXPECT_EQ(ReadInstalledVersion(game), "1.0") << c.name;
    }
}

TEST(UpdateApply, Refusals) {
    OV::Test::TempDir dir;
    const fs::path game = dir / "game", staging = game / "update-staging";
    WriteRelease(staging, "1.1", {{"OV.Launcher", "new"}});
    fs::create_directories(game);
    EXPECT_EQ(ApplyUpdate(staging, game).ErrorText(), "This copy is not a packaged release, so it was not replaced.");

    WriteRelease(game, "1.0", {{"OV.Launcher", "old"}});
    fs::create_directories(game / "update-backup");
    WriteFile(UpdateRecordPath(game), "not json");
    EXPECT_EQ(ApplyUpdate(staging, game).ErrorText(), "An earlier update has not been restored yet.");
    EXPECT_EQ(CheckPendingUpdate(game).ErrorText(), "The interrupted update's record is damaged.");
    WriteFile(UpdateRecordPath(game), R"({"files": []})");
    EXPECT_EQ(CheckPendingUpdate(game).ErrorText(), "The interrupted update's record is damaged.");
    WriteFile(UpdateRecordPath(game), R"({"added": [], "files": ["../escape"]})");
    EXPECT_EQ(CheckPendingUpdate(game).ErrorText(), "The interrupted update's record is damaged.");
}

TEST(UpdateApply, MoveNeverReplacesAnExistingTarget) {
    OV::Test::TempDir dir;
    WriteFile(dir / "a", "a");
    WriteFile(dir / "b", "b");
    auto moved = MoveWithRetries(dir / "a", dir / "b");
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.ErrorText().rfind("Cannot move " + (dir / "a").string() + " (", 0), 0u) << moved.ErrorText();
    EXPECT_EQ(ReadFile(dir / "b"), "b");
}

}  // namespace
