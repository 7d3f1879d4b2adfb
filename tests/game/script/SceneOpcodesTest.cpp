/*
 * Runs the scene, effect, sound and room instruction handlers on bytes written into the script
 * buffer and checks their return codes against the state they change. A handler that waits returns
 * kEventRetry and is run again with the same bytes, while the test moves the global it waits for.
 * Fades and sweeps are started by an instruction but advanced by separate step functions, which
 * the tests call once per frame. Skip mode changes several of the answers, so Skip sets it
 * explicitly where it matters. The last test gives a long list of handlers extreme operands.
 */
#include "game/script/SceneOpcodes.h"

#include "ScriptTestFixture.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectManager.h"
#include "game/effects/ScanlineWave.h"
#include "game/effects/ScreenEffect.h"
#include "game/field/RoomEnvironment.h"
#include "game/menu/MenuDrive.h"
#include "game/save/SaveScreens.h"
#include "game/script/FlowOpcodes.h"
#include "game/sound/SoundSlots.h"
#include "support/LogCapture.h"

#include <initializer_list>
#include <vector>

namespace OV::Game {
namespace {

class SceneOpcodesTest : public ScriptTest {
protected:
    // Runs one handler on an instruction at offset 16 of the script buffer.
    EventOpResult Run(EventOpcodeFunction* handler, std::initializer_list<uint8_t> instruction) {
        // The bytes are copied into the buffer before the call, since the handler reads its
        // operands through the pointer. An empty list leaves the buffer as it was and passes
        // opcode 0.
        const std::vector<uint8_t> bytes(instruction);
        std::memcpy(Pc(), bytes.data(), bytes.size());
        return handler(Pc(), 0, bytes.empty() ? 0 : bytes[0]);
    }
    uint8_t* Pc() const { return g_EventInterpreter.scriptBuffer + 16; }
    void Skip(bool on) { g_EventInterpreter.skipState = on ? kEventSkipping : kEventSkipNone; }
    // A wave record as a running wave holds it, in the test's own memory.
    ScanlineWaveRecord* Wave() {
        // Clearing the whole record first removes offsets and flags left by earlier calls, so
        // offsets start from 0 each time.
        wave_ = ScanlineWaveRecord{};
        for (ScanlineWaveLayer& l : wave_.layers) {
            l.flags = 3 << 6;
            l.brightness = 128;
            l.scale = 4096;
        }
        // The global points into this fixture object, so the record stays valid for the length of
        // one test and handler writes can be read back directly.
        g_ScanlineWave = &wave_;
        return &wave_;
    }
    ScanlineWaveRecord wave_{};
};

TEST_F(SceneOpcodesTest, StopsAndFreesYieldOnlyWhenSkipping) {
    EventOpcodeFunction* const handlers[] = {&EventOpStopScanlineWave, &EventOpRoomHook, &EventOpStopScreenEffect,
                                            &EventOpReleaseBackground, &EventOpFreeSfxBank, &EventOpFreeMusic};
    for (EventOpcodeFunction* handler : handlers) {
        Skip(false);
        // The same handlers and operands are run in both modes, so the skip state alone accounts
        // for the different return code.
        EXPECT_EQ(Run(handler, {0x00, 9}), kEventContinue);
        Skip(true);
        EXPECT_EQ(Run(handler, {0x00, 9}), kEventYield);
    }
}

TEST_F(SceneOpcodesTest, EffectWaitsInSkipModeFreeOnceThenWaitForTheState) {
    struct Step {
        bool skipping;
        uint32_t managerState;
        EventOpResult result;
        uint8_t toggleAfter;
    };
    // Waiting for state 5 while skipping: the first pass frees and sets the toggle.
    const Step waitState[] = {{true, 3, kEventRetry, 1}, {true, 3, kEventRetry, 1}, {true, 5, kEventContinue, 0},
                              {false, 3, kEventRetry, 0}, {false, 5, kEventContinue, 0}};
    for (const Step& s : waitState) {
        Skip(s.skipping);
        // Set again before each call, so every step is judged by the state in its row and not by
        // what the previous call left.
        SetEffectLoadState(s.managerState);
        EXPECT_EQ(Run(&EventOpWaitEffectState, {0xA2, 5}), s.result);
        EXPECT_EQ(g_EventScene.effectWaitToggle, s.toggleAfter);
    }
    Skip(true);
    SetEffectLoadState(3);
    EXPECT_EQ(Run(&EventOpWaitEffectState, {0xA2, 3}), kEventContinue) << "only states 0 and 5 free first";
    // The first pass returns kEventRetry even though the state is already 0, and sets the toggle;
    // a later pass that finds state 0 with the toggle set ends the wait and clears it.
    const Step waitDone[] = {{false, 0, kEventRetry, 1}, {false, 2, kEventRetry, 1}, {false, 0, kEventContinue, 0}};
    for (const Step& s : waitDone) {
        Skip(s.skipping);
        SetEffectLoadState(s.managerState);
        EXPECT_EQ(Run(&EventOpWaitEffectsDone, {0xA5}), s.result);
        EXPECT_EQ(g_EventScene.effectWaitToggle, s.toggleAfter);
    }
}

TEST_F(SceneOpcodesTest, StartEffectWaitsForAnActorThatIsNotThere) {
    SetEffectLoadState(2);
    EXPECT_EQ(Run(&EventOpStartEffect, {0xA0, 7, 0, 0x01, 0x10}), kEventRetry) << "the manager is busy";
    SetEffectLoadState(0);
    // Capturing starts after the busy call, so the count below covers the loop alone: two frames
    // with two absent actors each make four messages.
    OV::Test::LogCapture log(Core::LogLevel::Trace, "*");
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(Run(&EventOpStartEffect, {0xA0, 7, 0, 0x00, 0x20}), kEventRetry);
        EXPECT_EQ(Run(&EventOpStartEffect, {0xA0, 7, 0, 0x63, 0x00}), kEventRetry) << "script id 99 is absent";
    }
    EXPECT_EQ(log.Messages().size(), 4u) << "logged every frame";
    EXPECT_TRUE(LogContains(log, "effect=7 awaits unavailable actor selector=0x2000"));
    PlaceTestActor(3, {.scriptId = 40});
    // The selector 0x28, 0x00 is the word 40. The wait ends as soon as an actor with that script
    // id exists, with no change to the instruction.
    EXPECT_EQ(Run(&EventOpStartEffect, {0xA0, 7, 0, 0x28, 0x00}), kEventContinue) << "script id 40 in slot 3";
}

TEST_F(SceneOpcodesTest, MusicOpcodesAddressTheLastNamedSlot) {
    Audio::g_SoundSlots.currentSlot = 4;
    // Loading a script takes over the current sound slot, so a script that changes the volume
    // before naming a slot acts on the music already playing.
    LoadEventScript(g_EventInterpreter.scriptBuffer);
    EXPECT_EQ(g_EventScene.musicSlot, 4) << "the slot playing when the script loads";
    Run(&EventOpPlayMusic, {0x00, 2, 100, 10});
    EXPECT_EQ(g_EventScene.musicSlot, 2);
    // This instruction has no slot operand, which is why the handler needs the remembered one.
    Run(&EventOpMusicVolume, {0x00, 50, 10});
    EXPECT_EQ(g_EventScene.musicSlot, 2) << "volume changes keep the slot";
    Run(&EventOpCrossfadeMusic, {0x00, 3, 100, 10, 20});
    EXPECT_EQ(g_EventScene.musicSlot, 3);
    Run(&EventOpMusicLayer, {0x00, 1});
    EXPECT_EQ(g_EventScene.musicSlot, 1);
}

TEST_F(SceneOpcodesTest, RoomExitWaitsForTheNextRoomAndCarriesOnWithBit2) {
    struct Case {
        uint8_t flags;
        uint16_t state;
    };
    // The flags byte picks what becomes of the script: with bit 2 set it carries on in the next
    // room, without it the event ends with this one.
    for (const Case& c : {Case{0x04, kRoomExitCarryOn}, Case{0x00, kRoomExitEndWithRoom}}) {
        g_EventInterpreter.roomExitState = kRoomExitNone;
        EXPECT_EQ(Run(&EventOpRoomExit, {0x68, 0, 5, 3, 1, 7, 2, c.flags, 1, 2}), kEventRetry);
        EXPECT_EQ(g_EventInterpreter.roomExitState, c.state);
        EXPECT_EQ(g_RoomDestination.room, 5);
        // For flags 4 this is 0x20000 | 0x4000 | 0x300 = 0x24300, and for flags 0 it is 0x4300.
        EXPECT_EQ(g_RoomDestination.entryWord, uint32_t(2 << 13 | 3 << 8 | c.flags << 15));
        // The mask keeps bits 15 to 21, which drops bit 0 of the flags after the shift. Flags 4
        // give 0x10000 | 0x1C00 = 0x11C00.
        EXPECT_EQ(g_RoomDestination.extra, uint32_t((c.flags << 14 & 0x3F8000) | 7 << 10));
        EXPECT_EQ(Run(&EventOpRoomExit, {0x68, 0, 5, 3, 1, 7, 2, c.flags, 1, 2}), kEventRetry) << "not there yet";
        // Plays the part of InstallRoomTriggers, which moves the carry-on state to arrived when
        // the next room is set up.
        g_EventInterpreter.roomExitState = kRoomExitArrived;
        EXPECT_EQ(Run(&EventOpRoomExit, {0x68, 0, 5, 3, 1, 7, 2, c.flags, 1, 2}), kEventContinue);
        // Back to none, so that the next room exit starts a new exit instead of taking this
        // arrival for its own.
        EXPECT_EQ(g_EventInterpreter.roomExitState, kRoomExitNone);
    }
}

TEST_F(SceneOpcodesTest, WaveGroupsSetFadeAndRefuseGroup3) {
    ScanlineWaveRecord* wave = Wave();
    // Group 1, mode 2: offsets x 2, scale << 7, brightness; the line table is filled.
    EXPECT_EQ(Run(&EventOpSetWaveGroup, {0x17, 0x42, 0xFB, 10, 32, 96}), kEventContinue);
    const ScanlineWaveLayer& l1 = wave->layers[1];
    EXPECT_EQ(l1.flags & (kWaveShown | kWaveModeMask), kWaveShown | 2 << 3);
    EXPECT_EQ(l1.offsetX, -10);
    EXPECT_EQ(l1.offsetY, 20);
    EXPECT_EQ(l1.scale, 4096);
    EXPECT_EQ(l1.brightness, 96);

    // Group 3 would reach past the three layers: refused, nothing changes.
    const ScanlineWaveRecord before = *wave;
    OV::Test::LogCapture log(Core::LogLevel::Trace, "*");
    // 0xC1 and 0xC0 both have group 3 in the top two bits; the fade instruction carries its group
    // in the fifth operand-side byte, before the duration.
    EXPECT_EQ(Run(&EventOpSetWaveGroup, {0x17, 0xC1, 1, 1, 1, 1}), kEventContinue);
    EXPECT_EQ(Run(&EventOpFadeWaveGroup, {0x18, 1, 1, 1, 1, 0xC0, 8}), kEventContinue);
    EXPECT_EQ(std::memcmp(&before, wave, sizeof before), 0);
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "event").size(), 2u);

    // Duration 0: the target at once.
    EXPECT_EQ(Run(&EventOpFadeWaveGroup, {0x18, 4, 0xFE, 16, 64, 0x00, 0}), kEventContinue);
    EXPECT_EQ(wave->layers[0].offsetX, 8);
    EXPECT_EQ(wave->layers[0].offsetY, -4);
    EXPECT_EQ(wave->layers[0].scale, 2048);
    EXPECT_EQ(wave->layers[0].brightness, 64);
    // No fade is recorded, so a later wait for fades has nothing to wait for in this group.
    EXPECT_EQ(g_EventScene.waveFades[0].duration, 0);

    // A linear fade of group 2 over 4 frames at two blanks a frame (one step each).
    EXPECT_EQ(Run(&EventOpFadeWaveGroup, {0x18, 50, 0, 16, 0, 0x80, 4}), kEventContinue);
    // A second fade on a busy group is held back rather than replacing the first one.
    EXPECT_EQ(Run(&EventOpFadeWaveGroup, {0x18, 50, 0, 16, 0, 0x80, 4}), kEventRetry) << "still fading";
    EXPECT_EQ(Run(&EventOpWaitWaveFades, {0x00}), kEventRetry);
    std::vector<int16_t> xs;
    for (int frame = 0; frame < 4; ++frame) {
        StepScanlineWaveFades();
        xs.push_back(wave->layers[2].offsetX);
    }
    // The last step must land exactly on 50 x 2 = 100, and the first must still be short of it,
    // which tells a fade from a jump.
    EXPECT_EQ(xs.back(), 100);
    EXPECT_LT(xs.front(), 100);
    EXPECT_EQ(wave->layers[2].scale, 2048);
    EXPECT_EQ(wave->layers[2].brightness, 0);
    EXPECT_EQ(Run(&EventOpWaitWaveFades, {0x00}), kEventContinue);
    EXPECT_EQ(Run(&EventOpWaitWaveIdle, {0x0C}), kEventContinue);
    // Set after the fades are over, to show that this wait follows the layer's busy flag and not
    // the fade records.
    wave->layers[0].flags |= kWaveBusy;
    EXPECT_EQ(Run(&EventOpWaitWaveIdle, {0x0C}), kEventRetry);
}

