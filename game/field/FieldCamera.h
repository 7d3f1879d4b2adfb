#pragma once
// The field camera: an orbit camera 90 units above the player's feet that turns in
// eighths of a turn, zooms between a near and a far distance, follows the player at
// most 18 units a frame inside the room's camera bounds, hides mesh groups through
// the camera tile and switches to a first-person view. It writes the eye, look-at,
// angles and view scale of the view context (world units x 4096) and builds the view
// matrix from them. Channel "field.camera".

#include "render/gte/GeometryTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct CameraTransition;

// The live camera state, in the order a saved game lists its twelve words.
struct FieldCamera {
    int32_t customView;     // 1: the orbit camera is off and the view is held
    int32_t yaw;            // 4096 per turn
    int32_t pitch;          // orbit elevation
    int32_t distance;
    int32_t mode;
    int32_t rotationState;  // 0 idle, 1 turning down, 2 turning up
    int32_t targetYaw;      // a multiple of 512
    int32_t rotationSpeed;
    int32_t zoomMode;       // 0 zooming in, 1 near, 2 zooming out, 3 far
    int32_t zoomTarget;     // 1536 near, 2304 far
    int32_t zoomVelocity;
    int32_t trackingSpeed;
    CameraTransition* transition;  // while a first-person move or view runs
};
static_assert(offsetof(FieldCamera, customView) == 0 && offsetof(FieldCamera, yaw) == 4 &&
              offsetof(FieldCamera, pitch) == 8 && offsetof(FieldCamera, distance) == 12 &&
              offsetof(FieldCamera, mode) == 16 && offsetof(FieldCamera, rotationState) == 20 &&
              offsetof(FieldCamera, targetYaw) == 24 && offsetof(FieldCamera, rotationSpeed) == 28 &&
              offsetof(FieldCamera, zoomMode) == 32 && offsetof(FieldCamera, zoomTarget) == 36 &&
              offsetof(FieldCamera, zoomVelocity) == 40 && offsetof(FieldCamera, trackingSpeed) == 44 &&
              offsetof(FieldCamera, transition) == 48 && sizeof(FieldCamera) == 56);
inline constexpr size_t kFieldCameraWords = 12;

// The camera block a saved game carries (its own layout, kept for the save format).
struct SavedFieldCamera {
    int32_t pitch;
    int32_t distance;
    int32_t mode;
    int32_t rotationStep;
    int32_t zoomMode;
    int32_t zoomVelocity;
    int32_t trackingSpeed;
    std::array<int32_t, 3> lookAt;
    std::array<int32_t, 3> viewAngles;
};
static_assert(sizeof(SavedFieldCamera) == 52);

// A smooth move of the camera between two views (first-person entry and exit): the
// view it left, the view it moves to and the per-step deltas. From the top of the
// game heap while first person runs.
struct CameraTransition {
    Render::LongVector savedEye;
    Render::LongVector savedTarget;
    int32_t savedScale;
    int32_t savedNearDepth;
    int32_t savedProjection;
    int32_t savedRoll;
    std::array<int32_t, kFieldCameraWords> savedCamera;
    Render::LongVector aimEye;
    Render::LongVector aimTarget;
    Render::LongVector stepEye;
    Render::LongVector stepTarget;
    std::array<int32_t, kFieldCameraWords> aimCamera;
    int32_t aimNearDepth;
    int32_t aimProjection;
    int32_t stepsLeft;
    int32_t stepSpeed;
    std::array<int32_t, 6> spare;
};
static_assert(sizeof(CameraTransition) == 248 && offsetof(CameraTransition, savedCamera) == 48 &&
              offsetof(CameraTransition, aimEye) == 96);

struct Orbit {
    int32_t yaw, pitch, distance;
};

inline constexpr int32_t kNearDistance = 1536, kFarDistance = 2304;
inline constexpr int32_t kCameraFollowStep = 18 * 4096;  // look-at moves at most 18 units a frame
inline constexpr int32_t kCameraLookHeight = 90;         // above the player's feet
inline constexpr int32_t kFirstPersonShowDistance = 272;

extern FieldCamera g_FieldCamera;

// In-game start: the camera defaults (yaw 2048, pitch -384, near distance).
void SetFieldCameraDefaults();
// Eye and target from the player with the current orbit (no clamp delay).
void ResetFieldCamera();
// Step 0..7 (-1 keeps the yaw) and zoom 1 near / 2 far (other values keep it); the
// target is the clamped follow point and the eye follows from the orbit. Out
// pointers may be null.
void ResetFieldCamera(int32_t step, int32_t zoom);
void ResetFieldCamera(Render::LongVector* eye, Render::LongVector* target, int32_t step, int32_t zoom);

void UpdateFieldCameraRotation();
// The tracking step of the field modes that wait on the camera: the follow step.
void CameraTrackingStep();
// The frame's follow step in free movement: look-at toward the player, eye from the orbit.
void UpdateOrbitCameraLookAt();
void FieldCameraFollowStep();
// The frame's camera update in every mode: view angles and the camera-tile cutaway.
void UpdateFieldCamera();
void FollowCameraTarget(const Render::LongVector& target);
void PlaceEyeFromOrbit(const Orbit& orbit);
void PlaceTargetFromOrbit(const Orbit& orbit);
void ComputeOrbitEye(const Orbit& orbit, const Render::LongVector& target, Render::LongVector* eye);
struct ViewAngleResult {
    int32_t yaw, pitch, scale;
};
void ComputeViewAnglesFromEye(ViewAngleResult* out);
void UpdateViewAngles();
void UpdateCameraTileCutaway(int32_t actor, uint32_t cell);
void BuildViewMatrix();
// Rotation 0 and zoom settled (mode 1 or 3).
bool FieldCameraAtRest();
int32_t GetFieldCameraDistance();

// Scripts.
void GetCameraEye(int32_t out[3]);
void SetCameraEye(int32_t x, int32_t y, int32_t z);
void GetCameraTarget(int32_t out[3]);
void SetCameraTarget(int32_t x, int32_t y, int32_t z);
void SetCameraRoll(int32_t angle);
int32_t GetCameraRoll();
void SetOrbitCameraMode(int32_t arg);
void SetCameraPitchPreset(int32_t value);
void SetViewNearDepth(int32_t depth);
void SetViewProjectionDistance(int32_t distance);
void SetViewScale(int32_t scale, int32_t keep);

// Bounds, transitions and first person.
int32_t ClampToSpan(int32_t base, int32_t limit, int32_t delta);
int32_t ClampToSignedSpan(int32_t base, int32_t limit, int32_t delta);
void ClampFollowTargetToBounds(const Render::LongVector& source, Render::LongVector* out);
int32_t ComputeCameraBoundsCorrection(const Render::LongVector& point, Render::LongVector* correction,
                                      Render::LongVector* delta, int32_t clamp, int32_t zoomLimit);
// Moves the look-at toward a world point (units); 1 while it still needs correction.
int32_t ClampCameraToRoomBounds(int32_t x, int32_t y, int32_t z, int32_t clamp, int32_t zoomLimit);
void AimCameraTransition(const Render::LongVector& eye, const Render::LongVector& target);
int32_t StepCameraTransition();
void EnterFirstPersonView();
void StepFirstPersonEnter();
void BeginFirstPersonExit();
void BeginFirstPersonExit(uint32_t buttons);
void UpdateFirstPersonLook();
void StepFirstPersonExit();
void RestoreSavedView();
int32_t IsCameraOnPlayer();

void ResetFieldCameraState();

}  // namespace OV::Game
