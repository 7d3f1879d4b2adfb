// Real tools make the fixtures: genisoimage builds an ISO 9660 tree, a test helper
// wraps it into raw Mode 2 Form 1 sectors with a CUE sheet, chdman compresses that
// with each CD codec. Every file read through every image must equal what isoinfo
// extracts, and every CHD sector must equal the BIN's.
#include "content/DiscFixtures.h"

#include "content/Chd.h"
#include "content/Disc.h"
#include "core/Process.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

using namespace OV::Content;
using OV::Test::ReadFile;
using OV::Test::TempDir;
using OV::Test::WriteFile;

namespace {

bool RunTool(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
    auto result = OV::Core::RunProcess(arguments, log);
    return result && *result == 0;
}

std::string Capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::string Quote(const std::string& text) { return "'" + text + "'"; }

std::string DeepPath(int levels) {
    std::string path;
    for (int i = 1; i <= levels; ++i) path += fmt::format("d{}/", i);
    return path;
}

// The fixture tree, built once for the whole test program.
struct Fixture {
    TempDir dir;
    std::filesystem::path iso, bin, cue, log;
    std::map<std::string, std::string> isoNames;  // disc path -> ISO name for isoinfo
    std::map<std::string, std::filesystem::path> chds;
    bool ok = false;

    Fixture() {
        const auto tree = dir / "tree";
        log = dir / "tools.log";
        auto add = [&](const std::string& relative, const std::string& bytes) {
            WriteFile(tree / relative, bytes);
            isoNames[NormalizeDiscPath(relative)] = "/" + relative + ";1";
        };
        add("readme.txt", "lower-case name\n");
        add("EMPTY.DAT", "");
        add("SUB/EMPTY2.BIN", "");
        add("SUB/ONE.BIN", "1");
        add("SUB/SECTOR.BIN", OV::Test::RandomBytes(2048, 1));
        add("SUB/SECTOR1.BIN", OV::Test::RandomBytes(2049, 2));
        add("SUB/Mixed.Bin", OV::Test::RandomBytes(4095, 3));
        add("BIG/BIG.DAT", OV::Test::RandomBytes(300000, 4));
        add(DeepPath(16) + "LEAF.TXT", "sixteen levels down\n");
        // "." and ".." (34 bytes each) and 45 records of 44 bytes fill the first
        // directory sector exactly; the rest continue in the next sector.
        for (int i = 0; i < 47; ++i) add(fmt::format("EXACT/F{:04}.BIN", i), OV::Test::RandomBytes(10 + i, 100 + i));
        iso = dir / "tree.iso";
        if (!RunTool({"xorriso", "-as", "mkisofs", "-quiet", "--norock", "-D", "-allow-lowercase", "-V", "OVFIXTURE", "-o",
                  iso.string(), tree.string()},
                 log))
            return;
        const std::string isoBytes = ReadFile(iso);
        bin = dir / "tree.bin";
        cue = dir / "tree.cue";
        WriteFile(bin, OV::Test::WrapIsoSectors(isoBytes, false));
        WriteFile(cue, OV::Test::CueSheet("tree.bin", "MODE2/2352"));
        ok = true;
    }

    // Makes (once) and returns the CHD of the BIN for one codec; empty when this
    // chdman lacks the codec.
    std::filesystem::path Chd(const std::string& codec) {
        auto found = chds.find(codec);
        if (found != chds.end()) return found->second;
        const auto path = dir / ("tree-" + codec + ".chd");
        const bool made = RunTool({"chdman", "createcd", "-f", "-i", cue.string(), "-o", path.string(), "-c", codec}, log);
        return chds[codec] = made ? path : std::filesystem::path();
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

class DiscImages : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!Shared().ok) GTEST_FAIL() << "fixture tools failed: " << ReadFile(Shared().log);
    }
    std::filesystem::path ImagePath(const std::string& kind) {
        if (kind == "iso") return Shared().iso;
        if (kind == "bin") return Shared().bin;
        if (kind == "cue") return Shared().cue;
        return Shared().Chd(kind);
    }
};

}  // namespace

