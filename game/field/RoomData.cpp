/*
 * Checks zone and room files against their own offsets and lengths, copies what the game keeps
 * onto its heap and serves lookups into those copies. SetUpZoneFromFile runs CheckZoneFile before
 * it swaps the zone tables and loads the images. For a room, ParseRoomSections cuts one data block
 * into sections sharing a single heap block, patches some in place and resets per-room state;
 * CopyRoomContainerContents writes into section 18 and so has to follow it. The getters read the
 * shared section table, where an absent section has a null pointer and length 0.
 */
#include "game/base/RoomData.h"

#include "content/ContentStore.h"
#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/RoomScene.h"
#include "game/base/ViewContext.h"
// Kept pair with combat: a room's sections reset its popups and the map list flags.
#include "game/combat/BattlePopups.h"  // calls ResetBattlePopups
#include "game/combat/CombatCamera.h"  // calls RefreshListFlagStates
#include "game/field/Mechanisms.h"
#include "game/field/MeshMotions.h"
#include "game/field/Minimap.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/RoomExits.h"
#include "game/field/RoomRenderer.h"
#include "game/field/TimImage.h"
#include "game/field/RoomServices.h"
#include "render/gpu/Packets.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace OV::Game {

RoomSectionTable g_RoomSections;
// Goes up once per ParseRoomSections that returns 1; releasing a room does not lower it.
uint32_t g_RoomSectionsSetUps = 0;
std::array<ZoneRoomRecord, kZoneFileTableEntries> g_ZoneFileTable;
ZoneTables g_ZoneTables;
RoomPlacementTable g_RoomPlacements;
// Zeroed anew for each room. It stays null when the heap has no block for it, and the room is set
// up all the same.
uint8_t* g_RoomEffectScratch = nullptr;
std::array<int16_t, 4> g_RoomCameraBounds;
// LoadZoneImages fills these from image rows 224 to 227, one row per palette, instead of uploading
// those rows itself.
std::array<std::array<uint16_t, 256>, 4> g_RoomPalettes;

namespace {

// Copies byte by byte because file offsets need not fall on a 4-byte boundary.
uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int16_t ReadS16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }

// Takes 64-bit values so that two 32-bit numbers from a file cannot wrap: offset 0xFFFFFFFF plus 4
// bytes stays past the end. A range that ends exactly at the file's end passes.
bool Inside(uint64_t offset, uint64_t bytes, size_t fileBytes) { return offset + bytes <= fileBytes; }

FileCheck Refuse(std::string_view name, std::string_view field, uint64_t offset, uint64_t bytes, size_t fileBytes) {
    return {fmt::format("{}: {} ({} bytes at {}) lies outside the file of {} bytes", name, field, bytes, offset,
                        fileBytes)};
}

// The smallest length each section's readers take; a shorter section is dropped.
constexpr std::array<uint32_t, kRoomSectionCount> kSectionMinimum = {
    4, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 140, 0, 0, 0, 0, 0, 0, 0, 8};

// Owns the copy that all section pointers point into; a section is never freed by itself.
uint8_t* g_RoomSectionBlock = nullptr;

// Gives null for a section 10 that is absent or too short, which is why the getters built on it
// answer 0 in that case.
const uint8_t* RoomInfo() {
    return g_RoomSections.lengths[10] >= kRoomInfoBytes ? g_RoomSections.sections[10] : nullptr;
}

}  // namespace

// Maps a zone number to its file's sector and size. A zone with no entry in the store stays
// zeroed, and with no store installed only entries 256 and 257 are filled. Zone 7 is looked up as
// MAP/ZONE007.ZND.
void BuildZoneFileTable() {
    g_ZoneFileTable = {};
    g_ZoneFileTable[256] = {320, 224};
    g_ZoneFileTable[257] = {8, 2047};
    const Content::ContentStore* store = Content::InstalledContentStore();
    if (store == nullptr) return;
    for (int zone = 0; zone < 256; ++zone)
        if (const Content::ContentEntry* e = store->FindByPath(fmt::format("MAP/ZONE{:03}.ZND", zone)))
            g_ZoneFileTable[zone] = {e->sector, e->size};
}

