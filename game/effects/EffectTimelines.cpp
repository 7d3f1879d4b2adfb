/*
 * Plays an effect instance's timeline: starting one unpacks a numbered record of the current block
 * table into heap state, and stepping it runs the active tracks against one shared frame counter.
 * A step function returns 1 while its track goes on and 0 when it has finished, and its bit in
 * activeTracks is then cleared. Items are read in place from the block data, so that data must
 * outlive the timeline. The timeline table, script, stream value and per-target request come
 * through g_CurrentEffectBlockTable, which must be the instance's own table on entry.
 */
#include "game/effects/EffectTimelines.h"

#include "audio/driver/SoundDataSlots.h"
#include "core/Log.h"
#include "core/PrintBridge.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/Random.h"
#include "game/combat/CombatFlow.h"
#include "game/combat/CombatResults.h"
#include "game/combat/EffectLaunches.h"
#include "game/effects/EffectCamera.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/LimbTrail.h"
#include "game/field/ActorSounds.h"
#include "game/field/Actors.h"
#include "game/field/Mechanisms.h"
#include "game/field/PaletteFades.h"
#include "game/combat/Defeat.h"
#include "game/combat/TileEvents.h"
#include "game/sound/SfxVoiceGroups.h"

#include <cstring>

namespace OV::Game {

// The variant event 11 last drew at random, kept so that the next draw differs. 0xFF equals none
// of 0..2, so the first draw is taken at once.
uint8_t g_LastSoundVariant = 0xFF;

namespace {

// Little-endian, built byte by byte because items may start at odd addresses: per-target records
// are nine bytes long.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return U16(p) | (static_cast<uint32_t>(U16(p + 2)) << 16); }

const EffectBlockEntry& TimelineTable() { return g_CurrentEffectBlockTable->slots[kEffectSlotTimelines]; }

// The low byte is the kind and the high byte the item count: 0x0305 is kind 5 with 3 items.
uint32_t Kind(const EffectTimelineTrack& track) { return track.kindAndCount & 0xFF; }
uint32_t ItemCount(const EffectTimelineTrack& track) { return track.kindAndCount >> 8; }

// Needs items set and index at 0 or above. StartEffectTimeline sets the active bit only after both
// hold.
const uint8_t* Item(const EffectTimelineTrack& track) {
    return track.items + EffectTrackItemBytes(Kind(track)) * static_cast<uint32_t>(track.index);
}

// Sets the state that belongs to one item, so it must run whenever index moves. Emit takes its
// number of frames from byte 1, a curve the length of the curve it names. Other kinds keep no
// countdown, and the per-target track's aux must not be touched here because it holds that track's
// progress.
void LoadItem(EffectTimelineTrack& track) {
    const uint8_t* item = Item(track);
    if (Kind(track) == kTrackEmit) {
        track.countdown = item[1];
        track.aux = (U32(item) >> 20) & 63;
    } else if (Kind(track) == kTrackCurve) {
        track.countdown = static_cast<int16_t>(GetEffectCurveLength((U32(item + 4) >> 4) & 31));
    }
}

// An actor record naming a slot outside 0..15 is taken as no actor (logged).
bool IsActor(const EffectPositionRecord& r) {
    if (r.kind != kEffectPositionActor) return false;
    if (r.data[0] < 16) return true;
    Core::LogFormat(Core::LogLevel::Error, "effects", "timeline actor slot {} refused: slots are 0..15", r.data[0]);
    return false;
}
bool IsPoint(const EffectPositionRecord& r) { return r.kind == kEffectPositionPoint; }
// Meaningful only after IsActor has accepted the record; for a point the same bytes are
// coordinates.
int32_t Slot(const EffectPositionRecord& r) { return r.data[0]; }

// Copies four 16-bit values into the caller's buffer and returns that buffer, so the result lives
// only as long as out. The fourth value is the one RunEvent reads at data + 6 as an index.
const int16_t* PointOf(const EffectPositionRecord& r, int16_t out[4]) {
    std::memcpy(out, r.data, 8);
    return out;
}

// Falls back to request 1 when the table carries none. The flash and vibration steps do not come
// through here: they read request 1 directly.
const EffectRequest& ContextRequest() {
    const EffectRequest* request = g_CurrentEffectBlockTable->request;
    return request != nullptr ? *request : g_EffectRequests[1];
}

// Bounds the count by kEffectRequestTargetLimit, since the loops index targets with it.
uint32_t TargetCount(const EffectRequest& request) {
    return request.targetCount <= kEffectRequestTargetLimit ? request.targetCount : kEffectRequestTargetLimit;
}

// The number comes from effect data, where a sound item can name 0..63. On null the callers skip
// the command, and the track still moves on.
EffectNodeRecord* NodeRecord(EffectInstance* instance, uint32_t b) {
    if (b >= kEffectNodeRecordCount) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "timeline node {} refused: nodes are 0..15", b);
        return nullptr;
    }
    return &instance->nodeRecords[b];
}

