#pragma once
// The combat records: the static action definitions, the record of the action being
// carried out (a ring of resolved slots, one result entry per target), the targeting
// block that fills its command slot, and the status rules. All are plain bytes in the
// console's little-endian layout; the action table and the status rules are copied
// whole from the boot executable.

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kActionCount = 256;
inline constexpr int32_t kMaxActionTargets = 255;
inline constexpr int32_t kActionSlotCount = 5;  // 0: the command being targeted, 1..4: the ring
inline constexpr int32_t kTargetEntryCount = 256;
inline constexpr int32_t kStatusRuleCount = 32;

enum Element : uint8_t {
    kElementPhysical = 0,
    kElementAir = 1,
    kElementFire = 2,
    kElementEarth = 3,
    kElementWater = 4,
    kElementLight = 5,
    kElementDark = 6,
};
enum DamageType : uint8_t { kDamageBlunt = 1, kDamageEdged = 2, kDamagePiercing = 3 };
enum ActorClass : uint8_t {
    kClassHuman = 0,
    kClassBeast = 1,
    kClassUndead = 2,
    kClassPhantom = 3,
    kClassDragon = 4,
    kClassEvil = 5,
};
enum CostKind : uint8_t {
    kCostNone = 0,
    kCostMp = 1,  // a spell
    kCostRisk = 2,
    kCostHp = 3,
    kCostWeaponPp = 4,
    kCostNone5 = 5,
    kCostFromStats = 6,  // the actor's own cost kind and amount
    kCostNone7 = 7,
};

// Impact kinds of a result entry.
inline constexpr uint8_t kImpactHurt = 0;
inline constexpr uint8_t kImpactCritical = 1;
inline constexpr uint8_t kImpactBlocked = 3;
inline constexpr uint8_t kImpactNothing = 4;
inline constexpr uint8_t kImpactHelped = 5;
inline constexpr uint8_t kImpactUndecided = 6;

inline constexpr uint8_t kHitChanceNotApplied = 255;

// One static action definition (52 bytes).
struct ActionRecord {
    uint8_t number;    // class number the formulas compare with ranges
    uint8_t effectId;  // hit effect the combat flow starts
    uint8_t flags;     // bit 0 plays effect, bits 1-3 cost kind, bits 4-7 category
    uint8_t cost;
    std::array<uint8_t, 4> rangeShape;  // 255 in byte 0: the weapon's shape; byte 3 bits 0-2 kind
    uint32_t areaShape;                 // bits 0-23 data, 24-26 kind; byte 9 x 32 = fixed reach
    uint8_t recoveryTime;               // 255: the equipped weapon's recovery value
    uint8_t knownFlags;                 // bit 7 known, bit 6 retarget; bits 0-5 carried as loaded
    uint16_t reachFlags;
    std::array<uint8_t, 4> reserved16;
    std::array<uint32_t, 2> effectWords;
    std::array<uint8_t, 24> reserved28;
};

inline constexpr uint8_t kActionKnownBit = 0x80;
inline constexpr uint8_t kActionRetargetBit = 0x40;

inline bool ActionPlaysEffect(const ActionRecord& r) { return (r.flags & 1) != 0; }
inline uint32_t ActionCostKind(const ActionRecord& r) { return (r.flags >> 1) & 7; }
inline uint32_t ActionCategory(const ActionRecord& r) { return r.flags >> 4; }
inline bool IsSpell(const ActionRecord& r) { return ActionCostKind(r) == kCostMp; }

// Fields of an effect word (the same layout in both words).
inline uint32_t EffectCallbackIndex(uint32_t word) { return word & 0x7F; }
inline uint32_t EffectKind(uint32_t word) { return (word >> 7) & 0x3F; }
inline uint32_t HitCallbackIndex(uint32_t word) { return (word >> 13) & 7; }
inline uint32_t AmountCalculatorIndex(uint32_t word) { return (word >> 16) & 0x3F; }
inline uint32_t EffectPower(uint32_t word) { return (word >> 22) & 0x1F; }
inline uint32_t EffectDamageType(uint32_t word) { return (word >> 27) & 3; }
inline uint32_t EffectElement(uint32_t word) { return word >> 29; }

