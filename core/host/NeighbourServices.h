#pragma once
// Calls that the host and its session glue make into subsystems that are not part
// of the host: AI, sound, screens, save documents, save flow and player observations,
// plus the per-frame services of the game core. Each is reached through one hook
// table whose defaults do nothing (or the least the host needs), so that a
// subsystem takes its place by installing its own functions at boot.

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

}  // namespace OV::Core