// Points are ignored without a log. IsActor lets slots up to 15 through, so the narrower range
// 0..8 is tested again here. Colour bytes are biased by 128: 128 gives 0, 0 gives -128 and 255
// gives 127.
void FlashActor(const EffectPositionRecord& record, const uint8_t* item) {
    if (!IsActor(record)) return;
    const int32_t slot = Slot(record);
    if (slot > 8) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "palette flash of actor slot {} refused: slots 0..8", slot);
        return;
    }
    if ((GetActorStateFlags(slot) & 2) == 0) return;
    FlashActorPaletteAndLight(item[7], static_cast<int16_t>(U16(item + 2)), slot, item[4] - 128, item[5] - 128,
                              item[6] - 128);
}

// The low nine bits of an item are its frame, and the match is exact. A step handles one item per
// track, so while frames advance, two items of a track cannot share a frame: after one at 10, the
// next is first compared at 11 and must name 11 or later.
int32_t Waits(const EffectTimelineTrack& track, int32_t t) {
    return static_cast<int32_t>(U16(Item(track)) & 0x1FF) != t;
}

// Emits on each step from frame item[0] until the countdown from item[1] runs out. The start test
// is an inequality, unlike Waits, because one item spans several frames.
int32_t StepEmit(EffectInstance* instance, EffectTimeline* timeline, EffectTimelineTrack& track, int32_t t) {
    const uint8_t* item = Item(track);
    if (t < item[0]) return 1;
    const uint32_t word = U32(item);
    // Gets the number of steps already emitted for this item, 0 on the first, and is called before
    // the particles are emitted.
    UpdateFrameSequences(static_cast<uint16_t>(track.repeat));
    EmitParticles(instance, (word >> 20) & 63, (word >> 26) & 63, (word >> 16) & 15, nullptr);
    ++track.repeat;
    // A frozen timeline leaves the countdown alone, so the emitter keeps running for as long as
    // the freeze lasts.
    if ((timeline->flags & kEffectTimelineFrozen) == 0) track.countdown = static_cast<int16_t>(track.countdown - 1);
    if (track.countdown != 0) return 1;
    track.repeat = 0;
    return AdvanceTimelineTrack(&track);
}

// Fields of the word: bits 0-8 frame, 9-17 sound id, 18-19 mode, 20-21 play at a node if non-zero,
// 22-27 node. For example 0x500E05 plays id 7 at node 1 on frame 5, with mode 0.
int32_t StepSound(EffectInstance* instance, EffectTimelineTrack& track, int32_t t) {
    if (Waits(track, t)) return 1;
    const uint32_t word = U32(Item(track));
    const int32_t id = static_cast<int32_t>((word >> 9) & 0x1FF);
    const uint32_t mode = (word >> 18) & 3;
    // Mode 2 ignores the item's id and plays the number in the block table's stream slot, where 0
    // means nothing to play.
    if (mode == 2) {
        const uint32_t stream = g_CurrentEffectBlockTable->slots[kEffectSlotStreamValue].number;
        if (stream != 0) Audio::PlaySoundDataSlot(static_cast<int32_t>(stream));
    } else {
        const uint32_t group = mode == 0 ? 126 : 0xF00000;
        const uint32_t node = (word >> 22) & 63;
        if ((word >> 20) & 3) {
            if (EffectNodeRecord* record = NodeRecord(instance, node)) {
                Render::ShortVector at{static_cast<int16_t>(record->position[0]),
                                       static_cast<int16_t>(record->position[1]),
                                       static_cast<int16_t>(record->position[2]), 0};
                Audio::PlaySfxAtPosition(group, id, at);
            }
        } else {
            Audio::PlaySfx(group, id);
        }
    }
    return AdvanceTimelineTrack(&track);
}