struct ActionTable {
    std::array<ActionRecord, kActionCount> records;
};

// One result entry: what the action will do to one target.
struct CombatResult {
    uint8_t actorSlot;  // 0 = the player
    uint8_t limb;       // body part 0..5
    uint8_t hitChance;  // 0..100 shown, 255 = does not apply
    uint8_t impactKind;
    int16_t hp;
    int16_t mp;
    int16_t risk;
    int16_t strength;
    int16_t intelligence;
    int16_t agility;
    int16_t maxHp;
    int16_t maxMp;
    uint32_t statusSet;
    uint32_t statusClear;
    uint32_t effectFlags;  // two bits per quantity (1 lower, 2 raise, 3 critical lower)
    struct LimbAmount {
        int16_t hp;
        int16_t armourDp;
    };
    std::array<LimbAmount, 6> limbs;
    int16_t weaponDp;
    int16_t weaponPp;
    int16_t armourDp;  // shield and limb armour
    int16_t shieldPp;
    uint32_t targetKind;  // 0 an actor; 1..5 a position held in the first 8 bytes
};

// Bit positions of the 2-bit pairs in effectFlags.
inline constexpr int32_t kFlagsHp = 0;
inline constexpr int32_t kFlagsMp = 2;
inline constexpr int32_t kFlagsRisk = 4;
inline constexpr int32_t kFlagsStrength = 6;
inline constexpr int32_t kFlagsIntelligence = 8;
inline constexpr int32_t kFlagsAgility = 10;
inline constexpr int32_t kFlagsMaxHp = 12;
inline constexpr int32_t kFlagsMaxMp = 14;
inline constexpr int32_t kFlagsStatusDisplay = 16;
inline constexpr int32_t kFlagsWeaponDp = 18;
inline constexpr int32_t kFlagsWeaponPp = 20;
inline constexpr int32_t kFlagsArmourDp = 22;
inline constexpr int32_t kFlagsShieldPp = 24;
inline constexpr int32_t kFlagsMarker = 26;

inline uint32_t ResultFlags(const CombatResult& r, int32_t pair) { return (r.effectFlags >> pair) & 3; }
inline void SetResultFlags(CombatResult& r, int32_t pair, uint32_t value) {
    r.effectFlags = (r.effectFlags & ~(3u << pair)) | ((value & 3u) << pair);
}

// The position of a position entry (its first 8 bytes).
struct ResultPosition {
    int16_t x, y, z;
    uint16_t mark;  // 128: made by retargeting
};
ResultPosition GetResultPosition(const CombatResult& r);
void SetResultPosition(CombatResult& r, const ResultPosition& p);

struct ActionSlot {
    uint16_t action;
    uint8_t element;
    uint8_t damageType;
    CombatResult attacker;
    uint16_t retargeted;
    uint16_t targetCount;
    std::array<CombatResult, kMaxActionTargets> targets;
    std::array<uint8_t, 8> trailing;  // the command's area centre or aimed point
};

// A range or area shape as targeting keeps it.
struct TargetShape {
    uint8_t kind;  // 1 ellipsoid, 2-3 cylinder, 4-5 cone, 6-7 wedge; bit 7 display
    uint8_t shapeClass;
    int16_t yaw;
    uint8_t radiusX;
    uint8_t radiusY;
    uint8_t radiusZ;
    uint8_t pitch;  // angle / 16 + 64
    int16_t x, y, z, w;
};

