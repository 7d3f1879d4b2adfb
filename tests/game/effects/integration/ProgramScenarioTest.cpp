// A secondary effect whose timeline spawns a closed ring and a burst of arc
// particles from the bound plug-in, run through the in-game frame: their quads
// reach the ordering table and the software GPU draws them into VRAM.
#include "game/base/GameHeap.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/EffectTimelines.h"
#include "game/effects/programs/ProgramCommon.h"
#include "game/field/ScreenTransition.h"
#include "game/session/GameServices.h"
#include "game/session/InGameLoop.h"
#include "game/session/RoomEntry.h"
#include "render/RenderState.h"
#include "render/gpu/Packets.h"
#include "render/gpu/SoftwareGpu.h"
#include "tests/support/EffectPackageFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::Game {
namespace {

using Test::Bytes;

void SetPair(EffectDefinition& d, size_t offset, int16_t from, int16_t to) {
    auto* bytes = reinterpret_cast<uint8_t*>(&d);
    std::memcpy(bytes + offset, &from, 2);
    std::memcpy(bytes + offset + 2, &to, 2);
}

// A program item: start frame, lifetime, program slot, definition.
Bytes ProgramItem(uint32_t start, uint32_t life, uint32_t slot, uint32_t definition) {
    Bytes b;
    Test::PutU32(b, start | life << 9 | slot << 18 | definition << 21);
    Test::PutU32(b, 0);
    return b;
}

Bytes ScenarioPackage() {
    EffectDefinition ring{};
    ring.sequences[9 - 8] = 1;   // base size
    ring.sequences[8 - 8] = 1;   // centre
    ring.sequences[23 - 8] = 1;  // middle fraction
    SetPair(ring, 24, 0, 0);
    SetPair(ring, 28, 100, 100);
    SetPair(ring, 32, 1000, 1000);
    SetPair(ring, 36, 150, 150);
    SetPair(ring, 40, 100, 100);
    SetPair(ring, 48, 2048, 2048);

    EffectDefinition burst{};
    for (size_t byte : {8, 9, 12, 14, 15}) burst.sequences[byte - 8] = 1;
    SetPair(burst, 24, -300, -300);
    SetPair(burst, 28, 100, 100);
    SetPair(burst, 32, 1000, 1000);
    SetPair(burst, 36, 20, 20);
    SetPair(burst, 40, 20, 20);
    SetPair(burst, 44, 20, 20);
    SetPair(burst, 124, 300, 300);
    SetPair(burst, 128, 100, 100);
    SetPair(burst, 132, 1000, 1000);
    SetPair(burst, 164, 64, 64);
    SetPair(burst, 168, 192, 192);
    SetPair(burst, 100, 24, 24);
    SetPair(burst, 180, 8, 8);
    SetPair(burst, 184, 8, 8);
    burst.periodPair[0] = burst.periodPair[1] = 6;  // six particles

    // Effect 0: start timeline 0, then step it every frame.
    Bytes script = Test::JumpTable({3});
    script.insert(script.end(), {Test::kOpStartTimeline, 0, Test::kOpTimelineCommand, 0, 0, Test::kOpJumpAndWait, 5, 0});
    const Test::TimelineSpec timeline = {
        {kTrackProgram, 1, ProgramItem(0, 0, 1, 0)},  // 134.1: the closed ring
        {kTrackProgram, 1, ProgramItem(1, 0, 0, 1)},  // 134.0: the arc particles, a frame later
    };
    return Test::EffectPackageBuilder()
        .Sequences({{128}})
        .Shapes({{0x00000000u, 0x30000000u}})
        .Definitions({ring, burst})
        .Script(script)
        .Timelines({timeline})
        .Build();
}

class ProgramScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        Render::ResetRenderState();
    }
    void TearDown() override {
        ResetAllGameState();
        Render::ResetRenderState();
    }
};

size_t LitPixels(const Render::SoftwareGpu& gpu) {
    size_t lit = 0;
    for (int32_t y = 0; y < 512; ++y)
        for (int32_t x = 0; x < 640; ++x) lit += (gpu.VramAt(x, y) & 0x7FFF) != 0 ? 1 : 0;
    return lit;
}

TEST_F(ProgramScenarioTest, TimelineSpawnsARingAndArcParticlesThatReachVram) {
    const Bytes package = ScenarioPackage();
    ASSERT_LE(package.size(), sizeof(g_BuiltinEffectPackage));
    std::memcpy(g_BuiltinEffectPackage, package.data(), package.size());
    InitInGameSession();
    SetRoomDataFailureHook([](const std::string&) {});  // no zone files here: an empty room
    EnterRoom(0);
    OV::Test::InstallTestEffectOpcodes();

    // The bound plug-in carries both families; its block gives the ring profiles.
    g_EffectRequests[1].effectId = 134;
    ASSERT_EQ(BindEffectPluginPrograms(), 1u);
    static const uint8_t kProfiles[32] = {255, 255, 255, 0};
    const EffectPluginData block{nullptr, nullptr, kProfiles, nullptr, nullptr, nullptr};
    SetEffectPluginData(134, &block);

    // A white 15-bit texture for the frame record the texture block would give.
    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    std::vector<uint16_t> white(64 * 64, 0x7FFF);
    gpu.WriteRect({768, 256, 64, 64}, white.data());
    static uint8_t frameEntry[4] = {1, 0, 0, 0};
    static uint8_t frameRecord[24] = {};
    const uint16_t clut = 0, page = 0x11C;  // x 768, y 256, 15-bit
    std::memcpy(frameRecord, &clut, 2);
    std::memcpy(frameRecord + 2, &page, 2);
    frameRecord[6] = frameRecord[7] = 63;
    EffectBlockTable& secondary = g_EffectBlockTables[0];
    secondary.slots[kEffectSlotFrameTable0] = {frameEntry, 4, 0};
    secondary.slots[kEffectSlotFrameTableCount].number = 1;
    secondary.slots[kEffectSlotFrameRecords] = {frameRecord, 24, 0};

    const auto drawFrame = [&] {
        BuildGameFrame();
        ApplyScreenEnvironments();
        Render::DrawOrderingTable(g_CurrentOrderingTable->data() + kChainHeadEntry);
        g_DrawBufferIndex = 1 - g_DrawBufferIndex;
    };
    drawFrame();
    const size_t before = LitPixels(gpu);

    EffectRequest request{};
    request.effectId = 0;
    request.targetCount = 1;
    request.source = EffectPositionRecord{kEffectPositionPoint, {}};
    request.targets[0] = EffectPositionRecord{kEffectPositionPoint, {}};
    SpawnSecondaryEffect(request, 0);

    for (int frame = 0; frame < 5; ++frame) drawFrame();
    int32_t programs = 0;
    for (EffectInstance* i = g_EffectManager.secondary; i != nullptr; i = i->next)
        for (EffectObject* o = i->objects; o != nullptr; o = o->next) ++programs;
    EXPECT_EQ(programs, 2);
    EXPECT_GT(LitPixels(gpu), before + 500);
}

}  // namespace
}  // namespace OV::Game
