// The wave grid: a horizontal sheet of 9 × 9 vertices (64 flat textured quads)
// around a centre. Its column and row spacing grows outward and changes from rate
// tracks, its vertices sway on two running sine waves and its texture scrolls with
// wrap-around. It draws from a fixed texture page and CLUT its definition names,
// in one colour, with layer modes.

#include "game/base/ViewContext.h"
#include "game/effects/programs/ProgramCommon.h"
#include "render/gte/Geometry.h"

#include <cstddef>

namespace OV::Game {

namespace {

// Spacings, speeds and phases are kept in 16 bits and wrap there. For the phases this is harmless:
// 65536 is sixteen whole turns of 4096, so the waves do not jump.
struct WaveGridState {
    ProgramHeader header;
    uint8_t uBase;
    uint8_t vBase;
    uint8_t uScroll;
    uint8_t vScroll;
    uint16_t texturePage;
    uint16_t clut;
    int16_t xSpacing;
    int16_t xSpeed;
    int16_t zSpacing;
    int16_t zSpeed;
    int16_t phaseA;
    int16_t phaseB;
    int32_t frame;
};
// The four texture bytes end at 6, the seven halfwords after texturePage end at 22, and two bytes
// of padding bring the frame counter to 24.
static_assert(sizeof(WaveGridState) == 28 && offsetof(WaveGridState, texturePage) == 6 &&
              offsetof(WaveGridState, xSpacing) == 10 && offsetof(WaveGridState, phaseB) == 20 &&
              offsetof(WaveGridState, frame) == 24);

constexpr int kGrid = 9;

// Positions of the 9 lines about a centre: line 4 ± k at ±(k h + k(k−1)/2 t + k(k−1)(k−2)/6 u).
void GridLines(int32_t centre, int32_t h, int32_t t, int32_t u, int32_t* out) {
    out[4] = centre;
    for (int32_t k = 1; k <= 4; ++k) {
        const int32_t offset = Add32(Add32(Mul32(k, h), Mul32(k * (k - 1) / 2, t)), Mul32(k * (k - 1) * (k - 2) / 6, u));
        out[4 + k] = Add32(centre, offset);
        out[4 - k] = Sub32(centre, offset);
    }
}

// The running offset is brought back below the wrap length: 60 moved by 8 with a wrap of 64 gives
// 4.
uint8_t Scroll(uint8_t scroll, int32_t speed, int32_t wrap) {
    if (wrap <= 0) return 0;  // no wrap: the texture stays put
    return uint8_t((scroll + speed) % wrap);
}

void Step(WaveGridState& s) {
    EffectDefinition d{};
    if (!ProgramDefinition(s.header, d)) return;
    CopyProgramFlags(d);
    const int32_t f = s.frame;
    int32_t centre[3];
    Track3(d, 8, 24, f, centre);
    ApplyAnchor(d.flags & 7, d.anchorNode, centre);
    int32_t half[3], amplitude[2], columnPhase[2], rates[2], growth[2], accels[2], growth2[2], speeds[2],
        rowPhase[2];
    Track3(d, 9, 36, f, half);
    const int32_t layer = Track1(d, 23, 48, f);
    Track2(d, 10, 52, f, amplitude);
    Track2(d, 11, 64, f, columnPhase);
    Track2(d, 13, 76, f, rates);
    Track2(d, 13, 88, f, growth);
    Track2(d, 14, 100, f, accels);
    Track2(d, 14, 112, f, growth2);
    Track2(d, 19, 156, f, speeds);
    Track2(d, 12, 164, f, rowPhase);
    const int32_t wrapU = DefinitionHalf(d, 148);
    const int32_t wrapV = DefinitionHalf(d, 152);

    // Speed first, then spacing, so an acceleration already shows in the frame that samples it.
    s.xSpeed = int16_t(s.xSpeed + accels[0]);
    s.xSpacing = int16_t(s.xSpacing + s.xSpeed + rates[0]);
    s.zSpeed = int16_t(s.zSpeed + accels[1]);
    s.zSpacing = int16_t(s.zSpacing + s.zSpeed + rates[1]);
    // The phases advance per frame by the same amount that separates two columns. With steady
    // tracks each column therefore takes on the phase its right-hand neighbour had a frame
    // earlier, and the wave travels across the sheet.
    s.phaseA = int16_t(s.phaseA + columnPhase[0]);
    s.phaseB = int16_t(s.phaseB + columnPhase[1]);

    int32_t columns[kGrid], rows[kGrid];
    // half[0] and half[1] are added to the stored spacings; half[2] is no distance but the bias
    // added to the quads' depth below.
    GridLines(centre[0], Add32(half[0], s.xSpacing), growth[0], growth2[0], columns);
    GridLines(centre[2], Add32(half[1], s.zSpacing), growth[1], growth2[1], rows);

    const uint32_t colour = PackColour(DoubledChannel(d.colourSequences[0], f), DoubledChannel(d.colourSequences[1], f),
                                       DoubledChannel(d.colourSequences[2], f), kCommandFlatTexturedQuad);
    uint8_t u[kGrid], v[kGrid];
    for (int k = 0; k < kGrid; ++k) {
        // The wrap length is spread over the eight cells, so a length of 64 gives steps of 8. The
        // offsets are used before Scroll moves them, so the new values show from the next frame.
        u[k] = uint8_t(s.uBase + s.uScroll + k * wrapU / 8);
        v[k] = uint8_t(s.vBase + s.vScroll + k * wrapV / 8);
    }
    s.uScroll = Scroll(s.uScroll, speeds[0], wrapU);
    s.vScroll = Scroll(s.vScroll, speeds[1], wrapV);

    LoadDefinitionMatrix(d);
    ProjectedPoint points[kGrid][kGrid];
    // Local copies: the row steps shift the waves within this frame and must not reach the stored
    // phases.
    int32_t rowA = s.phaseA, rowB = s.phaseB;
    for (int i = 0; i < kGrid; ++i) {
        for (int j = 0; j < kGrid; ++j) {
            const int32_t a = Add32(rowA, Mul32(j, columnPhase[0]));
            const int32_t b = Add32(rowB, Mul32(j, columnPhase[1]));
            // The sway moves x and z only. Each vertex has the centre's y, so the sheet is flat
            // until the matrix is applied.
            const Render::ShortVector vertex{int16_t(Add32(columns[j], MulDiv4096(Render::SineFixed(a), amplitude[0]))),
                                             int16_t(centre[1]),
                                             int16_t(Add32(rows[i], MulDiv4096(Render::CosineFixed(b), amplitude[1]))), 0};
            points[i][j] = ProjectPoint(vertex);
        }
        rowA = Add32(rowA, rowPhase[0]);
        rowB = Add32(rowB, rowPhase[1]);
    }

    for (int i = 0; i + 1 < kGrid; ++i) {
        for (int j = 0; j + 1 < kGrid; ++j) {
            const int32_t sum =
                points[i][j].depth + points[i][j + 1].depth + points[i + 1][j].depth + points[i + 1][j + 1].depth;
            // The mean depth of the four corners plus the bias decides for the whole quad: it is
            // dropped, not clipped, when past 2047 or not beyond the near depth. The test comes
            // before the layer mode, which thus receives depths in range.
            int32_t depth = Add32(sum / 4, half[2]);
            if (depth > 2047 || depth <= g_ViewNearDepth) continue;
            depth = ApplyLayerMode(layer, depth);
            // The corners go row by row, left before right, not round the outline.
            const PrimitiveCorner q[4] = {{0, points[i][j].xy, u[j], v[i]},
                                          {0, points[i][j + 1].xy, u[j + 1], v[i]},
                                          {0, points[i + 1][j].xy, u[j], v[i + 1]},
                                          {0, points[i + 1][j + 1].xy, u[j + 1], v[i + 1]}};
            AddFlatTexturedQuad(depth, colour, q, s.clut, s.texturePage);
        }
    }
}

int32_t Run(EffectObject* object, uint32_t message, uint32_t argument) {
    return RunStateProgram<WaveGridState>(
        object, message, argument,
        [&](WaveGridState& state, const EffectDefinition& d) {
            state.uBase = DefinitionByte(d, 172);
            state.vBase = DefinitionByte(d, 176);
            // The low three bits come from byte202, 0x18 is fixed, and flag bits 26 to 28 land in
            // bits 5 to 7: values 2 and 1 give 2 + 24 + 32 = 58. The shift binds tighter than the
            // ors.
            state.texturePage = uint16_t((d.byte202 & 7) | 0x18 | ((d.flags >> 26) & 7) << 5);
            state.clut = uint16_t(15408 + 64 * (d.byte203 & 7));
        },
        [&](WaveGridState& state) { Step(state); });
}

}  // namespace

int32_t WaveGridProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a); }
// The second copy of the program; it behaves the same.
int32_t WaveGridProgram2(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a); }

}  // namespace OV::Game
