#pragma once
// Synthetic zone (.ZND) and room (.MPD) files for tests, benchmarks and fuzz seeds:
// a zone with its room table, actor tables and image block, and a room with its
// six header pairs and any of the 24 sections.

#include "support/TempDir.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace OV::Test {

inline void PutU32(std::string& s, size_t at, uint32_t v) {
    if (s.size() < at + 4) s.resize(at + 4, '\0');
    std::memcpy(s.data() + at, &v, 4);
}
inline void AppendU32(std::string& s, uint32_t v) { PutU32(s, s.size(), v); }
inline uint32_t GetU32(const std::string& s, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= s.size()) std::memcpy(&v, s.data() + at, 4);
    return v;
}

// A 16-bit TIM image of width x height VRAM units at (x, y); pixel i is first + i.
inline std::string BuildTim(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t first = 0) {
    std::string t;
    AppendU32(t, 0x10);
    AppendU32(t, 2);
    AppendU32(t, 12 + uint32_t(width) * height * 2);
    const int16_t rect[4] = {x, y, width, height};
    t.append(reinterpret_cast<const char*>(rect), 8);
    for (int i = 0; i < width * height; ++i) {
        const uint16_t p = static_cast<uint16_t>(first + i);
        t.append(reinterpret_cast<const char*>(&p), 2);
    }
    return t;
}

// A 16-bit TIM image of size x size VRAM units at (x, y), every pixel `texel`.
inline std::string BuildFlatTim(int16_t x, int16_t y, int16_t size, uint16_t texel) {
    std::string tim = BuildTim(x, y, size, size);
    for (size_t at = 20; at + 1 < tim.size(); at += 2) std::memcpy(tim.data() + at, &texel, 2);
    return tim;
}

// A room mesh (section 0) of groups of {triangles, quads}, their polygon blocks after
// the 64-byte group records; polygon p of a group has texture-page word p + 1.
inline std::string BuildRoomMesh(const std::vector<std::pair<uint32_t, uint32_t>>& groups) {
    std::string m(4 + 64 * groups.size(), '\0');
    PutU32(m, 0, static_cast<uint32_t>(groups.size()));
    for (size_t g = 0; g < groups.size(); ++g) {
        PutU32(m, 4 + 64 * g + 28, static_cast<uint32_t>(m.size()));
        const size_t block = m.size();
        PutU32(m, block, groups[g].first);
        PutU32(m, block + 4, groups[g].second);
        m.resize(block + 8 + 32 * groups[g].first + 40 * groups[g].second, '\0');
        for (uint32_t p = 0; p < groups[g].first + groups[g].second; ++p) {
            const size_t at = block + 8 + (p < groups[g].first ? 32 * p : 32 * groups[g].first + 40 * (p - groups[g].first));
            m[at + 30] = static_cast<char>(p + 1);
        }
    }
    return m;
}

// A collision grid (room section 1): width x height tiles, base height B, two layers
// of tile descriptors (layer 0 first, tile x + z x width; bits 0-10 pattern, 11-15
// bias) and the 16-byte height patterns (sub-cell x + 4 z; bit 7 flag, 0-6 height).
struct CollisionGridSpec {
    int16_t width = 1, height = 1, base = 0;
    std::vector<uint16_t> descriptors;  // 2 x width x height; missing ones are 0
    std::vector<std::array<uint8_t, 16>> patterns;
};

inline std::string BuildCollisionGrid(const CollisionGridSpec& spec) {
    const size_t tiles = size_t(spec.width) * spec.height;
    std::string g;
    const int16_t header[4] = {spec.width, spec.height, spec.base, static_cast<int16_t>(tiles)};
    g.append(reinterpret_cast<const char*>(header), 8);
    for (size_t i = 0; i < 2 * tiles; ++i) {
        const uint16_t d = i < spec.descriptors.size() ? spec.descriptors[i] : 0;
        g.append(reinterpret_cast<const char*>(&d), 2);
    }
    for (const auto& p : spec.patterns) g.append(reinterpret_cast<const char*>(p.data()), 16);
    return g;
}

