/*
 * Overwrites two globals that outlive a frame with default-constructed values, forgetting the last
 * room set-up.
 */
#include "game/observe/ObserveReset.h"

#include "game/observe/PeripheryObservation.h"
#include "game/observe/WorldDetails.h"

namespace OV::Game::Observe {

void ResetObserveState() {
    g_RoomTileThrottle = RoomTileThrottle{};
    g_ContainerFlagLog = ContainerFlagLog{};
}

}  // namespace OV::Game::Observe
