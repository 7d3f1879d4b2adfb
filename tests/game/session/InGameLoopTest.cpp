#include "game/base/SaveBlock.h"
#include "game/base/TestSeams.h"
#include "game/field/PaletteFades.h"
#include "game/session/InGameLoop.h"

#include "content/ContentStore.h"
#include "core/host/GameHost.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Random.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ViewContext.h"
#include "game/combat/BattlePopups.h"
#include "game/effects/EffectManager.h"
#include "game/effects/ScreenEffect.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorSpawn.h"
#include "game/field/Actors.h"
#include "game/field/ModelLoader.h"
#include "game/field/RoomExits.h"
#include "game/field/ScreenTransition.h"
#include "game/screens/BattleHud.h"
#include "game/screens/TitleScreen.h"
#include "game/session/GameServices.h"
#include "game/session/SessionFlow.h"
#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/ActorFixture.h"
#include "support/HostTestSupport.h"
#include "support/NewGameHost.h"
#include "support/RoomFileBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace OV::Game {
namespace {

// Fades long enough that their frame counters count the steps of the frames run.
void StartLongFades() {
    ApplyPaletteEffect(0, 255, 0, 0, 0, 0);
    OffsetLightColours(0, 255, 0, 0, 0);
    ApplyLightEffect(0, 255, 1, 0, 0, 0);
}

// The real host, game fiber and session flow: the title stand-in starts a new game,
// the battle session runs the in-game loop in synthetic zones 1, 5 and 20 of four
// plain rooms each, loaded from the data folder.
class InGameLoopHostTest : public OV::Test::NewGameHostTest {
protected:
    void SetUp() override {
        NewGameHostTest::SetUp();
        OV::Test::RoomDataFolder data;
        // Each room a flat 4 x 4 floor: the player the in-game start builds brings the
        // room AI, which navigates on the room's grid.
        OV::Test::RoomFileSpec room = OV::Test::SaveRoomSpec(4, 4, 0);
        room.sections[2] = OV::Test::BuildTileWords(std::vector<uint32_t>(16, 0));
        const std::string plain = OV::Test::BuildRoomFile(room);
        for (int zone : {1, 5, 20}) data.AddZone(zone, {}, {plain, plain, plain, plain});
        Install(data);
    }
    // Runs until the loop has run its first frame.
    void StartLoop() {
        for (int i = 0; i < 2000 && Frames() == 0; ++i) Tick(1);
        ASSERT_EQ(Frames(), 1);
    }
    void TickUntil(auto done) { ASSERT_TRUE(NewGameHostTest::TickUntil(done)); }
};

uint32_t LcgAfter(int steps) {
    uint32_t state = 1;
    for (int i = 0; i < steps; ++i) state = state * kRandomMultiplier + kRandomIncrement;
    return state;
}

TEST_F(InGameLoopHostTest, FramesRunEveryTwoTicksOnAlternatingBuffers) {
    StartLoop();
    EXPECT_EQ(g_RoomDestination.zone, 1);  // the new game's start entry
    EXPECT_EQ(GetCurrentZoneId(), 1);
    EXPECT_EQ(GetCurrentRoomId(), 0);
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);

    const int32_t first = Frames();
    int32_t fadeEnd = -1;
    for (int tick = 1; tick <= 100; ++tick) {
        const int32_t buffer = g_DrawBufferIndex;
        Tick(1);
        if (fadeEnd < 0 && g_ScreenTransition.state == kTransitionNone) fadeEnd = Frames();
        if (Frames() != first + tick / 2) ADD_FAILURE() << "tick " << tick << ": " << Frames() << " frames";
        if (tick % 2 == 0) {
            // A frame ends every second tick and the buffers swap. Between ticks the fiber waits
            // inside the present, with the previous frame's area (of the other buffer) shown.
            EXPECT_NE(g_DrawBufferIndex, buffer) << tick;
            EXPECT_EQ(Render::GetSoftwareGpu().display.x, g_DrawBufferIndex == 0 ? 0 : 320) << tick;
        }
    }
    EXPECT_EQ(fadeEnd, 32);  // step 8 from 255
    EXPECT_TRUE(Render::GetSoftwareGpu().display.enabled);
    // The only draws are the one shuffled value per frame, after the 97 that fill the table.
    EXPECT_EQ(g_RandomState, LcgAfter(97 + Frames()));
}

