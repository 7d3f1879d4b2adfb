/*
 * Runs the effect programs against hand-built definitions and compares the packets they link, and
 * the bytes of their state, with worked-out values. A test fills definition 0 by byte offset, adds
 * curves, plug-in data and view settings, then lets Steps install the blocks and send the create
 * and step messages. Expected screen positions come from ProjectPoint under the currently loaded
 * matrix, so several tests load that matrix before comparing. Plug-in data, the view, the effect
 * origin and the current instance are globals, so loops over cases call SetUp again before
 * building the next case. The closing tests add random input, child particles and the spacing of
 * grid lines and ribbon texels.
 */
#include "ProgramTestFrame.h"
#include "game/base/Random.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/programs/ArcPlacement.h"
#include "game/effects/programs/ProgramCommon.h"
#include "game/effects/programs/ProgramDraw.h"
#include "game/effects/programs/ScreenRadialWarp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

using namespace OV;
using namespace OV::Game;
using OV::Test::LinkedPacket;

namespace {

// The packet holds three words per corner, with the texel word at 4, 7, 10 and 13: u in the low
// byte, v in the next. That stride suits the shaded quads; the wave grid's flat quads have two
// words per corner, so its tests read packet words directly.
uint8_t QuadU(const Render::PacketTag* p, int corner) { return uint8_t(p[4 + 3 * corner] & 0xFF); }
uint8_t QuadV(const Render::PacketTag* p, int corner) { return uint8_t(p[4 + 3 * corner] >> 8); }
// Returns both screen coordinates packed in one word, so a single comparison covers x and y
// exactly.
uint32_t QuadXY(const Render::PacketTag* p, int corner) { return p[3 + 3 * corner]; }

// Writes the two ends of a track: from at offset, to two bytes later. A curve value of 128 gives
// the second end and larger values run past it: ends 1 and 4 on value 255 give 1 + 3 × 255 / 128 =
// 6. Equal ends make the result independent of the curve value.
void SetPair(EffectDefinition& d, size_t offset, int16_t from, int16_t to) {
    auto* bytes = reinterpret_cast<uint8_t*>(&d);
    std::memcpy(bytes + offset, &from, 2);
    std::memcpy(bytes + offset + 2, &to, 2);
}
// Used mostly for the bytes that name a curve. They hold the number AddSequence returned, unlike
// the top flags field, which holds that number less one.
void SetByte(EffectDefinition& d, size_t offset, uint8_t value) { reinterpret_cast<uint8_t*>(&d)[offset] = value; }

// Copies a value out of the program's state block at a byte offset, with no demand on alignment.
// The create message must have run first, because state is dereferenced unchecked. T may be a
// pointer type, which is how the particle and bolt buffers are reached.
template <typename T>
T StateField(const EffectObject& o, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(o.state) + offset, sizeof value);
    return value;
}

// Common ground for the program families: one definition, one constant curve, a 64 by 64 frame,
// and helpers to run a program and pick out a quad.
class FamilyTest : public OV::Test::ProgramFrame {
protected:
    // Definition 0 with curve 1 = full (128) on the given curve bytes.
    EffectDefinition& Definition(std::initializer_list<size_t> fullCurves) {
        // The reference handed back is taken after both additions, so it does not rely on the
        // block storage staying in place. Tests that add further curves or definitions follow the
        // same rule and fetch Definition(0) again before writing to it.
        blocks.AddDefinition();
        full = blocks.AddSequence({128});
        EffectDefinition& d = blocks.Definition(0);
        for (size_t byte : fullCurves) SetByte(d, byte, uint8_t(full));
        // The last two numbers are the frame's width and height, and the texel checks count in
        // them: eight columns are 8 texels wide, sixteen are 4, and four bands are 16 high.
        blocks.SetFrame(0x7000, 0x0018, 0, 0, 64, 64);
        return d;
    }
    // Install runs here, so definitions and curves must be complete before the call. The object is
    // not destroyed, which leaves its state readable afterwards and lets a test send more steps.
    // The result holds the packets of all the steps together, not just the last one.
    std::vector<LinkedPacket> Steps(EffectProgram program, EffectObject& o, int steps, uint32_t argument = 0) {
        Install();
        program(&o, kEffectMessageCreate, argument);
        for (int i = 0; i < steps; ++i) program(&o, kEffectMessageStep, 0);
        return Packets();
    }
    // Identifies a quad by its texels, u of its first two corners and v of the first, since those
    // name the column and band whatever the link order. The first match wins, and the pointer
    // refers into the caller's vector, which must outlive it.
    const LinkedPacket* FindQuad(const std::vector<LinkedPacket>& quads, uint8_t u0, uint8_t u1, uint8_t v0) {
        for (const LinkedPacket& q : quads)
            if (QuadU(q.packet, 0) == u0 && QuadU(q.packet, 1) == u1 && QuadV(q.packet, 0) == v0) return &q;
        return nullptr;
    }
    // Number of the constant curve of value 128; it stays 0 until Definition has run.
    uint32_t full = 0;
};

// ---- Multi-quad ring ------------------------------------------------------------------

class MultiQuadRingTest : public FamilyTest {
protected:
    // The plug-in block is filed under 49, the effect id that request 1 is given. The block and
    // the intensity array are fixture members, so both pointers hold for the whole test.
    void SetUp() override {
        FamilyTest::SetUp();
        block.intensities = intensities;
        g_EffectRequests[1].effectId = 49;
        SetEffectPluginData(49, &block);
    }
    // Two bands of eight columns give the 16 quads the tests expect. Angles count 4096 to a turn,
    // so one column covers 4096 / 8 = 512.
    EffectDefinition& Ring() {
        EffectDefinition& d = Definition({9, 11, 23});
        SetPair(d, 36, 300, 300);  // base radius
        SetPair(d, 40, 100, 100);  // base height
        SetPair(d, 48, 2048, 2048);
        SetPair(d, 64, 4096, 4096);  // a whole turn of arc, no margin
        return d;
    }
    // One brightness per row from the inside out: the checks find 200 (0xC8) on the inner row and
    // 100 (0x64) on the middle one.
    uint8_t intensities[32] = {200, 100, 50, 0};
    EffectPluginData block;
};