// Starts a child instance that runs the same script block as its parent but is aimed at a single
// target, with the source and the target each filling both of their positions. The children differ
// by the byte in register 1, on which a script can branch. Returns null, with the parent's count
// unchanged, when no child could be made.
EffectInstance* SpawnTargetChild(EffectInstance* instance, const EffectRequest& request, uint32_t target,
                                 uint16_t word, uint8_t registerValue) {
    const EffectBlockEntry& script = g_CurrentEffectBlockTable->slots[kEffectSlotScript];
    EffectSpawnParams params{&request.source, &request.source, &request.targets[target], &request.targets[target],
                             0, script.data, script.length, word, instance, instance->id};
    EffectInstance* child = CreateChildEffectInstance(params, instance);
    if (child == nullptr) return nullptr;
    // The child count fills the upper five bits of kindAndCount and the kind the lower three, so
    // both are rebuilt together: kind 2 with one child is 0x0A and becomes 0x12.
    const uint8_t count = static_cast<uint8_t>((EffectInstanceChildCount(*instance) + 1) & 31);
    instance->kindAndCount = static_cast<uint8_t>((instance->kindAndCount & 7) | (count << 3));
    child->registers[1] = registerValue;
    return child;
}

// Spawns one child per target, waits until the instance has no children left, then spawns a
// closing child on target 0. The nine-byte record holds register values in bytes 0..5, the closing
// child's value in byte 6, the start frame in byte 7 and the spacing in byte 8. Progress is kept
// in aux, targets served in the upper half and remaining delay in the lower, so each return after
// a change must store first.
int32_t StepPerTarget(EffectInstance* instance, EffectTimelineTrack& track, int32_t t, uint16_t word) {
    const uint8_t* record = track.items;
    if (record[7] > t) return 1;
    const EffectRequest& request = ContextRequest();
    const uint32_t targets = TargetCount(request);
    uint32_t served = track.aux >> 16;
    uint32_t delay = track.aux & 0xFFFF;
    int32_t result = 1;
    const auto store = [&] { track.aux = (served << 16) | (delay & 0xFFFF); };
    while (served < targets) {
        if (delay != 0) {
            --delay;
            store();
            return 1;
        }
        const EffectPositionRecord& target = request.targets[served];
        // An actor target's second data byte chooses among record bytes 0..5; other targets use
        // byte 0. Larger values must not pass, as bytes 6..8 have other uses.
        uint32_t k = IsActor(target) ? target.data[1] : 0;
        if (k > 5) {
            Core::LogFormat(Core::LogLevel::Error, "effects", "per-target register byte {} refused: bytes 0..5", k);
            k = 0;
        }
        SpawnTargetChild(instance, request, served, word, record[k]);
        ++served;
        if (served == targets) {
            if (delay != 0) --delay;
            store();
            return 1;
        }
        // The current frame counts towards the spacing. With 4, the delay is stored as 3, runs
        // down over the next three frames, and the next child comes exactly 4 frames after this
        // one. With 0 the loop serves the remaining targets in the same frame.
        delay = record[8];
        if (delay != 0) {
            --delay;
            store();
            return 1;
        }
    }
    // Served equal to the target count means the closing child is still owed. Spawning it raises
    // served one past the count, so the next step skips both branches and ends the track.
    if (served == targets) {
        if (EffectInstanceChildCount(*instance) != 0) return 1;
        SpawnTargetChild(instance, request, 0, word, record[6]);
        ++served;
        store();
        return 1;
    }
    store();
    result = 0;
    return result;
}

