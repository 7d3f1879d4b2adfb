#include "game/boot/GameServices.h"

#include "core/console/ConsoleTiming.h"
#include "game/boot/BootImage.h"
#include "game/boot/FrameWait.h"
#include "game/boot/ModuleDataTables.h"
#include "game/boot/Pads.h"
#include "game/boot/SessionFlow.h"
#include "game/boot/SubsystemStandIns.h"
#include "game/field/CombatLab.h"
#include "game/field/FieldReset.h"
#include "game/field/FileLoad.h"
#include "game/save/SaveStorage.h"

namespace OV::Game {
namespace {

// The host's calls into subsystems not built yet go through their stand-ins.
void SetSaveDirectory(const std::filesystem::path& folder) { GetSubsystemStandIns().setNativeSaveDirectory(folder); }
void ShutdownSaves() { GetSubsystemStandIns().shutdownNativeSaves(); }
void CancelStagedResume() { GetSubsystemStandIns().cancelStagedResume(); }
void ClearSessionTransitionState() { GetSubsystemStandIns().clearSessionTransitionState(); }

}  // namespace

void WaitingGameEntry() {
    for (;;) Core::WaitVBlank(0);
}

Core::GameInterface InstallGameCore() {
    SetFileLoadFrameWait(&WaitFrame);
    return Core::GameInterface{
        .discName = kDiscName,
        .entry = WaitingGameEntry,
        .titleSession = RunTitleSession,
        .battleSession = RunBattleSession,
        .initModuleData = [] { return static_cast<uint32_t>(InitModuleData()); },
        .setSaveDirectory = SetSaveDirectory,
        .shutdownSaves = ShutdownSaves,
        .cancelStagedResume = CancelStagedResume,
        .clearSessionTransitionState = ClearSessionTransitionState,
        .clearFieldFrameActive = ClearFieldFrameActive,
    };
}

void ResetBootState() {
    ResetSubsystemStandInsState();
    ResetSessionFlowState();
    ResetFrameWaitState();
    ResetPadsState();
    ClearBootImage();
}

void ResetAllGameState() {
    ResetBootState();
    ResetFieldState();
    Save::ResetSaveState();
}

}  // namespace OV::Game
