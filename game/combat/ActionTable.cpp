/*
 * Holds the combat tables as globals and answers what an action costs, whether an actor can use it
 * now and whether the player has learned it. CheckActionCost prices an action through ResolveCost
 * and deducts the price only when commit is nonzero. GetActionUsability joins that query with the
 * recovery timer, the known flag and the statuses in one bit mask. The known flag lives in the
 * action records, where LearnAction and UnpackLearnedActionFlags write it and the group, list and
 * weapon queries read it through IsActionKnown.
 */
#include "game/base/ActionTable.h"

#include "core/Log.h"
#include "game/base/BootImage.h"
#include "game/combat/CombatStats.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

ActionTable g_ActionTable{};
HitChanceCallback* g_HitChanceTable[kHitChanceSlots] = {};
ConditionCallback* g_ConditionTable[kConditionSlots] = {};
AmountCallback* g_AmountCalculatorTable[kAmountSlots] = {};
EffectCallback* g_EffectCallbackTable[kEffectSlots] = {};
uint8_t g_CategoryReactionTable[16] = {};
PlayerLimbStatusTable g_PlayerLimbStatuses{};
uint16_t g_AmountScale[12] = {};
uint8_t g_ActionGroupCounts[4] = {};
const uint8_t* g_ActionGroupLists[4] = {};
uint16_t g_KillThresholds[10][4] = {};
ActionState* g_ActionState = nullptr;
uint8_t g_LearnedActionBits[32] = {};
std::array<std::array<uint8_t, 14>, 2> g_FixedActionLists{};

namespace {

bool IsActionNumber(int32_t action) { return action >= 1 && action < kActionCount; }

// Kind and amount after kind 6 has been resolved through the actor's own bytes.
struct Cost {
    uint32_t kind;
    int32_t amount;
};

Cost ResolveCost(int32_t action, const ActionRecord& record, const ActorStats& stats) {
    Cost cost{ActionCostKind(record), record.cost};
    if (cost.kind == kCostFromStats) cost = {stats.weapon.costType, stats.weapon.cost};
    // From 10 chain steps on, actions 22 to 39 cost a tenth of the squared step count more: 10
    // steps add 10, 25 steps add 62. The 0xFFFF cap keeps the amount within the 16 bits
    // CheckActionCost returns it in.
    if (cost.kind == kCostRisk && action >= 22 && action <= 39 && g_ActionState != nullptr &&
        g_ActionState->chainSteps >= 10) {
        const uint64_t steps = g_ActionState->chainSteps;
        cost.amount = static_cast<int32_t>(std::min<uint64_t>(cost.amount + steps * steps / 10, 0xFFFF));
    }
    return cost;
}

}  // namespace

const ActionRecord& GetActionRecord(int32_t action) {
    return g_ActionTable.records[IsActionNumber(action) ? action : 0];
}

// Unlike GetActionRecord, which falls back to record 0, this answers null for a number outside the
// table.
const uint8_t* GetActionRecordBytes(int32_t action) {
    if (action < 0 || action >= kActionCount) return nullptr;
    return reinterpret_cast<const uint8_t*>(&g_ActionTable.records[action]);
}

