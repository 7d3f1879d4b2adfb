/*
 * Brings the field camera onto a combat action and back, and decides when the action may start,
 * play and end. StepCombatCamera moves the camera a bounded amount per call and calls
 * StartActionEffect once nothing is left to correct. The check functions are polled in the same
 * way: they return early while their condition fails, then change the sub-mode or end the action.
 * They share g_CombatFlow and g_ActionState, whose slot 0 is the command and whose slots 1 to 4
 * are the ring. StoreActionCameraDistance must run before the camera moves, because
 * EaseCameraScaleToDefault returns to the distance it saved.
 */
#include "game/combat/CombatCamera.h"

#include "core/Log.h"
#include "game/ai/AiPlanning.h"  // calls PlanAllActorActions
#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/base/ViewContext.h"
#include "game/combat/ActionCycle.h"
#include "game/combat/BattleModes.h"
#include "game/combat/CombatFlow.h"
#include "game/combat/CombatResults.h"
#include "game/combat/Defeat.h"
#include "game/combat/EffectLaunches.h"
// Kept pair with effects: combat launches the effects its actions play, and an effect's
// timeline lands the action's hits.
#include "game/effects/EffectManager.h"  // calls CanLaunchEffectPhase, GetEffectManagerState, LaunchEffectPhase
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/MapProgress.h"
#include "game/field/ModelLoader.h"
#include "game/field/RoomExits.h"
#include "game/screens/BattleHud.h"  // calls SetHudHidden
#include "game/script/EventHandover.h"
#include "game/script/RoomTriggers.h"
#include "game/ui/MessageWindows.h"  // calls IsBattleInfoMessageShown
#include "render/gte/Geometry.h"
#include "render/math/FixedMath.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

MapCompletionTables g_MapCompletion{};

namespace {

// Null while there is no action state; the point and distance helpers below then return zeros
// instead of reading a slot.
ActionSlot* CurrentSlot() { return g_ActionState != nullptr ? &CurrentRingSlot(*g_ActionState) : nullptr; }

// The field camera's values the action steps read and move: its zoom mode (the steps
// work only while it rests near or far), distance, projection distance and turn state.
int32_t CameraMode() { return g_FieldCamera.zoomMode; }
int32_t CameraDistance() { return g_FieldCamera.distance; }
void SetCameraDistance(int32_t distance) { g_FieldCamera.distance = distance; }
int32_t ProjectionScale() { return g_ProjectionDistance; }
int32_t SettleState() { return g_FieldCamera.rotationState; }

bool CameraWorks() {
    const int32_t mode = CameraMode();
    return mode == 1 || mode == 3;
}

// Whether any target of any used ring slot is still in an uninterruptible state.
bool AnyTargetBusy() {
    if (g_ActionState == nullptr) return false;
    // The ring occupies indices 1 to 4, so the count is clamped before it is used as an offset
    // from slot 1.
    const int32_t slots = std::clamp(g_CombatFlow.ringCount, 0, 4);
    for (int32_t i = 0; i < slots; ++i) {
        const ActionSlot& s = g_ActionState->slots[1 + i];
        for (int32_t t = 0; t < s.targetCount && t < kMaxActionTargets; ++t) {
            // An entry of nonzero kind holds a position, not an actor, so it has no busy state to
            // wait for.
            if (s.targets[t].targetKind != 0) continue;
            const int32_t busy = IsActorBusy(s.targets[t].actorSlot);
            // A result of -1 does not hold the action up; other nonzero results do.
            if (busy != 0 && busy != -1) return true;
        }
    }
    return false;
}

// Moves value toward target without overshooting: from 700 to 512 by 64 gives 636, and from 540 it
// gives 512. The callers' exact equality tests rely on landing on the target.
int32_t Step(int32_t value, int32_t target, int32_t step) {
    if (value < target) return std::min(value + step, target);
    return std::max(value - step, target);
}

}  // namespace

void StoreActionCameraDistance() { g_CombatFlow.savedDistance = static_cast<int16_t>(GetFieldCameraDistance()); }

// Tag -1 selects joint 0. When the tag is not found the result is -4 and the point is all zeros,
// so a caller that ignores the result works with the room's origin.
int32_t GetActorJointOrOrigin(int32_t actor, int32_t tag, Render::ShortVector* out) {
    const int32_t joint = tag == -1 ? 0 : FindActorJoint(actor, tag, 2);
    JointPoint p{};
    const int32_t r = joint >= 0 ? GetActorJointPosition(actor, joint, &p, 0) : -4;
    *out = {p.x, p.y, static_cast<int16_t>(p.z), 0};
    return r;
}

