#pragma once
// Stand-in for the gameplay capture, the clear-game state and the staged resume until
// they land: nothing can be captured or staged, and no resume is ever pending.

#include "core/Result.h"
#include "game/save/SaveState.h"

#include <string_view>

namespace OV::Game::Save {

// Fills the state body of a save from the live game, with the container as its storage.
Core::Status CaptureGameplayState(SaveState& state, const ContainerImage& container);
// The state saved after the ending (the kept data of a cleared game).
Core::Result<SaveState> BuildEndingClearState();
// Stages a loaded state for the restarted battle session.
Core::Status BeginResume(const SaveState& state);
bool IsResumePending();
void CancelResume();
std::string_view GetLastResumeError();
void ClearLastResumeError();
// The checks a loaded save's inventory, order rows, room cache and player record pass,
// applied to the sections of a card image before they reach the game.
Core::Status CheckCardImageContent(const InventoryItems& inventory, const InventoryOrder& order,
                                   const std::array<RoomCacheEntry, 4>& roomCache, uint32_t roomCacheSlot,
                                   const std::array<uint8_t, 256>& player);

}  // namespace OV::Game::Save
