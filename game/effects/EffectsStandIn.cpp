#include "game/effects/EffectsStandIn.h"

namespace OV::Game {

EffectsStandIn g_EffectsStandIn;

int32_t StepEffectManager() {
    ++g_EffectsStandIn.managerSteps;
    return g_EffectsStandIn.busyFlags;
}
void UpdateScanlineWave() { ++g_EffectsStandIn.scanlineSteps; }
void ResetEffectManager() {}
int32_t CanLaunchEffectPhase() { return 0; }
void LaunchEffectPhase(int32_t) { ++g_EffectsStandIn.phasesLaunched; }
int32_t SpawnSecondaryEffect(int32_t, uint32_t, uint32_t) { return ++g_EffectsStandIn.secondaryEffects; }

void ResetEffectsStandInState() { g_EffectsStandIn = EffectsStandIn{}; }

}  // namespace OV::Game
