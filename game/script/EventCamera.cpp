/*
 * Moves the view during an event by turning script opcodes into eased motion and handing the
 * result to the camera and overlay setters. Opcode handlers only set up state in the heap record
 * behind g_EventCamera: destinations, curves, durations. The step functions then advance that
 * state by one tick, and ApplyEventCamera adds the anchor offset and shakes and writes the view.
 * Track points are stored relative to the anchor, so world points have the offset subtracted on
 * the way in and added back on the way out. Scripts find out that motion has ended through the
 * idle mask.
 */
#include "game/script/EventCamera.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/effects/ScreenEffect.h"  // calls SetDistortionWave
#include "game/field/FieldCamera.h"
#include "game/field/ScreenTransition.h"
#include "game/script/EventActors.h"
#include "game/script/FlowOpcodes.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

// Null whenever no record is live. The step, apply and track functions return early on null, so
// they may be called outside an event.
EventCamera* g_EventCamera = nullptr;
// Non-zero makes ApplyEventCamera show the field camera's view instead of the tracks. The tracks
// keep their state meanwhile.
uint8_t g_EventCameraHold = 0;
// Whole world units, shifted to 20.12 where they are used.
int16_t g_FieldViewHeights[4] = {};

namespace {

using Render::LongVector;

constexpr int32_t kReturnThreshold = 40 << 12;  // 40 world units in 20.12

LongVector Add(const LongVector& a, const LongVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0}; }
LongVector Sub(const LongVector& a, const LongVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
// a + d x p / 4096, in 64 bits.
LongVector Lerp(const LongVector& a, const LongVector& d, int32_t p) {
    // A p of 4096 gives the full delta. The product needs 64 bits: 1000 units is 4096000 in 20.12,
    // and times 4096 that is far beyond an int32_t.
    const auto step = [p](int32_t v) { return static_cast<int32_t>(static_cast<int64_t>(v) * p / 4096); };
    return {a.x + step(d.x), a.y + step(d.y), a.z + step(d.z), 0};
}
// Works in doubles because the square of a 20.12 coordinate does not fit 32 bits. The result is
// 20.12 as well, with the fraction cut off.
int64_t Length(const LongVector& v) {
    const double x = v.x, y = v.y, z = v.z;
    return static_cast<int64_t>(std::sqrt(x * x + y * y + z * z));
}
int64_t LengthXz(const LongVector& v) {
    const double x = v.x, z = v.z;
    return static_cast<int64_t>(std::sqrt(x * x + z * z));
}
// Brings an angle into -2047..2048, the shortest signed turn. For example 3072 becomes -1024, and
// -3000 is masked to 1096 and stays there.
int32_t WrapAngle(int32_t a) {
    a &= 4095;
    return a > 2048 ? a - 4096 : a;
}
// A computed duration as the byte the track keeps: at least 1, at most 255.
uint8_t ClampDuration(int64_t frames) { return static_cast<uint8_t>(std::clamp<int64_t>(frames, 1, 255)); }

// Elapsed counters advance by this much a call, so durations keep their length when the frame
// pacing changes. A pacing of 4 gives 2; 0 or 1 still gives 1, so a running move cannot stall.
int32_t TickStep() { return std::max(1, g_FramePacing / 2); }

// Actor places are whole world units; the shift makes them 20.12 like the track points. On false,
// out is left untouched.
bool ActorPoint(int32_t resolved, LongVector* out) {
    EventActorPlace place{};
    if (!GetEventActorPlace(resolved, &place)) return false;
    *out = {place.x << 12, place.y << 12, place.z << 12, 0};
    return true;
}

// Starts from wherever the track is now, so a new move can interrupt a running one without a jump.
// The destination must be set before the call because delta is taken from it here. A smoothing
// tail still running is cut off.
void StartMove(EventCameraTrack& t, uint8_t mode, uint8_t curve, uint8_t duration) {
    t.mode = mode;
    t.curve = curve;
    t.elapsed = 0;
    t.duration = duration;
    t.start = t.current;
    t.delta = Sub(t.destination, t.current);
    t.smoothingActive = 0;
}

// Expresses the move from current to destination as angle, horizontal radius and height about the
// reference point, each eased on its own by StepTrack. The low nibble of curveByte picks the
// direction of turn and the high nibble the easing curve.
void StartOrbit(EventCameraTrack& t, uint8_t curveByte, uint8_t duration, uint8_t mode) {
    const LongVector from = Sub(t.current, t.reference);
    const LongVector to = Sub(t.destination, t.reference);
    // The x difference goes first, so angle 0 points along +z, matching the sine for x and cosine
    // for z used when the point is rebuilt.
    t.orbitStartAngle = Render::Atan2Fixed(from.x >> 12, from.z >> 12);
    int32_t delta = WrapAngle(Render::Atan2Fixed(to.x >> 12, to.z >> 12) - t.orbitStartAngle);
    const uint8_t direction = curveByte & 0x0F;
    // 1 forces an increasing angle and 15 a decreasing one; other values keep the shorter way. A
    // shortest turn of -1024 becomes 3072 with direction 1. A delta of 0 stays 0, so equal angles
    // do not give a full circle.
    if (direction == 1 && delta < 0) delta += 4096;
    if (direction == 0x0F && delta > 0) delta -= 4096;
    t.orbitDeltaAngle = delta;
    t.orbitStartRadius = static_cast<int32_t>(LengthXz(from));
    t.orbitDeltaRadius = static_cast<int32_t>(LengthXz(to)) - t.orbitStartRadius;
    t.orbitStartHeight = from.y;
    t.orbitDeltaHeight = to.y - from.y;
    StartMove(t, mode, curveByte >> 4, duration);
}

// Advances one track by a tick. A running move has its point recomputed from start values and
// curve progress rather than accumulated, so rounding does not build up. The name serves only the
// log line.
void StepTrack(EventCameraTrack& t, const char* name, const EventCamera& camera) {
    // Glide after a finished move: the last step is repeated at half size each time until it
    // reaches zero. A last step of 800 adds 800, 400, 200 and so on, so the track comes to rest
    // beyond the destination by nearly twice that step.
    if (t.smoothingActive != 0 && t.mode == kTrackIdle) {
        t.current = Add(t.current, t.residue);
        t.residue = {t.residue.x / 2, t.residue.y / 2, t.residue.z / 2, 0};
        if (t.residue.x == 0 && t.residue.y == 0 && t.residue.z == 0) t.smoothingActive = 0;
        return;
    }
    if (t.mode == kTrackIdle) return;
    if (t.duration == 0) {
        Core::LogFormat(Core::LogLevel::Debug, "event.camera",
                        "zero duration track={} mode={} easing={} elapsed={} tick_speed={}", name, t.mode, t.curve,
                        t.elapsed, TickStep());
        // Nothing to ease over: the track lands and idles.
        t.current = t.destination;
        t.mode = kTrackIdle;
        return;
    }
    // Kept so that the size of the final step is known if smoothing has to start below.
    const LongVector before = t.current;
    // Added in 32 bits and capped at the duration before narrowing: 254 + 2 would otherwise wrap
    // the byte to 0 and the move would never end.
    t.elapsed = static_cast<uint8_t>(std::min<int32_t>(t.elapsed + TickStep(), t.duration));
    const int32_t p = EvaluateEventCurve(t.curve, t.elapsed, t.duration);
    switch (t.mode) {
        // Moves along the straight line, then pushes the point out or in along its direction from
        // the reference until it is as far away as the start was. The view thus swings round
        // without cutting closer.
        case kTrackLineKeepDistance: {
            const LongVector point = Lerp(t.start, t.delta, p);
            const LongVector away = Sub(point, t.reference);
            const int64_t keep = Length(Sub(t.start, t.reference));
            const int64_t now = Length(away);
            // A point exactly on the reference has no direction to scale along, and dividing by
            // its distance would be a division by zero.
            t.current = now == 0 ? point
                                 : Add(t.reference, LongVector{static_cast<int32_t>(away.x * keep / now),
                                                               static_cast<int32_t>(away.y * keep / now),
                                                               static_cast<int32_t>(away.z * keep / now), 0});
            break;
        }
        // Rebuilt around the current reference, which is the other track's point, so the orbit
        // moves along if that point moves.
        case kTrackOrbit:
        case kTrackOrbitFixed: {
            const int32_t angle = t.orbitStartAngle + static_cast<int32_t>(int64_t{t.orbitDeltaAngle} * p / 4096);
            const int64_t radius = t.orbitStartRadius + int64_t{t.orbitDeltaRadius} * p / 4096;
            const int32_t height = t.orbitStartHeight + static_cast<int32_t>(int64_t{t.orbitDeltaHeight} * p / 4096);
            t.current = {t.reference.x + static_cast<int32_t>(radius * Render::SineFixed(angle) / 4096),
                         t.reference.y + height,
                         t.reference.z + static_cast<int32_t>(radius * Render::CosineFixed(angle) / 4096), 0};
            break;
        }
        // Aims at the actor anew each tick, so delta from StartMove is not used. Subtracting the
        // camera's anchor offset makes the point relative, since ApplyEventCamera adds it back. If
        // the actor is gone, the last destination stands.
        case kTrackFollow: {
            LongVector point{};
            if (ActorPoint(t.anchorActor, &point)) t.destination = Add(Sub(point, camera.anchorOffset), t.anchorOffset);
            t.current = Lerp(t.start, Sub(t.destination, t.start), p);
            break;
        }
        default: t.current = Lerp(t.start, t.delta, p); break;  // line, delta and path moves
    }
    // The mode goes idle on the same tick the move ends. With smoothing enabled, smoothingActive
    // keeps the track out of the idle mask until the glide has died away.
    if (t.elapsed >= t.duration) {
        t.mode = kTrackIdle;
        if (t.smoothingEnabled != 0) {
            t.smoothingActive = 1;
            t.residue = Sub(t.current, before);
        }
    }
}

void StepScalar(EventCameraScalar& c) {
    // Also keeps a zero duration away from the curve evaluation and the value of a finished
    // channel from being recomputed.
    if (c.duration <= 0 || c.elapsed >= c.duration) return;
    c.elapsed = static_cast<int16_t>(std::min<int32_t>(c.elapsed + TickStep(), c.duration));
    c.value = c.start + static_cast<int32_t>(int64_t{c.delta} * EvaluateEventCurve(c.curve, c.elapsed, c.duration) / 4096);
    // Tells ApplyEventCamera to pass the value on; without it the new value would never reach the
    // view.
    c.changed = 1;
}

bool ScalarDone(const EventCameraScalar& c) { return c.duration <= 0 || c.elapsed >= c.duration; }

// Eases from the present value, even in the middle of another change. With no duration the value
// is set at once, and the zero duration makes ScalarDone report the channel as finished.
void SetScalar(EventCameraScalar& c, int32_t target, uint8_t curve, int32_t duration) {
    if (duration <= 0) {
        c.value = target;
        c.duration = 0;
        c.elapsed = 0;
        c.changed = 1;
        return;
    }
    c.start = c.value;
    c.delta = target - c.value;
    c.curve = curve;
    c.elapsed = 0;
    c.duration = static_cast<int16_t>(duration);
}

// Passes one channel's values to its overlay setter. Only the colour uses the third value; the
// default case is the distortion wave.
void ApplyOverlay(int32_t index, const int32_t v[3]) {
    switch (index) {
        case kOverlayScale: SetScreenOverlayScale(v[0], v[1]); break;
        case kOverlayColour:
            SetScreenOverlayColour(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]));
            break;
        case kOverlayPosition: {
            const int32_t position[4] = {v[0], v[1], 0, 0};
            SetScreenOverlayPosition(position);
            break;
        }
        default: SetDistortionWave(v[0], v[1]); break;
    }
}

