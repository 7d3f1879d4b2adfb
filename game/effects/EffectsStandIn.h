#pragma once
// Stand-in for the effect manager until it lands: no effect ever runs.

#include <cstdint>

namespace OV::Game {

struct EffectsStandIn {
    int32_t busyFlags = 0;  // what StepEffectManager returns
    int32_t managerSteps = 0, scanlineSteps = 0, phasesLaunched = 0, secondaryEffects = 0;
};
extern EffectsStandIn g_EffectsStandIn;

int32_t StepEffectManager();
void UpdateScanlineWave();
void ResetEffectManager();
int32_t CanLaunchEffectPhase();
void LaunchEffectPhase(int32_t phase);
int32_t SpawnSecondaryEffect(int32_t kind, uint32_t flags, uint32_t target);

void ResetEffectsStandInState();

}  // namespace OV::Game
