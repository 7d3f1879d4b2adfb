#pragma once
// Stand-in for the field camera until it lands: the camera steps do nothing, the
// view matrix stays the identity, and the camera is always where it is asked to be.

#include <cstdint>

namespace OV::Game {

struct CameraStandIn {
    int32_t followSteps = 0, trackingSteps = 0, updates = 0;
    // The field view ResetFieldCamera(step, zoom) puts into the view context (world x 4096).
    bool fieldViewSet = false;
    int32_t fieldEye[3] = {}, fieldTarget[3] = {};
    int32_t pitchPreset = 0;
};
extern CameraStandIn g_CameraStandIn;

void ResetFieldCamera();
// The field camera's view for a rotation step and zoom (-1: the current ones), placed
// in the view context's eye and target.
void ResetFieldCamera(int32_t step, int32_t zoom);
void SetCameraPitchPreset(int32_t pitch);
void SetFieldCameraDefaults();
void FieldCameraFollowStep();
void CameraTrackingStep();
void ActionCameraStep(int32_t argument);
void UpdateFieldCamera();
void BuildViewMatrix();
void UpdateFieldCameraRotation();
bool FieldCameraAtRest();
int32_t ClampCameraToRoomBounds(int32_t x, int32_t y, int32_t z, int32_t mode, int32_t limit);
int32_t IsCameraOnPlayer();
int32_t GetFieldCameraDistance();
void EnterFirstPersonView();
void StepFirstPersonEnter();
void BeginFirstPersonExit();
void UpdateFirstPersonLook();
void StepFirstPersonExit();

void ResetCameraStandInState();

}  // namespace OV::Game
