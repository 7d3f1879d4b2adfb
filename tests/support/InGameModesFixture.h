#pragma once
// The start of the in-game mode tests: every game record back to its start-up state,
// the game heap made (the menus' windows come from it), the sound effects the modes play
// recorded, and the player in free movement.

#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/session/GameServices.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

namespace OV::Test {

// The game reset, with the sound effects recorded (also for cases of a table).
inline void ResetGameForModes() {
    Game::ResetAllGameState();
    Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
    InstallSfxRecorder();
}

class InGameModesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameForModes();
        Game::g_InGameMode = Game::kModeFreeMovement;
    }
};

}  // namespace OV::Test
