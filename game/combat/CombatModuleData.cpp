#include "game/combat/CombatModuleData.h"

#include "game/boot/BootImage.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/ActionTable.h"
#include "game/combat/FormulaCallbacks.h"
#include "game/combat/Inventory.h"
#include "game/combat/StatusEffects.h"

#include <vector>

namespace OV::Game {

namespace {

const std::vector<Content::ConsoleAddressRecord>& AddressRows() {
    static const std::vector<Content::ConsoleAddressRecord> rows = [] {
        std::vector<Content::ConsoleAddressRecord> r;
        for (const FormulaOperation& op : FormulaOperations()) {
            if (op.consoleAddress != 0) r.push_back({kBattleModulePath, op.consoleAddress, 0, op.function, 0, 0, 0});
        }
        const auto add = [&](uint32_t address, auto* function) {
            r.push_back(Content::FunctionAt(kBattleModulePath, address, function));
        };
        add(0x8007E5E0, WeaponGemAccuracy);
        add(0x8007E6A0, TargetEvasion);
        add(0x8007FDD8, RunConditionCallback);
        add(0x8007FE5C, GemDamageFactor);
        add(0x8007FF8C, GemPpFactor);
        add(0x80080000, SpreadOverLimbs);
        add(0x800801E0, SpreadByDamage);
        add(0x800802C4, WearOnHit);
        add(0x800803A4, PpGainOnHit);
        add(0x800838EC, RunAmountCalculator);
        add(0x80086754, ClearStatusEffects);
        add(0x80086FA8, ApplyStatusEffects);
        add(0x80087EF4, StepActorStatusTimers);
        add(0x80088554, TickActorRecovery);
        add(0x80088B6C, StepStatusTimers);
        add(0x80088B8C, AdvancePlayerGaugeWhileTargeting);
        add(0x80088CA0, ResetTargetingGaugeTimer);
        return r;
    }();
    return rows;
}

}  // namespace

Content::ModuleDataSection CombatModuleData() {
    static const Content::ModuleDataRecord records[] = {
        Content::CopyRecord(kBootExecutablePath, 0x3C1DC, g_ActionTable),
        Content::CopyRecord(kBootExecutablePath, 0x3F6CC, g_StatusRules),
        Content::CopyRecord(kBattleModulePath, 0x7F994, g_CategoryReactionTable),
        Content::CopyRecord(kBattleModulePath, 0x7FA00, g_PlayerLimbStatuses),
        Content::CopyRecord(kBattleModulePath, 0x7FA14, g_ItemIdBounds),
        Content::CopyRecord(kBattleModulePath, 0x7FAF4, g_AmountScale),
        Content::CopyRecord(kBattleModulePath, 0x835A8, g_ActionGroupCounts),
    };
    static const Content::PointerTableRecord tables[] = {
        Content::PointerTableAt(kBattleModulePath, 0x7FA34, g_HitChanceTable),
        Content::PointerTableAt(kBattleModulePath, 0x7FA54, g_ConditionTable),
        Content::PointerTableAt(kBattleModulePath, 0x7FB0C, g_AmountCalculatorTable),
        Content::PointerTableAt(kBattleModulePath, 0x7FB78, g_EffectCallbackTable),
        Content::PointerTableAt(kBattleModulePath, 0x835AC, g_ActionGroupLists),
    };
    return {"game/combat", records, AddressRows(), tables};
}

}  // namespace OV::Game
