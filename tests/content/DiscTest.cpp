// Disc images (ISO, raw BIN, CUE), the ISO 9660 directory walk and folder discs.
#include "content/DiscFixtures.h"

#include "content/CdSector.h"
#include "content/Disc.h"
#include "support/Fifo.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <thread>

using namespace OV::Content;
using OV::Test::IsoImage;
using OV::Test::TempDir;
using OV::Test::WrapIsoSectors;
using OV::Test::WriteFile;

namespace {

std::string Pattern(size_t size, uint8_t seed) {
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 31 + seed) & 0xFF);
    return data;
}

// root: BATTLE/BATTLE.PRG (3000 bytes), MOV/TITLE.STR (interleaved), MOV/DATA.BIN,
// readme.txt;1 (lower case), EMPTY.DAT;1 (0 bytes).
IsoImage StandardTree() {
    IsoImage iso(28);
    iso.WritePvd("OVTEST  \0\0", 18, 2048);
    iso.WriteDirectory(18, 18,
                       {{"BATTLE", 19, 2048, true},
                        {"EMPTY.DAT;1", 23, 0},
                        {"MOV", 20, 2048, true},
                        {"readme.txt;1", 22, 5}});
    iso.WriteDirectory(19, 18, {{"BATTLE.PRG;1", 24, 3000}});
    iso.WriteDirectory(20, 18, {{"DATA.BIN;1", 26, 4, false, 0x0D55}, {"TITLE.STR;1", 27, 2048, false, 0x2555}});
    iso.WriteFileData(22, "hello");
    iso.WriteFileData(24, Pattern(3000, 7));
    iso.WriteFileData(26, "data");
    return iso;
}

OV::Core::Result<std::unique_ptr<Disc>> OpenBytes(const TempDir& dir, const std::string& name, const std::string& bytes) {
    WriteFile(dir / name, bytes);
    return Disc::Open(dir / name);
}

