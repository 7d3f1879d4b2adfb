/*
 * Turns combat results, tiles, script calls and animation calls into effect requests for the
 * effect manager. The launches built here describe source and targets with ActorTarget or
 * PointTarget, and Launch then picks the primary or the secondary path. Those tied to the current
 * action read its attacker and results from the ring slot of g_ActionState, so an action has to be
 * there first. Other functions forward to the manager or the limb trails, flash a tint whose
 * colour is held between start and end, or clear groups of the player's statuses.
 */
#include "game/combat/EffectLaunches.h"

#include "game/base/ActionTable.h"
#include "game/base/InGameState.h"
#include "game/base/TestSeams.h"
#include "game/combat/ActionCycle.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/CurrentAction.h"
#include "game/combat/StatusEffects.h"
// Kept pair with effects: combat launches the effects its actions play, and an effect's
// timeline lands the action's hits.
#include "game/effects/EffectManager.h"  // calls BeginEffectRequest, CanLaunchEffectPhase, GetEffectManagerState
#include "game/effects/LimbTrail.h"  // calls SpawnLimbTrail, StopLimbTrails
#include "game/field/ActorJoints.h"
#include "game/field/Mechanisms.h"
#include "game/field/PaletteFades.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

namespace {

// To the effect manager, or to the test seam's sink.
void Launch(const EffectRequest& r, int32_t primary) {
    // With a sink installed the request stops here and neither manager call runs; the sink gets
    // the primary flag so it can tell the two paths apart.
    if (g_TestSeams.effectLaunchSink != nullptr) {
        g_TestSeams.effectLaunchSink(r, primary);
    } else if (primary != 0) {
        BeginEffectRequest(r, 0, 0);
    } else {
        SpawnSecondaryEffect(r, 0);
    }
}

// Colour of the last StartScreenTint, kept so that EndScreenTint can pass the same one; 0 when no
// tint is held.
uint32_t g_TintColour = 0;

EffectPositionRecord ActorTarget(int32_t slot, int32_t b1 = 0, int32_t b2 = 0) {
    // The slot is cut to one byte. The second byte carries an impact kind or a caller's value, the
    // third a joint or an anchor such as 0xFD.
    EffectPositionRecord r{kEffectPositionActor, {}};
    r.data[0] = static_cast<uint8_t>(slot);
    r.data[1] = static_cast<uint8_t>(b1);
    r.data[2] = static_cast<uint8_t>(b2);
    return r;
}
EffectPositionRecord PointTarget(int32_t x, int32_t y, int32_t z) {
    EffectPositionRecord r{kEffectPositionPoint, {}};
    // Coordinates are narrowed to 16 bits and stored back to back, x first, so they fill the first
    // six bytes of the record's data.
    const int16_t p[3] = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z)};
    std::memcpy(r.data, p, sizeof p);
    return r;
}

void Send(int32_t effect, const EffectPositionRecord& source, const EffectPositionRecord& target, int32_t primary) {
    EffectRequest r{};
    // The id is narrowed to 16 bits, so a negative one would arrive as a large id;
    // SpawnActionHitEffects drops its -1 before calling this.
    r.effectId = static_cast<uint16_t>(effect);
    r.targetCount = 1;
    r.source = source;
    r.targets[0] = target;
    Launch(r, primary);
}

}  // namespace

int32_t GetEffectBusyBits() { return g_EffectBusyFlags & 3; }

namespace {
// The record's 32-bit word that starts at byte 11: the area shape's last byte, then the
// recovery time, the known flags and the first reach byte.
uint32_t WordAtByte11(const ActionRecord& record) {
    // Assembling the word from single bytes avoids an unaligned 32-bit read and gives the same
    // value whatever the host's byte order.
    const auto* b = reinterpret_cast<const uint8_t*>(&record) + 11;
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}
}  // namespace

