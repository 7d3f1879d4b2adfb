/*
 * Answers height, tile and object questions about the current room by reading its raw sections
 * afresh on each call. A floor query goes from a world position to a sub-cell, then through a tile
 * descriptor to a pattern byte, which becomes a height plus one flag bit. Tile words come from a
 * separate section, or from a moving platform's record when the layer is 2 or more.
 * ProbeTerrainStep joins these with the gimmick and platform lookups into one standing height,
 * while TraceSegment walks a line in 32 steps. Three globals carry side results out of the probes
 * and hold only until a later query overwrites them.
 */
#include "game/field/Terrain.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/base/Actor.h"
#include "game/base/RoomData.h"
#include "game/field/Actors.h"
#include "game/field/Locomotion.h"
#include "game/field/Mechanisms.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace OV::Game {

// Written by ProbeTerrainStep once the point has passed the room-edge and tile-shape checks; a
// probe refused earlier leaves the previous word here.
uint32_t g_LastProbedTileWord = 0;
// Rewritten by every FindLowestGimmickOnTile call, with -1 when nothing rests on the tile.
// ProbeTerrainStep therefore changes it too, for any kind but 2 that gets as far as the gimmick
// lookup.
int32_t g_LastGimmickSlot = -1;
// 0 for no platform, otherwise the platform's index + 2, which is the number GetTileWord takes as
// a layer.
int32_t g_StandingPlatform = 0;