// The game-over event sets the game-over flag and opens menu screen 7 on it, which the menu
// resolves to the game-over screen (the direct screens' table has no entry 7 of its own).
TEST_F(SceneOpcodesTest, TheGameOverEventOpensScreenSevenOnItsFlag) {
    OV::Test::LogCapture log;
    // Without the flag the screen is turned down but the script goes on, so the event cannot hang
    // on a screen that will not open.
    EXPECT_EQ(Run(&EventOpMenuOrBattleMode, {0x59, 7}), kEventContinue) << "no game over, no container: no screen";
    EXPECT_EQ(g_MenuDrive.state, kMenuClosed);
    SetScriptFlag(164, 1);
    // The same bytes now answer kEventRetry, which holds the script on this instruction while the
    // screen runs.
    EXPECT_EQ(Run(&EventOpMenuOrBattleMode, {0x59, 7}), kEventRetry);
    EXPECT_EQ(g_MenuDrive.state, 7);
    EXPECT_EQ(g_FlowOpcodes.battleTransition, 1) << "the screen runs";
    EXPECT_EQ(GetDirectMenuScreen(7), &Save::RunGameOverScreen);
}

// The offset is in 128ths: it moves the scroll origin of the background picture.
TEST_F(SceneOpcodesTest, TheBackgroundOffsetSetsThePicturesScrollOrigin) {
    InitRoomEnvironment();
    EXPECT_EQ(Run(&EventOpBackgroundOffset, {0x7E, 3, 255}), kEventContinue);
    EXPECT_EQ(g_RoomEnvironment.scrollX, 3 * 128);
    // 255 gives 32640 and not -128, so the operand is read as an unsigned byte.
    EXPECT_EQ(g_RoomEnvironment.scrollY, 255 * 128);
    EXPECT_EQ(g_RoomEnvironment.scrollFactorX, 4096) << "the factors stay";
}

