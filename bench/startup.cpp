// Start to the first presented frame: OV.Desktop on SDL's dummy video and audio drivers
// with the road's game data (--frames 1: the first tick's picture is presented, then the
// program ends), beside a minimal SDL program that opens the same window with a renderer
// and presents once. Both are whole processes, timed by the wall clock.
#include "core/Process.h"
#include "support/RoadGameFiles.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The game's files as an extracted data folder (disc/<path> and "files.tsv"), made once.
struct StartupData {
    fs::path folder;
    bool ready = false;

    StartupData() {
        char pattern[] = "/tmp/ov-bench-startup-XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder = pattern;
        std::string manifest = "lba\tsize\tform\tpath\n";
        for (const OV::Test::PlacedFile& file : OV::Test::RoadGameFiles()) {
            if (!file.raw.empty()) continue;
            const fs::path path = folder / "data" / "disc" / file.path;
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << file.data;
            manifest += std::to_string(file.sector) + "\t" + std::to_string(file.data.size()) + "\traw\t" + file.path + "\n";
        }
        std::ofstream(folder / "data" / "files.tsv") << manifest;
        fs::create_directories(folder / "saves");
        ready = true;
    }
    ~StartupData() {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
};

StartupData& Data() {
    static StartupData data;
    return data;
}

void TimeProcess(benchmark::State& state, const std::vector<std::string>& command) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto run = OV::Core::RunProcess(command, Data().folder / "run.log");
        const auto stop = std::chrono::steady_clock::now();
        if (!run || *run != 0) return state.SkipWithError(("failed: " + command.front()).c_str());
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}

void StartToFirstFrame(benchmark::State& state) {
    if (!Data().ready) return state.SkipWithError("the data folder could not be made");
    TimeProcess(state, {std::string(OV_TEST_BIN_DIR) + "/OV.Desktop", "--data", (Data().folder / "data").string(),
                        "--save-dir", (Data().folder / "saves").string(), "--frames", "1"});
}
BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void MinimalSdlProgram(benchmark::State& state) {
    TimeProcess(state, {std::string(OV_BENCH_BIN_DIR) + "/ov_bench_sdl_minimal"});
}
BENCHMARK(MinimalSdlProgram)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
