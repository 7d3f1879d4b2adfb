// The extracted-content store behind files.tsv and the emulated CD sector reads.
#include "content/ContentState.h"
#include "content/ContentStore.h"
#include "content/DiscDrive.h"
#include "core/Log.h"
#include "support/TempDir.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>

#include <sys/stat.h>

using namespace OV::Content;
using OV::Core::LogLevel;
using OV::Core::LogRecord;
using OV::Test::TempDir;
using OV::Test::WriteFile;

namespace {

constexpr const char* kHeader = "lba\tsize\tform\tpath\n";

// Collects log records of channel "content" (and the first line of stack reports) while alive.
class LogCapture : public OV::Test::LogCapture {
public:
    LogCapture() : OV::Test::LogCapture(LogLevel::Trace, "*") {}
    std::vector<std::pair<LogLevel, std::string>> Records() const {
        std::vector<std::pair<LogLevel, std::string>> out;
        for (const OV::Test::CapturedRecord& r : Lines())
            if (r.channel == "content" || (r.channel == "stack" && !r.message.starts_with("  #")))
                out.emplace_back(r.level, r.message);
        return out;
    }
};

class ContentStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ResetContentState(); }
    void TearDown() override { ResetContentState(); }

    OV::Core::Status Load(const std::string& manifest) {
        WriteFile(dir_ / "files.tsv", manifest);
        return LoadContentStore(dir_.Path());
    }
    void AddFile(const std::string& relative, const std::string& bytes) { WriteFile(dir_ / "disc" / relative, bytes); }
    // The message quotes the line with its tabs shown as \x09.
    std::string BadLine(const std::string& line) {
        std::string shown;
        for (char c : line) shown += c == '\t' ? std::string("\\x09") : std::string(1, c);
        return "bad line in " + (dir_ / "files.tsv").string() + ": " + shown;
    }

    TempDir dir_;
};

std::string Fill(size_t size, char seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i % 13);
    return s;
}

}  // namespace

TEST_F(ContentStoreTest, LoadsRowsAndLogsTheSummary) {
    LogCapture log;
    ASSERT_TRUE(Load(std::string(kHeader) + "00016\t0\traw\tEMPTY.BIN\n" + "30\t2049\tmkv\tMOV/TITLE.STR\r\n" +
                     "20\t4096\traw\tA\tB\tC\n" + "25\t5\tstream\tX\r\r\n" + "4294967295\t4294967295\t\t"));
    const ContentStore* store = InstalledContentStore();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->Entries().size(), 5u);
    std::vector<uint32_t> sectors;
    for (const ContentEntry& e : store->Entries()) sectors.push_back(e.sector);
    EXPECT_EQ(sectors, (std::vector<uint32_t>{16, 20, 25, 30, 4294967295u}));
    EXPECT_EQ(store->Entries()[1].path, "A\tB\tC");
    EXPECT_EQ(store->Entries()[2].path, "X\r");
    EXPECT_EQ(store->Entries()[3].path, "MOV/TITLE.STR");
    EXPECT_EQ(store->Entries()[3].form, "mkv");
    EXPECT_EQ(store->Entries()[4].path, "");
    EXPECT_EQ(store->Entries()[0].SectorCount(), 0u);
    EXPECT_EQ(store->Entries()[3].SectorCount(), 2u);
    EXPECT_EQ(store->Entries()[4].SectorCount(), 2097152u);
    ASSERT_FALSE(log.Records().empty());
    EXPECT_EQ(log.Records().back(), std::make_pair(LogLevel::Info, "extracted data: 5 files from " + dir_.Path().string()));

    ASSERT_TRUE(Load("only a header\n"));
    EXPECT_TRUE(InstalledContentStore()->Entries().empty());
    EXPECT_EQ(log.Records().back().second, "extracted data: 0 files from " + dir_.Path().string());
    ASSERT_TRUE(Load(""));
}

