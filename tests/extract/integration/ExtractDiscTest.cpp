// OV.Extract as a program on a disc made by real tools: genisoimage builds the ISO 9660
// tree with CD-XA records, the movie and XA tracks are marked interleaved and given raw
// Form 2 sectors, the image is wrapped into MODE2/2352 with a CUE sheet and compressed
// by chdman. The CUE, BIN and CHD must list and extract the same; every copied file
// must equal what isoinfo extracts; the real FFmpeg must turn the XA tracks into FLAC
// whose samples equal this test's own XA ADPCM decode.
#include "extract/FfmpegTools.h"

#include "../ExtractFixtures.h"
#include "core/Process.h"
#include "support/TextShape.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sstream>

namespace OV::Extract {
namespace {

namespace fs = std::filesystem;
using namespace OV::Test;

// The built executable is started as a separate process, so its exit codes and printed text are
// tested along with the files it writes.
const fs::path kProgram = fs::path(OV_TEST_BIN_DIR) / "OV.Extract";

// One disc in four forms, kept in a temporary folder for as long as the object lives. The paths
// are built from dir, so dir has to stay declared before them. ok turns true when chdman has
// succeeded at the very end; each early return leaves it false with the tools' output in log.
struct Fixture {
    TempDir dir;
    std::vector<SyntheticFile> files = GameLikeFiles();
    fs::path iso = dir / "game.iso", bin = dir / "game.bin", cue = dir / "game.cue", chd = dir / "game.chd";
    fs::path log = dir / "tools.log";
    bool ok = false;

    // The order matters: the tree is written, genisoimage lays it out, and just then are the
    // sector positions known at which the raw sectors can be put. The BIN is wrapped from the
    // marked image, and the CHD is made from the CUE and BIN.
    Fixture() {
        // 1,500,000 bytes fill 732 sectors of 2,048 bytes and 864 bytes of one more, so the
        // extraction must also cut the last sector at the file's length.
        files.push_back({"DATA/BIG.DAT", RandomBytes(1500000, 77), {}});  // spans more than one read run
        files.push_back({"DEEP/A/B/C/D/E/F/G/LEAF.TXT", "eight levels down\n", {}});
        std::set<std::string> interleaved;
        for (const SyntheticFile& file : files) {
            if (file.raw.empty()) {
                WriteFile(dir / "tree" / file.path, file.data);
            } else {
                // The ISO tool only reserves the sectors; the raw sectors go in afterwards.
                WriteFile(dir / "tree" / file.path, std::string(file.raw.size() * kIsoSectorBytes, '\0'));
                interleaved.insert(file.path);
            }
        }
        // Leaving here keeps ok false, which SetUp turns into a failure that prints the log.
        if (!MakeIsoWithGenisoimage(dir / "tree", iso, "OVGAME", log)) return;
        std::string image = ReadFile(iso);
        // The marks go into the image in memory. The returned map gives the first sector of each
        // marked file, which later becomes the key of its raw run.
        const std::map<std::string, uint32_t> starts = MarkInterleaved(image, interleaved);
        // A shorter map means that a file was not found in the image. Stopping here also keeps
        // starts.at below from throwing.
        if (starts.size() != interleaved.size()) return;
        // The marked image replaces the ISO on disk, so isoinfo later reads the same directory
        // records that the BIN and CHD carry.
        WriteFile(iso, image);
        RawSectorRuns runs;
        for (const SyntheticFile& file : files)
            if (!file.raw.empty()) runs[starts.at(file.path)] = file.raw;
        WriteFile(bin, WrapIsoToBin(image, runs));
        // The sheet names the BIN without a folder, so the two files have to stay side by side.
        WriteFile(cue, CueSheetFor("game.bin"));
        ok = MakeChd(cue, chd, log);
    }

