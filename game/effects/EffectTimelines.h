#pragma once
// Effect timelines: the frame-exact tracks of timed commands (emission, sound,
// per-target spawns, programs, vibration, flashes, events, curve effects) an
// instance plays while its script steps it.

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

enum EffectTrackKind : uint8_t {
    kTrackEmit = 1,
    kTrackSound = 2,
    kTrackPerTarget = 3,
    kTrackProgram = 4,
    kTrackVibration = 5,
    kTrackSourceFlash = 6,
    kTrackTargetFlash = 7,
    kTrackGroupFlash = 8,
    kTrackSceneFlash = 9,
    kTrackLightFlash = 10,
    kTrackEvent = 12,
    kTrackCurve = 13,
};

// Bytes of one item of the kind (kind 3: its single record); 0 for kinds with no command.
uint32_t EffectTrackItemBytes(uint32_t kind);
// Timelines in the current context's table (0 without one).
uint32_t EffectTimelineCount();

// Replaces the instance's timeline with timeline n of the current context. A number
// outside the table, a record or items outside it, or a full heap leave the instance
// without a timeline (logged).
void StartEffectTimeline(EffectInstance* instance, uint32_t n);
void StepEffectTimeline(EffectInstance* instance, uint16_t word);
int32_t AdvanceTimelineTrack(EffectTimelineTrack* track);

// The random draw of the sound-variant event, shared by all instances.
extern uint8_t g_LastSoundVariant;

}  // namespace OV::Game
