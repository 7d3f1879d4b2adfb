/*
 * Resolves where a tile leads out of the room, moves the doors and keeps the seen marks of the map
 * links, working directly on the loaded room sections. Transition lookups read section 3, take the
 * variant from the last block of section 14 and leave the choice in globals. A door goes from
 * request through start to finish, partly by way of delayed actions, and stays busy until the
 * finish. Its tiles are switched at the start of a closing but at the end of an opening, so the
 * order of these steps decides when the way is free.
 */
#include "game/field/RoomExits.h"

#include "core/Log.h"
#include "game/base/InGameState.h"
#include "game/base/Random.h"
#include "game/base/RoomData.h"
#include "game/base/RoomScene.h"
#include "game/base/ScriptFlags.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "game/field/FieldCamera.h"
#include "game/field/Mechanisms.h"
#include "game/field/MeshMotions.h"
#include "game/field/Terrain.h"
#include "game/sound/SfxVoiceGroups.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

// While the start table is all zero, each marker's range is empty and no link can be found or
// marked.
MapLinkTables g_MapLinks{};
TransitionRecord g_SelectedTransition{};
int16_t g_CurrentRoomVariant = -1;
uint8_t g_RememberedRoomVariant = 0;
TileLeftThrough g_TileLeftThrough{};

