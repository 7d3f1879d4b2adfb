#pragma once
// Synthetic menu data for tests: the label font (widths, texture bytes, a few kerning
// pairs), the menu module's tables (slide steps, bar colours, cursor pulse, labels,
// row and reason texts), font and menu-art images in VRAM, and a probe that reads
// the ASCII labels back out of a frame's packets.

#include "content/ContentSeams.h"
#include "game/base/InventoryRecords.h"
#include "game/combat/ItemData.h"
#include "game/combat/ItemTexts.h"
#include "game/ui/GameText.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuText.h"
#include "render/gpu/Packets.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/ScreenDataBuilder.h"

#include <cstdint>
#include <cstring>
#include <array>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace OV::Test {

// A whole item data block (45,056 bytes): a name for each of the first definitions in
// its 24-byte field, the text table at 12,288 with one entry per text pointing at the
// texts that follow it, the item records zero.
inline std::vector<uint8_t> BuildItemDataBlock(const std::vector<std::string>& names,
                                               const std::vector<std::string>& texts) {
    std::vector<uint8_t> block(Game::kItemDataBytes, 0);
    for (size_t i = 0; i < names.size() && (i + 1) * Game::kItemNameBytes <= Game::kItemDataTextOffset; ++i) {
        std::vector<uint8_t> name = GameTextOf(names[i].substr(0, Game::kItemNameBytes - 1));
        std::copy(name.begin(), name.end(), block.begin() + std::ptrdiff_t(i * Game::kItemNameBytes));
    }
    uint32_t relative = uint32_t(texts.size() * 2);
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::vector<uint8_t> text = GameTextOf(texts[i]);
        const uint32_t at = Game::kItemDataTextOffset + relative;
        if (at + text.size() > Game::kItemDataRecordsOffset) break;
        block[Game::kItemDataTextOffset + 2 * i] = uint8_t(relative);
        block[Game::kItemDataTextOffset + 2 * i + 1] = uint8_t(relative >> 8);
        std::copy(text.begin(), text.end(), block.begin() + at);
        relative += uint32_t(text.size());
    }
    return block;
}

// Label widths: 5 for letters and digits, 4 for the space, 3 for other signs; texture
// byte of c is 2 (c - 32) (row 0). Kerning: "AV" 3, "LT" 1.
inline void InstallLabelFont() {
    Game::LabelFontTables& f = Game::g_LabelFont;
    f = {};
    for (int32_t c = ' '; c <= '['; ++c) {
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        const int32_t width = c == ' ' ? 4 : alnum ? 5 : 3;
        const int32_t i = c - ' ';
        f.widths[size_t(i / 2)] |= uint8_t(width << ((i % 2) * 4));
        if (c <= 'Z') f.textures[size_t(i)] = uint8_t((2 * i) & 0xFE);
    }
    const auto kern = [&](char a, char b, int32_t value) {
        const int32_t i = (a - 'A') * 26 + (b - 'A');
        f.kerning[size_t(i / 4)] |= uint8_t(value << ((i % 4) * 2));
    };
    kern('A', 'V', 3);
    kern('L', 'T', 1);
}

// The menu module's tables: an 8-halving slide table 0, 1, 2, 4, ..., 128, 255...;
// bar colour pairs; a pulse of 128 - 4 k; labels "L103".."L127"; row texts "ROW1".. and
// reason texts "WHY0".. in GameText.
struct MenuModuleFixture {
    std::vector<std::vector<uint8_t>> texts;
    std::vector<std::string> labels;
};
inline MenuModuleFixture& InstallMenuModuleTables() {
    static MenuModuleFixture fixture;
    fixture = {};
    Game::MenuModuleTables& t = Game::g_MenuModuleTables;
    t = {};
    t.slideSteps = {0, 0, 1, 2, 4, 8, 16, 32, 48, 64, 96, 128, 160, 192, 224, 255, 255};
    t.barColours = {0x101010, 0x202020, 0x303030, 0x404040, 0x111111, 0x212121, 0x313131, 0x414141};
    for (size_t k = 0; k < t.cursorPulse.size(); ++k) t.cursorPulse[k] = uint8_t(128 - 4 * k);
    for (int32_t k = 0; k < int32_t(Game::kMenuLabelCount); ++k) fixture.labels.push_back("L" + std::to_string(103 + k));
    for (size_t k = 0; k < Game::kMenuLabelCount; ++k) t.labels[k] = fixture.labels[k].c_str();
    for (int32_t k = 0; k < 10; ++k) fixture.texts.push_back(GameTextOf("ROW" + std::to_string(k + 1)));
    fixture.texts.resize(Game::kMenuReasonTextFirst);
    for (int32_t k = 0; k < 10; ++k) fixture.texts.push_back(GameTextOf("WHY" + std::to_string(k)));
    for (size_t k = 0; k < fixture.texts.size(); ++k) t.texts[k] = fixture.texts[k];
    return fixture;
}