TEST_F(InGameLoopHostTest, ARoomChangePresentsTheFullFadeThenLeavesAndEntersWithoutAFrameBetween) {
    StartLoop();
    TickUntil([] { return g_ScreenTransition.state == kTransitionNone; });
    Tick(1);  // to a frame boundary
    const int32_t requested = Frames();
    RoomDestination destination{9, 3, 0, 0, 0, 0};
    RequestRoomChange(destination, 0, 8);
    const uint8_t* zoneTable = reinterpret_cast<const uint8_t*>(g_ZoneTables.rooms);
    TickUntil([] { return GetCurrentRoomId() == 3; });
    // The file was read during the fade, so the exit, the entry and the new room's first
    // frame (fading in by 8) run within one tick after the frame that reached 255: no
    // frame ran between the exit and the entry.
    EXPECT_EQ(Frames(), requested + 33);
    EXPECT_EQ(g_ScreenTransition.level, 255 - 8);
    EXPECT_EQ(GetCurrentZoneId(), 1);  // a room change keeps the zone
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(g_ZoneTables.rooms), zoneTable);
    TickUntil([] { return g_ScreenTransition.state == kTransitionFadeIn; });
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
}

TEST_F(InGameLoopHostTest, AZoneChangeLeavesTheRoomAndTheZone) {
    StartLoop();
    RoomDestination destination{5, 2, 0, 0, 0, 0};
    RequestZoneChange(destination, 0, 16);
    TickUntil([] { return GetCurrentZoneId() == 5; });
    EXPECT_EQ(GetCurrentRoomId(), 2);
    EXPECT_EQ(g_ZoneTables.roomCount, 4u);
}

TEST_F(InGameLoopHostTest, FourBlanksPerFrameHalveTheFramesAndStepFadesTwice) {
    StartLoop();
    Tick(1);
    g_FramePacing = 4;
    Tick(8);  // the frame under way finishes at the old pace
    TickUntil([] { return Frames() % 2 == 0; });
    const int32_t frames = Frames();
    StartLongFades();
    Tick(40);
    EXPECT_EQ(Frames() - frames, 10);
    EXPECT_EQ(g_PaletteSlots[0].frameCounter, 20);
    EXPECT_EQ(g_LightColourFade.frameCounter, 20);
    EXPECT_EQ(g_ColourLights[1].frameCounter, 20);
}

TEST_F(InGameLoopHostTest, WithoutTheRoomSceneHudAndFadesGoOn) {
    StartLoop();
    Tick(1);
    SetRoomSceneVisible(0);
    Tick(2);
    const int32_t scenes = g_RoomScene.frameCounter, actors = g_GimmickDrawFrames;
    g_BattlePopups.chainCueTimer = 100;  // counts down once per popup update
    ModelLoadRequest waiting{};
    waiting.kind = kModelKindEquipmentDisc;  // done at its first service
    ASSERT_EQ(QueueModelLoad(waiting), 0);
    // The HUD's stance pulse steps once per frame (128 at two blanks) and the
    // windows' update steps the screen effect once per frame.
    g_HudState.stanceVariant = 1;
    g_HudState.stanceCounter = 4;
    g_HudState.stancePhase = 0;
    // A screen effect whose data read has finished: the update gives the slot back.
    g_ScreenEffect = &g_ScreenEffectState;
    g_ScreenEffectState.loading = 1;
    g_ScreenEffectState.loadSlot = ClaimFileLoadSlot({0, 0});
    g_ScreenEffectState.loadSlot->state = kFileLoadDone;
    const int32_t level = g_ScreenTransition.level;
    StartLongFades();
    Tick(20);
    EXPECT_EQ(g_RoomScene.frameCounter, scenes);
    EXPECT_EQ(g_GimmickDrawFrames, actors);
    EXPECT_EQ(FindFreeModelLoadSlot(), 1) << "the model queue waits for the room scene";
    EXPECT_EQ(g_BattlePopups.chainCueTimer, 100);
    EXPECT_EQ(g_HudState.stancePhase, 1280);
    EXPECT_EQ(g_ScreenEffectState.loading, 0) << "the windows' update steps the screen effect";
    EXPECT_EQ(g_ScreenEffectState.loadSlot, nullptr);
    EXPECT_EQ(g_PaletteSlots[0].frameCounter, 10);
    EXPECT_EQ(g_ScreenTransition.level, level - 80);  // the fade-in goes on
    SetRoomSceneVisible(1);
    Tick(2);
    EXPECT_EQ(g_RoomScene.frameCounter, scenes + 1);
}

