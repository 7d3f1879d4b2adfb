#include "core/host/SessionGlue.h"

#include "core/CombatLab.h"
#include "core/ConsoleStubs.h"
#include "core/Log.h"
#include "core/host/ConsoleTiming.h"
#include "core/host/NeighbourServices.h"
#include "core/host/PadPorts.h"
#include "core/host/Sessions.h"

#include <array>

namespace OV::Core {
namespace {

constexpr int32_t kFileLoadDone = 4;

SessionGlobals gSession;
alignas(16) std::array<uint8_t, kSecondLoadAreaOffset + kInGameProgramSecond.bytes> gProgramArea{};

void EmptyVBlankRoutine() {}
void FileLoadDoneHook() {}
void AfterFileLoadHook() {}

void LoadProgramFiles(std::initializer_list<std::pair<ProgramFileRequest, uint8_t*>> files) {
    const NeighbourServices& services = GetNeighbourServices();
    if (services.claimFileLoadSlot == nullptr) return;  // no disc loads in this build
    for (const auto& [request, destination] : files) {
        const int32_t slot = services.claimFileLoadSlot(request.sector, request.bytes);
        if (slot < 0) {
            LogFormat(LogLevel::Error, "boot", "no file-load slot for sector {}", request.sector);
            continue;
        }
        if (services.queueFileLoadFirst != nullptr) services.queueFileLoadFirst(slot, destination);
        while (services.fileLoadSlotState != nullptr && services.fileLoadSlotState(slot) != kFileLoadDone)
            WaitFrame(0);
        FileLoadDoneHook();
        if (services.releaseFileLoadSlot != nullptr) services.releaseFileLoadSlot(slot);
    }
    AfterFileLoadHook();
}

// Display off and both motors of port 0 stopped, with the actuators set up again.
void DisplayAndActuatorsOff() {
    SetDisplayEnabled(false);
    SetActuatorLevel(0, 0, 0);
    SetActuatorLevel(0, 1, 0);
    SetupPadActuators(0);
    SetupPadActuators(16);
}

}  // namespace

SessionGlobals& GetSessionGlobals() { return gSession; }
uint8_t* ProgramLoadArea() { return gProgramArea.data(); }
void ResetSessionGlobals() { gSession = SessionGlobals{}; }

void GameMain() {
    InitMainExe();
    RunSessions(RunTitleSession, RunBattleSession);
}

void InitMainExe() {
    NoOpHookVoid();
    SetDisplayEnabled(false);
    InitCARD();
    StartCARD();
    PadGlobals& pads = GetPadGlobals();
    InitPadPorts(pads.receiveBuffers[0].data(), pads.receiveBuffers[1].data());
    SetupPortActuator(0);
    SetupPortActuator(16);
    InitPadActuators();
    ResetVibration();
    SetReverbEnabled(0);
    DsInit();
    InitRandomShuffle();
    SetSoftResetHandler(ReturnToTitle);
    SetSoftResetEnabled(true);
    gSession.endingClearPending = false;
}

void InitTitleSession() {
    CancelStagedResume();
    ClearVramRect(0, 0, 1024, 512);
    ShowCenteredVramImage();
    SetReverbEnabled(1);
    SetVBlankCallback(EmptyVBlankRoutine);
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    ResetRoomAiBindings();
    ResetFileLoadSlots();
    InitCdRequests();
    InitSoundSystem();
    ResetVibration();
    gSession.inGameSessionActive = false;
    InitPadActuators();
    GetPadGlobals().holdCounters = {};
    GetPlayTimeClock() = PlayTimeClock{};
    ClearLoadedFromSaveFlag();
}

namespace {

uint32_t RunInGameSession() {
    ClearFieldFrameActive();
    gSession.inGameSessionActive = true;
    RunInGameLoop();
    ClearFieldFrameActive();
    SetDisplayEnabled(false);
    StopCurrentMusic();
    return 0;
}

}  // namespace

uint32_t RunTitleSession() {
    LogFormatPlain(LogLevel::Debug, "boot", "title session initialization begin");
    InitTitleSession();
    LogFormatPlain(LogLevel::Debug, "boot", "title session initialization complete");
    LoadTitleFiles();
    LogFormatPlain(LogLevel::Debug, "boot", "title module ready");
    gSession.sessionStartKind = RunTitleMenu();
    gSession.endingClearPending = false;
    ShowCenteredVramImage();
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
    CancelStagedResume();
    DisplayAndActuatorsOff();
    StopSoundTick();
    WaitVBlank(10);
    TransitionToTitle();
}

void EnterBattleSession() {
    DisplayAndActuatorsOff();
    SoundStopAllMusic();
    SoundStopAllEffects();
    ClearSoundRequestId();
    ResetSoundSessionFlags();
    ShowCenteredVramImage();
    LoadGameFiles();
    gSession.sessionStartKind = 1;
    TransitionToBattle();
}

void RunEndingAndReturnToTitle() {
    gSession.inGameSessionActive = false;
    DisplayAndActuatorsOff();
    SoundStopAllMusic();
    SoundStopAllEffects();
    CollectSaveState();
    LoadEndingFile();
    RunEnding();
    DisplayAndActuatorsOff();
    StopSoundTick();
    gSession.endingClearPending = true;
    TransitionToTitle();
}

}  // namespace OV::Core