    // The path must be one of the fixture's files: the search result is dereferenced without a
    // check for the end.
    const SyntheticFile& File(std::string_view path) const {
        return *std::find_if(files.begin(), files.end(), [&](const SyntheticFile& f) { return f.path == path; });
    }
};

// The static is built at the first call and then kept for the whole process, so the slow tools run
// once. The tests share it and must leave its files as they are; each writes into its own TempDir.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// A code of -1 stands for a process that could not be run at all, apart from the program's own 1
// and 2.
struct Outcome {
    int code = -1;
    std::string output;
};

// The old log is removed first so that a run that never starts cannot be judged by the output of
// the one before. The error of the removal is dropped because the log usually does not exist yet.
Outcome RunProgram(const std::vector<std::string>& arguments, const fs::path& log) {
    std::error_code ignored;
    fs::remove(log, ignored);
    Core::Result<int32_t> run = Core::RunProcess(arguments, log);
    return {run ? *run : -1, ReadFile(log)};
}

// Maps each regular file's path below root, with forward slashes, to its bytes, such as
// "disc/DATA/BIG.DAT". Two trees can then be compared with one ==. Directories have no entry, so
// an empty one makes no difference.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root))
        if (item.is_regular_file()) files[item.path().lexically_relative(root).generic_string()] = ReadFile(item.path());
    return files;
}

// FFmpeg writes headerless 16-bit little-endian samples, so the size divided by 2 is the sample
// count over all channels, and the copy into int16_t relies on a little-endian host. The -y lets
// the second track overwrite the first one's decoded.raw.
std::vector<int16_t> DecodeWithFfmpeg(const fs::path& ffmpeg, const fs::path& flac, const fs::path& work) {
    const fs::path pcm = work / "decoded.raw";
    const Outcome run = RunProgram({ffmpeg.string(), "-hide_banner", "-loglevel", "error", "-y", "-i", flac.string(), "-f",
                                "s16le", "-acodec", "pcm_s16le", pcm.string()},
                               work / "decode.log");
    EXPECT_EQ(run.code, 0) << run.output;
    const std::string bytes = ReadFile(pcm);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

class ExtractDisc : public ::testing::Test {
protected:
    // Missing or failing disc tools make the test fail instead of skipping it. The fatal failure
    // in SetUp also keeps the test body from running on a half-built disc.
    void SetUp() override {
        if (!Shared().ok) GTEST_FAIL() << "fixture tools failed: " << ReadFile(Shared().log);
    }
};

TEST_F(ExtractDisc, ListIsTheSameForCueBinAndChd) {
    const Fixture& f = Shared();
    TempDir work;
    const Outcome cue = RunProgram({kProgram.string(), "list", f.cue.string()}, work / "cue.txt");
    const Outcome bin = RunProgram({kProgram.string(), "list", f.bin.string()}, work / "bin.txt");
    const Outcome chd = RunProgram({kProgram.string(), "list", f.chd.string()}, work / "chd.txt");
    EXPECT_EQ(cue.code, 0);
    EXPECT_EQ(bin.code, 0);
    EXPECT_EQ(chd.code, 0);
    EXPECT_EQ(bin.output, cue.output);
    EXPECT_EQ(chd.output, cue.output);
    // The two flag places before the path show d for a directory and x for an interleaved file, so
    // a plain file such as WAVE0002.DAT reads "--".
    for (const char* line : {" -x MOVIE/OPEN.STR\n", " -x XA/VOICE.XA\n", " -- SOUND/WAVE0002.DAT\n", " d- XA\n"})
        EXPECT_NE(cue.output.find(line), std::string::npos) << line << "\n" << cue.output;
    EXPECT_TRUE(cue.output.ends_with(" entries, label 'OVGAME'\n")) << cue.output;

    // A wrong command line ends with code 2 and the usage text, while a disc that cannot be opened
    // ends with code 1 and an error line.
    const Outcome usage = RunProgram({kProgram.string()}, work / "usage.txt");
    EXPECT_EQ(usage.code, 2);
    EXPECT_TRUE(usage.output.starts_with("usage:\n")) << usage.output;
    const Outcome missing = RunProgram({kProgram.string(), "list", (work / "none.chd").string()}, work / "missing.txt");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("[error]"), std::string::npos) << missing.output;
}

TEST_F(ExtractDisc, ExtractGivesTheSameDataFolderFromEachImage) {
    const Fixture& f = Shared();
    TempDir work;
    std::map<std::string, std::string> first;
    std::string firstMovieInput;
    // The CUE comes first and becomes the reference that the BIN and CHD results are held against.
    for (const fs::path& image : {f.cue, f.bin, f.chd}) {
        const std::string name = image.extension().string().substr(1);
        // A new fake with its own folder for each image keeps the calls and inputs of one run from
        // mixing with the next.
        FakeFfmpeg ffmpeg(work / ("ffmpeg-" + name));
        const fs::path out = work / ("out-" + name);
        const Outcome run = RunProgram({kProgram.string(), "extract", image.string(), out.string(), "--ffmpeg",
                                    ffmpeg.Program().string()},
                                   work / (name + ".log"));
        ASSERT_EQ(run.code, 0) << name << "\n" << run.output;
        const std::map<std::string, std::string> tree = Tree(out);
        // The tree of a successful run has at least files.tsv, so first is empty just in the first
        // round.
        if (first.empty()) {
            first = tree;
            firstMovieInput = ffmpeg.Input(1);
        } else {
            EXPECT_EQ(tree, first) << name;  // files.tsv, disc/, audio/ byte for byte
            EXPECT_EQ(ffmpeg.Input(1), firstMovieInput) << name;
        }
        EXPECT_EQ(ffmpeg.Calls(), 3) << name;
    }

    // Every Form 1 file equals isoinfo's extraction, and the manifest names each once.
    const std::string manifest = first.at("files.tsv");
    size_t raw = 0;
    for (const SyntheticFile& file : f.files) {
        if (!file.raw.empty()) continue;
        // isoinfo reads the ISO independently and wants a leading slash and the ";1" version
        // suffix of ISO 9660 names. Its output is checked against the source bytes before it
        // serves as the measure for the program.
        const Outcome extracted =
            RunProgram({"isoinfo", "-i", f.iso.string(), "-x", "/" + file.path + ";1"}, work / "isoinfo.out");
        ASSERT_EQ(extracted.code, 0) << file.path;
        EXPECT_EQ(extracted.output, file.data) << file.path;
        EXPECT_EQ(first.at("disc/" + file.path), extracted.output) << file.path;
        // For LEAF.TXT, whose text has 18 bytes, the row must end with 18, raw and the path,
        // separated by tabs.
        EXPECT_NE(manifest.find(fmt::format("\t{}\traw\t{}\n", file.data.size(), file.path)), std::string::npos)
            << file.path;
        ++raw;
    }
    // One line that belongs to no file, one row per Form 1 file and three for the interleaved
    // files. As every Form 1 row was found above, the exact total leaves no room for a second row
    // of the same file.
    EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '\n'), static_cast<long>(1 + raw + 3));
    EXPECT_NE(manifest.find("\tmkv\tMOVIE/OPEN.STR\n"), std::string::npos);
    EXPECT_NE(manifest.find("\tstream\tXA/MUSIC.XA\n"), std::string::npos);
    EXPECT_EQ(first.count("ffmpeg-encoders.txt"), 0u);
}

