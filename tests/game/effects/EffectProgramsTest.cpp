/*
 * Runs effect programs against a built definition block and inspects the packets they link. A test
 * describes definitions, sequences and a texture frame in blocks, calls Install, sends create and
 * step messages to an EffectObject, and reads the result with Packets. The first tests cover the
 * message protocol and the shared track, depth and packet helpers; the rest check the closed
 * ring's geometry, texels, colours and log lines. Install must come before the create message,
 * which looks up the definition.
 */
#include "game/effects/programs/ProgramCommon.h"
#include "game/effects/programs/ProgramDraw.h"
#include "ProgramTestFrame.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace OV;
using namespace OV::Game;
using OV::Test::LinkedPacket;

namespace {

// Corners take three words each from word 2 on: colour, position, texel. Corner 2 therefore has
// its colour in word 8, its position in word 9 and its texel in word 10, with U in the low byte
// and V in the next.
uint8_t TexelU(const Render::PacketTag* p, int corner) { return uint8_t(p[4 + 3 * corner] & 0xFF); }
uint8_t TexelV(const Render::PacketTag* p, int corner) { return uint8_t(p[4 + 3 * corner] >> 8); }
uint32_t CornerXY(const Render::PacketTag* p, int corner) { return p[3 + 3 * corner]; }

// Writes two consecutive 16-bit values at a raw byte offset, as the programs address their tracks
// by offset. memcpy avoids any alignment demand; the offset is not checked, so it must leave four
// bytes within the definition.
void SetPair(EffectDefinition& d, size_t offset, int16_t from, int16_t to) {
    auto* bytes = reinterpret_cast<uint8_t*>(&d);
    std::memcpy(bytes + offset, &from, 2);
    std::memcpy(bytes + offset + 2, &to, 2);
}
void SetByte(EffectDefinition& d, size_t offset, uint8_t value) { reinterpret_cast<uint8_t*>(&d)[offset] = value; }

class EffectProgramTest : public OV::Test::ProgramFrame {};

// ---- Conventions ------------------------------------------------------------------

TEST_F(EffectProgramTest, LifetimeStopAndUnknownMessages) {
    blocks.AddDefinition();
    Install();
    EffectObject a{};
    // The first number is the lifetime in steps, the second the definition. With 3, two steps
    // answer 1 and the third answers 0.
    ASSERT_EQ(ClosedRingProgram(&a, kEffectMessageCreate, EffectProgramArgument::Make(3, 0)), 1);
    EXPECT_EQ(ClosedRingProgram(&a, kEffectMessageStep, 0), 1);
    EXPECT_EQ(ClosedRingProgram(&a, kEffectMessageStep, 0), 1);
    EXPECT_EQ(ClosedRingProgram(&a, kEffectMessageStep, 0), 0);

    EffectObject b{};
    // A lifetime of 0 sets no limit: the object runs until the stop message, after which the next
    // step answers 0.
    ClosedRingProgram(&b, kEffectMessageCreate, EffectProgramArgument::Make(0, 0));
    for (int i = 0; i < 10; ++i) ASSERT_EQ(ClosedRingProgram(&b, kEffectMessageStep, 0), 1);
    // A byte copy of the state shows that messages 0 and 5 change nothing, which their answer of 1
    // alone would not prove.
    std::vector<uint8_t> before(72);
    std::memcpy(before.data(), b.state, 72);
    EXPECT_EQ(ClosedRingProgram(&b, 0, 0), 1);
    EXPECT_EQ(ClosedRingProgram(&b, 5, 0), 1);
    EXPECT_EQ(std::memcmp(before.data(), b.state, 72), 0);
    EXPECT_EQ(ClosedRingProgram(&b, kEffectMessageStop, 0), 1);
    EXPECT_EQ(ClosedRingProgram(&b, kEffectMessageStep, 0), 0);
    EXPECT_EQ(ClosedRingProgram(&b, kEffectMessageDestroy, 0), 0);
}

TEST_F(EffectProgramTest, DefinitionBeyondTheTableCreatesNothing) {
    blocks.AddDefinition();
    Install();
    EffectObject o{};
    // The table holds definition 0 alone, so definition 1 fails. No state is allocated, and a step
    // on the stateless object must answer 0.
    ClosedRingProgram(&o, kEffectMessageCreate, EffectProgramArgument::Make(0, 1));
    EXPECT_EQ(o.state, nullptr);
    EXPECT_EQ(ClosedRingProgram(&o, kEffectMessageStep, 0), 0);
}

TEST_F(EffectProgramTest, TracksInterpolateAndExtrapolate) {
    blocks.AddDefinition();
    const uint32_t curve = blocks.AddSequence({64, 192, 0});
    EffectDefinition& d = blocks.Definition(0);
    SetByte(d, 9, uint8_t(curve));
    SetPair(d, 36, 100, 200);
    Install();
    // Byte 9 names the sequence and offset 36 holds the pair 100, 200. With 128 as the full way,
    // 64 gives 150, 192 overshoots to 250 and 0 gives 100. Sequence number 0 also counts as 0,
    // hence the start value at the end.
    EXPECT_EQ(Track1(d, 9, 36, 0), 150);
    EXPECT_EQ(Track1(d, 9, 36, 1), 250);
    EXPECT_EQ(Track1(d, 9, 36, 2), 100);
    EXPECT_EQ(Track1(d, 9, 36, 3), 150);  // the curve repeats
    SetByte(d, 9, 0);
    EXPECT_EQ(Track1(d, 9, 36, 1), 100);
}

TEST_F(EffectProgramTest, DepthRulesAndLayerModes) {
    struct Case {
        int32_t sum;
        bool drawn;
        int32_t depth;
    };
    // The depth is a quarter of the sum: 8191 gives 2047 and 260 gives 65. Sums of 8192 and 256,
    // which would give 2048 and 64, are refused. The pair version below has its limits at half
    // these sums.
    for (const Case& c : {Case{8192, false, 0}, Case{8191, true, 2047}, Case{256, false, 0}, Case{260, true, 65}}) {
        int32_t depth = 0;
        EXPECT_EQ(QuadDepthFromSum(c.sum, depth), c.drawn) << c.sum;
        if (c.drawn) { EXPECT_EQ(depth, c.depth); }
    }
    int32_t depth = 0;
    EXPECT_TRUE(PairDepthFromSum(4095, depth));
    EXPECT_FALSE(PairDepthFromSum(4096, depth));
    EXPECT_FALSE(PairDepthFromSum(128, depth));
    const int32_t expected[6] = {100, 2046, -15, -13, -11, 84};
    for (int mode = 0; mode < 6; ++mode) EXPECT_EQ(ApplyLayerMode(mode, 100), expected[mode]) << mode;
    // Mode 5 took 16 off a depth of 100 but leaves 70 as it is.
    EXPECT_EQ(ApplyLayerMode(5, 70), 70);
}

TEST_F(EffectProgramTest, FullPacketBufferSkipsPrimitives) {
    // Of the 32 left the quad needs more and must not move the cursor, while the line takes 24 and
    // leaves 8.
    cursor = buffer.data() + buffer.size() - 32;
    const PrimitiveCorner corners[4] = {};
    EXPECT_FALSE(AddTexturedQuad(100, corners, 0, 0));
    EXPECT_TRUE(AddLine(100, 0, 0, 0, 0x00000010));
    EXPECT_EQ(Packets().size(), 1u);
    EXPECT_EQ(cursor, buffer.data() + buffer.size() - 8);
}

// ---- Closed ring ----------------------------------------------------------------------

class ClosedRingTest : public EffectProgramTest {
protected:
    // Describes a ring with constant tracks: both ends of each pair are equal, so the sequence
    // value does not matter. Tilt counts 1024 to a quarter turn, and middle is a fraction of 4096
    // across the width. The texture starts at U 16 and is 64 wide, so its right edge is at 80.
    EffectDefinition& Ring(int16_t tilt, int16_t middle) {
        blocks.AddDefinition();
        const uint32_t full = blocks.AddSequence({128});
        EffectDefinition& d = blocks.Definition(0);
        SetByte(d, 9, uint8_t(full));
        SetPair(d, 36, 200, 200);  // base radius
        SetPair(d, 40, 100, 100);  // base width
        SetByte(d, 10, uint8_t(full));
        SetPair(d, 52, tilt, tilt);
        SetByte(d, 23, uint8_t(full));
        SetPair(d, 48, middle, middle);
        blocks.SetFrame(0x7000, 0x0018, 16, 32, 64, 40);
        g_EffectRequests[1].effectId = 47;  // a plug-in whose block carries the profile table
        return d;
    }
    std::vector<LinkedPacket> Step(EffectProgram program) {
        Install();
        EffectObject o{};
        program(&o, kEffectMessageCreate, 0);
        program(&o, kEffectMessageStep, 0);
        return Packets();
    }
};

TEST_F(ClosedRingTest, FlatAnnulusAtTiltZeroAndCylinderAtAQuarterTurn) {
    Ring(0, 2048);
    std::vector<LinkedPacket> flat = Step(ClosedRingProgram);
    // The ring has 16 segments in two bands, split by the middle ring, which makes 32 quads.
    // Untilted, it is seen edge-on, so every corner lands on the same screen row.
    ASSERT_EQ(flat.size(), 32u);
    for (const LinkedPacket& q : flat)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(OV::Test::ScreenY(CornerXY(q.packet, c)), 112);

    // Repeated by hand so that the second ring starts from a fresh frame; otherwise the packets of
    // the first would spoil the count.
    SetUp();
    Ring(1024, 2048);
    std::vector<LinkedPacket> wall = Step(ClosedRingProgram);
    ASSERT_EQ(wall.size(), 32u);
    for (const LinkedPacket& q : wall) {
        EXPECT_EQ(OV::Test::ScreenX(CornerXY(q.packet, 0)), OV::Test::ScreenX(CornerXY(q.packet, 2)));
        EXPECT_NE(OV::Test::ScreenY(CornerXY(q.packet, 0)), OV::Test::ScreenY(CornerXY(q.packet, 2)));
    }
}

TEST_F(ClosedRingTest, MiddleFractionMovesTheMiddleRingAndItsTexel) {
    for (const int16_t middle : {int16_t(0), int16_t(4096)}) {
        SetUp();
        g_ViewContext.viewMatrix.t[1] = 200;  // seen from above, so no two ring points meet on screen
        Ring(0, middle);
        std::vector<LinkedPacket> quads = Step(ClosedRingProgram);
        int32_t flatBands = 0;
        for (const LinkedPacket& q : quads) {
            // Corners 0 and 2 lie on the two edges of a band. A fraction of 0 or 4096 puts the
            // middle ring on an outer edge, so one band's 16 quads collapse, and their V must
            // collapse as well.
            const bool noArea = CornerXY(q.packet, 0) == CornerXY(q.packet, 2);
            flatBands += noArea ? 1 : 0;
            const uint8_t vInner = TexelV(q.packet, 0), vOuter = TexelV(q.packet, 2);
            if (noArea) { EXPECT_EQ(vInner, vOuter); }
        }
        EXPECT_EQ(flatBands, 16) << middle;  // one band has no area
    }
}

TEST_F(ClosedRingTest, TextureWrapsOnceOrFourTimes) {
    struct Case {
        EffectProgram program;
        uint8_t closeLeft;
        int32_t quadsAtU16;
    };
    // One wrap over 16 segments starts the last one at 16 + 60 = 76; four wraps take 4 segments
    // each, so the last starts at 16 + 48 = 64. U 16 starts once per wrap in both bands: 2 or 8
    // quads.
    for (const Case& c : {Case{ClosedRingProgram, 16 + (64 * 15 >> 4), 2}, Case{FourWrapClosedRingProgram, 16 + 48, 8}}) {
        SetUp();
        Ring(0, 2048);
        std::vector<LinkedPacket> quads = Step(c.program);
        int32_t closing = 0, startingAtU = 0;
        for (const LinkedPacket& q : quads) {
            // The closing quad must end at 80, the right edge. Reusing the first spoke's U of 16
            // there would squeeze the texture backwards across the last segment.
            closing += TexelU(q.packet, 0) == c.closeLeft && TexelU(q.packet, 1) == 80 ? 1 : 0;
            startingAtU += TexelU(q.packet, 0) == 16 ? 1 : 0;
            EXPECT_EQ(q.packet[4] >> 16, 0x7000u);
            EXPECT_EQ(q.packet[7] >> 16, 0x0018u);
            EXPECT_EQ(q.packet[2] >> 24, 0x3Eu);
            EXPECT_EQ(q.packet[0] >> 24, 14u);
        }
        EXPECT_GE(closing, 2);
        EXPECT_EQ(startingAtU, c.quadsAtU16);
    }
}

TEST_F(ClosedRingTest, ProfileColoursAndTheMissingTable) {
    Ring(0, 2048);
    // Byte 7 holds the entry number above its two low bits, so entry 4 is stored as 16. Its three
    // levels belong to the two edges and the middle, so each band runs between black and white.
    SetByte(blocks.Definition(0), 7, 4 << 2);  // entry 4: 0, 255, 0
    g_EffectRequests[1].effectId = 47;
    std::vector<LinkedPacket> quads = Step(ClosedRingProgram);
    ASSERT_EQ(quads.size(), 32u);
    for (const LinkedPacket& q : quads) {
        const uint32_t a = q.packet[2] & 0xFFFFFF, b = q.packet[8] & 0xFFFFFF;
        EXPECT_TRUE((a == 0 && b == 0xFFFFFF) || (a == 0xFFFFFF && b == 0)) << std::hex << a << " " << b;
    }
    SetUp();
    Ring(0, 2048);
    g_EffectRequests[1].effectId = 100;  // a plug-in without a known block
    EXPECT_TRUE(Step(ClosedRingProgram).empty());
}

}  // namespace

