#include "game/field/CameraStandIn.h"

#include "game/field/InGameModes.h"
#include "game/field/ViewContext.h"

namespace OV::Game {

CameraStandIn g_CameraStandIn;

void ResetFieldCamera() {}
void ResetFieldCamera(int32_t, int32_t) {
    if (!g_CameraStandIn.fieldViewSet) return;
    const int32_t* e = g_CameraStandIn.fieldEye;
    const int32_t* t = g_CameraStandIn.fieldTarget;
    g_ViewContext.eye.x = e[0], g_ViewContext.eye.y = e[1], g_ViewContext.eye.z = e[2];
    g_ViewContext.target.x = t[0], g_ViewContext.target.y = t[1], g_ViewContext.target.z = t[2];
}
void SetCameraPitchPreset(int32_t pitch) { g_CameraStandIn.pitchPreset = pitch; }
void SetFieldCameraDefaults() {}
void FieldCameraFollowStep() { ++g_CameraStandIn.followSteps; }
void CameraTrackingStep() { ++g_CameraStandIn.trackingSteps; }
void ActionCameraStep(int32_t) {}
void UpdateFieldCamera() { ++g_CameraStandIn.updates; }
void BuildViewMatrix() {
    Render::Matrix4096& m = g_ViewContext.viewMatrix;
    m = {};
    m.m[0] = m.m[4] = m.m[8] = 4096;
}
void UpdateFieldCameraRotation() {}
bool FieldCameraAtRest() { return true; }
int32_t ClampCameraToRoomBounds(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t IsCameraOnPlayer() { return 1; }
int32_t GetFieldCameraDistance() { return 1536; }
void EnterFirstPersonView() {
    g_InGameMode = kModeFirstPerson;
    g_InGameSubMode = 0;
}
void StepFirstPersonEnter() {}
void BeginFirstPersonExit() {}
void UpdateFirstPersonLook() {}
void StepFirstPersonExit() {}

void ResetCameraStandInState() { g_CameraStandIn = CameraStandIn{}; }

}  // namespace OV::Game
