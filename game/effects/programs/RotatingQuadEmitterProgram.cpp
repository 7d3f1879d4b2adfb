// The rotating quad emitter: a spinning, widening band of textured semi-transparent
// quads around a point (a halo, shock ring or swirl) in three rings of 16 points,
// the inner band from the inner to the middle ring and the outer band from there to
// the outer ring, optionally emitting particles at its centre.

#include "core/Log.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectNodes.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/programs/ProgramCommon.h"
#include "game/effects/programs/RotatingQuadEmitter.h"
#include "render/gte/Geometry.h"

#include <cstddef>
#include <cstring>

namespace OV::Game {

// Static storage starts as zeros, so RotatingQuadEmitterProgram2 reads base channels of 0 until
// the table is filled.
uint8_t g_RotatingQuadColours[kRotatingQuadColourCount][3];

namespace {

// Eight rows match the three-bit index taken in Step, so no definition byte can select a row
// outside the table.
constexpr uint8_t kBuiltinColours[kRotatingQuadColourCount][3] = {
    {255, 255, 255}, {128, 128, 128}, {255, 128, 0}, {0, 128, 255},
    {0, 255, 0},     {255, 0, 255},   {0, 128, 0},   {128, 0, 128},
};

// Step builds each ring from four angles and their quarter turns, so this count must stay 4 × 4.
constexpr int kRingPoints = 16;
constexpr int kRings = 3;
constexpr uint16_t kNodeAnchorUsed = 2;

// Radius, height, their velocities and the angle build up from step to step; Step only reads
// frame, as the position on the definition's tracks.
struct RotatingQuadState {
    ProgramHeader header;  // life, definition
    int32_t radius;
    int32_t radiusVelocity;
    int32_t height;
    int32_t heightVelocity;
    uint32_t angle;
    int32_t frame;
    EffectTextureFrameCursor cursor;
};
// Four bytes of padding lie between frame and cursor, which is why cursor starts at 32 and not at
// 28.
static_assert(sizeof(RotatingQuadState) == 72 && offsetof(RotatingQuadState, radius) == 4 &&
              offsetof(RotatingQuadState, angle) == 20 && offsetof(RotatingQuadState, frame) == 24 &&
              offsetof(RotatingQuadState, cursor) == 32);

// Flags of node definition `index`; 0 when the node table does not hold it.
uint16_t NodeFlags(uint32_t index) {
    if (index >= EffectNodeDefinitionCount()) return 0;
    const EffectBlockEntry& nodes = CurrentEffectBlockTable()->slots[kEffectSlotNodes];
    // The whole entry has to fit, so the end of entry `index` is compared with the block length,
    // not its start.
    if (nodes.data == nullptr || (index + 1) * sizeof(EffectNodeDefinition) > nodes.length) return 0;
    uint16_t flags = 0;
    // The flags are the first two bytes of a definition; copying them avoids any demand on the
    // alignment of the block data.
    std::memcpy(&flags, nodes.data + index * sizeof(EffectNodeDefinition), 2);
    return flags;
}

// Runs one step: samples the tracks at the current frame, advances the size and the angle,
// projects three rings, draws two bands and last emits particles. Without a definition it returns
// before any state changes.
void Step(RotatingQuadState& s, const uint8_t (&colours)[kRotatingQuadColourCount][3]) {
    EffectDefinition d{};
    if (!ProgramDefinition(s.header, d)) return;
    const int32_t f = s.frame;
    CopyProgramFlags(d);
    const int32_t k = Track1(d, 23, 48, f);
    // Bits 2-4 choose the row: a byte of 0x0C gives row 3, which is {0, 128, 255} in the built-in
    // table.
    const uint8_t* base = colours[(DefinitionByte(d, 7) >> 2) & 7];

    // The node whose matrix and position the emitter follows.
    const EffectNodeRecord* node = nullptr;
    // A refused index leaves node null, and the effect goes on without a node instead of ending.
    if (d.anchorNode >= kEffectNodeRecordCount) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "rotating quad emitter: node {} refused (16 nodes)",
                        d.anchorNode);
    } else {
        node = ProgramNode(d.anchorNode);
    }
    // Governs the projection matrix and the emission point. Position mode 2 below needs only a
    // node, so it can add the node's position while the view matrix is still used.
    const bool followNode = node != nullptr && (NodeFlags(d.anchorNode) & kNodeAnchorUsed) != 0;

