// The check of a freshly extracted staging folder, the inventory it writes, and the
// decision at the next run whether the prepared folder can be used as it is.
#include "launcher/LauncherFixtures.h"

#include "launcher/AssetInventory.h"
#include "launcher/LauncherSeams.h"
#include "launcher/Settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>

using namespace OV::Launcher;
using OV::Test::ReadFile;
using OV::Test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Gives each test a generated disc image, a staging folder extracted from it and the opened disc.
// The image has to be accepted as a supported dump, since Verified expects VerifyDisc to succeed
// on it.
class AssetInventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string bin = OV::Test::MakeLauncherDiscBin(40);
        WriteFile(dir / "disc.bin", bin);
        OV::Test::AcceptAsSupportedDump(bin);
        OV::Test::WriteExtraction(dir / "disc.bin", staging);
        auto opened = OV::Content::Disc::Open(dir / "disc.bin");
        disc = std::move(*opened);
    }
    // The seams outlive a single test, so they are reset here to keep one test's substitutes out
    // of the next.
    void TearDown() override { ResetLauncherSeams(); }

    // The image is examined anew on each call. A test that alters the file must call this again,
    // because an earlier result still describes the old state.
    VerifiedDisc Verified() { return VerifyDisc(dir / "disc.bin", {}).Value(); }

    // The order of these members matters: staging is built from dir, and disc is destroyed first,
    // before the temporary folder it was opened from.
    OV::Test::TempDir dir;
    fs::path staging = dir / "staging";
    std::unique_ptr<OV::Content::Disc> disc;
};

TEST_F(AssetInventoryTest, VerifiedStagingGetsAnInventoryThatTheNextRunAccepts) {
    const VerifiedDisc verified = Verified();
    // A successful check also writes launcher-assets.json, which the rest of the test reads, so a
    // failure has to stop the test here.
    ASSERT_TRUE(VerifyPreparedAssets(staging, verified, *disc));
    const std::string text = ReadFile(staging / "launcher-assets.json");
    // The exact layout is fixed: two spaces of indent, keys in alphabetical order and a newline at
    // the end.
    EXPECT_TRUE(text.starts_with("{\n  \"files\": [\n")) << text;
    EXPECT_TRUE(text.ends_with("\n  \"version\": 2\n}\n")) << text;
    const nlohmann::json inventory = nlohmann::json::parse(text);
    EXPECT_EQ(inventory["source"], DescribeDiscSource(dir / "disc.bin", verified.sha256));
    EXPECT_EQ(inventory["source"]["bytes"], fs::file_size(dir / "disc.bin"));

    // Collecting the entries in a map makes the comparison independent of the order in which the
    // folder was walked.
    std::map<std::string, uint64_t> listed;
    for (const auto& file : inventory["files"]) listed[file["path"]] = file["bytes"];
    const std::map<std::string, uint64_t> expected = {
        {"audio/banks/0/bank.json", 3}, {"audio/streams/index.json", 3}, {"disc/DATA/ROOM.BIN", 3000},
        {"disc/MOVIE.STR.mkv", 8},      {"disc/SLUS_077.13", 5000},      {"files.tsv", fs::file_size(staging / "files.tsv")},
    };
    EXPECT_EQ(listed, expected);  // every regular file, but not the inventory itself

    EXPECT_TRUE(CheckAssetInventory(staging, verified)) << CheckAssetInventory(staging, verified).ErrorText();
}