int g_TitleRuns = 0;

TEST_F(InGameLoopHostTest, ADemoEndsOnAnyButtonButTheDirections) {
    EXPECT_EQ(kPadUp | kPadRight | kPadDown | kPadLeft | 0x0200 | 0x0400 | 0x09FF, 0xFFFFu);
    g_TitleRuns = 0;
    g_TestSeams.titleMenu = [] {
        ++g_TitleRuns;
        ApplyStartKind(3);
        return uint32_t{3};
    };
    StartLoop();
    EXPECT_EQ(GetCurrentZoneId(), 20);
    Core::HostPadState directions;
    directions.buttons = kPadUp | kPadLeft | 0x0200 | kPadR3;  // directions, L3 and R3
    Tick(10, directions);
    Tick(60);
    EXPECT_EQ(g_TitleRuns, 1);
    Core::HostPadState square;
    square.buttons = kPadSquare;
    Tick(4, square);
    TickUntil([] { return g_TitleRuns == 2; });
}

TEST(InGameStartTest, TheSessionStartsFadingInFromTheStartLocation) {
    ResetAllGameState();
    Render::ResetRenderState();
    g_StartLocation = {20, 0, 0, 0, 0x1234, 0};
    g_FramePacing = 4;
    uint8_t* top = GetGameHeapArena() + kGameHeapArenaBytes - 100000;
    std::fill(top, top + 100000, uint8_t{0xAA});  // what an earlier session left there
    InitInGameSession();
    EXPECT_EQ(g_RoomDestination.zone, 20);
    EXPECT_EQ(g_RoomDestination.entryWord, 0x1234u);
    const ScreenTransition& t = g_ScreenTransition;
    EXPECT_EQ(t.state, kTransitionFadeIn);
    EXPECT_EQ(t.level, 255);
    EXPECT_EQ(t.kind, 0);
    EXPECT_EQ(t.step, 8);
    EXPECT_EQ(t.parameter, 3072);
    EXPECT_EQ(g_FramePacing, 2);
    EXPECT_EQ(g_InGameMode, kModeInitial);
    EXPECT_EQ(g_ViewContext.viewScale, 4096);
    EXPECT_EQ(g_RoomSceneVisible, 1);
    EXPECT_EQ(g_FramePacketBuffers[0], nullptr);
    // The ordering tables come first from the bottom, then the battle buffers; the action
    // record from the top, cleared.
    const auto* arena = reinterpret_cast<const uint8_t*>(GetGameHeapArena());
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(g_FrameOrderingTables[0]), arena + kGameHeapUnit);
    EXPECT_LT(reinterpret_cast<uint8_t*>(g_FrameOrderingTables[1]), g_BattleGlobals.workBuffer);
    EXPECT_LT(g_BattleGlobals.workBuffer, g_BattleGlobals.popupQueue);
    EXPECT_LT(g_BattleGlobals.popupQueue, g_BattleGlobals.smallBuffer);
    EXPECT_EQ(g_BattleGlobals.transitionResult, 0xFFFF);
    ASSERT_NE(g_ActionStateBlock, nullptr);
    EXPECT_GT(g_ActionStateBlock, arena + kGameHeapArenaBytes / 2);
    EXPECT_EQ(std::count(g_ActionStateBlock, g_ActionStateBlock + kActionStateBytes, 0), kActionStateBytes);
    // The packet chain's diagnostic names where the frame's buffers and tables live.
    EXPECT_EQ(Render::GetPacketDiagnostics().orderingTables[1], &g_FrameOrderingTables[1]);
    EXPECT_EQ(Render::GetPacketDiagnostics().packetBuffers[0], &g_FramePacketBuffers[0]);
    ResetAllGameState();
    Render::ResetRenderState();
}

