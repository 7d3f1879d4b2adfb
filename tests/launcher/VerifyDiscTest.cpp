// VerifyDisc over every accepted form of the fixture disc: BIN, CUE and CHD, each
// refusal with its message, the progress sequence, and the re-check after use.
#include "launcher/LauncherFixtures.h"

#include "launcher/ChdChunks.h"
#include "launcher/LauncherSeams.h"
#include "launcher/Verify.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>

using namespace OV::Launcher;
using OV::Test::ReadFile;
using OV::Test::WriteFile;
namespace fs = std::filesystem;

namespace {

class VerifyDiscTest : public ::testing::Test {
protected:
    void SetUp() override {
        bin = OV::Test::MakeLauncherDiscBin();
        WriteFile(dir / "disc.bin", bin);
        WriteFile(dir / "disc.cue", OV::Test::CueSheet("disc.bin", "MODE2/2352"));
        WriteFile(dir / "disc.chd", OV::Test::WriteChd(bin));
        OV::Test::AcceptAsSupportedDump(bin);
        sha = OV::Test::HashOf(bin);
    }
    void TearDown() override { ResetLauncherSeams(); }

    OV::Test::TempDir dir;
    std::string bin, sha;
};

TEST_F(VerifyDiscTest, EveryAcceptedFormVerifiesWithTheImageItHashed) {
    fs::copy_file(dir / "disc.bin", dir / "UPPER.BIN");
    fs::copy_file(dir / "disc.chd", dir / "Mixed.Chd");
    const struct {
        std::string chosen;
        std::string hashed;
    } cases[] = {
        {"disc.bin", "disc.bin"}, {"UPPER.BIN", "UPPER.BIN"}, {"disc.cue", "disc.bin"},
        {"disc.chd", "disc.chd"}, {"Mixed.Chd", "Mixed.Chd"},
    };
    for (const auto& c : cases) {
        auto verified = VerifyDisc(dir / c.chosen, {});
        ASSERT_TRUE(verified) << c.chosen << ": " << verified.ErrorText();
        EXPECT_EQ(verified->sha256, sha) << c.chosen;
        EXPECT_EQ(verified->image, (dir / c.hashed).lexically_normal()) << c.chosen;
        EXPECT_GE(verified->file, 0);
        EXPECT_TRUE(CheckDiscUnchanged(*verified)) << c.chosen;
    }
    // A relative choice comes back absolute.
    const fs::path here = fs::current_path();
    fs::current_path(dir.Path());
    auto relative = VerifyDisc("sub/../disc.chd", {});
    fs::current_path(here);
    ASSERT_TRUE(relative) << relative.ErrorText();
    EXPECT_EQ(relative->image, dir / "disc.chd");
}

TEST_F(VerifyDiscTest, RefusalsGiveTheirMessages) {
    const std::string tail =
        "\nThis build requires the unmodified Ostrevane USA (SLUS-07713) raw dump: exactly " +
        std::to_string(bin.size()) +
        " bytes.\nRenaming a different image will not make it compatible. No extraction or game launch was started.";
    WriteFile(dir / "short.bin", bin.substr(0, bin.size() - 1));
    WriteFile(dir / "longer.chd", OV::Test::WriteChd(bin + std::string(2352, '\0')));
    const std::string other = OV::Test::MakeLauncherDiscBin(1400, 1);
    WriteFile(dir / "other.chd", OV::Test::WriteChd(other));
    WriteFile(dir / "other.bin", other);
    WriteFile(dir / "garbage.chd", "this is no CHD at all");
    WriteFile(dir / "disc.iso", bin);

    const struct {
        std::string chosen;
        std::string message;
    } cases[] = {
        {"short.bin", "Wrong BIN size: " + std::to_string(bin.size() - 1) + " bytes." + tail},
        {"longer.chd", "Wrong CHD size: it holds " + std::to_string(bin.size() + 2352) + " bytes of disc data." + tail},
        {"other.chd", FormatChecksumMismatch(OV::Test::HashOf(other))},
        {"other.bin", FormatChecksumMismatch(OV::Test::HashOf(other))},
        {"disc.iso", "Select a .cue, .chd or .bin file."},
        {"disc", "Select a .cue, .chd or .bin file."},
        {"", "Select a .cue, .chd or .bin file."},
    };
    for (const auto& c : cases) {
        int reports = 0;
        auto verified = VerifyDisc(c.chosen.empty() ? fs::path() : dir / c.chosen, [&](int) { ++reports; });
        EXPECT_EQ(verified.ErrorText(), c.message) << c.chosen;
        // A size refusal hashes nothing.
        if (c.message.starts_with("Wrong")) {
            EXPECT_EQ(reports, 0) << c.chosen;
        }
    }
    const std::string mismatch = FormatChecksumMismatch(OV::Test::HashOf(other));
    EXPECT_NE(mismatch.find("Expected SHA-256: " + sha), std::string::npos);
    EXPECT_NE(mismatch.find("Expected SHA-1: " + std::string(40, 'A')), std::string::npos);

    auto garbage = VerifyDisc(dir / "garbage.chd", {});
    EXPECT_TRUE(garbage.ErrorText().starts_with("Unsupported or damaged CHD.\n")) << garbage.ErrorText();
    EXPECT_TRUE(garbage.ErrorText().ends_with("\nNo extraction or game launch was started.")) << garbage.ErrorText();

    auto missing = VerifyDisc(dir / "absent.chd", {});
    EXPECT_TRUE(missing.ErrorText().starts_with("Cannot read disc file " + (dir / "absent.chd").string() + ": "))
        << missing.ErrorText();
}

// A FIFO (nobody writes to it) would block the open for ever; a folder reads as a huge size.
TEST_F(VerifyDiscTest, OnlyRegularFilesAreRead) {
    for (const char* name : {"pipe.bin", "pipe.chd", "pipe.cue", "piped.bin"}) ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
    fs::create_directory(dir / "dir.bin");
    fs::create_directory(dir / "dir.chd");
    WriteFile(dir / "piped.cue", OV::Test::CueSheet("piped.bin", "MODE2/2352"));
    const struct {
        std::string chosen, named;
    } cases[] = {
        {"pipe.bin", "pipe.bin"}, {"pipe.chd", "pipe.chd"}, {"pipe.cue", "pipe.cue"},
        {"dir.bin", "dir.bin"}, {"dir.chd", "dir.chd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VerifyDisc(dir / c.chosen, {}).ErrorText(), "Missing or unreadable file: " + (dir / c.named).string())
            << c.chosen;
    // A FIFO that a sheet names is no BIN: the folder's one regular BIN stands in for it.
    auto piped = VerifyDisc(dir / "piped.cue", {});
    ASSERT_TRUE(piped) << piped.ErrorText();
    EXPECT_EQ(piped->image.filename(), "disc.bin");
    EXPECT_EQ(HashFileSha256(dir / "pipe.bin", {}).ErrorText(), "Missing or unreadable file: " + (dir / "pipe.bin").string());
}

// The chosen path (launcher.json's "cue") is outside text: a name that sets the
// terminal's title and clears its screen is quoted escaped by every message naming it.
TEST_F(VerifyDiscTest, ChosenPathsAreQuotedEscaped) {
    const std::string hostile = "\x1B]0;owned\x07\x1B[2J";
    const std::string shown = dir.Path().string() + "/\\x1B]0;owned\\x07\\x1B[2J";
    fs::create_directory(dir / (hostile + ".bin"));
    fs::create_directory(dir / (hostile + ".cue"));
    const struct {
        std::string chosen, error;
    } cases[] = {
        {hostile + ".bin", "Missing or unreadable file: " + shown + ".bin"},
        {hostile + ".cue", "Missing or unreadable file: " + shown + ".cue"},
        {hostile + "absent.cue", "Missing or unreadable file: " + shown + "absent.cue"},
        {hostile + "absent.bin", "Cannot read disc file " + shown + "absent.bin: No such file or directory\nClose "
                                 "programs that are modifying the image and try again."},
    };
    for (const auto& c : cases) EXPECT_EQ(VerifyDisc(dir / c.chosen, {}).ErrorText(), c.error) << c.error;
}

TEST_F(VerifyDiscTest, DamagedChdHunkIsAnErrorNotAMatch) {
    // A byte flipped in the compressed data of a hunk in the middle: the hunk fails to
    // decode, and verification fails with the reader's message, unchanged.
    std::string chd = ReadFile(dir / "disc.chd");
    chd[chd.size() / 2] ^= 0x5A;
    WriteFile(dir / "flipped.chd", chd);
    auto verified = VerifyDisc(dir / "flipped.chd", {});
    ASSERT_FALSE(verified);
    EXPECT_TRUE(verified.ErrorText().starts_with("CHD read failed at sector ")) << verified.ErrorText();
}

TEST_F(VerifyDiscTest, ChunksDecodedAheadComeInOrder) {
    // Odd chunk sizes and worker counts: every sector once, in order, as the BIN has it.
    for (const auto& [chunkSectors, workers] : {std::pair{7u, 5u}, {445u, 1u}, {445u, 16u}, {1399u, 3u}, {5000u, 4u}}) {
        auto opened = OV::Content::Disc::Open(dir / "disc.chd");
        ASSERT_TRUE(opened) << opened.ErrorText();
        ChdChunks chunks(dir / "disc.chd", **opened, chunkSectors, workers);
        std::vector<uint8_t> buffer(size_t{chunkSectors} * 2352);
        std::string decoded;
        while (true) {
            auto got = chunks.Next(buffer);
            ASSERT_TRUE(got) << got.ErrorText();
            if (*got == 0) break;
            decoded.append(reinterpret_cast<const char*>(buffer.data()), *got);
        }
        EXPECT_TRUE(decoded == bin) << chunkSectors << " sectors a chunk, " << workers << " workers";
    }
    // A damaged hunk: the chunks before it come, then its error; workers still decoding
    // ahead are stopped when the reader goes.
    std::string chd = ReadFile(dir / "disc.chd");
    chd[chd.size() / 2] ^= 0x5A;
    WriteFile(dir / "flipped.chd", chd);
    auto opened = OV::Content::Disc::Open(dir / "flipped.chd");
    ASSERT_TRUE(opened) << opened.ErrorText();
    ChdChunks chunks(dir / "flipped.chd", **opened, 8, 6);
    std::vector<uint8_t> buffer(8 * 2352);
    size_t good = 0;
    OV::Core::Result<size_t> got = size_t{0};
    while ((got = chunks.Next(buffer)) && *got != 0) {
        EXPECT_EQ(std::memcmp(buffer.data(), bin.data() + good, *got), 0);
        good += *got;
    }
    EXPECT_FALSE(got);
    EXPECT_TRUE(got.ErrorText().starts_with("CHD read failed at sector ")) << got.ErrorText();
    EXPECT_GT(good, 0u);
    EXPECT_LT(good, bin.size());
    EXPECT_EQ(chunks.Next(buffer).ErrorText(), got.ErrorText());  // and again, never a wait
}

TEST_F(VerifyDiscTest, BuildWithoutSupportedDumpRefusesEveryDisc) {
    g_LauncherSeams.supportedDump = SupportedDump{};
    for (const char* chosen : {"disc.bin", "disc.cue", "disc.chd", "absent.iso"})
        EXPECT_EQ(VerifyDisc(dir / chosen, {}).ErrorText(), kNoSupportedDumpMessage) << chosen;
    // No disc chosen at all is answered first.
    EXPECT_EQ(VerifyDisc({}, {}).ErrorText(), "Select a .cue, .chd or .bin file.");
}

TEST_F(VerifyDiscTest, ProgressRunsFromZeroToHundredWithoutRepeats) {
    for (const char* chosen : {"disc.bin", "disc.chd"}) {
        std::vector<int> reports;
        ASSERT_TRUE(VerifyDisc(dir / chosen, [&](int p) { reports.push_back(p); }));
        ASSERT_GE(reports.size(), 3u) << chosen;  // 3.3 MB in 1 MiB chunks
        EXPECT_EQ(reports.front(), 0) << chosen;
        EXPECT_EQ(reports.back(), 100) << chosen;
        for (size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i], reports[i - 1]) << chosen;
    }
}

TEST_F(VerifyDiscTest, ChangesAfterVerificationAreFound) {
    // Each change made through another handle or by another program.
    const struct {
        const char* what;
        void (*change)(const fs::path&);
    } cases[] = {
        {"appended", [](const fs::path& p) { std::ofstream(p, std::ios::app | std::ios::binary) << 'x'; }},
        {"rewritten in place", [](const fs::path& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(5000);
             f.put('y');
         }},
        {"touched", [](const fs::path& p) {
             const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             ::utimensat(AT_FDCWD, p.c_str(), times, 0);
         }},
        {"replaced", [](const fs::path& p) {
             fs::copy_file(p, p.string() + ".new");
             fs::rename(p.string() + ".new", p);
         }},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "disc.bin", bin);
        auto verified = VerifyDisc(dir / "disc.bin", {});
        ASSERT_TRUE(verified) << verified.ErrorText();
        c.change(dir / "disc.bin");
        EXPECT_EQ(CheckDiscUnchanged(*verified).ErrorText(),
                  "The disc file changed after it was verified: " + (dir / "disc.bin").string() +
                      "\nClose programs that are modifying the image and try again.")
            << c.what;
    }
}

}  // namespace
