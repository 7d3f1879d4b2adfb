#pragma once
// The drawing core of skinned models: one matrix per limb from a pose through the
// geometry registers, the model's textured polygons as console packets linked by depth
// into an ordering table, the soft ground shadow, and pose blending. The actor model
// renderer drives these for each model slot; they take the geometry as bytes and are
// checked against it, so a broken model is skipped, never read past.

#include "game/field/ModelFiles.h"
#include "render/gpu/Packets.h"
#include "render/gte/GeometryTypes.h"

#include <climits>
#include <cstdint>
#include <span>

namespace OV::Game {

// One limb entry of a pose (rotation angles 8192 per turn, or a scale triple 64 = 1.0)
// with its key cursor; the layout of the pose records' entries.
struct LimbEntry {
    int16_t x, y, z;
    uint16_t cursor;
};

inline constexpr int32_t kModelVertexCapacity = 4096;  // vertices a model may transform at once

// Fills out[0..limbCount) (kMaxModelLimbs entries) from the pose: the root is `root`
// rotated by limb 0's angles halved; limb i is its parent's matrix moved by minus the
// parent's length along x and rotated by its own angles halved. Scales (null: unit)
// multiply down the chain (own x parent / 64) and scale the limb's rotation columns;
// special limbs get unit scale. False (nothing drawn) when the data is missing, the
// limb count is 0 or above 42, the data is shorter than the limb table, a parent index
// is not below its limb's, or a special kind exceeds 2.
bool TransformModelLimbs(std::span<const uint8_t> geometry, uint32_t limbCount, const LimbEntry* angles,
                         const LimbEntry* scales, const Render::Matrix4096& root, Render::Matrix4096* out);

struct ModelPolygonStyle {
    uint16_t texturePage;
    uint16_t clut;
    Render::RgbQuad light;  // modulates every polygon; 128 = unchanged
    bool secondLayout;      // shaded packets with their code in byte 11
    bool cullBackFaces = true;
    // Per limb (null: none), whether its polygons take the second CLUT (a highlighted
    // body part); a polygon belongs to the limb of its first corner.
    const uint8_t* limbTakesSecondClut = nullptr;
    uint16_t secondClut = 0;
};

struct ModelDrawTarget {
    Render::PacketTag* table;  // ordering table
    int32_t entries;
    Render::PacketSpace* space;  // the frame's packet buffer
    int32_t nearestEntry = 3;    // depth indices are clamped into [nearestEntry, entries - 3]
    // Polygons whose average depth lies past `farthestDepth`, or whose corners all lie
    // beyond one edge of the screen rectangle [minX, maxX) x [minY, maxY), are left out.
    int32_t farthestDepth = INT32_MAX;
    int32_t minX = INT16_MIN, minY = INT16_MIN, maxX = INT16_MAX, maxY = INT16_MAX;
};

// Transforms every vertex by its limb's matrix, projects it and writes one packet per
// visible polygon of the three runs, linked at its average depth. Returns the packets
// written, or -1 (logged on "render" at debug) when the geometry fails its checks, a
// polygon has an unexpected code, or the vertices exceed the capacity; packets stop
// without a message once the buffer is full.
int32_t SubmitModelPolygons(std::span<const uint8_t> geometry, uint32_t limbCount, const uint16_t polygonCounts[3],
                            const Render::Matrix4096* limbMatrices, const ModelPolygonStyle& style,
                            const ModelDrawTarget& target);

// The soft shadow: 18 ground points in three rings around (x, y, z) of `radius`,
// through the view matrix; Gouraud semi-transparent triangles with subtractive
// blending, grey falling from `intensity` to half and to 0. Back-facing triangles and
// depths outside 8..7943 are skipped. Returns the triangles written; when fewer than 32
// bytes remain it logs "Actor shadow primitive buffer exhausted" once and stops.
int32_t DrawActorShadow(int32_t x, int32_t y, int32_t z, int32_t radius, int32_t intensity,
                        const Render::Matrix4096& view, const ModelDrawTarget& target);

// Pose blending over limb entries: a == b copies the target; a == b / 2 takes the
// midpoint; otherwise t = a x 4096 / b and each angle moves by (t x d) >> 12 with d the
// difference wrapped into -4096..4095, each scale by (t x difference) >> 12.
void BlendLimbEntries(LimbEntry* out, const LimbEntry* target, int32_t count, bool angles, int32_t a, int32_t b);
// The difference of two angles (8192 per turn) the shorter way round.
int32_t WrapAngleDifference(int32_t from, int32_t to);

}  // namespace OV::Game
