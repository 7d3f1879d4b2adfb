/*
 * Turns room meshes and the backdrop into frame packets and works out room tints and light
 * colours. UpdateRoomGroupMatrices must store the group matrices before DrawRoomMesh loads them;
 * the polygons are then decoded, projected, culled, subdivided when near and linked into a table
 * ordered by depth. Packets are written at the shared g_ViewContext.packetCursor in the current
 * frame buffer, and a negative result from the polygon functions means the output space ran out.
 * View rectangle and depth limits are globals read while drawing, so they must be set first.
 * Tinting rewrites the colours of packets already built.
 */
#include "game/field/RoomRenderer.h"

#include "core/ByteOrder.h"
#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/base/ViewContext.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

using Core::LogLevel;
using Core::ReadU32;
using Render::Matrix4096;
using Render::PacketTag;
using Render::ShortVector;

RoomViewRect g_RoomViewBounds{0, 0, 320, 224};
int32_t g_RoomNearDepth = 8;
int32_t g_RoomFarDepth = 2047;
int32_t g_RoomTextureLodDepth = 512;
int32_t g_RoomCloseView = 0;
RoomTintParams g_RoomTintParams{};

namespace {

// Room polygons end at entry 2046, which leaves 2047, the farthest entry, to the backdrop, so the
// two never share an entry.
constexpr int32_t kMaxDepthIndex = 2046;
constexpr int32_t kBackdropDepthIndex = 2047;
constexpr uint32_t kMeshOutputBytes = 65536;

[[noreturn]] void Fail(std::string_view message) {
    Core::FatalStop("render", message);
}

// Keeps the low 16 bits and extends their sign, so the setters that use it wrap rather than clamp:
// 40000 becomes -25536.
int32_t Low16(int32_t value) { return static_cast<int16_t>(value & 0xFFFF); }
int32_t ScreenX(uint32_t xy) { return static_cast<int16_t>(xy & 0xFFFF); }
int32_t ScreenY(uint32_t xy) { return static_cast<int16_t>(xy >> 16); }
uint32_t Rgb(const uint8_t* c) { return uint32_t{c[0]} | uint32_t{c[1]} << 8 | uint32_t{c[2]} << 16; }
// The upper half of a group's flags is a signed shift of the table entry: 0xFFF80000 gives -8. It
// changes the drawing order but not the projected position.
int16_t GroupBias(uint32_t flags) { return static_cast<int16_t>(flags >> 16); }

uint8_t* CurrentPacketBuffer() { return g_FramePacketBuffers[g_DrawBufferIndex & 1]; }

// Both the true depth and the biased index must reach the near limit; the far limit applies to the
// index. With near 8, depth 100 and bias -95, the index 5 is refused. The separate checks for 0
// and 2046 keep the index inside the table even when the adjustable limits are set wider.
bool DepthInRange(int32_t depth, uint32_t groupFlags) {
    if (depth < g_RoomNearDepth) return false;
    const int32_t index = depth + GroupBias(groupFlags);
    return index >= 0 && index >= g_RoomNearDepth && index <= kMaxDepthIndex && index < g_RoomFarDepth;
}

// Screen bounds of projected points, starting from the empty rectangle.
struct Bounds {
    // The limits start inverted, so the first point added sets all four, provided it lies within
    // -1024 to 1024.
    int32_t minX = 1024, maxX = -1024, minY = 1024, maxY = -1024;
    void Add(uint32_t xy) {
        const int32_t x = ScreenX(xy), y = ScreenY(xy);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // The upper edges are exclusive and the lower ones inclusive: with a view of 0 to 320, a
    // polygon starting at x 320 is out while one ending at x 0 still counts.
    bool Visible(int32_t depth) const {
        const RoomViewRect& v = g_RoomViewBounds;
        return maxX >= v.minX && maxY >= v.minY && minX < v.maxX && minY < v.maxY && depth >= g_RoomNearDepth;
    }
};

int32_t Project(const ShortVector& v, uint32_t& xy) {
    int32_t depthCue = 0;
    uint32_t flags = 0;
    return Render::TransformPerspectiveFull(v, xy, depthCue, flags);
}

// Multiplies by a power of two instead of shifting, because the offset may be negative: -3 with
// shift 3 gives -24. The sum is cut to 16 bits.
ShortVector Offset(const ShortVector& base, const int8_t* d, int32_t shift) {
    return {static_cast<int16_t>(base.x + (d[0] * (1 << shift))), static_cast<int16_t>(base.y + (d[1] * (1 << shift))),
            static_cast<int16_t>(base.z + (d[2] * (1 << shift))), 0};
}

RoomSplitVertex SplitVertex(const ShortVector& v, uint32_t colour, uint16_t uv) {
    return {v.x, v.y, v.z, 0, colour, uv, 0};
}

// Subdivision stops at level 3, since each level multiplies the number of polygons by more than
// four. Fail does not return, so the callers go on with valid pointers and a valid level.
void CheckSplitArguments(const void* a, const void* b, int32_t level) {
    if (a == nullptr || b == nullptr || level < 0 || level > 3)
        Fail("Room subdivision requires valid vertices, material and depth");
}

}  // namespace

void SetRoomTintOverride(const int8_t offsets[3], int32_t value) {
    const int8_t r = offsets != nullptr ? offsets[0] : 0, g = offsets != nullptr ? offsets[1] : 0,
                 b = offsets != nullptr ? offsets[2] : 0;
    // The fourth field is nonzero when an offset or the value asks for a change; null offsets
    // count as zero. A call with nothing but zeros thus equals ClearRoomTintOverride.
    g_RoomTintParams = {r, g, b, uint8_t(r != 0 || g != 0 || b != 0 || value != 0), static_cast<int16_t>(value), 0};
}

void ClearRoomTintOverride() { g_RoomTintParams = {}; }

void SetRoomViewBounds(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
    g_RoomViewBounds = {Low16(minX), Low16(minY), Low16(maxX), Low16(maxY)};
}
void SetRoomNearDepth(int32_t depth) { g_RoomNearDepth = Low16(depth); }
void SetRoomFarDepth(int32_t depth) { g_RoomFarDepth = Low16(depth); }
void SetRoomTextureLodDepth(int32_t depth) { g_RoomTextureLodDepth = Low16(depth); }

// ---- Matrices ----------------------------------------------------------------

void ComposeObjectMatrix(const ShortVector& position, const ShortVector& angles, Matrix4096& out, bool scaled) {
    // The view matrix is copied because the scaled form changes its elements. That form divides
    // the view scale out again, with 4096 as 1.0: a scale of 2048 gives the factor 8192, which
    // turns an element of 2048 back into 4096. The product needs 64 bits for small scales. A scale
    // of zero or less yields an all-zero matrix instead of a division by zero. The view's
    // translation is left as it is.
    Matrix4096 view = g_ViewContext.viewMatrix;
    if (scaled) {
        const int32_t scale = g_ViewContext.viewScale;
        if (scale <= 0) {
            out = Matrix4096{};
            return;
        }
        const int64_t factor = 16777216 / scale;
        for (int16_t& element : view.m) element = static_cast<int16_t>((factor * element) >> 12);
    }
    Matrix4096 local{};
    Render::EulerRotationMatrix(&angles, &local);
    local.t[0] = position.x, local.t[1] = position.y, local.t[2] = position.z;
    Render::ComposeMatrix(view, local, out);
}

void ComposeObjectMatrixUnscaled(const ShortVector& position, const ShortVector& angles, Matrix4096& out) {
    ComposeObjectMatrix(position, angles, out, false);
}

void ComposeObjectMatrixScaled(const ShortVector& position, const ShortVector& angles, Matrix4096& out) {
    ComposeObjectMatrix(position, angles, out, true);
}

// Writes the matrices into the mesh records themselves, so it has to run again whenever the view
// or a group moves, and before DrawRoomMesh. Groups with flag 0x100 are passed over here and are
// not drawn there either. A count above the maximum is clamped.
void UpdateRoomGroupMatrices(uint8_t* mesh) {
    if (mesh == nullptr) return;
    const uint32_t groups = std::min(ReadU32(mesh), kRoomMeshMaxGroups);
    for (uint32_t g = 0; g < groups; ++g) {
        uint8_t* record = mesh + 4 + kRoomMeshGroupBytes * g;
        RoomMeshGroup group;
        std::memcpy(&group, record, sizeof group);
        if ((group.flags & 0x100) != 0) continue;
        const ShortVector position{static_cast<int16_t>(group.position[0]), static_cast<int16_t>(group.position[1]),
                                   static_cast<int16_t>(group.position[2]), 0};
        const ShortVector angles{static_cast<int16_t>(group.angles[0]), static_cast<int16_t>(group.angles[1]),
                                 static_cast<int16_t>(group.angles[2]), 0};
        Matrix4096 m;
        ComposeObjectMatrix(position, angles, m, false);
        if ((group.flags & 0x400) != 0) {
            // Screen-facing: only the camera roll, at the view scale.
            const int32_t scale = g_ViewContext.viewScale, roll = g_ViewContext.angles.roll;
            // Only the nine rotation elements are replaced; the translation composed above keeps
            // the group in its place. With roll 0 the matrix is the view scale on the diagonal and
            // zero elsewhere.
            const int16_t c = static_cast<int16_t>(Render::CosineFixed(roll) * scale >> 12);
            const int16_t s = static_cast<int16_t>(Render::SineFixed(roll) * scale >> 12);
            const int16_t rotation[9] = {c, static_cast<int16_t>(-s), 0, s, c, 0, 0, 0, static_cast<int16_t>(scale)};
            std::copy(std::begin(rotation), std::end(rotation), m.m);
        }
        std::memcpy(record + offsetof(RoomMeshGroup, matrix), &m, sizeof m);
    }
}

// ---- Building blocks -----------------------------------------------------------

bool TestRoomVisibility(const RoomScreenRect* rect) {
    if (rect == nullptr || rect->x0 > rect->x1 || rect->y0 > rect->y1)
        Fail("Room visibility requires normalized projected bounds");
    const RoomViewRect& v = g_RoomViewBounds;
    return rect->y0 < v.maxY && rect->x0 < v.maxX && rect->y1 >= v.minY && rect->x1 >= v.minX;
}

// Averages position, colour and texture coordinates, rounding down: x -3 and 0 give -2. Swapping
// the two ends changes nothing, so polygons that share an edge get the same midpoint. All inputs
// are read before the output is written, so the output may be one of them. The top colour byte of
// the output is preserved, which is why the callers pass zeroed vertices.
uint16_t RoomVertexMidpoint(const RoomSplitVertex* a, const RoomSplitVertex* b, RoomSplitVertex* out) {
    if (a == nullptr || b == nullptr || out == nullptr) Fail("Room midpoint requires two vertices and output");
    const int16_t x = static_cast<int16_t>((a->x + b->x) >> 1), y = static_cast<int16_t>((a->y + b->y) >> 1),
                  z = static_cast<int16_t>((a->z + b->z) >> 1);
    uint32_t colour = out->colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        colour |= ((((a->colour >> shift) & 0xFF) + ((b->colour >> shift) & 0xFF)) >> 1) << shift;
    const uint32_t u = ((a->uv & 0xFF) + (b->uv & 0xFF)) >> 1, v = ((a->uv >> 8) + (b->uv >> 8)) >> 1;
    out->x = x, out->y = y, out->z = z;
    out->colour = colour;
    out->uv = static_cast<uint16_t>(u | v << 8);
    return out->uv;
}

void DecodeRoomVertex(const uint8_t* record, uint32_t bytes, int32_t shift, ShortVector* out) {
    if (record == nullptr || out == nullptr || bytes < 12)
        Fail("Room vertex decoding requires a complete coordinate prefix");
    RoomTriangle t;
    // The copy takes just the 12-byte prefix that triangles and quads share. The second and third
    // corners are offsets from the first, not from each other; with shift 3 they reach from -1024
    // to 1016 units on each axis. The output needs room for three vectors.
    std::memcpy(&t, record, 12);
    out[0] = {t.x0, t.y0, t.z0, 0};
    out[1] = Offset(out[0], t.d1, shift);
    out[2] = Offset(out[0], t.d2, shift);
}

// Uses the rotation and translation loaded last, so the group's matrix must be set before. The
// clip value's sign tells which way the triangle faces; DrawRoomPolygonBatch takes a positive one
// as the front.
void ProjectRoomVertex(const uint8_t* record, uint32_t bytes, int32_t shift, ShortVector* decoded,
                       RoomProjection* out) {
    if (decoded == nullptr || out == nullptr) Fail("Room projection requires a native output");
    DecodeRoomVertex(record, bytes, shift, decoded);
    uint32_t flags[3];
    Render::TransformPerspectiveTriple(decoded, out->screenXY, out->depth, flags);
    out->normalClip = Render::NormalClipPoints(out->screenXY[0], out->screenXY[1], out->screenXY[2]);
}

// The packet is checked before the depth, so a bad pointer stops the program even for a polygon
// that would be left out. The accepted sizes are one tag plus three words per corner: 10 for a
// triangle, 13 for a quad.
int32_t LinkRoomPolygon(PacketTag* packet, int32_t words, int32_t depth, uint32_t groupFlags) {
    const uint8_t* buffer = CurrentPacketBuffer();
    const auto* bytes = reinterpret_cast<const uint8_t*>(packet);
    if ((words != 10 && words != 13) || buffer == nullptr || bytes < buffer ||
        bytes + words * 4 > buffer + kFramePacketBufferBytes || reinterpret_cast<uintptr_t>(packet) % 4 != 0 ||
        g_ViewContext.overlayEntry == nullptr)
        Fail("Room polygon linking requires a valid native packet span");
    if (!DepthInRange(depth, groupFlags)) return 0;
    *packet = Render::WithLength(*packet, static_cast<uint32_t>(words - 1) & 0xF);
    // The stored length leaves out the tag, so it is 9 or 12; TintRoomPrimitives recognises the
    // packets by these values.
    Render::LinkPacket(g_ViewContext.overlayEntry + depth + GroupBias(groupFlags), packet);
    return 1;
}

int32_t LinkRoomPolygonAtDepth(const RoomPolygonVertex* vertices, int32_t count, uint32_t code, uint32_t clut,
                               uint32_t texturePage, int32_t depth, uint32_t groupFlags, bool farTexture,
                               uint8_t* outputLimit) {
    // A polygon out of range costs no space and returns 0, while -1 means that the packet did not
    // fit before the limit. Callers must keep the two apart, because only -1 ends the drawing.
    if (!DepthInRange(depth, groupFlags)) return 0;
    const int32_t words = 3 * count + 1;
    uint8_t* cursor = g_ViewContext.packetCursor;
    if (outputLimit < cursor || outputLimit - cursor < words * 4) return -1;
    uint32_t* w = reinterpret_cast<uint32_t*>(cursor);
    std::memset(w, 0, static_cast<size_t>(words) * 4);
    // Far polygons use half the texture coordinates and the page number one lower. The mask
    // removes the bit that slides from v into u: 0x8140 shifts to 0x40A0 and becomes 0x4020.
    auto uv = [farTexture](uint16_t value) -> uint32_t { return farTexture ? (value >> 1) & 0x7F7F : value; };
    const uint32_t page = farTexture ? static_cast<uint16_t>(texturePage - 1) : static_cast<uint16_t>(texturePage);
    for (int32_t k = 0; k < count; ++k) {
        w[1 + 3 * k] = vertices[k].colour & 0xFFFFFF;
        w[2 + 3 * k] = vertices[k].screenXY;
        w[3 + 3 * k] = uv(vertices[k].uv);
    }
    // The first colour word also carries the primitive code. Bit 0 is dropped because the mesh
    // data uses it as the double-sided mark. The palette and page share the words of the first two
    // texture coordinates.
    w[1] |= (code & 0xFE) << 24;
    w[3] |= (clut & 0xFFFF) << 16;
    w[6] |= page << 16;
    const int32_t linked = LinkRoomPolygon(reinterpret_cast<PacketTag*>(w), words, depth, groupFlags);
    g_ViewContext.packetCursor = cursor + words * 4;
    return linked;
}

// Projects the corners again, since the split points exist only in model space. The farthest
// corner decides the depth. Facing is not tested here: the pieces of a quad have mixed winding,
// and the batch has already judged the whole polygon.
int32_t EmitRoomPolygon(const RoomSplitVertex* const* vertices, int32_t count, const RoomSplitContext* context) {
    if (vertices == nullptr || context == nullptr || (count != 3 && count != 4))
        Fail("Room subdivision requires valid vertices, material and depth");
    RoomPolygonVertex out[4];
    Bounds bounds;
    int32_t depth = 0;
    for (int32_t k = 0; k < count; ++k) {
        const RoomSplitVertex& v = *vertices[k];
        out[k].colour = v.colour;
        out[k].uv = v.uv;
        depth = std::max(depth, Project({v.x, v.y, v.z, 0}, out[k].screenXY));
        bounds.Add(out[k].screenXY);
    }
    if (!bounds.Visible(depth)) return 0;
    // Clears the four-corner bit, because the slivers around a split quad are triangles that come
    // with the quad's code.
    const uint32_t code = count == 3 ? context->code & 0xF7 : context->code;
    return LinkRoomPolygonAtDepth(out, count, code, context->clut, context->texturePage, depth, context->groupFlags,
                                  false, context->outputLimit);
}

// Nothing is set aside: the result is merely the address that the output must not pass. A negative
// budget counts as zero, so the first packet that passes the depth test reports no space.
uint8_t* ReserveRoomPolygonSpace(const RoomSplitVertex* vertices, int32_t level, const RoomSplitContext* context,
                                 int32_t budget) {
    CheckSplitArguments(vertices, context, level);
    return g_ViewContext.packetCursor + std::max(budget, 0);
}

// Returns the number of polygons linked, or -1 when space runs out; packets linked up to then stay
// in the table. Each level makes four smaller triangles and three slivers, so one triangle becomes
// at most 7, 31 or 127 packets at levels 1, 2 and 3.
int32_t SplitRoomTriangle(const RoomSplitVertex* v0, const RoomSplitVertex* v1, const RoomSplitVertex* v2,
                          int32_t level, const RoomSplitContext* context) {
    CheckSplitArguments(v0, context, level);
    if (v1 == nullptr || v2 == nullptr) CheckSplitArguments(nullptr, context, level);
    if (level == 0) {
        const RoomSplitVertex* all[3] = {v0, v1, v2};
        return EmitRoomPolygon(all, 3, context);
    }
    RoomSplitVertex m01{}, m02{}, m12{};
    RoomVertexMidpoint(v0, v1, &m01);
    RoomVertexMidpoint(v0, v2, &m02);
    RoomVertexMidpoint(v1, v2, &m12);
    int32_t total = 0;
    auto add = [&total](int32_t result) {
        if (result < 0) return false;
        total += result;
        return true;
    };
    if (!add(SplitRoomTriangle(v0, &m01, &m02, level - 1, context)) ||
        !add(SplitRoomTriangle(&m12, &m01, v1, level - 1, context)) ||
        !add(SplitRoomTriangle(&m12, v2, &m02, level - 1, context)) ||
        !add(SplitRoomTriangle(&m01, &m12, &m02, level - 1, context)))
        return -1;
    // Slivers over the cracks between the split edges and a neighbour drawn whole.
    if (!add(SplitRoomTriangle(v2, v0, &m02, 0, context)) || !add(SplitRoomTriangle(v2, &m12, v1, 0, context)) ||
        !add(SplitRoomTriangle(&m01, v0, v1, 0, context)))
        return -1;
    return total;
}

int32_t SplitRoomQuad(const RoomSplitVertex* v0, const RoomSplitVertex* v1, const RoomSplitVertex* v2,
                      const RoomSplitVertex* v3, int32_t level, const RoomSplitContext* context) {
    CheckSplitArguments(v0, context, level);
    if (v1 == nullptr || v2 == nullptr || v3 == nullptr) CheckSplitArguments(nullptr, context, level);
    if (level == 0) {
        const RoomSplitVertex* all[4] = {v0, v1, v2, v3};
        return EmitRoomPolygon(all, 4, context);
    }
    // The corners run v0, v1 along one side and v2, v3 along the opposite one, so v1 to v2 is a
    // diagonal. Its midpoint is the centre, which makes a quad that is not flat fold along that
    // line. Each child starts at an outer corner and ends at the centre.
    RoomSplitVertex m01{}, m02{}, m13{}, m23{}, c{};
    RoomVertexMidpoint(v0, v1, &m01);
    RoomVertexMidpoint(v0, v2, &m02);
    RoomVertexMidpoint(v1, v3, &m13);
    RoomVertexMidpoint(v2, v3, &m23);
    RoomVertexMidpoint(v1, v2, &c);
    int32_t total = 0;
    auto add = [&total](int32_t result) {
        if (result < 0) return false;
        total += result;
        return true;
    };
    if (!add(SplitRoomQuad(v0, &m01, &m02, &c, level - 1, context)) ||
        !add(SplitRoomQuad(v1, &m01, &m13, &c, level - 1, context)) ||
        !add(SplitRoomQuad(v3, &m23, &m13, &c, level - 1, context)) ||
        !add(SplitRoomQuad(v2, &m23, &m02, &c, level - 1, context)))
        return -1;
    if (!add(SplitRoomTriangle(v2, &m23, v3, 0, context)) || !add(SplitRoomTriangle(v2, v0, &m02, 0, context)) ||
        !add(SplitRoomTriangle(&m01, v0, v1, 0, context)) || !add(SplitRoomTriangle(v3, &m13, v1, 0, context)))
        return -1;
    return total;
}

int32_t SubdivideRoomTriangle(const RoomSplitVertex* vertices, int32_t level, const RoomSplitContext* context,
                              int32_t budget) {
    CheckSplitArguments(vertices, context, level);
    // The limit goes into a copy, so the caller's context stays unchanged and may hold a null
    // limit.
    RoomSplitContext local = *context;
    local.outputLimit = ReserveRoomPolygonSpace(vertices, level, context, budget);
    return SplitRoomTriangle(&vertices[0], &vertices[1], &vertices[2], level, &local);
}

int32_t SubdivideRoomQuad(const RoomSplitVertex* vertices, int32_t level, const RoomSplitContext* context,
                          int32_t budget) {
    CheckSplitArguments(vertices, context, level);
    RoomSplitContext local = *context;
    local.outputLimit = ReserveRoomPolygonSpace(vertices, level, context, budget);
    return SplitRoomQuad(&vertices[0], &vertices[1], &vertices[2], &vertices[3], level, &local);
}

// ---- Mesh --------------------------------------------------------------------

int32_t DrawRoomPolygonBatch(const uint8_t* block, uint32_t bytes, uint32_t groupFlags, int32_t closeView,
                             int32_t budget) {
    if (block == nullptr || bytes < 8) Fail("Room polygon batch has no complete count header");
    const uint32_t triangles = ReadU32(block), quads = ReadU32(block + 4);
    // The sum is 64-bit so that large counts cannot wrap round and pass the check.
    if (8 + uint64_t{triangles} * kRoomTriangleBytes + uint64_t{quads} * kRoomQuadBytes > bytes)
        Fail("Room polygon counts exceed their native input span");
    uint8_t* buffer = CurrentPacketBuffer();
    uint8_t* cursor = g_ViewContext.packetCursor;
    if (buffer == nullptr || cursor < buffer || budget < 0 ||
        uint64_t(cursor - buffer) + uint64_t(budget) > kFramePacketBufferBytes)
        Fail("Room polygons require a valid native frame span");
    uint8_t* limit = cursor + budget;
    // Packets are written while records are still being read, so an overlap would destroy polygons
    // not yet drawn.
    if (block < limit && cursor < block + bytes)
        Fail("Room polygon input overlaps its native output span");

    // Corner offsets count in steps of 8 units unless the group asks for single units. Two more
    // flag bits give the deepest subdivision level, 0 to 3.
    const int32_t shift = (groupFlags & 0x800) != 0 ? 0 : 3;
    const int32_t levelLimit = static_cast<int32_t>((groupFlags >> 13) & 3);
    const int32_t bias = GroupBias(groupFlags);
    int32_t total = 0;

    for (int pass = 0; pass < 2; ++pass) {
        const bool quad = pass == 1;
        const uint32_t count = quad ? quads : triangles;
        const uint32_t stride = quad ? kRoomQuadBytes : kRoomTriangleBytes;
        const uint8_t* first = block + 8 + (quad ? triangles * kRoomTriangleBytes : 0);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* record = first + i * stride;
            RoomQuad polygon;
            std::memcpy(&polygon, record, stride);
            const RoomTriangle& t = polygon.base;
            ShortVector v[4];
            RoomProjection p;
            ProjectRoomVertex(record, stride, shift, v, &p);
            Bounds bounds;
            for (int k = 0; k < 3; ++k) bounds.Add(p.screenXY[k]);
            // This covers the first three corners only and later sets the subdivision level; the
            // depth used for linking includes a quad's fourth corner as well.
            const int32_t widest = std::max({0, p.depth[0], p.depth[1], p.depth[2]});
            int32_t depth = widest;
            if (quad) {
                v[3] = Offset(v[0], polygon.d3, shift);
                p.depth[3] = Project(v[3], p.screenXY[3]);
                bounds.Add(p.screenXY[3]);
                depth = std::max(depth, p.depth[3]);
            }
            if (!bounds.Visible(depth)) continue;

            const bool doubleSided = (t.code & 1) != 0;
            const int32_t clip = p.normalClip;
            // The second half of a quad is tested in the order 1, 3, 2, which matches the winding
            // of the first. A single-sided quad is kept when either half faces the viewer, as a
            // bent one may show just one.
            const int32_t secondClip = quad ? Render::NormalClipPoints(p.screenXY[1], p.screenXY[3], p.screenXY[2]) : 0;
            if (!doubleSided && clip <= 0 && !(quad && secondClip > 0)) continue;

            // The clip value is twice the area on screen, so the limit of 512 below means 256
            // pixels. A triangle uses its magnitude; a single-sided quad whose first half faces
            // away uses the second.
            uint32_t area;
            if (quad)
                area = static_cast<uint32_t>(clip < 0 && !doubleSided ? secondClip : clip);
            else
                area = clip < 0 ? 0u - static_cast<uint32_t>(clip) : static_cast<uint32_t>(clip);

            const uint32_t colours[4] = {Rgb(t.colour0), Rgb(t.colour1), Rgb(t.colour2), Rgb(polygon.colour3)};
            const uint16_t uvs[4] = {t.uv0, t.uv1, static_cast<uint16_t>(t.u2 | t.v2 << 8),
                                     static_cast<uint16_t>(polygon.u3 | polygon.v3 << 8)};
            const int32_t n = quad ? 4 : 3;
            // One level is lost for every 128 units of depth: with a limit of 3, depth 300 gives
            // level 1 and depth 384 none.
            const int32_t level = levelLimit - (widest >> 7);
            int32_t result;
            if (closeView != 0 && area >= 512 && level > 0) {
                RoomSplitVertex split[4];
                for (int k = 0; k < n; ++k) split[k] = SplitVertex(v[k], colours[k], uvs[k]);
                RoomSplitContext context{groupFlags, t.code, t.clut, t.texturePage, nullptr};
                // Measured from the moving cursor to the fixed limit, so all polygons of the batch
                // draw on the same budget.
                const int32_t remaining = static_cast<int32_t>(limit - g_ViewContext.packetCursor);
                result = quad ? SubdivideRoomQuad(split, level, &context, remaining)
                              : SubdivideRoomTriangle(split, level, &context, remaining);
            } else {
                const int32_t index = depth + bias;
                // Only whole polygons are tested here; split ones are tested piece by piece, as
                // some pieces may be in range while others are not.
                if (!DepthInRange(depth, groupFlags)) continue;
                RoomPolygonVertex out[4];
                for (int k = 0; k < n; ++k) out[k] = {colours[k], p.screenXY[k], uvs[k]};
                // The comparison is unsigned, so a negative texture depth becomes a huge number
                // and turns the half-size textures off.
                const bool farTexture = static_cast<uint32_t>(index) >= static_cast<uint32_t>(g_RoomTextureLodDepth);
                result = LinkRoomPolygonAtDepth(out, n, t.code, t.clut, t.texturePage, depth, groupFlags, farTexture,
                                                limit);
            }
            // Space is short, so the rest of the batch is dropped; what is already linked will
            // still be drawn.
            if (result < 0) return -1;
            total += result;
        }
    }
    return total;
}

