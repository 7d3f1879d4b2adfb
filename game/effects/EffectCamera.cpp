/*
 * Moves and shakes the view for effects through one control block and a working camera record.
 * Starting a move captures the live view as its start record and fills an end record.
 * StepEffectCamera then blends the two into the working record, adds the offsets of the active
 * shake channels and hands the result to ApplyEffectCamera, which writes it to the view. Since the
 * whole working record is applied, SaveEffectCameraSnapshots has to fill it before a shake runs
 * without a move. The saved record from that call is also what a return move heads for.
 */
#include "game/effects/EffectCamera.h"

#include "core/Log.h"
#include "game/base/Random.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/field/FieldCamera.h"
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <cstring>

namespace OV::Game {

EffectCameraRecord g_SavedEffectCamera;
EffectCameraRecord g_WorkingEffectCamera;
EffectCameraControl g_EffectCameraControl;

namespace {

EffectCameraControl& C() { return g_EffectCameraControl; }

// A sequence value is an index into the frame-sequence table. The unsigned cast makes a negative
// index fail the range test as well, so it reads as 0.
int32_t ChannelValue(int32_t value, bool isSequence) {
    return isSequence ? (static_cast<uint32_t>(value) < kFrameSequenceValueCount ? g_FrameSequenceValues[value] : 0)
                      : value;
}

}  // namespace

// The clear leaves the shake fields at 0, so a captured record starts without offsets of its own.
void SaveEffectCamera(EffectCameraRecord* record) {
    std::memset(record, 0, sizeof(*record));
    GetCameraEye(record->eye);
    GetCameraTarget(record->target);
    record->roll = GetCameraRoll() + 0x8000;
    record->nearDepth = g_ViewNearDepth;
    record->projectionDistance = g_ProjectionDistance;
    record->viewScale = g_ViewContext.viewScale;
}

void SaveEffectCameraSnapshots() {
    SaveEffectCamera(&g_SavedEffectCamera);
    SaveEffectCamera(&g_WorkingEffectCamera);
}

// The record is only read: offsets are added on the way to the view, so repeated calls with one
// record do not pile up shake.
void ApplyEffectCamera(const EffectCameraRecord* record) {
    ViewContext& view = g_ViewContext;
    // Shake offsets in the camera's own frame: sideways and along the view from the
    // horizontal direction eye -> target, vertical straight up the screen.
    const int32_t dx = (record->target[0] - record->eye[0]) >> 12;
    const int32_t dz = (record->target[2] - record->eye[2]) >> 12;
    const int32_t yaw = Render::Atan2Fixed(dx, dz);
    const int32_t s = Render::SineFixed(yaw), c = Render::CosineFixed(yaw);
    // Rotates the shake by the yaw. With s = 4096 and c = 0 the offset is (shake[2], shake[1],
    // -shake[0]), so the along-the-view part lands on x.
    const int32_t offset[3] = {
        (record->shake[0] * c + record->shake[2] * s) >> 12,
        record->shake[1],
        (-record->shake[0] * s + record->shake[2] * c) >> 12,
    };
    // Eye and target get the same offset, so a shake shifts the camera without turning it.
    view.eye.x = record->eye[0] + offset[0];
    view.eye.y = record->eye[1] + offset[1];
    view.eye.z = record->eye[2] + offset[2];
    view.target.x = record->target[0] + offset[0];
    view.target.y = record->target[1] + offset[1];
    view.target.z = record->target[2] + offset[2];
    // Takes off the 0x8000 that SaveEffectCamera added to the roll.
    view.angles.roll = record->roll + record->rollShake - 0x8000;
    g_ViewNearDepth = record->nearDepth;
    g_ProjectionDistance = record->projectionDistance;
    Render::SetProjectionDistance(record->projectionDistance);
    view.viewScale = record->viewScale;
    // The matrix is built from whole world units (8191 becomes 1), while the view context keeps
    // the 4096ths.
    Render::LongVector eye{view.eye.x >> 12, view.eye.y >> 12, view.eye.z >> 12, 0};
    Render::LongVector target{view.target.x >> 12, view.target.y >> 12, view.target.z >> 12, 0};
    Render::BuildLookAtMatrix(eye, target, view.viewMatrix);
}

void StartEffectCameraMoveToPoint(const int32_t point[3], int32_t frames) {
    SaveEffectCamera(&C().from);
    // Starting the end record as a copy of the start holds eye, roll and depths still; only the
    // target moves. A point coordinate of 100 is stored as 409600.
    C().to = C().from;
    for (int i = 0; i < 3; ++i) C().to.target[i] = point[i] * 4096;
    C().mode = 2;
    // Zero or negative frame counts become 1, so the easing calls are not given a zero duration by
    // a started move.
    C().duration = frames > 1 ? frames : 1;
    C().elapsed = 0;
}

void StartEffectCameraMoveToNode(const EffectNodeRecord* nodes, int32_t n, int32_t frames) {
    if (nodes == nullptr || n < 0 || n >= static_cast<int32_t>(kEffectNodeRecordCount)) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "camera move to node {} refused: nodes are 0..15", n);
        return;
    }
    StartEffectCameraMoveToPoint(nodes[n].position, frames);
}

