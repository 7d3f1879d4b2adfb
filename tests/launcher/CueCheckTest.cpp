/*
 * Writes CUE sheets and small files into a fresh temporary folder and compares what
 * ValidateCueDescriptor answers, either the path of the chosen BIN or an exact error text. Check
 * writes the sheet and flattens the answer into one Result, so the tables can compare accepted and
 * refused sheets alike. Accepted sheets are then read again through ReadCueSheet or Disc::Open,
 * because a sheet that passes here must also open there. RequireReadableFile is tried on its own
 * with a plain file, a folder, a link and a FIFO.
 */
#include "launcher/CueCheck.h"

#include "content/CueSheet.h"
#include "content/Disc.h"
#include "support/SyntheticDisc.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace OV::Launcher;
namespace fs = std::filesystem;

namespace {

const std::string kTrackMessage = "Use a single-track MODE2/2352 USA SLUS-07713 dump.";
const std::string kIndexMessage = "Unsupported CUE index; expected INDEX 01 00:00:00.";
const std::string kStandard = "FILE \"game disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";

// text has two meanings: the BIN path when ok is true, the error text when it is false.
struct Result {
    bool ok;
    std::string text;
};

class CueCheck : public ::testing::Test {
protected:
    // Three bytes are enough for a BIN here: the descriptor check accepts it, so it does not judge
    // the size or contents of the image.
    void SetUp() override { OV::Test::WriteFile(dir / "game disc.bin", "bin"); }
    // With the default name each call replaces disc.cue, so after Check returns the file on disk
    // is the sheet just judged. GrammarTable and the disc layer test both read it again from
    // there.
    Result Check(const std::string& text, const std::string& name = "disc.cue") {
        OV::Test::WriteFile(dir / name, text);
        auto result = ValidateCueDescriptor(dir / name);
        return result ? Result{true, result->string()} : Result{false, result.ErrorText()};
    }
    OV::Test::TempDir dir;
};

TEST_F(CueCheck, GrammarTable) {
    const std::string bin = (dir / "game disc.bin").string();
    // The byte order mark is a separate literal because the F of FILE is a hex digit and would
    // join the \xBF escape. The UTF-16 row passes a length of 8, since the string would otherwise
    // end at its first NUL. Order matters in the messages: after a complete sheet, a second INDEX
    // with extra words gets the index message, while the same line as the first INDEX gets
    // "Unexpected data". The last row is 65537 blanks, one byte over 64 KiB, and is refused for
    // its size, not for its absent FILE.
    const struct {
        std::string text;
        bool ok;
        std::string expected;
    } cases[] = {
        {kStandard, true, bin},
        {"\xEF\xBB\xBF" + std::string("FILE \"game disc.bin\" BINARY\r\nTRACK 01 MODE2/2352\r\nINDEX 01 00:00:00\r\n"), true, bin},
        {"REM x\nTITLE \"t\"\n\nfile \"game disc.bin\" binary\ntrack 1 mode2/2352\nCATALOG 1\nindex 1 00:00:00", true, bin},
        {std::string("F\0I\0L\0E\0", 8) + "\n", false, "Save the CUE as UTF-8 text, not UTF-16."},
        {"FILE \"game disc.bin\" WAVE\n", false, "The CUE must contain FILE \"image.bin\" BINARY."},
        {"FILE \"\" BINARY\n", false, "The CUE must contain FILE \"image.bin\" BINARY."},
        {"FILE \"game disc.bin BINARY\n", false, "The CUE must contain FILE \"image.bin\" BINARY."},
        {kStandard + "FILE \"game disc.bin\" BINARY\n", false, "Only a single-BIN USA SLUS-07713 dump is supported."},
        {"TRACK 01 MODE2/2352\n", false, kTrackMessage},
        {"FILE \"game disc.bin\" BINARY\nTRACK 02 MODE2/2352\n", false, kTrackMessage},
        {"FILE \"game disc.bin\" BINARY\nTRACK 01 MODE1/2352\n", false, kTrackMessage},
        {"FILE \"game disc.bin\" BINARY\nTRACK 01 MODE2/2352\nTRACK 01 MODE2/2352\n", false, kTrackMessage},
        {"FILE \"game disc.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 00 00:00:00\n", false, kIndexMessage},
        {"FILE \"game disc.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:02:00\n", false, kIndexMessage},
        {"FILE \"game disc.bin\" BINARY\nINDEX 01 00:00:00\n", false, kIndexMessage},
        {"FILE \"game disc.bin\" BINARY\nTRACK 01 MODE2/2352\nPREGAP 00:02:00\n", false,
         "CUE gaps are not supported by this tester build."},
        {"FILE \"game disc.bin\" BINARY\nTRACK 01 MODE2/2352\nFLAGS DCP\n", false,
         "Unsupported CUE directive: FLAGS. Use the standard single-track descriptor for the supported dump."},
        {kStandard + "INDEX 01 00:00:00 extra\n", false, kIndexMessage},
        {"FILE \"game disc.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00 extra\n", false,
         "Unexpected data after CUE INDEX."},
        {"FILE \"game disc.bin\" BINARY\n", false, "The CUE has no supported TRACK entry."},
        {"FILE \"game disc.bin\" BINARY\nTRACK 01 MODE2/2352\n", false, "The CUE has no supported INDEX entry."},
        {"REM only\n", false, "The CUE has no FILE entry for its BIN."},
        {"FILE \"image.iso\" BINARY\n", false, "The CUE must reference a .bin file."},
        {std::string(65537, ' '), false, "The selected CUE is too large to be a supported descriptor."},
    };
    for (const auto& c : cases) {
        Result r = Check(c.text);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        EXPECT_EQ(r.text, c.expected) << c.text;
        // What this check accepts, the disc layer reads as the same BIN.
        if (!r.ok) continue;
        auto layout = OV::Content::ReadCueSheet(dir / "disc.cue");
        EXPECT_TRUE(layout) << c.text << layout.ErrorText();
        if (layout) {
            // The disc layer may spell the same path differently, for example with a "." part, so
            // it is normalised before the texts are compared.
            EXPECT_EQ(layout->binPath.lexically_normal().string(), r.text) << c.text;
        }
    }
}

// The first sheet is valid and only its extension is wrong, so the message shows that the name is
// judged too.
TEST_F(CueCheck, ExtensionAndAbsoluteName) {
    EXPECT_EQ(Check(kStandard, "disc.txt").text, "Select a .cue, .chd or .bin file.");
    OV::Test::TempDir other;
    OV::Test::WriteFile(other / "elsewhere.bin", "x");
    // An absolute name stands alone, as a path join gives it.
    Result r = Check("FILE \"" + (other / "elsewhere.bin").string() + "\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n");
    EXPECT_TRUE(r.ok) << r.text;
    EXPECT_EQ(r.text, (other / "elsewhere.bin").string());
}

// The steps build on one folder: it starts with "game disc.bin" alone, then gains and loses
// disc.bin, then gains third.BIN. Moving a step changes which fallback applies.
TEST_F(CueCheck, MissingBinIsResolved) {
    const std::string named = "FILE \"gone.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n";
    // The only .bin in the folder stands in.
    Result only = Check(named);
    EXPECT_TRUE(only.ok) << only.text;
    EXPECT_EQ(only.text, (dir / "game disc.bin").string());
    // The descriptor's own name wins over a lone other .bin.
    OV::Test::WriteFile(dir / "disc.bin", "x");
    EXPECT_EQ(Check(named).text, (dir / "disc.bin").string());
    // Two candidates and none of the descriptor's name: the long message.
    fs::remove(dir / "disc.bin");
    // The upper-case extension must count as a .bin. If it did not, "game disc.bin" would still be
    // the only candidate and the check would succeed.
    OV::Test::WriteFile(dir / "third.BIN", "x");
    Result two = Check(named);
    EXPECT_FALSE(two.ok);
    // rfind with position 0 finding 0 means "starts with", so the message may go on after the
    // path.
    EXPECT_EQ(two.text.rfind("The BIN referenced by the CUE is missing or unreadable, and the folder has no single .bin "
                             "to use instead. Choose the .bin itself.\nMissing or unreadable file: " +
                                 (dir / "gone.bin").string(),
                             0),
              0u)
        << two.text;
}

// Sheets that name their directives only as words of other lines, or that write the
// name or mode loosely: this check and the disc layer read them alike.
TEST_F(CueCheck, SheetsReadAlikeByTheDiscLayer) {
    // Disc::Open reads past the descriptor, so the three-byte file of SetUp is replaced by a raw
    // image with one entry, DATA.BIN.
    OV::Test::WriteFile(dir / "game disc.bin", OV::Test::BuildRawDisc("OVCUE", {{"DATA.BIN", "data", {}}}));
    const std::string tail = "  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
    // The first two sheets have FILE and TRACK inside a REM or TITLE text, the third has a blank
    // after the mode, and the fourth leaves the file name without quotes.
    const std::string sheets[] = {
        "REM written by \"CUE FILE maker\" 1.0\nFILE \"game disc.bin\" BINARY\n" + tail,
        "TITLE \"TRACK ONE\"\nFILE \"game disc.bin\" BINARY\n" + tail,
        "FILE \"game disc.bin\" BINARY\n  TRACK 01 MODE2/2352 \n    INDEX 01 00:00:00\n",
        "FILE disc.bin BINARY\n" + tail,
    };
    // The unquoted sheet names disc.bin, because a name with a blank would need its quotes. The
    // copy gives it the same image to open.
    OV::Test::WriteFile(dir / "disc.bin", OV::Test::ReadFile(dir / "game disc.bin"));
    for (const std::string& sheet : sheets) {
        SCOPED_TRACE(sheet);
        Result checked = Check(sheet);
        EXPECT_TRUE(checked.ok) << checked.text;
        auto disc = OV::Content::Disc::Open(dir / "disc.cue");
        EXPECT_TRUE(disc) << disc.ErrorText();
        if (disc) {
            // Finding the entry shows that the image was really read, not just that the sheet was
            // parsed.
            EXPECT_TRUE((*disc)->FindEntry("DATA.BIN"));
        }
    }
}

TEST_F(CueCheck, RequireReadableFile) {
    EXPECT_TRUE(RequireReadableFile(dir / "game disc.bin"));
    EXPECT_EQ(RequireReadableFile(dir.Path()).ErrorText(), "Missing or unreadable file: " + dir.Path().string());
    // The link points to a file that passed above, so it is refused for being a link, not for its
    // target.
    fs::create_symlink(dir / "game disc.bin", dir / "link.bin");
    EXPECT_FALSE(RequireReadableFile(dir / "link.bin"));
    // A FIFO is no file: reading it would wait for a writer.
    ASSERT_EQ(::mkfifo((dir / "fifo.cue").c_str(), 0600), 0);
    EXPECT_EQ(RequireReadableFile(dir / "fifo.cue").ErrorText(), "Missing or unreadable file: " + (dir / "fifo.cue").string());
    EXPECT_EQ(ValidateCueDescriptor(dir / "fifo.cue").ErrorText(),
              "Missing or unreadable file: " + (dir / "fifo.cue").string());
}

}  // namespace
