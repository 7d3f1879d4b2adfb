/*
 * Runs seven reset functions one after another on the calling thread, with no result to check; a
 * further piece of save-flow state needs its own call added here.
 */
#include "game/save/SaveFlowReset.h"

#include "game/save/CardImages.h"
#include "game/save/CardScreens.h"
#include "game/save/NativeSaves.h"
#include "game/save/SaveController.h"
#include "game/save/SaveScreens.h"
#include "game/save/SaveScreenResources.h"
#include "game/save/SaveScreenWindows.h"

namespace OV::Game::Save {

void ResetSaveFlowState() {
    ResetSaveControllerState();
    ResetNativeSavesState();
    ResetSaveScreenWindowsState();
    ResetSaveScreenResourcesState();
    ResetCardImagesState();
    ResetSaveScreensState();
    ResetCardScreensState();
}

}  // namespace OV::Game::Save
