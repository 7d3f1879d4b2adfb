/*
 * Blends poses, turns them into limb matrices, and writes models and ground shadows as packets
 * linked into an ordering table by average depth. TransformModelLimbs makes one matrix per limb
 * from a pose, which BlendLimbEntries may have moved towards another, and SubmitModelPolygons uses
 * such matrices to project the vertices and then build the polygons from them. The projected
 * vertices sit in one shared table that each submission refills, so two submissions must not
 * overlap. Submitting a model and drawing a shadow both load the geometry registers and leave
 * their own matrices there.
 */
#include "game/field/ModelDraw.h"

#include "core/Log.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

namespace {

using Render::Matrix4096;
using Render::PacketTag;

int32_t I32(std::span<const uint8_t> g, uint64_t at) { return static_cast<int32_t>(ReadModelU32(g, at)); }
// Copies the bytes because a value may sit at an unaligned address. It checks no bounds, so the
// geometry must have been validated first.
uint16_t U16(std::span<const uint8_t> g, uint64_t at) {
    uint16_t v;
    std::memcpy(&v, g.data() + at, 2);
    return v;
}

// Scales each of the limb's own axes, with 64 as 1.0: an element of 4096 at scale 96 becomes 4096
// x 96 / 64 = 6144.
void ScaleColumns(Matrix4096& m, int32_t sx, int32_t sy, int32_t sz) {
    const int32_t s[3] = {sx, sy, sz};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r * 3 + c] = static_cast<int16_t>((m.m[r * 3 + c] * s[c]) / 64);
}

// Projected vertices of the model being drawn.
struct ProjectedVertex {
    uint32_t xy;
    int32_t depth;  // ordering depth (screen z / 4)
    bool inFront;
    uint8_t limb;
};
// Filled from index 0 for each model, in the order of its vertices, so a polygon's vertex index is
// also the index here.
ProjectedVertex g_ProjectedVertices[kModelVertexCapacity];

uint32_t ModulatedColour(uint8_t r, uint8_t g, uint8_t b, const Render::RgbQuad& light, uint8_t code) {
    // 128 leaves a channel unchanged and brighter light saturates: 200 under 160 gives 250, while
    // 255 under 160 would give 318 and stops at 255.
    auto mod = [](uint32_t c, uint32_t l) { return std::min<uint32_t>(255, c * l / 128); };
    return mod(r, light.r) | (mod(g, light.g) << 8) | (mod(b, light.b) << 16) | (uint32_t{code} << 24);
}

// Whether every corner lies beyond the same edge of the target's screen rectangle.
bool OffScreen(const ProjectedVertex* const* p, int corners, const ModelDrawTarget& target) {
    bool left = true, right = true, top = true, bottom = true;
    for (int c = 0; c < corners; ++c) {
        // Both halves are sign-extended, since a corner may project left of or above the origin.
        const int32_t x = static_cast<int16_t>(p[c]->xy & 0xFFFF), y = static_cast<int16_t>(p[c]->xy >> 16);
        left = left && x < target.minX;
        right = right && x >= target.maxX;
        top = top && y < target.minY;
        bottom = bottom && y >= target.maxY;
    }
    // The test is cautious: a polygon with corners past different edges is kept, even if none of
    // it touches the rectangle.
    return left || right || top || bottom;
}

}  // namespace