// The game-font page at (832, 0): every texel palette index 1; text palettes of row 222
// (columns 16 k) give index 1 a colour of their own: palette column p is (8 (p mod 32), 0, 248).
inline void InstallFontImage() {
    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    std::vector<uint16_t> texels(64 * 256, 0x1111);
    gpu.WriteRect({832, 0, 64, 256}, texels.data());
    for (int32_t p = 0; p < 64; ++p) {
        const uint16_t palette[2] = {0, uint16_t((p & 31) | (31 << 10))};
        gpu.WriteRect({int16_t(16 * p), 222, 2, 1}, palette);
    }
}

// The ASCII labels of a frame's table, in drawing order: each run of a label's draw
// mode (0xE100000C alone in its packet), its glyph rectangles and its closing packet.
struct LabelRun {
    int32_t glyphs = 0;
    uint32_t colour = 0;        // of the first glyph
    uint32_t firstPosition = 0;  // of the first glyph; 0 when none was drawn
    std::vector<int32_t> glyphX;
};
inline std::vector<LabelRun> LabelRuns(const Render::PacketTag* head) {
    std::vector<LabelRun> runs;
    LabelRun* open = nullptr;
    const Render::PacketTag* p = head;
    for (size_t steps = 0; p != nullptr && steps < 200000; ++steps) {
        const uint32_t length = Render::PacketLength(*p);
        if (length == 1 && p[1] == Game::kLabelDrawMode) {
            runs.emplace_back();
            open = &runs.back();
        } else if (open != nullptr && length == 4 && (p[1] >> 24) == 0x64) {
            if (open->glyphs++ == 0) open->firstPosition = p[2], open->colour = p[1] & 0xFFFFFF;
            open->glyphX.push_back(int16_t(p[2] & 0xFFFF));
        } else if (open != nullptr && length == 0) {
            open = nullptr;
        }
        const uint32_t link = Render::PacketLink(*p);
        if (link == Render::kEndOfChain) break;
        p = Render::ResolvePacketIndex(link);
    }
    return runs;
}

// A synthetic disc holding the menu modules: every sector from 85000 to 85399 reads
// as its module's sectors, each byte the low byte of the sector number; reads are
// recorded.
struct MenuDiscRead {
    int32_t sector;
    uint32_t bytes;
};
inline std::vector<MenuDiscRead>& MenuDiscReads() {
    static std::vector<MenuDiscRead> reads;
    return reads;
}
inline int32_t ReadMenuDiscSector(int32_t sector, uint32_t bytes, void* destination) {
    MenuDiscReads().push_back({sector, bytes});
    if (sector < 85000 || sector >= 85400) return 0;
    std::memset(destination, sector & 0xFF, bytes);
    return 1;
}
inline void InstallMenuDisc() {
    MenuDiscReads().clear();
    Content::g_ContentSeams.discSectorReader = &ReadMenuDiscSector;
}

// A backdrop table: n zero words, then the given literal words, repeated as given.
inline std::vector<uint32_t> BackdropRuns(std::initializer_list<std::pair<uint32_t, std::vector<uint32_t>>> runs) {
    std::vector<uint32_t> table;
    for (const auto& [zeros, literals] : runs) {
        table.push_back(zeros | uint32_t(literals.size()) << 16);
        table.insert(table.end(), literals.begin(), literals.end());
    }
    return table;
}