// Only the first target entry counts, however many the action has. Without an action the point is
// zero.
Render::ShortVector GetActionTargetPoint() {
    Render::ShortVector p{};
    const ActionSlot* s = CurrentSlot();
    if (s == nullptr) return p;
    if (s->targetCount == 0) {
        GetActorJointOrOrigin(s->attacker.actorSlot, -1, &p);
    } else if (s->targets[0].targetKind != 0) {
        const ResultPosition r = GetResultPosition(s->targets[0]);
        p = {r.x, r.y, r.z, 0};
    } else {
        GetActorJointOrOrigin(s->targets[0].actorSlot, s->targets[0].limb, &p);
    }
    return p;
}

// Takes the horizontal length first and then adds the height: offsets of 300 and 400 give 500, and
// a height difference of 1200 makes it 1300. An action without targets gives 0, since both points
// are then the attacker's origin.
int32_t GetActionTargetDistance() {
    const ActionSlot* s = CurrentSlot();
    if (s == nullptr) return 0;
    Render::ShortVector a{};
    GetActorJointOrOrigin(s->attacker.actorSlot, -1, &a);
    const Render::ShortVector t = GetActionTargetPoint();
    const int32_t dx = t.x - a.x, dy = t.y - a.y, dz = t.z - a.z;
    const int32_t h = Render::IntegerSquareRoot(dx * dx + dz * dz);
    return Render::IntegerSquareRoot(h * h + dy * dy);
}

// The sums are formed as 32-bit integers and halved before narrowing, so two large 16-bit
// coordinates cannot overflow. For an action without targets the midpoint is the attacker itself.
void GetActionMidpoint(Render::ShortVector* out) {
    const ActionSlot* s = CurrentSlot();
    Render::ShortVector a{};
    if (s != nullptr) GetActorJointOrOrigin(s->attacker.actorSlot, -1, &a);
    const Render::ShortVector t = GetActionTargetPoint();
    *out = {static_cast<int16_t>((a.x + t.x) / 2), static_cast<int16_t>((a.y + t.y) / 2),
            static_cast<int16_t>((a.z + t.z) / 2), 0};
}

// A clamp of 0 leaves the camera untouched. The 1 and 40 are also passed to
// ComputeCameraBoundsCorrection in StepCombatCamera, so the move and the test for its end use the
// same bounds arguments.
void CentreCameraOnAction(int32_t clamp) {
    Render::ShortVector m{};
    GetActionMidpoint(&m);
    if (clamp != 0) ClampCameraToRoomBounds(m.x, m.y, m.z, 1, 40);
}

void StepCombatCamera() {
    const ActionSlot* s = CurrentSlot();
    Core::LogFormat(Core::LogLevel::Debug, "combat-flow", "camera mode={} zoom={} yaw={} distance={} action={} targets={}",
                    CameraMode(), g_CombatFlow.zoomKind, SettleState(), CameraDistance(),
                    s != nullptr ? s->action : 0, s != nullptr ? s->targetCount : 0);
    // Nothing moves and the action does not start until the zoom mode is back at 1 or 3.
    if (!CameraWorks()) return;
    switch (g_CombatFlow.zoomKind) {
        case 2: {
            CentreCameraOnAction(1);
            const int32_t d = CameraDistance();
            // 2112 is the far distance less one step of 192, so the last step lands exactly on
            // 2304: 2000 goes to 2192, then to 2304.
            if (d < kCameraDistanceFar) SetCameraDistance(d >= 2112 ? kCameraDistanceFar : d + 192);
            if (CameraDistance() != kCameraDistanceFar) return;
            break;
        }
        case 1: {
            CentreCameraOnAction(1);
            const int32_t scale = ProjectionScale();
            // Projection rises by 64 a call, and from 704 on it snaps to 768; 512 needs four
            // calls.
            if (scale < kProjectionClose) SetViewProjectionDistance(scale >= 704 ? kProjectionClose : scale + 64);
            const int32_t d = CameraDistance();
            if (d > kCameraDistanceClose) SetCameraDistance(d < 1729 ? kCameraDistanceClose : d - 192);
            // Only the projection is waited for here; the distance is not part of the test.
            if (ProjectionScale() != kProjectionClose) return;
            break;
        }
        case 0: CentreCameraOnAction(1); break;
        default:
            // Other zoom kinds leave the camera alone and wait only for its rotation to finish.
            if (SettleState() == 0) StartActionEffect();
            return;
    }
    Render::ShortVector m{};
    GetActionMidpoint(&m);
    Render::LongVector out{}, delta{};
    // The midpoint is scaled by 4096 to fixed point. All three correction components must be zero,
    // with the rotation at rest, before the action starts; otherwise the next call tries again.
    ComputeCameraBoundsCorrection({m.x * 4096, m.y * 4096, m.z * 4096, 0}, &out, &delta, 1, 40);
    Core::LogFormat(Core::LogLevel::Debug, "combat-flow", "tracking error={},{},{}", out.x, out.y, out.z);
    if (out.x == 0 && out.y == 0 && out.z == 0 && SettleState() == 0 && CameraWorks()) StartActionEffect();
}

