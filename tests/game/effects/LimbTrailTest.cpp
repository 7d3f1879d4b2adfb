// The limb trail on an actor with fixed joints: silent first samples, segment counts
// and edge colours, the depth window, a missing joint, and the life of a spawned
// trail through StopLimbTrails.
#include "game/effects/LimbTrail.h"

#include "ProgramTestFrame.h"
#include "game/effects/EffectManager.h"
#include "game/effects/programs/ProgramDraw.h"
#include "support/ActorFixture.h"

#include <vector>

namespace OV::Test {
namespace {

using Game::LimbTrailProgram;

constexpr uint32_t TrailWord(uint32_t actor, uint32_t joint, uint32_t colour, uint32_t style, uint32_t life) {
    return actor | joint << 8 | colour << 16 | style << 20 | life << 24;
}

class LimbTrailTest : public ProgramFrame {
protected:
    // Actor 1 with its joint 1 at view depth d (screen Z / 4) on the view axis; the two
    // units over the depth absorb the spline weights' truncation.
    void PlaceJointAtDepth(int32_t d) {
        TestActor a = PlaceTestActor(1);
        GiveTestActorJoints(*a.model, {{0, 0, 0, 0, -1}, {0, 0, int16_t(4 * d - 1000 + 2), 1, -1}});
    }
    std::vector<LinkedPacket> Trails() {
        std::vector<LinkedPacket> out;
        for (const LinkedPacket& p : Packets())
            if (Render::PacketLength(*p.packet) == Game::kLimbTrailPacketWords - 1) out.push_back(p);
        return out;
    }
    int32_t Step() { return Run(LimbTrailProgram, object, Game::kEffectMessageStep); }
    void TearDown() override {
        if (object.state != nullptr) Run(LimbTrailProgram, object, Game::kEffectMessageDestroy);
        ProgramFrame::TearDown();
    }
    Game::EffectObject object{};
};

TEST_F(LimbTrailTest, SamplesFourOnDrawFadingSegments) {
    PlaceJointAtDepth(300);
    Game::g_LimbTrailColours[2][0] = 80;
    Game::g_LimbTrailColours[2][1] = 160;
    Game::g_LimbTrailColours[2][2] = 240;
    ASSERT_EQ(Run(LimbTrailProgram, object, Game::kEffectMessageCreate, TrailWord(1, 1, 2, 0, 255)), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Step(), 1);
        EXPECT_TRUE(Packets().empty()) << "sample " << i + 1;
    }
    EXPECT_EQ(Step(), 1);
    std::vector<LinkedPacket> quads = Trails();
    ASSERT_EQ(quads.size(), 3u);  // the newest segment and two more
    // Drawn in reverse: the last segment written (weights 1, 0) comes first.
    const Render::PacketTag* newest = quads.back().packet;
    EXPECT_EQ(quads.back().depth, 300);
    EXPECT_EQ(newest[1], 0xE1000000u);
    EXPECT_EQ(newest[14], 0xE1000200u);
    EXPECT_EQ(newest[2], 0x3E000000u | 20u | 40u << 8 | 60u << 16);  // weight 2 of 8
    EXPECT_EQ(newest[8], 0x3E000000u | 10u | 20u << 8 | 30u << 16);  // weight 1 of 8
    EXPECT_EQ(newest[4], 15408u << 16 | 104u | 72u << 8);
    EXPECT_EQ(newest[7] >> 16, 56u);
    EXPECT_EQ(quads.front().packet[8] & 0xFFFFFF, 0u);  // the oldest edge has faded out

    // The fifth sample draws five segments; from the eighth on, eleven.
    Render::ClearOrderingTableReversed(table.data(), table.size());
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Trails().size(), 5u);
    for (int i = 0; i < 4; ++i) Step();
    Render::ClearOrderingTableReversed(table.data(), table.size());
    Step();
    EXPECT_EQ(Trails().size(), 11u);
}

TEST_F(LimbTrailTest, SegmentsOutsideTheDepthWindowAreSkipped) {
    for (const auto& [depth, drawn] : std::vector<std::pair<int32_t, bool>>{{16, false}, {17, true}, {2047, true}, {2048, false}}) {
        SCOPED_TRACE(depth);
        Render::ClearOrderingTableReversed(table.data(), table.size());
        Game::LimbTrailState state{};
        state.word = TrailWord(1, 1, 0, 3, 255);
        for (Game::TrailPoint& w : state.work) w = {0, 0, int16_t(4 * depth - 1000)};
        Game::LoadProgramMatrix(nullptr);
        Game::DrawLimbTrailSegment(&state, 8, 8);
        const std::vector<LinkedPacket> quads = Trails();
        ASSERT_EQ(quads.size(), drawn ? 1u : 0u);
        if (drawn) { EXPECT_EQ(quads[0].depth, depth); }
    }
}

