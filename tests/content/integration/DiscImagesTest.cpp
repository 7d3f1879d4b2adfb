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

std::string Random(size_t size, uint32_t seed) {
    std::string data(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : data) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return data;
}

bool Run(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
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
        add("SUB/SECTOR.BIN", Random(2048, 1));
        add("SUB/SECTOR1.BIN", Random(2049, 2));
        add("SUB/Mixed.Bin", Random(4095, 3));
        add("BIG/BIG.DAT", Random(300000, 4));
        add(DeepPath(16) + "LEAF.TXT", "sixteen levels down\n");
        // "." and ".." (34 bytes each) and 45 records of 44 bytes fill the first
        // directory sector exactly; the rest continue in the next sector.
        for (int i = 0; i < 47; ++i) add(fmt::format("EXACT/F{:04}.BIN", i), Random(10 + i, 100 + i));
        iso = dir / "tree.iso";
        if (!Run({"xorriso", "-as", "mkisofs", "-quiet", "--norock", "-D", "-allow-lowercase", "-V", "OVFIXTURE", "-o",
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
        const bool made = Run({"chdman", "createcd", "-f", "-i", cue.string(), "-o", path.string(), "-c", codec}, log);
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

INSTANTIATE_TEST_SUITE_P(AllImages, DiscImages, ::testing::Values("iso", "bin", "cue", "cdlz", "cdzl", "cdfl", "cdzs"));
