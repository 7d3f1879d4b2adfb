/*
 * Refills the dp of the player's blades, shields and armor and charges pp for the amount restored,
 * then shows a result text until a button is pressed. RunRepairAll does the work on a call with a
 * nonzero begin; later calls with zero only poll the pad.
 */
#include "game/menu/Workshop.h"

#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/CombatStats.h"
#include "game/combat/EquipParts.h"
#include "game/combat/Inventory.h"
#include "game/menu/MenuServices.h"
#include "game/menu/WorkshopCommon.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/MenuDrawing.h"

#include <algorithm>

namespace OV::Game {

using namespace WorkshopCommon;
using Audio::PlaySystemSfx6;

void RepairAllEquipment() {
    // Restored dp is measured before dp is overwritten. Each full 100 points cost one pp, with a
    // floor of 0: restoring 250 costs 2, restoring 99 costs nothing.
    const auto repair = [](uint16_t& dp, uint16_t maximumDp, uint16_t& pp) {
        const int32_t restored = int32_t(maximumDp) - int32_t(dp);
        dp = maximumDp;
        pp = uint16_t(std::max(0, int32_t(pp) - restored / 100));
    };
    Inventory& v = g_Inventory;
    for (uint8_t e : g_InventoryOrder.weapons) {
        // Entries are 1-based weapon numbers, so 0 is skipped and the upper bound keeps e - 1
        // inside the array.
        if (e == 0 || e > Inventory::kWeapons) continue;
        WeaponEntry& w = v.weapons[e - 1u];
        if (w.bladeSlot >= 1 && w.bladeSlot <= Inventory::kBlades) {
            BladeEntry& b = v.blades[w.bladeSlot - 1u];
            repair(b.dp, b.maximumDp, b.pp);
        }
        // Equipping again follows the repair, so the call works from the refilled blade.
        if (w.equipped != 0) EquipPlayerWeapon(&w);
    }
    for (ShieldEntry& s : v.shields) {
        if (s.base.definition == 0) continue;
        repair(s.base.dp, s.base.maximumDp, s.base.pp);
        if (s.equipped != 0) EquipPlayerShield(&s);
    }
    for (ArmorEntry& a : v.armor) {
        if (a.definition == 0 || a.category == 7) continue;
        repair(a.dp, a.maximumDp, a.pp);
        // `limb` is the 1-based equipment slot; the player's body parts count from 0.
        if (a.limb >= 1 && a.limb <= kLimbCount) EquipPlayerArmor(a.limb - 1, &a);
    }
}

int32_t RunRepairAll(int32_t begin) {
    if (begin != 0) {
        RepairAllEquipment();
        ShowMenuHelpText(g_WorkshopTexts.repaired);
        return 0;
    }
    // Triangle must be tested first, because the any-button test below would also catch it.
    if (Pressed(kPadTriangle)) return kLeaveMenu;
    if (g_Pads.pressed != 0) {
        PlaySystemSfx6();
        CloseMenuHelpWindow();
        return 2;
    }
    return 0;
}

}  // namespace OV::Game
