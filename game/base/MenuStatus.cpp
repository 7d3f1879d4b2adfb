/*
 * Holds the single menu status block and hands out a read-only pointer to it.
 */
#include "game/base/MenuStatus.h"

namespace OV::Game {

MenuStatusBlock g_MenuStatusBlock{};

const MenuStatusBlock* GetMenuStatusBlock() { return &g_MenuStatusBlock; }

}  // namespace OV::Game