// One candidate target of the targeting display.
struct TargetEntry {
    int16_t x, y, z, w;
    uint8_t nameIndex;
    uint8_t targetId;
    uint8_t part;
    uint8_t previewKind;
    uint16_t previewAmount;
    uint16_t previewChance;
    uint32_t previewStatus;
    uint8_t previewCategory;
    uint8_t previewDamageType;
    uint8_t previewElement;
    uint8_t targetClass;
};

struct TargetPoint {
    int16_t x, y, z;
    uint16_t cancelled;
};

// The record of the action being carried out, one per session on the heap.
struct ActionState {
    uint32_t chainSteps;  // chained follow-ups; low 2 bits select the ring slot
    uint32_t followUps;
    std::array<ActionSlot, kActionSlotCount> slots;
    // Targeting block.
    uint32_t targetMode;
    uint8_t targetCursor;  // 255 none or cancelled, 240 all entries
    uint8_t windowChoice;
    uint8_t aiWaitFrames;
    uint8_t reserved87135;
    TargetPoint confirmedPoint;
    TargetPoint cursorPoint;
    TargetShape cursorShape;
    TargetShape hitShape;
    std::array<TargetEntry, kTargetEntryCount> entries;
    uint16_t targetEntryCount;
    // Flow block.
    int16_t attackerX, attackerY, attackerZ;  // attacker position for hit reactions
    uint16_t actionTimer;
    uint16_t windowStart;
    uint8_t lastButton;
    uint8_t committedButton;
    uint8_t commitCode;  // 0 none, 1 chain, 2 defense ability
    uint8_t inputLock;
    uint32_t playerActing;
};

inline ActionSlot& CurrentRingSlot(ActionState& state) { return state.slots[1 + (state.chainSteps & 3)]; }

// What a status rule sets, cancels and is blocked by.
struct StatusRule {
    uint32_t applyMask;
    uint8_t duration;
    uint8_t reserved5;
    uint8_t period;
    uint8_t reserved7;
    uint32_t cancelMask;
    uint32_t blockedByMask;
};

// Layout checks: sizes and offsets are part of the records' contract.
static_assert(sizeof(ActionRecord) == 52 && offsetof(ActionRecord, rangeShape) == 4 &&
              offsetof(ActionRecord, areaShape) == 8 && offsetof(ActionRecord, recoveryTime) == 12 &&
              offsetof(ActionRecord, knownFlags) == 13 && offsetof(ActionRecord, reachFlags) == 14 &&
              offsetof(ActionRecord, effectWords) == 20);
static_assert(sizeof(ActionTable) == 13312);
static_assert(sizeof(CombatResult) == 68 && offsetof(CombatResult, hp) == 4 && offsetof(CombatResult, statusSet) == 20 &&
              offsetof(CombatResult, effectFlags) == 28 && offsetof(CombatResult, limbs) == 32 &&
              offsetof(CombatResult, weaponDp) == 56 && offsetof(CombatResult, targetKind) == 64);
static_assert(sizeof(ActionSlot) == 17424 && offsetof(ActionSlot, attacker) == 4 &&
              offsetof(ActionSlot, retargeted) == 72 && offsetof(ActionSlot, targetCount) == 74 &&
              offsetof(ActionSlot, targets) == 76 && offsetof(ActionSlot, trailing) == 17416);
static_assert(sizeof(TargetShape) == 16 && sizeof(TargetEntry) == 24 && sizeof(TargetPoint) == 8);
static_assert(sizeof(ActionState) == 93348 && offsetof(ActionState, slots) == 8 &&
              offsetof(ActionState, targetMode) == 87128 && offsetof(ActionState, cursorShape) == 87152 &&
              offsetof(ActionState, entries) == 87184 && offsetof(ActionState, targetEntryCount) == 93328 &&
              offsetof(ActionState, attackerX) == 93330 && offsetof(ActionState, playerActing) == 93344);
static_assert(sizeof(StatusRule) == 16 && offsetof(StatusRule, cancelMask) == 8 &&
              offsetof(StatusRule, blockedByMask) == 12);

}  // namespace OV::Game
