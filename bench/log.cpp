// Cost of a filtered-out log call and of a formatted record written to a file.
#include "core/Log.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace OV::Core;

static void FilteredOut(benchmark::State& state) {
    SetLogLevel(LogLevel::Off);
    uint64_t value = 0;
    for (auto _ : state) {
        LogFormat(LogLevel::Trace, "frame", "begin tick {}", ++value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(FilteredOut);

static void FormattedToFile(benchmark::State& state) {
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/ov-bench.log";
    SetLogLevel(LogLevel::Trace);
    SetConsoleLogLevel(LogLevel::Off);
    SetLogFlushEachRecord(false);
    OpenLogFile(path.c_str());
    uint64_t value = 0;
    for (auto _ : state) LogFormat(LogLevel::Info, "frame", "end tick; presented={}, image={}x{}", ++value, 320, 240);
    OpenLogFile(nullptr);
    std::remove(path.c_str());
}
BENCHMARK(FormattedToFile);
