// The rotating quad emitter: ring shapes at both ends of the tilt, the drawn rings,
// spin without random draws, the depth rule per quad, its life, the two colour
// tables and the refused indices.
#include "game/effects/programs/RotatingQuadEmitter.h"

#include "ProgramTestFrame.h"
#include "game/base/Random.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/programs/ProgramCommon.h"
#include "support/LogCapture.h"

#include <cstring>
#include <vector>

namespace OV::Test {
namespace {

using Game::EffectDefinition;
using Game::RotatingQuadEmitterProgram;

// Writes a pair of 16-bit values at a byte offset into the definition; copying bytes keeps this
// valid at any alignment.
void SetPair(EffectDefinition& d, size_t offset, int16_t from, int16_t to) {
    auto* bytes = reinterpret_cast<uint8_t*>(&d);
    std::memcpy(bytes + offset, &from, 2);
    std::memcpy(bytes + offset + 2, &to, 2);
}
void SetByte(EffectDefinition& d, size_t offset, uint8_t value) { reinterpret_cast<uint8_t*>(&d)[offset] = value; }

// Corner positions lie three words apart from word 3 on, so corner 2 is word 9.
uint32_t QuadXY(const Render::PacketTag* p, int corner) { return p[3 + 3 * corner]; }

TEST(RotatingQuadRingsTest, TiltZeroLaysTheBandFlatAndAQuarterTurnStandsItUp) {
    struct Case {
        int32_t tilt;
        int32_t radii[3], heights[3];
    };
    // w = 100, v = 64, stretch k = 0.5.
    for (const Case& c : {Case{0, {100, 132, 164}, {0, 0, 0}}, Case{1024, {100, 100, 100}, {0, 32, 64}}}) {
        SCOPED_TRACE(c.tilt);
        int32_t radii[3], heights[3];
        Game::RotatingQuadRings(100, 64, c.tilt, 2048, radii, heights);
        EXPECT_EQ(std::vector<int32_t>(radii, radii + 3), std::vector<int32_t>(c.radii, c.radii + 3));
        EXPECT_EQ(std::vector<int32_t>(heights, heights + 3), std::vector<int32_t>(c.heights, c.heights + 3));
    }
}

class RotatingQuadEmitterTest : public ProgramFrame {
protected:
    // Definition 0: curve `full` (128) on C and the stretch; C = (w, v), k = 0.5.
    EffectDefinition& Emitter(int16_t w, int16_t v) {
        blocks.AddDefinition();
        // The definition's bytes hold the index of a curve, not its value. A value of 128 leaves
        // the controlled quantity unscaled, as the colour test shows with 64 for half.
        full = blocks.AddSequence({128});
        EffectDefinition& d = blocks.Definition(0);
        SetByte(d, 9, uint8_t(full));
        SetByte(d, 23, uint8_t(full));
        // Both ends of each pair are equal, so the rings have exactly the sizes the tests expect.
        SetPair(d, 36, w, w);
        SetPair(d, 40, v, v);
        SetPair(d, 48, 2048, 2048);
        blocks.SetFrame(0x7000, 0x0018, 0, 0, 64, 64);
        return d;
    }
    // Installs the blocks, creates the object and steps it. The table is not cleared between
    // steps, so the tests that count quads take a single step.
    std::vector<LinkedPacket> Steps(Game::EffectProgram program, int steps, uint32_t argument = 0) {
        Install();
        program(&object, Game::kEffectMessageCreate, argument);
        for (int i = 0; i < steps; ++i) program(&object, Game::kEffectMessageStep, 0);
        return Packets();
    }
    // Gives the expected corner through the game's own projection, so a test can compare the
    // packed xy words exactly instead of allowing for rounding.
    uint32_t Project(int16_t x, int16_t y, int16_t z) {
        Game::LoadProgramMatrix(nullptr);
        return Game::ProjectPoint({x, y, z, 0}).xy;
    }
    // A fresh frame, blocks and object for a second case in one test.
    void Again() {
        // SetUp leaves blocks and object alone, so both are emptied here. With the old blocks
        // kept, AddDefinition would add a second definition while Emitter went on writing to
        // definition 0. The new blocks take effect at the next Install, which Steps calls.
        SetUp();
        blocks = {};
        object = {};
    }
    uint32_t full = 0;
    Game::EffectObject object{};
};

TEST_F(RotatingQuadEmitterTest, BandsJoinTheThreeRingsAroundTheCentre) {
    Emitter(100, 64);
    const std::vector<LinkedPacket> quads = Steps(RotatingQuadEmitterProgram, 1);
    // 16 points around the ring times two bands.
    ASSERT_EQ(quads.size(), 32u);
    // Point 0 of each ring lies at angle 0 (on +x); point 4 a quarter turn on (+z).
    bool innerFound = false, outerFound = false;
    // The quads come in drawing order, not in order of angle, so the two known ones are searched
    // for. Corners 0 and 2 share an angle and lie on the band's inner and outer ring.
    for (const LinkedPacket& q : quads) {
        if (QuadXY(q.packet, 0) == Project(100, 0, 0) && QuadXY(q.packet, 2) == Project(132, 0, 0)) innerFound = true;
        if (QuadXY(q.packet, 0) == Project(132, 0, 0) && QuadXY(q.packet, 2) == Project(164, 0, 0)) outerFound = true;
    }
    EXPECT_TRUE(innerFound);
    EXPECT_TRUE(outerFound);
    // The inner band's texels run from the frame's top to half its height, the outer to all of it.
    EXPECT_EQ(quads[0].packet[1], 0xE1000000u);
    EXPECT_EQ(quads[0].packet[2] >> 24, 0x3Eu);
    EXPECT_EQ(quads[0].packet[2] & 0xFFFFFF, 0xFFFFFFu);  // base colour 0
}

// With both bounds at 16 three steps give 3 * 16 = 48 and the random state stays put. With bounds
// 16 and 20 one step has to draw, and any angle from 16 to 20 is accepted.
TEST_F(RotatingQuadEmitterTest, EqualSpinBoundsTurnWithoutRandomDraws) {
    EffectDefinition& d = Emitter(100, 64);
    SetByte(d, 12, uint8_t(full));
    SetPair(d, 164, 16, 16);
    SetPair(d, 168, 16, 16);
    const uint32_t before = Game::g_RandomState;
    Steps(RotatingQuadEmitterProgram, 3);
    EXPECT_EQ(Game::g_RandomState, before);
    uint32_t angle = 0;
    // The spin angle is the 32-bit word at byte 20 of the program's state.
    std::memcpy(&angle, static_cast<uint8_t*>(object.state) + 20, 4);
    EXPECT_EQ(angle, 48u);

    Again();
    EffectDefinition& e = Emitter(100, 64);
    SetByte(e, 12, uint8_t(full));
    SetPair(e, 164, 16, 16);
    SetPair(e, 168, 20, 20);
    Steps(RotatingQuadEmitterProgram, 1);
    EXPECT_NE(Game::g_RandomState, before);
    std::memcpy(&angle, static_cast<uint8_t*>(object.state) + 20, 4);
    EXPECT_GE(angle, 16u);
    EXPECT_LE(angle, 20u);
}

TEST_F(RotatingQuadEmitterTest, QuadsAtTheNearDepthAreSkippedAndTheRestDrawn) {
    // The flat ring around z = -744 (depth 64, the near depth): its far half is drawn.
    EffectDefinition& d = Emitter(200, 0);
    SetByte(d, 8, uint8_t(full));
    SetPair(d, 32, -744, -744);
    const std::vector<LinkedPacket> quads = Steps(RotatingQuadEmitterProgram, 1);
    EXPECT_GT(quads.size(), 0u);
    EXPECT_LT(quads.size(), 32u);
    // The comparison is strict: a quad at depth 64 itself, (1000 - 744) / 4, must not appear.
    for (const LinkedPacket& q : quads) EXPECT_GT(q.depth, Game::g_ViewNearDepth);
}

// The first argument of Make is the life in steps. Life 0 runs on until Stop, which itself still
// returns 1; the step after it returns 0. Life 2 returns 1, then 0.
TEST_F(RotatingQuadEmitterTest, LifeCountsDownAndStopEndsTheNextStep) {
    Emitter(100, 64);
    Install();
    const auto step = [&] { return RotatingQuadEmitterProgram(&object, Game::kEffectMessageStep, 0); };
    RotatingQuadEmitterProgram(&object, Game::kEffectMessageCreate, Game::EffectProgramArgument::Make(0, 0));
    for (int i = 0; i < 20; ++i) ASSERT_EQ(step(), 1);
    EXPECT_EQ(RotatingQuadEmitterProgram(&object, Game::kEffectMessageStop, 0), 1);
    EXPECT_EQ(step(), 0);
    Game::EffectObject timed{};
    RotatingQuadEmitterProgram(&timed, Game::kEffectMessageCreate, Game::EffectProgramArgument::Make(2, 0));
    EXPECT_EQ(RotatingQuadEmitterProgram(&timed, Game::kEffectMessageStep, 0), 1);
    EXPECT_EQ(RotatingQuadEmitterProgram(&timed, Game::kEffectMessageStep, 0), 0);
    EXPECT_EQ(RotatingQuadEmitterProgram(&timed, Game::kEffectMessageDestroy, 0), 0);
}

TEST_F(RotatingQuadEmitterTest, TheTwoBodiesReadTheirOwnColourTables) {
    EffectDefinition& d = Emitter(100, 64);
    // The colour index sits above the low two bits of byte 7.
    SetByte(d, 7, 2 << 2);  // base colour 2
    const uint32_t half = blocks.AddSequence({64});
    // Byte 196 picks the curve for red alone: 255 * 64 / 128 gives 127, while green stays 128 and
    // blue 0.
    SetByte(d, 196, uint8_t(half));
    std::vector<LinkedPacket> quads = Steps(RotatingQuadEmitterProgram, 1);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads[0].packet[2] & 0xFFFFFF, 127u | 128u << 8);  // (255, 128, 0), red halved

