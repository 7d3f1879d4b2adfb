#include "game/save/GameplayCapture.h"

namespace OV::Game::Save {

Core::Result<SaveStateBody> CaptureGameplayState(const ContainerImage&) {
    return Core::MakeError("gameplay is not ready for a semantic capture");
}
void CaptureRawGlobals(SaveStateBody&, bool) {}
void CaptureCameraState(SaveStateBody&) {}
Core::Status CheckOrbitCamera(const SaveStateBody&) { return {}; }
std::array<int32_t, 3> ComputeCapturedEye(const SaveStateBody&) { return {}; }
Core::Status CaptureRoomCache(SaveStateBody&) { return {}; }

}  // namespace OV::Game::Save