// Tests each offset before reading through it and writes *out only when the whole file passes.
// SetUpZoneFromFile and LoadZoneImages then read by these offsets without testing again, so a new
// field they read needs its check here.
FileCheck CheckZoneFile(std::span<const uint8_t> file, std::string_view name, ZoneFileView* out) {
    const size_t size = file.size();
    if (size < sizeof(ZoneFileHeader)) return Refuse(name, "header", 0, sizeof(ZoneFileHeader), size);
    ZoneFileView view{};
    std::memcpy(&view.header, file.data(), sizeof(ZoneFileHeader));
    const ZoneFileHeader& h = view.header;
    if (!Inside(h.roomTableOffset, h.roomTableBytes, size))
        return Refuse(name, "room table", h.roomTableOffset, h.roomTableBytes, size);
    if (h.roomTableBytes % sizeof(ZoneRoomRecord) != 0)
        return {fmt::format("{}: room table of {} bytes is not a whole number of rooms", name, h.roomTableBytes)};
    view.roomCount = h.roomTableBytes / sizeof(ZoneRoomRecord);
    if (!Inside(h.actorTablesOffset, 4, size)) return Refuse(name, "actor count", h.actorTablesOffset, 4, size);
    view.actorCount = ReadU32(file.data() + h.actorTablesOffset);
    // The count is followed by all entries and then all definitions, so one range covers both
    // tables. The product is taken in 64 bits because the count comes from the file.
    const uint64_t actorBytes = uint64_t{view.actorCount} * (sizeof(ZoneActorEntry) + kZoneActorDefinitionBytes);
    if (!Inside(uint64_t{h.actorTablesOffset} + 4, actorBytes, size))
        return Refuse(name, "actor tables", uint64_t{h.actorTablesOffset} + 4, actorBytes, size);
    if (!Inside(h.imageBlockOffset, 20, size)) return Refuse(name, "image block", h.imageBlockOffset, 20, size);
    const uint8_t* images = file.data() + h.imageBlockOffset;
    if (static_cast<int32_t>(ReadU32(images)) <= 0)
        return {fmt::format("{}: image block word 0 is not positive", name)};
    const int32_t count = static_cast<int32_t>(ReadU32(images + 16));
    if (count < 0) return {fmt::format("{}: image count {} is negative", name, count)};
    // Images follow a 20-byte block header, each a length word and its bytes with no padding. With
    // the block at 1000 and a first image of 100 bytes, the length is at 1020, the data at 1024
    // and the next length at 1124.
    uint64_t at = uint64_t{h.imageBlockOffset} + 20;
    for (int32_t i = 0; i < count; ++i) {
        if (!Inside(at, 4, size)) return Refuse(name, fmt::format("length of image {}", i), at, 4, size);
        const uint32_t length = ReadU32(file.data() + at);
        if (!Inside(at + 4, length, size)) return Refuse(name, fmt::format("image {}", i), at + 4, length, size);
        at += 4 + uint64_t{length};
    }
    view.imageCount = static_cast<uint32_t>(count);
    if (out != nullptr) *out = view;
    return {};
}

FileCheck CheckRoomFile(std::span<const uint8_t> file, std::string_view name, RoomFileHeader* out) {
    const size_t size = file.size();
    if (size < sizeof(RoomFileHeader)) return Refuse(name, "header", 0, sizeof(RoomFileHeader), size);
    RoomFileHeader header;
    std::memcpy(&header, file.data(), sizeof header);
    static constexpr std::array<std::string_view, 6> kPairNames = {
        "room data", "trigger program", "room-local events", "third event table", "actor placements",
        "container contents"};
    // Starts at 1: the room data, pair 0, is measured below by its length table and the sum of its
    // sections instead of the size its pair gives.
    for (size_t i = 1; i < header.pairs.size(); ++i)
        if (!Inside(header.pairs[i].offset, header.pairs[i].size, size))
            return Refuse(name, kPairNames[i], header.pairs[i].offset, header.pairs[i].size, size);
    const uint32_t data = header.pairs[kRoomPairData].offset;
    if (!Inside(data, kRoomLengthTableBytes, size)) return Refuse(name, "section lengths", data, 96, size);
    uint64_t sum = 0;
    for (int i = 0; i < kRoomSectionCount; ++i) sum += ReadU32(file.data() + data + 4 * i);
    if (!Inside(uint64_t{data} + kRoomLengthTableBytes, sum, size))
        return Refuse(name, "sections", uint64_t{data} + kRoomLengthTableBytes, sum, size);
    // The placements are counted as whole 40-byte records: a tail is left unread.
    if (header.pairs[kRoomPairPlacements].size % sizeof(ActorPlacement) != 0)
        Core::LogFormat(Core::LogLevel::Warn, "field", "{}: actor placements of {} bytes end in {} unread bytes", name,
                        header.pairs[kRoomPairPlacements].size,
                        header.pairs[kRoomPairPlacements].size % sizeof(ActorPlacement));
    // The later copy takes a fixed number of bytes whatever size the pair gives, so that whole
    // span must lie in the file. Size 0 means the room has no contents to copy.
    const RoomFilePair& container = header.pairs[kRoomPairContainer];
    if (container.size != 0 && !Inside(container.offset, kRoomContainerCopyBytes, size))
        return Refuse(name, "container contents", container.offset, kRoomContainerCopyBytes, size);
    if (out != nullptr) *out = header;
    return {};
}

