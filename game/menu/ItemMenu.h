#pragma once
// The item shortcut's menu: the usable items the player carries (the misc items).
// Choosing one closes the menu at once and asks the game to use it. It keeps its own
// step, stepped once a frame by the menu drive.

#include <array>
#include <cstdint>

namespace OV::Game {

struct ItemMenuState {
    int32_t step = 0;
    uint8_t freshStart = 0;
    uint8_t empty = 0;
    int32_t chosenRow = -1;
    int32_t count = 0;
    std::array<uint16_t, 64> actions{};
    std::array<uint8_t, 64> entries{};  // the container index of each row
    std::array<uint8_t, 5> title{};     // window 10's text
};
extern ItemMenuState g_ItemMenu;

// mode 1: started by the module loader (fresh start); 2: restarted at step 0 by a
// resumed menu; 0: one step. Returns 1 once the menu has closed.
int32_t RunMiscItemMenu(int32_t mode);
// Window 10's title text.
void InitItemMenuTitle();
// The action an item carries out, advanced over the learned levels of actions
// 106..133 (at most three further levels, stopping at the first unlearned one).
int32_t ItemMenuAction(uint32_t item);

void ResetItemMenuState();

}  // namespace OV::Game
