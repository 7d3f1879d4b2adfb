/*
 * Copies the running game into a SaveStateBody and refuses whenever the live state could not be
 * described by that body. CaptureGameplayState drives the work: it tests readiness, floor and
 * camera first, then copies the raw globals, and lets the later steps refine that copy. Those
 * steps read fields that earlier ones filled, such as the room-cache slot, the location and the
 * camera distance, so their order matters. Equipment, order rows and room actors are merged into
 * the body's copies, not into the global records. The first failing check ends the capture with
 * its error, and the partly filled body is dropped.
 */
#include "game/save/GameplayCapture.h"

#include "game/ai/AiReactions.h"
#include "game/ai/AiRecords.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/Random.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScoreRecord.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ScriptTimerRecord.h"
#include "game/base/ViewContext.h"
#include "game/combat/ArtsProgress.h"
#include "game/combat/BattleModes.h"
#include "game/combat/EquipParts.h"
#include "game/combat/Inventory.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/MapProgress.h"
#include "game/field/RoomCache.h"
#include "game/save/ContentValidation.h"
#include "game/save/InventoryRules.h"
#include "game/save/Resume.h"
#include "render/gte/Geometry.h"

#include <fmt/format.h>

#include <cstring>
#include <memory>

namespace OV::Game::Save {
namespace {

// Inclusive bound on each look-at coordinate in both directions. CheckOrbitCamera applies it
// before CaptureGameplayState derives an eye point from the same target.
constexpr int32_t kLookAtLimit = 0x805A000;

}  // namespace

// Copies without judging. The inventory, order rows and cache entries taken here are the raw
// material that StoreEquipmentBack, CompactInventoryOrder and CaptureRoomCache then correct, so
// running this after them would undo their work.
void CaptureRawGlobals(SaveStateBody& body, bool fromEnding) {
    for (size_t i = 0; i < body.scriptFlags.size(); ++i) body.scriptFlags[i] = GetScriptFlag(int32_t(i));
    for (size_t i = 0; i < body.learnedActions.size(); ++i) {
        // The set is packed eight actions to a byte with the highest bit first. Action 10 reads
        // byte 1 with mask 0x80 >> 2, which is 0x20.
        const bool learned = fromEnding ? (g_LearnedActionBits[i / 8] & (0x80u >> (i % 8))) != 0
                                        : (g_ActionTable.records[i].knownFlags & kActionKnownBit) != 0;
        // Stored as exactly 0 or 1, whichever source and bit position the flag came from.
        body.learnedActions[i] = learned ? 1 : 0;
    }
    body.settings = g_OptionSettings;
    body.inventory = g_Inventory;
    body.inventoryOrder = g_InventoryOrder;
    body.visits.maps = g_MapProgressBitmap;
    // The saved and live bitmaps are different types, so the byte copy below is right only while
    // their sizes agree. A change to one of them stops the build here.
    static_assert(sizeof body.visits.areas == sizeof g_VisitedRoomBitmap);
    std::memcpy(body.visits.areas.data(), &g_VisitedRoomBitmap, sizeof body.visits.areas);
    body.arts = g_Arts;
    body.score = g_ScoreRecord;
    // A negative index would turn into a huge unsigned value here, which the slot limit in
    // CaptureRoomCache then refuses.
    body.roomCacheSlot = static_cast<uint32_t>(g_RoomCache.current);
    for (size_t e = 0; e < body.roomCache.size(); ++e) {
        const RoomCacheEntry& live = g_RoomCache.slots[e];
        RoomCacheEntry& saved = body.roomCache[e];
        saved.recency = live.recency;
        saved.zone = live.zone;
        saved.map = live.map;
        saved.nextSlot = live.nextSlot;
        saved.actors = live.actors;
    }
}

// Stores the orbit's parameters but neither its yaw nor its eye point. The yaw goes into the
// location record through CaptureLocation, and the eye is worked out again from the saved values
// by ComputeCapturedEye.
void CaptureCameraState(SaveStateBody& body) {
    const FieldCamera& c = g_FieldCamera;
    const ViewContext& view = g_ViewContext;
    body.camera.pitch = c.pitch;
    body.camera.distance = c.distance;
    body.camera.mode = c.mode;
    body.camera.rotationStep = c.rotationSpeed;
    body.camera.zoomMode = c.zoomMode;
    body.camera.zoomVelocity = c.zoomVelocity;
    body.camera.trackingSpeed = c.trackingSpeed;
    body.camera.lookAt = {view.target.x, view.target.y, view.target.z};
    body.camera.viewAngles = {view.angles.pitch, view.angles.yaw, view.angles.roll};
}

// Judges only values held in the body, so the camera and tavrek.cameraDistance must be filled in
// first. CheckCameraSettled covers the live fields that have no place in the body.
Core::Status CheckOrbitCamera(const SaveStateBody& body) {
    const SavedFieldCamera& c = body.camera;
    // The zoom target decides which zoom mode counts as finished: 3 for a target other than
    // kNearDistance, 1 for kNearDistance itself.
    const bool far = body.tavrek.cameraDistance != kNearDistance;
    // The distance must already equal the zoom target, so a zoom still under way fails. A pitch
    // with zero cosine fails even within its range. The unsigned casts test both ends at once: a
    // step of -1 becomes 4294967295 and exceeds 40, so only 0 to 40 pass. Roll has to be exactly
    // 0.
    const bool settled = c.pitch >= -4095 && c.pitch <= 4095 && Render::CosineFixed(c.pitch) != 0 &&
                         c.distance == body.tavrek.cameraDistance && c.zoomMode == (far ? 3 : 1) &&
                         static_cast<uint32_t>(c.rotationStep) <= 40 && static_cast<uint32_t>(c.trackingSpeed) <= 40 &&
                         c.zoomVelocity >= -64 && c.zoomVelocity <= 64 && c.viewAngles[0] >= -1024 &&
                         c.viewAngles[0] <= 1024 && static_cast<uint32_t>(c.viewAngles[1]) <= 4095 && c.viewAngles[2] == 0;
    if (!settled) return Core::MakeError("unsupported or unfinished orbit camera state");
    for (int32_t v : c.lookAt) {
        if (v < -kLookAtLimit || v > kLookAtLimit) return Core::MakeError("camera look-at exceeds native arithmetic bounds");
    }
    return {};
}

// Combines the yaw from the location with the pitch, distance and look-at from the camera, so both
// CaptureLocation and CaptureCameraState must have run. It checks nothing itself; the capture
// calls CheckOrbitCamera beforehand.
std::array<int32_t, 3> ComputeCapturedEye(const SaveStateBody& body) {
    const Render::LongVector target{body.camera.lookAt[0], body.camera.lookAt[1], body.camera.lookAt[2], 0};
    Render::LongVector eye;
    ComputeOrbitEye(Orbit{body.location.cameraYaw, body.camera.pitch, body.camera.distance}, target, &eye);
    return {eye.x, eye.y, eye.z};
}

namespace {

using Core::MakeError;
using Core::Status;

// The null test comes first because the later terms dereference the player. Once this holds, the
// capture uses g_PlayerActor, its stats and model 0 without testing them again. The player must
// also be the actor in slot 0, since model 0 is taken as the player's.
bool PlayerReady() {
    return g_PlayerActor != nullptr && g_PlayerActor == g_ActorTable[0] && g_PlayerActor->stats != nullptr &&
           g_ActorModelTable[0] != nullptr;
}

// The loaded mark is not enough: section 10 must also be present and at least kRoomInfoBytes long.
bool RoomReady() {
    return g_RoomSections.loaded != 0 && g_RoomSections.sections[10] != nullptr &&
           g_RoomSections.lengths[10] >= kRoomInfoBytes;
}

// A load slot held by either the zone or the room scene blocks the capture.
bool NoRoomFileLoad() { return g_ZoneState.load.slot == nullptr && g_RoomScene.load.slot == nullptr; }

// Byte 0 is the lowest. In a tile word, byte 0 is x, byte 1 the layer and byte 2 z, so 0x00050207
// means x 7, layer 2, z 5.
uint8_t ByteOf(uint32_t word, int n) { return static_cast<uint8_t>(word >> (8 * n)); }

// The player stands on a static floor layer, attached to nothing, with no move, jump,
// turn, route or transition under way (a step frozen by the dimmed pause of a menu may
// be half done).
Status CheckStaticFloor(const ActorModel& m) {
    // Only layers 0 and 1 pass the test below.
    const uint32_t tileLayer = ByteOf(m.tilePosition, 1);
    // Low and high half of one byte. The test needs the whole byte to be 0; the split values serve
    // the error text.
    const uint32_t supportLayer = m.supportByte & 0xF, placementLayer = m.supportByte >> 4;
    const uint32_t attached = (m.state >> 5) & 1, movementPending = (m.state >> 6) & 1;
    // The motion byte holds the mode in bits 0 to 2, locomotion in bits 3 and 4, the lock in bit 5
    // and the jump in bit 6. For 0x2A that gives mode 2, locomotion 1, locked, not jumping. The
    // 0x7F mask below tests all four together and leaves bit 7 out.
    const uint32_t movementMode = m.motion & 7, locomotionState = (m.motion >> 3) & 3;
    const uint32_t motionLocked = (m.motion >> 5) & 1, jumping = (m.motion >> 6) & 1;
    const int32_t turnFrames = static_cast<int16_t>(m.turnFrames);
    const int32_t animation = static_cast<int16_t>(m.moveFrames);
    // Only the high half counts as a support. Requiring the byte to be below 16 means this half is
    // 0, while the low half may hold anything.
    const uint32_t supportGimmick = m.supportGimmick >> 4, routePhase = m.routeByte & 3;
    // Both the freeze and one of these two modes are needed. The exception excuses turn frames,
    // horizontal root motion and momentum; vertical root motion, jumps, transitions and the other
    // conditions are still enforced.
    const bool frozenStep =
        g_RoomMotionFrozen != 0 && (g_InGameMode == kModeCommandMenu || g_InGameMode == kModeShortcutChoice);
    const bool still = turnFrames == 0 && m.rootMotion[0] == 0 && m.rootMotion[2] == 0 && m.momentumDistance == 0;
    const bool quiescent = tileLayer < 2 && attached == 0 && movementPending == 0 && m.supportByte == 0 &&
                           (m.motion & 0x7F) == 0 && m.jumpCountdown == 0 && animation == 0 && m.rootMotion[1] == 0 &&
                           m.supportGimmick < 16 && routePhase == 0 && m.destinationMode == 0 && m.jumpFrames == 0 &&
                           m.transitionFrames == 0 && (still || frozenStep);
    if (quiescent) return {};
    // Reports the unpacked fields, so a refused save shows which condition failed.
    return MakeError(fmt::format(
        "schema3 requires a static floor and quiescent unattached actor: tileLayer={} supportLayer={} "
        "placementLayer={} attached={} movementPending={} movementMode={} locomotionState={} motionLocked={} "
        "jumping={} jumpCountdown={} turnFrames={} animation={} rootMotion={},{},{} supportGimmick={} routePhase={} "
        "destinationMode={} jumpFrames={} momentumDistance={} transitionFrames={}",
        tileLayer, supportLayer, placementLayer, attached, movementPending, movementMode, locomotionState, motionLocked,
        jumping, m.jumpCountdown, turnFrames, animation, m.rootMotion[0], m.rootMotion[1], m.rootMotion[2],
        supportGimmick, routePhase, m.destinationMode, m.jumpFrames, m.momentumDistance, m.transitionFrames));
}

Status CheckCameraSettled() {
    const FieldCamera& c = g_FieldCamera;
    // CaptureCameraState copies none of these fields, so a save could not record any other value
    // for them. Each must therefore stand at the one value accepted here.
    if (c.transition != nullptr || c.customView != 0 || c.rotationState != 0 || g_ViewNearDepth != 64 ||
        g_ProjectionDistance != 512 || g_ViewContext.viewScale != 4096) {
        return MakeError("schema3 requires a settled orbit camera, not a transition/custom view");
    }
    return {};
}

// Expects player.stats to be non-null, which PlayerReady has established. The three attributes are
// kept as both base and current value, while the room actors' records take the current value only.
void CapturePlayerRecord(SaveStateBody& body, const Actor& player) {
    const ActorStats& s = *player.stats;
    SavedPlayer& t = body.tavrek;
    t.headWord = 1;
    t.hp = s.hp, t.maximumHp = s.maximumHp, t.mp = s.mp, t.maximumMp = s.maximumMp;
    t.strength = s.strength.base, t.totalStrength = s.strength.current;
    t.intelligence = s.intelligence.base, t.totalIntelligence = s.intelligence.current;
    t.agility = s.agility.base, t.totalAgility = s.agility.current;
    t.risk = static_cast<int16_t>(s.risk);
    t.recovery = s.recovery;
    t.statuses = static_cast<int32_t>(s.statuses);
    t.statusTimers = s.statusTimers;
    for (size_t i = 0; i < t.limbs.size(); ++i) {
        const ActorBodyPart& part = s.bodyParts[i];
        SavedLimb& limb = t.limbs[i];
        limb.hp = static_cast<uint16_t>(part.hp);
        limb.maximumHp = static_cast<uint16_t>(part.maximumHp);
        for (size_t k = 0; k < limb.types.size(); ++k) limb.types[k] = static_cast<uint16_t>(part.classValues[k]);
        for (size_t k = 0; k < limb.affinities.size(); ++k) {
            limb.affinities[k] = static_cast<uint16_t>(part.elementValues[k]);
        }
    }
    t.weaponDrawn = static_cast<int32_t>(player.stance);
    t.cameraPitch = g_FieldCamera.targetYaw;
    // This is the distance the zoom is heading for, not the present one. CheckOrbitCamera compares
    // the two to tell whether the zoom has arrived.
    t.cameraDistance = g_FieldCamera.zoomTarget;
}

// Gem parts of a weapon or shield against the gem slots of its record, packed into
// the gems they name.
Status StoreGemsBack(InventoryItems& items, const std::array<EquipPart, 3>& parts,
                     const std::array<uint8_t, 4>& gemSlots, bool shield) {
    // Three parts are matched by position with the first three gem slots; the fourth slot byte is
    // not read.
    for (size_t g = 0; g < parts.size(); ++g) {
        // A shield's gem byte uses its top bit for something other than the slot number, so 0x85
        // names gem 5. A weapon's byte is taken whole.
        const uint32_t s = shield ? (gemSlots[g] & 0x7Fu) : gemSlots[g];
        // An empty live position must be empty in the record too, otherwise the record names a gem
        // that the equipment no longer shows.
        if (parts[g].definition == 0) {
            if (s != 0) return MakeError(shield ? "live shield gem is missing" : "live weapon gem is missing");
            continue;
        }
        // References count from 1, so the range is tested before s - 1 is used as an index. A live
        // gem whose record says 0 is refused here as well.
        if (s < 1 || s > InventoryItems::kGems || items.gems[s - 1].definition != parts[g].definition) {
            return MakeError(shield ? "live shield gem reference is invalid" : "live weapon gem reference is invalid");
        }
        PackGemEntry(items.gems[s - 1], parts[g]);
    }
    return {};
}

// The live equipment written back into the captured items, as the game's store-back
// writes it into the live ones.
Status StoreEquipmentBack(InventoryItems& items, ActorStats stats) {
    // Own slots count from 1, with 0 for nothing equipped. The stats arrive by value, so the DP
    // and PP changes below touch a local copy and leave the live actor alone.
    const uint32_t w = stats.weapon.ownSlot, h = stats.shield.ownSlot;
    bool weaponMarked = false, shieldMarked = false;
    for (const WeaponEntry& e : items.weapons) weaponMarked = weaponMarked || e.equipped != 0;
    for (const ShieldEntry& e : items.shields) shieldMarked = shieldMarked || e.equipped != 0;
    // Presence must agree both ways: a marked entry without live equipment is refused, and so is
    // live equipment without a marked entry.
    if (weaponMarked != (w != 0) || shieldMarked != (h != 0)) {
        return MakeError("live equipment presence disagrees with inventory");
    }
    if (w != 0) {
        if (w > InventoryItems::kWeapons) return MakeError("live weapon index is invalid");
        EquippedWeapon& live = stats.weapon;
        WeaponEntry& entry = items.weapons[w - 1];
        // Some weapon being marked is not enough; it has to be the one the live slot names. The
        // blade and grip slots are range-checked here because they become indexes next.
        if (entry.equipped == 0 || live.blade.definition == 0 || entry.bladeSlot < 1 ||
            entry.bladeSlot > InventoryItems::kBlades || entry.gripSlot < 1 || entry.gripSlot > InventoryItems::kGrips) {
            return MakeError("live weapon does not match its inventory slot");
        }
        BladeEntry& blade = items.blades[entry.bladeSlot - 1];
        GripEntry& grip = items.grips[entry.gripSlot - 1];
        if (live.blade.definition != blade.definition || live.grip.definition != grip.definition) {
            return MakeError("live weapon part identity disagrees with inventory");
        }
        // The weapon keeps its current DP and PP outside the blade part. They are moved into the
        // part first so that the blade being packed carries the present wear, not the values from
        // when it was equipped.
        live.blade.dp = live.dp;
        live.blade.pp = live.pp;
        PackBladeEntry(blade, live.blade);
        PackGripEntry(grip, live.grip);
        // A failure here leaves the blade and grip already packed. That does no harm, since the
        // caller then abandons the whole body.
        if (Status gems = StoreGemsBack(items, live.gems, entry.gemSlots, false); !gems) return gems;
        entry.nameGlyphs = live.name;
    }
    if (h != 0) {
        if (h > InventoryItems::kShields) return MakeError("live shield index is invalid");
        EquippedShield& live = stats.shield;
        ShieldEntry& entry = items.shields[h - 1];
        if (entry.equipped == 0 || live.base.definition == 0 || live.base.definition != entry.base.definition) {
            return MakeError("live shield does not match its inventory slot");
        }
        // As with the blade, the running DP and PP sit beside the base part and must be put into
        // it before packing.
        live.base.dp = live.dp;
        live.base.pp = live.pp;
        PackArmorEntry(entry.base, live.base);
        if (Status gems = StoreGemsBack(items, live.gems, entry.gemSlots, true); !gems) return gems;
    }
    // Called only with a non-zero own slot, so a - 1 cannot wrap. The entry must name both the
    // same limb and the same definition as the live block.
    auto storeArmour = [&](EquippedArmor& block, uint32_t limb, const char* mismatch) -> Status {
        const uint32_t a = block.ownSlot;
        if (a > InventoryItems::kArmor || block.part.definition == 0 || items.armor[a - 1].limb != limb ||
            items.armor[a - 1].definition != block.part.definition) {
            return MakeError(mismatch);
        }
        block.part.dp = block.dp;
        block.part.pp = block.pp;
        PackArmorEntry(items.armor[a - 1], block.part);
        return {};
    };
    // Limbs 1 to 6 are body parts 0 to 5, and limb 7 is the accessory, which lives in its own
    // field.
    for (uint32_t limb = 1; limb <= 7; ++limb) {
        EquippedArmor& block = limb == 7 ? stats.accessory : stats.bodyParts[limb - 1].armor;
        bool worn = false;
        for (const ArmorEntry& e : items.armor) worn = worn || e.limb == limb;
        // Nothing live on this limb means no armor entry may claim it. The opposite case, a live
        // block without a matching entry, is caught by storeArmour.
        if (block.ownSlot == 0) {
            if (worn) return MakeError(limb == 7 ? "live accessory is missing" : "live limb armor is missing");
            continue;
        }
        if (Status s = storeArmour(block, limb, limb == 7 ? "live accessory does not match its inventory limb"
                                                          : "live armor does not match its inventory limb");
            !s) {
            return s;
        }
    }
    return {};
}

void CaptureLocation(SaveStateBody& body, const ActorModel& m) {
    SavedLocation& l = body.location;
    // The narrowing loses nothing: the caller has already limited the zone and room to 255 and the
    // scene to 1023.
    l.zone = static_cast<uint16_t>(g_RoomScene.currentZone);
    l.room = static_cast<uint16_t>(g_RoomScene.currentRoom);
    l.scene = static_cast<uint16_t>(g_RoomScene.lastAreaCode);
    l.position = {m.x, m.y, m.z};
    l.facing = m.facing;
    l.cameraYaw = g_FieldCamera.yaw;
    l.floorLayer = ByteOf(m.tilePosition, 1);
    // The saved order is x, z, layer, while the word holds x, layer, z. The word 0x00050207 is
    // therefore stored as 7, 5, 2.
    l.previousTile = {ByteOf(m.previousTilePosition, 0), ByteOf(m.previousTilePosition, 2),
                      ByteOf(m.previousTilePosition, 1)};
    l.previousFacing = m.previousFacing;
    l.savedPlacement = {{ByteOf(m.savedPlacement, 0), ByteOf(m.savedPlacement, 2), ByteOf(m.savedPlacement, 1)},
                        ByteOf(m.savedPlacement, 3)};
}

}  // namespace

Status CaptureRoomCache(SaveStateBody& body) {
    // Needs the slot and entries from CaptureRawGlobals and the location from CaptureLocation.
    const uint32_t s = body.roomCacheSlot;
    if (s > 3) return MakeError("live room-cache slot is invalid");
    RoomCacheEntry& entry = body.roomCache[s];
    // Besides matching the zone and room, this keeps nextSlot within the eight records, since it
    // is used as an index below.
    if (entry.nextSlot > 7 || entry.zone != body.location.zone || entry.map != body.location.room || entry.recency == 0) {
        return MakeError("live room cache does not identify the current room");
    }
    for (int32_t i = 0; i < kActorSlotCount; ++i) {
        const Actor* actor = g_ActorTable[i];
        if (actor == nullptr) continue;
        const uint32_t p = actor->placementIndex;
        // Such actors are left out before the readiness test, so they may lack stats or a model
        // without failing the save.
        if (p == 128) continue;
        const ActorModel* model = g_ActorModelTable[i];
        if (actor->stats == nullptr || p == 255 || model == nullptr) return MakeError("live room actor is not ready");
        RoomCacheActor* record = nullptr;
        // A placement is stored as its index plus 1. Finding the record it already has keeps one
        // actor from filling two records.
        for (RoomCacheActor& r : entry.actors) {
            if (r.spawnSlot == p + 1) {
                record = &r;
                break;
            }
        }
        if (record == nullptr) {
            // New records are handed out in a ring: after record 7 the next one is 0, replacing
            // whatever it held.
            record = &entry.actors[entry.nextSlot];
            entry.nextSlot = (entry.nextSlot + 1) % 8;
        }
        const ActorStats& st = *actor->stats;
        const uint32_t state = model->state & 0xF;
        uint32_t packed = 0;
        GetActorPackedPosition(i, static_cast<int8_t>(actor->kind), &packed);
        *record = RoomCacheActor{};
        // The record was cleared just above, so nothing of a former occupant remains. Placement
        // 255 was refused earlier because adding 1 would wrap the byte to 0; 254 still fits as
        // 255.
        record->spawnSlot = static_cast<uint8_t>(p + 1);
        record->hidden = 0;
        record->aiFlags = static_cast<int16_t>(GetActorAiStatus(i));
        // In model states 1 to 5 the record gets 1 HP whatever the live value is; in the other
        // states the live HP is kept.
        record->hp = (state >= 1 && state <= 5) ? int16_t{1} : st.hp;
        record->maximumHp = st.maximumHp, record->mp = st.mp, record->maximumMp = st.maximumMp;
        record->strength = st.strength.current;
        record->intelligence = st.intelligence.current;
        record->agility = st.agility.current;
        for (size_t k = 0; k < record->limbHp.size(); ++k) record->limbHp[k] = st.bodyParts[k].hp;
        record->statuses = static_cast<int32_t>(st.statuses);
        // Byte 1 is the direction here, not the layer it is in a tile word, and the height sits in
        // byte 3.
        record->tileX = ByteOf(packed, 0);
        record->direction = ByteOf(packed, 1);
        record->tileZ = ByteOf(packed, 2);
        record->height = ByteOf(packed, 3);
    }
    return {};
}

Core::Result<SaveStateBody> CaptureGameplayState(const ContainerImage& storage) {
    // Tested before anything is dereferenced; the code below relies on the player, model and room
    // being present.
    if (IsResumePending() || !g_Session.inGameSessionActive || !PlayerReady() || !RoomReady() || !NoRoomFileLoad()) {
        return MakeError("gameplay is not ready for a semantic capture");
    }
    const int32_t zone = g_RoomScene.currentZone, room = g_RoomScene.currentRoom, scene = g_RoomScene.lastAreaCode;
    if (zone < 1 || zone > 255 || room < 0 || room > 255 || scene < 0 || scene > 1023) {
        return MakeError("live scene identity is invalid");
    }
    const Actor& player = *g_PlayerActor;
    const ActorModel& model = *g_ActorModelTable[0];
    if (Status floor = CheckStaticFloor(model); !floor) return std::move(floor).TakeError();
    // A tile is 128 world units wide. At x = 1300 the tile must be 10, since 10 * 128 is 1280 and
    // the rest is dropped.
    if (ByteOf(model.tilePosition, 0) != model.x / 128 || ByteOf(model.tilePosition, 2) != model.z / 128) {
        return MakeError("current tile does not match the static world position");
    }
    if (Status camera = CheckCameraSettled(); !camera) return std::move(camera).TakeError();

    // The working body lives on the heap and is freed by any early return. The caller receives a
    // copy, and only after every check has passed.
    auto body = std::make_unique<SaveStateBody>();
    *body = SaveStateBody{};
    CaptureRawGlobals(*body, false);
    body->storage = storage;
    CapturePlayerRecord(*body, player);
    if (Status equipment = StoreEquipmentBack(body->inventory, *player.stats); !equipment) return std::move(equipment).TakeError();
    // Closes the gaps in each list's rows, because ValidateInventoryOrder refuses a reference that
    // follows an empty row.
    for (OrderList list : {OrderList::Weapons, OrderList::Blades, OrderList::Grips, OrderList::Shields, OrderList::Armor,
                           OrderList::Gems, OrderList::Misc}) {
        if (Status rows = CompactInventoryOrder(body->inventory, body->inventoryOrder, list); !rows) {
            return std::move(rows).TakeError();
        }
    }
    CaptureLocation(*body, model);
    CaptureCameraState(*body);
    if (Status orbit = CheckOrbitCamera(*body); !orbit) return std::move(orbit).TakeError();
    // The eye is rebuilt from the saved values alone and must equal the live one exactly. This
    // shows that the stored yaw, pitch, distance and look-at are enough to bring the same view
    // back.
    const std::array<int32_t, 3> eye = ComputeCapturedEye(*body);
    if (eye[0] != g_ViewContext.eye.x || eye[1] != g_ViewContext.eye.y || eye[2] != g_ViewContext.eye.z) {
        return MakeError("current camera position is not the captured orbit");
    }
    const PlayTimeClock& clock = g_PlayTime;
    // Hours may run up to 100, while the smaller units must be below 60 for the sum that follows.
    if (clock.frames >= 60 || clock.seconds >= 60 || clock.minutes >= 60 || clock.hours >= 101) {
        return MakeError("live play clock is invalid");
    }
    // Sixty frames make a second. A clock of 1:02:03 and 4 frames gives 3723 seconds, then 3723 *
    // 60 + 4 = 223384 ticks.
    body->playTicks = ((uint64_t{clock.hours} * 60 + clock.minutes) * 60 + clock.seconds) * 60 + clock.frames;
    body->sceneTimer = g_ScriptTimer;
    body->random.biosState = GetRandomState();
    body->random.interfaceState = g_QuickRandomState;
    std::memcpy(body->random.shuffle.data(), g_RandomShuffleTable.entries, sizeof body->random.shuffle);
    body->random.shuffleIndex = static_cast<uint32_t>(g_RandomShuffleTable.index);
    body->random.movementState = g_AiRandomAccumulator;
    // Comes after CaptureLocation, since it compares the cache entry with the saved zone and room.
    if (Status cache = CaptureRoomCache(*body); !cache) return std::move(cache).TakeError();
    if (Status content = ValidateStateAgainstContent(*body); !content) return std::move(content).TakeError();
    return *body;
}

}  // namespace OV::Game::Save
