#include "game/combat/ActionCycle.h"

#include "game/ai/AiEngagement.h"  // StartReactionDelay: an enemy that gave up waits before it acts again
#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/ActionResolution.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CombatFlow.h"
#include "game/combat/CurrentAction.h"
#include "game/combat/EffectLaunches.h"
#include "game/combat/TargetSphere.h"
#include "game/combat/Targeting.h"
#include "game/field/Actors.h"
#include "game/field/Locomotion.h"
#include "game/field/ModelLoader.h"
#include "game/field/PaletteFades.h"
#include "game/screens/BattleHud.h"  // calls SetHudHidden
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/MessageWindows.h"  // calls ShowBattleInfoMessage

namespace OV::Game {

namespace {

constexpr int32_t kMenuSoundGroup = 126;

}  // namespace

int32_t ActionHitSound(int32_t actionId) {
    if (actionId <= 140) return 4;
    if (actionId <= 183) return 6;
    if (actionId <= 223) return 4;
    return 5;
}

void StartActionEffect() {
    const int32_t actionId = GetCurrentActionId();
    if (!CurrentActionHasEffect()) {
        // The results land at once and the flow goes on as after an effect's start: left
        // in its camera step, the action would apply them again every frame and never end.
        ApplyActionResults();
        g_InGameSubMode = 7;
        return;
    }
    Audio::PlaySfx(kMenuSoundGroup, ActionHitSound(actionId));
    if (g_ActionState != nullptr && CurrentRingSlot(*g_ActionState).attacker.actorSlot == 0) {
        // The player's action has started: scripts wait on these.
        SetScriptFlag(kPlayerActionStartedFlagA, 1);
        SetScriptFlag(kPlayerActionStartedFlagB, 1);
    }
    StartCurrentActionEffect();
    if (actionId >= 141 && actionId <= 223) QueueAbilityModelLoad(actionId);
    SetHudHidden(1);
    if (InfoMessagesEnabled()) ShowBattleInfoMessage(11, actionId, 0);
    g_InGameSubMode = 5;
}

void PlayActionImpactSounds(int32_t actor) {
    // The first of two impact sounds by weapon class (0: none; class 6 has one sound).
    static constexpr int32_t kClassSounds[11] = {0, 71, 73, 75, 80, 82, 77, 78, 84, 105, 91};
    const int32_t weaponClass = GetActorWeaponClass(actor);
    const int32_t hits = GetActionHitCount();
    for (int32_t i = 0; i < hits; ++i) {
        if (GetActionHitImpactKind(i) == 3) {
            Audio::PlaySfx(kMenuSoundGroup, 51);
            continue;
        }
        if (weaponClass < 1 || weaponClass > 10) continue;
        const int32_t sound = kClassSounds[weaponClass];
        Audio::PlaySfx(kMenuSoundGroup, sound);
        if (weaponClass != 6) Audio::PlaySfx(kMenuSoundGroup, sound + 1);
    }
}

int32_t BeginAction(int32_t kind) {
    if (g_ActionState == nullptr) return 0;
    ActionState& s = *g_ActionState;
    ActionSlot& command = s.slots[0];
    FreeTargetSphereDisplay();
    // A cursor past the listed entries is a cancel too.
    if (kind == 1 && s.targetCursor >= s.targetEntryCount) s.targetCursor = 255;
    if (kind != 0 && s.targetCursor == 255) {
        // Cancelled: the player goes back to the command menu when the action came from
        // it, else the action ends; an enemy that gave up waits before it acts again.
        if (s.playerActing != 0 && ActionPlaysEffect(GetActionRecord(command.action))) {
            return 1;
        }
        if (s.playerActing == 0) StartReactionDelay(command.attacker.actorSlot);
        EndAction(0);
        return 0;
    }
    switch (kind) {
        case 0: GatherCommandTargets(); break;
        case 1: TakeTargetUnderCursor(); break;
        default: CollectCursorTargets(); break;
    }
    s.chainSteps = 0;
    s.followUps = 0;
    s.actionTimer = 0;
    s.windowStart = 0;
    s.lastButton = 0;
    s.committedButton = 0;
    s.commitCode = 0;
    s.inputLock = 0;
    ResolveCombatAction(command.action, CurrentRingSlot(s), command, 1);
    g_CombatFlow.ringCount = 1;
    HaltMovingActors();
    g_InGameSubMode = 4;
    return 0;
}

void ApplyActionResults() {
    ApplyResultsOfCurrentAction();
    g_FramePacing = 4;
}

void EndAction(int32_t flag) {
    HaltMovingActors();
    RestorePaletteSlots();
    ResumeAllActors();
    SetPaletteEffectsEnabled(1);
    SetAmbientFreeze(0);
    SetActorMarkersSuppressed(0);
    g_PendingResultCount = flag;
    g_FramePacing = 2;
    g_InGameSubMode = 11;
}

}  // namespace OV::Game
