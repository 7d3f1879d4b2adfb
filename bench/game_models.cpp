// Sixteen actors of 42 limbs a frame: the skeleton update (stepping and blending the
// poses) and the model drawing (limb matrices, vertices, textured quadrilaterals and the
// shadow) into the frame's ordering table, with polygons enough to fill the 131,072-byte
// packet buffer. The GPU's drawing of the table is not part of it.
#include "game/base/GameHeap.h"
#include "game/base/ViewContext.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorRenderer.h"
#include "game/field/ModelLoader.h"
#include "game/field/ModelTextures.h"
#include "game/session/FieldReset.h"
#include "render/RenderState.h"
#include "render/gte/Geometry.h"
#include "support/RoomFileBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace OV::Game;

// Times the skeleton update and drawing of sixteen actors that share one generated model file.
// FortyTwoLimbModel builds the file, and the benchmark queues one load per actor, waits for them
// all and then binds a local packet buffer and ordering table. Each timed frame rewinds both and
// gives every actor a new point in a pose blend before updating and drawing it.
std::string FortyTwoLimbModel() {
    OV::Test::ModelGeometrySpec g;
    g.limbs.resize(42);
    for (size_t i = 0; i < g.limbs.size(); ++i) {
        g.limbs[i].length = 3;
        // Each limb hangs from the one before it, in a single chain 42 deep; limb 0 names itself
        // as parent.
        g.limbs[i].parent = uint8_t(i == 0 ? 0 : i - 1);
    }
    // 180 quadrilaterals facing the camera, each on a limb of its own.
    for (int q = 0; q < 180; ++q) {
        // The limbs come round again after 42, and the quadrilaterals form 15 rows of 12. Number
        // 50 goes on limb 8, at x = 80 - 240 = -160 and y = 160 - 300 = -140.
        const auto limb = uint8_t(q % 42);
        const int16_t x = int16_t((q % 12) * 40 - 240), y = int16_t((q / 12) * 40 - 300);
        // Taken before the four vertices are added, so it is the index of the first one. The
        // highest index is 719, well inside 16 bits.
        const auto first = uint16_t(g.vertices.size());
        g.vertices.push_back({x, y, 0, limb});
        g.vertices.push_back({int16_t(x + 36), y, 0, limb});
        g.vertices.push_back({x, int16_t(y + 36), 0, limb});
        g.vertices.push_back({int16_t(x + 36), int16_t(y + 36), 0, limb});
        g.polygons.push_back({{first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)},
                              {{0, 0}, {7, 0}, {0, 7}, {7, 7}}});
    }
    return OV::Test::BuildActorModelFile({.geometry = g, .width = 16, .halfHeight = 32,
                                          .palette = std::vector<uint16_t>(16, 0x4210)});
}

void BM_SixteenActorsOf42Limbs(benchmark::State& state) {
    ResetFieldState();
    OV::Render::ResetRenderState();
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    InitActorModelSystem();
    const std::string file = FortyTwoLimbModel();
    auto records = std::make_unique<ActorModel[]>(16);
    for (int a = 0; a < 16; ++a) {
        ModelLoadRequest r{};
        r.kind = kModelKindActorMemory;
        r.actor = int8_t(a);
        r.model = 40;
        r.record = &records[a];
        // The request carries the file's address as a plain integer, so the string has to stay
        // alive and unchanged until the queue has been worked off.
        r.data = reinterpret_cast<uintptr_t>(file.data());
        // The column goes in the low half and the row in the high half: actor 6 gets 2 | 1 << 16.
        r.position = uint32_t(a % 4) | (uint32_t(a / 4) << 16);
        r.type = 255;
        QueueModelLoad(r, uint32_t(file.size()));
    }
    // The loads have to be finished here, because the code below follows the model table's
    // pointers.
    WaitForModelQueue();
    auto table = std::make_unique<FrameOrderingTable>();
    std::vector<uint8_t> buffer(kFramePacketBufferBytes);
    uint8_t* cursor = nullptr;
    OV::Render::PacketSpace space;
    // The space refers to the local cursor, so setting cursor in the loop rewinds it without
    // another bind.
    space.cursor = &cursor;
    space.end = buffer.data() + buffer.size();
    OV::Render::BindPacketSpace(&space);
    g_CurrentOrderingTable = table.get();
    OV::Render::SetScreenOffset(160, 120);
    OV::Render::SetProjectionDistance(256);
    OV::Render::Matrix4096 view;
    OV::Render::RotationMatrixFromAngles({256, 0, 0, 0}, view);  // looking a little down
    view.t[0] = -256;
    view.t[1] = 0;
    view.t[2] = 2400;
    g_ViewContext.viewMatrix = view;
    for (int a = 0; a < 16; ++a) {
        g_ActorModelTable[a]->display &= static_cast<uint8_t>(~1);
        g_ActorModelTable[a]->radius = 64;
    }
    size_t bytes = 0;
    int32_t frame = 0;
    for (auto _ : state) {
        OV::Render::ClearOrderingTableReversed(table->data(), table->size());
        cursor = buffer.data();
        // Put back along with the cursor, so no frame starts with an overflow noted by the one
        // before.
        space.overflowLogged = false;
        for (int a = 0; a < 16; ++a) {
            ActorModel& m = *g_ActorModelTable[a];
            m.targetPose.jointRotations[40].x = int16_t((frame % 8) * 32);  // a pose to blend toward
            m.blendLength = 8;
            // The step runs from 1 to 7 of 8, so each update is set up partway through a blend.
            // Frame 10 has step 4 and an angle of 64.
            m.blendStep = uint8_t(1 + frame % 7);
            // The update comes before the drawing, so that the model is drawn in this frame's
            // pose.
            UpdateActorSkeleton(m);
            DrawActorModel(&m, 0, 0);
        }
        ++frame;
        bytes = size_t(cursor - buffer.data());
        benchmark::DoNotOptimize(cursor);
    }
    state.counters["packet_bytes"] = double(bytes);
    // The space, cursor and table are locals, so the globals let go of them before the function
    // returns.
    OV::Render::BindPacketSpace(nullptr);
    g_CurrentOrderingTable = nullptr;
    ResetFieldState();
    OV::Render::ResetRenderState();
}
BENCHMARK(BM_SixteenActorsOf42Limbs)->Unit(benchmark::kMicrosecond);

}  // namespace
