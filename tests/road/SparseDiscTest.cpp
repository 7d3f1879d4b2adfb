// The sparse disc writer: files land at their chosen sectors (or the first free run),
// the image lists and reads the same as CUE/BIN and as chdman's CHD, the gaps are holes,
// and a layout that cannot be written is refused before anything is written.
#include "support/SparseDisc.h"

#include "content/Disc.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sys/stat.h>

namespace OV::Test {
namespace {

namespace fs = std::filesystem;

const fs::path kExtract = fs::path(OV_TEST_BIN_DIR) / "OV.Extract";

std::string Pattern(size_t bytes, uint32_t seed) {
    std::string data(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = static_cast<char>(seed >> 16);
    }
    return data;
}

std::vector<std::string> StreamSectors(uint32_t count) {
    std::vector<std::string> sectors;
    for (uint32_t i = 0; i < count; ++i)
        sectors.push_back(RawMode2Sector(1, 1, 0x48, 0, Pattern(2328, i + 1)));
    return sectors;
}

// The root and three folders (sectors 18-21) before the files: A at 30; B, C and TOP
// each in the first free run that holds it (22; past A at 33; the gap 27-29 left
// before A); the movie at 100, Z far out.
SparseDiscLayout SmallLayout() {
    return {"OVSPARSE",
            {{"DATA/A.DAT", 30, Pattern(5000, 1), {}},
             {"DATA/B.DAT", 0, Pattern(9000, 2), {}},
             {"DATA/C.DAT", 0, Pattern(10 * 2048, 3), {}},
             {"MOV/M.STR", 100, {}, StreamSectors(10)},
             {"FAR/Z.DAT", 20000, Pattern(3000, 4), {}},
             {"TOP.TXT", 0, "top\n", {}}}};
}

TEST(SparseDisc, FilesLieAtTheirSectorsInEveryImageForm) {
    TempDir dir;
    const SparseDiscLayout layout = SmallLayout();
    const Core::Result<std::map<std::string, uint32_t>> placement = SparseDiscPlacement(layout);
    ASSERT_TRUE(placement) << placement.ErrorText();
    EXPECT_EQ(*placement, (std::map<std::string, uint32_t>{{"DATA/A.DAT", 30}, {"DATA/B.DAT", 22}, {"DATA/C.DAT", 33},
                                                           {"MOV/M.STR", 100}, {"FAR/Z.DAT", 20000}, {"TOP.TXT", 27}}));
    const Core::Status written = WriteSparseDisc(layout, dir / "s.bin", dir / "s.cue");
    ASSERT_TRUE(written) << written.ErrorText();
    EXPECT_EQ(fs::file_size(dir / "s.bin"), uint64_t{20002} * kRawDiscSectorBytes);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "s.bin").c_str(), &info), 0);
    EXPECT_LT(uint64_t(info.st_blocks) * 512, uint64_t{1} << 20) << "the gaps are written out";
    ASSERT_TRUE(MakeChd(dir / "s.cue", dir / "s.chd", dir / "chdman.log")) << ReadFile(dir / "chdman.log");

    const std::vector<std::string> lines = {
        "      19       2048 d- DATA\n", "      20       2048 d- FAR\n", "      21       2048 d- MOV\n",
        "      30       5000 -- DATA/A.DAT\n", "      22       9000 -- DATA/B.DAT\n",
        "      33      20480 -- DATA/C.DAT\n", "     100      20480 -x MOV/M.STR\n",
        "   20000       3000 -- FAR/Z.DAT\n", "      27          4 -- TOP.TXT\n"};
    std::string first;
    for (const char* image : {"s.cue", "s.bin", "s.chd"}) {
        const fs::path log = dir / (std::string(image) + ".txt");
        const Core::Result<int32_t> run = Core::RunProcess({kExtract.string(), "list", (dir / image).string()}, log);
        ASSERT_TRUE(run && *run == 0) << image << ": " << ReadFile(log);
        const std::string listing = ReadFile(log);
        for (const std::string& line : lines) EXPECT_NE(listing.find(line), std::string::npos) << image << line << listing;
        EXPECT_TRUE(listing.ends_with("9 entries, label 'OVSPARSE'\n")) << listing;

        Core::Result<std::unique_ptr<Content::Disc>> disc = Content::Disc::Open(dir / image);
        ASSERT_TRUE(disc) << disc.ErrorText();
        for (const PlacedFile& file : layout.files) {
            if (!file.raw.empty()) continue;
            Core::Result<std::vector<uint8_t>> bytes = (*disc)->ReadFileByPath(file.path);
            ASSERT_TRUE(bytes) << bytes.ErrorText();
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), file.data) << image << " " << file.path;
        }
        // The movie's sectors as given, with their own addresses.
        const std::optional<Content::DiscEntry> movie = (*disc)->FindEntry("MOV/M.STR");
        ASSERT_TRUE(movie);
        EXPECT_TRUE(movie->stream);
    }
    // The raw sectors as given, with their own addresses.
    const std::string image = ReadFile(dir / "s.bin");
    const std::string sector = image.substr(size_t{105} * kRawDiscSectorBytes, kRawDiscSectorBytes);
    EXPECT_EQ(sector.substr(16), layout.files[3].raw[5].substr(16));
    uint8_t address[3];
    Content::WriteSectorAddress(address, 105);
    EXPECT_EQ(sector.substr(12, 3), std::string(reinterpret_cast<char*>(address), 3));

    // The same layout gives the same bytes.
    ASSERT_TRUE(WriteSparseDisc(layout, dir / "t.bin", dir / "t.cue"));
    EXPECT_TRUE(ReadFile(dir / "t.bin") == image);
    EXPECT_EQ(ReadFile(dir / "t.cue"), "FILE \"t.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
}

