/*
 * Runs the battle session from heap set-up to the endless loop over zones, rooms and frames. Each
 * frame binds one of two sets of drawing buffers, lets the current mode's handler act, then steps
 * scripts, camera, combat and scene, and presents the result. The mode, the sub-mode and
 * g_ScreenTransition are globals that many of these steps read and change, so a step sees what the
 * earlier ones in the same frame decided. InitInGameSession must come first, since the frame's
 * ordering tables and the battle buffers lie in the heap it makes.
 */
#include "game/field/ActorSpawn.h"
#include "game/base/InGameState.h"
#include "game/base/TestSeams.h"
#include "game/session/InGameLoop.h"

#include "core/Log.h"
#include "core/console/ConsoleTiming.h"
#include "core/platform/Platform.h"
#include "game/ai/RoomAi.h"
#include "game/ai/ScriptedNavigation.h"
#include "game/base/ActionTable.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/Random.h"
#include "game/base/RoomData.h"
#include "game/base/SaveBlock.h"
#include "game/base/SessionRequest.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatReset.h"
#include "game/combat/StatusEffects.h"
#include "game/combat/TargetSphere.h"
#include "game/effects/EffectManager.h"
#include "game/effects/ScreenEffect.h"
#include "game/effects/ScanlineWave.h"
#include "game/field/ActorRenderer.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/Locomotion.h"
#include "game/field/Mechanisms.h"
#include "game/field/MeshMotions.h"
#include "game/field/ModelLoader.h"
#include "game/field/ModelTextures.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/RoomExits.h"
#include "game/field/ScreenTransition.h"
#include "game/menu/CommonBattleData.h"
#include "game/menu/PostBattleScreens.h"
#include "game/screens/BattleHud.h"
#include "game/base/ScriptTimerRecord.h"
#include "game/script/EventHandover.h"
#include "game/script/EventScript.h"
#include "game/base/FrameWait.h"
#include "game/session/InGameModes.h"
#include "game/session/RoomEntry.h"
#include "game/sound/SoundSlots.h"
#include "game/trace/CombatLabHooks.h"
#include "game/ui/MessageWindows.h"
#include "render/gte/Geometry.h"

#include <cstdlib>
#include <cstring>

