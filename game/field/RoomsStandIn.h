#pragma once
// Stand-ins for the parts of the room subsystem that are not built yet: the room
// renderer and lights, the minimap, terrain queries, the room environment and
// weather, room mesh motions and the exits' room records. Each function carries the
// name its real one will have; the calls are counted for tests.

#include <cstdint>

namespace OV::Game {

struct RoomsStandIn {
    // Terrain answers a test gives.
    int32_t tileWord = 0;  // the tile word under the player
    int32_t floorHeight = 0;
    bool pitDestinationValid = false;
    int32_t pitZone = 0, pitRoom = 0;
    // Calls seen (tests).
    int32_t meshDraws = 0, groupMatrixUpdates = 0, tints = 0, minimapDraws = 0, mapScenesParsed = 0;
    int32_t minimapOffsetX = 0, minimapOffsetY = 0;  // the screen offset the last minimap was drawn at
    int32_t environmentInits = 0, environmentSteps = 0, weatherSteps = 0, weatherStarts = 0, lastWeatherFlag = -1;
    int32_t motionInits = 0, motionSteps = 0, ambientSoundStarts = 0, roomSoundReleases = 0;
    int32_t pictureReleases = 0, lightColourLoads = 0, paletteUploads = 0;
};
extern RoomsStandIn g_RoomsStandIn;

// Room renderer and lights.
void UpdateRoomGroupMatrices(uint8_t* mesh);
void DrawRoomMesh(uint8_t* mesh, int32_t closeView);
void TintRoomPrimitives(uint8_t* first, uint8_t* end, const void* tint, int32_t flags);
// Palette slot colours (slots 0-13); the room's palettes 0-2 go to slots 0-2.
void SetPaletteColours(const uint16_t* colours, int32_t slot, int32_t first, int32_t count);
void LoadRoomLightColours();
// The room light colour at a packed ground position (x | z << 16) from light list 0 or 1.
int32_t SampleRoomLightColour(uint32_t position, int32_t list, uint8_t* colour);
// Minimap scene (section 14).
const uint8_t* ParseMapScene(uint8_t* bytes, uint32_t size);
void DrawMinimap(const uint8_t* scene, uint32_t size);
// Terrain: the grid extent (width x 16 | height << 20, 0 without a grid).
uint32_t GetRoomGridExtent();
uint32_t GetTileWordAt(int32_t x, int32_t z, int32_t layer);
// The floor height word of a tile (low 15 bits, sign-extended by the caller).
int32_t GetFloorHeight(int32_t x, int32_t z, int32_t layer);
// The room a pit leads to, when the room names one.
bool GetPitDestination(int32_t* zone, int32_t* room);
// Room environment and weather.
void ResetRoomEnvironment();
void InitRoomEnvironment();
void StartRoomWeather(int32_t flag);
void UpdateRoomWeather();
void UpdateRoomEnvironment();
void ReleaseBackgroundPicture();
void DrawRoomBackground();
void SetBackgroundGradient(const uint8_t* colours);
void SetRoomEnvironmentValues(int32_t a, int32_t b);
// Room mesh objects and motions.
void InitRoomMotions();
void StepRoomMotions();
void StartRoomAmbientSound();
void ReleaseRoomObjectSounds();
// Exits and doors: the transition record and the entry's room variant.
void ClearTransitionRecord();
void SelectEntryRoomVariant(const void* variant);
void RecordTileLeftThrough();

void ResetRoomsStandInState();

}  // namespace OV::Game
