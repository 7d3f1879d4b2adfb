// The arc particles: a burst of particles that all start in the first frame, each
// flying along its own cubic arc from near an emission centre to near a target
// centre in a random number of frames, drawn as a textured ribbon along its last
// positions. The short form keeps 5 positions and up to 16 particles, the wide
// form 9 positions and up to 8.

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

// The doubled distance suits the steering in Fly, where covering a remaining distance s in n
// frames from speed v takes the acceleration 2s / n² - 2v / n. The landing parameter itself is
// 0x3000000; shifted right by 12 it is 12288, and less 4096 it gives 8192, the place of p3 on the
// cubic.
constexpr int32_t kFlightEnd = 0x6000000;  // twice the parameter at the landing point

// ArcPoints has to stay the first member, because Records passes the array to the placement
// functions as bytes plus a stride. The trail is a ring buffer: trailHead indexes the newest
// position and trailLength says how many positions, counted back from it, are valid. The fade
// holds N - 1 in flight and counts down to 0 after landing, which ends the particle's updates.
template <int N>
struct ArcParticle {
    ArcPoints points;
    uint8_t flightFrames;
    uint8_t trailLength;
    uint8_t fade;
    uint8_t trailHead;
    Render::ShortVector trail[N];
    int32_t parameter;
    int32_t speed;
    int32_t acceleration;
};
static_assert(sizeof(ArcParticle<5>) == 88 && offsetof(ArcParticle<5>, trail) == 36 &&
              offsetof(ArcParticle<5>, parameter) == 76);
static_assert(sizeof(ArcParticle<9>) == 120 && offsetof(ArcParticle<9>, parameter) == 108);

// The started byte: 0 before the first Step placed the particles, 1 after, 2 when
// the emission shape needs the plug-in's counter and the plug-in has none.
constexpr uint8_t kStarted = 1;
constexpr uint8_t kLacksCounter = 2;

template <int N>
struct ArcParticleState {
    ProgramHeader header;
    uint8_t count;
    uint8_t started;
    // Owned by this state: allocated on create and released by FreeParticles. A null array goes
    // with a count of 0, so the loops over count need no null test.
    ArcParticle<N>* particles;
    int32_t frame;
    EffectTextureFrameCursor cursor;
    uint8_t brightness[N];  // sample 0 is the tail end
};
static_assert(offsetof(ArcParticleState<5>, particles) == 8 && offsetof(ArcParticleState<5>, frame) == 16 &&
              offsetof(ArcParticleState<5>, cursor) == 24 && offsetof(ArcParticleState<5>, brightness) == 64);
static_assert(sizeof(ArcParticleState<5>) == 72 && sizeof(ArcParticleState<9>) == 80);
// The wide form allocates its 76 bytes; the native record pads to 80.
template <int N>
constexpr uint32_t StateBytes() { return N == 5 ? 72 : 76; }
// The last brightness byte sits at offset 72, inside the 76 bytes allocated. Clearing or copying a
// wide state by its sizeof of 80 would run past the allocation, so the fields are set one by one.
static_assert(offsetof(ArcParticleState<9>, brightness) + 9 <= StateBytes<9>());

template <int N>
constexpr int32_t MostParticles() { return N == 5 ? 16 : 8; }

template <int N>
ArcRecords Records(ArcParticleState<N>& s) {
    return {reinterpret_cast<uint8_t*>(s.particles), sizeof(ArcParticle<N>), s.particles != nullptr ? s.count : 0};
}

// Angles run 4096 to the turn. When the two normals lie on either side of the wrap, their plain
// average points the opposite way and half a turn is added: 2000 and -2000 average to 0, but the
// direction between them is 2048.
int32_t MitreAngle(int32_t a, int32_t b) {
    int32_t mean = (a + b) / 2;
    if (std::abs(a - b) >= 2048) mean += 2048;
    return mean;
}