TEST_F(ExtractDisc, RealFfmpegTurnsXaTracksIntoFlacOfTheDecodedSamples) {
    const fs::path ffmpeg = FindFfmpeg();
    if (ffmpeg.empty()) GTEST_SKIP() << "no ffmpeg on PATH";
    const Fixture& f = Shared();
    TempDir work;
    const fs::path out = work / "out";
    const Outcome run =
        RunProgram({kProgram.string(), "streams", f.chd.string(), out.string(), "--ffmpeg", ffmpeg.string()},
                   work / "streams.log");
    ASSERT_EQ(run.code, 0) << run.output;
    // FFmpeg's report of the end of each raw-sector input is not an error of a successful run.
    EXPECT_EQ(run.output.find("Input/output error"), std::string::npos) << run.output;
    // The period and channel count must fit the way the fixture built the track, since this test's
    // own decode picks its sectors by them.
    struct Track {
        const char* path;
        uint32_t period;
        bool stereo;
    };
    for (const Track& track : {Track{"XA/MUSIC.XA", kStereoPeriod, true}, Track{"XA/VOICE.XA", kMonoPeriod, false}}) {
        // The suffix is added to the full disc path and does not replace the extension:
        // XA/MUSIC.XA becomes audio/streams/xa/XA/MUSIC.XA.flac.
        const fs::path flac = out / "audio/streams/xa" / (std::string(track.path) + ".flac");
        ASSERT_TRUE(fs::is_regular_file(flac)) << track.path;
        // FLAC is lossless, so the decoded samples can be required to match exactly, with no
        // tolerance.
        const std::vector<int16_t> expected =
            DecodeXaSectors(SelectedSectors(f.File(track.path).raw, track.period), track.stereo);
        const std::vector<int16_t> decoded = DecodeWithFfmpeg(ffmpeg, flac, work.Path());
        ASSERT_EQ(decoded.size(), expected.size()) << track.path;
        // Comparing inside EXPECT_TRUE keeps a failure from printing the long sample vectors.
        EXPECT_TRUE(decoded == expected) << track.path;
        EXPECT_FALSE(fs::exists(flac.string() + ".raw"));
    }
    EXPECT_NE(ReadFile(out / "audio/streams/index.json").find("\"asset\": \"audio/streams/xa/XA/VOICE.XA.flac\""),
              std::string::npos);
}

