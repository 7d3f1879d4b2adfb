// The extractor's commands on synthetic images and folders, in process, with a fake
// FFmpeg that records the argument vectors it is given.
#include "extract/Extractor.h"

#include "ExtractFixtures.h"
#include "support/LogCapture.h"
// This program's file-call fault seams are defined here.
#define OV_FILE_FAULTS_HERE
#include "support/FileFaults.h"
#include "audio/formats/QuavStream.h"
#include "core/Log.h"
#include "core/Process.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <thread>

namespace OV::Extract {
namespace {

namespace fs = std::filesystem;
using namespace OV::Test;
using Core::LogLevel;


struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// Runs the tool's main function in this process with both output streams captured. The program
// name is inserted before the pointers are collected: argv points into the strings of the vector,
// which must not change afterwards.
Outcome RunTool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "OV.Extract");
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = ExtractToolMain(static_cast<int>(argv.size()), argv.data());
    Outcome outcome{code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    return outcome;
}

// A disc that does not open is recorded as a failure but does not end the test, so callers assert
// on the returned pointer before they use it.
std::unique_ptr<Content::Disc> OpenDisc(const fs::path& path) {
    auto disc = Content::Disc::Open(path);
    EXPECT_TRUE(disc) << disc.ErrorText();
    return disc ? std::move(disc.Value()) : nullptr;
}

// The game-like disc as BIN and CUE in a temporary folder.
struct GameDisc {
    // Must stay the first member: bin and cue are built from it in declaration order.
    TempDir dir;
    fs::path bin = dir / "game.bin";
    fs::path cue = dir / "game.cue";
    std::vector<SyntheticFile> files = GameLikeFiles();

    GameDisc() { Write(); }
    explicit GameDisc(std::vector<SyntheticFile> chosen) : files(std::move(chosen)) { Write(); }
    // The CUE sheet names the image by its bare file name, which works because both lie in the
    // same folder.
    void Write() {
        WriteFile(bin, BuildRawDisc("OVTEST", files));
        WriteFile(cue, CueSheetFor("game.bin"));
    }
    const SyntheticFile& File(std::string_view path) const {
        // The path has to be one of the files given to this disc, since the search result is
        // dereferenced directly.
        return *std::find_if(files.begin(), files.end(), [&](const SyntheticFile& f) { return f.path == path; });
    }
};

std::vector<std::string> MovieVector(const fs::path& ffmpeg, const fs::path& out,
                                     std::initializer_list<std::string> encoder) {
    // The command line expected for the movie, with the program itself first because the fake
    // records its own path before its arguments. The comparison is by position: the encoder with
    // its settings belongs between "-c:v" and "-pix_fmt". The input is a working file beside the
    // output, named like it plus ".raw". In "0:a?" the question mark lets a movie without sound
    // pass.
    std::vector<std::string> v{ffmpeg.string(), "-hide_banner", "-loglevel", "error", "-y", "-f", "psxstr", "-i",
                               (out / "disc/MOVIE/OPEN.STR.mkv.raw").string(), "-map", "0:v", "-map", "0:a?", "-c:v"};
    v.insert(v.end(), encoder);
    for (const char* tail : {"-pix_fmt", "yuv420p", "-color_range", "pc", "-colorspace", "bt470bg", "-c:a", "flac"})
        v.emplace_back(tail);
    v.push_back((out / "disc/MOVIE/OPEN.STR.mkv").string());
    return v;
}

std::vector<std::string> XaVector(const fs::path& ffmpeg, const fs::path& out, const std::string& path) {
    // The extension is appended, not replaced, so XA/MUSIC.XA becomes XA/MUSIC.XA.flac.
    const std::string flac = (out / "audio/streams/xa" / (path + ".flac")).string();
    return {ffmpeg.string(), "-hide_banner", "-loglevel", "error", "-y", "-f", "psxstr", "-i", flac + ".raw", "-map",
            "0:a:0", "-c:a", "flac", flac};
}

// Every file below a folder, relative, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    // A folder that was never created counts as empty, so callers can check a run that stopped
    // before writing. Only regular files are listed; an empty folder left behind does not show up.
    if (!fs::exists(root)) return files;
    for (const auto& item : fs::recursive_directory_iterator(root))
        if (item.is_regular_file()) files[item.path().lexically_relative(root).generic_string()] = ReadFile(item.path());
    return files;
}

TEST(ExtractCommandLine, ArgumentErrorsAndExitCodes) {
    LogCapture log;
    GameDisc disc;
    const std::string image = disc.cue.string();
    const std::string out = (disc.dir / "out").string();
    WriteFile(disc.dir / "plain-file", "x");
    const std::string missing = (disc.dir / "missing.cue").string();
    const std::string usage = UsageText() + "\n";
    struct Case {
        std::vector<std::string> arguments;
        int code;
        bool printsUsage;
        std::string error;  // an error record, or the start of standard error after "extract: "
    };
    // Calls of the wrong shape print the usage and end with 2; values that are refused end with 1
    // and an error record. Wave-file IDs must be plain digits: an empty text, "+1" and "12a" are
    // refused, and so is 4294967296, which is one more than 32 bits hold and would wrap to 0. In
    // the row "1", "10000" the first ID is good, yet nothing may be written for it.
    const Case cases[] = {
        {{}, 2, true, ""},
        {{"--help"}, 0, true, ""},
        {{"-h", image}, 0, true, ""},
        {{"list"}, 2, true, ""},
        {{"bogus", image}, 2, true, "unknown command 'bogus' (list, audio, streams or extract)"},
        {{"LIST", image}, 2, true, "unknown command 'LIST' (list, audio, streams or extract)"},
        {{"bogus", missing}, 1, false, "disc path not found: " + missing},
        {{"frob", missing}, 1, false, "unknown command 'frob' (list, audio, streams or extract)"},
        {{"audio", image}, 2, true, ""},
        {{"extract", image}, 2, true, ""},
        {{"streams", image}, 2, true, ""},
        {{"streams", image, out, "--ffmpeg"}, 2, true, ""},
        {{"streams", image, out, "--other", "ffmpeg"}, 2, true, ""},
        {{"streams", image, out, "--ffmpeg", "ffmpeg", "more"}, 2, true, ""},
        {{"audio", image, out, "12a"}, 1, false, "invalid wave-file ID: 12a"},
        {{"audio", image, out, "1", "10000"}, 1, false, "invalid wave-file ID: 10000"},
        {{"audio", image, out, "4294967296"}, 1, false, "invalid wave-file ID: 4294967296"},
        {{"audio", image, out, ""}, 1, false, "invalid wave-file ID: "},
        {{"audio", image, out, "+1"}, 1, false, "invalid wave-file ID: +1"},
        {{"extract", image, (disc.dir / "plain-file/out").string()}, 1, false,
         fmt::format("Cannot create the output folder {}: {} is a file, not a folder.",
                     (disc.dir / "plain-file/out").string(), (disc.dir / "plain-file").string())},
    };
    for (const Case& c : cases) {
        log.Clear();
        const Outcome outcome = RunTool(c.arguments);
        const std::string name = c.arguments.empty() ? "(none)" : fmt::format("{}", fmt::join(c.arguments, " "));
        EXPECT_EQ(outcome.code, c.code) << name << "\n" << log.All();
        EXPECT_EQ(outcome.out, c.printsUsage ? usage : "") << name;
        if (c.error.starts_with("extract: ")) {
            EXPECT_TRUE(outcome.err.starts_with(c.error) && outcome.err.ends_with("\n")) << name << ": " << outcome.err;
        } else if (!c.error.empty()) {
            EXPECT_TRUE(log.Has(LogLevel::Error, c.error)) << name << "\n" << log.All();
        }
        // All rows share this folder, so one that creates it makes the rows after it fail as well.
        EXPECT_FALSE(fs::exists(out)) << name << ": nothing may be written";
    }
    EXPECT_TRUE(UsageText().starts_with("usage:\n  OV.Extract list    <disc.cue|disc.chd|folder>\n"));
}

