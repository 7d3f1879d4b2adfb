#pragma once
// Stand-in for the effect, sound, screen, room, message, choice and weapon-mode
// opcodes until they land: the bytes the interpreter clears at every script load and
// skip, and the per-frame steps it calls, which do nothing but count.

#include "game/script/EventScript.h"

#include <cstdint>
#include <span>

namespace OV::Game {

struct SceneOpcodesStandIn {
    uint8_t musicChange = 0;
    uint8_t overlayToggle = 0;
    uint8_t weaponMode[2] = {};
    uint8_t messageProgress[8] = {};
    int32_t scanlineFadeDurations[3] = {};
    int32_t weatherSweepDuration = 0;
    // Calls seen (tests).
    int32_t frameSteps = 0, stripeDraws = 0;
    int32_t screenLayerOperands[3] = {};
    int32_t screenLayerCalls = 0;
    int32_t sceneOps = 0;
};
extern SceneOpcodesStandIn g_SceneOpcodesStandIn;

// At every script load: overlay toggle, weapon-mode bytes, the first 8 message-progress
// bytes, the scanline-wave fade and weather-sweep durations.
void ClearSceneStateOnScriptLoad();
// When a skip fires: the first 4 message-progress bytes.
void ClearMessageProgressOnSkip();
void StepScanlineWaveFades();
void StepEventWeatherSweep();
void DrawEventStripeOverlay();
// The screen-layer opcode run on a template instruction (its operand byte 1 set).
void RunScreenLayerOp(const uint8_t* instruction);

// The console addresses of the effect, sound, screen, room, message, choice and
// weapon-mode handlers; each maps to EventOpSceneStandIn, which does nothing, until
// the handlers land, so that the battle module's opcode table translates whole.
std::span<const uint32_t> SceneOpcodeStandInAddresses();
EventOpResult EventOpSceneStandIn(const uint8_t* pc, int32_t thread, uint32_t opcode);

void ResetSceneOpcodesStandInState();

}  // namespace OV::Game