// A grid whose every sub-cell on both layers has height byte h.
inline std::string BuildFlatCollisionGrid(int16_t width, int16_t height, int16_t base, uint8_t h) {
    CollisionGridSpec spec{width, height, base, {}, {}};
    spec.patterns.push_back({});
    spec.patterns[0].fill(h);
    return BuildCollisionGrid(spec);
}

// A grid whose tile i (x + z x width) is flat at height byte bytes[i] (world height
// (base - 2 x byte) x 8); layer 1 has no upper floor (byte 0 below the base).
inline std::string BuildTileHeightGrid(int16_t width, int16_t height, int16_t base, const std::vector<uint8_t>& bytes) {
    const size_t tiles = size_t(width) * height;
    CollisionGridSpec spec{width, height, base, std::vector<uint16_t>(2 * tiles, 0), {}};
    spec.patterns.push_back({});  // pattern 0: layer 1
    for (size_t i = 0; i < tiles; ++i) {
        spec.descriptors[i] = static_cast<uint16_t>(i + 1);
        spec.patterns.push_back({});
        spec.patterns.back().fill(i < bytes.size() ? bytes[i] : 0);
    }
    return BuildCollisionGrid(spec);
}

// Tile words (room section 2), one u32 per tile.
inline std::string BuildTileWords(const std::vector<uint32_t>& words) {
    std::string s;
    for (uint32_t w : words) AppendU32(s, w);
    return s;
}

struct ZoneFileSpec {
    std::vector<std::pair<uint32_t, uint32_t>> rooms;  // {sector, bytes}
    uint32_t actorCount = 0;                            // entries and definitions are zero-filled
    std::vector<std::string> images;                    // TIM bytes, each padded to a multiple of 4
    uint32_t musicId = 0;
    // Actor definitions (each padded to 1,124 bytes; more than actorCount raise it) and
    // the enemy model file of each actor entry: its sector and byte size.
    std::vector<std::string> definitions;
    std::vector<uint32_t> actorSectors;
    std::vector<uint32_t> actorBytes;
};

// A name in the game's text encoding: digits 0-9, letters 10-35 and 36-61, space 143,
// ended by 231 when it is shorter than 24 bytes.
inline std::string EncodeGameName(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c >= '0' && c <= '9') out += static_cast<char>(c - '0');
        else if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'z') out += static_cast<char>(c - 'a' + 36);
        else out += static_cast<char>(143);
    }
    if (out.size() < 24) out += static_cast<char>(231);
    return out;
}

// A zone actor definition (1,124 bytes) with the fields the combat lab's catalogue reads:
// kind at 0, class at 2, the name at 4, the words at 28 and 30, the model index at 1,120,
// and any further bytes (the equipment block at 52..307 among them).
struct ZoneDefinitionSpec {
    uint16_t kind = 1;
    uint8_t actorClass = 0;
    std::string name;  // already encoded (EncodeGameName)
    int16_t value28 = 10, value30 = 0;
    int32_t modelIndex = 0;
    std::map<size_t, uint8_t> bytes;
};
inline std::string BuildZoneDefinition(const ZoneDefinitionSpec& spec) {
    std::string d(1124, '\0');
    std::memcpy(d.data(), &spec.kind, 2);
    d[2] = static_cast<char>(spec.actorClass);
    std::memcpy(d.data() + 4, spec.name.data(), std::min<size_t>(spec.name.size(), 24));
    std::memcpy(d.data() + 28, &spec.value28, 2);
    std::memcpy(d.data() + 30, &spec.value30, 2);
    std::memcpy(d.data() + 1120, &spec.modelIndex, 4);
    for (const auto& [at, value] : spec.bytes) d[at] = static_cast<char>(value);
    return d;
}

