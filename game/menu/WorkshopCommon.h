#pragma once
// What the workshop's screens share: the item lists of carried entries, taking a weapon
// or a shield apart, the three-answer prompt, and the reset of each screen's record.

#include "game/base/InventoryRecords.h"
#include "game/menu/FieldMenuTexts.h"

#include <cstdint>
#include <vector>

namespace OV::Game::WorkshopCommon {

// A sub-screen's answer when polled: 0 while it runs; kLeaveMenu when the player left the
// whole menu; kToNameEntry (assembling, renaming) hands over to the name entry; any other
// value goes back to the workshop list.
inline constexpr int32_t kLeaveMenu = -2, kToNameEntry = 1;

bool Pressed(uint32_t mask);

// The entries the open item list shows, in its rows' order: a chosen row's entry number.
extern std::vector<uint8_t> g_ListedEntries;
// A list of the carried entries of a kind (in display order).
void OpenEntryList(int32_t kind, int32_t listNumber, const std::vector<uint8_t>& entries);
std::vector<uint8_t> CarriedEntries(int32_t kind);

// An equipped piece leaves the player: its equipped block is cleared and, for a weapon
// or a shield, its model released.
void UnequipPiece(int32_t kind, int32_t entry);
// Frees a weapon's parts (blade, grip, gems: mounted in nothing) and empties its entry,
// keeping its own number; an equipped weapon is unequipped first.
void TakeWeaponApart(int32_t weapon);
// Frees the gems set in a shield; they stay carried.
void FreeShieldGems(ShieldEntry& s);

// The three-answer prompt (commit, back, leave the menu) under a question.
void OpenAnswers(MenuTextSpan question);
enum class Answer { Choosing, Commit, Back, Leave };
// One frame of the prompt: Leave for the third answer or the menu closing, Back for the
// second or any other way out.
Answer PollAnswers();

void ResetFamilyScreen();
void ResetPieceScreen();

}  // namespace OV::Game::WorkshopCommon
