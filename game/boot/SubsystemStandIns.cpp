#include "game/boot/SubsystemStandIns.h"

namespace OV::Game {
namespace {

void Nothing() {}
void NothingWith(int32_t) {}
void NothingWithFolder(const std::filesystem::path&) {}
// Without a title menu the game starts a new game.
uint32_t NewGameStart() { return 0; }
// A game frame lasts two vertical blanks.
uint32_t TwoVBlanks() { return 2; }

constexpr SubsystemStandIns kStandIns{
    .resetRoomAiBindings = Nothing,
    .initSoundSystem = Nothing,
    .initCdRequests = Nothing,
    .setReverbEnabled = NothingWith,
    .stopCurrentMusic = Nothing,
    .soundStopAllMusic = Nothing,
    .soundStopAllEffects = Nothing,
    .stopSoundTick = Nothing,
    .resetSoundSessionFlags = Nothing,
    .clearSoundRequestId = Nothing,
    .runTitleMenu = NewGameStart,
    .runEnding = Nothing,
    .showCenteredVramImage = Nothing,
    .cancelStagedResume = Nothing,
    .setNativeSaveDirectory = NothingWithFolder,
    .shutdownNativeSaves = Nothing,
    .collectSaveState = Nothing,
    .clearLoadedFromSaveFlag = Nothing,
    .clearSessionTransitionState = Nothing,
    .initRandomShuffle = Nothing,
    .runInGameLoop = Nothing,
    .framePacing = TwoVBlanks,
};

SubsystemStandIns g_SubsystemStandIns = kStandIns;

}  // namespace

SubsystemStandIns& GetSubsystemStandIns() { return g_SubsystemStandIns; }

void ResetSubsystemStandInsState() { g_SubsystemStandIns = kStandIns; }

}  // namespace OV::Game