// A missing mesh, table or buffer, a misplaced cursor or a bad group count makes this return
// quietly, whereas the batch stops the program on bad arguments. One call writes at most 65536
// bytes, or less near the end of the buffer, and its groups share that amount.
void DrawRoomMesh(uint8_t* mesh, int32_t closeView) {
    uint8_t* buffer = CurrentPacketBuffer();
    if (mesh == nullptr || g_ViewContext.overlayEntry == nullptr || buffer == nullptr) return;
    uint8_t* cursor = g_ViewContext.packetCursor;
    if (cursor < buffer || cursor > buffer + kFramePacketBufferBytes) return;
    uint8_t* end = buffer + kFramePacketBufferBytes;
    uint8_t* limit = end - cursor < kMeshOutputBytes + 1 ? end : cursor + kMeshOutputBytes;

    const uint32_t groups = ReadU32(mesh);
    if (groups == 0 || groups > kRoomMeshMaxGroups) return;
    const uint32_t octants = g_ViewContext.octantWord;
    for (uint32_t g = 0; g < groups; ++g) {
        RoomMeshGroup group;
        std::memcpy(&group, mesh + 4 + kRoomMeshGroupBytes * g, sizeof group);
        const uint32_t flags = group.flags;
        if ((flags & 0x1100) != 0) continue;
        if (closeView != 0 && (flags & 0x8000) != 0) continue;
        // A group must carry every bit of the view's low octant byte: view 0x05 against group 0x04
        // leaves bit 0 over and skips the group. A word above 0xFFFF switches the test off.
        if (octants <= 0xFFFF && (octants & 0xFF & ~flags) != 0) continue;
        // The projection reads these registers, so they must be loaded anew for each group before
        // its batch.
        Render::SetRotationMatrix(group.matrix);
        Render::SetTranslationFromMatrix(group.matrix);
        const uint8_t* block = mesh + group.blockOffset;
        const uint64_t bytes = 8 + uint64_t{ReadU32(block)} * kRoomTriangleBytes + uint64_t{ReadU32(block + 4)} * kRoomQuadBytes;
        const int32_t budget = static_cast<int32_t>(limit - g_ViewContext.packetCursor);
        if (DrawRoomPolygonBatch(block, static_cast<uint32_t>(bytes), flags, closeView, budget) < 0) return;
    }
}

