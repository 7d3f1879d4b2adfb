// The movie player and the title movie over the small AV1/FLAC fixture and
// synthetic documents built from its frames.
#include "render/movie/MoviePlayer.h"

#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/movie/TitleMovie.h"

#include "support/LogCapture.h"
#include "MovieTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace OV::Render {
namespace {

using namespace OV::Test;
using namespace OV::Test::Ebml;

std::string Fixture() { return ReadFile(FixturePath("tiny.mkv")); }
std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes FixtureFrame(size_t index) {
    const std::string s = Fixture();
    auto movie = ReadMovieContainer(Bytes(s.begin(), s.end()), "tiny");
    EXPECT_TRUE(movie);
    auto data = movie->FrameData(index);
    return Bytes(data.begin(), data.end());
}

bool Logged(const LogCapture& log, Core::LogLevel level, const std::string& message) {
    return std::any_of(log.records.begin(), log.records.end(), [&](const CapturedRecord& r) {
        return r.level == level && r.channel == "movie" && r.message == message;
    });
}

// VRAM rows of the open movie's picture at (x, y) equal its RGB buffer.
void ExpectPictureInVram(int32_t x, int32_t y) {
    const MoviePlayer* player = GetMoviePlayer();
    ASSERT_NE(player, nullptr);
    const SoftwareGpu& gpu = GetSoftwareGpu();
    for (int32_t r = 0; r < player->Height(); ++r)
        for (int32_t c = 0; c < player->RowUnits(); ++c)
            ASSERT_EQ(gpu.VramAt(x + c, y + r), player->Picture()[size_t(r * player->RowUnits() + c)]) << r << "," << c;
}

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRenderState();
        InstallMovieHost({&sound_});
    }
    void TearDown() override { ResetRenderState(); }
    RecordingSoundOutput sound_;
};

TEST_F(MoviePlayerTest, MoviesThatAreNotThereOrNotConverted) {
    LogCapture log;
    const std::string warning = "MOV/TITLE.STR: no converted movie (run OV.Extract extract with FFmpeg available)";
    {
        Content::ScopedContentStore noStore;
        EXPECT_EQ(OpenMovie("MOV/TITLE.STR"), 0);
    }
    for (const char* form : {"stream", "raw"}) {
        MovieDataFolder folder("MOV/TITLE.STR", form, "not a movie");
        ASSERT_TRUE(folder.Loaded());
        EXPECT_EQ(OpenMovie("MOV/TITLE.STR"), 0);
        EXPECT_EQ(OpenMovie("MOV/OTHER.STR"), 0);
    }
    EXPECT_TRUE(Logged(log, Core::LogLevel::Warn, warning));
    EXPECT_TRUE(Logged(log, Core::LogLevel::Warn,
                       "MOV/OTHER.STR: no converted movie (run OV.Extract extract with FFmpeg available)"));
    EXPECT_EQ(GetMoviePlayer(), nullptr);
    EXPECT_EQ(DecodeMovieUntil(100, 0, 0), 0);

    MovieDataFolder damaged("MOV/TITLE.STR", "mkv", Fixture().substr(0, 2000));
    EXPECT_EQ(OpenMovie("MOV/TITLE.STR"), 0);
    EXPECT_EQ(GetMoviePlayer(), nullptr);
    EXPECT_TRUE(std::any_of(log.records.begin(), log.records.end(), [&](const CapturedRecord& r) {
        return r.level == Core::LogLevel::Error && r.message.starts_with(damaged.File("MOV/TITLE.STR", "mkv").string() +
                                                                         ": element at byte");
    }));
}

