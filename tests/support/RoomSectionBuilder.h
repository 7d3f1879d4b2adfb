#pragma once
// Builds the bytes of single room sections for tests and seeds: the room mesh
// (section 0), the light triangles (section 4), the map scene (section 14) and the
// moving platforms (section 17).
// RoomFileBuilder puts such sections into whole room files.

#include "game/base/RoomData.h"
#include "game/field/Mechanisms.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace OV::Test {

template <typename T>
inline void AppendRecord(std::string& s, const T& record) {
    s.append(reinterpret_cast<const char*>(&record), sizeof record);
}
inline void AppendWord(std::string& s, uint32_t v) { AppendRecord(s, v); }

// A triangle with vertex 0 at (x, y, z) and the other two at the given offsets
// (before the group's shift), white vertices and a 15-bit texture page.
inline Game::RoomTriangle MakeRoomTriangle(int16_t x, int16_t y, int16_t z, std::array<int8_t, 3> d1,
                                           std::array<int8_t, 3> d2, uint8_t code = 0x34) {
    Game::RoomTriangle t{};
    t.x0 = x, t.y0 = y, t.z0 = z;
    std::memcpy(t.d1, d1.data(), 3);
    std::memcpy(t.d2, d2.data(), 3);
    for (uint8_t* c : {t.colour0, t.colour1, t.colour2}) c[0] = c[1] = c[2] = 0x80;
    t.code = code;
    t.uv0 = 0x0000, t.uv1 = 0x001E, t.u2 = 0x00, t.v2 = 0x1E;
    t.clut = 0x3830;
    t.texturePage = 0x010A;  // 15-bit texels at x 640
    return t;
}

inline Game::RoomQuad MakeRoomQuad(int16_t x, int16_t y, int16_t z, std::array<int8_t, 3> d1,
                                   std::array<int8_t, 3> d2, std::array<int8_t, 3> d3, uint8_t code = 0x3C) {
    Game::RoomQuad q{};
    q.base = MakeRoomTriangle(x, y, z, d1, d2, code);
    std::memcpy(q.d3, d3.data(), 3);
    q.u3 = 0x1E, q.v3 = 0x1E;
    q.colour3[0] = q.colour3[1] = q.colour3[2] = 0x80;
    return q;
}

struct RoomMeshGroupSpec {
    uint32_t flags = 0xFF;  // every octant
    std::array<int16_t, 3> position{};
    std::array<int16_t, 3> angles{};
    std::vector<Game::RoomTriangle> triangles;
    std::vector<Game::RoomQuad> quads;
};

// Group records, then each group's polygon block in order.
inline std::vector<uint8_t> BuildMeshSection(const std::vector<RoomMeshGroupSpec>& groups) {
    std::string s;
    AppendWord(s, static_cast<uint32_t>(groups.size()));
    uint32_t block = 4 + 64 * static_cast<uint32_t>(groups.size());
    for (const RoomMeshGroupSpec& g : groups) {
        Game::RoomMeshGroup record{};
        record.flags = g.flags;
        for (int k = 0; k < 3; ++k) record.position[k] = g.position[k], record.angles[k] = g.angles[k];
        record.blockOffset = block;
        AppendRecord(s, record);
        block += 8 + 32 * static_cast<uint32_t>(g.triangles.size()) + 40 * static_cast<uint32_t>(g.quads.size());
    }
    for (const RoomMeshGroupSpec& g : groups) {
        AppendWord(s, static_cast<uint32_t>(g.triangles.size()));
        AppendWord(s, static_cast<uint32_t>(g.quads.size()));
        for (const auto& t : g.triangles) AppendRecord(s, t);
        for (const auto& q : g.quads) AppendRecord(s, q);
    }
    return {s.begin(), s.end()};
}

inline Game::RoomLightTriangle MakeLightTriangle(std::array<int16_t, 6> corners, uint32_t c0, uint32_t c1,
                                                 uint32_t c2) {
    Game::RoomLightTriangle t{};
    t.x0 = corners[0], t.z0 = corners[1], t.x1 = corners[2], t.z1 = corners[3], t.x2 = corners[4], t.z2 = corners[5];
    t.minX = std::min({t.x0, t.x1, t.x2}), t.maxX = std::max({t.x0, t.x1, t.x2});
    t.minZ = std::min({t.z0, t.z1, t.z2}), t.maxZ = std::max({t.z0, t.z1, t.z2});
    std::memcpy(t.colour0, &c0, 4);
    std::memcpy(t.colour1, &c1, 4);
    std::memcpy(t.colour2, &c2, 4);
    return t;
}

inline std::vector<uint8_t> BuildLightTriangleSection(uint32_t defaultColour, const std::vector<Game::RoomLightTriangle>& list0,
                                              const std::vector<Game::RoomLightTriangle>& list1) {
    std::string s;
    AppendWord(s, defaultColour);
    AppendWord(s, static_cast<uint32_t>(list0.size()));
    AppendWord(s, static_cast<uint32_t>(list1.size()));
    for (const auto& t : list0) AppendRecord(s, t);
    for (const auto& t : list1) AppendRecord(s, t);
    return {s.begin(), s.end()};
}

// One room of a map scene: vertices and the five lists' words (triangles, quads,
// two line lists, markers).
struct MapSceneRoomSpec {
    uint32_t shown = 1;
    std::vector<std::array<int16_t, 3>> vertices;
    std::array<std::vector<uint32_t>, 5> lists;
    uint32_t spareBytes = 0;  // extra bytes at the end of the payload (a fault)
};

