/*
 * Animates and draws the wireframe shapes of combat targeting, the marker at the chosen point and
 * the walls of the area's footprint on the ground. All of it works on one shared display block,
 * which BuildTargetSphereDisplay must allocate before shapes are configured. UpdateTargetingSphere
 * builds each shown shape's vertices into that block and draws them at once, since the next shape
 * reuses the same vertex list. For the footprint, DrawTargetSphereTerrain first stores the tiles
 * around the centre row by row, and DrawSphereTerrain then turns them into a boundary and walls.
 * Drawing advances the view's packet cursor and links the packets for display.
 */
#include "game/combat/TargetSphere.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/ViewContext.h"
#include "game/combat/TargetPages.h"
#include "game/combat/TargetShapes.h"
#include "game/field/Actors.h"
#include "game/field/Crates.h"
#include "game/field/Terrain.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

// Null until BuildTargetSphereDisplay runs and again after FreeTargetSphereDisplay. The
// configuring and updating functions do nothing while it is null, but BuildSphereWireframe needs
// it set.
TargetSphereDisplay* g_TargetSphere = nullptr;
std::array<SphereRing, kSphereRingCount> g_SphereRings{};
// Packed x, y, z triples; a polyline command addresses them by word, not by point.
std::array<int16_t, kSpherePointWords> g_SpherePoints{};
// Entries m and m + 1 are the start and end of mesh m's commands in g_SphereCommands, so one entry
// more than the number of meshes is needed.
std::array<uint8_t, kSphereMeshIndexBytes> g_SphereMeshIndex{};
// The top two bits of a command choose ring, spiral or polyline; the other fourteen are its
// parameters.
std::array<uint16_t, kSphereCommandWords> g_SphereCommands{};
SphereMarkerTables g_SphereMarkers{};
uint8_t g_SphereMarkerFrame = 0;
// One-shot request: the next ConfigureTargetSphere that finds a display block honours it and sets
// it back to 0.
uint8_t g_RetargetKeepsSphere = 0;

namespace {


// The 40-entry scratch sine table of a 32-step circle (cosine is entry i + 8).
int32_t CircleSine(int32_t step) { return Render::SineFixed((step & 31) * 128); }
// Eight steps are a quarter turn. The mask lets a ring start at step 28 and still run a full 32
// steps.
int32_t CircleCosine(int32_t step) { return Render::SineFixed(((step + 8) & 31) * 128); }


// The answer is false in all cases, so a caller can log and fail in one return statement.
bool RefuseMesh(const char* what, int32_t value) {
    Core::LogFormat(Core::LogLevel::Error, "targeting", "wireframe {} out of range: {}", what, value);
    return false;
}

// Appends one vertex; false (logged) when the list is full.
bool AddVertex(TargetSphereDisplay& d, int32_t& n, int32_t x, int32_t y, int32_t z, uint16_t flag) {
    if (n >= kSphereVertexCapacity) return RefuseMesh("vertex", n + 1);
    d.vertices[n++] = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z), flag};
    return true;
}

// Plane bits of a ring command: which two axes carry the radius.
void RingPoint(const SphereRing& ring, int32_t plane, int32_t step, int32_t out[3]) {
    const int32_t u = ring.radius * CircleCosine(step) >> 12, v = ring.radius * CircleSine(step) >> 12;
    out[0] = ring.x;
    out[1] = ring.y;
    out[2] = ring.z;
    switch (plane) {
        case 1: out[0] += u; out[1] += v; break;
        case 2: out[1] += u; out[2] += v; break;
        default: out[0] += u; out[2] += v; break;
    }
}

// Bits 0 to 4 pick the ring, 5 to 7 the plane, 8 to 10 the start and 11 to 13 the length, the last
// two in units of four steps. Command 0x1143 is ring 3 in plane 2, from step 4 for 8 steps: a
// quarter arc of 9 vertices. Length 0 stands for the whole circle.
bool AddRing(TargetSphereDisplay& d, int32_t& n, uint16_t command) {
    const int32_t ringIndex = command & 0x1F;
    if (ringIndex >= kSphereRingCount) return RefuseMesh("ring", ringIndex);
    const SphereRing& ring = g_SphereRings[ringIndex];
    const int32_t plane = (command >> 5) & 7, start = ((command >> 8) & 7) * 4;
    const int32_t length = ((command >> 11) & 7) * 4;
    const bool full = length == 0;
    const int32_t steps = full ? 32 : length;
    int32_t p[3];
    RingPoint(ring, plane, start, p);
    // Flag 0 starts a new line: DrawTargetWireframe draws nothing from the vertex before it, which
    // keeps separate commands unconnected.
    if (!AddVertex(d, n, p[0], p[1], p[2], 0)) return false;
    for (int32_t i = 1; i <= steps; ++i) {
        RingPoint(ring, plane, start + i, p);
        // The last two segments of an arc get flag 2 and so another line command when drawn; with
        // length 8 these are i = 7 and 8. A full circle has no such end.
        const uint16_t flag = (!full && i > steps - 2) ? 2 : 1;
        if (!AddVertex(d, n, p[0], p[1], p[2], flag)) return false;
    }
    return true;
}

bool AddCircle(TargetSphereDisplay& d, int32_t& n, int32_t radius, int32_t height, int32_t startAngle) {
    // Runs to 32 inclusive, so the 33rd vertex falls on the first and closes the circle.
    for (int32_t i = 0; i <= 32; ++i) {
        const int32_t a = startAngle + i * 128;
        if (!AddVertex(d, n, radius * Render::CosineFixed(a) >> 12, height, radius * Render::SineFixed(a) >> 12,
                       i == 0 ? 0 : 1))
            return false;
    }
    return true;
}

