// Reading converted movies: tracks, frames and times from synthetic Matroska
// documents, and refusal of damaged or hostile ones without large allocations.
#include "render/movie/MovieFile.h"

#include "MovieTestSupport.h"
#include "support/Fifo.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace OV::Render {
namespace {

using namespace OV::Test;
using namespace OV::Test::Ebml;

const Bytes kFlacHeader{'f', 'L', 'a', 'C', 0x80, 0, 0, 0};

Core::Result<MovieContainer> Read(const Bytes& bytes) { return ReadMovieContainer(bytes, "movie.mkv"); }

Bytes FrameOf(uint8_t seed, size_t size) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = uint8_t(seed + i);
    return b;
}

// Video on track 1, sound on track 2, a third track whose frames are dropped.
Bytes TwoTrackMovie() {
    return Document({Element(kInfo, Uint(kTimecodeScale, 1'000'000)),
                     Element(kTracks, Concat({VideoTrack(1, 320, 240), SoundTrack(2, kFlacHeader, 44100.7, 2),
                                              VideoTrack(3, 16, 16, "V_VP9")})),
                     Cluster(0, {SimpleBlock(1, 0, FrameOf(1, 5)), SimpleBlock(2, 0, FrameOf(50, 3)),
                                 SimpleBlock(3, 0, FrameOf(9, 4)), GroupBlock(1, 67, FrameOf(2, 6))}),
                     Cluster(1000, {SimpleBlock(1, -20, FrameOf(3, 7)), SimpleBlock(2, 5, FrameOf(60, 2))})});
}

TEST(MovieFile, CollectsTracksFramesAndBlockTimes) {
    auto movie = Read(TwoTrackMovie());
    ASSERT_TRUE(movie) << movie.ErrorText();
    EXPECT_EQ(movie->width, 320);
    EXPECT_EQ(movie->height, 240);
    ASSERT_EQ(movie->frames.size(), 3u);
    EXPECT_EQ(movie->frames[0].timestamp, 0);
    EXPECT_EQ(movie->frames[1].timestamp, 67'000'000);
    EXPECT_EQ(movie->frames[2].timestamp, 980'000'000);
    EXPECT_EQ(Bytes(movie->FrameData(0).begin(), movie->FrameData(0).end()), FrameOf(1, 5));
    EXPECT_EQ(Bytes(movie->FrameData(1).begin(), movie->FrameData(1).end()), FrameOf(2, 6));
    EXPECT_EQ(Bytes(movie->FrameData(2).begin(), movie->FrameData(2).end()), FrameOf(3, 7));
    EXPECT_TRUE(movie->hasSound);
    EXPECT_EQ(movie->sampleRate, 44100);
    EXPECT_EQ(movie->channels, 2);
    EXPECT_EQ(movie->soundtrack, Concat({kFlacHeader, FrameOf(50, 3), FrameOf(60, 2)}));
}