// ---- Tint --------------------------------------------------------------------

namespace {

uint32_t TintChannels(uint32_t colour, int32_t grey, const int32_t offsets[3]) {
    const int32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    // The weights add up to 16, so this is sixteen times the brightness. A grey value of 4096
    // therefore replaces each channel fully: pure red 255 gives 1275 and ends as 79 in all three.
    // The offsets are added after that, and each result is clamped to 0 to 255. The top byte
    // passes through, which keeps the primitive code intact.
    const int32_t luminance = 5 * r + 9 * g + 2 * b;
    uint32_t out = colour & 0xFF000000u;
    const int32_t channels[3] = {r, g, b};
    for (int k = 0; k < 3; ++k) {
        int32_t c = channels[k];
        if (grey != 0)
            c = std::clamp(static_cast<int32_t>((int64_t{c} * 65536 + int64_t{grey} * (luminance - 16 * c)) >> 16), 0,
                           255);
        c = std::clamp(c + offsets[k], 0, 255);
        out |= static_cast<uint32_t>(c) << (8 * k);
    }
    return out;
}

}  // namespace

void TintRoomPrimitives(uint8_t* first, uint8_t* end, const RoomTintParams* params, uint32_t flags) {
    if (first == nullptr || end == nullptr || params == nullptr)
        Fail("Room tint requires a primitive span and parameters");
    if (end < first || (end - first) % 4 != 0) Fail("Room tint primitive span is invalid");
    // The parameters are small signed steps of four colour units, so 10 adds 40. TintRoomColour
    // takes its offsets unscaled.
    const int32_t offsets[3] = {4 * params->red, 4 * params->green, 4 * params->blue};
    uint8_t* p = first;
    while (p < end) {
        if (end - p < 4) Fail("Room tint primitive header is truncated");
        uint32_t* words = reinterpret_cast<uint32_t*>(p);
        const uint32_t length = Render::PacketLength(words[0]);
        // A packet that is neither a triangle nor a quad of this layout ends the walk, as its
        // colour words would be elsewhere.
        if (length != 9 && length != 12) return;
        if (end - p < static_cast<ptrdiff_t>(4 * (1 + length))) Fail("Room tint primitive payload is truncated");
        // The colours are every third word after the tag: 1, 4, 7 and, for a quad, 10.
        for (uint32_t k = 1; k < 1 + length; k += 3) words[k] = TintChannels(words[k], params->grey, offsets);
        // Flag 2 means two additional words follow each packet. The check below ends the walk
        // before the pointer can pass the end, so the last packet may lack them.
        const uint32_t stride = (flags & 2) != 0 ? 3 + length : 1 + length;
        if (static_cast<size_t>(end - p) <= 4 * stride) return;
        p += 4 * stride;
    }
}