template <int N>
void Launch(ArcParticleState<N>& s, const EffectDefinition& d) {
    const int32_t initial = DefinitionHalf(d, 48);
    for (int32_t i = 0; i < s.count; ++i) {
        ArcParticle<N>& p = s.particles[i];
        // The draw is cut to a byte, so 256 becomes 0. Raising 0 to 1 keeps the divisions by k
        // below defined.
        int32_t k = uint8_t(RandomBetween(DefinitionHalf(d, 180), DefinitionHalf(d, 184)));
        if (k == 0) k = 1;
        p.flightFrames = uint8_t(k);
        p.trailLength = 1;
        p.fade = N - 1;
        p.trailHead = 0;
        // The trail starts with the start point as its one sample, so p0 must be final before
        // Launch runs. Draw needs two samples, which the first Fly provides.
        p.trail[0] = p.points.p0;
        p.parameter = 0;
        p.speed = Mul32(initial, 4096);
        p.acceleration = Sub32(kFlightEnd / (k * k), Mul32(initial, 8192) / k);
    }
}

// In flight, a particle gains one trail sample per step. After landing the head stays put and the
// trail shortens from its tail end.
template <int N>
void Fly(ArcParticleState<N>& s) {
    for (int32_t i = 0; i < s.count; ++i) {
        ArcParticle<N>& p = s.particles[i];
        if (p.fade == 0) continue;
        if (s.frame < p.flightFrames) {
            // The acceleration is solved anew each frame from the remaining distance and the
            // current speed, and n is at least 1 here. With speed 0 and 10 flight frames, frame 0
            // adds 100663296 / 100 = 1006632 to both speed and parameter; shifted by 12 that is
            // 245, so the first sample is taken at t = -3851.
            const int32_t n = p.flightFrames - s.frame;
            p.speed = Add32(p.speed, Sub32(Sub32(kFlightEnd, Mul32(2, p.parameter)) / (n * n), Mul32(2, p.speed) / n));
            p.parameter = Add32(p.parameter, p.speed);
            p.trailHead = uint8_t((p.trailHead + 1) % N);
            p.trail[p.trailHead] = ArcPoint(p.points, (p.parameter >> 12) - 4096);
            if (p.trailLength < N) ++p.trailLength;
        } else {
            --p.fade;
            // Waiting until fade drops below flightFrames lets short flights end with one sample
            // too. With N = 5 and 2 flight frames the trail holds 3 samples; fade goes 3, 2, 1, 0
            // and only the last two steps shorten it, leaving 1, which Draw skips.
            if (p.fade < p.flightFrames && p.trailLength > 0) --p.trailLength;
        }
    }
}