// Starts easing an overlay channel from what the overlay shows now, or sets it at once when
// duration is 0. Without an event camera nothing happens, not even the immediate change.
void StartOverlay(int32_t index, const int32_t target[3], uint8_t curve, uint8_t duration) {
    if (g_EventCamera == nullptr) return;
    EventCameraOverlayChannel& c = g_EventCamera->overlay[index];
    int32_t current[3] = {};
    switch (index) {
        case kOverlayScale: {
            int32_t scale[3] = {};
            GetScreenOverlayScale(scale);
            current[0] = scale[0];
            current[1] = scale[1];
            break;
        }
        case kOverlayColour: {
            uint8_t colour[3] = {};
            GetScreenOverlayColour(colour);
            for (int i = 0; i < 3; ++i) current[i] = colour[i];
            break;
        }
        case kOverlayPosition: {
            int32_t position[4] = {};
            GetScreenOverlayPosition(position);
            current[0] = position[0];
            current[1] = position[1];
            break;
        }
        default:
            // The wave is not read back from the screen effect, so its start is the channel's last
            // target, start plus delta. In a fresh record both are zero.
            current[0] = c.start[0] + c.delta[0];
            current[1] = c.start[1] + c.delta[1];
            break;
    }
    if (duration == 0) {
        ApplyOverlay(index, target);
        // Start becomes the target and delta 0, so that start plus delta still gives the value in
        // force when a later wave change begins.
        for (int i = 0; i < 3; ++i) c.start[i] = target[i], c.delta[i] = 0;
        c.active = 0;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        c.start[i] = current[i];
        c.delta[i] = target[i] - current[i];
    }
    c.curve = curve;
    c.elapsed = 0;
    c.duration = duration;
    // Set only on this path, so an active channel has a non-zero duration when
    // StepEventOverlayChannels evaluates its curve.
    c.active = 1;
}