namespace {

constexpr uint32_t kPlatformRecordBytes = 184;
constexpr uint32_t kPlatformTileWordOffset = 136;

int16_t ReadS16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The grid header of a section, or false when the section cannot hold a grid.
bool ReadGrid(const uint8_t* section, uint32_t size, RoomCollisionGrid* grid) {
    // Callers must go by the result: a grid refused for a width or height of 0 or less has still
    // been copied into *grid.
    if (section == nullptr || size < sizeof(RoomCollisionGrid)) return false;
    grid->width = ReadS16(section);
    grid->height = ReadS16(section + 2);
    grid->baseHeight = ReadS16(section + 4);
    grid->descriptors = ReadS16(section + 6);
    return grid->width > 0 && grid->height > 0;
}

// The biased pattern byte of a sub-cell, or -1 when the grid has no data there.
int32_t SampleSection(const uint8_t* section, uint32_t size, int32_t subCellX, int32_t subCellZ, int32_t layer) {
    RoomCollisionGrid grid;
    if (!ReadGrid(section, size, &grid)) return -1;
    if (static_cast<uint32_t>(layer) >= 2 || subCellZ < 0) return -1;
    const int64_t tiles = int64_t{grid.width} * grid.height;
    // Since the tile count is at least 1 here, this also throws out a negative D before it is
    // widened to unsigned in the sums below.
    if (grid.descriptors < tiles) return -1;
    // A negative subCellX needs no test of its own: -1 becomes tile 1073741823 after the cast and
    // fails the width check.
    const uint32_t tileX = static_cast<uint32_t>(subCellX) / 4, tileZ = static_cast<uint32_t>(subCellZ) / 4;
    if (tileX >= static_cast<uint32_t>(grid.width) || tileZ >= static_cast<uint32_t>(grid.height)) return -1;
    // The 8 header bytes and two layers of D two-byte descriptors come first, so with D = 300 the
    // patterns start at byte 1208.
    const uint64_t patterns = 8 + 4 * uint64_t(grid.descriptors);
    if (size < patterns) return -1;
    const uint64_t index = uint64_t(layer) * grid.descriptors + tileX + uint64_t{tileZ} * grid.width;
    const uint16_t descriptor = ReadU16(section + 8 + 2 * index);
    // The low 11 bits pick a 16-byte pattern and the upper 5 are a height bias, so tiles at
    // different heights can share one pattern.
    const uint64_t pattern = patterns + 16 * uint64_t{descriptor & 0x7FFu};
    if (pattern + 16 > size) return -1;
    const uint8_t c = section[pattern + (subCellX & 3) + 4 * (subCellZ & 3)];
    const int32_t bias = descriptor >> 11;
    // The flag comes from the raw byte alone, and a carry out of the 7 height bits is dropped.
    // Byte 0x85 with bias 3: 5 + 12 = 17, and the flag put back gives 0x91.
    return (c & 0x80) | ((c + 4 * bias) & 0x7F);
}

int32_t SampleRoom(int32_t subCellX, int32_t subCellZ, int32_t layer) {
    return SampleSection(GetRoomSection(1), GetRoomSectionLength(1), subCellX, subCellZ, layer);
}

bool RoomGrid(RoomCollisionGrid* grid) { return ReadGrid(GetRoomSection(1), GetRoomSectionLength(1), grid); }

// The height a pattern byte gives: (B - 2h) x 8.
int32_t ByteHeight(const RoomCollisionGrid& grid, int32_t c) { return (grid.baseHeight - 2 * (c & 0x7F)) * 8; }

// Section 2 when it holds a word for every tile of the grid.
RoomTileWord* TileWordsFor(const RoomCollisionGrid& grid) {
    uint8_t* words = GetRoomSection(2);
    // Only the first layer's words are required here; SetTileBlocked makes its own length check
    // for layer 1.
    if (words == nullptr || uint64_t{GetRoomSectionLength(2)} < 4 * uint64_t(grid.width) * grid.height) return nullptr;
    return reinterpret_cast<RoomTileWord*>(words);
}

// The tile word of moving platform `platform` (section 17 holds whole records, at
// most four, once the room is set up).
RoomTileWord* PlatformTileWord(int32_t platform) {
    // The record must fit whole: platform 1 needs 2 x 184 = 368 bytes in the section.
    uint8_t* platforms = GetRoomSection(17);
    if (platforms == nullptr || platform < 0 ||
        (uint64_t(platform) + 1) * kPlatformRecordBytes > GetRoomSectionLength(17))
        return nullptr;
    return reinterpret_cast<RoomTileWord*>(platforms + kPlatformRecordBytes * platform + kPlatformTileWordOffset);
}

// Whether a point (x, z within the tile, 0..127) stands on the solid part of a tile.
bool OnSolidPart(uint32_t word, int32_t x, int32_t z) {
    // Shapes 1 to 4 are the halves of a tile cut along a diagonal, and the diagonal itself counts
    // as solid for both halves: (100, 28) sums to 128 and passes shapes 1 and 3. Shape 5 has no
    // solid part; 0, 6 and 7 are solid throughout.
    switch ((word & kTileShapeMask) >> kTileShapeShift) {
        case 1: return x + z <= 128;
        case 2: return x <= z;
        case 3: return x + z >= 128;
        case 4: return x >= z;
        case 5: return false;
        default: return true;
    }
}

// The first listed platform top that covers (x, z) and lies at most 256 above y.
bool FindPlatformTop(int32_t x, int32_t y, int32_t z, PlatformTop* found) {
    PlatformTop tops[kMaxPlatformTops];
    const int32_t count = ListActivePlatforms(tops);
    for (int32_t i = 0; i < count && i < kMaxPlatformTops; ++i) {
        const PlatformTop& t = tops[i];
        // The square is half-open, so two platforms side by side do not both claim their common
        // edge. There is no limit on how far below y the top may lie, and list order, not height,
        // decides between several matches.
        if (x >= t.x - 64 && x < t.x + 64 && z >= t.z - 64 && z < t.z + 64 && t.y >= y - 256) {
            *found = t;
            return true;
        }
    }
    return false;
}

}  // namespace

uint32_t ReadTileWord(const RoomTileWord* word) {
    uint32_t v;
    std::memcpy(&v, word->bytes, 4);
    return v;
}

void WriteTileWord(RoomTileWord* word, uint32_t value) { std::memcpy(word->bytes, &value, 4); }

uint8_t SampleCollisionSection(const uint8_t* section, uint32_t size, int32_t subCellX, int32_t subCellZ,
                               int32_t layer) {
    const int32_t c = SampleSection(section, size, subCellX, subCellZ, layer);
    // 128 is also the byte of a flagged sub-cell with height bits 0, which is why the height
    // queries here use SampleRoom and its -1 instead.
    return c < 0 ? kGridNoData : static_cast<uint8_t>(c);
}

uint8_t SampleCollisionGrid(int32_t subCellX, int32_t subCellZ, int32_t layer) {
    return SampleCollisionSection(GetRoomSection(1), GetRoomSectionLength(1), subCellX, subCellZ, layer);
}

RoomTileWord* GetTileWords() { return reinterpret_cast<RoomTileWord*>(GetRoomSection(2)); }

