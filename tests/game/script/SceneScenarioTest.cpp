// A room event that stages a scene: it starts the screen effect and a wave picture,
// shows a text, then stops both, frame by frame through the interpreter.
#include "ScriptTestFixture.h"
#include "content/ContentSeams.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/ScriptFlags.h"
#include "game/effects/ScanlineWave.h"
#include "game/effects/ScreenEffect.h"
#include "game/field/ModelTextures.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomExits.h"
#include "game/screens/BattleHud.h"
#include "game/script/EventHandover.h"
#include "game/script/FlowOpcodes.h"
#include "game/script/MessageOpcodes.h"
#include "game/script/RoomTriggers.h"
#include "game/script/SceneOpcodes.h"
#include "game/session/InGameLoop.h"
#include "game/ui/MessageWindows.h"
#include "render/RenderState.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/EffectPackageFixture.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace OV::Game {
namespace {

using OV::Test::EventScriptBuilder;
namespace Op = OV::Test::EventOp;

std::map<int32_t, std::vector<uint8_t>> g_SceneDisc;

int32_t ReadSceneDisc(int32_t sector, uint32_t bytes, void* destination) {
    std::memset(destination, 0, bytes);
    const auto it = g_SceneDisc.find(sector);
    if (it != g_SceneDisc.end()) std::memcpy(destination, it->second.data(), std::min<size_t>(bytes, it->second.size()));
    return 1;
}

class SceneScenarioTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        previous_ = std::exchange(Content::g_ContentSeams.discSectorReader, &ReadSceneDisc);
        ResetVramSlots();
        Render::GetSoftwareGpu().FillRect({576, 256, 64, 256}, 0, 0, 0);
    }
    void TearDown() override {
        Content::g_ContentSeams.discSectorReader = previous_;
        g_SceneDisc.clear();
        ScriptTest::TearDown();
    }
    // One game frame of what the scene needs: the file service, the scripts, the wave
    // and the screen effect (the in-game loop steps it after the message windows).
    void Frame() {
        ServiceFileLoadSlots();
        StepEventScripts();
        UpdateScanlineWave();
        UpdateScreenEffect();
    }
    Content::DiscSectorReader previous_ = nullptr;
};

TEST_F(SceneScenarioTest, AnEventStartsTheEffectAndAWaveShowsATextAndStopsBoth) {
    OV::Test::WavePicture picture;
    picture.grids = {OV::Test::WaveGrid{5, 3, 0, {}}};
    g_SceneDisc[int32_t(g_WavePictureTable[25] >> 8)] = picture.Build();

    EventScriptBuilder b;
    b.Op(0xBC);                               // start the screen effect
    b.Op(0x16, {25, 0, 25});                  // wave picture 25 at page slot 25
    b.Op(0x0C);                               // wait until the picture is in place
    b.Op(0x17, {0x00, 0, 0, 32, 128});        // layer 0 shown, mode 0, scale 1.0
    b.Op(0xB8);                               // wait for the effect's data block
    b.Op(Op::kShowText, {0, 0, 0});           // window 0, text 0, wait until read
    b.Op(0xBE);                               // stop the screen effect
    b.Op(0x19);                               // stop the wave
    b.Op(0xF6);                               // thread 0 ends: the event is over
    const int32_t data = b.Here();
    b.Raw({1, 0, 0x21, 0xE7});                // text 0 at word 1
    b.SetHeader(uint16_t(data), 0, 0);
    StartBufferEvent(b.Build());

    bool tokenHeld = false, waveRan = false, textShown = false;
    for (int frame = 0; frame < 60 && GetEventRunState() != kEventIdle; ++frame) {
        Frame();
        tokenHeld |= g_ScreenEffectOwner == kScreenOwnerScreenEffect;
        waveRan |= g_ScanlineWave != nullptr && WaveState(*g_ScanlineWave) == 3;
        if (g_EventMessages.progress[0] == 1) {
            textShown = true;
            g_MessageWindows[0].typingPosition = kTypingRead;  // the reader reads it
        }
    }
    EXPECT_EQ(GetEventRunState(), kEventIdle) << "the event ended";
    EXPECT_EQ(g_EventInterpreter.threads[0], nullptr);
    EXPECT_TRUE(tokenHeld);
    EXPECT_TRUE(waveRan);
    EXPECT_TRUE(textShown);
    // The picture reached VRAM: its palette row and its first pixel row.
    const Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    EXPECT_EQ(gpu.VramAt(576, 511), 0x1000);
    EXPECT_EQ(gpu.VramAt(577, 256), 1);
    // Both stopped: the token is free, the wave's pages and the record are given back.
    EXPECT_EQ(g_ScreenEffect, nullptr);
    EXPECT_EQ(g_ScreenEffectOwner, 0);
    EXPECT_EQ(g_ScanlineWave, nullptr);
    EXPECT_EQ(g_VramSlotOwners[25], kPageReleasedNow);
    for (const FileLoadSlot& slot : g_FileLoadSlots) EXPECT_EQ(slot.state, kFileLoadFree);
}

}  // namespace
}  // namespace OV::Game