// Header, room table, actor tables, then the image block, in that order.
inline std::string BuildZoneFile(const ZoneFileSpec& spec) {
    std::string f(28, '\0');
    PutU32(f, 0, static_cast<uint32_t>(f.size()));
    PutU32(f, 4, static_cast<uint32_t>(spec.rooms.size() * 8));
    for (const auto& [sector, bytes] : spec.rooms) {
        AppendU32(f, sector);
        AppendU32(f, bytes);
    }
    PutU32(f, 8, static_cast<uint32_t>(f.size()));
    const uint32_t actors = std::max<uint32_t>(spec.actorCount, static_cast<uint32_t>(spec.definitions.size()));
    AppendU32(f, actors);
    for (uint32_t i = 0; i < actors; ++i) {
        AppendU32(f, i < spec.actorSectors.size() ? spec.actorSectors[i] : 0);
        AppendU32(f, i < spec.actorBytes.size() ? spec.actorBytes[i] : 0);
    }
    for (uint32_t i = 0; i < actors; ++i) {
        std::string d = i < spec.definitions.size() ? spec.definitions[i] : std::string();
        d.resize(1124, '\0');
        f += d;
    }
    PutU32(f, 12, static_cast<uint32_t>(f.size()) - GetU32(f, 8));
    PutU32(f, 16, static_cast<uint32_t>(f.size()));
    const size_t block = f.size();
    f.append(20, '\0');
    PutU32(f, block, 1);
    PutU32(f, block + 16, static_cast<uint32_t>(spec.images.size()));
    for (std::string image : spec.images) {
        image.resize((image.size() + 3) & ~size_t{3}, '\0');
        AppendU32(f, static_cast<uint32_t>(image.size()));
        f += image;
    }
    PutU32(f, 24, spec.musicId);
    return f;
}

struct RoomFileSpec {
    std::array<std::string, 24> sections;
    std::string triggers, localEvents, thirdEvents;
    std::vector<std::array<uint8_t, 40>> placements;
    std::string container;  // 544 bytes when present
};

// Header, then the room-data block (length table and sections), then the other
// five blocks in header order.
inline std::string BuildRoomFile(const RoomFileSpec& spec) {
    std::string f(48, '\0');
    auto block = [&](int pair, const std::string& bytes) {
        PutU32(f, 8 * pair, static_cast<uint32_t>(f.size()));
        PutU32(f, 8 * pair + 4, static_cast<uint32_t>(bytes.size()));
        f += bytes;
    };
    std::string data;
    for (const std::string& s : spec.sections) AppendU32(data, static_cast<uint32_t>(s.size()));
    for (const std::string& s : spec.sections) data += s;
    block(0, data);
    block(1, spec.triggers);
    block(2, spec.localEvents);
    block(3, spec.thirdEvents);
    std::string placements;
    for (const auto& p : spec.placements) placements.append(reinterpret_cast<const char*>(p.data()), p.size());
    block(4, placements);
    block(5, spec.container);
    return f;
}

// The room info (section 10): `bytes` long, the actor area word at byte 80.
inline std::string BuildRoomInfo(uint16_t actorArea, size_t bytes = 88) {
    std::string r(bytes, '\0');
    if (bytes >= 82) std::memcpy(r.data() + 80, &actorArea, 2);
    return r;
}

// A room as the save checks see it: a flat width x height grid (one pattern), its room
// info naming the actor area, and `placements` zeroed placement records.
inline RoomFileSpec SaveRoomSpec(int16_t width, int16_t height, uint16_t actorArea, size_t placements = 0) {
    RoomFileSpec spec;
    spec.sections[1] = BuildFlatCollisionGrid(width, height, 0, 0);
    spec.sections[10] = BuildRoomInfo(actorArea);
    spec.placements.resize(placements);
    return spec;
}

