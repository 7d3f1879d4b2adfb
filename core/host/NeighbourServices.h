#pragma once
// Calls that the host and its session glue make into subsystems that are not part
// of the host: AI, sound, screens, save documents, save flow and player observations,
// plus the per-frame services of the game core. Each is reached through one hook
// table whose defaults do nothing (or the least the host needs), so that a
// subsystem takes its place by installing its own functions at boot.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace OV::Core {

struct NeighbourServices {
    // AI
    void (*resetRoomAiBindings)() = nullptr;
    // Sound
    void (*initSoundSystem)() = nullptr;
    void (*initCdRequests)() = nullptr;
    void (*setReverbEnabled)(int32_t enabled) = nullptr;
    void (*stopCurrentMusic)() = nullptr;
    void (*soundStopAllMusic)() = nullptr;
    void (*soundStopAllEffects)() = nullptr;
    void (*stopSoundTick)() = nullptr;
    void (*resetSoundSessionFlags)() = nullptr;
    void (*clearSoundRequestId)() = nullptr;
    // Screens and HUD: the title menu's start kind, the ending program.
    uint32_t (*runTitleMenu)() = nullptr;
    void (*runEnding)() = nullptr;
    // Save documents and save flow
    void (*cancelStagedResume)() = nullptr;
    void (*setNativeSaveDirectory)(const std::filesystem::path& folder) = nullptr;
    void (*shutdownNativeSaves)() = nullptr;
    void (*collectSaveState)() = nullptr;
    void (*clearLoadedFromSaveFlag)() = nullptr;
    // Session leftovers of the message windows, text expansion and event threads.
    void (*clearSessionTransitionState)() = nullptr;
    // Game core: the per-frame disc-load service and the vertical blanks per game frame.
    void (*serviceFileLoadSlots)() = nullptr;
    uint32_t (*framePacing)() = nullptr;
    // Game core: file-load slots (a negative slot: none claimed; state 4: done).
    int32_t (*claimFileLoadSlot)(uint32_t sector, uint32_t bytes) = nullptr;
    void (*queueFileLoadFirst)(int32_t slot, uint8_t* destination) = nullptr;
    int32_t (*fileLoadSlotState)(int32_t slot) = nullptr;
    void (*releaseFileLoadSlot)(int32_t slot) = nullptr;
    void (*initGameHeap)(uint8_t* arena, size_t bytes) = nullptr;
    void (*resetFileLoadSlots)() = nullptr;
    void (*initRandomShuffle)() = nullptr;
    // The battle module's in-game main loop; it does not return in play.
    void (*runInGameLoop)() = nullptr;
    // Graphics: display on or off, VRAM fills, the centred loading picture.
    void (*setDisplayEnabled)(bool enabled) = nullptr;
    void (*clearVramRect)(int32_t x, int32_t y, int32_t width, int32_t height) = nullptr;
    void (*showCenteredVramImage)() = nullptr;
};

// The installed table; every empty entry behaves as a call that does nothing
// (framePacing: 2, runTitleMenu: 0).
NeighbourServices& GetNeighbourServices();
// Puts every entry back to empty.
void ResetNeighbourServices();

// Callers' forms, one per service.
void ResetRoomAiBindings();
void InitSoundSystem();
void InitCdRequests();
void SetReverbEnabled(int32_t enabled);
void StopCurrentMusic();
void SoundStopAllMusic();
void SoundStopAllEffects();
void StopSoundTick();
void ResetSoundSessionFlags();
void ClearSoundRequestId();
uint32_t RunTitleMenu();
void RunEnding();
void CancelStagedResume();
void SetNativeSaveDirectory(const std::filesystem::path& folder);
void ShutdownNativeSaves();
void CollectSaveState();
void ClearLoadedFromSaveFlag();
void ClearSessionTransitionState();
void ServiceFileLoadSlots();
uint32_t FramePacing();
void InitGameHeap(uint8_t* arena, size_t bytes);
void ResetFileLoadSlots();
void InitRandomShuffle();
void RunInGameLoop();
void SetDisplayEnabled(bool enabled);
void ClearVramRect(int32_t x, int32_t y, int32_t width, int32_t height);
void ShowCenteredVramImage();

}  // namespace OV::Core