// Item entries for the equipment screens: a present part (definition nonzero) with the
// values given; class and affinity values fill from the first row.
struct PartValues {
    uint16_t dp = 0, maximumDp = 0, pp = 0, maximumPp = 0;
    int8_t strength = 0, intelligence = 0, agility = 0;
    std::initializer_list<int8_t> classes{}, affinities{}, types{};
    uint8_t category = 1;
};
inline Game::BladeEntry MakeBlade(uint8_t index, const PartValues& v = {}) {
    Game::BladeEntry b{};
    b.definition = 1;
    b.subId = 1;
    b.category = v.category;
    b.dp = v.dp, b.maximumDp = v.maximumDp, b.pp = v.pp, b.maximumPp = v.maximumPp;
    b.strength = v.strength, b.intelligence = v.intelligence, b.agility = v.agility;
    b.flags = 1;
    size_t i = 0;
    for (int8_t c : v.classes) b.classes[i++ % 8] = c;
    i = 0;
    for (int8_t a : v.affinities) b.affinities[i++ % 8] = a;
    b.index = index;
    return b;
}
inline Game::GripEntry MakeGrip(uint16_t index, const PartValues& v = {}, uint8_t gemSlots = 0) {
    Game::GripEntry g{};
    g.definition = 1;
    g.subId = 2;
    g.gemCapacity = gemSlots;
    g.strength = v.strength, g.intelligence = v.intelligence, g.agility = v.agility;
    size_t i = 1;
    for (int8_t t : v.types) g.types[i++ % 4] = t;
    g.index = index;
    return g;
}
inline Game::GemEntry MakeGem(int16_t index, const PartValues& v = {}) {
    Game::GemEntry g{};
    g.definition = 1;
    g.subId = 2;
    g.strength = v.strength, g.intelligence = v.intelligence, g.agility = v.agility;
    size_t i = 0;
    for (int8_t c : v.classes) g.classes[i++ % 8] = c;
    i = 0;
    for (int8_t a : v.affinities) g.affinities[i++ % 8] = a;
    g.index = index;
    return g;
}
inline Game::ArmorEntry MakeArmor(uint8_t index, uint8_t kind, const PartValues& v = {}) {
    Game::ArmorEntry a{};
    a.definition = 1;
    a.subId = 1;
    a.category = kind;
    a.dp = v.dp, a.maximumDp = v.maximumDp, a.pp = v.pp, a.maximumPp = v.maximumPp;
    a.strength = v.strength, a.intelligence = v.intelligence, a.agility = v.agility;
    a.index = index;
    return a;
}

// A help chapter's text file: the head (offset of the picture section from byte 16,
// the line section's offset), then L lines of one glyph each (glyph i; line 1 also
// carries a pen-move code with its operand), an empty picture section and an empty
// line section.
inline std::vector<uint8_t> BuildHelpChapterText(int32_t lines) {
    std::vector<uint8_t> t(16, 0);
    const size_t offsets = 16 + 2, texts = offsets + 2 * size_t(lines);
    t.resize(texts, 0);
    t[16] = uint8_t(lines);
    for (int32_t i = 0; i < lines; ++i) {
        const size_t at = t.size();
        const uint16_t units = uint16_t((at - 16) / 2);
        t[offsets + 2 * size_t(i)] = uint8_t(units);
        t[offsets + 2 * size_t(i) + 1] = uint8_t(units >> 8);
        t.push_back(uint8_t(i));
        if (i == 1) {
            t.push_back(Game::kTextPenMove);  // its operand byte follows
            t.push_back(Game::kTextEnd);
        }
        t.push_back(Game::kTextEnd);
        if (t.size() % 2 != 0) t.push_back(0);
    }
    const uint32_t a = uint32_t(t.size() - 16);
    for (int k = 0; k < 4; ++k) t[size_t(k)] = uint8_t(a >> (8 * k));
    t[4] = 2;
    t.resize(t.size() + 4, 0);
    return t;
}

