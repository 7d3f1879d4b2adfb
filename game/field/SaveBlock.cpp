/*
 * Holds two save block records; a nonzero headWord in the player record is the loaded-from-save
 * flag, which clearing sets to 0.
 */
#include "game/field/SaveBlock.h"

namespace OV::Game {

SaveBlockPlayer g_SaveBlockPlayer{};
SaveBlockPlacement g_SaveBlockPlacement{};

bool IsLoadedFromSaveFlagSet() { return g_SaveBlockPlayer.player.headWord != 0; }
void ClearLoadedFromSaveFlag() { g_SaveBlockPlayer.player.headWord = 0; }

void ResetSaveBlockState() {
    g_SaveBlockPlayer = SaveBlockPlayer{};
    g_SaveBlockPlacement = SaveBlockPlacement{};
}

}  // namespace OV::Game
