/*
 * Puts the effect runtime's globals back to their start values, partly by clearing records
 * directly and partly through the reset functions of the individual modules. Pointers are dropped
 * without being followed, so the live instances and objects are simply forgotten.
 */
#include "game/effects/EffectsReset.h"
#include "game/effects/EffectsModuleData.h"

#include "game/effects/EffectCamera.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/EffectTimelines.h"
#include "game/effects/programs/ProgramCommon.h"
#include "game/effects/LimbTrail.h"
#include "game/effects/ScanlineWave.h"
#include "game/effects/ScreenEffect.h"

#include <cstring>

namespace OV::Game {

void ResetEffectsState() {
    Content::ClearModuleData(EffectsModuleData());
    std::memset(&g_EffectManager, 0, sizeof(g_EffectManager));
    std::memset(&g_EffectLoader, 0, sizeof(g_EffectLoader));
    ResetEffectResources();
    std::memset(&g_EffectNodePool, 0, sizeof(g_EffectNodePool));
    std::memset(g_ActiveEffectPrograms, 0, sizeof(g_ActiveEffectPrograms));
    g_ActiveEffectProgramCount = 0;
    g_CurrentEffectInstance = nullptr;
    g_EffectOrigin = {};
    // This start value is 0xFF, unlike the zeros around it, so it cannot be folded into a memset
    // to zero.
    g_LastSoundVariant = 0xFF;
    ResetEffectPackageState();
    // The wave drawer table is part of the module data section cleared at the top, so it has to be
    // restored after that call.
    RestoreWaveModeDrawers();
    ResetEffectCameraControl();
    g_SavedEffectCamera = {};
    g_WorkingEffectCamera = {};
    ResetLimbTrailState();
    ResetEffectProgramsState();
    ResetScreenEffectModuleState();
    ResetScanlineWaveState();
}

}  // namespace OV::Game