template <int N>
void Draw(ArcParticleState<N>& s, const EffectDefinition& d) {
    const int32_t f = s.frame;
    const int32_t half = Track1(d, 14, 100, f) / 2;
    // Each channel has its own scale to match its shift in PackColour below: 7, 8 and 16 bits.
    // Without a curve the brightness passes unchanged, a curve value of 64 does the same, and
    // values from 128 up give 255/128, so brightness 128 becomes 255 in all three channels.
    const auto multiplier = [&](uint8_t curve, int32_t none, int32_t scale, int32_t full) {
        if (curve == 0) return none;
        const int32_t a = GetFrameSequenceValue(curve, uint32_t(f));
        return a < 128 ? a * scale : full;
    };
    const int32_t mr = multiplier(d.colourSequences[0], 128, 2, 255);
    const int32_t mg = multiplier(d.colourSequences[1], 256, 4, 510);
    const int32_t mb = multiplier(d.colourSequences[2], 65536, 1024, 130560);
    // This has to come after placement, since LoadAnchorRotation and BendArcs leave their own
    // matrices in the registers ProjectPoint uses.
    LoadDefinitionMatrix(d);
    StepTextureFrame(&s.cursor);
    FrameRecordView fr;
    CurrentFrameRecord(s.cursor, fr);
    const int32_t uStep = N == 5 ? 4 : 8;

    for (int32_t i = 0; i < s.count; ++i) {
        const ArcParticle<N>& p = s.particles[i];
        const int32_t length = std::min<int32_t>(p.trailLength, N);
        if (length < 2) continue;
        ProjectedPoint points[N];
        int32_t normals[N];
        // Index 0 is the newest position and higher indices go back in time; adding N keeps the
        // ring index from going negative.
        for (int32_t k = 0; k < length; ++k) points[k] = ProjectPoint(p.trail[(p.trailHead - k + N) % N]);
        for (int32_t k = 0; k + 1 < length; ++k) {
            const int32_t dx = int16_t(points[k + 1].xy & 0xFFFF) - int16_t(points[k].xy & 0xFFFF);
            const int32_t dy = int16_t(points[k + 1].xy >> 16) - int16_t(points[k].xy >> 16);
            // A quarter turn off the segment's direction gives the side on which the ribbon is
            // widened.
            normals[k] = Render::Atan2Fixed(dy, dx) - 1024;
        }
        PrimitiveCorner plus[N], minus[N];
        for (int32_t k = 0; k < length; ++k) {
            // The two ends use the normal of their only segment, while inner points take the mean
            // of both neighbours so that adjoining quads share an edge.
            const int32_t angle = k == 0 ? normals[0] : k == length - 1 ? normals[k - 1] : MitreAngle(normals[k - 1], normals[k]);
            // Brightness samples from the head (fade) toward the tail (0), kept inside the table.
            const int32_t sample = k == length - 1 ? 0 : std::clamp<int32_t>(k == 0 ? p.fade : p.fade - k, 0, N - 1);
            const int32_t b = s.brightness[sample];
            const uint32_t colour = PackColour(b * mr >> 7, b * mg >> 8, b * mb >> 16, kCommandGouraudTexturedQuad);
            // The head reads the texture at fade and the last point at 0, so a full trail spans
            // the whole frame width. As fade falls after landing, the head moves toward the tail's
            // column and brightness.
            const int32_t step = k == length - 1 ? 0 : k == 0 ? p.fade : p.fade - k;
            const uint8_t u = uint8_t(k == length - 1 ? fr.u : fr.u + step * fr.width / uStep);
            const int32_t x = int16_t(points[k].xy & 0xFFFF), y = int16_t(points[k].xy >> 16);
            const int32_t ox = MulDiv4096(half, Render::CosineFixed(angle));
            const int32_t oy = MulDiv4096(half, Render::SineFixed(angle));
            // The mask on x stops a negative value from spilling its sign bits into y, which
            // shares the word.
            plus[k] = {colour, (uint32_t(x + ox) & 0xFFFF) | uint32_t(y + oy) << 16, u, fr.v};
            minus[k] = {colour, (uint32_t(x - ox) & 0xFFFF) | uint32_t(y - oy) << 16, u, uint8_t(fr.v + fr.height)};
        }
        for (int32_t k = 0; k + 1 < length; ++k) {
            int32_t depth = 0;
            // A pair whose depth is refused drops just its own quad; the rest of the ribbon is
            // still drawn.
            if (!PairDepthFromSum(points[k].depth + points[k + 1].depth, depth)) continue;
            const PrimitiveCorner q[4] = {plus[k], plus[k + 1], minus[k], minus[k + 1]};
            AddTexturedQuad(depth, q, fr.clut, fr.texturePage);
        }
    }
}

template <int N>
void FreeParticles(ArcParticleState<N>& s) {
    // Clearing the pointer makes a second call harmless, which happens when Destroy follows a step
    // that returned 0.
    if (s.particles != nullptr) GameHeapFreeTop(s.particles);
    s.particles = nullptr;
    s.count = 0;
}

