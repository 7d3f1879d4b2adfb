/*
 * Gathers the session-level operations of sound, saves, screens and the in-game loop into one
 * table of function pointers, reached through GetSessionCalls. A constant table names the real
 * functions, and a mutable copy of it is what callers get. Small adapters stand between the table
 * and the audio and disc code where a result has to be dropped or an argument normalised. An entry
 * replaced through the returned reference stays replaced until ResetSessionCallsState copies the
 * constant table back.
 */
#include "game/base/SessionCalls.h"

#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/SoundApi.h"
#include "audio/driver/SoundMemory.h"
#include "content/DiscDrive.h"
#include "game/ai/RoomAi.h"
#include "game/base/Random.h"
#include "game/base/SaveBlock.h"
#include "game/field/ScreenTransition.h"
#include "game/save/ResumeStaging.h"
#include "game/save/SaveController.h"
#include "game/save/SaveScreenResources.h"
#include "game/screens/Ending.h"
#include "game/screens/ScreensState.h"
#include "game/screens/TitleScreen.h"
#include "game/session/InGameLoop.h"
#include "game/sound/SoundSlots.h"

namespace OV::Game {
namespace {

// The sound driver's session calls, with their results dropped.
void InitCdRequestMachine() { Content::InitCdRequests(); }
void StopCurrentMusic() { Audio::StopCurrentMusic(); }
// Folds the flag to exactly 0 or 1 before the driver gets it, so 5 and -1 both arrive as 1.
void SetReverbEnabled(int32_t enabled) { Audio::SetReverbEnabled(enabled != 0 ? 1 : 0); }
void StopAllMusic() { Audio::SoundStopAllMusic(); }
void StopAllEffects() { Audio::SoundStopAllEffects(); }
void StopSoundTick() { Audio::StopSoundTick(); }
void ClearSecondaryPlayerWord() { Audio::ClearSecondaryPlayerWord(); }

constexpr SessionCalls kSessionCalls{
    .resetRoomAiBindings = ResetRoomAiBindings,
    .initSoundSystem = Audio::InitSoundSystem,
    .initCdRequests = InitCdRequestMachine,
    .setReverbEnabled = SetReverbEnabled,
    .stopCurrentMusic = StopCurrentMusic,
    .soundStopAllMusic = StopAllMusic,
    .soundStopAllEffects = StopAllEffects,
    .stopSoundTick = StopSoundTick,
    .resetSoundSessionFlags = Audio::ResetSoundSessionFlags,
    .clearSoundRequestId = ClearSecondaryPlayerWord,
    .runTitleMenu = RunTitleMenu,
    .runEnding = RunEnding,
    .showCenteredVramImage = ShowCenteredVramImage,
    .cancelStagedResume = CancelStagedResume,
    .setNativeSaveDirectory = Save::SetNativeSaveDirectory,
    .shutdownNativeSaves = Save::ShutdownNativeSaves,
    .collectSaveState = Save::CollectSaveState,
    .clearLoadedFromSaveFlag = ClearLoadedFromSaveFlag,
    .clearSessionTransitionState = ClearScreensSessionState,
    .initRandomShuffle = InitRandomShuffle,
    .runInGameLoop = RunInGameLoop,
    .framePacing = CurrentFramePacing,
};

// Starts as a full copy, so the calls work without a reset first.
SessionCalls g_SessionCalls = kSessionCalls;

}  // namespace

SessionCalls& GetSessionCalls() { return g_SessionCalls; }

void ResetSessionCallsState() { g_SessionCalls = kSessionCalls; }

}  // namespace OV::Game
