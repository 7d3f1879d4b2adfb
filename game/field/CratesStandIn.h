#pragma once
// Stand-in for the crates until they land: no crate is ever ahead or moving.

#include <cstdint>

namespace OV::Game {

struct CratesStandIn {
    int32_t gimmickAhead = -1;
    int32_t moving = 0;
    int32_t pushes = 0;
};
extern CratesStandIn g_CratesStandIn;

int32_t FindGimmickAhead(int32_t actor);
void PushGimmick(int32_t actor);
int32_t CountMovingGimmicks();

void ResetCratesStandInState();

}  // namespace OV::Game