namespace {

constexpr int32_t kTransitionSection = 3, kDoorSection = 9, kMapSceneSection = 14;
constexpr uint32_t kDoorSoundGroup = 126;
constexpr int16_t kFirstMapLinkKey = 458, kLastMapLinkKey = 464;

TransitionMatches g_Matches{};
int32_t g_TransitionRandom = 0;

uint32_t ReadU32(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// The entry-variant block of the map scene: the last of its seven counted blocks.
uint8_t* EntryVariants(uint32_t* count) {
    *count = 0;
    // Each block is a 32-bit count followed by that many items of the listed number of words, so
    // the last block is reached only by stepping over the six before it. A first count of 2 takes
    // 4 + 2 x 12 = 28 bytes. The sums are 64-bit and checked against the section length before
    // each step; a block that does not fit gives null and a count of 0.
    uint8_t* s = g_RoomSections.sections[kMapSceneSection];
    const uint64_t length = g_RoomSections.lengths[kMapSceneSection];
    if (s == nullptr) return nullptr;
    static constexpr uint32_t kWordsPerCount[7] = {3, 2, 1, 1, 1, 1, 1};
    uint64_t at = 0;
    for (int block = 0; block < 7; ++block) {
        if (at + 4 > length) return nullptr;
        const uint64_t n = ReadU32(s + at);
        at += 4;
        if (n > length || at + n * 4 * kWordsPerCount[block] > length) return nullptr;
        if (block == 6) {
            *count = static_cast<uint32_t>(n);
            return s + at;
        }
        at += n * 4 * kWordsPerCount[block];
    }
    return nullptr;
}

// The map scene's current room coordinates (bytes 12 and 14), false without a scene.
bool MapSceneRoom(uint8_t* a, uint8_t* b) {
    const uint8_t* s = g_RoomSections.sections[kMapSceneSection];
    if (s == nullptr || g_RoomSections.lengths[kMapSceneSection] < 16) return false;
    *a = s[12];
    *b = s[14];
    return true;
}

// A tile key packs x, z and layer into 5, 5 and 3 bits: 0x0443 is x 3, z 2, layer 1.
int32_t KeyX(uint16_t key) { return key & 0x1F; }
int32_t KeyZ(uint16_t key) { return (key >> 5) & 0x1F; }
int32_t KeyLayer(uint16_t key) { return (key >> 10) & 7; }

// The neighbour of a door's tile that its side opens toward, false for no side.
bool SideTile(const DoorRecord& d, int32_t* x, int32_t* z) {
    switch (d.side) {
        case 4: *x = d.tileX, *z = d.tileZ - 1; return true;
        case 5: *x = d.tileX + 1, *z = d.tileZ; return true;
        case 6: *x = d.tileX, *z = d.tileZ + 1; return true;
        case 7: *x = d.tileX - 1, *z = d.tileZ; return true;
        default: return false;
    }
}

// The exclusive-or makes this a toggle, so a second call undoes the first. Each door motion must
// therefore flip its tiles exactly once, or the blocking no longer agrees with the open state. A
// tile without a word is passed over.
void FlipTile(int32_t x, int32_t z, int32_t layer) {
    if (RoomTileWord* w = GetTileWord(x, z, layer)) WriteTileWord(w, ReadTileWord(w) ^ 0x1400);
}

// Only the direct link is followed, so two doors that name each other cause no loop. A door linked
// to itself is refused because CompleteDoorMotion would flip its state twice and leave it
// unchanged.
DoorRecord* LinkedDoor(const DoorRecord& door) {
    int32_t count = 0;
    DoorRecord* doors = GetDoorRecords(&count);
    if (doors == nullptr || door.linkedDoor < 0 || door.linkedDoor >= count) return nullptr;
    DoorRecord* linked = &doors[door.linkedDoor];
    return linked != &door && linked->enabled != 0 ? linked : nullptr;
}

// The finish of a door's motion: tiles freed after an opening, state flipped, idle.
void CompleteDoorMotion(DoorRecord* door) {
    // Only an opening flips the tiles here; a closing already did so in StartDoorMotion. The
    // linked door is judged by its own open state, so a pair in opposite states swaps.
    if (door->open == 0) {
        ToggleDoorTiles(door);
        door->open = 1;
    } else {
        door->open = 0;
    }
    door->busy = 0;
    if (DoorRecord* linked = LinkedDoor(*door)) {
        if (linked->open == 0) ToggleDoorTiles(linked);
        linked->open = linked->open == 0 ? 1 : 0;
        linked->busy = 0;
    }
}

}  // namespace

// ---- Transitions and variants -----------------------------------------------------------

void ClearTransitionRecord() { g_SelectedTransition = {}; }

// The variant is the second byte of the 4-byte entry, 0 to 255; -1 means there is no such entry.
int32_t GetEntryRoomVariant(int32_t entry) {
    uint32_t count = 0;
    const uint8_t* entries = EntryVariants(&count);
    if (entries == nullptr || entry < 0 || static_cast<uint32_t>(entry) >= count) return -1;
    return entries[4 * entry + 1];
}

int32_t SelectEntryRoomVariant(const TransitionRecord* request) {
    if (request == nullptr) {
        ClearTransitionRecord();
        g_CurrentRoomVariant = -1;
        return -1;
    }
    // The record is copied, so the selection does not depend on the section data staying loaded.
    // It is kept even when its entry index has no variant and the result is -1.
    g_SelectedTransition = *request;
    g_CurrentRoomVariant = static_cast<int16_t>(GetEntryRoomVariant(request->entryIndex));
    return g_CurrentRoomVariant;
}

int32_t RememberRoomVariant() {
    // Stored one higher so that "no variant" fits an unsigned byte: -1 becomes 0 and variant 2
    // becomes 3.
    g_RememberedRoomVariant = static_cast<uint8_t>(g_CurrentRoomVariant + 1);
    return g_RememberedRoomVariant;
}

void ApplyRoomVariant(int32_t variant) {
    g_CurrentRoomVariant = static_cast<int16_t>(variant);
    uint32_t count = 0;
    uint8_t* entries = EntryVariants(&count);
    if (entries == nullptr || variant < 0 || static_cast<uint32_t>(variant) >= count) return;
    // The mark goes into the loaded section itself, and here the variant serves as the index of
    // the entry. An index outside the table still becomes the current variant but marks nothing.
    entries[4 * variant + 2] |= 0x10;
}

int32_t SelectTransitionAt(int32_t tileX, int32_t tileZ, int32_t layer) {
    auto* records = reinterpret_cast<TransitionRecord*>(g_RoomSections.sections[kTransitionSection]);
    const uint32_t count = records != nullptr ? g_RoomSections.lengths[kTransitionSection] / 12 : 0;
    for (uint32_t i = 0; i < count; ++i) {
        TransitionRecord& r = records[i];
        if (KeyLayer(r.tileKey) != layer) continue;
        const int32_t dx = KeyX(r.tileKey) - tileX, dz = KeyZ(r.tileKey) - tileZ;
        // On layers 0 and 1 a record matches from its own tile and the eight around it; from layer
        // 2 up the layer alone is enough. The first match in table order wins.
        if (layer < 2 && (dx < -1 || dx > 1 || dz < -1 || dz > 1)) continue;
        return SelectEntryRoomVariant(&r);
    }
    ClearTransitionRecord();
    g_CurrentRoomVariant = -1;
    // 0xFFFF says that no record matched, while -1 from SelectEntryRoomVariant says that one did
    // but has no variant entry.
    return 0xFFFF;
}

// Unlike SelectTransitionAt, this wants the exact tile on layers 0 and 1 and gathers up to 64
// matches. Null means missing or malformed data; no match gives a list with count 0. The list is
// shared, so the next call overwrites it, and its pointers lead into the section.
const TransitionMatches* FindTransitionRecords(int32_t tileX, int32_t tileZ, int32_t layer) {
    g_Matches.count = 0;
    auto* records = reinterpret_cast<TransitionRecord*>(g_RoomSections.sections[kTransitionSection]);
    if (records == nullptr) return nullptr;
    const uint32_t length = g_RoomSections.lengths[kTransitionSection];
    if (length % 12 != 0) {
        Core::LogFormat(Core::LogLevel::Error, "field.doors", "invalid transition record bytes={}", length);
        return nullptr;
    }
    g_TransitionRandom = NextRandom();
    for (uint32_t i = 0; i < length / 12; ++i) {
        TransitionRecord& r = records[i];
        if (KeyLayer(r.tileKey) != layer) continue;
        if (layer < 2 && (KeyX(r.tileKey) != tileX || KeyZ(r.tileKey) != tileZ)) continue;
        if (g_Matches.count >= static_cast<int32_t>(g_Matches.records.size())) break;
        g_Matches.records[static_cast<size_t>(g_Matches.count++)] = &r;
    }
    return &g_Matches;
}

void RecordTileLeftThrough() {
    ObjectPosition p{};
    if (GetObjectPosition(0, &p) != 0) return;
    // A tile is 128 units wide, so x 700 is tile 5. If the position cannot be read, the previous
    // tile is kept.
    g_TileLeftThrough = {p.x / 128, p.z / 128, static_cast<int32_t>((p.tile >> 8) & 0xFF)};
}

// ---- Doors ------------------------------------------------------------------------------

DoorRecord* GetDoorRecords(int32_t* count) {
    uint8_t* s = g_RoomSections.sections[kDoorSection];
    // An incomplete record at the end is dropped: 50 bytes give 2 doors. The count is written even
    // when the result is null.
    const int32_t n = s != nullptr ? static_cast<int32_t>(g_RoomSections.lengths[kDoorSection] / 20) : 0;
    if (count != nullptr) *count = n;
    return n > 0 ? reinterpret_cast<DoorRecord*>(s) : nullptr;
}

DoorRecord* FindDoorAt(int32_t tileX, int32_t tileZ, int32_t layer) {
    int32_t count = 0;
    DoorRecord* doors = GetDoorRecords(&count);
    // The first record's enabled byte stands for the whole section.
    if (doors == nullptr || doors[0].enabled == 0) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        DoorRecord& d = doors[i];
        if (d.layer != layer) continue;
        if (d.tileX == tileX && d.tileZ == tileZ) return &d;
        int32_t x = 0, z = 0;
        if (SideTile(d, &x, &z) && x == tileX && z == tileZ) return &d;
    }
    return nullptr;
}