// Writes the files as an extracted data folder (disc/<path> and "files.tsv"), one
// after another from `firstSector`; returns each path's first sector, so that zone
// room tables can name the room files and loads run through the content store.
inline std::map<std::string, uint32_t> WriteRoomDataFolder(const std::filesystem::path& folder,
                                                           const std::vector<std::pair<std::string, std::string>>& files,
                                                           uint32_t firstSector = 100) {
    std::map<std::string, uint32_t> sectors;
    std::string manifest = "lba\tsize\tform\tpath\n";
    uint32_t sector = firstSector;
    for (const auto& [path, bytes] : files) {
        WriteFile(folder / "disc" / path, bytes);
        manifest += std::to_string(sector) + "\t" + std::to_string(bytes.size()) + "\traw\t" + path + "\n";
        sectors[path] = sector;
        sector += static_cast<uint32_t>((bytes.size() + 2047) / 2048) + 1;
    }
    WriteFile(folder / "files.tsv", manifest);
    return sectors;
}

// The common battle data the in-game start reads from sector 1387 (188,416 bytes): five
// 4 x 4 images in VRAM's bottom-right corner, 15 colours, the image placed at (768, 240)
// and the menu images (zeros), behind the header of their offsets.
inline constexpr uint32_t kCommonBattleDataSector = 1387, kCommonBattleDataBytes = 188416;
inline std::string BuildCommonBattleData() {
    std::string data(32, '\0');
    auto image = [&](size_t headerAt, int16_t x, int16_t y) {
        PutU32(data, headerAt, static_cast<uint32_t>(data.size()));
        data += BuildTim(x, y, 4, 4, 0x4210);
    };
    image(0, 1008, 500);
    image(4, 1012, 500);
    image(12, 1016, 500);
    image(16, 1020, 500);
    image(20, 1008, 504);
    PutU32(data, 8, static_cast<uint32_t>(data.size()));
    data.append(32, '\0');  // 15 colours, padded to keep the next image word-aligned
    image(24, 0, 0);
    PutU32(data, 28, static_cast<uint32_t>(data.size()));
    data.append(2 * 28672 + 64 * 158 * 2, '\0');
    data.resize(kCommonBattleDataBytes, '\0');
    return data;
}

// An extracted data folder built file by file: each file gets its sectors when it is
// added (so that a zone's room table can name the room files added before it), and
// Write puts the files and "files.tsv" (with any further rows given) into a folder.
struct RoomDataFolder {
    struct File {
        std::string path, bytes;
        uint32_t sector;
    };
    uint32_t nextSector = 2000;
    std::vector<File> files;
    std::string otherRows;  // manifest rows of files written by the caller

    // The file's {first sector, byte size}.
    std::pair<uint32_t, uint32_t> Add(const std::string& path, std::string bytes) {
        const std::pair<uint32_t, uint32_t> where{nextSector, static_cast<uint32_t>(bytes.size())};
        nextSector += static_cast<uint32_t>((bytes.size() + 2047) / 2048) + 1;
        files.push_back({path, std::move(bytes), where.first});
        return where;
    }
    // A zone of the given room files (added first, in room order) as MAP/ZONEnnn.ZND.
    void AddZone(int zone, ZoneFileSpec spec, const std::vector<std::string>& rooms) {
        char name[48];
        for (size_t i = 0; i < rooms.size(); ++i) {
            std::snprintf(name, sizeof name, "MAP/Z%03dR%02zu.MPD", zone, i);
            spec.rooms.push_back(Add(name, rooms[i]));
        }
        std::snprintf(name, sizeof name, "MAP/ZONE%03d.ZND", zone);
        Add(name, BuildZoneFile(spec));
    }
    // The in-game start reads the common battle data: a folder with a zone gets it unless
    // a file of its own sits at that sector.
    void Write(const std::filesystem::path& folder) const {
        std::string manifest = "lba\tsize\tform\tpath\n" + otherRows;
        std::vector<File> all = files;
        const bool zone = std::any_of(files.begin(), files.end(), [](const File& f) { return f.path.ends_with(".ZND"); });
        const bool common = otherRows.starts_with(std::to_string(kCommonBattleDataSector) + "\t") ||
                            otherRows.find("\n" + std::to_string(kCommonBattleDataSector) + "\t") != std::string::npos ||
                            std::any_of(files.begin(), files.end(),
                                        [](const File& f) { return f.sector == kCommonBattleDataSector; });
        if (zone && !common) all.push_back({"BATTLE/COMMON.DAT", BuildCommonBattleData(), kCommonBattleDataSector});
        for (const File& f : all) {
            WriteFile(folder / "disc" / f.path, f.bytes);
            manifest += std::to_string(f.sector) + "\t" + std::to_string(f.bytes.size()) + "\traw\t" + f.path + "\n";
        }
        WriteFile(folder / "files.tsv", manifest);
    }
};

