// The multi-quad ring: a textured band of nine columns on an arc and three rows
// across it (sixteen quads in an inner and an outer strip). Its tilt lays it flat,
// stands it up as a wall or opens it as a cone; it widens, rises and turns from rate
// tracks and can emit child particles at its centre.

#include "game/effects/programs/ProgramCommon.h"
#include "render/gte/Geometry.h"

#include <cstddef>

namespace OV::Game {

namespace {

// The state kept between frames. The speeds accumulate acceleration, while radius, height and
// angle accumulate movement on top of the base tracks, and all of them start at 0.
struct MultiQuadRingState {
    ProgramHeader header;
    int32_t radius;
    int32_t radialSpeed;
    // A length measured along the tilted band, not a vertical height: tilt splits it into a radial
    // and a vertical part.
    int32_t height;
    int32_t heightSpeed;
    int32_t angle;
    int32_t frame;
    EffectTextureFrameCursor cursor;
};
static_assert(sizeof(MultiQuadRingState) == 72 && offsetof(MultiQuadRingState, radius) == 4 &&
              offsetof(MultiQuadRingState, frame) == 24 && offsetof(MultiQuadRingState, cursor) == 32);

// Nine columns bound eight quads, which is why the arc and texel steps below divide by 8.
constexpr int kColumns = 9;
constexpr int kRows = 3;

// Moves the ring by one frame, then builds, projects and draws it. A missing definition or
// intensity table ends the call before any movement.
void Step(MultiQuadRingState& s, bool transposed) {
    EffectDefinition d{};
    if (!ProgramDefinition(s.header, d)) return;
    CopyProgramFlags(d);
    const int32_t f = s.frame;
    // The place of the middle row across the band, with 4096 as the full width. It sets both the
    // geometry and the texels of that row, so the two strips keep the texture in proportion.
    const int32_t o = Track1(d, 23, 48, f);
    const uint8_t* intensities = BoundPluginData().intensities;
    if (intensities == nullptr) {
        ReportMissingPluginTable(PluginTable::Intensities, "multi-quad ring");
        return;
    }
    // Bits 2 to 4 of the byte choose one of eight 4-byte entries: 0x0D chooses entry 3, at offset
    // 12. The mask keeps the index within the table.
    const uint8_t* intensity = intensities + 4 * ((DefinitionByte(d, 7) >> 2) & 7);

    int32_t centre[3];
    Track3(d, 8, 24, f, centre);
    ApplyAnchor(d.flags & 7, d.anchorNode, centre);
    int32_t base[2], rates[2], accels[2], arc[2], turn[2];
    Track2(d, 9, 36, f, base);
    Track2(d, 13, 76, f, rates);
    Track2(d, 14, 100, f, accels);
    const int32_t tilt = Track1(d, 10, 52, f);
    Track2(d, 11, 64, f, arc);
    Track2(d, 12, 164, f, turn);

    s.radialSpeed = Add32(s.radialSpeed, accels[0]);
    s.radius = Add32(s.radius, Add32(s.radialSpeed, rates[0]));
    s.heightSpeed = Add32(s.heightSpeed, accels[1]);
    s.height = Add32(s.height, Add32(s.heightSpeed, rates[1]));
    // The turn is drawn anew for each frame between the two ends; equal ends give a steady spin.
    s.angle = Add32(s.angle, RandomInclusive(turn[0], turn[1]));

    const int32_t cosT = Render::CosineFixed(tilt);
    const int32_t sinT = Render::SineFixed(tilt);
    const int32_t length = Add32(s.height, base[1]);
    const int32_t r0 = Add32(s.radius, base[0]);
    const int32_t partial = MulShift12(length, o);
    // With r0 200, length 100 and o 2048, a cosine of 4096 and sine of 0 give radii 200, 250, 300
    // and no lift. A cosine of 0 and sine of 4096 keep all radii at 200 and lift the rows by 0, 50
    // and 100.
    const int32_t radii[kRows] = {r0, Add32(r0, MulShift12(partial, cosT)), Add32(r0, MulShift12(length, cosT))};
    const int32_t lifts[kRows] = {0, MulShift12(sinT, partial), MulShift12(length, sinT)};

    uint32_t colours[kRows];
    for (int r = 0; r < kRows; ++r) {
        colours[r] = PackColour(ScaledChannel(intensity[r], d.colourSequences[0], f),
                                ScaledChannel(intensity[r], d.colourSequences[1], f),
                                ScaledChannel(intensity[r], d.colourSequences[2], f), kCommandGouraudTexturedQuad);
    }

    LoadDefinitionMatrix(d);
    ProjectedPoint points[kRows][kColumns];
    for (int i = 0; i < kColumns; ++i) {
        // The first arc value spreads forward from the angle and the second is centred on it. At
        // angle 0, values of 2048 and 0 cover 0 to 2048, while 0 and 2048 cover -1024 to 1024.
        const int32_t a = int16_t(Add32(s.angle, Mul32(i, arc[0]) / 8 + Mul32(i, arc[1]) / 8 - arc[1] / 2));
        const int32_t c = Render::CosineFixed(a);
        const int32_t sn = Render::SineFixed(a);
        for (int r = 0; r < kRows; ++r) {
            // Division rounds toward zero, where a shift would round down, so points on opposite
            // sides of the centre get offsets of equal size.
            const Render::ShortVector v{int16_t(Add32(centre[0], MulDiv4096(radii[r], c))),
                                        int16_t(Add32(centre[1], lifts[r])),
                                        int16_t(Add32(centre[2], MulDiv4096(radii[r], sn))), 0};
            points[r][i] = ProjectPoint(v);
        }
    }

    StepTextureFrame(&s.cursor);
    FrameRecordView fr;
    CurrentFrameRecord(s.cursor, fr);
    // Texels along the arc (columns) and across the band (rows).
    uint8_t along[kColumns];
    uint8_t across[kRows];
    // Transposing runs the arc along the texture's height instead of its width; the geometry stays
    // the same.
    const int32_t alongBase = transposed ? fr.v : fr.u;
    const int32_t alongSize = transposed ? fr.height : fr.width;
    const int32_t acrossBase = transposed ? fr.u : fr.v;
    const int32_t acrossSize = transposed ? fr.width : fr.height;
    for (int i = 0; i < kColumns; ++i) along[i] = uint8_t(alongBase + i * alongSize / 8);
    across[0] = uint8_t(acrossBase);
    across[1] = uint8_t(acrossBase + (acrossSize * o >> 12));
    across[2] = uint8_t(acrossBase + acrossSize);

    const auto corner = [&](int r, int i) {
        return PrimitiveCorner{colours[r], points[r][i].xy, transposed ? across[r] : along[i],
                               transposed ? along[i] : across[r]};
    };
    for (int r = 0; r + 1 < kRows; ++r) {
        for (int i = 0; i + 1 < kColumns; ++i) {
            int32_t depth = 0;
            const int32_t sum = points[r][i].depth + points[r][i + 1].depth + points[r + 1][i].depth +
                                points[r + 1][i + 1].depth;
            // Depth is decided for each quad, so a rejected one leaves a gap and the others are
            // still drawn.
            if (!QuadDepthFromSum(sum, depth)) continue;
            if (transposed) {
                // The middle two corners swap places, so that in both forms the second corner
                // differs from the first in u and the third differs in v.
                const PrimitiveCorner q[4] = {corner(r, i), corner(r + 1, i), corner(r, i + 1), corner(r + 1, i + 1)};
                AddTexturedQuad(depth, q, fr.clut, fr.texturePage);
            } else {
                const PrimitiveCorner q[4] = {corner(r, i), corner(r, i + 1), corner(r + 1, i), corner(r + 1, i + 1)};
                AddTexturedQuad(depth, q, fr.clut, fr.texturePage);
            }
        }
    }
    // Children start at the anchored centre even when no quad was drawn. This must follow the
    // projection, since with flags bit 17 it replaces the loaded matrix.
    EmitChildParticles(d, centre);
}

int32_t Run(EffectObject* object, uint32_t message, uint32_t argument, bool transposed) {
    return RunStateProgram<MultiQuadRingState>(
        object, message, argument,
        [&](MultiQuadRingState& state, const EffectDefinition& d) {
            ResetAndBindCursor(state.cursor, d.textureTable, d.frameProgram);
        },
        [&](MultiQuadRingState& state) { Step(state, transposed); });
}

}  // namespace

int32_t MultiQuadRingProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a, false); }
// Reads the intensity entry as one word; the same behaviour as the base form.
int32_t MultiQuadRingProgram2(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a, false); }
int32_t TransposedMultiQuadRingProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a, true); }

}  // namespace OV::Game