TEST_F(SceneOpcodesTest, OperandsOutsideTheirTablesAreRefused) {
    OV::Test::LogCapture log(Core::LogLevel::Trace, "*");
    // Sound bank 4 of four; menu screen 200; vibration entry 9 without bit 3.
    EXPECT_EQ(Run(&EventOpPlaySfxVoices, {0x00, 4, 1, 64, 64}), kEventContinue);
    EXPECT_EQ(Run(&EventOpStopBankedSfx, {0x84, 200, 1}), kEventContinue);
    EXPECT_EQ(Run(&EventOpMenuOrBattleMode, {0x59, 200}), kEventContinue);
    EXPECT_EQ(g_FlowOpcodes.battleTransition, 0) << "no operation runs";
    // 0x70 has bit 3 clear and is refused as entry 112.
    EXPECT_EQ(Run(&EventOpVibration, {0x00, 0x70}), kEventContinue);
    EXPECT_EQ(log.Messages(Core::LogLevel::Error, "event").size(), 4u);
    EXPECT_TRUE(LogContains(log, "sound bank 4 refused"));
    EXPECT_TRUE(LogContains(log, "menu screen 200 refused"));
    EXPECT_TRUE(LogContains(log, "vibration entry 112 refused"));

    // With bit 3 the 128 bytes are copied only from inside the script.
    g_EventInterpreter.tableB[1] = g_EventInterpreter.scriptBuffer + kEventScriptBytes - 64;
    std::memset(g_EventInterpreter.workBuffer, 0x11, kEventWorkBufferBytes);
    LoadEventScript(g_EventInterpreter.scriptBuffer);
    // The pointer is stored again after the load, so the handler sees this entry whatever the load
    // did to the table.
    g_EventInterpreter.tableB[1] = g_EventInterpreter.scriptBuffer + kEventScriptBytes - 64;
    // 0x09 is bit 3 plus entry 1, the slot of tableB that was just set.
    EXPECT_EQ(Run(&EventOpVibration, {0x00, 0x09}), kEventContinue);
    EXPECT_EQ(g_EventInterpreter.workBuffer[0], 0x11) << "an entry running off the script is not copied";
    // Bytes 200 to 327 lie within the script, so the same instruction now copies them.
    g_EventInterpreter.tableB[1] = g_EventInterpreter.scriptBuffer + 200;
    g_EventInterpreter.scriptBuffer[200] = 0x5C;
    EXPECT_EQ(Run(&EventOpVibration, {0x00, 0x09}), kEventContinue);
    EXPECT_EQ(g_EventInterpreter.workBuffer[0], 0x5C);
}