// Offset of one shake at its present elapsed time: a sine that runs through frequency full turns
// over the duration, scaled by an envelope. Duration must not be 0; the opcode that starts shakes
// refuses that.
LongVector ShakeOffset(const EventCameraShake& s) {
    const int32_t phase = static_cast<int32_t>(int64_t{s.frequency} * 4096 * s.elapsed / s.duration);
    int32_t envelope = 4096;
    // Progress as a quarter turn, 0 to 1024. Envelope 1 fades from full to nothing, 2 swells and
    // fades again, 3 grows from nothing to full, and other values hold full strength.
    const int32_t part = 1024 * s.elapsed / s.duration;
    switch (s.envelope) {
        case 1: envelope = Render::SineFixed(1024 + part); break;
        case 2: envelope = Render::SineFixed(2 * part); break;
        case 3: envelope = Render::SineFixed(part); break;
        default: break;
    }
    // The amplitude is in world units: a sine peak of 4096 times amplitude 3 at full envelope
    // gives 12288, which is 3 units in 20.12.
    const int64_t value = int64_t{Render::SineFixed(phase)} * s.amplitude * envelope / 4096;
    // Each axis has a two-bit field stored one too high: 0 gives -1, 1 gives no movement, 2 gives
    // +1 and 3 gives +2. An axis byte of 0x58 has fields 2, 1 and 1 for x, y and z, so it shakes x
    // alone.
    const auto axis = [&](int bit) { return static_cast<int32_t>(value * (((s.axis >> bit) & 3) - 1)); };
    return {axis(2), axis(4), axis(6), 0};
}

// Leaves the channel finished but marked as changed, so the first ApplyEventCamera passes the
// default on to the view.
void ResetScalar(EventCameraScalar& c, int32_t value) {
    c = {};
    c.value = value;
    c.changed = 1;
}

