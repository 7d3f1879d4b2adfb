#include "game/trace/CombatLabSession.h"

#include "core/Log.h"
#include "game/field/Actor.h"
#include "game/field/Actors.h"

#include <array>

namespace OV::Game {

uint16_t g_EncounterItemListA[58] = {};
uint16_t g_EncounterItemListB[58] = {};

namespace {

constexpr std::array<std::string_view, kEncounterProfileCount> kProfileNames = {
    "prologue", "post-prologue", "post-minotaur", "all-items-a", "all-items-b", "all-spells", "all-abilities",
    "all-break-arts"};
constexpr std::array<std::string_view, kEncounterWeaponCount> kWeaponNames = {
    "default", "dagger", "sword", "greatsword", "axe-mace", "greataxe", "staff", "heavy-mace", "polearm", "crossbow",
    "bare-hands"};

struct LabAdjustment {
    std::string_view label;
    int32_t status;  // -1 none
};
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

bool InStatRange(const std::optional<int32_t>& v) { return !v || (*v >= 1 && *v <= 999); }

}  // namespace

std::string_view EncounterProfileName(uint32_t index) { return index < kProfileNames.size() ? kProfileNames[index] : ""; }
std::string_view EncounterWeaponName(uint32_t index) { return index < kWeaponNames.size() ? kWeaponNames[index] : ""; }
std::string_view LabAdjustmentName(uint32_t index) { return index < kAdjustments.size() ? kAdjustments[index].label : ""; }

bool RequestEncounterAbort() { return g_EncounterAbortRequested.exchange(true); }

Core::Status ApplyEncounterStatOverrides(const EncounterStatOverrides& overrides) {
    bool any = false;
    for (const auto& v : overrides.values) {
        if (!InStatRange(v)) return Core::MakeError("Tavrek stat overrides must be in 1..999");
        any = any || v.has_value();
    }
    if (!any) return {};
    ActorStats* stats = GetActorStats(0);
    if (stats == nullptr) return Core::MakeError("Tavrek is unavailable for encounter stat setup");
    const auto& v = overrides.values;
    if (v[kStatHp]) stats->hp = stats->maximumHp = static_cast<int16_t>(*v[kStatHp]);
    if (v[kStatMp]) stats->mp = stats->maximumMp = static_cast<int16_t>(*v[kStatMp]);
    const auto set = [](ActorStatPair& pair, const std::optional<int32_t>& value) {
        if (value) pair.base = pair.current = static_cast<int16_t>(*value);
    };
    set(stats->strength, v[kStatStrength]);
    set(stats->intelligence, v[kStatIntelligence]);
    set(stats->agility, v[kStatAgility]);
    Core::LogFormat(Core::LogLevel::Info, "encounter.stats", "starting HP={}/{} MP={}/{} STR={} INT={} AGI={}",
                    stats->hp, stats->maximumHp, stats->mp, stats->maximumMp, stats->strength.current,
                    stats->intelligence.current, stats->agility.current);
    return {};
}

}  // namespace OV::Game
