/*
 * Runs the field's orbit camera and the first-person look that takes its place for a while.
 * g_FieldCamera holds the orbit and its turn and zoom state; g_ViewContext holds the resulting eye
 * and target, in world units times 4096 with y growing downward. Buttons change the orbit, the
 * follow step moves the target toward the player and places the eye around it, and BuildViewMatrix
 * turns both points into the matrix that the off-screen test reads. First person keeps the saved
 * view and its aims in a game heap block, which RestoreSavedView gives back. Angles count 4096 to
 * a full turn.
 */
#include "game/field/FieldCamera.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/Pads.h"
#include "game/base/RoomData.h"
#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
// Kept pair with combat: the camera turn gives way to target paging.
#include "game/combat/TargetPages.h"  // calls CanPageTargets
#include "game/field/Actors.h"
#include "game/field/RoomRenderer.h"
#include "game/field/Terrain.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

FieldCamera g_FieldCamera;

namespace {


constexpr uint32_t kTurnUpButton = 0x4, kTurnDownButton = 0x8, kTurnButtons = 0xC, kZoomButton = 0x100;
constexpr int32_t kFollowHeightSlack = 96 * 4096;
constexpr int32_t kFirstPersonHeadHeight = 180;
constexpr int32_t kFirstPersonProjection = 256;
constexpr int32_t kFirstPersonNearDepth = 4;
constexpr int32_t kFirstPersonPitchLimit = 896;  // the first-person look's own pitch range
constexpr int32_t kTransitionSteps = 16;
constexpr int32_t kPitchLimit = 1000;  // tan's cosine stays non-zero

int64_t ISqrt(int64_t v) {
    if (v <= 0) return 0;
    // The floating-point root is only an estimate, since a double cannot hold every 64-bit value;
    // the two loops move it to the exact floor of the root.
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

// A pitch of ±1024 would zero the cosine that tan divides by (saves and scripts feed it).
int32_t SafePitch(int32_t pitch) {
    // Wraps the angle to -2048..2047, then mirrors what lies past the vertical back to the near
    // side, so 1100 becomes 948. The final clamp turns 1024 itself into 1000.
    int32_t p = ((pitch + 2048) & 0xFFF) - 2048;
    if (p > 1024) p = 2048 - p;
    if (p < -1024) p = -2048 - p;
    return std::clamp(p, -kPitchLimit, kPitchLimit);
}

// (sin yaw, tan pitch, cos yaw) normalised to 4096.
Render::LongVector OrbitDirection(int32_t yaw, int32_t pitch) {
    // The direction points from the target to the eye. Its length is 4096, so multiplying it by a
    // distance in world units gives an offset already in the fixed-point scale of the view points.
    const int32_t p = SafePitch(pitch);
    const int32_t c = Render::CosineFixed(p);
    const int32_t tan = c != 0 ? static_cast<int32_t>(int64_t{Render::SineFixed(p)} * 4096 / c) : 0;
    Render::LongVector in{Render::SineFixed(yaw), tan, Render::CosineFixed(yaw), 0};
    Render::LongVector out{};
    Render::NormalizeLongVector(in, out);
    return out;
}

// Section 0 starts with a 32-bit group count, followed by 64 bytes per group; clearing bit 0x10 in
// a group's second byte undoes the hiding. The count is checked against the section length in 64
// bits, so a large count cannot wrap and let the loop write past the section.
void ShowAllRoomGroups() {
    uint8_t* mesh = g_RoomSections.sections[0];
    if (mesh == nullptr || g_RoomSections.lengths[0] < 4) return;
    uint32_t groups = 0;
    std::memcpy(&groups, mesh, 4);
    if (uint64_t{groups} * 64 + 4 > g_RoomSections.lengths[0]) return;
    for (uint32_t g = 0; g < groups; ++g) mesh[4 + 64 * g + 1] &= ~0x10;
}

bool RotationAllowed() {
    if (g_InGameMode == kModeEvent) return false;
    if (g_InGameMode == kModeAction && (g_InGameSubMode == 4 || g_InGameSubMode == 11)) return false;
    return g_FieldCamera.customView == 0;
}

// Copies the camera as a flat run of words. The first-person code indexes these words (1 is yaw, 2
// pitch, 3 distance), so moving a field of FieldCamera breaks it without a compile error.
void CameraWords(std::array<int32_t, kFieldCameraWords>& out) { std::memcpy(out.data(), &g_FieldCamera, sizeof out); }
void SetCameraWords(const std::array<int32_t, kFieldCameraWords>& in) { std::memcpy(&g_FieldCamera, in.data(), sizeof in); }

// Object 0 is the player. The lift is subtracted because a smaller y is higher; on failure the
// output stays untouched.
bool PlayerPoint(Render::LongVector* out, int32_t lift) {
    ObjectPosition p{};
    if (GetObjectPosition(0, &p) != 0) return false;
    *out = {p.x * 4096, (p.y - lift) * 4096, p.z * 4096, 0};
    return true;
}

// A tile is 128 units wide, hence the shift by 19 with the 4096 scale. When the margins leave no
// room the middle of the bounds is used: tiles 2 to 3 with a margin of 360 units give low 616 and
// high 24, so the result is 320. The mask drops the fraction of a unit.
void ClampAxis(int32_t source, int32_t minTile, int32_t maxTile, int32_t margin, int32_t* out) {
    const int32_t low = margin + (minTile << 19), high = (maxTile << 19) - margin;
    const int32_t v = high < low ? ((minTile + maxTile) << 19) >> 1 : std::clamp(source, low, high);
    *out = v & ~0xFFF;
}

int32_t FollowMargin() {
    // The margin grows in step with the zoom and reaches 360 units at kFarDistance. Dividing
    // before the last multiplication keeps the product small, at the cost of a little rounding.
    return g_FieldCamera.distance * 4096 / kFarDistance * 360;
}

// Steps the turn toward the target; the same button still held carries it into the next 512 step.
void StepTurn(bool allowed) {
    FieldCamera& c = g_FieldCamera;
    const uint32_t held = g_Pads.held & kTurnButtons;
    const bool up = c.rotationState == 2;
    const uint32_t button = up ? kTurnUpButton : kTurnDownButton;
    // Yaw moves with the speed left by the previous call, so the first step of a turn from
    // standstill adds 0. The speed then climbs by 8 a call up to 40 and falls again by 8 within
    // 120 of the target.
    c.yaw += up ? c.rotationSpeed : -c.rotationSpeed;
    const bool near = up ? c.yaw >= c.targetYaw - 120 : c.yaw <= c.targetYaw + 120;
    if (near) {
        // Holding the button near the end moves the target on by one step, 2560 to 3072 for an
        // upward turn, and skips the slowing, so consecutive steps run together without a stop.
        if (held == button && allowed)
            c.targetYaw = (c.targetYaw & ~0x1FF) + (up ? 512 : -512);
        else if (c.rotationSpeed > 8)
            c.rotationSpeed -= 8;
    } else if (c.rotationSpeed < 40) {
        c.rotationSpeed = std::min(40, c.rotationSpeed + 8);
    }
    if (up ? c.yaw >= c.targetYaw : c.yaw <= c.targetYaw) {
        // During the turn yaw and target may leave 0..4095 so that the comparisons work across the
        // wrap. Only here are they brought back: a target of 4096 becomes 0 and one of -512
        // becomes 3584.
        c.yaw = c.targetYaw & 0xE00;
        c.targetYaw = c.yaw;
        c.rotationState = 0;
    }
}

// Modes 1 and 3 are at rest near and far; 0 moves in and 2 moves out. The distance is capped at
// the target, and the change to the resting mode comes on the call after the end is reached.
void StepZoom() {
    FieldCamera& c = g_FieldCamera;
    if (c.zoomMode == 2) {
        if (c.distance >= kFarDistance) {
            c.distance = kFarDistance;
            c.zoomMode = 3;
            c.zoomVelocity = 0;
            return;
        }
        if (c.zoomTarget - c.distance <= 160)
            c.zoomVelocity = std::max(16, c.zoomVelocity - 16);
        else
            c.zoomVelocity = std::min(64, c.zoomVelocity + 16);
        if (c.distance < c.zoomTarget) c.distance = std::min(c.zoomTarget, c.distance + c.zoomVelocity);
    } else if (c.zoomMode == 0) {
        if (c.distance <= kNearDistance) {
            c.distance = kNearDistance;
            c.zoomMode = 1;
            c.zoomVelocity = 0;
            return;
        }
        // The velocity is negative on the way in. A zoom reversed midway, still more than 160 from
        // the target, first runs out its old velocity: 64 drops to 48, 32 and 16, so the camera
        // drifts outward for three calls before it turns back.
        if (c.distance - c.zoomTarget <= 160)
            c.zoomVelocity = std::min(-16, c.zoomVelocity + 16);
        else
            c.zoomVelocity = std::max(-64, c.zoomVelocity - 16);
        if (c.distance > c.zoomTarget) c.distance = std::max(c.zoomTarget, c.distance + c.zoomVelocity);
    }
}

}  // namespace

void SetFieldCameraDefaults() {
    // The transition pointer survives the reset because it is the camera's handle on the heap
    // block that RestoreSavedView frees.
    CameraTransition* keep = g_FieldCamera.transition;
    g_FieldCamera = FieldCamera{};
    g_FieldCamera.yaw = 2048;
    g_FieldCamera.pitch = -384;
    g_FieldCamera.distance = kNearDistance;
    g_FieldCamera.targetYaw = 2048;
    g_FieldCamera.zoomMode = 1;
    g_FieldCamera.zoomTarget = kNearDistance;
    g_FieldCamera.transition = keep;
}

void ResetFieldCamera() { ResetFieldCamera(nullptr, nullptr, -1, -1); }
void ResetFieldCamera(int32_t step, int32_t zoom) { ResetFieldCamera(nullptr, nullptr, step, zoom); }

void ResetFieldCamera(Render::LongVector* eye, Render::LongVector* target, int32_t step, int32_t zoom) {
    FieldCamera& c = g_FieldCamera;
    // A negative step keeps the present yaw; otherwise the low three bits pick one of eight
    // headings 512 apart, so step 4 gives 2048. Setting the target as well leaves no turn pending.
    if (step >= 0) c.yaw = c.targetYaw = (step & 7) * 512;
    c.rotationState = 0;
    c.rotationSpeed = 0;
    if (zoom == 1) {
        c.distance = c.zoomTarget = kNearDistance;
        c.zoomMode = 1;
        c.zoomVelocity = 0;
    } else if (zoom == 2) {
        c.distance = c.zoomTarget = kFarDistance;
        // Mode 2 with the distance already at the far end is enough: the next StepZoom finds it
        // there and changes to mode 3.
        c.zoomMode = 2;
        c.zoomVelocity = 0;
    }
    Render::LongVector follow{};
    // A hook supplies the eye and target in place of the follow and orbit steps. The angle and
    // zoom settings above have been applied by then.
    if (g_TestSeams.fieldViewHook != nullptr) {
        g_TestSeams.fieldViewHook(&g_ViewContext.eye, &g_ViewContext.target);
        if (eye != nullptr) *eye = g_ViewContext.eye;
        if (target != nullptr) *target = g_ViewContext.target;
        return;
    }
    if (PlayerPoint(&follow, kCameraLookHeight)) {
        Render::LongVector clamped{};
        ClampFollowTargetToBounds(follow, &clamped);
        // Replaces the height chosen by the clamp, which may keep the old look height within its
        // slack. A reset has to take the player's height at once. If there is no player position,
        // the old target stays and the eye is placed around it.
        clamped.y = std::min(follow.y, 0);
        g_ViewContext.target = clamped;
    }
    PlaceEyeFromOrbit({c.yaw, c.pitch, c.distance});
    if (eye != nullptr) *eye = g_ViewContext.eye;
    if (target != nullptr) *target = g_ViewContext.target;
}

void UpdateFieldCameraRotation() {
    FieldCamera& c = g_FieldCamera;
    const bool allowed = RotationAllowed();
    // While the shoulder buttons page through targets they do not turn the camera.
    const bool turn = allowed && !CanPageTargets();
    // A new turn needs exactly one of the two buttons; holding both starts nothing. The target is
    // the neighbouring multiple of 512, so from 2048 it is 2560 or 1536. A turn already under way
    // still finishes when turning is refused, but it cannot be carried on into another step.
    if (c.rotationState == 0) {
        const uint32_t held = g_Pads.held & kTurnButtons;
        if (turn && held == kTurnUpButton) {
            c.rotationState = 2;
            c.targetYaw = (c.yaw & ~0x1FF) + 512;
        } else if (turn && held == kTurnDownButton) {
            c.rotationState = 1;
            c.targetYaw = (c.yaw & ~0x1FF) - 512;
        }
    } else {
        StepTurn(turn);
    }
    if ((g_Pads.pressed & kZoomButton) != 0) {
        const bool far = c.zoomMode >= 2;
        // Zoom asks only for the general permission, so it still works while target paging blocks
        // the turn. A refused press sets the target to the end that the current mode already
        // stands at or heads for.
        if (allowed) {
            c.zoomMode = far ? 0 : 2;
            c.zoomTarget = far ? kNearDistance : kFarDistance;
        } else {
            c.zoomTarget = far ? kFarDistance : kNearDistance;
        }
    }
    StepZoom();
}

void FollowCameraTarget(const Render::LongVector& target) {
    const std::array<int16_t, 4>& b = g_RoomCameraBounds;
    const int32_t margin = FollowMargin();
    int32_t x = 0, z = 0;
    ClampAxis(target.x, b[0], b[2], margin, &x);
    ClampAxis(target.z, b[1], b[3], margin, &z);
    Render::LongVector& look = g_ViewContext.target;
    // Squares of these fixed-point distances overflow 32 bits, so the length is worked out in 64.
    // The look point moves along the straight line by at most kCameraFollowStep, which keeps
    // diagonal movement no faster than movement on one axis.
    const int64_t dx = int64_t{x} - look.x, dz = int64_t{z} - look.z;
    const int64_t length = ISqrt(dx * dx + dz * dz);
    if (length <= kCameraFollowStep) {
        look.x = x;
        look.z = z;
    } else {
        look.x += static_cast<int32_t>(dx * kCameraFollowStep / length);
        look.z += static_cast<int32_t>(dz * kCameraFollowStep / length);
    }
    const int32_t ty = std::min(target.y, 0);
    // Height has a dead band of 96 units instead of a speed: with the look at -1000 and the player
    // point at -800, the look moves just to -896. Small steps and slopes therefore don't shake the
    // view. The last line keeps the look from sinking below height 0.
    if (int64_t{ty} - look.y > kFollowHeightSlack)
        look.y = ty - kFollowHeightSlack;
    else if (int64_t{look.y} - ty > kFollowHeightSlack)
        look.y = ty + kFollowHeightSlack;
    look.y = std::min(look.y, 0);
}

void UpdateOrbitCameraLookAt() {
    Render::LongVector follow{};
    if (PlayerPoint(&follow, kCameraLookHeight)) FollowCameraTarget(follow);
    PlaceEyeFromOrbit({g_FieldCamera.yaw, g_FieldCamera.pitch, g_FieldCamera.distance});
}


void CameraTrackingStep() { FieldCameraFollowStep(); }

void FieldCameraFollowStep() {
    // With a custom view the eye and target are left as they were set.
    if (g_FieldCamera.customView != 0) return;
    UpdateOrbitCameraLookAt();
}

void ComputeOrbitEye(const Orbit& orbit, const Render::LongVector& target, Render::LongVector* eye) {
    if (eye == nullptr) return;
    const Render::LongVector d = OrbitDirection(orbit.yaw, orbit.pitch);
    eye->x = target.x + orbit.distance * d.x;
    eye->y = target.y + orbit.distance * d.y;
    eye->z = target.z + orbit.distance * d.z;
}

void PlaceEyeFromOrbit(const Orbit& orbit) { ComputeOrbitEye(orbit, g_ViewContext.target, &g_ViewContext.eye); }

// The inverse of ComputeOrbitEye: the eye stays fixed and the target is moved, which is what
// turning the head needs. The eye must be up to date before the call.
void PlaceTargetFromOrbit(const Orbit& orbit) {
    const Render::LongVector d = OrbitDirection(orbit.yaw, orbit.pitch);
    Render::LongVector& e = g_ViewContext.eye;
    g_ViewContext.target = {e.x - orbit.distance * d.x, e.y - orbit.distance * d.y, e.z - orbit.distance * d.z, 0};
}

void ComputeViewAnglesFromEye(ViewAngleResult* out) {
    const Render::LongVector& e = g_ViewContext.eye;
    const Render::LongVector& t = g_ViewContext.target;
    // The difference runs from target to eye, so the yaw agrees with the orbit's yaw. Dropping the
    // fraction first keeps the values in whole world units.
    const int32_t dx = (e.x - t.x) >> 12, dy = (e.y - t.y) >> 12, dz = (e.z - t.z) >> 12;
    const int32_t yaw = Render::Atan2Fixed(dx, dz) & 0xFFF;
    const int32_t horizontal = static_cast<int32_t>(ISqrt(int64_t{dx} * dx + int64_t{dz} * dz));
    const int32_t pitch = Render::Atan2Fixed(dy, horizontal);
    g_ViewContext.angles.yaw = yaw;
    g_ViewContext.angles.pitch = pitch;
    if (out == nullptr) return;
    Render::LongVector n{};
    Render::NormalizeLongVector({dx, dy, dz, 0}, n);
    out->yaw = yaw;
    out->pitch = pitch;
    // Recovers the eye's distance from one component: dx 300 and dz 400 normalise x to about 2458,
    // and 300 * 4096 / 2458 is about 500. Without any horizontal part the fixed 1024 is returned.
    if (n.x != 0)
        out->scale = static_cast<int32_t>(int64_t{dx} * 4096 / n.x);
    else if (n.z != 0)
        out->scale = static_cast<int32_t>(int64_t{dz} * 4096 / n.z);
    else
        out->scale = 1024;
}

void UpdateViewAngles() {
    ComputeViewAnglesFromEye(nullptr);
    // Keeps the low 15 bits, clears bit 15 and places customView from bit 16 up.
    g_ViewContext.octantWord = (g_ViewContext.octantWord & 0x7FFF) | static_cast<uint32_t>(g_FieldCamera.customView) << 16;
}

void UpdateCameraTileCutaway(int32_t actor, uint32_t cell) {
    // The cell packs x, layer and z into its three low bytes: 0x050203 is x 3, layer 2, z 5. An
    // actor with a non-zero platform nibble uses that as its layer instead.
    const int32_t x = cell & 0xFF, z = (cell >> 16) & 0xFF;
    int32_t layer = (cell >> 8) & 0xFF;
    if (const ActorModel* m = GetActorModel(actor); m != nullptr && (m->platform & 0xF) != 0) layer = m->platform & 0xF;
    const RoomTileWord* word = GetTileWord(x, z, layer);
    if (word == nullptr) {
        Core::LogFormat(Core::LogLevel::Warn, "field.camera",
                        "camera tile has no authored collision cell: x={} z={} layer={}", x, z, layer);
        ShowAllRoomGroups();
        return;
    }
    // Bit 18 marks a tile with a camera zone. The zoom target is tested, not the distance, so the
    // zone's near or far variant is chosen when the zoom begins. Other tiles show the groups
    // again, or those hidden by the last zone would stay away.
    if ((ReadTileWord(word) & (1u << 18)) != 0)
        ApplyCameraZone(x, z, layer, g_FieldCamera.zoomTarget == kFarDistance ? 1 : 0);
    else
        ShowAllRoomGroups();
}

void UpdateFieldCamera() {
    // The angles are refreshed in every mode, while the cutaway applies just to the orbit view
    // around the player.
    UpdateViewAngles();
    if (g_InGameMode == kModeFirstPerson || g_FieldCamera.customView != 0) return;
    if (const ActorModel* m = GetActorModel(0)) UpdateCameraTileCutaway(0, m->tilePosition);
}

void BuildViewMatrix() {
    const Render::LongVector& e = g_ViewContext.eye;
    const Render::LongVector& t = g_ViewContext.target;
    Render::LongVector d{(t.x - e.x) / 4096, (t.y - e.y) / 4096, (t.z - e.z) / 4096, 0};
    // Equal eye and target would give a zero vector with no direction, so the view then looks
    // along z.
    if (d.x == 0 && d.y == 0 && d.z == 0) d.z = 1;
    Render::LongVector f{}, r{}, u{};
    Render::NormalizeLongVector(d, f);
    // The axis is +y, which is downward, so the three rows are right, down and forward and screen
    // y grows downward. Looking straight up or down makes this product zero; the x axis then
    // stands in for right.
    Render::CrossProduct({0, 4096, 0, 0}, f, r);
    if (r.x == 0 && r.y == 0 && r.z == 0) r = {4096, 0, 0, 0};
    Render::NormalizeLongVector(r, r);
    Render::CrossProduct(f, r, u);
    Render::NormalizeLongVector(u, u);
    int32_t rows[3][3] = {{r.x, r.y, r.z}, {u.x, u.y, u.z}, {f.x, f.y, f.z}};
    const int32_t roll = g_ViewContext.angles.roll;
    // Roll mixes only the right and down rows. It comes before the translation so that the eye
    // offset is turned by the same rows.
    if ((roll & 0xFFF) != 0) {
        const int32_t c = Render::CosineFixed(roll), s = Render::SineFixed(roll);
        for (int col = 0; col < 3; ++col) {
            const int32_t a = rows[0][col], b = rows[1][col];
            rows[0][col] = (c * a - s * b) / 4096;
            rows[1][col] = (s * a + c * b) / 4096;
        }
    }
    const int32_t scale = g_ViewContext.viewScale != 0 ? g_ViewContext.viewScale : 4096;
    Render::Matrix4096& m = g_ViewContext.viewMatrix;
    const int32_t eye[3] = {e.x / 4096, e.y / 4096, e.z / 4096};
    for (int row = 0; row < 3; ++row) {
        // The translation is the eye taken through the unscaled rows and negated, then scaled
        // once. The matrix elements are 16 bits wide, so a large view scale is clamped instead of
        // wrapping to the opposite sign.
        int64_t translation = 0;
        for (int col = 0; col < 3; ++col) {
            translation -= int64_t{rows[row][col]} * eye[col];
            m.m[row * 3 + col] = static_cast<int16_t>(std::clamp<int64_t>(int64_t{rows[row][col]} * scale / 4096, -32768, 32767));
        }
        m.t[row] = static_cast<int32_t>(translation / 4096 * scale / 4096);
    }
}

bool FieldCameraAtRest() {
    return g_FieldCamera.rotationState == 0 && (g_FieldCamera.zoomMode == 1 || g_FieldCamera.zoomMode == 3);
}

// Answers with the end that the zoom mode stands at or heads for, not with the distance of the
// moment.
int32_t GetFieldCameraDistance() { return g_FieldCamera.zoomMode <= 1 ? kNearDistance : kFarDistance; }

void GetCameraEye(int32_t out[3]) {
    out[0] = g_ViewContext.eye.x, out[1] = g_ViewContext.eye.y, out[2] = g_ViewContext.eye.z;
}
void SetCameraEye(int32_t x, int32_t y, int32_t z) { g_ViewContext.eye = {x, y, z, g_ViewContext.eye.pad}; }
void GetCameraTarget(int32_t out[3]) {
    out[0] = g_ViewContext.target.x, out[1] = g_ViewContext.target.y, out[2] = g_ViewContext.target.z;
}
void SetCameraTarget(int32_t x, int32_t y, int32_t z) { g_ViewContext.target = {x, y, z, g_ViewContext.target.pad}; }
void SetCameraRoll(int32_t angle) { g_ViewContext.angles.roll = angle; }
int32_t GetCameraRoll() { return g_ViewContext.angles.roll & 0xFFF; }

void SetOrbitCameraMode(int32_t arg) {
    // UpdateFieldCamera skips the cutaway in a custom view, so groups hidden at this moment would
    // otherwise stay hidden. An odd argument selects the orbit camera, an even one the custom
    // view.
    ShowAllRoomGroups();
    g_FieldCamera.customView = (arg & 1) == 0 ? 1 : 0;
}

void SetCameraPitchPreset(int32_t value) { g_FieldCamera.pitch = value == -128 || value == -768 ? value : -384; }

// The value is kept both here and in the room renderer. Changing the global alone would leave the
// two apart; SetViewProjectionDistance follows the same rule.
void SetViewNearDepth(int32_t depth) {
    g_ViewNearDepth = depth;
    SetRoomNearDepth(depth);
}

void SetViewProjectionDistance(int32_t distance) {
    g_ProjectionDistance = distance;
    Render::SetProjectionDistance(distance);
}

void SetViewScale(int32_t scale, int32_t keep) {
    g_ViewContext.viewScale = scale;
    // An eighth of the scale, at most 2048: the normal scale of 4096 gives 512. A non-zero keep
    // leaves the depth as it is.
    if (keep == 0) SetRoomTextureLodDepth(std::clamp(scale / 8, 0, 2048));
}

// ---- Bounds -----------------------------------------------------------------------

int32_t ClampToSpan(int32_t base, int32_t limit, int32_t delta) {
    // Here a limit of 0 means no limit, whereas ClampToSignedSpan treats 0 as a real bound.
    if (limit == 0) return base + delta;
    return ClampToSignedSpan(base, limit, delta);
}

int32_t ClampToSignedSpan(int32_t base, int32_t limit, int32_t delta) {
    // The limit counts only when it lies in the direction of the movement: from 100 by 80, a limit
    // of 150 gives 150, but a limit of 50 is ignored and gives 180. The sum is 64-bit so that the
    // comparison sees the true value.
    const int64_t v = int64_t{base} + delta;
    if (delta >= 0) return static_cast<int32_t>(limit >= base ? std::min<int64_t>(v, limit) : v);
    return static_cast<int32_t>(limit <= base ? std::max<int64_t>(v, limit) : v);
}

void ClampFollowTargetToBounds(const Render::LongVector& source, Render::LongVector* out) {
    if (out == nullptr) return;
    const std::array<int16_t, 4>& b = g_RoomCameraBounds;
    const int32_t margin = FollowMargin();
    ClampAxis(source.x, b[0], b[2], margin, &out->x);
    ClampAxis(source.z, b[1], b[3], margin, &out->z);
    const int32_t lookY = g_ViewContext.target.y;
    // Within 96 units the present look height is kept; beyond that the source height is taken
    // whole, without the dead band's edge that FollowCameraTarget uses.
    const int32_t y = std::llabs(int64_t{source.y} - lookY) <= kFollowHeightSlack ? lookY : source.y;
    out->y = std::min(y, 0);
    out->pad = 0;
}

int32_t ComputeCameraBoundsCorrection(const Render::LongVector& point, Render::LongVector* correction,
                                      Render::LongVector* delta, int32_t clamp, int32_t zoomLimit) {
    Render::LongVector p = point;
    if (clamp != 0) ClampFollowTargetToBounds(point, &p);
    const Render::LongVector& look = g_ViewContext.target;
    Render::LongVector d{p.x - look.x, p.y - look.y, p.z - look.z, 0};
    bool needs = false;
    if (clamp != 0) {
        needs = d.x != 0 || d.y != 0 || d.z != 0;
    } else {
        // Project the point through the view: off screen outside 61..259 x 61..179.
        const Render::Matrix4096& m = g_ViewContext.viewMatrix;
        // Uses the matrix from the last BuildViewMatrix, so the answer is about that view and not
        // about later changes to eye or target.
        const int32_t w[3] = {p.x / 4096, p.y / 4096, p.z / 4096};
        int64_t v[3];
        for (int row = 0; row < 3; ++row)
            v[row] = (int64_t{m.m[row * 3]} * w[0] + int64_t{m.m[row * 3 + 1]} * w[1] + int64_t{m.m[row * 3 + 2]} * w[2]) /
                         4096 +
                     m.t[row];
        // A point at or behind the eye counts as off screen, which also keeps the divisions below
        // away from zero.
        if (v[2] <= 0) {
            needs = true;
        } else {
            const int64_t sx = 160 + v[0] * g_ProjectionDistance / v[2];
            const int64_t sy = 120 + v[1] * g_ProjectionDistance / v[2];
            needs = sx < 61 || sx > 259 || sy < 61 || sy > 179;
        }
    }
    // The speed carries over between calls, so each call is one step of acceleration or braking.
    // More than 40 units away it gains 8 up to zoomLimit, nearer it falls to 8, judged on the
    // first non-zero axis of x, z, y. When no correction is needed it runs out: 24, 16, 0.
    int32_t& speed = g_FieldCamera.trackingSpeed;
    Render::LongVector n{};
    if (needs) {
        Render::NormalizeLongVector({d.x >> 12, d.y >> 12, d.z >> 12, 0}, n);
        const int32_t first = d.x != 0 ? d.x : d.z != 0 ? d.z : d.y;
        if (std::llabs(first) > 40 * 4096)
            speed = std::min(zoomLimit, speed + 8);
        else
            speed = std::max(8, speed - 8);
    } else {
        speed = speed - 8 < 9 ? 0 : speed - 8;
    }
    if (delta != nullptr) *delta = d;
    if (correction != nullptr) *correction = {n.x * speed, n.y * speed, n.z * speed, 0};
    return needs ? 1 : 0;
}

int32_t ClampCameraToRoomBounds(int32_t x, int32_t y, int32_t z, int32_t clamp, int32_t zoomLimit) {
    Render::LongVector correction{}, delta{};
    const int32_t needs =
        ComputeCameraBoundsCorrection({x * 4096, y * 4096, z * 4096, 0}, &correction, &delta, clamp, zoomLimit);
    auto step = [](int32_t d, int32_t c) {
        // Takes the smaller of the remaining way and the correction, with the sign of the
        // remaining way, so an axis cannot overshoot: -5 left and a step of 8 moves -5.
        const int32_t magnitude = std::min(std::abs(d), std::abs(c));
        return d < 0 ? -magnitude : magnitude;
    };
    Render::LongVector& look = g_ViewContext.target;
    if (needs != 0) {
        look.x += step(delta.x, correction.x);
        look.z += step(delta.z, correction.z);
        look.y += step(delta.y, correction.y);
        if (g_FieldCamera.customView == 0)
            PlaceEyeFromOrbit({g_FieldCamera.yaw, g_FieldCamera.pitch, g_FieldCamera.distance});
    }
    // The result was found before the move, so the call that reaches the point still returns 1.
    return needs;
}

int32_t IsCameraOnPlayer() {
    Render::LongVector follow{}, clamped{};
    // Without a player position the answer is yes. The height passes anywhere within the 96 unit
    // slack, because the clamp then hands back the present look height.
    if (!PlayerPoint(&follow, kCameraLookHeight)) return 1;
    ClampFollowTargetToBounds(follow, &clamped);
    const Render::LongVector& look = g_ViewContext.target;
    return std::llabs(int64_t{look.x} - clamped.x) < 4096 && std::llabs(int64_t{look.z} - clamped.z) < 4096 &&
                   (look.y & ~0xFFF) == (clamped.y & ~0xFFF)
               ? 1
               : 0;
}

// ---- Transitions and first person --------------------------------------------------

void AimCameraTransition(const Render::LongVector& eye, const Render::LongVector& target) {
    CameraTransition* t = g_FieldCamera.transition;
    if (t == nullptr) return;
    // Sets the path and its 16 steps only. The caller must also fill in the camera words, near
    // depth and projection, which StepCameraTransition applies.
    t->aimEye = eye;
    t->aimTarget = target;
    t->stepSpeed = 128;
    t->stepsLeft = kTransitionSteps;
}

int32_t StepCameraTransition() {
    CameraTransition* t = g_FieldCamera.transition;
    if (t == nullptr) return 1;
    if (t->stepsLeft > 0) {
        // Dividing what is left by the steps left gives an even movement and lands exactly: 160
        // over 16 steps is 10, then 150 over 15 is 10 again, and the last step divides by 1.
        const int32_t n = t->stepsLeft;
        Render::LongVector& e = g_ViewContext.eye;
        Render::LongVector& g = g_ViewContext.target;
        e.x += static_cast<int32_t>((int64_t{t->aimEye.x} - e.x) / n);
        e.y += static_cast<int32_t>((int64_t{t->aimEye.y} - e.y) / n);
        e.z += static_cast<int32_t>((int64_t{t->aimEye.z} - e.z) / n);
        g.x += static_cast<int32_t>((int64_t{t->aimTarget.x} - g.x) / n);
        g.y += static_cast<int32_t>((int64_t{t->aimTarget.y} - g.y) / n);
        g.z += static_cast<int32_t>((int64_t{t->aimTarget.z} - g.z) / n);
        SetViewProjectionDistance(g_ProjectionDistance + (t->aimProjection - g_ProjectionDistance) / n);
        --t->stepsLeft;
    }
    if (t->stepsLeft > 0) return 0;
    g_ViewContext.eye = t->aimEye;
    g_ViewContext.target = t->aimTarget;
    // The copied words could replace the transition pointer, so it is put back; RestoreSavedView
    // still needs it to free the block.
    CameraTransition* keep = g_FieldCamera.transition;
    SetCameraWords(t->aimCamera);
    g_FieldCamera.transition = keep;
    SetViewNearDepth(t->aimNearDepth);
    SetViewProjectionDistance(t->aimProjection);
    return 1;
}

void EnterFirstPersonView() {
    // The view is saved only when no transition exists. Entering again while one is held therefore
    // keeps the first saved view and does not allocate twice.
    if (g_FieldCamera.transition == nullptr) {
        void* block = GameHeapAllocTop(sizeof(CameraTransition));
        if (block == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "field.camera",
                            "first-person view needs {} bytes of the game heap; staying in free movement",
                            sizeof(CameraTransition));
            g_InGameMode = kModeFreeMovement;
            g_InGameSubMode = 0;
            return;
        }
        std::memset(block, 0, sizeof(CameraTransition));
        g_FieldCamera.transition = static_cast<CameraTransition*>(block);
        CameraTransition* t = g_FieldCamera.transition;
        t->savedEye = g_ViewContext.eye;
        t->savedTarget = g_ViewContext.target;
        t->savedScale = g_ViewContext.viewScale;
        t->savedNearDepth = g_ViewNearDepth;
        t->savedProjection = g_ProjectionDistance;
        t->savedRoll = g_ViewContext.angles.roll;
        CameraWords(t->savedCamera);
    }
    g_InGameMode = kModeFirstPerson;
    g_InGameSubMode = 0;
    CameraTransition* t = g_FieldCamera.transition;
    PauseAllActors();
    g_RoomCloseView = 1;
    Render::LongVector head{};
    if (!PlayerPoint(&head, kFirstPersonHeadHeight)) head = g_ViewContext.eye;
    // The eye moves to the head and keeps the camera's orientation (yaw and pitch): the
    // orbit camera looks down on the player, so the floor ahead stays in view.
    CameraWords(t->aimCamera);
    t->aimCamera[1] = g_FieldCamera.yaw & 0xFFF;
    t->aimCamera[2] = std::clamp(g_FieldCamera.pitch, -kFirstPersonPitchLimit, kFirstPersonPitchLimit);
    const Render::LongVector d = OrbitDirection(t->aimCamera[1], t->aimCamera[2]);
    const int32_t distance = g_FieldCamera.distance;
    // The target is placed behind the head along the same direction, so the view moves forward
    // without turning.
    AimCameraTransition(head, {head.x - distance * d.x, head.y - distance * d.y, head.z - distance * d.z, 0});
    // Close to the eye the floor's depths are small: the first-person near depth lets them in.
    t->aimNearDepth = kFirstPersonNearDepth;
    t->aimProjection = kFirstPersonProjection;
}