// An enemy definition of a zone's actor tables (1,124 bytes): the fields the
// spawner reads, the rest zero.
struct EnemyRecordSpec {
    uint16_t recordId = 1;
    uint8_t modelId = 127;  // 127: no model
    int16_t hp = 100;
    uint16_t mp = 0;
    std::array<uint8_t, 3> stats{};
    std::array<uint8_t, 2> speeds{};  // profile A and B speed bytes
    uint8_t weaponModel = 0, weaponClass = 0, shieldModel = 0;
    uint32_t modelFile = 0;  // index of the zone's enemy model file
    uint32_t aiParameter = 0;  // the AI parameter word (bits 1-2: its class toward the player)
};

inline std::string BuildEnemyRecord(const EnemyRecordSpec& spec) {
    std::string r(1124, '\0');
    std::memcpy(r.data(), &spec.recordId, 2);
    r[2] = static_cast<char>(spec.modelId);
    std::memcpy(r.data() + 28, &spec.hp, 2);
    std::memcpy(r.data() + 30, &spec.mp, 2);
    for (int i = 0; i < 3; ++i) r[32 + i] = static_cast<char>(spec.stats[i]);
    r[37] = static_cast<char>(spec.speeds[0]);
    r[39] = static_cast<char>(spec.speeds[1]);
    r[52 + 3] = static_cast<char>(spec.weaponModel);
    r[52 + 4] = static_cast<char>(spec.weaponClass);
    r[320 + 3] = static_cast<char>(spec.shieldModel);
    PutU32(r, 44, spec.aiParameter);
    PutU32(r, 1120, spec.modelFile);
    return r;
}

// An enemy model file: its header names the body, weapon and shield model data and
// the common and weapon-class animation sets (offset, then a presence word), each
// section `sectionBytes` long, in that order after the 48-byte header.
inline std::string BuildEnemyModelFile(uint32_t sectionBytes = 4) {
    std::string f(48, '\0');
    const uint32_t body = 48, weapon = body + sectionBytes, shield = weapon + sectionBytes;
    const uint32_t common = shield + sectionBytes, weaponSet = common + sectionBytes;
    PutU32(f, 8, body);
    PutU32(f, 16, weapon);
    PutU32(f, 24, shield);
    PutU32(f, 32, common);
    PutU32(f, 36, 1);
    PutU32(f, 40, weaponSet);
    PutU32(f, 44, 1);
    f.resize(weaponSet + sectionBytes, '\0');
    return f;
}

// An enemy model file of one body model (an actor model file) and nothing else: no
// weapon, shield or animation sets.
inline std::string BuildEnemyModelFile(const std::string& body) {
    std::string f(48, '\0');
    PutU32(f, 8, 48);
    return f + body;
}

// A zone actor placement (40 bytes): actor slot byte 5, packed tile position at 12, and
// the placement byte 1, the placement's own number among the room's (the room cache
// keys its records by it, a save refuses one past the room's placements).
inline std::array<uint8_t, 40> BuildEnemyPlacement(uint8_t slot, uint32_t position = 0, uint8_t number = 0) {
    std::array<uint8_t, 40> p{};
    p[1] = number;
    p[5] = slot;
    std::memcpy(p.data() + 12, &position, 4);
    return p;
}

