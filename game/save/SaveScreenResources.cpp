/*
 * Loads the page image, icon file and text that the save screens draw from, and gathers the live
 * game state that goes into a save. Loading is a state machine polled through
 * g_SaveScreenResources.step: a start call takes the heap block and queues the first read, and
 * later calls upload the image, queue the icon file into the same block and report the end. The
 * matching window set gets its text block pointer here and loses it again on free.
 * CollectSaveState is separate from all this: it fills the save block globals and needs no buffer.
 */
#include "game/save/SaveScreenResources.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/ModelTextures.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/RoomExits.h"
#include "game/save/SaveScreenWindows.h"
#include "game/ui/DrawingServices.h"

#include <cstring>

namespace OV::Game::Save {

SaveScreenResources g_SaveScreenResources{};
SaveBlock g_SaveBlock{};
SaveBlockPlacement g_RoomPlacementRecord{};
uint16_t g_RoomPlacementWord = 0;

namespace {

constexpr int32_t kVramOwner = 6;

FileLoadSlot* Slot() { return static_cast<FileLoadSlot*>(g_SaveScreenResources.loadSlot); }

// Picks the window set by g_SaveScreenResources.inGame (set 0 in game, set 1 at the title), so
// that flag must be written before the call on loading and still be intact on freeing.
void PointSets(uint8_t* buffer) {
    SaveScreenState& s = SaveScreenSet(g_SaveScreenResources.inGame != 0 ? 0 : 1);
    s.textBlock = buffer != nullptr ? buffer + kSaveTextBlockOffset : nullptr;
    s.textBlockBytes = buffer != nullptr ? 4096 : 0;
}

// Gives 1 on one call only, the one that finds the read done: loadSlot is cleared there, so later
// polls return 0 although step stays 2.
int32_t PollIconFile() {
    FileLoadSlot* slot = Slot();
    if (slot == nullptr || slot->state != kFileLoadDone) return 0;
    ReleaseFileLoadSlot(slot);
    g_SaveScreenResources.loadSlot = nullptr;
    g_SaveScreenResources.loaded = 1;
    SetSoftResetEnabled(false);
    return 1;
}


}  // namespace

int32_t LoadSaveScreenResources(int32_t start, int32_t inGame) {
    SaveScreenResources& r = g_SaveScreenResources;
    if (start != 0) {
        if (inGame != 0) ReserveVramSlots(29, 3, kVramOwner);
        r.inGame = uint8_t(inGame != 0);
        r.loaded = 0;
        auto* buffer = static_cast<uint8_t*>(GameHeapAllocBottom(kSaveScreenBufferBytes));
        if (buffer == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, "save", "Save screen resources: no heap block of {} bytes",
                            kSaveScreenBufferBytes);
            if (inGame != 0) ReleaseVramSlots(29, 3, kVramOwner);
            // The start call itself still returns 0; the failure shows as -1 on the next poll.
            r.step = -1;
            return 0;
        }
        r.buffer = buffer;
        r.iconFile = buffer + kIconFileOffset;
        r.summaries = buffer + kCardSummaryOffset;
        r.directory = buffer + kCardDirectoryOffset;
        PointSets(buffer);
        // The image read fills the whole block (224 halfwords by 256 rows is 114688 bytes), so the
        // text block region holds pixels until the icon file arrives.
        FileLoadSlot* slot = ClaimFileLoadSlot({kSaveScreenImageSector, kSaveScreenBufferBytes});
        QueueFileLoad(slot, buffer);
        r.loadSlot = slot;
        r.step = 0;
        return 0;
    }
    switch (r.step) {
    case -1:
        return -1;
    case 0:
        if (Slot() != nullptr && Slot()->state == kFileLoadDone) {
            ReleaseFileLoadSlot(Slot());
            r.loadSlot = nullptr;
            // The upload has to come before step 1, whose read overwrites part of the same buffer.
            UploadImageToVram(PackXY(800, 256), reinterpret_cast<const uint16_t*>(r.buffer), PackXY(224, 256));
            r.step = 1;
        }
        return 0;
    case 1: {
        // The 8192 bytes start at offset 70656, so their second half lands at 74752, exactly on
        // the text block that PointSets has already handed out.
        FileLoadSlot* slot = ClaimFileLoadSlot({kSaveIconFileSector, kSaveIconFileBytes});
        QueueFileLoad(slot, r.iconFile);
        r.loadSlot = slot;
        r.step = 2;
        return PollIconFile();
    }
    case 2:
        return PollIconFile();
    default:
        return 0;
    }
}

int32_t LoadSaveScreenResourcesInGame(int32_t start) { return LoadSaveScreenResources(start, 1); }
int32_t LoadSaveScreenResourcesAtTitle(int32_t start) { return LoadSaveScreenResources(start, 0); }

namespace {
void FreeResources(bool inGame) {
    SaveScreenResources& r = g_SaveScreenResources;
    SetSoftResetEnabled(true);
    // A read still pending is let go before the buffer it was queued for is freed.
    if (r.loadSlot != nullptr) ReleaseFileLoadSlot(Slot());
    if (r.buffer != nullptr) GameHeapFreeBottom(r.buffer);
    // PointSets needs inGame, and held needs buffer and step, so both come before the struct is
    // cleared.
    PointSets(nullptr);
    const bool held = r.buffer != nullptr || r.step == -1;
    r = SaveScreenResources{};
    if (inGame && held) ReleaseVramSlots(29, 3, kVramOwner);
}
}  // namespace

