#pragma once
// The particle renderer: each node of an instance's particle list becomes one
// screen-facing textured quad per texture descriptor of its current frame, sized by
// perspective, turned in the screen plane, tinted by frame sequences and linked into
// the current ordering table at its biased depth. Every node visited is reported to
// the effect-path particle trace.

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

inline constexpr uint32_t kParticleQuadBytes = 40;
inline constexpr uint32_t kParticleDrawModeBytes = 12;
inline constexpr uint32_t kParticleQuadCode = 0x2C;
inline constexpr uint32_t kParticleSemiTransparent = 0x02000000;
inline constexpr int32_t kLowestParticleBucket = -16;
inline constexpr int32_t kParticleFarBucket = 2047;

// Emit-flag bits the renderer reads.
inline constexpr int32_t kParticleAttached = 0x20000;
inline constexpr int32_t kParticleCullBelowGround = 0x80000;

// Draws the list from `first` along the next links; a null node returns at once.
// Broken invariants (no package texture descriptors, no pool, a node outside the
// pool, no valid node record, no frame, a bad colour sequence, a full packet
// buffer) stop the game.
void RenderParticleList(EffectParticleNode* first);
// The particle step's entry; forwards to RenderParticleList.
void DrawParticleNodes(EffectParticleNode* first);

// Channel value of a colour sequence at a node's age: 128 for sequence 0, else
// 2v - 1 of the sequence's value v (0 for v = 0), at most 255.
uint32_t ParticleColourChannel(uint8_t sequence, uint8_t age);

}  // namespace OV::Game