void ToggleDoorTiles(DoorRecord* door) {
    if (door == nullptr) return;
    FlipTile(door->tileX, door->tileZ, door->layer);
    int32_t x = 0, z = 0;
    if (SideTile(*door, &x, &z)) FlipTile(x, z, door->layer);
}

// Closing starts at once, opening goes through the delayed queue. Busy is set first so that a
// second request is refused until the motion completes. Key 460 marks the link of marker 2. The
// result is 0 for null, a busy door or a full queue.
int32_t RequestDoorMotion(DoorRecord* door) {
    if (door == nullptr || door->busy != 0) return 0;
    door->busy = 1;
    if (door->keyId >= kFirstMapLinkKey && door->keyId <= kLastMapLinkKey) MarkMapLinkForMarker(door->keyId - kFirstMapLinkKey);
    if (door->open != 0) return StartDoorMotion(door);
    door->openingQueued = 8;
    if (QueueDelayedAction(kDelayedStartDoor, door) == 0) {
        // No room in the queue: the door is not left busy for ever.
        door->busy = 0;
        door->openingQueued = 0;
        return 0;
    }
    return 1;
}

int32_t StartDoorMotion(DoorRecord* door) {
    if (door == nullptr) return 0;
    if (door->open != 0) {
        Audio::PlaySfx(kDoorSoundGroup, 22);
        Audio::PlaySfx(kDoorSoundGroup, 23);
    } else {
        Audio::PlaySfx(kDoorSoundGroup, 29);
        Audio::PlaySfx(kDoorSoundGroup, 30);
    }
    StartRoomMeshMotion(door->meshMotion);
    // A closing blocks the tiles before the part moves; an opening leaves them to
    // CompleteDoorMotion. This must read the open state before completion flips it.
    if (door->open != 0) ToggleDoorTiles(door);
    if (DoorRecord* linked = LinkedDoor(*door)) {
        StartRoomMeshMotion(linked->meshMotion);
        if (linked->open != 0) ToggleDoorTiles(linked);
        linked->busy = 1;
    }
    // A door that cannot queue its finish finishes at once.
    if (QueueDelayedAction(kDelayedFinishDoor, door) == 0) CompleteDoorMotion(door);
    return 1;
}