uint32_t GetRoomGridExtent() {
    RoomCollisionGrid grid;
    if (!RoomGrid(&grid)) return 0;
    // Width in the low half and height in the high half, both at 16 units per tile: 20 x 15 tiles
    // give 320 | 240 << 16.
    return (static_cast<uint32_t>(grid.width * 16) & 0xFFFF) | static_cast<uint32_t>(grid.height) << 20;
}

uint8_t* GetRoomCameraBoundsSection() { return GetRoomSection(23); }

RoomTileWord* GetTileWord(int32_t tileX, int32_t tileZ, int32_t layer) {
    // For a platform layer the tile coordinates are ignored, as each platform has a single word.
    // Layers 0 and 1 both lead to the first layer's word.
    if (layer >= 2) return PlatformTileWord(layer - 2);
    RoomCollisionGrid grid;
    if (layer < 0 || !RoomGrid(&grid)) return nullptr;
    if (tileX < 0 || tileZ < 0 || tileX >= grid.width || tileZ >= grid.height) return nullptr;
    RoomTileWord* words = TileWordsFor(grid);
    return words == nullptr ? nullptr : words + tileX + tileZ * grid.width;
}

uint32_t GetTileWordValue(int32_t tileX, int32_t tileZ, int32_t layer) {
    const RoomTileWord* word = GetTileWord(tileX, tileZ, layer);
    return word == nullptr ? 0 : ReadTileWord(word);
}

int32_t SetTileBlocked(int32_t tileX, int32_t tileZ, int32_t layer, int32_t on) {
    RoomTileWord* word = nullptr;
    if (layer >= 2) {
        word = PlatformTileWord(layer - 2);
        if (word == nullptr) return 0;
    } else {
        uint8_t* words = GetRoomSection(2);
        RoomCollisionGrid grid;
        if (words == nullptr || !RoomGrid(&grid)) return 0;
        // Layer 1 names the words after the first layer's; the section may hold only one.
        const int64_t index = int64_t{tileX} + int64_t{grid.width} * (int64_t{tileZ} + int64_t{layer} * grid.height);
        if (tileX < 0 || tileZ < 0 || layer < 0 || tileX >= grid.width || tileZ >= grid.height ||
            (index + 1) * 4 > GetRoomSectionLength(2)) {
            Core::LogFormat(Core::LogLevel::Error, "field", "tile ({}, {}) of layer {} lies outside the tile words",
                            tileX, tileZ, layer);
            return 0;
        }
        word = reinterpret_cast<RoomTileWord*>(words + 4 * index);
    }
    // The old shape is lost: unblocking leaves shape 0, solid throughout, even if the tile was a
    // diagonal half before. The other bits of the word are kept.
    const uint32_t value = ReadTileWord(word) & ~kTileShapeMask;
    WriteTileWord(word, on != 0 ? value | kTileShapeBlocked << kTileShapeShift : value);
    return 1;
}

RoomTileWord* GetTileWordAtPosition(const Render::ShortVector& point, int32_t layer) {
    // Division rounds towards zero, so without this test a point at -1 would land on tile 0.
    if (point.x < 0 || point.z < 0) return nullptr;
    RoomTileWord* word = GetTileWord(point.x / 128, point.z / 128, layer);
    if (word == nullptr || !OnSolidPart(ReadTileWord(word), point.x % 128, point.z % 128)) return nullptr;
    return word;
}

uint16_t GetFloorHeight(int32_t x, int32_t z) {
    RoomCollisionGrid grid;
    const int32_t c = SampleRoom(x >> 5, z >> 5, 0);
    if (c < 0 || !RoomGrid(&grid)) return kFloorNoData;
    // Bit 15 takes the flag and bits 3 to 14 the height in units of 8. With B = 0 and height bits
    // 4, -8 is stored as 0x7FC0, which FloorHeightToY turns back into -64.
    return static_cast<uint16_t>((c & 0x80) << 8 | ((grid.baseHeight - 2 * (c & 0x7F)) & 0xFFF) << 3);
}