TEST(MovieFile, TimecodeScaleAndLastQualifyingTrackCount) {
    // Scale 1 ms -> 100 us; the second AV1 track wins, the first's frames are dropped.
    auto movie = Read(Document({Element(kInfo, Uint(kTimecodeScale, 100'000)),
                                Element(kTracks, Concat({VideoTrack(1, 64, 48), VideoTrack(4, 32, 16)})),
                                UnknownSizeElement(kCluster, Concat({Uint(kTimecode, 10), SimpleBlock(1, 0, FrameOf(1, 2)),
                                                                     SimpleBlock(4, 3, FrameOf(2, 2))}))}));
    ASSERT_TRUE(movie) << movie.ErrorText();
    EXPECT_EQ(movie->width, 32);
    EXPECT_EQ(movie->height, 16);
    ASSERT_EQ(movie->frames.size(), 1u);
    EXPECT_EQ(movie->frames[0].timestamp, 1'300'000);
    EXPECT_FALSE(movie->hasSound);
    EXPECT_TRUE(movie->soundtrack.empty());
}

TEST(MovieFile, SoundTrackValuesOutOfRangeCountAsNone) {
    for (double rate : {0.0, -5.0, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
        auto movie = Read(Document({Element(kTracks, Concat({VideoTrack(1, 8, 8), SoundTrack(2, kFlacHeader, rate, 1)})),
                                    Cluster(0, {SimpleBlock(1, 0, FrameOf(1, 1))})}));
        ASSERT_TRUE(movie) << movie.ErrorText();
        EXPECT_EQ(movie->sampleRate, 0) << rate;
    }
    auto noPrivate = Read(Document({Element(kTracks, Concat({VideoTrack(1, 8, 8), SoundTrack(2, {}, 8000, 1, false)})),
                                    Cluster(0, {SimpleBlock(1, 0, FrameOf(1, 1))})}));
    ASSERT_TRUE(noPrivate);
    EXPECT_TRUE(noPrivate->hasSound);
    EXPECT_TRUE(noPrivate->soundtrack.empty());
}

TEST(MovieFile, RefusesDocumentsWithACause) {
    const Bytes tracks = Element(kTracks, VideoTrack(1, 64, 48));
    const Bytes cluster = Cluster(0, {SimpleBlock(1, 0, FrameOf(1, 4))});
    // Every enclosing size large enough for a 4 GB codec-private block.
    const Bytes hugeEntry = ElementWithSize(kTrackEntry, ElementWithSize(kCodecPrivate, {}, 4'000'000'000ull),
                                            4'000'000'011ull);
    const Bytes hugePrivate = Concat({Header(), UnknownSizeElement(kSegment, ElementWithSize(kTracks, hugeEntry,
                                                                                                4'000'000'022ull))});
    struct Case {
        const char* what;
        Bytes document;
        std::string error;
    } cases[] = {
        {"empty file", {}, "movie.mkv: not a Matroska file"},
        {"other format", Bytes{'R', 'I', 'F', 'F', 1, 2, 3, 4, 5, 6, 7, 8}, "movie.mkv: not a Matroska file"},
        {"other EBML document", Concat({Header("avi"), Element(kSegment, Concat({tracks, cluster}))}),
         "movie.mkv: not a Matroska file"},
        {"no tracks", Document({cluster}), "movie.mkv: missing or invalid supported tracks"},
        {"VP9 only", Document({Element(kTracks, VideoTrack(1, 64, 48, "V_VP9")), cluster}),
         "movie.mkv: missing or invalid supported tracks"},
        {"width 0", Document({Element(kTracks, VideoTrack(1, 0, 48)), cluster}),
         "movie.mkv: missing or invalid supported tracks"},
        {"width past 715827882", Document({Element(kTracks, VideoTrack(1, 715'827'883, 2)), cluster}),
         "movie.mkv: missing or invalid supported tracks"},
        {"height past int32", Document({Element(kTracks, VideoTrack(1, 2, 2'147'483'648ull)), cluster}),
         "movie.mkv: missing or invalid supported tracks"},
        {"declared but empty codec private",
         Document({Element(kTracks, Concat({VideoTrack(1, 8, 8), SoundTrack(2, {}, 8000, 1)})), cluster}),
         "movie.mkv: missing or invalid supported tracks"},
        {"no frames", Document({tracks}), "movie.mkv: no video frames"},
        {"empty frame", Document({tracks, Cluster(0, {SimpleBlock(1, 0, {})})}),
         "movie.mkv: damaged Matroska data at byte 192 (invalid element size)"},
        {"zero timecode scale", Document({Element(kInfo, Uint(kTimecodeScale, 0)), tracks, cluster}),
         "movie.mkv: invalid timecode scale 0"},
        {"block time overflow",
         Document({Element(kInfo, Uint(kTimecodeScale, 1'000'000'000)), tracks,
                   Cluster(uint64_t(1) << 40, {SimpleBlock(1, 0, FrameOf(1, 1))})}),
         "movie.mkv: block time out of range in cluster at time 1099511627776"},
        {"codec private of 4 GB", hugePrivate,
         "movie.mkv: element at byte 42 declares 4000000022 bytes, past the end of the file (73 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto movie = Read(c.document);
        ASSERT_FALSE(movie);
        EXPECT_EQ(movie.ErrorText(), c.error);
    }
}

TEST(MovieFile, RefusesEveryTruncationAndSurvivesCorruption) {
    const std::string fixture = ReadFile(FixturePath("tiny.mkv"));
    const Bytes whole(fixture.begin(), fixture.end());
    ASSERT_TRUE(Read(whole));
    for (size_t size = 0; size < whole.size(); ++size) {
        auto movie = Read(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
        EXPECT_FALSE(movie) << "truncated to " << size << " bytes";
        if (!movie) {
            EXPECT_TRUE(movie.ErrorText().starts_with("movie.mkv: ")) << movie.ErrorText();
        }
    }
    // Damaged bytes anywhere: a result or an error, within the file's own size.
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        Bytes damaged = whole;
        for (int k = 0; k < 1 + round % 4; ++k) damaged[random() % damaged.size()] = uint8_t(random());
        auto movie = Read(damaged);
        if (movie) {
            EXPECT_LE(movie->frameBytes.size(), damaged.size());
            EXPECT_LE(movie->soundtrack.size(), damaged.size());
        }
    }
}

TEST(MovieFile, ReadsFilesAndNamesTheMissingOne) {
    auto movie = ReadMovieFile(FixturePath("tiny.mkv"));
    ASSERT_TRUE(movie) << movie.ErrorText();
    EXPECT_EQ(movie->width, 64);
    EXPECT_EQ(movie->height, 48);
    EXPECT_EQ(movie->frames.size(), 4u);
    EXPECT_EQ(movie->frames[1].timestamp, 67'000'000);
    EXPECT_EQ(movie->sampleRate, 22050);
    EXPECT_EQ(movie->channels, 1);
    auto fromMemory = ReadMovieContainer(
        [] { const std::string s = ReadFile(FixturePath("tiny.mkv")); return Bytes(s.begin(), s.end()); }(), "x");
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->frameBytes, movie->frameBytes);
    EXPECT_EQ(fromMemory->soundtrack, movie->soundtrack);

    TempDir dir;
    EXPECT_EQ(ReadMovieFile(dir / "none.mkv").ErrorText(), "cannot open " + (dir / "none.mkv").string());
    WriteFile(dir / "short.mkv", ReadFile(FixturePath("tiny.mkv")).substr(0, 1000));
    EXPECT_FALSE(ReadMovieFile(dir / "short.mkv"));
    // A FIFO at the movie's name is refused at once, not waited on.
    OV::Test::MakeFifo(dir / "fifo.mkv");
    EXPECT_EQ(OV::Test::CallBounded(dir / "fifo.mkv", [&] { return ReadMovieFile(dir / "fifo.mkv").ErrorText(); }),
              (dir / "fifo.mkv").string() + ": not a regular file");
}

}  // namespace
}  // namespace OV::Render