bool AddSpiral(TargetSphereDisplay& d, int32_t& n, uint16_t command) {
    // The low ten bits are the angle between neighbouring points of an arm, the next three the
    // number of points less one, so an arm has 1 to 8 points.
    const int32_t a = command & 0x3FF, length = ((command >> 10) & 7) + 1;
    for (int32_t arm = 0; arm < 4; ++arm) {
        // The four arms start a quarter turn apart, 1024 of the 4096 angle units.
        int32_t angle = -4 * a + arm * 1024;
        for (int32_t p = 0; p < length; ++p, angle += a) {
            const int32_t r = 512 * (p + 1), h = -512 * (p + 1);
            if (!AddVertex(d, n, r * Render::CosineFixed(angle) >> 12, h, r * Render::SineFixed(angle) >> 12,
                           p == 0 ? 0 : 1))
                return false;
        }
    }
    // This circle passes through the last point of each arm: with length 8 both have radius 4096
    // and height -4096.
    if (!AddCircle(d, n, 512 * length, -512 * length, 7 * a)) return false;
    return length <= 0 || AddCircle(d, n, 2048, -2048, 4 * a);
}

bool AddPolyline(TargetSphereDisplay& d, int32_t& n, uint16_t command) {
    // The count is stored less three, so a polyline has 3 to 10 points. Each takes three words,
    // which the range check below multiplies in.
    const int32_t first = command & 0x3FF, count = ((command >> 10) & 7) + 3;
    if (first + 3 * count > kSpherePointWords) return RefuseMesh("polyline", first);
    for (int32_t i = 0; i < count; ++i) {
        const int16_t* p = &g_SpherePoints[first + 3 * i];
        if (!AddVertex(d, n, p[0], p[1], p[2], i == 0 ? 0 : 1)) return false;
    }
    // Goes back over the points to the first one, leaving out the last, which has just been added.
    // Three points thus give five vertices, and each segment is traced in both directions.
    for (int32_t i = count - 2; i >= 0; --i) {
        const int16_t* p = &g_SpherePoints[first + 3 * i];
        if (!AddVertex(d, n, p[0], p[1], p[2], 1)) return false;
    }
    return true;
}

// Projects a world point: false when it lies behind the view.
bool Project(const Render::ShortVector& p, int32_t& xy, int32_t& depth) {
    uint32_t screen = 0, flags = 0;
    int32_t cue = 0;
    depth = Render::TransformPerspectiveFull(p, screen, cue, flags);
    xy = static_cast<int32_t>(screen);
    // The position and depth are written even when the answer is false, so a caller must test the
    // answer before using them.
    return depth > 0;
}

// Draws the vertices that BuildSphereWireframe has just left in the display block. Each goes
// through the spin, the opening scale and the shape's axes into the world, then to the screen, and
// is joined to the one before it.
void DrawTargetWireframe(const TargetShape& shape, uint32_t baseColour) {
    TargetSphereDisplay& d = *g_TargetSphere;
    if (d.vertexCount < 2) return;
    if (d.vertexCount > kSphereVertexCapacity) {
        Core::FatalStopFormat("targeting", "Invalid wireframe vertex count {}", d.vertexCount);
    }
    const int32_t c = std::max(shape.radiusX, shape.radiusZ);
    ViewContext& view = *GetViewContext();
    // The larger ground radius c divides the depth difference further down, so a shape with
    // neither radius must leave here.
    if (c == 0 || view.packetCursor == nullptr || g_CurrentOrderingTable == nullptr) return;
    // The mesh turned by the spin, scaled by the opening, then laid on the shape's axes.
    int32_t axes[9];
    ComputeTargetSphereAxes(shape, shape.yaw, axes);
    Render::Matrix4096 spin{};
    Render::RotationMatrixFromAngles({d.spin[0], d.spin[1], d.spin[2], 0}, spin);
    // Grows the mesh as openCount falls: at 14 the angle is 896 and the mesh has about a fifth of
    // its size, at 0 the cosine is at its full 4096.
    const int32_t scale = Render::CosineFixed(d.openCount * 64);
    ApplyViewMatrix();
    int32_t centreXy = 0, centreDepth = 0;
    Project({shape.x, shape.y, shape.z, 0}, centreXy, centreDepth);
    // The centre's depth is the reference for the brightness of the lines, so it is taken before
    // the loop.
    d.centreDepth = centreDepth;
    int32_t previousXy = 0, previousDepth = 0;
    bool previousOk = false;
    for (int32_t i = 0; i < d.vertexCount; ++i) {
        const SphereVertex& v = d.vertices[i];
        int32_t local[3];
        for (int32_t r = 0; r < 3; ++r)
            local[r] = static_cast<int32_t>((int64_t{spin.m[r * 3]} * v.x + int64_t{spin.m[r * 3 + 1]} * v.y +
                                             int64_t{spin.m[r * 3 + 2]} * v.z) >> 12) * scale >> 12;
        int32_t world[3];
        for (int32_t r = 0; r < 3; ++r)
            world[r] = static_cast<int32_t>(
                (int64_t{axes[r * 3]} * local[0] + int64_t{axes[r * 3 + 1]} * local[1] + int64_t{axes[r * 3 + 2]} * local[2]) >> 12);
        // Clamped before narrowing, or a vertex past the 16-bit range would wrap to the far side
        // of the world.
        const Render::ShortVector p{static_cast<int16_t>(std::clamp(shape.x + world[0], -32768, 32767)),
                                    static_cast<int16_t>(std::clamp(shape.y + world[1], -32768, 32767)),
                                    static_cast<int16_t>(std::clamp(shape.z + world[2], -32768, 32767)), 0};
        int32_t xy = 0, depth = 0;
        const bool ok = Project(p, xy, depth);
        // A line needs both ends in front of the view. It is not cut at the view plane: one hidden
        // vertex drops the segment before it and the segment after it.
        if (v.flag != 0 && ok && previousOk) {
            const int32_t z = (depth + previousDepth) / 2;
            // Lines with a mean depth of 2048 or more are left out, which also bounds the ordering
            // table index.
            if (z < 2048) {
                // Nearer lines are brighter, with 32 at the centre's depth. With c = 8 and both
                // ends 64 units nearer, -128 / 8 gives 48. The limit of 63 matters for the product
                // below: the largest byte in the base colours is 4, and 63 x 4 = 252 does not
                // carry into the next byte.
                const int32_t brightness = std::clamp(32 - (depth + previousDepth - 2 * centreDepth) / c, 0, 63);
                const uint32_t colour = (baseColour * static_cast<uint32_t>(brightness)) & 0xFFFFFF;
                auto* packet = reinterpret_cast<Render::PacketTag*>(view.packetCursor);
                view.packetCursor += 16;
                packet[0] = Render::WithLength(0, 3);
                packet[1] = (v.flag == 1 ? 0x42000000u : 0x40000000u) | colour;
                packet[2] = static_cast<uint32_t>(previousXy);
                packet[3] = static_cast<uint32_t>(xy);
                Render::LinkPacket(&(*g_CurrentOrderingTable)[static_cast<size_t>(std::max(z, 0))], packet);
            }
        }
        // Kept for skipped vertices too, so that the next segment is judged against its true
        // neighbour.
        previousXy = xy;
        previousDepth = depth;
        previousOk = ok;
    }
}

}  // namespace