void FreeSaveScreenResourcesInGame() { FreeResources(true); }
void FreeSaveScreenResourcesAtTitle() { FreeResources(false); }

const uint8_t* SaveScreenTextBlock() {
    return g_SaveScreenResources.buffer != nullptr ? g_SaveScreenResources.buffer + kSaveTextBlockOffset : nullptr;
}

const uint8_t* SaveScreenText(int32_t n, size_t* bytesLeft) {
    const uint8_t* block = SaveScreenTextBlock();
    // 2048 u16 entries span the 4096-byte block, so the table read stays inside it. A start word
    // of 10 means byte 20, with 4076 bytes left; bytesLeft is not written when null is returned.
    if (block == nullptr || n < 0 || n >= 2048) return nullptr;
    uint16_t start;
    std::memcpy(&start, block + 2 * n, 2);
    const size_t at = size_t{start} * 2;
    if (at >= 4096) return nullptr;
    if (bytesLeft != nullptr) *bytesLeft = 4096 - at;
    return block + at;
}

void CollectSaveState() {
    SaveBlock& b = g_SaveBlock;
    // Placement: the room's record with its packed fields refreshed from the player's tile.
    SaveBlockPlacement& placement = g_SaveBlockPlacement;
    placement = g_RoomPlacementRecord;
    ObjectPosition pos{};
    if (GetObjectPosition(0, &pos) == 0) {
        const uint32_t p = pos.tile, w = g_RoomPlacementWord;
        // Tile bits 8 to 10 go to bits 13 to 15; the low 13 bits keep the room record's value.
        placement.tileWord = uint16_t((placement.tileWord & 0x1FFF) | (((p >> 8) & 7u) << 13));
        uint32_t word = placement.entryWord;
        // Bits 0 to 7, 15 and 31 are kept and the rest are rebuilt. With those kept bits zero,
        // tile 0x00030205 and room word 0x12 give 0x0C120500: 5 at bit 8, 0x12 at bit 16 and 3 at
        // bit 26.
        word &= 0x000000FFu | (1u << 15) | (1u << 31);
        word |= (p & 0x1Fu) << 8;
        word |= ((p >> 30) & 3u) << 13;
        word |= (w & 0x3FFu) << 16;
        word |= ((p >> 16) & 0x1Fu) << 26;
        placement.entryWord = word;
    }
    // Learned actions, eight a byte, the lowest-numbered action in bit 7.
    b.learnedActions.fill(0);
    // The limit of 256 is the 32 bytes times 8. Action 10 sets 0x20 in byte 1. Bits are only ever
    // added here, which is why the array is zeroed first.
    for (size_t i = 0; i < g_ActionTable.records.size() && i < 256; ++i)
        if ((g_ActionTable.records[i].knownFlags & kActionKnownBit) != 0) b.learnedActions[i / 8] |= uint8_t(0x80u >> (i % 8));
    // The player record: stats, statuses and limbs of the player, its stance and the
    // field camera's pitch and distance (the head word, the loaded flag, stays).
    if (g_PlayerActor != nullptr && g_PlayerActor->stats != nullptr) {
        // Without a player actor or its stats, the saved player keeps its earlier contents.
        const ActorStats& st = *g_PlayerActor->stats;
        SavedPlayer& t = g_SaveBlockPlayer.player;
        t.hp = st.hp, t.maximumHp = st.maximumHp, t.mp = st.mp, t.maximumMp = st.maximumMp;
        t.strength = st.strength.base, t.totalStrength = st.strength.current;
        t.intelligence = st.intelligence.base, t.totalIntelligence = st.intelligence.current;
        t.agility = st.agility.base, t.totalAgility = st.agility.current;
        t.risk = int16_t(st.risk);
        t.recovery = st.recovery;
        t.statuses = int32_t(st.statuses);
        t.statusTimers = st.statusTimers;
        for (size_t i = 0; i < t.limbs.size(); ++i) {
            const ActorBodyPart& part = st.bodyParts[i];
            SavedLimb& limb = t.limbs[i];
            limb.hp = uint16_t(part.hp);
            limb.maximumHp = uint16_t(part.maximumHp);
            for (size_t k = 0; k < limb.types.size(); ++k) limb.types[k] = uint16_t(part.classValues[k]);
            for (size_t k = 0; k < limb.affinities.size(); ++k) limb.affinities[k] = uint16_t(part.elementValues[k]);
        }
        t.weaponDrawn = int32_t(g_PlayerActor->stance);
        t.cameraPitch = g_FieldCamera.pitch;
        t.cameraDistance = g_FieldCamera.distance;
    }
    for (int32_t id = 0; id < 16; ++id) DetachActorFromAiGroups(id, 0);
    RememberRoomVariant();
}

void MarkGameLoaded() { g_SaveBlockPlayer.player.headWord = 1; }

// Only zeroes the globals: the heap block and load slot are not released, so free held resources
// first.
void ResetSaveScreenResourcesState() {
    g_SaveScreenResources = SaveScreenResources{};
    g_SaveBlock = SaveBlock{};
    g_RoomPlacementRecord = SaveBlockPlacement{};
    g_RoomPlacementWord = 0;
}

}  // namespace OV::Game::Save
