#pragma once
// Particle emission from a definition row and the per-frame particle step.
//
// Definition fields the emission reads besides the shared ones (byte offsets):
// 8 origin sequence with the origin triple at 24; 9 extent sequence with the extent
// triple at 36; 10 speed sequence with the speed pair at 48; 11 inertia sequence,
// pair at 52; 12 wind-weight sequence, pair at 56; 13 homing sequence, pair at 60;
// 14 life sequence, pair at 64; 15 trail row; 16 burst row; 17 jerk sequence, pair at
// 68; 21 count sequence, pair at 188; 22 period sequence, pair at 192. Mode word:
// bits 0-2 position mode (1 effect origin, 2 anchor node, 4 source particle), bits 3-5
// shape (0 point, 1 sphere, 2 ground ring, 3 upward cone, 4 box, 7 line), bits 26-31
// node shape.

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

void StepParticleNodes(EffectInstance* instance);
void IntegrateParticleNodes(EffectParticleNode* first);
void NodeWorldPosition(const EffectParticleNode* node, int32_t out[3]);
void StoreEmissionVector(const int32_t vector[3]);
void StoreEmissionScalar(int32_t scalar);

}  // namespace OV::Game
