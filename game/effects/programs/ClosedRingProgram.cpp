// The closed ring: three concentric rings of 16 vertices (inner, middle, outer)
// joined by two bands of 16 textured quads; a flat annulus at tilt 0, a cone or a
// cylinder as the tilt grows. It spins, its radius and width grow by rate and
// acceleration tracks, each ring takes its brightness from the plug-in's profile
// table, and it can emit child particles at its centre.

#include "core/Log.h"
#include "game/effects/programs/ProgramCommon.h"
#include "game/effects/programs/RingBands.h"
#include "render/gte/Geometry.h"

#include <cstddef>

namespace OV::Game {

namespace {

// The offsets and velocities accumulate from step to step, while the base size is read anew from
// its track each frame and added on top. A change in the size track therefore shows at once
// without disturbing the growth so far.
struct ClosedRingState {
    ProgramHeader header;
    int32_t radiusOffset;
    int32_t radiusVelocity;
    int32_t widthOffset;
    int32_t widthVelocity;
    int32_t spin;
    int32_t frame;
    EffectTextureFrameCursor cursor;
};
static_assert(sizeof(ClosedRingState) == 72 && offsetof(ClosedRingState, radiusOffset) == 4 &&
              offsetof(ClosedRingState, frame) == 24 && offsetof(ClosedRingState, cursor) == 32);

void LogCreate(const ClosedRingState& s, uint32_t argument) {
    EffectDefinition d{};
    ProgramDefinition(s.header, d);
    const EffectBlockTable* table = CurrentEffectBlockTable();
    const int32_t tables = EffectFrameTableCount();
    Core::LogFormat(Core::LogLevel::Debug, "effects.texture",
                    "closed ring init definition={} parameter=0x{:X} table={} program={} context={} "
                    "request_effect={} tables={}",
                    s.header.definitionIndex, argument, d.byte202, d.byte203,
                    IsPrimaryEffectContext() ? "primary" : "secondary", CurrentEffectRequestId(), tables);
    // The range test comes first so that the slot lookup is not reached with an index above 3.
    const bool empty = d.byte202 > 3 || table->slots[kEffectSlotFrameTable0 + d.byte202].data == nullptr;
    if (d.byte202 > 3 || int32_t(d.byte202) >= tables || empty) {
        Core::LogFormat(Core::LogLevel::Debug, "effects.texture",
                        "closed ring definition={} parameter=0x{:X} table={} program={}", s.header.definitionIndex,
                        argument, d.byte202, d.byte203);
    }
}

void Step(ClosedRingState& s, bool fourWrap) {
    EffectDefinition d{};
    if (!ProgramDefinition(s.header, d)) return;
    CopyProgramFlags(d);
    const int32_t f = s.frame;
    // The position of the middle ring across the width, in 4096ths; it sets that ring's radius,
    // height and texture row together.
    const int32_t m = Track1(d, 23, 48, f);
    const uint8_t* profiles = BoundPluginData().ringProfiles;
    // Returning here, before anything accumulates, leaves growth, spin and texture frame where
    // they were.
    if (profiles == nullptr) {
        ReportMissingPluginTable(PluginTable::Profiles, "closed ring");
        return;
    }
    // Bits 2 to 4 of the byte select one of eight 4-byte profiles: 0x0D masks to 0x0C, profile 3,
    // at byte 12. The first three bytes are the inner, middle and outer levels.
    const uint8_t* profile = profiles + 4 * ((DefinitionByte(d, 7) & 0x1C) / 4);

    int32_t position[3];
    Track3(d, 8, 24, f, position);
    ApplyAnchor(d.flags & 7, d.anchorNode, position);
    int32_t size[3], tilt[3], spinRange[2];
    int16_t rates[3], rates2[3], accels[3], accels2[3];
    Track3(d, 9, 36, f, size);
    Track3Short(d, 13, 76, f, rates);
    Track3Short(d, 13, 88, f, rates2);
    Track3Short(d, 14, 100, f, accels);
    Track3Short(d, 14, 112, f, accels2);
    Track3(d, 10, 52, f, tilt);
    Track2(d, 12, 164, f, spinRange);

    // Acceleration builds up in the velocity, while the rate is added afresh each step and is not
    // stored. From rest with rate 10 and acceleration 2, the offset becomes 12 and then 26. The
    // width follows the same scheme with the second components.
    s.radiusVelocity = Add32(s.radiusVelocity, accels[0]);
    s.radiusOffset = Add32(s.radiusOffset, Add32(rates[0], s.radiusVelocity));
    const int32_t radius = Add32(s.radiusOffset, size[0]);
    s.widthVelocity = Add32(s.widthVelocity, accels[1]);
    s.widthOffset = Add32(s.widthOffset, Add32(rates[1], s.widthVelocity));
    const int32_t width = Add32(s.widthOffset, size[1]);

    // The tilt splits the width between radius and height. With radius 100, width 40 and m = 2048,
    // tilt 0 gives radii 100, 120, 140 at height 0; tilt 1024 gives radius 100 three times at
    // heights 0, 20, 40.
    const int32_t sine = Render::SineFixed(tilt[0]);
    const int32_t cosine = Render::CosineFixed(tilt[0]);
    const int32_t outerHeight = MulShift12(sine, width);
    const int32_t middle = MulShift12(width, m);
    const int32_t middleHeight = MulShift12(sine, middle);
    const int32_t radii[3] = {radius, Add32(radius, MulShift12(middle, cosine)),
                              Add32(radius, MulShift12(width, cosine))};
    const int32_t heights[3] = {0, middleHeight, outerHeight};

    // The spin is a running sum of random steps, so equal bounds give a steady turn. It may wrap
    // at 32 bits without a visible jump, because 2^32 is a whole number of 4096-unit turns.
    s.spin = Add32(s.spin, RandomInclusive(spinRange[0], spinRange[1]));
    const int32_t angle = s.spin;

    uint32_t colours[3];
    for (int i = 0; i < 3; ++i) {
        const int32_t level = profile[i];
        colours[i] = PackColour(ScaledChannel(level, d.colourSequences[0], f),
                                ScaledChannel(level, d.colourSequences[1], f),
                                ScaledChannel(level, d.colourSequences[2], f), kCommandGouraudTexturedQuad);
    }

    // ProjectPoint works with the matrix set here, so the load has to precede the vertex loops.
    LoadDefinitionMatrix(d);
    ProjectedPoint rings[3][kRingVertices];
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < kRingVertices; ++k) {
            // Steps of 256 divide the 4096-unit turn into 16, and the last vertex stops one step
            // short of the first instead of repeating it.
            const int32_t b = Add32(angle, 256 * k);
            // The vertices are formed in 16 bits, so a radius or position beyond that range wraps
            // around.
            const Render::ShortVector v{
                int16_t(int16_t(MulShift12(radii[i], Render::CosineFixed(b))) + int16_t(position[0])),
                int16_t(int16_t(heights[i]) + int16_t(position[1])),
                int16_t(int16_t(MulShift12(radii[i], Render::SineFixed(b))) + int16_t(position[2])), 0};
            rings[i][k] = ProjectPoint(v);
        }
    }

