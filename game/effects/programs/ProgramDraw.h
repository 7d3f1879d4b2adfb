#pragma once
// The drawing layer under every plug-in effect program: the matrix a program
// projects with, vertex projection, the depth rules and layer modes, and the
// quad, flat quad, triangle and line packets linked into the frame's ordering
// table at the ViewContext's packet cursor.
//
// Packets go through the bound packet space: a full buffer skips the primitive
// (logged once per frame by the space). Depths outside the ordering table are
// refused the same way, so no packet is linked outside it.

#include "render/gpu/Packets.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kQuadDepthSumLimit = 8192;   // four quarter depths, drawn below it
inline constexpr int32_t kPairDepthSumLimit = 4095;   // two quarter depths, drawn at or below it
inline constexpr int32_t kTriangleDepthSumLimit = 6143;
inline constexpr int32_t kBehindSceneDepth = 2046;

inline constexpr uint32_t kCommandGouraudTexturedQuad = 0x3E;
inline constexpr uint32_t kCommandFlatTexturedQuad = 0x2E;
inline constexpr uint32_t kCommandGouraudTexturedTriangle = 0x36;
inline constexpr uint32_t kCommandFlatLine = 0x42;

inline constexpr uint32_t kTexturedQuadPacketBytes = 60;
inline constexpr uint32_t kTrianglePacketBytes = 48;
inline constexpr uint32_t kLinePacketBytes = 24;

struct ProjectedPoint {
    uint32_t xy = 0;     // x in the low 16 bits, y in the high 16 bits
    int32_t depth = 0;   // screen depth / 4
};

// One corner of a primitive: its colour word (command byte on top), its screen
// position and its texel.
struct PrimitiveCorner {
    uint32_t colour = 0;
    uint32_t xy = 0;
    uint8_t u = 0;
    uint8_t v = 0;
};

// Colour word of 8-bit channels (each kept to its low 8 bits) and a command byte.
constexpr uint32_t PackColour(int32_t r, int32_t g, int32_t b, uint32_t command) {
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16 | command << 24;
}

// Loads the view matrix, or the given camera matrix, as rotation and translation.
void LoadProgramMatrix(const Render::Matrix4096* cameraMatrix);
ProjectedPoint ProjectPoint(const Render::ShortVector& vertex);

// Quad depth from the sum of four quarter depths: true with depth = sum / 4 when the
// sum is below 8192 and the depth is above the near limit.
bool QuadDepthFromSum(int32_t sum, int32_t& depth);
// Depth of a segment from the sum of two quarter depths: at most 4095 and half of it
// above the near limit.
bool PairDepthFromSum(int32_t sum, int32_t& depth);
// Layer modes 1-5 replace a depth that passed its test; 0 and others keep it.
int32_t ApplyLayerMode(int32_t mode, int32_t depth);

// Links a packet of `words` words after its tag at the ordering-table entry of depth.
void LinkAtDepth(Render::PacketTag* packet, uint32_t words, int32_t depth);

// Semi-transparent Gouraud textured quad (60 bytes); corners in packet order.
bool AddTexturedQuad(int32_t depth, const PrimitiveCorner (&corners)[4], uint16_t clut, uint16_t texturePage);
// Flat textured quad in a 60-byte packet: one colour word, four positions and texels.
bool AddFlatTexturedQuad(int32_t depth, uint32_t colour, const PrimitiveCorner (&corners)[4], uint16_t clut,
                         uint16_t texturePage);
// Gouraud textured triangle (48 bytes).
bool AddTexturedTriangle(int32_t depth, const PrimitiveCorner (&corners)[3], uint16_t clut, uint16_t texturePage);
// Semi-transparent flat line (24 bytes) in blend mode 0..3; its second point is
// pulled one pixel toward the first.
bool AddLine(int32_t depth, uint32_t blend, uint32_t colour, uint32_t xy0, uint32_t xy1);

}  // namespace OV::Game
