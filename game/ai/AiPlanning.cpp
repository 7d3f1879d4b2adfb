/*
 * Plans the combat actions of the room's AI actors by trying each usable action on a copy of the
 * battle's conditions and ranking the outcomes. A pass binds a shared work area, prepares every
 * listed actor, then lets each think in turn. Thinking saves the live stats, ages them to three
 * points in time, collects candidates at each, and restores the stats before the final ranking is
 * checked. The exclusion table, the condition entries and the room's AI clock are shared by all
 * these steps, so thinking needs a bound work area and runs one actor at a time.
 */
#include "game/ai/AiPlanning.h"
#include "game/ai/AiThinkModuleData.h"
#include "game/base/TestSeams.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiFlyer.h"
#include "game/ai/AiReactions.h"
#include "game/ai/RoomAi.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/GameHeap.h"
#include "game/base/Random.h"
#include "game/base/ScriptFlags.h"
// Kept pair with combat: the AI weighs and begins combat actions, and combat tells the AI
// what became of them (reactions, plans, defeats).
#include "game/combat/ActionResolution.h"  // calls BuildAiActionCandidate, PreviewActionOnTarget

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

// Non-null while ThinkActor ages the live ActorStats in place. The block holds what
// RestoreStatSnapshots has to put back.
uint8_t* g_AiStatSnapshots = nullptr;
// Points at the work area of the running pass and is null between passes. Exclusion and
// CacheFallbackCandidate stop fatally when they need it and it is null.
AiPlannerWork* g_AiPlannerWork = nullptr;
int32_t g_AiFallbackCount = 0;
// One bit per action slot, 4 * row + column, so the slot in row 5, column 3 is bit 23. A set bit
// means that slot has already been offered to the fallback cache.
uint32_t g_AiFallbackMask = 0;
// Indexed by actor id. ScoreCondition refills it from the stats before every simulation, so the
// outcome of one candidate does not leak into the next.
std::array<AiConditionEntry, kAiActorCount> g_AiConditionSnapshot{};
std::array<uint16_t, 2> g_AiStatusDivisors{};
// Each mask pairs by index with an entry of ActorStats::statusTimers. A zero mask matches no
// status, so its timer is ignored.
std::array<uint32_t, 5> g_AiTimedStatusMasks{};
std::array<AiThinkExtras, kAiActorCount> g_AiThinkExtras{};
uint32_t g_AiPlanningPasses = 0;

namespace {

constexpr uint32_t kStatusDrain = 1u << 14, kStatusRegenerate = 1u << 17, kStatusCrippled = 1u << 4;
// Bit 12 blocks actions of cost kind 1 and counts as an affliction only for actors with an mp
// reserve. Bit 13 leaves only cost kinds 1 and 2 usable.
constexpr uint32_t kStatusMpWeight = 1u << 12, kStatusSpellsOnly = 1u << 13;
// The long horizon lies beyond the 2880 frames after which AdvanceSimulatedTime begins to heal
// body parts, so the last horizon sees that healing.
constexpr int32_t kHorizonLong = 2900, kHorizonMiddle = 455;

[[noreturn]] void FatalSnapshot(int32_t id, const void* stats) {
    Core::FatalStopFormat("ai", "Invalid condition snapshot actor={} stats={}", id, stats);
}

RoomAiState* Room() {
    if (g_RoomAiState == nullptr) FatalAiError("AI planning requires room state");
    return g_RoomAiState;
}

// The listed actors, checked: an id out of range or a missing stats record is fatal.
template <typename F>
void ForEachPlannedActor(F&& f) {
    // Ids double as visited marks. A repeated id, from a loop in the list or a duplicate, stops
    // the program instead of walking on, so the callback runs at most 16 times.
    uint32_t seen = 0;
    for (Actor* a = g_ActorTable[0]; a != nullptr; a = a->next) {
        if (a->id < 0 || a->id > 15 || a->stats == nullptr) FatalSnapshot(a->id, a->stats);
        if ((seen >> a->id) & 1) FatalAiError("AI behavior actor list contains a cycle");
        seen |= 1u << a->id;
        f(a);
    }
}

// Returns a reference, so callers both test and write the mark. A 1 means the acting actor already
// holds a candidate for this action on this target, and BuildCandidates then skips the pair.
uint8_t& Exclusion(uint32_t target, uint32_t action) {
    if (g_AiPlannerWork == nullptr) FatalAiError("AI candidate exclusion table is not initialized");
    return g_AiPlannerWork->exclusion[target & 15][action & 255];
}

// Scales to 128 for a full value: 50 of 200 gives 32. A zero maximum, such as missing equipment,
// yields 0 instead of a division by zero.
int32_t Ratio(int32_t value, int32_t maximum) { return maximum == 0 ? 0 : value * 128 / maximum; }

// Row takes bits 0-2, column 3-4, action 5-12 and ready time 13-28. Row 2, column 1, action 10,
// ready 455 packs as 2 + 8 + 320 + 3727360 = 3727690. A ready time above 65535 loses its upper
// bits.
uint32_t BuildSlotWord(uint32_t row, uint32_t column, uint32_t action, uint32_t ready) {
    return (row & 7) | (column & 3) << 3 | (action & 0xff) << 5 | (ready & 0xffff) << 13;
}

}  // namespace

// The caller keeps ownership and must hand over zeroed memory, because only the fallback
// bookkeeping is reset here and stale exclusion marks would hide candidates.
void BindPlannerWork(AiPlannerWork* work) {
    g_AiPlannerWork = work;
    g_AiFallbackCount = 0;
    g_AiFallbackMask = 0;
}

// Drops the pointers without freeing anything. A saved stat block has to go through
// RestoreStatSnapshots first, as ThinkActor does, or the aged stats stay in place.
void ClearPlannerWork() {
    g_AiPlannerWork = nullptr;
    g_AiStatSnapshots = nullptr;
    g_AiFallbackCount = 0;
    g_AiFallbackMask = 0;
}

void CopyCandidate(AiCandidate* destination, const AiCandidate* source) { *destination = *source; }

// Mode 2 adds and every other mode subtracts, then the result is held within 0..maximum. With
// value 30, maximum 50 and delta 40, mode 2 gives 50 and mode 1 gives 0.
int32_t ApplyStatDelta(int32_t value, int32_t maximum, int32_t delta, int32_t mode) {
    if (maximum < 0) FatalAiError("AI simulated stat delta requires a nonnegative maximum");
    const int32_t v = mode == 2 ? value + delta : value - delta;
    return std::clamp(v, 0, maximum);
}

