#pragma once
// The records of the AI's thinking side: action candidates, the action slots of an
// actor's 6 x 4 action grid, the condition snapshot the planner scores, the orbit
// (circling) state of the room's flyer with its dive table, the condition weights,
// the behaviour table and the bits of a relation word.

#include "game/ai/AiRecords.h"
#include "game/base/ActionRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kAiCandidateCount = 16;
inline constexpr int32_t kAiGridRows = 6;
inline constexpr int32_t kAiGridColumns = 4;

// Candidate words (AiCandidate, five words copied whole): slot word bits 0-2 row,
// 3-4 column, 5-12 action id, 13-28 ready time; target word bits 0-3 target, 4-6 body
// part, 7-18 height offset, 19-26 priority; flags below, 6-21 minimum distance.
inline constexpr int32_t kCandidateRejected = INT32_MIN;
inline constexpr uint32_t kCandidateFollowUp = 1u << 0;
inline constexpr uint32_t kCandidateKeepDistance = 1u << 1;  // action flag bit 7 or 13
inline constexpr uint32_t kCandidateIgnoresLine = 1u << 2;   // action flag bit 12
inline constexpr uint32_t kCandidateIgnoresBlock = 1u << 3;  // the slot's bit 2
inline constexpr uint32_t kCandidateHarms = 1u << 4;
inline constexpr uint32_t kCandidateHelps = 1u << 5;
inline constexpr uint32_t kCandidatePriorityNeutral = 128;

inline uint32_t CandidateRow(const AiCandidate& c) { return c.slot & 7; }
inline uint32_t CandidateColumn(const AiCandidate& c) { return (c.slot >> 3) & 3; }
inline uint32_t CandidateAction(const AiCandidate& c) { return (c.slot >> 5) & 0xff; }
inline uint32_t CandidateReadyTime(const AiCandidate& c) { return (c.slot >> 13) & 0xffff; }
inline void SetCandidateReadyTime(AiCandidate& c, uint32_t t) {
    c.slot = (c.slot & ~(0xffffu << 13)) | ((t & 0xffff) << 13);
}
inline uint32_t CandidateTarget(const AiCandidate& c) { return c.target & 0xf; }
inline void SetCandidateTarget(AiCandidate& c, uint32_t id) { c.target = (c.target & ~0xfu) | (id & 0xf); }
inline uint32_t CandidatePart(const AiCandidate& c) { return (c.target >> 4) & 7; }
inline void SetCandidatePart(AiCandidate& c, uint32_t part) {
    c.target = (c.target & ~(7u << 4)) | ((part & 7) << 4);
}
inline uint32_t CandidateHeightOffset(const AiCandidate& c) { return (c.target >> 7) & 0xfff; }
inline void SetCandidateHeightOffset(AiCandidate& c, uint32_t h) {
    c.target = (c.target & ~(0xfffu << 7)) | ((h & 0xfff) << 7);
}
inline uint32_t CandidatePriority(const AiCandidate& c) { return (c.target >> 19) & 0xff; }
inline void SetCandidatePriority(AiCandidate& c, uint32_t p) {
    c.target = (c.target & ~(0xffu << 19)) | ((p & 0xff) << 19);
}
inline uint32_t CandidateMinDistance(const AiCandidate& c) { return (c.flags >> 6) & 0xffff; }

// Action slot flag bits (byte 0 of AiActionSlot; the minimum distance is bytes 1-2).
inline constexpr uint32_t kSlotSelfExcluded = 1u << 1;  // kinds 3, 4, 7, 8, 14: never on itself
inline constexpr uint32_t kSlotAreaKind = 1u << 2;      // kinds 2, 4, 6, 8
inline constexpr uint32_t kSlotLongReach = 1u << 5;     // also the hostile follow-up bit
inline constexpr uint32_t kSlotSpecialKind = 1u << 6;
inline constexpr uint32_t kSlotUsable = 1u << 7;
inline uint32_t SlotTargetMode(const AiActionSlot& s) { return (s.flags >> 3) & 3; }
inline uint32_t SlotMinDistance(const AiActionSlot& s) {
    return static_cast<uint32_t>(s.minimumDistance[0] | s.minimumDistance[1] << 8);
}

// One actor's numbers as the planner scores them.
struct AiConditionEntry {
    uint32_t actorId;  // low 4 bits
    uint16_t hp, maximumHp, mp, maximumMp;
    uint32_t statuses;
    uint16_t extraA, extraMaximumA;  // weapon points
    uint16_t extraB, extraMaximumB;  // shield points
};
static_assert(sizeof(AiConditionEntry) == 24 && offsetof(AiConditionEntry, statuses) == 12);

// The condition weight of each status bit, in bit order.
inline constexpr std::array<int8_t, 32> kConditionWeights = {
    -51, -39, -39, -39, -26, -51, 50, -13, 12, -13, 12, 25, -51, -26, -45, -26,
    -39, 76,  19,  -13, 12,  12,  12, 12, 12, 12,  12, 12, 12,  0,   0,   0};

