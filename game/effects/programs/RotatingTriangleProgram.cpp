// The rotating triangle: a small rigid solid of light (a crystal, a star, a shard)
// of 10 points from the plug-in's shape table, scaled, turned by three
// accumulating angles, placed and drawn as 16 textured triangles whose corners and
// texels come from the plug-in's triangle table. It can emit child particles.

#include "game/base/ViewContext.h"
#include "game/effects/programs/ProgramCommon.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstddef>

namespace OV::Game {

namespace {

// angles holds only the turning built up from the rates; the base angles are added afresh each
// step.
struct RotatingTriangleState {
    ProgramHeader header;
    int32_t frame;
    EffectTextureFrameCursor cursor;
    int16_t angles[3];
};
// The angles end at byte 54, and two bytes of tail padding bring the size to 56.
static_assert(sizeof(RotatingTriangleState) == 56 && offsetof(RotatingTriangleState, frame) == 4 &&
              offsetof(RotatingTriangleState, cursor) == 8 && offsetof(RotatingTriangleState, angles) == 48);

constexpr int kPoints = 10;
constexpr int kTriangles = 16;

// Works in two transforms: the shape's points are scaled, turned and placed first, then projected
// with the definition's matrix. The triangle table finally joins the projected points.
void Step(RotatingTriangleState& s) {
    EffectDefinition d{};
    if (!ProgramDefinition(s.header, d)) return;
    CopyProgramFlags(d);
    const int32_t f = s.frame;
    const EffectPluginData& block = BoundPluginData();
    // Without both tables the step ends here, before the angles or the texture cursor advance and
    // before any child particle is emitted.
    if (block.solidPoints == nullptr || block.solidTriangles == nullptr) {
        ReportMissingPluginTable(block.solidPoints == nullptr ? PluginTable::SolidPoints : PluginTable::SolidTriangles,
                                 "rotating triangle");
        return;
    }
    int32_t position[3], outer[3], base[3], rates[3];
    int16_t inner[3];
    Track3(d, 8, 24, f, position);
    // Comes before position is put to use, so the solid and its child particles share the anchored
    // point.
    ApplyAnchor(d.flags & 7, d.anchorNode, position);
    Track3(d, 9, 36, f, outer);
    Track3Short(d, 16, 136, f, inner);

    // Two colours, one from the colour sequences and one from the curves at 76, 80 and 84; each
    // point's selector picks between them.
    uint32_t colours[2];
    colours[0] = PackColour(DoubledChannel(d.colourSequences[0], f), DoubledChannel(d.colourSequences[1], f),
                            DoubledChannel(d.colourSequences[2], f), kCommandGouraudTexturedTriangle);
    const auto halfCurve = [&](size_t offset) { return DoubledChannel(uint16_t(DefinitionHalf(d, offset)), f); };
    colours[1] = PackColour(halfCurve(76), halfCurve(80), halfCurve(84), kCommandGouraudTexturedTriangle);

    Render::ShortVector points[kPoints];
    for (int k = 0; k < kPoints; ++k) {
        const Render::ShortVector& p = block.solidPoints[k];
        // The first four points take the outer scale and the other six the inner one. With 4096 as
        // 1, a coordinate of 100 at scale 2048 becomes 50. The pad field is passed on because it
        // holds the point's colour selector.
        const int32_t sx = k < 4 ? outer[0] : inner[0];
        const int32_t sy = k < 4 ? outer[1] : inner[1];
        const int32_t sz = k < 4 ? outer[2] : inner[2];
        points[k] = {int16_t(MulShift12(p.x, sx)), int16_t(MulShift12(p.y, sy)), int16_t(MulShift12(p.z, sz)), p.pad};
    }

    Track3(d, 10, 52, f, base);
    Track3(d, 11, 64, f, rates);
    Render::ShortVector turn{};
    // Rates are stored, base angles are not: from zero, a rate of 64 with a base of 512 turns by
    // 576 and then 640.
    for (int axis = 0; axis < 3; ++axis) s.angles[axis] = int16_t(s.angles[axis] + rates[axis]);
    turn.x = int16_t(s.angles[0] + base[0]);
    turn.y = int16_t(s.angles[1] + base[1]);
    turn.z = int16_t(s.angles[2] + base[2]);
    Render::Matrix4096 placement;
    Render::RotationMatrixFromAngles(turn, placement);
    for (int i = 0; i < 3; ++i) placement.t[i] = position[i];
    Render::SetRotationMatrix(placement);
    Render::SetTranslationFromMatrix(placement);
    for (Render::ShortVector& p : points) {
        // The transformed vector is read back into the same point, so the selector is saved first
        // and restored afterwards.
        const int16_t selector = p.pad;
        Render::LoadVertex(p);
        Render::TransformVertexNoProjection();
        Render::ReadTransformedShort(p);
        p.pad = selector;
    }

    // Overwrites the placement matrix, so it must follow the loop above and precede the
    // projections below.
    LoadDefinitionMatrix(d);
    ProjectedPoint projected[kPoints];
    for (int k = 0; k < kPoints; ++k) projected[k] = ProjectPoint(points[k]);

    StepTextureFrame(&s.cursor);
    FrameRecordView fr;
    CurrentFrameRecord(s.cursor, fr);
    const uint32_t w = fr.width, h = fr.height;
    // Six texels forming a triangle on the frame: top middle, two at half height, three along the
    // bottom. For a 32 × 32 frame the offsets are (16, 0), (8, 16), (24, 16), (0, 32), (16, 32)
    // and (32, 32).
    const uint8_t texels[6][2] = {
        {uint8_t(fr.u + w / 2), fr.v},
        {uint8_t(fr.u + w / 4), uint8_t(fr.v + h / 2)},
        {uint8_t(fr.u + 3 * w / 4), uint8_t(fr.v + h / 2)},
        {fr.u, uint8_t(fr.v + h)},
        {uint8_t(fr.u + w / 2), uint8_t(fr.v + h)},
        {uint8_t(fr.u + w), uint8_t(fr.v + h)},
    };

    for (int t = 0; t < kTriangles; ++t) {
        // Each entry has six bytes: three point indices, then three byte offsets into the texel
        // pairs. Offset 6 means pair 3, the bottom left texel.
        const uint8_t* entry = block.solidTriangles + 6 * t;
        bool valid = true;
        PrimitiveCorner corners[3];
        int32_t sum = 0;
        for (int c = 0; c < 3 && valid; ++c) {
            const uint8_t point = entry[c];
            const uint8_t offset = entry[3 + c];
            // Point indices below 10, texel offsets even and at most 10, selectors 0 or 1.
            if (point >= kPoints || (offset & 1) != 0 || offset > 10) {
                valid = false;
                break;
            }
            const int16_t selector = points[point].pad;
            // The selector indexes the two colours, so any other value drops this triangle while
            // the loop goes on.
            if (selector != 0 && selector != 1) {
                valid = false;
                break;
            }
            sum += projected[point].depth;
            corners[c] = {colours[selector], projected[point].xy, texels[offset / 2][0], texels[offset / 2][1]};
        }
        // valid is tested first because a rejected entry leaves a partial sum. A sum of 6143 gives
        // depth 2047, the last table entry; 6144 would give 2048.
        if (!valid || sum > kTriangleDepthSumLimit || sum / 3 <= g_ViewNearDepth) continue;
        AddTexturedTriangle(sum / 3, corners, fr.clut, fr.texturePage);
    }
    // Reached even when no triangle passed its tests, so emission does not depend on the solid
    // being drawn.
    EmitChildParticles(d, position);
}

int32_t Run(EffectObject* object, uint32_t message, uint32_t argument) {
    return RunStateProgram<RotatingTriangleState>(
        object, message, argument,
        [&](RotatingTriangleState& state, const EffectDefinition& d) {
            // Binds the cursor from the definition's texture table and frame program, which
            // StepTextureFrame then advances once per completed Step.
            ResetAndBindCursor(state.cursor, d.textureTable, d.frameProgram);
        },
        [&](RotatingTriangleState& state) { Step(state); });
}

}  // namespace

int32_t RotatingTriangleProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a); }

}  // namespace OV::Game