TEST_F(MoviePlayerTest, OpensDecodesInTimeAndPlaysTheSoundtrack) {
    LogCapture log;
    MovieDataFolder folder("MOV/TITLE.STR", "mkv", Fixture());
    ASSERT_EQ(OpenMovie("MOV/TITLE.STR"), 1);
    const std::string file = folder.File("MOV/TITLE.STR", "mkv").string();
    EXPECT_TRUE(Logged(log, Core::LogLevel::Info, file + ": 64x48, 4 frames, 0.2 s"));
    ASSERT_EQ(sound_.played.size(), 1u);
    EXPECT_EQ(sound_.played[0].rate, 22050);
    EXPECT_EQ(sound_.played[0].channels, 1);
    EXPECT_EQ(sound_.played[0].samples.size(), 5954u);  // 0.27 s at 22050 Hz
    EXPECT_TRUE(Logged(log, Core::LogLevel::Info, "soundtrack: 0.3 s, 22050 Hz, 1 ch"));
    EXPECT_EQ(sound_.live, 1);

    const MoviePlayer* player = GetMoviePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->RowUnits(), 96);
    // Frames at 0, 67, 133 and 200 ms; the last one lasts as long as the first.
    struct Step {
        int64_t ticks;
        int64_t shown;
        int32_t running;
    } steps[] = {{0, 0, 1}, {4, 0, 1}, {5, 1, 1}, {12, 3, 1}, {16, 3, 1}, {17, 3, 0}, {90, 3, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ticks);
        EXPECT_EQ(DecodeMovieUntil(s.ticks, 100, 30), s.running);
        EXPECT_EQ(player->LastFrameShown(), s.shown);
        ExpectPictureInVram(100, 30);
    }
    const std::vector<uint16_t> jumped = player->Picture();

    // Frame by frame to the same point gives the same last picture.
    ASSERT_EQ(OpenMovie("MOV/TITLE.STR"), 1);
    EXPECT_EQ(sound_.live, 1);  // the first movie's soundtrack stopped with it
    for (int64_t t : {0, 5, 9, 12}) EXPECT_EQ(DecodeMovieUntil(t, 0, 0), 1);
    EXPECT_EQ(GetMoviePlayer()->Picture(), jumped);
    EXPECT_NE(std::count(jumped.begin(), jumped.end(), 0), std::ptrdiff_t(jumped.size()));

    StopMovie();
    EXPECT_EQ(sound_.live, 0);
    EXPECT_EQ(GetMoviePlayer(), nullptr);
}

TEST_F(MoviePlayerTest, SilentMoviesSayWhy) {
    LogCapture log;
    MovieDataFolder folder("MOV/TITLE.STR", "mkv", Fixture());
    sound_.device = false;
    ASSERT_EQ(OpenMovie("MOV/TITLE.STR"), 1);
    const size_t flacBytes = ReadMovieFile(folder.File("MOV/TITLE.STR", "mkv"))->soundtrack.size();
    EXPECT_TRUE(Logged(log, Core::LogLevel::Warn,
                       fmt::format("soundtrack not played (device false, {} bytes of FLAC, 22050 Hz)", flacBytes)));
    EXPECT_FALSE(GetMoviePlayer()->SoundPlaying());

    sound_.device = true;
    sound_.refuse = true;
    ASSERT_EQ(OpenMovie("MOV/TITLE.STR"), 1);
    EXPECT_FALSE(GetMoviePlayer()->SoundPlaying());

    InstallMovieHost({});
    ASSERT_EQ(OpenMovie("MOV/TITLE.STR"), 1);
    EXPECT_EQ(DecodeMovieUntil(0, 0, 0), 1);
}

