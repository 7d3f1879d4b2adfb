#pragma once
// The enemy AI's per-actor state and the table of them, one per actor id. The field reads
// the table and the platform contact kept in a state; the AI owns and resets them.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct Actor;
struct ActorModel;
struct ActorStats;
struct AiActorState;

inline constexpr int kAiActorCount = 16;  // every AI table is 16 wide (actor ids 0..15)
inline constexpr uint32_t kAiNoActor = 16;

// The per-actor state (1,264 bytes from the bottom of the game heap, zero-filled at
// creation). A scripted route state is the same record (from the top of the heap).

// One planned action (five words; see the planner for the bit fields).
struct AiCandidate {
    int32_t score;      // 0x80000000 = rejected
    uint32_t slot;      // row bits 0-2, column 3-4, action id 5-12, ready time 13-28
    uint32_t range;     // the largest squared distance to carry it out at
    uint32_t target;    // id 0-3, body part 4-6, height offset 7-18, priority 19-26
    uint32_t flags;
};
static_assert(sizeof(AiCandidate) == 20);

// One action-grid slot: byte 0 flags (bit 7 usable, bit 2, bits 3-4 targeting mode,
// bit 5 hostile follow-up), bytes 1-2 the minimum distance (u16), bytes 4-7 the range.
struct AiActionSlot {
    uint8_t flags;
    std::array<uint8_t, 2> minimumDistance;
    uint8_t spare3;
    int32_t range;
};
static_assert(sizeof(AiActionSlot) == 8);

using AiBehaviourCallback = int32_t (*)(AiActorState* state);

// Movement cooldown word (the detour state).
inline constexpr uint32_t kDetourSet = 1u << 0;
inline constexpr uint32_t kDetourDirectionShift = 1, kDetourDirectionMask = 0x7u << 1;
inline constexpr uint32_t kDetourSide = 1u << 4;
inline constexpr uint32_t kDetourCountdownShift = 5, kDetourCountdownMask = 0x7fu << 5;
inline constexpr uint32_t kDetourHistoryMask = 0xfu << 12;
inline constexpr uint32_t kDetourGiveUp = 1u << 16;
inline constexpr uint32_t kDetourWalkingAlong = 1u << 17;
inline constexpr uint32_t kDetourPassabilityShift = 18, kDetourPassabilityMask = 0xfu << 18;
inline constexpr uint32_t kDetourLineXShift = 22, kDetourLineZShift = 27;

struct AiActorState {
    // Decision scratch (14 bytes, zeroed before every plan).
    uint8_t hurry;               // set before a long move
    uint8_t flee;
    uint8_t routeFollowing;      // also the scripted-navigation flag: bit-4 cells are enterable
    uint8_t stay;                // the tile did not change since the last frame
    uint8_t run;                 // run gait and speed
    uint8_t stuck;               // lifts the same-area rule
    uint8_t heightFilter;        // limit descents as well as climbs
    uint8_t directApproach;      // heading straight at a target point
    uint8_t destinationFilter;   // the edge test prefers tiles nearer the destination
    uint8_t movementDisabled;    // every edge test fails
    uint8_t facePoint;           // the idle routine turns toward the face point
    uint8_t straight;            // straight movers: keep the saved destination
    std::array<uint8_t, 2> scratchSpare;

    // Per-frame flags.
    uint8_t fleeWanted;
    uint8_t partnerThreat;
    uint8_t statusAfflicted;
    uint8_t mpLow;
    uint8_t hpBelowHalf;
    uint8_t allyOfPlayer;
    uint8_t planned;             // no plan needed this frame
    uint8_t partnerId;           // 16 = none
    uint8_t mpReserve;
    uint8_t startled;
    uint8_t noMemory;
    uint8_t reservationHold;
    uint8_t idle;
    uint8_t relationsOnly;