void StepFirstPersonEnter() {
    const int32_t arrived = StepCameraTransition();
    // The player's display bit is cleared once the projection distance has dropped far enough, as
    // the eye closes in on the head. StepFirstPersonExit sets it again at the same threshold.
    if (ActorModel* m = GetActorModel(0); m != nullptr && g_ProjectionDistance < kFirstPersonShowDistance)
        m->display &= ~0x02;
    if (arrived != 0) g_InGameSubMode = 1;
}

void BeginFirstPersonExit() { BeginFirstPersonExit(g_Pads.pressed); }

void BeginFirstPersonExit(uint32_t buttons) {
    CameraTransition* t = g_FieldCamera.transition;
    if (g_InGameSubMode != 1 || t == nullptr || (buttons & 0xC40) == 0) return;
    g_InGameSubMode = 2;
    std::array<int32_t, kFieldCameraWords> back = t->savedCamera;
    // Adding 256 before masking rounds the yaw to the nearest of the eight headings: 700 becomes
    // 512, 800 becomes 1024 and 3900 wraps to 0. The orbit camera thus resumes on a regular step,
    // facing about where the player looked.
    back[1] = ((g_FieldCamera.yaw + 256) & 0xFFF) & 0xE00;
    back[6] = back[1];
    t->aimCamera = back;
    Render::LongVector target = t->savedTarget, eye{};
    Render::LongVector follow{};
    if (PlayerPoint(&follow, kCameraLookHeight)) ClampFollowTargetToBounds(follow, &target);
    ComputeOrbitEye({back[1], back[2], back[3]}, target, &eye);
    AimCameraTransition(eye, target);
    t->aimNearDepth = t->savedNearDepth;
    t->aimProjection = t->savedProjection;
}

