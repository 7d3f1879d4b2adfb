#pragma once
// Synthetic zone (.ZND) and room (.MPD) files for tests, benchmarks and fuzz seeds:
// a zone with its room table, actor tables and image block, and a room with its
// six header pairs and any of the 24 sections.

#include "support/TempDir.h"

#include <array>
#include <filesystem>
#include <map>
#include <cstdint>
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
};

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
    AppendU32(f, spec.actorCount);
    f.append(size_t{spec.actorCount} * (8 + 1124), '\0');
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

// A zone actor placement (40 bytes): actor slot byte 5, placement byte 1, packed
// tile position at 12.
inline std::array<uint8_t, 40> BuildEnemyPlacement(uint8_t slot, uint32_t position = 0) {
    std::array<uint8_t, 40> p{};
    p[1] = slot;
    p[5] = slot;
    std::memcpy(p.data() + 12, &position, 4);
    return p;
}

}  // namespace OV::Test