TEST_F(SceneOpcodesTest, WeatherAtOnceOrSweptOverItsDuration) {
    // The last operand is the duration; 0 writes the target at once. The direction operand counts
    // in sixteenths of 256: 16 x 16 = 256.
    EXPECT_EQ(Run(&EventOpWeather, {0x77, 0x2A, 16, 8, 0}), kEventContinue);
    EXPECT_EQ(g_RoomWeather.intensity, 10);
    EXPECT_EQ(g_RoomWeather.wind.direction, 256);
    EXPECT_EQ(g_RoomWeather.wind.elevation, 544);
    // From yaw 256 to 4000 the short way round: down through 0.
    EXPECT_EQ(Run(&EventOpWeather, {0x77, 0x20, 250, 8, 4}), kEventContinue);
    StepEventWeatherSweep();
    EXPECT_LT(g_RoomWeather.wind.direction, 256);
    for (int frame = 0; frame < 3; ++frame) StepEventWeatherSweep();
    // The sweep may end below zero, where -96 stands for the same direction as 4000, so the value
    // is wrapped to 0 to 4095 first.
    EXPECT_EQ(g_RoomWeather.wind.direction & 4095, 4000);
    EXPECT_EQ(g_RoomWeather.intensity, 0);
    EXPECT_EQ(g_EventScene.weatherSweep.duration, 0);
}

