#pragma once
// The room's movable objects (crates and similar blocks, `Gimmick`): pushes along
// tiles, falls and landings, stacks of the same kind, carrying. Channel "gimmick".

#include "game/base/Actor.h"

#include <cstdint>

namespace OV::Game {

// The crate being pushed: the actor pass steps it from the frame after the push began.
struct CratePushState {
    int32_t pushedGimmick = -1;
    bool pushStartedThisFrame = false;
};
extern CratePushState g_CratePush;

inline constexpr uint16_t kGimmickAtRest = 0, kGimmickSettle = 247, kGimmickSettleCountdown = 248,
                          kGimmickSettleLand = 249, kGimmickSettleCarry = 250, kGimmickSettleAfterPush = 251,
                          kGimmickFalling = 252, kGimmickStacking = 253, kGimmickPushed = 254, kGimmickEasing = 255;

int32_t FindGimmickAhead(int32_t actor);
void PushGimmick(int32_t actor);
int32_t CountMovingGimmicks();
int32_t FindGimmickAtTile(int32_t tileX, int32_t tileZ);
// How high a crate stands (world units; heights grow downward).
inline constexpr int32_t kCrateHeight = 128;
void UpdateGimmickMotion(Gimmick* gimmick, int32_t steps);
void DetachGimmick(int32_t index);
void ReleaseGimmickSlot(int32_t index);
int32_t GetGimmickVariant(int32_t index);
bool IsGimmickTileFree(int32_t tileX, int32_t tileZ, int32_t height);
// Animation events: 1 puts the carried crate down on the tile ahead, 2 settles it.
void CarryCrateEvent(int32_t actor, int32_t kind);

// An actor model's object-carrying state: the carrying bit (bit 3 of its first flag
// byte, set while it carries an object) and the GimmickTable slot it picked up.
inline constexpr uint8_t kCarryingObjectBit = 1u << 3;
struct ObjectCarry {
    uint8_t flags = 0;
    uint8_t objectSlot = 0;
};
// The state of the model with this id (0..16); outside that or without a model, nothing carried.
ObjectCarry GetObjectCarry(int32_t model);

void ResetCratesState();

}  // namespace OV::Game
