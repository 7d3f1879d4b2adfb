// Four back-to-back player observations of a full game state at the
// player-observation level: 16 actors with AI, 255 target previews, 64 item stacks,
// 16 queued loot records, a 32 x 32 room with 32 doors and 8 containers whose tiles
// are written on every observation, 13 x 13 navigation samples, 16 movable objects;
// each builds the snapshot, the session and the frame record and writes and flushes
// it to a trace in a temp folder. The menu variant has the menu open on a screen
// with a 256-row list instead of an action's target previews.
// "bytes_per_record" is the size of one main-stream line.
#include "game/menu/MenuDrive.h"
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

void FullState(OV::Test::ObservedWorld& world, bool menu) {
    OV::Test::RoomFileSpec room;
    room.sections[1] = OV::Test::BuildFlatCollisionGrid(32, 32, 100, 10);
    room.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(32 * 32, 0));
    room.sections[8] = OV::Test::TileEventBytes(1, 1, 3, 0, 0);
    for (uint8_t i = 0; i < 32; ++i)
        room.sections[3] += OV::Test::DoorRecordBytes(1, i, static_cast<uint16_t>(i | i << 5), 1, 40, i);
    for (int16_t i = 0; i < 8; ++i) {
        OV::Test::ContainerRecordSpec c{.tileX = i, .tileZ = i, .openedFlag = i};
        c.misc = {{{330, 1}, {331, 2}, {332, 3}}};
        room.sections[18] += OV::Test::ContainerRecordBytes(c);
    }
    world.InstallRoom(room);
    world.EnterPlay(menu ? 5 : 2, menu ? 0 : 2);
    for (int32_t slot = 0; slot < kGimmickCount; ++slot) world.AddObject(slot).x = static_cast<int16_t>(128 * slot);
    if (menu) {
        OV::Test::ObservedWorld::OpenMenuWindows();
        g_MenuDrive.state = 7;
        world.OpenListRows(std::vector<std::string>(256, "LONG SWORD OF THE NORTH"), {}, 100);
    }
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

void FourObservations(benchmark::State& state, bool menu) {
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path parent = std::filesystem::path(tmp ? tmp : "/tmp") / "ov-bench-observe";
    OV::Test::ObservedWorld world;
    FullState(world, menu);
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
BENCHMARK_CAPTURE(FourObservations, Action, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FourObservations, Menu, true)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