TEST(InGameStartTest, AContinuedGameStartsInTheRoomOfItsSaveBlock) {
    ResetAllGameState();
    Render::ResetRenderState();
    g_StartLocation = {20, 0, 0, 0, 0x1234, 0};
    g_SaveBlockPlacement = {3, 2, 0x2000, 0x0A5B0100, 0};
    g_SaveBlockPlayer.player.headWord = 1;
    InitInGameSession();
    EXPECT_EQ(g_RoomDestination.zone, 3);
    EXPECT_EQ(g_RoomDestination.room, 2);
    EXPECT_EQ(g_RoomDestination.byte3, 0x20);
    EXPECT_EQ(g_RoomDestination.entryWord, 0x0A5B0100u);
    ResetAllGameState();
    Render::ResetRenderState();
}

TEST(InGameStartTest, AFullHeapIsReportedWithWhatAndHowMuch) {
    static std::string g_Failure;
    ResetAllGameState();
    g_Failure.clear();
    g_TestSeams.inGameStartFailure = [](const std::string& message) {
        if (g_Failure.empty()) g_Failure = message;
    };
    InitBattleGlobals();  // no heap at all
    EXPECT_EQ(g_Failure, "The game heap has no room for the battle work buffer (2048 bytes); the game cannot go on.");
    ResetAllGameState();
}

// The in-game start reads the common battle data and builds the player before the
// first zone: its images are in VRAM and slot 0 holds the player when the loop runs.
TEST_F(InGameLoopHostTest, TheInGameStartLoadsTheCommonDataAndBuildsThePlayer) {
    StartLoop();
    ASSERT_NE(g_PlayerActor, nullptr);
    EXPECT_EQ(g_ActorTable[0], g_PlayerActor);
    EXPECT_EQ(g_PlayerActor->kind, kActorKindPlayer);
    // The fixture's first common image: 4 x 4 pixels from 0x4210 at (1008, 500).
    const Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    EXPECT_EQ(gpu.VramAt(1008, 500), 0x4210);
    EXPECT_EQ(gpu.VramAt(1011, 503), 0x4210 + 15);
}

TEST_F(InGameLoopHostTest, SpawnedActorsAreSteppedAndDrawnEveryFrame) {
    StartLoop();
    // The in-game start built the player in slot 0.
    Actor* player = g_PlayerActor;
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(g_ActorTable[0], player);
    Actor* foe = SpawnModelActor(2, 5, 0, 0, 0, 0, 0x00030004u, 1);
    ASSERT_NE(foe, nullptr);
    // No model files are on this disc: enter the actors' model records as a finished
    // load would, with a limb.
    for (Actor* a : {player, foe}) {
        auto* m = static_cast<ActorModel*>(a->model);
        m->actorId = static_cast<uint8_t>(a->id);
        m->parentId = 255;
        m->display |= 0x07;
        m->jointCount = 1;
        g_ActorModelTable[static_cast<size_t>(a->id)] = m;
    }
    EXPECT_EQ(GetActorStateFlags(2) & 1, 0u);  // spawned hidden, as a room entry leaves them
    ShowAllActors();
    OV::Test::RecordActorDraws();
    const int32_t frames = Frames();
    Tick(10);
    const int32_t ran = Frames() - frames;
    ASSERT_EQ(ran, 5);
    EXPECT_EQ(std::count(OV::Test::g_DrawnActorSlots.begin(), OV::Test::g_DrawnActorSlots.end(), 0), ran);
    EXPECT_EQ(std::count(OV::Test::g_DrawnActorSlots.begin(), OV::Test::g_DrawnActorSlots.end(), 2), ran);
    EXPECT_EQ(GetActor(0)->next, foe);
    EXPECT_EQ(foe->kind, kActorKindHostile);
}

}  // namespace
}  // namespace OV::Game
