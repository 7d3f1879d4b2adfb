/*
 * Fills in the four points of each arc in a run of records, then evaluates the finished cubic.
 * EmitArcStarts writes p0 and PlaceArcEnds writes p3, and both must be done before BendArcs, which
 * derives p1 and p2 from the line between them. The records are reached through a byte stride, so
 * any record type that begins with ArcPoints can be used. Some emission shapes advance a counter
 * owned by the plug-in, so successive bursts continue where the last one stopped. Emission and
 * bending both overwrite the geometry matrix registers, and a caller that projects afterwards has
 * to load its own matrix.
 */
#include "game/effects/programs/ArcPlacement.h"

#include "game/base/Random.h"
#include "game/effects/programs/ProgramCommon.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <algorithm>
#include <cstdint>

namespace OV::Game {

namespace {

uint32_t Shape(const EffectDefinition& d) { return (d.flags >> 3) & 7; }
// Bit 12 without bit 11 puts starts on the exact corners or ring points; otherwise they are
// scattered, except that both bits together make shape 1 keep its stored offsets.
bool Exact(const EffectDefinition& d) { return (d.flags & (1u << 12)) != 0 && (d.flags & (1u << 11)) == 0; }
bool BothPlacementBits(const EffectDefinition& d) { return (d.flags & (3u << 11)) == (3u << 11); }

// Point n of c divisions on the ellipse (S.x cos, 0, S.z sin), from angle 512.
void RingPoint(int32_t n, int32_t divisions, const int32_t* spread, int32_t* out) {
    // The step is a whole number, so 3 divisions give 1365 and stop one unit short of a full turn.
    // With 4 divisions the points fall at 512, 1536, 2560 and 3584, the corners of a rectangle.
    // The divisions must not be 0.
    const int32_t angle = 512 + n * (4096 / divisions);
    out[0] = MulShift12(spread[0], Render::CosineFixed(angle));
    out[1] = 0;
    out[2] = MulShift12(spread[2], Render::SineFixed(angle));
}

void LoadAnchorRotation(const EffectDefinition& d) {
    Render::Matrix4096 rotation;
    if (const EffectNodeRecord* node = ProgramNode(d.anchorNode)) {
        rotation = node->localMatrix;
    } else {
        rotation.m[0] = rotation.m[4] = rotation.m[8] = 4096;
    }
    Render::SetRotationMatrix(rotation);
    // Only offsets go through this matrix; the centre is added afterwards, so a leftover
    // translation would count as an extra shift.
    Render::ClearTranslation();
}

}  // namespace

bool EmissionUsesCounter(const EffectDefinition& d) {
    const uint32_t shape = Shape(d);
    return (shape == 1 && Exact(d)) || (shape >= 2 && shape <= 6);
}

bool EmitArcStarts(const EffectDefinition& d, int32_t frame, const ArcRecords& records) {
    const uint32_t shape = Shape(d);
    if (shape == 7) return true;  // start points stay as the records hold them
    uint32_t* counter = BoundPluginData().rotatingCounter;
    // Tested before any record is written or the counter is read, so a caller can give up with its
    // records unchanged.
    if (EmissionUsesCounter(d) && counter == nullptr) return false;
    int32_t centre[3], spread[3];
    Track3(d, 8, 24, frame, centre);
    ApplyAnchor(d.flags & 7, d.anchorNode, centre);
    Track3(d, 9, 36, frame, spread);
    LoadAnchorRotation(d);

    int32_t divisions = 4, used = 4;
    if (shape == 6) {
        // Shape 6 may use just part of its ring. With 12 divisions and 3 used, the starts go round
        // the angles 512, 853 and 1194. Both values are kept at 1 or more because they serve as
        // divisors.
        divisions = d.byte202 > 1 ? d.byte202 : 1;
        used = d.byte203 != 0 ? d.byte203 : divisions;
    }
    int32_t first[3] = {};
    // Taken once, before the loop advances the counter, so scattered starts in a burst all share
    // this end of their line. The remainder is needed because the counter is shared with shape 1,
    // which runs it up to 7.
    if (shape >= 2 && shape <= 6) RingPoint(int32_t(*counter % uint32_t(used)), divisions, spread, first);

    for (int32_t i = 0; i < records.count; ++i) {
        ArcPoints& arc = records[i];
        int32_t offset[3] = {};
        if (shape == 0) {
            // Two random angles place the start on the surface of an ellipsoid whose half axes are
            // the spread.
            const int32_t e = NextRandom();
            const int32_t g = NextRandom();
            const int32_t ce = Render::CosineFixed(e);
            offset[0] = MulShift12(Render::CosineFixed(g), MulShift12(ce, spread[0]));
            offset[1] = MulShift12(MulShift12(ce, spread[1]), Render::SineFixed(g));
            offset[2] = MulShift12(Render::SineFixed(e), spread[2]);
        } else if (shape == 1) {
            if (BothPlacementBits(d)) {
                offset[0] = arc.p0.x;
                offset[1] = arc.p0.y;
                offset[2] = arc.p0.z;
            } else if (Exact(d)) {
                *counter = (*counter + 1) % 8;
                // The sign tests visit all eight box corners as c runs from 0 to 7: c = 0 gives
                // (+, -, -), c = 1 gives (-, +, -) and c = 6 gives (+, +, +).
                const uint32_t c = *counter;
                offset[0] = (c & 1) != 0 ? -spread[0] : spread[0];
                offset[1] = ((c + 1) & 2) != 0 ? spread[1] : -spread[1];
                offset[2] = ((c + 1) & 4) != 0 ? spread[2] : -spread[2];
            } else {
                // Picks a box face, then a random point on it: face 3 fixes axis 1 at -spread[1]
                // and draws the other two. The faces are equally likely whatever their area.
                const int32_t face = NextRandom() % 6;
                const int32_t axis = face / 2;
                for (int32_t k = 0; k < 3; ++k)
                    offset[k] = k == axis ? ((face & 1) != 0 ? -spread[k] : spread[k])
                                          : RandomBetween(spread[k], -spread[k]);
            }
        } else {
            *counter = (*counter + 1) % uint32_t(used);
            int32_t point[3];
            RingPoint(int32_t(*counter), divisions, spread, point);
            if (Exact(d)) {
                for (int32_t k = 0; k < 3; ++k) offset[k] = point[k];
            } else {
                // The start lies on the straight line from first to this particle's ring point, at
                // fraction / 4096 of the way.
                const int32_t fraction = NextRandom() >> 3;
                for (int32_t k = 0; k < 3; ++k) offset[k] = first[k] + Mul32(point[k] - first[k], fraction) / 4096;
            }
        }
        // Bit 18 turns the offset with the anchor node, before the centre is added, so the centre
        // itself is not rotated.
        if ((d.flags & (1u << 18)) != 0) {
            Render::LongVector turned;
            Render::ApplyRotationRegisters({int16_t(offset[0]), int16_t(offset[1]), int16_t(offset[2]), 0}, turned);
            offset[0] = turned.x;
            offset[1] = turned.y;
            offset[2] = turned.z;
        }
        arc.p0 = {int16_t(Add32(offset[0], centre[0])), int16_t(Add32(offset[1], centre[1])),
                  int16_t(Add32(offset[2], centre[2])), 0};
    }
    return true;
}

void PlaceArcEnds(const EffectDefinition& d, int32_t frame, const ArcRecords& records) {
    int16_t centre[3], spread[3];
    Track3Short(d, 15, 124, frame, centre);
    Track3Short(d, 16, 136, frame, spread);
    int32_t target[3] = {centre[0], centre[1], centre[2]};
    const uint32_t anchor = (d.flags >> 6) & 7;
    // The target's anchor codes are numbered differently from ApplyAnchor's modes: 2 maps to mode
    // 1 and 3 to mode 2, and other codes leave the centre as the track gives it.
    if (anchor == 2) ApplyAnchor(1, 0, target);
    if (anchor == 3) ApplyAnchor(2, d.byte201, target);
    for (int32_t i = 0; i < records.count; ++i) {
        ArcPoints& arc = records[i];
        arc.p3 = {int16_t(Add32(target[0], RandomBetween(spread[0], -spread[0]))),
                  int16_t(Add32(target[1], RandomBetween(spread[1], -spread[1]))),
                  int16_t(Add32(target[2], RandomBetween(spread[2], -spread[2]))), 0};
    }
}

// Builds the root bit by bit from the top and rounds down. For a difference of (3, 4, 0) the
// square is 25: bit 4 is kept, 6 is too large, and 5 fits exactly. A single 16-bit span squared
// can already exceed 32 bits.
int32_t FlightLength(const Render::ShortVector& from, const Render::ShortVector& to) {
    const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y, dz = int64_t{to.z} - from.z;
    const uint64_t squared = uint64_t(dx * dx + dy * dy + dz * dz);
    uint64_t root = 0;
    for (uint64_t bit = uint64_t{1} << 17; bit != 0; bit >>= 1) {  // three 16-bit spans: below 2^17
        const uint64_t next = root | bit;
        if (next * next <= squared) root = next;
    }
    return int32_t(root);
}

void BendArcs(const EffectDefinition& d, int32_t frame, const ArcRecords& records) {
    int32_t baseAngles[2], angleRanges[2], alongRanges[2], along[2], offset1[2], offset2[2];
    Track2(d, 10, 52, frame, baseAngles);
    Track2(d, 11, 64, frame, angleRanges);
    Track2(d, 13, 76, frame, alongRanges);
    Track2(d, 12, 164, frame, along);
    Track2(d, 18, 148, frame, offset1);
    Track2(d, 19, 156, frame, offset2);
    for (int32_t i = 0; i < records.count; ++i) {
        ArcPoints& arc = records[i];
        const int32_t length = FlightLength(arc.p0, arc.p3);
        int32_t a[2], o[2], g[2];
        for (int k = 0; k < 2; ++k) {
            // A range of 0 skips the modulus, which would be undefined, and also consumes no
            // random number. The along draws, offset draws and angle draws follow one another in
            // that order, so reordering these loops changes what a given random sequence produces.
            const int32_t r = alongRanges[k];
            a[k] = along[k] + (r != 0 ? NextRandom() % r - r / 2 : 0);
        }
        const int32_t* offsets[2] = {offset1, offset2};
        for (int k = 0; k < 2; ++k) o[k] = offsets[k][0] + (offsets[k][1] != 0 ? NextRandom() % offsets[k][1] : 0);
        for (int k = 0; k < 2; ++k) {
            const int32_t range = angleRanges[k];
            g[k] = baseAngles[k] + (range != 0 ? NextRandom() % Mul32(2, range) - range : 0);
        }
        // In flight space x and y are the sideways bend, a distance at an angle, and z runs along
        // the line. The first control is measured from the start and the second from the end, in
        // 256ths of the length: with length 1000, 64 puts the first at 250 and -64 puts the second
        // at 750.
        const Render::ShortVector controls[2] = {
            {int16_t(MulShift12(o[0], Render::CosineFixed(g[0]))), int16_t(MulShift12(o[0], Render::SineFixed(g[0]))),
             int16_t(Mul32(length, a[0]) / 256), 0},
            {int16_t(MulShift12(o[1], Render::CosineFixed(g[1]))), int16_t(MulShift12(o[1], Render::SineFixed(g[1]))),
             int16_t(Add32(length, Mul32(length, a[1]) / 256)), 0},
        };
        const Render::LongVector from{arc.p0.x, arc.p0.y, arc.p0.z, 0};
        const Render::LongVector to{arc.p3.x, arc.p3.y, arc.p3.z, 0};
        Render::Matrix4096 flight;
        // Each arc needs its own matrix, whose translation is the start point, so the transform
        // takes the controls straight to world space.
        Render::BuildLookAtMatrix(from, to, flight);
        Render::SetRotationMatrix(flight);
        Render::SetTranslationVector(from);
        Render::ShortVector* out[2] = {&arc.p1, &arc.p2};
        for (int k = 0; k < 2; ++k) {
            Render::LoadVertex(controls[k]);
            Render::TransformVertexNoProjection();
            Render::LongVector world;
            Render::ReadTransformedLong(world);
            *out[k] = {int16_t(world.x), int16_t(world.y), int16_t(world.z), 0};
        }
    }
}

Render::ShortVector ArcPoint(const ArcPoints& points, int32_t t) {
    // Arcs run from −4096 to 8192 and bolts a little past both ends; far beyond them
    // the cubic's 32-bit products overflow, so a wild rate or jitter is held there.
    t = std::clamp(t, -6144, 10240);
    int16_t out[3];
    // Passing the address of x relies on x, y and z lying next to each other as 16-bit values.
    CubicInterpolate3(&points.p0.x, &points.p1.x, &points.p2.x, &points.p3.x, t, out);
    return {out[0], out[1], out[2], 0};
}

}  // namespace OV::Game