uint16_t GetSmoothedFloorHeight(int32_t x, int32_t z) {
    RoomCollisionGrid grid;
    const int32_t cellX = x >> 5, cellZ = z >> 5;
    const int32_t c = SampleRoom(cellX, cellZ, 0);
    if (c < 0 || !RoomGrid(&grid)) return kFloorNoData;
    const int32_t f = ByteHeight(grid, c);
    // The neighbours on the side of the point within its sub-cell; a step too high is not blended.
    int32_t gx = f, mz = f;
    // Heights in one grid differ by multiples of 16, so this limit and the one for z both accept
    // differences up to 48, or three steps. A neighbour that is missing or too far off leaves the
    // cell's own height in its place.
    if (const int32_t l = SampleRoom(cellX + ((x & 16) != 0 ? 1 : -1), cellZ, 0); l >= 0) {
        const int32_t h = ByteHeight(grid, l);
        if (std::abs(f - h) <= 48) gx = h;
    }
    if (const int32_t t = SampleRoom(cellX, cellZ + ((z & 16) != 0 ? 1 : -1), 0); t >= 0) {
        const int32_t h = ByteHeight(grid, t);
        if (std::abs(f - h) < 57) mz = h;
    }
    // Distances from the sub-cell's centre, 0 to 16, with x in the low half and z in the high
    // half. They yield the weights o for the z neighbour and r for the x neighbour; the cell's own
    // height gets what remains of 1024.
    const uint32_t offsets =
        static_cast<uint32_t>(std::abs((x & 31) - 16)) | static_cast<uint32_t>(std::abs((z & 31) - 16)) << 16;
    const int32_t o = Render::NormalClipPoints(0, 32, offsets);
    const int32_t r = Render::NormalClipPoints(0, offsets, 0x200000);
    const int32_t rest = 1024 - o - r;
    const int32_t blended = rest < 0 ? f : (mz * o + gx * r + rest * f) / 1024;
    // The flag is the centre cell's own and is never blended.
    return static_cast<uint16_t>((blended & 0x7FFF) | (c & 0x80) << 8);
}

uint16_t GetUpperFloorHeight(int32_t x, int32_t z) {
    RoomCollisionGrid grid;
    const int32_t c = SampleRoom(x >> 5, z >> 5, 1);
    if (c < 0 || !RoomGrid(&grid)) return 0;
    const int32_t h = c & 0x7F;
    // An upper floor that would come out below height 0 is replaced by a flagged height of -2032,
    // the value GetUpperFloorOffset returns for the same case. Missing data gives 0 here, not the
    // 0x8000 of the lower layer.
    if (2 * h < grid.baseHeight) return 0xF810;
    return static_cast<uint16_t>((c & 0x80) << 8 | ((grid.baseHeight - 2 * h) & 0xFFF) << 3);
}

int32_t GetUpperFloorOffset(int32_t x, int32_t z) {
    RoomCollisionGrid grid;
    const int32_t c = SampleRoom(x >> 5, z >> 5, 1);
    if (c < 0 || !RoomGrid(&grid)) return 0;
    const int32_t h = c & 0x7F;
    if (2 * h < grid.baseHeight) return -2032;
    // Sign-extends the 12-bit height before scaling: 0xFF8 becomes -8, then -64.
    const int32_t value = ((((grid.baseHeight - 2 * h) & 0xFFF) ^ 0x800) - 0x800) * 8;
    return (c & 0x80) != 0 || value != 0 ? value : 0;
}

uint32_t GetFloorHeightPair(int32_t x, int32_t z) {
    RoomCollisionGrid grid;
    const int32_t c0 = SampleRoom(x >> 5, z >> 5, 0);
    if (c0 < 0 || !RoomGrid(&grid)) return 0x80008000u;
    const uint32_t low = static_cast<uint32_t>((c0 & 0x80) << 8 | ((8 * grid.baseHeight - 16 * (c0 & 0x7F)) & 0x7FFF));
    const int32_t c1 = SampleRoom(x >> 5, z >> 5, 1);
    uint32_t high = 0x1000;  // layer 1 without data: its flag alone
    if (c1 >= 0) {
        const int32_t h1 = c1 & 0x7F;
        // Shifted by 19, these 13 bits fill the high half in the form GetUpperFloorHeight returns;
        // 7938 becomes 0xF810 there. Only missing data differs, reading 0x8000 rather than 0.
        high = 2 * h1 < grid.baseHeight
                   ? 7938u
                   : static_cast<uint32_t>((c1 & 0x80) << 5 | ((grid.baseHeight - 2 * h1) & 0xFFF));
    }
    return low | high << 19;
}

