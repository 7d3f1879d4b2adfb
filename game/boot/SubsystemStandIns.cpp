#include "game/boot/SubsystemStandIns.h"

#include "game/field/InGameLoop.h"
#include "game/field/Random.h"
#include "game/field/ScreenTransition.h"
#include "game/screens/ScreensStandIn.h"
#include "game/sound/SoundSlots.h"
#include "audio/driver/CdRequests.h"

namespace OV::Game {
namespace {

void Nothing() {}
void NothingWith(int32_t) {}
void NothingWithFolder(const std::filesystem::path&) {}
void InitCdRequestMachine() { Audio::InitCdRequests(); }
void StopCurrentMusic() { Audio::StopCurrentMusic(); }

constexpr SubsystemStandIns kStandIns{
    .resetRoomAiBindings = Nothing,
    .initSoundSystem = Audio::InitSoundSystem,
    .initCdRequests = InitCdRequestMachine,
    .setReverbEnabled = NothingWith,
    .stopCurrentMusic = StopCurrentMusic,
    .soundStopAllMusic = Nothing,
    .soundStopAllEffects = Nothing,
    .stopSoundTick = Nothing,
    .resetSoundSessionFlags = Nothing,
    .clearSoundRequestId = Nothing,
    .runTitleMenu = RunTitleMenu,
    .runEnding = Nothing,
    .showCenteredVramImage = ShowCenteredVramImage,
    .cancelStagedResume = Nothing,
    .setNativeSaveDirectory = NothingWithFolder,
    .shutdownNativeSaves = Nothing,
    .collectSaveState = Nothing,
    .clearLoadedFromSaveFlag = Nothing,
    .clearSessionTransitionState = Nothing,
    .initRandomShuffle = InitRandomShuffle,
    .runInGameLoop = RunInGameLoop,
    .framePacing = CurrentFramePacing,
};

SubsystemStandIns g_SubsystemStandIns = kStandIns;

}  // namespace

SubsystemStandIns& GetSubsystemStandIns() { return g_SubsystemStandIns; }

void ResetSubsystemStandInsState() { g_SubsystemStandIns = kStandIns; }

}  // namespace OV::Game