TEST(ExtractCommandLine, ListPrintsEveryEntryAndTheLabel) {
    LogCapture log;
    TempDir dir;
    WriteFile(dir / "small.bin", BuildRawDisc("SMALL", {{"A.TXT", "hello", {}},
                                                        {"DATA/B.BIN", RandomBytes(3000, 3), {}},
                                                        {"MOVIE/M.STR", "", MovieSectors(2)}}));
    auto disc = OpenDisc(dir / "small.bin");
    ASSERT_TRUE(disc);
    const Outcome image = RunTool({"list", (dir / "small.bin").string(), "ignored", "arguments"});
    EXPECT_EQ(image.code, 0);
    // DATA/B.BIN has 3000 bytes and takes the two sectors 22 and 23, which is why the movie starts
    // at 24. The movie's size is its two sectors at 2048 bytes each, 4096. The sectors of the
    // folders depend on the image builder and are looked up. The extra arguments after the path
    // change nothing.
    EXPECT_EQ(image.out, fmt::format("      21          5 -- A.TXT\n"
                                     "{:8}       2048 d- DATA\n"
                                     "      22       3000 -- DATA/B.BIN\n"
                                     "{:8}       2048 d- MOVIE\n"
                                     "      24       4096 -x MOVIE/M.STR\n"
                                     "5 entries, label 'SMALL'\n",
                                     disc->FindEntry("DATA")->sector, disc->FindEntry("MOVIE")->sector));

    // A folder has no sectors; its label is its name.
    const fs::path folder = dir / "Extracted";
    WriteFile(folder / "SUB/X.STR", "movie");
    WriteFile(folder / "a.txt", "abc");
    const Outcome listed = RunTool({"list", folder.string()});
    EXPECT_EQ(listed.code, 0);
    // Names from a folder are listed in upper case, so a.txt appears as A.TXT, and the order
    // follows the listed names.
    EXPECT_EQ(listed.out, "       0          3 -- A.TXT\n"
                          "       0          0 d- SUB\n"
                          "       0          5 -x SUB/X.STR\n"
                          "3 entries, label 'Extracted'\n");
}

