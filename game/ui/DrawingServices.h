#pragma once
// Drawing services the menu screens, the save screens and the title share: image
// rectangles to and from VRAM, one sprite drawn at once, a colour blend in eighths, the
// quantity picker's window, the hand cursor on a menu row, and the waiting step of a
// prompt or list until the menu windows rest.

#include "game/ui/MenuWindows.h"

#include <cstdint>
#include <type_traits>

namespace OV::Game {

void UploadImageToVram(uint32_t position, const uint16_t* pixels, uint32_t size);
void ReadImageFromVram(uint32_t position, uint16_t* buffer, uint32_t size);
// mode: bits 0-10 the draw-mode bits (mask 0x9FF), bits 16 up darken each channel of 0x808080.
void DrawSaveSprite(uint32_t position, uint32_t texture, uint32_t size, uint32_t mode);
uint32_t BlendColorEighths(uint32_t a, uint32_t b, int32_t t);
// The quantity picker's window 34: the template "|>48|000/000" (a 48-pixel pen move,
// then the amount and the total as digit codes) sliding in from x -126 to 0 at y 130
// (open), or updated in place; a mark under the chosen digit (0 ones, 1 tens, 2
// hundreds), whose x is 66, 60 or 54 on the resting window.
void ShowQuantityWindow(int32_t amount, int32_t total, int32_t digit, bool open);
void CloseMenuWindowsExcept8();
bool MenuWindowsIdleWrapper();
// The hand cursor beside row `row` of the right-hand menu column (x 180, 16 pixels a row).
int32_t DrawMenuRowCursor(int32_t slot, int32_t row);

// The sub-steps of a screen's own list: built once the windows rest, polled while it is
// open, its result handed back once its windows have closed.
enum MenuListStep : uint8_t { kListBuild, kListPolling, kListClosing };

// The waiting step of the screens' prompts and lists: once the windows that open or close
// have come to rest, `step` moves on to `next` (true); until then it stays (false).
template <typename Step>
bool AdvanceWhenMenuWindowsIdle(Step& step, std::type_identity_t<Step> next) {
    if (!AreMenuWindowsIdle()) return false;
    step = next;
    return true;
}

}  // namespace OV::Game
