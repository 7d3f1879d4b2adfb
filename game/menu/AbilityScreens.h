#pragma once
// The ability screens: the ability-learned screen after combat (direct screen 3:
// weapon arts reached, then the choice of a new chain or defense ability), and the
// battle ability screen of main-menu row 3, which puts known chain and defense
// abilities on the Circle, Triangle and Square buttons.

#include "game/menu/FieldMenuTexts.h"

#include <array>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kAbilityOffers = 22;
inline constexpr int32_t kChainListId = 24, kDefenseListId = 25;

struct AbilityTables {
    std::array<uint8_t, 11> chain{}, defense{};           // offer order
    std::array<uint16_t, kAbilityOffers> thresholds{};    // progress needed for offer n
    std::array<uint8_t, 14> chainPage{}, defensePage{};   // assignment page order
};
extern AbilityTables g_AbilityTables;

// Texts of the ability screens (module data).
struct AbilityTexts {
    std::array<MenuTextSpan, 10> weaponCategories{};
    MenuTextSpan artLearned, abilityLearned, nothingToLearn;
    MenuTextSpan chainHeading, defenseHeading, chainDisabled, defenseDisabled;
    MenuTextSpan fixedDescription;
    std::array<MenuTextSpan, 64> descriptions{};  // by action id
};
extern AbilityTexts g_AbilityTexts;

struct AbilityAssignList {
    int32_t count = 0;
    int32_t drawn = 0;  // rows revealed 0..8, 16 in place, 17 active
    struct Row {
        uint8_t id;
    };
    Row* rows = nullptr;  // count rows from the top of the game heap
    int32_t top = 0, cursor = 0;
    int32_t listId = 0;
    int32_t handSlot = 0;
};

struct AbilityScreensState {
    AbilityAssignList list;
    // The offer being chosen.
    std::array<uint8_t, 11> chainOffer{}, defenseOffer{};
    int32_t chainCount = 0, defenseCount = 0;
    uint8_t choiceStep = 0;
    int32_t timer = 0;
    // The announcement of the learned screen.
    int32_t learnedTimer = 0;
    // Battle ability screen: the NEXT readout and the pages' sub-steps.
    uint8_t nextShown = 0;
    int32_t nextSlide = 10;
    uint8_t pageStep = 0;
    uint8_t firstOpening = 1;
    std::array<uint8_t, 14> pageIds{};
};
extern AbilityScreensState g_AbilityScreens;

int32_t RunAbilityLearnedScreen(uint8_t* step);
// 1 prepares an offer (1 when there is none); 0 steps (1 when finished).
int32_t RunAbilityChoiceList(int32_t argument);
int32_t RunBattleAbilityScreen(uint8_t* step);
int32_t RunChainAbilityPage(int32_t reset);
int32_t RunDefenseAbilityPage(int32_t reset);
// 0 when a list is open already, else 1 (also when the rows do not fit: nothing opens).
int32_t OpenAbilityAssignList(int32_t count, int32_t listId, const uint8_t* ids);
int32_t StepAbilityAssignList();
void AssignAbilityToButton(int32_t listId, int32_t slot, int32_t row);
MenuTextSpan GetAbilityDescription(int32_t action);
// The abilities still needed before the next offer (0 when reached or all offered).
int32_t RemainingForNextAbility();
void DrawNextAbilityCount(int32_t x);
void DrawRiskCost(int32_t action);
// The weapon-art announcement on its own: 1 prepares (1 when no art is reached), 0
// steps (1 when the announcement has been read).
int32_t CheckWeaponArtLearned(int32_t prepare);

void ResetAbilityScreens();

}  // namespace OV::Game
