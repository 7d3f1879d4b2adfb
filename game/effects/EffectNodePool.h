#pragma once
// The shared pool of particle nodes: created by the first holder, freed by the last,
// and the per-instance node lists.

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kEffectNodePoolNodes = 255;

struct EffectNodePoolState {
    int32_t holders;
    EffectParticleNode* pool;
    EffectParticleNode* freeHead;
    int32_t used;
    int32_t capacity;
};
extern EffectNodePoolState g_EffectNodePool;

void ResetEffectNodePool();
// Adds a holder; the first allocates the pool (null and no holder when the heap
// cannot give it). Returns the holder count, 0 on failure.
int32_t AcquireEffectNodePool(int32_t capacity);
void ReleaseEffectNodePool();
void ReturnInstanceNodes(EffectInstance* instance);
int32_t FreeEffectNodeCount();

}  // namespace OV::Game
