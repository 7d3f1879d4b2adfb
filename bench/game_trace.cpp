// Cost of one per-tick gameplay-trace record of about 20 KB, written and flushed, against
// the 1001/60000 s game tick. "tick_percent" is the part of one tick the record takes.
#include "game/trace/GameplayTrace.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

constexpr double kTickSeconds = 1001.0 / 60000.0;
constexpr size_t kRecordBytes = 20 * 1024;

// A world snapshot shaped like a per-tick observation: actors with positions, stats
// and flags, grown until its serialized form reaches the wanted size.
nlohmann::json Snapshot() {
    nlohmann::json actors = nlohmann::json::array();
    nlohmann::json snapshot = {{"mode", 1}, {"room", {{"zone", 4}, {"id", 17}}}};
    for (int id = 0; snapshot.dump().size() < kRecordBytes; ++id) {
        actors.push_back({
            {"id", id},
            {"position", {id * 4096, -512, 8192 - id}},
            {"rotation", {0, id * 64 % 4096, 0}},
            {"hp", {{"current", 80 + id}, {"max", 120}}},
            {"status", {{"poison", false}, {"stun", id % 3 == 0}}},
            {"animation", {{"sequence", id % 24}, {"frame", id * 7 % 60}}},
            {"name", "actor"},
        });
        snapshot["actors"] = actors;
    }
    return snapshot;
}

void PerTickRecord(benchmark::State& state) {
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path parent = std::filesystem::path(tmp ? tmp : "/tmp") / "ov-bench-trace";
    const nlohmann::json snapshot = Snapshot();
    {
        OV::Game::GameplayTrace trace(parent, "bench", {}, false, false);
        uint64_t tick = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) trace.Record("frame", snapshot, ++tick);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (trace.Failed()) state.SkipWithError("the trace failed");
        state.counters["tick_percent"] =
            100.0 * elapsed.count() / static_cast<double>(std::max<int64_t>(state.iterations(), 1)) / kTickSeconds;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * snapshot.dump().size()));
    std::error_code ignored;
    std::filesystem::remove_all(parent, ignored);
}
BENCHMARK(PerTickRecord)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
