/*
 * Describes which tables to copy out of the boot executable and the battle module, and which
 * console address stands for which function here. CombatModuleData hands over the copy records,
 * the pointer tables, the address rows and a function that finishes those rows. AddressRows owns
 * the rows in one static vector, whose last 24 start out with no module and no address.
 * DecideStatusSetterAddresses fills them from the effect table's bytes, so BattleDataImage must
 * hold the module's data by then; ForgetStatusSetterAddresses empties them again.
 */
#include "game/combat/CombatModuleData.h"

#include "game/base/ActionTable.h"
#include "game/base/BootImage.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/FormulaCallbacks.h"
#include "game/combat/Inventory.h"
#include "game/combat/StatusEffects.h"

#include "core/ByteOrder.h"
#include "core/Log.h"

#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace OV::Game {

namespace {

// The 26 status setters lie at 0x80083998 to 0x80084028 in the order of their rules,
// 0x50 or 0x24 apart, but no mix of those steps spans the range: the 24 between the
// ends are decided from the disc's effect table.
constexpr uint32_t kFirstSetterAddress = 0x80083998, kLastSetterAddress = 0x80084028;
// The position in this list is the link to an address: entry 0 (rule 5) belongs to the first
// address and entry 25 (rule 28) to the last, so reordering it would bind addresses to the wrong
// setters.
constexpr uint8_t kSetterRules[26] = {5, 7, 9, 19, 4, 6, 8, 10, 20, 11, 12, 18, 17,
                                      29, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 27, 28};
constexpr uint32_t kEffectTableOffset = 0x7FB78;

std::vector<Content::ConsoleAddressRecord>& AddressRows() {
    static std::vector<Content::ConsoleAddressRecord> rows = [] {
        Content::FunctionRows add{kBattleModulePath, {}};
        std::vector<Content::ConsoleAddressRecord>& r = add.rows;
        for (const FormulaOperation& op : FormulaOperations()) {
            if (op.consoleAddress != 0) r.push_back({kBattleModulePath, op.consoleAddress, 0, op.function, 0, 0, 0});
        }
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
        // Last: the setters between the ends, unregistered (no module) until decided.
        for (size_t i = 1; i + 1 < std::size(kSetterRules); ++i) {
            const void* setter = FindFormulaOperation(FormulaOperation::Table::Effect,
                                                      "SetStatus" + std::to_string(kSetterRules[i]));
            r.push_back({nullptr, 0, 0, setter, 0, 0, 0});
        }
        return std::move(add.rows);
    }();
    return rows;
}

// The distinct entries of the copied effect table inside the setters' range: when
// there are exactly 26 and the ends are the known ones, they are the setters in
// ascending order.
void DecideStatusSetterAddresses() {
    // Emptied first, so that a table that fails the check below leaves the rows unmapped instead
    // of holding addresses from an earlier load.
    ForgetStatusSetterAddresses();
    std::vector<Content::ConsoleAddressRecord>& rows = AddressRows();
    // The undecided rows are the tail of the vector: 26 rules less the two ends leave 24, so with
    // 100 rows they are rows 76 to 99. A row added after them would shift this window.
    const size_t first = rows.size() - (std::size(kSetterRules) - 2);
    std::set<uint32_t> found;
    // The image starts at kBattleDataOffset of the module, so the table's offset is made relative
    // to that. Each entry is a 4-byte console address.
    const uint8_t* table = BattleDataImage + (kEffectTableOffset - kBattleDataOffset);
    for (size_t i = 0; i < std::size(g_EffectCallbackTable); ++i) {
        const uint32_t address = Core::ReadU32(table + 4 * i);
        // A repeated address counts once, and the set keeps the addresses ascending, which the
        // pairing below relies on.
        if (address >= kFirstSetterAddress && address <= kLastSetterAddress) found.insert(address);
    }
    if (found.size() != std::size(kSetterRules) || *found.begin() != kFirstSetterAddress ||
        *found.rbegin() != kLastSetterAddress) {
        Core::LogFormat(Core::LogLevel::Error, "content",
                        "effect table: {} distinct status setters in 0x{:08X}..0x{:08X}, not 26 with both ends; the "
                        "24 between stay unmapped",
                        found.size(), kFirstSetterAddress, kLastSetterAddress);
        return;
    }
    // Starts past the first setter: the first open row (rule 7) takes the second lowest address
    // and the last one (rule 27) the 25th, so neither known end is assigned again.
    auto address = std::next(found.begin());
    for (size_t i = first; i < rows.size(); ++i, ++address) {
        rows[i].module = kBattleModulePath;
        rows[i].consoleAddress = *address;
    }
}

}  // namespace

void ForgetStatusSetterAddresses() {
    std::vector<Content::ConsoleAddressRecord>& rows = AddressRows();
    for (size_t i = rows.size() - (std::size(kSetterRules) - 2); i < rows.size(); ++i) {
        rows[i].module = nullptr;
        rows[i].consoleAddress = 0;
    }
}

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
    return {"game/combat", records, AddressRows(), tables, DecideStatusSetterAddresses};
}

}  // namespace OV::Game