// Lists the footprint grid's edges as pairs of corner bytes, the row in the high four bits and the
// column in the low four. There are 90 edges along the rows and 90 between them, so each order
// takes 360 bytes, and DrawSphereTerrain reads that many.
void FillFootprintEdgeOrders(TargetSphereDisplay& d) {
    // Order 0: the horizontal edges of each corner row, then the vertical edges; the other
    // orders run the same grid from the other three corners.
    for (int32_t q = 0; q < 4; ++q) {
        int32_t k = 0;
        auto corner = [&](int32_t row, int32_t col) -> uint8_t {
            // Mirrors the row, the column or both: corner (0, 0) becomes 0x00, 0x09, 0x99 and 0x90
            // for orders 0 to 3.
            const int32_t r = (q & 2) ? 9 - row : row, cl = (q == 1 || q == 2) ? 9 - col : col;
            return static_cast<uint8_t>(r * 16 + cl);
        };
        for (int32_t row = 0; row < 10; ++row) {
            for (int32_t col = 0; col < 9; ++col) {
                d.edgeOrders[q][k++] = corner(row, col);
                d.edgeOrders[q][k++] = corner(row, col + 1);
            }
            // The last corner row has no row after it to run edges to.
            if (row == 9) break;
            for (int32_t col = 0; col < 10 && k < kFootprintEdgeBytes; ++col) {
                d.edgeOrders[q][k++] = corner(row, col);
                d.edgeOrders[q][k++] = corner(row + 1, col);
            }
        }
    }
}

// Makes the display block on the first call and clears the same block on later ones, so a second
// call does not allocate again. Both shapes end with kind 0, which draws nothing until they are
// configured.
void BuildTargetSphereDisplay() {
    ResetTargetPages();
    if (g_TargetSphere == nullptr)
        g_TargetSphere = static_cast<TargetSphereDisplay*>(GameHeapAllocBottom(sizeof(TargetSphereDisplay)));
    std::memset(g_TargetSphere, 0, sizeof(TargetSphereDisplay));
    g_TargetSphere->cursor = 255;
    g_TargetSphere->scale = 4096;
    // Has to follow the memset, which would wipe the orders.
    FillFootprintEdgeOrders(*g_TargetSphere);
}

void FreeTargetSphereDisplay() {
    ResetTargetPages();
    if (g_TargetSphere != nullptr) GameHeapFreeBottom(g_TargetSphere);
    // With the pointer null, a second call frees nothing and the other entry points see that the
    // block is gone.
    g_TargetSphere = nullptr;
}

// Starts targeting with a main shape and, if second is given, an area shape that begins hidden.
// The entries pointer is stored as it is, so the array has to stay valid while the display uses
// it.
void ConfigureTargetSphere(const TargetShape& first, const TargetShape* second, int32_t count, TargetEntry* entries) {
    TargetSphereDisplay* d = g_TargetSphere;
    if (d == nullptr) return;
    d->first = first;
    // Only the kind 1 mesh spins on these two axes. Angles left over from an earlier sphere would
    // tilt the other kinds.
    if ((first.kind & 0x7F) != 1) d->spin[0] = d->spin[2] = 0;
    if (g_RetargetKeepsSphere != 0) {
        // Retargeting hides the main shape and takes over only the kind of the second. The early
        // return keeps the area's size and place, the offsets, the stage and the opening count as
        // they were.
        d->first.kind |= 0x80;
        if (second != nullptr) d->second.kind = second->kind;
        g_RetargetKeepsSphere = 0;
        return;
    }
    d->offsetX = d->offsetHeight = d->offsetZ = 0;
    d->stage = 0;
    // Starts the opening animation. The count also picks a mesh within a block of sixteen, so it
    // must not go above 15.
    d->openCount = 15;
    d->scale = 4096;
    if (second != nullptr) {
        d->second = *second;
        // The top bit makes UpdateTargetingSphere skip the area; SetTargetSphereShape later
        // replaces the whole shape, kind included.
        d->second.kind |= 0x80;
        d->areaEntryCount = static_cast<uint16_t>(std::clamp(count, 0, kTargetEntryCount));
        d->areaEntries = entries;
    } else {
        d->second.kind = 0;
    }
}

// Replaces the area shape and ends the opening, so the area appears at full size at once.
void SetTargetSphereShape(const TargetShape& shape) {
    if (g_TargetSphere == nullptr) return;
    g_TargetSphere->second = shape;
    g_TargetSphere->openCount = 0;
}
void ClearTargetSphereShape() {
    if (g_TargetSphere != nullptr) g_TargetSphere->second.kind = 0;
}
void HideTargetSphere() {
    if (g_TargetSphere != nullptr) g_TargetSphere->first.kind = 0;
}
void StopTargetSphereAnimation() {
    if (g_TargetSphere == nullptr) return;
    ResetTargetPages();
    g_TargetSphere->visibleCount = 0;
}

// Brings the highlight bits in line with the area shape as it stands now. Parts outside it are
// cleared as well as those inside set, so the highlight follows a moving area. With the area's
// kind at 0 no point is inside and the bits of all listed targets are cleared.
void UpdateTargetsInShape(const TargetEntry* entries, int32_t count) {
    if (g_TargetSphere == nullptr || entries == nullptr) return;
    const TargetShape& area = g_TargetSphere->second;
    for (int32_t i = 0; i < count; ++i) {
        const TargetEntry& e = entries[i];
        if (e.targetId >= 16) continue;
        if (IsPointInTargetShape(area, e.x, e.y, e.z) != 0)
            SetActorHighlightBit(e.targetId, e.part);
        else
            ClearActorHighlightBit(e.targetId, e.part);
    }
}