TEST_F(ContentStoreTest, BadRowsFailAndKeepTheInstalledStore) {
    ASSERT_TRUE(Load(std::string(kHeader) + "7\t1\traw\tKEEP\n"));
    const ContentStore* kept = InstalledContentStore();
    const char* rows[] = {"4294967296\t1\traw\tP", "-1\t1\traw\tP", "+1\t1\traw\tP", " 1\t1\traw\tP", "\t1\traw\tP",
                          "1\t\traw\tP",          "1\t1x\traw\tP", "1\t1\traw",      "",             "1 1 raw P"};
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Load(std::string(kHeader) + "3\t1\traw\tOK\n" + row + "\n5\t1\traw\tAFTER\n").ErrorText(), BadLine(row));
        EXPECT_EQ(InstalledContentStore(), kept);
    }
    EXPECT_EQ(Load(std::string(kHeader) + "3\t1\traw\tOK\r\n\r\n4\t1\traw\tB\n").ErrorText(), BadLine(""));
    // A line that would set the terminal's title and clear its screen is shown, not obeyed.
    EXPECT_EQ(Load(std::string(kHeader) + "\x1B]0;owned\x07\x1B[2J\xC2\x9B" "1m\n").ErrorText(),
              BadLine("\\x1B]0;owned\\x07\\x1B[2J\\xC2\\x9B1m"));
    std::filesystem::remove(dir_ / "files.tsv");
    EXPECT_EQ(LoadContentStore(dir_.Path()).ErrorText(),
              "no extracted data at " + (dir_ / "files.tsv").string() + " (run OV.Extract extract <disc> <dir>)");
    EXPECT_EQ(InstalledContentStore(), kept);

    // A data folder that is a file is named as such, not as a folder without files.tsv.
    WriteFile(dir_ / "afile", "x");
    EXPECT_EQ(LoadContentStore(dir_ / "afile").ErrorText(),
              "the data folder " + (dir_ / "afile").string() + " is a file, not a folder (run OV.Extract extract <disc> <dir>)");
    EXPECT_EQ(InstalledContentStore(), kept);

    // A files.tsv that is not a regular file is refused, not read as an empty store.
    std::filesystem::create_directory(dir_ / "files.tsv");
    EXPECT_EQ(LoadContentStore(dir_.Path()).ErrorText(), "cannot read " + (dir_ / "files.tsv").string() + ": it is a folder");
    std::filesystem::remove(dir_ / "files.tsv");
    ASSERT_EQ(::mkfifo((dir_ / "files.tsv").c_str(), 0600), 0);
    EXPECT_EQ(LoadContentStore(dir_.Path()).ErrorText(),
              "cannot read " + (dir_ / "files.tsv").string() + ": it is not a regular file");
    EXPECT_EQ(InstalledContentStore(), kept);
}

TEST_F(ContentStoreTest, LookupsAndFilePaths) {
    ASSERT_TRUE(Load(std::string(kHeader) + "102\t10\traw\tSECOND\n100\t4096\traw\tBATTLE/BATTLE.PRG\n" +
                     "110\t2048\tstream\tMOV/X.STR\n120\t1\tmkv\tMOV/TITLE.STR\n"));
    const ContentStore& store = *InstalledContentStore();
    EXPECT_EQ(store.FindBySector(99), nullptr);
    EXPECT_EQ(store.FindBySector(100)->path, "BATTLE/BATTLE.PRG");
    EXPECT_EQ(store.FindBySector(101)->path, "BATTLE/BATTLE.PRG");
    EXPECT_EQ(store.FindBySector(102)->path, "SECOND");
    EXPECT_EQ(store.FindBySector(103), nullptr);
    EXPECT_EQ(store.FindBySector(110)->path, "MOV/X.STR");
    EXPECT_EQ(store.FindBySector(111), nullptr);
    EXPECT_EQ(store.FindBySector(4294967295u), nullptr);
    EXPECT_NE(store.FindByPath("BATTLE/BATTLE.PRG"), nullptr);
    EXPECT_EQ(store.FindByPath("battle/battle.prg"), nullptr);
    EXPECT_EQ(store.FindByPath("BATTLE"), nullptr);
    EXPECT_EQ(store.FilePath(*store.FindByPath("BATTLE/BATTLE.PRG")), dir_.Path() / "disc" / "BATTLE/BATTLE.PRG");
    EXPECT_EQ(store.FilePath(*store.FindByPath("MOV/X.STR")), dir_.Path() / "disc" / "MOV/X.STR.stream");
    EXPECT_EQ(store.FilePath(*store.FindByPath("MOV/TITLE.STR")), dir_.Path() / "disc" / "MOV/TITLE.STR.mkv");
}

