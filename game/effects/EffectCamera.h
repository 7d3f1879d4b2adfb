#pragma once
// The effect camera control: a saved and a working camera record, a move between
// two records over a number of frames, and up to four curve-driven shake channels.

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

struct EffectCameraRecord {
    int32_t eye[3];  // world units x 4096
    int32_t target[3];
    int32_t shake[3];  // sideways, vertical, along the view
    int32_t rollShake;
    int32_t roll;  // view roll + 0x8000
    int32_t nearDepth;
    int32_t projectionDistance;
    int32_t viewScale;
};

struct EffectCameraShakeChannel {
    uint8_t active;
    uint8_t control;  // bits 0-4 curve, bit 5 step is a sequence, bit 6 jitter is a sequence
    uint8_t elapsed;  // 255 when stopped
    uint8_t reserved;
    int32_t scale;
    int32_t step;
    int32_t jitter;
    int32_t phase;
};

struct EffectCameraControl {
    EffectCameraRecord from;
    EffectCameraRecord to;
    int32_t mode;  // 0 none, 1 linear, 2 cosine-eased, 3 jump
    int32_t duration;
    int32_t elapsed;
    EffectCameraShakeChannel channels[4];
};

extern EffectCameraRecord g_SavedEffectCamera;
extern EffectCameraRecord g_WorkingEffectCamera;
extern EffectCameraControl g_EffectCameraControl;

void SaveEffectCamera(EffectCameraRecord* record);
void SaveEffectCameraSnapshots();  // both records from the current view
void ApplyEffectCamera(const EffectCameraRecord* record);
void StartEffectCameraMoveToPoint(const int32_t point[3], int32_t frames);
// The same toward node n (0..15) of a node list; another n is refused (logged).
void StartEffectCameraMoveToNode(const EffectNodeRecord* nodes, int32_t n, int32_t frames);
void StartEffectCameraReturn(int32_t frames);
void SetEffectCameraMode(int32_t mode);
void SnapEffectCamera();
void StartEffectCameraShake(uint32_t channelMask, uint32_t curve, int32_t scale, int32_t stepIsSequence,
                            int32_t step, int32_t jitterIsSequence, int32_t jitter);
void StopEffectCameraShake(uint32_t channelMask);
// Marks the channels of `bits` active / clears those of `mask` (0 clears all).
void AddEffectCameraShakeBits(uint32_t bits);
void ClearEffectCameraShakeBits(uint32_t mask);
// An operand of (frame, flags, value, value2) bytes: value, or the frame-sequence
// value it names when flag bit 5 is set.
int32_t ResolveSequencedOperand(const uint8_t* operand);
// NextRandom modulo value2 (or its sequence value with flag bit 6); 0 when that is 0.
int32_t RandomBelowOperand(const uint8_t* operand);
void ResetEffectCameraControl();
void StepEffectCamera();

}  // namespace OV::Game