// Several opcodes share a handler, which tells them apart by the opcode it is passed. A new opcode
// needs both a row here and a case in its handler.
constexpr EventOpcodeRow kCameraRows[] = {
    {0xDE, &EventOpStopCameraTracks}, {0xDF, &EventOpCameraSmoothing}, {0xE8, &EventOpCameraAnchor},
    {0xE9, &EventOpReturnCamera},     {0xE1, &EventOpOverlayEnable},   {0xC0, &EventOpCameraTrack},
    {0xC1, &EventOpCameraTrack},      {0xC2, &EventOpCameraTrack},     {0xC3, &EventOpCameraTrack},
    {0xC4, &EventOpCameraTrack},      {0xC5, &EventOpCameraTrack},     {0xC7, &EventOpCameraTrack},
    {0xC8, &EventOpCameraTrack},      {0xC9, &EventOpCameraTrack},     {0xCA, &EventOpCameraTrack},
    {0xCB, &EventOpCameraTrack},      {0xD0, &EventOpCameraTrack},     {0xD1, &EventOpCameraTrack},
    {0xD2, &EventOpCameraTrack},      {0xD3, &EventOpCameraTrack},     {0xD4, &EventOpCameraTrack},
    {0xD5, &EventOpCameraTrack},      {0xD7, &EventOpCameraTrack},     {0xD8, &EventOpCameraTrack},
    {0xD9, &EventOpCameraTrack},      {0xDA, &EventOpCameraTrack},     {0xDB, &EventOpCameraTrack},
    {0xE2, &EventOpAngleChannel},     {0xE3, &EventOpAngleChannel},    {0xEA, &EventOpViewChannel},
    {0xEB, &EventOpViewChannel},      {0xEC, &EventOpViewChannel},     {0xEE, &EventOpViewChannel},
    {0xEF, &EventOpViewChannel},      {0xB9, &EventOpOverlayChannel},  {0xBA, &EventOpOverlayChannel},
    {0xBF, &EventOpOverlayChannel},   {0xE4, &EventOpOverlayChannel},  {0xE5, &EventOpOverlayChannel},
    {0xE6, &EventOpOverlayChannel},   {0xE7, &EventOpOverlayChannel},  {0xED, &EventOpOverlayChannel},
};

}  // namespace

std::span<const EventOpcodeRow> EventCameraOpcodeRows() { return kCameraRows; }

void BeginEventCamera() {
    // A record that is still live is given back first; otherwise its block would be lost when the
    // pointer is replaced.
    if (g_EventCamera != nullptr) EndEventCamera();
    auto* camera = static_cast<EventCamera*>(GameHeapAllocTop(kEventCameraBytes));
    if (camera == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "event.camera",
                        "the game heap has no room for the event camera ({} bytes); the event does not start",
                        kEventCameraBytes);
        // Stops the event when there is no memory. g_EventCamera is null at this point, so the
        // camera functions do nothing.
        g_EventInterpreter.runState = kEventIdle;
        return;
    }
    // Heap memory comes with unknown contents. Zeroing makes shakes and overlay channels inactive
    // and smoothing off. Track mode needs its own setting below because idle is 15, not 0.
    std::memset(static_cast<void*>(camera), 0, kEventCameraBytes);
    // Tracks start at the view now on screen, so the change from field to event camera is not
    // visible. Index 0 is the look-at point and 1 the eye, and each takes the other as its
    // reference.
    LongVector points[2] = {{g_ViewContext.target.x, g_ViewContext.target.y, g_ViewContext.target.z, 0},
                            {g_ViewContext.eye.x, g_ViewContext.eye.y, g_ViewContext.eye.z, 0}};
    for (int i = 0; i < 2; ++i) {
        EventCameraTrack& t = camera->tracks[i];
        t.mode = kTrackIdle;
        t.current = t.destination = t.start = points[i];
        t.reference = points[1 - i];
        t.anchorActor = kEventActorLiteralNone;
    }
    ResetScalar(camera->roll, 0);
    ResetScalar(camera->overlayRotation, 0);
    ResetScalar(camera->projection, 512);
    ResetScalar(camera->nearDepth, 64);
    ResetScalar(camera->viewScale, 4096);
    camera->anchor = kEventActorLiteralNone;
    g_EventCamera = camera;
    g_EventCameraHold = 0;
    // The overlay starts disabled, unrotated, at scale 4096, neutral colour, centred.
    EnableScreenOverlay(0);
    SetScreenOverlayRotation(0);
    SetScreenOverlayScale(4096, 4096);
    SetScreenOverlayColour(128, 128, 128);
    // Four zeros; the overlay position is passed as four values although its channel eases only
    // two.
    const int32_t centre[4] = {};
    SetScreenOverlayPosition(centre);
    SetScreenOverlayBlend(1);
    SetScreenOverlaySource(1);
}

void EndEventCamera() {
    if (g_EventCamera == nullptr) return;
    GameHeapFreeTop(g_EventCamera);
    g_EventCamera = nullptr;
}

void ForgetEventCamera() {
    g_EventCamera = nullptr;
    g_EventCameraHold = 0;
}

// Fetches the anchor actor's position again so the view travels with it; without an actor the
// offset is zero. It must not run between StepEventCameraChannels and ApplyEventCamera, or points
// made relative with the old offset would be shifted by the actor's movement.
void UpdateEventCameraAnchor() {
    if (g_EventCamera == nullptr) return;
    LongVector point{};
    g_EventCamera->anchorOffset = ActorPoint(g_EventCamera->anchor, &point) ? point : LongVector{};
}

void StepEventCameraChannels() {
    EventCamera* c = g_EventCamera;
    if (c == nullptr) return;
    // Both references are taken before either track moves. The eye therefore pivots about the
    // look-at point of the previous tick, and the result does not depend on which track is stepped
    // first.
    c->tracks[0].reference = c->tracks[1].current;
    c->tracks[1].reference = c->tracks[0].current;
    StepTrack(c->tracks[0], "look_at", *c);
    StepTrack(c->tracks[1], "eye", *c);
    StepScalar(c->roll);
    StepScalar(c->overlayRotation);
    StepScalar(c->projection);
    StepScalar(c->nearDepth);
    StepScalar(c->viewScale);
}