// Creates an object from one of the bound programs. An unbound slot is logged and passed over, so
// the track's later items still run.
int32_t StepProgram(EffectInstance* instance, EffectTimelineTrack& track, int32_t t) {
    if (Waits(track, t)) return 1;
    const uint8_t* item = Item(track);
    const uint32_t w0 = U32(item), e = U32(item + 4);
    const uint32_t slot = (w0 >> 18) & 7;
    if (slot >= g_ActiveEffectProgramCount || g_ActiveEffectPrograms[slot] == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "program slot {} refused: {} programs bound", slot,
                        g_ActiveEffectProgramCount);
    } else {
        // Packs three fields into one argument: 5, 2 and e = 1 give 5 + 512 + 65536 = 66053. The
        // first field has nine bits and can carry into the second, and only the low 16 bits of e
        // survive the multiplication.
        const uint32_t argument = ((w0 >> 9) & 0x1FF) + ((w0 >> 21) & 63) * 256 + e * 65536;
        CreateEffectObject(&instance->objects, g_ActiveEffectPrograms[slot], argument);
    }
    return AdvanceTimelineTrack(&track);
}

bool SlotZeroActor(const EffectPositionRecord& r) { return IsActor(r) && Slot(r) == 0; }

// Bits 0-8 are the frame, 9-13 the curve and 14-15 the condition: none, source A in slot 0, target
// A in slot 0, or some target of request 1 in slot 0. So 0x4605 plays curve 3 on frame 5 if source
// A is slot 0. A failed condition still uses up the item.
int32_t StepVibration(EffectInstance* instance, EffectTimelineTrack& track, int32_t t) {
    if (Waits(track, t)) return 1;
    const uint16_t w = U16(Item(track));
    const uint32_t curve = (w >> 9) & 31;
    bool holds = false;
    switch (w >> 14) {
    case 0: holds = true; break;
    case 1: holds = SlotZeroActor(instance->sourceA); break;
    case 2: holds = SlotZeroActor(instance->targetA); break;
    default: {
        const EffectRequest& request = g_EffectRequests[1];
        for (uint32_t i = 0; i < TargetCount(request) && !holds; ++i) holds = SlotZeroActor(request.targets[i]);
        break;
    }
    }
    if (holds) {
        const uint8_t* record = EffectCurveRecord(curve);
        if (record == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "effects", "vibration curve {} refused: no such curve", curve);
        } else {
            StartVibration(record, 255, 1);
        }
    }
    return AdvanceTimelineTrack(&track);
}

// Serves the five flash kinds, which share one eight-byte layout: frame, duration, three biased
// colour bytes and a byte passed on unchanged. The frame is a whole signed 16-bit value here, not
// the nine bits Waits compares.
int32_t StepFlash(EffectInstance* instance, EffectTimeline* timeline, EffectTimelineTrack& track, int32_t t) {
    const uint8_t* item = Item(track);
    if (static_cast<int16_t>(U16(item)) != t) return 1;
    const int32_t frames = static_cast<int16_t>(U16(item + 2));
    const int32_t r = item[4] - 128, g = item[5] - 128, b = item[6] - 128;
    const EffectRequest& request = g_EffectRequests[1];
    switch (Kind(track)) {
    case kTrackSourceFlash: FlashActor(instance->sourceB, item); break;
    case kTrackTargetFlash:
        // With a per-target track in the timeline the flash covers the request's targets;
        // otherwise it covers just the instance's own target.
        if (timeline->flags & kEffectTimelinePerTarget) {
            for (uint32_t i = 0; i < TargetCount(request); ++i) FlashActor(request.targets[i], item);
        } else {
            FlashActor(instance->targetB, item);
        }
        break;
    case kTrackGroupFlash:
        for (uint32_t i = 0; i < TargetCount(request); ++i) FlashActor(request.targets[i], item);
        break;
    case kTrackSceneFlash: FlashPalettesAndLight(item[7], frames, r, g, b); break;
    default: ApplyLightColourEffect(item[7], frames, r, g, b); break;
    }
    return AdvanceTimelineTrack(&track);
}