TEST_F(ContentStoreTest, ReadsFiles) {
    ASSERT_TRUE(Load(std::string(kHeader) +
                     "1\t6\traw\tA/FILE.BIN\n2\t0\traw\tEMPTY\n3\t9\traw\tSHORT\n4\t1\traw\tMISSING\n" +
                     "5\t4294967295\traw\tHUGE\n6\t1\traw\tFOLDER\n7\t1\traw\tFIFO\n"));
    AddFile("A/FILE.BIN", "abcdef");
    AddFile("EMPTY", "");
    AddFile("SHORT", "abc");
    AddFile("HUGE", "abc");
    std::filesystem::create_directories(dir_ / "disc" / "FOLDER");
    ASSERT_EQ(::mkfifo((dir_ / "disc" / "FIFO").c_str(), 0600), 0);
    const ContentStore& store = *InstalledContentStore();
    auto bytes = store.ReadFile(*store.FindByPath("A/FILE.BIN"));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "abcdef");
    EXPECT_TRUE(store.ReadFile(*store.FindByPath("EMPTY"))->empty());
    // The size is checked against the file before a buffer of the listed size is made.
    EXPECT_EQ(store.ReadFile(*store.FindByPath("SHORT")).ErrorText(),
              "cannot read " + (dir_ / "disc" / "SHORT").string() + ": it holds 3 bytes, files.tsv lists 9");
    EXPECT_EQ(store.ReadFile(*store.FindByPath("HUGE")).ErrorText(),
              "cannot read " + (dir_ / "disc" / "HUGE").string() + ": it holds 3 bytes, files.tsv lists 4294967295");
    EXPECT_EQ(store.ReadFile(*store.FindByPath("FOLDER")).ErrorText(),
              "cannot read " + (dir_ / "disc" / "FOLDER").string() + ": it is a folder");
    EXPECT_EQ(store.ReadFile(*store.FindByPath("FIFO")).ErrorText(),
              "cannot read " + (dir_ / "disc" / "FIFO").string() + ": it is not a regular file");
    EXPECT_EQ(store.ReadFile(*store.FindByPath("MISSING")).ErrorText(),
              "cannot read " + (dir_ / "disc" / "MISSING").string() + ": it is missing");
    std::vector<uint8_t> two(2);
    EXPECT_TRUE(store.ReadBytes(*store.FindByPath("A/FILE.BIN"), 4, two));
    EXPECT_EQ(two, (std::vector<uint8_t>{'e', 'f'}));
    // A part read says why it failed, as the whole-file read does.
    const std::pair<const char*, std::string> refused[] = {
        {"FIFO", "it is not a regular file"},
        {"FOLDER", "it is a folder"},
        {"MISSING", "it is missing"},
        {"A/FILE.BIN", "it holds 6 bytes, the read needs 2 at 5"},
    };
    for (const auto& [path, cause] : refused) {
        const OV::Core::Status read = store.ReadBytes(*store.FindByPath(path), std::string_view(path) == "A/FILE.BIN" ? 5 : 0, two);
        EXPECT_EQ(read.ErrorText(), "cannot read " + store.FilePath(*store.FindByPath(path)).string() + ": " + cause);
    }
}

TEST_F(ContentStoreTest, RefusesPathsThatLeaveTheDataFolder) {
    // A file outside disc/ that an unchecked join would reach.
    WriteFile(dir_ / "secret", "secret");
    const std::pair<const char*, const char*> rows[] = {
        {"../secret", "raw"}, {"A/../../secret", "raw"}, {"/etc/hostname", "raw"}, {"", "raw"},
        {"A//B", "raw"},      {"A/./B", "raw"},          {"A\\..\\B", "raw"},      {"A\tB", "raw"},
        {"X\r", "raw"},       {"X\x01", "raw"},         {"A/", "raw"},             {"SECRET", "/../../secret"}, {"SECRET", "x/../../.."},
    };
    for (const auto& [path, form] : rows) {
        SCOPED_TRACE(path);
        // Rows end in CR LF: one CR goes, so a CR of the path itself stays.
        ASSERT_TRUE(Load(std::string(kHeader) + "5\t6\t" + form + "\t" + path + "\r\n"));
        const ContentStore& store = *InstalledContentStore();
        const ContentEntry& entry = store.Entries().front();
        EXPECT_TRUE(store.FilePath(entry).empty());
        std::vector<uint8_t> buffer(6);
        EXPECT_FALSE(store.ReadBytes(entry, 0, buffer));
        // The path is quoted with its control characters and backslashes escaped.
        const std::map<std::string, std::string> shown = {
            {"A\\..\\B", "A\\x5C..\\x5CB"}, {"A\tB", "A\\x09B"}, {"X\r", "X\\x0D"}, {"X\x01", "X\\x01"}};
        const auto escaped = shown.find(path);
        EXPECT_EQ(store.ReadFile(entry).ErrorText(), "unsafe path in " + (dir_ / "files.tsv").string() + ": '" +
                                                         (escaped != shown.end() ? escaped->second : path) + "'");
        EXPECT_EQ(ReadDiscSectors(5, 6, buffer.data()), 0);
    }
}

