// One input read as a room file whose sections the terrain queries, the room
// environment (background, picture, weather) and the mesh motions then read.
#include "fuzz/FuzzTarget.h"
#include "game/base/GameHeap.h"
#include "game/base/RoomData.h"
#include "game/base/ViewContext.h"
#include "game/field/MeshMotions.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/Terrain.h"
#include "game/session/RoomEntry.h"
#include "render/gpu/Packets.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Loads the input as a room, binds a drawing frame, then runs terrain, environment and mesh
// motions in turn on that one room. A refused room returns before anything is bound, so only the
// full path has bindings to undo at its end.
OV_FUZZ_TARGET(data, size) {
    namespace Game = OV::Game;
    using OV::Render::ShortVector;
    Game::ResetRoomDataState();
    Game::ResetRoomEnvironmentState();
    Game::ResetMeshMotionsState();
    Game::ResetFileLoadSlots();
    Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
    if (!Game::SetUpRoomFromFile(std::span<const uint8_t>(data, size), "ROOM.MPD")) return;

    // A frame to draw into.
    static Game::FrameOrderingTable table;
    static std::vector<uint8_t> buffer(65536);
    uint8_t* cursor = buffer.data();
    OV::Render::ClearOrderingTable(table.data(), table.size());
    // The space refers to the local cursor and is itself a local bound by address, so it must be
    // unbound before this function returns.
    OV::Render::PacketSpace space{&cursor, buffer.data() + buffer.size(), &Game::g_ViewContext.frontEntry, false};
    OV::Render::BindPacketSpace(&space);
    Game::g_CurrentOrderingTable = &table;
    Game::g_ViewContext.overlayEntry = table.data() + Game::kOverlayEntry;
    Game::g_ViewContext.viewScale = 4096;

    // Terrain.
    for (const int32_t x : {-40, 0, 31, 100, 700, 4100})
        for (const int32_t z : {-1, 0, 48, 300, 2000}) {
            // Shifting by 5 and by 7 turns one position into two grid indices: x = -40 gives -2
            // and -1, x = 4100 gives 128 and 32. Layer -1 adds an index below the first.
            for (int32_t layer = -1; layer < 4; ++layer) {
                (void)Game::SampleCollisionGrid(x >> 5, z >> 5, layer);
                (void)Game::GetTileWord(x >> 7, z >> 7, layer);
            }
            (void)Game::GetSmoothedFloorHeight(x, z);
            (void)Game::GetFloorHeightPair(x, z);
            (void)Game::GetUpperFloorOffset(x, z);
            (void)Game::GetSupportHeight(x, z);
            for (int32_t kind = 0; kind < 5; ++kind)
                (void)Game::ProbeTerrainStep({static_cast<int16_t>(x), 0, static_cast<int16_t>(z), 0}, 40, -40, kind);
        }
    // Blocking comes after the queries above, so they read the room as loaded, while the trace
    // below runs after the change.
    for (int32_t layer = 0; layer < 6; ++layer) (void)Game::SetTileBlocked(1, 1, layer, 1);
    ShortVector from{64, -100, 64, 0}, to{1500, 900, 800, 0}, hit{};
    (void)Game::TraceSegment(&from, &to, &hit, 0);

    // Environment: background, weather, the picture with the input as its loaded bytes.
    Game::ResetRoomEnvironment();
    Game::InitRoomEnvironment();
    Game::DrawRoomBackground();
    // The weather is switched without a release in between, so each kind takes over from the state
    // the previous one left after three updates.
    for (int32_t kind = 0; kind < 6; ++kind) {
        Game::SetRoomWeather(kind);
        for (int32_t frame = 0; frame < 3; ++frame) Game::UpdateRoomWeather();
    }
    Game::StartRoomWeather(1);
    if (Game::LoadBackgroundPicture(25) != 0) {
        Game::RoomEnvironment& e = Game::g_RoomEnvironment;
        // Each copy stops at the shorter of input and buffer; a short input leaves the rest of the
        // buffer as it was.
        std::memcpy(e.pictureImage, data, std::min<size_t>(size, e.pictureImageBytes));
        std::memcpy(e.pictureTileMap, data, std::min<size_t>(size, e.pictureTileMapBytes));
        // The slots are marked done by hand, so the finishing calls see a completed load holding
        // the input's bytes instead of waiting for a file.
        for (Game::FileLoadSlot* slot : e.pictureSlots) slot->state = Game::kFileLoadDone;
        (void)Game::FinishBackgroundPictureLoad();
        (void)Game::FinishBackgroundPictureLoad();
        Game::SetBackgroundPictureVisible(1);
        Game::DrawRoomBackground();
    }
    (void)Game::ReleaseBackgroundPicture();
    Game::FreeWeatherParticles();

    // Mesh motions.
    Game::InitRoomMotions();
    // Seventy consecutive numbers are tried whatever the room defines, so numbers without a motion
    // are likely to be met as well.
    for (int32_t n = 0; n < 70; ++n) (void)Game::StartRoomMeshMotion(n);
    (void)Game::ReverseRoomMeshMotion(0);
    for (int32_t frame = 0; frame < 8; ++frame) {
        // Frames 0 to 5 step normally and frames 6 and 7 with skipping on, so motions already
        // under way meet the switch.
        Game::g_RoomMotionSkipping = frame >= 6 ? 1 : 0;
        Game::StepRoomMotions();
    }
    Game::StartRoomAmbientSound(1);
    Game::ReleaseRoomObjectSounds();
    // This flag is a global that would otherwise stay set from the last frames into the next
    // input.
    Game::g_RoomMotionSkipping = 0;

    // The bound space points into this call's stack, so it is dropped here, along with the table
    // pointers, before the room is released.
    OV::Render::BindPacketSpace(nullptr);
    Game::g_CurrentOrderingTable = nullptr;
    Game::g_ViewContext.overlayEntry = nullptr;
    (void)Game::ReleaseRoomData(0);
}
