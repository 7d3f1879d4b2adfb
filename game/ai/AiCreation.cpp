/*
 * Gives a spawning actor what it needs to think. BindActorAi marks it active, registers certain
 * object models as special actors and, for kinds with bit 0 or 2 set, has BindActorAiState
 * allocate a zeroed state, publish it in two tables indexed by id and fill in body, reach and
 * options. The option word is merged by EffectiveAiParameterWord and unpacked by
 * InitAiStateFromParams, which also writes the alliance group kept outside the state. The
 * relations toward the player are refreshed after that, because they are read from the options
 * stored in the state, and planning comes last.
 */
#include "game/ai/AiCreation.h"

#include "content/ModuleData.h"
#include "core/Log.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiFlyer.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiThinkRecords.h"
#include "game/ai/RoomAi.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/field/ActorJoints.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

namespace {

constexpr uint32_t kPlayerBodyRadius = 40, kBodyRadiusLimit = 62, kSmallRadius = 128;
constexpr uint8_t kNoStateIndex = 8;

uint8_t Bit(uint32_t word, int bit) { return static_cast<uint8_t>((word >> bit) & 1); }

// Assembles eight little-endian 16-bit words byte by byte and stops at the first with its top bit
// set: the bytes 0x00 0x80 make -32768. Without spawn words the answer is false.
bool SectionHasNegativeSpawnWord() {
    if (g_RoomAiSpawnWords == nullptr) return false;
    for (int i = 0; i < 8; ++i) {
        const int16_t w = static_cast<int16_t>(g_RoomAiSpawnWords[2 * i] | g_RoomAiSpawnWords[2 * i + 1] << 8);
        if (w < 0) return true;
    }
    return false;
}

}  // namespace

// For an override of 0x7, bit 0 enables it and 0x7 >> 1 = 3 lands in bits 21-22, so the
// friendliness becomes 3 and bits 23-31 become 0. The behaviour entry in bits 16-19 is out of the
// override's reach.
uint32_t EffectiveAiParameterWord(const Actor& actor) {
    uint32_t word = actor.aiParameter;
    if ((actor.aiOverride & 1) != 0) word = (word & 0x001fffffu) | ((actor.aiOverride >> 1) << 21);
    return word;
}

// state->actorId must be set before the call, since it picks the entry of g_AiThinkExtras. In the
// word 0x04230000, bit 26 turns retaliation on, bit 21 gives friendliness 1 and bits 16-19 give
// behaviour entry 3.
void InitAiStateFromParams(AiActorState* state, uint32_t word) {
    if (state == nullptr) return;
    state->retaliation = Bit(word, 26);
    state->alertPropagation = Bit(word, 24);
    state->forgetting = Bit(word, 23);
    state->movementCooldownEnable = 1;
    state->spawnBit13 = Bit(word, 13);
    state->sightThrough = Bit(word, 15);
    state->turnOnHit = Bit(word, 27);
    state->spawnBit14 = Bit(word, 14);
    state->friendliness = static_cast<uint8_t>((word >> 21) & 3);
    // Bit 12 counts only when one of the spawn words is negative; otherwise the mask is 0 whatever
    // the parameter says.
    state->followUpMask = SectionHasNegativeSpawnWord() ? Bit(word, 12) : 0;
    state->fleeMode = static_cast<uint8_t>((word >> 28) & 3);
    state->hold = Bit(word, 25);
    state->spawnBits30 = static_cast<uint8_t>((word >> 30) & 3);
    // The low half carries the relations toward the player (bits 1-12) and whether
    // the alliance refresh leaves them alone (bit 15).
    state->creationOptions = static_cast<uint16_t>(word & 0xffff);
    // The alliance group is the friendliness (3 = always friendly).
    g_AiThinkExtras[state->actorId & 15].groupKind = state->friendliness;
    // Bits 16-19 pick the behaviour table's entry; past the table there is none.
    const uint32_t entry = (word >> 16) & 15;
    state->behaviour = entry < g_AiBehaviourTable.size() ? g_AiBehaviourTable[entry] : nullptr;
    // A null inside the table is reported, while an entry past its end is accepted silently. Both
    // leave the behaviour null.
    if (entry < g_AiBehaviourTable.size() && state->behaviour == nullptr) {
        Content::ReportNullTableEntry("AI behaviour", entry);
    }
}