void StartEffectCameraReturn(int32_t frames) {
    SaveEffectCamera(&C().from);
    // The end is whatever SaveEffectCameraSnapshots last captured, so that call must come before
    // the move being undone.
    C().to = g_SavedEffectCamera;
    C().mode = 2;
    C().duration = frames > 1 ? frames : 1;
    C().elapsed = 0;
}

// Changes the mode alone. Records, duration and elapsed count stay, so mode 3 set after a finished
// move (duration 0) copies the end record for one step and then ends.
void SetEffectCameraMode(int32_t mode) { C().mode = mode; }
// Touches only the working record; the view follows at the next step that has a move or a shake to
// apply.
void SnapEffectCamera() { g_WorkingEffectCamera = C().to; }

void StartEffectCameraShake(uint32_t channelMask, uint32_t curve, int32_t scale, int32_t stepIsSequence,
                            int32_t step, int32_t jitterIsSequence, int32_t jitter) {
    const int32_t length = GetEffectCurveLength(curve & 31);
    for (uint32_t k = 0; k < 4; ++k) {
        if ((channelMask & (1u << k)) == 0) continue;
        EffectCameraShakeChannel& channel = C().channels[k];
        // The curve number wraps at 32: curve 37 is stored as 5, and with a sequence step the byte
        // is 0x25.
        channel.control = static_cast<uint8_t>((curve & 31) | (stepIsSequence ? 0x20 : 0) | (jitterIsSequence ? 0x40 : 0));
        channel.scale = scale;
        channel.step = step;
        channel.jitter = jitter;
        channel.elapsed = 0;
        // The random starting phase keeps channels started together from swinging in step. A curve
        // without length falls back to the jitter as divisor, and no positive divisor means phase
        // 0.
        const int32_t divisor = length > 0 ? length : jitter;
        channel.phase = divisor > 0 ? NextRandom() % divisor : 0;
        channel.active = 1;
    }
}

void StopEffectCameraShake(uint32_t channelMask) {
    for (uint32_t k = 0; k < 4; ++k) {
        if (channelMask & (1u << k)) {
            C().channels[k].elapsed = 255;
            C().channels[k].active = 0;
        }
    }
}

// Only the active mark is set, so a channel paused by ClearEffectCameraShakeBits goes on from its
// old curve position and phase. StopEffectCameraShake, in contrast, overwrites the position with
// 255.
void AddEffectCameraShakeBits(uint32_t bits) {
    for (uint32_t k = 0; k < 4; ++k)
        if (bits & (1u << k)) C().channels[k].active = 1;
}

void ClearEffectCameraShakeBits(uint32_t mask) {
    for (uint32_t k = 0; k < 4; ++k)
        if (mask == 0 || (mask & (1u << k))) C().channels[k].active = 0;
}

int32_t ResolveSequencedOperand(const uint8_t* operand) { return ChannelValue(operand[2], operand[1] & 0x20); }

