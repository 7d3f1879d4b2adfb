#pragma once
// Event opcodes that reach the rest of the game: effects, sound effects and music,
// screen transitions, the screen effect and the scanline wave, room mesh groups,
// tiles, platforms, weather and background pictures, in-game menu screens, battle
// modes and room and zone changes. Most are one call; operands that index a table
// of this family are bounded here (logged on "event", the script goes on), operands
// passed on are bounded by their receivers.
//
// Also the per-frame steps of the interpreter: the scanline-wave group fades, the
// weather sweep and the stripe overlay.

#include "content/ModuleData.h"
#include "game/script/EventScript.h"

#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr int32_t kWaveGroupCount = 3;
// Sound bank handles (voice group masks) by operand byte. The battle module's table
// has no known place, so the handles stay 0 unless set.
inline constexpr int32_t kEventSoundBankCount = 4;

struct WaveGroupFade {
    uint8_t curve;
    int16_t elapsed;
    int16_t duration;  // 0: no fade
    int16_t start[3];  // x offset, y offset, scale
    int16_t delta[3];
    int16_t startBrightness;
    int16_t deltaBrightness;
};

struct EventWeatherSweep {
    int16_t frame;
    int16_t duration;  // 0: no sweep
    int32_t startYaw, deltaYaw;  // delta wrapped into -2048..2048
    int32_t startElevation, deltaElevation;
    int32_t startIntensity, deltaIntensity;
};

struct EventSceneState {
    uint8_t musicSlot;         // the slot the music volume and parameter opcodes address
    uint8_t weatherLoopSaved;  // the weather-sound opcode muted the loop
    uint8_t weatherLoopId;
    uint8_t effectWaitToggle;  // first pass of the effect waits in skip mode
    WaveGroupFade waveFades[kWaveGroupCount];
    EventWeatherSweep weatherSweep;
    int32_t soundBanks[kEventSoundBankCount];
};
extern EventSceneState g_EventScene;
// Flag 182 for menu-or-battle-mode operands 10..12 (battle module data).
extern uint8_t g_BattleModeBytes[3];

// At every script load: the toggles, the weapon-mode bytes, the first 8 message
// progress bytes, the wave fades and the weather sweep stop; the music slot is the
// one playing now.
void ClearSceneStateOnScriptLoad();
// When a skip fires: the first 4 message-progress bytes.
void ClearMessageProgressOnSkip();
// The interpreter's start: the music slot byte.
void ClearSceneStateOnInit();

void StepScanlineWaveFades();
void StepEventWeatherSweep();
void DrawEventStripeOverlay();
// The screen-layer opcode on an instruction built by the interpreter (skip end).
void RunScreenLayerOp(const uint8_t* instruction);

EventOpResult EventOpWaitWaveIdle(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpStartScanlineWave(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpSetWaveGroup(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpFadeWaveGroup(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpStopScanlineWave(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitWaveFades(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitFadeOut(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpFadeIn(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpTransitionParam(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpTransitionStyle(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpDisplayToggles(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitTransition(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpFieldHook(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpLightFlash(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpStartEffect(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpLaunchEffectPhase(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitEffectState(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpRoomHook(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitEffectPhase(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitEffectsDone(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpReleaseEffectPhase(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpVibration(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpLimbTrail(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitDistortion(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpDistortionKind(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpStartScreenEffect(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpNothing(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpStopScreenEffect(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpStripeOverlay(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpMapProgress(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpModelLoadOption(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpMenuOrBattleMode(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpPlatformEnable(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpViewDepth(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpRoomDrawMode(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpShowMeshGroup(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpHideMeshGroup(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpSwapMeshGroups(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpBlockTile(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpRoomExit(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpBackgroundVisible(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpLoadBackground(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitBackground(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpReleaseBackground(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWeather(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpEnvironmentFlag(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpMuteWeatherLoop(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpMeshMotion(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpEnvironmentValues(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpOrbitCamera(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpOffsetMeshGroup(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpBackgroundOffset(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpPlaySfxVoices(const uint8_t* pc, int32_t thread, uint32_t opcode);
// An actor sound for an event: slot below 16 with a model plays entry `entry`.
void PlayEventActorSound(int32_t slot, int32_t entry);
EventOpResult EventOpActorSound(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpPlayBankedSfx(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpStopAllSfx(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpStopBankedSfx(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpLoadSfxBank(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitSfxBank(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpFreeSfxBank(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpSelectSfxBank(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpLoadRoomMusic(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpCrossfadeMusic(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpLoadMusic(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpFreeMusic(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpPlayMusic(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpMusicVolume(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpMusicParam209(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpMusicParam213(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpStopMusic(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitMusicEnd(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpSoundCommand64(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitMusicLoad(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpLoadInstruments(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitInstruments(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitSequenceCounter(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpPlayBankedSfx165(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpPlayBankedSfx163(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpMusicLayer(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpSoundCommand146(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpCursorSound(const uint8_t* pc, int32_t thread, uint32_t opcode);

// The skip-mode table rows of the handlers with a fixed opcode.
std::span<const EventOpcodeRow> SceneOpcodeRows();
// Console addresses of this family's handlers and helpers (the message family's too).
std::span<const Content::ConsoleAddressRecord> SceneOpcodeAddressRows();

void ResetSceneOpcodesState();

}  // namespace OV::Game