uint32_t TintRoomColour(uint32_t colour, int32_t grey, int32_t red, int32_t green, int32_t blue) {
    const int32_t offsets[3] = {red, green, blue};
    return TintChannels(colour, grey, offsets);
}

// ---- Backdrop ------------------------------------------------------------------

int32_t DrawBackdropMesh(const BackdropMesh* mesh) {
    uint8_t* buffer = CurrentPacketBuffer();
    if (mesh == nullptr || g_ViewContext.overlayEntry == nullptr || buffer == nullptr) return 0;
    if (g_ViewContext.packetCursor < buffer || g_ViewContext.packetCursor > buffer + kFramePacketBufferBytes) return 0;
    Render::LongVector points[kBackdropVertices];
    // All vertices are transformed once up front, because the triangles share them by index.
    for (int k = 0; k < kBackdropVertices; ++k) {
        const BackdropVertex& v = mesh->vertices[k];
        uint32_t flags = 0;
        Render::TransformVertexToLong({v.x, v.y, v.z, 0}, points[k], flags);
    }
    int32_t drawn = 0;
    for (int i = 0; i < kBackdropTriangles; ++i) {
        const uint8_t* index = mesh->triangles[i];
        // An index outside the vertex table ends the drawing and keeps the triangles linked so
        // far.
        if (index[0] > 33 || index[1] > 33 || index[2] > 33) return drawn;
        const Render::LongVector* corner[3] = {&points[index[0]], &points[index[1]], &points[index[2]]};
        if (corner[0]->z <= 0 && corner[1]->z <= 0 && corner[2]->z <= 0) continue;
        int32_t x[3], y[3];
        // Transformed x and y are used as pixels after a shift to the centre 160, 120, with no
        // division by depth here. Triangles entirely behind the viewer or off the 320 by 224
        // picture are skipped.
        for (int k = 0; k < 3; ++k) x[k] = corner[k]->x + 160, y[k] = corner[k]->y + 120;
        if (std::max({x[0], x[1], x[2]}) < 0 || std::min({x[0], x[1], x[2]}) > 319 ||
            std::max({y[0], y[1], y[2]}) < 0 || std::min({y[0], y[1], y[2]}) > 223)
            continue;
        // A shaded triangle takes 28 bytes: the tag and, for each corner, a colour and a position.
        // The tag's length is thus 6.
        if (g_ViewContext.packetCursor > buffer + kFramePacketBufferBytes - 28) return drawn;
        uint32_t* w = reinterpret_cast<uint32_t*>(g_ViewContext.packetCursor);
        w[0] = 0x06000000u;
        for (int k = 0; k < 3; ++k) {
            w[1 + 2 * k] = mesh->vertices[index[k]].colour & 0xFFFFFF;
            w[2 + 2 * k] = (static_cast<uint32_t>(x[k]) & 0xFFFF) | static_cast<uint32_t>(y[k]) << 16;
        }
        w[1] |= 0x30000000u;
        Render::LinkPacket(g_ViewContext.overlayEntry + kBackdropDepthIndex, w);
        g_ViewContext.packetCursor += 28;
        ++drawn;
    }
    return drawn;
}