TEST_F(AssetInventoryTest, StagingFaultsAreFound) {
    // Each case damages one thing in an otherwise complete extraction. Messages are compared by
    // their beginning, because several go on with a path inside the temporary folder.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> damage;
        std::string message;
    } cases[] = {
        {"row missing",
         [](const fs::path& s) {
             std::string tsv = ReadFile(s / "files.tsv");
             // Finds the start of the row that contains the size 3000: the last newline before the
             // match, plus one. Were it the first row, rfind would give npos, and adding one wraps
             // to 0, the start of the text.
             const size_t row = tsv.rfind('\n', tsv.find("\t3000\t")) + 1;
             tsv.erase(row, tsv.find('\n', row) + 1 - row);
             WriteFile(s / "files.tsv", tsv);
         },
         "Incomplete extraction manifest: DATA/ROOM.BIN"},
        {"wrong sector",
         [](const fs::path& s) {
             std::string tsv = ReadFile(s / "files.tsv");
             // The sector changes from 23 to 24 while the size stays right, so the manifest must
             // be compared with the disc by position as well.
             tsv.replace(tsv.find("23\t3000"), 2, "24");
             WriteFile(s / "files.tsv", tsv);
         },
         "Incomplete extraction manifest: DATA/ROOM.BIN"},
        {"movie not converted",
         [](const fs::path& s) {
             std::string tsv = ReadFile(s / "files.tsv");
             // The manifest alone is changed; the converted movie is still in the folder, so the
             // complaint comes from the recorded kind.
             tsv.replace(tsv.find("mkv"), 3, "raw");
             WriteFile(s / "files.tsv", tsv);
         },
         "Asset conversion did not complete: MOVIE.STR"},
        {"raw file short", [](const fs::path& s) { fs::resize_file(s / "disc/DATA/ROOM.BIN", 2999); },
         "Incomplete asset: "},
        {"empty movie", [](const fs::path& s) { fs::resize_file(s / "disc/MOVIE.STR.mkv", 0); }, "Incomplete asset: "},
        {"raw file missing", [](const fs::path& s) { fs::remove(s / "disc/SLUS_077.13"); },
         "Missing or unreadable file: "},
        {"no stream index", [](const fs::path& s) { fs::remove(s / "audio/streams/index.json"); },
         "Missing or unreadable file: "},
        {"no bank", [](const fs::path& s) { fs::remove_all(s / "audio/banks"); },
         "Audio bank import did not produce any banks"},
        {"link inside", [](const fs::path& s) { fs::create_symlink("bank.json", s / "audio/banks/0/alias.json"); },
         "Unexpected asset link: "},
        {"folder link", [](const fs::path& s) { fs::create_directory_symlink(s / "disc", s / "audio/disc"); },
         "Unexpected asset link: "},
    };
    const VerifiedDisc verified = Verified();
    for (const auto& c : cases) {
        // The folder is rebuilt for each case, so damage from the one before cannot cause the
        // message.
        fs::remove_all(staging);
        OV::Test::WriteExtraction(dir / "disc.bin", staging);
        c.damage(staging);
        const auto checked = VerifyPreparedAssets(staging, verified, *disc);
        EXPECT_TRUE(checked.ErrorText().starts_with(c.message)) << c.what << ": " << checked.ErrorText();
        // A failed check must leave no inventory behind, since the next run takes that file as the
        // sign of a prepared folder.
        EXPECT_FALSE(fs::exists(staging / "launcher-assets.json")) << c.what;
    }
    // An interleaved file that is not a movie needs nothing in the folder.
    fs::remove_all(staging);
    OV::Test::WriteExtraction(dir / "disc.bin", staging);
    EXPECT_FALSE(fs::exists(staging / "disc" / "VOICE.XA"));
    EXPECT_TRUE(VerifyPreparedAssets(staging, verified, *disc));
}

