/*
 * Gives the host a table of functions through which it runs sessions, loads module data, handles
 * saves and observes ticks, and connects file loads and disc audio to the game's own services. The
 * resets are the counterpart for tests: ResetAllGameState runs the boot and field resets and then
 * those of the other subsystems. The field reset disconnects the XA output, so a fixture that goes
 * on to run the game calls InstallGameCore after the reset, not before.
 */
#include "game/session/GameServices.h"

#include "game/base/TestSeams.h"
#include "audio/XaPlayback.h"
#include "content/DiscDrive.h"
#include "content/ModuleData.h"
#include "game/ai/AiActorUpdate.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiEngagement.h"
#include "game/ai/AiPlanning.h"
#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"
#include "game/base/BootImage.h"
#include "game/base/FileLoad.h"
#include "game/base/Pads.h"
#include "game/base/SessionRequest.h"
#include "game/boot/ModuleDataTables.h"  // calls InitModuleData
#include "game/combat/CombatReset.h"
#include "game/effects/EffectsReset.h"
#include "game/field/ActorAnimation.h"
#include "game/field/Actors.h"
#include "game/field/Crates.h"
#include "game/field/Mechanisms.h"
#include "game/field/ModelLoader.h"
#include "game/field/ModelTextures.h"
#include "game/field/RoomExits.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuReset.h"
#include "game/observe/FrameRecord.h"
#include "game/observe/ObserveReset.h"
#include "game/save/ResumeStaging.h"
#include "game/save/SaveController.h"
#include "game/save/SaveStorage.h"
#include "game/screens/ScreensState.h"
#include "game/script/ScriptState.h"
#include "game/session/FieldReset.h"
#include "game/base/FrameWait.h"
#include "game/session/SessionFlow.h"
#include "game/sound/SoundSlots.h"
#include "game/trace/CombatLabHooks.h"
#include "game/trace/GameplayTrace.h"
#include "game/trace/TraceReset.h"

namespace OV::Game {
namespace {

// The trace arrives as an untyped pointer. It must point to a GameplayTrace, as the cast checks
// nothing.
bool ObserveGameTick(void* trace, uint64_t tick, const Core::HostPadState& pad) {
    return Observe::ObserveTick(*static_cast<GameplayTrace*>(trace), tick, pad);
}

}  // namespace

Core::GameInterface InstallGameCore() {
    // WaitFrame also services the file-load slots, so a load can make progress while its caller
    // waits for it.
    SetFileLoadFrameWait(&WaitFrame);
    // The disc drive's XA requests play through the audio engine.
    Content::ConnectXaOutput(&Audio::XaPlaybackOutput());
    return Core::GameInterface{
        .discName = kDiscName,
        .entry = GameMain,
        .titleSession = RunTitleSession,
        .battleSession = RunBattleSession,
        .initModuleData = []() -> Core::Status {
            // The result is a count of failures, of which only the first is described: three of
            // them read as "3 module data entries failed; the first: ...".
            const int32_t failures = InitModuleData();
            if (failures == 0) return {};
            return Core::MakeError(fmt::format("{} module data {} failed; the first: {}", failures,
                                               failures == 1 ? "entry" : "entries", Content::FirstModuleDataFailure()));
        },
        .setSaveDirectory = Save::SetNativeSaveDirectory,
        .shutdownSaves = Save::ShutdownNativeSaves,
        .cancelStagedResume = CancelStagedResume,
        .clearSessionTransitionState = ClearScreensSessionState,
        .clearFieldFrameActive = ClearFieldFrameActive,
        .observeTick = ObserveGameTick,
    };
}

void ResetBootState() {
    ResetSessionFlowState();
    ResetSessionRequestState();
    ResetFrameWaitState();
    ResetPadsState();
    ClearBootImage();
    Content::ResetModuleDataState();
}

void ResetAllGameState() {
    // Test hooks such as inGameStartFailure go back to their defaults too, so a fixture installs
    // its own hooks after this call.
    ResetTestSeams();
    ResetBootState();
    ResetFieldState();
    Save::ResetSaveState();
    Audio::ResetSoundState();
    ResetScreensState();
    ResetMenuState();
    ResetCombatState();
    ResetScriptState();
    ResetEffectsState();
    ResetAiState();
    ResetAiThinkState();
    ResetTraceState();
    // Stand-ins of the subsystems the in-game frame calls that are not built yet.
    Observe::ResetObserveState();
}

}  // namespace OV::Game
