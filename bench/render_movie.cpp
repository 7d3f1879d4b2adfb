// Movie playback speed: frames of a 320x240 AV1 movie decoded with dav1d, converted
// and written into VRAM per second, beside ffmpeg decoding the same file
// ("ffmpeg -i movie.mkv -f null -", process start included) and the colour
// conversion alone. The movie is made with ffmpeg when the program starts.
#include "content/ContentStore.h"
#include "core/Log.h"
#include "core/Process.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/movie/MovieColour.h"
#include "render/movie/MoviePlayer.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace OV::Render;
namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 90;

struct BenchMovie {
    fs::path folder;
    fs::path file;
    bool ready = false;

    BenchMovie() {
        char pattern[] = "/tmp/ov-bench-movie-XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder = pattern;
        file = folder / "disc" / "MOV" / "BENCH.STR.mkv";
        fs::create_directories(file.parent_path());
        auto run = OV::Core::RunProcess(
            {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
             fmt::format("testsrc2=size=320x240:rate=15:duration={:.3f}", (kFrames - 0.5) / 15.0), "-c:v",
             "libaom-av1", "-cpu-used", "8", "-pix_fmt", "yuv420p", file.string()},
            folder / "ffmpeg.log");
        if (!run || *run != 0) return;
        std::ofstream(folder / "files.tsv") << "lba\tsize\tform\tpath\n100\t" << fs::file_size(file)
                                            << "\tmkv\tMOV/BENCH.STR\n";
        ready = OV::Content::LoadContentStore(folder).Ok();
    }
    ~BenchMovie() {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
};

BenchMovie& Movie() {
    static BenchMovie movie;
    return movie;
}

void BM_PlayerFramesIntoVram(benchmark::State& state) {
    if (!Movie().ready) return state.SkipWithError("ffmpeg could not make the movie");
    OV::Core::SetConsoleLogLevel(OV::Core::LogLevel::Off);
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (OpenMovie("MOV/BENCH.STR") != 1) return state.SkipWithError("the movie did not open");
        state.ResumeTiming();
        // One call per frame, at 15 frames per second of game ticks.
        for (int i = 0; i < kFrames; ++i) benchmark::DoNotOptimize(DecodeMovieUntil(int64_t(i) * 4, 0, 0));
        frames += GetMoviePlayer()->LastFrameShown() + 1;
    }
    StopMovie();
    state.SetItemsProcessed(frames);
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayerFramesIntoVram)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegNullDecode(benchmark::State& state) {
    if (!Movie().ready) return state.SkipWithError("ffmpeg could not make the movie");
    for (auto _ : state) {
        auto run = OV::Core::RunProcess({"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", Movie().file.string(),
                                         "-f", "null", "-"},
                                        Movie().folder / "null.log");
        if (!run || *run != 0) return state.SkipWithError("ffmpeg failed");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegNullDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertPicture320x240(benchmark::State& state) {
    const int w = 320, h = 240;
    std::vector<uint8_t> luma(w * h), cu(w * h / 4), cv(w * h / 4), rgb(w * 3 * h);
    std::mt19937 random(1);
    for (auto* plane : {&luma, &cu, &cv})
        for (uint8_t& b : *plane) b = uint8_t(random());
    const PicturePlanes planes{luma.data(), cu.data(), cv.data(), w, w / 2, w, h, state.range(0) != 0};
    for (auto _ : state) {
        ConvertPictureToRgb(planes, rgb.data(), size_t(w) * 3, w, h);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ConvertPicture320x240)->Arg(0)->Arg(1);

}  // namespace