// Sums the table weights of the active statuses and lowers the result for an actor that is down or
// weak. ConditionScore multiplies it by 6, so a status can outweigh a good deal of hp.
int32_t ConditionWeight(const AiConditionEntry& e) {
    int32_t weight = 0;
    const AiActorState* owner = g_AiStateTable[e.actorId & 15];
    // Only the set bits (usually none) are visited.
    for (uint32_t bits = e.statuses; bits != 0; bits &= bits - 1) {
        const int32_t bit = __builtin_ctz(bits);
        // Bit 12 concerns mp, so it has no weight for an actor without an mp reserve or without AI
        // state.
        if (bit == 12 && (owner == nullptr || owner->mpReserve == 0)) continue;
        weight += kConditionWeights[bit];
    }
    // The two penalties exclude each other. The lower limit is 44/128 of the maximum, compared
    // without dividing: at maximum 100, hp 34 gives 4352 against 4400 and takes the 84, while hp
    // 35 gives 4480 and does not.
    if (e.hp == 0) weight -= 128;
    else if (e.hp * 128 < e.maximumHp * 44) weight -= 84;
    return weight;
}

int32_t ConditionScore(int32_t weight, int32_t hpRatio, int32_t mpRatio, int32_t extraRatio) {
    // Summed in 64 bits so that the range check sees the true value before it is narrowed. Hp
    // counts four times as much as mp: weight 0, hp ratio 128, mp ratio 64 and no extras give 576.
    const int64_t v = 6ll * weight + 4ll * static_cast<int16_t>(hpRatio) + static_cast<int16_t>(mpRatio) +
                      2ll * static_cast<int16_t>(extraRatio);
    if (v < INT32_MIN || v > INT32_MAX) FatalAiError("AI condition score exceeds its signed priority range");
    return static_cast<int32_t>(v);
}

// With no status weight, and hp, mp, weapon and shield points all full, the score is 4 * 128 + 128
// + 2 * 256 = 1152.
int32_t ScoreConditionEntry(const AiConditionEntry& e) {
    const int32_t extra = Ratio(e.extraA, e.extraMaximumA) + Ratio(e.extraB, e.extraMaximumB);
    return ConditionScore(ConditionWeight(e), Ratio(e.hp, e.maximumHp), Ratio(e.mp, e.maximumMp), extra);
}

void RefreshConditionSnapshot() {
    ForEachPlannedActor([](Actor* a) {
        const ActorStats& s = *a->stats;
        AiConditionEntry& e = g_AiConditionSnapshot[a->id];
        e.actorId = static_cast<uint32_t>(a->id) & 15;
        e.hp = static_cast<uint16_t>(s.hp);
        e.maximumHp = static_cast<uint16_t>(s.maximumHp);
        e.mp = static_cast<uint16_t>(s.mp);
        e.maximumMp = static_cast<uint16_t>(s.maximumMp);
        e.statuses = s.statuses;
        e.extraA = s.weapon.pp;
        e.extraMaximumA = s.weapon.maximumPp;
        e.extraB = s.shield.pp;
        e.extraMaximumB = s.shield.maximumPp;
    });
}

// Caches the needs that IsTargetEligible matches against helping actions. It has to run again
// after the stats change, which AdvanceSimulatedTime does at the end of each actor's step. Hp at
// exactly half does not count as below half.
void RefreshPlanningFlags(AiActorState* state) {
    if (state == nullptr || state->actor == nullptr || state->stats == nullptr)
        FatalAiError("AI planning requires an actor and its stats");
    const ActorStats& s = *state->stats;
    state->hpBelowHalf = 2 * s.hp < s.maximumHp ? 1 : 0;
    // An actor with no mp reserve is not reported as low, however little mp it has. Otherwise
    // falling below either the reserve or half the maximum is enough.
    state->mpLow = state->mpReserve != 0 && (s.mp < state->mpReserve || 2 * s.mp < s.maximumMp) ? 1 : 0;
    // The mask includes the crippled, spells-only and drain bits. Bit 12 is tested apart because
    // it matters only to an actor that keeps an mp reserve.
    state->statusAfflicted =
        (s.statuses & 0xe2b0) != 0 || ((s.statuses & kStatusMpWeight) != 0 && state->mpReserve != 0) ? 1 : 0;
}

// Stores the answer in the slot's kSlotUsable flag as well as returning it. BuildCandidates and
// ScoreCandidateRows read only the flag, so they see the stats as of the last call here.
int32_t CheckActionSlotUsable(AiActorState* state, int32_t row, int32_t column) {
    if (row < 0 || row > 5 || column < 0 || column > 3) FatalAiError("AI planning action slot is out of bounds");
    if (state == nullptr || state->actor == nullptr || state->stats == nullptr)
        FatalAiError("AI planning requires an actor and its stats");
    const ActorStats& s = *state->stats;
    const uint32_t action = s.actionGrid[row][column].actionId;
    if (action >= 256) FatalAiError("AI action ID is out of bounds");
    const ActionRecord& r = GetActionRecord(static_cast<int32_t>(action));
    const uint32_t kind = ActionCostKind(r), cost = r.cost;
    // The grid row doubles as the index of the body part that performs the action. A part at 1 hp
    // or less disables all four slots of its row.
    bool usable = s.bodyParts[row].hp > 1;
    if (usable && (s.statuses & kStatusSpellsOnly) != 0 && kind != 1 && kind != 2) usable = false;
    if (usable) {
        switch (kind) {
        // Negative mp is raised to 0 before the unsigned comparison, where it would otherwise
        // become a huge number and pay for anything.
        case 1: usable = static_cast<uint32_t>(std::max<int32_t>(s.mp, 0)) >= cost && (s.statuses & kStatusMpWeight) == 0; break;
        // Paying with hp must leave at least half the maximum: with maximum 200 and cost 30, the
        // actor needs 130 hp.
        case 3: usable = s.hp >= s.maximumHp / 2 + static_cast<int32_t>(cost); break;
        case 4: usable = s.weapon.pp >= cost; break;  // the weapon points pay
        default: break;
        }
    }
    AiActionSlot& slot = state->actionGrid[row][column];
    slot.flags = static_cast<uint8_t>(usable ? slot.flags | kSlotUsable : slot.flags & ~kSlotUsable);
    return usable ? 1 : 0;
}