// An unresolved scene (payload words hold lengths), nameBytes bytes of names per room.
inline std::vector<uint8_t> BuildMapSceneSection(const std::vector<MapSceneRoomSpec>& rooms, uint32_t nameBytes = 36) {
    std::vector<std::string> payloads;
    for (const MapSceneRoomSpec& room : rooms) {
        std::string p;
        AppendWord(p, static_cast<uint32_t>(room.vertices.size()));
        for (const auto& v : room.vertices) {
            const int16_t vertex[4] = {v[0], v[1], v[2], 0};
            AppendRecord(p, vertex);
        }
        for (const auto& list : room.lists) {
            AppendWord(p, static_cast<uint32_t>(list.size()));
            for (uint32_t w : list) AppendWord(p, w);
        }
        p.append(room.spareBytes, '\0');
        payloads.push_back(p);
    }
    std::string s;
    AppendWord(s, static_cast<uint32_t>(rooms.size()));
    for (size_t i = 0; i < rooms.size(); ++i) {
        AppendWord(s, rooms[i].shown);
        AppendWord(s, static_cast<uint32_t>(payloads[i].size()));
        AppendWord(s, 0);
    }
    for (const auto& p : payloads) s += p;
    s.append(static_cast<size_t>(nameBytes) * rooms.size(), 'N');
    return {s.begin(), s.end()};
}

// One room of an area-map file ("SMALL/SCEN*.ARM"): the zone and room the record names
// (the file stores room + 1 unless roomField is given), its 32-byte encoded name.
struct AreaMapRoomSpec {
    int16_t zone = 0;
    int16_t room = 0;
    std::vector<uint8_t> name;  // padded with zeros to 32 bytes
    std::optional<int16_t> roomField;
};

// An area map: a map scene whose room records carry zone and room + 1 in their third
// word, one empty geometry per room, then a 36-byte name record per room.
inline std::string BuildAreaMapFile(const std::vector<AreaMapRoomSpec>& rooms) {
    std::string s;
    AppendWord(s, static_cast<uint32_t>(rooms.size()));
    constexpr uint32_t kEmptyPayload = 4 * 6;  // vertex count and five list counts, all 0
    for (const AreaMapRoomSpec& r : rooms) {
        AppendWord(s, 1);
        AppendWord(s, kEmptyPayload);
        const uint16_t zone = static_cast<uint16_t>(r.zone),
                       room = static_cast<uint16_t>(r.roomField ? *r.roomField : int16_t(r.room + 1));
        AppendWord(s, uint32_t{zone} | (uint32_t{room} << 16));
    }
    for (size_t i = 0; i < rooms.size(); ++i) s.append(kEmptyPayload, '\0');
    for (const AreaMapRoomSpec& r : rooms) {
        std::string name(36, '\0');
        std::copy(r.name.begin(), r.name.begin() + std::min<size_t>(r.name.size(), 32), name.begin());
        s += name;
    }
    return s;
}

// A 12-byte floor trigger of room section 8: kind at 6, state byte at 10.
inline std::string BuildFloorTrigger(uint16_t kind, uint8_t state) {
    std::string t(12, '\0');
    t[6] = char(kind & 0xFF);
    t[7] = char(kind >> 8);
    t[10] = char(state);
    return t;
}

// Moving platforms (section 17) resting at position 0 with their tops at {x, y, z}
// (world units; the top is the platform's y, which the record holds negated).
inline std::vector<uint8_t> BuildPlatformSection(const std::vector<std::array<int16_t, 3>>& tops) {
    std::vector<uint8_t> out(tops.size() * sizeof(Game::MovingPlatform), 0);
    for (size_t i = 0; i < tops.size(); ++i) {
        Game::MovingPlatform p{};
        p.x = tops[i][0] * 4096;
        p.y = -tops[i][1] * 4096;
        p.z = tops[i][2] * 4096;
        p.positions[0] = {p.x, p.y, p.z, 0, 0};
        p.motion = 1;  // waiting
        std::memcpy(out.data() + i * sizeof p, &p, sizeof p);
    }
    return out;
}

// A floor mesh (section 0): one group seen from every octant, one double-sided textured
// quad per 128-unit tile of a width x depth grid at height 0, in vertex colour `shade`,
// each quad showing the size x size texels of a 15-bit texture page at VRAM (pageX, pageY).
inline std::string BuildTexturedFloorMesh(int16_t width, int16_t depth, int16_t pageX, int16_t pageY, uint8_t size,
                                          uint8_t shade) {
    RoomMeshGroupSpec group;
    const uint16_t page = static_cast<uint16_t>(pageX / 64 | (pageY / 256) << 4 | 2 << 7);
    for (int16_t z = 0; z < depth; ++z) {
        for (int16_t x = 0; x < width; ++x) {
            // 128 units: offsets are stored shifted right by 3.
            Game::RoomQuad q = MakeRoomQuad(static_cast<int16_t>(128 * x), 0, static_cast<int16_t>(128 * z),
                                            {16, 0, 0}, {0, 0, 16}, {16, 0, 16}, 0x3C | 1);
            for (uint8_t* c : {q.base.colour0, q.base.colour1, q.base.colour2, q.colour3}) c[0] = c[1] = c[2] = shade;
            const uint8_t edge = static_cast<uint8_t>(size - 1);
            q.base.uv0 = 0;
            q.base.uv1 = edge;
            q.base.u2 = 0, q.base.v2 = edge;
            q.u3 = edge, q.v3 = edge;
            q.base.clut = 0;
            q.base.texturePage = page;
            group.quads.push_back(q);
        }
    }
    const std::vector<uint8_t> bytes = BuildMeshSection({group});
    return {bytes.begin(), bytes.end()};
}

}  // namespace OV::Test
