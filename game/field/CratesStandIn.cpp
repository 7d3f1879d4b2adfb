#include "game/field/CratesStandIn.h"

namespace OV::Game {

CratesStandIn g_CratesStandIn;

int32_t FindGimmickAhead(int32_t) { return g_CratesStandIn.gimmickAhead; }
void PushGimmick(int32_t) { ++g_CratesStandIn.pushes; }
int32_t CountMovingGimmicks() { return g_CratesStandIn.moving; }
void UpdateGimmickMotion(Gimmick*, int32_t) { ++g_CratesStandIn.motionSteps; }
void DetachGimmick(int32_t) { ++g_CratesStandIn.detached; }
void ReleaseGimmickSlot(int32_t) { ++g_CratesStandIn.released; }

void ResetCratesStandInState() { g_CratesStandIn = CratesStandIn{}; }

}  // namespace OV::Game
