// The reaction-timing state of the current action: the chain or defense window,
// the buttons' assigned abilities and which of them a press could use now, and what
// the incoming action costs the player.

#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/CombatFlow.h"
#include "game/observe/PeripheryObservation.h"

#include <stdexcept>

namespace OV::Game::Observe {
namespace {

constexpr int32_t kStoryTimingFlag = 1;

// An id beyond the table, an empty slot and an actor without stats all count as absent. The id is
// unsigned, so a negative slot number cast by the caller becomes huge and fails the range test
// before the table is indexed.
bool ActorWithStats(uint32_t id) {
    const Actor* a = id < static_cast<uint32_t>(kActorSlotCount) ? g_ActorTable[id] : nullptr;
    return a != nullptr && a->stats != nullptr;
}

// Clamps at zero so that a negative amount cannot cancel damage from another entry: 30 and -10 add
// up to 30, not 20.
int32_t Positive(int16_t amount) { return amount > 0 ? amount : 0; }

// Asks IsChainWindowAvailable about buttons 1 to 3 and stores the answer for button n in
// eligible[n - 1]. It reads the actor pair and the bindings from the record, so the caller has to
// fill those first. A button whose ability is 0 is not asked about.
void EvaluateEligibility(ReactionDetails& r) {
    const uint32_t source = static_cast<uint32_t>(r.sourceActor), target = static_cast<uint32_t>(r.targetActor);
    if (!ActorWithStats(source) || !ActorWithStats(target) || g_PlayerActor == nullptr ||
        g_PlayerActor->stats == nullptr) {
        r.eligibilityStatus = "actor_state_unavailable";
        return;
    }
    r.eligibilityStatus = "evaluated";
    // Actor slot 0 is the player: as the source it picks the chain bindings, any other source
    // picks the defense bindings.
    const auto& abilities = source == 0 ? r.chainActions : r.defenseActions;
    if (abilities[0] != 0) r.eligible[0] = IsChainWindowAvailable(1);
    // Abilities 2 and 3 are each tested on their own; ids are bytes, so the invalid
    // branch guards a wider record.
    if (abilities[1] > 255 || abilities[2] > 255) {
        r.eligibilityStatus = "invalid_equipped_action";
        // Also drops the answer already stored for the first button, so an invalid record reports
        // no button as eligible.
        r.eligible = {};
        return;
    }
    for (int32_t n = 2; n <= 3; ++n)
        if (abilities[static_cast<size_t>(n - 1)] != 0) r.eligible[static_cast<size_t>(n - 1)] = IsChainWindowAvailable(n);
}

}  // namespace

// Without an action state the record stays as it was. The snapshot must already be in details,
// because the active flag comes from it. Two slots are read: slot 0 gives the incoming type, cost
// and affinity, the current ring slot gives the action id, the targets and the damage.
void CaptureReactionDetails(ObservationDetails& details) {
    ActionState* state = g_ActionState;
    if (state == nullptr) return;
    ReactionDetails& r = details.reaction;
    const ObservationSnapshot& s = details.snapshot;
    r.active = s.controlMode == 2 && s.actionPhase == 7;
    r.queueIndex = state->chainSteps;
    r.chainStep = state->followUps;
    r.timer = state->actionTimer;
    r.window = state->windowStart;
    r.tickSpeed = static_cast<uint32_t>(g_FramePacing);
    r.storyTiming = GetScriptFlag(kStoryTimingFlag) != 0;
    r.previousSlot = state->lastButton;
    r.previousButtons = state->committedButton;
    r.succeeded = state->commitCode;
    r.attempted = state->inputLock != 0;
    for (size_t k = 0; k < 3; ++k) {
        r.chainActions[k] = g_OptionSettings.chainBindings[k];
        r.defenseActions[k] = g_OptionSettings.defenseBindings[k];
    }

    const ActionSlot& command = state->slots[0];
    const ActionSlot& slot = CurrentRingSlot(*state);
    r.action = slot.action;
    // Larger ids skip the table lookup and leave type, cost and affinity at their previous values.
    if (command.action <= 255) {
        const ActionRecord& record = GetActionRecord(command.action);
        r.incomingType = static_cast<int32_t>(ActionCostKind(record));
        r.incomingCost = record.cost;
        r.incomingAffinity = command.element;
    }
    // Has to precede the loop, since targetCount bounds the indexing of slot.targets. A count
    // equal to the limit passes.
    if (slot.targetCount > kMaxActionTargets)
        throw std::runtime_error("reaction inspection exceeds native target storage");
    for (uint32_t i = 0; i < slot.targetCount; ++i) {
        const CombatResult& t = slot.targets[i];
        if (t.actorSlot != 0 || t.targetKind != 0) continue;
        // Bit 0 admits the HP amount and bit 2 the MP amount, so flags of 5 add both. Statuses are
        // merged whatever these bits say.
        if ((t.effectFlags & 1u) != 0) r.incomingHpDamage += Positive(t.hp);
        if ((t.effectFlags & 4u) != 0) r.incomingMpDamage += Positive(t.mp);
        r.incomingStatuses |= t.statusSet;
    }
    // The count is tested first so that targets[0] is read only when there is one. The actor pair
    // names just the first target, while the sums above cover every entry that hits the player.
    if (slot.targetCount != 0 && slot.attacker.targetKind == 0 && slot.targets[0].targetKind == 0) {
        r.sourceActor = slot.attacker.actorSlot;
        r.targetActor = slot.targets[0].actorSlot;
        if (r.active) EvaluateEligibility(r);
    } else if (r.active) {
        r.eligibilityStatus = "not_actor_targeted";
    }
}

nlohmann::json ObserveReactions(const ReactionDetails& r) {
    const auto ints = [](const std::array<uint32_t, 3>& a) {
        return nlohmann::json::array(
            {static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]), static_cast<int32_t>(a[2])});
    };
    // Works from the record alone, so it reads no game globals. Casting to int32_t writes unsigned
    // fields as signed numbers: a tickSpeed of 0xFFFFFFFF comes out as -1.
    return {{"active", r.active},
            {"eligibility_status", r.eligibilityStatus},
            {"source_actor", r.sourceActor},
            {"target_actor", r.targetActor},
            {"action", r.action},
            {"queue_index", r.queueIndex},
            {"chain_step", r.chainStep},
            {"timer", static_cast<int32_t>(r.timer)},
            {"window", static_cast<int32_t>(r.window)},
            {"tick_speed", static_cast<int32_t>(r.tickSpeed)},
            {"story_timing", r.storyTiming},
            {"previous_slot", static_cast<int32_t>(r.previousSlot)},
            {"previous_buttons", r.previousButtons},
            {"attempted", r.attempted},
            {"succeeded", static_cast<int32_t>(r.succeeded)},
            {"chain_actions", ints(r.chainActions)},
            {"defense_actions", ints(r.defenseActions)},
            {"eligible", {r.eligible[0], r.eligible[1], r.eligible[2]}},
            {"incoming_type", r.incomingType},
            {"incoming_affinity", r.incomingAffinity},
            {"incoming_cost", r.incomingCost},
            {"incoming_hp_damage", r.incomingHpDamage},
            {"incoming_mp_damage", r.incomingMpDamage},
            {"incoming_statuses", r.incomingStatuses}};
}

}  // namespace OV::Game::Observe