// Appends 36-byte file records from offset while they end at or before limit.
uint32_t FillRecords(uint8_t* directory, uint32_t offset, uint32_t limit) {
    for (int n = 0; offset + 36 <= limit; ++n)
        offset += IsoImage::PutRecord(directory + offset, fmt::format("F{:02}", n % 100), 22, 1, false);
    return offset;
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace

TEST(NormalizeDiscPath, Cases) {
    const std::pair<const char*, const char*> cases[] = {
        {"\\slus_077.13;1", "SLUS_077.13"}, {"battle/battle.prg", "BATTLE/BATTLE.PRG"}, {"///", ""},
        {"A\\B\\c.bin;2", "A/B/C.BIN"},     {"NOVERSION", "NOVERSION"},               {"x;1;2", "X"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeDiscPath(in), out) << in;
}

TEST(Disc, ReadsTheTreeFromIsoBinAndCue) {
    TempDir dir;
    const std::string iso = StandardTree().Iso();
    WriteFile(dir / "mode2.bin", WrapIsoSectors(iso, false));
    WriteFile(dir / "mode1.bin", WrapIsoSectors(iso, true));
    WriteFile(dir / "m2.cue", OV::Test::CueSheet("mode2.bin", "MODE2/2352"));
    WriteFile(dir / "m1.cue", OV::Test::CueSheet("mode1.bin", "MODE1/2352"));
    WriteFile(dir / "plain.iso", iso);
    WriteFile(dir / "c2048.cue", OV::Test::CueSheet("plain.iso", "MODE2/2048"));
    for (const char* name : {"plain.iso", "mode2.bin", "m2.cue", "m1.cue", "c2048.cue"}) {
        SCOPED_TRACE(name);
        auto disc = Disc::Open(dir / name);
        ASSERT_TRUE(disc) << disc.ErrorText();
        EXPECT_EQ((*disc)->Label(), "OVTEST");
        std::vector<std::string> paths;
        for (const DiscEntry& e : (*disc)->Entries()) paths.push_back(e.path);
        EXPECT_EQ(paths, (std::vector<std::string>{"BATTLE", "BATTLE/BATTLE.PRG", "EMPTY.DAT", "MOV", "MOV/DATA.BIN",
                                                   "MOV/TITLE.STR", "README.TXT"}));
        auto prg = (*disc)->ReadFileByPath("battle\\battle.prg;1");
        ASSERT_TRUE(prg) << prg.ErrorText();
        EXPECT_EQ(Bytes(*prg), Pattern(3000, 7));
        EXPECT_EQ(Bytes(*(*disc)->ReadFileByPath("README.TXT")), "hello");
        auto empty = (*disc)->ReadFileByPath("EMPTY.DAT");
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->empty());
        EXPECT_EQ((*disc)->ReadFileByPath("MOV").ErrorText(), "MOV is a directory");
        EXPECT_EQ((*disc)->ReadFileByPath("NOPE").ErrorText(), "file not on disc: NOPE");
        EXPECT_TRUE((*disc)->FindEntry("MOV/TITLE.STR")->stream);
        EXPECT_FALSE((*disc)->FindEntry("MOV/DATA.BIN")->stream);
        EXPECT_TRUE((*disc)->FindEntry("/mov")->directory);
        EXPECT_EQ((*disc)->FindEntry("BATTLE/BATTLE.PRG")->sector, 24u);
    }
}

TEST(Disc, SectorGeometryAndRawReads) {
    TempDir dir;
    std::string bin = WrapIsoSectors(StandardTree().Iso(), false);
    bin.resize(1000000, '\0');
    auto disc = OpenBytes(dir, "padded.bin", bin);
    ASSERT_TRUE(disc) << disc.ErrorText();
    DiscImage& image = (*disc)->Image();
    EXPECT_EQ(image.sectorCount, 425u);
    EXPECT_EQ(image.sectorSize, 2352u);
    EXPECT_EQ(image.userDataOffset, 24u);

    std::vector<uint8_t> sector(2352);
    EXPECT_TRUE(image.ReadSectors(424, 1, sector));
    EXPECT_TRUE(image.ReadSectors(0, 1, sector));
    EXPECT_EQ(std::string(bin.data(), 2352), Bytes(sector));
    EXPECT_EQ(image.ReadSectors(425, 1, sector).ErrorText(), "sector 425+1 beyond end of disc");
    EXPECT_EQ(image.ReadSectors(424, 2, sector).ErrorText(), "output buffer too small");
    EXPECT_EQ(image.ReadSectors(4294967295u, 1, sector).ErrorText(), "sector 4294967295+1 beyond end of disc");

    // The same 2,048-byte image read as .iso works and as .img (raw sectors) does not.
    const std::string iso = StandardTree().Iso();
    EXPECT_TRUE(OpenBytes(dir, "same.iso", iso));
    EXPECT_EQ(OpenBytes(dir, "same.img", iso).ErrorText(), "no ISO9660 primary volume descriptor at sector 16");
}

TEST(Disc, ConcurrentSectorReadsAreWhole) {
    TempDir dir;
    const std::string bin = WrapIsoSectors(StandardTree().Iso(), false);
    auto disc = OpenBytes(dir, "t.bin", bin);
    ASSERT_TRUE(disc);
    DiscImage& image = (*disc)->Image();
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::vector<uint8_t> buffer(2352);
            for (int i = 0; i < 2000; ++i) {
                const uint32_t s = static_cast<uint32_t>((i * 7 + t) % image.sectorCount);
                if (!image.ReadSectors(s, 1, buffer) ||
                    std::memcmp(buffer.data(), bin.data() + size_t{s} * 2352, 2352) != 0)
                    ++mismatches;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(Disc, CueSheets) {
    TempDir dir;
    WriteFile(dir / "d.bin", WrapIsoSectors(StandardTree().Iso(), false));
    const std::pair<std::string, std::string> cases[] = {
        // Read by directive: a word inside another directive is not that directive.
        {"REM written by \"CUE FILE maker\" 1.0\nFILE \"d.bin\" BINARY\n  TRACK 01 MODE2/2352\n  INDEX 01 00:00:00\n", ""},
        {"TITLE \"TRACK ONE\"\nFILE \"d.bin\" BINARY\n  TRACK 01 MODE2/2352\n  INDEX 01 00:00:00\n", ""},
        {"FILE \"d.bin\" BINARY\n  TRACK 01 MODE2/2352 \n  INDEX 01 00:00:00\n", ""},
        {"FILE d.bin BINARY\n\tTRACK 01 MODE2/2352\n", ""},
        {"\xEF\xBB\xBF" "FILE \"d.bin\"BINARY\nTRACK 1 MODE2/2352\nFLAGS DCP\nINDEX 00 00:00:00\nINDEX 1 00:00:00\n", ""},
        {"REM FILE \"other.bin\" BINARY\nTRACK 01 MODE2/2352\n", "cue sheet has no FILE entry"},
        {"FILE \"d.bin BINARY\nTRACK 01 MODE2/2352\n", (dir / "x.cue").string() + ": the FILE name has no closing quote"},
        {"FILE \"\" BINARY\nTRACK 01 MODE2/2352\n", (dir / "x.cue").string() + ": FILE has no file name"},
        {"FILE \"d.bin\" BINARY\nTRACK 01 MODE2/2352\nFILE \"d.bin\" BINARY\n",
         (dir / "x.cue").string() + " names more than one file; one is supported"},
        {std::string("FILE \"d.bin\0x\" BINARY\nTRACK 01 MODE2/2352\n", 42),
         (dir / "x.cue").string() + ": a NUL byte in the cue sheet (save it as UTF-8 text)"},
        {"FILE \"d.bin\" BINARY\n  TRACK 01 AUDIO\n", "unsupported cue track mode 'AUDIO'"},
        {"FILE \"d.bin\" BINARY\n", "unsupported cue track mode ''"},
        {"file \"d.bin\" binary\r\n  track 01 mode2/2352\r\n    index 01 00:00:00\r\n", ""},
        {"REM comment\nFILE \"d.bin\" BINARY\n  TRACK 01 MODE2/2352\n  INDEX 01 00:00:00\n", ""},
        {"FILE \"missing.bin\" BINARY\n  TRACK 01 MODE2/2352\n", "cannot open disc image " + (dir / "missing.bin").string() + ": " + std::strerror(ENOENT)},
        {"FILE \"d.bin\" BINARY\n  TRACK 01 MODE2/2352\n  INDEX 01 00:00:00\n  TRACK 02 AUDIO\n  INDEX 01 10:00:00\n",
         (dir / "x.cue").string() + " has more than one track; one is supported"},
        {"FILE \"d.bin\" BINARY\n  TRACK 01 MODE2/2352\n  PREGAP 00:02:00\n  INDEX 01 00:00:00\n",
         (dir / "x.cue").string() + ": gaps are not supported"},
        {"FILE \"d.bin\" BINARY\n  TRACK 01 MODE2/2352\n  INDEX 00 00:00:00\n  INDEX 01 00:02:00\n",
         (dir / "x.cue").string() + ": gaps are not supported"},
    };
    for (const auto& [sheet, error] : cases) {
        SCOPED_TRACE(sheet);
        auto disc = OpenBytes(dir, "x.cue", sheet);
        if (error.empty()) {
            EXPECT_TRUE(disc) << disc.ErrorText();
            if (disc) { EXPECT_EQ((*disc)->Entries().size(), 7u); }
        } else {
            EXPECT_EQ(disc.ErrorText(), error);
        }
    }
    EXPECT_EQ(Disc::Open(dir / "nothing.cue").ErrorText(), "disc path not found: " + (dir / "nothing.cue").string());
    // Neither a FIFO (which would block the read) nor an oversized file is read as a sheet.
    ASSERT_EQ(::mkfifo((dir / "fifo.cue").c_str(), 0600), 0);
    EXPECT_EQ(Disc::Open(dir / "fifo.cue").ErrorText(),
              "cannot open cue sheet " + (dir / "fifo.cue").string() + ": it is not a regular file");
    // Nor is a FIFO (or a folder) opened as an image, whether a sheet names it or it is
    // given itself: the open must not wait for a writer.
    OV::Test::MakeFifo(dir / "fifo.bin");
    OV::Test::MakeFifo(dir / "fifo.iso");
    OV::Test::MakeFifo(dir / "fifo.chd");
    std::filesystem::create_directory(dir / "folder.bin");
    WriteFile(dir / "to-fifo.cue", "FILE \"fifo.bin\" BINARY\n  TRACK 01 MODE2/2352\n");
    WriteFile(dir / "to-folder.cue", "FILE \"folder.bin\" BINARY\n  TRACK 01 MODE2/2352\n");
    const std::pair<const char*, std::string> refused[] = {
        {"to-fifo.cue", "cannot open disc image " + (dir / "fifo.bin").string() + ": not a regular file"},
        {"to-folder.cue", "cannot open disc image " + (dir / "folder.bin").string() + ": not a regular file"},
        {"fifo.iso", "cannot open disc image " + (dir / "fifo.iso").string() + ": not a regular file"},
        {"fifo.bin", "cannot open disc image " + (dir / "fifo.bin").string() + ": not a regular file"},
        {"fifo.chd", "cannot open CHD " + (dir / "fifo.chd").string() + ": not a regular file"},
    };
    for (const auto& [name, error] : refused) {
        const std::filesystem::path fifo = dir / (std::string_view(name) == "to-fifo.cue" ? "fifo.bin" : name);
        EXPECT_EQ(OV::Test::CallBounded(fifo, [&] { return Disc::Open(dir / name).ErrorText(); }), error) << name;
    }
    EXPECT_EQ(OpenBytes(dir, "big.cue", std::string((1u << 20) + 1, ' ')).ErrorText(),
              "cue sheet " + (dir / "big.cue").string() + " is larger than 1 MiB");
}

TEST(Disc, TruncatedBinFailsToReadFiles) {
    TempDir dir;
    std::string bin = WrapIsoSectors(StandardTree().Iso(), false);
    bin.resize(2352 * 25 + 100);  // BATTLE.PRG (sectors 24-25) loses its last sector
    auto disc = OpenBytes(dir, "cut.bin", bin);
    ASSERT_TRUE(disc) << disc.ErrorText();
    EXPECT_EQ((*disc)->ReadFileByPath("BATTLE/BATTLE.PRG").ErrorText(), "file extends beyond disc: BATTLE/BATTLE.PRG");
    bin.resize(2352 * 18);  // the root directory is gone
    EXPECT_EQ(OpenBytes(dir, "cut.bin", bin).ErrorText(), "ISO9660 directory extends beyond the disc image");
    EXPECT_EQ(OpenBytes(dir, "cut.bin", std::string(2352 * 10, '\0')).ErrorText(), "sector 16+1 beyond end of disc");
}

TEST(IsoDirectory, RecordLayoutRules) {
    TempDir dir;
    {
        // Records filling sector 0 of the root exactly, then more in sector 1.
        IsoImage iso(24);
        iso.WritePvd("X", 18, 4096);
        uint8_t* root = iso.Sector(18);
        uint32_t offset = IsoImage::PutRecord(root, std::string_view("\0", 1), 18, 4096, true);
        offset += IsoImage::PutRecord(root + offset, std::string_view("\1", 1), 18, 4096, true);
        offset = FillRecords(root, offset, 2048 - 100);
        const uint32_t last = 2048 - offset;  // one record ending exactly at the sector end
        const std::string name(last - 33 - ((last - 33) % 2 == 0 ? 1 : 0), 'E');
        ASSERT_EQ(IsoImage::RecordLength(name), last);
        offset += IsoImage::PutRecord(root + offset, name, 22, 1, false);
        ASSERT_EQ(offset, 2048u);
        IsoImage::PutRecord(root + 2048, "NEXT.BIN;1", 22, 1, false);
        auto disc = OpenBytes(dir, "a.iso", iso.Iso());
        ASSERT_TRUE(disc) << disc.ErrorText();
        EXPECT_TRUE((*disc)->FindEntry(name));
        EXPECT_TRUE((*disc)->FindEntry("NEXT.BIN"));
    }
    struct Case {
        const char* what;
        std::function<void(IsoImage&)> damage;
        std::string error;
    };
    const Case cases[] = {
        {"cross-sector record",
         [](IsoImage& iso) {
             iso.WritePvd("X", 18, 4096);
             const uint32_t offset = FillRecords(iso.Sector(18), 104, 2048 - 20);
             IsoImage::PutRecord(iso.Sector(18) + offset, "LONGNAME.BIN;1", 22, 1, false);
         },
         "truncated or cross-sector ISO9660 directory record"},
        {"record shorter than 34", [](IsoImage& iso) { iso.Sector(18)[68] = 20; },
         "truncated or cross-sector ISO9660 directory record"},
        {"name beyond record", [](IsoImage& iso) { iso.Sector(18)[68 + 32] = 200; },
         "ISO9660 file name extends beyond its directory record"},
        {"zero-length name", [](IsoImage& iso) { iso.Sector(18)[68 + 32] = 0; },
         "ISO9660 file name extends beyond its directory record"},
        {"no descriptor", [](IsoImage& iso) { iso.Sector(16)[1] = 'X'; }, "no ISO9660 primary volume descriptor at sector 16"},
        {"short root record", [](IsoImage& iso) { iso.Sector(16)[156] = 33; }, "truncated ISO9660 root directory record"},
        {"directory past the end", [](IsoImage& iso) { iso.Sector(18)[68 + 2] = 200; },
         "ISO9660 directory extends beyond the disc image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IsoImage iso(24);
        iso.WritePvd("X", 18, 2048);
        iso.WriteDirectory(18, 18, {{"SUB", 19, 2048, true}});  // the SUB record starts at offset 68
        iso.WriteDirectory(19, 18, {});
        c.damage(iso);
        EXPECT_EQ(OpenBytes(dir, "b.iso", iso.Iso()).ErrorText(), c.error);
    }
}

TEST(IsoDirectory, NestingLimit) {
    TempDir dir;
    for (int depth : {16, 17}) {
        SCOPED_TRACE(depth);
        IsoImage iso(20 + depth + 1);
        iso.WritePvd("DEEP", 18, 2048);
        uint32_t parent = 18;
        for (int level = 0; level <= depth; ++level) {
            const uint32_t extent = 18 + level;
            std::vector<IsoImage::Record> records;
            if (level < depth) records.push_back({"D" + std::to_string(level + 1), extent + 1, 2048, true});
            else records.push_back({"LEAF.TXT;1", 18, 1});
            iso.WriteDirectory(extent, parent, records);
            parent = extent;
        }
        auto disc = OpenBytes(dir, "deep.iso", iso.Iso());
        if (depth == 16) {
            ASSERT_TRUE(disc) << disc.ErrorText();
            EXPECT_TRUE((*disc)->FindEntry("D1/D2/D3/D4/D5/D6/D7/D8/D9/D10/D11/D12/D13/D14/D15/D16/LEAF.TXT"));
        } else {
            EXPECT_EQ(disc.ErrorText(), "ISO9660 directory nesting exceeds the limit");
        }
    }
}

TEST(IsoDirectory, RefusesRecordsPointingBackIntoTheTree) {
    TempDir dir;
    const std::pair<uint32_t, const char*> cases[] = {
        {18, "ISO9660 directory 'A/B/LOOP/' points back into the directory tree"},   // at the root
        {19, "ISO9660 directory 'A/B/LOOP/' points back into the directory tree"},   // at its grandparent
        {21, "ISO9660 directory 'C/' points back into the directory tree"},          // at the sibling branch C
    };
    for (const auto& [target, error] : cases) {
        IsoImage iso(24);
        iso.WritePvd("LOOP", 18, 2048);
        iso.WriteDirectory(18, 18, {{"A", 19, 2048, true}, {"C", 21, 2048, true}});
        iso.WriteDirectory(19, 18, {{"B", 20, 2048, true}});
        iso.WriteDirectory(20, 19, {{"LOOP", target, 2048, true}});
        iso.WriteDirectory(21, 18, {});
        EXPECT_EQ(OpenBytes(dir, "loop.iso", iso.Iso()).ErrorText(), error);
    }
}

TEST(IsoDirectory, RefusesUnsafeNames) {
    TempDir dir;
    const std::pair<std::string, std::string> cases[] = {
        {"..", "'..'"},          {".", "'.'"},           {";1", "';1'"},
        {"A/B", "'A/B'"},        {"A\\B", "'A\\x5CB'"},  {std::string("A\tB"), "'A\\x09B'"},
        {"A\nB;1", "'A\\x0AB;1'"}, {"..;1", "'..;1'"},   {std::string("A\x7F", 2), "'A\\x7F'"},
    };
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(shown);
        IsoImage iso(24);
        iso.WritePvd("BAD", 18, 2048);
        iso.WriteDirectory(18, 18, {{"SUB", 19, 2048, true}});
        iso.WriteDirectory(19, 18, {{name, 20, 1}});
        EXPECT_EQ(OpenBytes(dir, "bad.iso", iso.Iso()).ErrorText(),
                  "unsafe ISO9660 file name " + shown + " in directory 'SUB/'");
    }
}

TEST(FolderDisc, ListsAndReadsFiles) {
    TempDir dir;
    const auto root = dir / "Extracted";
    WriteFile(root / "mov" / "title.str", "movie");
    WriteFile(root / "BATTLE" / "battle.prg", "program");
    WriteFile(root / "empty.bin", "");
    auto disc = Disc::Open(root);
    ASSERT_TRUE(disc) << disc.ErrorText();
    EXPECT_EQ((*disc)->Label(), "Extracted");
    EXPECT_FALSE((*disc)->ImageBacked());
    std::vector<std::string> paths;
    for (const DiscEntry& e : (*disc)->Entries()) paths.push_back(e.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"BATTLE", "BATTLE/BATTLE.PRG", "EMPTY.BIN", "MOV", "MOV/TITLE.STR"}));
    const auto title = (*disc)->FindEntry("MOV/TITLE.STR");
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->stream);
    EXPECT_EQ(title->sector, 0u);
    EXPECT_EQ(title->size, 5u);
    EXPECT_EQ(Bytes(*(*disc)->ReadFileByPath("battle/battle.prg")), "program");
    EXPECT_TRUE((*disc)->ReadFileByPath("EMPTY.BIN")->empty());
    std::vector<uint8_t> buffer(2352);
    EXPECT_EQ((*disc)->Image().ReadSectors(0, 1, buffer).ErrorText(), "raw sector access requires a disc image");
    // A file that shrank after the scan.
    WriteFile(root / "mov" / "title.str", "mo");
    EXPECT_EQ((*disc)->ReadFileByPath("MOV/TITLE.STR").ErrorText(), "truncated file: MOV/TITLE.STR");
}