// Expects the candidate's helps and harms bits to be set already. Helping rules out hostile
// targets and harming rules out all others, so a candidate carrying both bits fits nobody. One
// carrying neither passes for any target of a friendly or hostile class, apart from the self
// exclusion.
int32_t IsTargetEligible(const AiActorState* state, const AiCandidate* c, int32_t target) {
    if (state == nullptr || c == nullptr) FatalAiError("AI target eligibility requires state and candidate");
    if (target < 0 || target > 15) FatalAiError("AI target actor ID is out of bounds");
    const uint32_t row = CandidateRow(*c);
    if (row > 5) FatalAiError("AI planning action slot is out of bounds");
    const AiActorState* t = g_AiStateTable[target];
    const uint32_t cls = RelationClass(state->relations[target]);
    if (t == nullptr || cls == kClassUnset || cls == kClassNeutral) return 0;
    const uint16_t actionFlags = GetActionRecord(static_cast<int32_t>(CandidateAction(*c))).reachFlags;
    if ((c->flags & kCandidateHelps) != 0) {
        if (cls == kClassHostile) return 0;
        // Bit 0x100 waives the need test. Otherwise one of bits 9, 10 and 11 has to meet its
        // counterpart in the target: an affliction, low mp or low hp. This keeps a heal from being
        // planned for a healthy ally.
        if ((actionFlags & 0x100) == 0) {
            const bool match = ((actionFlags >> 9) & 1 && t->statusAfflicted) || ((actionFlags >> 10) & 1 && t->mpLow) ||
                               ((actionFlags >> 11) & 1 && t->hpBelowHalf);
            if (!match) return 0;
        }
    }
    if ((c->flags & kCandidateHarms) != 0 && cls != kClassHostile) return 0;
    const AiActionSlot& slot = state->actionGrid[row][CandidateColumn(*c)];
    if ((slot.flags & kSlotSelfExcluded) != 0 && target == state->actorId) return 0;
    return 1;
}

// Copies the candidate into the next free place and gives it the last rank, so the list needs
// sorting afterwards. A full list or a zero priority drops it silently, and the exclusion mark is
// then left unset so the pair can be tried again.
void AppendCandidate(AiActorState* state, const AiCandidate* c) {
    if (state == nullptr || c == nullptr) FatalAiError("AI candidate append requires state and candidate");
    if (state->rankedCount < 0 || state->rankedCount > 16) FatalAiError("AI candidate count is out of bounds");
    if (state->rankedCount == 16 || CandidatePriority(*c) == 0) return;
    Exclusion(CandidateTarget(*c), CandidateAction(*c)) = 1;
    const int32_t k = state->rankedCount++;
    state->candidates[k] = *c;
    state->ranked[k] = static_cast<uint8_t>(k);
}

void CacheFallbackCandidate(const AiCandidate* c, const ActionRecord* action) {
    if (c == nullptr || action == nullptr) FatalAiError("AI fallback cache requires candidate and action");
    // Only actions with this bit may serve as a fallback, and only the first target offered for
    // each slot is kept.
    if ((action->reachFlags & 0x40) == 0) return;
    const uint32_t row = CandidateRow(*c);
    if (row > 5) FatalAiError("AI fallback action slot is out of bounds");
    const uint32_t bit = 1u << (4 * row + CandidateColumn(*c));
    if ((g_AiFallbackMask & bit) != 0) return;
    if (g_AiFallbackCount > 16) FatalAiError("AI fallback cache count is out of bounds");
    // The slot is marked even when the cache is full, since 24 slots compete for 16 places. Row 2,
    // column 3 is bit 11.
    g_AiFallbackMask |= bit;
    if (g_AiFallbackCount < 16) {
        if (g_AiPlannerWork == nullptr) FatalAiError("AI fallback cache storage is not initialized");
        g_AiPlannerWork->fallback[g_AiFallbackCount++] = *c;
    }
}

namespace {

// Takes the middle entry as pivot, gathers higher scores in front of it and repeats on both sides.
// Scores 5, 9, 7 take pivot 9 and become 9, 5, 7, then the rest takes pivot 5 and gives 9, 7, 5.
// Entries with equal scores may change their order.
void QuickSortDescending(AiCandidate** a, int32_t first, int32_t last) {
    while (first < last) {
        const int32_t mid = first + (last - first) / 2;
        std::swap(a[first], a[mid]);
        const int32_t pivot = a[first]->score;
        int32_t m = first;
        for (int32_t i = first + 1; i <= last; ++i)
            if (a[i]->score > pivot) std::swap(a[++m], a[i]);
        std::swap(a[first], a[m]);
        // The smaller side recurses, the larger one loops: the depth stays logarithmic.
        if (m - first < last - m) {
            QuickSortDescending(a, first, m - 1);
            first = m + 1;
        } else {
            QuickSortDescending(a, m + 1, last);
            last = m - 1;
        }
    }
}

// Sorts ranked entries [from, from + n) by score, highest first.
void SortRankedRange(AiActorState* state, int32_t from, int32_t n) {
    if (n < 2) return;
    std::array<AiCandidate*, kAiCandidateCount> p{};
    for (int32_t k = 0; k < n; ++k) p[k] = RankedCandidate(state, from + k);
    SortCandidatePointers(p.data(), 0, n - 1);
    // The candidates themselves stay where they are. Subtracting the start of the array turns each
    // sorted pointer back into the index that ranked stores.
    for (int32_t k = 0; k < n; ++k) state->ranked[from + k] = static_cast<uint8_t>(p[k] - state->candidates.data());
}

}  // namespace

// Checks the bounds and every pointer before anything moves, so the sort itself needs no checks. A
// range with last below first is accepted and sorts nothing.
void SortCandidatePointers(AiCandidate** array, int32_t first, int32_t last) {
    if (first < 0 || first > 256 || last + 1 > 256) {
        Core::FatalStop("sort", "Pointer-sort indices exceed the original byte-index range");
    }
    if (array == nullptr) {
        Core::FatalStop("sort", "Pointer sort requires an array");
    }
    for (int32_t k = first; k <= last; ++k) {
        if (array[k] == nullptr) {
            Core::FatalStop("sort", "Pointer sort contains a null record");
        }
    }
    QuickSortDescending(array, first, last);
}

void SortCandidates(AiActorState* state) {
    if (state->rankedCount < 0 || state->rankedCount > 16) FatalAiError("AI candidate sort count is out of bounds");
    SortRankedRange(state, 0, state->rankedCount);
}

