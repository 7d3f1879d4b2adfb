#include "launcher/UpdatePackage.h"

#include "launcher/UpdateTestPackage.h"
#include "support/FileFaults.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

using namespace OV::Launcher;
using namespace OV::Test;
namespace fs = std::filesystem;
using Kind = ZipEntry::Kind;

namespace {

TEST(UpdateUnpack, UnpacksFilesFoldersAndModes) {
    TempDir dir;
    auto files = PackageFiles();
    files["data/rooms/a.bin"] = std::string("\0\1\2", 3);
    WritePackage(dir / "update.zip", "v1.2.0", files,
                 {{"empty/", "", Kind::Folder}, {"data\\b.txt", "backslash"}, {"./data/c.txt", "dot"}, {"./", "", Kind::Folder}});
    const fs::path staging = dir / "update-staging";
    ASSERT_TRUE(UnpackUpdatePackage(dir / "update.zip", staging).Ok());

    EXPECT_EQ(ReadFile(staging / "data/rooms/a.bin"), std::string("\0\1\2", 3));
    EXPECT_EQ(ReadFile(staging / "data/b.txt"), "backslash");  // "\" separates folders, as in manifests
    EXPECT_EQ(ReadFile(staging / "data/c.txt"), "dot");
    EXPECT_TRUE(fs::is_directory(staging / "empty"));
    struct stat info {};
    ASSERT_EQ(::stat((staging / "OV.Launcher").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat((staging / "data/rooms/a.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(UpdateUnpack, RefusesUnsafeEntries) {
    const struct {
        ZipEntry entry;
        std::string error;
    } cases[] = {
        {{"OV.Link", "/etc/passwd", Kind::Symlink}, "Cannot unpack the update. It holds a link: OV.Link"},
        {{"data/link", "../../outside", Kind::Symlink}, "Cannot unpack the update. It holds a link: data/link"},
        {{"tty", "", Kind::CharDevice}, "Cannot unpack the update. It holds a special file: tty"},
        {{"../outside", "x"}, "Cannot unpack the update. It holds an unsafe path: ../outside"},
        {{"data/../../outside", "x"}, "Cannot unpack the update. It holds an unsafe path: data/../../outside"},
        {{"..\\outside", "x"}, "Cannot unpack the update. It holds an unsafe path: ../outside"},
        {{"/tmp/ov-absolute-entry", "x"}, "Cannot unpack the update. It holds an unsafe path: /tmp/ov-absolute-entry"},
        {{"\\outside", "x"}, "Cannot unpack the update. It holds an unsafe path: /outside"},
        // A second entry of the same name never replaces the first.
        {{"OV.Desktop", "second copy"}, "Cannot unpack the update. It holds two entries named: OV.Desktop"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WritePackage(dir / "update.zip", "v1.2.0", PackageFiles(), {c.entry});
        OV::Core::Status unpacked = UnpackUpdatePackage(dir / "update.zip", dir / "game/update-staging");
        EXPECT_EQ(unpacked.ErrorText(), c.error) << c.entry.name;
        EXPECT_FALSE(fs::exists(dir / "outside")) << c.entry.name;
        EXPECT_FALSE(fs::exists(dir / "game/outside")) << c.entry.name;
        EXPECT_EQ(ReadFile(dir / "game/update-staging/OV.Desktop"), "desktop program");
    }
    EXPECT_FALSE(fs::exists("/tmp/ov-absolute-entry"));
}

TEST(UpdateUnpack, DamagedArchive) {
    TempDir dir;
    for (const std::string& bytes : {std::string(), std::string("PK\3\4 not really a zip"), std::string(100, 'x')}) {
        WriteFile(dir / "update.zip", bytes);
        EXPECT_EQ(UnpackUpdatePackage(dir / "update.zip", dir / "staging").ErrorText(), "Cannot unpack the update.");
    }
    EXPECT_EQ(UnpackUpdatePackage(dir / "absent.zip", dir / "staging").ErrorText(), "Cannot unpack the update.");
    WriteFile(dir / "file", "x");
    EXPECT_EQ(UnpackUpdatePackage(dir / "update.zip", dir / "file/staging").ErrorText(),
              "Cannot write to the game folder. " + (dir / "file/staging").string() + ": Not a directory");
}

// Names from the archive are quoted escaped: one that sets the terminal's title and
// clears its screen reaches the message as text.
TEST(UpdateUnpack, EntryNamesAreQuotedEscaped) {
    const std::string hostile = "\x1B]0;owned\x07\x1B[2J";
    const std::string shown = "\\x1B]0;owned\\x07\\x1B[2J";
    const struct {
        ZipEntry entry;
        std::string error;
    } cases[] = {
        {{hostile + "link", "/etc/passwd", Kind::Symlink}, "Cannot unpack the update. It holds a link: " + shown + "link"},
        {{hostile + "tty", "", Kind::CharDevice}, "Cannot unpack the update. It holds a special file: " + shown + "tty"},
        {{"../" + hostile, "x"}, "Cannot unpack the update. It holds an unsafe path: ../" + shown},
        {{"OV.Desktop/" + hostile, "x"}, "Cannot write to the game folder. OV.Desktop/" + shown + ": Not a directory"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WritePackage(dir / "update.zip", "v1.2.0", PackageFiles(), {c.entry});
        EXPECT_EQ(UnpackUpdatePackage(dir / "update.zip", dir / "update-staging").ErrorText(), c.error) << c.error;
    }
}

// A write that fails says which entry and why: a full disk, a file where a folder must go.
TEST(UpdateUnpack, WriteFailuresKeepTheReasonAndTheEntry) {
    TempDir dir;
    WritePackage(dir / "update.zip", "v1.2.0", PackageFiles(), {{"OV.Extract/data.bin", "x"}});
    {
        const WriteFault full((dir / "update-staging").string(), ENOSPC);
        EXPECT_EQ(UnpackUpdatePackage(dir / "update.zip", dir / "update-staging").ErrorText(),
                  "Cannot write to the game folder. release.json: No space left on device");
    }
    fs::remove_all(dir / "update-staging");
    EXPECT_EQ(UnpackUpdatePackage(dir / "update.zip", dir / "update-staging").ErrorText(),
              "Cannot write to the game folder. OV.Extract/data.bin: Not a directory");
}

// An archive that unpacks to far more than a package of its size can hold is refused
// before anything is written; what a real package holds passes.
TEST(UpdateUnpack, ArchiveBeyondItsUnpackedBoundIsRefusedFirst) {
    TempDir dir;
    auto files = PackageFiles();
    files["data/zeros.bin"] = std::string(kMinUnpackedBound + 1, '\0');
    WritePackage(dir / "update.zip", "v1.2.0", files);
    const uint64_t archive = fs::file_size(dir / "update.zip");
    ASSERT_LT(archive * kMaxUnpackRatio, kMinUnpackedBound);  // deflate packs zeros tightly
    EXPECT_EQ(UnpackUpdatePackage(dir / "update.zip", dir / "update-staging").ErrorText(),
              fmt::format("Cannot unpack the update. Its files would take more than {} bytes, the most a {}-byte "
                          "package may hold.",
                          kMinUnpackedBound, archive));
    EXPECT_TRUE(fs::is_empty(dir / "update-staging"));

    files["data/zeros.bin"] = std::string(kMinUnpackedBound / 2, '\0');
    WritePackage(dir / "update.zip", "v1.2.0", files);
    EXPECT_TRUE(UnpackUpdatePackage(dir / "update.zip", dir / "update-staging"));
}

class UpdateCheck : public testing::Test {
protected:
    // Unpacks a package built from listed files and extra entries into staging.
    fs::path Stage(const std::string& version, const std::map<std::string, std::string>& listed,
                   std::vector<ZipEntry> extras = {}) {
        WritePackage(dir_ / "update.zip", version, listed, std::move(extras));
        OV::Core::Status unpacked = UnpackUpdatePackage(dir_ / "update.zip", staging_);
        EXPECT_TRUE(unpacked.Ok()) << unpacked.ErrorText();
        return staging_;
    }
    TempDir dir_;
    fs::path staging_ = dir_ / "update-staging";
};

TEST_F(UpdateCheck, SoundPackagePasses) {
    auto files = PackageFiles();
    files["data/x.txt"] = "x";
    Stage("v1.2.0", files, {{"empty/", "", Kind::Folder}, {"data/deeper/", "", Kind::Folder}});
    OV::Core::Status checked = CheckUnpackedUpdate(staging_, "v1.2.0");
    EXPECT_TRUE(checked.Ok()) << checked.ErrorText();
}

TEST_F(UpdateCheck, Refusals) {
    EXPECT_EQ(CheckUnpackedUpdate(dir_ / "nothing", "v1.2.0").ErrorText(), "The release has no release.json.");

    Stage("1.2.0", PackageFiles());
    EXPECT_EQ(CheckUnpackedUpdate(staging_, "v1.2.0").ErrorText(), "The update reports the wrong version: 1.2.0");
    fs::remove_all(staging_);

    auto misnamed = PackageFiles();
    misnamed["OV.launcher"] = misnamed["OV.Launcher"];
    misnamed.erase("OV.Launcher");
    Stage("v1.2.0", misnamed);
    EXPECT_EQ(CheckUnpackedUpdate(staging_, "v1.2.0").ErrorText(), "The update is missing OV.Launcher");
    fs::remove_all(staging_);

    auto noExtract = PackageFiles();
    noExtract.erase("OV.Extract");
    Stage("v1.2.0", noExtract);
    EXPECT_EQ(CheckUnpackedUpdate(staging_, "v1.2.0").ErrorText(), "The update is missing OV.Extract");
    fs::remove_all(staging_);

    Stage("v1.2.0", PackageFiles(), {{"readme.txt", "hello"}});
    EXPECT_EQ(CheckUnpackedUpdate(staging_, "v1.2.0").ErrorText(), "The update has an unexpected file: readme.txt");
    fs::remove_all(staging_);

    Stage("v1.2.0", PackageFiles(), {{"data/release.json", "{}"}});
    EXPECT_EQ(CheckUnpackedUpdate(staging_, "v1.2.0").ErrorText(), "The update has an unexpected file: data/release.json");
}

TEST_F(UpdateCheck, DamagedOrAbsentListedFile) {
    auto files = PackageFiles();
    files["data/x.txt"] = "x";
    Stage("v1.2.0", files);
    WriteFile(staging_ / "data/x.txt", "y");
    EXPECT_EQ(CheckUnpackedUpdate(staging_, "v1.2.0").ErrorText(), "A file in the update is damaged: data/x.txt");

    // A listed file missing from the tree fails at hashing, before required files are looked at.
    fs::remove_all(staging_);
    files.erase("OV.Extract");
    Stage("v1.2.0", files);
    fs::remove(staging_ / "data/x.txt");
    const std::string error = CheckUnpackedUpdate(staging_, "v1.2.0").ErrorText();
    EXPECT_EQ(error.rfind("Cannot read disc file " + (staging_ / "data/x.txt").string(), 0), 0u) << error;
}

TEST_F(UpdateCheck, LinksInTheTreeAreRefusedNotFollowed) {
    auto files = PackageFiles();
    files["data/x.txt"] = "x";
    const struct {
        const char* link;    // made in the unpacked tree
        const char* target;  // where the link leads, relative to the tree
        bool replaces;       // the original moves to the target, so every digest would still match
        std::string error;
    } cases[] = {
        {"OV.Desktop", "../outside-desktop", true, "The update has a link: OV.Desktop"},
        {"data", "../outside-data", true, "The update has a link: data/x.txt"},
        {"extra", "OV.Desktop", false, "The update has a link: extra"},
        {"data/extra", "../../outside-dir", false, "The update has a link: data/extra"},
        {"release.json", "../outside-release.json", true, "The update has a link: release.json"},
    };
    for (const auto& c : cases) {
        fs::remove_all(staging_);
        Stage("v1.2.0", files);
        if (c.replaces) {
            fs::remove_all(staging_ / c.target);
            fs::rename(staging_ / c.link, staging_ / c.target);
        } else {
            fs::create_directories(dir_ / "outside-dir");
        }
        fs::create_symlink(c.target, staging_ / c.link);
        EXPECT_EQ(CheckUnpackedUpdate(staging_, "v1.2.0").ErrorText(), c.error) << c.link;
    }
}

TEST_F(UpdateCheck, SpecialFileIsNotRead) {
    Stage("v1.2.0", PackageFiles());
    fs::remove(staging_ / "OV.Desktop");
    ASSERT_EQ(::mkfifo((staging_ / "OV.Desktop").c_str(), 0644), 0);
    EXPECT_EQ(CheckUnpackedUpdate(staging_, "v1.2.0").ErrorText(), "A file in the update is damaged: OV.Desktop");
}

}  // namespace