// The same scene over real game frames: a room-entry trigger starts it as a disc event,
// the in-game loop steps the scripts, the wave and (through the message windows) the
// screen effect, and the field takes over again once the event is over.
namespace OV::Game {
namespace {

std::vector<uint8_t> g_SceneEvent;
int32_t ReadSceneEventDisc(int32_t sector, uint32_t bytes, void* destination) {
    if (sector == static_cast<int32_t>(kEventScriptSectorBase + 3 * 22)) {
        std::memset(destination, 0, bytes);
        std::memcpy(destination, g_SceneEvent.data(), std::min<size_t>(bytes, g_SceneEvent.size()));
        return 1;
    }
    return ReadSceneDisc(sector, bytes, destination);
}

TEST(SceneFrameTest, ARoomEventStagesTheSceneOverGameFramesAndEnds) {
    ResetAllGameState();
    Render::ResetRenderState();
    InitInGameSession();
    OV::Test::InstallEventTestTables();
    const Content::DiscSectorReader previous = std::exchange(Content::g_ContentSeams.discSectorReader, &ReadSceneEventDisc);
    Render::GetSoftwareGpu().FillRect({576, 256, 64, 256}, 0, 0, 0);
    OV::Test::WavePicture picture;
    picture.grids = {OV::Test::WaveGrid{5, 3, 1, {}}};
    g_SceneDisc[int32_t(g_WavePictureTable[25] >> 8)] = picture.Build();

    EventScriptBuilder b;
    b.Op(0xBC);
    b.Op(0x16, {25, 0, 25});
    b.Op(0x0C);
    b.Op(0x17, {0x00, 0, 0, 32, 128});
    b.Op(0xB8);
    b.Op(Op::kShowText, {0, 0, 0});
    b.Op(0xBE);
    b.Op(0x19);
    b.Op(0xFF);
    const int32_t data = b.Here();
    b.Raw({1, 0, 0x21, 0xE7});
    b.SetHeader(uint16_t(data), 0, 0);
    g_SceneEvent = b.Build();
    InstallRoomTriggers(OV::Test::TriggerProgramBuilder().Entry(0x01, 22, {}).Build(), {}, {}, 0);

    ASSERT_EQ(EvaluateRoomTriggers(1), 1);
    BeginEventMode();
    bool tokenHeld = false, waveRan = false;
    int32_t frames = 0;
    for (; frames < 90 && !(frames > 0 && g_InGameMode == kModeFreeMovement); ++frames) {
        BuildGameFrame();
        ServiceFileLoadSlots();
        g_DrawBufferIndex = 1 - g_DrawBufferIndex;
        tokenHeld |= g_ScreenEffectOwner == kScreenOwnerScreenEffect && g_ScreenEffectState.loading == 0;
        waveRan |= g_ScanlineWave != nullptr && WaveState(*g_ScanlineWave) == 3;
        if (g_EventMessages.progress[0] == 1) g_MessageWindows[0].typingPosition = kTypingRead;
    }
    EXPECT_LT(frames, 90);
    EXPECT_EQ(g_InGameMode, kModeFreeMovement);
    EXPECT_EQ(GetEventRunState(), kEventIdle);
    EXPECT_TRUE(tokenHeld) << "the screen effect loaded its block under the token";
    EXPECT_TRUE(waveRan);
    EXPECT_EQ(Render::GetSoftwareGpu().VramAt(577, 256), 1);
    EXPECT_EQ(g_PaletteSlots[3].saved[0], 0x1000 + 64) << "an 8-bit picture's colours in working slot 3";
    EXPECT_EQ(g_ScreenEffect, nullptr);
    EXPECT_EQ(g_ScreenEffectOwner, 0);
    EXPECT_EQ(g_ScanlineWave, nullptr);
    for (const FileLoadSlot& slot : g_FileLoadSlots) EXPECT_EQ(slot.state, kFileLoadFree);
    ReleaseRoomTriggers();
    Content::g_ContentSeams.discSectorReader = previous;
    g_SceneDisc.clear();
    ResetAllGameState();
    Render::ResetRenderState();
}

}  // namespace
}  // namespace OV::Game

