/*
 * Moves the game between its title, in-game and ending sessions. A session entry first carries out
 * the pending request through PrepareRequestedSession, then sets itself up and runs the in-game
 * loop. The title, in-game and ending programs share one load area, so loading one overwrites
 * another, and each must be loaded again before its session needs it. What has to outlast a change
 * of session travels in g_Session: the start kind, the active flag and the pending ending clear.
 * Steps with a hook in g_TestSeams use the hook instead of the real routine when it is set.
 */
#include "game/session/SessionFlow.h"

#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/SoundApi.h"
#include "audio/driver/SoundMemory.h"
#include "content/DiscDrive.h"
#include "core/Log.h"
#include "core/console/ConsoleStubs.h"
#include "core/console/ConsoleTiming.h"
#include "core/host/Sessions.h"
#include "game/ai/RoomAi.h"
#include "game/base/FileLoad.h"
#include "game/base/FrameWait.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/Random.h"
#include "game/base/SaveBlock.h"
#include "game/base/SessionRequest.h"
#include "game/base/TestSeams.h"
#include "game/field/ScreenTransition.h"
#include "game/save/ResumeStaging.h"
#include "game/save/SaveScreenResources.h"
#include "game/screens/Ending.h"
#include "game/screens/TitleScreen.h"
#include "game/session/InGameLoop.h"
#include "game/sound/SoundSlots.h"
#include "game/trace/CombatLabHooks.h"
#include "game/trace/CombatLabSession.h"
#include "render/gpu/Packets.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace OV::Game {


namespace {

// Large enough for the second in-game file at its offset: 593920 + 8192 = 602112 bytes. The
// largest file loaded at the start has 579584 bytes, so it ends before that offset.
alignas(16) std::array<uint8_t, kProgramLoadAreaBytes> g_ProgramArea{};

void EmptyVBlankRoutine() {}
void FileLoadDoneHook() {}
void AfterFileLoadHook() {}

// The session flow's steps a test may replace.
uint32_t TitleMenuStep() { return g_TestSeams.titleMenu != nullptr ? g_TestSeams.titleMenu() : RunTitleMenu(); }
void CenteredImageStep() {
    if (g_TestSeams.centeredImage != nullptr) {
        g_TestSeams.centeredImage();
    } else {
        ShowCenteredVramImage();
    }
}

// Loads the files strictly one after another: each slot is claimed, queued ahead of other loads,
// waited on frame by frame and released before the next is claimed. It blocks the caller until the
// last file is in place.
void LoadProgramFiles(std::initializer_list<std::pair<ProgramFileRequest, uint8_t*>> files) {
    for (const auto& [request, destination] : files) {
        FileLoadSlot* slot = ClaimFileLoadSlot({request.sector, request.bytes});
        QueueFileLoadFirst(slot, destination);
        while (slot->state != kFileLoadDone) WaitFrame(0);
        FileLoadDoneHook();
        ReleaseFileLoadSlot(slot);
    }
    AfterFileLoadHook();
}

// Display off and both motors of port 0 stopped, with the actuators set up again.
void DisplayAndActuatorsOff() {
    Render::SetDisplayEnabled(0);
    SetActuatorLevel(0, 0, 0);
    SetActuatorLevel(0, 1, 0);
    SetupPadActuators(0);
    SetupPadActuators(16);
}

// The active flag is still set on return. The next title initialisation or the ending's
// preparation clears it.
uint32_t RunInGameSession() {
    ClearFieldFrameActive();
    g_Session.inGameSessionActive = true;
    if (g_TestSeams.inGameLoop != nullptr) {
        g_TestSeams.inGameLoop();
    } else {
        RunInGameLoop();
    }
    ClearFieldFrameActive();
    Render::SetDisplayEnabled(0);
    Audio::StopCurrentMusic();
    return 0;
}

// The preparation of the requested session change, on the fresh stack at the target's
// entry, in the order the change makes it.
void PrepareReturnToTitle() {
    CancelStagedResume();
    DisplayAndActuatorsOff();
    Audio::StopSoundTick();
    Core::WaitVBlank(10);
}

// Silences sound and shows the centred image before the blocking file load, then reloads the
// in-game files, because the title or ending program may have overwritten them. The start kind is
// fixed at 1 here, while the title session takes it from the menu's result.
void PrepareBattleSession() {
    DisplayAndActuatorsOff();
    Audio::SoundStopAllMusic();
    Audio::SoundStopAllEffects();
    Audio::ClearSecondaryPlayerWord();
    Audio::ResetSoundSessionFlags();
    CenteredImageStep();
    LoadGameFiles();
    g_Session.sessionStartKind = 1;
}

void RunEndingBeforeTitle() {
    g_Session.inGameSessionActive = false;
    DisplayAndActuatorsOff();
    Audio::SoundStopAllMusic();
    Audio::SoundStopAllEffects();
    // The save state is collected before the ending's program replaces the contents of the load
    // area.
    Save::CollectSaveState();
    LoadEndingFile();
    if (g_TestSeams.endingProgram != nullptr) {
        g_TestSeams.endingProgram();
    } else {
        RunEnding();
    }
    DisplayAndActuatorsOff();
    Audio::StopSoundTick();
    // Stays set through the title session that follows, until its menu has returned.
    g_Session.endingClearPending = true;
}

}  // namespace