bool TransformModelLimbs(std::span<const uint8_t> g, uint32_t limbs, const LimbEntry* angles, const LimbEntry* scales,
                         const Matrix4096& root, Matrix4096* out) {
    if (g.empty() || angles == nullptr || limbs == 0 || limbs > static_cast<uint32_t>(kMaxModelLimbs)) return false;
    if (g.size() < kModelHeaderBytes + uint64_t{kModelLimbRecordBytes} * limbs) return false;
    // Every record is checked before anything is written, so a false return leaves out untouched.
    // A parent below its limb also means that the loop below has always finished the parent's
    // matrix first.
    for (uint32_t i = 0; i < limbs; ++i) {
        const uint64_t rec = kModelHeaderBytes + uint64_t{kModelLimbRecordBytes} * i;
        if ((i > 0 && g[rec + 4] >= i) || g[rec + 12] > 2) return false;
    }
    Matrix4096 chain[kMaxModelLimbs];
    int32_t scale[kMaxModelLimbs][3];
    for (uint32_t i = 0; i < limbs; ++i) {
        const uint64_t rec = kModelHeaderBytes + uint64_t{kModelLimbRecordBytes} * i;
        // Pose angles have 8192 steps per turn and the rotation takes 4096, so a quarter turn of
        // 2048 becomes 1024.
        const Render::ShortVector half{static_cast<int16_t>(angles[i].x / 2), static_cast<int16_t>(angles[i].y / 2),
                                       static_cast<int16_t>(angles[i].z / 2), 0};
        Matrix4096 local;
        Render::RotationMatrixFromAngles(half, local);
        if (i == 0) {
            local.t[0] = local.t[1] = local.t[2] = 0;
            Render::ComposeMatrix(root, local, chain[0]);
        } else {
            const uint32_t parent = g[rec + 4];
            local.t[0] = -I32(g, kModelHeaderBytes + uint64_t{kModelLimbRecordBytes} * parent);
            local.t[1] = local.t[2] = 0;
            Render::ComposeMatrix(chain[parent], local, chain[i]);
        }
        const bool special = g[rec + 12] != 0;
        const uint32_t parent = i == 0 ? 0 : g[rec + 4];
        for (int a = 0; a < 3; ++a) {
            // A special limb counts as 64 here, so it hands its parent's scale on to its children
            // although its own matrix is not scaled.
            const int32_t own = scales == nullptr || special ? 64 : (&scales[i].x)[a];
            // Scales multiply down the chain: 96 under a parent at 32 gives 96 x 32 / 64 = 48.
            scale[i][a] = i == 0 ? own : own * scale[parent][a] / 64;
        }
        // Only the output copy is scaled. The chain stays unscaled, so a stretched limb neither
        // distorts its children's rotations nor moves their joints.
        out[i] = chain[i];
        if (!special) ScaleColumns(out[i], scale[i][0], scale[i][1], scale[i][2]);
    }
    return true;
}