bool BindActorAiState(Actor* actor, int32_t resumeWord) {
    if (actor == nullptr || actor->id < 0 || actor->id >= kAiActorCount) return false;
    const int32_t id = actor->id;
    auto* state = static_cast<AiActorState*>(GameHeapAllocBottom(kAiActorStateBytes));
    if (state == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "ai", "AI state allocation failed for actor={}; it runs without AI", id);
        return false;
    }
    std::memset(state, 0, sizeof *state);
    // Only a nonzero blockKind means that the model pointer leads to an ActorModel. BindActorAi
    // reads the same pointer as an ObjectModel when blockKind is 0, so without this test fields
    // would be read from the wrong type.
    auto* model = actor->blockKind != 0 ? static_cast<ActorModel*>(actor->model) : nullptr;
    g_AiStateTable[id] = state;
    g_RoomAiHeader.actorStates[id] = state;
    state->actor = actor;
    state->model = model;
    state->stats = actor->stats;
    state->actorId = static_cast<uint8_t>(id);
    if (model != nullptr) {
        state->modelPosition = &model->x;
        state->modelTile = &model->tilePosition;
        state->x = model->x;
        state->y = model->y;
        state->z = model->z;
        state->tileWord = model->tilePosition;
    }
    Core::LogFormat(Core::LogLevel::Debug, "ai", "created state={} id={} viewModel={} viewStats={}",
                    static_cast<const void*>(state), id, static_cast<const void*>(model),
                    static_cast<const void*>(actor->stats));

    // Zero is the player's id, so after the memset these target fields would name the player if
    // they were not given a value for "nobody".
    state->partnerId = kAiNoActor;
    state->attentionTarget = kAiNoActor;
    state->commandTargetId = kAiNoActor;
    state->approachTargetId = kAiNoActor;
    state->targetMemory = -1;
    state->lastNudgedTile = -1;
    state->hoverOffset = -128;
    state->lastStateIndex = kNoStateIndex;

    if (model != nullptr) {
        JointPoint top{};
        // Y grows downward, so an anchor above the model's origin gives a negative eye height.
        if (GetActorAnchorPosition(id, kAnchorTop, &top, 0) == 0) state->eyeHeight = static_cast<int16_t>(top.y - model->y);
        // A model radius of 200 gives a body radius of 62 and a collision size of 200; a radius of
        // 50 gives 50 and 128.
        state->bodyRadius = static_cast<uint16_t>(id == 0 ? kPlayerBodyRadius : std::min<uint32_t>(model->radius, kBodyRadiusLimit));
        state->collisionSize = static_cast<uint16_t>(model->radius > kSmallRadius ? model->radius : kSmallRadius);
    } else if (id == 0) {
        state->bodyRadius = kPlayerBodyRadius;
    }
    // No model data gives an actor's height (its eye offset stays 0 without one) nor its
    // body height: the AI takes the heights it assumes for an actor it has no state of.
    // Lines at the feet would meet the floor they stand on, and no actor would ever see
    // another.
    if (state->eyeHeight == 0) state->eyeHeight = -kAssumedEyeHeight;
    if (state->bodyHeight == 0) state->bodyHeight = kAssumedBodyHeight;
    if (actor->stats != nullptr) {
        // The first profile with flag bit 3 set decides the reach: a speed of 12 gives 1536.
        // Without such a profile the reach stays 0.
        for (const MovementProfile& p : actor->stats->profiles) {
            if ((p.flags & 8) == 0) continue;
            state->reach = static_cast<uint32_t>(p.speed) * 128;
            break;
        }
    }
    InitAiStateFromParams(state, EffectiveAiParameterWord(*actor));
    if (actor->stats != nullptr) SetAiMoveSpeeds(id, actor->stats->profiles[0].speed, actor->stats->profiles[1].speed);
    if (IsOrbitingActor(actor)) AllocateOrbitState(state);
    // The grid builder stops the game for a non-player actor without stats, so the test has to be
    // made here.
    if (actor->stats != nullptr) BuildActionCandidateGrid(state);
    Core::LogFormat(Core::LogLevel::Debug, "ai", "initialized actor={} state={} bytes={} radius={} height={}", id,
                    static_cast<const void*>(state), kAiActorStateBytes, state->bodyRadius, state->eyeHeight);
    (void)resumeWord;
    return false;
}

int32_t BindActorAi(Actor* actor, int32_t resumeWord) {
    if (!actor) return 0;
    Core::LogFormat(Core::LogLevel::Debug, "ai", "create actor={} nativeId={} viewId={} options=0x{:X} nativeModel={} stats={}",
                    static_cast<const void*>(actor), actor->id, actor->scriptId, static_cast<uint32_t>(resumeWord),
                    actor->model, static_cast<const void*>(actor->stats));
    if (actor->id < 0 || actor->id > 15) return 0;
    // Bit 4 of the kind earns a place in the active mask but no AI state, because the test for
    // bits 0 and 2 below returns first.
    if (actor->kind & (1 | 4 | 16)) g_AiActiveMask |= 1u << actor->id;
    if (actor->blockKind == 0 && actor->model != nullptr && g_RoomAiState != nullptr) {
        const uint8_t modelKind = static_cast<const ObjectModel*>(actor->model)->modelKind;
        if (modelKind == 2 || modelKind == 4) {
            auto& slots = g_RoomAiState->specialActors;
            // When no slot is free, the actor is left out without a message.
            auto free = std::find(slots.begin(), slots.end(), nullptr);
            if (free != slots.end()) *free = actor;
        }
    }
    if ((actor->kind & 5) == 0) return 0;
    BindActorAiState(actor, resumeWord);
    // The relations toward the player that the actors' creation options give.
    RefreshTavrekAlliance();
    actor->command = 0;
    actor->commandArgument &= 0xF0;
    if (actor->id != 0) PlanAllActorActions();
    return (resumeWord & 0x8020) == 0x20 ? 1 : 0;
}

}  // namespace OV::Game