TEST(Extract, ImageGivesManifestFilesMovieXaAndStreamIndex) {
    LogCapture log;
    GameDisc game;
    FakeFfmpeg ffmpeg(game.dir / "tools");
    const fs::path out = game.dir / "out";
    auto disc = OpenDisc(game.cue);
    ASSERT_TRUE(disc);
    ASSERT_EQ(RunExtract(*disc, out, ffmpeg.Program()), 0) << log.All();

    // The manifest: every file in path order with its form; no folders.
    const std::pair<const char*, const char*> rows[] = {
        {"DATA/ODD.BIN", "raw"},        {"DATA/ONE.BIN", "raw"},       {"DATA/SECTOR.BIN", "raw"},
        {"EFFECT/E000.P", "raw"},       {"EMPTY.DAT", "raw"},          {"MOVIE/OPEN.STR", "mkv"},
        {"README.TXT", "raw"},          {"SOUND/WAVE0001.DAT", "raw"}, {"SOUND/WAVE0002.DAT", "raw"},
        {"SOUND/WAVE0003.DAT", "raw"},  {"XA/MUSIC.XA", "stream"},     {"XA/VOICE.XA", "stream"},
    };
    std::string manifest = "lba\tsize\tform\tpath\n";
    for (const auto& [path, form] : rows) {
        const auto entry = disc->FindEntry(path);
        ASSERT_TRUE(entry) << path;
        // Sector and size are taken from the opened disc, so the expected text does not depend on
        // where the image builder places the files.
        manifest += fmt::format("{}\t{}\t{}\t{}\n", entry->sector, entry->size, form, path);
    }
    EXPECT_EQ(ReadFile(out / "files.tsv"), manifest);

    // Form 1 files byte for byte; the movie as FFmpeg wrote it; no working files left.
    std::map<std::string, std::string> expected;
    // Files given as raw sectors are the movie and the XA tracks; they never appear under disc/ in
    // their original form, so only the others are expected byte for byte.
    for (const SyntheticFile& file : game.files)
        if (file.raw.empty()) expected["disc/" + file.path] = file.data;
    expected["disc/MOVIE/OPEN.STR.mkv"] = "converted by the fake";
    expected["audio/streams/xa/XA/MUSIC.XA.flac"] = "converted by the fake";
    expected["audio/streams/xa/XA/VOICE.XA.flac"] = "converted by the fake";
    expected["files.tsv"] = manifest;
    std::map<std::string, std::string> written = Tree(out);
    // The effect-stream files and the index are taken out here and checked further down. erase
    // returns the next iterator, so the loop advances exactly once in either branch.
    for (auto it = written.begin(); it != written.end();)
        it = it->first.starts_with("audio/streams/quav/") || it->first == "audio/streams/index.json" ? written.erase(it)
                                                                                                    : std::next(it);
    EXPECT_EQ(written, expected);

    // FFmpeg was given the movie's raw sectors and each track's kept sectors.
    ASSERT_EQ(ffmpeg.Calls(), 3);
    EXPECT_EQ(ffmpeg.Arguments(1),
              MovieVector(ffmpeg.Program(), out,
                          {"libsvtav1", "-preset", "6", "-svtav1-params", "lp=2", "-crf", "18"}));
    const uint32_t movie = disc->FindEntry("MOVIE/OPEN.STR")->sector;
    // On the disc each sector carries its own address, counted up from the file's first sector, so
    // the fixture's sectors need those headers before they can be compared.
    EXPECT_EQ(ffmpeg.Input(1), JoinSectors(AddressedSectors(game.File("MOVIE/OPEN.STR").raw, movie)));
    EXPECT_EQ(ffmpeg.Arguments(2), XaVector(ffmpeg.Program(), out, "XA/MUSIC.XA"));
    EXPECT_EQ(ffmpeg.Arguments(3), XaVector(ffmpeg.Program(), out, "XA/VOICE.XA"));
    const uint32_t music = disc->FindEntry("XA/MUSIC.XA")->sector;
    const uint32_t voice = disc->FindEntry("XA/VOICE.XA")->sector;
    // Only the sectors of the selected channel reach FFmpeg: MUSIC.XA has 12 sectors with a period
    // of 4 and VOICE.XA has 24 with a period of 8, so three are kept of each.
    EXPECT_EQ(ffmpeg.Input(2),
              JoinSectors(SelectedSectors(AddressedSectors(game.File("XA/MUSIC.XA").raw, music), kStereoPeriod)));
    EXPECT_EQ(ffmpeg.Input(3),
              JoinSectors(SelectedSectors(AddressedSectors(game.File("XA/VOICE.XA").raw, voice), kMonoPeriod)));

    // The stream index, with both effect streams exported.
    const Bytes mono = QuavStreamBytes(1, 11), stereo = QuavStreamBytes(2, 22);
    const std::string monoId = Audio::MakeStreamIdentity(View(mono));
    const std::string stereoId = Audio::MakeStreamIdentity(View(stereo));
    EXPECT_TRUE(fs::is_regular_file(out / "audio/streams/quav" / monoId / "stream.json"));
    EXPECT_TRUE(fs::is_regular_file(out / "audio/streams/quav" / stereoId / "1.wav"));
    const std::string xaObject = R"(    {{
      "asset": "audio/streams/xa/{0}.flac",
      "channel": 0,
      "file": 1,
      "lba": {1},
      "sectors_per_second": 75,
      "source": "{0}",
      "source_bytes": {2}
    }})";
    // The index is compared as text, so key order and indentation count. The first stream lies at
    // offset 20: a block of 4 + 12 bytes, then its own 4-byte block header. The second follows
    // after the mono stream and one more header, at 24 + mono.size(). "source_bytes" covers every
    // sector of the track, also the dropped ones: 3 * 4 * 2048 = 24576 for MUSIC.XA and 49152 for
    // VOICE.XA.
    EXPECT_EQ(ReadFile(out / "audio/streams/index.json"),
              fmt::format(R"({{
  "streams": [
    {{
      "bytes": {0},
      "id": "{1}",
      "offset": 20,
      "source": "EFFECT/E000.P"
    }},
    {{
      "bytes": {2},
      "id": "{3}",
      "offset": {4},
      "source": "EFFECT/E000.P"
    }}
  ],
  "version": 1,
  "xa": [
{5},
{6}
  ]
}}
)",
                          mono.size(), monoId, stereo.size(), stereoId, 24 + mono.size(),
                          fmt::format(fmt::runtime(xaObject), "XA/MUSIC.XA", music, 3 * kStereoPeriod * 2048),
                          fmt::format(fmt::runtime(xaObject), "XA/VOICE.XA", voice, 3 * kMonoPeriod * 2048)));

    EXPECT_TRUE(log.Has(LogLevel::Info, "movies use the FFmpeg encoder libsvtav1"));
    // Ten files are the nine plain ones and the movie; the two XA tracks are counted as
    // interleaved. The 21 bytes reported for the movie are the length of the fake's "converted by
    // the fake".
    EXPECT_TRUE(log.Has(LogLevel::Info, fmt::format("wrote 10 files to {} (2 interleaved listed, not converted)",
                                                    out.string())));
    EXPECT_TRUE(log.Has(LogLevel::Info, "converted 2 effect streams and 2 XA tracks"));
    EXPECT_TRUE(log.Has(LogLevel::Info, fmt::format("MOVIE/OPEN.STR -> {} (21 bytes)",
                                                    (out / "disc/MOVIE/OPEN.STR.mkv").string())));
}

TEST(Extract, LibaomVectorAndRelativeOutputFolder) {
    LogCapture log;
    GameDisc game;
    FakeFfmpeg ffmpeg(game.dir / "tools");
    // The name libsvtav1 is present, but on an audio line, so it must not be chosen: the encoder
    // has to be marked as video, which leaves libaom-av1 with its own set of options.
    ffmpeg.SetListing(" V....D libaom-av1           libaom AV1 (codec av1)\n A..... libsvtav1  audio-only name\n");
    auto disc = OpenDisc(game.cue);
    ASSERT_TRUE(disc);
    // A relative folder that begins with "-" reaches FFmpeg as "./-out/...".
    const fs::path previous = fs::current_path();
    fs::current_path(game.dir.Path());
    const int code = RunExtract(*disc, "-out", ffmpeg.Program());
    // The working directory belongs to the whole process. It is restored before the first
    // assertion, because an assertion that ends the test early would otherwise leave later tests
    // inside a folder that is about to be deleted.
    fs::current_path(previous);
    ASSERT_EQ(code, 0) << log.All();
    EXPECT_EQ(ffmpeg.Arguments(1), MovieVector(ffmpeg.Program(), "./-out",
                                               {"libaom-av1", "-cpu-used", "6", "-row-mt", "1", "-threads", "2",
                                                "-crf", "18", "-b:v", "0"}));
    EXPECT_EQ(ffmpeg.Arguments(2), XaVector(ffmpeg.Program(), "./-out", "XA/MUSIC.XA"));
    EXPECT_TRUE(fs::is_regular_file(game.dir / "-out/files.tsv"));
}