TEST_F(AssetInventoryTest, InventoryChangesNeedPreparation) {
    const std::string needs = "Assets need preparation for this disc/pipeline version.";
    const std::string invalid = "Invalid asset inventory; preparation is required.";
    const std::string unsafe = "Unsafe path in asset inventory.";
    const VerifiedDisc verified = Verified();
    ASSERT_TRUE(VerifyPreparedAssets(staging, verified, *disc));
    const nlohmann::json good = nlohmann::json::parse(ReadFile(staging / "launcher-assets.json"));

    // Appends one entry to a valid list, so that entry is the only thing wrong. The value is
    // captured by copy because the returned function runs after this call has ended.
    auto element = [](nlohmann::json value) {
        return [value](nlohmann::json& inventory) { inventory["files"].push_back(value); };
    };
    // The JSON library treats 2.0 and 2 as equal, so refusing "version 2.0" requires a check of
    // the number's type. The "dot dot" path leads to the disc image, which does exist outside
    // staging, so it has to be refused for its form and not for a missing file.
    const struct {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        std::string message;
    } cases[] = {
        {"version 2.0", [](nlohmann::json& j) { j["version"] = 2.0; }, needs},
        {"version 1", [](nlohmann::json& j) { j["version"] = 1; }, needs},
        {"no version", [](nlohmann::json& j) { j.erase("version"); }, needs},
        {"not an object", [](nlohmann::json& j) { j = nlohmann::json::array(); }, needs},
        {"other digest", [](nlohmann::json& j) { j["source"]["sha256"] = std::string(64, '0'); }, needs},
        {"extra source key", [](nlohmann::json& j) { j["source"]["extra"] = 1; }, needs},
        {"no files", [](nlohmann::json& j) { j.erase("files"); }, needs},
        {"empty files", [](nlohmann::json& j) { j["files"] = nlohmann::json::array(); }, needs},
        {"negative bytes", element({{"path", "files.tsv"}, {"bytes", -1}}), invalid},
        {"fraction", element({{"path", "files.tsv"}, {"bytes", 1.5}}), invalid},
        {"no path", element({{"bytes", 1}}), invalid},
        {"not an object", element(nlohmann::json(3)), invalid},
        {"dot dot", element({{"path", "disc/../../disc.bin"}, {"bytes", 1}}), unsafe},
        {"root", element({{"path", "/etc/passwd"}, {"bytes", 1}}), unsafe},
        {"drive", element({{"path", "C:disc.bin"}, {"bytes", 1}}), unsafe},
        {"missing file", element({{"path", "gone.bin"}, {"bytes", 1}}), "Missing or unreadable file: "},
    };
    for (const auto& c : cases) {
        // Every edit starts from a copy of the good inventory, so the cases do not add up.
        nlohmann::json edited = good;
        c.edit(edited);
        ASSERT_TRUE(WriteFileAtomically(staging / "launcher-assets.json", edited));
        EXPECT_TRUE(CheckAssetInventory(staging, verified).ErrorText().starts_with(c.message))
            << c.what << ": " << CheckAssetInventory(staging, verified).ErrorText();
    }
    // With the good inventory back and accepted, the failures below can only come from the changes
    // made to the files.
    ASSERT_TRUE(WriteFileAtomically(staging / "launcher-assets.json", good));
    ASSERT_TRUE(CheckAssetInventory(staging, verified));

    // A shortened data file.
    fs::resize_file(staging / "disc/DATA/ROOM.BIN", 100);
    EXPECT_EQ(CheckAssetInventory(staging, verified).ErrorText(),
              "Asset size changed: " + (staging / "disc/DATA/ROOM.BIN").string());
    // Growing the file back fills its end with zero bytes. The inventory records sizes, so the
    // folder is accepted again.
    fs::resize_file(staging / "disc/DATA/ROOM.BIN", 3000);
    ASSERT_TRUE(CheckAssetInventory(staging, verified));

    // The disc image touched (its modification time changes): prepared again.
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "disc.bin").c_str(), times, 0), 0);
    EXPECT_EQ(CheckAssetInventory(staging, Verified()).ErrorText(), needs);

    // A folder that does not exist is reported as an unreadable inventory, with the system's own
    // text for the error.
    EXPECT_EQ(CheckAssetInventory(dir / "nowhere", verified).ErrorText(),
              "Cannot read " + (dir / "nowhere" / "launcher-assets.json").string() + ": " + std::strerror(ENOENT));
}

}  // namespace
