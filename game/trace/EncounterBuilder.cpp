/*
 * Reads zone and room files into one catalogue per zone, checks encounter requests against it and
 * turns chosen enemies into 40-byte placement records. BuildEncounterRoom goes through CatalogZone
 * and CatalogRoom, which gather the rooms, their tile classes and the hostile records that enemies
 * can be copied from. ValidateEncounterPolicy then judges a request and hands out actor slots,
 * ResolveSpawnProfile reads an enemy's record again from its file, and EncodeHostileSpawn moves it
 * to the requested place. No state is kept here between calls: the catalogue carries paths and row
 * numbers from one step to the next. Offsets and lengths found in a file are checked against its
 * size before they are followed.
 */
#include "game/trace/EncounterBuilder.h"

#include "content/ContentStore.h"
#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/RoomScene.h"
#include "game/field/Terrain.h"
#include "game/sound/SoundSlots.h"
#include "game/trace/CombatLabSession.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {
namespace {

constexpr const char* kOutside = "content section is outside its file";
// Size of the entries between the actor count and the definitions. CatalogZone takes the sector of
// the model archive from the first four bytes.
constexpr uint32_t kZoneActorEntryBytes = 8;
constexpr uint32_t kRoomSections = 24;
// Definitions from this index up are listed as unsupported, and EncodeHostileSpawn refuses them as
// well.
constexpr uint32_t kNotCombatActor = 127;

using Bytes = std::vector<uint8_t>;

// Does no bounds check: the caller must know that four bytes remain at this offset. The copy
// allows offsets that are not aligned.
uint32_t U32(const Bytes& b, uint64_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Whether [offset, offset + length) lies in a file of `size` bytes (64-bit sums).
bool Inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

Core::Result<Bytes> ReadEntry(const Content::ContentEntry& entry) {
    const Content::ContentStore* store = Content::InstalledContentStore();
    if (store == nullptr) return Core::MakeError("extracted data is not open");
    return store->ReadFile(entry);
}

// The entry that starts exactly at the sector and whose path ends with the suffix.
const Content::ContentEntry* EntryAtSector(int64_t sector, std::string_view suffix) {
    const Content::ContentStore* store = Content::InstalledContentStore();
    // Sectors arrive signed, as CatalogZone reads them into an int32_t. A negative one must be
    // turned away before the cast, which would make it a large valid-looking sector.
    if (store == nullptr || sector < 0 || sector > UINT32_MAX) return nullptr;
    const auto s = static_cast<uint32_t>(sector);
    for (const Content::ContentEntry& e : store->Entries())
        if (e.sector == s && EndsWith(e.path, suffix)) return &e;
    return nullptr;
}

// Positions inside a zone file. ReadZoneTables has checked them against the file, so Definition
// can add them up without further tests.
struct ZoneTables {
    uint64_t roomOffset = 0, roomBytes = 0;
    uint64_t actorOffset = 0;
    uint32_t actorCount = 0;
    uint32_t waveBankWord = 0;
};

Core::Result<ZoneTables> ReadZoneTables(const Bytes& zone) {
    if (zone.size() < kZoneHeaderBytes) return Core::MakeError(kOutside);
    ZoneTables t;
    t.roomOffset = U32(zone, 0);
    t.roomBytes = U32(zone, 4);
    const uint64_t actorOffset = U32(zone, 8), actorBytes = U32(zone, 12);
    t.waveBankWord = U32(zone, 24);
    if (!Inside(t.roomOffset, t.roomBytes, zone.size())) return Core::MakeError(kOutside);
    if (t.roomBytes % 8 != 0) return Core::MakeError("invalid zone room table stride");
    if (!Inside(actorOffset, actorBytes, zone.size()) || actorBytes < 4) return Core::MakeError(kOutside);
    t.actorOffset = actorOffset;
    t.actorCount = U32(zone, actorOffset);
    // The count word, then an entry and a definition for every actor, must fit the section. The
    // product is taken in 64 bits, so a huge count in the file cannot wrap to a small need.
    const uint64_t need = 4 + uint64_t{t.actorCount} * (kZoneActorEntryBytes + kEncounterDefinitionBytes);
    if (need > actorBytes) return Core::MakeError(kOutside);
    return t;
}

// Definitions start after the count and all the entries, not beside their own entry. The index
// must be below actorCount, as only that much was checked.
const uint8_t* Definition(const Bytes& zone, const ZoneTables& t, uint32_t i) {
    return zone.data() + t.actorOffset + 4 + uint64_t{t.actorCount} * kZoneActorEntryBytes +
           uint64_t{i} * kEncounterDefinitionBytes;
}

struct RoomLayout {
    std::array<std::pair<uint64_t, uint64_t>, kRoomSections> sections;  // offset, length
    uint64_t enemyOffset = 0, enemyBytes = 0;
};

// Header, section table and enemy table of a room file, each inside the file.
Core::Result<RoomLayout> ReadRoomLayout(const Bytes& room) {
    if (room.size() < kEncounterRoomHeaderBytes) return Core::MakeError(kOutside);
    RoomLayout layout;
    const uint64_t table = U32(room, 0);
    // The table holds only 24 lengths and no offsets; the place of each section follows from the
    // lengths before it.
    if (!Inside(table, 4 * kRoomSections, room.size())) return Core::MakeError(kOutside);
    // With the table at 40, section 0 starts at 40 + 96 = 136. Lengths of 10 and 20 then put
    // section 1 at 146 and section 2 at 166. An empty section keeps its number and moves nothing.
    uint64_t at = table + 4 * kRoomSections;
    for (uint32_t s = 0; s < kRoomSections; ++s) {
        const uint64_t length = U32(room, table + 4 * s);
        if (!Inside(at, length, room.size())) return Core::MakeError(kOutside);
        layout.sections[s] = {at, length};
        at += length;
    }
    // The enemy table has its own offset and length in the header and is checked separately from
    // the sections.
    layout.enemyOffset = U32(room, 32);
    layout.enemyBytes = U32(room, 36);
    if (!Inside(layout.enemyOffset, layout.enemyBytes, room.size())) return Core::MakeError(kOutside);
    if (layout.enemyBytes % kLabPlacementRecordBytes != 0) return Core::MakeError("invalid room enemy table stride");
    return layout;
}

// The span points into the room's bytes, so these must outlive it.
std::span<const uint8_t> Section(const Bytes& room, const RoomLayout& layout, int s) {
    return {room.data() + layout.sections[s].first, static_cast<size_t>(layout.sections[s].second)};
}

// A hostile record found in a room. Path and row let ResolveSpawnProfile find it again; the bytes
// serve only to rank and match candidates while the zone is catalogued.
struct SpawnCandidate {
    std::string path;
    int32_t row;
    EnemyRecordBytes record;
};

// A missing room file is not an error: the room stays in the catalogue with a reason, so room
// numbers still match table positions and a request for it is refused with that text. A damaged
// file returns an error, and CatalogZone then gives up the whole zone.
Core::Status CatalogRoom(uint32_t index, int64_t sector, EncounterRoomEntry& entry,
                         std::vector<SpawnCandidate>& candidates) {
    entry.room = index;
    const Content::ContentEntry* file = EntryAtSector(sector, ".MPD");
    if (file == nullptr) {
        entry.reason = "room asset is missing";
        return {};
    }
    entry.path = file->path;
    auto bytes = ReadEntry(*file);
    if (!bytes) return Core::MakeError(bytes.ErrorText());
    const Bytes& room = bytes.Value();
    auto layout = ReadRoomLayout(room);
    if (!layout) return Core::MakeError(layout.ErrorText());
    const RoomLayout& l = layout.Value();
    const std::span<const uint8_t> doors = Section(room, l, 3);
    if (doors.size() % sizeof(TransitionRecord) != 0) return Core::MakeError("invalid room door table stride");
    entry.doors.resize(doors.size() / sizeof(TransitionRecord));
    if (!doors.empty()) std::memcpy(entry.doors.data(), doors.data(), doors.size());
    const std::span<const uint8_t> collision = Section(room, l, 1);
    if (collision.size() <= 7) return Core::MakeError("room has no collision grid");
    const uint32_t width = U16(collision.data()), depth = U16(collision.data() + 2);
    if (width < 1 || width > kEncounterMaxGrid || depth < 1 || depth > kEncounterMaxGrid)
        return Core::MakeError("unsupported room grid dimensions");
    // Section 1 holds the collision grid with its size, section 2 the floor flags, four bytes for
    // each tile.
    auto grid = LoadEncounterCollisionGrid(collision, Section(room, l, 2));
    if (!grid) return Core::MakeError(grid.ErrorText());
    entry.width = width;
    entry.depth = depth;
    entry.halfWidth = width / 2;
    entry.halfDepth = depth / 2;
    entry.tileClasses = std::move(grid.Value().tileClasses);
    // ReadRoomLayout has made sure that the table is whole records, so the last copy cannot run
    // past it. Offset 80 becomes row 2, which ResolveSpawnProfile multiplies back.
    for (uint64_t at = 0; at < l.enemyBytes; at += kLabPlacementRecordBytes) {
        EnemyRecordBytes record;
        std::memcpy(record.data(), room.data() + l.enemyOffset + at, record.size());
        if (IsHostileSpawnRecord(record))
            candidates.push_back({entry.path, static_cast<int32_t>(at / kLabPlacementRecordBytes), record});
    }
    return {};
}

// Rooms are read before enemies, because an enemy is usable only if some room of the zone holds a
// hostile record for it.
Core::Result<EncounterCatalog> CatalogZone(const Content::ContentEntry& file, uint32_t zone) {
    auto bytes = ReadEntry(file);
    if (!bytes) return Core::MakeError(bytes.ErrorText());
    const Bytes& z = bytes.Value();
    auto tables = ReadZoneTables(z);
    if (!tables) return Core::MakeError(tables.ErrorText());
    const ZoneTables& t = tables.Value();
    EncounterCatalog catalog;
    catalog.zone = zone;
    catalog.path = file.path;
    catalog.waveBankWord = t.waveBankWord;
    std::vector<SpawnCandidate> candidates;
    // The position in the table is the room number. Of each 8-byte entry only the first four
    // bytes, the sector, are used.
    for (uint64_t i = 0; i < t.roomBytes / 8; ++i) {
        int32_t sector = 0;
        std::memcpy(&sector, z.data() + t.roomOffset + 8 * i, 4);
        EncounterRoomEntry room;
        if (Core::Status s = CatalogRoom(static_cast<uint32_t>(i), sector, room, candidates); !s) return std::move(s).TakeError();
        catalog.rooms.push_back(std::move(room));
    }
    // Brings records with byte 36 at 0 to the front and keeps file order within both groups. The
    // search below takes the first match, so a record with another value is used only when the
    // definition has no better one.
    std::stable_partition(candidates.begin(), candidates.end(),
                          [](const SpawnCandidate& c) { return c.record[36] == 0; });
    // Unusable definitions are listed too, with a reason, so a request naming one gets that text
    // as its error. The tests run on after a failure, and a later reason replaces an earlier one.
    for (uint32_t i = 0; i < t.actorCount; ++i) {
        const uint8_t* d = Definition(z, t, i);
        EncounterEnemyEntry enemy;
        enemy.definition = i;
        enemy.name = DecodeEncounterName({d + 4, 24});
        std::memcpy(&enemy.value28, d + 28, 2);
        std::memcpy(&enemy.value30, d + 30, 2);
        // The size is looked up only for supported definitions; large makes
        // ValidateEncounterPolicy reserve a second actor slot.
        if (i >= kNotCombatActor || enemy.value28 <= 0)
            enemy.reason = "not a supported combat actor definition";
        else
            enemy.large = g_ActorPairTable[d[2]] != 0;
        uint32_t archive = 0;
        std::memcpy(&archive, z.data() + t.actorOffset + 4 + uint64_t{i} * kZoneActorEntryBytes, 4);
        const Content::ContentStore* store = Content::InstalledContentStore();
        const Content::ContentEntry* model = store != nullptr ? store->FindBySector(archive) : nullptr;
        if (model == nullptr || !EndsWith(model->path, ".ZUD")) enemy.reason = "enemy model archive is missing";
        int32_t modelIndex = 0;
        std::memcpy(&modelIndex, d + 1120, 4);
        if (modelIndex < 0 || static_cast<uint32_t>(modelIndex) >= t.actorCount)
            enemy.reason = "enemy model index is outside its zone";
        if (enemy.reason.empty()) {
            // Byte 4 of a spawn record is the definition index it spawns.
            const auto named = std::find_if(candidates.begin(), candidates.end(),
                                            [&](const SpawnCandidate& c) { return c.record[4] == i; });
            if (named == candidates.end()) {
                enemy.reason = "no hostile spawn record in this zone";
            } else {
                enemy.sourcePath = named->path;
                enemy.sourceRow = named->row;
            }
        }
        // Tested last, so this reason replaces any other and also rules out an enemy for which a
        // spawn record was found.
        const uint16_t kind = U16(d);
        if (kind == 172 || kind == 173) enemy.reason = "requires unsupported orbiting boss arena";
        catalog.enemies.push_back(std::move(enemy));
    }
    return catalog;
}

// Where a lab weapon is taken from, and the values its record must still have.
// ChooseEncounterWeapon compares them before it copies anything.
struct WeaponSourceRow {
    uint32_t zone, definition, blade, grip, model, gripCheck;
};
// Row 0 only fills the place, so that the weapon choice is the index. Choice 2, the sword, reads
// definition 0 of MAP/ZONE001.ZND and expects blade 15, grip 96 and model 15.
constexpr std::array<WeaponSourceRow, 10> kWeaponSources = {{
    {0, 0, 0, 0, 0, 0},
    {9, 10, 1, 96, 1, 1},
    {1, 0, 15, 96, 15, 1},
    {13, 18, 25, 96, 28, 1},
    {9, 1, 35, 105, 35, 2},
    {15, 8, 51, 106, 55, 2},
    {24, 2, 60, 111, 60, 2},
    {12, 0, 70, 105, 68, 2},
    {13, 11, 71, 115, 71, 3},
    {9, 9, 83, 121, 83, 4},
}};

}  // namespace

// One test for cataloguing, ResolveSpawnProfile and EncodeHostileSpawn, so the three agree on
// which records may be used.
bool IsHostileSpawnRecord(std::span<const uint8_t, 40> record) { return record[0] == 0 && record[35] == 2; }

// The same limits as in ApplyEncounterStatOverrides, applied at staging, so a bad value is refused
// before a session runs.
bool HasValidStatOverrides(const EncounterStatOverrides& overrides) {
    return std::all_of(overrides.values.begin(), overrides.values.end(),
                       [](const std::optional<int32_t>& v) { return !v || (*v >= 1 && *v <= 999); });
}

// Digits, capitals and small letters follow each other from code 0. Code 231 ends the name, 229 is
// dropped, and 250 and 251 swallow the next byte, 250 leaving a space. The bytes 10, 36, 250, 6,
// 1, 231 give "Aa 1". An unknown code becomes a question mark, so it stays visible.
std::string DecodeEncounterName(std::span<const uint8_t> bytes) {
    std::string name;
    const size_t n = std::min<size_t>(bytes.size(), 24);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = bytes[i];
        if (c == 231) break;
        if (c <= 9) {
            name += static_cast<char>('0' + c);
        } else if (c <= 35) {
            name += static_cast<char>('A' + c - 10);
        } else if (c <= 61) {
            name += static_cast<char>('a' + c - 36);
        } else if (c == 143) {
            name += ' ';
        } else if (c == 229) {
            continue;
        } else if (c == 250 || c == 251) {
            // A two-byte code: its second byte would lie past the name at position 23.
            if (i == 23) break;
            if (c == 250) name += ' ';
            ++i;
        } else {
            name += '?';
        }
    }
    return name;
}

