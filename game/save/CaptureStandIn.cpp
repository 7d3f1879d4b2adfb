/*
 * Gives the capture, ending-clear and resume calls fixed answers without touching their arguments:
 * an error where work is asked for, false or empty text for the queries. Only the card image check
 * reads an argument, and it passes room cache slots 0 to 3.
 */
#include "game/save/CaptureStandIn.h"

namespace OV::Game::Save {

Core::Status CaptureGameplayState(SaveState&, const ContainerImage&) {
    return Core::MakeError("gameplay capture is not available");
}
Core::Result<SaveState> BuildEndingClearState() { return Core::MakeError("ending clear state is not available"); }
Core::Status BeginResume(const SaveState&) { return Core::MakeError("resume is not available"); }
bool IsResumePending() { return false; }
void CancelResume() {}
std::string_view GetLastResumeError() { return {}; }
void ClearLastResumeError() {}
Core::Status CheckCardImageContent(const InventoryItems&, const InventoryOrder&, const std::array<RoomCacheEntry, 4>&,
                                   uint32_t roomCacheSlot, const std::array<uint8_t, 256>&) {
    if (roomCacheSlot >= 4) return Core::MakeError("room cache slot out of range");
    return {};
}

}  // namespace OV::Game::Save