TEST_F(ContentStoreTest, ScopedStoreRestoresThePreviousOne) {
    ASSERT_TRUE(Load(std::string(kHeader) + "1\t1\traw\tOUTER\n"));
    const ContentStore* outer = InstalledContentStore();
    {
        ScopedContentStore inner;
        EXPECT_EQ(InstalledContentStore(), nullptr);
        ASSERT_TRUE(Load(std::string(kHeader) + "1\t1\traw\tINNER\n"));
        EXPECT_NE(InstalledContentStore()->FindByPath("INNER"), nullptr);
        inner.Restore();
        EXPECT_EQ(InstalledContentStore(), outer);
        inner.Restore();  // disarmed: no effect
        EXPECT_EQ(InstalledContentStore(), outer);
    }
    EXPECT_EQ(InstalledContentStore(), outer);
}

TEST_F(ContentStoreTest, SectorReadsSpanFilesAndFillTails) {
    // FIRST: 3,000 bytes at 10-11; NEXT: 5,000 bytes at 12-14; a gap at 15; LAST at 16.
    ASSERT_TRUE(Load(std::string(kHeader) + "10\t3000\traw\tFIRST\n12\t5000\traw\tNEXT\n16\t0\traw\tLAST\n"));
    const std::string first = Fill(3000, 'a');
    const std::string next = Fill(5000, 'A');
    AddFile("FIRST", first);
    AddFile("NEXT", next);
    AddFile("LAST", "");
    struct Case {
        int32_t sector;
        uint32_t count;
        int32_t result;
        std::string expected;
    };
    const std::string zeros(8192, '\0');
    const Case cases[] = {
        {10, 5000, 1, first + zeros.substr(0, 1096) + next.substr(0, 904)},
        {11, 2048, 1, first.substr(2048) + zeros.substr(0, 2048 - 952)},
        {11, 100, 1, first.substr(2048, 100)},
        {14, 2048, 1, next.substr(4096) + zeros.substr(0, 2048 - 904)},
        {12, 6144, 1, next + zeros.substr(0, 1144)},
        {16, 2048, 0, zeros.substr(0, 2048)},  // only an empty file starts there
        {15, 4096, 0, zeros.substr(0, 4096)},
        {14, 4096, 0, next.substr(4096) + zeros.substr(0, 2048 - 904 + 2048)},
        {9, 10, 0, zeros.substr(0, 10)},
        {-1, 10, 0, zeros.substr(0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sector << "+" << c.count);
        std::string out(c.count, '\x55');
        EXPECT_EQ(ReadDiscSectors(c.sector, c.count, out.data()), c.result);
        EXPECT_EQ(out, c.expected);
    }
    char untouched = 'x';
    EXPECT_EQ(ReadDiscSectors(999, 0, &untouched), 1);
    EXPECT_EQ(untouched, 'x');
}

// The ISO tool gives an empty file the first sector of the file after it, so a sector
// may start several entries; the one with data must answer, in whatever row order.
TEST_F(ContentStoreTest, EmptyFilesNeverHideTheSectorsOfTheFileAfterThem) {
    const std::string rows[] = {"20\t0\traw\tA/0.DAT\n", "20\t3000\traw\tA/1.DAT\n", "22\t0\traw\tA/2.DAT\n",
                                "22\t0\traw\tB/0.DAT\n", "22\t10\traw\tB/1.DAT\n",   "23\t0\traw\tB/2.DAT\n"};
    const std::string a = Fill(3000, 'a');
    const std::string b = Fill(10, 'b');
    AddFile("A/1.DAT", a);
    AddFile("B/1.DAT", b);
    for (const char* name : {"A/0.DAT", "A/2.DAT", "B/0.DAT", "B/2.DAT"}) AddFile(name, "");
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {1, 0, 4, 2, 5, 3}};
    for (const std::vector<int>& order : orders) {
        std::string manifest = kHeader;
        for (int i : order) manifest += rows[i];
        SCOPED_TRACE(manifest);
        ASSERT_TRUE(Load(manifest));
        const ContentStore& store = *InstalledContentStore();
        EXPECT_EQ(store.FindBySector(20)->path, "A/1.DAT");
        EXPECT_EQ(store.FindBySector(21)->path, "A/1.DAT");
        EXPECT_EQ(store.FindBySector(22)->path, "B/1.DAT");
        EXPECT_EQ(store.FindBySector(23), nullptr);
        std::string out(3 * 2048, '\x55');
        EXPECT_EQ(ReadDiscSectors(20, static_cast<uint32_t>(out.size()), out.data()), 1);
        EXPECT_EQ(out, a + std::string(4096 - 3000, '\0') + b + std::string(2048 - 10, '\0'));
        EXPECT_EQ(ReadDiscSectors(23, 2048, out.data()), 0);
    }
}

