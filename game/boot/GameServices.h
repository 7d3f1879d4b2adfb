#pragma once
// Connects the host to the game core it drives: module-data initialisation, the
// game heap, the file-load slots with their per-frame service, and the disc reads
// of the request machine, which wait through the host's frame wait.

#include "core/host/HostServices.h"

namespace OV::Game {

// Installs the game core into the host's services and neighbour hooks.
void InstallGameCoreServices(Core::HostServices& services);

}  // namespace OV::Game
