#pragma once
// The action mode's combat steps: bringing the camera onto the action and back,
// deciding when the action may play its effects, and the checks that end it.

#include "render/gte/GeometryTypes.h"

#include <array>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kCameraDistanceClose = 1536, kCameraDistanceFar = 2304;
inline constexpr int32_t kProjectionDefault = 512, kProjectionClose = 768;

void StoreActionCameraDistance();
int32_t GetActorJointOrOrigin(int32_t actor, int32_t tag, Render::ShortVector* out);
// The point the action aims at: the attacker itself, the stored area point, or the
// first target's joint.
Render::ShortVector GetActionTargetPoint();
int32_t GetActionTargetDistance();
void GetActionMidpoint(Render::ShortVector* out);
void CentreCameraOnAction(int32_t clamp);
void StepCombatCamera();
void CheckActionReadyToPlay();
void StartActionEffects();
void ReplanForCurrentAction();
void CheckActionOutcome();
// Eases the camera back onto the player after an action; 1 once it is back and the
// field goes on after the action (no event started).
int32_t EaseCameraScaleToDefault();
void BuildFixedPitchRotation(Render::Matrix4096* matrix, int32_t yaw);

// A list of a 32-bit count and 12-byte entries whose first word, {u16 zone, u16 room + 1},
// is replaced by the map-progress bit of that room (the masked bit, 0 when unlisted): the
// map scene's shown word.
void RefreshListFlagStates(uint8_t* list, uint32_t bytes);
// The two 16-word masks of the completion count and the second word array it counts.
struct MapCompletionTables {
    std::array<uint32_t, 16> mapMask;
    std::array<uint32_t, 16> second;
    std::array<uint32_t, 16> secondMask;
};
extern MapCompletionTables g_MapCompletion;
int32_t GetMapCompletionPercent();

}  // namespace OV::Game