// ---- Light triangles -----------------------------------------------------------

int32_t InterpolateLightTriangle(uint32_t position, uint8_t* outRgb, const RoomLightTriangle* record) {
    if (outRgb == nullptr || record == nullptr) Fail("Room light interpolation requires triangle and color");
    const int64_t x = static_cast<int16_t>(position & 0xFFFF), z = static_cast<int16_t>(position >> 16);
    const int64_t x0 = record->x0, z0 = record->z0, x1 = record->x1, z1 = record->z1, x2 = record->x2,
                  z2 = record->z2;
    // Twice the triangle's area; flat triangles and those with the opposite winding give zero or
    // less and are refused, which also rules out a division by zero below.
    const int64_t m = (z1 - z0) * (x2 - x0) + (x0 - x1) * (z2 - z0);
    if (m <= 0) return 0;
    const int64_t w0 = (x2 - x) * (z1 - z) + (x - x1) * (z2 - z);
    const int64_t w2 = (x1 - x) * (z0 - z) + (x - x0) * (z1 - z);
    // Taking the middle weight as the remainder makes the three add up to m exactly. For corners
    // (0,0), (0,4), (4,0) and the point (1,1), m is 16 and the weights are 8, 4 and 4: half the
    // first colour and a quarter of each other. Points on an edge count as inside.
    const int64_t w1 = m - w0 - w2;
    if (w0 < 0 || w1 < 0 || w2 < 0) return 0;
    for (int k = 0; k < 3; ++k)
        outRgb[k] = static_cast<uint8_t>(std::clamp<int64_t>(
            (w0 * record->colour0[k] + w1 * record->colour1[k] + w2 * record->colour2[k]) / m, 0, 255));
    return 1;
}

