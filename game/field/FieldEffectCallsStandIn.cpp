/*
 * Counts effect hits in one global counter, ignoring the slot and point, until the reset zeroes
 * it.
 */
#include "game/field/FieldEffectCallsStandIn.h"

namespace OV::Game {

FieldEffectCallsStandIn g_FieldEffectCallsStandIn;

void ApplyActorResultOnEffectHit(int32_t, const int16_t*) { ++g_FieldEffectCallsStandIn.hitResults; }

void ResetFieldEffectCallsStandInState() { g_FieldEffectCallsStandIn = FieldEffectCallsStandIn{}; }

}  // namespace OV::Game
