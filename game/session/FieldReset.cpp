/*
 * Puts the field, file-load and disc-request state back to its start-up values by calling each
 * subsystem's own reset in turn. It also cuts links that InstallGameCore makes, so InstallGameCore
 * has to run again before the game does. ResetAllGameState calls it as one step of the game-wide
 * reset.
 */
#include "game/session/FieldReset.h"

#include "content/ContentSeams.h"
#include "content/DiscDrive.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/ModelTables.h"
#include "game/base/Random.h"
#include "game/base/RoomData.h"
#include "game/base/SaveBlock.h"
#include "game/base/ViewContext.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/ActorSounds.h"
#include "game/field/ActorSpawn.h"
#include "game/field/Actors.h"
#include "game/field/AnimationBanks.h"
#include "game/field/Crates.h"
#include "game/field/DefeatLoot.h"
#include "game/field/FieldCamera.h"
#include "game/field/Locomotion.h"
#include "game/field/MapProgress.h"
#include "game/field/Mechanisms.h"
#include "game/field/MeshMotions.h"
#include "game/field/Minimap.h"
#include "game/field/ModelLoader.h"
#include "game/field/ModelTextures.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomCache.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/RoomExits.h"
#include "game/field/RoomRenderer.h"
#include "game/field/ScreenTransition.h"
#include "game/field/Terrain.h"
#include "game/session/InGameLoop.h"
#include "game/session/InGameModes.h"
#include "game/session/RoomEntry.h"
#include "game/trace/CombatLabHooks.h"

#include <algorithm>
#include <iterator>

namespace OV::Game {

void ResetFieldState() {
    Content::ClearModuleData(ActorModelModuleData());  // the model tables
    // The game's own slot reset frees only their states.
    std::fill(std::begin(g_FileLoadSlots), std::end(g_FileLoadSlots), FileLoadSlot{});
    ResetFileLoadSlots();
    ResetFileLoadFrameWait();
    Content::ResetCdRequests();
    Content::ConnectXaOutput(nullptr);  // InstallGameCore connects it
    Content::ResetContentSeams();
    // The heap goes back as a whole, with no block freed by its owner. The in-game loop's pointers
    // into it, g_ActionStateBlock and those in g_BattleGlobals, are cleared by
    // ResetInGameLoopState below.
    ResetGameHeap();
    ClearFieldFrameActive();
    ResetRandomState();
    ResetSaveBlockState();
    ResetMapProgressState();
    ResetViewContextState();
    ResetScreenTransitionState();
    // Besides the mode and sub-mode this clears the player's flags, the player's position and the
    // interaction record, which the mode handlers share.
    ResetInGameModesState();
    // Some of these start-up values are not zero: the room scene is visible and the projection has
    // its default distance.
    ResetInGameLoopState();
    ResetRoomDataState();
    ResetRoomEntryState();
    ClearRoomCache();
    ResetTerrainState();
    ResetRoomEnvironmentState();
    ResetMeshMotionsState();
    ResetRoomRendererState();
    ResetPaletteFadesState();
    ResetMinimapState();
    ResetActorRecordsState();
    ResetModelTexturesState();
    ResetModelLoaderState();
    ResetAnimationBankState();
    ResetActorAnimationState();
    ResetActorJointsState();
    ResetActorsState();
    ResetActorSpawnState();
    ResetDefeatLootState();
    ResetFieldCameraState();
    ResetLocomotionState();
    ResetActorSoundsState();
    ResetMechanismsState();
    ResetRoomExitsState();
    ResetCratesState();
}

}  // namespace OV::Game