TEST(CdSector, EdcKnownAnswer) {
    const std::string check = "123456789";
    EXPECT_EQ(ComputeEdc(std::span(reinterpret_cast<const uint8_t*>(check.data()), check.size())), 0x6EC2EDC4u);
}

namespace {
uint8_t GfMul(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    while (b) {
        if (b & 1) product ^= a;
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1D : 0));
        b >>= 1;
    }
    return product;
}

// Both syndromes of one Reed-Solomon codeword (weights 1 and alpha^(n-1-i)) are zero.
bool CodewordValid(const std::vector<uint8_t>& word) {
    uint8_t s0 = 0, s1 = 0;
    for (uint8_t byte : word) {
        s0 ^= byte;
        s1 = static_cast<uint8_t>(GfMul(s1, 2) ^ byte);
    }
    return s0 == 0 && s1 == 0;
}
}  // namespace

TEST(CdSector, EncodedSectorsHaveValidParity) {
    for (bool mode1 : {true, false}) {
        SCOPED_TRACE(mode1 ? "mode 1" : "mode 2 form 1");
        const std::string data = Pattern(2048, 3);
        std::array<uint8_t, 2352> sector{};
        const std::span<const uint8_t, 2048> user(reinterpret_cast<const uint8_t*>(data.data()), 2048);
        if (mode1) EncodeMode1Sector(1234, user, sector);
        else EncodeMode2Form1Sector(1234, 0x08, user, sector);
        EXPECT_EQ(0, std::memcmp(sector.data(), kSectorSync, 12));
        EXPECT_EQ(sector[12], 0x00);  // 1234 + 150 = 00:18:34 in BCD
        EXPECT_EQ(sector[13], 0x18);
        EXPECT_EQ(sector[14], 0x34);
        EXPECT_EQ(sector[15], mode1 ? 1 : 2);
        const size_t edcAt = mode1 ? 2064 : 2072;
        const uint32_t edc = ComputeEdc(std::span<const uint8_t>(sector.data() + (mode1 ? 0 : 16), mode1 ? 2064 : 2056));
        EXPECT_EQ(edc, uint32_t{sector[edcAt]} | uint32_t{sector[edcAt + 1]} << 8 | uint32_t{sector[edcAt + 2]} << 16 |
                           uint32_t{sector[edcAt + 3]} << 24);
        std::array<uint8_t, 2352> covered = sector;
        if (!mode1) std::fill_n(covered.begin() + 12, 4, uint8_t{0});
        const uint8_t* base = covered.data() + 12;
        for (uint32_t column = 0; column < 86; ++column) {
            std::vector<uint8_t> word;
            for (uint32_t row = 0; row < 24; ++row) word.push_back(base[column + 86 * row]);
            word.push_back(covered[2076 + column]);
            word.push_back(covered[2076 + 86 + column]);
            ASSERT_TRUE(CodewordValid(word)) << "P " << column;
        }
        for (uint32_t diagonal = 0; diagonal < 52; ++diagonal) {
            std::vector<uint8_t> word;
            uint32_t index = (diagonal >> 1) * 86 + (diagonal & 1);
            for (uint32_t i = 0; i < 43; ++i) {
                word.push_back(base[index]);
                index = (index + 88) % 2236;
            }
            word.push_back(covered[2248 + diagonal]);
            word.push_back(covered[2248 + 52 + diagonal]);
            ASSERT_TRUE(CodewordValid(word)) << "Q " << diagonal;
        }
        EXPECT_TRUE(EccMatches(sector, !mode1));
        sector[500] ^= 1;
        EXPECT_FALSE(EccMatches(sector, !mode1));
    }
}