// A mesh is a group count, the group records and, at the offset in each record's word 28, a block
// with a triangle count, a quad count and the polygons. Offsets count from the mesh's start. A
// mesh of no groups is valid.
bool ValidateRoomMesh(const uint8_t* mesh, uint32_t bytes) {
    if (mesh == nullptr || bytes < 4) return false;
    const uint32_t groups = ReadU32(mesh);
    // Also keeps the fixed array of block offsets below from overrunning.
    if (groups > kRoomMeshMaxGroups) return false;
    const uint64_t records = 4 + uint64_t{groups} * kRoomMeshGroupBytes;
    if (bytes < records) return false;
    std::array<uint32_t, kRoomMeshMaxGroups> blocks;
    for (uint32_t g = 0; g < groups; ++g) {
        const uint64_t block = ReadU32(mesh + 4 + kRoomMeshGroupBytes * g + 28);
        // A block may not start inside the group records, and its two counts must fit before they
        // are read. This also keeps the subtraction below from going under zero.
        if (block < records || block + 8 > bytes) return false;
        const uint64_t need =
            uint64_t{ReadU32(mesh + block)} * kRoomTriangleBytes + uint64_t{ReadU32(mesh + block + 4)} * kRoomQuadBytes;
        if (need > bytes - block - 8) return false;
        blocks[g] = static_cast<uint32_t>(block);
    }
    // The texture-page shift rewrites every polygon: polygons lying over a group's two
    // counts would change the counts the shift and the drawing go by.
    std::sort(blocks.begin(), blocks.begin() + groups);
    for (uint32_t g = 0; g < groups; ++g) {
        const uint8_t* counts = mesh + blocks[g];
        // Counts at offset h fill h to h + 7, so they touch the polygons when h is at least first
        // - 7 and below end. For a block at 100, first is 108 and the search starts at 101: the
        // group's own counts are passed over, while another block at 104 refuses the mesh.
        const uint64_t first = uint64_t{blocks[g]} + 8;
        const uint64_t end = first + uint64_t{ReadU32(counts)} * kRoomTriangleBytes +
                             uint64_t{ReadU32(counts + 4)} * kRoomQuadBytes;
        // The first group's counts that end past the polygons' start.
        const auto* header = std::lower_bound(blocks.begin(), blocks.begin() + groups, first - 7,
                                              [](uint32_t a, uint64_t b) { return a < b; });
        if (header != blocks.begin() + groups && *header < end) return false;
    }
    return true;
}

// Adds delta to the texture page of each polygon in place. It validates first, so a refused mesh
// is left untouched. A second call on the same mesh would shift it again; ParseRoomSections calls
// it once on a fresh copy.
bool ShiftRoomTexturePages(int32_t delta, uint8_t* mesh, uint32_t bytes) {
    if (!ValidateRoomMesh(mesh, bytes)) return false;
    const uint32_t groups = ReadU32(mesh);
    for (uint32_t g = 0; g < groups; ++g) {
        uint8_t* block = mesh + ReadU32(mesh + 4 + kRoomMeshGroupBytes * g + 28);
        const uint32_t triangles = ReadU32(block), quads = ReadU32(block + 4);
        auto shift = [delta](uint8_t* polygon) {
            // The page is the 16-bit word at byte 30 of triangles and quads alike.
            const uint16_t page = static_cast<uint16_t>(ReadU16(polygon + 30) + delta);
            std::memcpy(polygon + 30, &page, 2);
        };
        for (uint32_t t = 0; t < triangles; ++t) shift(block + 8 + kRoomTriangleBytes * t);
        // Quads start right after the last triangle, so their base depends on the triangle count.
        for (uint32_t q = 0; q < quads; ++q) shift(block + 8 + kRoomTriangleBytes * triangles + kRoomQuadBytes * q);
    }
    return true;
}

