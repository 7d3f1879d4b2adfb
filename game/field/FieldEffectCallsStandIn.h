#pragma once
// Stand-in for the field calls effect timelines and scripts make until they land:
// each is counted and does nothing else.

#include <cstdint>

namespace OV::Game {

struct FieldEffectCallsStandIn {
    int32_t hitResults = 0, tileEvents = 0, platformHighlights = 0, soundVariants = 0;
    int32_t lastSoundVariant = -1;
};
extern FieldEffectCallsStandIn g_FieldEffectCallsStandIn;

void ApplyActorResultOnEffectHit(int32_t slot, const int16_t* point);
void ActivateTileEventAt(const int16_t* point);
void ShowPlatformHighlight();
void PlayActorSoundVariant(int32_t slot, int32_t variant);

void ResetFieldEffectCallsStandInState();

}  // namespace OV::Game