// Carries out one event operation, with b and c as its operand bytes. A record of the wrong kind
// or a refused node makes the operation do nothing. The timeline may be null, which matters only
// to operation 6.
void RunEvent(EffectInstance* instance, EffectTimeline* timeline, uint32_t op, uint8_t b, uint8_t c) {
    int16_t point[4];
    switch (op) {
    case 0:
        // A target that is not an actor carries its index in the last two bytes of its position,
        // and a negative index is refused.
        if (IsActor(instance->targetA)) {
            ApplyCombatResults(Slot(instance->targetA), nullptr);
        } else if (const int16_t target = static_cast<int16_t>(U16(instance->targetA.data + 6)); target >= 0) {
            ApplyCombatResults(target, PointOf(instance->targetA, point));
        } else {
            Core::LogFormat(Core::LogLevel::Error, "effects", "combat results for target {} refused", target);
        }
        break;
    case 1:
        if (IsActor(instance->sourceA)) ApplyActorResultOnEffectHit(Slot(instance->sourceA), nullptr);
        else
            ApplyActorResultOnEffectHit(static_cast<int16_t>(U16(instance->sourceA.data + 6)),
                                        PointOf(instance->sourceA, point));
        break;
    case 2:
        if (IsPoint(instance->targetA)) ActivateTileEventAt(PointOf(instance->targetA, point));
        break;
    case 3:
        if (EffectNodeRecord* node = NodeRecord(instance, b)) {
            // The current table is saved around the spawn, so that tracks stepped after this one
            // still read this instance's block. The last operand is split in decimal: 37 passes 7,
            // then 3.
            SaveEffectBlockTable();
            SpawnLimbTrail(node->anchor, node->anchorLimb, c % 10, c / 10);
            RestoreEffectBlockTable();
        }
        break;
    case 4: StopLimbTrails(); break;
    case 5:
        if (EffectNodeRecord* node = NodeRecord(instance, b)) node->commandFlags |= 4;
        break;
    case 6:
        // Takes effect in this same step: the frame does not advance at its end, and emit tracks
        // stepped after this one already hold their countdown.
        if (timeline != nullptr) timeline->flags |= kEffectTimelineFrozen;
        break;
    case 7: ShowPlatformHighlight(); break;
    case 8:
        if (IsActor(instance->sourceA)) FlagActorModelForEffect(Slot(instance->sourceA));
        break;
    case 9:
        if (EffectNodeRecord* node = NodeRecord(instance, b)) node->commandFlags &= static_cast<uint8_t>(~3);
        break;
    case 10:
        if (IsActor(instance->sourceB)) SetWeaponModelFlag(Slot(instance->sourceB), b != 0 ? 1 : 0, b);
        break;
    case 11:
        if (IsActor(instance->sourceB)) {
            int32_t v = b;
            // Values 0..3 are played as given and are not remembered. Larger ones ask for a random
            // variant 0..2 other than the last drawn, so at least two results can end the loop.
            if (b > 3) {
                do v = NextRandom() % 3;
                while (v == g_LastSoundVariant);
                g_LastSoundVariant = static_cast<uint8_t>(v);
            }
            PlayActorSoundVariant(Slot(instance->sourceB), v);
        }
        break;
    case 12:
        if (IsPoint(instance->targetA)) UnsealByEffect(instance->targetA.kind, PointOf(instance->targetA, point));
        break;
    case 13:
        // The call takes the whole node array and an index, so the lookup serves only as the range
        // check.
        if (NodeRecord(instance, b) != nullptr) StartEffectCameraMoveToNode(instance->nodeRecords, b, c);
        break;
    case 14: StartEffectCameraReturn(b); break;
    case 15:
        if (IsActor(instance->targetB)) OpenChainWindowOnHit(Slot(instance->targetB));
        break;
    default: break;
    }
}

int32_t StepEvent(EffectInstance* instance, EffectTimeline* timeline, EffectTimelineTrack& track, int32_t t) {
    if (Waits(track, t)) return 1;
    const uint8_t* item = Item(track);
    const uint16_t w = U16(item);
    // The operation is in bits 9-15, so below 8192 it is 0..15: 0x0C14 is operation 6 on frame 20.
    // Higher ones are skipped, but the track still advances.
    if (w < 8192) RunEvent(instance, timeline, w >> 9, item[2], item[3]);
    return AdvanceTimelineTrack(&track);
}