// Builds the section table from a length table followed by tightly packed sections, and returns 1
// when the room is set up. Each return of 0 comes before the old table is cleared, so the previous
// room's sections then stay in place.
int32_t ParseRoomSections(int32_t roomIndex, std::span<const uint8_t> block) {
    if (block.size() < kRoomLengthTableBytes) return 0;
    ClearRoomTintOverride();
    std::array<uint32_t, kRoomSectionCount> lengths;
    std::memcpy(lengths.data(), block.data(), kRoomLengthTableBytes);
    // Summed in 64 bits, since the 32-bit lengths together could wrap and pass the size test.
    uint64_t sum = 0;
    for (uint32_t length : lengths) sum += length;
    if (sum == 0) return 0;
    if (sum > block.size() - kRoomLengthTableBytes || sum > UINT32_MAX) {
        Core::LogFormat(Core::LogLevel::Error, "field", "room sections of {} bytes run past the room data", sum);
        return 0;
    }
    // Sections hold 16- and 32-bit words and their readers take them as records: each is
    // copied to a word boundary of the copy, wherever it starts in the file.
    uint64_t copyBytes = 0;
    // Rounds each length up to a multiple of 4: 5 takes 8 bytes, 8 stays 8.
    for (uint32_t length : lengths) copyBytes += (uint64_t{length} + 3) & ~uint64_t{3};
    if (copyBytes > UINT32_MAX) {
        Core::LogFormat(Core::LogLevel::Error, "field", "room sections of {} bytes do not fit one heap block", copyBytes);
        return 0;
    }
    // Taken before the previous room's block is freed, so the heap must hold both for a moment.
    auto* copy = static_cast<uint8_t*>(GameHeapAllocBottom(static_cast<uint32_t>(copyBytes)));
    if (copy == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "field", "no heap block for {} bytes of room sections", copyBytes);
        return 0;
    }
    // Has to come before the new block is stored, as it frees whatever g_RoomSectionBlock points
    // to.
    ClearRoomSectionTable();
    std::memset(copy, 0, copyBytes);
    g_RoomSectionBlock = copy;
    g_RoomSections.lengths = lengths;
    // from walks the packed source and to the aligned copy. Lengths 6 and 10 move from through 96,
    // 102 and 112, but to through 0, 8 and 20.
    uint64_t from = kRoomLengthTableBytes, to = 0;
    for (int i = 0; i < kRoomSectionCount; ++i) {
        uint8_t* section = lengths[i] == 0 ? nullptr : copy + to;
        if (section != nullptr) std::memcpy(section, block.data() + from, lengths[i]);
        from += lengths[i];
        to += (uint64_t{lengths[i]} + 3) & ~uint64_t{3};
        // A dropped section keeps its bytes in the block but loses pointer and length together, so
        // later code sees it as absent. Section 13, for one, needs 20 bytes because the patch
        // below writes up to byte 19.
        if (section != nullptr && lengths[i] < kSectionMinimum[i]) {
            Core::LogFormat(Core::LogLevel::Error, "field", "room section {} of {} bytes is shorter than {}: dropped",
                            i, lengths[i], kSectionMinimum[i]);
            section = nullptr;
            g_RoomSections.lengths[i] = 0;
        }
        g_RoomSections.sections[i] = section;
    }
    // Moving platforms: whole 184-byte records, at most four, or the room runs without them.
    if (const uint32_t platforms = g_RoomSections.lengths[17];
        platforms != 0 && (platforms % 184 != 0 || platforms > 4 * 184)) {
        Core::LogFormat(Core::LogLevel::Error, "field.platform",
                        "moving platforms of {} bytes are not up to four whole 184-byte records: none used", platforms);
        // Lengths of 184, 368, 552 and 736 bytes are kept; anything else clears pointer and length
        // alike.
        g_RoomSections.sections[17] = nullptr;
        g_RoomSections.lengths[17] = 0;
    }
    // A fresh scratch block per room; the previous room's goes back first.
    GameHeapFreeBottom(g_RoomEffectScratch);
    g_RoomEffectScratch = static_cast<uint8_t*>(GameHeapAllocBottom(kRoomEffectScratchBytes));
    if (g_RoomEffectScratch != nullptr) std::memset(g_RoomEffectScratch, 0, kRoomEffectScratchBytes);
    g_RoomSections.loaded = 1;
    g_RoomSectionsSetUps += 1;
    g_RoomSections.roomIndex = static_cast<int16_t>(roomIndex);
    // Zone textures sit 5 pages left and one row of pages down of where the mesh
    // names them (see LoadZoneImages).
    if (uint8_t* mesh = g_RoomSections.sections[0]; mesh != nullptr &&
                                                    !ShiftRoomTexturePages(11, mesh, g_RoomSections.lengths[0]))
        Core::LogFormat(Core::LogLevel::Error, "field", "room mesh of {} bytes is invalid: not shifted, not drawn",
                        g_RoomSections.lengths[0]);
    // Derives the words at 12 and 16 from those at 4 and 8, overwriting what the file held. With
    // 10 at byte 4 and a positive word at byte 8, they become 20 and 28, as 10 is rounded down to
    // 8; if the word at 8 is 0 or negative, the second becomes 0.
    if (uint8_t* s13 = g_RoomSections.sections[13]) {
        const uint32_t words = ReadU32(s13 + 4) & ~3u;
        const uint32_t start = 20, end = static_cast<int32_t>(ReadU32(s13 + 8)) > 0 ? words + 20 : 0;
        std::memcpy(s13 + 12, &start, 4);
        std::memcpy(s13 + 16, &end, 4);
    }
    // The product at byte 6 is recomputed from the first two 16-bit words and cut to 16 bits: 16
    // by 12 stores 192.
    if (uint8_t* s1 = g_RoomSections.sections[1]) {
        const int16_t area = static_cast<int16_t>(ReadS16(s1) * ReadS16(s1 + 2));
        std::memcpy(s1 + 6, &area, 2);
    }
    // A map scene that does not parse leaves the room without one (the parser logged why).
    if (uint8_t* s14 = g_RoomSections.sections[14];
        s14 != nullptr && ParseMapScene(s14, g_RoomSections.lengths[14]) == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "field", "room map scene of {} bytes refused: the room has none",
                        g_RoomSections.lengths[14]);
        g_RoomSections.sections[14] = nullptr;
        g_RoomSections.lengths[14] = 0;
    }
    // Looks the section up again because a refused scene has just been cleared from the table.
    if (uint8_t* s14 = g_RoomSections.sections[14]) {
        // Rooms the player has mapped are shown; the room itself always is.
        RefreshListFlagStates(s14, g_RoomSections.lengths[14]);
        // Written after the refresh so that the refresh cannot undo it.
        const uint32_t shown = 1;
        std::memcpy(s14 + 4, &shown, 4);
        // A variant remembered on the way out wins over the one the entry chose.
        if (g_RememberedRoomVariant != 0) {
            // The remembered value is the variant plus 1, leaving 0 free for none: 3 applies
            // variant 2. It is used up here, but a room without a map scene leaves it set.
            ApplyRoomVariant(g_RememberedRoomVariant - 1);
            g_RememberedRoomVariant = 0;
        } else {
            ApplyRoomVariant(g_CurrentRoomVariant);
        }
    }
    // These resets run last, once the sections are placed and patched and the variant is applied.
    ClearDelayedActions();
    InitRoomMotions();
    RefreshSwitchTiles();
    ResetPlatforms();
    ResetBattlePopups();  // the popups live for the room
    InitRoomEnvironment();
    UploadRoomPalettes();
    g_RoomScene.frameCounter = 0;
    return 1;
}