// Returns 0 for a path that is no zone file, which works because zone 0 is not accepted either.
// MAP/ZONE009.ZND gives 9, while MAP/ZONE256.ZND gives 0.
uint32_t EncounterZoneNumber(std::string_view path) {
    constexpr std::string_view kPrefix = "MAP/ZONE", kSuffix = ".ZND";
    if (path.size() <= kPrefix.size() + kSuffix.size() || path.substr(0, kPrefix.size()) != kPrefix ||
        !EndsWith(path, kSuffix))
        return 0;
    std::string_view digits = path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
    // A leading minus is read and then fails the range.
    const bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    if (digits.empty()) return 0;
    uint32_t value = 0;
    for (const char ch : digits) {
        if (ch < '0' || ch > '9') return 0;
        // Once the value reaches 1000 it stays there whatever digits follow, so a long number
        // still fails the limit of 255.
        value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(ch - '0'), 1000);  // never overflows
    }
    return !negative && value >= 1 && value <= 255 ? value : 0;
}

// Gives each tile one class, by the first rule that applies: blocking flags, then the pit flag,
// then sixteen samples of the collision data. A tile counts as walkable only if none of the
// samples has bit 0x80 set.
Core::Result<EncounterGrid> LoadEncounterCollisionGrid(std::span<const uint8_t> collision,
                                                       std::span<const uint8_t> floorFlags) {
    if (collision.size() < 8) return Core::MakeError(kOutside);
    EncounterGrid grid;
    grid.width = U16(collision.data());
    grid.depth = U16(collision.data() + 2);
    std::memcpy(&grid.header, collision.data() + 4, 4);
    if (grid.width < 1 || grid.width > kEncounterMaxGrid || grid.depth < 1 || grid.depth > kEncounterMaxGrid)
        return Core::MakeError("unsupported collision grid dimensions");
    const uint64_t tiles = uint64_t{grid.width} * grid.depth;
    // A grid of 10 by 8 has 80 tiles and needs 8 + 320 bytes of collision data and 320 of floor
    // flags. The subtraction cannot wrap, since fewer than 8 bytes were refused above.
    if (collision.size() - 8 < tiles * 4 || floorFlags.size() < tiles * 4) return Core::MakeError(kOutside);
    grid.tileClasses.reserve(tiles);
    for (uint32_t z = 0; z < grid.depth; ++z) {
        for (uint32_t x = 0; x < grid.width; ++x) {
            uint32_t flags = 0;
            // Tiles run row by row along x. The classes are appended in the same order, and
            // CheckEncounterPlacements indexes them that way.
            std::memcpy(&flags, floorFlags.data() + 4 * (uint64_t{z} * grid.width + x), 4);
            uint32_t cls = kTileWalkable;
            if ((flags & 0x1C00) != 0) {
                cls = kTileBlockedOrPartial;
            } else if ((flags & 0x20000) != 0) {
                cls = kTilePit;
            } else {
                // Each tile is four samples wide and deep: tile (2,1) covers x 8..11 and z 4..7.
                // The class test in both loop heads ends the search at the first unsupported
                // sample.
                for (int32_t i = 0; i < 4 && cls == kTileWalkable; ++i)
                    for (int32_t j = 0; j < 4 && cls == kTileWalkable; ++j)
                        if ((SampleCollisionSection(collision.data(), static_cast<uint32_t>(collision.size()),
                                                    static_cast<int32_t>(x) * 4 + i, static_cast<int32_t>(z) * 4 + j,
                                                    0) & 0x80) != 0)
                            cls = kTileNoFloorSupport;
            }
            grid.tileClasses.push_back(cls);
        }
    }
    return grid;
}