// Answers 0 while there is no display or it is still opening, 1 at stage 0 or while the tested pad
// bit is held, and 2 otherwise.
int32_t GetTargetingSphereState() {
    const TargetSphereDisplay* d = g_TargetSphere;
    if (d == nullptr || d->openCount != 0) return 0;
    return (d->stage == 0 || (g_Pads.held & 0x80) != 0) ? 1 : 2;
}

// Advances the opening and the spin by one step and fills the vertex list for a mesh class from 0
// to 4. Answers the number of vertices, 0 when the tables are refused.
int32_t BuildSphereWireframe(int32_t meshClass) {
    TargetSphereDisplay& d = *g_TargetSphere;
    const int32_t c = d.openCount;
    // The mesh is picked with the count from before this step, while DrawTargetWireframe scales
    // with the lowered one. Each build takes a step, so two shown shapes share one countdown.
    if (d.openCount != 0) --d.openCount;
    // Classes 0 to 2 have sixteen meshes each, one per opening count: class 1 at count 15 is mesh
    // 31. Classes 3 and 4 have a single mesh each, 48 and 49.
    const int32_t mesh = meshClass <= 2 ? 16 * meshClass + c : 45 + meshClass;
    if (meshClass == 0) {
        // The spin slows as the shape opens: this angle moves by 48 at count 15 and by 3 once it
        // is open.
        d.spin[0] = static_cast<int16_t>(d.spin[0] + 3 * c + 3);
        d.spin[2] = static_cast<int16_t>(d.spin[2] + 11 * c + 11);
    }
    if (meshClass <= 2) d.spin[1] = static_cast<int16_t>(d.spin[1] + 14 * c + 7);
    int32_t n = 0;
    // Cleared before the checks, so a refused mesh leaves nothing of the previous shape to draw.
    d.vertexCount = 0;
    if (mesh < 0 || mesh + 1 >= kSphereMeshIndexBytes) return RefuseMesh("mesh", mesh), 0;
    const int32_t begin = g_SphereMeshIndex[mesh], end = g_SphereMeshIndex[mesh + 1];
    if (end > kSphereCommandWords || begin > end) return RefuseMesh("command range", end), 0;
    for (int32_t i = begin; i < end; ++i) {
        const uint16_t command = g_SphereCommands[i];
        bool ok = true;
        switch (command >> 14) {
            case 0: ok = AddRing(d, n, command); break;
            case 1: ok = AddSpiral(d, n, command); break;
            case 2: ok = AddPolyline(d, n, command); break;
            default: break;
        }
        if (!ok) {
            // Throws away the vertices made so far, so a mesh is drawn whole or not at all.
            n = 0;
            break;
        }
    }
    d.vertexCount = static_cast<uint16_t>(n);
    return n;
}

// Gives the shape's rotation with each column scaled by that axis's radius. A mesh coordinate of
// 4096 therefore lands on the shape's surface: with radiusX 8 and no rotation the first entry is
// 256, and 4096 x 256 >> 12 is 256 units.
void ComputeTargetSphereAxes(const TargetShape& shape, int32_t yaw, int32_t axes[9]) {
    Render::Matrix4096 m{};
    Render::RotationMatrixFromAnglesAlt(
        {static_cast<int16_t>(shape.pitch * -16), static_cast<int16_t>(yaw), 0, 0}, m);
    const int32_t r[3] = {shape.radiusX * 32, shape.radiusY * 32, shape.radiusZ * 32};
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t col = 0; col < 3; ++col) axes[row * 3 + col] = m.m[row * 3 + col] * r[col] >> 12;
}

void DrawTargetSphereMarker(const Render::ShortVector& point, int32_t heightStage) {
    // Advances before the early returns, so the pulse goes on while the point is out of view.
    g_SphereMarkerFrame = static_cast<uint8_t>((g_SphereMarkerFrame + 1) & 15);
    ViewContext& view = *GetViewContext();
    if (view.packetCursor == nullptr || view.overlayEntry == nullptr) return;
    ApplyViewMatrix();
    int32_t xy = 0, depth = 0;
    if (!Project(point, xy, depth)) return;
    const int32_t x = static_cast<int16_t>(xy & 0xFFFF), y = static_cast<int16_t>(static_cast<uint32_t>(xy) >> 16);
    // While the height is chosen the last two sprites of the marker tables, the up and
    // down arrows, sit above and below the point. Then three sprites at the point plus
    // their offsets; the flickering one (the first while choosing the height, else the
    // third) pulses with the frame counter.
    const int32_t flicker = heightStage != 0 ? 0 : 2;
    // While choosing the height the sprites come in the order 3, 4, 0, 1, 2; otherwise n starts at
    // 2 and only 0, 1, 2 are drawn.
    for (int32_t n = heightStage != 0 ? 0 : 2; n < 5; ++n) {
        const int32_t i = (n + 3) % 5;  // arrows 3 and 4 first, then sprites 0..2
        const uint32_t offset = g_SphereMarkers.offset[i];
        const int32_t sx = x + static_cast<int16_t>(offset & 0xFFFF), sy = y + static_cast<int16_t>(offset >> 16);
        // The pulse climbs from 64 at frame 0 through 96 at frame 4 to 128 at frame 8, then falls
        // back, reaching 72 at frame 15. The other sprites stay at 128.
        const uint32_t level = i == flicker ? 64u + 4u * (g_SphereMarkerFrame < 8 ? g_SphereMarkerFrame : 16u - g_SphereMarkerFrame) * 2u : 128u;
        auto* packet = reinterpret_cast<Render::PacketTag*>(view.packetCursor);
        view.packetCursor += 20;
        packet[0] = Render::WithLength(0, 4);
        packet[1] = 0x64000000u | level * 0x010101u;
        packet[2] = (static_cast<uint32_t>(sy) << 16) | static_cast<uint16_t>(sx);
        packet[3] = g_SphereMarkers.texture[i];
        packet[4] = g_SphereMarkers.size[i];
        Render::LinkPacket(view.overlayEntry, packet);
    }
}

