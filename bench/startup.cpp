// Start to the first presented frame: OV.Desktop on SDL's dummy video and audio drivers
// with the road's game data, beside a minimal SDL program that opens the same window with
// a renderer and presents once. Each is a whole process started by the benchmark; the
// time runs from its start to the creation of its first frame file, which SDL's dummy
// video driver writes at every present when asked to (SDL_VIDEO_DUMMY_SAVE_FRAMES).
#include "support/RoadGameFiles.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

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

// The time from the start of the command to its first presented frame, or a negative
// value when it presents none within ten seconds.
double TimeToFirstFrame(const std::vector<std::string>& command, const fs::path& folder) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) {
        if (watch >= 0) close(watch);
        return -1.0;
    }
    std::vector<char*> arguments;
    for (const std::string& a : command) arguments.push_back(const_cast<char*>(a.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const bool spawned = posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    double seconds = -1.0;
    alignas(inotify_event) char events[4096];
    pollfd ready{watch, POLLIN, 0};
    while (spawned && seconds < 0.0 && poll(&ready, 1, 10000) > 0) {
        const ssize_t got = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && std::strncmp(event->name, "SDL_window", 10) == 0)
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    if (spawned) {
        if (seconds < 0.0) kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) seconds = -1.0;
    }
    fs::remove_all(folder, ignored);
    return seconds;
}

void TimeProcess(benchmark::State& state, const std::vector<std::string>& command) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
    for (auto _ : state) {
        const double seconds = TimeToFirstFrame(command, Data().folder / "run");
        if (seconds < 0.0) return state.SkipWithError(("no frame presented by " + command.front()).c_str());
        state.SetIterationTime(seconds);
    }
    unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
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