// This test needs no disc and therefore does not use the ExtractDisc fixture. What it expects
// depends on the encoders that the installed FFmpeg lists.
TEST(FfmpegEncoders, ChoiceOnThisMachinesListing) {
    const fs::path ffmpeg = FindFfmpeg();
    if (ffmpeg.empty()) GTEST_SKIP() << "no ffmpeg on PATH";
    TempDir work;
    const Outcome listing = RunProgram({ffmpeg.string(), "-hide_banner", "-encoders"}, work / "encoders.txt");
    ASSERT_EQ(listing.code, 0);
    // What the listing offers, read line by line by the shape of the listing's columns.
    bool svt = false, aom = false;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        // The line is cut to the length of the shape before the match. The space at the end of
        // each shape keeps a longer encoder name with the same beginning from counting.
        const auto lists = [&line](std::string_view shape) { return HasShape(line.substr(0, shape.size()), shape); };
        svt = svt || lists(" V##### libsvtav1 ");
        aom = aom || lists(" V##### libaom-av1 ");
    }
    const std::optional<VideoEncoderChoice> choice = ChooseAv1Encoder(listing.output);
    // With both encoders listed, libsvtav1 has to win; libaom-av1 is expected just when the first
    // is absent.
    if (svt) {
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->encoder, "libsvtav1");
        EXPECT_EQ(choice->arguments.size(), 6u);
    } else if (aom) {
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->encoder, "libaom-av1");
    } else {
        EXPECT_FALSE(choice);
    }
    // The check makes its own listing, and must succeed exactly when the choice from the listing
    // above found an encoder.
    const Core::Result<VideoEncoderChoice> checked = CheckFfmpegEncoders(ffmpeg, work / "listing.txt");
    EXPECT_EQ(checked.Ok(), choice.has_value());
    if (checked && choice) {
        EXPECT_EQ(*checked, *choice);
    }
    // The listing file has to be gone after a failed check as well as after a successful one.
    EXPECT_FALSE(fs::exists(work / "listing.txt"));
}

}  // namespace
}  // namespace OV::Extract
