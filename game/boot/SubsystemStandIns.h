#pragma once
// The calls the session flow and the frame wait make into game subsystems that are
// not built yet (room AI, the ending, the save flow, message windows and event
// threads), and those that have landed: the sound driver's session calls, the title
// menu's stand-in, the centred picture, the random shuffle, the in-game loop and the
// frame pacing. Each entry is a named stand-in that does what the game does
// without that subsystem; a subsystem that lands puts its own function in its
// entry, and tests put recorders there.

#include <cstdint>
#include <filesystem>

namespace OV::Game {

struct SubsystemStandIns {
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
    // Session leftovers: the text slots and message windows (the screens' clear);
    // the event threads add theirs when they land.
    void (*clearSessionTransitionState)();
    // Field: the random shuffle, the in-game main loop (it does not return in play)
    // and the vertical blanks of one game frame (the loop's pacing).
    void (*initRandomShuffle)();
    void (*runInGameLoop)();
    uint32_t (*framePacing)();
};

// The entries in use; every one is set.
SubsystemStandIns& GetSubsystemStandIns();
// Every entry back to its stand-in.
void ResetSubsystemStandInsState();

}  // namespace OV::Game
