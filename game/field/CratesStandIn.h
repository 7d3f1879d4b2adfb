#pragma once
// Stand-in for the crates until they land: no crate is ever ahead or moving.

#include <cstdint>

namespace OV::Game {

struct CratesStandIn {
    int32_t gimmickAhead = -1;
    int32_t moving = 0;
    int32_t pushes = 0;
    int32_t detached = 0, released = 0;
    int32_t pushedGimmick = -1;      // the gimmick a push moves
    bool pushStartedThisFrame = false;
    int32_t motionSteps = 0;
};
extern CratesStandIn g_CratesStandIn;

int32_t FindGimmickAhead(int32_t actor);
void PushGimmick(int32_t actor);
int32_t CountMovingGimmicks();
struct Gimmick;
void UpdateGimmickMotion(Gimmick* gimmick, int32_t steps);
void DetachGimmick(int32_t index);
void ReleaseGimmickSlot(int32_t index);

void ResetCratesStandInState();

}  // namespace OV::Game
