/*
 * Moves a saved state into the live globals as a small transaction guarded by g_ResumePending.
 * BeginResume does its fallible work first, records the values it is about to replace, then
 * overwrites the globals and the save block. The room is entered outside these functions, and
 * FinishResume checks that the expected room and player exist before it writes what depends on
 * them. CancelResume can undo the first step as long as the second has not completed. Both
 * directions share ApplyStateGlobals, so a field added there must also be captured into
 * previousBody.
 */
#include "game/save/Resume.h"

#include "audio/driver/DriverRecords.h"
#include "audio/driver/NativeFrontEnd.h"
#include "audio/driver/SoundApi.h"
#include "content/ContentStore.h"
#include "core/Log.h"
#include "game/ai/AiRecords.h"
#include "game/ai/RoomAi.h"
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
#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
#include "game/combat/ArtsProgress.h"
#include "game/combat/Inventory.h"
#include "game/field/FieldCamera.h"
#include "game/field/MapProgress.h"
#include "game/field/RoomCache.h"
#include "game/save/ContentValidation.h"
#include "game/save/GameplayCapture.h"
#include "game/save/RoomContent.h"

#include <cstring>
#include <memory>

namespace OV::Game::Save {

uint8_t g_ResumePending = 0;
// Meaningful only while g_ResumePending is set; finishing or cancelling leaves the old contents in
// place.
PendingResume g_PendingResume{};

namespace {

using Core::MakeError;
using Core::Status;

constexpr uint32_t kMonoBit = 2;

// The low two bits hold the output mode, 1 for stereo and 2 for mono; the code here preserves the
// other bits when it changes the mode.
uint32_t& SoundStatusWord() { return Audio::g_SoundDriver.status.word1; }

void SetActionLearned(int32_t action, bool learned) {
    uint8_t& flags = g_ActionTable.records[action].knownFlags;
    flags = static_cast<uint8_t>((flags & ~kActionKnownBit) | (learned ? kActionKnownBit : 0));
}

void ApplyScriptFlags(const SaveStateBody& body) {
    for (size_t i = 0; i < body.scriptFlags.size(); ++i) SetScriptFlag(int32_t(i), body.scriptFlags[i]);
}

// Passes only when the player sits in actor slot 0 with stats and a model, the saved room is
// current and neither load slot is still busy. The order matters: GetRoomAreaCode is called only
// after the room section has been found present and long enough.
bool RoomAndPlayerReady(const SavedLocation& location) {
    const bool player = g_PlayerActor != nullptr && g_PlayerActor == g_ActorTable[0] &&
                        g_PlayerActor->stats != nullptr && g_ActorModelTable[0] != nullptr;
    const bool room = g_RoomSections.loaded != 0 && g_RoomSections.sections[10] != nullptr &&
                      g_RoomSections.lengths[10] >= kRoomInfoBytes;
    return g_Session.inGameSessionActive && player && room && g_RoomScene.currentZone == location.zone &&
           g_RoomScene.currentRoom == location.room && g_RoomScene.lastAreaCode == location.scene &&
           static_cast<uint16_t>(GetRoomAreaCode()) == location.scene && g_ZoneState.load.slot == nullptr &&
           g_RoomScene.load.slot == nullptr && !IsLoadedFromSaveFlagSet();
}

void ApplyPlayerPlacement(ActorModel& m, const SavedLocation& l) {
    m.x = static_cast<int16_t>(l.position[0]);
    m.y = static_cast<int16_t>(l.position[1]);
    m.z = static_cast<int16_t>(l.position[2]);
    m.facing = static_cast<int16_t>(l.facing);
    m.previousFacing = l.previousFacing;
    const uint32_t tileX = static_cast<uint8_t>(m.x / 128), tileZ = static_cast<uint8_t>(m.z / 128);
    // A tile word holds x in bits 0-7, the layer in bits 8-15 and z in bits 16-23; the top byte is
    // kept from the live model. For x 300, z 520 and layer 1 the tiles are 2 and 4, so the low
    // bits become 0x040102.
    m.tilePosition = (m.tilePosition & 0xFF000000u) | tileX | uint32_t{l.floorLayer} << 8 | tileZ << 16;
    m.previousTilePosition = (m.previousTilePosition & 0xFF000000u) | l.previousTile.x |
                             uint32_t{l.previousTile.layer} << 8 | uint32_t{l.previousTile.z} << 16;
    m.supportByte = 0;
    const SavedPlacement& p = l.savedPlacement;
    // Unlike the two words above, this one is replaced whole, with the facing in its top byte.
    m.savedPlacement = p.tile.x | uint32_t{p.tile.layer} << 8 | uint32_t{p.tile.z} << 16 | uint32_t{p.facing} << 24;
}

}  // namespace

bool IsAudioConsumerReady() {
    const int32_t seam = g_TestSeams.audioConsumerReady;
    return seam >= 0 ? seam != 0 : Audio::IsNativeOutputOpen();
}

bool IsResumePending() { return g_ResumePending != 0; }

void ApplyStateRoomCache(const SaveStateBody& body) {
    g_RoomCache.current = static_cast<int32_t>(body.roomCacheSlot);
    for (size_t e = 0; e < body.roomCache.size(); ++e) {
        RoomCacheEntry& live = g_RoomCache.slots[e];
        const RoomCacheEntry& saved = body.roomCache[e];
        live.recency = saved.recency;
        live.zone = saved.zone;
        live.map = saved.map;
        live.nextSlot = saved.nextSlot;
        live.actors = saved.actors;
    }
}

void ApplyStateGlobals(const SaveStateBody& body) {
    ApplyScriptFlags(body);
    // The bitmap is rebuilt from zero because the loop below only sets bits.
    std::memset(g_LearnedActionBits, 0, sizeof g_LearnedActionBits);
    for (int32_t i = 0; i < kActionCount; ++i) {
        const uint8_t learned = body.learnedActions[i];
        SetActionLearned(i, (learned & 1) != 0);
        // Bits run from the top of each byte: action 10 is byte 1, mask 0x20. The known flag
        // follows bit 0 alone, while the bitmap needs the value to be exactly 1, so a value of 3
        // sets the flag but not the bit.
        if (learned == 1) g_LearnedActionBits[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
    }
    g_Inventory = body.inventory;
    g_InventoryOrder = body.inventoryOrder;
    g_OptionSettings = body.settings;
    g_MapProgressBitmap = body.visits.maps;
    std::memcpy(&g_VisitedRoomBitmap, body.visits.areas.data(), sizeof g_VisitedRoomBitmap);
    g_ScoreRecord = body.score;
    g_Arts = body.arts;
    ApplyStateRoomCache(body);
}

void SetMonoSoundIfChanged(bool mono) {
    const uint32_t before = SoundStatusWord();
    // Nothing is sent to the driver when the mode already matches, which makes the repeated call
    // from FinishResume harmless.
    if (((before & kMonoBit) != 0) == mono) return;
    if (IsAudioConsumerReady()) {
        Audio::SetMonoSound(mono ? 1 : 0);
        // Puts back the bits above the mode that were set before the driver call, in case the call
        // cleared them.
        SoundStatusWord() |= before & ~3u;
        return;
    }
    // Without an audio device the driver runs no commands: the output mode is kept in
    // the status word, where the output picks it up once it opens.
    Core::LogFormat(Core::LogLevel::Warn, "save", "audio consumer unavailable; keeping the {} output latch",
                    mono ? "mono" : "stereo");
    SoundStatusWord() = (before & ~3u) | (mono ? 2u : 1u);
}

// Packs the location into bit fields, each masked to its width. With x 1300, z 700, facing 2048
// and scene 37, the tiles are 10 and 5 and the quarter is 2, giving entryWord 0x14254A00; floor
// layer 1 gives tileWord 0x2000. Tiles above 31 or scenes above 1023 would lose their high bits.
SaveBlockPlacement PlacementFromLocation(const SavedLocation& l) {
    SaveBlockPlacement placement{};
    placement.zone = static_cast<uint8_t>(l.zone);
    placement.room = static_cast<uint8_t>(l.room);
    placement.tileWord = static_cast<uint16_t>((l.floorLayer & 7u) << 13);
    placement.entryWord = (static_cast<uint32_t>(l.position[0] / 128) & 0x1Fu) << 8 |
                          (static_cast<uint32_t>(l.facing / 1024) & 3u) << 13 | (l.scene & 0x3FFu) << 16 |
                          (static_cast<uint32_t>(l.position[2] / 128) & 0x1Fu) << 26;
    return placement;
}

// Every error return comes before the first write to a live global, so a refused state leaves the
// game and g_PendingResume as they were.
Status BeginResume(const SaveState& state) {
    if (IsResumePending()) return MakeError("a resume is already pending");
    if (Status valid = ValidateClearGameRestart(state); !valid) return valid;
    // Built on the heap because the record holds two whole state bodies, more than 46,000 bytes
    // together.
    auto record = std::make_unique<PendingResume>();
    *record = PendingResume{};
    record->stateBody = state.body;
    record->hasNewGameEntry = state.hasNewGameEntry;
    if (record->hasNewGameEntry == 1) {
        const Content::ContentStore* store = Content::InstalledContentStore();
        if (store == nullptr) return MakeError("extracted content is not open");
        SavedLocation& location = record->stateBody.location;
        Core::Result<RoomContent> room = LoadRoomContentForResume(*store, location.zone, location.room);
        if (!room) return std::move(room).TakeError();
        // A new game entry takes its scene from the room content, since RoomAndPlayerReady later
        // compares this field with the live area code.
        location.scene = room->ActorArea();
    }
    // The capture has to finish before ApplyStateGlobals runs, or CancelResume would write the new
    // values back as the old ones.
    CaptureRawGlobals(record->previousBody, false);
    record->previousSaveBlockPlayer = g_SaveBlockPlayer;
    record->previousSaveBlockPlacement = g_SaveBlockPlacement;
    // The bitmap is kept byte for byte because rebuilding it from the learned flags need not give
    // the same bits.
    std::memcpy(record->previousLearnedActionSet.data(), g_LearnedActionBits, sizeof g_LearnedActionBits);
    record->previousLearnedFlags = record->previousBody.learnedActions;
    record->previousSoundStatus = SoundStatusWord();
    record->previousPlayClock = {g_PlayTime.frames, g_PlayTime.seconds, g_PlayTime.minutes, g_PlayTime.hours};

    g_PendingResume = *record;
    g_ResumePending = 1;
    // From here the staged copy is used, not the caller's state, because its scene may have been
    // replaced above.
    const SaveStateBody& body = g_PendingResume.stateBody;
    ApplyStateGlobals(body);
    g_SaveBlockPlayer.player = body.tavrek;
    g_SaveBlockPlayer.player.headWord = 1;
    if (g_PendingResume.hasNewGameEntry == 1) {
        const NewGameEntry& entry = state.newGameEntry;
        // Raw copies that depend on both layouts: the first 8 bytes of the entry land on the first
        // 8 of the placement, and the 4 bytes from doorId land on doorWord.
        std::memcpy(&g_SaveBlockPlacement, &entry, 8);
        std::memcpy(&g_SaveBlockPlacement.doorWord, &entry.doorId, 4);
        g_PlayTime = PlayTimeClock{};
    } else {
        g_SaveBlockPlacement = PlacementFromLocation(body.location);
    }
    SetMonoSoundIfChanged(body.settings.monoSound == 1);
    return {};
}

void ApplyStatePlayerRecord(Actor& player) { ApplySavedPlayerRecord(g_PendingResume.stateBody.tavrek, player); }

// The current yaw comes from the location, the yaw and zoom targets come from the player record,
// and the rest comes from the saved camera, except rotationState, which restarts at 0.
void ApplyStateCamera() {
    const SaveStateBody& body = g_PendingResume.stateBody;
    const SavedFieldCamera& saved = body.camera;
    FieldCamera& c = g_FieldCamera;
    c.yaw = body.location.cameraYaw;
    c.pitch = saved.pitch;
    c.distance = saved.distance;
    c.mode = saved.mode;
    c.rotationState = 0;
    c.targetYaw = body.tavrek.cameraPitch;
    c.rotationSpeed = saved.rotationStep;
    c.zoomMode = saved.zoomMode;
    c.zoomTarget = body.tavrek.cameraDistance;
    c.zoomVelocity = saved.zoomVelocity;
    c.trackingSpeed = saved.trackingSpeed;
    ViewContext& view = g_ViewContext;
    view.target = {saved.lookAt[0], saved.lookAt[1], saved.lookAt[2], 0};
    // The eye position is not read from the state but computed from yaw, pitch and distance around
    // the target, so those must be written first.
    ComputeOrbitEye(Orbit{c.yaw, c.pitch, c.distance}, view.target, &view.eye);
    view.angles.pitch = saved.viewAngles[0];
    view.angles.yaw = saved.viewAngles[1];
    view.angles.roll = saved.viewAngles[2];
}

Status FinishResume() {
    if (!IsResumePending()) return MakeError("no resume is pending");
    const SaveStateBody& body = g_PendingResume.stateBody;
    // The resume stays pending on this error, so the caller can try again later or cancel.
    if (!RoomAndPlayerReady(body.location)) return MakeError("the staged resume room/Tavrek spawn is not ready");
    // A new game entry needs nothing more than the staged globals and room entry; the player stays
    // as the room entry placed it.
    if (g_PendingResume.hasNewGameEntry != 1) {
        ApplyStatePlayerRecord(*g_PlayerActor);
        ApplyPlayerPlacement(*g_ActorModelTable[0], body.location);
        ApplyStateCamera();
        // Flags, room cache and sound mode were already written by BeginResume; writing them again
        // overrides anything that entering the room changed in between.
        ApplyScriptFlags(body);
        // Play time counts 60 ticks a second. 1,000,000 ticks become 4 hours, 37 minutes, 46
        // seconds and 40 frames.
        const uint64_t t = body.playTicks;
        g_PlayTime.frames = static_cast<uint8_t>(t % 60);
        g_PlayTime.seconds = static_cast<uint8_t>(t / 60 % 60);
        g_PlayTime.minutes = static_cast<uint8_t>(t / 3600 % 60);
        g_PlayTime.hours = static_cast<uint8_t>(t / 216000);
        g_ScriptTimer = body.sceneTimer;
        ApplyStateRoomCache(body);
        SetMonoSoundIfChanged(body.settings.monoSound == 1);
        // The generators come after the other restoring steps, so none of those can advance a
        // state that has just been put back.
        SeedRandom(body.random.biosState);
        g_QuickRandomState = body.random.interfaceState;
        std::memcpy(g_RandomShuffleTable.entries, body.random.shuffle.data(), sizeof g_RandomShuffleTable.entries);
        g_RandomShuffleTable.index = static_cast<int32_t>(body.random.shuffleIndex);
        // The same saved value goes to the global accumulator and to the room's AI header, which
        // keeps the two equal.
        g_AiRandomAccumulator = body.random.movementState;
        GetRoomAiHeader()->randomAccumulator = body.random.movementState;
    }
    g_ResumePending = 0;
    return {};
}

// Does nothing once FinishResume has succeeded, because the pending flag is clear by then. Player
// placement and camera need no undoing, as BeginResume leaves them alone.
void CancelResume() {
    if (!IsResumePending()) return;
    const PendingResume& kept = g_PendingResume;
    ApplyStateGlobals(kept.previousBody);
    g_SaveBlockPlayer = kept.previousSaveBlockPlayer;
    g_SaveBlockPlacement = kept.previousSaveBlockPlacement;
    // Must follow ApplyStateGlobals, which rebuilds this bitmap from the captured flags; the exact
    // kept bytes then win.
    std::memcpy(g_LearnedActionBits, kept.previousLearnedActionSet.data(), sizeof g_LearnedActionBits);
    for (int32_t i = 0; i < kActionCount; ++i) SetActionLearned(i, (kept.previousLearnedFlags[i] & 1) != 0);
    if (IsAudioConsumerReady()) {
        if ((kept.previousSoundStatus & kMonoBit) != (SoundStatusWord() & kMonoBit)) {
            Audio::SetMonoSound((kept.previousSoundStatus & kMonoBit) != 0 ? 1 : 0);
        }
    } else {
        Core::LogFormatPlain(Core::LogLevel::Warn, "save", "CancelResume: audio consumer unavailable; restoring output latch");
    }
    // Written after the driver call so that the whole kept word, not just the mono bit, is what
    // remains.
    SoundStatusWord() = kept.previousSoundStatus;
    // BeginResume resets the clock only for a new game entry; in the other case the running clock
    // is left as it is.
    if (kept.hasNewGameEntry == 1) {
        g_PlayTime = {kept.previousPlayClock[0], kept.previousPlayClock[1], kept.previousPlayClock[2],
                      kept.previousPlayClock[3]};
    }
    g_ResumePending = 0;
}

// Forgets the pending resume without writing the kept values back; use CancelResume when the live
// game must be restored.
void ResetResumeState() {
    g_ResumePending = 0;
    g_PendingResume = PendingResume{};
}

}  // namespace OV::Game::Save