void UpdateFirstPersonLook() {
    if (g_InGameSubMode != 1) return;
    FieldCamera& c = g_FieldCamera;
    const uint32_t held = g_Pads.held;
    if (held & 0x1000) c.pitch -= 32;
    if (held & 0x4000) c.pitch += 32;
    if (held & 0x8000) c.yaw -= 32;
    if (held & 0x2000) c.yaw += 32;
    if (g_Pads.records[0].deviceType == 7) {
        // Stick values from 64 to 192 count as centred. Outside that the speed rises from 0 at the
        // edge to -21 at 0 and 21 at 255.
        auto turn = [](int32_t v) { return v >= 64 && v <= 192 ? 0 : (v + (v <= 128 ? 128 : 0) - 192) / 3; };
        c.yaw += turn(g_Pads.sticks[0]);
        c.pitch += turn(g_Pads.sticks[1]);
    }
    c.yaw &= 0xFFF;
    c.pitch = std::clamp(c.pitch, -kFirstPersonPitchLimit, kFirstPersonPitchLimit);
    Render::LongVector head{};
    if (ActorModel* m = GetActorModel(0)) m->facing = static_cast<int16_t>(c.yaw);
    // The eye must be on the head before the target is placed, because PlaceTargetFromOrbit
    // measures from the eye.
    if (PlayerPoint(&head, kFirstPersonHeadHeight)) g_ViewContext.eye = head;
    PlaceTargetFromOrbit({c.yaw, c.pitch, c.distance});
}