    StepTextureFrame(&s.cursor);
    FrameRecordView frame;
    CurrentFrameRecord(s.cursor, frame);
    // The middle row uses the same m as the middle ring, which keeps the texture evenly spread
    // over both bands: with a frame height of 64 and m = 2048 it lies 32 rows down.
    const uint8_t v[3] = {frame.v, uint8_t(frame.v + (m * frame.height >> 12)), uint8_t(frame.v + frame.height)};
    const RingColumns columns =
        fourWrap ? FourWrapColumns(frame.u, frame.width) : SingleWrapColumns(frame.u, frame.width);
    DrawRingBands(rings, 3, colours, v, columns, frame.clut, frame.texturePage);

    int32_t centre[3] = {position[0], position[1], position[2]};
    // Uses the anchored position, so children follow the ring's node; radius, tilt and spin have
    // no effect on where they appear.
    EmitChildParticles(d, centre);
}

// Shared by the four entry points below, which cover each combination of the two switches:
// fourWrap chooses how texture columns are laid round the ring, and logs affects creation alone.
int32_t Run(EffectObject* object, uint32_t message, uint32_t argument, bool fourWrap, bool logs) {
    return RunStateProgram<ClosedRingState>(
        object, message, argument,
        [&](ClosedRingState& state, const EffectDefinition& d) {
            // The cursor is bound before LogCreate runs, and both use byte202 as the frame table
            // and byte203 as the frame program. The arc placement reads the same two bytes as ring
            // divisions, so their meaning depends on the program.
            ResetAndBindCursor(state.cursor, d.byte202, d.byte203);
            if (logs) LogCreate(state, argument);
        },
        [&](ClosedRingState& state) { Step(state, fourWrap); });
}

}  // namespace

int32_t ClosedRingProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a, false, true); }
int32_t FourWrapClosedRingProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a, true, true); }
int32_t RingVariantProgramA(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a, true, false); }
int32_t RingVariantProgramB(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a, false, false); }

}  // namespace OV::Game