// Starts a camera shake on the item's exact frame, then holds the track for the curve's length.
// Length 3 at frame 10 counts down on 10, 11 and 12, and the next item is first looked at on 13.
// If that item's frame has passed by then, its shake is not started, yet its countdown still runs.
int32_t StepCurve(EffectTimelineTrack& track, int32_t t) {
    const uint8_t* item = Item(track);
    const int32_t frame = U16(item) & 0x1FF;
    if (t < frame) return 1;
    if (t == frame) {
        // Bits 4-8 name the curve, the same field LoadItem measures, so the hold matches the curve
        // being played.
        const uint32_t v = U32(item + 4);
        StartEffectCameraShake(v & 15, (v >> 4) & 31, static_cast<int32_t>(v >> 25), (v >> 16) & 1,
                               static_cast<int32_t>((v >> 9) & 127), (v >> 24) & 1,
                               static_cast<int32_t>((v >> 17) & 127));
    }
    if (track.countdown == 0) return AdvanceTimelineTrack(&track);  // no curve: nothing to hold
    track.countdown = static_cast<int16_t>(track.countdown - 1);
    if (track.countdown != 0) return 1;
    return AdvanceTimelineTrack(&track);
}

}  // namespace

// The kind handlers on their own, as the console program registers them: one frame
// of the track at the instance timeline's frame.
#define OV_TIMELINE_HANDLER(name, call)                                                   \
    int32_t name(EffectInstance* instance, EffectTimelineTrack* track, uint16_t word) {   \
        EffectTimeline* timeline = instance->timeline;                                    \
        if (timeline == nullptr || track == nullptr || track->index < 0) return 0;        \
        const int32_t t = timeline->frame;                                                \
        (void)word;                                                                       \
        return call;                                                                      \
    }
// Each returns 0 for a missing timeline or track, or a track with no item loaded. They neither
// test or clear activeTracks nor advance the frame, which StepEffectTimeline does for its own
// calls.
OV_TIMELINE_HANDLER(TimelineEmitHandler, StepEmit(instance, timeline, *track, t))
OV_TIMELINE_HANDLER(TimelineSoundHandler, StepSound(instance, *track, t))
OV_TIMELINE_HANDLER(TimelinePerTargetHandler, StepPerTarget(instance, *track, t, word))
OV_TIMELINE_HANDLER(TimelineProgramHandler, StepProgram(instance, *track, t))
OV_TIMELINE_HANDLER(TimelineVibrationHandler, StepVibration(instance, *track, t))
OV_TIMELINE_HANDLER(TimelineSourceFlashHandler, StepFlash(instance, timeline, *track, t))
OV_TIMELINE_HANDLER(TimelineTargetFlashHandler, StepFlash(instance, timeline, *track, t))
OV_TIMELINE_HANDLER(TimelineGroupFlashHandler, StepFlash(instance, timeline, *track, t))
OV_TIMELINE_HANDLER(TimelineSceneFlashHandler, StepFlash(instance, timeline, *track, t))
OV_TIMELINE_HANDLER(TimelineLightFlashHandler, StepFlash(instance, timeline, *track, t))
OV_TIMELINE_HANDLER(TimelineEventHandler, StepEvent(instance, timeline, *track, t))
OV_TIMELINE_HANDLER(TimelineCurveHandler, StepCurve(*track, t))
#undef OV_TIMELINE_HANDLER

#define OV_TIMELINE_OPERATION(op) \
    void TimelineEventOperation##op(EffectInstance* instance, uint8_t b, uint8_t c) { RunEvent(instance, instance->timeline, op, b, c); }
OV_TIMELINE_OPERATION(0)
OV_TIMELINE_OPERATION(1)
OV_TIMELINE_OPERATION(2)
OV_TIMELINE_OPERATION(3)
OV_TIMELINE_OPERATION(4)
OV_TIMELINE_OPERATION(5)
OV_TIMELINE_OPERATION(6)
OV_TIMELINE_OPERATION(7)
OV_TIMELINE_OPERATION(8)
OV_TIMELINE_OPERATION(9)
OV_TIMELINE_OPERATION(10)
OV_TIMELINE_OPERATION(11)
OV_TIMELINE_OPERATION(12)
OV_TIMELINE_OPERATION(15)
#undef OV_TIMELINE_OPERATION

