#pragma once
// The calls the session flow, the title screen and the frame wait make into other game
// subsystems and the sound driver, gathered in one table of function pointers: room AI,
// the sound driver's session calls, the title menu, the ending and the centred loading
// picture, the save flow, the session's text and message windows, the random shuffle,
// the in-game loop and the frame pacing. Every entry holds the real function; a test
// may put its own in an entry, and the state reset puts the real ones back.

#include <cstdint>
#include <filesystem>

namespace OV::Game {

struct SessionCalls {
    // Room AI
    void (*resetRoomAiBindings)();
    // Sound driver
    void (*initSoundSystem)();
    void (*initCdRequests)();
    void (*setReverbEnabled)(int32_t enabled);
    void (*stopCurrentMusic)();
    void (*soundStopAllMusic)();
    void (*soundStopAllEffects)();
    void (*stopSoundTick)();
    void (*resetSoundSessionFlags)();
    void (*clearSoundRequestId)();
    // Screens: the title menu's start kind, the ending program, the centred loading picture.
    uint32_t (*runTitleMenu)();
    void (*runEnding)();
    void (*showCenteredVramImage)();
    // Save flow
    void (*cancelStagedResume)();
    void (*setNativeSaveDirectory)(const std::filesystem::path& folder);
    void (*shutdownNativeSaves)();
    void (*collectSaveState)();
    void (*clearLoadedFromSaveFlag)();
    // Session leftovers: the text slots and message windows (the screens' clear).
    void (*clearSessionTransitionState)();
    // Field: the random shuffle, the in-game main loop (it does not return in play)
    // and the vertical blanks of one game frame (the loop's pacing).
    void (*initRandomShuffle)();
    void (*runInGameLoop)();
    uint32_t (*framePacing)();
};

// The entries in use; every one is set.
SessionCalls& GetSessionCalls();
// Every entry back to its real function.
void ResetSessionCallsState();

}  // namespace OV::Game