// Goes down the first count ranks and lets each roll against its priority, so a good but unlikely
// action does not win each time. The first to pass takes the lead, and if none passes the order
// stands.
void PromoteCandidate(AiActorState* state, int32_t count) {
    if (count < 0 || count > state->rankedCount || state->rankedCount > 16)
        FatalAiError("AI candidate promotion count is out of bounds");
    for (int32_t j = 0; j < count; ++j) {
        const AiCandidate* c = RankedCandidate(state, j);
        const uint32_t priority = CandidatePriority(*c);
        if (priority == 0) continue;
        // The cap of 76 lets at most 76 of the 128 possible rolls pass, so even a certain hit can
        // be passed over for the next rank.
        if (static_cast<uint32_t>(NextRandom() & 127) < std::min<uint32_t>(priority, 76)) {
            std::swap(state->ranked[0], state->ranked[j]);
            // The swap leaves the old leader at rank j, out of order. Re-sorting ranks 1 to count
            // - 1 repairs that, and entries beyond count stay behind.
            SortRankedRange(state, 1, count - 1);
            return;
        }
    }
}

// Takes the hit chance of the first preview entry that matches the candidate's target. A target
// absent from the preview gets priority 0, which AppendCandidate rejects.
void ApplyPreviewPriority(AiCandidate* c, const ActionSlot& preview) {
    uint32_t p = 0;
    const uint32_t target = CandidateTarget(*c);
    const int32_t n = std::min<int32_t>(preview.targetCount, kMaxActionTargets);
    for (int32_t k = 0; k < n; ++k) {
        if (preview.targets[k].actorSlot == target) {
            p = preview.targets[k].hitChance;
            break;
        }
    }
    // Stretches a percentage to the 0..127 rolls: 100 becomes 100 + 25 + 3 = 128, which beats
    // every roll, and 50 becomes 50 + 12 + 1 = 63.
    SetCandidatePriority(*c, (p + p / 4 + p / 32) & 255);
}

namespace {

void ApplyResultTo(AiConditionEntry& e, const CombatResult& r) {
    const auto apply = [&](uint16_t& value, uint16_t maximum, int16_t delta, int32_t pair) {
        // Each stat has its own flag pair in the result. Zero means the stat is unaffected, and
        // other values go to ApplyStatDelta as its mode.
        const uint32_t mode = ResultFlags(r, pair);
        if (mode == 0) return;
        value = static_cast<uint16_t>(ApplyStatDelta(static_cast<int16_t>(value), static_cast<int16_t>(maximum), delta,
                                                     static_cast<int32_t>(mode)));
    };
    apply(e.hp, e.maximumHp, r.hp, kFlagsHp);
    apply(e.mp, e.maximumMp, r.mp, kFlagsMp);
    apply(e.extraA, e.extraMaximumA, r.weaponPp, kFlagsWeaponPp);
    apply(e.extraB, e.extraMaximumB, r.shieldPp, kFlagsShieldPp);
    // Clearing comes last, so a status named in both sets ends up cleared.
    e.statuses = (e.statuses | r.statusSet) & ~r.statusClear;
}

}  // namespace

// Changes only the condition entries, not the live stats. The attacker pays the action's cost
// before its own result is applied, and each step is clamped, so the order can affect the outcome
// near 0 or the maximum.
void ApplySimulatedResult(const ActionSlot& preview) {
    const CombatResult& attacker = preview.attacker;
    AiConditionEntry& a = g_AiConditionSnapshot[attacker.actorSlot & 15];
    if (preview.action < kActionCount) {
        const ActionRecord& record = GetActionRecord(preview.action);
        const uint32_t kind = ActionCostKind(record);
        const int32_t cost = record.cost;
        if (kind == 1) a.mp = static_cast<uint16_t>(ApplyStatDelta(static_cast<int16_t>(a.mp), static_cast<int16_t>(a.maximumMp), cost, 1));
        else if (kind == 6) a.extraA = static_cast<uint16_t>(ApplyStatDelta(static_cast<int16_t>(a.extraA), static_cast<int16_t>(a.extraMaximumA), cost, 1));
        else if (kind == 3) a.hp = static_cast<uint16_t>(ApplyStatDelta(static_cast<int16_t>(a.hp), static_cast<int16_t>(a.maximumHp), cost, 1));
    }
    ApplyResultTo(a, attacker);
    // Only the entries up to the slot's target count are filled.
    const int32_t n = std::min<int32_t>(preview.targetCount, kMaxActionTargets);
    for (int32_t k = 0; k < n; ++k) {
        const CombatResult& r = preview.targets[k];
        if (r.targetKind != 0) continue;
        ApplyResultTo(g_AiConditionSnapshot[r.actorSlot & 15], r);
    }
}

// Builds a preview and applies it to the condition entries. It returns 0 with the entries
// untouched when no preview can be made, and ScoreCondition then sets the priority to 0.
int32_t SimulateAction(AiActorState* state, AiCandidate* c, int32_t mode) {
    ActionSlot& preview = g_AiPlannerWork->preview;
    const int32_t action = static_cast<int32_t>(CandidateAction(*c));
    const int32_t target = static_cast<int32_t>(CandidateTarget(*c));
    const int32_t part = static_cast<int32_t>(CandidatePart(*c));
    uint32_t ok = 0;
    if (mode == 3) {
        const ActorModel* tm = g_ActorModelTable[target];
        if (tm == nullptr) return 0;
        const Render::ShortVector from{state->x, state->y, state->z, 0};
        // Subtracting the height offset from y moves the aim point from the model's origin by the
        // target's eye height, which BuildCandidates stored in the candidate.
        const Render::ShortVector to{tm->x, static_cast<int16_t>(tm->y - static_cast<int32_t>(CandidateHeightOffset(*c))), tm->z, 0};
        ok = BuildAiActionCandidate(action, state->actorId, target, part, from, to, preview);
    } else {
        ok = g_TestSeams.aiPreview != nullptr ? g_TestSeams.aiPreview(action, state->actorId, target, part, preview)
                                               : PreviewActionOnTarget(action, state->actorId, target, part, preview);
    }
    if (ok == 0) return 0;
    ApplySimulatedResult(preview);
    return 1;
}