// ---- actor and equipment models, animation banks ------------------------------------

inline void PutU16(std::string& s, size_t at, uint16_t v) {
    if (s.size() < at + 2) s.resize(at + 2, '\0');
    std::memcpy(s.data() + at, &v, 2);
}

struct ModelLimbSpec {
    int32_t length = 0;  // a child sits at minus its parent's length along x
    uint8_t parent = 0;
    uint8_t kind = 0;
    uint8_t special = 0;
    uint8_t jointId = 0;
    uint8_t groupTag = 0;  // group + 1 in the high nibble, tag + 1 in the low one
};
struct ModelVertexSpec {
    int16_t x = 0, y = 0, z = 0;
    uint8_t limb = 0;
};
struct ModelPolygonSpec {
    std::vector<uint16_t> corners;                // 3 or 4 vertex indices
    std::vector<std::pair<uint8_t, uint8_t>> uv;  // one pair per corner
};
struct ModelGeometrySpec {
    std::vector<ModelLimbSpec> limbs{ModelLimbSpec{}};
    std::vector<ModelVertexSpec> vertices;
    std::vector<ModelPolygonSpec> polygons;  // triangles first, then quadrilaterals (layout one)
};

// Geometry in the first polygon layout: 64-byte header, limb table, 8-byte vertices, polygons.
inline std::string BuildModelGeometry(const ModelGeometrySpec& spec) {
    std::string g(64, '\0');
    for (const ModelLimbSpec& l : spec.limbs) {
        std::string r(16, '\0');
        std::memcpy(r.data(), &l.length, 4);
        r[4] = char(l.parent), r[6] = char(l.jointId), r[7] = char(l.groupTag), r[8] = char(l.kind), r[12] = char(l.special);
        g += r;
    }
    PutU32(g, 52, uint32_t(g.size()));
    for (const ModelVertexSpec& v : spec.vertices) {
        const size_t at = g.size();
        PutU16(g, at, uint16_t(v.x)), PutU16(g, at + 2, uint16_t(v.y)), PutU16(g, at + 4, uint16_t(v.z));
        g.push_back(char(v.limb)), g.push_back('\0');
    }
    PutU32(g, 56, uint32_t(g.size()));
    PutU32(g, 60, uint32_t(g.size()));
    for (const ModelPolygonSpec& p : spec.polygons) {
        const bool tri = p.corners.size() == 3;
        std::string r(tri ? 16 : 20, '\0');
        r[0] = char(tri ? 0x24 : 0x2C);
        for (size_t c = 0; c < p.corners.size(); ++c) PutU16(r, 2 + 2 * c, p.corners[c]);
        const size_t uv = tri ? 10 : 12;
        for (size_t c = 0; c < p.uv.size(); ++c) r[uv + 2 * c] = char(p.uv[c].first), r[uv + 2 * c + 1] = char(p.uv[c].second);
        g += r;
    }
    while (g.size() % 4) g.push_back('\0');
    return g;
}
inline uint16_t CountPolygons(const ModelGeometrySpec& spec, size_t corners) {
    uint16_t n = 0;
    for (const ModelPolygonSpec& p : spec.polygons) n += p.corners.size() == corners;
    return n;
}

struct ActorModelFileSpec {
    ModelGeometrySpec geometry;
    std::string rawGeometry;  // used instead of geometry when not empty
    std::string bank;         // the embedded bank's data (B bytes)
    uint8_t bankByte = 0;     // the embedded bank's byte: how many animation ids it answers
    uint32_t textureKind = 0;
    uint32_t sharedModelId = 0;  // texture kind 4
    uint8_t textureFlags = 0;
    uint8_t width = 16;       // VRAM units
    uint8_t halfHeight = 32;  // lines / 2
    std::vector<uint16_t> palette;  // colours; two per palette word
    uint16_t firstPixel = 0x1234;   // pixel i = firstPixel + i
    bool flatPixels = false;        // every pixel firstPixel
};