void StepEventOverlayChannels() {
    EventCamera* c = g_EventCamera;
    if (c == nullptr) return;
    for (int32_t i = 0; i < 4; ++i) {
        EventCameraOverlayChannel& o = c->overlay[i];
        if (o.active == 0) continue;
        o.elapsed = static_cast<int16_t>(std::min<int32_t>(o.elapsed + TickStep(), o.duration));
        const int32_t p = EvaluateEventCurve(o.curve, o.elapsed, o.duration);
        int32_t v[3];
        for (int k = 0; k < 3; ++k) v[k] = o.start[k] + static_cast<int32_t>(int64_t{o.delta[k]} * p / 4096);
        ApplyOverlay(i, v);
        // The final value has been applied by now, so the channel ends on the tick that shows it.
        if (o.elapsed >= o.duration) o.active = 0;
    }
}

// Writes the tracks' points to the view, then ages the shakes and passes on changed scalars. Call
// it after the step functions so that their results show on the same tick.
void ApplyEventCamera() {
    EventCamera* c = g_EventCamera;
    if (c == nullptr) return;
    if (g_EventCameraHold != 0) {
        ResetFieldCamera(-1, -1);
    } else {
        LongVector target = Add(c->tracks[0].current, c->anchorOffset);
        LongVector eye = Add(c->tracks[1].current, c->anchorOffset);
        for (EventCameraShake& s : c->shakes) {
            if (s.active == 0) continue;
            const LongVector offset = ShakeOffset(s);
            // The two lowest axis bits choose what shakes: bit 0 the look-at point, bit 1 the eye.
            // With both set the whole view shifts without turning.
            if ((s.axis & 1) != 0) target = Add(target, offset);
            if ((s.axis & 2) != 0) eye = Add(eye, offset);
        }
        SetCameraTarget(target.x, target.y, target.z);
        SetCameraEye(eye.x, eye.y, eye.z);
    }
    // Separate from the loop above so shakes also run out while the hold is on. A hold would
    // otherwise freeze them and keep their idle bit clear.
    for (EventCameraShake& s : c->shakes) {
        if (s.active == 0) continue;
        s.elapsed = static_cast<uint8_t>(std::min<int32_t>(s.elapsed + TickStep(), s.duration));
        if (s.elapsed >= s.duration) s.active = 0;
    }
    // Through the setters, so the renderer's projection, near depth and detail depth follow.
    if (c->roll.changed != 0) SetCameraRoll(c->roll.value);
    if (c->overlayRotation.changed != 0) SetScreenOverlayRotation(c->overlayRotation.value);
    if (c->projection.changed != 0) SetViewProjectionDistance(c->projection.value);
    if (c->nearDepth.changed != 0) SetViewNearDepth(c->nearDepth.value);
    if (c->viewScale.changed != 0) SetViewScale(c->viewScale.value, g_EventInterpreter.farDepthHold);
    c->roll.changed = c->overlayRotation.changed = c->projection.changed = c->nearDepth.changed =
        c->viewScale.changed = 0;
}

// One bit for each group that has come to rest: 1 look-at, 2 eye, 4 roll, 8 projection, 16 near
// depth, 32 view scale, 64 wave, 128 shakes. Overlay rotation, scale, colour and position have no
// bit. Without a camera every bit is set, so waiting scripts go on.
uint8_t GetEventCameraIdleMask() {
    const EventCamera* c = g_EventCamera;
    if (c == nullptr) return 255;
    uint8_t mask = 0;
    if (c->tracks[0].mode == kTrackIdle && c->tracks[0].smoothingActive == 0) mask |= 1;
    if (c->tracks[1].mode == kTrackIdle && c->tracks[1].smoothingActive == 0) mask |= 2;
    if (ScalarDone(c->roll)) mask |= 4;
    if (ScalarDone(c->projection)) mask |= 8;
    if (ScalarDone(c->nearDepth)) mask |= 16;
    if (ScalarDone(c->viewScale)) mask |= 32;
    if (c->overlay[kOverlayWave].active == 0) mask |= 64;
    if (c->shakes[0].active == 0 && c->shakes[1].active == 0) mask |= 128;
    return mask;
}

// Eases both tracks to where the field camera would stand. If the hold is on, the field view is
// already showing, so releasing the hold is the whole effect.
void ReturnEventCameraToField(int32_t rotationStep, int32_t zoom) {
    if (g_EventCameraHold != 0) {
        g_EventCameraHold = 0;
        return;
    }
    EventCamera* c = g_EventCamera;
    if (c == nullptr) return;
    // ResetFieldCamera writes its result into the view context, which serves here as scratch
    // space. Eye and target are saved and put back so the screen does not jump before the move
    // starts.
    const Render::LongVector savedEye = g_ViewContext.eye;
    const Render::LongVector savedTarget = g_ViewContext.target;
    ResetFieldCamera(rotationStep, zoom);
    const LongVector destinations[2] = {
        Sub({g_ViewContext.target.x, g_ViewContext.target.y, g_ViewContext.target.z, 0}, c->anchorOffset),
        Sub({g_ViewContext.eye.x, g_ViewContext.eye.y, g_ViewContext.eye.z, 0}, c->anchorOffset)};
    g_ViewContext.eye = savedEye;
    g_ViewContext.target = savedTarget;
    const int64_t distance =
        Length(Sub(destinations[0], c->tracks[0].current)) + Length(Sub(destinations[1], c->tracks[1].current));
    // When both points together are less than 40 units away the tracks stay put. This also means
    // the duration below starts from at least 1.
    if (distance < kReturnThreshold) return;
    for (int i = 0; i < 2; ++i) {
        c->tracks[i].destination = destinations[i];
        // One tick count for each 40 units of combined distance: 400 units give a duration of 10,
        // and from 10200 units on it stays at 255. Both tracks share it and so arrive together.
        StartMove(c->tracks[i], kTrackLine, 2, ClampDuration(distance / kReturnThreshold));
    }
}

