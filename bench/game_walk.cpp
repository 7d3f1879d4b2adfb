// One frame of actor movement: 16 walking actors over the terrain of a 32 x 32 room
// with 4 moving platforms and 16 crates.
#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/field/Actors.h"
#include "game/field/Crates.h"
#include "game/field/Locomotion.h"
#include "game/field/Mechanisms.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"
#include "support/RoomFileBuilder.h"
#include "support/RoomSectionBuilder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace OV;

struct WalkRoom {
    std::string file;
    std::array<Game::Gimmick, 16> crates{};
    WalkRoom() {
        Game::ResetAllGameState();
        Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
        std::vector<uint8_t> heights(32 * 32, 50);
        for (int i = 0; i < 32; ++i) heights[static_cast<size_t>(i * 32 + 16)] = 47;  // a 48 step row
        Test::RoomFileSpec spec;
        spec.sections[1] = Test::BuildTileHeightGrid(32, 32, 100, heights);
        spec.sections[2] = Test::BuildTileWords(std::vector<uint32_t>(32 * 32, 0));
        const std::vector<uint8_t> platforms =
            Test::BuildPlatformSection({{600, 0, 600}, {1200, 40, 600}, {600, 0, 1800}, {1800, 80, 1800}});
        spec.sections[17].assign(platforms.begin(), platforms.end());
        file = Test::BuildRoomFile(spec);
        std::span<const uint8_t> view(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        Game::RoomFileHeader header{};
        Game::CheckRoomFile(view, "ROOM.MPD", &header);
        Game::ParseRoomSections(0, view.subspan(header.pairs[Game::kRoomPairData].offset));
        Game::ResetPlatforms();
        for (int32_t slot = 0; slot < 16; ++slot) {
            Test::TestActor a = Test::PlaceTestActor(
                slot, {.x = static_cast<int16_t>(200 + 230 * (slot % 4) * 2), .z = static_cast<int16_t>(200 + 470 * (slot / 4))});
            a.model->radius = 40;
            a.model->speedMultiplier = 4;
            Game::SetObjectSpeedLimits(slot, 9 * 4096, 18 * 4096);
            a.model->stepMode = slot == 0 ? 0 : 1;
        }
        for (int32_t i = 0; i < 16; ++i) {
            Game::Gimmick& g = crates[static_cast<size_t>(i)];
            g.present = 1;
            g.carrier = g.restsOn = -1;
            g.x = static_cast<int16_t>((2 + (i % 4) * 7) * 128 + 64);
            g.z = static_cast<int16_t>((3 + (i / 4) * 7) * 128 + 64);
            g.tileX = static_cast<uint8_t>(g.x / 128), g.tileZ = static_cast<uint8_t>(g.z / 128);
            g.motionState = i % 2 == 0 ? Game::kGimmickPushed : 0;
            g.pushDirection = static_cast<uint8_t>(i % 4);
            Game::g_GimmickTable[static_cast<size_t>(i)] = &g;
        }
    }
};

void BM_WalkFrame(benchmark::State& state) {
    WalkRoom room;
    int32_t frame = 0;
    for (auto _ : state) {
        for (int32_t slot = 0; slot < 16; ++slot) {
            Game::ActorModel* m = Game::GetActorModel(slot);
            const int32_t heading = ((slot * 512 + frame * 8) & 0xFFF);
            if (slot == 0) {
                m->commandTarget = static_cast<uint16_t>(heading);
                m->commandSpeed = 18 * 4096;
            } else {
                m->stepHeading = static_cast<uint16_t>(heading);
                m->stepSpeed = 9 * 4096;
            }
        }
        Game::StepMovingPlatforms();
        Game::UpdateRoomObjectMotion();
        ++frame;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WalkFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