// Returns 0 while the door's own mesh motion runs and 1 once nothing is left to wait for, null
// included. The linked door is completed at the same moment, without a look at its motion.
int32_t FinishDoorMotion(DoorRecord* door) {
    if (door == nullptr) return 1;
    if (IsRoomMeshMotionActive(door->meshMotion) != 0) return 0;
    CompleteDoorMotion(door);
    return 1;
}

// ---- Map links --------------------------------------------------------------------------

namespace {

bool MarkerRange(int32_t marker, int32_t* first, int32_t* end) {
    // The start table has one entry more than there are markers, so the last marker has an end
    // too. Starts of 5 and 9 cover links 5 to 8; clamping the end to the start turns descending
    // values into an empty range.
    if (marker < 0 || marker >= kMapMarkerCount) return false;
    *first = std::clamp<int32_t>(g_MapLinks.starts[static_cast<size_t>(marker)], 0, kMapLinkCount);
    *end = std::clamp<int32_t>(g_MapLinks.starts[static_cast<size_t>(marker) + 1], *first, kMapLinkCount);
    return true;
}

int32_t FindLink(int32_t a, int32_t b, int32_t first, int32_t end) {
    for (int32_t e = first; e < end; ++e) {
        const auto& l = g_MapLinks.links[static_cast<size_t>(e)];
        if ((l[0] == a && l[1] == b) || (l[2] == a && l[3] == b)) return e;
    }
    return -1;
}

}  // namespace

// Returns the link's index when it was marked, the end of the marker's range when the room is
// unknown or has no link there, and -1 for a bad marker.
int32_t MarkMapLinkForMarker(int32_t marker) {
    int32_t first = 0, end = 0;
    if (!MarkerRange(marker, &first, &end)) return -1;
    uint8_t a = 0, b = 0;
    if (!MapSceneRoom(&a, &b)) return end;
    const int32_t e = FindLink(a, b, first, end);
    if (e < 0) return end;
    g_MapLinks.seen[static_cast<size_t>(e)] = 1;
    return e;
}

int32_t GetMapLinkByte(int32_t entry, int32_t byteIndex) {
    if (entry < 0 || entry >= kMapLinkCount || byteIndex < 0 || byteIndex > 3) return 0;
    return g_MapLinks.links[static_cast<size_t>(entry)][static_cast<size_t>(byteIndex)];
}

int32_t GetMapLinkFlag(int32_t a, int32_t b, int32_t marker) {
    int32_t first = 0, end = 0;
    if (!MarkerRange(marker, &first, &end)) return 0;
    const int32_t e = FindLink(a, b, first, end);
    return e < 0 ? 0 : g_MapLinks.seen[static_cast<size_t>(e)];
}

void ResetRoomExitsState() {
    // The link and start tables are cleared along with the seen marks, so they must be filled
    // again before a link can be found.
    g_MapLinks = {};
    g_SelectedTransition = {};
    g_CurrentRoomVariant = -1;
    g_RememberedRoomVariant = 0;
    g_TileLeftThrough = {};
    g_Matches = {};
    g_TransitionRandom = 0;
}

}  // namespace OV::Game
