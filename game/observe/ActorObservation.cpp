/*
 * Converts actor state to JSON in two independent ways. ObserveActorSnapshot formats a snapshot
 * already taken and touches no game state, while ObserveActors reads the model table live, so its
 * result reflects the moment of the call. Both assemble nested arrays and objects first and move
 * them into their parent.
 */
#include "game/observe/ActorObservation.h"

#include "game/base/Actor.h"

namespace OV::Game::Observe {

using nlohmann::json;

json ObserveActorSnapshot(const ActorSnapshot& a) {
    // Built key by key: an initializer list would copy every value once more.
    json timers = json::array();
    for (uint8_t t : a.statusTimers) timers.push_back(static_cast<uint32_t>(t));
    // This block is written even when no AI is present, so a reader has to check "present" before
    // using the other values.
    json ai = json::object();
    ai["present"] = a.aiPresent;
    ai["target"] = a.aiTarget;
    ai["candidates"] = a.aiCandidates;
    ai["engagement_frames"] = a.aiEngagementFrames;
    ai["movement_mode"] = a.aiMovementMode;
    json destination = json::array();
    destination.push_back(a.aiDestinationX);
    destination.push_back(a.aiDestinationZ);
    // The array is moved, not copied, and must not be used after this line.
    ai["destination"] = std::move(destination);
    // nlohmann::json sorts object keys by default, so the order of these assignments does not
    // affect the printed text.
    json o = json::object();
    o["slot"] = a.slot;
    o["hp"] = a.hp;
    o["mp"] = a.mp;
    o["max_hp"] = a.maxHp;
    o["max_mp"] = a.maxMp;
    o["risk"] = a.risk;
    o["strength"] = a.strength;
    o["intelligence"] = a.intelligence;
    o["agility"] = a.agility;
    o["total_strength"] = a.totalStrength;
    o["total_intelligence"] = a.totalIntelligence;
    o["total_agility"] = a.totalAgility;
    o["walk_speed"] = a.walkSpeed;
    o["run_speed"] = a.runSpeed;
    o["statuses"] = a.statuses;
    o["status_timers"] = std::move(timers);
    o["command"] = a.command;
    o["command_state"] = a.commandState;
    o["weapon_drawn"] = a.weaponDrawn;
    o["weapon_category"] = a.weaponCategory;
    o["weapon_blade"] = a.weaponBlade;
    o["weapon_grip"] = a.weaponGrip;
    o["weapon_model"] = a.weaponModel;
    o["shield_model"] = a.shieldModel;
    o["actor_flags"] = a.actorFlags;
    o["recovery"] = a.recovery;
    o["spawn_index"] = a.spawnIndex;
    o["defeated"] = a.defeated;
    o["awareness_marker"] = a.awarenessMarker;
    o["ai"] = std::move(ai);
    json position = json::array();
    position.push_back(a.positionX);
    position.push_back(a.positionY);
    position.push_back(a.positionZ);
    o["position"] = std::move(position);
    return o;
}

json ObserveActors() {
    json models = json::array();
    for (int32_t id = 0; id < kActorModelCount; ++id) {
        const ActorModel* m = g_ActorModelTable[id];
        // Empty slots are left out, so an array index is not a model id. With models at 0 and 3
        // the array has two objects, and "slot" tells them apart.
        if (m == nullptr) continue;
        json o = json::object();
        o["slot"] = static_cast<uint32_t>(id);
        o["model"] = static_cast<uint32_t>(m->modelKind);
        o["bones"] = static_cast<uint32_t>(m->jointCount);
        json position = json::array();
        position.push_back(static_cast<int32_t>(m->x));
        position.push_back(static_cast<int32_t>(m->y));
        position.push_back(static_cast<int32_t>(m->z));
        o["position"] = std::move(position);
        o["facing"] = static_cast<int32_t>(m->facing);
        o["animation"] = static_cast<uint32_t>(m->animationId);
        o["animation_set"] = static_cast<uint32_t>(m->baseBankNumber);
        o["frame"] = static_cast<int32_t>(m->currentPose.elapsedFrame);
        // The inner cast reads the low 16 bits as signed before widening: 0xFFFF prints as -1, not
        // 65535.
        o["length"] = static_cast<int32_t>(static_cast<int16_t>(m->sequenceLength));
        o["queued_animation"] = static_cast<uint32_t>(m->nextAnimationId);
        o["holding_last_frame"] = (m->currentPose.flags & 1) != 0;
        o["animation_locked"] = (m->flagsD & 1) != 0;
        // The state byte serves two keys: bit 0x20 is the attachment and the low four bits are the
        // appearance. A value of 0x23 gives attached true and appearance 3.
        o["attached"] = (m->state & 0x20) != 0;
        // Parent and bone are printed whether or not the model is attached; they go with
        // "attached".
        o["attachment_parent"] = static_cast<uint32_t>(m->parentId);
        o["attachment_bone"] = static_cast<uint32_t>(m->parentJoint);
        o["appearance"] = static_cast<uint32_t>(m->state & 0x0F);
        models.push_back(std::move(o));
    }
    return models;
}

}  // namespace OV::Game::Observe