    // Spawn options (from the spawn word at AI creation).
    uint8_t retaliation;         // spawn bit 26
    uint8_t alertPropagation;    // bit 24
    uint8_t forgetting;          // bit 23
    uint8_t movementCooldownEnable;  // always 1
    uint8_t spawnBit13;
    uint8_t sightThrough;        // bit 15
    uint8_t fallbackOption;      // placement word bit 13
    uint8_t turnOnHit;           // bit 27
    uint8_t spawnBit14;
    uint8_t forbiddenCells;      // compared with navigation cell bits 8-15
    uint8_t cautious;            // placement word bit 12
    uint8_t friendliness;        // bits 21-22; 3 = always friendly
    uint8_t followUpMask;        // bit 12 (only with a negative spawn word in the section)
    uint8_t fleeMode;            // bits 28-29
    uint8_t hold;                // bit 25
    uint8_t spawnBits30;         // bits 30-31
    uint8_t specialRoute;        // directional moves follow the special route
    uint8_t areaChange;          // may cross into the allowed area copy
    uint8_t facingTestOff;       // IsAiTileBehind always answers 0
    uint8_t longDetour;          // the detour countdown is always 126 frames

    uint32_t tileWord;           // the model's packed tile (bits 8-15: gate code on a gate)
    int32_t targetMemory;        // target id bits 24-31, own tile bits 0-23; -1 empty
    uint32_t rememberedTargetTile;
    int16_t memoryCountdown;
    uint16_t creationOptions;
    uint8_t turnBackCounter;
    uint8_t lookAroundCounter;
    uint16_t idleCountdown;
    int32_t planWord;            // -1 before every plan

    // Position copy (the model's position words).
    int16_t x;
    int16_t y;
    int16_t z;
    int16_t w;

    // Links.
    Actor* actor;
    ActorModel* model;
    ActorStats* stats;
    int16_t* modelPosition;
    uint32_t* modelTile;
    AiBehaviourCallback behaviour;

    // Recent tiles.
    std::array<uint8_t, 8> recentX;
    std::array<uint8_t, 8> recentZ;
    uint8_t recentIndex;
    uint8_t recentValid;

    int16_t eyeHeight;
    uint8_t actorId;
    uint8_t requestedMode;       // also the hesitation slot of a move
    uint8_t activeMode;          // 0..6
    uint8_t escapeAttempt;
    uint16_t engagement;         // 0 none, 1 engaged, 32 engaged and ready
    int16_t actionLock;

    uint16_t bodyRadius;         // 40 for the player, at most 62 for others
    uint16_t collisionSize;      // size class
    int16_t reengageCooldown;
    int16_t markerCountdown;

    // Sight.
    uint32_t attackRangeSq;
    int32_t viewConeCosine;      // 4.12
    uint32_t sightRangeSq;

    // Movement parameters.
    uint16_t stepHeightLimit;
    uint8_t stepDistanceLimit;   // step class 1..4 (tiles)
    uint8_t fastestSpeed;        // probe stride
    uint32_t reach;
    uint16_t bodyHeight;
    int16_t hoverOffset;         // -128 at creation
    uint16_t probePause;         // 0 or above 126: step probes allowed
    int16_t trackingTurnRate;
    uint16_t defaultTurnRate;
    uint8_t turnOption;
    uint8_t approachTargetId;

    // Wander, approach, pursuit, patrol, flee.
    int32_t wanderRadius;
    uint16_t wanderState;        // 0 idle, 1 choosing, 2 walking
    uint16_t wanderTimer;
    uint16_t restLength;
    uint16_t moveLength;
    uint8_t wanderChance;        // power-of-two exponent
    uint8_t wanderStepCount;
    uint8_t wanderStartState;    // 1 = initial delay
    uint8_t lastWanderDirection;
    uint32_t wanderDistanceSq;
    int16_t wanderHeading;
    int16_t wanderCountdown;
    uint32_t wanderTile;
    int32_t approachDistance;
    uint8_t pursuitSubState;
    uint8_t pursuitTargetId;
    std::array<int16_t, 2> pursuitPoint;
    uint8_t lookAroundPhase;     // 1..4
    uint8_t attentionTarget;     // 16 = none
    uint8_t patrolIndex;
    uint8_t patrolRow;           // 0..3
    int8_t patrolStep;           // +1 / -1
    uint8_t patrolReverseChance;
    uint8_t patrolCountdown;
    uint8_t approachBand;        // 0..2
    int16_t fleeCountdown;
    uint32_t fleePoint;
    uint8_t lastApproachTarget;
    uint8_t lastApproachMode;
    uint16_t approachCounter;    // up to 180
    int32_t lastApproachDistance;
    uint32_t lastTargetCoarse;
    uint8_t pursuitCountdown;    // 255
    uint8_t tracking;
    uint16_t spareTracking;
    uint32_t trackedTile;