    Again();
    EffectDefinition& e = Emitter(100, 64);
    SetByte(e, 7, 2 << 2);
    // The table is global, so its row is saved here and put back before the assertions; a failing
    // ASSERT returns at once and would otherwise leave the changed colours to later tests.
    const uint8_t saved[3] = {Game::g_RotatingQuadColours[2][0], Game::g_RotatingQuadColours[2][1],
                              Game::g_RotatingQuadColours[2][2]};
    Game::g_RotatingQuadColours[2][0] = 10;
    Game::g_RotatingQuadColours[2][1] = 20;
    Game::g_RotatingQuadColours[2][2] = 30;
    quads = Steps(Game::RotatingQuadEmitterProgram2, 1);
    std::memcpy(Game::g_RotatingQuadColours[2], saved, 3);
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads[0].packet[2] & 0xFFFFFF, 10u | 20u << 8 | 30u << 16);
}

TEST_F(RotatingQuadEmitterTest, EmitsItsRowsParticlesAtTheCentre) {
    EffectDefinition& d = Emitter(100, 64);
    SetByte(d, 8, uint8_t(full));
    SetPair(d, 24, 30, 30);
    SetPair(d, 28, -40, -40);
    SetPair(d, 32, 50, 50);
    // The field holds the row number plus one.
    d.emitter = 2;  // row 1
    EffectDefinition& row = blocks.AddDefinition();
    row.flags = 4;  // from the source particle
    // Equal ends fix the count at three particles.
    row.countPair[0] = row.countPair[1] = 3;
    // The emitted particles need nodes, so the pool must exist before the program steps.
    ASSERT_GT(Game::AcquireEffectNodePool(8), 0);
    Game::EffectInstance instance{};
    Game::g_CurrentEffectInstance = &instance;
    Steps(RotatingQuadEmitterProgram, 1);
    // The instance is a local, so the global pointer is cleared before it can outlive it.
    Game::g_CurrentEffectInstance = nullptr;
    ASSERT_EQ(instance.nodeCount, 3);
    // Node positions carry 12 fraction bits, so 30 is stored as 30 * 4096 = 122,880.
    EXPECT_EQ(instance.nodes->position[0], 30 * 4096);
    EXPECT_EQ(instance.nodes->position[1], -40 * 4096);
    EXPECT_EQ(instance.nodes->position[2], 50 * 4096);
}

