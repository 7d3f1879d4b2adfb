#include "game/field/FieldEffectCallsStandIn.h"

namespace OV::Game {

FieldEffectCallsStandIn g_FieldEffectCallsStandIn;

void PlayActorSoundVariant(int32_t, int32_t variant) {
    ++g_FieldEffectCallsStandIn.soundVariants;
    g_FieldEffectCallsStandIn.lastSoundVariant = variant;
}

void ResetFieldEffectCallsStandInState() { g_FieldEffectCallsStandIn = FieldEffectCallsStandIn{}; }

}  // namespace OV::Game