// An area map file for the map screen: room entries {shown, geometry length, A, B + 1},
// each room's geometry, then the 36-byte room records {name, previous, next}. Links
// default to a ring in room order; the file is padded with zeros to `bytes` when given.
struct MapRoomSpec {
    uint16_t mapA = 0, mapB = 0;  // the map-progress pair (B as the progress table has it)
    std::vector<std::array<int16_t, 3>> vertices;
    std::vector<std::array<uint8_t, 3>> triangles;
    std::vector<std::array<uint8_t, 4>> quads;
    std::vector<std::array<uint8_t, 2>> walls, edges;
    std::vector<std::array<uint8_t, 4>> markers;  // vertex, area, flags, letter
    std::string name = "ROOM";
    int16_t previous = -1, next = -1;  // -1: the ring neighbour
};
inline std::vector<uint8_t> BuildAreaMap(const std::vector<MapRoomSpec>& rooms, size_t bytes = 0) {
    std::vector<uint8_t> out;
    const auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i))); };
    const auto put16 = [&](uint16_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    std::vector<std::vector<uint8_t>> geometry;
    for (const MapRoomSpec& r : rooms) {
        std::vector<uint8_t> g;
        const auto g32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) g.push_back(uint8_t(v >> (8 * i))); };
        g32(uint32_t(r.vertices.size()));
        for (const auto& v : r.vertices)
            for (int c = 0; c < 4; ++c) {
                const uint16_t w = c < 3 ? uint16_t(v[size_t(c)]) : 0;
                g.push_back(uint8_t(w)), g.push_back(uint8_t(w >> 8));
            }
        const auto list = [&](const auto& items) {
            g32(uint32_t(items.size()));
            for (const auto& item : items)
                for (size_t b = 0; b < 4; ++b) g.push_back(b < item.size() ? item[b] : 0);
        };
        list(r.triangles), list(r.quads), list(r.walls), list(r.edges), list(r.markers);
        geometry.push_back(std::move(g));
    }
    put32(uint32_t(rooms.size()));
    for (size_t i = 0; i < rooms.size(); ++i) {
        put32(0);
        put32(uint32_t(geometry[i].size()));
        put16(rooms[i].mapA);
        put16(uint16_t(rooms[i].mapB + 1));
    }
    for (const auto& g : geometry) out.insert(out.end(), g.begin(), g.end());
    const int16_t n = int16_t(rooms.size());
    for (size_t i = 0; i < rooms.size(); ++i) {
        std::vector<uint8_t> name = GameTextOf(rooms[i].name);
        name.resize(32, 0);
        out.insert(out.end(), name.begin(), name.end());
        const int16_t i16 = int16_t(i);
        put16(uint16_t(rooms[i].previous >= 0 ? rooms[i].previous : int16_t((i16 + n - 1) % n)));
        put16(uint16_t(rooms[i].next >= 0 ? rooms[i].next : int16_t((i16 + 1) % n)));
    }
    if (out.size() < bytes) out.resize(bytes, 0);
    return out;
}
// A square room of side 2 h around (x, z) at height 0: four vertices, one quad, four walls.
inline MapRoomSpec SquareMapRoom(uint16_t a, uint16_t b, int16_t x, int16_t z, int16_t h = 16) {
    MapRoomSpec r;
    r.mapA = a, r.mapB = b;
    r.vertices = {{int16_t(x - h), 0, int16_t(z - h)}, {int16_t(x + h), 0, int16_t(z - h)},
                  {int16_t(x + h), 0, int16_t(z + h)}, {int16_t(x - h), 0, int16_t(z + h)}};
    r.quads = {{0, 1, 3, 2}};
    r.walls = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    return r;
}

// White synthetic glyphs: every texel of the label page (768, 0) palette index 1, and
// index 1 of the label palette white.
inline void InstallWhiteLabelGlyphs() {
    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    std::vector<uint16_t> texels(64 * 256, 0x1111);
    gpu.WriteRect({768, 0, 64, 256}, texels.data());
    const uint16_t palette[2] = {0, 0x7FFF};
    gpu.WriteRect({int16_t((Game::kLabelClut & 0x3F) * 16), int16_t(Game::kLabelClut >> 6), 2, 1}, palette);
}

// The enemy viewer's table file (14,336 bytes): 78 44-byte records {model, class,
// first bit, bit count, run-time bytes, name at 16} and the description offsets at
// 6600 (2-byte units from there), each description a GameText after the table.
struct EnemyTableEntry {
    uint16_t model = 0, enemyClass = 0, first = 0, count = 1;
    std::string name = "BEAST", description = "";
};
inline std::vector<uint8_t> BuildEnemyTable(const std::vector<EnemyTableEntry>& entries) {
    std::vector<uint8_t> out(14336, 0);
    size_t text = 6600 + 2 * 78;
    for (size_t i = 0; i < entries.size() && i < 78; ++i) {
        uint8_t* r = out.data() + 44 * i;
        const EnemyTableEntry& e = entries[i];
        const uint16_t words[4] = {e.model, e.enemyClass, e.first, e.count};
        std::memcpy(r, words, sizeof words);
        const std::vector<uint8_t> name = GameTextOf(e.name);
        std::memcpy(r + 16, name.data(), std::min<size_t>(name.size(), 28));
        const std::vector<uint8_t> d = GameTextOf(e.description);
        if (text + d.size() > out.size()) continue;
        const uint16_t offset = uint16_t((text - 6600) / 2);
        std::memcpy(out.data() + 6600 + 2 * i, &offset, 2);
        std::memcpy(out.data() + text, d.data(), d.size());
        text += d.size() + (d.size() & 1);
    }
    return out;
}

}  // namespace OV::Test