void UpdateTargetingSphere() {
    TargetSphereDisplay* d = g_TargetSphere;
    if (d == nullptr) return;
    d->cameraYaw = static_cast<int16_t>(GetViewContext()->angles.yaw);
    for (int32_t which = 0; which < 2; ++which) {
        const TargetShape& shape = which == 0 ? d->first : d->second;
        // Hidden shapes are skipped before any building, so they take no step of the opening or
        // the spin.
        if ((shape.kind & 0x80) != 0) continue;
        int32_t meshClass = -1;
        // Kinds 2 and 3 share a mesh class, as do 4 and 5; they differ in where
        // IsPointInTargetShape puts their height. Kind 0 finds no class and is not drawn.
        switch (shape.kind) {
            case 1: meshClass = 0; break;
            case 2:
            case 3: meshClass = 1; break;
            case 4:
            case 5: meshClass = 2; break;
            case 6: meshClass = 3; break;
            case 7: meshClass = 4; break;
            default: break;
        }
        if (meshClass < 0) continue;
        BuildSphereWireframe(meshClass);
        DrawTargetWireframe(shape, which == 0 ? 0x010401u : 0x010104u);
    }
    StepTargetLabels();
    DrawTargetPageIndicator();
}

// Both values lose their low six bits first: 130 and 64 become 2 and 1, so the angle is rough for
// short distances.
int32_t Atan2Coarse(int32_t a, int32_t b) { return Render::Atan2Fixed(a >> 6, b >> 6); }

// TraceFootprintLoops has no way out of its own after a failed check, so it relies on this call
// not returning.
void RaiseSphereError(const char* message) {
    Core::FatalStop("sphere", message);
}

namespace {

// The crate on a tile (the lowest free one, 0 when none): its top against the floor at
// the tile's centre, and its state bits.
TileCrate CrateOnTile(int32_t tileX, int32_t tileZ) {
    const int32_t i = FindGimmickAtTile(tileX, tileZ);
    if (i < 0) return {};
    const Gimmick& g = *g_GimmickTable[static_cast<size_t>(i)];
    const int32_t floor = static_cast<int16_t>(GetFloorHeight(tileX * 128 + 64, tileZ * 128 + 64));
    // The first field marks a crate as present; the empty result above leaves it 0.
    return {1, g.y - kCrateHeight - floor, g.state};
}

}  // namespace

// Draws nothing itself: it samples one row, 0 to 8, of the nine by nine tiles round the centre
// into the display block. All nine rows must have been filled for the same centre before
// DrawSphereTerrain reads them.
void DrawTargetSphereTerrain(const TargetShape& centre, int32_t row) {
    TargetSphereDisplay* d = g_TargetSphere;
    if (d == nullptr || row < 0 || row > 8) return;
    // Bits 4 to 19 of the extent hold the room's width in tiles, the bits from 20 up its height.
    const uint32_t extent = GetRoomGridExtent();
    const int32_t width = static_cast<int32_t>((extent >> 4) & 0xFFFF), height = static_cast<int32_t>(extent >> 20);
    const int32_t cx = centre.x >> 7, cz = centre.z >> 7;
    for (int32_t i = 0; i < 9; ++i) {
        const int32_t tx = cx + i - 4, tz = cz + row - 4, k = row * 9 + i;
        d->slopeMarks[k] = 0;
        if (tx < 0 || tz < 0 || tx >= width || tz >= height) {
            // This word stands for a tile without floor. DrawSphereTerrain counts such a tile as
            // covered but raises no wall from it.
            d->tileWords[k] = 0x10000;
            continue;
        }
        const uint32_t word = GetTileWordValue(tx, tz, 0);
        if ((word & 0x40) != 0) {
            // This word stands for a tile that DrawSphereTerrain leaves uncovered, whatever the
            // area's size.
            d->tileWords[k] = 0xF0800000u;
            continue;
        }
        const uint32_t shape = (word & kTileShapeMask) >> kTileShapeShift;
        if (!(shape < 5 || (word & 0x80000) != 0)) {
            d->tileWords[k] = 0x10000;
            continue;
        }
        const TileCrate crate = CrateOnTile(tx, tz);
        int32_t crateHeight = 0;
        uint32_t open = 0;
        if (crate.present != 0) {
            const bool closedTop = (crate.state & 6) == 0;
            // Heights grow downward, so the added 32 or 16 puts the surface that far below the
            // crate's top.
            crateHeight = crate.height + (closedTop ? 32 : 16);
            open = closedTop ? 1 : 0;
        }
        // Because heights grow downward, low ends as the highest of the sixteen samples and high
        // as the deepest.
        int32_t low = 0x4000, high = -0x8000, corner = 0;
        for (int32_t sz = 0; sz < 4; ++sz)
            for (int32_t sx = 0; sx < 4; ++sx) {
                const int32_t h = static_cast<int16_t>(GetFloorHeight(tx * 128 + sx * 32, tz * 128 + sz * 32)) +
                                  crateHeight;
                if (sx == 0 && sz == 0) corner = h;
                low = std::min(low, h);
                high = std::max(high, h);
            }
        if (shape >= 1 && shape <= 4) {
            d->slopeMarks[k] = static_cast<uint8_t>(6 * shape);
            // For shapes 1 to 4 the height at the tile's first corner stands for the whole tile
            // instead of its highest sample.
            low = corner;
        }
        low = std::min(low, 0x4000);
        // Packs the open bit at bit 0, low as 15 bits from bit 2 and high from bit 17. A low of
        // -256 is stored as 0x7F00, which DrawSphereTerrain widens back to -256.
        d->tileWords[k] = 0x600000u + static_cast<uint32_t>(high) * 0x20000u + (static_cast<uint32_t>(low) & 0x7FFF) * 4 + open;
    }
}

// Cuts the columns from a up to but not including b out of the list. Taking 10 to 20 from the span
// -1024 to 1024 leaves -1024 to 10 and 20 to 1024. The result is built in a copy, so the list is
// unchanged when the capacity is exceeded and the answer is false.
bool SubtractFootprintSpan(FootprintSpanList& list, int32_t a, int32_t b) {
    if (b <= a) return true;
    std::array<FootprintSpan, kFootprintSpanCapacity> out{};
    int32_t n = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        const FootprintSpan s = list.spans[i];
        if (s.end <= a || s.start >= b) {
            if (n >= kFootprintSpanCapacity) return false;
            out[n++] = s;
            continue;
        }
        if (s.start < a) {
            if (n >= kFootprintSpanCapacity) return false;
            out[n++] = {s.start, static_cast<int16_t>(a)};
        }
        if (s.end > b) {
            if (n >= kFootprintSpanCapacity) return false;
            out[n++] = {static_cast<int16_t>(b), s.end};
        }
    }
    list.spans = out;
    list.count = n;
    return true;
}

