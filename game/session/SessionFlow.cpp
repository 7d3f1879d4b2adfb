#include "game/session/SessionFlow.h"

#include "core/Log.h"
#include "core/console/ConsoleStubs.h"
#include "core/console/ConsoleTiming.h"
#include "core/host/Sessions.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/SessionCalls.h"
#include "game/base/FrameWait.h"
#include "game/trace/CombatLabHooks.h"
#include "render/gpu/Packets.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace OV::Game {


namespace {

alignas(16) std::array<uint8_t, kProgramLoadAreaBytes> g_ProgramArea{};

void EmptyVBlankRoutine() {}
void FileLoadDoneHook() {}
void AfterFileLoadHook() {}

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

uint32_t RunInGameSession() {
    ClearFieldFrameActive();
    g_Session.inGameSessionActive = true;
    GetSessionCalls().runInGameLoop();
    ClearFieldFrameActive();
    Render::SetDisplayEnabled(0);
    GetSessionCalls().stopCurrentMusic();
    return 0;
}

}  // namespace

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
    const SessionCalls& calls = GetSessionCalls();
    Core::NoOpHookVoid();
    Render::SetDisplayEnabled(0);
    Core::InitCARD();
    Core::StartCARD();
    Core::InitPadPorts(Core::g_PadPorts.receiveBuffers[0].data(), Core::g_PadPorts.receiveBuffers[1].data());
    SetupPortActuator(0);
    SetupPortActuator(16);
    InitPadActuators();
    ResetVibration();
    calls.setReverbEnabled(0);
    Core::DsInit();
    calls.initRandomShuffle();
    SetSoftResetHandler(ReturnToTitle);
    SetSoftResetEnabled(true);
    g_Session.endingClearPending = false;
}

void InitTitleSession() {
    const SessionCalls& calls = GetSessionCalls();
    calls.cancelStagedResume();
    Render::ClearVramRect({0, 0, 1024, 512}, 0, 0, 0);
    calls.showCenteredVramImage();
    calls.setReverbEnabled(1);
    Core::SetVBlankCallback(EmptyVBlankRoutine);
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    calls.resetRoomAiBindings();
    ResetFileLoadSlots();
    calls.initCdRequests();
    calls.initSoundSystem();
    ResetVibration();
    g_Session.inGameSessionActive = false;
    InitPadActuators();
    g_Pads.holdCounters = {};
    g_PlayTime = PlayTimeClock{};
    calls.clearLoadedFromSaveFlag();
}

uint32_t RunTitleSession() {
    Core::LogFormatPlain(Core::LogLevel::Debug, "boot", "title session initialization begin");
    InitTitleSession();
    Core::LogFormatPlain(Core::LogLevel::Debug, "boot", "title session initialization complete");
    LoadTitleFiles();
    Core::LogFormatPlain(Core::LogLevel::Debug, "boot", "title module ready");
    g_Session.sessionStartKind = GetSessionCalls().runTitleMenu();
    g_Session.endingClearPending = false;
    GetSessionCalls().showCenteredVramImage();
    LoadGameFiles();
    return RunInGameSession();
}

uint32_t RunBattleSession() { return RunInGameSession(); }

void LoadGameFiles() {
    LoadProgramFiles({{kInGameProgramFirst, ProgramLoadArea()},
                      {kInGameProgramSecond, ProgramLoadArea() + kSecondLoadAreaOffset}});
}

void LoadTitleFiles() { LoadProgramFiles({{kTitleProgram, ProgramLoadArea()}}); }

void LoadEndingFile() { LoadProgramFiles({{kEndingProgram, ProgramLoadArea()}}); }

void ReturnToTitle() {
    GetSessionCalls().cancelStagedResume();
    DisplayAndActuatorsOff();
    GetSessionCalls().stopSoundTick();
    Core::WaitVBlank(10);
    Core::TransitionToTitle();
}

void EnterBattleSession() {
    const SessionCalls& calls = GetSessionCalls();
    DisplayAndActuatorsOff();
    calls.soundStopAllMusic();
    calls.soundStopAllEffects();
    calls.clearSoundRequestId();
    calls.resetSoundSessionFlags();
    calls.showCenteredVramImage();
    LoadGameFiles();
    g_Session.sessionStartKind = 1;
    Core::TransitionToBattle();
}

void RunEndingAndReturnToTitle() {
    const SessionCalls& calls = GetSessionCalls();
    g_Session.inGameSessionActive = false;
    DisplayAndActuatorsOff();
    calls.soundStopAllMusic();
    calls.soundStopAllEffects();
    calls.collectSaveState();
    LoadEndingFile();
    calls.runEnding();
    DisplayAndActuatorsOff();
    calls.stopSoundTick();
    g_Session.endingClearPending = true;
    Core::TransitionToTitle();
}

}  // namespace OV::Game
