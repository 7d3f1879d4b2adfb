#include "core/host/NeighbourServices.h"

#include <utility>

namespace OV::Core {
namespace {

NeighbourServices gServices;

template <typename Function, typename... Args>
void CallIfSet(Function function, Args&&... args) {
    if (function != nullptr) function(std::forward<Args>(args)...);
}

}  // namespace

NeighbourServices& GetNeighbourServices() { return gServices; }
void ResetNeighbourServices() { gServices = NeighbourServices{}; }

void ResetRoomAiBindings() { CallIfSet(gServices.resetRoomAiBindings); }
void InitSoundSystem() { CallIfSet(gServices.initSoundSystem); }
void InitCdRequests() { CallIfSet(gServices.initCdRequests); }
void SetReverbEnabled(int32_t enabled) { CallIfSet(gServices.setReverbEnabled, enabled); }
void StopCurrentMusic() { CallIfSet(gServices.stopCurrentMusic); }
void SoundStopAllMusic() { CallIfSet(gServices.soundStopAllMusic); }
void SoundStopAllEffects() { CallIfSet(gServices.soundStopAllEffects); }
void StopSoundTick() { CallIfSet(gServices.stopSoundTick); }
void ResetSoundSessionFlags() { CallIfSet(gServices.resetSoundSessionFlags); }
void ClearSoundRequestId() { CallIfSet(gServices.clearSoundRequestId); }
uint32_t RunTitleMenu() { return gServices.runTitleMenu != nullptr ? gServices.runTitleMenu() : 0; }
void RunEnding() { CallIfSet(gServices.runEnding); }
void CancelStagedResume() { CallIfSet(gServices.cancelStagedResume); }
void SetNativeSaveDirectory(const std::filesystem::path& folder) { CallIfSet(gServices.setNativeSaveDirectory, folder); }
void ShutdownNativeSaves() { CallIfSet(gServices.shutdownNativeSaves); }
void CollectSaveState() { CallIfSet(gServices.collectSaveState); }
void ClearLoadedFromSaveFlag() { CallIfSet(gServices.clearLoadedFromSaveFlag); }
void ClearSessionTransitionState() { CallIfSet(gServices.clearSessionTransitionState); }
void ServiceFileLoadSlots() { CallIfSet(gServices.serviceFileLoadSlots); }
uint32_t FramePacing() { return gServices.framePacing != nullptr ? gServices.framePacing() : 2; }
void InitGameHeap(uint8_t* arena, size_t bytes) { CallIfSet(gServices.initGameHeap, arena, bytes); }
void ResetFileLoadSlots() { CallIfSet(gServices.resetFileLoadSlots); }
void InitRandomShuffle() { CallIfSet(gServices.initRandomShuffle); }
void RunInGameLoop() { CallIfSet(gServices.runInGameLoop); }
void SetDisplayEnabled(bool enabled) { CallIfSet(gServices.setDisplayEnabled, enabled); }
void ClearVramRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    CallIfSet(gServices.clearVramRect, x, y, width, height);
}
void ShowCenteredVramImage() { CallIfSet(gServices.showCenteredVramImage); }

}  // namespace OV::Core
