#pragma once
// The menu's status block: what the game reads of an open menu. The menu system writes
// it (status 1 while a menu is active, 2 once it closed; what was taken or chosen); the
// main loop, the battle modes and the event scripts read it. The menu's reset clears it.

#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct MenuStatusBlock {
    uint16_t status;    // 1 while a menu is active, 2 when it closed
    uint16_t followUp;  // something was taken (containers), or an item was chosen
    uint32_t value;
};
static_assert(sizeof(MenuStatusBlock) == 8 && offsetof(MenuStatusBlock, value) == 4);

extern MenuStatusBlock g_MenuStatusBlock;

const MenuStatusBlock* GetMenuStatusBlock();

}  // namespace OV::Game
