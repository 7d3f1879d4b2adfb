#pragma once
// Stand-in for the field camera's values the combat camera reads and moves, until the
// field camera provides them: its mode, distance, projection scale and settle state,
// and the correction still needed to bring a point into the room's camera bounds.

#include <cstdint>

namespace OV::Game {

struct CameraViewStandIn {
    int32_t mode = 1;
    int32_t distance = 1536;
    int32_t projectionScale = 512;
    int32_t settle = 0;  // 0 settled
    int32_t correction[3] = {};
    int32_t centred[3] = {};  // the last point the camera was centred on
};
extern CameraViewStandIn g_CameraViewStandIn;

int32_t GetFieldCameraMode();
int32_t GetCameraDistance();
void SetCameraDistance(int32_t distance);
int32_t GetCameraProjectionScale();
void SetCameraProjectionScale(int32_t scale);
int32_t GetCameraSettleState();
void CentreCameraOn(const int16_t point[3], int32_t clamp);
// The remaining correction toward the point (zero once the camera is there).
void ComputeCameraBoundsCorrection(const int16_t point[3], int32_t out[3], int32_t* error, int32_t a, int32_t b);

void ResetCameraViewStandInState();

}  // namespace OV::Game
