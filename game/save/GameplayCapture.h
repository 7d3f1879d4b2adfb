#pragma once
// The live game captured into a state body when the player saves: refused unless the
// player stands still on a static floor under a settled orbit camera, so that the
// resumed game comes back the same; the captured body then passes the content check.

#include "core/Result.h"
#include "game/save/SaveStateBody.h"

#include <array>

namespace OV::Game::Save {

Core::Result<SaveStateBody> CaptureGameplayState(const ContainerImage& storage);
// The raw copy of the live records (flags, items, settings, visits, arts, score, room
// cache). fromEnding takes the learned actions from the learned-action set instead of
// the action table.
void CaptureRawGlobals(SaveStateBody& body, bool fromEnding);
void CaptureCameraState(SaveStateBody& body);
Core::Status CheckOrbitCamera(const SaveStateBody& body);
// The eye point the saved orbit describes.
std::array<int32_t, 3> ComputeCapturedEye(const SaveStateBody& body);
// Fills the current room's cache entry of the body from the live actors.
Core::Status CaptureRoomCache(SaveStateBody& body);

}  // namespace OV::Game::Save