void StepFirstPersonExit() {
    const int32_t arrived = StepCameraTransition();
    if (ActorModel* m = GetActorModel(0); m != nullptr && g_ProjectionDistance > kFirstPersonShowDistance)
        m->display |= 0x02;
    if (arrived != 0) RestoreSavedView();
}

void RestoreSavedView() {
    CameraTransition* t = g_FieldCamera.transition;
    if (t == nullptr) return;
    // Eye, target and camera words come from the aim fields, so BeginFirstPersonExit must have
    // filled them with the way back. Everything is read before the block is freed, and the pointer
    // is cleared after the words are copied, since the copy could set it again.
    g_ViewContext.eye = t->aimEye;
    g_ViewContext.target = t->aimTarget;
    g_ViewContext.viewScale = t->savedScale;
    g_ViewContext.angles.roll = t->savedRoll;
    SetCameraWords(t->aimCamera);
    SetViewNearDepth(t->savedNearDepth);
    SetViewProjectionDistance(t->savedProjection);
    g_FieldCamera.transition = nullptr;
    GameHeapFreeTop(t);
    g_RoomCloseView = 0;
    if (ActorModel* m = GetActorModel(0)) m->display |= 0x02;
    ResumeAllActors();
    g_InGameMode = kModeFreeMovement;
    g_InGameSubMode = 0;
}

void ResetFieldCameraState() {
    // Unlike SetFieldCameraDefaults, this clears the transition pointer too and leaves the
    // struct's own initial values.
    g_FieldCamera = FieldCamera{};
}

}  // namespace OV::Game
