#pragma once
// The in-game menu drive's record: which list or screen runs (state), each screen's step
// byte and what opened the menu. The menu drive owns and resets it; the save screens
// send the drive back to its list on a cancel and the observers read it.

#include "game/base/FileLoad.h"

#include <array>
#include <cstdint>

namespace OV::Game {

inline constexpr uint8_t kMenuClosed = 63, kMenuCloseRequested = 127, kMenuClosing = 31;
inline constexpr uint8_t kMenuFromMainMenu = 64;

struct MenuDriveState {
    uint8_t state = kMenuClosed;
    uint8_t savedState = 0;
    int8_t loadedModule = -1;
    uint8_t kind = 0;            // 0 pause menu, 1..8 the shortcut that opened it
    uint8_t noBackdrop = 0;
    uint8_t loadPending = 0;
    FileLoadSlot* loadSlot = nullptr;
    uint8_t* backdrop = nullptr;  // 46,080 bytes while the backdrop is built
    std::array<uint8_t, 16> steps{};
    int32_t openingCounter = 0;
    uint32_t availability = 0;
    int32_t closeCounter = 0;
    uint32_t containerNumber = 0;
    const void* lootSource = nullptr;
    const void* chestSource = nullptr;
    uint8_t artReached = 0, abilityReached = 0;
    uint8_t resumeStep = 0;  // the step the interrupting combat code resumes the screen at
};
extern MenuDriveState g_MenuDrive;

}  // namespace OV::Game
