#pragma once
// The event camera: during an event the view is driven by an EventCamera record
// instead of the field camera: a look-at track and an eye track moving between points
// by eased, orbiting, following or path moves, eased scalar channels for roll,
// projection distance, near depth and view scale, the screen-overlay channels, two
// shake slots and an anchor actor. Points are 20.12 world units, angles 4096 a turn.
// An event ends only when every track and channel is idle.

#include "game/script/EventScript.h"
#include "render/gte/GeometryTypes.h"

#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr uint32_t kEventCameraBytes = 652;
inline constexpr uint8_t kTrackIdle = 15;

enum EventTrackMode : uint8_t {
    kTrackLine = 2,
    kTrackLineKeepDistance = 3,
    kTrackOrbit = 4,
    kTrackOrbitFixed = 5,
    kTrackFollow = 8,
    kTrackDelta = 9,
    kTrackPath = 11,
};

struct EventCameraTrack {
    uint8_t mode;
    uint8_t curve;
    uint8_t orbitCurve[2];
    uint8_t elapsed;
    uint8_t duration;
    uint8_t smoothingEnabled;
    uint8_t smoothingActive;
    Render::LongVector start, delta, destination, current;
    Render::LongVector reference;  // the other track's current point
    Render::LongVector residue;    // last step, while smoothing
    int32_t anchorActor;           // mode 8
    int32_t anchorPoint;
    Render::LongVector anchorOffset;
    int32_t orbitStartAngle, orbitDeltaAngle;
    int32_t orbitStartRadius, orbitDeltaRadius;
    int32_t orbitStartHeight, orbitDeltaHeight;
};

struct EventCameraScalar {
    int32_t value;
    int32_t start;
    int32_t delta;
    int16_t elapsed;
    int16_t duration;
    uint8_t curve;
    uint8_t changed;
};

struct EventCameraOverlayChannel {
    int32_t start[3];
    int32_t delta[3];
    int16_t elapsed;
    int16_t duration;
    uint8_t curve;
    uint8_t active;
};

struct EventCameraShake {
    uint8_t active;
    uint8_t envelope;
    uint8_t frequency;
    uint8_t amplitude;
    uint8_t axis;
    uint8_t elapsed;
    uint8_t duration;
};

enum EventOverlayChannelIndex { kOverlayScale = 0, kOverlayColour = 1, kOverlayPosition = 2, kOverlayWave = 3 };

struct EventCamera {
    EventCameraTrack tracks[2];  // look-at, eye
    EventCameraScalar roll;
    EventCameraScalar overlayRotation;
    EventCameraScalar projection;
    EventCameraScalar nearDepth;
    EventCameraScalar viewScale;
    EventCameraOverlayChannel overlay[4];
    EventCameraShake shakes[2];
    int32_t anchor;  // a slot, or 0x2000 for none
    Render::LongVector anchorOffset;
};
static_assert(sizeof(EventCamera) <= kEventCameraBytes, "the event camera lives in its 652-byte heap block");

extern EventCamera* g_EventCamera;  // top of the heap while an event runs
extern uint8_t g_EventCameraHold;
// s16 heights by field zoom (battle-module table), read by StoreFieldViewIntoTracks.
extern int16_t g_FieldViewHeights[4];

void BeginEventCamera();
// Frees the record when one is live; never twice.
void EndEventCamera();
// Drops the record without freeing it (the heap it came from was made afresh).
void ForgetEventCamera();
void UpdateEventCameraAnchor();
void StepEventCameraChannels();
void StepEventOverlayChannels();
void ApplyEventCamera();
uint8_t GetEventCameraIdleMask();
void ReturnEventCameraToField(int32_t rotationStep, int32_t zoom);
void SetEventCameraHold(int32_t value);
void SetEventCameraAnchor(int32_t resolvedReference);
void StoreFieldViewIntoTracks(int32_t deltaStep);
void SetTrackDurationByDistance(int32_t mode);

EventOpcodeFunction EventOpStopCameraTracks;
EventOpcodeFunction EventOpCameraSmoothing;
EventOpcodeFunction EventOpCameraAnchor;
EventOpcodeFunction EventOpReturnCamera;
EventOpcodeFunction EventOpWaitCamera;
EventOpcodeFunction EventOpOverlayEnable;
EventOpcodeFunction EventOpCameraTrack;
EventOpcodeFunction EventOpAngleChannel;
EventOpcodeFunction EventOpViewChannel;
EventOpcodeFunction EventOpOverlayChannel;

std::span<const EventOpcodeRow> EventCameraOpcodeRows();

void ResetEventCameraState();

}  // namespace OV::Game
