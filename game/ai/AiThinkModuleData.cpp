/*
 * Ties console addresses in the battle module to the functions that do the same work here, and
 * describes where the module keeps its behaviour table. AddressRows builds the address list once,
 * and AiThinkModuleData hands it out together with the table record as one section. The two belong
 * together: the table in the module holds console addresses, and the rows say which function each
 * address stands for.
 */
#include "game/ai/AiThinkModuleData.h"

#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiFlyer.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/base/BootImage.h"
#include "game/field/TileOccupancy.h"

#include <vector>

namespace OV::Game {

namespace {

// The list is built by the lambda on the first call and kept in a static, so later calls return
// the same rows without building them again. The rows are grouped by topic and not sorted by
// address: ClearActorPlanFlag at 0x800deea4 stands before StepAiPlans at 0x800daed0, so a search
// must not count on rising addresses.
const std::vector<Content::ConsoleAddressRecord>& AddressRows() {
    static const std::vector<Content::ConsoleAddressRecord> rows = [] {
        // The module path is given once here, and each call below supplies just an address and a
        // function. The functions differ in signature: GetActorAiStatus returns a 16-bit word
        // while HoldReservation returns nothing.
        Content::FunctionRows add{kBattleModulePath, {}};
        // Engagement and markers.
        add(0x800d820c, SetActorMarker);
        add(0x800d821c, ResetActorMarker);
        add(0x800d8260, SetMarkerTimer);
        add(0x800d826c, IsEngagementReady);
        add(0x800d8280, StepTemporaryMarker);
        add(0x800dbf00, UnlinkEngaged);
        add(0x800dbfe4, StepEngagementTimers);
        add(0x800dc0d0, StepEngagementHighlight);
        // Reactions and reservations.
        add(0x800e6694, GetActorAiStatus);
        add(0x800e6700, RefreshActorReservation);
        add(0x800e6764, HoldReservation);
        add(0x800e678c, ReleaseReservation);
        add(0x800e6b24, ClearReservationHold);
        add(0x800e6eb0, ReleaseActorContact);
        add(0x800e48a8, RequestReaction);
        // The actor passes.
        add(0x800d87e8, UpdateRelation);
        add(0x800d8ef4, StepAiActors);
        add(0x800dd000, ReactToActionTargets);
        add(0x800dd344, UpdateAllegiance);
        add(0x800deea4, ClearActorPlanFlag);
        add(0x800daed0, StepAiPlans);
        add(0x800db7b4, HandleHitReaction);
        add(0x800db820, DecideActor);
        // Planning.
        add(0x800d85d8, RecheckCandidates);
        add(0x800dc888, ApplySimulatedResult);
        add(0x800dcaa0, SimulateAction);
        add(0x800dcbd8, ApplyPreviewPriority);
        add(0x800dcc94, ScoreCondition);
        add(0x800dd604, ScoreCandidateRows);
        add(0x800dd918, BuildCandidates);
        add(0x800de030, AdvanceSimulatedTime);
        add(0x800de3e4, ThinkActor);
        add(0x800deb10, ResetActorPlans);
        add(0x800dc284, ConditionScore);
        add(0x800dc2e0, CopyCandidate);
        add(0x800dc30c, ApplyStatDelta);
        add(0x800dc344, AppendCandidate);
        add(0x800dc424, RefreshConditionSnapshot);
        add(0x800dc4f0, CacheFallbackCandidate);
        add(0x800e4cf4, IsTargetEligible);
        add(0x800e4df8, CheckActionSlotUsable);
        add(0x800e4f14, RefreshPlanningFlags);
        add(0x800e6974, SortCandidatePointers);
        // Decisions and behaviours.
        add(0x800db4ac, SetBehaviourMode);
        add(0x800e4904, RefreshPursuitTarget);
        add(0x800e48f8, RefreshPursuitPoint);
        add(0x800db370, ApproachTarget);
        add(0x800db5b0, StartWandering);
        add(0x800db5b8, WanderWithin);
        add(0x800db5dc, MoveToTile);
        add(0x800db5fc, StartPatrol);
        add(0x800db61c, Flee);
        add(0x800db74c, TrackPosition);
        add(0x800d9dd8, SelectActionMovement);
        add(0x800d9e18, CarryOutCandidate);
        add(0x800da1d4, FollowPlan);
        add(0x800da4bc, ApproachIfGated);
        add(0x800dac80, TryCandidate);
        add(0x800dad9c, TryRankedCandidates);
        add(0x800dbc60, CooldownAfterAction);
        add(0x800dbcb4, CooldownReady);
        add(0x800dbcec, ProximityClear);
        add(0x800dbd80, CanExecute);
        add(0x800db8ac, ApproachGate);
        add(0x800e4fb0, IsBeyondContact);
        add(0x800e45d4, NextAiRandom);
        add(0x800dc484, ActionHarmsTarget);
        add(0x800dc48c, ActionHelpsTarget);
        // From here to BehaviourApproachPlayer stand nine rows, as many as g_AiBehaviourTable has
        // entries. A table entry of 0x800da5cc, for example, stands for
        // BehaviourFollowPartnerClose.
        add(0x800da5cc, BehaviourFollowPartnerClose);
        add(0x800da6a4, BehaviourHuntWithFriends);
        add(0x800da738, BehaviourShieldPartner);
        add(0x800daad8, BehaviourFollowPartner);
        add(0x800daa6c, BehaviourPlanOrPatrol);
        add(0x800dba4c, BehaviourPlanOrFlee);
        add(0x800dba88, BehaviourCloseIn);
        add(0x800dbb98, BehaviourStayNearFriend);
        add(0x800dbc0c, BehaviourApproachPlayer);
        // The circling flyer, the action grid and the alliances.
        add(0x800dc19c, ClearTavrekAlliance);
        add(0x800dc210, SetTavrekAlliance);
        add(0x800e4ce8, ForgetAiTarget);
        add(0x800e5710, BuildActionCandidateGrid);
        add(0x800e7698, StepAiDive);
        add(0x800e78f4, IsAiCandidateDue);
        add(0x800e7960, StepAiCircle);
        add(0x800e7f8c, StepAiCircling);
        // The rows are a member of a local object, which the language does not move by itself on
        // return; without std::move the whole vector would be copied.
        return std::move(add.rows);
    }();
    return rows;
}

}  // namespace

// The row list and the table record are both static, so they outlive the returned section even if
// it only refers to them. The record points straight at the storage of g_AiBehaviourTable, and
// kAiBehaviourCount gives the length on both the module's side and this one, so the two cannot
// drift apart.
Content::ModuleDataSection AiThinkModuleData() {
    // The behaviour table: 9 callbacks at +0x88F90. The two status divisors, the timed
    // status masks and the dive table have no known place in the module.
    static const Content::PointerTableRecord tables[] = {
        {kBattleModulePath, 0x88F90, kAiBehaviourCount, g_AiBehaviourTable.data(), kAiBehaviourCount, nullptr, true},
    };
    return {"game/ai", {}, AddressRows(), tables};
}

}  // namespace OV::Game