// Rates the battle as it would stand after the action: friendly conditions add, others subtract.
// Mode 0 simulates nothing and so rates the present state, which BuildCandidates uses as its
// baseline.
void ScoreCondition(AiActorState* state, AiCandidate* c, int32_t mode, const ActionRecord* action) {
    // Actions with this bit are rejected on 115 of the 128 possible rolls, which makes them rare
    // whatever their effect.
    if (action != nullptr && (action->reachFlags & 0x20) != 0 && (NextRandom() & 127) < 115) {
        c->score = kCandidateRejected;
        return;
    }
    int64_t score = 0;
    uint32_t priority = kCandidatePriorityNeutral;
    int32_t bonus = 0;
    SetCandidatePriority(*c, priority);
    RefreshConditionSnapshot();
    // A cautious actor takes these actions without simulating them. The conditions stay as they
    // are, and the bonus of 1 adds 128 to the final score.
    if (state->cautious != 0 && action != nullptr && (action->reachFlags & 0x10) != 0) {
        priority = 40;
        bonus = 1;
        SetCandidatePriority(*c, priority);
    } else if (mode >= 1 && mode <= 3) {
        if (SimulateAction(state, c, mode) != 0) ApplyPreviewPriority(c, g_AiPlannerWork->preview);
        else SetCandidatePriority(*c, 0);
        priority = CandidatePriority(*c);
    }
    ForEachPlannedActor([&](Actor* a) {
        const uint32_t cls = RelationClass(state->relations[a->id]);
        if (cls == kClassNeutral) return;
        const int32_t v = ScoreConditionEntry(g_AiConditionSnapshot[a->id]);
        // Neutral actors were skipped above, so every class other than friendly counts against the
        // action here.
        score += cls == kClassFriendly ? v : -v;
    });
    // The factor 128 puts the condition balance ahead of the priority, which mostly decides
    // between equal outcomes. A balance of 20 with priority 63 gives 2560 + 63 = 2623.
    c->score = static_cast<int32_t>((score + bonus) * 128 + priority);
}

// Tries each usable slot on every listed actor and keeps at most one candidate per pair, and only
// if it beats doing nothing. The horizon becomes the ready time, and the stats are expected to
// have been aged to that point already.
void BuildCandidates(AiActorState* state, int32_t horizon) {
    AiCandidate baseline{};
    baseline.range = 256;
    SetCandidateReadyTime(baseline, static_cast<uint32_t>(horizon));
    ScoreCondition(state, &baseline, 0, nullptr);
    const ActorStats& stats = *state->stats;
    for (uint32_t row = 0; row < 6; ++row) {
        for (uint32_t column = 0; column < 4; ++column) {
            const uint32_t action = stats.actionGrid[row][column].actionId;
            const AiActionSlot& slot = state->actionGrid[row][column];
            if (action == 0 || action > 255 || (slot.flags & kSlotUsable) == 0) continue;
            const ActionRecord& record = GetActionRecord(static_cast<int32_t>(action));
            AiCandidate w{};
            w.slot = BuildSlotWord(row, column, action, static_cast<uint32_t>(horizon));
            uint32_t flags = 0;
            if ((record.reachFlags & 0x2080) != 0) flags |= kCandidateKeepDistance;
            if ((record.reachFlags & 0x1000) != 0) flags |= kCandidateIgnoresLine;
            if ((slot.flags & kSlotAreaKind) != 0) flags |= kCandidateIgnoresBlock;
            // The minimum distance sits in bits 6-21 of the flag word, above the single-bit flags.
            flags |= (SlotMinDistance(slot) & 0xffff) << 6;
            w.range = static_cast<uint32_t>(slot.range);
            const uint32_t mode = SlotTargetMode(slot);
            ForEachPlannedActor([&](Actor* a) {
                const int32_t target = a->id;
                if (g_AiStateTable[target] == nullptr || mode == 0) return;
                SetCandidateTarget(w, static_cast<uint32_t>(target));
                // One record is reused for all targets of the slot, so the flags start afresh
                // here. Otherwise the harms and helps bits of the previous target would remain.
                w.flags = flags;
                if (ActionHarmsTarget(static_cast<int32_t>(action), target) != 0) w.flags |= kCandidateHarms;
                if (ActionHelpsTarget(static_cast<int32_t>(action), target) != 0) w.flags |= kCandidateHelps;
                if ((slot.flags & kSlotLongReach) != 0 && (w.flags & kCandidateHarms) != 0) w.flags |= kCandidateFollowUp;
                // Eligibility reads the harms and helps bits, so it has to follow them. The
                // exclusion test keeps an action already kept for a nearer horizon from being
                // planned again on the same target.
                if (IsTargetEligible(state, &w, target) == 0 || Exclusion(static_cast<uint32_t>(target), action) != 0) return;
                if (mode == 1) {
                    ScoreCondition(state, &w, 1, &record);
                    CacheFallbackCandidate(&w, &record);
                    if (w.score > baseline.score) AppendCandidate(state, &w);
                    return;
                }
                // The first copy collects the highest score among variants that also pass a roll
                // against their priority, the second the highest score regardless of luck. Both
                // start at the baseline, so a variant has to beat doing nothing.
                AiCandidate best = baseline, second = baseline;
                const auto consider = [&](int32_t scoreMode) {
                    ScoreCondition(state, &w, scoreMode, &record);
                    if (static_cast<uint32_t>(NextRandom() & 127) < CandidatePriority(w) && w.score > best.score) best = w;
                    if (w.score > second.score) second = w;
                };
                const ActorStats& ts = *a->stats;
                if (mode == 2) {
                    int32_t lastWithHp = -1;
                    for (int32_t part = 0; part < 6; ++part) {
                        if (ts.bodyParts[part].hp <= 0) continue;
                        lastWithHp = part;
                        SetCandidatePart(w, static_cast<uint32_t>(part));
                        consider(2);
                    }
                    const int32_t r = NextRandom();
                    // Adds a value of 0..3 and two single bits, which favours the middle parts: of
                    // 16 bit patterns, parts 0 to 5 get 1, 3, 4, 4, 3 and 1. For r = 13 the sum is
                    // 1 + 1 + 1 = 3. It affects only the fallback copy, as the best variants are
                    // already saved.
                    const int32_t pick = (r & 3) + ((r >> 2) & 1) + ((r >> 3) & 1);
                    SetCandidatePart(w, static_cast<uint32_t>(ts.bodyParts[pick].hp > 0 ? pick : std::max(lastWithHp, 0)));
                } else {
                    const AiActorState* ta = g_AiStateTable[target];
                    SetCandidateHeightOffset(w, static_cast<uint32_t>(std::abs(ta->eyeHeight)));
                    consider(3);
                }
                CacheFallbackCandidate(&w, &record);
                // A variant that passed its roll wins even over a higher score that failed. The
                // unrolled one steps in only when no roll succeeded.
                if (best.score > baseline.score) AppendCandidate(state, &best);
                else if (second.score > baseline.score) AppendCandidate(state, &second);
            });
        }
    }
}

