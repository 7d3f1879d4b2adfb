/*
 * Checks how a usable AV1 encoder is picked from an FFmpeg encoder listing, and how the ffmpeg
 * program itself is located. The choice is tested first on plain strings, then through shell
 * scripts that stand in for ffmpeg, so no real FFmpeg is run. Scripts and listings live in a
 * temporary folder made by each test that needs one.
 */
#include "extract/FfmpegTools.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace OV::Extract;
namespace fs = std::filesystem;

namespace {

const VideoEncoderChoice kSvt{"libsvtav1", {"-preset", "6", "-svtav1-params", "lp=2", "-crf", "18"}};
const VideoEncoderChoice kAom{"libaom-av1", {"-cpu-used", "6", "-row-mt", "1", "-threads", "2", "-crf", "18", "-b:v", "0"}};

// Legend rows have the same flag column as encoder rows but "=" where the name goes, so they must
// not be taken for encoders.
constexpr const char* kLegend =
    "Encoders:\n V..... = Video\n A..... = Audio\n ------\n";

// When both encoders are listed, libsvtav1 wins even though libaom-av1 comes first. A name counts
// only in exact case and on a row flagged V.
TEST(ChooseAv1Encoder, Table) {
    struct Case {
        std::string listing;
        std::optional<VideoEncoderChoice> expected;
    } cases[] = {
        {std::string(kLegend) + " V....D libaom-av1  AV1\n V..... libsvtav1  SVT\n", kSvt},
        {std::string(kLegend) + " V....D libaom-av1  AV1\n", kAom},
        {std::string(kLegend) + " A..... libsvtav1  not video\n", std::nullopt},
        {" V..... LIBSVTAV1 wrong case\n", std::nullopt},
        {"", std::nullopt},
        {"V\n", std::nullopt},
        {" V..... libsvtav1\r\n", kSvt},  // CRLF listings: CR is white space
        {" V..... libsvtav1", kSvt},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseAv1Encoder(c.listing), c.expected) << c.listing;
}

fs::path WriteScript(const fs::path& path, const std::string& body) {
    OV::Test::WriteFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST(CheckFfmpegEncoders, Outcomes) {
    OV::Test::TempDir dir;
    const fs::path listing = dir / "ffmpeg-encoders.txt";

    // Exit code 9 on any other arguments makes this case also pin the command line.
    fs::path good = WriteScript(dir / "good", "[ \"$1 $2\" = \"-hide_banner -encoders\" ] || exit 9\n"
                                              "echo ' V..... libsvtav1 SVT'\n");
    // The leftover file names only libaom-av1, so getting kSvt shows the choice came from this
    // run's output.
    OV::Test::WriteFile(listing, " V..... libaom-av1 stale\n");
    auto chosen = CheckFfmpegEncoders(good, listing);
    ASSERT_TRUE(chosen) << chosen.ErrorText();
    EXPECT_EQ(*chosen, kSvt);
    EXPECT_FALSE(fs::exists(listing));

    // A usable encoder is printed before the failure, so the exit code must outrank the output.
    fs::path failing = WriteScript(dir / "failing", "echo ' V..... libsvtav1 SVT'\nexit 1\n");
    auto failed = CheckFfmpegEncoders(failing, listing);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.ErrorText(), "FFmpeg could not list its encoders: exit code 1\nFFmpeg: " + failing.string());
    EXPECT_FALSE(fs::exists(listing));

    fs::path silent = WriteScript(dir / "silent", "exit 0\n");
    auto none = CheckFfmpegEncoders(silent, listing);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.ErrorText(),
              "This FFmpeg cannot convert the game's intro movie: it has neither the libsvtav1 nor the libaom-av1 "
              "encoder.\nFFmpeg: " + silent.string() + "\nUse an FFmpeg build that has one: the system's ffmpeg package (the launcher's Install "
         "FFmpeg), or another build given with --ffmpeg.");

    // Only the start of the message is compared; rfind with position 0 matches at the beginning or
    // not at all.
    auto missing = CheckFfmpegEncoders(dir / "absent", listing);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.ErrorText().rfind("FFmpeg could not list its encoders: ", 0), 0u) << missing.ErrorText();
}

TEST(FindFfmpeg, ProgramFolderThenAbsolutePathEntries) {
    OV::Test::TempDir dir;
    fs::create_directories(dir / "app");
    fs::create_directories(dir / "bin1");
    fs::create_directories(dir / "bin2");
    WriteScript(dir / "bin2" / "ffmpeg", "exit 0\n");
    OV::Test::WriteFile(dir / "bin1" / "ffmpeg", "not executable");
    // The search has to pass a file without execute permission, an empty entry and a relative one
    // before it reaches bin2.
    const std::string path = (dir / "bin1").string() + "::relative:" + (dir / "bin2").string();

    EXPECT_EQ(FindFfmpegIn(dir / "app", path), dir / "bin2" / "ffmpeg");
    // PATH is unchanged, so the new result shows that the program folder comes first.
    WriteScript(dir / "app" / "ffmpeg", "exit 0\n");
    EXPECT_EQ(FindFfmpegIn(dir / "app", path), dir / "app" / "ffmpeg");
    EXPECT_EQ(FindFfmpegIn({}, ""), fs::path());
    // The current folder is never searched, however PATH spells it.
    EXPECT_EQ(FindFfmpegIn({}, ":.:bin1"), fs::path());
}

}  // namespace