TEST(DiscFixture, DirectoryRecordEndsExactlyAtTheSectorEnd) {
    ASSERT_TRUE(Shared().ok) << ReadFile(Shared().log);
    auto disc = Disc::Open(Shared().iso);
    ASSERT_TRUE(disc) << disc.ErrorText();
    const auto exact = (*disc)->FindEntry("EXACT");
    ASSERT_TRUE(exact);
    ASSERT_GT(exact->size, 2048u);
    const std::string iso = ReadFile(Shared().iso);
    const auto* sector = reinterpret_cast<const uint8_t*>(iso.data()) + size_t{exact->sector} * 2048;
    uint32_t offset = 0;
    while (offset < 2048 && sector[offset] != 0) offset += sector[offset];
    EXPECT_EQ(offset, 2048u);
}

TEST_P(DiscImages, EveryFileEqualsIsoinfoExtraction) {
    const auto path = ImagePath(GetParam());
    if (path.empty()) GTEST_SKIP() << "this chdman has no codec " << GetParam();
    auto disc = Disc::Open(path);
    ASSERT_TRUE(disc) << disc.ErrorText();
    EXPECT_EQ((*disc)->Label(), "OVFIXTURE");
    size_t files = 0;
    for (const DiscEntry& entry : (*disc)->Entries()) {
        if (entry.directory) continue;
        ++files;
        SCOPED_TRACE(entry.path);
        auto it = Shared().isoNames.find(entry.path);
        ASSERT_NE(it, Shared().isoNames.end());
        const std::string expected =
            Capture("isoinfo -i " + Quote(Shared().iso.string()) + " -x " + Quote(it->second));
        auto bytes = (*disc)->ReadFile(entry);
        ASSERT_TRUE(bytes) << bytes.ErrorText();
        ASSERT_EQ(bytes->size(), expected.size());
        EXPECT_TRUE(std::string(bytes->begin(), bytes->end()) == expected);
    }
    EXPECT_EQ(files, Shared().isoNames.size());
    EXPECT_TRUE((*disc)->FindEntry(DeepPath(16) + "LEAF.TXT"));
    EXPECT_TRUE((*disc)->FindEntry("README.TXT"));
}

TEST_P(DiscImages, ChdSectorsEqualTheBin) {
    if (GetParam() == "iso" || GetParam() == "bin" || GetParam() == "cue") GTEST_SKIP();
    const auto path = ImagePath(GetParam());
    if (path.empty()) GTEST_SKIP() << "this chdman has no codec " << GetParam();
    auto disc = Disc::Open(path);
    ASSERT_TRUE(disc) << disc.ErrorText();
    const std::string bin = ReadFile(Shared().bin);
    DiscImage& image = (*disc)->Image();
    ASSERT_EQ(image.sectorCount, bin.size() / 2352);
    std::vector<uint8_t> sector(2352);
    const uint64_t decodedBefore = image.chd->HunksDecoded();
    for (uint32_t s = 0; s < image.sectorCount; ++s) {
        ASSERT_TRUE(image.ReadSectors(s, 1, sector)) << s;
        ASSERT_EQ(0, std::memcmp(sector.data(), bin.data() + size_t{s} * 2352, 2352)) << "sector " << s;
    }
    // Sequential reads decode each hunk once.
    EXPECT_EQ(image.chd->HunksDecoded() - decodedBefore,
              (image.sectorCount + image.sectorsPerHunk - 1) / image.sectorsPerHunk);
}

INSTANTIATE_TEST_SUITE_P(AllImages, DiscImages,
                         ::testing::Values("iso", "bin", "cue", "cdlz", "cdzl", "cdfl", "cdzs", "none"));

