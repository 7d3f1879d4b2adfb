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
// Loads the current kind-1 item and returns its countdown.
int32_t LoadEmitItem(EffectTimelineTrack* track);
// Loads the current kind-13 item's curve length and returns it.
int32_t LoadCurveItem(EffectTimelineTrack* track);
// Timeline record k of the current context's table, and track j's first item; null
// when outside the table.
const uint8_t* GetTimelineRecord(uint32_t k);
const uint8_t* GetTimelineTrackItems(uint32_t k, uint32_t j);

// The kind handlers on their own (one frame of the track; 0 when it is over).
int32_t TimelineEmitHandler(EffectInstance*, EffectTimelineTrack*, uint16_t word);
int32_t TimelineSoundHandler(EffectInstance*, EffectTimelineTrack*, uint16_t word);
int32_t TimelinePerTargetHandler(EffectInstance*, EffectTimelineTrack*, uint16_t word);
int32_t TimelineProgramHandler(EffectInstance*, EffectTimelineTrack*, uint16_t word);
int32_t TimelineVibrationHandler(EffectInstance*, EffectTimelineTrack*, uint16_t word);
int32_t TimelineSourceFlashHandler(EffectInstance*, EffectTimelineTrack*, uint16_t word);
int32_t TimelineTargetFlashHandler(EffectInstance*, EffectTimelineTrack*, uint16_t word);
int32_t TimelineGroupFlashHandler(EffectInstance*, EffectTimelineTrack*, uint16_t word);
int32_t TimelineSceneFlashHandler(EffectInstance*, EffectTimelineTrack*, uint16_t word);
int32_t TimelineLightFlashHandler(EffectInstance*, EffectTimelineTrack*, uint16_t word);
int32_t TimelineEventHandler(EffectInstance*, EffectTimelineTrack*, uint16_t word);
int32_t TimelineCurveHandler(EffectInstance*, EffectTimelineTrack*, uint16_t word);
// The event operations on their own (b and c are the item's bytes 2 and 3).
void TimelineEventOperation0(EffectInstance*, uint8_t b, uint8_t c);
void TimelineEventOperation1(EffectInstance*, uint8_t b, uint8_t c);
void TimelineEventOperation2(EffectInstance*, uint8_t b, uint8_t c);
void TimelineEventOperation3(EffectInstance*, uint8_t b, uint8_t c);
void TimelineEventOperation4(EffectInstance*, uint8_t b, uint8_t c);
void TimelineEventOperation5(EffectInstance*, uint8_t b, uint8_t c);
void TimelineEventOperation6(EffectInstance*, uint8_t b, uint8_t c);
void TimelineEventOperation7(EffectInstance*, uint8_t b, uint8_t c);
void TimelineEventOperation8(EffectInstance*, uint8_t b, uint8_t c);
void TimelineEventOperation9(EffectInstance*, uint8_t b, uint8_t c);
void TimelineEventOperation10(EffectInstance*, uint8_t b, uint8_t c);
void TimelineEventOperation11(EffectInstance*, uint8_t b, uint8_t c);
void TimelineEventOperation12(EffectInstance*, uint8_t b, uint8_t c);
void TimelineEventOperation15(EffectInstance*, uint8_t b, uint8_t c);

// The random draw of the sound-variant event, shared by all instances.
extern uint8_t g_LastSoundVariant;

}  // namespace OV::Game