// Ages the live stats, so it belongs between SaveStatSnapshots and RestoreStatSnapshots. The clock
// adds up over successive calls, while the recovery amounts depend on the frames of this call
// alone.
void AdvanceSimulatedTime(int32_t frames) {
    RoomAiState* room = Room();
    room->aiClock = static_cast<uint16_t>(room->aiClock + frames);
    const uint32_t clock = room->aiClock;
    // Approximates frames / 30: for 2900 frames it gives 90 + 5 = 95.
    const int32_t g = frames / 32 + frames / 512;
    ForEachPlannedActor([&](Actor* a) {
        ActorStats& s = *a->stats;
        if (clock > 2880)
            for (ActorBodyPart& part : s.bodyParts) part.hp = static_cast<int16_t>(std::min<int32_t>(part.hp + 2, part.maximumHp));
        if ((s.statuses & kStatusCrippled) != 0) {
            const auto partHp = [&](uint8_t n) { return n < 6 ? s.bodyParts[n].hp : 0; };
            // Runs after the healing above, so a part raised from 0 to 2 hp already lifts the
            // status. A part number of 6 or more counts as having no hp.
            if (partHp(s.crippledParts[0]) > 1 || partHp(s.crippledParts[1]) > 1) s.statuses &= ~kStatusCrippled;
        }
        // Without the guard, spans under 240 frames would take one hp away. 455 frames give 1 - 1
        // = 0 and 2900 give 12 - 1 = 11.
        if (frames >= 240) s.hp = static_cast<int16_t>(std::min<int32_t>(s.hp + frames / 240 - 1, s.maximumHp));
        if (frames >= 180) s.mp = static_cast<int16_t>(std::min<int32_t>(s.mp + frames / 180 - 1, s.maximumMp));
        // A divisor of 0 (no battle data) skips its term.
        if ((s.statuses & kStatusDrain) != 0 && g_AiStatusDivisors[0] != 0)
            s.hp = static_cast<int16_t>(std::max<int32_t>(s.hp - g / g_AiStatusDivisors[0] * s.maximumHp * 5 / 100, 0));
        // Drain and regeneration move hp in whole steps of 5 percent. With g = 95, divisor 10 and
        // maximum 200 there are 9 steps, or 90 hp.
        if ((s.statuses & kStatusRegenerate) != 0 && g_AiStatusDivisors[1] != 0)
            s.hp = static_cast<int16_t>(std::min<int32_t>(s.hp + g / g_AiStatusDivisors[1] * s.maximumHp * 5 / 100, s.maximumHp));
        // Timers count units of 30 frames against the simulated clock: a timer of 15 ends its
        // status once the clock reaches 450.
        for (int32_t k = 0; k < 5; ++k)
            if ((s.statuses & g_AiTimedStatusMasks[k]) != 0 && clock >= 30u * s.statusTimers[k])
                s.statuses &= ~g_AiTimedStatusMasks[k];
        // Comes last because the need flags and slot flags have to reflect the aged stats. The
        // candidates built next rely on both.
        if (AiActorState* st = g_AiStateTable[a->id]) {
            RefreshPlanningFlags(st);
            for (int32_t row = 0; row < 6; ++row)
                for (int32_t column = 0; column < 4; ++column) CheckActionSlotUsable(st, row, column);
        }
    });
}

// Copies just the fields that planning has to put back, at the same offsets on both sides. The 8
// bytes from hp onward must cover mp too, so moving fields in ActorStats or aging another one
// means changing this list.
void CopyPlannedStats(const uint8_t* source, uint8_t* destination) {
    const auto copy = [&](size_t offset, size_t bytes) { std::memcpy(destination + offset, source + offset, bytes); };
    copy(offsetof(ActorStats, hp), 8);
    copy(offsetof(ActorStats, profiles), 4);
    copy(offsetof(ActorStats, statuses), 4);
    copy(offsetof(ActorStats, bodyParts), sizeof(ActorStats::bodyParts));
}

// Takes one block from the top of the game heap, with a slot for each actor id. It returns 0 when
// there is no room, and ThinkActor then plans without aging anything.
int32_t SaveStatSnapshots() {
    g_AiStatSnapshots = static_cast<uint8_t*>(GameHeapAllocTop(kStatSnapshotsBytes));
    if (g_AiStatSnapshots == nullptr) return 0;
    ForEachPlannedActor([](Actor* a) {
        CopyPlannedStats(reinterpret_cast<const uint8_t*>(a->stats), g_AiStatSnapshots + a->id * kStatSnapshotBytes);
    });
    return 1;
}

// Does nothing when no snapshot exists. The actor list has to be the one that was saved, since an
// actor added in between would receive a slot that was not filled.
void RestoreStatSnapshots() {
    if (g_AiStatSnapshots == nullptr) return;
    ForEachPlannedActor([](Actor* a) {
        CopyPlannedStats(g_AiStatSnapshots + a->id * kStatSnapshotBytes, reinterpret_cast<uint8_t*>(a->stats));
    });
    GameHeapFreeTop(g_AiStatSnapshots);
    g_AiStatSnapshots = nullptr;
}

namespace {

// Keeps the first n sorted candidates at store slot `at`; the rest lose their exclusion.
int32_t KeepRanked(AiActorState* state, int32_t at, int32_t n) {
    n = std::clamp(n, 0, state->rankedCount);
    // Candidates that miss the cut may be proposed again at a later horizon, while the kept ones
    // stay marked and cannot appear twice.
    for (int32_t k = 0; k < state->rankedCount; ++k) {
        const AiCandidate* c = RankedCandidate(state, k);
        if (k < n) g_AiPlannerWork->ranked[at + k] = *c;
        else Exclusion(CandidateTarget(*c), CandidateAction(*c)) = 0;
    }
    // Empties the list so the next horizon again has all 16 places.
    state->rankedCount = 0;
    return n;
}

void PlanHorizon(AiActorState* state, int32_t horizon) {
    AdvanceSimulatedTime(horizon);
    BuildCandidates(state, horizon);
    SortCandidates(state);
}

}  // namespace

// The nearest horizon is when the actor can next act, and the middle one is raised to at least
// 455. Lock 7000 and cooldown 120 give 200, 455 and 2900, while lock 0 and cooldown 600 give 600,
// 600 and 2900.
std::array<int32_t, 3> PlanningHorizons(int32_t actionLock, int32_t actionCooldown) {
    const int32_t h = std::max<int32_t>(actionLock / 35, actionCooldown);
    return {h, h >= kHorizonMiddle + 1 ? h : kHorizonMiddle, kHorizonLong};
}