namespace {

TEST_F(ClosedRingTest, CreateLogsTheBindingExceptInTheSilentVariants) {
    struct Case {
        EffectProgram program;
        size_t lines;
    };
    for (const Case& c : {Case{ClosedRingProgram, 2}, Case{FourWrapClosedRingProgram, 2}, Case{RingVariantProgramA, 0},
                          Case{RingVariantProgramB, 0}}) {
        SetUp();
        Ring(0, 2048);
        // Table 5 is beyond the 4 tables present, yet the lines are still logged with the
        // requested number.
        blocks.Definition(0).byte202 = 5;  // no such texture table
        blocks.Definition(0).byte203 = 2;
        Install();
        OV::Test::LogCapture log;
        EffectObject o{};
        c.program(&o, kEffectMessageCreate, 0x0007);
        std::vector<std::string> ring;
        // Finding the text at position 0 is a prefix test, which keeps other messages of the same
        // channel out of the count.
        for (const std::string& m : log.Messages(Core::LogLevel::Debug, "effects.texture"))
            if (m.rfind("closed ring", 0) == 0) ring.push_back(m);
        ASSERT_EQ(ring.size(), c.lines);
        if (c.lines != 0) {
            EXPECT_EQ(ring[0],
                      "closed ring init definition=0 parameter=0x7 table=5 program=2 context=primary request_effect=47 "
                      "tables=4");
            EXPECT_EQ(ring[1], "closed ring definition=0 parameter=0x7 table=5 program=2");
        }
    }
}

}  // namespace
