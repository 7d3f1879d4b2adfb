/*
 * Moves control between free movement in a field and a running event. On the way in it stores
 * stance and camera view in script flags, reduces actor states to a few resting values and pauses
 * markers and platforms. On the way back it undoes the pauses, replans the actors and asks the
 * room triggers for a follow-up event. If one is due, the field is handed over again at once, and
 * the sound, view and mode restoration waits for a later return.
 */
#include "game/script/EventHandover.h"

#include "game/ai/AiPlanning.h"  // calls PlanAllActorActions
#include "game/ai/AiReactions.h"  // calls RefreshActorReservation
#include "game/ai/RoomAi.h"  // calls CheckRouteAvailability
#include "game/base/InGameState.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
// Kept pair with combat: the hand-over freezes and restores the battle markers and modes.
#include "game/combat/BattleModes.h"  // calls ReturnToFreeMovement, SetFieldOverlayShown
#include "game/combat/BattlePopups.h"  // calls SetActorMarkersSuppressed
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/Mechanisms.h"
#include "game/field/MeshMotions.h"
#include "game/script/EventScript.h"
#include "game/script/RoomTriggers.h"
#include "game/sound/SoundSlots.h"

namespace OV::Game {

namespace {

constexpr int32_t kFlagStance = 172, kFlagCameraOctant = 175, kFlagCameraFar = 176;

}  // namespace

void HandFieldToEvent() {
    g_InGameMode = kModeEvent;
    g_InGameSubMode = 2;
    const Actor* player = GetActor(0);
    SetScriptFlag(kFlagStance, player != nullptr ? static_cast<int32_t>(player->stance & 1) : 0);
    // The yaw is cut into steps of 512 and wrapped to 0 to 7: a yaw of 1536 gives 3, and 4096
    // gives 0 again.
    SetScriptFlag(kFlagCameraOctant, (g_FieldCamera.yaw / 512) & 7);
    SetScriptFlag(kFlagCameraFar, g_FieldCamera.distance != kNearDistance ? 1 : 0);
    for (int32_t slot = 0; slot < kActorSlotCount; ++slot) {
        Actor* a = GetActor(slot);
        if (a == nullptr) continue;
        SetActorLookTarget(slot, 254, nullptr, -1);
        const uint8_t s = a->state;
        // True only when exactly one bit is set. A mixed state such as 0x30 leaves 0x20 after the
        // mask, fails the test and is cleared to 0 below.
        if (s != 0 && (s & (s - 1)) == 0) {
            if (s == 0x10 || s == 0x20) continue;
            if (s == 0x40) {
                // State 0x40 is parked as 16 for the length of the event; ReturnFromEvent turns 16
                // back into 64.
                a->state = 16;
                continue;
            }
            // The reservation is refreshed while the state still reads 0x80; the state is then
            // cleared like the remaining ones.
            if (s == 0x80) RefreshActorReservation(slot);
        }
        a->state = 0;
    }
    SetActorMarkersSuppressed(1);
    SetPlatformsPaused(1);
}

void ReleaseEventAndHandOver() {
    ReleasePendingEvent();
    HandFieldToEvent();
}

void BeginEventMode() {
    if (GetCurrentEventKey() == 0) {
        ReleasePendingEvent();
        HandFieldToEvent();
        return;
    }
    g_InGameMode = kModeEvent;
    g_InGameSubMode = 1;
}

void ReturnFromEvent() {
    SetPlatformsPaused(0);
    SetActorMarkersSuppressed(0);
    g_FieldCamera.customView = 0;
    // Parked actors get their state back before planning. An actor that was already in state 16 at
    // the hand-over comes back as 64 as well.
    for (int32_t slot = 0; slot < kActorSlotCount; ++slot)
        if (Actor* a = GetActor(slot); a != nullptr && a->state == 16) a->state = 64;
    PlanAllActorActions();
    CheckRouteAvailability();
    // The follow-up event: kind 10, and kind 16 too after an event the room entry or a disc
    // request started (the triggers' started flag).
    if (EvaluateRoomTriggers(10) == 1 || (g_RoomTriggers.triggerStarted != 0 && EvaluateRoomTriggers(16) == 1)) {
        ReleasePendingEvent();
        HandFieldToEvent();
        return;
    }
    static constexpr uint8_t kSoundsOff[4] = {0, 0, 0, 0};
    ConfigureActorSounds(-1, kSoundsOff);
    for (int32_t slot = 0; slot < kActorSlotCount; ++slot)
        if (GetActorModel(slot) != nullptr) SetActorFixedLight(slot, nullptr);
    StartRoomAmbientSound();
    SetViewScale(4096, 1);
    SetCameraRoll(0);
    SetFieldOverlayShown(1);  // the field overlay fades back in
    const int32_t zoneMusic = static_cast<int32_t>(g_ZoneState.musicId);
    const int32_t current = Audio::GetCurrentMusicId();
    // A current id of 0xFFFF starts the zone's music from its handle. If the zone's own track is
    // already current, only its volume is brought to 127, and a different track is left alone.
    if (current == 0xFFFF) {
        if (zoneMusic != 0 && g_ZoneState.musicHandle != 0) Audio::PlayMusicSlot(g_ZoneState.musicHandle, 127, 0);
    } else if (zoneMusic != 0 && current == zoneMusic) {
        Audio::SetMusicSlotVolume(Audio::GetCurrentMusicSlot(), 127, 60);
    }
    ReturnToFreeMovement();
}

}  // namespace OV::Game