void CheckActionReadyToPlay() {
    const ActionSlot* s = CurrentSlot();
    if (s == nullptr || IsBattleInfoMessageShown() != 0) return;
    // The head of the load queue must be empty, so the action does not play while a model is still
    // waiting there.
    if (g_ModelLoadQueue[0].kind != 0) return;
    // An effect without a package ends its request without a phase (the manager is idle again a
    // few frames after the common plug-in): nothing plays the attacker's pose then, so the
    // action goes on to its results without waiting for it.
    const bool ended = CanLaunchEffectPhase() == 0 && GetEffectManagerState() == kEffectIdle;
    if (!ended) {
        const uint32_t flags = GetActorStateFlags(s->attacker.actorSlot);
        // Both state bits must be set on the attacker; either one alone keeps the action waiting.
        if ((flags & 0x100) == 0 || (flags & 0x8000000) == 0) return;
        if (CanLaunchEffectPhase() == 0) return;
    }
    SetActionSubMode6();
}

void StartActionEffects() {
    if ((GetEffectBusyBits() & 2) != 0) return;
    // Results are applied before phase 0 is launched, because the effect's timeline is what lands
    // the hits.
    ApplyActionResults();
    LaunchEffectPhase(0);
    g_InGameSubMode = 7;
}

void ReplanForCurrentAction() {
    const ActionSlot* slot = g_ActionState != nullptr ? &CurrentRingSlot(*g_ActionState) : nullptr;
    // A nonzero result means planning goes on, so held actors are released only after a call
    // returns 0.
    if (PlanAllActorActions(slot) != 0) return;
    ReleaseHeldActorStates();
    SetActionSubMode10();
}

void CheckActionOutcome() {
    if (g_ActionState == nullptr) return;
    if (AnyTargetBusy()) return;
    const int32_t slots = std::clamp(g_CombatFlow.ringCount, 0, 4);
    const ActionSlot& first = g_ActionState->slots[1];
    if (slots == 0) {
        // The codes passed to EndAction are 0 when an enemy attacked, 1 when the player did, and 2
        // when the player did and a target was defeated.
        EndAction(first.attacker.actorSlot == 0 ? 1 : 0);
        return;
    }
    bool defeat = false;
    for (int32_t i = 0; i < slots; ++i) {
        const ActionSlot& s = g_ActionState->slots[1 + i];
        HandleZeroHpActor(s.attacker.actorSlot);
        // Each actor target is handled even after a defeat was found, since the call does work of
        // its own; testing defeat first would skip the rest.
        for (int32_t t = 0; t < s.targetCount && t < kMaxActionTargets; ++t)
            if (s.targets[t].targetKind == 0 && HandleZeroHpActor(s.targets[t].actorSlot) != 0) defeat = true;
    }
    // The attacker in ring slot 1 decides the side, even if another slot holds the player's answer
    // to that attack.
    EndAction(first.attacker.actorSlot != 0 ? 0 : (defeat ? 2 : 1));
}