template <int N>
void Step(ArcParticleState<N>& s) {
    EffectDefinition d{};
    if (!ProgramDefinition(s.header, d)) return;
    CopyProgramFlags(d);
    // Nothing was launched in this state, so there is nothing to fly or draw. The early return
    // also means the missing table is reported once per effect, while Run keeps counting frames.
    if (s.started == kLacksCounter) return;
    if (s.started == 0) {
        const ArcRecords records = Records(s);
        if (!EmitArcStarts(d, s.frame, records)) {
            ReportMissingPluginTable(PluginTable::Counter, N == 5 ? "arc particles" : "wide arc particles");
            s.started = kLacksCounter;
            return;
        }
        // The order is fixed: BendArcs measures the line from p0 to p3, so both ends must be
        // placed first, and Launch then copies p0 into the trail.
        PlaceArcEnds(d, s.frame, records);
        BendArcs(d, s.frame, records);
        Launch(s, d);
        s.started = kStarted;
    }
    Fly(s);
    Draw(s, d);
    if (d.emitter != 0) {
        for (int32_t i = 0; i < s.count; ++i) {
            const Render::ShortVector& head = s.particles[i].trail[s.particles[i].trailHead];
            const int32_t position[3] = {head.x, head.y, head.z};
            EmitChildParticles(d, position);
        }
    }
}

template <int N>
int32_t Run(EffectObject* object, uint32_t message, uint32_t argument) {
    using State = ArcParticleState<N>;
    auto* s = object != nullptr ? static_cast<State*>(object->state) : nullptr;
    switch (message) {
        case kEffectMessageCreate: {
            s = static_cast<State*>(CreateProgramState(object, StateBytes<N>(), argument));
            if (s == nullptr) return 1;
            EffectDefinition d{};
            ProgramDefinition(s->header, d);
            // The upper limit also keeps the count within the byte that stores it, and a negative
            // count becomes 0.
            const int32_t count = std::clamp<int32_t>(DefinitionHalf(d, 192), 0, MostParticles<N>());
            if (count > 0) {
                const uint32_t bytes = uint32_t(count) * sizeof(ArcParticle<N>);
                s->particles = static_cast<ArcParticle<N>*>(GameHeapAllocTop(bytes));
                // Zeroed records matter to EmitArcStarts: shape 7 leaves p0 untouched, and shape 1
                // with both placement bits uses p0 as the offset, so those particles start at the
                // origin and at the emission centre.
                if (s->particles != nullptr) std::memset(static_cast<void*>(s->particles), 0, bytes);
            }
            // If the allocation failed, the effect still runs its course with no particles. With a
            // count of 0 the pointer is read without having been set here, so the state has to
            // arrive cleared.
            s->count = s->particles != nullptr ? uint8_t(count) : 0;
            const uint8_t* bytes = nullptr;
            uint32_t length = 0;
            const uint32_t k = d.flags >> 26;
            const bool curve = k != 0 && CurveBytes(k + 1, bytes, length);
            // Without a curve every sample is 128, which gives an evenly bright ribbon.
            for (int i = 0; i < N; ++i) s->brightness[i] = curve ? SpreadCurveSample(bytes, length, i, N) : 128;
            ResetAndBindCursor(s->cursor, d.textureTable, d.frameProgram);
            return 1;
        }
        case kEffectMessageStep: {
            if (s == nullptr) return 0;
            Step(*s);
            ++s->frame;
            const int32_t result = EndProgramStep(s->header);
            if (result == 0) FreeParticles(*s);
            return result;
        }
        case kEffectMessageStop:
            if (s != nullptr) s->header.endCountdown = 1;
            return 1;
        case kEffectMessageDestroy:
            if (s != nullptr) FreeParticles(*s);
            return 0;
        default: return 1;
    }
}

}  // namespace

int32_t ArcParticleProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run<5>(o, m, a); }
int32_t WideArcParticleProgram(EffectObject* o, uint32_t m, uint32_t a) { return Run<9>(o, m, a); }

}  // namespace OV::Game