// Byte 0 decides which fields count. When it is not 0, only the slot in byte 8 is tested, and 255
// passes.
bool CheckActorPlacement(const ActorPlacement& placement, int32_t index, uint32_t definitionCount) {
    const uint8_t* p = placement.bytes.data();
    if (p[0] != 0) {
        if (p[8] == 255 || p[8] < kMaxPlacementSlot) return true;
        Core::LogFormat(Core::LogLevel::Error, "field", "placement {}: actor slot {} refused", index, p[8]);
        return false;
    }
    if (p[5] >= kMaxPlacementSlot) {
        Core::LogFormat(Core::LogLevel::Error, "field", "placement {}: actor slot {} refused", index, p[5]);
        return false;
    }
    // Definition 127 passes whatever the zone holds. With 3 definitions, 0 to 2 and 127 are
    // accepted and 3 is refused.
    if (p[4] != 127 && p[4] >= definitionCount) {
        Core::LogFormat(Core::LogLevel::Error, "field", "placement {}: actor definition {} of {} refused", index, p[4],
                        definitionCount);
        return false;
    }
    return true;
}

// Overwrites section 18 from byte 20 on with the file's contents, so ParseRoomSections must have
// placed that section first. A pair of size 0 succeeds and leaves the section as it was; a refusal
// copies nothing.
bool CopyRoomContainerContents(std::span<const uint8_t> file, const RoomFileHeader& header) {
    const RoomFilePair& pair = header.pairs[kRoomPairContainer];
    if (pair.size == 0) return true;
    if (!Inside(pair.offset, kRoomContainerCopyBytes, file.size()) || g_RoomSections.sections[18] == nullptr ||
        g_RoomSections.lengths[18] < kRoomContainerRecordBytes) {
        Core::LogFormat(Core::LogLevel::Error, "field",
                        "room container contents refused: section 18 of {} bytes holds no whole container",
                        g_RoomSections.lengths[18]);
        return false;
    }
    std::memcpy(g_RoomSections.sections[18] + 20, file.data() + pair.offset, kRoomContainerCopyBytes);
    return true;
}

// Leaves the effect scratch block alone. Section pointers obtained earlier dangle after this call.
void ClearRoomSectionTable() {
    if (g_RoomSectionBlock != nullptr) GameHeapFreeBottom(g_RoomSectionBlock);
    g_RoomSectionBlock = nullptr;
    g_RoomSections = {};
}

// Null stands for an absent section as well as for a number out of range. The pointer lasts until
// the table is cleared.
uint8_t* GetRoomSection(int section) {
    return section >= 0 && section < kRoomSectionCount ? g_RoomSections.sections[section] : nullptr;
}
uint32_t GetRoomSectionLength(int section) {
    return section >= 0 && section < kRoomSectionCount ? g_RoomSections.lengths[section] : 0;
}

