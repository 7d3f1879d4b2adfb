// The player's learned abilities by family: the four spell lists, then the chain and
// defense ability lists, each with its menu positions, costs, usability and the
// ranks of the ranked warlock spells.

#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/menu/AbilityScreens.h"
#include "game/observe/GameTextConversion.h"
#include "game/observe/PeripheryObservation.h"

#include <algorithm>
#include <span>

namespace OV::Game::Observe {
namespace {

constexpr uint32_t kNameOffset = 28, kNameBytes = 24;
// Heads run 106, 110, up to 130, so the last group covers ids 130 to 133.
constexpr uint32_t kFirstRankedHead = 106, kLastRankedHead = 130;

bool Learned(uint32_t action) { return (GetActionRecord(static_cast<int32_t>(action)).knownFlags & kActionKnownBit) != 0; }

// A warlock group head is 106 + 4k; its ranks are the learned ids after it, up to four.
uint32_t RankCount(uint32_t a, bool ranked) {
    // An id that is not a head counts as a single rank: 110 passes since 4 % 4 is 0, while 111
    // returns 1.
    if (!ranked || a < kFirstRankedHead || a > kLastRankedHead || (a - kFirstRankedHead) % 4 != 0) return 1;
    // The head itself is the first rank; the caller has already checked that it is learned.
    // Counting stops at the first gap: with 107 learned, 108 not and 109 learned, head 106 gives
    // 2.
    uint32_t count = 1;
    while (count < 4 && Learned(a + count)) ++count;
    return count;
}

// Walks a table of action ids in menu order and adds one entry per learned rank, so a ranked head
// can yield up to four entries.
void AppendLearnedAbilities(ObservationDetails& details, std::span<const uint8_t> table, const char* family,
                            bool ranked) {
    uint32_t menuOrder = 0;
    for (const uint8_t a : table) {
        // Skipped entries do not advance menuOrder, so positions count learned abilities and not
        // table slots.
        if (a == 0 || !Learned(a)) continue;
        const uint32_t count = RankCount(a, ranked);
        for (uint32_t r = 0; r < count; ++r) {
            const uint32_t id = a + r;
            const ActionRecord& record = GetActionRecord(static_cast<int32_t>(id));
            const uint8_t* bytes = GetActionRecordBytes(static_cast<int32_t>(id));
            // The name is read from the raw record bytes and stays empty when there are none. Rank
            // is 0-based, and the group's count is repeated in each of its entries.
            details.learnedAbilities.push_back(LearnedAbility{
                id, bytes != nullptr ? GameTextToUtf8(std::span(bytes + kNameOffset, kNameBytes)) : std::string{},
                family, menuOrder, ActionCostKind(record), record.cost,
                static_cast<uint32_t>(GetActionUsability(0, static_cast<int32_t>(id))), record.reachFlags, r, count});
        }
        // Advanced once per table entry, so the ranks of one spell share a menu position.
        ++menuOrder;
    }
}

}  // namespace

void CaptureLearnedAbilities(ObservationDetails& details) {
    const Actor* player = g_ActorTable[0];
    // Without a player, stats or action state the list stays as it was, with no error raised.
    if (player == nullptr || player->stats == nullptr || g_ActionState == nullptr) return;
    // The four spell lists hold 18, 6, 18 and 8 positions; positions past a list's
    // loaded count are empty.
    static constexpr struct {
        const char* name;
        size_t positions;
    } kSpellFamilies[4] = {{"warlock", 18}, {"shaman", 6}, {"sorcerer", 18}, {"enchanter", 8}};
    for (size_t g = 0; g < 4; ++g) {
        const std::span<const uint8_t> list = ActionGroupActions(int32_t(g));
        // The minimum matters because span::first needs a count no larger than the span. Ranks
        // apply to group 0 alone.
        AppendLearnedAbilities(details, list.first(std::min(kSpellFamilies[g].positions, list.size())),
                               kSpellFamilies[g].name, g == 0);
    }
    AppendLearnedAbilities(details, g_AbilityTables.chainPage, "chain", false);
    AppendLearnedAbilities(details, g_AbilityTables.defensePage, "defense", false);
}

// Works from the captured entries without reading game state, and keeps their order: spell
// families first, then chain, then defense.
nlohmann::json ObserveAbilityCatalog(const ObservationDetails& details) {
    nlohmann::json out = nlohmann::json::array();
    for (const LearnedAbility& a : details.learnedAbilities)
        out.push_back({{"id", static_cast<int32_t>(a.actionId)},
                       {"name", a.name},
                       {"family", a.family},
                       {"menu_order", static_cast<int32_t>(a.menuOrder)},
                       {"type", static_cast<int32_t>(a.type)},
                       {"cost", static_cast<int32_t>(a.cost)},
                       {"restrictions", static_cast<int32_t>(a.restrictions)},
                       {"ai_flags", a.aiFlags},
                       {"rank", static_cast<int32_t>(a.rank)},
                       {"rank_count", static_cast<int32_t>(a.rankCount)}});
    return out;
}

}  // namespace OV::Game::Observe