TEST(Extract, FailuresStopWithoutAManifestOrWorkingFiles) {
    LogCapture log;
    GameDisc game;
    auto disc = OpenDisc(game.cue);
    ASSERT_TRUE(disc);
    const std::string svt = " V..... libsvtav1  SVT-AV1\n";
    struct Case {
        const char* name;
        std::string listing;
        int listingExit;
        std::vector<std::pair<int, std::string>> modes;  // call -> mode
        bool missingProgram;
        std::string error;  // "{}" is the FFmpeg path
    };
    // "FFmpeg failed (0)" is the case of a run that reports success but leaves no file: the exit
    // code alone does not count as a conversion. The listing without an AV1 encoder holds
    // libsvtav1 on an audio line, which does not help either. For the program that does not exist
    // the expected text is left empty, since the reason after the prefix comes from the system.
    const Case cases[] = {
        {"movie fails", svt, 0, {{1, "fail"}}, false, "MOVIE/OPEN.STR: FFmpeg failed (3)"},
        {"movie leaves nothing", svt, 0, {{1, "nooutput"}}, false, "MOVIE/OPEN.STR: FFmpeg failed (0)"},
        {"first XA fails", svt, 0, {{2, "fail"}}, false, "XA/MUSIC.XA: XA conversion failed (3)"},
        {"last XA leaves nothing", svt, 0, {{3, "nooutput"}}, false, "XA/VOICE.XA: XA conversion failed (0)"},
        {"no AV1 encoder", " V..... libx264  H.264\n A..... libsvtav1  not video\n", 0, {}, false,
         "This FFmpeg cannot convert the game's intro movie: it has neither the libsvtav1 nor the libaom-av1 "
         "encoder.\nFFmpeg: {}\nUse an FFmpeg build that has one: the system's ffmpeg package (the launcher's Install "
         "FFmpeg), or another build given with --ffmpeg."},
        {"listing exits 1", svt, 1, {}, false, "FFmpeg could not list its encoders: exit code 1\nFFmpeg: {}"},
        {"program missing", svt, 0, {}, true, ""},
    };
    for (const Case& c : cases) {
        log.Clear();
        TempDir run;
        FakeFfmpeg ffmpeg(run / "tools");
        ffmpeg.SetListing(c.listing, c.listingExit);
        for (const auto& [call, mode] : c.modes) ffmpeg.SetMode(mode, call);
        const fs::path program = c.missingProgram ? run / "tools/absent/ffmpeg" : ffmpeg.Program();
        const fs::path out = run / "out";
        // Completion markers of an earlier run must not survive a failed one.
        WriteFile(out / "files.tsv", "lba\tsize\tform\tpath\n");
        WriteFile(out / "audio/streams/index.json", "{}\n");

        EXPECT_EQ(RunExtract(*disc, out, program), 1) << c.name;
        if (!c.error.empty()) {
            // Texts without "{}" simply ignore the argument, so all rows can go through the same
            // call.
            const std::string error = fmt::format(fmt::runtime(c.error), program.string());
            EXPECT_TRUE(log.Has(LogLevel::Error, error)) << c.name << "\n" << log.All();
        } else {
            EXPECT_TRUE(log.All().find("[error] FFmpeg could not list its encoders: ") != std::string::npos)
                << log.All();
        }
        // Files already extracted or converted may remain after a failure. What must be gone are
        // the two completion markers, the manifest's temporary name, the saved encoder list and
        // all raw working files.
        for (const auto& [path, bytes] : Tree(out)) {
            EXPECT_NE(path, "files.tsv") << c.name;
            EXPECT_NE(path, "files.tsv.tmp") << c.name;
            EXPECT_NE(path, "audio/streams/index.json") << c.name;
            EXPECT_NE(path, "ffmpeg-encoders.txt") << c.name;
            EXPECT_FALSE(path.ends_with(".raw")) << c.name << ": " << path;
        }
    }
}

TEST(Extract, FfmpegsEndOfInputReportIsNotAnErrorOfAConversion) {
    LogCapture log;
    GameDisc game;
    auto disc = OpenDisc(game.cue);
    ASSERT_TRUE(disc);
    struct Case {
        const char* mode;  // of every FFmpeg run (the movie, then the two XA tracks)
        int code;
        std::string err;  // standard error, "{}" for the movie's raw-sector input
    };
    // The mode applies to all three runs. After a successful run the end-of-input line about the
    // input is dropped while other lines pass, so "damaged" leaves its frame line three times.
    // After a failed run that line is kept, and it appears once because the extraction stops at
    // the movie.
    const Case cases[] = {
        {"endofinput", 0, ""},
        {"damaged", 0, "frame 2: damaged\nframe 2: damaged\nframe 2: damaged\n"},
        {"endofinputfail", 1, "{}: Input/output error\n"},
    };
    for (const Case& c : cases) {
        log.Clear();
        TempDir run;
        FakeFfmpeg ffmpeg(run / "tools");
        ffmpeg.SetMode(c.mode);
        const fs::path out = run / "out";
        testing::internal::CaptureStderr();
        const int code = RunExtract(*disc, out, ffmpeg.Program());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.code) << c.mode << "\n" << log.All();
        const std::string movieInput = (out / "disc/MOVIE/OPEN.STR.mkv.raw").string();
        EXPECT_EQ(err, fmt::format(fmt::runtime(c.err), movieInput)) << c.mode;
    }
}

TEST(Extract, WithoutFfmpegMoviesAreListedAndXaFails) {
    LogCapture log;
    GameDisc game;
    auto disc = OpenDisc(game.cue);
    ASSERT_TRUE(disc);
    const fs::path out = game.dir / "out";
    // Without FFmpeg the two kinds of interleaved file are treated differently: a movie is only
    // listed, with a warning, while an XA track is an error. The plain files are written before
    // that error, hence the count of nine in the log although the run ends with 1.
    EXPECT_EQ(RunExtract(*disc, out, std::nullopt), 1);
    EXPECT_TRUE(log.Has(LogLevel::Warn, "FFmpeg not found (PATH or --ffmpeg): movies are listed, not converted"));
    EXPECT_TRUE(log.Has(LogLevel::Info, fmt::format("wrote 9 files to {} (3 interleaved listed, not converted)",
                                                    out.string())));
    EXPECT_TRUE(log.Has(LogLevel::Error, "XA/MUSIC.XA: FFmpeg is required for XA conversion"));
    // The effect package sorts before the XA folder and was converted first.
    EXPECT_TRUE(log.All().find("EFFECT/E000.P: stream ") != std::string::npos);
    EXPECT_FALSE(fs::exists(out / "files.tsv"));
    EXPECT_FALSE(fs::exists(out / "disc/MOVIE"));
    EXPECT_EQ(ReadFile(out / "disc/DATA/ODD.BIN"), game.File("DATA/ODD.BIN").data);
}