int32_t GetRoomContainerAccess() { return RoomInfo() ? RoomInfo()[48] : 0; }
int32_t GetRoomInfoByte49() { return RoomInfo() ? RoomInfo()[49] : 0; }
int32_t GetRoomInfoByte50() { return RoomInfo() ? RoomInfo()[50] : 0; }
// Packs the word at 82 into the high half and the signed word at 84 into the low half. A negative
// low word spreads ones over the high half, so -1 makes the whole pair -1; 12 and 5 give 786437.
int32_t GetRoomInfoPair() {
    if (!RoomInfo()) return 0;
    return static_cast<int32_t>(uint32_t{ReadU16(RoomInfo() + 82)} << 16 |
                                static_cast<uint32_t>(int32_t{ReadS16(RoomInfo() + 84)}));
}
// Writes both outputs only when it returns true. Since pair 0 counts as none, zone 0 with room 0
// cannot be named as a destination.
bool GetPitDestination(int32_t* zone, int32_t* room) {
    // The pair names the zone (high half) and room (low half) below the room's pits;
    // 0 (no room info) and negative pairs (room -1) name none.
    const int32_t pair = GetRoomInfoPair();
    if (pair <= 0) return false;
    const int32_t z = pair >> 16, r = pair & 0xFFFF;
    if (z > 255 || r > 255) {
        Core::LogFormat(Core::LogLevel::Warn, "field", "pit destination zone {} room {} refused: ids run 0..255", z, r);
        return false;
    }
    *zone = z;
    *room = r;
    return true;
}
int32_t GetRoomEnvironmentLevel() { return RoomInfo() ? ReadU16(RoomInfo() + 86) : 0; }
int32_t GetRoomAreaCode() { return RoomInfo() ? ReadS16(RoomInfo() + 80) : 0; }
int32_t RoomHasNoObjects() { return g_RoomSections.sections[19] == nullptr ? 1 : 0; }

// Compares the end of entry i with the length, so a partial entry at the tail is out of reach: 20
// bytes hold entries 0 and 1.
uint8_t* GetRoomSection6Entry(int32_t i) {
    uint8_t* s6 = g_RoomSections.sections[6];
    if (s6 == nullptr || i < 0 || (uint64_t{static_cast<uint32_t>(i)} + 1) * 8 > g_RoomSections.lengths[6])
        return nullptr;
    return s6 + 8 * i;
}

// A section 23 in the table has at least the 8 bytes read here, as shorter ones are dropped while
// parsing. Without it, the bounds are the whole grid.
std::array<int16_t, 4> ReadRoomCameraBounds(int16_t gridWidth, int16_t gridHeight) {
    const uint8_t* s23 = g_RoomSections.sections[23];
    if (s23 == nullptr) return {0, 0, gridWidth, gridHeight};
    return {ReadS16(s23), ReadS16(s23 + 2), ReadS16(s23 + 4), ReadS16(s23 + 6)};
}

// Marks the mesh groups listed for one camera position by setting bit 0x10 in byte 1 of their
// records. Old marks are cleared first, so when no zone matches none remain. Without section 16 it
// returns at once and leaves the marks alone.
int32_t ApplyCameraZone(int32_t x, int32_t z, int32_t layerBit, int32_t farBit, int32_t cameraYaw) {
    const uint8_t* zones = g_RoomSections.sections[16];
    if (zones == nullptr) return 0;
    uint8_t* mesh = g_RoomSections.sections[0];
    uint32_t groups = 0;
    if (mesh != nullptr) {
        groups = ReadU32(mesh);
        // A mesh too short for its group records counts as having no groups, so no mark is
        // written.
        if ((uint64_t{groups} * 64 + 4) > g_RoomSections.lengths[0]) groups = 0;
        for (uint32_t g = 0; g < groups; ++g) mesh[4 + 64 * g + 1] &= ~0x10;
    }
    const uint32_t length = g_RoomSections.lengths[16];
    // A turn is 4096 units and an octant 512. The added 2304 is half a turn plus half an octant,
    // which centres each octant on its direction: yaw -256 to 255 gives 4, and 256 gives 5.
    const uint32_t octant = ((cameraYaw + 2304) >> 9) & 7;
    // Bits 0-4 hold x, 5-9 z, 10 the layer, 11-13 the octant and 14 the far flag. For x 3, z 2,
    // layer 1, yaw 0 and far 0 the key is 3 + 64 + 1024 + 8192 = 9283.
    const uint32_t want = (x & 31) | (z & 31) << 5 | (layerBit & 1) << 10 | octant << 11 | (farBit & 1) << 14;
    uint64_t at = 0;
    while (at + 4 <= length) {
        const uint16_t key = ReadU16(zones + at), count = ReadU16(zones + at + 2);
        if (at + 4 + count > length) {
            Core::LogFormat(Core::LogLevel::Error, "field", "camera zone at byte {} runs past its section of {} bytes",
                            at, length);
            return 0;
        }
        // Bit 15 of the stored key is ignored. The first match ends the search, even if its list
        // is empty.
        if ((key & 0x7FFF) == want) {
            for (uint16_t k = 0; k < count; ++k) {
                const uint8_t group = zones[at + 4 + k];
                // Group numbers come from the file, so those past the mesh's groups are skipped.
                if (group < groups) mesh[4 + 64 * group + 1] |= 0x10;
            }
            return 1;
        }
        // Records are padded to 4 bytes: one with 5 groups takes 9 bytes and the next starts 12
        // further on.
        at += (4 + uint64_t{count} + 3) & ~uint64_t{3};
    }
    return 0;
}