TEST_F(MoviePlayerTest, SynthesisedMoviesFromTheFixtureFrames) {
    LogCapture log;
    const Bytes key = FixtureFrame(0);
    // One frame at 500 ms without sound, declared one column narrower than its pictures.
    {
        MovieDataFolder folder("MOV/ONE.STR", "mkv",
                               AsText(Document({Element(kTracks, VideoTrack(1, 63, 48)), Cluster(500, {SimpleBlock(1, 0, key)})})));
        ASSERT_EQ(OpenMovie("MOV/ONE.STR"), 1);
        EXPECT_TRUE(Logged(log, Core::LogLevel::Warn, "soundtrack not played (device true, 0 bytes of FLAC, 0 Hz)"));
        const MoviePlayer* player = GetMoviePlayer();
        EXPECT_EQ(player->RowUnits(), 95);  // 189 bytes, padded to whole units
        EXPECT_EQ(DecodeMovieUntil(29, 0, 0), 1);  // 483 ms: before the frame, black
        EXPECT_EQ(player->LastFrameShown(), -1);
        EXPECT_EQ(GetSoftwareGpu().VramAt(0, 0), 0);
        EXPECT_EQ(DecodeMovieUntil(34, 0, 0), 1);  // 566,666,666 ns: inside the 66,666,667 ns
        EXPECT_EQ(DecodeMovieUntil(35, 0, 0), 0);
        EXPECT_EQ(player->LastFrameShown(), 0);
        ExpectPictureInVram(0, 0);
    }
    {
        // Undecodable frame data: the call fails, the last picture still goes to VRAM.
        MovieDataFolder folder("MOV/BAD.STR", "mkv",
                               AsText(Document({Element(kTracks, VideoTrack(1, 64, 48)),
                                                Cluster(0, {SimpleBlock(1, 0, Bytes(40, 0xFF)), SimpleBlock(1, 67, key)})})));
        ASSERT_EQ(OpenMovie("MOV/BAD.STR"), 1);
        GetSoftwareGpu().FillRect(VramRect{0, 0, 96, 48}, 255, 255, 255);
        EXPECT_EQ(DecodeMovieUntil(0, 0, 0), 0);
        EXPECT_EQ(GetSoftwareGpu().VramAt(0, 0), 0);
        EXPECT_TRUE(std::any_of(log.records.begin(), log.records.end(), [](const CapturedRecord& r) {
            return r.level == Core::LogLevel::Error && r.message.starts_with("dav1d_");
        }));
        // The refused packet is dropped: the next one still decodes, though one picture
        // short of the frames, so the call ends without a picture for the second frame.
        EXPECT_EQ(DecodeMovieUntil(5, 0, 0), 0);
        EXPECT_EQ(GetMoviePlayer()->LastFrameShown(), 0);
        ExpectPictureInVram(0, 0);
        const std::vector<uint16_t>& picture = GetMoviePlayer()->Picture();
        EXPECT_NE(std::count(picture.begin(), picture.end(), 0), std::ptrdiff_t(picture.size()));
    }
    {
        MovieDataFolder folder("MOV/WIDE.STR", "mkv",
                               AsText(Document({Element(kTracks, VideoTrack(1, 683, 48)), Cluster(0, {SimpleBlock(1, 0, key)})})));
        EXPECT_EQ(OpenMovie("MOV/WIDE.STR"), 0);
        EXPECT_TRUE(Logged(log, Core::LogLevel::Error,
                           folder.File("MOV/WIDE.STR", "mkv").string() + ": a 683x48 picture does not fit in VRAM"));
    }
}

// ---- Title movie ---------------------------------------------------------------

struct FakeHost {
    static inline int32_t vblanks = 0;
    static inline int32_t reads = 0;
    static inline int32_t pressAtRead = -1;  // the read that reports the press
    static inline uint32_t pressMask = 0;
    static int32_t WaitVBlank(int32_t n) {
        if (n < 0) return vblanks;
        vblanks += std::max(n, 1);
        return 0;
    }
    static int32_t ReadPads() { return ++reads; }
    static uint32_t Pressed() { return reads == pressAtRead ? pressMask : 0; }
    static void Install(int32_t start) {
        vblanks = start;
        reads = 0;
        pressAtRead = -1;
        pressMask = 0;
        InstallMovieHost({InstalledMovieHost().soundOutput, &WaitVBlank, &ReadPads, &Pressed});
    }
};