int32_t GetSupportHeight(int32_t x, int32_t z) {
    // Without grid data the value 0x8000 converts to height 0, so the result is then 0 or a
    // crate's.
    int32_t height = FloorHeightToY(GetSmoothedFloorHeight(x, z));
    // A crate standing exactly on the point holds it up 128 above its top.
    for (const Gimmick* g : g_GimmickTable)
        if (g != nullptr && g->present != 0 && g->motionState == 0 && g->x == x && g->z == z)
            height = std::min(height, g->y - 128);
    return height;
}

int32_t ProbeTerrainStep(const Render::ShortVector& point, int32_t dx, int32_t dz, int32_t kind) {
    const int32_t x = point.x + dx, z = point.z + dz;
    // Kind 3 answers a refusal with the point's own height, so its caller sees no change in level;
    // the other kinds get -3000.
    const int32_t refused = kind == 3 ? point.y : kProbeBlocked;
    RoomCollisionGrid grid;
    if (x < 0 || z < 0 || !RoomGrid(&grid) || x / 128 >= grid.width || z / 128 >= grid.height) return refused;
    const RoomTileWord* tile = GetTileWord(x / 128, z / 128, 0);
    if (tile == nullptr) return refused;
    const uint32_t word = ReadTileWord(tile);
    if (!OnSolidPart(word, x % 128, z % 128)) return refused;
    g_LastProbedTileWord = word;
    int32_t ground;
    // Kind 0 takes the plain height of the sub-cell, the others the smoothed one. Either way a
    // flagged sub-cell is refused, though the tile word has already been published.
    if (kind == 0) {
        const int32_t c = SampleRoom(x >> 5, z >> 5, 0);
        if (c < 0 || (c & 0x80) != 0) return kProbeBlocked;
        ground = ByteHeight(grid, c);
    } else {
        const uint16_t value = GetSmoothedFloorHeight(x, z);
        if ((value & 0x8000) != 0) return refused;
        ground = FloorHeightToY(value);
    }
    // 0 means no gimmick. Kind 2 looks only at gimmicks whose y is greater than the point's, so a
    // stack reaching over the point does not lift it.
    const int32_t top =
        kind == 2 ? FindGimmickTopAbove(x / 128, z / 128, point.y) : FindLowestGimmickOnTile(x / 128, z / 128);
    int32_t ret = top != 0 ? top : ground;
    // A gimmick top or floor above height 0 still carries on a tile without ground. Otherwise
    // 3000, far below, is returned before platforms are looked at, and g_StandingPlatform keeps
    // its old value.
    if ((word & kTileNoGround) != 0 && ret >= 0) {
        if (kind == 3) return TerrainMaterialKind(static_cast<int32_t>(word & kTileMaterialMask)) == 20 ? 0 : 3000;
        return 3000;
    }
    // These two kinds ignore platforms and must leave g_StandingPlatform alone.
    if (kind == 2 || kind == 4) return ret;
    g_StandingPlatform = 0;
    PlatformTop found;
    int32_t result = ret;
    if (FindPlatformTop(x, point.y, z, &found)) {
        // Set for any platform found, even one that lies below the ground and so does not change
        // the result.
        g_StandingPlatform = found.index + 2;
        if (found.y != 0 && found.y < ret) result = found.y;
    }
    // A platform more than 64 above the point is too high to step onto, so the ground or gimmick
    // height is given instead.
    if (kind == 3 && result < point.y - 64) return ret;
    return result;
}

namespace {

// Whether a gimmick stands at rest on the tile.
bool RestsOnTile(const Gimmick* g, int32_t tileX, int32_t tileZ) {
    return g != nullptr && g->present != 0 && g->motionState == 0 && g->state != 254 && g->tileX == tileX &&
           g->tileZ == tileZ;
}

// A gimmick's y is its base and its top lies 128 higher, so a base at 0 gives -128. Bases of 128
// or more, and the 3000 that stands for none, give 0; a top that counts is thus always negative.
int32_t TopToHeight(int32_t top) { return top < 128 ? top - 128 : 0; }

}  // namespace

int32_t FindLowestGimmickOnTile(int32_t tileX, int32_t tileZ) {
    int32_t top = 3000;
    g_LastGimmickSlot = -1;
    for (int32_t i = 0; i < kGimmickCount; ++i) {
        const Gimmick* g = g_GimmickTable[i];
        // The smallest y wins, which is the gimmick highest up: of crates based at 0 and -128 the
        // second is chosen and the result is -256.
        if (RestsOnTile(g, tileX, tileZ) && g->y < top) {
            top = g->y;
            g_LastGimmickSlot = i;
        }
    }
    return TopToHeight(top);
}