int32_t ApplyCameraZone(int32_t x, int32_t z, int32_t layerBit, int32_t farBit) {
    return ApplyCameraZone(x, z, layerBit, farBit, g_ViewContext.angles.yaw);
}

// Refuses a row that does not fit rather than clipping it, so a palette is not left partly
// overwritten.
bool CopyRoomPaletteRow(const uint16_t* pixels, int32_t palette, int32_t first, int32_t count) {
    if (palette < 0 || palette >= 4 || first < 0 || count < 0 || first + count > 256) {
        Core::LogFormat(Core::LogLevel::Error, "field", "palette row of {} colours from {} does not fit room palette {}",
                        count, first, palette);
        return false;
    }
    if (count > 0) std::memcpy(g_RoomPalettes[palette].data() + first, pixels, size_t(count) * 2);
    return true;
}

// Walks the images without bounds tests, so file and zone must come from a CheckZoneFile that
// passed. Images left of x 768 go to VRAM; the rest can only feed the room palettes.
void LoadZoneImages(std::span<const uint8_t> file, const ZoneFileView& zone, std::string_view name) {
    constexpr int32_t kVramWidth = 1024, kVramHeight = 512;
    uint64_t at = uint64_t{zone.header.imageBlockOffset} + 20;
    const std::string source(name);
    for (uint32_t i = 0; i < zone.imageCount; ++i) {
        const uint32_t length = ReadU32(file.data() + at);
        const uint8_t* bytes = file.data() + at + 4;
        // Advances before anything can skip the image, so the next round starts at the right
        // length word.
        at += 4 + uint64_t{length};
        // The pixels are copied to an aligned buffer: the image need not be 2-aligned in the file.
        std::vector<uint8_t> copy(bytes, bytes + length);
        TimImage tim;
        // An unreadable image is passed over and the zone still loads.
        if (!ReadTimImage(copy.data(), length, &tim, source.c_str()) || tim.pixels == nullptr) continue;
        const TimRect r = tim.imageRect;
        if (r.x < 768) {
            // 320 left is 5 pages of 64 and 256 down is one row of pages, which matches the mesh
            // shift of 11 = 16 - 5. An image at x 512, y 0 lands at 192, 256, so page 8 becomes
            // 19.
            const int32_t x = r.x - 320, y = r.y + 256;
            // Clips columns to VRAM. An image at x 300 and 64 wide moves to -20, so its first 20
            // columns are cut and 44 are uploaded from x 0.
            const int32_t left = std::max(0, -x), right = std::min<int32_t>(r.width, kVramWidth - x);
            for (int32_t row = 0; row < r.height && left < right; ++row) {
                // Uploading row by row lets rows outside VRAM drop out while the others still go
                // up.
                if (y + row < 0 || y + row >= kVramHeight) continue;
                const Render::ScreenRect rect{static_cast<int16_t>(x + left), static_cast<int16_t>(y + row),
                                              static_cast<int16_t>(right - left), 1};
                Render::UploadVramRect(rect, tim.pixels + size_t(row) * r.width + left);
            }
            continue;
        }
        for (int32_t row = 0; row < r.height; ++row) {
            const int32_t y = r.y + row;
            // Only the rows that map to palettes 0 to 3 are taken: row 226 fills palette 2, and x
            // 768 is its colour 0.
            if (y < 224 || y > 227) continue;
            if (!CopyRoomPaletteRow(tim.pixels + size_t(row) * r.width, y - 224, r.x - 768, r.width))
                Core::LogFormat(Core::LogLevel::Error, "field", "{}: image {} row {} skipped", name, i, y);
        }
    }
}

// Zeroing the counts with the pointers makes GetZoneRoomRecord refuse each id until another zone
// is set up.
void ReleaseZoneTables() {
    GameHeapFreeBottom(g_ZoneTables.actorDefinitions);
    GameHeapFreeBottom(g_ZoneTables.actorEntries);
    GameHeapFreeBottom(g_ZoneTables.rooms);
    g_ZoneTables = {};
}