    int32_t centre[3];
    Track3(d, 8, 24, f, centre);
    switch (d.flags & 7) {
        case 2:
            if (node != nullptr)
                for (int i = 0; i < 3; ++i) centre[i] = Add32(centre[i], node->position[i]);
            break;
        case 1: {
            const Render::Matrix4096& v = g_ViewContext.viewMatrix;
            // Results go into a separate array because each row reads all three old centre values.
            // Only the 3 × 3 part is applied, with 4096 as 1, and no translation is added.
            int32_t r[3];
            for (int i = 0; i < 3; ++i)
                r[i] = Add32(Add32(Mul32(v.m[3 * i], centre[0]), Mul32(v.m[3 * i + 1], centre[1])),
                             Mul32(v.m[3 * i + 2], centre[2])) >> 12;
            std::memcpy(centre, r, sizeof(r));
            break;
        }
        default: break;
    }
    // Written through x as an array of three, which relies on y and z following x directly.
    for (int i = 0; i < 3; ++i) (&g_ViewContext.effect.position.x)[i] = centre[i];

    int32_t offset[2], increment[2], acceleration[2], spin[2];
    Track2(d, 9, 36, f, offset);
    Track2(d, 13, 76, f, increment);
    Track2(d, 14, 100, f, acceleration);
    const int32_t tilt = Track1(d, 10, 52, f);
    Track2(d, 12, 164, f, spin);

    // The velocity is advanced before it is used, and the increment never enters it. From zero,
    // acceleration 2 and increment 5 give radius 7 after one step (velocity 2) and 16 after two
    // (velocity 4).
    s.radiusVelocity = Add32(s.radiusVelocity, acceleration[0]);
    s.radius = Add32(s.radius, Add32(s.radiusVelocity, increment[0]));
    s.heightVelocity = Add32(s.heightVelocity, acceleration[1]);
    s.height = Add32(s.height, Add32(s.heightVelocity, increment[1]));
    // The offsets are added to this step's size only and not stored, so a changing offset does not
    // pile up in the state.
    const int32_t w = Add32(s.radius, offset[0]);
    const int32_t v = Add32(s.height, offset[1]);

    int32_t radii[kRings], heights[kRings];
    RotatingQuadRings(w, v, tilt, k, radii, heights);
    // A new amount is drawn each step from the spin range. The unsigned sum may wrap freely: 2^32
    // is a multiple of 4096, so the masked angle below stays continuous.
    s.angle += uint32_t(RandomInclusive(spin[0], spin[1]));

    const uint32_t colour = PackColour(ScaledChannel(base[0], d.colourSequences[0], f),
                                       ScaledChannel(base[1], d.colourSequences[1], f),
                                       ScaledChannel(base[2], d.colourSequences[2], f), kCommandGouraudTexturedQuad);

    // followNode is true only with a non-null node, which makes the dereference valid. The matrix
    // must be loaded before the ProjectPoint calls below.
    LoadProgramMatrix(followNode ? &node->worldMatrix : nullptr);
    ProjectedPoint points[kRings][kRingPoints];
    // Four angles 256 apart cover a quarter turn, and each is turned into the other three
    // quarters, so four sine and cosine pairs serve 16 points. Point 9 has j = 1 and q = 2: angle
    // 256 plus a half turn is 2304, or 9 × 256.
    for (int j = 0; j < 4; ++j) {
        const int32_t a = int32_t((s.angle + 256u * uint32_t(j)) & 0xFFF);
        const int32_t c = Render::CosineFixed(a), sn = Render::SineFixed(a);
        for (int r = 0; r < kRings; ++r) {
            const int32_t x = MulShift12(radii[r], c), z = MulShift12(radii[r], sn);
            // Quarter turns: (x, z) -> (-z, x) -> (-x, -z) -> (z, -x).
            const int32_t turned[4][2] = {{x, z}, {-z, x}, {-x, -z}, {z, -x}};
            for (int q = 0; q < 4; ++q) {
                const Render::ShortVector p{int16_t(Add32(centre[0], turned[q][0])),
                                            int16_t(Add32(centre[1], heights[r])),
                                            int16_t(Add32(centre[2], turned[q][1])), 0};
                points[r][4 * q + j] = ProjectPoint(p);
            }
        }
    }

