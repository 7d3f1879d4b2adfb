#pragma once
// Action planning: at engagement and combat boundaries each AI actor simulates the
// passing of time, previews every usable action on every eligible target through
// the combat resolver over three horizons, scores the condition of all actors with
// the status weights, and keeps the best candidates with their ready times.

#include "game/ai/AiThinkRecords.h"

#include <cstdint>

namespace OV::Game {

struct ActionRecord;
struct ActorStats;

inline constexpr uint32_t kStatSnapshotBytes = 2404;
inline constexpr uint32_t kStatSnapshotsBytes = kAiActorCount * kStatSnapshotBytes;  // 38,464

// Planner work pointers: bound for one planning pass, null otherwise.
extern uint8_t* g_AiStatSnapshots;
extern AiPlannerWork* g_AiPlannerWork;
extern int32_t g_AiFallbackCount;
extern uint32_t g_AiFallbackMask;
extern std::array<AiConditionEntry, kAiActorCount> g_AiConditionSnapshot;
extern uint32_t g_AiPlanningPasses;  // planning passes run (diagnostics)

// Battle-module values with no known place: the divisors of the draining and the
// regenerating status (0 = that term is skipped) and the five timed status masks.
extern std::array<uint16_t, 2> g_AiStatusDivisors;
extern std::array<uint32_t, 5> g_AiTimedStatusMasks;

// Clears the planner and flyer globals, the per-actor extras and the AI generator word.
void ResetAiThinkState();
// What the room AI's forget-all after a heap reset clears here: the orbit state and
// the planner's work pointers (nothing is freed).
void ForgetAiPlannerBindings();

void BindPlannerWork(AiPlannerWork* work);
void ClearPlannerWork();

// The field's planning pass over the linked actor list; the slot is the action just
// resolved, or null. Returns 0.
int32_t PlanAllActorActions(const ActionSlot* slot = nullptr);

void ThinkActor(AiActorState* state);
// The three planning horizons (frames ahead) for an action lock and an action cooldown.
std::array<int32_t, 3> PlanningHorizons(int32_t actionLock, int32_t actionCooldown);
// Ready times: each a random 0..7 later, and none within 80 frames after the first.
void SpreadReadyTimes(AiActorState* state);
void ScoreCandidateRows(AiActorState* state);
void ResetActorPlans(const ActionSlot& slot);
int32_t RecheckCandidates(AiActorState* state);
void BuildCandidates(AiActorState* state, int32_t horizon);
void ScoreCondition(AiActorState* state, AiCandidate* candidate, int32_t mode, const ActionRecord* action);
int32_t SimulateAction(AiActorState* state, AiCandidate* candidate, int32_t mode);
void ApplySimulatedResult(const ActionSlot& preview);
void ApplyPreviewPriority(AiCandidate* candidate, const ActionSlot& preview);
void AdvanceSimulatedTime(int32_t frames);
void RefreshConditionSnapshot();
int32_t ConditionWeight(const AiConditionEntry& entry);
int32_t ConditionScore(int32_t weight, int32_t hpRatio, int32_t mpRatio, int32_t extraRatio);
// The score of one snapshot entry: weight and ratios, each ratio 0 when its maximum is 0.
int32_t ScoreConditionEntry(const AiConditionEntry& entry);
int32_t CheckActionSlotUsable(AiActorState* state, int32_t row, int32_t column);
int32_t IsTargetEligible(const AiActorState* state, const AiCandidate* candidate, int32_t target);
void RefreshPlanningFlags(AiActorState* state);
void AppendCandidate(AiActorState* state, const AiCandidate* candidate);
void CacheFallbackCandidate(const AiCandidate* candidate, const ActionRecord* action);
void SortCandidates(AiActorState* state);
void PromoteCandidate(AiActorState* state, int32_t count);
void SortCandidatePointers(AiCandidate** array, int32_t first, int32_t last);
void CopyCandidate(AiCandidate* destination, const AiCandidate* source);
int32_t ApplyStatDelta(int32_t value, int32_t maximum, int32_t delta, int32_t mode);
int32_t SaveStatSnapshots();
void RestoreStatSnapshots();
void CopyPlannedStats(const uint8_t* source, uint8_t* destination);

}  // namespace OV::Game
