/*
 * Raises a saved kill counter by at most one per call, up to a per-level threshold.
 */
#include "game/combat/ArtsProgress.h"

#include "game/base/ActionTable.h"

namespace OV::Game {

SavedArts g_Arts{};

void CountWeaponClassKill(int32_t weaponClass) {
    // Negative classes wrap too: -3 becomes 7.
    const int32_t k = ((weaponClass % 10) + 10) % 10;
    const uint32_t level = g_Arts.learned[k];
    if (level > 3) return;
    if (g_Arts.weaponKills[k] < g_KillThresholds[k][level]) ++g_Arts.weaponKills[k];
}

void ResetArtsProgressState() { g_Arts = {}; }

}  // namespace OV::Game