// Corners 1 and 3 form the far side of a column, corners 0 and 2 its near side. The last column's
// far side must equal the first one's near side to the pixel, or the ring would show a seam.
TEST_F(MultiQuadRingTest, WholeArcClosesOnColumnZero) {
    g_ViewContext.viewMatrix.t[1] = 200;
    Ring();
    EffectObject o{};
    const std::vector<LinkedPacket> quads = Steps(MultiQuadRingProgram, o, 1);
    ASSERT_EQ(quads.size(), 16u);
    const LinkedPacket* last = FindQuad(quads, 56, 64, 0);
    const LinkedPacket* first = FindQuad(quads, 0, 8, 0);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QuadXY(last->packet, 1), QuadXY(first->packet, 0));
    EXPECT_EQ(QuadXY(last->packet, 3), QuadXY(first->packet, 2));
    // Row brightness from the intensity entry: inner, middle.
    EXPECT_EQ(first->packet[2], 0x3EC8C8C8u);
    // Word 8 is the colour of corner 2, which lies on the middle row; the mask drops the packet
    // code in the top byte.
    EXPECT_EQ(first->packet[8] & 0xFFFFFF, 0x646464u);
}

TEST_F(MultiQuadRingTest, ColourCurveAboveFullWrapsAndTurnBounds) {
    EffectDefinition& d = Ring();
    // 192 is one and a half times the full value of 128, so the brightness 200 becomes 300. The
    // packet keeps the low byte, 300 − 256 = 44, instead of stopping at 255.
    const uint32_t bright = blocks.AddSequence({192});
    SetByte(blocks.Definition(0), 196, uint8_t(bright));
    SetPair(blocks.Definition(0), 164, 10, 10);  // lower bound
    SetPair(blocks.Definition(0), 168, 20, 20);  // upper bound
    (void)d;
    SetByte(blocks.Definition(0), 12, uint8_t(full));
    EffectObject o{};
    const std::vector<LinkedPacket> quads = Steps(MultiQuadRingProgram, o, 1);
    const LinkedPacket* inner = FindQuad(quads, 0, 8, 0);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->packet[2] & 0xFF, uint32_t(200 * 192 / 128) & 0xFF);  // 300 kept to 8 bits
    // One step leaves a single drawn turn in the angle, so it must lie within the two bounds, both
    // included.
    const int32_t angle = StateField<int32_t>(o, 20);
    EXPECT_GE(angle, 10);
    EXPECT_LE(angle, 20);

    SetUp();
    Ring();
    SetPair(blocks.Definition(0), 164, 15, 15);
    SetPair(blocks.Definition(0), 168, 15, 15);
    SetByte(blocks.Definition(0), 12, uint8_t(full));
    // Taken before the create message, so creation as well as both steps must leave the generator
    // untouched.
    const uint32_t random = GetRandomState();
    EffectObject p{};
    Steps(MultiQuadRingProgram, p, 2);
    EXPECT_EQ(GetRandomState(), random);  // equal bounds draw no number
    // Two steps of exactly 15.
    EXPECT_EQ(StateField<int32_t>(p, 20), 30);
}