int32_t SubmitModelPolygons(std::span<const uint8_t> g, uint32_t limbs, const uint16_t counts[3],
                            const Matrix4096* limbMatrices, const ModelPolygonStyle& style,
                            const ModelDrawTarget& target) {
    ModelGeometryInfo info;
    if (!ValidateModelGeometry(g, limbs, counts, style.secondLayout, &info)) {
        Core::LogFormatPlain(Core::LogLevel::Debug, "render", "Invalid model limb polygon ranges");
        return -1;
    }
    if (info.vertexCount > static_cast<uint32_t>(kModelVertexCapacity)) {
        Core::LogFormat(Core::LogLevel::Debug, "render", "model of {} vertices exceeds the {} it may transform",
                        info.vertexCount, kModelVertexCapacity);
        return -1;
    }
    // More than nearestEntry + 3 entries are needed so that the clamp range further down is not
    // reversed; with nearestEntry at 3 that means at least 7.
    if (target.table == nullptr || target.space == nullptr || target.entries <= target.nearestEntry + 3) return 0;
    uint32_t loadedLimb = UINT32_MAX;
    for (uint32_t v = 0; v < info.vertexCount;) {
        const uint64_t at = info.vertexOffset + 8 * uint64_t{v};
        const uint32_t limb = g[at + 6];
        const Matrix4096& m = limbMatrices[limb];
        // Matrices are loaded only when the limb changes, so vertices grouped by limb cost few
        // loads.
        if (limb != loadedLimb) {
            Render::SetRotationMatrix(m);
            Render::SetTranslationFromMatrix(m);
            loadedLimb = limb;
        }
        // Three vertices in a row on one limb are projected in one call.
        const int n = v + 3 <= info.vertexCount && g[at + 14] == limb && g[at + 22] == limb ? 3 : 1;
        Render::ShortVector in[3];
        for (int k = 0; k < n; ++k)
            in[k] = {static_cast<int16_t>(U16(g, at + 8 * k)), static_cast<int16_t>(U16(g, at + 8 * k + 2)),
                     static_cast<int16_t>(U16(g, at + 8 * k + 4)), 0};
        uint32_t xy[3], flags[3];
        int32_t depth[3];
        if (n == 3) {
            Render::TransformPerspectiveTriple(in, xy, depth, flags);
        } else {
            int32_t cue = 0;
            depth[0] = Render::TransformPerspectiveFull(in[0], xy[0], cue, flags[0]);
        }
        for (int k = 0; k < n; ++k) {
            Render::LongVector view;
            Render::ApplyMatrixShort(m, in[k], view);
            const int64_t z = int64_t{view.z} + m.t[2];
            ProjectedVertex& p = g_ProjectedVertices[v + k];
            p.depth = depth[k];
            p.xy = xy[k];
            // One corner behind the viewer or with an overflowed divide drops the whole polygon,
            // as nothing here clips against the near plane.
            p.inFront = z > 0 && (flags[k] & Render::kGeometryFlagDivideOverflow) == 0;
            p.limb = static_cast<uint8_t>(limb);
        }
        v += n;
    }
    const bool second = style.secondLayout;
    const int32_t deepest = target.entries - 3;
    int32_t written = 0;
    uint64_t at = info.polygonOffset;
    const uint32_t total = uint32_t{counts[0]} + counts[1] + counts[2];
    // The three runs lie back to back and are walked as one; the code in each record, not the run
    // it belongs to, decides its shape and size.
    for (uint32_t i = 0; i < total; ++i) {
        const uint8_t code = second ? g[at + 11] : g[at];
        const bool tri = code == (second ? kPolyShadedTriangle : kPolyTexturedTriangle);
        const uint32_t bytes = second ? (tri ? 24 : 32) : (tri ? 16 : 20);
        const int corners = tri ? 3 : 4;
        const uint64_t first = second ? at : at + 2;
        uint32_t uvOffsets[4];
        ModelPolygonUvOffsets(second, bytes, uvOffsets);
        const ProjectedVertex* p[4] = {};
        bool visible = true;
        int32_t depth = 0;
        for (int c = 0; c < corners; ++c) {
            p[c] = &g_ProjectedVertices[U16(g, first + 2 * c)];
            visible = visible && p[c]->inFront;
            depth += p[c]->depth;
        }
        const uint64_t record = at;
        // Advances before the tests below, so a skipped polygon is still stepped over; record
        // keeps its start for the later reads.
        at += bytes;
        if (!visible || depth / corners > target.farthestDepth || OffScreen(p, corners, target)) continue;
        // A quad is judged by its first three corners, and a polygon seen edge-on, with area 0, is
        // dropped too.
        if (style.cullBackFaces && Render::NormalClipPoints(p[0]->xy, p[1]->xy, p[2]->xy) <= 0) continue;
        // The second layout has colour, position and texture words for each corner, 3 x 3 = 9 for
        // a triangle; the first has a single colour word, 1 + 3 x 2 = 7.
        const int32_t words = second ? (tri ? 9 : 12) : (tri ? 7 : 9);
        PacketTag* packet = Render::AllocatePacket(*target.space, 4 + 4 * size_t(words));
        // Space is taken only after the culling tests, so rejected polygons use none. Packets
        // linked before the buffer filled up remain in the table and in the count.
        if (packet == nullptr) break;
        uint8_t r = 128, gr = 128, b = 128;
        if (second) r = g[record + 8], gr = g[record + 9], b = g[record + 10];
        const uint32_t colour = ModulatedColour(r, gr, b, style.light, code);
        const uint32_t shade = colour & 0xFFFFFF;
        auto uv = [&](int c) { return uint32_t{U16(g, record + uvOffsets[c])}; };
        const bool secondClut = style.limbTakesSecondClut != nullptr && style.limbTakesSecondClut[p[0]->limb] != 0;
        const uint16_t clut = secondClut ? style.secondClut : style.clut;
        uint32_t* w = packet + 1;
        int k = 0;
        for (int c = 0; c < corners; ++c) {
            if (c == 0) w[k++] = colour;
            else if (second) w[k++] = shade;
            w[k++] = p[c]->xy;
            // The CLUT travels in the upper half of the first corner's texture word and the
            // texture page in the second's.
            const uint32_t high = c == 0 ? uint32_t{clut} << 16 : c == 1 ? uint32_t{style.texturePage} << 16 : 0;
            w[k++] = uv(c) | high;
        }
        packet[0] = Render::WithLength(packet[0], static_cast<uint32_t>(words));
        const int32_t index = std::clamp(depth / corners, target.nearestEntry, deepest);
        Render::LinkPacket(target.table + index, packet);
        ++written;
    }
    return written;
}