TEST_F(SceneOpcodesTest, ScreenEffectOpcodesDriveTheDistortionRecord) {
    EXPECT_EQ(Run(&EventOpWaitDistortion, {0xB8}), kEventContinue) << "no effect: nothing to wait for";
    // Run before the effect starts and again after it, to show that the setter works on a running
    // effect alone.
    Run(&EventOpDistortionKind, {0x00, 20, 0});
    EXPECT_EQ(g_ScreenEffectState.vramHeld, 0) << "stopped: the setter does nothing";
    Run(&EventOpStartScreenEffect, {0xBC});
    EXPECT_EQ(Run(&EventOpWaitDistortion, {0xB8}), kEventRetry) << "its data block is being read";
    Run(&EventOpDistortionKind, {0x00, 20, 0});
    EXPECT_EQ(g_ScreenEffectState.overlayA, 20);
    EXPECT_EQ(g_ScreenEffectState.vramHeld, 1);
    Run(&EventOpStopScreenEffect, {0xBE});
    // Stopping has to let go of both the record and its owner mark, even though the data block was
    // still being read.
    EXPECT_EQ(g_ScreenEffect, nullptr);
    EXPECT_EQ(g_ScreenEffectOwner, 0);
}

// Operands these handlers pass on (tiles, slots, groups, banks, actor references) are
// bounded by their receivers: every handler with every operand byte at 0xFF, and at
// 0x80, returns a code and writes nothing out of bounds (run under the sanitizers).
TEST_F(SceneOpcodesTest, EveryHandlerTakesExtremeOperands) {
    EventOpcodeFunction* const handlers[] = {
        &EventOpStartScanlineWave, &EventOpSetWaveGroup, &EventOpFadeWaveGroup, &EventOpWaitFadeOut, &EventOpFadeIn,
        &EventOpTransitionParam, &EventOpTransitionStyle, &EventOpDisplayToggles, &EventOpLightFlash,
        &EventOpStartEffect, &EventOpLaunchEffectPhase, &EventOpWaitEffectState, &EventOpReleaseEffectPhase,
        &EventOpVibration, &EventOpLimbTrail, &EventOpDistortionKind, &EventOpStripeOverlay, &EventOpMapProgress,
        &EventOpModelLoadOption, &EventOpMenuOrBattleMode, &EventOpPlatformEnable, &EventOpViewDepth,
        &EventOpRoomDrawMode, &EventOpShowMeshGroup, &EventOpHideMeshGroup, &EventOpSwapMeshGroups,
        &EventOpBlockTile, &EventOpBackgroundVisible, &EventOpLoadBackground, &EventOpWeather,
        &EventOpEnvironmentFlag, &EventOpMuteWeatherLoop, &EventOpMeshMotion, &EventOpEnvironmentValues,
        &EventOpOrbitCamera, &EventOpOffsetMeshGroup, &EventOpBackgroundOffset, &EventOpPlaySfxVoices,
        &EventOpActorSound, &EventOpPlayBankedSfx, &EventOpStopBankedSfx, &EventOpLoadSfxBank,
        &EventOpWaitSfxBank, &EventOpFreeSfxBank, &EventOpSelectSfxBank, &EventOpCrossfadeMusic,
        &EventOpLoadMusic, &EventOpFreeMusic, &EventOpPlayMusic, &EventOpMusicVolume, &EventOpMusicParam209,
        &EventOpMusicParam213, &EventOpStopMusic, &EventOpWaitMusicEnd, &EventOpWaitMusicLoad,
        &EventOpLoadInstruments, &EventOpWaitSequenceCounter, &EventOpPlayBankedSfx165, &EventOpPlayBankedSfx163,
        &EventOpMusicLayer, &EventOpSoundCommand146,
    };
    OV::Test::LogCapture log(Core::LogLevel::Trace, "*");
    for (uint8_t fill : {uint8_t(0xFF), uint8_t(0x80)}) {
        // Each fill pattern starts from a fresh wave record, so values left by the 0xFF pass do
        // not carry into the 0x80 pass.
        Wave();
        for (EventOpcodeFunction* handler : handlers) {
            // The bytes are written afresh for each handler, and the fill is also passed as the
            // opcode.
            std::memset(Pc(), fill, 12);
            // With such operands the exact answer does not matter, so any code up to kEventYield
            // is accepted.
            EXPECT_LE(handler(Pc(), 0, fill), kEventYield);
            // A handler may have opened a screen or begun a room exit. Clearing both marks keeps
            // the next handler from entering as if it were in the middle of a wait.
            g_FlowOpcodes.battleTransition = 0;
            g_EventInterpreter.roomExitState = kRoomExitNone;
        }
    }
}

}  // namespace
}  // namespace OV::Game