// Sends one secondary effect per result entry, where StartCurrentActionEffect puts the entries
// into a single primary request. Without an action state only the sound call is made; the answer
// is 1 either way.
int32_t SpawnActionHitEffects(int32_t soundArgument) {
    if (g_ActionState != nullptr) {
        const ActionSlot& slot = CurrentRingSlot(*g_ActionState);
        const int32_t a = slot.action;
        const ActionRecord& record = GetActionRecord(a);
        const EffectPositionRecord source = ActorTarget(slot.attacker.actorSlot);
        for (int32_t i = 0; i < slot.targetCount && i < kMaxActionTargets; ++i) {
            const CombatResult& e = slot.targets[i];
            if (e.targetKind != 0) {
                const ResultPosition p = GetResultPosition(e);
                Send(38, source, PointTarget(p.x, p.y, p.z), 0);
                continue;
            }
            int32_t effect = -1;
            const int32_t k = e.impactKind;
            // Bits 7 to 12 of the word are the top bit of byte 11 and the low five bits of byte
            // 12; they read 3 when that top bit is set and the five bits hold 1. The action id
            // itself then serves as the effect id, not the record's effectId. Otherwise the impact
            // kind decides: with kind 0, action 30 gives effect 30 and action 10 gives 1, while
            // kind 3 gives 38 for both.
            if (a > 39 || ((WordAtByte11(record) >> 7) & 0x3F) == 3)
                effect = a;
            else if (k == 0 || k == 2 || k == 5)
                effect = a > 21 ? a : 1;
            else if (k == 3 || k == 4 || k == 6)
                effect = 38;
            else if (k == 1)
                effect = 39;
            // An impact kind outside 0 to 6 leaves -1 unless the action id was taken above, and
            // that target gets no effect.
            if (effect < 0) continue;
            Send(effect, source, ActorTarget(e.actorSlot, k, FindActorJoint(e.actorSlot, e.limb, 2)), 0);
        }
    }
    PlayActionImpactSounds(soundArgument);
    return 1;
}

void StartCurrentActionEffect() {
    if (g_ActionState == nullptr) return;
    // The action's own effect, from its attacker to every entry of its results: an actor
    // (its slot, the impact kind and the joint of the limb hit) or an area point.
    const ActionSlot& slot = CurrentRingSlot(*g_ActionState);
    EffectRequest r{};
    r.effectId = GetActionRecord(slot.action).effectId;
    r.source = ActorTarget(slot.attacker.actorSlot);
    const int32_t count = std::min<int32_t>(slot.targetCount, kMaxActionTargets);
    // Both limits are needed: count keeps the reads inside the result array, the other keeps the
    // writes inside the request's targets.
    for (int32_t i = 0; i < count && r.targetCount < kEffectRequestTargetLimit; ++i) {
        const CombatResult& e = slot.targets[i];
        if (e.targetKind != 0) {
            const ResultPosition p = GetResultPosition(e);
            r.targets[r.targetCount++] = PointTarget(p.x, p.y, p.z);
        } else {
            r.targets[r.targetCount++] = ActorTarget(e.actorSlot, e.impactKind, FindActorJoint(e.actorSlot, e.limb, 2));
        }
    }
    Launch(r, 1);
}

// The value takes the byte that elsewhere carries the impact kind, and the joint still comes from
// the limb in the result entry. For an area point the value is unused.
void SpawnEffectOnActionTarget(int32_t effect, int32_t entry, int32_t value) {
    if (g_ActionState == nullptr || entry < 0 || entry >= kMaxActionTargets) return;
    const ActionSlot& slot = CurrentRingSlot(*g_ActionState);
    const CombatResult& e = slot.targets[entry];
    const EffectPositionRecord source = ActorTarget(slot.attacker.actorSlot);
    if (e.targetKind != 0) {
        const ResultPosition p = GetResultPosition(e);
        Send(effect, source, PointTarget(p.x, p.y, p.z), 0);
    } else {
        Send(effect, source, ActorTarget(e.actorSlot, value, FindActorJoint(e.actorSlot, e.limb, 2)), 0);
    }
}

void SpawnPositionEffect(const int16_t* point) {
    if (point == nullptr) return;
    // Only x and z come from the point; the height is fixed at 0 and point[1] is ignored.
    Send(36, ActorTarget(0), PointTarget(point[0], 0, point[2]), 0);
}

void SpawnTileEffect(const ObjectPosition& position) {
    if ((GetEffectBusyBits() & 2) != 0) return;
    // Tile x lies in bits 0 to 7 and tile z in bits 16 to 23. A tile is 128 units wide and the 64
    // moves to its centre: 0x00030005 gives x = 5 * 128 + 64 = 704 and z = 3 * 128 + 64 = 448.
    // Even tile 255 gives 32704, which still fits the 16-bit point.
    const int32_t tx = position.tile & 0xFF, tz = (position.tile >> 16) & 0xFF;
    Send(33, ActorTarget(0), PointTarget(tx * 128 + 64, position.y, tz * 128 + 64), 0);
}