int32_t DrawActorShadow(int32_t x, int32_t y, int32_t z, int32_t radius, int32_t intensity, const Matrix4096& view,
                        const ModelDrawTarget& target) {
    if (target.table == nullptr || target.space == nullptr) return 0;
    Render::SetRotationMatrix(view);
    Render::SetTranslationFromMatrix(view);
    constexpr int kRing = 6;
    uint32_t xy[3][kRing];
    int32_t depth[3][kRing];
    // One grey per ring, from the centre outwards: an intensity of 100 gives 100, 50 and 0.
    const int32_t grey[3] = {std::clamp(intensity, 0, 255), std::clamp(intensity, 0, 255) / 2, 0};
    for (int ring = 0; ring < 3; ++ring) {
        for (int i = 0; i < kRing; ++i) {
            const int32_t angle = i * 4096 / kRing;
            // A radius of 300 gives rings at 100, 200 and 300.
            const int32_t r = radius * (ring + 1) / 3;
            const Render::ShortVector p{static_cast<int16_t>(x + (r * Render::CosineFixed(angle) >> 12)),
                                        static_cast<int16_t>(y),
                                        static_cast<int16_t>(z + (r * Render::SineFixed(angle) >> 12)), 0};
            uint32_t flags = 0;
            int32_t cue = 0;
            depth[ring][i] = Render::TransformPerspectiveFull(p, xy[ring][i], cue, flags);
        }
    }
    struct Corner {
        int ring, i;
    };
    int32_t written = 0;
    // Returns false only when space runs out, which ends the shadow; a triangle that is merely
    // skipped returns true. The space test comes first, so a full buffer stops the drawing even at
    // a triangle that would have been skipped.
    auto emit = [&](Corner a, Corner b, Corner c) -> bool {
        Render::PacketSpace& space = *target.space;
        uint8_t* cursor = space.cursor != nullptr ? *space.cursor : nullptr;
        if (cursor == nullptr || space.end < cursor || space.end - cursor < 32) {
            Core::LogFormatPlain(Core::LogLevel::Debug, "render", "Actor shadow primitive buffer exhausted");
            return false;
        }
        const Corner k[3] = {a, b, c};
        const int32_t d = (depth[a.ring][a.i] + depth[b.ring][b.i] + depth[c.ring][c.i]) / 3;
        if (d < 8 || d > 7943) return true;
        if (Render::NormalClipPoints(xy[a.ring][a.i], xy[b.ring][b.i], xy[c.ring][c.i]) <= 0) return true;
        PacketTag* packet = Render::AllocatePacket(space, 32);
        if (packet == nullptr) return false;
        packet[0] = Render::WithLength(packet[0], 7);
        // Each packet sets its own draw mode, so its blending does not depend on what was linked
        // before it. With the six triangle words this makes the 7 recorded above.
        packet[1] = 0xE1000640u;
        for (int n = 0; n < 3; ++n) {
            const uint32_t g = static_cast<uint32_t>(grey[k[n].ring]);
            packet[2 + 2 * n] = g | (g << 8) | (g << 16) | (n == 0 ? 0x32000000u : 0u);
            packet[3 + 2 * n] = xy[k[n].ring][k[n].i];
        }
        Render::LinkPacket(target.table + std::clamp(d, target.nearestEntry, target.entries - 3), packet);
        ++written;
        return true;
    };
    // The inner hexagon as a fan, then the two bands between the rings.
    for (int i = 1; i + 1 < kRing; ++i)
        if (!emit({0, 0}, {0, i + 1}, {0, i})) return written;
    for (int ring = 0; ring < 2; ++ring) {
        for (int i = 0; i < kRing; ++i) {
            const int j = (i + 1) % kRing;
            if (!emit({ring, i}, {ring, j}, {ring + 1, i})) return written;
            if (!emit({ring, j}, {ring + 1, j}, {ring + 1, i})) return written;
        }
    }
    return written;
}

int32_t WrapAngleDifference(int32_t from, int32_t to) {
    // The mask brings the difference into one turn, also for angles outside it: 8000 to 100 gives
    // 292, and 100 to 8000 gives 7900, then -292. Exactly half a turn comes out as -4096.
    int32_t d = (to - from) & 8191;
    if (d >= 4096) d -= 8192;
    return d;
}

void BlendLimbEntries(LimbEntry* out, const LimbEntry* target, int32_t count, bool angles, int32_t a, int32_t b) {
    // Also keeps a zero b from reaching the division. This path copies whole entries, cursor
    // included; the blend below changes only x, y and z.
    if (a == b || b == 0) {
        for (int32_t i = 0; i < count; ++i) out[i] = target[i];
        return;
    }
    // out is both the starting pose and the result. With a = 1 and b = 4, t is 1024, so an angle
    // going from 8000 to 100 moves by 292 x 1024 / 4096 = 73, to 8073.
    const int64_t t = int64_t{a} * 4096 / b;
    for (int32_t i = 0; i < count; ++i) {
        int16_t* o = &out[i].x;
        const int16_t* g = &target[i].x;
        for (int c = 0; c < 3; ++c) {
            const int32_t d = angles ? WrapAngleDifference(o[c], g[c]) : g[c] - o[c];
            o[c] = static_cast<int16_t>(o[c] + ((t * d) >> 12));
        }
    }
}

}  // namespace OV::Game