void SetEventCameraHold(int32_t value) { g_EventCameraHold = static_cast<uint8_t>(value); }

void SetEventCameraAnchor(int32_t resolvedReference) {
    EventCamera* c = g_EventCamera;
    if (c == nullptr) return;
    if (resolvedReference == kEventActorLiteralNone) {
        // Letting go of the anchor adds its offset to the stored points, turning them into world
        // points, so the view stays where it is. Delta needs no change because start and
        // destination shift by the same amount.
        for (EventCameraTrack& t : c->tracks) {
            t.current = Add(t.current, c->anchorOffset);
            t.destination = Add(t.destination, c->anchorOffset);
            t.start = Add(t.start, c->anchorOffset);
        }
        c->anchor = kEventActorLiteralNone;
        c->anchorOffset = {};
        return;
    }
    // Points are not converted when an anchor is set: what the tracks hold is from now on read as
    // relative to this actor.
    c->anchor = resolvedReference;
    LongVector point{};
    c->anchorOffset = ActorPoint(resolvedReference, &point) ? point : LongVector{};
}

// Loads the tracks with two field views: current gets a neighbouring rotation step, destination
// the step held in the script flag. The tracks stay idle, so a later opcode has to start the move.
void StoreFieldViewIntoTracks(int32_t deltaStep) {
    EventCamera* c = g_EventCamera;
    if (c == nullptr) return;
    const int32_t step = GetScriptFlag(kFlagEventCameraStep);
    const int32_t zoom = GetScriptFlag(kFlagEventCameraZoomed) & 3;
    const Render::LongVector savedEye = g_ViewContext.eye;
    const Render::LongVector savedTarget = g_ViewContext.target;
    const auto view = [&](int32_t s, LongVector out[2]) {
        // Rotation steps wrap at 8. With step 0 and deltaStep 0 the first view asks for -1, which
        // becomes 7; deltaStep 1 asks for 1.
        ResetFieldCamera(s & 7, zoom);
        out[0] = {g_ViewContext.target.x, g_ViewContext.target.y, g_ViewContext.target.z, 0};
        out[1] = {g_ViewContext.eye.x, g_ViewContext.eye.y, g_ViewContext.eye.z, 0};
    };
    LongVector from[2], to[2];
    view(step + 2 * deltaStep - 1, from);
    view(step, to);
    g_ViewContext.eye = savedEye;
    g_ViewContext.target = savedTarget;
    const int32_t raise = g_FieldViewHeights[zoom] << 12;
    for (int i = 0; i < 2; ++i) {
        EventCameraTrack& t = c->tracks[i];
        t.current = t.start = from[i];
        // Raises only the current point. StartMove copies current into start, so a move started
        // afterwards begins at the raised height and ends at the plain field view.
        t.current.y += raise;
        t.destination = to[i];
        t.mode = kTrackIdle;
    }
}

// Rereads the duration already in the track as time per 1000 world units and scales it by the
// distance to go: 60 over 500 units becomes 30. Call it once after the duration is set, as a
// second call would scale the scaled value.
void SetTrackDurationByDistance(int32_t mode) {
    EventCamera* c = g_EventCamera;
    if (c == nullptr) return;
    const auto distance = [&](int i) { return Length(Sub(c->tracks[i].destination, c->tracks[i].current)) >> 12; };
    const auto apply = [](EventCameraTrack& t, int64_t units) {
        t.duration = ClampDuration(units * t.duration / 1000);
    };
    switch (mode) {
        case 0: apply(c->tracks[0], distance(0)); break;
        case 1: apply(c->tracks[1], distance(1)); break;
        case 2: {
            // Both tracks use the mean distance, so equal durations stay equal and the tracks
            // finish together.
            const int64_t average = (distance(0) + distance(1)) / 2;
            apply(c->tracks[0], average);
            apply(c->tracks[1], average);
            break;
        }
        default: break;
    }
}

// ---- opcode handlers -----------------------------------------------------------------

EventOpResult EventOpStopCameraTracks(const uint8_t*, int32_t, uint32_t) {
    if (g_EventCamera != nullptr) {
        // Tracks stop where they are, without moving to their destinations. Smoothing is switched
        // off too and has to be enabled again by its own opcode.
        for (EventCameraTrack& t : g_EventCamera->tracks) {
            t.mode = kTrackIdle;
            t.smoothingEnabled = t.smoothingActive = 0;
        }
    }
    return kEventContinue;
}

EventOpResult EventOpCameraSmoothing(const uint8_t* pc, int32_t, uint32_t) {
    if (g_EventCamera != nullptr) {
        for (int i = 0; i < 2; ++i) {
            // Bit 0 is the look-at track, bit 1 the eye. Clearing the active flag ends a glide at
            // once.
            g_EventCamera->tracks[i].smoothingEnabled = (pc[1] >> i) & 1;
            g_EventCamera->tracks[i].smoothingActive = 0;
        }
    }
    return kEventContinue;
}

EventOpResult EventOpCameraAnchor(const uint8_t* pc, int32_t, uint32_t) {
    SetEventCameraAnchor(ResolveEventActorRef(ReadU16(pc + 1)));
    return kEventContinue;
}