    uint32_t coarsePosition;     // x/64 bits 0-9, z/64 bits 16-25

    uint8_t lastStateIndex;      // 8 = none
    uint8_t movementClass;       // 0 ground, 1 vertical, 2 straight
    uint16_t viewAngle;

    uint8_t markerTimer;
    uint8_t hitReaction;
    int16_t markerValue;
    uint8_t decisionKind;        // 1 move, 2 act, 7 nothing chosen
    uint8_t highlightCounter;
    int8_t highlightStep;
    uint8_t planState;
    uint8_t tileClass;           // also the navigation area
    uint8_t actionCooldown;
    uint16_t turnRate;
    AiCandidate fallback;
    uint8_t allowedArea;         // tile class copy: the second area allowed with areaChange
    uint8_t reactionDelay;
    int16_t scriptedTimer;
    uint8_t commandTargetId;     // 16 = none
    uint8_t rememberedTargetId;
    uint16_t movementCapability;
    uint32_t scriptedDestination;  // x | z << 16 in world units
    uint32_t destinationTile;
    uint32_t reservedTile;
    std::array<int16_t, 3> stepTarget;  // x, y, z
    uint16_t moveDirection;      // a direction 0..7 or an angle
    int32_t targetX;
    int32_t targetZ;
    int32_t targetHeight;
    uint16_t turnTarget;
    uint16_t spare330;
    AiActorState* scriptedRoute;
    uint32_t movementCooldown;   // the detour word (kDetour*)
    int32_t lastNudgedTile;      // -1 at creation
    uint8_t stuckHold;
    uint8_t alternativeMove;     // the flag of the scripted route's alternative move
    uint8_t detourRepeat;
    uint8_t savedRun;
    uint32_t lastDetourTile;
    AiActorState* nextEngaged;

    std::array<uint32_t, kAiActorCount> relations;
    std::array<uint32_t, kAiActorCount> distancesSq;

    std::array<uint8_t, 2> movementTypes;  // the first in the low byte of the movement-type word
    uint8_t walkSpeed;
    uint8_t runSpeed;
    int32_t counter;
    AiCandidate* selectedCandidate;

    // Route gates, vertical moves, the escape order, the face point.
    uint8_t routeGateInUse;
    std::array<uint8_t, 4> escapeOrder;
    uint8_t keep;
    uint8_t alliance;
    uint8_t allyScratch;
    int32_t gateEntry;
    int32_t verticalMoveCounter;
    int32_t facePointX;
    int32_t facePointZ;
    uint32_t unseenCounter;
    uint32_t spareWord;
    AiBehaviourCallback savedBehaviour;

    std::array<std::array<AiActionSlot, 4>, 6> actionGrid;
    std::array<AiCandidate, 16> candidates;
    std::array<uint8_t, 16> ranked;  // candidate indexes, best first
    int32_t rankedCount;
    std::array<uint8_t, 150> spare;  // free for later fields
    // Hesitation slots {kind, countdown}, one per behaviour mode; slot 6's countdown
    // is the last byte of the record.
    std::array<std::array<uint8_t, 2>, 7> hesitation;
};
static_assert(sizeof(AiActorState) == 1264);
static_assert(offsetof(AiActorState, fleeWanted) == 14 && offsetof(AiActorState, hesitation) == 1250);
inline constexpr uint32_t kAiActorStateBytes = sizeof(AiActorState);
inline constexpr size_t kAiDecisionScratchBytes = 14;

extern std::array<AiActorState*, kAiActorCount> g_AiStateTable;

}  // namespace OV::Game