TEST_F(ContentStoreTest, SectorReadLogging) {
    ASSERT_TRUE(Load(std::string(kHeader) + "10\t10\traw\tBATTLE/BATTLE.PRG\n11\t10\tstream\tGONE\n"));
    AddFile("BATTLE/BATTLE.PRG", Fill(10, 'a'));
    LogCapture log;
    std::string out(10, '\0');
    ASSERT_EQ(ReadDiscSectors(10, 10, out.data()), 1);
    ASSERT_EQ(ReadDiscSectors(10, 10, out.data()), 1);
    EXPECT_EQ(ReadDiscSectors(11, 10, out.data()), 0);
    EXPECT_EQ(ReadDiscSectors(20, 10, out.data()), 0);
    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::Info, "disc read: BATTLE/BATTLE.PRG (sector 10, 10 bytes, raw)"},
        {LogLevel::Debug, "disc read: BATTLE/BATTLE.PRG (sector 10, 10 bytes, raw)"},
        {LogLevel::Error, "read failed: GONE at 0 (10 bytes): cannot read " + (dir_ / "disc" / "GONE.stream").string() + ": it is missing"},
        {LogLevel::Error, "no extracted file holds sector 20 (read of 10 bytes at sector 20)"},
        {LogLevel::Warn, "bad disc read"},
    };
    EXPECT_EQ(log.Records(), expected);
}

TEST(DiscReadWithoutStore, FailsSilently) {
    ScopedContentStore none;
    char byte = 'x';
    EXPECT_EQ(ReadDiscSectors(0, 1, &byte), 0);
    EXPECT_EQ(ReadDiscSectors(0, 0, &byte), 0);
    EXPECT_EQ(byte, 'x');
}

TEST_F(ContentStoreTest, ResettingTheLibraryDropsTheStoreAndTheFilesRead) {
    ASSERT_TRUE(Load(std::string(kHeader) + "10\t10\traw\tBATTLE/BATTLE.PRG\n"));
    AddFile("BATTLE/BATTLE.PRG", Fill(10, 'a'));
    LogCapture log;
    std::string out(10, '\0');
    ASSERT_EQ(ReadDiscSectors(10, 10, out.data()), 1);
    ResetContentState();
    EXPECT_EQ(InstalledContentStore(), nullptr);
    EXPECT_EQ(ReadDiscSectors(10, 10, out.data()), 0);
    ASSERT_TRUE(Load(std::string(kHeader) + "10\t10\traw\tBATTLE/BATTLE.PRG\n"));
    ASSERT_EQ(ReadDiscSectors(10, 10, out.data()), 1);
    // The file counts as read for the first time again.
    EXPECT_EQ(std::ranges::count(log.Records(),
                                 std::pair<LogLevel, std::string>{LogLevel::Info, "disc read: BATTLE/BATTLE.PRG (sector 10, 10 bytes, raw)"}),
              2);
}