// The orbit state of the room's circling flyer (one per room, from the bottom of
// the game heap). The planner parks the flyer's candidate count in it while held.
struct AiOrbitState {
    uint16_t angle;          // circling angle around the room centre (4096 per turn)
    uint8_t hold;            // set: the planner parks the candidate count
    uint8_t savedCount;      // the parked candidate count
    int32_t radius;          // circling radius
    int16_t height;          // circling height
    uint16_t diveHeading;
    int32_t countdown;       // 900 at creation and after a dive
    int16_t diveStartX, diveStartZ;
    uint8_t diveStep;        // 0..14
    uint8_t diveState;       // 0 circling, 1 diving
    uint8_t diveStarted;
    uint8_t diveWanted;
    uint8_t hpStage;         // bit 0 dive taken at 75 %, bit 1 at 25 %
    uint8_t initialised;
    uint8_t heldCount;       // the candidate count held during a dive
    uint8_t countHeld;
    int32_t spare;
};
static_assert(sizeof(AiOrbitState) == 32 && offsetof(AiOrbitState, countdown) == 12);

// The dive table (run-time data): the dive path and the circling's turn state.
struct AiDiveStep {
    int16_t distance;
    int16_t height;
};
inline constexpr int32_t kAiDiveSteps = 14;
struct AiDiveTable {
    std::array<AiDiveStep, kAiDiveSteps> steps;  // ended by {0, 0}
    int32_t angularSpeed;    // 16.16 fixed point, within +/-130.0
    int32_t altitudeOffset;  // -100..500
    int16_t angularStep;
    int16_t spare;
};
static_assert(sizeof(AiDiveTable) == 68);

// The nine behaviour callbacks; an actor's spawn word picks its entry.
inline constexpr int32_t kAiBehaviourCount = 9;
using AiBehaviourTable = std::array<AiBehaviourCallback, kAiBehaviourCount>;
static_assert(sizeof(AiBehaviourTable) == kAiBehaviourCount * sizeof(void*));

// Relation word: how an observer perceives another actor.
inline constexpr uint32_t kRelationSees = 1u << 0;
inline constexpr uint32_t kRelationSaw = 1u << 1;
inline constexpr uint32_t kRelationEyeLine = 1u << 2;
inline constexpr uint32_t kRelationInCone = 1u << 3;
inline constexpr uint32_t kRelationAware = 1u << 5;
inline constexpr int32_t kRelationClassShift = 6;
inline constexpr uint32_t kRelationClassMask = 3u << 6;
inline constexpr uint32_t kRelationSelfMark = 128;
inline constexpr int32_t kRelationUnseenShift = 8;
inline constexpr uint32_t kRelationUnseenMask = 0x7fu << 8;
inline constexpr int32_t kRelationAlertShift = 15;
inline constexpr uint32_t kRelationAlertMask = 0x1fu << 15;
inline constexpr int32_t kRelationHostilityShift = 20;
inline constexpr uint32_t kRelationHostilityMask = 0x7fu << 20;
inline constexpr uint32_t kRelationBlocked = 1u << 27;
inline constexpr int32_t kRelationSavedClassShift = 28;
inline constexpr uint32_t kRelationSavedClassMask = 3u << 28;
inline constexpr uint32_t kRelationBodyLine = 1u << 30;
inline constexpr uint32_t kRelationNavBit = 1u << 31;

inline constexpr uint32_t kClassUnset = 0, kClassNeutral = 1, kClassFriendly = 2, kClassHostile = 3;
inline uint32_t RelationClass(uint32_t word) { return (word >> 6) & 3; }
inline uint32_t WithRelationClass(uint32_t word, uint32_t c) { return (word & ~kRelationClassMask) | ((c & 3) << 6); }
inline uint32_t RelationHostility(uint32_t word) { return (word >> 20) & 0x7f; }

// The planner's work area (PlanAllActorActions holds one for the length of a pass).
inline constexpr int32_t kRankedStoreSlots = 48;  // 10 + 16 + 16 used, at 0, 16 and 32
struct AiPlannerWork {
    std::array<std::array<uint8_t, 256>, kAiActorCount> exclusion;  // target id x action id
    std::array<AiCandidate, kAiCandidateCount> fallback;
    std::array<AiCandidate, kRankedStoreSlots> ranked;
    ActionSlot preview;  // what the combat preview resolves into
};
static_assert(sizeof(AiPlannerWork) == 22800 && offsetof(AiPlannerWork, preview) == 5376);

// The k-th ranked candidate (the ranked list holds candidate indexes, best first).
inline AiCandidate* RankedCandidate(AiActorState* state, int32_t k) {
    return &state->candidates[state->ranked[k] & 15];
}
inline const AiCandidate* RankedCandidate(const AiActorState* state, int32_t k) {
    return &state->candidates[state->ranked[k] & 15];
}

// Per-actor bytes of the thinking side beside the AI state.
struct AiThinkExtras {
    uint8_t lineCounter;    // eye and body lines alternate on successive updates
    uint8_t grantByte;      // cleared when engagement is granted
    uint8_t groupKind;      // 0..3, the alliance group of the actor
    uint8_t largestValue;   // the largest top byte of the actor's special-kind actions
    uint8_t allianceDraws;  // accepted unforced alliance draws
    std::array<uint16_t, 7> modeSteps;  // per behaviour mode: steps since it was entered
};
extern std::array<AiThinkExtras, kAiActorCount> g_AiThinkExtras;

}  // namespace OV::Game