namespace OV::Game {

uint8_t* g_ActionStateBlock = nullptr;
Render::PacketSpace g_FramePacketSpace{};
BattleGlobals g_BattleGlobals{};

namespace {

constexpr uint32_t kDemoExitButtons = 0x09FF;

// The logs are written out before the message box, because std::_Exit runs no destructors or exit
// handlers that could still do it.
void EndGameOnInGameStartFailure(const std::string& message) {
    Core::FlushLogFiles();
    Core::ShowErrorMessageBox("Game memory exhausted", message);
    // Straight out: the game fiber cannot unwind.
    std::_Exit(1);
}

// A block the in-game start needs; a full heap is logged and ends the game (unless a test
// seam's hook takes the failure).
template <typename Alloc>
uint8_t* TakeBlock(Alloc alloc, uint32_t bytes, const char* what) {
    auto* block = static_cast<uint8_t*>(alloc(bytes));
    if (block == nullptr) {
        const std::string message =
            fmt::format("The game heap has no room for the {} ({} bytes); the game cannot go on.", what, bytes);
        Core::LogFormatPlain(Core::LogLevel::Error, "field", message);
        // With a hook installed the function goes on and returns null, so callers under test can
        // receive a null block; without one it does not return after a failure.
        if (g_TestSeams.inGameStartFailure != nullptr) {
            g_TestSeams.inGameStartFailure(message);
        } else {
            EndGameOnInGameStartFailure(message);
        }
    }
    return block;
}

// True while the screen fades out for a room or zone change or fades in after one. BuildGameFrame
// then skips the mode handler, and RunStatusAndCombat skips the status timers.
bool FadingForChange() {
    const int32_t state = g_ScreenTransition.state;
    return state == kTransitionRoomChange || state == kTransitionZoneChange || state == kTransitionFadeIn;
}

void BindFrameBuffers() {
    // The index alternates between 0 and 1 in PresentFrame, so a frame is built in one set of
    // buffers while the other may still be drawing.
    const int32_t index = g_DrawBufferIndex & 1;
    FrameOrderingTable* table = g_FrameOrderingTables[index];
    g_CurrentOrderingTable = table;
    PacketTag* entries = table->data();
    g_ViewContext.frontEntry = entries + kFrontEntry;
    g_ViewContext.overlayEntry = entries + kOverlayEntry;
    Render::ClearOrderingTableReversed(entries, kOrderingTableEntries);
    uint8_t* buffer = g_FramePacketBuffers[index];
    g_ViewContext.packetCursor = buffer;
    // The packet space holds the addresses of the view context's cursor and front entry, not
    // copies, so packets written through either one advance the same cursor.
    g_FramePacketSpace.cursor = &g_ViewContext.packetCursor;
    g_FramePacketSpace.frontEntry = &g_ViewContext.frontEntry;
    // Without a packet buffer the end is null as well. InitInGameSession leaves both buffers null,
    // so this case has to be allowed for.
    g_FramePacketSpace.end = buffer != nullptr ? buffer + kFramePacketBufferBytes : nullptr;
    g_FramePacketSpace.overflowLogged = false;
    Render::BindPacketSpace(&g_FramePacketSpace);
    Render::LinkPacket(entries + 0, &g_FrameStartPackets[index].tag);
}

void RunCamera() {
    switch (g_InGameMode) {
        case kModeFreeMovement:
        case kModeStanceChange:
        case kModeGimmickSettle: FieldCameraFollowStep(); break;
        case kModeAction:
            // Sub-modes 7 to 10, the combat flow up to the outcome check, get no tracking step.
            // Tile events, containers and the lead-in of an event call CameraTrackingStep in their
            // own handlers, so adding those modes here would step the camera twice.
            if (g_InGameSubMode < 7 || g_InGameSubMode > 10) CameraTrackingStep();
            break;
        default: break;
    }
    UpdateFieldCamera();
    BuildViewMatrix();
    ApplyViewMatrix();
}

void RunStatusAndCombat() {
    // FreeMovement sets this when the player starts an attack. The new action therefore gets its
    // first RunActionPhase in the next frame.
    if (g_ActionBegun != 0) return;
    if ((g_InGameMode == kModeInitial || g_InGameMode == kModeFreeMovement) && !FadingForChange()) {
        // The results have the same meaning as those of UpdateActorLocomotion in FreeMovement: 2
        // carries on as after an action, with no results pending, and 1 starts an event.
        switch (StepStatusTimers()) {
            case 2:
                g_PendingResultCount = 0;
                ContinueAfterAction();
                break;
            case 1: BeginEventMode(); break;
            default: break;
        }
    } else if (g_InGameMode == kModeAction) {
        AdvancePlayerGaugeWhileTargeting();
        RunActionPhase();
        // The sub-mode is read after RunActionPhase, which can change it: a choice that was just
        // cancelled or confirmed no longer updates the sphere.
        if (g_InGameSubMode >= 1 && g_InGameSubMode <= 3) UpdateTargetingSphere();
    }
}

void RunRoomScene() {
    if (g_RoomSceneVisible == 0) return;
    DrawRoomBackground();
    DrawRoomScene();
    AdvanceRoomClock();
    Render::SetScreenOffset(160, 112);
    // Tested again so that a scene hidden during the calls above draws no actors in this frame.
    if (g_RoomSceneVisible == 0) return;
    UpdateAndDrawActors(g_ViewContext.viewMatrix);
    ServiceModelLoadQueue();
    // The view matrix is applied again so that the popups work from the camera's matrix and not
    // from what the actor pass left behind.
    ApplyViewMatrix();
    UpdateBattlePopups();
}

}  // namespace

// Needs a fresh game heap, because it takes three blocks without freeing the old ones. The colours
// must be cleared before SetBackgroundGradient receives them at the end.
void InitBattleGlobals() {
    BattleGlobals& b = g_BattleGlobals;
    std::memset(b.backgroundColours, 0, sizeof b.backgroundColours);
    ClearRoomSections();
    ClearTransitionRecord();
    std::memset(b.smallRecord8, 0, sizeof b.smallRecord8);
    std::memset(b.smallRecord36, 0, sizeof b.smallRecord36);
    b.workBuffer = TakeBlock(GameHeapAllocBottom, 2048, "battle work buffer");
    b.popupQueue = TakeBlock(GameHeapAllocBottom, 768, "battle popup queue");
    BindBattlePopupQueue(b.popupQueue);
    b.smallBuffer = TakeBlock(GameHeapAllocBottom, 128, "battle scratch buffer");
    b.transitionResult = 0xFFFF;
    g_RoomMotionFrozen = 0;
    ResetRoomEnvironment();
    ClearRoomMotions();
    ClearDelayedActions();
    SetBackgroundGradient(b.backgroundColours);
}

void InitInGameSession() {
    Audio::ResetSoundSlots();
    // Remaking the heap invalidates every block of an earlier session. The pointers into it are
    // therefore cleared or filled again below, and nothing may take a block before this line.
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    BuildZoneFileTable();

    g_FramePacketBuffers[0] = g_FramePacketBuffers[1] = nullptr;
    for (FrameOrderingTable*& table : g_FrameOrderingTables)
        table = reinterpret_cast<FrameOrderingTable*>(
            TakeBlock(GameHeapAllocBottom, sizeof(FrameOrderingTable), "frame ordering table"));

    for (int i = 0; i < 2; ++i) {
        g_FrameStartPackets[i] = {};
        g_FrameMaskPackets[i] = {};
        Render::InitMaskPacket(&g_FrameStartPackets[i].tag, false);
        Render::InitMaskPacket(&g_FrameMaskPackets[i].tag, true);
    }

    ResetPaletteEffects();
    InitScreenTransitionPackets();
    ForgetScreenOverlay();
    InitEventInterpreter();
    ResetEffectManager();
    ResetScanlineWaveState();  // its record lay in the heap just remade
    InitBattleGlobals();
    InitActionState();
    InitActorDrawState();
    ResetModelAndActorTables();
    InitActorModelSystem();
    ResetVibration();
    UnpackLearnedActionFlags();

    ClearLootQueue();

    // A continued game enters the room of its save block.
    static_assert(sizeof(g_RoomDestination) == sizeof(g_SaveBlockPlacement));
    // Both placements have the same layout, which the assertion checks only by size. A new game
    // starts at g_StartLocation instead.
    if (IsLoadedFromSaveFlagSet()) {
        std::memcpy(&g_RoomDestination, &g_SaveBlockPlacement, sizeof g_RoomDestination);
    } else {
        g_RoomDestination = g_StartLocation;
    }
    // The session opens in the fade-in state, so the first frames count as fading and the mode
    // handlers wait until it ends.
    g_ScreenTransition.state = kTransitionFadeIn;
    SetScreenTransitionStyle(0, 8, 3072);

    g_InGameMode = kModeInitial;
    // Two vertical blanks per game frame, which makes 30 frames a second at 60 blanks. The script
    // timer and the fade loop in BuildGameFrame use the same number as their step.
    g_FramePacing = 2;
    g_ProjectionDistance = kDefaultProjectionDistance;
    g_ViewNearDepth = 64;
    ResetFieldCamera();
    g_ViewContext.viewScale = 4096;
    SetFieldCameraDefaults();

    ResetActorTables();

    // This block comes from the top of the heap, away from the buffers taken from the bottom. The
    // null test matters only when a test hook has taken the failure.
    g_ActionStateBlock = TakeBlock(GameHeapAllocTop, kActionStateBytes, "action state");
    if (g_ActionStateBlock != nullptr) std::memset(g_ActionStateBlock, 0, kActionStateBytes);

    g_RoomSceneVisible = 1;
    SetupScreenBuffers(320, 240, g_ProjectionDistance, 0, 0, 0);

    // The diagnostics get the addresses of the pointers, so they follow a buffer that is assigned
    // later, such as the packet buffers, which are still null here.
    Render::PacketDiagnostics& diagnostics = Render::GetPacketDiagnostics();
    for (int i = 0; i < 2; ++i) {
        diagnostics.packetBuffers[i] = &g_FramePacketBuffers[i];
        diagnostics.orderingTables[i] = &g_FrameOrderingTables[i];
    }
}

void RunGameFrame() {
    BuildGameFrame();
    // PresentFrame flips the buffer index, but the current table stays the one just built until
    // the next BindFrameBuffers.
    PresentFrame(g_CurrentOrderingTable->data() + kChainHeadEntry);
    EndFrameModelRequestFlags();
    AgeVramSlotReleases();
}

void BuildGameFrame() {
    ReadPads();
    CombatLabFieldFrame();
    // Must come before anything that draws: it empties the ordering table and rewinds the packet
    // cursor.
    BindFrameBuffers();
    PacketTag* table = g_CurrentOrderingTable->data();

    const uint32_t startKind = g_Session.sessionStartKind;
    if ((startKind == 3 || startKind == 4) && (g_Pads.pressed & kDemoExitButtons) != 0) ReturnToTitle();

    StepMovingPlatforms();

    // Flags and position are read once, after the platforms have moved. The mode handlers use this
    // snapshot and not the live actor. If the lookup fails, the last position stays.
    g_PlayerStateFlags = GetActorStateFlags(0);
    if (ObjectPosition position; GetObjectPosition(0, &position) == 0) g_PlayerPosition = position;

    // During a fade the player can still walk and the actors move on, unless flag 0x2000 is set,
    // but no mode handler runs. No menu, attack or door can therefore start while the room is
    // changing.
    if (FadingForChange()) {
        if (g_InGameMode == kModeEvent)
            UpdateScanlineWave();
        else if ((g_PlayerStateFlags & 0x2000) == 0) {
            ApplyPlayerMovementInput();
            StepAllActorMotion();
        }
    } else {
        g_ActionBegun = 0;
        RunInGameModeHandler();
    }

    StepEventScripts();
    RunCamera();
    RunStatusAndCombat();
    RunRoomScene();

    g_EffectBusyFlags = StepEffectManager();
    DrawBattleHud();
    UpdateMessageWindows();
    if (IsHudTimerShown()) DrawHudTimer(g_ScriptTimer);
    UpdateScreenEffect();

    // Keeps these effects at one speed whatever the pacing: they step once at pacing 2 and twice
    // at pacing 4.
    for (int32_t i = 0; i < g_FramePacing / 2; ++i) {
        UpdateVibration();
        StepLightColourFades();
        StepColourLights();
        StepPaletteFades();
    }

    StepScreenTransition(table);
    DrawScreenOverlay(table);

    // The mode is read afresh here, so an event that began earlier in this frame already stops the
    // room's AI.
    if (g_InGameMode == kModeEvent)
        StepScriptedNavigation();
    else if (g_InGameMode == kModeFreeMovement)
        UpdateRoomAi();

    MaskPacket& mask = g_FrameMaskPackets[g_DrawBufferIndex & 1];
    const int32_t overlay = g_ScreenOverlay.state;
    Render::InitMaskPacket(&mask.tag, overlay == 1 || overlay == 2);
    Render::LinkPacket(table + kMaskEntry, &mask.tag);

    Core::FrameWorkElapsed();
}

int32_t PresentFrame(PacketTag* head) {
    // Flipped before the wait, so the environments applied below and the next BindFrameBuffers use
    // the other index.
    g_DrawBufferIndex = 1 - g_DrawBufferIndex;
    ShuffledRandom(0);
    Render::SetScreenOffset(160, 112);
    // The wait comes before the screen environments and the palettes change, which keeps those
    // changes out of a picture that is half shown.
    const int32_t result = WaitFrame(g_FramePacing);
    ApplyScreenEnvironments();
    FlushPaletteUpload();
    Render::DrawOrderingTable(head);
    return result;
}

// The inner loop runs frames until a change has faded fully, at level 255. A room change then
// enters the next room of the same zone, while a zone change also leaves the zone and enters the
// new one. The destination is read again at each entry, so it must be set before the fade ends.
void RunInGameLoop() {
    g_MenuOpenPending = 0;
    InitInGameSession();
    // The in-game start: the common battle data (menu images, colours) and the player.
    LoadCommonBattleData();
    RebuildPlayerActor();
    for (;;) {
        EnterZone(g_RoomDestination.zone);
        for (;;) {
            EnterRoom(g_RoomDestination.room);
            g_MenuOpenPending = 0;
            for (;;) {
                RunGameFrame();
                const int32_t state = g_ScreenTransition.state;
                if ((state == kTransitionRoomChange || state == kTransitionZoneChange) &&
                    g_ScreenTransition.level >= 255)
                    break;
            }
            LeaveRoom();
            // The state is read again after LeaveRoom, which therefore must leave a zone change
            // standing.
            if (g_ScreenTransition.state == kTransitionZoneChange) break;
        }
        LeaveZone();
    }
}

// The block pointers are dropped, not freed; the heap has its own reset.
void ResetInGameLoopState() {
    g_RoomSceneVisible = 1;
    g_EffectBusyFlags = 0;
    g_ProjectionDistance = kDefaultProjectionDistance;
    g_ViewNearDepth = 64;
    g_ActionStateBlock = nullptr;
    g_FramePacketSpace = {};
    g_BattleGlobals = {};
}

}  // namespace OV::Game
