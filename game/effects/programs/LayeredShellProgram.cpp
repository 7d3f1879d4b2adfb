// The layered shells: a closed textured shell (a dome, a bulb, a flame, a sphere)
// made of rings of 16 points from the plug-in's shape table, each ring stretched by
// its own horizontal and vertical scale and joined to the next by a band of 16
// quads. The narrow family draws the table's 5 rings; the wide one 9, running from
// the last shape ring through ring 0 and back out mirrored in y.

#include "game/effects/programs/ProgramCommon.h"
#include "game/effects/programs/RingBands.h"

#include <cstddef>

namespace OV::Game {

namespace {

// The state of a shell with five or nine rings. RunStateProgram requires the header to come first
// and a member called frame, and it starts with every field cleared, so the shell begins with no
// offset and no velocity.
template <int Rings>
struct LayeredShellState {
    ProgramHeader header;
    int32_t horizontalOffset;
    int32_t horizontalVelocity;
    int32_t verticalOffset;
    int32_t verticalVelocity;
    int32_t frame;
    // One brightness per drawn ring, filled once at Create; Step only scales it by the colour
    // curves.
    int32_t levels[Rings];
    EffectTextureFrameCursor cursor;
};
// The cursor begins on an 8-byte boundary: five levels end at 44 and nine at 60, so four bytes of
// padding bring it to 48 and 64.
static_assert(sizeof(LayeredShellState<5>) == 88 && offsetof(LayeredShellState<5>, levels) == 24 &&
              offsetof(LayeredShellState<5>, cursor) == 48);
static_assert(sizeof(LayeredShellState<9>) == 104 && offsetof(LayeredShellState<9>, cursor) == 64);

template <int Rings>
void FillLevels(LayeredShellState<Rings>& s, const EffectDefinition& d) {
    // The top six flag bits plus one give the curve number, so flags of 0x0C000000 hold 3 there
    // and name curve 4.
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    // A curve number beyond the count or of length 0 means no level curve.
    const bool curve = d.flags >= 0x4000000u && CurveBytes((d.flags >> 26) + 1, bytes, length);
    for (int k = 0; k < Rings; ++k) {
        // The curve is stretched over the rings whatever its length: five bytes over nine rings
        // read indices 0, 0, 1, 1, 2, 2, 3, 3, 4.
        const int32_t b = curve ? SpreadCurveSample(bytes, length, k, Rings) : 128;
        // Levels are doubled curve bytes, so 64 gives 128; a byte of 128 gives 255, because 256
        // would not fit a colour byte.
        s.levels[k] = b == 128 ? 255 : 2 * b;
    }
}

// Draws one frame. When the definition or the shape table is absent it returns before the offsets
// move, yet RunStateProgram still advances the frame and the end countdown.
template <int Rings>
void Step(LayeredShellState<Rings>& s, bool fourWrap) {
    EffectDefinition d{};
    if (!ProgramDefinition(s.header, d)) return;
    CopyProgramFlags(d);
    const int32_t f = s.frame;
    const Render::ShortVector* shape = BoundPluginData().shellShape;
    if (shape == nullptr) {
        ReportMissingPluginTable(PluginTable::ShellShape, Rings == 5 ? "layered shell" : "wide layered shell");
        return;
    }
    int32_t centre[3];
    Track3(d, 8, 24, f, centre);
    ApplyAnchor(d.flags & 7, d.anchorNode, centre);
    int32_t base[3], unused3[3], unused2[2];
    int16_t rates[3], ringRates[3], accels[3], ringAccels[3];
    Track3(d, 9, 36, f, base);
    Track3Short(d, 13, 76, f, rates);
    Track3Short(d, 13, 88, f, ringRates);
    Track3Short(d, 14, 100, f, accels);
    Track3Short(d, 14, 112, f, ringAccels);
    Track3(d, 11, 64, f, unused3);
    Track2(d, 12, 164, f, unused2);

    // Velocity grows before it is added, so acceleration acts in the same frame. With a rate of 10
    // and an acceleration of 2 the offset is 12 after one Step and 26 after two.
    s.verticalVelocity = Add32(s.verticalVelocity, accels[1]);
    s.verticalOffset = Add32(s.verticalOffset, Add32(rates[1], s.verticalVelocity));
    s.horizontalVelocity = Add32(s.horizontalVelocity, accels[0]);
    s.horizontalOffset = Add32(s.horizontalOffset, Add32(rates[0], s.horizontalVelocity));
    // The base is sampled afresh and added to a local only; storing the sum would add it again on
    // each frame.
    int32_t vertical = Add32(s.verticalOffset, base[1]);
    int32_t horizontal = Add32(s.horizontalOffset, base[0]);
    int32_t verticalStep = 0, horizontalStep = 0;

    ProjectedPoint rings[Rings][kRingVertices];
    Render::ShortVector vertices[Rings][kRingVertices];
    uint32_t colours[Rings];
    for (int i = 0; i < Rings; ++i) {
        const bool mirrored = Rings == 9 && i > 4;
        // In the wide family i 0 to 4 read shape rings 4 down to 0 and i 5 to 8 read rings 1 to 4,
        // so ring 0 is drawn once and both halves meet there.
        const int ring = Rings == 5 ? i : (i <= 4 ? 4 - i : i - 4);
        for (int j = 0; j < kRingVertices; ++j) {
            const Render::ShortVector& p = shape[ring * kRingVertices + j];
            const int32_t y = mirrored ? -int32_t(p.y) : p.y;
            // The shape holds 4.12 factors, so 4096 times a scale of 300 gives 300. Products and
            // sums are cut to 16 bits and can wrap.
            vertices[i][j] = {int16_t(int16_t(MulShift12(horizontal, p.x)) + int16_t(centre[0])),
                              int16_t(int16_t(MulShift12(vertical, y)) + int16_t(centre[1])),
                              int16_t(int16_t(MulShift12(horizontal, p.z)) + int16_t(centre[2])), 0};
        }
        const int32_t level = s.levels[i];
        colours[i] = PackColour(ScaledChannel(level, d.colourSequences[0], f),
                                ScaledChannel(level, d.colourSequences[1], f),
                                ScaledChannel(level, d.colourSequences[2], f), kCommandGouraudTexturedQuad);
        // Applied after the ring is built, so the first ring keeps the plain scale. A ring rate of
        // 100 with a ring acceleration of 10 adds 0, 110, 230 and 360 to the first four rings.
        verticalStep = Add32(verticalStep, ringAccels[1]);
        vertical = Add32(vertical, Add32(ringRates[1], verticalStep));
        horizontalStep = Add32(horizontalStep, ringAccels[0]);
        horizontal = Add32(horizontal, Add32(ringRates[0], horizontalStep));
    }

    LoadDefinitionMatrix(d);
    for (int i = 0; i < Rings; ++i)
        for (int j = 0; j < kRingVertices; ++j) rings[i][j] = ProjectPoint(vertices[i][j]);

    StepTextureFrame(&s.cursor);
    FrameRecordView fr;
    CurrentFrameRecord(s.cursor, fr);
    uint8_t v[Rings];
    // The shift divides by the number of bands, 4 or 8: a height of 32 over five rings gives rows
    // 0, 8, 16, 24 and 32 from the top texel.
    for (int i = 0; i < Rings; ++i) v[i] = uint8_t(fr.v + (fr.height * i >> (Rings == 5 ? 2 : 3)));
    const RingColumns columns = fourWrap ? FourWrapColumns(fr.u, fr.width) : SingleWrapColumns(fr.u, fr.width);
    DrawRingBands(rings, Rings, colours, v, columns, fr.clut, fr.texturePage);
}

template <int Rings>
int32_t Run(EffectObject* object, uint32_t message, uint32_t argument, bool fourWrap) {
    using State = LayeredShellState<Rings>;
    return RunStateProgram<State>(
        object, message, argument,
        [&](State& state, const EffectDefinition& d) {
            // Levels are read from the curve at Create only, unlike the tracks, which Step samples
            // on each frame.
            FillLevels(state, d);
            ResetAndBindCursor(state.cursor, d.byte202, d.byte203);
        },
        [&](State& state) { Step(state, fourWrap); });
}

}  // namespace

int32_t LayeredShellProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run<5>(o, m, a, false); }
int32_t FourWrapLayeredShellProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run<5>(o, m, a, true); }
int32_t WideLayeredShellProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run<9>(o, m, a, false); }
int32_t FourWrapWideLayeredShellProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run<9>(o, m, a, true); }

}  // namespace OV::Game
