#include "game/menu/MenuDrive.h"

namespace OV::Game {

MenuDriveState g_MenuDrive{};
MenuStatusBlock g_MenuStatusBlock{};

}  // namespace OV::Game