EventOpResult EventOpReturnCamera(const uint8_t* pc, int32_t, uint32_t) {
    // 255 and a zoom of 0 are passed on as -1. Otherwise the step is turned by half of the 8
    // rotation steps: 1 becomes 5 and 6 becomes 2.
    const int32_t step = pc[1] == 255 ? -1 : ((pc[1] & 7) ^ 4);
    ReturnEventCameraToField(step, pc[2] == 0 ? -1 : pc[2]);
    g_EventInterpreter.cameraReturned = 1;
    return kEventContinue;
}

EventOpResult EventOpWaitCamera(const uint8_t* pc, int32_t, uint32_t) {
    // Retries until every group named in the operand is idle at once: 3 waits for both tracks, and
    // 0 does not wait.
    return (GetEventCameraIdleMask() & pc[1]) != pc[1] ? kEventRetry : kEventContinue;
}

EventOpResult EventOpOverlayEnable(const uint8_t* pc, int32_t, uint32_t) {
    EnableScreenOverlay(pc[1]);
    return kEventContinue;
}

EventOpResult EventOpCameraTrack(const uint8_t* pc, int32_t, uint32_t opcode) {
    EventCamera* c = g_EventCamera;
    if (c == nullptr) return kEventContinue;
    // Bit 4 selects the track, so 0xC2 moves the look-at point and 0xD2 the eye. The low nibble is
    // the command for either.
    const int32_t index = (opcode & 0x10) != 0 ? 1 : 0;
    EventCameraTrack& t = c->tracks[index];
    EventCameraTrack& other = c->tracks[1 - index];
    // The line moves take their duration from the last byte of the instruction, found through the
    // opcode length table.
    const uint32_t length = g_EventOpLengthTable[pc[0]];
    const uint8_t lastByte = length > 0 ? pc[length - 1] : 0;
    const auto s16 = [&](int at) { return static_cast<int16_t>(ReadU16(pc + at)); };
    const auto offsets = [&](int at) { return LongVector{s16(at) << 12, s16(at + 2) << 12, s16(at + 4) << 12, 0}; };
    // World points taken from an actor are kept relative to the anchor.
    const auto relative = [&](const LongVector& p) { return Sub(p, c->anchorOffset); };
    switch (opcode & 0x0F) {
        case 0: t.destination = offsets(1); break;
        case 1:
            // A cut: the track jumps to its destination. The other track's reference is updated
            // too, so an orbit set up before the next step already turns about the new point.
            t.mode = kTrackIdle;
            t.current = t.destination;
            other.reference = t.destination;
            break;
        case 2: StartMove(t, kTrackLine, pc[1], lastByte); break;
        case 3: StartMove(t, kTrackLineKeepDistance, pc[1], lastByte); break;
        case 4: StartOrbit(t, pc[1], pc[3], kTrackOrbit); break;
        case 5: {
            const int32_t yaw = ReadU16(pc + 1);
            const int32_t height = s16(3) << 12;
            // The radius is given in 64ths of the present horizontal distance: 64 keeps it, 32
            // halves it. Yaw is an absolute angle, and height is measured from the reference
            // point.
            const int64_t radius = LengthXz(Sub(t.current, t.reference)) * pc[5] / 64;
            t.destination = {t.reference.x + static_cast<int32_t>(radius * Render::SineFixed(yaw) / 4096),
                             t.reference.y + height,
                             t.reference.z + static_cast<int32_t>(radius * Render::CosineFixed(yaw) / 4096), 0};
            StartOrbit(t, pc[6], pc[7], kTrackOrbitFixed);
            break;
        }
        case 7:
        case 10: {
            LongVector point{};
            const int32_t actor = ResolveEventActorRef(ReadU16(pc + 1));
            // When the actor has no place the old destination stays in force.
            if (!ActorPoint(actor, &point)) break;
            LongVector offset = offsets(4);
            if ((opcode & 0x0F) == 10) {
                EventActorPlace place{};
                GetEventActorPlace(actor, &place);
                const int32_t sine = Render::SineFixed(place.facing), cosine = Render::CosineFixed(place.facing);
                // Turns the offset by the actor's facing so that it is meant in the actor's own
                // directions. At facing 1024 sine is 4096 and cosine 0, so an offset of 10 along z
                // ends up as 10 along x.
                offset = {static_cast<int32_t>((int64_t{offset.x} * cosine + int64_t{offset.z} * sine) / 4096),
                          offset.y,
                          static_cast<int32_t>((int64_t{offset.z} * cosine - int64_t{offset.x} * sine) / 4096), 0};
            }
            t.destination = relative(Add(point, offset));
            break;
        }
        case 8: {
            t.anchorActor = ResolveEventActorRef(ReadU16(pc + 1));
            t.anchorPoint = pc[3];
            t.anchorOffset = offsets(4);
            LongVector point{};
            // The first destination is set here for StartMove; StepTrack then renews it on each
            // tick from the stored actor and offset.
            if (ActorPoint(t.anchorActor, &point)) t.destination = relative(Add(point, t.anchorOffset));
            StartMove(t, kTrackFollow, 0, pc[10]);
            break;
        }
        case 9: StartMove(t, kTrackDelta, 0, pc[1]); break;
        case 11: {
            // Here the operand is a speed, world units per tick count, and the duration follows
            // from it: 300 units at 10 take 30. A speed of 0 is read as 255, which also avoids
            // dividing by zero.
            const uint8_t divisor = pc[2] == 0 ? 255 : pc[2];
            const int64_t units = Length(Sub(t.destination, t.current)) >> 12;
            StartMove(t, kTrackPath, 0, ClampDuration(units / divisor));
            break;
        }
        default: break;
    }
    return kEventContinue;
}

