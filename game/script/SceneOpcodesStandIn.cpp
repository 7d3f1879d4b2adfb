#include "game/script/SceneOpcodesStandIn.h"

#include <algorithm>

namespace OV::Game {

SceneOpcodesStandIn g_SceneOpcodesStandIn;

void ClearSceneStateOnScriptLoad() {
    SceneOpcodesStandIn& s = g_SceneOpcodesStandIn;
    s.overlayToggle = 0;
    s.weaponMode[0] = s.weaponMode[1] = 0;
    std::fill(std::begin(s.messageProgress), std::end(s.messageProgress), 0);
    std::fill(std::begin(s.scanlineFadeDurations), std::end(s.scanlineFadeDurations), 0);
    s.weatherSweepDuration = 0;
}

void ClearMessageProgressOnSkip() { std::fill(g_SceneOpcodesStandIn.messageProgress, g_SceneOpcodesStandIn.messageProgress + 4, 0); }
void StepScanlineWaveFades() { ++g_SceneOpcodesStandIn.frameSteps; }
void StepEventWeatherSweep() {}
void DrawEventStripeOverlay() { ++g_SceneOpcodesStandIn.stripeDraws; }

void RunScreenLayerOp(const uint8_t* instruction) {
    SceneOpcodesStandIn& s = g_SceneOpcodesStandIn;
    if (s.screenLayerCalls < 3) s.screenLayerOperands[s.screenLayerCalls] = instruction[1];
    ++s.screenLayerCalls;
}


namespace {
constexpr uint32_t kSceneHandlerAddresses[] = {
    0x800b6724,  // EventOpWaitWaveIdle
    0x800b6fd8,  // EventOpStartScanlineWave
    0x800b7014,  // EventOpSetWaveGroup
    0x800b70e8,  // EventOpFadeWaveGroup
    0x800b71c4,  // EventOpStopScanlineWave
    0x800b71f4,  // EventOpWaitWaveFades
    0x800b9a40,  // EventOpWaitFadeOut
    0x800b9a94,  // EventOpFadeIn
    0x800b9ac4,  // EventOpTransitionParam
    0x800b9ae8,  // EventOpTransitionStyle
    0x800b9b18,  // EventOpDisplayToggles
    0x800b9bf8,  // EventOpWaitTransition
    0x800b9c18,  // EventOpFieldHook
    0x800b9c58,  // EventOpLightFlash
    0x800ba8bc,  // EventOpStartEffect
    0x800ba90c,  // EventOpLaunchEffectPhase
    0x800ba94c,  // EventOpWaitEffectState
    0x800baa04,  // EventOpRoomHook
    0x800baa34,  // EventOpWaitEffectPhase
    0x800baa58,  // EventOpWaitEffectsDone
    0x800baacc,  // EventOpReleaseEffectPhase
    0x800bab14,  // EventOpVibration
    0x800babcc,  // EventOpLimbTrail
    0x800bb288,  // EventOpWaitDistortion
    0x800bb2b8,  // EventOpDistortionKind
    0x800bb2e4,  // EventOpStartScreenEffect
    0x800bb304,  // EventOpNothing
    0x800bb30c,  // EventOpStopScreenEffect
    0x800bb4f0,  // EventOpStripeOverlay
    0x800b91c4,  // EventOpMapProgress
    0x800b92d0,  // EventOpModelLoadOption
    0x800b92f4,  // EventOpMenuOrBattleMode
    0x800b9770,  // EventOpPlatformEnable
    0x800b979c,  // EventOpViewDepth
    0x800b97e4,  // EventOpRoomDrawMode
    0x800b9818,  // EventOpShowMeshGroup
    0x800b983c,  // EventOpHideMeshGroup
    0x800b9860,  // EventOpSwapMeshGroups
    0x800b988c,  // EventOpBlockTile
    0x800b98c0,  // EventOpRoomExit
    0x800b9f28,  // EventOpBackgroundVisible
    0x800b9f4c,  // EventOpLoadBackground
    0x800b9f70,  // EventOpWaitBackground
    0x800b9f90,  // EventOpReleaseBackground
    0x800b9fc0,  // EventOpWeather
    0x800ba0e4,  // EventOpEnvironmentFlag
    0x800ba108,  // EventOpMuteWeatherLoop
    0x800ba194,  // EventOpMeshMotion
    0x800ba218,  // EventOpEnvironmentValues
    0x800ba264,  // EventOpOrbitCamera
    0x800ba288,  // EventOpOffsetMeshGroup
    0x800ba2b4,  // EventOpBackgroundOffset
    0x800ba2e0,  // EventOpPlaySfxVoices
    0x800ba35c,  // EventOpActorSound
    0x800ba39c,  // EventOpPlayBankedSfx
    0x800ba3e4,  // EventOpStopAllSfx
    0x800ba404,  // EventOpStopBankedSfx
    0x800ba444,  // EventOpLoadSfxBank
    0x800ba470,  // EventOpWaitSfxBank
    0x800ba494,  // EventOpFreeSfxBank
    0x800ba4c8,  // EventOpSelectSfxBank
    0x800ba4ec,  // EventOpLoadRoomMusic
    0x800ba52c,  // EventOpCrossfadeMusic
    0x800ba588,  // EventOpLoadMusic
    0x800ba5b4,  // EventOpFreeMusic
    0x800ba5e8,  // EventOpPlayMusic
    0x800ba61c,  // EventOpMusicVolume
    0x800ba650,  // EventOpMusicParam209
    0x800ba684,  // EventOpMusicParam213
    0x800ba6b8,  // EventOpStopMusic
    0x800ba6e0,  // EventOpWaitMusicEnd
    0x800ba72c,  // EventOpSoundCommand64
    0x800ba74c,  // EventOpWaitMusicLoad
    0x800ba774,  // EventOpLoadInstruments
    0x800ba798,  // EventOpWaitInstruments
    0x800ba7bc,  // EventOpWaitSequenceCounter
    0x800ba800,  // EventOpPlayBankedSfx165
    0x800ba848,  // EventOpPlayBankedSfx163
    0x800ba890,  // EventOpMusicLayer
    0x800baaf0,  // EventOpSoundCommand146
    0x800bb668,  // EventOpCursorSound
    0x800b6908,  // EventOpOpenWindow
    0x800b6ab0,  // EventOpShowText
    0x800b6b74,  // EventOpCloseWindow
    0x800b6d48,  // EventOpSpeechWindow
    0x800b6f8c,  // EventOpWaitWindowClosed
    0x800b7218,  // EventOpSetMessageVariable
    0x800b7358,  // EventOpWindowParameter
    0x800b7398,  // EventOpChoice
    0x800b9564,  // EventOpWindowSpeaker
    0x800b9db4,  // EventOpScriptWeaponMode
};
}  // namespace

std::span<const uint32_t> SceneOpcodeStandInAddresses() { return kSceneHandlerAddresses; }

EventOpResult EventOpSceneStandIn(const uint8_t*, int32_t, uint32_t) {
    ++g_SceneOpcodesStandIn.sceneOps;
    return kEventContinue;
}

void ResetSceneOpcodesStandInState() { g_SceneOpcodesStandIn = SceneOpcodesStandIn{}; }

}  // namespace OV::Game
