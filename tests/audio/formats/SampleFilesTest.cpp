#include "audio/formats/SampleFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace OV::Audio {
namespace {

namespace fs = std::filesystem;
using OV::Test::ReadFile;
using OV::Test::TempDir;
using OV::Test::WriteFile;

DecodedSample Sample(std::vector<int16_t> samples, bool loops = false, uint32_t loopStart = 0) {
    DecodedSample sample;
    sample.samples = std::move(samples);
    sample.loops = loops;
    sample.loopStart = loopStart;
    return sample;
}

TEST(SampleFiles, WavIsByteExact) {
    TempDir dir;
    ASSERT_TRUE(WriteWavAndSfz(Sample({-32768, 32767, 1}), dir / "12.sfz", 22050));
    const std::string expected = std::string("RIFF\x2A\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 24) +
                                 std::string("\x22\x56\0\0\x44\xAC\0\0\x02\0\x10\0data\x06\0\0\0", 20) +
                                 std::string("\x00\x80\xFF\x7F\x01\x00", 6);
    EXPECT_EQ(ReadFile(dir / "12.wav"), expected);

    ASSERT_TRUE(WriteWavAndSfz(Sample({5}), dir / "one.sfz", 44100));
    const std::string one = ReadFile(dir / "one.wav");
    ASSERT_EQ(one.size(), 46u);
    EXPECT_EQ(one.substr(4, 4), std::string("\x26\0\0\0", 4));   // 38
    EXPECT_EQ(one.substr(40, 4), std::string("\x02\0\0\0", 4));  // 2
    EXPECT_EQ(one.substr(24, 8), std::string("\x44\xAC\0\0\x88\x58\x01\0", 8));
}

TEST(SampleFiles, SfzTextIsExact) {
    TempDir dir;
    ASSERT_TRUE(WriteWavAndSfz(Sample({1, 2, 3, 4}, true, 3), dir / "12.sfz", 44100));
    EXPECT_EQ(ReadFile(dir / "12.sfz"),
              "<region> sample=12.wav key=60 pitch_keytrack=0 amp_veltrack=0 ampeg_attack=0 ampeg_decay=0 "
              "ampeg_sustain=100 ampeg_release=0 bend_up=14400 bend_down=-14400 bend_smooth=0 "
              "loop_mode=loop_continuous loop_start=3 loop_end=3\n");
    // Without a loop nothing about it is written, whatever the loop start holds.
    ASSERT_TRUE(WriteWavAndSfz(Sample({1, 2}, false, 9), dir / "x", 44100));
    EXPECT_EQ(ReadFile(dir / "x"),
              "<region> sample=x.wav key=60 pitch_keytrack=0 amp_veltrack=0 ampeg_attack=0 ampeg_decay=0 "
              "ampeg_sustain=100 ampeg_release=0 bend_up=14400 bend_down=-14400 bend_smooth=0 loop_mode=no_loop\n");
    EXPECT_TRUE(fs::is_regular_file(dir / "x.wav"));
}

TEST(SampleFiles, RejectsBadInputBeforeTouchingFiles) {
    TempDir dir;
    struct Case {
        DecodedSample sample;
        int32_t rate;
    };
    const Case cases[] = {{Sample({}), 44100},
                          {Sample({1}), 0},
                          {Sample({1}), -44100},
                          {Sample({1, 2}, true, 2), 44100},
                          {Sample({1, 2}, true, 0xFFFFFFFFu), 44100}};
    for (const Case& c : cases) {
        auto written = WriteWavAndSfz(c.sample, dir / "0.sfz", c.rate);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.ErrorText(), "invalid audio sample size, rate or loop");
    }
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(SampleFiles, WriteFailuresNameTheFile) {
    TempDir dir;
    auto written = WriteWavAndSfz(Sample({1}), dir / "missing" / "3.sfz", 44100);
    ASSERT_FALSE(written);
    // The system's reason follows the file's name.
    EXPECT_EQ(written.ErrorText(), "writing audio sample " + (dir / "missing" / "3.wav").string() + ": " +
                                       (dir / "missing").string() + ": No such file or directory");

    fs::create_directory(dir / "3.sfz");  // the SFZ path is taken by a folder
    written = WriteWavAndSfz(Sample({1}), dir / "3.sfz", 44100);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.ErrorText(), "writing SFZ instrument " + (dir / "3.sfz").string() + ": Is a directory");
    EXPECT_TRUE(fs::is_regular_file(dir / "3.wav"));
}

TEST(SampleFiles, BareSampleNames) {
    for (const char* good : {"0.wav", "12.wav", "a-b_c.WAV", "..wav", "x..y"}) EXPECT_TRUE(IsBareSampleFileName(good)) << good;
    for (const char* bad : {"", ".", "..", "../0.wav", "a/0.wav", "/etc/passwd", "a\\b.wav", "C:x.wav", "a b.wav",
                            "a\tb", "a\nb"}) {
        EXPECT_FALSE(IsBareSampleFileName(bad)) << bad;
    }
}

TEST(SampleFiles, ReaderFindsTheSampleBesideTheInstrument) {
    TempDir dir;
    ASSERT_TRUE(WriteWavAndSfz(Sample({1, 2, 3}, true, 1), dir / "7.sfz", 44100));
    auto path = ReadSfzSamplePath(dir / "7.sfz");
    ASSERT_TRUE(path) << path.ErrorText();
    EXPECT_EQ(*path, dir / "7.wav");
}

TEST(SampleFiles, ReaderRefusesSamplesOutsideItsFolderAndOtherHeaders) {
    TempDir dir;
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"<region> sample=../secret.wav loop_mode=no_loop\n", "sample '../secret.wav' is not a bare file name"},
        {"<region> sample=/etc/passwd loop_mode=no_loop\n", "sample '/etc/passwd' is not a bare file name"},
        {"<region> sample=.. loop_mode=no_loop\n", "sample '..' is not a bare file name"},
        {"<control> default_path=../ <region> sample=0.wav\n", "does not start with <region>"},
        {"#include \"other.sfz\"\n<region> sample=0.wav\n", "more than one line"},
        {"<region> sample=0.wav <region> sample=1.wav\n", "more than one sample="},
        {"<region> key=60\n", "no sample="},
        // Text quoted from the file cannot drive the terminal: control characters are escaped.
        {"<region> sample=0.wav \x1b]0;title\x07\x1b[2J\n", "sample '0.wav \\x1B]0;title\\x07\\x1B[2J' is not a bare file name"},
        {"", "does not start with <region>"},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "i.sfz", c.text);
        auto path = ReadSfzSamplePath(dir / "i.sfz");
        ASSERT_FALSE(path) << c.text;
        EXPECT_EQ(path.ErrorText(), "SFZ instrument " + (dir / "i.sfz").string() + ": " + c.why) << c.text;
    }
    auto missing = ReadSfzSamplePath(dir / "none.sfz");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.ErrorText().rfind("Cannot read SFZ instrument " + (dir / "none.sfz").string(), 0), 0u);
}

}  // namespace
}  // namespace OV::Audio
