#pragma once
// Stand-in for the field calls effect timelines and scripts make until they land:
// each is counted and does nothing else. (Tile events and the platform highlight are
// the room mechanisms'.)

#include <cstdint>

namespace OV::Game {

struct FieldEffectCallsStandIn {
    int32_t hitResults = 0;
};
extern FieldEffectCallsStandIn g_FieldEffectCallsStandIn;

void ApplyActorResultOnEffectHit(int32_t slot, const int16_t* point);

void ResetFieldEffectCallsStandInState();

}  // namespace OV::Game
