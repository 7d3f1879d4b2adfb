#include "game/save/SaveFlowStandIn.h"

namespace OV::Game {

const ResumedEnemy* FindResumedEnemy(int32_t) { return nullptr; }


SaveFlowStandIn g_SaveFlowStandIn{};

int32_t RunContainerConfirmPrompt(int32_t begin) {
    if (begin != 0) {
        ++g_SaveFlowStandIn.prompts;
        return 0;
    }
    return g_SaveFlowStandIn.promptAnswer;
}
int32_t LoadSaveScreenResourcesInGame(int32_t begin) {
    if (begin != 0) ++g_SaveFlowStandIn.resourcesLoaded;
    return begin != 0 ? 0 : 1;
}
void FreeSaveScreenResourcesInGame() {}
void ResetMenuSaveScreenState() {}
void UpdateMenuSaveWindows(int32_t) {}
int32_t PollContainerRequest(int32_t begin) {
    if (begin != 0) return 0;
    if (g_SaveFlowStandIn.containerResult > 0) g_SaveFlowStandIn.staged = true;
    return g_SaveFlowStandIn.containerResult;
}
ContainerImage* GetSelectedContainer() { return g_SaveFlowStandIn.staged ? &g_SaveFlowStandIn.container : nullptr; }
void BuildContainerItemTable(const ContainerImage& records) {
    if (g_SaveFlowStandIn.staged) g_SaveFlowStandIn.container = records;
}
int32_t PollNativeSave(int32_t begin) {
    if (begin != 0) {
        ++g_SaveFlowStandIn.saves;
        return 0;
    }
    return g_SaveFlowStandIn.saveResult;
}
bool HasNativeSaveCommitted() { return g_SaveFlowStandIn.committed; }
void ReleaseSelectedContainer() { g_SaveFlowStandIn.staged = false; }
void ResetSaveFlowStandInState() { g_SaveFlowStandIn = {}; }

}  // namespace OV::Game