TEST_F(MoviePlayerTest, TitleMovieRunsOutOfTimeOrIsSkipped) {
    LogCapture log;
    MovieDataFolder folder("MOV/TITLE.STR", "mkv", Fixture());
    SoftwareGpu& gpu = GetSoftwareGpu();
    gpu.FillRect(VramRect{0, 0, 1024, 512}, 255, 255, 255);
    FakeHost::Install(1000);
    StartTitleMovie();
    EXPECT_EQ(gpu.VramAt(0, 0), 0);
    EXPECT_EQ(gpu.VramAt(479, 447), 0);
    EXPECT_NE(gpu.VramAt(480, 0), 0);
    EXPECT_NE(gpu.VramAt(0, 448), 0);
    EXPECT_TRUE(GetTitleMovieState().playing);
    EXPECT_EQ(GetTitleMovieState().startTick, 1000);
    ASSERT_NE(GetMoviePlayer(), nullptr);

    EXPECT_EQ(PlayTitleMovie(), 0);
    EXPECT_EQ(FakeHost::vblanks, 1000 + 2294);  // the frame begun at 2293 ticks ends it
    EXPECT_EQ(FakeHost::reads, 2294);
    const GpuDisplayState& display = gpu.display;
    EXPECT_EQ(display.x, 0);
    EXPECT_EQ(display.width, 320);
    EXPECT_EQ(display.height, 224);
    EXPECT_EQ(display.firstLine, 8);
    EXPECT_EQ(display.outputHeight, 224);
    EXPECT_TRUE(display.colour24);
    EXPECT_TRUE(display.enabled);

    // Skipped with Start at the third frame: buffers 0, 224, 0 were written, 0 is shown.
    for (uint32_t mask : {0x800u, 0x020u, 0x820u}) {
        SCOPED_TRACE(mask);
        StartTitleMovie();
        FakeHost::Install(50);
        GetTitleMovieState().startTick = 50;
        FakeHost::pressAtRead = 3;
        FakeHost::pressMask = mask | 0x1000;
        EXPECT_EQ(PlayTitleMovie(), 1);
        EXPECT_EQ(FakeHost::reads, 3);
        EXPECT_EQ(GetTitleMovieState().bufferFlag, 1);
        EXPECT_EQ(display.y, 0);
        ExpectPictureInVram(0, 0);
        ExpectPictureInVram(0, 224);
    }
    // Other buttons do not skip.
    FakeHost::Install(GetTitleMovieState().startTick);
    FakeHost::pressAtRead = 2;
    FakeHost::pressMask = 0x4000;
    EXPECT_EQ(PlayTitleMovie(), 0);

    // The composed display shows the movie's pixels, 320 wide, from screen line 8.
    std::vector<uint32_t> image;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(gpu.ComposeDisplayImage(image, width, height));
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(GetMoviePlayer()->Picture().data());
    for (int32_t r = 0; r < 48; ++r)
        for (int32_t c = 0; c < 64; ++c) {
            const uint8_t* p = bytes + r * 192 + c * 3;
            ASSERT_EQ(image[size_t(r + 8) * width + size_t(c)], 0xFF000000u | p[0] | (p[1] << 8) | (p[2] << 16))
                << r << "," << c;
        }
    EXPECT_EQ(image[8 * width + 64], 0xFF000000u);  // beyond the movie: the cleared buffer

    StopTitleMovie();
    EXPECT_FALSE(GetTitleMovieState().playing);
    EXPECT_EQ(GetMoviePlayer(), nullptr);
}

TEST_F(MoviePlayerTest, TitleMovieTimeoutAndStreamFormat) {
    LogCapture log;
    MovieDataFolder folder("MOV/TITLE.STR", "mkv", Fixture());
    FakeHost::Install(-10);  // the count may cross zero
    StartTitleMovie();
    FakeHost::vblanks = -10 + 4400;
    CheckTitleMovieTimeout();
    EXPECT_TRUE(GetTitleMovieState().playing);
    EXPECT_NE(GetMoviePlayer(), nullptr);
    FakeHost::vblanks += 1;
    CheckTitleMovieTimeout();
    EXPECT_FALSE(GetTitleMovieState().playing);
    EXPECT_EQ(GetMoviePlayer(), nullptr);

    // Without a converted movie the title sequence still runs its course.
    MovieDataFolder unconverted("MOV/TITLE.STR", "stream", "x");
    StartTitleMovie();
    EXPECT_EQ(GetMoviePlayer(), nullptr);
    EXPECT_EQ(PlayTitleMovie(), 0);

    GetStreamFrameFormat() = StreamFrameFormat{2, 0x1200};
    ResetStreamFrameFormat();
    EXPECT_EQ(GetStreamFrameFormat().pictureType, 0);
    EXPECT_EQ(GetStreamFrameFormat().pictureSize, 0);
}

TEST_F(MoviePlayerTest, TitleMovieWithoutHostServicesStillEnds) {
    LogCapture log;
    MovieDataFolder folder("MOV/TITLE.STR", "mkv", Fixture());
    StartTitleMovie();
    EXPECT_EQ(PlayTitleMovie(), 0);
}

}  // namespace
}  // namespace OV::Render
