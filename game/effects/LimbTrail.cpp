/*
 * Draws a fading ribbon behind an actor's joint and manages its life as an effect object.
 * SpawnLimbTrail packs the settings into one word and launches the effect; the program's Create
 * message stores that word in heap state, and each Step samples the joint, smooths the stored
 * samples with a spline and draws quads from the newest end to the oldest. The life in the word's
 * top byte decides when Step reports the end, and StopLimbTrails ends trails by rewriting that
 * byte.
 */
#include "game/effects/LimbTrail.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/programs/ProgramDraw.h"
#include "game/field/ActorJoints.h"
#include "render/gpu/Packets.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

int8_t g_LimbTrailSamplingScales[16][4];
uint8_t g_LimbTrailColours[16][4];

namespace {

constexpr uint32_t kTexturedCode = 0x3E;
// The two codes differ in one bit, the console GPU's semi-transparency flag: textured ribbons
// blend with the picture, while the screen-sampling one is drawn opaque.
constexpr uint32_t kSamplingCode = 0x3C;
constexpr uint32_t kTrailClut = 15408;
constexpr uint32_t kWidePage = 88;  // style 7
constexpr uint32_t kTrailPage = 56;
constexpr int32_t kNearestDepth = 17;
constexpr int32_t kFarthestDepth = 2047;
constexpr uint32_t kDirectColourPage = 0x100;
constexpr int32_t kScreenWidth = 320;

bool Sample(int32_t actor, int32_t joint, int32_t mode, TrailPoint& out) {
    JointPoint p{};
    if (GetActorJointPosition(actor, joint, &p, mode) != 0) return false;
    out = {p.x, p.y, int16_t(p.z)};
    return true;
}

// Reads x, y and z as an array, which relies on the three fields lying next to each other; the
// size check on TrailPoint guards that.
const int16_t* Xyz(const TrailPoint& p) { return &p.x; }

// The spline point of a ring at t over the four samples from `newest` back.
TrailPoint SplinePoint(const TrailPoint* ring, uint32_t newest, int32_t t) {
    // Adding the ring length first keeps the subtraction from going below zero: newest 1 and back
    // 3 give (1 + 8 - 3) % 8 = 6.
    const auto at = [&](uint32_t back) -> const int16_t* { return Xyz(ring[(newest + kLimbTrailRing - back) % kLimbTrailRing]); };
    int16_t out[3];
    CubicInterpolate3(at(0), at(1), at(2), at(3), t, out);
    return {out[0], out[1], out[2]};
}

// The older work points become the newer ones; the spline points at t become the older.
void Advance(LimbTrailState& s, uint32_t newest, int32_t t) {
    s.work[0] = s.work[1];
    s.work[2] = s.work[3];
    s.work[1] = SplinePoint(s.ringA, newest, t);
    s.work[3] = SplinePoint(s.ringB, newest, t);
}

uint32_t Scaled(uint32_t level, int32_t weight) { return (level * uint32_t(weight) / 8) & 0xFF; }

// Adds one sample and draws the whole ribbon anew. Sampling must succeed for both points before
// the ring index moves, so a failed frame leaves rings and count untouched.
void Step(LimbTrailState& s) {
    const int32_t actor = int32_t(s.word & 0xFF);
    const int32_t joint = int32_t((s.word >> 8) & 0xFF);
    const uint32_t next = (s.ringIndex + 1) % kLimbTrailRing;
    TrailPoint a{}, b{};
    // An empty slot or a joint the model lacks samples and draws nothing.
    if (!Sample(actor, joint, 0, a) || !Sample(actor, joint, 1, b)) return;
    s.ringIndex = next;
    s.ringA[next] = a;
    s.ringB[next] = b;
    const uint32_t before = s.samples++;
    if (before <= 2) return;
    // The spline needs four samples, so drawing starts with the fourth, where n is 3. The cap of 7
    // keeps the oldest sample read, seven back from the newest, inside the ring of eight.
    const int32_t n = before < 7 ? int32_t(before) : 7;
    LoadProgramMatrix(nullptr);
    // The first call leaves stale points on the newer edge; the second pushes its result there and
    // fills the older edge, so only then is there a full quad to draw.
    Advance(s, next, -4096);
    Advance(s, next, -2048);
    DrawLimbTrailSegment(&s, n - 1, n - 2);
    // The weights fall to zero at the tail. With n = 7 the first quad uses 6 and 5, then m = 9
    // gives 5, 5 and 5, 4, and the last pass, m = 1, gives 1, 1 and 1, 0. Each quad starts with
    // the weight the previous one ended on, so no colour step shows at the joins.
    int32_t m = 2 * n - 5;
    for (int32_t i = 0; i >= 3 - n; --i, m -= 2) {
        const uint32_t newest = (next + kLimbTrailRing + uint32_t(i)) % kLimbTrailRing;
        Advance(s, newest, 0);
        DrawLimbTrailSegment(&s, (m + 2) / 2, (m + 1) / 2);
        Advance(s, newest, 2048);
        DrawLimbTrailSegment(&s, (m + 1) / 2, m / 2);
    }
}

// The page number counts 64-pixel columns, moved on by five, one 320-pixel screen width, when the
// draw buffer index is even.
uint32_t SamplingPage(int32_t leftmost) {
    const int32_t x = leftmost < 0 ? 0 : leftmost > kScreenWidth ? kScreenWidth : leftmost;
    return uint32_t(x / 64 + ((g_DrawBufferIndex & 1) == 0 ? 5 : 0)) | kDirectColourPage;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// Measures from the vertex's own 64-pixel column, unlike the quad version, which uses one page for
// all four vertices. For (130, 40) the base is 128, giving u = 2 and v = 40.
uint32_t LimbTrailSamplingTexel(uint32_t xy) {
    const int32_t x = int16_t(xy & 0xFFFF), y = int16_t(xy >> 16);
    const int32_t base = Clamp(x, 0, kScreenWidth) / 64 * 64;
    return uint32_t(Clamp(x - base, 1, 254)) | uint32_t(Clamp(y, 1, 254)) << 8;
}

void PackLimbTrailSamplingQuad(uint32_t* q) {
    // Vertex k: colour at 3k, position at 3k + 1, texel at 3k + 2; the page rides on
    // the second texel word. The page follows the leftmost vertex.
    int32_t leftmost = 0x7FFF;
    for (int k = 0; k < 4; ++k) leftmost = std::min<int32_t>(leftmost, int16_t(q[3 * k + 1] & 0xFFFF));
    const uint32_t page = SamplingPage(leftmost);
    // Undoes the five-column offset to get the page's screen x. With the leftmost vertex at 130
    // and an even buffer index the page column is 7, so the base is 7 % 5 * 64 = 128 and a vertex
    // at 150 gets u = 22.
    const int32_t pageBase = int32_t(page & 15) % 5 * 64;
    for (int k = 0; k < 4; ++k) {
        const int32_t x = int16_t(q[3 * k + 1] & 0xFFFF), y = int16_t(q[3 * k + 1] >> 16);
        const uint32_t texel = uint32_t(Clamp(x - pageBase, 1, 254)) | uint32_t(Clamp(y, 1, 254)) << 8;
        q[3 * k + 2] = (q[3 * k + 2] & 0xFFFF0000u) | texel;
    }
    q[5] = (q[5] & 0xFFFF) | page << 16;
}

void DrawLimbTrailSegment(LimbTrailState* s, int32_t newer, int32_t older) {
    // Quad corners: ring A newer, ring B newer, ring A older, ring B older.
    const TrailPoint* corners[4] = {&s->work[0], &s->work[2], &s->work[1], &s->work[3]};
    ProjectedPoint p[4];
    int32_t sum = 0;
    for (int k = 0; k < 4; ++k) {
        p[k] = ProjectPoint(Render::ShortVector{corners[k]->x, corners[k]->y, corners[k]->z, 0});
        sum += p[k].depth;
    }
    const int32_t depth = sum / 4;
    // The depth is stored even when the quad is then skipped, whereas the packet address below is
    // stored only for a quad that is drawn.
    s->transform[0] = depth;
    if (depth < kNearestDepth || depth > kFarthestDepth) return;
    Render::PacketSpace* space = Render::BoundPacketSpace();
    if (space == nullptr || g_ViewContext.overlayEntry == nullptr) return;
    Render::PacketTag* packet = Render::AllocatePacket(*space, kLimbTrailPacketWords * 4);
    if (packet == nullptr) return;
    const uint32_t style = LimbTrailStyle(s->word);
    const uint32_t colour = LimbTrailColour(s->word);
    uint32_t* q = packet + 2;
    // The draw-mode words around the quad switch dithering off before it and back on after it; the
    // quad brings its own texture page.
    packet[1] = 0xE1000000u;
    packet[14] = 0xE1000200u;
    for (int k = 0; k < 4; ++k) {
        const int32_t weight = k < 2 ? newer : older;
        uint32_t c = 0;
        for (int ch = 0; ch < 3; ++ch) {
            // Only the low byte is kept: scale 16 at weight 6 gives 96 - 128 = -32, stored as 224.
            // At weight 0 the result is 128, the level at which the console GPU leaves a texel
            // unchanged, so the tail melts into the screen.
            const uint32_t level = style == kLimbTrailScreenStyle
                                       ? uint32_t(g_LimbTrailSamplingScales[colour][ch] * weight - 128)
                                       : Scaled(g_LimbTrailColours[colour][ch], weight);
            c |= (level & 0xFF) << (8 * ch);
        }
        q[3 * k] = c | (style == kLimbTrailScreenStyle ? kSamplingCode : kTexturedCode) << 24;
        q[3 * k + 1] = p[k].xy;
        q[3 * k + 2] = 0;
    }
    if (style == kLimbTrailScreenStyle) {
        PackLimbTrailSamplingQuad(q);
    } else {
        // A 31 x 7 tile of the trail texture, by style: three rows of columns 40 apart.
        const uint32_t r = (style * 86) >> 8, c = style - 3 * r;
        // The multiplication by 86 and shift by 8 divide by 3 for all sixteen styles. Style 4
        // gives r = 1 and c = 1, so its tile starts at u 144, v 82.
        const uint32_t u0 = 104 + 40 * r, v0 = 72 + 10 * c, u1 = u0 + 31, v1 = v0 + 7;
        // The newer edge takes the tile's left column, the older its right one.
        q[2] = kTrailClut << 16 | u0 | v0 << 8;
        q[5] = (style == 7 ? kWidePage : kTrailPage) << 16 | u0 | v1 << 8;
        q[8] = u1 | v0 << 8;
        q[11] = u1 | v1 << 8;
    }
    s->transform[1] = int32_t(Render::RegisterPacketAddress(packet));
    // The length passed is 14 because the tag word at the front is not counted.
    LinkAtDepth(packet, kLimbTrailPacketWords - 1, depth);
}

// Returns 0 from Step when the trail is over. If Create finds no heap, the state stays null: the
// next Step then ends the object and Destroy has nothing to free.
int32_t LimbTrailProgram(EffectObject* object, uint32_t message, uint32_t argument) {
    auto* s = object != nullptr ? static_cast<LimbTrailState*>(object->state) : nullptr;
    switch (message) {
        case kEffectMessageCreate: {
            if (object == nullptr) return 1;
            s = static_cast<LimbTrailState*>(GameHeapAllocTop(sizeof(LimbTrailState)));
            object->state = s;
            if (s == nullptr) {
                Core::LogFormat(Core::LogLevel::Error, "effects", "limb trail 0x{:08X}: no heap for its state",
                                argument);
                return 1;
            }
            std::memset(s, 0, sizeof(*s));
            s->word = argument;
            return 1;
        }
        case kEffectMessageStep: {
            if (s == nullptr) return 0;
            Step(*s);
            const uint32_t life = LimbTrailLife(s->word);
            if (life == kLimbTrailUnlimited) return 1;
            // Life 1 draws this frame and ends; life 0 ends as well instead of wrapping round to
            // 255, which would mean unlimited.
            const uint32_t left = life == 0 ? 0 : life - 1;
            s->word = (s->word & 0x00FFFFFFu) | left << 24;
            return left != 0 ? 1 : 0;
        }
        case kEffectMessageStop:
            if (s != nullptr) s->word = (s->word & 0x00FFFFFFu) | kLimbTrailStopFrames << 24;
            return 1;
        case kEffectMessageDestroy:
            if (s != nullptr) GameHeapFreeTop(s);
            if (object != nullptr) object->state = nullptr;
            return 0;
        default: return 1;
    }
}

void SpawnLimbTrail(int32_t actor, int32_t joint, int32_t colour, int32_t style) {
    EffectRequest request{};
    request.effectId = kLimbTrailEffect;
    request.targetCount = 1;
    request.source.kind = kEffectPositionPoint;
    request.targets[0].kind = kEffectPositionPoint;
    // Each field is masked to its width so that an oversized value cannot spill into its
    // neighbour; style 18, for example, becomes 2.
    const uint32_t word = (uint32_t(actor) & 0xFF) | (uint32_t(joint) & 0xFF) << 8 | (uint32_t(colour) & 15) << 16 |
                          (uint32_t(style) & 15) << 20 | kLimbTrailUnlimited << 24;
    SpawnSecondaryEffect(request, word);
}

void StopLimbTrails() {
    for (EffectInstance* instance = g_EffectManager.secondary; instance != nullptr; instance = instance->next)
        for (EffectObject* object = instance->objects; object != nullptr; object = object->next)
            if (object->program == LimbTrailProgram && object->state != nullptr) {
                auto* s = static_cast<LimbTrailState*>(object->state);
                // Overwrites whatever life is left, so a trail already counting down from an
                // earlier stop gets the full eight frames again.
                s->word = (s->word & 0x00FFFFFFu) | kLimbTrailStopFrames << 24;
            }
}

void ResetLimbTrailState() {
    std::memset(g_LimbTrailSamplingScales, 0, sizeof(g_LimbTrailSamplingScales));
    std::memset(g_LimbTrailColours, 0, sizeof(g_LimbTrailColours));
}

}  // namespace OV::Game
