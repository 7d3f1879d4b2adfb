#pragma once
// The save block of a continued game: the player record the battle session creates the
// player from, and the room entry it enters the game at. The first 220 bytes of the
// player block are also the main program's player record (the ending-clear save copies
// them whole).

#include "game/base/PlayerRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

// player.headWord is the loaded-from-a-save flag: non-zero while the battle session has
// still to create the player from this record (it clears the flag when it has).
struct SaveBlockPlayer {
    SavedPlayer player;
    std::array<uint8_t, 36> tail;  // kept as it is by every writer
};

// The room entry of a continued game, in the layout of a room destination.
// tileWord: bits 13-15 the floor layer. entryWord: tile x bits 8-12, facing quarter
// bits 13-14, scene bits 16-25, tile z bits 26-30. doorWord: the door id and three
// reserved bytes of a restart entry, else 0.
struct SaveBlockPlacement {
    uint8_t zone;
    uint8_t room;
    uint16_t tileWord;
    uint32_t entryWord;
    uint32_t doorWord;
};

static_assert(sizeof(SaveBlockPlayer) == 256 && offsetof(SaveBlockPlayer, player) == 0 &&
              offsetof(SaveBlockPlayer, tail) == 220);
static_assert(offsetof(SavedPlayer, hp) == 4);
static_assert(sizeof(SaveBlockPlacement) == 12 && offsetof(SaveBlockPlacement, tileWord) == 2 &&
              offsetof(SaveBlockPlacement, entryWord) == 4 && offsetof(SaveBlockPlacement, doorWord) == 8);

extern SaveBlockPlayer g_SaveBlockPlayer;
extern SaveBlockPlacement g_SaveBlockPlacement;

// The main program's 220-byte player record: the head of the save block's player.
inline SavedPlayer& PlayerSpawnRecord() { return g_SaveBlockPlayer.player; }

struct Actor;

// The saved player numbers put into a player actor: HP, MP, stat pairs, risk, recovery,
// statuses and their timers, the six body parts' values and the stance.
void ApplySavedPlayerRecord(const SavedPlayer& record, Actor& player);
// Player creation of a continued game: while the loaded-from-a-save flag is set, the
// player takes the save block's numbers and the flag is cleared.
void ApplyPlayerSavedStats(Actor* player);

bool IsLoadedFromSaveFlagSet();
// Clears the loaded-from-a-save flag (the first word of the player block).
void ClearLoadedFromSaveFlag();

void ResetSaveBlockState();

}  // namespace OV::Game