int32_t EaseCameraScaleToDefault() {
    if (CameraWorks()) {
        // Both values ease together: projection 768 reaches 512 in four calls, and distance 1536
        // reaches a saved 2000 in three, through 1728 and 1920.
        SetViewProjectionDistance(Step(ProjectionScale(), kProjectionDefault, 64));
        SetCameraDistance(Step(CameraDistance(), g_CombatFlow.savedDistance, 192));
    }
    if (ProjectionScale() != kProjectionDefault || CameraDistance() != g_CombatFlow.savedDistance ||
        IsCameraOnPlayer() == 0 || AnyTargetBusy())
        return 0;
    // From here on is the one-time clean-up, reached only when the camera is back and no target is
    // busy.
    LeaveDimmedPause();
    SetHudHidden(0);
    if (g_ActionState != nullptr) {
        const int32_t slots = std::clamp(g_CombatFlow.ringCount, 0, 4);
        const int32_t attacker = g_ActionState->slots[1].attacker.actorSlot;
        HaltActorMotion(attacker);
        for (int32_t i = 0; i < slots; ++i) {
            const ActionSlot& s = g_ActionState->slots[1 + i];
            // Targets are resolved before the attacker of the same slot.
            for (int32_t t = 0; t < s.targetCount && t < kMaxActionTargets; ++t)
                if (s.targets[t].targetKind == 0) ResolveActorDefeat(s.attacker.actorSlot, s.targets[t].actorSlot, 1);
            ResolveActorDefeat(s.attacker.actorSlot, s.attacker.actorSlot, 1);
        }
    }
    // Triggers are not evaluated when event mode already runs. If one starts an event, 0 is
    // returned so that the caller does not resume the field.
    if (g_InGameMode != kModeEvent && EvaluateRoomTriggers(12, 0, 0, 0) == 1) {
        BeginEventMode();
        return 0;
    }
    return 1;
}

// Fills a 3x3 rotation in which 4096 is 1.0. The pair 2633 and 3138 squares and sums to about 4096
// squared, which keeps the rows at unit length. With sine 0 and cosine 4096 the rows are (4096, 0,
// 0), (0, 2633, -3138) and (0, 3138, 2633).
void BuildFixedPitchRotation(Render::Matrix4096* matrix, int32_t yaw) {
    const int32_t s = Render::SineFixed(yaw), c = Render::CosineFixed(yaw);
    int16_t* m = matrix->m;
    m[0] = static_cast<int16_t>(c);
    m[1] = 0;
    m[2] = static_cast<int16_t>(s);
    m[3] = static_cast<int16_t>(s * 3138 / 4096);
    m[4] = 2633;
    // The shift rounds down where the divisions round toward zero, so swapping one for the other
    // changes negative entries by one.
    m[5] = static_cast<int16_t>(-(c * 3138) >> 12);
    m[6] = static_cast<int16_t>(-(s * 2633) >> 12);
    m[7] = 3138;
    m[8] = static_cast<int16_t>(c * 2633 / 4096);
}

void RefreshListFlagStates(uint8_t* list, uint32_t bytes) {
    if (list == nullptr || bytes < 4) return;
    uint32_t count = 0;
    std::memcpy(&count, list, 4);
    // The stored count is checked against the buffer: 28 bytes hold the count and two entries.
    const uint32_t fit = (bytes - 4) / 12;
    if (count > fit) {
        Core::LogFormat(Core::LogLevel::Warn, "combat-flow", "flag list of {} entries holds only {}", count, fit);
        count = fit;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* e = list + 4 + 12 * i;
        uint16_t zone = 0, room = 0;
        std::memcpy(&zone, e, 2);
        std::memcpy(&room, e + 2, 2);
        const int32_t index = FindRoomListIndex(zone, room - 1);
        uint32_t flag = 0;
        // Index 0 counts as unlisted. Index 35 tests bit 3 of word 1 and stores 8, not 1.
        if (index > 0 && index < kRoomListEntries)
            flag = g_MapProgressBitmap[static_cast<size_t>(index) / 32] & (1u << (index % 32));
        // This overwrites the zone and room just read, so a list can be converted only once after
        // it is filled.
        std::memcpy(e, &flag, 4);  // the entry's shown word
    }
}

int32_t GetMapCompletionPercent() {
    // Bit 23 of word 1 brings bit 22 with it, and the change stays in the progress bitmap after
    // the call.
    if ((g_MapProgressBitmap[1] & (1u << 23)) != 0) g_MapProgressBitmap[1] |= 1u << 22;
    int32_t bits = 0;
    for (size_t i = 0; i < 16; ++i) {
        bits += __builtin_popcount(g_MapProgressBitmap[i] & g_MapCompletion.mapMask[i]);
        bits += __builtin_popcount(g_MapCompletion.second[i] & g_MapCompletion.secondMask[i]);
    }
    // Rounds down, so 360 counted bits give 99 and only 361 give 100.
    return bits * 100 / 361;
}

}  // namespace OV::Game
