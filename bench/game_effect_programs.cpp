// The heaviest plug-in effect program Steps (the wide layered shell's 128 quads and
// the arc particles' 16 ribbons of 5 points), one rotating quad emitter Step (32
// quads), the particle renderer over a full pool of two-quad particles and the screen
// radial warp over a frame of 4,000 polygons. The frame's ordering-table clear between Steps is not
// timed.
#include "game/base/GameHeap.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/ParticleRenderer.h"
#include "game/effects/programs/ProgramCommon.h"
#include "game/effects/programs/ProgramDraw.h"
#include "game/effects/programs/ScreenRadialWarp.h"
#include "game/session/GameServices.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"
#include "tests/support/EffectPackageFixture.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using namespace OV;
using namespace OV::Game;

// Times effect programs, the particle renderer and the screen warp, each drawing into a private
// ordering table and packet buffer. BenchFrame sets up the global state they share (game heap,
// geometry, view, effect context) and binds its own packet space, so one must exist before any
// program runs. The program benchmarks fill a definition, install the blocks, send a create
// message and then time step messages, with Clear called untimed before each one. The renderer and
// the warp work on particles or polygons prepared before their loops.
struct BenchFrame {
    BenchFrame() {
        // The reset comes first, since the heap, geometry and view set up after it are global
        // state that it would undo.
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        Render::InitGeometry();
        Render::SetScreenOffset(160, 112);
        Render::SetProjectionDistance(256);
        g_ViewContext.viewMatrix = {};
        // 4096 stands for 1.0 in the matrix's fixed point, so this is an identity rotation. The
        // translation below then puts the world origin 300 down and 1000 deep in view space.
        g_ViewContext.viewMatrix.m[0] = g_ViewContext.viewMatrix.m[4] = g_ViewContext.viewMatrix.m[8] = 4096;
        g_ViewContext.viewMatrix.t[1] = 300;
        g_ViewContext.viewMatrix.t[2] = 1000;
        g_ViewNearDepth = 64;
        SelectEffectContext(1);
        Clear();
    }
    ~BenchFrame() {
        // The packet space, buffer and table are members of this object, so the global binding has
        // to go before they are destroyed.
        Render::BindPacketSpace(nullptr);
        ResetAllGameState();
    }
    // Empties the table and rewinds the packet buffer. Both cursor and end are read from the
    // vector again on each call, so this must also run after the buffer has been resized.
    void Clear() {
        Render::ResetPacketRegistry();
        Render::ClearOrderingTableReversed(table.data(), table.size());
        g_ViewContext.overlayEntry = table.data() + kOverlayEntry;
        cursor = buffer.data();
        space = {&cursor, buffer.data() + buffer.size(), nullptr, false};
        Render::BindPacketSpace(&space);
    }
    // Writes two 16-bit values at a byte offset counted from the start of the definition: offset
    // 24 fills bytes 24 to 27. The offset is not checked, so the caller must keep offset + 4
    // inside the structure.
    static void SetPair(EffectDefinition& d, size_t offset, int16_t from, int16_t to) {
        auto* bytes = reinterpret_cast<uint8_t*>(&d);
        std::memcpy(bytes + offset, &from, 2);
        std::memcpy(bytes + offset + 2, &to, 2);
    }

    Test::EffectProgramBlocks blocks;
    std::array<Render::PacketTag, kOrderingTableEntries> table{};
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kFramePacketBufferBytes);
    uint8_t* cursor = nullptr;
    Render::PacketSpace space;
};

void BM_WideLayeredShellStep(benchmark::State& state) {
    BenchFrame frame;
    frame.blocks.AddDefinition();
    const uint32_t full = frame.blocks.AddSequence({128});
    EffectDefinition& d = frame.blocks.Definition(0);
    // Sequence slots are written as byte numbers less 8, here and in the loops below: byte 9 is
    // sequences[1].
    d.sequences[9 - 8] = uint8_t(full);
    BenchFrame::SetPair(d, 36, 4096, 4096);
    BenchFrame::SetPair(d, 40, 4096, 4096);
    frame.blocks.SetFrame(0x7000, 0x18, 0, 0, 64, 64);
    frame.blocks.Install(g_EffectBlockTables[1]);
    Render::ShortVector shape[80];
    // Five rings of 16 points fill the 80 entries. The angle step of 256 makes a full turn of 4096
    // in 16 points, and the shift by 12 removes the scale of the sine and cosine. Ring 0 has
    // radius 100 at y 0, ring 4 radius 300 at y 240.
    for (int r = 0; r < 5; ++r)
        for (int j = 0; j < 16; ++j)
            shape[r * 16 + j] = {int16_t((100 + 50 * r) * Render::CosineFixed(256 * j) >> 12), int16_t(60 * r),
                                 int16_t((100 + 50 * r) * Render::SineFixed(256 * j) >> 12), 0};
    EffectPluginData block;
    // The block holds a bare pointer to the local array, so the array has to live for as long as
    // the Steps run.
    block.shellShape = shape;
    SetEffectPluginData(0, &block);
    EffectObject object{};
    WideLayeredShellProgram(&object, kEffectMessageCreate, 0);
    for (auto _ : state) {
        state.PauseTiming();
        frame.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(WideLayeredShellProgram(&object, kEffectMessageStep, 0));
    }
    // Clear rewinds the cursor before each Step, so this is the size of the last Step alone and
    // not a sum over the run.
    state.counters["packet bytes"] = double(frame.cursor - frame.buffer.data());
}
BENCHMARK(BM_WideLayeredShellStep)->Unit(benchmark::kMicrosecond);

