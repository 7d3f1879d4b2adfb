#pragma once
// Stand-in for the field calls effect timelines and scripts make until they land:
// each is counted and does nothing else. (Tile events and the platform highlight are
// the room mechanisms'.)

#include <cstdint>

namespace OV::Game {

struct FieldEffectCallsStandIn {
    int32_t soundVariants = 0;
    int32_t lastSoundVariant = -1;
};
extern FieldEffectCallsStandIn g_FieldEffectCallsStandIn;

void PlayActorSoundVariant(int32_t slot, int32_t variant);

void ResetFieldEffectCallsStandInState();

}  // namespace OV::Game