int32_t FindGimmickTopAbove(int32_t tileX, int32_t tileZ, int32_t y) {
    int32_t top = 3000;
    // Takes the nearest base strictly below y. With crates based at 0 and -128 and y = -128, only
    // the first qualifies and the result is -128, the top underfoot. g_LastGimmickSlot is not
    // touched.
    for (const Gimmick* g : g_GimmickTable)
        if (RestsOnTile(g, tileX, tileZ) && y < g->y && g->y < top) top = g->y;
    return TopToHeight(top);
}

ActorModel* FindActorAtTile(int32_t tileX, int32_t tileZ, int32_t y, int32_t firstSlot) {
    if (firstSlot > 16) return nullptr;
    PlatformTop tops[kMaxPlatformTops];
    const int32_t topCount = ListActivePlatforms(tops);
    // Slot 1 is the player's model (model 0).
    for (int32_t i = std::max(firstSlot, 1) - 1; i < kActorModelCount; ++i) {
        ActorModel* m = g_ActorModelTable[i];
        // Only models too far above y are passed over; there is no limit below it.
        if (m == nullptr || m->state == 127 || m->y < y - 192) continue;
        bool here = (m->tilePosition & 0xFF) == static_cast<uint32_t>(tileX) &&
                    (m->tilePosition >> 16 & 0xFF) == static_cast<uint32_t>(tileZ);
        // The low four bits hold platform index + 2, so 0 and 1 mean no platform. A rider counts
        // as standing on the tile that holds its platform's centre, even if its own tile position
        // differs.
        if (const int32_t platform = (m->platform & 0xF) - 2; !here && platform >= 0)
            for (int32_t t = 0; t < topCount && t < kMaxPlatformTops; ++t)
                here = here || (tops[t].index == platform && tops[t].x / 128 == tileX && tops[t].z / 128 == tileZ);
        if (here) return m;
    }
    return nullptr;
}

void SetActorScriptControlFlags(int32_t actor, int32_t bits) {
    if (actor < 0 || actor >= kActorModelCount || g_ActorModelTable[actor] == nullptr) return;
    uint8_t& flags = g_ActorModelTable[actor]->terrainFlags;
    // Script bits 0 and 1 go to flag bits 1 and 3, so 3 sets 0x0A; the other flags stay.
    // GetActorScriptControlFlags undoes the same mapping.
    flags = static_cast<uint8_t>((flags & ~0x0A) | (bits & 1) << 1 | (bits & 2) << 2);
}

int32_t GetActorScriptControlFlags(int32_t actor) {
    if (actor < 0 || actor >= kActorModelCount || g_ActorModelTable[actor] == nullptr) return 0;
    const uint8_t flags = g_ActorModelTable[actor]->terrainFlags;
    return (flags >> 1 & 1) | (flags >> 2 & 2);
}

int32_t IsPointOutsideSolids(const Render::ShortVector* point, const Render::ShortVector* volumes, int32_t count) {
    if (point == nullptr || count < 0 || (count > 0 && volumes == nullptr))
        FatalSegmentTrace("solid-volume predicate requires a point and valid span");
    // Each volume reaches 63 to either side in x and z, and from 1 to 63 below its y. An empty
    // list puts every point outside.
    for (int32_t i = 0; i < count; ++i) {
        const Render::ShortVector& v = volumes[i];
        if (std::abs(point->x - v.x) <= 63 && std::abs(point->y - (v.y + 32)) < 32 && std::abs(point->z - v.z) < 64)
            return 0;
    }
    return 1;
}