inline std::string BuildActorModelFile(const ActorModelFileSpec& spec) {
    const std::string g = spec.rawGeometry.empty() ? BuildModelGeometry(spec.geometry) : spec.rawGeometry;
    std::string f(248, '\0');
    f[4] = char(spec.geometry.limbs.size());
    PutU16(f, 6, CountPolygons(spec.geometry, 3));
    PutU16(f, 8, CountPolygons(spec.geometry, 4));
    PutU32(f, 244, uint32_t(g.size()));
    f += g;
    std::string bankHeader(8, '\0');
    bankHeader[0] = char(spec.bankByte);
    PutU32(bankHeader, 4, uint32_t(spec.bank.size()));
    f += bankHeader + spec.bank;
    AppendU32(f, spec.textureKind);
    if (spec.textureKind == 4) {
        AppendU32(f, spec.sharedModelId);
        return f;
    }
    std::vector<uint16_t> palette = spec.palette;
    if (palette.size() % 2) palette.push_back(0);
    f.push_back(char(spec.textureFlags)), f.push_back(char(spec.width)), f.push_back(char(spec.halfHeight));
    f.push_back(char(palette.size() / 2));
    f.append(reinterpret_cast<const char*>(palette.data()), palette.size() * 2);
    for (uint32_t i = 0; i < uint32_t(spec.width) * 2 * spec.halfHeight; ++i) {
        const uint16_t p = uint16_t(spec.flatPixels ? spec.firstPixel : spec.firstPixel + i);
        f.append(reinterpret_cast<const char*>(&p), 2);
    }
    return f;
}

struct EquipmentModelFileSpec {
    ModelGeometrySpec geometry;
    uint8_t width = 16;  // W VRAM units
    bool eightBit = false;
    uint16_t paletteFill = 0x0101;  // colour c of palette block k is paletteFill * (k + 1) + c
    uint16_t firstPixel = 0x4000;
};

inline std::string BuildEquipmentModelFile(const EquipmentModelFileSpec& spec) {
    const std::string g = BuildModelGeometry(spec.geometry);
    std::string f(16, '\0');
    f[4] = char(spec.geometry.limbs.size());
    PutU16(f, 6, CountPolygons(spec.geometry, 3));
    PutU16(f, 8, CountPolygons(spec.geometry, 4));
    PutU32(f, 12, uint32_t(g.size()));
    f += g;
    std::string t(8, '\0');
    t[5] = char(spec.width), t[7] = char(spec.eightBit ? 96 : 0);
    f += t;
    const size_t base = spec.eightBit ? 32 : 16, material = spec.eightBit ? 64 : 32;
    for (size_t k = 0; k < 8; ++k) {
        for (size_t c = 0; c < (k == 0 ? base : material); ++c) {
            const uint16_t v = uint16_t(spec.paletteFill * (k + 1) + c);
            f.append(reinterpret_cast<const char*>(&v), 2);
        }
    }
    for (uint32_t i = 0; i < uint32_t(spec.width) * 32; ++i) {
        const uint16_t p = uint16_t(spec.firstPixel + i);
        f.append(reinterpret_cast<const char*>(&p), 2);
    }
    for (size_t i = 0; i < spec.geometry.limbs.size(); ++i) AppendU32(f, uint32_t(0xE0 + i)), AppendU32(f, 0);
    return f;
}

// An animation bank of types 0, 3, 4, 5: bank byte, limb count, length, data.
inline std::string BuildAnimationBank(uint8_t bankByte, uint16_t limbs, const std::string& data) {
    std::string b(8, '\0');
    b[0] = char(bankByte);
    PutU16(b, 2, limbs);
    PutU32(b, 4, uint32_t(data.size()));
    b += data;
    while (b.size() % 4) b.push_back('\0');
    return b;
}