uint32_t EffectTrackItemBytes(uint32_t kind) {
    // A size of 0 marks an unknown kind, and StartEffectTimeline leaves such a track inactive.
    // These sizes must agree with the offsets the step functions read.
    switch (kind) {
    case kTrackEmit:
    case kTrackSound:
    case kTrackEvent: return 4;
    case kTrackPerTarget: return 9;
    case kTrackVibration: return 2;
    case kTrackProgram:
    case kTrackCurve: return 8;
    // Relies on the five flash kinds having consecutive values.
    default: return kind >= kTrackSourceFlash && kind <= kTrackLightFlash ? 8 : 0;
    }
}

// Reloads the current item and returns its countdown. A track at index -1 is left as it is, since
// it has no items to read.
int32_t LoadEmitItem(EffectTimelineTrack* track) {
    if (track->index >= 0) LoadItem(*track);
    return track->countdown;
}

int32_t LoadCurveItem(EffectTimelineTrack* track) {
    if (track->index >= 0) LoadItem(*track);
    return track->countdown;
}

// The table starts with a 32-bit count, followed by 16-bit record offsets measured from the
// table's start. For k = 2 the offset is at byte 8, so the table needs at least 10 bytes. Returns
// null if the entry or the record's four-byte header does not fit.
const uint8_t* GetTimelineRecord(uint32_t k) {
    const EffectBlockEntry& table = TimelineTable();
    if (k >= EffectTimelineCount() || 4 + 2 * (k + 1) > table.length) return nullptr;
    const uint32_t offset = U16(table.data + 4 + 2 * k);
    return offset <= table.length && table.length - offset >= 4 ? table.data + offset : nullptr;
}

// Track entries of four bytes follow the record's header: kind and count, then an item offset,
// also from the table's start. For j = 1 that offset is at record + 10, hence the 12 bytes
// required. The caller must keep j below the record's track count and bound the items' length, as
// only their first byte is checked.
const uint8_t* GetTimelineTrackItems(uint32_t k, uint32_t j) {
    const EffectBlockEntry& table = TimelineTable();
    const uint8_t* record = GetTimelineRecord(k);
    if (record == nullptr || static_cast<uint32_t>(table.data + table.length - record) < 8 + 4 * j) return nullptr;
    const uint32_t items = U16(record + 6 + 4 * j);
    return items < table.length ? table.data + items : nullptr;
}

// A missing or too short table counts as empty, so the range tests built on this refuse any
// number.
uint32_t EffectTimelineCount() {
    const EffectBlockEntry& table = TimelineTable();
    return table.data != nullptr && table.length >= 4 ? U32(table.data) : 0;
}

// Returns 1 with the next item loaded, or 0 at the end with index left on the last item. The step
// functions return this directly as their own result.
int32_t AdvanceTimelineTrack(EffectTimelineTrack* track) {
    if (track->index + 1 >= static_cast<int32_t>(ItemCount(*track))) return 0;
    ++track->index;
    LoadItem(*track);
    return 1;
}

