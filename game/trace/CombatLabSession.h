#pragma once
// The combat lab's session: a driver stages an encounter (SpawnEncounter), runs the
// game with it (the session flow's RunCombatLabSession, as the game fiber's entry)
// and may ask it to end from any thread (RequestEncounterAbort); observe/LabAdjustments
// changes the player while it runs. Messages on "encounter".

#include "core/Result.h"
#include "game/trace/CombatLabRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace OV::Game {

struct EncounterCatalog;

inline constexpr uint32_t kEncounterProfileCount = 8;
inline constexpr uint32_t kEncounterWeaponCount = 11;

// Names of the player profiles and lab weapons; "" outside the table.
std::string_view EncounterProfileName(uint32_t index);
std::string_view EncounterWeaponName(uint32_t index);

// Validates the request against its zone's catalogue and stages it.
Core::Status SpawnEncounter(const EncounterRequest& request, const std::vector<EncounterCatalog>& catalogs);
// Asks the running encounter to end (any thread); the previous value.
bool RequestEncounterAbort();

Core::Status ApplyEncounterStatOverrides(const EncounterStatOverrides& overrides);
Core::Status ApplyEncounterProfile(uint32_t index);
Core::Status SetupEncounterWeapon(uint32_t index);
void ClearCurrentEventNumber();
// Sets the action's bit in the learned-action bitmap (ids 0..255).
void LearnActionBit(int32_t action);

// The lab session's steps: its start (false, logged, when nothing is staged or a lab
// session runs), the claim of its one set-up (false after the first), the staged
// encounter's new game, player and story (false, logged, when the set-up fails) and
// its end, whichever start of the game fiber that happens in.
bool BeginCombatLabSession();
bool ClaimCombatLabSetup();
bool StageCombatLabEncounter();
void FinishCombatLabSession();

// The two 58-item lists of the item profiles (3: list A, 4: list B).
extern uint16_t g_EncounterItemListA[58];
extern uint16_t g_EncounterItemListB[58];

}  // namespace OV::Game