void SpawnPlayerAuraEffect() { Send(20, ActorTarget(0), ActorTarget(0, 0, 0xFD), 0); }

void BeginScriptEffect(int32_t effect, int32_t slot) {
    // The first record names the actor; the other occupied slots follow in order.
    EffectRequest r{};
    r.effectId = static_cast<uint16_t>(effect);
    r.source = ActorTarget(slot);
    r.targets[r.targetCount++] = ActorTarget(slot);
    // The named slot is skipped because it already is the first target; without that test it would
    // be listed twice.
    for (int32_t s = 0; s < 16 && r.targetCount < kEffectRequestTargetLimit; ++s)
        if (s != slot && IsActorSlotOccupied(s)) r.targets[r.targetCount++] = ActorTarget(s);
    Launch(r, 1);
}

void BeginFieldEffectRequest(int32_t effect) { Send(effect, ActorTarget(0), ActorTarget(0), 1); }

void StartLimbTrail(int32_t actor, int32_t limb) { SpawnLimbTrail(actor, limb, 0, 0); }
// Both arguments are ignored: the stop call takes none, so a caller cannot pick out one actor's
// limb here.
void EndLimbTrails(int32_t, int32_t) { StopLimbTrails(); }
uint32_t GetEffectStateForScript() { return GetEffectManagerState(); }

void StartScreenTint(uint32_t colour) {
    g_TintColour = colour;
    FlashActorPaletteAndLight(14, 8, static_cast<int32_t>(colour), 16, 0, 0);
}

void EndScreenTint() {
    // The held colour must still be there, so it is cleared only after this call; a second end in
    // a row passes 0.
    FlashActorPaletteAndLight(8, 4, static_cast<int32_t>(g_TintColour), 0, 0, 0);
    g_TintColour = 0;
}

ActorModel* FlagActorModelForEffect(int32_t slot) {
    ActorModel* m = slot >= 0 && slot < 16 ? GetActorModel(slot) : nullptr;
    if (m != nullptr) m->flagsA |= 4;
    return m;
}

void LaunchEffectPhaseForScript(int32_t phase) { LaunchEffectPhase(phase); }
int32_t CanLaunchEffectPhaseForScript() { return CanLaunchEffectPhase() != 0 ? 1 : 0; }
void LaunchEffectPhaseForAnimation(int32_t phase) { LaunchEffectPhase(phase); }
uint32_t GetEffectStateForAnimation() { return GetEffectManagerState(); }
void SpawnFollowUpEffectForAnimation() { SpawnFollowUpEffect(); }

namespace {
void ClearPlayerStatuses(uint32_t mask) {
    ActorStats* st = GetActorStats(0);
    if (st == nullptr) return;
    // Narrowing the mask to the statuses that are set keeps popups from being queued for ones the
    // player does not have.
    const uint32_t bits = st->statuses & mask;
    if (bits == 0) return;
    QueueStatusPopups(0, 0, bits, 1);
    ClearStatusEffects(bits, *st);
}
}  // namespace

void ClearPlayerStatusBit20() { ClearPlayerStatuses(0x100000); }
void ClearPlayerStatusBits21To24() { ClearPlayerStatuses(0x1E00000); }
void ClearPlayerStatusBits25To28() { ClearPlayerStatuses(0x1E000000); }

void ResetEffectLaunchesState() {
    g_TintColour = 0;
}

void StartTrapAction(TileEventRecord* record, const ObjectPosition&, int32_t actor) {
    if (record == nullptr) return;
    // The trap acts as an action of id kind + 6 on the one actor that stepped on it.
    const int32_t actionId = record->kind + 6;
    // Kind 2, for example, gives action 8. The action is loaded before its effect starts because
    // the effect's timeline applies the results.
    LoadTrapAction(actionId, actor);
    // Its effect runs as a secondary effect on the actor (kind 4), at its feet (0xFD in
    // the third byte); the effect's timeline applies the results.
    EffectRequest request{};
    request.effectId = GetActionRecord(actionId).effectId;
    request.targetCount = 1;
    request.source.kind = kEffectPositionActor;
    request.source.data[0] = static_cast<uint8_t>(actor);
    request.source.data[2] = kAnchorFeet;
    request.targets[0] = request.source;
    // Launch passes 0 as the second argument, so this call goes to the manager directly and the
    // test sink does not see it.
    SpawnSecondaryEffect(request, 0x50001);
}

}  // namespace OV::Game