// Its argument is not used: the result covers all zones. A zone that cannot be read is logged and
// left out, and the call fails only if the store is not open or no zone remains.
Core::Result<std::vector<EncounterCatalog>> BuildEncounterRoom(int32_t) {
    const Content::ContentStore* store = Content::InstalledContentStore();
    if (store == nullptr) return Core::MakeError("extracted data is not open");
    std::vector<EncounterCatalog> catalogs;
    for (const Content::ContentEntry& entry : store->Entries()) {
        const uint32_t zone = EncounterZoneNumber(entry.path);
        if (zone == 0) continue;
        auto catalog = CatalogZone(entry, zone);
        if (!catalog) {
            Core::LogFormat(Core::LogLevel::Warn, "encounter.catalog", "{}: {}", entry.path, catalog.ErrorText());
            continue;
        }
        catalogs.push_back(std::move(catalog.Value()));
    }
    // The order of the store's entries is kept for equal zone numbers, so a lookup that takes the
    // first match has a fixed result.
    std::stable_sort(catalogs.begin(), catalogs.end(),
                     [](const EncounterCatalog& a, const EncounterCatalog& b) { return a.zone < b.zone; });
    if (catalogs.empty()) return Core::MakeError("no readable room catalogs found");
    return catalogs;
}

// Adds its findings to errors and goes on, so one request can report several. The caller passes
// the same occupied set for all actors of a request.
void CheckEncounterPlacements(const EncounterPlacement& p, std::string_view label, const EncounterRoomEntry& room,
                              std::vector<std::string>& errors, std::set<std::pair<uint32_t, uint32_t>>& occupied) {
    // Returns early because the tile index below would point to another tile or past the grid.
    // Such a placement is not entered as occupying a tile.
    if (p.tileX >= room.width || p.tileZ >= room.depth || p.facing > 3 || p.layer > 1) {
        errors.push_back("placement is outside supported room coordinates");
        return;
    }
    // The key leaves out the layer, so two actors on one tile clash even on different layers. The
    // player is checked first and his tile is therefore taken before the enemies'.
    if (!occupied.insert({p.tileX, p.tileZ}).second) errors.push_back("two actors occupy the same starting tile");
    // In a room 10 tiles wide, tile (3,2) has index 23.
    const uint64_t tile = uint64_t{p.tileZ} * room.width + p.tileX;
    static constexpr const char* kClassText[4] = {"", "BLOCKED OR PARTIAL TILE", "PIT TILE", "NO COMPLETE FLOOR SUPPORT"};
    const char* text = tile < room.tileClasses.size()
                           ? (room.tileClasses[tile] < 4 ? kClassText[room.tileClasses[tile]] : "")
                           : "FLOOR DATA UNAVAILABLE";
    if (*text != '\0') errors.push_back(fmt::format("{} TILE ({},{}): {}", label, p.tileX, p.tileZ, text));
}

