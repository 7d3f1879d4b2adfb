/*
 * Defines the pointer tables through which the actor code finds actors, models, equipment and
 * gimmicks; the reset only drops the pointers and frees no block.
 */
#include "game/base/Actor.h"

namespace OV::Game {

ActorTable g_ActorTable{};
ActorModelTable g_ActorModelTable{};
EquipmentModelTable g_EquipmentModelTable{};
GimmickTable g_GimmickTable{};
Actor* g_PlayerActor = nullptr;
uint32_t g_LastActorStateFlags = 0;

void ResetActorRecordsState() {
    g_ActorTable.fill(nullptr);
    g_ActorModelTable.fill(nullptr);
    g_EquipmentModelTable.fill(nullptr);
    g_GimmickTable.fill(nullptr);
    g_PlayerActor = nullptr;
    g_LastActorStateFlags = 0;
}

}  // namespace OV::Game