// The answer packs the amount in bits 0-15, the resolved kind in bits 16-23 and the affordable
// flag above them. A commit that cannot be paid leaves the stats unchanged.
uint32_t CheckActionCost(int32_t action, ActorStats& stats, int32_t commit) {
    const ActionRecord& record = GetActionRecord(action);
    const Cost cost = ResolveCost(action, record, stats);
    const int32_t a = cost.amount;
    bool affordable = false;
    int32_t reported = a;
    switch (cost.kind) {
        case kCostMp:
            affordable = stats.mp >= a;
            if (commit != 0 && affordable) stats.mp = static_cast<int16_t>(stats.mp - a);
            break;
        case kCostRisk:
            affordable = true;
            // Risk rises instead of being spent, so it is never refused, and it stops at 100: 90
            // plus 15 gives 100.
            if (commit != 0) stats.risk = static_cast<uint16_t>(100 - stats.risk < a ? 100 : stats.risk + a);
            break;
        case kCostHp:
            // The payer must keep 1 HP: a cost of 30 needs 31 HP, and 31 is the amount reported on
            // refusal.
            affordable = stats.hp >= a + 1;
            if (!affordable) reported = a + 1;
            if (commit != 0 && affordable) stats.hp = static_cast<int16_t>(stats.hp - a);
            break;
        case kCostWeaponPp:
            affordable = stats.weapon.pp >= a;
            if (commit != 0 && affordable) stats.weapon.pp = static_cast<uint16_t>(stats.weapon.pp - a);
            break;
        default:
            // Kinds 0, 5 and 7 cost nothing and allow no cost; a kind from the stats
            // outside 1..4 is always affordable.
            affordable = ActionCostKind(record) == kCostFromStats || a == 0;
            break;
    }
    return (static_cast<uint32_t>(reported) & 0xFFFF) | ((cost.kind & 0xFF) << 16) | (affordable ? kCostAffordable : 0);
}

uint32_t CheckActorActionCost(int32_t action, int32_t actorSlot) {
    ActorStats* stats = StatsInSlot(actorSlot);
    if (stats == nullptr) return 0;
    return CheckActionCost(action, *stats, 0);
}

namespace {

// Adds one action's recovery to the stats' timer (saturating); answers the value used.
int32_t AddRecovery(const ActionRecord& record, ActorStats& stats) {
    // A recovery of 255 stands for the weapon's own. The answer leaves out the flag part: flags 8
    // and recovery 10 add (2 + 10) x 256 = 3072 to the timer but answer 10.
    const int32_t r = record.recoveryTime == 255 ? WeaponRecovery(stats) : record.recoveryTime;
    // The flag byte can make (F / 4 + R) x 256 overflow the 16-bit timer: it saturates.
    const int32_t add = (stats.flags / 4 + r) * 256;
    stats.recovery = static_cast<uint16_t>(std::min(stats.recovery + add, 0xFFFF));
    return r;
}

}  // namespace

// Actions 22 to 53 add no recovery. The 1 answered without commit is not a recovery value.
int32_t AddActionRecovery(int32_t action, ActorStats& stats, int32_t commit) {
    if (commit == 0) return 1;
    if (action >= 22 && action <= 53) return 0;
    return AddRecovery(GetActionRecord(action), stats);
}

// 0 means usable now. Bit 0 is a running recovery timer, bit 1 a cost that cannot be paid, bit 2
// an action ruled out by knowledge, status or stance; an affordable but unlearned action during
// recovery gives the player 5.
int32_t GetActionUsability(int32_t actorSlot, int32_t action) {
    ActorStats* stats = StatsInSlot(actorSlot);
    if (stats == nullptr) return 7;
    int32_t result = stats->recovery != 0 ? 1 : 0;
    if ((CheckActionCost(action, *stats, 0) & kCostAffordable) == 0) result |= 2;
    if (actorSlot == 0 && IsActionKnown(action) == 0) result |= 4;
    // Status bit 12 blocks actions up to 140, bit 13 those from 141 to 223, which also need a
    // nonzero low stance byte. Higher numbers skip both tests.
    if (action <= 140) {
        if ((stats->statuses & (1u << 12)) != 0) result |= 4;
    } else if (action <= 223) {
        const Actor* actor = ActorInSlot(actorSlot);
        if ((stats->statuses & (1u << 13)) != 0 || actor == nullptr || (actor->stance & 0xFF) == 0) result |= 4;
    }
    return result;
}

int32_t IsActionKnown(int32_t action) {
    if (!IsActionNumber(action)) return 0;
    return (g_ActionTable.records[action].knownFlags & kActionKnownBit) != 0 ? 1 : 0;
}