// Adds 0..7 random frames to each ready time. A following candidate that is due 0 to 79 frames
// after the first is moved to 80 after it: with the first at 452, one at 455 goes to 532 before
// its own random share.
void SpreadReadyTimes(AiActorState* state) {
    for (int32_t k = 0; k < state->rankedCount && k < kAiCandidateCount; ++k) {
        AiCandidate* ck = RankedCandidate(state, k);
        SetCandidateReadyTime(*ck, CandidateReadyTime(*ck) + static_cast<uint32_t>(NextRandom() & 7));
        if (k + 1 < state->rankedCount) {
            AiCandidate* next = RankedCandidate(state, k + 1);
            const uint32_t first = CandidateReadyTime(*RankedCandidate(state, 0));
            // The 16-bit cast turns a time earlier than the first into a large difference, so such
            // a candidate is left where it is.
            if (static_cast<uint16_t>(CandidateReadyTime(*next) - first) <= 79) SetCandidateReadyTime(*next, first + 80);
        }
    }
}

void ThinkActor(AiActorState* state) {
    if (state == nullptr || state->actor == nullptr || state->stats == nullptr)
        FatalAiError("AI planning requires an actor and its stats");
    if (g_AiPlannerWork == nullptr) FatalAiError("AI candidate exclusion table is not initialized");
    RoomAiState* room = Room();
    // The exclusion table is shared by the whole pass. Clearing this actor's own actions against
    // every target removes marks left by actors that thought earlier.
    ForEachPlannedActor([&](Actor* a) {
        for (const auto& row : state->stats->actionGrid)
            for (const ActionGridEntry& e : row) Exclusion(static_cast<uint32_t>(a->id), e.actionId) = 0;
    });
    g_AiFallbackCount = 0;
    g_AiFallbackMask = 0;
    state->rankedCount = 0;
    // Actor 0 gets no plans from here. It leaves with an empty list, after the shared state has
    // been cleared.
    if (state->actorId == 0) return;

    int32_t c = 0, c2 = 0, n = 0;
    // Without a snapshot the stats must not be aged, so a single round on the present state
    // replaces the three horizons.
    if (SaveStatSnapshots() == 0) {
        BuildCandidates(state, 0);
        SortCandidates(state);
    } else {
        const auto h = PlanningHorizons(state->stats->recovery, state->actionCooldown);
        room->aiClock = 0;
        PlanHorizon(state, h[0]);
        c = KeepRanked(state, 0, std::min(state->rankedCount, 10));
        PlanHorizon(state, h[1]);
        // The quotas share out the 16 places: up to 10 near candidates, the middle group up to a
        // joint 13, then up to 3 late ones. With 4 near ones, 9 middle and 3 late ones still fit.
        c2 = KeepRanked(state, 16, std::min(13 - c, state->rankedCount));
        PlanHorizon(state, h[2]);
        n = KeepRanked(state, 32, std::min(state->rankedCount, 3));
        const auto take = [&](int32_t at, int32_t count) {
            for (int32_t k = 0; k < count && state->rankedCount < kAiCandidateCount; ++k) {
                state->candidates[state->rankedCount] = g_AiPlannerWork->ranked[at + k];
                state->ranked[state->rankedCount] = static_cast<uint8_t>(state->rankedCount);
                ++state->rankedCount;
            }
        };
        // Joins the groups by horizon and not by score, so sooner actions rank ahead of later ones
        // even when their scores are lower.
        take(0, c);
        take(16, c2);
        take(32, n);
        // Used when no action beat doing nothing at any horizon. The neutral priority replaces one
        // that may be 0, which RecheckCandidates would pass over.
        if (state->rankedCount == 0 && state->fallbackOption != 0) {
            for (int32_t k = 0; k < g_AiFallbackCount && k < kAiCandidateCount; ++k) {
                state->candidates[k] = g_AiPlannerWork->fallback[k];
                SetCandidatePriority(state->candidates[k], kCandidatePriorityNeutral);
                state->ranked[k] = static_cast<uint8_t>(k);
                state->rankedCount = k + 1;
            }
            SortCandidates(state);
        }
        // The stats have to be back and the clock at zero before RecheckCandidates runs below,
        // because it tests slots and ready times against the present.
        RestoreStatSnapshots();
        room->aiClock = 0;
    }

    if (state->rankedCount > 1) {
        // Only the earliest horizon that produced something takes part in the draw, so a late
        // action cannot be promoted past the nearer ones. In the round without a snapshot all
        // three counts are 0 and the order stands.
        const int32_t count = c != 0 ? c : (c2 != 0 ? c2 : n);
        if (count != 0) PromoteCandidate(state, std::min(count, state->rankedCount));
    }
    SpreadReadyTimes(state);
    // The recheck may empty the list, so the count is read only after it has run.
    if (RecheckCandidates(state), state->rankedCount > 0) SelectActionMovement(state);
    else state->decisionKind = 7;

    if (g_AiOrbitState != nullptr) {
        if (GetScriptFlag(kFlagPlannerStage) == 4 && state->actor->command == 24 && state->actor->commandArgument == 4)
            SetScriptFlag(kFlagPlannerStage, 5);
        // Only the count is cleared. The candidates and ranks stay in the state and the count is
        // kept in savedCount, while the held actor has nothing to act on.
        if (g_AiOrbitState->hold != 0 && IsOrbitingActor(state->actor)) {
            g_AiOrbitState->savedCount = static_cast<uint8_t>(state->rankedCount);
            state->rankedCount = 0;
        }
    }
}

// Discards plans that have come due but no longer work, then makes the first remaining one the
// leader. Plans whose time has not come are left alone, since the situation may still change. It
// returns 1 only when a later candidate took over the lead.
int32_t RecheckCandidates(AiActorState* state) {
    const uint16_t clock = Room()->aiClock;
    const auto setPlanState = [&](const AiCandidate& c) {
        // The signed difference keeps overdue plans negative: ready 200 at clock 250 gives -50 and
        // state 0. A wait of more than 30 frames gives state 1.
        state->planState = static_cast<int32_t>(CandidateReadyTime(c)) - clock > 30 ? 1 : 0;
    };
    for (int32_t k = 0; k < state->rankedCount && k < kAiCandidateCount; ++k) {
        AiCandidate* c = RankedCandidate(state, k);
        if (CandidatePriority(*c) == 0 || clock < CandidateReadyTime(*c)) continue;
        if (IsTargetEligible(state, c, static_cast<int32_t>(CandidateTarget(*c))) == 0 ||
            CheckActionSlotUsable(state, static_cast<int32_t>(CandidateRow(*c)), static_cast<int32_t>(CandidateColumn(*c))) == 0)
            SetCandidatePriority(*c, 0);
    }
    for (int32_t k = 0; k < state->rankedCount && k < kAiCandidateCount; ++k) {
        const AiCandidate* c = RankedCandidate(state, k);
        if (CandidatePriority(*c) == 0) continue;
        if (k == 0) {
            setPlanState(*c);
            return 0;
        }
        // A later candidate with a priority becomes the first.
        const int32_t left = state->rankedCount - k;
        // Source and destination overlap, hence memmove. The skipped leaders drop out of the
        // ranks, and since the leader has changed its movement is chosen anew.
        std::memmove(state->ranked.data(), state->ranked.data() + k, static_cast<size_t>(left));
        state->rankedCount = left;
        SelectActionMovement(state);
        setPlanState(*RankedCandidate(state, 0));
        return 1;
    }
    state->rankedCount = 0;
    bool hostile = false;
    // The flag is overwritten at every actor, so this relies on a true return ending the walk at
    // the first hostile one.
    ForEachListedActor([&](Actor* a) {
        hostile = RelationClass(state->relations[a->id]) == kClassHostile;
        return hostile;
    });
    state->planState = hostile ? 2 : 3;
    return 0;
}

