/*
 * Keeps the one settings instance and fills in its new-game defaults.
 */
#include "game/base/OptionSettings.h"

namespace OV::Game {

OptionSettings g_OptionSettings{};

void ResetOptionSettings() {
    // Clearing the whole block first also zeroes the bindings, the campaign identity and the save
    // counters.
    g_OptionSettings = OptionSettings{};
    g_OptionSettings.optionFlags = kOptionContainerEmpty | kOptionAbilityTiming;
    g_OptionSettings.cursorMemory = 1;
    g_OptionSettings.menuFlags = kDefaultMenuFlags;
    g_OptionSettings.information = 1;
    g_OptionSettings.simpleMap = 3;
}

bool InfoMessagesEnabled() { return g_OptionSettings.information != 0; }

}  // namespace OV::Game
