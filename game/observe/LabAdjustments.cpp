/*
 * Applies one numbered change to the actor in slot 0 and returns that actor's record from before
 * and after it. ApplyLabAdjustment first checks the index, the lab, the game mode and the player,
 * then changes a vital directly or passes a status number to ApplyLabStatus. Each refusal goes
 * through Reject, which logs the text and returns it as the error, and no refusal changes the
 * actor's stats.
 */
#include "game/observe/LabAdjustments.h"

#include "core/Log.h"
#include "game/base/Actor.h"
#include "game/base/InGameState.h"
#include "game/combat/StatusEffects.h"
#include "game/script/EventScript.h"
#include "game/trace/CombatLabRecords.h"

#include <algorithm>
#include <array>
#include <string>

namespace OV::Game {

namespace {

struct LabAdjustment {
    std::string_view label;
    int32_t status;  // -1 none
};
// The position in this table is the adjustment's index, and the switch in ApplyLabAdjustment names
// 0, 1, 2 and 12 by number, so inserting or reordering rows means changing those cases too.
constexpr std::array<LabAdjustment, kLabAdjustmentCount> kAdjustments = {{
    {"HP -50 (MIN 1)", -1},
    {"MP -25 (MIN 0)", -1},
    {"RISK +25 (MAX 100)", -1},
    {"POISON", 14},
    {"PARALYSIS", 13},
    {"NUMBNESS", 15},
    {"CURSE", 16},
    {"SILENCE", 12},
    {"STRENGTH DOWN", 5},
    {"INTELLIGENCE DOWN", 7},
    {"AGILITY DOWN", 9},
    {"EQUIPMENT DOWN", 19},
    {"RESTORE MP TO CURRENT MAXIMUM", -1},
}};

Core::Result<LabAdjustmentResult> Reject(std::string_view text) {
    Core::LogFormat(Core::LogLevel::Warn, "encounter.adjust", "rejected: {}", text);
    return Core::MakeError(std::string(text));
}

// Adds the status the way an effect does: refused when blocked, immune or already on.
std::string_view ApplyLabStatus(ActorStats& stats, int32_t status) {
    // A rule table in which every apply mask is zero counts as not loaded.
    const bool loaded = std::any_of(std::begin(g_StatusRules), std::end(g_StatusRules),
                                    [](const StatusRule& r) { return r.applyMask != 0; });
    if (!loaded || status < 0 || status >= kStatusRuleCount) return "STATUS DEFINITIONS NOT LOADED";
    const StatusRule& rule = g_StatusRules[status];
    // Only bits that are neither immune nor already set remain: a mask of 0b110 against statuses
    // 0b010 adds 0b100. One blocking status clears the whole mask.
    const uint32_t added = (stats.statuses & rule.blockedByMask) != 0 ? 0 : rule.applyMask & ~stats.immunity & ~stats.statuses;
    if (added == 0) return "STATUS ALREADY ACTIVE, BLOCKED OR IMMUNE";
    ApplyStatusEffects(added, stats);
    return {};
}

}  // namespace

std::string_view LabAdjustmentName(uint32_t index) { return index < kAdjustments.size() ? kAdjustments[index].label : ""; }

Core::Result<LabAdjustmentResult> ApplyLabAdjustment(uint32_t index) {
    const CombatLabState& lab = g_CombatLab;
    // Checked first because the index later selects a table row without a further test.
    if (index >= kLabAdjustmentCount) return Reject("UNKNOWN LAB ADJUSTMENT");
    if (!lab.active || !lab.playerInField || g_EncounterAbortRequested.load())
        return Reject("NO READY COMBAT LAB ENCOUNTER");
    if (g_InGameMode != kModeFreeMovement || GetEventRunState() != kEventIdle)
        return Reject("RETURN TO IDLE FIELD BEFORE ADJUSTING TAVREK");
    Actor* player = g_ActorTable[0];
    ActorStats* stats = player != nullptr ? player->stats : nullptr;
    if (stats == nullptr || (player->defeated & 0x80) != 0 || stats->hp <= 0 || player->state != 0)
        return Reject("TAVREK IS NOT ALIVE AND READY");
    LabAdjustmentResult result{};
    Observe::CaptureActorSnapshot(result.before, 0, *player);
    const LabAdjustment& a = kAdjustments[index];
    switch (index) {
        // The arithmetic is done in int and clamped before narrowing: 30 HP becomes 1, not -20, so
        // this adjustment cannot kill the player. Likewise 20 MP becomes 0, and a risk of 90
        // becomes 100.
        case 0: stats->hp = static_cast<int16_t>(std::max(stats->hp - 50, 1)); break;
        case 1: stats->mp = static_cast<int16_t>(std::max(stats->mp - 25, 0)); break;
        case 2: stats->risk = static_cast<uint16_t>(std::min(stats->risk + 25, 100)); break;
        case 12: stats->mp = stats->maximumMp; break;
        default:
            // Indices 3 to 11 arrive here with a status number from the table. On a refusal the
            // record already taken is dropped with the result.
            if (const std::string_view refused = ApplyLabStatus(*stats, a.status); !refused.empty()) return Reject(refused);
            break;
    }
    Observe::CaptureActorSnapshot(result.after, 0, *player);
    Core::LogFormat(Core::LogLevel::Info, "encounter.adjust", "applied: {}", a.label);
    return result;
}

}  // namespace OV::Game