// Replaces the instance's timeline with record n. The old one is freed first, so a refusal leaves
// the instance with no timeline rather than the previous one.
void StartEffectTimeline(EffectInstance* instance, uint32_t n) {
    const EffectBlockEntry& table = TimelineTable();
    if (instance->timeline != nullptr) GameHeapFreeTop(instance->timeline);
    instance->timeline = nullptr;
    const auto refuse = [&](const char* why) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "timeline {} refused: {}", n, why);
    };
    if (n >= EffectTimelineCount() || 4 + 2 * (n + 1) > table.length) return refuse("not in the timeline table");
    const uint32_t offset = U16(table.data + 4 + 2 * n);
    if (offset > table.length || table.length - offset < 4) return refuse("record outside the table");
    const uint8_t* record = table.data + offset;
    // Each track needs its own bit in activeTracks, so the limit must not exceed that mask's
    // width.
    uint32_t count = record[0];
    if (count > kEffectTimelineTrackLimit) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "timeline {} of {} tracks: keeping {}", n, count,
                        kEffectTimelineTrackLimit);
        count = kEffectTimelineTrackLimit;
    }
    // Whole four-byte entries that fit after the header: 10 bytes left hold 2 tracks.
    if ((table.length - offset - 4) / 4 < count) return refuse("tracks outside the table");
    auto* timeline = static_cast<EffectTimeline*>(GameHeapAllocTop(EffectTimelineBytes(count)));
    if (timeline == nullptr) return refuse("the heap is full");
    // The zeroes are needed: the frame starts at 0, no track is active, and StepPerTarget and
    // StepEmit expect aux and repeat to begin empty.
    std::memset(timeline, 0, EffectTimelineBytes(count));
    timeline->trackCount = static_cast<uint8_t>(count);
    EffectTimelineTrack* tracks = EffectTimelineTracks(timeline);
    bool perTarget = false;
    for (uint32_t j = 0; j < count; ++j) {
        EffectTimelineTrack& track = tracks[j];
        track.kindAndCount = U16(record + 4 + 4 * j);
        const uint32_t items = U16(record + 6 + 4 * j);
        // Marks a track with nothing loaded. It becomes 0 only once the items are known to lie
        // inside the table.
        track.index = -1;
        const uint32_t kind = Kind(track);
        if (kind == kTrackPerTarget) perTarget = true;
        // A per-target track is one nine-byte record whatever its item count says, because
        // StepPerTarget reads just the first.
        const uint32_t bytes = kind == kTrackPerTarget ? 9 : EffectTrackItemBytes(kind) * ItemCount(track);
        if (ItemCount(track) == 0 || EffectTrackItemBytes(kind) == 0) continue;  // ends unread
        if (items > table.length || table.length - items < bytes) {
            Core::LogFormat(Core::LogLevel::Error, "effects", "timeline {} track {}: items outside the table", n, j);
            continue;
        }
        track.items = table.data + items;
        track.index = 0;
        // Must follow the two assignments above, since it reads the item through them.
        LoadItem(track);
        timeline->activeTracks |= 1u << j;
    }
    timeline->flags = perTarget ? kEffectTimelinePerTarget : 0;
    instance->timeline = timeline;
    Core::LogDebugPrintf("effects", "timeline=%d state=%p tracks=%d stride=%u", static_cast<int32_t>(n),
                   static_cast<void*>(timeline), static_cast<int32_t>(count), 24u);
}

// Runs one frame of the timeline; word is handed on to the children a per-target track spawns. The
// frame is read once, so the tracks all see the same value. When the last track ends the timeline
// stays attached and its frame keeps counting.
void StepEffectTimeline(EffectInstance* instance, uint16_t word) {
    EffectTimeline* timeline = instance->timeline;
    if (timeline == nullptr) return;
    const int32_t t = timeline->frame;
    EffectTimelineTrack* tracks = EffectTimelineTracks(timeline);
    for (uint32_t j = 0; j < timeline->trackCount; ++j) {
        if ((timeline->activeTracks & (1u << j)) == 0) continue;
        EffectTimelineTrack& track = tracks[j];
        int32_t result = 0;
        switch (Kind(track)) {
        case kTrackEmit: result = StepEmit(instance, timeline, track, t); break;
        case kTrackSound: result = StepSound(instance, track, t); break;
        case kTrackPerTarget: result = StepPerTarget(instance, track, t, word); break;
        case kTrackProgram: result = StepProgram(instance, track, t); break;
        case kTrackVibration: result = StepVibration(instance, track, t); break;
        case kTrackSourceFlash:
        case kTrackTargetFlash:
        case kTrackGroupFlash:
        case kTrackSceneFlash:
        case kTrackLightFlash: result = StepFlash(instance, timeline, track, t); break;
        case kTrackEvent: result = StepEvent(instance, timeline, track, t); break;
        case kTrackCurve: result = StepCurve(track, t); break;
        default: result = 0; break;  // no command: the track ends
        }
        if (instance->timeline != timeline) return;  // replaced by a command
        if (result == 0) timeline->activeTracks &= ~(1u << j);
    }
    // Advancing after the tracks lets items at frame 0 fire on the first step. While frozen the
    // frame stands still, so items set for later frames wait, but tracks still active are stepped.
    if ((timeline->flags & kEffectTimelineFrozen) == 0) timeline->frame = static_cast<int16_t>(timeline->frame + 1);
}

}  // namespace OV::Game