int32_t RandomBelowOperand(const uint8_t* operand) {
    // A range of zero or less returns 0 before the modulo, which would otherwise divide by zero.
    const int32_t range = ChannelValue(operand[3], operand[1] & 0x40);
    return range > 0 ? NextRandom() % range : 0;
}

void ResetEffectCameraControl() {
    std::memset(&C(), 0, sizeof(C()));
    for (EffectCameraShakeChannel& channel : C().channels) channel.elapsed = 255;
}

// The move runs first, then the shakes, then one apply, so both reach the view in the same step.
void StepEffectCamera() {
    bool moved = false;
    if (C().mode != 0) {
        moved = true;
        EffectCameraRecord& w = g_WorkingEffectCamera;
        const EffectCameraRecord& a = C().from;
        const EffectCameraRecord& b = C().to;
        const int32_t d = C().duration, t = C().elapsed;
        if (C().mode == 3) {
            w = b;
        } else if (C().mode == 2) {
            CosineEaseLong3(a.eye, b.eye, d, t, w.eye);
            CosineEaseLong3(a.target, b.target, d, t, w.target);
            w.roll = CosineEaseScalar(a.roll, b.roll, d, t);
            w.nearDepth = CosineEaseScalar(a.nearDepth, b.nearDepth, d, t);
            w.viewScale = CosineEaseScalar(a.viewScale, b.viewScale, d, t);
        } else if (C().mode == 1) {
            LinearEaseLong3(a.eye, b.eye, d, t, w.eye);
            LinearEaseLong3(a.target, b.target, d, t, w.target);
            w.roll = LinearEaseScalar(a.roll, b.roll, d, t);
            w.nearDepth = LinearEaseScalar(a.nearDepth, b.nearDepth, d, t);
            w.viewScale = LinearEaseScalar(a.viewScale, b.viewScale, d, t);
        }
        // The end is tested after the step, so a duration of 4 runs t = 0, 1, 2, 3, 4 and reaches
        // the end record exactly on the fifth step.
        if (++C().elapsed > C().duration) {
            C().elapsed = 0;
            C().duration = 0;
            C().mode = 0;
        }
    }
    bool shaking = false;
    for (uint32_t k = 0; k < 4; ++k) {
        EffectCameraShakeChannel& channel = C().channels[k];
        if (!channel.active) continue;
        const int32_t sample = SampleEffectCurve(channel.control & 31, channel.elapsed);
        // A negative sample marks the end of the curve and stops the channel.
        if (sample < 0) {
            channel.active = 0;
            channel.elapsed = 255;
            continue;
        }
        shaking = true;
        const int32_t scale = ChannelValue(channel.scale, false);
        const int32_t wave = Render::SineFixed(channel.phase * 32);
        // Positions carry 12 more fraction bits than the roll. Sample 64, wave 4096 and scale 16
        // give 16384 for a position channel, which is 4 world units, but 4 for the roll.
        const int32_t offset = k == 3 ? (sample * wave * scale) >> 20 : (sample * wave * scale) >> 8;
        if (k == 3) g_WorkingEffectCamera.rollShake = offset;
        else g_WorkingEffectCamera.shake[k] = offset;
        const int32_t step = ChannelValue(channel.step, channel.control & 0x20);
        const int32_t jitterRange = ChannelValue(channel.jitter, channel.control & 0x40);
        channel.phase += step + (jitterRange > 0 ? NextRandom() % jitterRange : 0);
        // Counting stops at 254, so a running channel does not count up to 255, the stopped value.
        if (channel.elapsed < 254) ++channel.elapsed;
    }
    if (!shaking) {
        std::memset(g_WorkingEffectCamera.shake, 0, sizeof(g_WorkingEffectCamera.shake));
        g_WorkingEffectCamera.rollShake = 0;
    }
    // With no move and no shake the view is left alone, so other camera code keeps control of it.
    if (moved || shaking) ApplyEffectCamera(&g_WorkingEffectCamera);
}

// The effect camera program's body (plug-in 128 slot 6) is not known: its objects end on their first step.
int32_t EffectCameraProgram(EffectObject* o, uint32_t m, uint32_t a) { return EndOnFirstStepProgram(o, m, a); }

}  // namespace OV::Game