namespace {

std::string Patched(std::string bytes, size_t offset, std::string_view replacement) {
    bytes.replace(offset, replacement.size(), replacement);
    return bytes;
}

uint64_t Be64(const std::string& bytes, size_t offset) {
    uint64_t value = 0;
    for (size_t i = 0; i < 8; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}

// Opens a CHD and reads every sector; a failure must be an error, never a crash,
// and what is read must be the BIN's bytes.
struct ReadOutcome {
    std::string openError;
    std::string readError;
    bool allEqual = true;
};
ReadOutcome ReadAll(const std::filesystem::path& path, const std::string& bin) {
    ReadOutcome outcome;
    auto disc = Disc::Open(path);
    if (!disc) {
        outcome.openError = disc.ErrorText();
        return outcome;
    }
    DiscImage& image = (*disc)->Image();
    std::vector<uint8_t> sector(2352);
    for (uint32_t s = 0; s < image.sectorCount; ++s) {
        OV::Core::Status read = image.ReadSectors(s, 1, sector);
        if (!read) {
            if (outcome.readError.empty()) outcome.readError = read.ErrorText();
            continue;
        }
        if (std::memcmp(sector.data(), bin.data() + size_t{s} * 2352, 2352) != 0) outcome.allEqual = false;
    }
    return outcome;
}

}  // namespace

TEST(DamagedChd, HeaderFaultsAreNamedErrors) {
    ASSERT_TRUE(Shared().ok);
    const auto source = Shared().Chd("cdlz");
    ASSERT_FALSE(source.empty());
    const std::string good = ReadFile(source);
    const auto path = Shared().dir / "damaged.chd";
    const std::string prefix = "cannot open CHD " + path.string() + ": ";
    const std::string eight(8, '\xFF');
    const std::pair<std::string, std::string> cases[] = {
        {Patched(good, 0, "X"), prefix + "not a CHD file (no MComprHD tag)"},
        {good.substr(0, 10), prefix + "not a CHD file (too short for a header)"},
        {Patched(good, 12, std::string("\0\0\0\4", 4)), prefix + "unsupported CHD version 4; version 5 is read"},
        {Patched(good, 8, std::string("\0\0\0\x20", 4)), prefix + "damaged CHD header (wrong header length)"},
        {Patched(good, 16, "zzzz"), prefix + "unsupported CHD codec 'zzzz'"},
        {Patched(good, 32, eight), prefix + "damaged CHD header (logical size 18446744073709551615)"},
        {Patched(good, 40, eight), prefix + "damaged CHD header (map offset outside the file)"},
        {Patched(good, 56, std::string(4, '\0')), prefix + "damaged CHD header (hunk size 0)"},
        {Patched(good, 56, std::string("\x7F\xFF\xFF\xFF", 4)), prefix + "damaged CHD header (hunk size 2147483647)"},
        {Patched(good, 60, std::string("\0\0\x09\x30", 4)), path.string() + " is not a CD image"},
        {Patched(good, 104, "\x01"), prefix + "CHD needs a parent image, which is not supported"},
        {Patched(good, 48, eight), prefix + "damaged CHD metadata (item outside the file)"},
        // The first metadata item names itself as the next one.
        {Patched(good, 124 + 8, std::string("\0\0\0\0\0\0\0\x7C", 8)), prefix + "damaged CHD metadata (chain loops)"},
        {good.substr(0, good.size() / 2), prefix + "damaged CHD header (map offset outside the file)"},
    };
    for (const auto& [bytes, error] : cases) {
        SCOPED_TRACE(error);
        WriteFile(path, bytes);
        auto disc = Disc::Open(path);
        EXPECT_EQ(disc.ErrorText(), error);
    }
}

TEST(DamagedChd, EveryMapByteFlipIsCaughtOrHarmless) {
    ASSERT_TRUE(Shared().ok);
    const std::string good = ReadFile(Shared().Chd("cdlz"));
    const std::string bin = ReadFile(Shared().bin);
    const uint64_t mapOffset = Be64(good, 40);
    const auto path = Shared().dir / "map.chd";
    size_t caught = 0;
    for (size_t at = mapOffset; at < good.size(); ++at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        WriteFile(path, bytes);
        const ReadOutcome outcome = ReadAll(path, bin);
        SCOPED_TRACE(at);
        EXPECT_TRUE(outcome.allEqual);
        if (!outcome.openError.empty()) {
            ++caught;
            EXPECT_EQ(outcome.openError.rfind("cannot open CHD " + path.string() + ": damaged CHD map (", 0), 0u)
                << outcome.openError;
        }
    }
    // The map's CRC catches flips in the coded map; only its header's spare byte may pass.
    EXPECT_GE(caught + 1, good.size() - mapOffset);
}

TEST(DamagedChd, DamagedHunkDataFailsTheRead) {
    ASSERT_TRUE(Shared().ok);
    const std::string bin = ReadFile(Shared().bin);
    // Uncompressed CHDs keep no per-hunk checksum; like a BIN, their damage shows only in the data.
    for (const char* codec : {"cdlz", "cdzl", "cdfl"}) {
        SCOPED_TRACE(codec);
        const std::string good = ReadFile(Shared().Chd(codec));
        const uint64_t mapOffset = Be64(good, 40);
        const uint64_t dataStart = 124 + 512;  // past the header and the track metadata
        const uint64_t dataEnd = std::string_view(codec) == "none" ? good.size() : mapOffset;
        const auto path = Shared().dir / "hunk.chd";
        size_t failed = 0;
        const size_t steps = 40;
        for (size_t step = 0; step < steps; ++step) {
            std::string bytes = good;
            const size_t at = dataStart + (dataEnd - dataStart) * step / steps;
            bytes[at] = static_cast<char>(bytes[at] ^ 0x21);
            WriteFile(path, bytes);
            const ReadOutcome outcome = ReadAll(path, bin);
            SCOPED_TRACE(at);
            EXPECT_TRUE(outcome.allEqual);
            if (!outcome.readError.empty()) {
                ++failed;
                EXPECT_NE(outcome.readError.find("CHD read failed at sector "), std::string::npos);
                EXPECT_NE(outcome.readError.find(path.string() + ": hunk "), std::string::npos) << outcome.readError;
            }
        }
        EXPECT_GT(failed, steps / 2);
    }
}

TEST(ChdTracks, OnlyOneGaplessDataTrackIsAccepted) {
    ASSERT_TRUE(Shared().ok);
    const auto& dir = Shared().dir;
    const std::pair<std::string, std::string> cases[] = {
        {"FILE \"tree.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
         "  TRACK 02 MODE2/2352\n    INDEX 01 00:01:00\n",
         " has more than one track; one is supported"},
        {"FILE \"tree.bin\" BINARY\n  TRACK 01 MODE2/2352\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n",
         ": CHD gaps are not supported"},
        {"FILE \"tree.iso\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n",
         ": unsupported CHD track type 'MODE1'"},
    };
    int index = 0;
    for (const auto& [sheet, error] : cases) {
        SCOPED_TRACE(sheet);
        const auto cue = dir / fmt::format("tracks{}.cue", index);
        const auto chd = dir / fmt::format("tracks{}.chd", index++);
        WriteFile(cue, sheet);
        ASSERT_TRUE(RunTool({"chdman", "createcd", "-f", "-i", cue.string(), "-o", chd.string()}, Shared().log));
        EXPECT_EQ(Disc::Open(chd).ErrorText(), chd.string() + error);
    }
}

TEST(ChdMode1, StrippedEccIsRebuiltWithTheAddress) {
    ASSERT_TRUE(Shared().ok);
    const auto& dir = Shared().dir;
    const std::string bin = OV::Test::WrapIsoSectors(ReadFile(Shared().iso), true);
    WriteFile(dir / "mode1.bin", bin);
    WriteFile(dir / "mode1.cue", OV::Test::CueSheet("mode1.bin", "MODE1/2352"));
    for (const char* codec : {"cdlz", "cdzl"}) {
        SCOPED_TRACE(codec);
        const auto chd = dir / fmt::format("mode1-{}.chd", codec);
        ASSERT_TRUE(RunTool({"chdman", "createcd", "-f", "-i", (dir / "mode1.cue").string(), "-o", chd.string(), "-c", codec},
                        Shared().log));
        const ReadOutcome outcome = ReadAll(chd, bin);
        EXPECT_EQ(outcome.openError, "");
        EXPECT_EQ(outcome.readError, "");
        EXPECT_TRUE(outcome.allEqual);
        auto disc = Disc::Open(chd);
        ASSERT_TRUE(disc);
        EXPECT_EQ((*disc)->Image().userDataOffset, 16u);
        EXPECT_EQ(*(*disc)->ReadFileByPath("README.TXT"), (std::vector<uint8_t>{
            'l', 'o', 'w', 'e', 'r', '-', 'c', 'a', 's', 'e', ' ', 'n', 'a', 'm', 'e', '\n'}));
    }
}

TEST(IsoTools, TreeDeeperThanTheLimitIsRefused) {
    TempDir dir;
    WriteFile(dir / "tree" / (DeepPath(17) + "LEAF.TXT"), "too deep\n");
    const auto iso = dir / "deep.iso";
    ASSERT_TRUE(RunTool({"xorriso", "-as", "mkisofs", "-quiet", "--norock", "-D", "-o", iso.string(), (dir / "tree").string()},
                    dir / "log"))
        << ReadFile(dir / "log");
    EXPECT_EQ(Disc::Open(iso).ErrorText(), "ISO9660 directory nesting exceeds the limit");
    WriteFile(dir / "deep.bin", OV::Test::WrapIsoSectors(ReadFile(iso), false));
    EXPECT_EQ(Disc::Open(dir / "deep.bin").ErrorText(), "ISO9660 directory nesting exceeds the limit");
}