namespace {

// Directed boundary of the covered tiles over the 10 x 10 tile corners: each covered tile
// adds its edges running round it with the tile on their left (top, right, bottom, left),
// so an edge between two covered tiles cancels.
struct FootprintBoundary {
    std::array<std::array<int8_t, 9>, 10> h{};   // corner (r, c) to (r, c + 1): +1, back: -1
    std::array<std::array<int8_t, 10>, 9> v{};   // corner (r, c) to (r + 1, c): +1, back: -1
};

// Directions: 0 +column, 1 +row, 2 -column, 3 -row.
constexpr int32_t kStepRow[4] = {0, 1, 0, -1}, kStepCol[4] = {1, 0, -1, 0};

// Directions 2 and 3 return the edge stored at the neighbouring corner, so the caller must turn
// its sign round. A step off the grid gives the caller's own zero instead.
int8_t& BoundaryEdge(FootprintBoundary& b, int32_t r, int32_t c, int32_t dir, int8_t& none) {
    switch (dir) {
        case 0: return c < 9 ? b.h[r][c] : none;
        case 2: return c > 0 ? b.h[r][c - 1] : none;
        case 1: return r < 9 ? b.v[r][c] : none;
        default: return r > 0 ? b.v[r - 1][c] : none;
    }
}
// True when a boundary edge leaves corner (r, c) in direction dir.
bool LeavesCorner(FootprintBoundary& b, int32_t r, int32_t c, int32_t dir) {
    if (r + kStepRow[dir] < 0 || r + kStepRow[dir] > 9 || c + kStepCol[dir] < 0 || c + kStepCol[dir] > 9) return false;
    int8_t none = 0;
    const int8_t e = BoundaryEdge(b, r, c, dir, none);
    return dir < 2 ? e > 0 : e < 0;
}

// Traces the boundary into closed loops, checking each corner (no edge turns back on
// itself) and each loop (its turns add up to one full turn). Answers the corners where
// the boundary turns.
int32_t TraceFootprintLoops(FootprintBoundary& b, std::array<uint8_t, 100>& corners) {
    int32_t cornerCount = 0;
    std::array<std::array<uint8_t, 4>, 100> used{};  // per corner and leaving direction
    for (int32_t r0 = 0; r0 <= 9; ++r0)
        for (int32_t c0 = 0; c0 <= 9; ++c0)
            for (int32_t d0 = 0; d0 < 4; ++d0) {
                // Each directed edge is walked once; one not yet used starts a new loop.
                if (used[r0 * 10 + c0][d0] != 0 || !LeavesCorner(b, r0, c0, d0)) continue;
                int32_t r = r0, c = c0, dir = d0, turns = 0;
                for (int32_t steps = 0;; ++steps) {
                    // The grid has only 180 edges, so a longer walk cannot be a simple loop.
                    if (steps > 180) RaiseSphereError("sphere terrain boundary is not closed");
                    used[r * 10 + c][dir] = 1;
                    r += kStepRow[dir];
                    c += kStepCol[dir];
                    // Leave by the first edge turning toward the covered side, then straight,
                    // then away, so that loops touching at a corner stay apart.
                    int32_t next = -1;
                    const bool closing = r == r0 && c == c0;
                    for (const int32_t turn : {1, 0, 3, 2}) {
                        const int32_t d = (dir + turn) & 3;
                        // Back at the start, the first edge is already used, so it has to be
                        // accepted here by name or the loop could not close.
                        if (closing && d == d0 && used[r * 10 + c][d] != 0) {
                            next = d;
                            break;
                        }
                        if (used[r * 10 + c][d] == 0 && LeavesCorner(b, r, c, d)) {
                            next = d;
                            break;
                        }
                    }
                    if (next < 0) RaiseSphereError("sphere terrain boundary is not closed");
                    const int32_t turn = (next - dir) & 3;
                    if (turn == 2) RaiseSphereError("sphere terrain corner has invalid orientation");
                    if (turn != 0) {
                        turns += turn == 1 ? 1 : -1;
                        // Only corners where the direction changes are kept. Two tiles touching at
                        // one corner give two loops and eight entries, with the shared corner in
                        // twice.
                        if (cornerCount < 100) corners[cornerCount++] = static_cast<uint8_t>(r * 16 + c);
                    }
                    // Being back at the start corner is not enough: the walk ends only when it
                    // would leave by its first edge again.
                    if (closing && next == d0) break;
                    dir = next;
                }
                // A loop round a single tile makes four turns toward its covered side and gives 4;
                // the loop round a hole gives -4.
                if (turns != 4 && turns != -4) RaiseSphereError("sphere corner boundary is not closed");
            }
    return cornerCount;
}

struct FootprintWall {
    int32_t bottom[2], top[2];  // packed screen words of the two ends
    int32_t depth;
};

int16_t ScreenX(int32_t xy) { return static_cast<int16_t>(xy & 0xFFFF); }
int16_t ScreenY(int32_t xy) { return static_cast<int16_t>(static_cast<uint32_t>(xy) >> 16); }
int32_t PackScreen(int32_t x, int32_t y) {
    // The masks keep a negative x out of the y half: x = -1 and y = 2 pack to 0x0002FFFF.
    return static_cast<int32_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
// The point at screen column x on the projected segment a-b.
int32_t AtColumn(int32_t a, int32_t b, int32_t x) {
    const int32_t ax = ScreenX(a), bx = ScreenX(b);
    // A vertical segment has no single point per column, and the division below would be by zero.
    if (ax == bx) return a;
    const int32_t y = ScreenY(a) + (ScreenY(b) - ScreenY(a)) * (x - ax) / (bx - ax);
    return PackScreen(x, y);
}

}  // namespace

// Draws the footprint in stages: covered tiles, their boundary, walls clipped against nearer ones,
// and posts at the turns. The tile words must come from DrawTargetSphereTerrain with the first
// shape's position as centre, because the grid's origin is worked out again from that shape.
void DrawSphereTerrain(const Render::ShortVector* point, const int32_t* axes, int32_t scale) {
    if (point == nullptr || axes == nullptr || g_TargetSphere == nullptr || GetViewContext()->packetCursor == nullptr ||
        scale > 4096)
        RaiseSphereError("sphere terrain drawing requires initialized targeting state");
    TargetSphereDisplay& d = *g_TargetSphere;
    // Covered tiles: their centre inside the area's ground ellipse at the point (its radii
    // scaled by the cursor height's scale); the cover is how far the floor lies below the
    // point, at least 1 and at most 48. Tiles without floor count 1.
    const int32_t baseX = (d.first.x & ~127) - 512, baseZ = (d.first.z & ~127) - 512;
    const int64_t rx = int64_t{std::max<int32_t>(d.second.radiusX, 1)} * 32 * scale >> 12;
    const int64_t rz = int64_t{std::max<int32_t>(d.second.radiusZ, 1)} * 32 * scale >> 12;
    const int32_t c = Render::CosineFixed(d.second.yaw), sn = Render::SineFixed(d.second.yaw);
    std::array<uint8_t, kFootprintTiles> cover{};
    std::array<int16_t, kFootprintTiles> floorY{};
    for (int32_t k = 0; k < kFootprintTiles; ++k) {
        const uint32_t w = d.tileWords[k];
        if (w == 0x10000) {
            // With these tiles covered, the edge between them and a covered floor tile cancels, so
            // no wall stands along the gap.
            cover[k] = 1;
            continue;
        }
        if (w == 0xF0800000u) continue;
        // Shifting up by one and back down as a 16-bit value restores the sign of the 15-bit
        // height.
        const int32_t low = static_cast<int16_t>(static_cast<int32_t>((w >> 2) & 0x7FFF) << 1) >> 1;
        floorY[k] = static_cast<int16_t>(low);
        const int64_t dx = baseX + (k % 9) * 128 + 64 - point->x, dz = baseZ + (k / 9) * 128 + 64 - point->z;
        const int64_t lx = (dx * c - dz * sn) >> 12, lz = (dx * sn + dz * c) >> 12;
        // The ellipse test multiplied out in 64 bits, so it needs no division. A small scale can
        // bring a radius to 0, which covers nothing.
        if (rx == 0 || rz == 0 || lx * lx * rz * rz + lz * lz * rx * rx >= rx * rx * rz * rz) continue;
        // The lower limit is 1 because 0 means uncovered: a floor above the point still counts. A
        // floor at 100 under a point at 60 gives 40.
        cover[k] = static_cast<uint8_t>(std::clamp(low - point->y, 1, 48));
    }
    // Boundary: covered tiles toggle their four edges, each running round its tile.
    FootprintBoundary boundary;
    for (int32_t r = 0; r < 9; ++r)
        for (int32_t col = 0; col < 9; ++col) {
            if (cover[r * 9 + col] == 0) continue;
            // For two covered neighbours, the right edge of one adds 1 where the left edge of the
            // other takes 1 away, so the shared edge ends at 0.
            boundary.h[r][col] += 1;
            boundary.v[r][col + 1] += 1;
            boundary.h[r + 1][col] -= 1;
            boundary.v[r][col] -= 1;
        }
    // Every corner of a closed boundary has as many edges arriving as leaving.
    for (int32_t r = 0; r <= 9; ++r)
        for (int32_t col = 0; col <= 9; ++col) {
            int32_t balance = 0;
            for (int32_t dir = 0; dir < 4; ++dir) {
                int8_t none = 0;
                const int8_t e = BoundaryEdge(boundary, r, col, dir, none);
                balance += dir < 2 ? e : -e;
            }
            if (balance != 0) RaiseSphereError("sphere terrain boundary is not closed");
        }
    std::array<uint8_t, 100> corners{};
    const int32_t cornerCount = TraceFootprintLoops(boundary, corners);
    // Walls along the boundary, from each covered tile's floor up by its cover, taken in
    // the camera quadrant's edge order and drawn nearest first: each keeps only the screen
    // columns no nearer wall has taken.
    ViewContext& view = *GetViewContext();
    d.cameraYaw = static_cast<int16_t>(view.angles.yaw);
    if (view.overlayEntry == nullptr) return;
    // The quadrants are centred on the quarter turns: yaw 512 to 1535 gives 0, and yaw 0 gives 3.
    const int32_t quadrant = ((view.angles.yaw + 3584) >> 10) & 3;
    ApplyViewMatrix();
    const auto cornerPoint = [&](int32_t r, int32_t col, int32_t y) {
        return Render::ShortVector{static_cast<int16_t>(baseX + col * 128), static_cast<int16_t>(y),
                                   static_cast<int16_t>(baseZ + r * 128), 0};
    };
    std::array<FootprintWall, 180> walls{};
    int32_t wallCount = 0;
    for (int32_t e = 0; e < 180; ++e) {
        const uint8_t a = d.edgeOrders[quadrant][e * 2], b = d.edgeOrders[quadrant][e * 2 + 1];
        int32_t r0 = a >> 4, c0 = a & 15, r1 = b >> 4, c1 = b & 15;
        if (r0 > 9 || c0 > 9 || r1 > 9 || c1 > 9) continue;
        // Edge orders 1 to 3 list some edges backwards, but the boundary arrays are indexed by the
        // lower corner.
        if (r0 > r1 || c0 > c1) {
            std::swap(r0, r1);
            std::swap(c0, c1);
        }
        // The covered tile the edge belongs to lies on its left as the boundary runs.
        int32_t tile = -1;
        bool reversed = false;
        if (r0 == r1 && c1 == c0 + 1) {
            const int8_t dir = boundary.h[r0][c0];
            if (dir > 0) tile = r0 * 9 + c0;
            if (dir < 0) tile = (r0 - 1) * 9 + c0, reversed = true;
        } else if (c0 == c1 && r1 == r0 + 1) {
            const int8_t dir = boundary.v[r0][c0];
            if (dir > 0) tile = r0 * 9 + c0 - 1;
            if (dir < 0) tile = r0 * 9 + c0, reversed = true;
        }
        // An edge inside or outside the footprint has value 0 and leaves tile at -1. Tiles without
        // floor are skipped because no floor height was stored for them.
        if (tile < 0 || tile >= kFootprintTiles || d.tileWords[tile] == 0x10000) continue;
        if (reversed) {
            std::swap(r0, r1);
            std::swap(c0, c1);
        }
        // The cover is doubled, so a wall stands between 2 and 96 units high.
        const int32_t y = floorY[tile], height = cover[tile] * 2;
        const Render::ShortVector p[4] = {cornerPoint(r0, c0, y), cornerPoint(r1, c1, y), cornerPoint(r0, c0, y - height),
                                          cornerPoint(r1, c1, y - height)};
        int32_t xy[4], depth[4];
        bool visible = true;
        for (int32_t i = 0; i < 4; ++i) visible = Project(p[i], xy[i], depth[i]) && visible;
        if (!visible) continue;
        // A vertical wall in front of the view projects to a convex quad: its foot and its
        // top run the same way across the screen.
        const int32_t footRun = ScreenX(xy[1]) - ScreenX(xy[0]), topRun = ScreenX(xy[3]) - ScreenX(xy[2]);
        // Close to the eye the projection's divisor saturates and can twist a wall; the
        // camera may get that close in play, so the wall is left out rather than the game
        // stopped.
        if ((footRun > 1 && topRun < -1) || (footRun < -1 && topRun > 1)) {
            Core::LogFormatPlain(Core::LogLevel::Error, "sphere", "sphere wall edge has inverted projection");
            continue;
        }
        walls[wallCount++] = {{xy[0], xy[1]}, {xy[2], xy[3]}, (depth[0] + depth[1] + depth[2] + depth[3]) / 4};
    }
    // Stable, so walls of equal depth stay in the order of the camera's quadrant.
    std::stable_sort(walls.begin(), walls.begin() + wallCount,
                     [](const FootprintWall& x, const FootprintWall& y) { return x.depth < y.depth; });
    FootprintSpanList visibleColumns;
    visibleColumns.spans[0] = {-1024, 1024};
    visibleColumns.count = 1;
    const auto emitQuad = [&](int32_t b0, int32_t b1, int32_t t0, int32_t t1) {
        auto* packet = reinterpret_cast<Render::PacketTag*>(view.packetCursor);
        // Six words: the tag, the colour with its command and the four corners, the two at the
        // foot first.
        view.packetCursor += 24;
        packet[0] = Render::WithLength(0, 5);
        packet[1] = 0x2A000000u | 0x101060u;
        packet[2] = static_cast<uint32_t>(b0);
        packet[3] = static_cast<uint32_t>(b1);
        packet[4] = static_cast<uint32_t>(t0);
        packet[5] = static_cast<uint32_t>(t1);
        Render::LinkPacket(view.overlayEntry, packet);
    };
    for (int32_t w = 0; w < wallCount; ++w) {
        const FootprintWall& wall = walls[w];
        int32_t b0 = wall.bottom[0], b1 = wall.bottom[1], t0 = wall.top[0], t1 = wall.top[1];
        // Foot and top are swapped together, so the wall runs left to right and its corners still
        // match.
        if (ScreenX(b0) > ScreenX(b1)) {
            std::swap(b0, b1);
            std::swap(t0, t1);
        }
        const int32_t from = ScreenX(b0), to = ScreenX(b1);
        if (from == to) continue;  // seen edge-on
        // A wall may show in several pieces: with columns 10 to 20 taken, one from 0 to 30 is
        // drawn as 0 to 10 and 20 to 30.
        for (int32_t s = 0; s < visibleColumns.count; ++s) {
            const int32_t x0 = std::max<int32_t>(from, visibleColumns.spans[s].start);
            const int32_t x1 = std::min<int32_t>(to, visibleColumns.spans[s].end);
            if (x0 >= x1) continue;
            emitQuad(AtColumn(b0, b1, x0), AtColumn(b0, b1, x1), AtColumn(t0, t1, x0), AtColumn(t0, t1, x1));
        }
        // Taken out only after the loop, since the wall's own pieces must not hide each other.
        SubtractFootprintSpan(visibleColumns, from, to);
    }
    // A post at each corner where the boundary turns, from the lowest floor beside it up.
    for (int32_t i = 0; i < cornerCount; ++i) {
        const int32_t r = corners[i] >> 4, col = corners[i] & 15;
        // Up to four tiles meet at a corner. The largest y is the lowest floor, and the tallest of
        // their walls sets the post's height.
        int32_t y = -0x8000, height = 0;
        for (int32_t dr = -1; dr <= 0; ++dr)
            for (int32_t dc = -1; dc <= 0; ++dc) {
                const int32_t tr = r + dr, tc = col + dc;
                if (tr < 0 || tc < 0 || tr > 8 || tc > 8) continue;
                const int32_t k = tr * 9 + tc;
                if (cover[k] == 0 || d.tileWords[k] == 0x10000) continue;
                y = std::max<int32_t>(y, floorY[k]);
                height = std::max<int32_t>(height, cover[k] * 2);
            }
        if (height == 0) continue;
        int32_t foot = 0, top = 0, depth = 0;
        // Posts are not checked against the taken columns, so they are drawn even where a nearer
        // wall stands.
        if (!Project(cornerPoint(r, col, y), foot, depth) || !Project(cornerPoint(r, col, y - height), top, depth)) continue;
        auto* packet = reinterpret_cast<Render::PacketTag*>(view.packetCursor);
        view.packetCursor += 16;
        packet[0] = Render::WithLength(0, 3);
        packet[1] = 0x42000000u | 0x101060u;
        packet[2] = static_cast<uint32_t>(foot);
        packet[3] = static_cast<uint32_t>(top);
        Render::LinkPacket(view.overlayEntry, packet);
    }
}

// Drops the pointer without a heap call, unlike FreeTargetSphereDisplay. The mesh and marker
// tables keep their contents.
void ResetTargetSphereState() {
    g_TargetSphere = nullptr;
    g_SphereMarkerFrame = 0;
    g_RetargetKeepsSphere = 0;
}

}  // namespace OV::Game