void LearnAction(int32_t action) {
    if (IsActionNumber(action)) g_ActionTable.records[action].knownFlags |= kActionKnownBit;
}

std::span<const uint8_t> ActionGroupActions(int32_t group) {
    if (group < 0 || group >= 4 || g_ActionGroupLists[group] == nullptr) return {};
    size_t count = g_ActionGroupCounts[group];
    const std::span<const uint8_t> data = BattleDataFrom(g_ActionGroupLists[group]);
    // The list is a bare pointer with a separate count, so the count is clipped to the battle data
    // left after it. An empty answer leaves the count as stored.
    if (!data.empty() && data.size() < count) {
        Core::LogFormat(Core::LogLevel::Warn, "combat", "action group {}: {} actions run past the battle data; {} kept",
                        group, count, data.size());
        count = data.size();
    }
    return {g_ActionGroupLists[group], count};
}

int32_t IsAnyActionKnownInGroup(int32_t group) {
    for (uint8_t action : ActionGroupActions(group)) {
        if (IsActionKnown(action) != 0) return 1;
    }
    return 0;
}

bool IsAnyActionKnownInList(int32_t list) {
    if (list < 0 || list > 1) return false;
    for (uint8_t id : g_FixedActionLists[static_cast<size_t>(list)]) {
        // A 0 ends a list that fills fewer than its 14 entries.
        if (id == 0) break;
        if (IsActionKnown(id) != 0) return true;
    }
    return false;
}

// Bits run from the top of each byte down: action 10 is mask 0x20 of byte 1. An action whose bit
// is clear loses its known flag, even one LearnAction set since, because LearnAction does not
// write the packed bits.
void UnpackLearnedActionFlags() {
    for (int32_t n = 0; n < kActionCount; ++n) {
        uint8_t& flags = g_ActionTable.records[n].knownFlags;
        const bool learned = (g_LearnedActionBits[n / 8] & (0x80 >> (n % 8))) != 0;
        flags = static_cast<uint8_t>((flags & 0x7F) | (learned ? kActionKnownBit : 0));
    }
}

int32_t IsAnyWeaponActionKnown() {
    const Actor* player = ActorInSlot(0);
    if (player == nullptr) return 0;
    const int32_t c = player->weaponClass;
    if (c < 1 || c > 10) {
        Core::LogFormat(Core::LogLevel::Error, "combat.result", "weapon class {} outside 1..10: no weapon arts", c);
        return 0;
    }
    for (int32_t i = 0; i < 4; ++i) {
        // Each class has four consecutive actions: class 1 has 184 to 187, class 10 has 220 to
        // 223.
        if (IsActionKnown(180 + 4 * c + i) != 0) return 1;
    }
    return 0;
}

void ResetActionTableState() {
    g_ActionTable = {};
    std::fill(std::begin(g_HitChanceTable), std::end(g_HitChanceTable), nullptr);
    std::fill(std::begin(g_ConditionTable), std::end(g_ConditionTable), nullptr);
    std::fill(std::begin(g_AmountCalculatorTable), std::end(g_AmountCalculatorTable), nullptr);
    std::fill(std::begin(g_EffectCallbackTable), std::end(g_EffectCallbackTable), nullptr);
    std::memset(g_CategoryReactionTable, 0, sizeof g_CategoryReactionTable);
    g_PlayerLimbStatuses = {};
    std::memset(g_AmountScale, 0, sizeof g_AmountScale);
    std::memset(g_ActionGroupCounts, 0, sizeof g_ActionGroupCounts);
    std::fill(std::begin(g_ActionGroupLists), std::end(g_ActionGroupLists), nullptr);
    std::memset(g_KillThresholds, 0, sizeof g_KillThresholds);
    std::memset(g_LearnedActionBits, 0, sizeof g_LearnedActionBits);
    for (auto& list : g_FixedActionLists) list.fill(0);
    g_ActionState = nullptr;
}

}  // namespace OV::Game
