#pragma once
// The limb trail: the ribbon behind a swung weapon or limb. Every frame the program
// samples two points of one actor joint into two rings of eight, and draws a smooth
// ribbon between the rings that fades toward its oldest samples.
//
// Trail word (the Create argument): bits 0-7 actor slot, 8-15 joint, 16-19 colour
// index, 20-23 style (6 samples the screen under it, others are textured), 24-31
// life (255 unlimited, else frames left).

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

inline constexpr uint16_t kLimbTrailEffect = 54;
inline constexpr uint32_t kLimbTrailRing = 8;
inline constexpr uint32_t kLimbTrailUnlimited = 255;
inline constexpr uint32_t kLimbTrailStopFrames = 8;
inline constexpr uint32_t kLimbTrailScreenStyle = 6;
inline constexpr uint32_t kLimbTrailPacketWords = 15;

struct TrailPoint {
    int16_t x, y, z;
};
static_assert(sizeof(TrailPoint) == 6);

struct LimbTrailState {
    uint32_t word;
    uint32_t ringIndex;  // newest sample, 0-7
    uint32_t samples;
    TrailPoint ringA[kLimbTrailRing];  // the joint (mode 0)
    TrailPoint ringB[kLimbTrailRing];  // along the joint (mode 1)
    TrailPoint work[4];  // ring A newer, ring A older, ring B newer, ring B older
    int32_t transform[2];
};
static_assert(sizeof(LimbTrailState) == 140 && offsetof(LimbTrailState, ringA) == 12 &&
              offsetof(LimbTrailState, ringB) == 60 && offsetof(LimbTrailState, work) == 108 &&
              offsetof(LimbTrailState, transform) == 132);

constexpr uint32_t LimbTrailLife(uint32_t word) { return word >> 24; }
constexpr uint32_t LimbTrailStyle(uint32_t word) { return (word >> 20) & 15; }
constexpr uint32_t LimbTrailColour(uint32_t word) { return (word >> 16) & 15; }

// Colours by colour index: signed scale bytes of the screen-sampling style, and
// R, G, B of the textured style.
extern int8_t g_LimbTrailSamplingScales[16][4];
extern uint8_t g_LimbTrailColours[16][4];

int32_t LimbTrailProgram(EffectObject* object, uint32_t message, uint32_t argument);
// Starts a trail on the actor's joint as secondary effect 54; it lives until stopped.
void SpawnLimbTrail(int32_t actor, int32_t joint, int32_t colour, int32_t style);
// Every running trail ends eight frames later.
void StopLimbTrails();
// One quad between the four work points, the newer edge's colour scaled by
// `newer` / 8 and the older edge's by `older` / 8; skipped when the average depth
// lies outside 17..2047.
void DrawLimbTrailSegment(LimbTrailState* state, int32_t newer, int32_t older);

// The screen-sampling texture fields of one vertex (u low byte, v high byte) and of a
// quad record's four vertices with its page.
uint32_t LimbTrailSamplingTexel(uint32_t screenXY);
void PackLimbTrailSamplingQuad(uint32_t* quadWords);

void ResetLimbTrailState();

}  // namespace OV::Game
