// Four back-to-back player observations of a full game state at the
// player-observation level: 16 actors with AI, 255 target previews, 64 item stacks,
// 16 queued loot records, a 32 x 32 room whose tiles are written on every
// observation, 13 x 13 navigation samples; each builds the snapshot, the session and
// the frame record and writes and flushes it to a trace in a temp folder.
// "bytes_per_record" is the size of one main-stream line.
#include "game/observe/FrameRecord.h"
#include "game/observe/WorldDetails.h"
#include "game/trace/GameplayTrace.h"
#include "support/ObservationFixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

using namespace OV::Game;

void FullState(OV::Test::ObservedWorld& world) {
    world.InstallFlatRoom(32, 32, {}, OV::Test::TileEventBytes(1, 1, 3, 0, 0));
    world.EnterPlay(2, 2);
    for (int32_t slot = 0; slot < kActorSlotCount; ++slot) {
        OV::Test::TestActor t = world.AddActor(slot, true, {.x = static_cast<int16_t>(2000 + 64 * slot), .z = 2000});
        t.model->radius = 40;
        t.model->height = 100;
        g_AiStateTable[slot]->rankedCount = 1;
    }
    world.SetCandidates(255);
    world.Sphere();
    for (uint32_t k = 0; k < g_Inventory.misc.size(); ++k)
        g_Inventory.misc[k] = {static_cast<uint16_t>(323 + k), 5, 0};
    for (uint32_t i = 0; i < 16; ++i) world.QueueLoot(i, {{1, 1}, {2, 2}, {3, 3}});
}

void FourObservations(benchmark::State& state) {
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path parent = std::filesystem::path(tmp ? tmp : "/tmp") / "ov-bench-observe";
    OV::Test::ObservedWorld world;
    FullState(world);
    std::filesystem::path file;
    {
        GameplayTrace trace(parent, "bench", {}, true, false);
        file = trace.Folder() / "events.jsonl";
        uint64_t tick = 0;
        for (auto _ : state) {
            for (int i = 0; i < 4; ++i) {
                Observe::g_RoomTileThrottle = {};  // the tiles are written on every one
                if (!Observe::ObserveTick(trace, ++tick, OV::Core::HostPadState{})) state.SkipWithError("the trace failed");
            }
        }
        state.counters["records"] = static_cast<double>(tick);
    }
    std::ifstream in(file);
    std::string line, frame;
    while (std::getline(in, line))
        if (line.find("\"category\":\"frame\"") != std::string::npos) frame = line;
    state.counters["bytes_per_record"] = static_cast<double>(frame.size());
    std::error_code ignored;
    std::filesystem::remove_all(parent, ignored);
}
BENCHMARK(FourObservations)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
