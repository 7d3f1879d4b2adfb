#pragma once
// The effect-path particle trace: one JSON record per particle the renderer visits,
// written at Trace on "effect-path" while the GPU's per-tick trace flag is set, so a
// reader can join a particle to the primitives it produced by their command words.

#include "game/effects/EffectRecords.h"

#include <cstdint>
#include <string>

namespace OV::Game {

struct ParticleTraceSample {
    const EffectParticleNode* node;
    int16_t local[3];
    uint32_t screenXY;  // x low 16 bits, y high 16 bits
    int32_t depth;
    int32_t projectionFlags;
    const char* outcome;  // "draw", "depth-clip" or "below-ground"
    const void* firstPacket;  // the first quad packet (40 bytes apart)
    uint32_t packetCount;
};

bool ParticleTraceEnabled();
// The record's text (members in ascending key order, no spaces).
std::string FormatParticleTrace(const ParticleTraceSample& sample);
// Writes the record when the trace is on.
void TraceEffectParticle(const ParticleTraceSample& sample);

}  // namespace OV::Game
