/*
 * Turns the points and depths an effect program works out into GPU packets linked in the ordering
 * table. A caller loads a matrix, projects its points, adds up their quarter depths and puts the
 * sum through a depth test before asking for a primitive. Each Add function then takes a packet,
 * fills it and links it, or returns false with nothing linked. The loaded matrix and g_ViewContext
 * are shared state, so the matrix must be in place before the first projection.
 */
#include "game/effects/programs/ProgramDraw.h"

#include "core/Log.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectPrograms.h"
#include "render/gte/Geometry.h"

namespace OV::Game {

namespace {

// Entries -18 .. 2047 of the ViewContext's ordering-table pointer exist for the
// programs' depths (the pointer sits at the table's 18th entry).
constexpr int32_t kFirstDepth = -kOverlayEntry;
constexpr int32_t kLastDepth = 2047;

// The depth is checked before any space is taken, so a primitive refused for its depth uses up no
// packet bytes.
Render::PacketTag* TakePacket(uint32_t bytes, int32_t depth) {
    if (g_ViewContext.overlayEntry == nullptr || depth < kFirstDepth || depth > kLastDepth) return nullptr;
    Render::PacketSpace* space = Render::BoundPacketSpace();
    if (space == nullptr) return nullptr;
    return Render::AllocatePacket(*space, bytes);
}

// The upper 16 bits stay zero so that the clut or the texture page can be OR-ed in afterwards.
constexpr uint32_t TexelWord(const PrimitiveCorner& c) { return uint32_t(c.u) | uint32_t(c.v) << 8; }

}  // namespace

void LoadProgramMatrix(const Render::Matrix4096* cameraMatrix) {
    const Render::Matrix4096& m = cameraMatrix != nullptr ? *cameraMatrix : g_ViewContext.viewMatrix;
    Render::SetRotationMatrix(m);
    Render::SetTranslationFromMatrix(m);
}

ProjectedPoint ProjectPoint(const Render::ShortVector& vertex) {
    Render::LoadVertex(vertex);
    Render::TransformPerspective();
    ProjectedPoint p;
    uint32_t z = 0;
    Render::ReadScreenXY(p.xy);
    Render::ReadScreenZQuarter(z);
    p.depth = int32_t(z);
    return p;
}

// A sum of 8191 gives depth 2047, the last table entry; 8192 would give 2048. depth is also
// written when the near test then fails, so it counts only on true.
bool QuadDepthFromSum(int32_t sum, int32_t& depth) {
    if (sum >= kQuadDepthSumLimit) return false;
    depth = sum / 4;
    return depth > g_ViewNearDepth;
}

bool PairDepthFromSum(int32_t sum, int32_t& depth) {
    if (sum > kPairDepthSumLimit) return false;
    depth = sum / 2;
    return depth > g_ViewNearDepth;
}

int32_t ApplyLayerMode(int32_t mode, int32_t depth) {
    switch (mode) {
        case 1: return kBehindSceneDepth;
        case 2: return -15;
        case 3: return -13;
        case 4: return -11;
        // Moves 16 entries forward unless that reaches the near limit: with a limit of 10, depth
        // 30 becomes 14 but depth 26 stays 26.
        case 5: return depth - 16 > g_ViewNearDepth ? depth - 16 : depth;
        default: return depth;
    }
}

void LinkAtDepth(Render::PacketTag* packet, uint32_t words, int32_t depth) {
    Render::PacketTag& entry = g_ViewContext.overlayEntry[depth];
    // The packet must take over the entry's old link before the entry is pointed at the packet, or
    // the rest of the chain is lost. Packets at one depth are therefore walked newest first.
    packet[0] = (entry & 0xFFFFFFu) | words << 24;
    entry = (entry & 0xFF000000u) | (Render::RegisterPacketAddress(packet) & 0xFFFFFFu);
}

bool AddTexturedQuad(int32_t depth, const PrimitiveCorner (&c)[4], uint16_t clut, uint16_t texturePage) {
    Render::PacketTag* p = TakePacket(kTexturedQuadPacketBytes, depth);
    if (p == nullptr) return false;
    p[1] = 0xE1000000u;
    for (int i = 0; i < 4; ++i) {
        p[2 + 3 * i] = c[i].colour;
        p[3 + 3 * i] = c[i].xy;
        p[4 + 3 * i] = TexelWord(c[i]);
    }
    // The command byte replaces the top byte of the first colour only, so it has to follow the
    // loop that stores the colours.
    p[2] = (p[2] & 0xFFFFFFu) | kCommandGouraudTexturedQuad << 24;
    p[4] |= uint32_t(clut) << 16;
    p[7] |= uint32_t(texturePage) << 16;
    p[14] = 0xE1000200u;
    LinkAtDepth(p, 14, depth);
    return true;
}

bool AddFlatTexturedQuad(int32_t depth, uint32_t colour, const PrimitiveCorner (&c)[4], uint16_t clut,
                         uint16_t texturePage) {
    Render::PacketTag* p = TakePacket(kTexturedQuadPacketBytes, depth);
    if (p == nullptr) return false;
    p[1] = 0xE1000000u;
    p[2] = (colour & 0xFFFFFFu) | kCommandFlatTexturedQuad << 24;
    for (int i = 0; i < 4; ++i) {
        p[3 + 2 * i] = c[i].xy;
        p[4 + 2 * i] = TexelWord(c[i]);
    }
    p[4] |= uint32_t(clut) << 16;
    p[6] |= uint32_t(texturePage) << 16;
    // Twelve of the packet's fifteen words are filled; the length of 11 given to the link keeps
    // the last three out of the chain.
    p[11] = 0xE1000200u;
    LinkAtDepth(p, 11, depth);
    return true;
}

bool AddTexturedTriangle(int32_t depth, const PrimitiveCorner (&c)[3], uint16_t clut, uint16_t texturePage) {
    Render::PacketTag* p = TakePacket(kTrianglePacketBytes, depth);
    if (p == nullptr) return false;
    p[1] = 0xE1000000u;
    for (int i = 0; i < 3; ++i) {
        p[2 + 3 * i] = c[i].colour;
        p[3 + 3 * i] = c[i].xy;
        p[4 + 3 * i] = TexelWord(c[i]);
    }
    p[2] = (p[2] & 0xFFFFFFu) | kCommandGouraudTexturedTriangle << 24;
    p[4] |= uint32_t(clut) << 16;
    p[7] |= uint32_t(texturePage) << 16;
    p[11] = 0xE1000200u;
    LinkAtDepth(p, 11, depth);
    return true;
}

bool AddLine(int32_t depth, uint32_t blend, uint32_t colour, uint32_t xy0, uint32_t xy1) {
    Render::PacketTag* p = TakePacket(kLinePacketBytes, depth);
    if (p == nullptr) return false;
    p[1] = 0xE1000000u | (blend & 3u) << 5;
    p[2] = (colour & 0xFFFFFFu) | kCommandFlatLine << 24;
    p[3] = xy0;
    p[4] = xy1;
    p[5] = 0xE1000200u;
    LinkAtDepth(p, 5, depth);
    // The end point moves one pixel toward the start, so joined segments do not blend twice.
    StepPointToward(&p[3]);
    return true;
}

}  // namespace OV::Game