EventOpResult EventOpAngleChannel(const uint8_t* pc, int32_t, uint32_t opcode) {
    EventCamera* c = g_EventCamera;
    if (c == nullptr) return kEventContinue;
    EventCameraScalar& channel = opcode == 0xE2 ? c->roll : c->overlayRotation;
    const int32_t target = static_cast<int16_t>(ReadU16(pc + 1));
    const uint8_t d = pc[3];
    // With no duration the target is set exactly as given, and the direction nibble plays no part.
    if (pc[4] == 0) {
        SetScalar(channel, target, 0, 0);
        return kEventContinue;
    }
    // The high nibble of d picks the turn: 2 forces increasing, 0 forces decreasing, and others
    // take the shorter way. From 0 to 100, a 0 nibble gives 100 - 4096 = -3996. The stored value
    // can therefore leave 0..4095, which is why the difference is wrapped here.
    int32_t delta = WrapAngle(target - channel.value);
    if (d >> 4 == 2 && delta < 0) delta += 4096;
    if (d < 16 && delta > 0) delta -= 4096;
    SetScalar(channel, channel.value + delta, d & 0x0F, pc[4]);
    return kEventContinue;
}

EventOpResult EventOpViewChannel(const uint8_t* pc, int32_t, uint32_t opcode) {
    EventCamera* c = g_EventCamera;
    if (c == nullptr) return kEventContinue;
    switch (opcode) {
        // A zero operand restores the defaults set by BeginEventCamera. Projection 128 gives the
        // same 512, and a view scale of 32 gives 4096.
        case 0xEA: SetScalar(c->projection, pc[1] == 0 ? 512 : pc[1] * 4, pc[2], pc[3]); break;
        case 0xEB: SetScalar(c->nearDepth, pc[1] == 0 ? 64 : pc[1], pc[2], pc[3]); break;
        case 0xEC: SetScalar(c->viewScale, pc[1] == 0 ? 4096 : pc[1] * 128, pc[2], pc[3]); break;
        case 0xEF:
            // A zero amplitude byte ends both shakes. Otherwise the first free slot is used, and
            // with both slots busy the new shake is dropped.
            if (pc[2] == 0) {
                c->shakes[0].active = c->shakes[1].active = 0;
            } else if (pc[5] != 0) {  // a shake of no duration ends at once
                for (EventCameraShake& s : c->shakes) {
                    if (s.active != 0) continue;
                    s = {1, pc[4], pc[1], pc[2], pc[3], 0, pc[5]};
                    break;
                }
            }
            break;
        default: break;
    }
    return kEventContinue;
}

// Immediate overlay settings go straight to the setters and work without an event camera; eased
// ones go through StartOverlay, which needs one.
EventOpResult EventOpOverlayChannel(const uint8_t* pc, int32_t, uint32_t opcode) {
    switch (opcode) {
        case 0xB9: SetScreenOverlayDepth(static_cast<int16_t>(ReadU16(pc + 1))); break;
        case 0xBA: SetScreenOverlaySource(pc[1]); break;
        // Sets up several overlay properties in one go. A depth of 0 disables the overlay and puts
        // neutral colour and a centred position back.
        case 0xBF: {
            const uint16_t depth = ReadU16(pc + 1);
            const int32_t position[4] = {0, depth != 0 ? 2 : 0, 0, 0};
            EnableScreenOverlay(depth != 0 ? 1 : 0);
            SetScreenOverlayBlend(0);
            SetScreenOverlayPosition(position);
            SetScreenOverlayScale(4096, 4096);
            const uint8_t shade = depth != 0 ? 144 : 128;
            SetScreenOverlayColour(shade, shade, shade);
            SetScreenOverlaySource(depth != 0 ? 1 : 0);
            SetScreenOverlayDepth(depth);
            break;
        }
        case 0xE4: {
            // An operand of 32 is the plain scale of 4096, so 16 halves it.
            const int32_t target[3] = {pc[1] * 128, pc[2] * 128, 0};
            StartOverlay(kOverlayScale, target, pc[3], pc[4]);
            break;
        }
        case 0xE5: {
            const int32_t target[3] = {pc[1], pc[2], pc[3]};
            StartOverlay(kOverlayColour, target, pc[4], pc[5]);
            break;
        }
        case 0xE6: {
            const int32_t target[3] = {static_cast<int8_t>(pc[1]), static_cast<int8_t>(pc[2]), 0};
            StartOverlay(kOverlayPosition, target, pc[3], pc[4]);
            break;
        }
        case 0xE7: SetScreenOverlayBlend(pc[1]); break;
        case 0xED: {
            // Waits for a running wave rather than replacing it. This also makes the start
            // StartOverlay derives, the previous target, the value that was actually reached.
            if (g_EventCamera != nullptr && g_EventCamera->overlay[kOverlayWave].active != 0) return kEventRetry;
            const int32_t target[3] = {pc[1] * 64, static_cast<int8_t>(pc[2]), 0};
            StartOverlay(kOverlayWave, target, pc[3], pc[4]);
            break;
        }
        default: break;
    }
    return kEventContinue;
}

// Drops the pointer without giving the block back, so a live record has to be ended first if its
// heap stays in use.
void ResetEventCameraState() {
    g_EventCamera = nullptr;
    g_EventCameraHold = 0;
    std::fill(std::begin(g_FieldViewHeights), std::end(g_FieldViewHeights), 0);
}

}  // namespace OV::Game
