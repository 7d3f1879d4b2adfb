// The room renderer on a synthetic room of 4,096 groups, the most a mesh may hold:
// half of them face away or lie outside the view, the visible half fill the mesh's
// 64 KB packet budget. One frame is the group matrices, the mesh and the tint of
// what it wrote, outside and in the close view (subdivision level 3); beside it the
// software GPU draws the same packets.
#include "game/base/RoomData.h"
#include "game/base/ViewContext.h"
#include "game/field/RoomRenderer.h"
#include "render/gpu/Packets.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/gte/Geometry.h"
#include "tests/support/RoomSectionBuilder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

using namespace OV;

namespace {

struct Frame {
    std::vector<uint32_t> packets = std::vector<uint32_t>(Game::kFramePacketBufferBytes / 4);
    Game::FrameOrderingTable table{};
    std::vector<uint8_t> mesh;
};

std::vector<uint8_t> SyntheticRoom(uint32_t extraFlags) {
    std::vector<Test::RoomMeshGroupSpec> groups(Game::kRoomMeshMaxGroups);
    for (uint32_t i = 0; i < groups.size(); ++i) {
        Test::RoomMeshGroupSpec& g = groups[i];
        g.flags = 0xFF | extraFlags;
        // A 40 x 28 grid of positions across the view; odd groups face away or sit
        // far to the right of it.
        const int16_t x = int16_t(-1200 + 60 * (i / 2 % 40)), y = int16_t(-800 + 60 * (i / 2 / 40 % 28));
        g.position = {x, y, 0};
        const bool outside = i % 4 == 3, away = i % 4 == 1;
        if (outside) g.position[0] = 8000;
        g.triangles.push_back(away ? Test::MakeRoomTriangle(0, 0, 0, {0, 12, 0}, {12, 0, 0})
                                   : Test::MakeRoomTriangle(0, 0, 0, {12, 0, 0}, {0, 12, 0}));
    }
    return Test::BuildMeshSection(groups);
}

void Bind(Frame& frame, int32_t eyeDistance) {
    Game::g_FramePacketBuffers[0] = reinterpret_cast<uint8_t*>(frame.packets.data());
    Game::g_DrawBufferIndex = 0;
    Game::g_ViewContext.overlayEntry = frame.table.data() + Game::kOverlayEntry;
    Game::g_ViewContext.octantWord = 0x01;
    Game::g_ViewContext.viewScale = 4096;
    Game::g_ViewContext.viewMatrix = Render::Matrix4096{{4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, 0, {0, 0, eyeDistance}};
    Render::SetProjectionDistance(256);
    Render::SetScreenOffset(160, 112);
    Game::SetRoomTintOverride(std::array<int8_t, 3>{4, -2, 1}.data(), 1024);
}

// One game frame of room drawing; returns the bytes written.
size_t DrawFrame(Frame& frame, int32_t closeView) {
    Render::ResetPacketRegistry();
    Render::ClearOrderingTableReversed(frame.table.data(), Game::kOrderingTableEntries);
    uint8_t* first = reinterpret_cast<uint8_t*>(frame.packets.data());
    Game::g_ViewContext.packetCursor = first;
    Game::ApplyViewMatrix();
    Game::UpdateRoomGroupMatrices(frame.mesh.data());
    Game::DrawRoomMesh(frame.mesh.data(), closeView);
    Game::TintRoomPrimitives(first, Game::g_ViewContext.packetCursor, &Game::g_RoomTintParams, 0);
    return size_t(Game::g_ViewContext.packetCursor - first);
}

void RoomMesh(benchmark::State& state, int32_t closeView) {
    Frame frame;
    frame.mesh = SyntheticRoom(closeView != 0 ? 0x6000 : 0);
    Bind(frame, closeView != 0 ? 400 : 2048);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = DrawFrame(frame, closeView);
        benchmark::DoNotOptimize(frame.packets.data());
    }
    state.counters["packet_bytes"] = double(bytes);
    Game::g_FramePacketBuffers[0] = nullptr;
}

void GpuDraw(benchmark::State& state, int32_t closeView) {
    Frame frame;
    frame.mesh = SyntheticRoom(closeView != 0 ? 0x6000 : 0);
    Bind(frame, closeView != 0 ? 400 : 2048);
    DrawFrame(frame, closeView);
    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    gpu.FillRect({640, 0, 64, 256}, 200, 180, 160);
    for (auto _ : state) Render::DrawOrderingTable(frame.table.data() + Game::kChainHeadEntry);
    Game::g_FramePacketBuffers[0] = nullptr;
}

}  // namespace

BENCHMARK_CAPTURE(RoomMesh, outside, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RoomMesh, close_view_level3, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GpuDraw, outside, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GpuDraw, close_view_level3, 1)->Unit(benchmark::kMicrosecond);
