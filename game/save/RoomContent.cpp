/*
 * Turns a zone and room number into the checked contents of the room's file. The zone file's room
 * table gives a start sector and byte count, which must agree with the content store's own entry
 * before the room file is read. The room file's section table is then walked, its collision grid
 * verified and its placement table measured. Offsets and lengths from the files are bounds-checked
 * before the bytes they describe are read, because the small read helpers check nothing
 * themselves. The first failed check ends the load with an error, so a caller gets a complete
 * RoomContent or none.
 */
#include "game/save/RoomContent.h"

#include "content/ContentStore.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace OV::Game::Save {
namespace {

constexpr size_t kZoneHeaderBytes = 28;
constexpr size_t kRoomHeaderBytes = 48;
// 24 lengths of 4 bytes each, so the table takes 96 bytes and the first section starts right after
// it.
constexpr size_t kSectionTableBytes = 4 * kRoomSectionCount;
constexpr uint64_t kSectorBytes = 2048;
constexpr uint64_t kZoneRoomRecordBytes = 8;
constexpr uint64_t kPlacementBytes = 40;
constexpr size_t kGridHeaderBytes = 8;

// Callers bound `at` first.
uint32_t U32At(std::span<const uint8_t> bytes, size_t at) {
    uint32_t v;
    // Copied rather than read through a cast pointer, since offsets taken from a file need not be
    // 4-byte aligned.
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}
int32_t I32At(std::span<const uint8_t> bytes, size_t at) { return static_cast<int32_t>(U32At(bytes, at)); }
uint16_t U16At(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// A signed offset and length taken from a file: both must keep the run inside it.
bool RunInside(int64_t offset, int64_t length, uint64_t fileSize) {
    if (offset < 0 || length < 0) return false;
    const uint64_t start = static_cast<uint64_t>(offset);
    // Compares against the space left instead of adding start and length, so the sum cannot
    // overflow. With a 100-byte file, start 90 and length 20 fail because 20 > 10; a zero length
    // at start 100 passes.
    return start <= fileSize && static_cast<uint64_t>(length) <= fileSize - start;
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

Core::Status ParseRoomCollision(std::span<const uint8_t> section, int32_t width, int32_t height) {
    // Also turns away negative sizes, which would become huge once cast to unsigned below.
    if (width < 1 || width > 32 || height < 1 || height > 32) {
        return Core::MakeError("unsupported room collision dimensions");
    }
    // Each cell has 4 bytes of descriptors, read below as two 16-bit words; the patterns follow
    // directly after the last cell.
    const uint64_t descriptorBytes = 4ull * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (section.size() < kGridHeaderBytes + descriptorBytes) return Core::MakeError("content section is outside its file");
    const uint64_t patterns = kGridHeaderBytes + descriptorBytes;
    for (uint64_t i = 0; i < descriptorBytes / 2; ++i) {
        const uint16_t descriptor = U16At(section, kGridHeaderBytes + 2 * i);
        // The low 11 bits pick a 16-byte pattern and the upper five are ignored here. In a 16x16
        // grid the patterns start at 8 + 1024 = 1032, so descriptor 0x0803 means pattern 3 at 1080
        // and the section must hold at least 1096 bytes.
        const uint64_t at = patterns + 16ull * (descriptor & 0x7FFu);
        if (at + 16 > section.size()) return Core::MakeError("collision descriptor references a missing pattern");
    }
    return {};
}

Core::Result<RoomContent> LoadRoomContentForResume(const Content::ContentStore& store, uint32_t zone,
                                                   uint32_t room) {
    const std::string zonePath = fmt::format("MAP/ZONE{:03}.ZND", zone);
    const Content::ContentEntry* zoneEntry = store.FindByPath(zonePath);
    if (zoneEntry == nullptr) return Core::MakeError("zone asset is missing");

    uint32_t roomSector = 0, requested = 0;
    {
        Core::Result<std::vector<uint8_t>> zoneRead = store.ReadFile(*zoneEntry);
        if (!zoneRead) return std::move(zoneRead).TakeError();
        const std::span<const uint8_t> zoneFile(zoneRead.Value());
        if (zoneFile.size() < kZoneHeaderBytes) return Core::MakeError("content record is outside its file");
        const int64_t tableOffset = I32At(zoneFile, 0);
        const int64_t tableLength = I32At(zoneFile, 4);
        if (!RunInside(tableOffset, tableLength, zoneFile.size())) {
            return Core::MakeError("content section is outside its file");
        }
        // The table holds 8-byte records, so a length of 80 allows rooms 0 to 9 and refuses room
        // 10. An empty table refuses every room.
        if (static_cast<uint64_t>(tableLength) % kZoneRoomRecordBytes != 0 ||
            room >= static_cast<uint64_t>(tableLength) / kZoneRoomRecordBytes) {
            return Core::MakeError("room is outside the zone room table");
        }
        const size_t record = static_cast<size_t>(tableOffset) + kZoneRoomRecordBytes * room;
        roomSector = U32At(zoneFile, record);
        requested = U32At(zoneFile, record + 4);
    }  // the zone file's bytes are released here

    const Content::ContentEntry* roomEntry = store.FindBySector(roomSector);
    // The entry must begin exactly at the sector asked for; one that merely covers it is refused.
    if (roomEntry == nullptr || roomEntry->sector != roomSector || !EndsWith(roomEntry->path, ".MPD")) {
        return Core::MakeError(fmt::format("zone {}/room {}: sector {} does not identify an MPD start", zone, room,
                                           roomSector));
    }
    const uint64_t allocation = std::max<uint64_t>(1, roomEntry->SectorCount()) * kSectorBytes;
    // The zone may ask for the exact file size or for the size rounded up to whole sectors. For a
    // 5000-byte entry of 3 sectors, 5000 and 6144 both pass and 5001 does not.
    if (requested == 0 || roomEntry->size == 0 || (requested != roomEntry->size && requested != allocation)) {
        return Core::MakeError(fmt::format("zone {}/room {}: {} request {} bytes does not match file {} or sector allocation {}",
                                           zone, room, roomEntry->path, requested, roomEntry->size, allocation));
    }

    Core::Result<std::vector<uint8_t>> roomRead = store.ReadFile(*roomEntry);
    if (!roomRead) return std::move(roomRead).TakeError();
    RoomContent content;
    content.fileBytes = std::move(roomRead).Value();
    // Taken after the move, so it views the buffer that content now owns. Only offsets are stored
    // in the result, which keeps them valid when content is moved or copied.
    const std::span<const uint8_t> file(content.fileBytes);
    const uint64_t size = file.size();
    if (size < kRoomHeaderBytes) return Core::MakeError("content record is outside its file");
    const int64_t block = I32At(file, 0);
    if (!RunInside(block, kSectionTableBytes, size)) return Core::MakeError("content record is outside its file");

    // Sections lie back to back, so each offset is the sum of the lengths before it. With the
    // table at 48 the first section starts at 144, and if it is 100 bytes long the second starts
    // at 244.
    uint64_t at = static_cast<uint64_t>(block) + kSectionTableBytes;
    for (int k = 0; k < kRoomSectionCount; ++k) {
        const uint32_t length = U32At(file, static_cast<size_t>(block) + 4 * k);
        content.sectionLengths[k] = length;
        content.sectionOffsets[k] = at;
        // Tested before at advances, which keeps at within the file and the subtraction from
        // wrapping. Zero-length sections pass.
        if (at > size || length > size - at) return Core::MakeError("content section is outside its file");
        at += length;
    }
    // Has to come before the grid words and room info are read below, as neither read checks a
    // length.
    if (content.sectionLengths[1] < kGridHeaderBytes || content.sectionLengths[10] < kRoomInfoBytes) {
        return Core::MakeError("room collision or environment header is truncated");
    }
    const std::span<const uint8_t> grid = file.subspan(content.sectionOffsets[1], content.sectionLengths[1]);
    // Read as signed, so a stored 0xFFFF becomes -1 and is refused by ParseRoomCollision.
    content.collisionWidth = static_cast<int16_t>(U16At(grid, 0));
    content.collisionHeight = static_cast<int16_t>(U16At(grid, 2));
    content.collisionWords = {static_cast<int16_t>(U16At(grid, 4)), static_cast<int16_t>(U16At(grid, 6))};
    std::memcpy(content.roomInfo.data(), file.data() + content.sectionOffsets[10], kRoomInfoBytes);
    if (Core::Status parsed = ParseRoomCollision(grid, content.collisionWidth, content.collisionHeight); !parsed) {
        return std::move(parsed).TakeError();
    }

    // These two words sit in the 48-byte file header, whose presence was checked above, and not in
    // the section table. A length of 120 gives 3 placements; a length of 0 is valid and gives
    // none.
    const int64_t placementOffset = I32At(file, 32);
    const int64_t placementLength = I32At(file, 36);
    if (!RunInside(placementOffset, placementLength, size) ||
        static_cast<uint64_t>(placementLength) % kPlacementBytes != 0) {
        return Core::MakeError("invalid room actor placement table");
    }
    content.placementCount = static_cast<uint64_t>(placementLength) / kPlacementBytes;
    return content;
}

}  // namespace OV::Game::Save
