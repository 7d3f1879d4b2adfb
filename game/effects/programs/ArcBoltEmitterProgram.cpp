// The arc bolts: up to 8 cubic bolts from near an emission centre to near a target
// centre, bent through two control points drawn anew every frame so that they
// writhe like lightning. Every interval all bolts get new ends. The textured form
// draws each bolt as a ribbon of 8 quads, the line form as 8 flat lines.

#include "game/base/GameHeap.h"
#include "game/base/Random.h"
#include "game/effects/programs/ArcPlacement.h"
#include "game/effects/programs/ProgramCommon.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace OV::Game {

namespace {

constexpr int32_t kMostBolts = 8;
// Nine points along a bolt bound its eight segments.
constexpr int32_t kSamples = 9;

// Both forms begin with this state, which lets Run and Step handle them through one pointer. The
// bolts buffer belongs to the state, and boltCount is kept within its size.
struct LineBoltState {
    ProgramHeader header;
    int16_t boltCount;
    uint8_t lacksCounter;  // the emission shape needs the plug-in's counter and it has none
    ArcPoints* bolts;
    int32_t emissionCountdown;
    int32_t frame;
};
static_assert(sizeof(LineBoltState) == 24 && offsetof(LineBoltState, bolts) == 8 &&
              offsetof(LineBoltState, emissionCountdown) == 16 && offsetof(LineBoltState, frame) == 20);

struct TexturedBoltState {
    LineBoltState line;
    EffectTextureFrameCursor cursor;
};
static_assert(sizeof(TexturedBoltState) == 64 && offsetof(TexturedBoltState, cursor) == 24);

// Records the buffer holds: the larger count value, within 0..8.
int32_t BufferRecords(const EffectDefinition& d) {
    // The larger value covers a count that grows as well as one that shrinks: 3 and 6 reserve 6
    // records, 12 reserves 8.
    return std::clamp<int32_t>(std::max(DefinitionHalf(d, 192), DefinitionHalf(d, 194)), 0, kMostBolts);
}

// Needs j of at least 1, since it divides by j; 1 gives no jitter. With j = 100, a draw of 130
// gives 30 - 50 = -20.
int32_t Jitter(int32_t j) { return NextRandom() % j - j / 2; }

// Without jitter, k = 0 gives -2560 and each further step adds 1536, so k = 4 gives 3584.
int32_t SampleParameter(int32_t k, int32_t jitter) { return k * 1536 - 2560 + Jitter(jitter); }

// Samples the bolt, finds a normal for each segment, then pushes every sample out to both sides
// along its normal; adjoining quads share those corners, so the ribbon has no gaps.
void DrawRibbon(const ArcPoints& bolt, int32_t jitter, int32_t halfWidth, uint32_t colour,
                int32_t layer, const FrameRecordView& fr) {
    ProjectedPoint points[kSamples];
    int32_t parameters[kSamples];
    for (int32_t k = 0; k < kSamples; ++k) {
        parameters[k] = SampleParameter(k, jitter);
        points[k] = ProjectPoint(ArcPoint(bolt, parameters[k]));
    }
    int32_t normals[kSamples - 1];
    for (int32_t k = 0; k + 1 < kSamples; ++k) {
        // xy packs x in the low half and y in the high half; the int16_t casts bring back the sign
        // of off-screen coordinates.
        const int32_t dx = int16_t(points[k + 1].xy & 0xFFFF) - int16_t(points[k].xy & 0xFFFF);
        const int32_t dy = int16_t(points[k + 1].xy >> 16) - int16_t(points[k].xy >> 16);
        normals[k] = Render::Atan2Fixed(dy, dx) - 1024;
    }
    PrimitiveCorner plus[kSamples], minus[kSamples];
    for (int32_t k = 0; k < kSamples; ++k) {
        // Inner samples take the mean of the two adjoining normals, while the end samples have
        // only one segment to follow.
        const int32_t angle =
            k == 0 ? normals[0] : k == kSamples - 1 ? normals[k - 1] : (normals[k - 1] + normals[k]) / 2;
        // Taking u from the jittered parameter ties the texture to the curve. A parameter of 3584
        // with width 64 gives 7680 * 64 / 12288 = 40 texels past fr.u.
        const uint8_t u = uint8_t(fr.u + Mul32(parameters[k] + 4096, fr.width) / 12288);
        const int32_t x = int16_t(points[k].xy & 0xFFFF), y = int16_t(points[k].xy >> 16);
        const int32_t ox = MulDiv4096(halfWidth, Render::CosineFixed(angle));
        const int32_t oy = MulDiv4096(halfWidth, Render::SineFixed(angle));
        // The mask stops the sign bits of a negative x from overwriting y.
        plus[k] = {colour, (uint32_t(x + ox) & 0xFFFF) | uint32_t(y + oy) << 16, u, fr.v};
        minus[k] = {colour, (uint32_t(x - ox) & 0xFFFF) | uint32_t(y - oy) << 16, u, uint8_t(fr.v + fr.height)};
    }
    for (int32_t k = 0; k + 1 < kSamples; ++k) {
        int32_t depth = 0;
        // A segment without a usable depth is skipped alone; the others are still drawn.
        if (!PairDepthFromSum(points[k].depth + points[k + 1].depth, depth)) continue;
        const PrimitiveCorner q[4] = {plus[k], plus[k + 1], minus[k], minus[k + 1]};
        AddTexturedQuad(ApplyLayerMode(layer, depth), q, fr.clut, fr.texturePage);
    }
}

// Unlike the ribbon, the line form pins its first and last points to p0 and p3, so only the seven
// points between them jitter.
void DrawLines(const EffectDefinition& d, const ArcPoints& bolt, int32_t jitter, uint32_t colour, int32_t layer) {
    ProjectedPoint points[kSamples];
    points[0] = ProjectPoint(bolt.p0);
    for (int32_t k = 0; k < 7; ++k) points[k + 1] = ProjectPoint(ArcPoint(bolt, SampleParameter(k, jitter)));
    points[8] = ProjectPoint(bolt.p3);
    const uint32_t blend = (d.flags >> 26) & 3;
    for (int32_t k = 0; k + 1 < kSamples; ++k) {
        int32_t depth = 0;
        if (!PairDepthFromSum(points[k].depth + points[k + 1].depth, depth)) continue;
        AddLine(ApplyLayerMode(layer, depth), blend, colour, points[k].xy, points[k + 1].xy);
    }
}

void Step(LineBoltState& s, EffectTextureFrameCursor* cursor) {
    EffectDefinition d{};
    if (!ProgramDefinition(s.header, d)) return;
    CopyProgramFlags(d);
    const int32_t f = s.frame;
    // The count track may extrapolate beyond the buffer: keep it to the records it holds.
    const int32_t records = s.bolts != nullptr ? BufferRecords(d) : 0;
    // A missing buffer gives 0 records, so nothing is placed or drawn.
    s.boltCount = int16_t(std::clamp<int32_t>(Track1(d, 22, 192, f), 0, records));
    if (s.lacksCounter != 0) return;
    const ArcRecords bolts{reinterpret_cast<uint8_t*>(s.bolts), sizeof(ArcPoints), s.boltCount};
    // An interval of 5 places new ends every fifth frame: the countdown is set to 5, drops to 4 in
    // the same frame and reaches 0 four frames later. Intervals of 1 or less place them every
    // frame.
    if (s.emissionCountdown <= 0) {
        if (!EmitArcStarts(d, f, bolts)) {
            ReportMissingPluginTable(PluginTable::Counter, cursor != nullptr ? "arc bolts" : "line arc bolts");
            // Latched so that the missing table is reported once, not on every frame.
            s.lacksCounter = 1;
            return;
        }
        PlaceArcEnds(d, f, bolts);
        s.emissionCountdown = DefinitionHalf(d, 116);
    }
    --s.emissionCountdown;
    // Runs after any new ends are placed, so the bolts are bent to fit their current ends.
    BendArcs(d, f, bolts);

    const uint32_t command = cursor != nullptr ? kCommandGouraudTexturedQuad : kCommandFlatLine;
    const uint32_t colour = PackColour(DoubledChannel(d.colourSequences[0], f), DoubledChannel(d.colourSequences[1], f),
                                       DoubledChannel(d.colourSequences[2], f), command);
    LoadDefinitionMatrix(d);
    // The lower bound of 1 keeps Jitter from dividing by zero.
    const int32_t jitter = std::max(Track1(d, 23, 48, f), 1);
    const int32_t layer = DefinitionHalf(d, 112);
    if (cursor != nullptr) {
        const int32_t halfWidth = Track1(d, 14, 100, f) / 2;
        // Stepped once per frame, outside the loop, so all bolts show the same texture frame.
        StepTextureFrame(cursor);
        FrameRecordView fr;
        CurrentFrameRecord(*cursor, fr);
        for (int32_t i = 0; i < s.boltCount; ++i) DrawRibbon(s.bolts[i], jitter, halfWidth, colour, layer, fr);
    } else {
        for (int32_t i = 0; i < s.boltCount; ++i) DrawLines(d, s.bolts[i], jitter, colour, layer);
    }
}

// Clearing the pointer and the count makes a second call harmless, as when destroy follows a step
// that has already ended the program.
void FreeBolts(LineBoltState& s) {
    if (s.bolts != nullptr) GameHeapFreeTop(s.bolts);
    s.bolts = nullptr;
    s.boltCount = 0;
}

int32_t Run(EffectObject* object, uint32_t message, uint32_t argument, bool textured) {
    auto* s = object != nullptr ? static_cast<LineBoltState*>(object->state) : nullptr;
    // A null cursor is what tells Step to draw lines.
    EffectTextureFrameCursor* cursor = s != nullptr && textured ? &reinterpret_cast<TexturedBoltState*>(s)->cursor : nullptr;
    switch (message) {
        case kEffectMessageCreate: {
            const uint32_t bytes = textured ? sizeof(TexturedBoltState) : sizeof(LineBoltState);
            s = static_cast<LineBoltState*>(CreateProgramState(object, bytes, argument));
            if (s == nullptr) return 1;
            EffectDefinition d{};
            ProgramDefinition(s->header, d);
            const int32_t records = BufferRecords(d);
            if (records > 0) {
                const uint32_t size = uint32_t(records) * sizeof(ArcPoints);
                s->bolts = static_cast<ArcPoints*>(GameHeapAllocTop(size));
                // The count may rise between two placements and bring in records without ends yet;
                // zeroing keeps those from holding leftover heap data.
                if (s->bolts != nullptr) std::memset(static_cast<void*>(s->bolts), 0, size);
            }
            if (textured) ResetAndBindCursor(reinterpret_cast<TexturedBoltState*>(s)->cursor, d.textureTable, d.frameProgram);
            return 1;
        }
        case kEffectMessageStep: {
            if (s == nullptr) return 0;
            Step(*s, cursor);
            // Advanced after Step, so the tracks are evaluated at the old frame number first.
            ++s->frame;
            const int32_t result = EndProgramStep(s->header);
            if (result == 0) FreeBolts(*s);
            return result;
        }
        case kEffectMessageStop:
            // Frees nothing here: the bolts stay until a step returns 0 or the object is
            // destroyed.
            if (s != nullptr) s->header.endCountdown = 1;
            return 1;
        case kEffectMessageDestroy:
            if (s != nullptr) FreeBolts(*s);
            return 0;
        default: return 1;
    }
}

}  // namespace

int32_t ArcBoltEmitterProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a, true); }
int32_t LineArcBoltEmitterProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run(o, m, a, false); }

}  // namespace OV::Game