// The output is filled even when the result is 0: with the room's default colour, or with middle
// grey when the room has no light section. Only 1 means that a triangle was hit. List 0 picks the
// first table, any other number the second.
int32_t SampleRoomLightColour(uint32_t position, int32_t list, uint8_t* outRgb) {
    if (outRgb == nullptr) return 0;
    const uint8_t* section = GetRoomSection(4);
    const uint32_t bytes = GetRoomSectionLength(4);
    if (g_RoomSections.loaded == 0 || section == nullptr || bytes < 12) {
        outRgb[0] = outRgb[1] = outRgb[2] = 0x80;
        return 0;
    }
    std::memcpy(outRgb, section, 3);  // the default colour
    const uint64_t firstCount = ReadU32(section + 4), secondCount = ReadU32(section + 8);
    // The second table follows the first: with 3 records of 32 bytes in the first, it starts at
    // byte 108.
    const uint64_t start = list == 0 ? 12 : 12 + 32 * firstCount;
    const uint64_t count = list == 0 ? firstCount : secondCount;
    if (start + 32 * count > bytes) return 0;
    const int32_t x = static_cast<int16_t>(position & 0xFFFF), z = static_cast<int16_t>(position >> 16);
    for (uint64_t i = 0; i < count; ++i) {
        RoomLightTriangle record;
        std::memcpy(&record, section + start + 32 * i, sizeof record);
        // The stored box is a cheap test that spares most of the weight calculations. Where
        // triangles overlap, the first in the table wins.
        if (x < record.minX || x > record.maxX || z < record.minZ || z > record.maxZ) continue;
        uint8_t rgb[3];
        if (InterpolateLightTriangle(position, rgb, &record) != 0) {
            std::memcpy(outRgb, rgb, 3);
            return 1;
        }
    }
    return 0;
}

// ---- Screen offset -------------------------------------------------------------

void ReadScreenOffsetPair(int32_t out[2]) {
    int32_t x = 0, y = 0;
    Render::GetScreenOffset(x, y);
    // The halves come out as unsigned 16-bit values, so an offset of -8 reads as 65528.
    out[0] = x & 0xFFFF;
    out[1] = y & 0xFFFF;
}

void WriteScreenOffsetPair(const int32_t offset[2]) { Render::SetScreenOffset(offset[0], offset[1]); }

void ResetRoomRendererState() {
    // These repeat the initial values at the top of the file; a change to one set has to be made
    // in the other.
    g_RoomViewBounds = {0, 0, 320, 224};
    g_RoomNearDepth = 8;
    g_RoomFarDepth = 2047;
    g_RoomTextureLodDepth = 512;
    g_RoomCloseView = 0;
    g_RoomTintParams = {};
}

// How the subdivision depth an event sets changes the room's subdivision is not known: it is not kept.
void SetRoomSubdivisionDepth(int32_t) {}

}  // namespace OV::Game