void BM_ArcParticleStep(benchmark::State& state) {
    BenchFrame frame;
    frame.blocks.AddDefinition();
    const uint32_t full = frame.blocks.AddSequence({128});
    EffectDefinition& d = frame.blocks.Definition(0);
    for (size_t byte : {8, 9, 12, 14, 15}) d.sequences[byte - 8] = uint8_t(full);
    BenchFrame::SetPair(d, 24, -300, -300);
    BenchFrame::SetPair(d, 36, 40, 40);
    BenchFrame::SetPair(d, 40, 40, 40);
    BenchFrame::SetPair(d, 44, 40, 40);
    BenchFrame::SetPair(d, 124, 300, 300);
    BenchFrame::SetPair(d, 164, 64, 64);
    BenchFrame::SetPair(d, 168, 192, 192);
    BenchFrame::SetPair(d, 100, 16, 16);
    BenchFrame::SetPair(d, 180, 250, 250);  // long flights: full trails for the whole run
    BenchFrame::SetPair(d, 184, 250, 250);
    BenchFrame::SetPair(d, 192, 16, 16);
    frame.blocks.SetFrame(0x7000, 0x18, 0, 0, 64, 64);
    frame.blocks.Install(g_EffectBlockTables[1]);
    EffectObject object{};
    int32_t steps = 0;
    for (auto _ : state) {
        // The program is started afresh every 200 timed Steps, because steps wraps to 0 after 199.
        // On the first pass object.state is still null and there is nothing to destroy.
        if (steps == 0) {
            state.PauseTiming();
            if (object.state != nullptr) {
                ArcParticleProgram(&object, kEffectMessageDestroy, 0);
                // The destroy message is followed by freeing the state block here, and the pointer
                // is cleared so that create starts from an object without state.
                GameHeapFreeTop(object.state);
                object.state = nullptr;
            }
            ArcParticleProgram(&object, kEffectMessageCreate, 0);
            for (int i = 0; i < 5; ++i) ArcParticleProgram(&object, kEffectMessageStep, 0);  // trails of 5
            // Timing has to be running again here, since the pause below expects a running timer.
            state.ResumeTiming();
        }
        steps = (steps + 1) % 200;
        state.PauseTiming();
        frame.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ArcParticleProgram(&object, kEffectMessageStep, 0));
    }
}
BENCHMARK(BM_ArcParticleStep)->Unit(benchmark::kMicrosecond);

void BM_ScreenRadialWarp4000Polygons(benchmark::State& state) {
    BenchFrame frame;
    // Resizing may move the storage, which would leave the bound cursor and end pointing at freed
    // memory. The Clear that follows takes both from the new storage.
    frame.buffer.resize(4000 * kTexturedQuadPacketBytes);
    frame.Clear();
    for (int i = 0; i < 4000; ++i) {
        // The two multipliers scatter the polygons over a 320 x 224 screen: i = 10 gives x = 370 %
        // 320 = 50 and y = 530 % 224 = 82.
        const int32_t x = (i * 37) % 320, y = (i * 53) % 224;
        // x sits in the low half and y in the high half, so adding 4 moves a corner 4 pixels right
        // and adding 0x40000 moves it 4 down. x is at most 319, so the sum cannot carry into y.
        const uint32_t xy = (uint32_t(x) & 0xFFFF) | uint32_t(y) << 16;
        const PrimitiveCorner corners[4] = {{0, xy, 0, 0}, {0, xy + 4, 0, 0}, {0, xy + 0x40000, 0, 0},
                                            {0, xy + 0x40004, 0, 0}};
        // Entries 100 to 1999 are used in turn; 4000 polygons give the first 200 of them three
        // each and the rest two.
        AddTexturedQuad(100 + i % 1900, corners, 0, 0);
    }
    const ScreenWarpParameters warp{4096, -2};
    // There is no Clear in this loop: every pass walks the one list built above, and clearing it
    // would leave nothing to warp.
    for (auto _ : state) {
        ApplyScreenRadialWarp(&warp);
        benchmark::DoNotOptimize(frame.table.data());
    }
}
BENCHMARK(BM_ScreenRadialWarp4000Polygons)->Unit(benchmark::kMicrosecond);

