/*
 * Holds the view and per-frame drawing state, in pairs for two buffers, along with the room
 * destination and start location. ApplyViewMatrix hands the stored view matrix to the geometry
 * code, so a changed matrix takes effect there only after another call.
 */
#include "game/base/ViewContext.h"

#include "render/gte/Geometry.h"

namespace OV::Game {

ViewContext g_ViewContext{};
FrameOrderingTable* g_FrameOrderingTables[2] = {nullptr, nullptr};
uint8_t* g_FramePacketBuffers[2] = {nullptr, nullptr};
FrameOrderingTable* g_CurrentOrderingTable = nullptr;
int32_t g_DrawBufferIndex = 0;
int32_t g_FramePacing = 2;
int32_t g_ProjectionDistance = kDefaultProjectionDistance;
int32_t g_ViewNearDepth = 64;
MaskPacket g_FrameStartPackets[2]{};
MaskPacket g_FrameMaskPackets[2]{};
RoomDestination g_RoomDestination{};
RoomDestination g_StartLocation{1, 0, 0, 0, 0, 0};

ViewContext* GetViewContext() { return &g_ViewContext; }

void ApplyViewMatrix() {
    Render::SetRotationMatrix(g_ViewContext.viewMatrix);
    Render::SetTranslationFromMatrix(g_ViewContext.viewMatrix);
}

// Repeats the initial values given above, so a changed default must be changed in both places. The
// buffer pointers are only dropped, not freed, and the projection distance and near depth keep
// their values.
void ResetViewContextState() {
    g_ViewContext = ViewContext{};
    g_FrameOrderingTables[0] = g_FrameOrderingTables[1] = nullptr;
    g_FramePacketBuffers[0] = g_FramePacketBuffers[1] = nullptr;
    g_CurrentOrderingTable = nullptr;
    g_DrawBufferIndex = 0;
    g_FramePacing = 2;
    for (MaskPacket& packet : g_FrameStartPackets) packet = {};
    for (MaskPacket& packet : g_FrameMaskPackets) packet = {};
    g_RoomDestination = {};
    g_StartLocation = {1, 0, 0, 0, 0, 0};
}

// Accepts only 2 or 4 and returns the interval in force: passing 3 while it is 2 changes nothing
// and gives 2.
int32_t SetFrameInterval(int32_t n) {
    if (n == 2 || n == 4) g_FramePacing = n;
    return g_FramePacing;
}

}  // namespace OV::Game
