#pragma once
// Defeat tallies and loot: a defeated hostile actor counts toward its class, the
// class and weapon streaks and the defeat score, and may leave a loot record built
// from its equipment and item pairs, queued for the player.

#include "game/base/Actor.h"

#include <cstdint>

namespace OV::Game {

inline constexpr uint32_t kDefeatScoreLimit = 999'999'999;
inline constexpr int32_t kStreakLimit = 100;

// Defeats counted toward the score on top of the streaks.
extern int32_t g_DefeatBonusCount;

void RecordDefeatTally(const Actor* actor);
int32_t CountDefeatStreak();
// The 256 record kinds already defeated (record ids 0..255).
bool IsRecordDefeated(int32_t recordId);

// A roll of ShuffledRandom(255) below the chance: 255 always wins, 0 never.
bool RollDropChance(int32_t chance);

LootRecord* BuildDefeatLoot(const Actor* actor);
// The pieces of a loot record, also used for loot made by scripts. Each sets bit 0
// of the record's source word when it takes something.
void RollWeaponLoot(LootRecord* record, const EquippedWeapon& weapon, int32_t chance);
void RollShieldLoot(LootRecord* record, const EquippedShield& shield, int32_t chance);
void RollArmorLoot(LootRecord* record, const EquippedArmor& armor, int32_t chance);
void RollArmorLootPair(LootRecord* record, const EquippedArmor& armor, int32_t chance);
void CopyLootItemPair(LootRecord* record, const ActorItemPair& a, const ActorItemPair& b);
void RollLootItem(LootRecord* record, const ActorItemPair& item);

void ResetDefeatLootState();

}  // namespace OV::Game