// Collects every finding, so the caller can show them together. Only an unknown room cuts this
// short: its message replaces the list, and slots stays untouched because placements cannot be
// judged without a room.
std::vector<std::string> ValidateEncounterPolicy(const EncounterRequest& r, const EncounterCatalog& catalog,
                                                 std::vector<uint32_t>* slots) {
    std::vector<std::string> errors;
    const bool hasPlacements = !r.placements.empty();
    if (r.roomPolicy > 1) errors.push_back("unsupported encounter room policy");
    if (r.roomPolicy == kRoomPolicyProduction && hasPlacements)
        errors.push_back("production rooms cannot override original actors");
    if (r.hasExternalEvent) {
        if (r.externalEvent > 9999) errors.push_back("external event must be a four-digit asset number");
        if (r.roomPolicy != kRoomPolicyIsolated || hasPlacements)
            errors.push_back("external event components require isolated entry and no enemy overrides");
    }
    // Room-local events need the production policy and external ones the isolated policy, so no
    // request passes with both.
    if (r.hasRoomLocalEvent) {
        if (r.roomLocalEvent > 15) errors.push_back("room-local event selector must be in 0..15");
        if (r.roomPolicy != kRoomPolicyProduction || r.hasExternalEvent)
            errors.push_back("room-local events require production room events and no external event");
    }
    // The range tests must stay in front of the table lookup, which they keep within its entries.
    // A bank of 0 means that the music has none.
    if (r.inheritedMusic &&
        (*r.inheritedMusic < 1 || *r.inheritedMusic > 199 || Audio::g_SoundFileTables.musicBank[*r.inheritedMusic] == 0))
        errors.push_back("inherited music has no mapped wave bank");
    if (!HasValidStatOverrides(r.statOverrides)) errors.push_back("TAVREK STAT OVERRIDES MUST BE IN 1..999");
    if (r.profile > 7) errors.push_back("unsupported Tavrek profile");
    if (r.weapon > 10) errors.push_back("unsupported Tavrek weapon");
    if (r.zone != catalog.zone) errors.push_back("zone does not match catalog");
    if (r.inheritedMusic && catalog.waveBankWord != 0)
        errors.push_back("inherited music requires a zone that keeps the previous wave bank");

    const auto room = std::find_if(catalog.rooms.begin(), catalog.rooms.end(),
                                   [&](const EncounterRoomEntry& e) { return e.room == r.room; });
    if (room == catalog.rooms.end()) return {"room is not in the selected zone"};
    if (!room->reason.empty()) errors.push_back(room->reason);
    std::set<std::pair<uint32_t, uint32_t>> occupied;
    CheckEncounterPlacements(r.player, "TAVREK", *room, errors, occupied);
    // Marks the slots in use, including the second slot of large enemies, which lies four above
    // the first.
    std::array<bool, kEncounterSlotSet> taken{};
    for (size_t k = 0; k < r.placements.size(); ++k) {
        const EncounterPlacement& p = r.placements[k];
        const std::string label = fmt::format("ENEMY {}", k + 1);
        const auto enemy = std::find_if(catalog.enemies.begin(), catalog.enemies.end(),
                                        [&](const EncounterEnemyEntry& e) { return e.definition == p.definition; });
        if (enemy == catalog.enemies.end()) {
            errors.push_back("enemy is not in the selected zone");
        } else if (!enemy->reason.empty()) {
            errors.push_back(enemy->reason);
        }
        CheckEncounterPlacements(p, label, *room, errors, occupied);
        const bool large = enemy != catalog.enemies.end() && enemy->large;
        int32_t slot = -1;
        // Takes the lowest free start slot, for a large enemy only if the slot four above is free
        // too. A large first enemy gets slot 0 and also blocks slot 4, so the next one cannot
        // start at 0.
        for (uint32_t s = 0; s < kEncounterStartSlots && slot < 0; ++s)
            if (!taken[s] && (!large || !taken[s + 4])) slot = static_cast<int32_t>(s);
        if (slot < 0) {
            errors.push_back("enemy actor slots exhausted");
        } else {
            taken[static_cast<size_t>(slot)] = true;
            if (large) taken[static_cast<size_t>(slot) + 4] = true;
        }
        // An entry is added even when no slot was found, so that slots keeps the same positions as
        // the placements. The error added above stops such a request from being staged.
        if (slots != nullptr) slots->push_back(slot < 0 ? kEncounterStartSlots : static_cast<uint32_t>(slot));
    }
    return errors;
}

