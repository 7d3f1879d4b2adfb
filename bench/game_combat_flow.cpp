// One frame of the player's area cursor with the display open (both shapes' wireframes
// from a full mesh, the terrain footprint and 24 labels sliding), and one frame of the
// battle popups with 32 numbers and names queued.
#include "game/base/ActionTable.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/TestSeams.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/TargetPages.h"
#include "game/combat/TargetSphere.h"
#include "game/combat/Targeting.h"
#include "game/session/GameServices.h"
#include "game/session/InGameModes.h"
#include "support/CombatBuilder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace OV::Game;

// Times a frame of the area cursor and a frame of the battle popups, each on a row of test actors
// made by Actors. The cursor benchmark first runs the action untimed, presses a button once and
// then holds a direction, so its loop measures a cursor already under way. The popup benchmark
// refills its queue before each update and installs Centre as the projector, which ignores the
// position and reports one fixed point as visible, so the camera plays no part in the result.
bool Centre(const OV::Render::ShortVector&, int32_t& x, int32_t& y) {
    x = 160;
    y = 120;
    return true;
}

void Actors(OV::Test::CombatBuilder& build, int count) {
    for (int slot = 0; slot < count; ++slot) {
        // Actors stand 20 units apart along x: slot 9 is at 1000 + 180 = 1180.
        const int16_t x = static_cast<int16_t>(1000 + 20 * slot);
        build.AddActor(slot, 100, x, 1000);
        OV::Test::GiveTestActorJoints(*g_ActorModelTable[slot], {{x, -50, 1000, 1, -1}, {x, -60, 1000, 2, 0}});
        build.ActorAt(slot).kind = slot == 0 ? kActorKindPlayer : kActorKindHostile;
    }
}

void BM_AreaCursorFrame(benchmark::State& state) {
    ResetAllGameState();
    OV::Test::CombatBuilder build;
    Actors(build, 10);
    // Full meshes: every class's meshes are rings of the full circle.
    g_SphereRings[0] = {0, 0, 0, 4096};
    // The value rises by 4 and stops at 200, reached at i = 50, so it always fits the byte.
    for (size_t i = 0; i < g_SphereMeshIndex.size(); ++i) g_SphereMeshIndex[i] = static_cast<uint8_t>(std::min<size_t>(i * 4, 200));
    for (uint16_t& c : g_SphereCommands) c = 0;
    g_TargetCategoryTables.chooseInRange[1] = 1;
    g_CategoryReactionTable[1] = 1;
    g_TargetCategoryTables.sideMask[1] = kActorKindHostile;  // the attack takes hostile actors
    ActionRecord& r = build.Action(60);
    r.rangeShape = {16, 16, 16, 1};
    r.areaShape = 0x01040404;
    BeginCombatAction(0, 60);
    for (TargetLabel& l : g_TargetSphere->labels) l = {kLabelRight, 0, 0, 0, 320, 40, 0, 0, 0, 0, 0, nullptr};
    for (int i = 0; i < 16; ++i) {
        RunActionPhase();
        UpdateTargetingSphere();
    }
    g_Pads.pressed = kPadCircle;
    RunActionPhase();
    // The press lasts for one phase run; left set, it would still be there in every timed frame.
    g_Pads.pressed = 0;
    g_Pads.held = kPadRight;
    for (auto _ : state) {
        // Put back each frame so the count does not carry over from one timed frame to the next.
        g_TargetSphere->openCount = 0;
        RunActionPhase();
        for (int row = 0; row < 9; ++row) DrawTargetSphereTerrain(g_TargetSphere->first, row);
        UpdateTargetingSphere();
        benchmark::DoNotOptimize(g_TargetSphere->vertexCount);
    }
    ResetAllGameState();
}
BENCHMARK(BM_AreaCursorFrame)->Unit(benchmark::kMicrosecond);

void BM_UpdateBattlePopups(benchmark::State& state) {
    ResetAllGameState();
    OV::Test::CombatBuilder build;
    Actors(build, 4);
    g_TestSeams.popupProjector = Centre;
    for (auto _ : state) {
        state.PauseTiming();
        ResetBattlePopups();
        // The slots cycle through 1 to 3, all filled by Actors above. These 24 entries and the 8
        // below make up the 32.
        for (int i = 0; i < 24; ++i) QueueDamagePopup(1 + i % 3, i % 2 == 0 ? -1 : 0, 100 + i, 0);
        for (int i = 0; i < 8; ++i) QueueStatusPopup(1 + i % 3, 251, i, 0);
        state.ResumeTiming();
        UpdateBattlePopups();
        benchmark::DoNotOptimize(g_BattlePopups.count);
    }
    ResetAllGameState();
}
BENCHMARK(BM_UpdateBattlePopups)->Unit(benchmark::kMicrosecond);

}  // namespace

