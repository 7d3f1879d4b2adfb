#pragma once
// Stand-in for the room renderer and the palette fades until they land: the backdrop
// dome record, the object matrix, palette slot uploads and the room tint, with the
// calls counted.

#include "render/gte/GeometryTypes.h"

#include <cstddef>
#include <cstdint>

namespace OV::Game {

// The dome drawn behind the room: 34 vertices, then up to 64 triangles of three
// vertex indices ended by the first index above 33.
struct BackdropVertex {
    int16_t x, y, z, pad;
    uint32_t colour;
};
inline constexpr int kBackdropVertices = 34, kBackdropTriangles = 64;
struct BackdropMesh {
    BackdropVertex vertices[kBackdropVertices];
    uint8_t triangles[kBackdropTriangles][4];
};
static_assert(sizeof(BackdropVertex) == 12 && offsetof(BackdropMesh, triangles) == 408 &&
              sizeof(BackdropMesh) == 408 + 4 * kBackdropTriangles);

// The room tint: channel offsets (added x 4) and a grey value (4096 = full grey).
struct RoomTintParams {
    int8_t red, green, blue;
    uint8_t active;
    int16_t grey;
    int16_t pad;
};
static_assert(sizeof(RoomTintParams) == 8);
extern RoomTintParams g_RoomTintParams;

struct RoomRendererStandIn {
    int32_t backdropDraws = 0, objectMatrices = 0, paletteUploads = 0;
    bool lastMatrixScaled = false;
    int32_t lastPaletteSlot = -1, lastPaletteCount = 0;
    uint16_t lastPaletteFirstColour = 0;
};
extern RoomRendererStandIn g_RoomRendererStandIn;

void ComposeObjectMatrix(const Render::ShortVector& position, const Render::ShortVector& angles,
                         Render::Matrix4096& out, bool scaled);
void DrawBackdropMesh(const BackdropMesh* mesh);
void SetPaletteColours(const uint16_t* colours, int32_t slot, int32_t first, int32_t count);

void ResetRoomRendererStandInState();

}  // namespace OV::Game