TEST(Extract, FolderSourceListsStreamsAndWritesTheIndexFolder) {
    LogCapture log;
    TempDir dir;
    FakeFfmpeg ffmpeg(dir / "tools");
    ffmpeg.SetListing("", 1);  // a folder runs no encoder check
    const fs::path source = dir / "source";
    WriteFile(source / "MOVIE/OPEN.STR", "movie bytes");
    WriteFile(source / "EFFECT/E000.P", EffectPackageFile());
    WriteFile(source / "EMPTY.DAT", "");
    WriteFile(source / "readme.txt", "text");
    auto disc = OpenDisc(source);
    ASSERT_TRUE(disc);
    const fs::path out = dir / "out";
    ASSERT_EQ(RunExtract(*disc, out, ffmpeg.Program()), 0) << log.All();
    const std::string package = EffectPackageFile();
    // A folder knows no sectors, so each row has 0 in the first column. The movie is listed with
    // the form "stream" and its plain size, 11 bytes; FFmpeg is not run for it.
    EXPECT_EQ(ReadFile(out / "files.tsv"), fmt::format("lba\tsize\tform\tpath\n"
                                                       "0\t{}\traw\tEFFECT/E000.P\n"
                                                       "0\t0\traw\tEMPTY.DAT\n"
                                                       "0\t11\tstream\tMOVIE/OPEN.STR\n"
                                                       "0\t4\traw\tREADME.TXT\n",
                                                       package.size()));
    EXPECT_EQ(ReadFile(out / "disc/README.TXT"), "text");
    EXPECT_TRUE(fs::is_regular_file(out / "disc/EMPTY.DAT"));
    EXPECT_EQ(fs::file_size(out / "disc/EMPTY.DAT"), 0u);
    EXPECT_TRUE(fs::is_regular_file(out / "audio/streams/index.json"));
    EXPECT_EQ(ffmpeg.Calls(), 0);

    // An XA track cannot be read as raw sectors from a folder.
    WriteFile(source / "XA/V.XA", std::string(2048, 'x'));
    auto withXa = OpenDisc(source);
    ASSERT_TRUE(withXa);
    // The second run gets its own output folder, because the first one already holds a manifest
    // and the check for its absence would fail there.
    EXPECT_EQ(RunExtract(*withXa, dir / "out2", ffmpeg.Program()), 1);
    EXPECT_TRUE(log.Has(LogLevel::Error, "XA/V.XA: raw sector access requires a disc image")) << log.All();
    EXPECT_FALSE(fs::exists(dir / "out2/files.tsv"));
}

TEST(Extract, StreamsCommandNeedsSomeStream) {
    LogCapture log;
    TempDir dir;
    WriteFile(dir / "plain.bin", BuildRawDisc("PLAIN", {{"A.TXT", "a", {}}}));
    auto disc = OpenDisc(dir / "plain.bin");
    ASSERT_TRUE(disc);
    // An index from an earlier run. It has to disappear even though this run finds nothing to
    // convert; otherwise the old one would look like its result.
    WriteFile(dir / "out/audio/streams/index.json", "{}\n");
    EXPECT_EQ(ConvertStreams(*disc, dir / "out", std::nullopt), 1);
    EXPECT_TRUE(log.Has(LogLevel::Error, "no effect-package or XA audio streams found"));
    EXPECT_FALSE(fs::exists(dir / "out/audio/streams/index.json"));
}

TEST(Extract, DamagedInputsAreRefused) {
    LogCapture log;
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<SyntheticFile> files;
        std::string error;
    };
    std::vector<std::string> gap = XaTrackSectors(0x00, kMonoPeriod, 2, 3);
    uint32_t seed = 9;
    // The period is 8 and channel 0 stands at sector 0. The inserted sector of channel 1 takes
    // place 8, so channel 0 returns at 9 and the distance is 9 where 8 is needed.
    gap.insert(gap.begin() + 8, XaAudioSector(1, 0x00, seed));  // the second period starts one sector late
    // The damaged effect package is one complete block: its length field says 8, header included,
    // and its type is 5. The file ends exactly where the terminator block should begin. The length
    // is passed to std::string because the bytes contain zeros, at which a plain literal would be
    // cut off.
    const Case cases[] = {
        {"two files of one path", {{"DUP.BIN", "one", {}}, {"DUP.BIN", "two", {}}},
         "DUP.BIN: the disc holds two files of this path"},
        {"XA track with a timing gap", {{"XA/BAD.XA", "", gap}},
         "XA/BAD.XA: XA selected channel has an unsupported timing gap"},
        {"effect package without terminator", {{"EFFECT/BAD.P", std::string("\x08\x00\x05\x00xxxx", 8), {}}},
         "EFFECT/BAD.P: effect package has no terminator"},
    };
    for (const Case& c : cases) {
        log.Clear();
        TempDir run;
        FakeFfmpeg ffmpeg(run / "tools");
        WriteFile(run / "disc.bin", BuildRawDisc("BAD", c.files));
        auto disc = OpenDisc(run / "disc.bin");
        ASSERT_TRUE(disc);
        EXPECT_EQ(RunExtract(*disc, run / "out", ffmpeg.Program()), 1) << c.name;
        EXPECT_TRUE(log.Has(LogLevel::Error, c.error)) << c.name << "\n" << log.All();
        EXPECT_FALSE(fs::exists(run / "out/files.tsv")) << c.name;
    }
}

