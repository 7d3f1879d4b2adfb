// The stacked ring: a textured tube of five rings of sixteen vertices (four bands,
// 64 quads). Each ring may turn, widen and rise against the one below by
// increments that grow ring by ring: a cylinder, a cone, a vortex or a funnel. The
// tube widens, rises and spins from rate tracks with a random turn per frame, and
// its brightness falls off along a brightness curve.

#include "game/effects/programs/ProgramCommon.h"
#include "game/effects/programs/RingBands.h"
#include "render/gte/Geometry.h"

#include <cstddef>

namespace OV::Game {

namespace {

// The band count, the brightness array and the texture rows follow from this, but the offsets
// asserted below and the division by 4 in the texture rows hold for five rings only.
constexpr int kRings = 5;

// What lasts from frame to frame. Radius, height and angle are running totals, so a track that
// returns to zero stops further growth but does not undo what has built up.
struct StackedRingState {
    ProgramHeader header;
    int32_t radius;
    int32_t radialSpeed;
    int32_t height;
    int32_t heightSpeed;
    int32_t angle;
    int32_t frame;
    int32_t brightness[kRings];
    EffectTextureFrameCursor cursor;
};
// Five 4-byte brightness levels from offset 28 end at 48, where the cursor begins; adding a ring
// or a field breaks this check.
static_assert(sizeof(StackedRingState) == 88 && offsetof(StackedRingState, radius) == 4 &&
              offsetof(StackedRingState, brightness) == 28 && offsetof(StackedRingState, cursor) == 48);

// The top six bits of the flags choose the curve: 0 is none, and k asks for curve k + 1. Without a
// usable curve the rings take sample 128. Samples are doubled, so 64 gives 128, while 128 itself
// gives 255 because 256 would not fit a colour byte.
void FillBrightness(StackedRingState& s, const EffectDefinition& d) {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    const uint32_t k = d.flags >> 26;
    const bool curve = k != 0 && CurveBytes(k + 1, bytes, length);
    for (int n = 0; n < kRings; ++n) {
        const int32_t b = curve ? SpreadCurveSample(bytes, length, n, kRings) : 128;
        s.brightness[n] = b == 128 ? 255 : 2 * b;
    }
}

// Advances the running totals, builds and projects the rings, then draws the bands. It reads the
// frame counter without moving it, and it leaves the state untouched when the definition can't be
// had.
void Step(StackedRingState& s, bool repeated) {
    EffectDefinition d{};
    if (!ProgramDefinition(s.header, d)) return;
    CopyProgramFlags(d);
    const int32_t f = s.frame;
    int32_t centre[3];
    Track3(d, 8, 24, f, centre);
    ApplyAnchor(d.flags & 7, d.anchorNode, centre);
    int32_t base[2], turnSteps[3], rates[2], ringSteps[2], accels[2], ringGrowth[2], turn[2];
    Track2(d, 9, 36, f, base);
    Track3(d, 11, 64, f, turnSteps);
    Track2(d, 13, 76, f, rates);
    Track2(d, 13, 88, f, ringSteps);
    Track2(d, 14, 100, f, accels);
    Track2(d, 14, 112, f, ringGrowth);
    Track2(d, 12, 164, f, turn);

    // The acceleration joins the speed before the speed joins the radius. From speed 0, an
    // acceleration of 2 and a rate of 10 widen the tube by 12, then 14, then 16.
    s.radialSpeed = Add32(s.radialSpeed, accels[0]);
    s.radius = Add32(s.radius, Add32(s.radialSpeed, rates[0]));
    s.heightSpeed = Add32(s.heightSpeed, accels[1]);
    s.height = Add32(s.height, Add32(s.heightSpeed, rates[1]));
    s.angle = Add32(s.angle, RandomInclusive(turn[0], turn[1]));

    uint32_t colours[kRings];
    for (int n = 0; n < kRings; ++n) {
        const int32_t level = s.brightness[n];
        colours[n] = PackColour(ScaledChannel(level, d.colourSequences[0], f),
                                ScaledChannel(level, d.colourSequences[1], f),
                                ScaledChannel(level, d.colourSequences[2], f), kCommandGouraudTexturedQuad);
    }

    // Loaded ahead of the vertex loop, since ProjectPoint is handed no matrix.
    LoadDefinitionMatrix(d);
    ProjectedPoint rings[kRings][kRingVertices];
    int32_t r = Add32(s.radius, base[0]);
    int32_t a = s.angle;
    int32_t y = 0;
    int32_t spacing = Add32(s.height, base[1]);
    // Ring 0 uses the base values; the growths enter after it. Turn steps of {100, 10, 0} put the
    // rings at angles 0, 110, 230, 360 and 500 from the first.
    int32_t turnGrowth = 0, turnGrowth2 = 0, radiusGrowth = 0, spacingGrowth = 0;
    for (int n = 0; n < kRings; ++n) {
        for (int j = 0; j < kRingVertices; ++j) {
            // Sixteen steps of 256 make the full turn of 4096.
            const int32_t b = Add32(a, 256 * j);
            const Render::ShortVector v{int16_t(Add32(centre[0], MulShift12(r, Render::CosineFixed(b)))),
                                        int16_t(Add32(centre[1], y)),
                                        int16_t(Add32(centre[2], MulShift12(r, Render::SineFixed(b)))), 0};
            rings[n][j] = ProjectPoint(v);
        }
        turnGrowth2 = Add32(turnGrowth2, turnSteps[2]);
        turnGrowth = Add32(Add32(turnGrowth, turnSteps[1]), turnGrowth2);
        a = Add32(Add32(a, turnSteps[0]), turnGrowth);
        spacingGrowth = Add32(spacingGrowth, ringGrowth[1]);
        // The step is added into the spacing itself, so it builds up even without growth: a
        // spacing of 50 with a step of 5 puts the rings at heights 0, 55, 115, 180 and 250.
        spacing = Add32(Add32(ringSteps[1], spacing), spacingGrowth);
        y = Add32(y, spacing);
        radiusGrowth = Add32(radiusGrowth, ringGrowth[0]);
        r = Add32(r, Add32(ringSteps[0], radiusGrowth));
    }

    StepTextureFrame(&s.cursor);
    FrameRecordView fr;
    CurrentFrameRecord(s.cursor, fr);
    uint8_t v[kRings];
    // Five rows span the record's height and wrap as bytes: v 200 and height 64 give 200, 216,
    // 232, 248 and 8.
    for (int n = 0; n < kRings; ++n) v[n] = uint8_t(fr.v + n * fr.height / 4);
    RingColumns columns;
    if (repeated) {
        columns = FourWrapColumns(fr.u, fr.width);
    } else {
        // One texture width goes once round the tube. With u 0 and width 64, quad 15 runs from 60
        // to 64 although quad 0 starts at 0, which is why left and right edges are kept apart.
        for (int c = 0; c < kRingVertices; ++c) {
            columns.left[c] = uint8_t(fr.u + c * fr.width / 16);
            columns.right[c] = uint8_t(fr.u + (c + 1) * fr.width / 16);
        }
    }
    DrawRingBands(rings, kRings, colours, v, columns, fr.clut, fr.texturePage);
}

int32_t Run(EffectObject* object, uint32_t message, uint32_t argument, bool repeated) {
    return RunStateProgram<StackedRingState>(
        object, message, argument,
        [&](StackedRingState& state, const EffectDefinition& d) {
            FillBrightness(state, d);
            ResetAndBindCursor(state.cursor, d.byte202, d.byte203);
        },
        [&](StackedRingState& state) { Step(state, repeated); });
}

}  // namespace

int32_t StackedRingProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a, false); }
int32_t RepeatedStackedRingProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a, true); }

}  // namespace OV::Game