TEST_F(MultiQuadRingTest, TransposedFormTurnsTheTexture) {
    Ring();
    // Width and height differ here so that swapped axes cannot pass unnoticed: along the arc a
    // column takes 80 / 8 = 10 texels, across the band the middle row sits at 64 / 2 = 32.
    blocks.SetFrame(0, 0, 0, 0, 64, 80);
    EffectObject o{};
    const std::vector<LinkedPacket> quads = Steps(TransposedMultiQuadRingProgram, o, 1);
    ASSERT_EQ(quads.size(), 16u);
    // Quad (row 0, column 0): u runs across the band, v along the arc.
    bool found = false;
    // FindQuad does not fit the turned texture, because u no longer changes along the arc. The
    // quad is recognised by v reaching 10 at corner 2, its next point along the arc.
    for (const LinkedPacket& q : quads) {
        if (QuadU(q.packet, 0) == 0 && QuadV(q.packet, 0) == 0 && QuadV(q.packet, 2) == 10) {
            found = true;
            EXPECT_EQ(QuadU(q.packet, 1), 32);  // middle row at half the width
            EXPECT_EQ(QuadV(q.packet, 1), 0);
            EXPECT_EQ(QuadU(q.packet, 2), 0);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(MultiQuadRingTest, MissingIntensityTableDrawsNothing) {
    SetEffectPluginData(49, nullptr);
    Ring();
    EffectObject o{};
    EXPECT_TRUE(Steps(MultiQuadRingProgram, o, 2, EffectProgramArgument::Make(3, 0)).empty());
    // This is the third step after the two sent by Steps, matching the 3 in the create argument.
    EXPECT_EQ(MultiQuadRingProgram(&o, kEffectMessageStep, 0), 0);  // the lifetime still runs
}

// ---- Arc particles ---------------------------------------------------------------------

class ArcParticleTest : public FamilyTest {
protected:
    // Sets up a flight of 600 units along x, from −300 to 300. No spreads are given, so the
    // particles share one line unless a test changes the shape in the flags. The arguments lower
    // and upper bound the flight time in frames; equal values fix it.
    EffectDefinition& Burst(int16_t count, int16_t lower, int16_t upper) {
        EffectDefinition& d = Definition({8, 12, 14, 15});
        SetPair(d, 24, -300, -300);  // emission centre x
        SetPair(d, 124, 300, 300);   // target centre x
        SetPair(d, 164, 64, 64);     // control 1 a quarter along
        SetPair(d, 168, 192, 192);
        SetPair(d, 100, 16, 16);     // ribbon width
        SetPair(d, 48, 100, 100);    // initial speed
        SetPair(d, 180, lower, lower);
        SetPair(d, 184, upper, upper);
        SetPair(d, 192, count, count);
        return d;
    }
    // The buffer pointer sits at state offset 8 and the caller supplies the record size, 88 bytes
    // for ArcParticleProgram. It can be used only between create and destroy, since destroy sets
    // the pointer to null.
    const uint8_t* Particle(const EffectObject& o, int i, size_t bytes) {
        return StateField<uint8_t*>(o, 8) + bytes * size_t(i);
    }
};

// A count of 40 is cut to 16, or to 8 in the wide form, −3 becomes 0 and 5 is kept. The step and
// destroy messages must also work with no particles at all.
TEST_F(ArcParticleTest, CountsAreClampedToTheBuffer) {
    struct Case {
        EffectProgram program;
        int16_t count;
        uint8_t expected;
    };
    for (const Case& c : {Case{ArcParticleProgram, 40, 16}, Case{WideArcParticleProgram, 40, 8},
                          Case{ArcParticleProgram, -3, 0}, Case{ArcParticleProgram, 5, 5}}) {
        SetUp();
        Burst(c.count, 6, 6);
        Install();
        EffectObject o{};
        c.program(&o, kEffectMessageCreate, 0);
        EXPECT_EQ(StateField<uint8_t>(o, 2), c.expected) << c.count;
        c.program(&o, kEffectMessageStep, 0);
        EXPECT_EQ(c.program(&o, kEffectMessageDestroy, 0), 0);
        // The state block itself is still there after destroy; only its buffer pointer has been
        // cleared.
        EXPECT_EQ(StateField<uint8_t*>(o, 8), nullptr);
    }
}

// The initial speed may change the pace along the curve but not the arrival: after six steps of a
// six-frame flight the newest trail point is at p3, give or take one unit of rounding, even for a
// negative speed.
TEST_F(ArcParticleTest, HeadLandsOnTheEndPointAtFrameK) {
    for (const int16_t speed : {int16_t(0), int16_t(100), int16_t(-900)}) {
        SetUp();
        Burst(3, 6, 6);
        SetPair(blocks.Definition(0), 48, speed, speed);
        EffectObject o{};
        Steps(ArcParticleProgram, o, 6);
        for (int i = 0; i < 3; ++i) {
            const uint8_t* p = Particle(o, i, 88);
            ArcPoints points;
            std::memcpy(&points, p, sizeof points);
            EXPECT_EQ(p[32], 6);  // flight frames
            Render::ShortVector head;
            // The record starts with the 32 bytes of control points. Byte 35 is the index of the
            // newest trail entry, and the 8-byte entries begin at offset 36.
            std::memcpy(&head, p + 36 + 8 * p[35], sizeof head);
            EXPECT_NEAR(head.x, points.p3.x, 1) << speed;
            EXPECT_NEAR(head.y, points.p3.y, 1);
            EXPECT_NEAR(head.z, points.p3.z, 1);
        }
    }
}

TEST_F(ArcParticleTest, ControlPointsLieAlongTheFlightLine) {
    Burst(1, 6, 6);  // no spreads, offsets or random ranges: controls on the line
    EffectObject o{};
    Steps(ArcParticleProgram, o, 1);
    ArcPoints points;
    std::memcpy(&points, Particle(o, 0, 88), sizeof points);
    EXPECT_EQ(points.p0.x, -300);
    EXPECT_EQ(points.p3.x, 300);
    // The first control is measured from the start and the second from the end of the line: −300 +
    // 150 = −150 and 300 + 450 = 750. The tolerance of 2 leaves room for fixed-point rounding.
    EXPECT_NEAR(points.p1.x, -300 + 600 * 64 / 256, 2);        // a quarter along
    EXPECT_NEAR(points.p2.x, -300 + 600 + 600 * 192 / 256, 2);  // past the end
    EXPECT_NEAR(points.p1.y, 0, 2);
    EXPECT_NEAR(points.p2.z, 0, 2);
}

// The squares outgrow 32 bits: 3 × 30000² is 2,700,000,000, past the signed range, and 3 × 65535²
// is 12,884,508,675, past the unsigned one. The root is cut, not rounded: 51961.5 gives 51961.
TEST(ArcPlacementTest, FlightLengthIsTakenIn64Bits) {
    EXPECT_EQ(FlightLength({0, 0, 0, 0}, {3, 4, 0, 0}), 5);
    EXPECT_EQ(FlightLength({0, 0, 0, 0}, {30000, 30000, 30000, 0}), 51961);
    EXPECT_EQ(FlightLength({-32768, -32768, -32768, 0}, {32767, 32767, 32767, 0}), 113509);
}

// Two bounds of 0 are raised, so the shortest flight is one frame and not none.
TEST_F(ArcParticleTest, FlightBoundsZeroGiveOneFrame) {
    Burst(2, 0, 0);
    EffectObject o{};
    Steps(ArcParticleProgram, o, 1);
    EXPECT_EQ(Particle(o, 0, 88)[32], 1);
    EXPECT_EQ(Particle(o, 1, 88)[32], 1);
}

TEST_F(ArcParticleTest, TrailGrowsToFiveThenFadesUndrawnBelowTwoEntries) {
    Burst(1, 6, 6);
    Install();
    EffectObject o{};
    ArcParticleProgram(&o, kEffectMessageCreate, 0);
    // A trail of n entries draws n − 1 quads. The first step already has two entries, the fourth
    // reaches five, and the count holds until the flight ends at the sixth step. Then one entry
    // goes per step, 4, 3, 2, 1, and the single one left draws nothing.
    const size_t expected[10] = {1, 2, 3, 4, 4, 4, 3, 2, 1, 0};
    for (int frame = 0; frame < 10; ++frame) {
        // Packets accumulate from step to step, so the quads of this frame are the difference in
        // size.
        const size_t before = Packets().size();
        ArcParticleProgram(&o, kEffectMessageStep, 0);
        EXPECT_EQ(Packets().size() - before, expected[frame]) << frame;
    }
}

TEST_F(ArcParticleTest, ShapeSevenKeepsTheClearedStarts) {
    EffectDefinition& d = Burst(4, 6, 6);
    // The shape number occupies the flag bits from 3 to 5. Shape 7 writes no start position, so p0
    // keeps its zeros and does not take the emission centre of −300.
    d.flags = 7u << 3;
    EffectObject o{};
    Steps(ArcParticleProgram, o, 1);
    for (int i = 0; i < 4; ++i) {
        Render::ShortVector p0;
        std::memcpy(&p0, Particle(o, i, 88), sizeof p0);
        EXPECT_EQ(p0.x, 0);
        EXPECT_EQ(p0.y, 0);
        EXPECT_EQ(p0.z, 0);
    }
}

// Shape 6 spreads its particles over ring points through a counter owned by the plug-in block.
// Without a block there is no counter and three steps draw nothing; with one, each particle
// advances it.
TEST_F(ArcParticleTest, CounterShapesNeedThePluginCounter) {
    EffectDefinition& d = Burst(4, 6, 6);
    d.flags = (6u << 3) | (1u << 12);  // exact ring points
    SetPair(d, 36, 100, 100);
    SetPair(d, 44, 100, 100);
    SetByte(d, 9, uint8_t(full));
    SetByte(d, 202, 4);
    EffectObject o{};
    EXPECT_TRUE(Steps(ArcParticleProgram, o, 3).empty());

    SetUp();
    EffectDefinition& e = Burst(4, 6, 6);
    e.flags = (6u << 3) | (1u << 12);
    SetPair(e, 36, 100, 100);
    SetPair(e, 44, 100, 100);
    SetByte(e, 9, uint8_t(full));
    // Four points on the ring, so neighbouring points are 4096 / 4 = 1024 apart and the counter
    // wraps to 0 after the fourth.
    SetByte(e, 202, 4);
    uint32_t counter = 0;
    EffectPluginData block;
    block.rotatingCounter = &counter;
    SetEffectPluginData(0, &block);
    EffectObject p{};
    EXPECT_FALSE(Steps(ArcParticleProgram, p, 1).empty());
    EXPECT_EQ(counter, 0u);  // four particles around four points
    // Exact points: the first particle takes point 1 at angle 512 + 1024.
    Render::ShortVector p0;
    std::memcpy(&p0, Particle(p, 0, 88), sizeof p0);
    // The counter moves before it is used, hence point 1. Angle 1536 is 135 degrees with a cosine
    // near −0.707, so x comes to about −300 − 71 = −371.
    EXPECT_EQ(p0.x, int16_t(-300 + (100 * Render::CosineFixed(1536) >> 12)));
}

// ---- Stacked ring -------------------------------------------------------------------------

TEST_F(FamilyTest, StackedRingStraightCylinderAndBrightness) {
    g_ViewContext.viewMatrix.t[1] = 300;
    EffectDefinition& d = Definition({9});
    SetPair(d, 36, 200, 200);  // base radius
    SetPair(d, 40, 50, 50);    // base spacing
    EffectObject o{};
    const std::vector<LinkedPacket> quads = Steps(StackedRingProgram, o, 1);
    // Four bands between five rings, sixteen columns each.
    ASSERT_EQ(quads.size(), 64u);
    // Band 3, column 0: its lower corners are ring 4 at height 4 × 50.
    const LinkedPacket* top = FindQuad(quads, 0, 4, 48);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(QuadXY(top->packet, 2), ProjectPoint({200, 200, 0, 0}).xy);
    EXPECT_EQ(QuadXY(top->packet, 0), ProjectPoint({200, 150, 0, 0}).xy);
    EXPECT_EQ(top->packet[2] & 0xFFFFFF, 0xFFFFFFu);  // no brightness curve: 255

    SetUp();
    EffectDefinition& e = Definition({9});
    SetPair(e, 36, 200, 200);
    SetPair(e, 40, 50, 50);
    // One sample per ring, doubled and held to 255: 128 gives 255, 64 gives 128, 32 gives 64, 16
    // gives 32 and 0 stays 0.
    const uint32_t falloff = blocks.AddSequence({128, 64, 32, 16, 0});
    // The curve number is stored less one in the top six flag bits, so the subtraction is needed
    // here but not with SetByte.
    blocks.Definition(0).flags = (falloff - 1) << 26;
    EffectObject p{};
    Steps(StackedRingProgram, p, 1);
    const int32_t expected[5] = {255, 128, 64, 32, 0};
    for (int n = 0; n < 5; ++n) EXPECT_EQ(StateField<int32_t>(p, 28 + 4 * size_t(n)), expected[n]) << n;
}

TEST_F(FamilyTest, StackedRingTurnStepTwistsOneVertexPerRing) {
    g_ViewContext.viewMatrix.t[1] = 300;
    EffectDefinition& d = Definition({9, 11});
    SetPair(d, 36, 200, 200);
    SetPair(d, 40, 50, 50);
    // 256 is 4096 / 16, the angle between neighbouring vertices, so each ring is turned by exactly
    // one vertex against the ring before it.
    SetPair(d, 64, 256, 256);
    EffectObject o{};
    const std::vector<LinkedPacket> quads = Steps(StackedRingProgram, o, 1);
    ASSERT_EQ(quads.size(), 64u);
    // Ring 1 vertex 0 lies where ring 0 vertex 1 would at the next height.
    const LinkedPacket* q = FindQuad(quads, 0, 4, 0);
    ASSERT_NE(q, nullptr);
    const int32_t c = Render::CosineFixed(256), s = Render::SineFixed(256);
    EXPECT_EQ(QuadXY(q->packet, 2), ProjectPoint({int16_t(200 * c >> 12), 50, int16_t(200 * s >> 12), 0}).xy);
}

// ---- Wave grid -------------------------------------------------------------------------------

TEST_F(FamilyTest, WaveGridScrollAtTheWrapStandsStillAndLayerOne) {
    g_ViewContext.viewMatrix.t[1] = 300;
    EffectDefinition& d = Definition({9, 19, 23});
    SetPair(d, 36, 40, 40);     // x half spacing
    SetPair(d, 40, 40, 40);     // z half spacing
    SetPair(d, 148, 64, 64);    // u wrap
    SetPair(d, 152, 0, 0);      // no v wrap: its scroll stays at 0
    // A speed equal to the wrap is the edge case: the scroll reaches 64 after one step and must
    // return to 0, not rest at 64.
    SetPair(d, 156, 64, 64);    // u scroll speed = the wrap
    SetPair(d, 160, 5, 5);
    SetPair(d, 48, 1, 1);       // layer 1
    d.byte202 = 3;
    d.byte203 = 2;
    d.flags = 5u << 26;
    EffectObject o{};
    Install();
    WaveGridProgram(&o, kEffectMessageCreate, 0);
    // Shifts bind tighter than |, so this is 3 + 24 + 160 = 187. The 3 matches byte202 and the 5
    // the top flags field; in the next check 128 is 64 times byte203.
    EXPECT_EQ(StateField<uint16_t>(o, 6), 3 | 0x18 | 5 << 5);
    EXPECT_EQ(StateField<uint16_t>(o, 8), 15408 + 128);
    WaveGridProgram(&o, kEffectMessageStep, 0);
    std::vector<LinkedPacket> first = Packets();
    ASSERT_EQ(first.size(), 64u);
    // The whole grid of layer 1 is linked at one fixed depth, whatever the distance of a cell.
    for (const LinkedPacket& q : first) EXPECT_EQ(q.depth, 2046);
    std::vector<uint32_t> before;
    for (const LinkedPacket& q : first) before.push_back(q.packet[4] & 0xFFFF);
    WaveGridProgram(&o, kEffectMessageStep, 0);
    std::vector<LinkedPacket> both = Packets();
    ASSERT_EQ(both.size(), 128u);
    std::vector<uint32_t> after;
    for (size_t i = 0; i < 64; ++i) after.push_back(both[i].packet[4] & 0xFFFF);
    // Link order says nothing about the cell, so the first-corner texels are compared as sorted
    // lists.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
    EXPECT_EQ(StateField<uint8_t>(o, 4), 0);  // u scroll
    // The speed of 5 has no effect when the wrap is 0.
    EXPECT_EQ(StateField<uint8_t>(o, 5), 0);  // v scroll without a wrap
    EXPECT_EQ(first[0].packet[2] >> 24, 0x2Eu);
    EXPECT_EQ(first[0].packet[0] >> 24, 11u);
}

}  // namespace

namespace {

// ---- Arc bolts -------------------------------------------------------------------------------

class ArcBoltTest : public FamilyTest {
protected:
    // Two bolts flying from x = −300 to 300, replaced after the given number of frames. The spread
    // of the starts is what makes a replacement visible to Start.
    EffectDefinition& Bolts(int16_t interval) {
        EffectDefinition& d = Definition({8, 9, 12, 14, 15, 22});
        SetPair(d, 24, -300, -300);
        SetPair(d, 36, 50, 50);  // emission spread: ellipsoid starts differ per placement
        SetPair(d, 40, 50, 50);
        SetPair(d, 44, 50, 50);
        SetPair(d, 124, 300, 300);
        SetPair(d, 164, 64, 64);
        SetPair(d, 168, 192, 192);
        SetPair(d, 100, 16, 16);
        SetPair(d, 116, interval, interval);
        SetPair(d, 192, 2, 2);
        return d;
    }
    // Bolt records are 32 bytes long and begin with the start point.
    Render::ShortVector Start(const EffectObject& o, int bolt) {
        Render::ShortVector p0;
        std::memcpy(&p0, StateField<uint8_t*>(o, 8) + 32 * size_t(bolt), sizeof p0);
        return p0;
    }
};

TEST_F(ArcBoltTest, IntervalsZeroAndOneReplaceEveryFrame) {
    struct Case {
        int16_t interval;
        bool replacedAtFrame[4];
    };
    // An interval of 3 places the bolts at frame 0, keeps them for frames 1 and 2 and replaces
    // them at frame 3. An interval of 0 behaves like 1.
    for (const Case& c : {Case{0, {true, true, true, true}}, Case{1, {true, true, true, true}},
                          Case{3, {true, false, false, true}}}) {
        SetUp();
        Bolts(c.interval);
        Install();
        EffectObject o{};
        ArcBoltEmitterProgram(&o, kEffectMessageCreate, 0);
        Render::ShortVector last{};
        for (int frame = 0; frame < 4; ++frame) {
            ArcBoltEmitterProgram(&o, kEffectMessageStep, 0);
            const Render::ShortVector now = Start(o, 0);
            const bool changed = now.x != last.x || now.y != last.y || now.z != last.z;
            // Frame 0 is left out because there is no earlier start to compare with.
            if (frame > 0) { EXPECT_EQ(changed, c.replacedAtFrame[frame]) << c.interval << " " << frame; }
            last = now;
        }
    }
}

TEST_F(ArcBoltTest, CountBeyondTheBufferIsClamped) {
    Bolts(1);
    SetPair(blocks.Definition(0), 192, 1, 4);  // buffer of 4; the curve extrapolates the track to 6
    // On this value the track runs to 1 + 3 × 255 / 128 = 6, two bolts more than the buffer holds;
    // the stored count must stay at 4.
    const uint32_t over = blocks.AddSequence({255});
    SetByte(blocks.Definition(0), 22, uint8_t(over));
    EffectObject o{};
    const std::vector<LinkedPacket> quads = Steps(ArcBoltEmitterProgram, o, 1);
    EXPECT_EQ(StateField<int16_t>(o, 2), 4);
    // A bolt takes at most eight quads, and fewer are allowed here.
    EXPECT_LE(quads.size(), 4u * 8u);
    EXPECT_GT(quads.size(), 0u);
    EXPECT_EQ(ArcBoltEmitterProgram(&o, kEffectMessageDestroy, 0), 0);
}

TEST_F(ArcBoltTest, LineFormDrawsEightBlendedLinesPerBoltWithoutJitter) {
    EffectDefinition& d = Bolts(1);
    d.flags = 2u << 26;  // blend mode 2
    SetPair(d, 48, 0, 0);  // jitter 0 is taken as 1
    SetByte(d, 23, uint8_t(full));
    EffectObject o{};
    const std::vector<LinkedPacket> lines = Steps(LineArcBoltEmitterProgram, o, 1);
    // Two bolts of eight lines each.
    ASSERT_EQ(lines.size(), 16u);
    for (const LinkedPacket& l : lines) {
        // The top byte of the tag counts the words after it: a mode word, the colour, two
        // positions and the closing mode word at index 5.
        EXPECT_EQ(l.packet[0] >> 24, 5u);
        // The blend mode from the flags goes to bit 5 and up of the leading mode word, giving
        // 0xE1000040. The closing word at index 5 does not carry it.
        EXPECT_EQ(l.packet[1], 0xE1000000u | 2u << 5);
        EXPECT_EQ(l.packet[2], 0x42808080u);
        EXPECT_EQ(l.packet[5], 0xE1000200u);
    }
}

// ---- Layered shells ----------------------------------------------------------------------------

class LayeredShellTest : public FamilyTest {
protected:
    // Builds five rings of sixteen points. Radius and height both grow with the ring, 100 and 40
    // for ring 0 up to 500 and 200 for ring 4, so a ring taken from the wrong place in the table
    // projects elsewhere.
    void SetUp() override {
        FamilyTest::SetUp();
        for (int r = 0; r < 5; ++r) {
            for (int j = 0; j < 16; ++j) {
                const int32_t radius = 100 * (r + 1);
                shape[r * 16 + j] = {int16_t(radius * Render::CosineFixed(256 * j) >> 12), int16_t(40 * (r + 1)),
                                     int16_t(radius * Render::SineFixed(256 * j) >> 12), 0};
            }
        }
        block.shellShape = shape;
        SetEffectPluginData(0, &block);
        g_ViewContext.viewMatrix.t[1] = 300;
    }
    // Scales have 12 fraction bits, so 4096 leaves the shape table unchanged and expected
    // positions can be read straight from it.
    EffectDefinition& Shell() {
        EffectDefinition& d = Definition({9});
        SetPair(d, 36, 4096, 4096);  // horizontal scale 1.0
        SetPair(d, 40, 4096, 4096);  // vertical scale 1.0
        return d;
    }
    // Projects a table point under the matrix loaded at that moment, so callers load the matrix
    // after stepping the program. The mirrored form negates y alone.
    uint32_t Projected(int ring, int point, bool mirrored) {
        Render::ShortVector p = shape[ring * 16 + point];
        if (mirrored) p.y = int16_t(-p.y);
        return ProjectPoint(p).xy;
    }
    Render::ShortVector shape[80];
    EffectPluginData block;
};

TEST_F(LayeredShellTest, WideShellRunsFromTheLastShapeRingAndBackMirrored) {
    Shell();
    EffectObject o{};
    const std::vector<LinkedPacket> quads = Steps(WideLayeredShellProgram, o, 1);
    // Eight bands of sixteen columns between nine rings. Rings 0 to 4 take shape rings 4 down to
    // 0, rings 5 to 8 take 1 to 4 with y negated; a band is 64 / 8 = 8 texels high.
    ASSERT_EQ(quads.size(), 128u);
    const LinkedPacket* band3 = FindQuad(quads, 0, 4, 24);
    const LinkedPacket* band4 = FindQuad(quads, 0, 4, 32);
    ASSERT_NE(band3, nullptr);
    ASSERT_NE(band4, nullptr);
    LoadProgramMatrix(nullptr);
    EXPECT_EQ(QuadXY(band3->packet, 0), Projected(1, 0, false));  // ring 3: shape ring 1
    EXPECT_EQ(QuadXY(band3->packet, 2), Projected(0, 0, false));  // ring 4: shape ring 0
    EXPECT_EQ(QuadXY(band4->packet, 2), Projected(1, 0, true));   // ring 5: shape ring 1, y negated
    EXPECT_EQ(QuadXY(band4->packet, 3), Projected(1, 1, true));
}

TEST_F(LayeredShellTest, UniformScaleWithoutRingStepsAndLevelCurve) {
    Shell();
    // Doubled and held to 255, the samples give the five levels below. The three equal ones in the
    // middle give both edges of band 1 the same grey, 0x80.
    const uint32_t levels = blocks.AddSequence({128, 64, 64, 64, 32});
    blocks.Definition(0).flags = (levels - 1) << 26;
    EffectObject o{};
    const std::vector<LinkedPacket> quads = Steps(LayeredShellProgram, o, 1);
    ASSERT_EQ(quads.size(), 64u);
    const int32_t expected[5] = {255, 128, 128, 128, 64};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(StateField<int32_t>(o, 24 + 4 * size_t(k)), expected[k]) << k;
    // Every ring is its shape ring at scale 1.0: band 1, column 0 joins rings 1 and 2.
    const LinkedPacket* band1 = FindQuad(quads, 0, 4, 16);
    ASSERT_NE(band1, nullptr);
    LoadProgramMatrix(nullptr);
    EXPECT_EQ(QuadXY(band1->packet, 0), Projected(1, 0, false));
    EXPECT_EQ(QuadXY(band1->packet, 2), Projected(2, 0, false));
    EXPECT_EQ(band1->packet[2] & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(band1->packet[8] & 0xFFFFFF, 0x808080u);
}

TEST_F(LayeredShellTest, MissingShapeTableDrawsNothing) {
    SetEffectPluginData(0, nullptr);
    Shell();
    EffectObject o{};
    EXPECT_TRUE(Steps(LayeredShellProgram, o, 2).empty());
}

// ---- Rotating triangle -----------------------------------------------------------------------------

class RotatingTriangleTest : public FamilyTest {
protected:
    void SetUp() override {
        FamilyTest::SetUp();
        for (int k = 0; k < 10; ++k) points[k] = {int16_t(10 * k), int16_t(5 * k), int16_t(-3 * k), int16_t(k & 1)};
        // An entry is three point indices followed by three texel offsets. Indices must be below
        // 10; offsets must be even and no larger than 10, as six texel points take two bytes each.
        for (int t = 0; t < 16; ++t) {
            uint8_t* e = triangles + 6 * t;
            e[0] = uint8_t(t % 10);
            e[1] = uint8_t((t + 1) % 10);
            e[2] = uint8_t((t + 2) % 10);
            e[3] = 0;
            e[4] = 4;
            e[5] = 10;
        }
        block.solidPoints = points;
        block.solidTriangles = triangles;
        SetEffectPluginData(0, &block);
    }
    // Two sets of three scales, each 1.0 in 12-bit fractions, so the solid keeps its table size
    // until a test changes them.
    EffectDefinition& Solid() {
        EffectDefinition& d = Definition({9, 11, 16});
        SetPair(d, 36, 4096, 4096);
        SetPair(d, 40, 4096, 4096);
        SetPair(d, 44, 4096, 4096);
        SetPair(d, 136, 4096, 4096);
        SetPair(d, 140, 4096, 4096);
        SetPair(d, 144, 4096, 4096);
        return d;
    }
    Render::ShortVector points[10];
    uint8_t triangles[96];
    EffectPluginData block;
};

TEST_F(RotatingTriangleTest, DepthSumLimitAndTablesChecked) {
    struct Case {
        int32_t eye;
        size_t drawn;
    };
    for (const Case& c : {Case{8188, 16}, Case{8192, 0}}) {
        SetUp();
        EffectDefinition& d = Solid();
        // With zero scales the three corners share the centre's depth, so the sum is simply three
        // times the eye distance: 24564 is drawn, 24576 is not.
        for (size_t offset : {36, 40, 44, 136, 140, 144}) SetPair(d, offset, 0, 0);  // every point at the centre
        g_ViewContext.viewMatrix.t[2] = c.eye;
        EffectObject o{};
        EXPECT_EQ(Steps(RotatingTriangleProgram, o, 1).size(), c.drawn) << c.eye;
    }
    // SetUp rewrites both tables, so the entries spoiled below are the only bad ones.
    SetUp();
    Solid();
    triangles[6 * 3] = 12;       // a point beyond the table
    triangles[6 * 5 + 4] = 3;    // an odd texel offset
    triangles[6 * 7 + 5] = 12;   // a texel offset beyond the six points
    points[9].pad = 2;           // a colour selector other than 0 or 1: entries 7, 8 and 9 use point 9
    EffectObject o{};
    const std::vector<LinkedPacket> drawn = Steps(RotatingTriangleProgram, o, 1);
    // The dropped entries are 3, 5, 7, 8 and 9. Entry 7 is bad twice, through its texel offset and
    // through point 9, but counts once.
    EXPECT_EQ(drawn.size(), 16u - 5u);
    for (const LinkedPacket& t : drawn) {
        EXPECT_EQ(t.packet[0] >> 24, 11u);
        EXPECT_EQ(t.packet[2] >> 24, 0x36u);
        EXPECT_EQ(t.packet[2] & 0xFFFFFF, 0x808080u);  // no colour curves: unchanged brightness
        EXPECT_EQ(t.packet[11], 0xE1000200u);
    }
}

TEST_F(RotatingTriangleTest, RateOfSixtyFourTurnsOnceInSixtyFourFrames) {
    EffectDefinition& d = Solid();
    SetPair(d, 64, 64, 64);
    SetPair(d, 68, 64, 64);
    SetPair(d, 72, 64, 64);
    EffectObject o{};
    const std::vector<LinkedPacket> first = Steps(RotatingTriangleProgram, o, 1);
    for (int i = 1; i < 64; ++i) RotatingTriangleProgram(&o, kEffectMessageStep, 0);
    // The angle is not brought back to 0 after a turn: 64 steps of 64 leave 4096 in the state.
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(StateField<int16_t>(o, 48 + 2 * size_t(axis)), 4096);
    // One turn on: the same screen positions as after the first frame's turn of 64.
    Render::ResetPacketRegistry();
    // Empties the table so that Packets returns this frame alone; otherwise the sizes would not
    // match. The new angle is 4160, one turn past the 64 of the first frame.
    Render::ClearOrderingTableReversed(table.data(), table.size());
    RotatingTriangleProgram(&o, kEffectMessageStep, 0);
    const std::vector<LinkedPacket> again = Packets();
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].packet[3], first[i].packet[3]);
}

}  // namespace

namespace {

// ---- Anchors and camera space, through the closed ring ----------------------------------------------

class AnchorTest : public FamilyTest {
protected:
    // Gives node 3 its own position and a camera unlike the view's, so that each anchor mode lands
    // on a different spot. The fixture owns the instance and the global merely points at it, so it
    // is set again for each new instance.
    void SetUp() override {
        FamilyTest::SetUp();
        instance = std::make_unique<EffectInstance>();
        EffectNodeRecord& node = instance->nodeRecords[3];
        node.position[0] = 40;
        node.position[1] = 50;
        node.position[2] = 60;
        node.worldMatrix = g_ViewContext.viewMatrix;
        node.worldMatrix.t[1] = 250;  // the node's camera: lower and nearer
        node.worldMatrix.t[2] = 800;
        g_CurrentEffectInstance = instance.get();
        g_EffectRequests[1].effectId = 47;
    }
    EffectDefinition& Ring(uint32_t flags, uint8_t node) {
        EffectDefinition& d = Definition({9});
        SetPair(d, 36, 200, 200);
        SetPair(d, 40, 100, 100);
        d.flags = flags;
        d.anchorNode = node;
        return d;
    }
    // Vertex 0 of the inner ring at spin 0: (R, 0, 0) from the centre.
    uint32_t InnerVertexZero(const std::vector<LinkedPacket>& quads) {
        const LinkedPacket* q = FindQuad(quads, 0, 4, 0);
        // A missing quad comes back as 0 instead of being read through null, and the caller's
        // comparison reports it.
        return q != nullptr ? QuadXY(q->packet, 0) : 0;
    }
    std::unique_ptr<EffectInstance> instance;
};

TEST_F(AnchorTest, AnchorModesAndCameraSpace) {
    struct Case {
        uint32_t flags;
        uint8_t node;
        bool cameraSpace;
        Render::ShortVector expected;
    };
    g_EffectOrigin = {7, 8, 9, 0};
    // The inner radius of 200 lies along x, so adding the origin gives 200 + 7 = 207 and adding
    // node 3 gives 200 + 40 = 240. Node 16 adds nothing, and the camera-space case keeps the plain
    // point but projects it with the node's matrix.
    for (const Case& c : {Case{0, 3, false, {200, 0, 0, 0}}, Case{1, 3, false, {207, 8, 9, 0}},
                          Case{2, 3, false, {240, 50, 60, 0}}, Case{2, 16, false, {200, 0, 0, 0}},
                          Case{1u << 17, 3, true, {200, 0, 0, 0}}}) {
        SetUp();
        g_EffectOrigin = {7, 8, 9, 0};
        // SetUp has already copied the view into the node's matrix, so this change does not reach
        // it: the node keeps 250 while the view has 300.
        g_ViewContext.viewMatrix.t[1] = 300;
        Ring(c.flags, c.node);
        EffectObject o{};
        const std::vector<LinkedPacket> quads = Steps(ClosedRingProgram, o, 1);
        LoadProgramMatrix(c.cameraSpace ? &instance->nodeRecords[3].worldMatrix : nullptr);
        EXPECT_EQ(InnerVertexZero(quads), ProjectPoint(c.expected).xy) << c.flags << " node " << int(c.node);
        // The low 26 flag bits are passed on; the top six, which can name a curve, are cut off.
        EXPECT_EQ(g_ViewContext.effect.flags, c.flags & 0x3FFFFFFu);
    }
}

TEST_F(LayeredShellTest, LevelCurveBeyondTheCountIsNoCurve) {
    Shell();
    blocks.Definition(0).flags = 40u << 26;  // curve 41: there are only two
    EffectObject o{};
    Steps(LayeredShellProgram, o, 1);
    // A curve number past the end leaves the full level of 255 in all five places; no sample is
    // read from beyond the list.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(StateField<int32_t>(o, 24 + 4 * size_t(k)), 255) << k;
}

}  // namespace

namespace {

// Definitions, curves, frame records and plug-in tables of random bytes: every family
// stays inside its records and the frame's buffers (the sanitizer build checks it).
TEST_F(FamilyTest, RandomDefinitionsStayInBounds) {
    const EffectProgram families[] = {
        MultiQuadRingProgram, TransposedMultiQuadRingProgram, ArcParticleProgram, WideArcParticleProgram,
        StackedRingProgram, RepeatedStackedRingProgram, WaveGridProgram, ArcBoltEmitterProgram,
        LineArcBoltEmitterProgram, ClosedRingProgram, FourWrapClosedRingProgram, LayeredShellProgram,
        WideLayeredShellProgram, RotatingTriangleProgram,
    };
    // A fixed seed makes a failing round repeatable, since the standard fixes the output of this
    // generator.
    std::mt19937 random(7);
    const auto byte = [&] { return uint8_t(random() & 0xFF); };
    for (int round = 0; round < 60; ++round) {
        SetUp();
        blocks = {};
        for (int d = 0; d < 2; ++d) blocks.AddDefinition();
        // The first four bytes keep what AddDefinition left there; the rest of both definitions is
        // random.
        for (size_t i = 4; i < blocks.definitions.size(); ++i) blocks.definitions[i] = byte();
        for (int c = 0; c < 3; ++c) {
            std::vector<uint8_t> curve(size_t(1 + random() % 6));
            for (uint8_t& b : curve) b = byte();
            blocks.AddSequence(curve);
        }
        for (uint8_t& b : blocks.frameRecord) b = byte();
        Install();
        // Laid out as 32 bytes of intensities, 32 for the third block member, 80 shell points of 8
        // bytes from 64, 10 solid points from 704 and 16 triangles of 6 bytes from 784.
        std::vector<uint8_t> tables(32 + 32 + 640 + 80 + 96);
        for (uint8_t& b : tables) b = byte();
        uint32_t counter = random();
        std::vector<Render::ShortVector> shell(80), solid(10);
        std::memcpy(shell.data(), tables.data() + 64, 640);
        std::memcpy(solid.data(), tables.data() + 704, 80);
        // The initialisers are positional, so they must follow the member order of
        // EffectPluginData.
        const EffectPluginData block{tables.data(), &counter, tables.data() + 32, shell.data(), solid.data(),
                                     tables.data() + 784};
        SetEffectPluginData(0, &block);
        g_ViewContext.viewMatrix.t[1] = int32_t(random() % 600) - 300;
        for (EffectProgram program : families) {
            // There are two definitions, so index 2 names none and the programs must cope with
            // that as well.
            for (uint32_t d = 0; d < 3; ++d) {
                EffectObject o{};
                program(&o, kEffectMessageCreate, EffectProgramArgument::Make(0, d));
                for (int step = 0; step < 6; ++step) program(&o, kEffectMessageStep, 0);
                EXPECT_EQ(program(&o, kEffectMessageDestroy, 0), 0);
                // Destroy leaves the state block to the caller. It is freed here, before the next
                // object is created.
                if (o.state != nullptr) GameHeapFreeTop(o.state);
            }
        }
        // The check comes after all 42 objects of the round have been stepped. A buffer filled
        // exactly to its end is allowed.
        ASSERT_LE(cursor, buffer.data() + buffer.size());
        // Braced initialisers are evaluated from left to right, so the draws reach the same fields
        // in every build.
        const ScreenWarpParameters warp{uint16_t(random()), int16_t(random())};
        ApplyScreenRadialWarp(&warp);
    }
}

}  // namespace

namespace {

TEST_F(AnchorTest, ChildParticlesFromTheCentreOrThroughTheNodesWorldMatrix) {
    struct Case {
        uint32_t flags;
        int32_t expected[3];
    };
    for (const Case& c : {Case{0, {10, 20, 30}}, Case{1u << 17, {110, 20, 30}}}) {
        SetUp();
        // The pool has to exist before the step, in which the ring hands out its child particles.
        AcquireEffectNodePool(255);
        instance->nodeRecords[3].localMatrix = {};
        // An unrotated matrix with a shift of 100 along x. In the second case it takes the centre
        // (10, 20, 30) to (110, 20, 30), while the first case ignores it.
        instance->nodeRecords[3].localMatrix.m[0] = instance->nodeRecords[3].localMatrix.m[4] =
            instance->nodeRecords[3].localMatrix.m[8] = 4096;
        instance->nodeRecords[3].localMatrix.t[0] = 100;
        EffectDefinition& ring = Ring(c.flags, 3);
        SetPair(ring, 24, 10, 10);
        SetPair(ring, 28, 20, 20);
        SetPair(ring, 32, 30, 30);
        // The emitter number counts from one. The ring's fields are finished before AddDefinition
        // is called below, so the reference is not used after that.
        ring.emitter = 2;  // definition 1
        SetByte(ring, 8, uint8_t(full));
        EffectDefinition& emitter = blocks.AddDefinition();
        emitter.flags = 4;  // from the spawn record's position
        emitter.countPair[0] = emitter.countPair[1] = 3;
        EffectObject o{};
        Steps(ClosedRingProgram, o, 1);
        ASSERT_EQ(instance->nodeCount, 3) << c.flags;
        for (const EffectParticleNode* n = instance->nodes; n != nullptr; n = n->next)
            for (int i = 0; i < 3; ++i) EXPECT_EQ(n->position[i], c.expected[i] * 4096) << c.flags << " " << i;
    }
}

}  // namespace

namespace {

// Going outward the step grows by t, and t itself grows by u: the steps are 10, 12, 15 and 19,
// which puts the lines at 10, 22, 37 and 56. Column 8 is four lines from the centre, column 7
// three.
TEST_F(FamilyTest, WaveGridLinesGrowOutwardFromTheCentre) {
    g_ViewContext.viewMatrix.t[1] = 300;
    EffectDefinition& d = Definition({9, 13, 14});
    SetPair(d, 36, 10, 10);   // x half spacing h
    SetPair(d, 40, 10, 10);   // z half spacing
    SetPair(d, 88, 2, 2);     // x step growth t
    SetPair(d, 112, 1, 1);    // second growth of the x step u
    SetPair(d, 148, 64, 64);  // wraps: texel k at 8 k
    SetPair(d, 152, 64, 64);
    EffectObject o{};
    const std::vector<LinkedPacket> cells = Steps(WaveGridProgram, o, 1);
    ASSERT_EQ(cells.size(), 64u);
    // Flat quads: positions at words 3, 5, 7, 9 and texels at 4, 6, 8, 10.
    const LinkedPacket* corner = nullptr;
    for (const LinkedPacket& c : cells)
        if ((c.packet[4] & 0xFFFF) == 56 && (c.packet[6] & 0xFF) == 64) corner = &c;  // row 0, column 7
    ASSERT_NE(corner, nullptr);
    LoadProgramMatrix(nullptr);
    EXPECT_EQ(corner->packet[5], ProjectPoint({4 * 10 + 6 * 2 + 4 * 1, 0, -40, 0}).xy);  // column 8, row 0
    EXPECT_EQ(corner->packet[3], ProjectPoint({3 * 10 + 3 * 2 + 1, 0, -40, 0}).xy);      // column 7
}

}  // namespace

namespace {

TEST_F(ArcBoltTest, RibbonTexelsRunAlongTheCubic) {
    Bolts(1);
    // A single bolt, so the collected texel starts belong to one ribbon.
    SetPair(blocks.Definition(0), 192, 1, 1);
    EffectObject o{};
    const std::vector<LinkedPacket> quads = Steps(ArcBoltEmitterProgram, o, 1);
    // Must stop the test when nothing was drawn, as front and back of an empty vector are
    // undefined.
    ASSERT_FALSE(quads.empty());
    // Sample k sits at parameter 1536 k − 2560: u = (p + 4096) × 64 / 12288 = 8 (k + 1).
    std::vector<int> starts;
    for (const LinkedPacket& q : quads) {
        EXPECT_EQ(QuadU(q.packet, 1) - QuadU(q.packet, 0), 8);
        // Across the ribbon u stays the same and v alone runs from 0 to 64.
        EXPECT_EQ(QuadU(q.packet, 0), QuadU(q.packet, 2));
        EXPECT_EQ(QuadV(q.packet, 0), 0);
        EXPECT_EQ(QuadV(q.packet, 2), 64);
        starts.push_back(QuadU(q.packet, 0));
    }
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts.front(), 8);
    // Sample 7 is at 1536 × 7 − 2560 = 8192, so its quad starts at 64 and ends at 72, past the
    // frame's width.
    EXPECT_EQ(starts.back(), 64);
}

}  // namespace
