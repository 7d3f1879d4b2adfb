/*
 * Drives texture frame cursors and particle emission directly, then checks the cursor fields, node
 * counts and log lines. Each test of the cursor loads a freshly built package and binds a record,
 * and one StepTextureFrame call stands for one game frame. BindTable puts a plain byte vector
 * where the texture block's frame table would be, so entries can be compared by address. Emission
 * tests also acquire a node pool, whose size limits how many particles can be taken. The
 * integration test needs neither: it uses a bare node and sets the global emission scalar and
 * vector itself.
 */
#include "game/effects/EffectEmission.h"
#include "game/effects/EffectNodePool.h"

#include "EffectTestFixture.h"
#include "support/LogCapture.h"

namespace OV::Test {
namespace {

using namespace Game;

// The entry sits in the low bits and the countdown starts at bit 16, so Show(1, 6) is 0x00060001.
// The top four bits must stay 0, as 1, 2 and 3 there mark the offsets, loop and hold words.
constexpr uint32_t Show(uint32_t entry, uint32_t frames) { return entry | (frames << 16); }
// Packs two signed 14-bit offsets, so each must lie in -8192 to 8191. The mask cuts off the sign
// extension, which would otherwise overwrite the other fields: (-3, 5) becomes 0x10017FFD.
constexpr uint32_t Offsets(int32_t u, int32_t v) {
    return (1u << 28) | (static_cast<uint32_t>(u) & 0x3FFF) | ((static_cast<uint32_t>(v) & 0x3FFF) << 14);
}
constexpr uint32_t kLoop = 2u << 28;
constexpr uint32_t kHold = 3u << 28;

class EffectTextureFramesTest : public EffectTest {
protected:
    // Frame table 0 of four entries stands in for the texture block.
    void BindTable() {
        // Sixteen bytes make four entries of four bytes, so 0 to 3 are valid. The slot below keeps
        // table_.data(), so the vector must not be resized once bound.
        table_.assign(16, 0);
        EffectBlockTable& t = *g_CurrentEffectBlockTable;
        t.slots[kEffectSlotFrameTableCount].number = 1;
        t.slots[kEffectSlotFrameTable0] = {table_.data(), static_cast<uint32_t>(table_.size()), 0};
    }
    const uint8_t* Entry(uint32_t i) const { return table_.data() + 4 * i; }
    Bytes table_;
};

// The countdown falls by 2 per step: 6, 4 and 2 cover three steps, and the fourth reaches 0 and
// reads the next word.
TEST_F(EffectTextureFramesTest, CountdownSixHoldsAFrameForThreeGameFrames) {
    Load(EffectPackageBuilder().Shapes({{Show(1, 6), Show(2, 0), kHold}}).Build());
    BindTable();
    EffectTextureFrameCursor cursor{};
    BindTextureFrames(&cursor, 0, 0);
    StepTextureFrame(&cursor);
    EXPECT_EQ(cursor.currentFrame, Entry(1));
    StepTextureFrame(&cursor);
    StepTextureFrame(&cursor);
    EXPECT_EQ(cursor.currentFrame, Entry(1)) << "held through the second and third frame";
    StepTextureFrame(&cursor);
    EXPECT_EQ(cursor.currentFrame, Entry(2));
    StepTextureFrame(&cursor);
    EXPECT_EQ(cursor.currentFrame, Entry(2)) << "hold stays";
}

// An offsets word takes no frame of its own; the same step goes on to the show word behind it.
TEST_F(EffectTextureFramesTest, OffsetsAndShowApplyInOneFrameAndLoopRestarts) {
    Load(EffectPackageBuilder().Shapes({{Offsets(-3, 5), Show(3, 0), kLoop}}).Build());
    BindTable();
    EffectTextureFrameCursor cursor{};
    BindTextureFrames(&cursor, 0, 0);
    StepTextureFrame(&cursor);
    EXPECT_EQ(cursor.uOffset, -3);
    EXPECT_EQ(cursor.vOffset, 5);
    EXPECT_EQ(cursor.currentFrame, Entry(3));
    StepTextureFrame(&cursor);  // loop, then offsets and the show again
    // The cursor counts bytes. After the loop, two words of 4 bytes were read again, which gives
    // 8.
    EXPECT_EQ(cursor.cursor, 8);
}

// From 3 the countdown goes to 1 and would then pass zero. A test for exactly zero would miss it
// and keep the frame far too long.
TEST_F(EffectTextureFramesTest, OddCountdownExpiresInsteadOfWrapping) {
    Load(EffectPackageBuilder().Shapes({{Show(0, 3), Show(1, 0), kHold}}).Build());
    BindTable();
    EffectTextureFrameCursor cursor{};
    BindTextureFrames(&cursor, 0, 0);
    StepTextureFrame(&cursor);  // 3
    StepTextureFrame(&cursor);  // 1
    StepTextureFrame(&cursor);  // expires: next word
    EXPECT_EQ(cursor.currentFrame, Entry(1));
}

// Offsets and loop words use up no frame, so a step that follows them without limit would circle
// for ever. Every case must instead return and leave no current frame.
TEST_F(EffectTextureFramesTest, BadFramesAndLoopsWithoutAShowAreContained) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        {"frame past its table", {Show(9, 0)}},
        {"loop without a show", {Offsets(1, 1), kLoop}},
        {"unknown word", {5u << 28}},
        {"cursor runs off the record", {Offsets(1, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(EffectPackageBuilder().Shapes({c.words}).Build());
        BindTable();
        EffectTextureFrameCursor cursor{};
        BindTextureFrames(&cursor, 0, 0);
        StepTextureFrame(&cursor);
        StepTextureFrame(&cursor);
        EXPECT_EQ(cursor.currentFrame, nullptr);
    }
}

TEST_F(EffectTextureFramesTest, UnboundTablesAreLoggedAndKept) {
    Load(EffectPackageBuilder().Shapes({{Show(0, 0)}}).Build());
    // Opened after Load, so the count of one message covers only what the bind logs.
    LogCapture log(Core::LogLevel::Trace, "*");
    EffectTextureFrameCursor cursor{};
    BindTextureFrames(&cursor, 2, 0);
    EXPECT_EQ(cursor.tableNumber, 2);
    ASSERT_EQ(log.Messages(std::nullopt, "effects.texture").size(), 1u);
    EXPECT_EQ(log.Messages(std::nullopt, "effects.texture")[0],
              "unbound texture=2 tables=0 program=0 context=primary request_effect=0");
    StepTextureFrame(&cursor);
    EXPECT_EQ(cursor.currentFrame, nullptr);
}

// Both halves of each pair are equal, so the result is the same whichever value of the range is
// used, and the counts below are exact.
EffectDefinition Emitter(int16_t count, int16_t period = 1) {
    EffectDefinition d{};
    d.countPair[0] = d.countPair[1] = count;
    d.periodPair[0] = d.periodPair[1] = period;
    return d;
}

// Seven nodes less the two held by the other instance leave five, so a request for 10 yields 5.
// The second call finds the pool full, takes nothing and logs it.
TEST_F(EffectTextureFramesTest, EmissionIsCutToTheFreeNodes) {
    Load(EffectPackageBuilder().Definitions({Emitter(10)}).Build());
    AcquireEffectNodePool(7);
    EffectInstance* instance = Instance();
    EffectInstance other{};
    TakeEffectNode(&other);
    TakeEffectNode(&other);
    EmitParticles(instance, 0, 0, 0, nullptr);
    EXPECT_EQ(instance->nodeCount, 5);
    LogCapture log(Core::LogLevel::Trace, "*");
    EmitParticles(instance, 0, 0, 0, nullptr);
    EXPECT_EQ(instance->nodeCount, 5);
    EXPECT_TRUE(log.Has("particle emission skipped: count=10 used=7 capacity=7"));
}

// Origin 5 plus the spawn record's 100 gives 105 whole units, stored times 4096. The z axis has no
// origin, so -7 passes through.
TEST_F(EffectTextureFramesTest, ProgramsEmitFromTheirSpawnRecordsPosition) {
    EffectDefinition d = Emitter(1);
    d.flags = 4;  // position mode 4: the source's position
    d.keys[0] = d.keys[1] = 5;  // origin x
    Load(EffectPackageBuilder().Definitions({d}).Build());
    AcquireEffectNodePool(4);
    EffectInstance* instance = Instance();
    EffectSpawnRecord spawn{};
    spawn.position[0] = 100 * 4096;
    spawn.position[2] = -7 * 4096;
    EmitEffectParticles(instance, 0, 0, 0, &spawn);
    ASSERT_EQ(instance->nodeCount, 1);
    EXPECT_EQ(instance->nodes->position[0], 105 * 4096);
    EXPECT_EQ(instance->nodes->position[2], -7 * 4096);
}

// The gate reads instance->frame, which the test sets by hand. A period of 0 needs its own case,
// since a remainder by it would divide by zero; its three frames take the count from 2 to 5.
TEST_F(EffectTextureFramesTest, EmissionPeriodGatesFramesAndZeroPeriodMeansEveryFrame) {
    Load(EffectPackageBuilder().Definitions({Emitter(1, 3), Emitter(1, 0)}).Build());
    AcquireEffectNodePool(32);
    EffectInstance* instance = Instance();
    for (uint16_t frame = 0; frame < 6; ++frame) {
        instance->frame = frame;
        EmitParticles(instance, 0, 0, 0, nullptr);
    }
    EXPECT_EQ(instance->nodeCount, 2) << "frames 0 and 3";
    for (uint16_t frame = 0; frame < 3; ++frame) {
        instance->frame = frame;
        EmitParticles(instance, 1, 0, 0, nullptr);
    }
    EXPECT_EQ(instance->nodeCount, 5);
}

TEST_F(EffectTextureFramesTest, ParticlesMoveAgeAndEnd) {
    EffectDefinition d = Emitter(1);
    const int16_t life = 2;
    // Byte 64 of the definition, with the keys starting at byte 24 and two bytes each, is index
    // 20. Both ends of the pair are set, so the life is exactly 2.
    d.keys[(64 - 24) / 2] = d.keys[(64 - 24) / 2 + 1] = life;
    // The step draws the particles, which needs the package's texture descriptors.
    Load(EffectPackageBuilder().Texture(TextureBlockPayload({}, 0)).Definitions({d}).Build());
    AcquireEffectNodePool(8);
    EffectInstance* instance = Instance();
    EmitParticles(instance, 0, 0, 0, nullptr);
    ASSERT_EQ(instance->nodeCount, 1);
    EffectParticleNode* node = instance->nodes;
    node->inertia = 0;  // a zero inertia keeps the velocity
    node->velocity[0] = 4096;
    StepParticleNodes(instance);
    EXPECT_EQ(node->position[0], 4096);
    EXPECT_EQ(node->textureFrameIndex, 0) << "255 when taken, +1 per step";
    // This step gives the node back to the pool, so `node` must not be read afterwards.
    StepParticleNodes(instance);
    EXPECT_EQ(instance->nodeCount, 0) << "life 2 ends in the second step";
    EXPECT_EQ(g_EffectNodePool.used, 0);
}

// Drag halves 800 to 400, the acceleration adds 2 x 4096 / 8 = 1024, and wind 10 at full weight
// 4096 stays 10. Position 400 shows that the move uses the velocity after drag, not before it.
TEST_F(EffectTextureFramesTest, IntegrationAppliesInertiaDragAndWind) {
    EffectParticleNode node{};
    node.inertia = 8;
    node.windWeight = 4096;
    node.velocity[0] = 800;
    node.acceleration[1] = 2;
    g_EmissionScalar = 4;
    g_EmissionVector[2] = 10;
    IntegrateParticleNodes(&node);
    EXPECT_EQ(node.velocity[0], 800 * (8 - 4) / 8);
    EXPECT_EQ(node.velocity[1], 2 * 4096 / 8);
    EXPECT_EQ(node.velocity[2], 10);
    EXPECT_EQ(node.position[0], 400);
}

}  // namespace
}  // namespace OV::Test