// The catalogue keeps only path and row, so the file is read and checked anew instead of relying
// on what cataloguing saw.
Core::Result<EnemyRecordBytes> ResolveSpawnProfile(const EncounterEnemyEntry& enemy) {
    const Content::ContentStore* store = Content::InstalledContentStore();
    if (store == nullptr) return Core::MakeError("extracted data is not open");
    const Content::ContentEntry* file = store->FindByPath(enemy.sourcePath);
    if (file == nullptr || enemy.sourceRow < 0) return Core::MakeError("source spawn profile is missing");
    auto bytes = ReadEntry(*file);
    if (!bytes) return Core::MakeError(bytes.ErrorText());
    const Bytes& room = bytes.Value();
    if (room.size() < kEncounterRoomHeaderBytes) return Core::MakeError(kOutside);
    const uint64_t offset = U32(room, 32), length = U32(room, 36);
    if (!Inside(offset, length, room.size()) || length % kLabPlacementRecordBytes != 0)
        return Core::MakeError("invalid room enemy table stride");
    // Row 2 starts at byte 80. The length is a multiple of 40, so a start below it leaves room for
    // a whole record.
    const uint64_t at = uint64_t{static_cast<uint32_t>(enemy.sourceRow)} * kLabPlacementRecordBytes;
    if (at >= length) return Core::MakeError("source spawn record changed or is not hostile");
    EnemyRecordBytes record;
    std::memcpy(record.data(), room.data() + offset + at, record.size());
    // The row must still be hostile and name the same definition, otherwise the enemy would be
    // built from another actor's record.
    if (!IsHostileSpawnRecord(record) || record[4] != enemy.definition)
        return Core::MakeError("source spawn record changed or is not hostile");
    record[0] = 0;
    record[35] = 2;
    return record;
}

