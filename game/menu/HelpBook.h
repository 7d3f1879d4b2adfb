#pragma once
// The help book (main-menu row 10): a list of 14 chapters; a chosen chapter reads its
// picture and text files and shows ten text lines at a time in message window 0,
// with pictures and lines drawn over the text and scrolled with it.

#include <cstdint>

namespace OV::Game {

// The screen: called each frame with its step byte (entered at 3); nonzero when done.
int32_t RunHelpBookScreen(uint8_t* step);

void ResetHelpBookState();

}  // namespace OV::Game
