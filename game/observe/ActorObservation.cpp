#include "game/observe/ActorObservation.h"

#include "game/field/Actor.h"

namespace OV::Game::Observe {

using nlohmann::json;

json ObserveActorSnapshot(const ActorSnapshot& a) {
    json timers = json::array();
    for (uint8_t t : a.statusTimers) timers.push_back(static_cast<uint32_t>(t));
    json ai = {
        {"present", a.aiPresent},
        {"target", a.aiTarget},
        {"candidates", a.aiCandidates},
        {"engagement_frames", a.aiEngagementFrames},
        {"movement_mode", a.aiMovementMode},
        {"destination", {a.aiDestinationX, a.aiDestinationZ}},
    };
    return json{
        {"slot", a.slot},
        {"hp", a.hp},
        {"mp", a.mp},
        {"max_hp", a.maxHp},
        {"max_mp", a.maxMp},
        {"risk", a.risk},
        {"strength", a.strength},
        {"intelligence", a.intelligence},
        {"agility", a.agility},
        {"total_strength", a.totalStrength},
        {"total_intelligence", a.totalIntelligence},
        {"total_agility", a.totalAgility},
        {"walk_speed", a.walkSpeed},
        {"run_speed", a.runSpeed},
        {"statuses", a.statuses},
        {"status_timers", std::move(timers)},
        {"command", a.command},
        {"command_state", a.commandState},
        {"weapon_drawn", a.weaponDrawn},
        {"weapon_category", a.weaponCategory},
        {"weapon_blade", a.weaponBlade},
        {"weapon_grip", a.weaponGrip},
        {"weapon_model", a.weaponModel},
        {"shield_model", a.shieldModel},
        {"actor_flags", a.actorFlags},
        {"recovery", a.recovery},
        {"spawn_index", a.spawnIndex},
        {"defeated", a.defeated},
        {"awareness_marker", a.awarenessMarker},
        {"ai", std::move(ai)},
        {"position", {a.positionX, a.positionY, a.positionZ}},
    };
}

json ObserveActors() {
    json models = json::array();
    for (int32_t id = 0; id < kActorModelCount; ++id) {
        const ActorModel* m = g_ActorModelTable[id];
        if (m == nullptr) continue;
        models.push_back(json{
            {"slot", static_cast<uint32_t>(id)},
            {"model", static_cast<uint32_t>(m->modelKind)},
            {"bones", static_cast<uint32_t>(m->jointCount)},
            {"position", {static_cast<int32_t>(m->x), static_cast<int32_t>(m->y), static_cast<int32_t>(m->z)}},
            {"facing", static_cast<int32_t>(m->facing)},
            {"animation", static_cast<uint32_t>(m->animationId)},
            {"animation_set", static_cast<uint32_t>(m->baseBankNumber)},
            {"frame", static_cast<int32_t>(m->currentPose.elapsedFrame)},
            {"length", static_cast<int32_t>(static_cast<int16_t>(m->sequenceLength))},
            {"queued_animation", static_cast<uint32_t>(m->nextAnimationId)},
            {"holding_last_frame", (m->currentPose.flags & 1) != 0},
            {"animation_locked", (m->flagsD & 1) != 0},
            {"attached", (m->state & 0x20) != 0},
            {"attachment_parent", static_cast<uint32_t>(m->parentId)},
            {"attachment_bone", static_cast<uint32_t>(m->parentJoint)},
            {"appearance", static_cast<uint32_t>(m->state & 0x0F)},
        });
    }
    return models;
}

}  // namespace OV::Game::Observe