// An event starts a countdown; once the field has the frame again the per-frame actor
// pass steps it, the timer flags follow, and when the last second runs out the timed
// room trigger (kind 16, waiting for flag 161 to reach 0) starts the next event.
namespace OV::Game {
namespace {

std::vector<uint8_t> g_TimerEvent;
std::vector<int32_t> g_TimerSectorsRead;
int32_t ReadTimerEventDisc(int32_t sector, uint32_t bytes, void* destination) {
    g_TimerSectorsRead.push_back(sector);
    std::memset(destination, 0, bytes);
    const std::vector<uint8_t> end = {0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
    const std::vector<uint8_t>& event = sector == int32_t(kEventScriptSectorBase + 3 * 22) ? g_TimerEvent : end;
    std::memcpy(destination, event.data(), std::min<size_t>(bytes, event.size()));
    return 1;
}

TEST(SceneFrameTest, AnEventsCountdownRunsInTheFieldAndFiresTheTimedTrigger) {
    ResetAllGameState();
    Render::ResetRenderState();
    InitInGameSession();
    OV::Test::InstallEventTestTables();
    const Content::DiscSectorReader previous = std::exchange(Content::g_ContentSeams.discSectorReader, &ReadTimerEventDisc);
    g_ScriptTimerModes[1] = 2;  // timer mode 1 of the table counts down

    EventScriptBuilder b;
    b.Op(0x5A, {1, 0, 1, 0, 0, 2});  // count down from 0:00:02
    b.Op(0xFF);
    b.SetHeader(uint16_t(b.Here()), 0, 0);
    g_TimerEvent = b.Build();
    using OV::Test::FlagByte1, OV::Test::FlagByte2;
    InstallRoomTriggers(OV::Test::TriggerProgramBuilder()
                            .Entry(0x01, 22, {})
                            .Entry(0x10, 23, {3, FlagByte1(2, 161), FlagByte2(161), 0})
                            .Build(),
                        {}, {}, 0);

    ASSERT_EQ(EvaluateRoomTriggers(1), 1);
    BeginEventMode();
    int32_t firstStep = -1, timedAt = -1;
    std::vector<uint8_t> seconds;
    bool hundredths = false;
    for (int32_t frame = 0; frame < 200 && timedAt < 0; ++frame) {
        const bool field = g_InGameMode == kModeFreeMovement;
        BuildGameFrame();
        ServiceFileLoadSlots();
        g_DrawBufferIndex = 1 - g_DrawBufferIndex;
        if (g_ScriptTimer.mode == 0) continue;
        // The frame draws the shown timer after the message windows.
        if (IsHudTimerShown()) {
            char text[16];
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", g_ScriptTimer.minutes, g_ScriptTimer.seconds,
                          GetScriptFlag(160));
            EXPECT_STREQ(HudTimerText(), text) << "frame " << frame;
        }
        if (firstStep < 0 && g_ScriptTimer.frames != 0) firstStep = frame;
        if (seconds.empty() || seconds.back() != GetScriptFlag(161)) seconds.push_back(GetScriptFlag(161));
        hundredths |= GetScriptFlag(160) != 0;
        if (field && g_InGameMode != kModeFreeMovement) timedAt = frame;
    }
    ASSERT_EQ(g_FramePacing, 2);
    ASSERT_GE(firstStep, 0) << "the field stepped the timer";
    // A second is 30 steps at two vertical blanks; the trigger is asked at the end of each
    // second and holds at the end of the second one: the 60th step.
    EXPECT_EQ(timedAt - firstStep, 59);
    EXPECT_EQ(seconds, (std::vector<uint8_t>{2, 1, 0}));
    EXPECT_TRUE(hundredths);
    EXPECT_EQ(GetScriptFlag(160), 0);
    for (int32_t frame = 0; frame < 10; ++frame) BuildGameFrame(), ServiceFileLoadSlots();
    EXPECT_NE(std::find(g_TimerSectorsRead.begin(), g_TimerSectorsRead.end(), int32_t(kEventScriptSectorBase + 3 * 23)),
              g_TimerSectorsRead.end())
        << "the timed event was read";
    ReleaseRoomTriggers();
    Content::g_ContentSeams.discSectorReader = previous;
    g_TimerEvent.clear();
    g_TimerSectorsRead.clear();
    ResetAllGameState();
    Render::ResetRenderState();
}

}  // namespace
}  // namespace OV::Game