// A shared bank: keys, values and entries (each entry's bytes; its sequence data 8 bytes in).
struct SharedBankEntrySpec {
    uint16_t key;
    uint8_t value;
    std::string entry;
};
inline std::string BuildSharedBank(const std::vector<SharedBankEntrySpec>& entries) {
    std::string b;
    AppendU32(b, uint32_t(entries.size()));
    for (const auto& e : entries) AppendU32(b, e.key);
    for (const auto& e : entries) AppendU32(b, e.value);
    uint32_t offset = 0;
    for (const auto& e : entries) AppendU32(b, offset), offset += uint32_t(e.entry.size());
    for (const auto& e : entries) b += e.entry;
    return b;
}

// A bank image: width word, height, then 64 units per line (pixel i = first + i).
inline std::string BuildBankImage(uint16_t height, uint16_t first = 0x2000) {
    std::string b(4, '\0');
    PutU16(b, 0, 64), PutU16(b, 2, height);
    for (uint32_t i = 0; i < 64u * height; ++i) {
        const uint16_t p = uint16_t(first + i);
        b.append(reinterpret_cast<const char*>(&p), 2);
    }
    return b;
}

// A sequence bank (a model's bank data): data base 0, the id table, headers of
// 10 + 4 x joints bytes, then the streams. Start values are stored as the pose's
// value / 2, big-endian.
struct SequenceSpec {
    uint16_t length = 30;
    uint8_t base = 255;            // base header index
    uint8_t scaleFlags = 0;        // bit 0: joint scale streams present
    std::string events;            // first delay, then events with their delays; empty: none
    std::array<int16_t, 3> root{};
    std::vector<std::array<int16_t, 3>> rotations;  // per joint (pose units)
    std::vector<std::array<uint8_t, 3>> scales;     // per joint, the plain-byte form
};
inline std::string BuildSequenceBank(uint32_t joints, const std::vector<SequenceSpec>& sequences,
                                     const std::vector<uint8_t>& idTable) {
    const size_t headerBytes = 10 + 4 * size_t(joints);
    std::string b(8 + headerBytes * sequences.size(), '\0');
    PutU32(b, 0, 0);
    PutU32(b, 4, uint32_t(b.size()));
    b.append(reinterpret_cast<const char*>(idTable.data()), idTable.size());
    auto triple = [&](const std::array<int16_t, 3>& v) {
        const size_t at = b.size();
        for (int c = 0; c < 3; ++c) {
            const uint16_t half = uint16_t(v[c] / 2);
            b.push_back(char(half >> 8)), b.push_back(char(half & 0xFF));
        }
        return uint16_t(at);
    };
    for (size_t i = 0; i < sequences.size(); ++i) {
        const SequenceSpec& q = sequences[i];
        const size_t h = 8 + headerBytes * i;
        PutU16(b, h, q.length);
        PutU16(b, h + 2, uint16_t(q.base | (q.scaleFlags << 8)));
        if (!q.events.empty()) {
            PutU16(b, h + 4, uint16_t(b.size()));
            b += q.events;
        }
        PutU16(b, h + 6, triple(q.root));
        for (uint32_t j = 0; j < joints; ++j)
            PutU16(b, h + 10 + 2 * j, triple(j < q.rotations.size() ? q.rotations[j] : std::array<int16_t, 3>{}));
        for (uint32_t j = 0; j < joints && (q.scaleFlags & 1); ++j) {
            PutU16(b, h + 10 + 2 * joints + 2 * j, uint16_t(b.size()));
            const auto sc = j < q.scales.size() ? q.scales[j] : std::array<uint8_t, 3>{64, 64, 64};
            b.push_back(char(sc[0])), b.push_back(char(sc[1])), b.push_back(char(sc[2]));
        }
    }
    while (b.size() % 4) b.push_back('\0');
    return b;
}

}  // namespace OV::Test