// Copies the source record and replaces the slot, the place and a few bytes that are set to 0. All
// other bytes stay as the room file has them, so the enemy keeps the rest of its original record.
Core::Result<EnemyRecordBytes> EncodeHostileSpawn(const EnemyRecordBytes& source, const EncounterPlacement& p,
                                                  uint32_t slot) {
    if (!IsHostileSpawnRecord(source) || source[4] != p.definition || source[4] >= kNotCombatActor || slot >= 8)
        return Core::MakeError("unsupported hostile spawn record");
    // Tiles up to 31 are what the five-bit fields in StartOf can hold for the player, so enemies
    // and player share one range.
    if (p.tileX > 31 || p.tileZ > 31 || p.facing > 3 || p.layer >= 2)
        return Core::MakeError("placement exceeds the production encoding");
    EnemyRecordBytes r = source;
    r[0] = 0;
    r[1] = static_cast<uint8_t>(slot);
    r[2] = 0;
    r[5] = r[6] = r[7] = 0;
    // Bytes 12 to 15 are x, layer, z and facing: tile (5,3) on layer 1 with facing 2 becomes 5, 1,
    // 3, 2.
    r[12] = static_cast<uint8_t>(p.tileX);
    r[13] = static_cast<uint8_t>(p.layer);
    r[14] = static_cast<uint8_t>(p.tileZ);
    r[15] = static_cast<uint8_t>(p.facing);
    // The byte that SpawnEncounter logs as retaining after defeat; a lab enemy has it at 0 even
    // when its source does not.
    r[36] = 0;
    r[39] = 0;
    return r;
}

