#include "game/field/CameraViewStandIn.h"

#include "render/gte/Geometry.h"

namespace OV::Game {

CameraViewStandIn g_CameraViewStandIn;

int32_t GetFieldCameraMode() { return g_CameraViewStandIn.mode; }
int32_t GetCameraDistance() { return g_CameraViewStandIn.distance; }
void SetCameraDistance(int32_t distance) { g_CameraViewStandIn.distance = distance; }
int32_t GetCameraProjectionScale() { return g_CameraViewStandIn.projectionScale; }
void SetCameraProjectionScale(int32_t scale) {
    g_CameraViewStandIn.projectionScale = scale;
    Render::SetProjectionDistance(scale);
}
int32_t GetCameraSettleState() { return g_CameraViewStandIn.settle; }
void CentreCameraOn(const int16_t point[3], int32_t) {
    for (int32_t i = 0; i < 3; ++i) g_CameraViewStandIn.centred[i] = point[i];
}
void ComputeCameraBoundsCorrection(const int16_t*, int32_t out[3], int32_t* error, int32_t, int32_t) {
    for (int32_t i = 0; i < 3; ++i) out[i] = g_CameraViewStandIn.correction[i];
    if (error != nullptr) *error = 0;
}

void ResetCameraViewStandInState() { g_CameraViewStandIn = CameraViewStandIn{}; }

}  // namespace OV::Game