void BM_RotatingQuadEmitterStep(benchmark::State& state) {
    BenchFrame frame;
    frame.blocks.AddDefinition();
    const uint32_t full = frame.blocks.AddSequence({128});
    EffectDefinition& d = frame.blocks.Definition(0);
    for (size_t byte : {9, 10, 12, 23}) d.sequences[byte - 8] = uint8_t(full);
    BenchFrame::SetPair(d, 36, 200, 200);
    BenchFrame::SetPair(d, 40, 80, 80);
    BenchFrame::SetPair(d, 48, 2048, 2048);
    BenchFrame::SetPair(d, 52, 512, 512);
    BenchFrame::SetPair(d, 164, 8, 8);
    BenchFrame::SetPair(d, 168, 24, 24);  // a random spin every Step
    frame.blocks.SetFrame(0x7000, 0x18, 0, 0, 64, 64);
    frame.blocks.Install(g_EffectBlockTables[1]);
    EffectObject object{};
    RotatingQuadEmitterProgram(&object, kEffectMessageCreate, 0);
    for (auto _ : state) {
        state.PauseTiming();
        frame.Clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RotatingQuadEmitterProgram(&object, kEffectMessageStep, 0));
    }
    state.counters["packet bytes"] = double(frame.cursor - frame.buffer.data());
}
BENCHMARK(BM_RotatingQuadEmitterStep)->Unit(benchmark::kMicrosecond);

void BM_RenderParticleListFullPool(benchmark::State& state) {
    BenchFrame frame;
    Test::Bytes texture = Test::TextureBlockPayload({{0x00000002}}, 2);
    // The two quad records are the last 48 bytes of the payload, 24 bytes each, so k = 0 starts 48
    // bytes before the end and k = 1 starts 24 before it. The corners fill bytes 8 to 23 of a
    // record.
    for (int k = 0; k < 2; ++k) {  // two 16 x 16 quads, corners at +-8
        const int16_t corners[8] = {-8, -8, 8, -8, -8, 8, 8, 8};
        std::memcpy(texture.data() + texture.size() - 24 * (2 - k) + 8, corners, sizeof corners);
        texture[texture.size() - 24 * (2 - k) + 6] = 16;
        texture[texture.size() - 24 * (2 - k) + 7] = 16;
    }
    // Static storage outlives frame, whose destructor still resets the game state after the other
    // locals are gone. The contents are built again on each call.
    static Test::Bytes package;
    package = Test::EffectPackageBuilder()
                  .Texture(texture)
                  .Shapes({{0x00000000, 0x30000000}})
                  .Sequences({{64, 96, 128}, {32}, {200}})
                  .Build();
    FillEffectBlockTable(package.data(), uint32_t(package.size()));
    AcquireEffectNodePool(kEffectNodePoolNodes);
    EffectInstance instance{};
    for (int i = 0; i < kEffectNodePoolNodes; ++i) {
        EffectParticleNode* n = TakeEffectNode(&instance);
        BindTextureFrames(&n->frameCursor, 0, 0);
        // Positions carry 12 fraction bits and form a grid 16 wide. Node 17 lands at x = 20 - 160
        // = -140, y = 14 - 112 = -98 and z = 300.
        n->position[0] = ((i % 16) * 20 - 160) * 4096;
        n->position[1] = ((i / 16) * 14 - 112) * 4096;
        n->position[2] = (i % 7) * 100 * 4096;
        n->scale = 32;
        n->faceMotion = uint8_t(i & 1);
        n->velocity[0] = 4096 * (i % 5);
        for (int c = 0; c < 3; ++c) n->colourSequences[c] = uint8_t((i + c) % 4);
    }
    g_FramePacketBuffers[0] = frame.buffer.data();
    g_DrawBufferIndex = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame.Clear();
        // The renderer advances the view context's cursor and not frame.cursor, so Clear alone
        // does not rewind it. The byte count below reads the same cursor.
        g_ViewContext.packetCursor = frame.buffer.data();
        state.ResumeTiming();
        RenderParticleList(instance.nodes);
        benchmark::DoNotOptimize(g_ViewContext.packetCursor);
    }
    state.counters["packet bytes"] = double(g_ViewContext.packetCursor - frame.buffer.data());
    // The buffer is freed with frame on return, so the global pointer to it must not stay set.
    g_FramePacketBuffers[0] = nullptr;
}
BENCHMARK(BM_RenderParticleListFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace
