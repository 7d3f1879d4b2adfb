/*
 * Copies live game state into plain records that can be read later without touching the game.
 * CaptureEncounterSnapshot resets the caller's snapshot, returns it with defaults when no field
 * session is in play, and otherwise fills the scalars first and the lists after them. The
 * targeting step depends on that order, because it reads the control mode and action phase already
 * stored in the snapshot. Two consistency checks can throw, and a guard then empties the lists.
 * CaptureActorSnapshot fills a single actor's record and is also usable on its own.
 */
#include "game/observe/ObservationRecords.h"

#include "game/ai/AiRecords.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/Pads.h"
#include "game/base/Random.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/BattlePopups.h"
#include "game/combat/Inventory.h"
#include "game/combat/TargetPages.h"
#include "game/combat/TargetSphere.h"
#include "game/field/Actors.h"
#include "game/field/Mechanisms.h"
#include "game/field/ScreenTransition.h"
#include "game/menu/MenuDrive.h"
#include "game/screens/ResultScreens.h"
#include "game/trace/CombatLabHooks.h"
#include "game/ui/MenuLists.h"

#include <cstring>
#include <stdexcept>

namespace OV::Game::Observe {
namespace {

constexpr int32_t kTileEventSection = 8;
constexpr uint32_t kTileEventBytes = 12;
constexpr int32_t kResultKindFlag = 182;
constexpr int32_t kRewardsFlag = 171;

// Two overloads let signed and unsigned 16-bit fields be read alike, as 0 to 65535: a stored -1
// comes out as 65535 and not as a negative number.
int32_t U16(uint16_t v) { return static_cast<int32_t>(v); }
int32_t U16(int16_t v) { return static_cast<int32_t>(static_cast<uint16_t>(v)); }

// Releases the snapshot's lists unless the capture got to its end.
struct SnapshotGuard {
    ObservationSnapshot* snapshot;
    ~SnapshotGuard() {
        if (snapshot != nullptr) DestroyObservationSnapshot(*snapshot);
    }
};

// The radii are scaled by 32 through the shift, so a radius of 3 gives a half extent of 96; angle
// and position are taken over unscaled.
AreaVolume VolumeOf(const TargetShape& shape) {
    return AreaVolume{shape.kind,
                      static_cast<int32_t>(shape.radiusX) << 5,
                      static_cast<int32_t>(shape.radiusZ) << 5,
                      shape.yaw,
                      shape.x,
                      shape.y,
                      shape.z};
}

// Works in two stages: the action, its source, the target count and the page are taken whenever an
// action state exists, while the area and the candidates are taken only during targeting. Without
// an action state every targeting field keeps its default.
void CaptureTargeting(ObservationSnapshot& s) {
    const ActionState* state = g_ActionState;
    if (state == nullptr) return;
    const ActionSlot& slot0 = state->slots[0];
    s.action = U16(slot0.action);
    s.sourceActor = slot0.attacker.actorSlot;
    s.targetCount = U16(slot0.targetCount);
    const TargetPageSnapshot page = SnapshotTargetPage();
    s.targetPage = TargetPageState{static_cast<int32_t>(page.total), static_cast<int32_t>(page.page),
                                   static_cast<int32_t>(page.pageCount), static_cast<int32_t>(page.first),
                                   static_cast<int32_t>(page.visible), page.cursor};
    // Only control mode 2 in action phases 1 to 3 counts as targeting; in other phases the area
    // and the preview list stay at their defaults.
    if (s.controlMode != 2 || s.actionPhase < 1 || s.actionPhase > 3) return;
    s.areaCenterX = state->cursorPoint.x;
    s.areaCenterY = state->cursorPoint.y;
    s.areaCenterZ = state->cursorPoint.z;
    const uint32_t count = state->targetEntryCount;
    // Checked before the reserve and the loop, so that a bad count neither allocates storage nor
    // reads past the entries.
    if (count > kMaxTargetPreviews) throw std::runtime_error("encounter target previews exceed storage");
    // Both shapes of the display are recorded even while its stage is zero; the stage only decides
    // the positioning flag.
    if (const TargetSphereDisplay* display = g_TargetSphere) {
        s.areaPositioning = display->stage != 0;
        s.areaVolumes.push_back(VolumeOf(display->first));
        s.areaVolumes.push_back(VolumeOf(display->second));
    }
    s.targetPreviews.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const TargetEntry& e = state->entries[i];
        // The part is read as a signed byte, so 0xFF becomes -1, the value that stands for the
        // whole actor.
        s.targetPreviews.push_back(
            TargetPreview{e.targetId, static_cast<int8_t>(e.part), e.x, e.y, e.z});
    }
}

// Follows the linked queue from its head and keeps its order. An empty queue gives an empty list.
void CaptureLoot(ObservationSnapshot& s) {
    for (auto* r = static_cast<const LootRecord*>(GetLootQueueHead()); r != nullptr; r = r->next) {
        // A queue that loops or grows past the actor slots ends here.
        if (s.pendingLoot.size() >= kMaxPendingLoot)
            throw std::runtime_error("encounter loot list exceeds actor storage");
        PendingLoot loot{r->source, {}};
        // An item with a zero id or a zero count is skipped, but the others keep their index as
        // the slot, so slots may have gaps. A record left without items is still listed.
        for (uint32_t k = 0; k < r->items.size(); ++k)
            if (r->items[k].id != 0 && r->items[k].count != 0)
                loot.items.push_back(LootItem{k, r->items[k].id, static_cast<int8_t>(r->items[k].count)});
        s.pendingLoot.push_back(std::move(loot));
    }
}

// Reads the room's tile-event section as packed 12-byte records; a room without that section gives
// an empty list.
void CaptureFloorTriggers(ObservationSnapshot& s) {
    const uint8_t* section = g_RoomSections.sections[kTileEventSection];
    if (section == nullptr) return;
    // The division drops an incomplete record at the end: a length of 40 gives 3 records and
    // leaves 4 bytes unread.
    const uint32_t count = g_RoomSections.lengths[kTileEventSection] / kTileEventBytes;
    s.floorTriggers.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = section + i * kTileEventBytes;
        int16_t x, z, kind;
        // The fields are copied out with memcpy because the section is a plain byte pointer with
        // no promise of alignment for 16-bit reads. X is at byte 0, z at 2, kind at 6, and the two
        // single-byte fields are at 10 and 11.
        std::memcpy(&x, r, 2);
        std::memcpy(&z, r + 2, 2);
        std::memcpy(&kind, r + 6, 2);
        s.floorTriggers.push_back(FloorTrigger{kind, x, z, static_cast<int8_t>(r[10]), r[11]});
    }
}

}  // namespace

void CaptureActorSnapshot(ActorSnapshot& record, int32_t slot, const Actor& actor) {
    // The record is cleared first, so a part that is absent, such as the stats, the position or
    // the AI state, reads as zero and not as data from an earlier use.
    record = ActorSnapshot{};
    record.slot = slot;
    if (const ActorStats* stats = actor.stats) {
        record.hp = stats->hp;
        record.maxHp = stats->maximumHp;
        record.mp = stats->mp;
        record.maxMp = stats->maximumMp;
        record.risk = U16(stats->risk);
        record.strength = U16(stats->strength.current);
        record.totalStrength = U16(stats->strength.base);
        record.intelligence = U16(stats->intelligence.current);
        record.totalIntelligence = U16(stats->intelligence.base);
        record.agility = U16(stats->agility.current);
        record.totalAgility = U16(stats->agility.base);
        record.walkSpeed = stats->profiles[0].speed;
        record.runSpeed = stats->profiles[1].speed;
        record.statuses = stats->statuses;
        record.statusTimers = stats->statusTimers;
        record.weaponBlade = stats->weapon.blade.definition;
        record.weaponGrip = stats->weapon.grip.definition;
        record.weaponModel = stats->weapon.modelId;
        record.shieldModel = stats->shield.modelId;
        record.recovery = stats->recovery;
    }
    record.command = actor.command;
    record.commandState = actor.state;
    record.weaponDrawn = static_cast<int32_t>(actor.stance);
    record.weaponCategory = actor.weaponClass;
    // The query keeps its answer in a global the game reads; the observation leaves
    // the game's copy as it was.
    const uint32_t keptFlags = g_LastActorStateFlags;
    record.actorFlags = GetActorStateFlags(slot);
    g_LastActorStateFlags = keptFlags;
    ObjectPosition position{};
    // Zero is the result that means a position was delivered; with any other result the
    // coordinates stay at zero.
    if (GetObjectPosition(slot, &position) == 0) {
        record.positionX = position.x;
        record.positionY = position.y;
        record.positionZ = position.z;
    }
    record.spawnIndex = actor.placementIndex;
    record.defeated = actor.defeated != 0;
    // Set before the AI lookup because zero is a valid actor slot and could not stand for "no
    // target".
    record.aiTarget = -1;
    if (slot >= 0 && slot < kAiActorCount) {
        if (const AiActorState* ai = g_AiStateTable[slot]) {
            record.aiPresent = true;
            record.aiCandidates = ai->rankedCount;
            record.aiEngagementFrames = ai->engagement;
            record.aiMovementMode = ai->activeMode;
            // The destination packs two bytes into one word, x in bits 0 to 7 and z in bits 16 to
            // 23: 0x000C0007 gives x 7 and z 12.
            record.aiDestinationX = static_cast<int32_t>(ai->destinationTile & 0xFF);
            record.aiDestinationZ = static_cast<int32_t>((ai->destinationTile >> 16) & 0xFF);
            // The current candidate is the first of the ranked list.
            if (ai->rankedCount > 0 && ai->ranked[0] < ai->candidates.size())
                record.aiTarget = static_cast<int32_t>(ai->candidates[ai->ranked[0]].target & 0xF);
        }
    }
    // The marker table has its own size, so the slot is checked against it separately from the AI
    // table.
    if (slot >= 0 && static_cast<size_t>(slot) < g_ActorMarkers.size()) record.awarenessMarker = g_ActorMarkers[slot];
}

ObservationSnapshot& CaptureEncounterSnapshot(ObservationSnapshot& snapshot) {
    ObservationSnapshot& s = snapshot;
    // Resetting before the test below means that a snapshot reused from an earlier tick never
    // shows old values once play has stopped.
    s = ObservationSnapshot{};
    if (!(FieldFrameActive() && g_Session.inGameSessionActive && g_InGameMode != 0)) return s;
    // The snapshot belongs to the caller and would outlive an exception with its lists partly
    // filled; from here on the guard empties them if a later step throws.
    SnapshotGuard guard{&s};
    s.active = true;
    s.zone = g_RoomScene.currentZone;
    s.room = g_RoomScene.currentRoom;
    s.controlMode = static_cast<uint32_t>(g_InGameMode);
    s.gameOver = GetScriptFlag(kFlagGameOver) != 0;
    s.fieldRenderingEnabled = g_RoomSceneVisible != 0;
    s.menuState = g_MenuDrive.state;
    // The row is asked for only when a menu screen is set and the list has rows; otherwise it
    // stays at -1.
    if (s.menuState != kNoMenuScreen && g_MenuList.rows != nullptr) s.menuHighlightedRow = GetMenuListSelection();
    if (s.menuState == kResultMenuScreen) {
        const uint8_t kind = GetScriptFlag(kResultKindFlag);
        // A zero kind selects the roulette, and only then are its fields and the random state
        // filled. Any other kind leaves them at their defaults and is reported through the result
        // screen kind alone.
        if (kind == 0) {
            const ResultScreenState& r = g_ResultScreenState;
            s.rouletteEntryPhase = static_cast<int8_t>(r.prepareStep);
            s.rouletteScreenState = r.phase;
            s.rouletteTimer = r.frame;
            s.rouletteAnimation = r.pulseAngle;
            s.rouletteReel = r.reelPosition;
            s.rouletteSelection = r.placement;
            s.randomState = GetRandomState();
            s.rouletteActive = true;
        }
        // The flag byte is read as signed, so 255 gives -1, the same value as when no result
        // screen is up.
        s.resultScreenKind = static_cast<int8_t>(kind);
    }
    s.frameBuffer = g_DrawBufferIndex;
    s.transition = static_cast<uint32_t>(g_ScreenTransition.state);
    s.nativeButtons = g_Pads.held;
    s.nativePressed = g_Pads.pressed;
    s.actionPhase = static_cast<uint32_t>(g_InGameSubMode);
    // Every one of the 256 action ids is tested, and the ids are stored in ascending order.
    for (uint32_t id = 0; id < 256; ++id)
        if (GetActionRecord(static_cast<int32_t>(id)).knownFlags & kActionKnownBit) s.learnedActions.push_back(id);
    // The comparison is signed: a flag of 3 to 127 counts as available, while 128 and above turn
    // negative and do not.
    s.rewardsAvailable = static_cast<int8_t>(GetScriptFlag(kRewardsFlag)) >= 3;
    // Must follow the assignments of the control mode and the action phase, which decide how much
    // of the targeting is captured.
    CaptureTargeting(s);
    for (int32_t slot = 0; slot < kActorSlotCount; ++slot) {
        const Actor* actor = g_ActorTable[slot];
        // Slots without an actor or without stats are skipped, so an actor's place in the list can
        // differ from its slot number; the record carries the slot.
        if (actor == nullptr || actor->stats == nullptr) continue;
        CaptureActorSnapshot(s.actors.emplace_back(), slot, *actor);
    }
    for (uint32_t k = 0; k < g_Inventory.misc.size(); ++k)
        if (g_Inventory.misc[k].definition != 0)
            s.itemStacks.push_back(
                ItemStackEntry{k, g_Inventory.misc[k].definition, static_cast<int8_t>(g_Inventory.misc[k].count)});
    CaptureLoot(s);
    CaptureFloorTriggers(s);
    // Disarms the guard; this has to come after the last step that can throw, or a finished
    // snapshot would lose its lists.
    guard.snapshot = nullptr;
    return s;
}

ObservationSnapshot& CaptureEncounterSnapshotIfActive(ObservationSnapshot& snapshot) {
    // The lab's flag of the player being in the field stands for its state bit 0.
    if (CombatLabActive() && CombatLabPlayerInField()) return CaptureEncounterSnapshot(snapshot);
    // The reset keeps the caller from reading an earlier encounter's values when the lab is not
    // running.
    snapshot = ObservationSnapshot{};
    return snapshot;
}

// Only the lists are touched; scalars such as the active flag keep their values, so an emptied
// snapshot does not look like a default one.
void DestroyObservationSnapshot(ObservationSnapshot& snapshot) {
    snapshot.areaVolumes = {};
    snapshot.targetPreviews = {};
    snapshot.actors = {};
    snapshot.learnedActions = {};
    snapshot.itemStacks = {};
    snapshot.pendingLoot = {};
    snapshot.floorTriggers = {};
}

void CopyObservationSnapshot(ObservationSnapshot& to, const ObservationSnapshot& from) {
    // Copying a snapshot onto itself is skipped. Otherwise the target's earlier lists are
    // replaced, and the two snapshots share no storage afterwards.
    if (&to != &from) to = from;
}

}  // namespace OV::Game::Observe