// Chooses the stored fallback: the usable slot with bit 0x40 and the longest range. A tie keeps
// the earlier slot in grid order, so ranges 40, 90, 90 select the second.
void ScoreCandidateRows(AiActorState* state) {
    if (state == nullptr || state->stats == nullptr) FatalAiError("AI planning requires an actor and its stats");
    AiCandidate best{};
    uint32_t bestRange = 0;
    bool found = false;
    for (uint32_t row = 0; row < 6; ++row) {
        for (uint32_t column = 0; column < 4; ++column) {
            const uint32_t action = state->stats->actionGrid[row][column].actionId;
            const AiActionSlot& slot = state->actionGrid[row][column];
            if (action > 255 || (slot.flags & kSlotUsable) == 0) continue;
            const ActionRecord& record = GetActionRecord(static_cast<int32_t>(action));
            if ((record.reachFlags & 0x40) == 0) continue;
            if (found && static_cast<uint32_t>(slot.range) <= bestRange) continue;
            found = true;
            bestRange = static_cast<uint32_t>(slot.range);
            // Starts from an empty record so that the line flag of a shorter-ranged choice does
            // not carry over.
            best = {};
            best.slot = BuildSlotWord(row, column, action, 0);
            best.range = bestRange;
            SetCandidatePriority(best, kCandidatePriorityNeutral);
            if ((record.reachFlags & 0x1000) != 0) best.flags |= kCandidateIgnoresLine;
        }
    }
    state->fallback = best;  // action id 0 when none
}

// Links a performed action back to the plan that led to it and updates the attacker's target
// memory. It applies only while the attacker is under command 24.
void ResetActorPlans(const ActionSlot& slot) {
    if (slot.action == 0) return;
    const uint32_t attacker = slot.attacker.actorSlot;
    if (attacker > 15) return;
    AiActorState* state = g_AiStateTable[attacker];
    const Actor* actor = g_ActorTable[attacker];
    if (state == nullptr || actor == nullptr || actor->command != 24) return;
    // The first ranked plan with the same action id supplies the attention target. Without a match
    // the previous one stays.
    for (int32_t k = 0; k < state->rankedCount && k < kAiCandidateCount; ++k) {
        const AiCandidate* c = RankedCandidate(state, k);
        if (CandidateAction(*c) != slot.action) continue;
        state->attentionTarget = static_cast<uint8_t>(CandidateTarget(*c));
        break;
    }
    const int32_t n = std::min<int32_t>(slot.targetCount, kMaxActionTargets);
    for (int32_t k = 0; k < n; ++k) {
        const uint32_t t = slot.targets[k].actorSlot;
        const Gimmick* g = t < kGimmickCount ? g_GimmickTable[t] : nullptr;
        const uint32_t kind = g != nullptr ? g->flags & 7 : 0;
        // One target slot without a gimmick, or with one of kind 2 or 4, is enough to wipe the
        // memory. RememberTarget is reached only when no slot is like that, which includes an
        // action without targets.
        if (g == nullptr || kind == 2 || kind == 4) {
            state->targetMemory = -1;
            return;
        }
    }
    RememberTarget(state);
}

// Runs a whole planning pass, with a null slot when no action prompted it. All actors get their
// fallback and speeds before the first one thinks, so thinking does not depend on list order for
// these.
int32_t PlanAllActorActions(const ActionSlot* slot) {
    ++g_AiPlanningPasses;
    if (g_RoomAiState == nullptr) return 0;
    // The work area lives for this pass only; the field clears it and points the
    // planner's tables into it.
    static AiPlannerWork work;
    // The work area is static, so a nested call would wipe the tables of the outer pass. Zeroing
    // it here removes the marks of the previous pass.
    std::memset(static_cast<void*>(&work), 0, sizeof work);
    BindPlannerWork(&work);
    ForEachPlannedActor([&](Actor* a) {
        AiActorState* s = g_AiStateTable[a->id];
        if (s == nullptr) return;
        ScoreCandidateRows(s);
        // Each actor moves at its two profile speeds; the subject of the action lets go
        // of its engagement.
        SetAiMoveSpeeds(a->id, a->stats->profiles[0].speed, a->stats->profiles[1].speed);
        if (slot != nullptr && slot->attacker.actorSlot == a->id) Disengage(s);
    });
    // Has to come before thinking, which rebuilds the ranked list that is searched here for the
    // performed action.
    if (slot != nullptr) ResetActorPlans(*slot);
    ForEachPlannedActor([](Actor* a) {
        if (AiActorState* s = g_AiStateTable[a->id]) ThinkActor(s);
    });
    // Runs after every actor has its new plan and while the work area is still bound.
    if (slot != nullptr) RunBehaviourList(slot);
    ClearPlannerWork();
    return 0;
}

}  // namespace OV::Game

namespace OV::Game {

// Lets go of pointers only. The condition entries and status tables keep their values, unlike in
// ResetAiThinkState.
void ForgetAiPlannerBindings() {
    ClearPlannerWork();
    g_AiOrbitState = nullptr;
}

// Returns the planner's globals to their starting values. The fallback count and mask are not
// listed because ClearPlannerWork zeroes them.
void ResetAiThinkState() {
    Content::ClearModuleData(AiThinkModuleData());
    ClearPlannerWork();
    g_AiConditionSnapshot = {};
    g_AiStatusDivisors = {};
    g_AiTimedStatusMasks = {};
    g_AiThinkExtras = {};
    g_AiOrbitState = nullptr;
    g_AiDiveTable = {};
    g_AiRandomWord = 1;
    g_AiPlanningPasses = 0;
    RestoreAiBehaviourTable();
}

}  // namespace OV::Game