    // Steps the cursor before the frame is read, so the quads use the frame reached in this step.
    StepTextureFrame(&s.cursor);
    FrameRecordView fr;
    CurrentFrameRecord(s.cursor, fr);
    const uint8_t left = fr.u, right = uint8_t(fr.u + fr.width);
    // The inner band shows only the share k of the frame's rows, the outer band all of them: with
    // k = 2048 and a height of 32, 16 rows and 32 rows.
    const uint8_t bands[2][2] = {{fr.v, uint8_t(fr.v + MulShift12(k, fr.height))},
                                 {fr.v, uint8_t(fr.v + fr.height)}};
    for (int band = 0; band < 2; ++band) {
        for (int i = 0; i < kRingPoints; ++i) {
            const int n = (i + 1) % kRingPoints;
            const ProjectedPoint* lo = points[band];
            const ProjectedPoint* hi = points[band + 1];
            int32_t depth = 0;
            // Drops this quad alone; the rest of the band is still drawn.
            if (!QuadDepthFromSum(lo[i].depth + lo[n].depth + hi[i].depth + hi[n].depth, depth)) continue;
            const PrimitiveCorner q[4] = {{colour, lo[i].xy, left, bands[band][0]},
                                          {colour, lo[n].xy, right, bands[band][0]},
                                          {colour, hi[i].xy, left, bands[band][1]},
                                          {colour, hi[n].xy, right, bands[band][1]}};
            AddTexturedQuad(depth, q, fr.clut, fr.texturePage);
        }
    }

    // The field counts from 1, with 0 meaning no emission: emitter 3 selects row 2.
    if (d.emitter != 0) {
        const uint32_t row = d.emitter - 1u;
        if (row >= CurrentEffectBlockTable()->definitionCount || g_CurrentEffectInstance == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "effects", "rotating quad emitter: emission row {} refused ({} rows)",
                            row, CurrentEffectBlockTable()->definitionCount);
            // Only the emission is lost here, since both bands have already been added.
            return;
        }
        int32_t at[3] = {centre[0], centre[1], centre[2]};
        if (followNode) {
            // Replaces the matrix used for projection, so this has to stay after the last
            // ProjectPoint call.
            Render::SetRotationMatrix(node->localMatrix);
            Render::SetTranslationFromMatrix(node->localMatrix);
            Render::LongVector out;
            uint32_t flags = 0;
            Render::TransformVertexToLong({int16_t(at[0]), int16_t(at[1]), int16_t(at[2]), 0}, out, flags);
            at[0] = out.x;
            at[1] = out.y;
            at[2] = out.z;
        }
        EffectSpawnRecord spawn{};
        // Spawn positions carry 12 fraction bits, so 3 becomes 12288. The shift is done unsigned
        // because a coordinate may be negative.
        for (int i = 0; i < 3; ++i) spawn.position[i] = int32_t(uint32_t(at[i]) << 12);
        EmitEffectParticles(g_CurrentEffectInstance, row, 0, 0, &spawn);
    }
}

// Both entry points share this body and differ only in the colour table. The first callback binds
// the texture cursor from the definition, the second runs Step.
int32_t Run(EffectObject* object, uint32_t message, uint32_t argument,
            const uint8_t (&colours)[kRotatingQuadColourCount][3]) {
    return RunStateProgram<RotatingQuadState>(
        object, message, argument,
        [](RotatingQuadState& state, const EffectDefinition& d) {
            ResetAndBindCursor(state.cursor, d.byte202, d.byte203);
        },
        [&](RotatingQuadState& state) { Step(state, colours); });
}

}  // namespace

// The rings lie along one slanted line that starts at radius w and height 0. With w = 100, v = 40
// and k = 2048, tilt 0 gives a flat disc with radii 100, 120, 140, while tilt 1024 gives an
// upright wall of radius 100 with heights 0, 20, 40. At k = 4096 the middle and outer rings
// coincide.
void RotatingQuadRings(int32_t w, int32_t v, int32_t tilt, int32_t k, int32_t (&radii)[3], int32_t (&heights)[3]) {
    const int32_t c = Render::CosineFixed(tilt), s = Render::SineFixed(tilt);
    const int32_t stretched = MulShift12(v, k);
    radii[0] = w;
    heights[0] = 0;
    radii[1] = Add32(w, MulShift12(stretched, c));
    heights[1] = MulShift12(s, stretched);
    radii[2] = Add32(w, MulShift12(v, c));
    heights[2] = MulShift12(v, s);
}

// Its colours are constant, so this entry point does not depend on g_RotatingQuadColours having
// been filled.
int32_t RotatingQuadEmitterProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a, kBuiltinColours); }
// The same program reading its base colours from the battle module's table.
int32_t RotatingQuadEmitterProgram2(EffectObject* o, uint32_t m, uint32_t a) {
    return Run(o, m, a, g_RotatingQuadColours);
}

// The variant's body (plug-in 300 slot 3) is not known: its objects end on their first step.
int32_t RotatingQuadEmitterVariantProgram(EffectObject* o, uint32_t m, uint32_t a) { return EndOnFirstStepProgram(o, m, a); }

}  // namespace OV::Game