Render::ShortVector* TraceSegment(const Render::ShortVector* start, const Render::ShortVector* end,
                                  Render::ShortVector* out, int32_t selfSlot) {
    if (start == nullptr || end == nullptr || out == nullptr)
        FatalSegmentTrace("segment endpoints and output are required");
    // The shift rounds down, so the walk may end up to 31 short of the end on an axis or past it:
    // a distance of 100 covers 96, one of -100 covers -128. The start point itself is not tested.
    const int32_t stepX = (end->x - start->x) >> 5, stepY = (end->y - start->y) >> 5, stepZ = (end->z - start->z) >> 5;
    int32_t px = start->x, py = start->y, pz = start->z;
    PlatformTop tops[kMaxPlatformTops];
    int32_t topCount = 0;
    for (int32_t step = 0; step < 32; ++step) {
        px += stepX;
        py += stepY;
        pz += stepZ;
        if (step == 0) topCount = ListActivePlatforms(tops);
        auto hit = [&](int32_t slot) {
            *out = {static_cast<int16_t>(px), static_cast<int16_t>(py), static_cast<int16_t>(pz),
                    static_cast<int16_t>(slot)};
            return out;
        };
        // Actors and crates: boxes ahead of the start along the step.
        for (int32_t slot = 0; slot < kActorSlotCount; ++slot) {
            if (slot == selfSlot || g_ActorTable[slot] == nullptr || (GetActorStateFlags(slot) & 0xEA) != 0) continue;
            int32_t cx, cy, cz, halfWidth, halfHeight;
            // A gimmick in the slot is tested in place of the actor model; the model's box is used
            // only if there is no present gimmick or its state is 26.
            if (const Gimmick* g = g_GimmickTable[slot]; g != nullptr && g->present != 0 && g->state != 26) {
                cx = g->x, cy = g->y - 64, cz = g->z, halfWidth = 63, halfHeight = 64;
            } else if (const ActorModel* m = g_ActorModelTable[slot];
                       m != nullptr && (m->display & 1) == 0 && m->modelKind != 1 && m->modelKind != 2) {
                cx = m->x, cy = m->y - m->height / 2, cz = m->z, halfWidth = m->radius, halfHeight = m->height / 2;
            } else {
                continue;
            }
            // Anything whose centre is level with the start or behind it is skipped, so a trace
            // can leave a box it begins in. If all three steps are 0, no actor or crate can be
            // hit.
            const int64_t ahead =
                int64_t{cx - start->x} * stepX + int64_t{cy - start->y} * stepY + int64_t{cz - start->z} * stepZ;
            if (ahead <= 0) continue;
            if (std::abs(px - cx) <= halfWidth && std::abs(pz - cz) <= halfWidth && std::abs(py - cy) <= halfHeight)
                return hit(slot + 1);
        }
        for (int32_t i = 0; i < topCount && i < kMaxPlatformTops; ++i) {
            const PlatformTop& t = tops[i];
            if (std::abs(t.x - px) <= 63 && t.y >= py + 1 && t.y <= py + 63 && std::abs(t.z - pz) < 64) return hit(0);
        }
        // Outside the grid and on a flagged sub-cell the height is far above: a hit.
        if (py >= static_cast<int16_t>(GetFloorHeight(px, pz))) return hit(0);
    }
    return nullptr;
}

int32_t CollectPlatformHits(const Render::ShortVector& from, const Render::ShortVector& to, Render::ShortVector* hit,
                            int32_t selfSlot) {
    Render::ShortVector out{};
    if (TraceSegment(&from, &to, &out, selfSlot) == nullptr) return -1;
    // The caller's point is written only on a hit and stays as it was when -1 is returned.
    if (hit != nullptr) *hit = out;
    return out.pad;
}

// Must not return: the functions that call it go on to use the pointers they have just checked.
void FatalSegmentTrace(const char* text) {
    Core::FatalStopFormat("field.collision", "segment trace: {}", text);
}

void NoOpEquipmentHook() {}

void ResetTerrainState() {
    g_LastProbedTileWord = 0;
    g_LastGimmickSlot = -1;
    g_StandingPlatform = 0;
}

// A full turn is 4096 and each direction covers 1024 centred on its axis: 500 gives 0, 512 gives
// 1, and 3600 wraps round to 0.
int32_t FacingDirection(int32_t angle) { return ((angle + 512) >> 10) & 3; }

int32_t GetFacingTile(const ObjectPosition& position, int32_t angle, int32_t tile[2]) {
    const int32_t direction = FacingDirection(angle);
    // The result is not held to the room: at its edge a tile of -1 or one past the last can come
    // out, which GetTileWord answers with null.
    tile[0] = position.x / 128;
    tile[1] = position.z / 128;
    switch (direction) {
        case 0: tile[1] -= 1; break;
        case 1: tile[0] -= 1; break;
        case 2: tile[1] += 1; break;
        default: tile[0] += 1; break;
    }
    return direction;
}

}  // namespace OV::Game
