// One input drawn as room data: byte 0 chooses the section, the rest is its bytes.
// 0: a room mesh, checked, then its matrices built and drawn (outside and in the
// close view) and tinted; 1: a map scene, parsed, then drawn; 2: light triangles,
// sampled at a few ground points from both lists.
#include "fuzz/FuzzTarget.h"
#include "game/base/RoomData.h"
#include "game/base/ViewContext.h"
#include "game/field/Minimap.h"
#include "game/field/RoomRenderer.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"

#include <vector>

namespace {

namespace Game = OV::Game;

std::vector<uint32_t> g_PacketBuffer(Game::kFramePacketBufferBytes / 4);
Game::FrameOrderingTable g_Table;

void BindFrame() {
    Game::g_FramePacketBuffers[0] = reinterpret_cast<uint8_t*>(g_PacketBuffer.data());
    Game::g_DrawBufferIndex = 0;
    OV::Render::ResetPacketRegistry();
    OV::Render::ClearOrderingTableReversed(g_Table.data(), Game::kOrderingTableEntries);
    Game::g_ViewContext.overlayEntry = g_Table.data() + Game::kOverlayEntry;
    Game::g_ViewContext.packetCursor = Game::g_FramePacketBuffers[0];
    Game::g_ViewContext.viewScale = 4096;
    Game::g_ViewContext.viewMatrix = OV::Render::Matrix4096{{4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, 0, {0, 0, 1024}};
    OV::Render::SetProjectionDistance(256);
    OV::Render::SetScreenOffset(160, 112);
}

}  // namespace

OV_FUZZ_TARGET(data, size) {
    if (size < 1) return;
    std::vector<uint8_t> bytes(data + 1, data + size);
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    BindFrame();
    switch (data[0] % 3) {
        case 0:
            if (!Game::ValidateRoomMesh(bytes.data(), length)) break;
            Game::UpdateRoomGroupMatrices(bytes.data());
            for (int32_t closeView : {0, 1}) {
                uint8_t* first = Game::g_ViewContext.packetCursor;
                Game::DrawRoomMesh(bytes.data(), closeView);
                const Game::RoomTintParams tint{1, -1, 2, 1, 2048, 0};
                Game::TintRoomPrimitives(first, Game::g_ViewContext.packetCursor, &tint, 0);
            }
            break;
        case 1:
            if (Game::ParseMapScene(bytes.data(), length) != nullptr) Game::DrawMinimap(bytes.data(), length);
            break;
        default: {
            Game::g_RoomSections.loaded = 1;
            Game::g_RoomSections.sections[4] = bytes.data();
            Game::g_RoomSections.lengths[4] = length;
            uint8_t colour[3];
            for (uint32_t position : {0u, 0x00400040u, 0x7FFF8000u, 0x01000100u})
                for (int32_t list : {0, 1}) Game::SampleRoomLightColour(position, list, colour);
            Game::g_RoomSections = {};
            break;
        }
    }
    Game::g_FramePacketBuffers[0] = nullptr;
}