// A link planted on a folder below the output folder, or at a file's name, is refused
// with the reason; nothing is written where it points and no manifest is published.
// A write that fails keeps the system's reason: a full disk (a fault seam: there is no
// full file system to write to here), a read-only folder (a seam too, as root writes
// anywhere) and a folder where the manifest goes (real).
TEST(Extract, WriteFailuresSayWhy) {
    LogCapture log;
    GameDisc game;
    auto disc = OpenDisc(game.cue);
    ASSERT_TRUE(disc);
    struct Case {
        const char* name;
        // Sets up the obstacle for one case. A seam works as long as its object lives, so the pair
        // is returned to the caller, which holds it during the run; a case with a real obstacle in
        // the file system returns nullopt.
        std::function<std::optional<std::pair<std::unique_ptr<WriteFault>, std::unique_ptr<CreateFault>>>(const fs::path&)>
            fault;
        std::string error;  // "{0}" is the output folder
    };
    const Case cases[] = {
        {"full disk",
         [](const fs::path& out) {
             return std::make_pair(std::make_unique<WriteFault>((out / "disc").string(), ENOSPC), nullptr);
         },
         "cannot write {0}/disc/DATA/ODD.BIN: No space left on device"},
        {"full disk at the movie",
         [](const fs::path& out) {
             return std::make_pair(std::make_unique<WriteFault>((out / "disc/MOVIE").string(), ENOSPC), nullptr);
         },
         "cannot write {0}/disc/MOVIE/OPEN.STR.mkv.raw: No space left on device"},
        {"read-only folder",
         [](const fs::path& out) {
             // The seam is given files.tsv, yet the refused file is files.tsv.tmp: the manifest is
             // first written under the temporary name, and the seam's path also covers names that
             // begin with it.
             return std::make_pair(nullptr, std::make_unique<CreateFault>((out / "files.tsv").string(), EACCES));
         },
         "cannot create the data manifest in {0}: {0}/files.tsv.tmp: Permission denied"},
        {"folder at the manifest",
         [](const fs::path& out) {
             fs::create_directories(out / "files.tsv.tmp");
             return std::nullopt;
         },
         "cannot create the data manifest in {0}: {0}/files.tsv.tmp: Is a directory"},
    };
    for (const Case& c : cases) {
        log.Clear();
        TempDir run;
        FakeFfmpeg ffmpeg(run / "tools");
        const fs::path out = run / "out";
        fs::create_directories(out);
        {
            // The inner block ends the seam before the checks, so they see the file system as it
            // is.
            auto fault = c.fault(out);
            EXPECT_EQ(RunExtract(*disc, out, ffmpeg.Program()), 1) << c.name;
        }
        EXPECT_TRUE(log.Has(LogLevel::Error, fmt::format(fmt::runtime(c.error), out.string()))) << c.name << "\n"
                                                                                                << log.All();
        EXPECT_FALSE(fs::exists(out / "files.tsv")) << c.name;
        EXPECT_FALSE(fs::exists(out / "disc/MOVIE/OPEN.STR.mkv.raw")) << c.name;
    }
}

