/*
 * Answers position and segment queries from actor models and one shared global state, which also
 * counts the calls. The reset installs the observer that feeds the reaction counters, so reactions
 * are counted from that point on.
 */
#include "game/field/FieldCombatStandIn.h"

#include "game/field/Actor.h"

namespace OV::Game {

FieldCombatStandIn g_FieldCombatStandIn;

int32_t GetActorJointPosition(int32_t actor, int32_t, Render::ShortVector* out, int32_t) {
    // The slot range is tested before the table is indexed, and out stays unwritten when 1 is
    // returned.
    if (actor < 0 || actor >= kActorSlotCount || g_ActorTable[actor] == nullptr) return 1;
    const Actor& a = *g_ActorTable[actor];
    if (a.blockKind == 0 || a.model == nullptr) return 1;
    // The joint number and mode are ignored, so a query by joint or by tag gives the model's
    // origin.
    const auto* model = static_cast<const ActorModel*>(a.model);
    *out = Render::ShortVector{model->x, model->y, model->z, 0};
    return 0;
}
int32_t GetActorJointPositionByTag(int32_t actor, int32_t tag, Render::ShortVector* out, int32_t mode) {
    return GetActorJointPosition(actor, tag, out, mode);
}
int32_t CollectPlatformHits(const Render::ShortVector&, const Render::ShortVector&, Render::ShortVector* hit) {
    ++g_FieldCombatStandIn.segmentTests;
    if (hit != nullptr) *hit = g_FieldCombatStandIn.segmentPoint;
    return g_FieldCombatStandIn.segmentHit;
}
void ResetFieldCombatStandInState() {
    g_FieldCombatStandIn = FieldCombatStandIn{};
    SetReactionObserver([](int32_t reaction, int32_t, int32_t kind) {
        FieldCombatStandIn& s = g_FieldCombatStandIn;
        if (reaction == 0) ++s.staggers;
        else if (reaction == 1) ++s.hitReactions;
        else {
            ++s.interactionPoses;
            s.lastPoseKind = kind;
        }
    });
}

}  // namespace OV::Game
