#pragma once
// The room renderer: the room mesh (section 0) as textured Gouraud polygon packets
// in the frame's packet buffer, linked by depth after the overlay entry; one view
// matrix per group, octant, script and camera-zone hiding, back-face and view
// culling, subdivision in the close view, half-resolution textures far away and
// the tint of what was just written. Beside it the backdrop dome behind every
// polygon and the light triangles (section 4) sampled for actors on the floor.
//
// The mesh reaches these functions only after ValidateRoomMesh accepted it, and
// every span and budget comes from this file: a failed argument check is a broken
// invariant (logged on "render", then the process ends). Running out of packet
// space is not: the batch returns -1 and the rest of the mesh waits a frame.

#include "game/base/RoomData.h"
#include "render/gpu/Packets.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>

namespace OV::Game {

// Renderer state, kept for the process.
struct RoomViewRect {
    int32_t minX, minY, maxX, maxY;
};
extern RoomViewRect g_RoomViewBounds;
extern int32_t g_RoomNearDepth;        // smallest ordering-table depth a polygon may have
extern int32_t g_RoomFarDepth;         // depth indices stay below this
extern int32_t g_RoomTextureLodDepth;  // from here on the half-resolution texture
extern int32_t g_RoomCloseView;        // first-person view: subdivision on, bit-15 groups hidden

// The room tint: channel offsets (added x 4) and a grey value (4096 = full grey).
struct RoomTintParams {
    int8_t red, green, blue;
    uint8_t active;
    int16_t grey;
    int16_t pad;
};
static_assert(sizeof(RoomTintParams) == 8);
extern RoomTintParams g_RoomTintParams;

// The room tint override the room light drives; offsets and value all 0 clear it.
void SetRoomTintOverride(const int8_t offsets[3], int32_t value);
void ClearRoomTintOverride();

// Each takes the low 16 bits of its argument, sign-extended.
void SetRoomViewBounds(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
// The depth an event gives the room's polygon subdivision (opcode 0x61).
void SetRoomSubdivisionDepth(int32_t depth);
void SetRoomNearDepth(int32_t depth);
void SetRoomFarDepth(int32_t depth);
void SetRoomTextureLodDepth(int32_t depth);

// The group's view matrix: the view matrix (scaled by 1 / view scale in the scaled
// form) times the rotation of the angles, translated by the position.
void ComposeObjectMatrix(const Render::ShortVector& position, const Render::ShortVector& angles,
                         Render::Matrix4096& out, bool scaled);
void ComposeObjectMatrixUnscaled(const Render::ShortVector& position, const Render::ShortVector& angles,
                                 Render::Matrix4096& out);
void ComposeObjectMatrixScaled(const Render::ShortVector& position, const Render::ShortVector& angles,
                               Render::Matrix4096& out);

// Rebuilds the matrix of every group that is not disabled.
void UpdateRoomGroupMatrices(uint8_t* mesh);
// Draws every visible group of a validated mesh at the view context's cursor.
void DrawRoomMesh(uint8_t* mesh, int32_t closeView);
// Draws one polygon block with the group's matrix loaded: the number of polygons
// linked, or -1 when the budget ran out.
int32_t DrawRoomPolygonBatch(const uint8_t* block, uint32_t bytes, uint32_t groupFlags, int32_t closeView,
                             int32_t budget);

// Building blocks, each checking its arguments.
struct RoomScreenRect {
    int32_t x0, y0, x1, y1;
};
bool TestRoomVisibility(const RoomScreenRect* rect);
uint16_t RoomVertexMidpoint(const RoomSplitVertex* a, const RoomSplitVertex* b, RoomSplitVertex* out);
// The polygon's three (or, from a quad record, four) vertices in group space.
void DecodeRoomVertex(const uint8_t* record, uint32_t bytes, int32_t shift, Render::ShortVector* out);
struct RoomProjection {
    uint32_t screenXY[4];
    int32_t depth[4];
    int32_t normalClip;
};
void ProjectRoomVertex(const uint8_t* record, uint32_t bytes, int32_t shift, Render::ShortVector* decoded,
                       RoomProjection* out);
// Links a 10- or 13-word packet after overlay entry + depth + the group's bias: 1,
// or 0 when the depth is out of range.
int32_t LinkRoomPolygon(Render::PacketTag* packet, int32_t words, int32_t depth, uint32_t groupFlags);

// What the pieces of a subdivided polygon share.
struct RoomSplitContext {
    uint32_t groupFlags;
    uint32_t code;
    uint32_t clut;
    uint32_t texturePage;
    uint8_t* outputLimit;
};
uint8_t* ReserveRoomPolygonSpace(const RoomSplitVertex* vertices, int32_t level, const RoomSplitContext* context,
                                 int32_t budget);
int32_t SplitRoomTriangle(const RoomSplitVertex* v0, const RoomSplitVertex* v1, const RoomSplitVertex* v2,
                          int32_t level, const RoomSplitContext* context);
int32_t SplitRoomQuad(const RoomSplitVertex* v0, const RoomSplitVertex* v1, const RoomSplitVertex* v2,
                      const RoomSplitVertex* v3, int32_t level, const RoomSplitContext* context);
int32_t SubdivideRoomTriangle(const RoomSplitVertex* vertices, int32_t level, const RoomSplitContext* context,
                              int32_t budget);
int32_t SubdivideRoomQuad(const RoomSplitVertex* vertices, int32_t level, const RoomSplitContext* context,
                          int32_t budget);
int32_t EmitRoomPolygon(const RoomSplitVertex* const* vertices, int32_t count, const RoomSplitContext* context);

// The packet of one polygon from its projected vertices.
struct RoomPolygonVertex {
    uint32_t colour;
    uint32_t screenXY;
    uint16_t uv;
};
int32_t LinkRoomPolygonAtDepth(const RoomPolygonVertex* vertices, int32_t count, uint32_t code, uint32_t clut,
                               uint32_t texturePage, int32_t depth, uint32_t groupFlags, bool farTexture,
                               uint8_t* outputLimit);

// Tints the colour words of the room polygons in [first, end).
void TintRoomPrimitives(uint8_t* first, uint8_t* end, const RoomTintParams* params, uint32_t flags);
uint32_t TintRoomColour(uint32_t colour, int32_t grey, int32_t red, int32_t green, int32_t blue);

// Draws the dome behind every room polygon (rotation and translation loaded).
// The number of triangles drawn.
int32_t DrawBackdropMesh(const BackdropMesh* mesh);

// The light colour (R, G, B bytes) of a ground point x | z << 16 from list 0 or 1
// of section 4: grey 0x80 without a room or section, the section's default when no
// triangle holds the point. 1 when a triangle held it.
int32_t SampleRoomLightColour(uint32_t position, int32_t list, uint8_t* outRgb);
// 1 and the interpolated R, G, B when the point lies in the triangle, else 0.
int32_t InterpolateLightTriangle(uint32_t position, uint8_t* outRgb, const RoomLightTriangle* record);

// The geometry screen offset, each half zero-extended from 16 bits.
void ReadScreenOffsetPair(int32_t out[2]);
void WriteScreenOffsetPair(const int32_t offset[2]);

void ResetRoomRendererState();

}  // namespace OV::Game