// An FFmpeg that never ends is ended at the conversion's time limit, and one running
// when the program is interrupted is ended at once; either way the file is named and
// nothing of its conversion stays.
TEST(Extract, ConversionsThatDoNotEndAreEnded) {
    LogCapture log;
    GameDisc game;
    for (const bool interrupted : {false, true}) {
        log.Clear();
        TempDir run;
        FakeFfmpeg ffmpeg(run / "tools");
        // Call 1 is the movie. In this mode the fake writes half an output, publishes its process
        // id and then turns into a sleep with the same id.
        ffmpeg.SetMode("hang", 1);
        const fs::path out = run / "out";
        const fs::path pid = run / "tools/call1.pid";
        int code = 0;
        if (interrupted) {
            std::thread interrupter([&] {
                // The id file is renamed into place, so once it exists it is complete and the fake
                // is running. The wait is limited to 500 * 10 ms = 5 s; after that the signal is
                // sent in any case, so the test cannot wait forever on this thread.
                for (int i = 0; i < 500 && !fs::exists(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                ::kill(::getpid(), SIGINT);
            });
            code = RunTool({"extract", game.cue.string(), out.string(), "--ffmpeg", ffmpeg.Program().string()}).code;
            // The thread must be done before the signal handlers are set back: a SIGINT that
            // arrived under the default action would end the whole test program.
            interrupter.join();
            // The interrupt is remembered for the process; without clearing it, conversions in
            // later tests would take themselves for interrupted.
            Core::ClearInterruptSignal();
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
            // The shell's convention for a program ended by a signal: 128 + 2 = 130.
            EXPECT_EQ(code, 128 + SIGINT);
            EXPECT_TRUE(log.Has(LogLevel::Error, "MOVIE/OPEN.STR: interrupted; nothing of its conversion was kept"))
                << log.All();
        } else {
            g_ExtractSeams.conversionTimeLimit = std::chrono::milliseconds(1000);
            auto disc = OpenDisc(game.cue);
            code = RunExtract(*disc, out, ffmpeg.Program());
            // All seams go back to their defaults before anything is checked, so the short limit
            // does not reach other tests.
            g_ExtractSeams = {};
            EXPECT_EQ(code, 1);
            EXPECT_TRUE(log.Has(LogLevel::Error, "MOVIE/OPEN.STR: FFmpeg failed (" + ffmpeg.Program().string() +
                                                     " did not finish within 1 s and was ended)"))
                << log.All();
        }
        std::ifstream in(pid);
        pid_t child = 0;
        in >> child;
        // Signal 0 sends nothing and only asks whether the process exists. The check for a
        // positive id is needed because an id file that could not be read leaves 0, and kill with
        // 0 addresses the test's own process group. A child that has ended but was not waited for
        // would still exist, so this also shows that it was reaped.
        EXPECT_TRUE(child > 0 && ::kill(child, 0) != 0) << interrupted;  // FFmpeg is gone
        EXPECT_EQ(ffmpeg.Calls(), 1) << interrupted;                     // and nothing ran after it
        // The fake had already written "half" to the movie's output, so an .mkv here would be a
        // partial file taken for a finished one.
        for (const auto& [path, bytes] : Tree(out)) {
            EXPECT_NE(path, "files.tsv") << interrupted;
            EXPECT_FALSE(path.ends_with(".mkv") || path.ends_with(".raw")) << interrupted << ": " << path;
        }
    }
}

TEST(Extract, LinksInsideTheOutputFolderAreRefused) {
    LogCapture log;
    GameDisc game;
    auto disc = OpenDisc(game.cue);
    ASSERT_TRUE(disc);
    struct Case {
        const char* link;    // below the output folder, to a folder outside
        const char* error;   // "{0}" is the output folder
    };
    // The error names the first part of the path that is a link, which may be a parent folder or
    // the file's own name. Links on "disc" stop the run at the first file, whereas those on
    // "audio" are only met when the streams are converted, after the plain files are written.
    const Case cases[] = {
        {"disc", "cannot write {0}/disc/DATA/ODD.BIN: {0}/disc is a link"},
        {"disc/DATA", "cannot write {0}/disc/DATA/ODD.BIN: {0}/disc/DATA is a link"},
        {"disc/README.TXT", "cannot write {0}/disc/README.TXT: {0}/disc/README.TXT is a link"},
        {"disc/MOVIE", "cannot write {0}/disc/MOVIE/OPEN.STR.mkv.raw: {0}/disc/MOVIE is a link"},
        {"audio", "EFFECT/E000.P: creating stream directory: {0}/audio is a link"},
        {"audio/streams", "EFFECT/E000.P: creating stream directory: {0}/audio/streams is a link"},
        {"audio/streams/xa/XA", "cannot write {0}/audio/streams/xa/XA/MUSIC.XA.flac.raw: {0}/audio/streams/xa/XA is a link"},
    };
    for (const Case& c : cases) {
        log.Clear();
        TempDir run;
        FakeFfmpeg ffmpeg(run / "tools");
        const fs::path out = run / "out";
        const fs::path outside = run / "outside";
        // What the link points at is neither written nor removed (an old index there stays).
        WriteFile(outside / "streams/index.json", "theirs");
        fs::create_directories((out / c.link).parent_path());
        fs::create_directory_symlink(outside, out / c.link);
        EXPECT_EQ(RunExtract(*disc, out, ffmpeg.Program()), 1) << c.link;
        EXPECT_TRUE(log.Has(LogLevel::Error, fmt::format(fmt::runtime(c.error), out.string()))) << c.link << "\n"
                                                                                               << log.All();
        // The comparison covers the whole outside folder, so an added file fails it just as a
        // changed or deleted one does.
        EXPECT_EQ(Tree(outside), (std::map<std::string, std::string>{{"streams/index.json", "theirs"}})) << c.link;
        EXPECT_FALSE(fs::exists(out / "files.tsv")) << c.link;
    }
}

// A converted movie or track left by an earlier run is removed before FFmpeg runs, so a
// run whose FFmpeg writes nothing cannot pass the old file off as its own.
TEST(Extract, StaleConversionsAreRemovedBeforeFfmpegRuns) {
    LogCapture log;
    GameDisc game;
    auto disc = OpenDisc(game.cue);
    ASSERT_TRUE(disc);
    struct Case {
        int call;
        const char* stale;
        const char* error;
    };
    const Case cases[] = {
        {1, "disc/MOVIE/OPEN.STR.mkv", "MOVIE/OPEN.STR: FFmpeg failed (0)"},
        {2, "audio/streams/xa/XA/MUSIC.XA.flac", "XA/MUSIC.XA: XA conversion failed (0)"},
    };
    for (const Case& c : cases) {
        log.Clear();
        TempDir run;
        FakeFfmpeg ffmpeg(run / "tools");
        // The fake exits with 0 and writes nothing, so whether the output exists is all that tells
        // this run from a good one. A file left from before would make it pass.
        ffmpeg.SetMode("nooutput", c.call);
        const fs::path out = run / "out";
        WriteFile(out / c.stale, "from an earlier run");
        EXPECT_EQ(RunExtract(*disc, out, ffmpeg.Program()), 1) << c.stale;
        EXPECT_TRUE(log.Has(LogLevel::Error, c.error)) << c.stale << "\n" << log.All();
        EXPECT_FALSE(fs::exists(out / c.stale)) << c.stale;
    }
}

// FFmpeg's encoders are asked for only when a movie needs them: a disc without movies
// never runs the listing (here one that fails), and on a disc with one the choice is
// logged before the movie's conversion.
TEST(Extract, EncodersAreAskedForOnlyByTheFirstMovie) {
    LogCapture log;
    std::vector<SyntheticFile> files = GameLikeFiles();
    std::erase_if(files, [](const SyntheticFile& f) { return f.path == "MOVIE/OPEN.STR"; });
    GameDisc noMovies(files);
    auto disc = OpenDisc(noMovies.cue);
    ASSERT_TRUE(disc);
    FakeFfmpeg ffmpeg(noMovies.dir / "tools");
    // A listing that ends with 1 makes an extraction with a movie fail, so a result of 0 here
    // already shows that it was not asked for.
    ffmpeg.SetListing("", 1);
    ASSERT_EQ(RunExtract(*disc, noMovies.dir / "out", ffmpeg.Program()), 0) << log.All();
    // The fake does not count the encoder listing as a call; the number covers conversions only.
    // The search of the log for "encoder" is therefore a check of its own.
    EXPECT_EQ(ffmpeg.Calls(), 2);  // the two XA tracks
    EXPECT_EQ(log.All().find("encoder"), std::string::npos) << log.All();

    log.Clear();
    GameDisc game;
    auto withMovie = OpenDisc(game.cue);
    ASSERT_TRUE(withMovie);
    FakeFfmpeg working(game.dir / "tools");
    const fs::path out = game.dir / "out";
    ASSERT_EQ(RunExtract(*withMovie, out, working.Program()), 0) << log.All();
    const std::vector<std::string> messages = log.Messages(LogLevel::Info);
    // The positions of the two messages in the log give their order in time.
    const auto chosen = std::find(messages.begin(), messages.end(), "movies use the FFmpeg encoder libsvtav1");
    const auto converted = std::find(messages.begin(), messages.end(),
                                     fmt::format("MOVIE/OPEN.STR -> {} (21 bytes)",
                                                 (out / "disc/MOVIE/OPEN.STR.mkv").string()));
    ASSERT_NE(chosen, messages.end()) << log.All();
    EXPECT_LT(chosen, converted) << log.All();
}

TEST(AudioCommand, TwoBanksOfOneIdAreRefusedBeforeEitherIsWritten) {
    LogCapture log;
    // The ID is the one in the bank's header, not the number in the file name: both files declare
    // 5. The contents differ, so they are refused for the shared ID and not for being copies.
    GameDisc game({{"SOUND/WAVE0001.DAT", WaveBankFile(5), {}}, {"SOUND/WAVE0002.DAT", WaveBankFile(5, true), {}}});
    auto disc = OpenDisc(game.cue);
    ASSERT_TRUE(disc);
    TempDir out;
    EXPECT_EQ(RunAudioCommand(*disc, out.Path(), {}), 1);
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        "SOUND/WAVE0002.DAT: the disc holds two wave banks of bank ID 5 (also SOUND/WAVE0001.DAT)"))
        << log.All();
    // A check made only when the second bank's turn came would already have left the first one
    // here.
    EXPECT_TRUE(fs::is_empty(out.Path()));
}