TEST_F(RotatingQuadEmitterTest, OutOfRangeIndicesAreRefused) {
    LogCapture log(Core::LogLevel::Debug, "*");
    EffectDefinition& d = Emitter(100, 64);
    // A definition beyond the table: no state, the first Step ends the object.
    Install();
    // Only definition 0 exists, so index 1 is refused. Create still returns 1; the null state is
    // what makes the following step return 0.
    EXPECT_EQ(RotatingQuadEmitterProgram(&object, Game::kEffectMessageCreate, Game::EffectProgramArgument::Make(0, 1)), 1);
    EXPECT_EQ(object.state, nullptr);
    EXPECT_EQ(RotatingQuadEmitterProgram(&object, Game::kEffectMessageStep, 0), 0);
    // Node 16 and emission row 5 of one row: logged, the band still drawn.
    d.anchorNode = 16;
    d.flags = 2;
    d.emitter = 6;
    Game::EffectInstance instance{};
    Game::g_CurrentEffectInstance = &instance;
    object = {};
    const std::vector<LinkedPacket> quads = Steps(RotatingQuadEmitterProgram, 1);
    Game::g_CurrentEffectInstance = nullptr;
    // All 32 quads remain: a refused node or row drops only its own part of the effect.
    EXPECT_EQ(quads.size(), 32u);
    EXPECT_TRUE(log.Has("rotating quad emitter: node 16 refused (16 nodes)"));
    EXPECT_TRUE(log.Has("rotating quad emitter: emission row 5 refused (1 rows)"));
}

}  // namespace
}  // namespace OV::Test
