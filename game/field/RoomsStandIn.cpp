#include "game/field/RoomsStandIn.h"

#include "game/field/RoomData.h"
#include "render/gte/Geometry.h"

#include <cstring>

namespace OV::Game {

RoomsStandIn g_RoomsStandIn;

void UpdateRoomGroupMatrices(uint8_t*) { ++g_RoomsStandIn.groupMatrixUpdates; }
void DrawRoomMesh(uint8_t*, int32_t) { ++g_RoomsStandIn.meshDraws; }
void TintRoomPrimitives(uint8_t*, uint8_t*, const void*, int32_t) { ++g_RoomsStandIn.tints; }
void SetPaletteColours(const uint16_t*, int32_t, int32_t, int32_t) { ++g_RoomsStandIn.paletteUploads; }
void LoadRoomLightColours() { ++g_RoomsStandIn.lightColourLoads; }
int32_t SampleRoomLightColour(uint32_t, int32_t, uint8_t*) { return 0; }

const uint8_t* ParseMapScene(uint8_t* bytes, uint32_t) {
    ++g_RoomsStandIn.mapScenesParsed;
    return bytes;
}
void DrawMinimap(const uint8_t*, uint32_t) {
    ++g_RoomsStandIn.minimapDraws;
    Render::GetScreenOffset(g_RoomsStandIn.minimapOffsetX, g_RoomsStandIn.minimapOffsetY);
}

uint32_t GetRoomGridExtent() {
    const uint8_t* grid = GetRoomSection(1);
    if (grid == nullptr) return 0;
    int16_t w, h;
    std::memcpy(&w, grid, 2);
    std::memcpy(&h, grid + 2, 2);
    return (static_cast<uint32_t>(w * 16) & 0xFFFF) | static_cast<uint32_t>(h) << 20;
}
uint32_t GetTileWordAt(int32_t, int32_t, int32_t) { return static_cast<uint32_t>(g_RoomsStandIn.tileWord); }
int32_t GetFloorHeight(int32_t, int32_t, int32_t) { return g_RoomsStandIn.floorHeight; }
bool GetPitDestination(int32_t* zone, int32_t* room) {
    *zone = g_RoomsStandIn.pitZone;
    *room = g_RoomsStandIn.pitRoom;
    return g_RoomsStandIn.pitDestinationValid;
}

void ResetRoomEnvironment() {}
void InitRoomEnvironment() { ++g_RoomsStandIn.environmentInits; }
void StartRoomWeather(int32_t flag) {
    ++g_RoomsStandIn.weatherStarts;
    g_RoomsStandIn.lastWeatherFlag = flag;
}
void UpdateRoomWeather() { ++g_RoomsStandIn.weatherSteps; }
void UpdateRoomEnvironment() { ++g_RoomsStandIn.environmentSteps; }
void ReleaseBackgroundPicture() { ++g_RoomsStandIn.pictureReleases; }
void DrawRoomBackground() {}
void SetBackgroundGradient(const uint8_t*) {}
void SetRoomEnvironmentValues(int32_t, int32_t) {}

void InitRoomMotions() { ++g_RoomsStandIn.motionInits; }
void StepRoomMotions() { ++g_RoomsStandIn.motionSteps; }
void StartRoomAmbientSound() { ++g_RoomsStandIn.ambientSoundStarts; }
void ReleaseRoomObjectSounds() { ++g_RoomsStandIn.roomSoundReleases; }

void ClearTransitionRecord() {}
void SelectEntryRoomVariant(const void*) {}
void RecordTileLeftThrough() {}

void ResetRoomsStandInState() { g_RoomsStandIn = RoomsStandIn{}; }

}  // namespace OV::Game