TEST_F(LimbTrailTest, TheScreenSamplingStyleRedrawsTheDisplayedImageUnderIt) {
    Game::LimbTrailState state{};
    state.word = TrailWord(1, 1, 4, Game::kLimbTrailScreenStyle, 255);
    Game::g_LimbTrailSamplingScales[4][0] = 16;
    Game::g_LimbTrailSamplingScales[4][1] = 32;
    Game::g_LimbTrailSamplingScales[4][2] = 8;
    // Depth 256 (view z 1024): screen x = 160 + x / 4, y = 112 + y / 4.
    state.work[0] = {-100, -200, 24};  // ring A newer: (135, 62)
    state.work[2] = {100, -200, 24};   // ring B newer: (185, 62)
    state.work[1] = {-100, 200, 24};   // ring A older: (135, 162)
    state.work[3] = {100, 200, 24};    // ring B older: (185, 162)
    for (const auto& [buffer, page] : std::vector<std::pair<int32_t, uint32_t>>{{0, 0x107}, {1, 0x102}}) {
        SCOPED_TRACE(buffer);
        Render::ClearOrderingTableReversed(table.data(), table.size());
        Game::g_DrawBufferIndex = buffer;
        Game::LoadProgramMatrix(nullptr);
        Game::DrawLimbTrailSegment(&state, 8, 4);
        const std::vector<LinkedPacket> quads = Trails();
        ASSERT_EQ(quads.size(), 1u);
        const Render::PacketTag* q = quads[0].packet;
        EXPECT_EQ(q[2] >> 24, 0x3Cu);
        EXPECT_EQ(q[2] & 0xFFFFFF, 0u | 128u << 8 | 0xC0u << 16);  // scale x 8 - 128 per channel
        EXPECT_EQ(q[8] & 0xFFFFFF, 0xC0u | 0u << 8 | 0xA0u << 16);  // scale x 4 - 128
        // Texels are the screen positions inside the page of the leftmost vertex.
        EXPECT_EQ(q[4] & 0xFFFF, (135u - 128u) | 62u << 8);
        EXPECT_EQ(q[7], page << 16 | (185u - 128u) | 62u << 8);
        EXPECT_EQ(q[13] & 0xFFFF, (185u - 128u) | 162u << 8);
    }
}

TEST_F(LimbTrailTest, AMissingActorOrJointSamplesNothing) {
    PlaceJointAtDepth(300);
    for (uint32_t word : {TrailWord(5, 1, 0, 0, 255), TrailWord(1, 9, 0, 0, 255)}) {
        object = {};
        Run(LimbTrailProgram, object, Game::kEffectMessageCreate, word);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Step(), 1);
        EXPECT_EQ(static_cast<Game::LimbTrailState*>(object.state)->samples, 0u);
        EXPECT_TRUE(Packets().empty());
        Run(LimbTrailProgram, object, Game::kEffectMessageDestroy);
        EXPECT_EQ(object.state, nullptr);
    }
}

TEST_F(LimbTrailTest, ASpawnedTrailLivesUntilStoppedThenEightFrames) {
    PlaceJointAtDepth(300);
    Game::ResetEffectManager();
    Game::SpawnLimbTrail(1, 1, 18, 22);
    Game::EffectInstance* instance = Game::g_EffectManager.secondary;
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->effectId, Game::kLimbTrailEffect);
    EXPECT_EQ(instance->spawnArgument, TrailWord(1, 1, 2, 6, 255));
    Game::EffectObject* trail = Game::CreateEffectObject(&instance->objects, LimbTrailProgram, instance->spawnArgument);
    ASSERT_NE(trail, nullptr);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(trail->program(trail, Game::kEffectMessageStep, 0), 1);
    Game::StopLimbTrails();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(trail->program(trail, Game::kEffectMessageStep, 0), 1) << i;
    EXPECT_EQ(trail->program(trail, Game::kEffectMessageStep, 0), 0);
    // The Stop message gives the same eight frames; a finite life counts down.
    object = {};
    Run(LimbTrailProgram, object, Game::kEffectMessageCreate, TrailWord(1, 1, 0, 0, 2));
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Step(), 0);
    Run(LimbTrailProgram, object, Game::kEffectMessageStop);
    EXPECT_EQ(Game::LimbTrailLife(static_cast<Game::LimbTrailState*>(object.state)->word), 8u);
}

}  // namespace
}  // namespace OV::Test
