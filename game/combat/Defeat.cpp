#include "game/combat/Defeat.h"

#include "game/ai/AiReactions.h"  // calls ClearActorFromAi, RefreshActorReservation, TeardownActorAi
#include "game/base/ActionRecords.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/combat/CombatResults.h"
#include "game/field/Actors.h"  // calls CollapseActor
#include "game/field/DefeatLoot.h"  // calls BuildDefeatLoot, RecordDefeatTally

namespace OV::Game {

int32_t HandleZeroHpActor(int32_t actor) {
    if (actor < 0 || actor >= kActorSlotCount || g_ActorTable[actor] == nullptr) return 0;
    Actor& a = *g_ActorTable[actor];
    RefreshActorReservation(actor);
    // Only an actor that has run out of HP is taken out of play.
    if (a.stats == nullptr || a.stats->hp != 0) return 0;
    if (actor == 0) return 1;
    const bool alreadyDefeated = a.defeated != 0;
    if (a.retain == 0) {
        a.state = kActorStatePaused;
        ClearActorFromAi(actor);
        TeardownActorAi(&a);
    }
    return alreadyDefeated ? 0 : 1;
}

void DefeatActor(int32_t skipPose, int32_t actor, int32_t playPose) {
    if (actor < 0 || actor >= kActorSlotCount || g_ActorTable[actor] == nullptr) return;
    Actor& a = *g_ActorTable[actor];
    // Script-spawned actors are never counted (their scripts collapse them); an actor
    // falls and is counted once.
    if (a.placementIndex == kScriptActorPlacement || a.defeated != 0) return;
    if (skipPose == 0) CollapseActor(actor, nullptr, playPose);
    a.defeated = kActorDefeatedBit;
    RecordDefeatTally(&a);
    BuildDefeatLoot(&a);
}

void ApplyActorResultOnEffectHit(int32_t slot, const int16_t*) {
    // A position reached by the effect has no result of its own.
    if (slot < 0 || slot >= kActorSlotCount || g_ActionState == nullptr) return;
    const CombatResult& attacker = CurrentRingSlot(*g_ActionState).attacker;
    if (attacker.targetKind == 0 && attacker.actorSlot == slot) ApplyCombatResultEntry(attacker);
}

void ReleaseHeldActorStates() {
    for (Actor* a : g_ActorTable)
        if (a != nullptr && a->state == kActorStateAwaitingAction) a->state = 0;
}

}  // namespace OV::Game