// A folder of more names than one sector holds: its records go on in the next sector
// (none crosses a sector boundary) and every name is found.
TEST(SparseDisc, AFolderOfManyNamesSpansSectors) {
    TempDir dir;
    SparseDiscLayout layout{"OVMANY", {}};
    for (int i = 0; i < 70; ++i) layout.files.push_back({fmt::format("MAP/ROOM{:04}.DAT", i), 0, fmt::format("room {}", i), {}});
    ASSERT_TRUE(WriteSparseDisc(layout, dir / "m.bin", dir / "m.cue"));
    Core::Result<std::unique_ptr<Content::Disc>> disc = Content::Disc::Open(dir / "m.cue");
    ASSERT_TRUE(disc) << disc.ErrorText();
    EXPECT_EQ((*disc)->Entries().size(), 71u);
    const std::optional<Content::DiscEntry> folder = (*disc)->FindEntry("MAP");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->size, 3u * 2048);  // 62-byte records, 33 to a sector: 72 with the two dot records
    for (const PlacedFile& file : layout.files) {
        Core::Result<std::vector<uint8_t>> bytes = (*disc)->ReadFileByPath(file.path);
        ASSERT_TRUE(bytes) << file.path << ": " << bytes.ErrorText();
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), file.data);
    }
}

TEST(SparseDisc, RefusesLayoutsItCannotWrite) {
    struct Case {
        const char* name;
        std::vector<PlacedFile> files;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"overlap", {{"A.DAT", 40, std::string(3 * 2048, 'a'), {}}, {"B.DAT", 42, "b", {}}},
         "\"B.DAT\" at sector 42 overlaps \"A.DAT\" at sector 40"},
        {"overlap from below", {{"A.DAT", 40, "a", {}}, {"B.DAT", 39, std::string(2049, 'b'), {}}},
         "\"B.DAT\" at sector 39 overlaps \"A.DAT\" at sector 40"},
        {"volume sectors", {{"D/A.DAT", 19, "a", {}}}, "\"D/A.DAT\" at sector 19 lies in the volume's own sectors (below 20)"},
        {"raw sector size", {{"M.STR", 0, {}, {std::string(2048, '\0')}}}, "a raw sector of \"M.STR\" is 2048 bytes"},
        {"twice", {{"A.DAT", 0, "a", {}}, {"A.DAT", 50, "a", {}}}, "\"A.DAT\" is given twice"},
        {"file and folder", {{"A", 0, "a", {}}, {"A/B.DAT", 0, "b", {}}}, "\"A\" is both a file and a folder"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const Core::Status written = WriteSparseDisc({"BAD", c.files}, dir / "x.bin", dir / "x.cue");
        ASSERT_FALSE(written) << c.name;
        EXPECT_NE(written.ErrorText().find(c.message), std::string::npos) << c.name << ": " << written.ErrorText();
        EXPECT_FALSE(fs::exists(dir / "x.bin")) << c.name;
        EXPECT_FALSE(fs::exists(dir / "x.cue")) << c.name;
    }
    // Touching runs are no overlap.
    TempDir dir;
    EXPECT_TRUE(WriteSparseDisc({"OK", {{"A.DAT", 40, std::string(2048, 'a'), {}}, {"B.DAT", 41, "b", {}}}},
                                dir / "x.bin", dir / "x.cue"));
}

}  // namespace
}  // namespace OV::Test