// Replaces the zone's heap tables with copies from the file. A file that fails its check leaves
// the former zone as it was; if the heap runs out later, no zone tables remain.
FileCheck SetUpZoneFromFile(std::span<const uint8_t> file, std::string_view name) {
    ZoneFileView zone{};
    if (const FileCheck check = CheckZoneFile(file, name, &zone); !check) {
        Core::LogFormat(Core::LogLevel::Error, "field", "{}", check.error);
        return check;
    }
    ReleaseZoneTables();
    FileCheck refusal;
    // Returns null when the heap has no room and leaves the reason in refusal for the caller to
    // return.
    auto copy = [&](uint64_t offset, uint64_t bytes, const char* what) -> uint8_t* {
        auto* block = static_cast<uint8_t*>(GameHeapAllocBottom(static_cast<uint32_t>(bytes)));
        if (block == nullptr) {
            refusal.error = fmt::format("{}: no heap block for the {} ({} bytes)", name, what, bytes);
            Core::LogFormatPlain(Core::LogLevel::Error, "field", refusal.error);
            return nullptr;
        }
        std::memcpy(block, file.data() + offset, bytes);
        return block;
    };
    // Skips the actor count word to reach the first entry.
    const uint64_t actors = uint64_t{zone.header.actorTablesOffset} + 4;
    if (zone.actorCount > 0) {
        g_ZoneTables.actorEntries = reinterpret_cast<ZoneActorEntry*>(
            copy(actors, uint64_t{zone.actorCount} * sizeof(ZoneActorEntry), "actor entries"));
        g_ZoneTables.actorDefinitions =
            copy(actors + uint64_t{zone.actorCount} * sizeof(ZoneActorEntry),
                 uint64_t{zone.actorCount} * kZoneActorDefinitionBytes, "actor definitions");
        // Entries and definitions are used as a pair, so when either fails both are released.
        if (g_ZoneTables.actorEntries == nullptr || g_ZoneTables.actorDefinitions == nullptr) {
            ReleaseZoneTables();
            return refusal;
        }
        g_ZoneTables.actorCount = zone.actorCount;
    }
    LoadZoneImages(file, zone, name);
    if (zone.roomCount == 0) Core::LogFormat(Core::LogLevel::Error, "field", "{}: the room table is empty", name);
    g_ZoneTables.rooms = reinterpret_cast<ZoneRoomRecord*>(
        copy(zone.header.roomTableOffset, zone.header.roomTableBytes, "room table"));
    // With no rooms a null block is accepted. A failure here takes back the tables, but the images
    // loaded above stay.
    if (g_ZoneTables.rooms == nullptr && zone.roomCount != 0) {
        ReleaseZoneTables();
        return refusal;
    }
    // Set only after the block is known to exist, because GetZoneRoomRecord goes by this count
    // alone.
    g_ZoneTables.roomCount = zone.roomCount;
    g_ZoneTables.musicId = zone.header.musicId;
    return {};
}

// The record lies in the zone's heap copy and is gone after ReleaseZoneTables, which also runs
// when another zone is set up.
const ZoneRoomRecord* GetZoneRoomRecord(int32_t roomId) {
    if (roomId < 0 || static_cast<uint32_t>(roomId) >= g_ZoneTables.roomCount) {
        Core::LogFormat(Core::LogLevel::Error, "field", "room {} is past the zone's {} rooms", roomId,
                        g_ZoneTables.roomCount);
        return nullptr;
    }
    return &g_ZoneTables.rooms[roomId];
}

// Frees what belongs to the room and leaves the zone tables, which outlast a change of room within
// the zone.
void FreeRoomData() {
    GameHeapFreeBottom(g_RoomPlacements.records);
    g_RoomPlacements = {};
    GameHeapFreeBottom(g_RoomEffectScratch);
    g_RoomEffectScratch = nullptr;
    ClearRoomSectionTable();
}

// Acts only if roomIndex is the room now loaded, so a late release of another room, or a second
// one, returns 0 and changes nothing.
int32_t ReleaseRoomData(int32_t roomIndex) {
    if (g_RoomSections.loaded == 0 || g_RoomSections.roomIndex != roomIndex) return 0;
    // The picture and sounds go first, while the section table is still filled.
    ReleaseBackgroundPicture();
    ReleaseRoomObjectSounds();
    FreeRoomData();
    return 1;
}

// Drops the pointers without freeing, for a heap whose blocks are already gone. Used while they
// are live, it would leak them. The zone file table, palettes and camera bounds are kept.
void ForgetRoomHeapBlocks() {
    g_RoomEffectScratch = nullptr;
    g_RoomPlacements = {};
    g_ZoneTables = {};
    g_RoomSectionBlock = nullptr;
    g_RoomSections = {};
}


// Like ForgetRoomHeapBlocks it frees nothing, but it also clears the zone file table, so
// BuildZoneFileTable has to run again before zones can be found.
void ResetRoomDataState() {
    g_RoomSectionsSetUps = 0;
    g_RoomEffectScratch = nullptr;
    g_RoomPlacements = {};
    g_RoomCameraBounds = {};
    g_ZoneTables = {};
    g_ZoneFileTable = {};
    g_RoomPalettes = {};
    g_RoomSectionBlock = nullptr;
    g_RoomSections = {};
}

}  // namespace OV::Game