// Taking the request also consumes it, so the same change is not prepared twice. With no request
// this does nothing, as on a first start.
void PrepareRequestedSession() {
    switch (TakeSessionRequest()) {
        case SessionTarget::None: break;
        case SessionTarget::Title: PrepareReturnToTitle(); break;
        case SessionTarget::Battle: PrepareBattleSession(); break;
        case SessionTarget::EndingThenTitle: RunEndingBeforeTitle(); break;
    }
}

uint8_t* ProgramLoadArea() { return g_ProgramArea.data(); }

void ResetSessionFlowState() {
    g_Session = SessionGlobals{};
    g_ProgramArea.fill(0);
}

void GameMain() {
    InitMainExe();
    Core::RunSessions();
}

void InitMainExe() {
    Core::NoOpHookVoid();
    Render::SetDisplayEnabled(0);
    Core::InitCARD();
    Core::StartCARD();
    Core::InitPadPorts(Core::g_PadPorts.receiveBuffers[0].data(), Core::g_PadPorts.receiveBuffers[1].data());
    SetupPortActuator(0);
    SetupPortActuator(16);
    InitPadActuators();
    ResetVibration();
    Audio::SetReverbEnabled(0);
    Core::DsInit();
    InitRandomShuffle();
    // From here on a soft reset goes through ReturnToTitle.
    SetSoftResetHandler(ReturnToTitle);
    SetSoftResetEnabled(true);
    g_Session.endingClearPending = false;
}

void InitTitleSession() {
    CancelStagedResume();
    // Clears the whole 1024 by 512 VRAM, so it has to come before the centred image is drawn.
    Render::ClearVramRect({0, 0, 1024, 512}, 0, 0, 0);
    CenteredImageStep();
    Audio::SetReverbEnabled(1);
    Core::SetVBlankCallback(EmptyVBlankRoutine);
    // The heap is made anew here, so blocks from the previous session are gone. The room AI
    // bindings and file-load slots are reset after it and before LoadTitleFiles claims a slot.
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    ResetRoomAiBindings();
    ResetFileLoadSlots();
    Content::InitCdRequests();
    Audio::InitSoundSystem();
    ResetVibration();
    g_Session.inGameSessionActive = false;
    InitPadActuators();
    g_Pads.holdCounters = {};
    g_PlayTime = PlayTimeClock{};
    ClearLoadedFromSaveFlag();
}

uint32_t RunTitleSession() {
    PrepareRequestedSession();
    Core::LogFormatPlain(Core::LogLevel::Debug, "boot", "title session initialization begin");
    InitTitleSession();
    Core::LogFormatPlain(Core::LogLevel::Debug, "boot", "title session initialization complete");
    LoadTitleFiles();
    Core::LogFormatPlain(Core::LogLevel::Debug, "boot", "title module ready");
    // The menu must finish before LoadGameFiles, which writes over the title program.
    g_Session.sessionStartKind = TitleMenuStep();
    g_Session.endingClearPending = false;
    CenteredImageStep();
    LoadGameFiles();
    return RunInGameSession();
}

// Skips InitTitleSession, so the play time, the heap and the loaded-from-save flag are not reset
// on this path.
uint32_t RunBattleSession() {
    PrepareRequestedSession();
    return RunInGameSession();
}

void LoadGameFiles() {
    LoadProgramFiles({{kInGameProgramFirst, ProgramLoadArea()},
                      {kInGameProgramSecond, ProgramLoadArea() + kSecondLoadAreaOffset}});
}

void LoadTitleFiles() { LoadProgramFiles({{kTitleProgram, ProgramLoadArea()}}); }

void LoadEndingFile() { LoadProgramFiles({{kEndingProgram, ProgramLoadArea()}}); }

void RunCombatLabSession() {
    if (!BeginCombatLabSession()) return;
    InitMainExe();
    // A session change restarts the fiber at these entries; the runner calls the
    // finish step when the last one returns, whichever fiber start that is.
    Core::RunSessionsWith({CombatLabSessionSetup, CombatLabSessionStart, FinishCombatLabSession});
    if (CombatLabActive()) FinishCombatLabSession();  // the runner refused to start
}

// Returning 0 before the battle starts ends the lab session. That happens when the setup cannot be
// claimed, as on a later change to the title, or when the encounter cannot be staged. Staging
// follows InitTitleSession because that call would reset the heap and session state.
uint32_t CombatLabSessionSetup() {
    PrepareRequestedSession();
    if (!ClaimCombatLabSetup()) return 0;
    InitTitleSession();
    if (!StageCombatLabEncounter()) return 0;
    LoadGameFiles();
    return CombatLabSessionStart();
}

// The lab's battle entry: the in-game session, as a battle entry runs it.
uint32_t CombatLabSessionStart() { return RunBattleSession(); }

}  // namespace OV::Game