// An .iso keeps only the 2,048 user bytes of each sector: an XA track's raw sectors
// cannot come from it, and the extraction stops without a manifest.
TEST(Extract, RawSectorsAreNotReadFromAnIso) {
    LogCapture log;
    TempDir dir;
    FakeFfmpeg ffmpeg(dir / "tools");
    const std::string raw =
        BuildRawDisc("ISO", {{"A.TXT", "a", {}}, {"XA/V.XA", "", XaTrackSectors(0x00, kMonoPeriod, 2, 3)}});
    std::string iso;
    // From each raw sector of 2352 bytes the 2048 user bytes are taken, which start after 24 bytes
    // of sync, address and subheader. The subheaders that tell the XA channels apart are lost this
    // way.
    for (size_t at = 0; at < raw.size(); at += kRawDiscSectorBytes) iso += raw.substr(at + 24, kIsoSectorBytes);
    WriteFile(dir / "disc.iso", iso);
    auto disc = OpenDisc(dir / "disc.iso");
    ASSERT_TRUE(disc);
    // The directory of the .iso still marks the track as interleaved, so the extraction treats it
    // as XA and fails at reading its sectors; it does not copy it as a plain file.
    ASSERT_TRUE(disc->FindEntry("XA/V.XA") && disc->FindEntry("XA/V.XA")->stream);
    EXPECT_EQ(RunExtract(*disc, dir / "out", ffmpeg.Program()), 1);
    EXPECT_TRUE(log.Has(LogLevel::Error, "XA/V.XA: raw sectors need an image of 2352-byte sectors")) << log.All();
    EXPECT_FALSE(fs::exists(dir / "out/files.tsv"));
}

TEST(AudioCommand, BanksPlaceholdersAndRequestedIds) {
    LogCapture log;
    GameDisc game;
    auto disc = OpenDisc(game.cue);
    ASSERT_TRUE(disc);
    struct Case {
        std::vector<std::string> ids;
        int code;
        std::vector<uint32_t> banks;  // exported bank ids
        std::string message;
        LogLevel level;
    };
    // No IDs means all banks. "0003" shows that leading zeros are accepted. WAVE0002.DAT is a
    // placeholder of one byte, so asking for it alone finds no bank and is an error. With "7" and
    // "1" the bank that exists is still exported, but the run ends with 1 because the other was
    // not found.
    const Case cases[] = {
        {{}, 0, {1, 3}, "converted 2 audio banks", LogLevel::Info},
        {{"0003"}, 0, {3}, "converted 1 audio banks", LogLevel::Info},
        {{"2"}, 1, {}, "no SOUND/WAVE banks in the selected source", LogLevel::Error},
        {{"7", "1"}, 1, {1}, "requested wave file was not found: SOUND/WAVE0007.DAT", LogLevel::Error},
    };
    for (const Case& c : cases) {
        log.Clear();
        TempDir out;
        EXPECT_EQ(RunAudioCommand(*disc, out.Path(), c.ids), c.code) << log.All();
        EXPECT_TRUE(log.Has(c.level, c.message)) << log.All();
        std::vector<uint32_t> banks;
        // The folder exists only when at least one bank was exported; the row for "2" expects
        // none.
        if (fs::exists(out / "audio/banks"))
            for (const auto& item : fs::directory_iterator(out / "audio/banks"))
                banks.push_back(static_cast<uint32_t>(std::stoul(item.path().filename().string())));
        // A directory is read in no particular order, so the numbers are sorted before they are
        // compared.
        std::sort(banks.begin(), banks.end());
        EXPECT_EQ(banks, c.banks) << c.message;
    }
    log.Clear();
    TempDir out;
    // A run over all banks for the messages about single files. The placeholder is reported as
    // information and does not change the exit code. WAVE0001.DAT was built with a second record
    // that points at silence: it still counts as an instrument and is recorded as unavailable.
    EXPECT_EQ(RunAudioCommand(*disc, out.Path(), {}), 0);
    EXPECT_TRUE(log.Has(LogLevel::Info, "SOUND/WAVE0002.DAT: empty wave-bank placeholder"));
    EXPECT_TRUE(log.Has(LogLevel::Info, "SOUND/WAVE0001.DAT: bank 1, 2 instruments"));
    EXPECT_TRUE(log.Has(LogLevel::Warn, "SOUND/WAVE0001.DAT: instrument 1 has no playable sample/pitch; recorded as "
                                        "unavailable, no sample fabricated"));
    EXPECT_TRUE(fs::is_regular_file(out / "audio/banks/1/bank.json"));
}

TEST(FfmpegArguments, PathsNeverReadAsOptions) {
    // FFmpeg reads a leading "-" as an option and a name with a colon as a protocol. A relative
    // path therefore gets "./" in front, unless it already begins with "./" or "../"; an absolute
    // path stays as it is, even with a "-" further in.
    const std::pair<const char*, const char*> files[] = {
        {"/abs/-x.raw", "/abs/-x.raw"}, {"-out/a.raw", "./-out/a.raw"}, {"out/a.raw", "./out/a.raw"},
        {"http:x", "./http:x"},         {"./a.raw", "./a.raw"},         {"../a.raw", "../a.raw"},
    };
    for (const auto& [path, argument] : files) EXPECT_EQ(FfmpegFileArgument(path), argument) << path;

    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> found;  // nullopt: the search of FindFfmpeg
    };
    // A bare "ffmpeg" becomes "./ffmpeg", since a name without a slash would be looked up in PATH
    // when it is started; "bin/ffmpeg" has one and stays. If the option is given twice the first
    // value counts, and as the last argument without a value it falls back to the search.
    const Case cases[] = {
        {{"OV.Extract", "extract", "a.cue", "out", "--ffmpeg", "/opt/ff/ffmpeg"}, "/opt/ff/ffmpeg"},
        {{"OV.Extract", "extract", "a.cue", "out", "--ffmpeg", "ffmpeg"}, "./ffmpeg"},
        {{"OV.Extract", "extract", "a.cue", "out", "--ffmpeg", "bin/ffmpeg"}, "bin/ffmpeg"},
        {{"OV.Extract", "extract", "--ffmpeg", "/a", "--ffmpeg", "/b"}, "/a"},
        {{"OV.Extract", "extract", "a.cue", "out", "--ffmpeg"}, std::nullopt},
    };
    const fs::path searched = FindFfmpeg();
    for (const Case& c : cases) {
        const std::optional<fs::path> found = FindFfmpegOnPath(c.arguments);
        if (c.found) {
            ASSERT_TRUE(found);
            EXPECT_EQ(found->string(), *c.found);
        } else {
            // On a machine without FFmpeg both sides are empty paths, so the check does not depend
            // on what is installed.
            EXPECT_EQ(found.value_or(fs::path()), searched);
        }
    }
}

}  // namespace
}  // namespace OV::Extract