// Reads the weapon out of an enemy definition in a zone file. SpawnEncounter calls it to test the
// source and SetupEncounterWeapon to use it, so the file is read both times.
Core::Result<EncounterWeaponSource> ChooseEncounterWeapon(uint32_t choice) {
    if (choice < 1 || choice > 9) return Core::MakeError("weapon choice has no source equipment record");
    const WeaponSourceRow& row = kWeaponSources[choice];
    const std::string path = fmt::format("MAP/ZONE{:03}.ZND", row.zone);
    const Content::ContentStore* store = Content::InstalledContentStore();
    const Content::ContentEntry* file = store != nullptr ? store->FindByPath(path) : nullptr;
    if (file == nullptr) return Core::MakeError("missing weapon source " + path);
    auto bytes = ReadEntry(*file);
    if (!bytes) return Core::MakeError(path + ": " + bytes.ErrorText());
    const Bytes& zone = bytes.Value();
    auto tables = ReadZoneTables(zone);
    if (!tables) return Core::MakeError(path + ": " + tables.ErrorText());
    const std::string changed = "weapon source record changed: " + path;
    // Must come before Definition, which adds up the address without testing the index.
    if (row.definition >= tables.Value().actorCount) return Core::MakeError(changed);
    const uint8_t* d = Definition(zone, tables.Value(), row.definition);
    // The parts are 48 bytes apart: blade at 52, grip at 100, gems at 148, 196 and 244. Blade,
    // grip, model and category must all be the expected ones, so a changed file is refused instead
    // of giving some other weapon.
    const bool matches = d[56] == choice && U16(d + 52) == row.blade && U16(d + 100) == row.grip && d[55] == row.model &&
                         d[104] == row.gripCheck;
    // The three gem ids must be 0, which matches the gem-free weapon that SetupEncounterWeapon
    // requires in the inventory.
    const bool inLimits = d[68] <= 3 && d[69] <= 7 && U16(d + 148) == 0 && U16(d + 196) == 0 && U16(d + 244) == 0 &&
                          d[292] <= 7;
    if (!matches || !inLimits) return Core::MakeError(changed);
    EncounterWeaponSource source{};
    // Copies the parts from the blade on as they stand in the file; SetupEncounterWeapon places
    // them at the start of its assembly record.
    std::memcpy(source.block.data(), d + 52, source.block.size());
    source.choice = static_cast<uint8_t>(choice);
    source.zone = static_cast<uint8_t>(row.zone);
    source.definition = static_cast<uint8_t>(row.definition);
    source.model = d[55];
    source.category = d[56];
    source.gripCheck = d[104];
    source.blade = {d[52], d[53]};
    source.grip = {d[100], d[101]};
    source.hasValue = 1;
    Core::LogFormat(Core::LogLevel::Info, "encounter.weapon", "choice={} source={} actor={} blade={} grip={} model={}",
                    EncounterWeaponName(choice), path, row.definition, row.blade, row.grip, row.model);
    return source;
}

}  // namespace OV::Game
