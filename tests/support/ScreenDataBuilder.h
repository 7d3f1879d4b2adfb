#pragma once
// Synthetic data of the battle module's text and HUD tables for tests: glyph
// widths, HUD layout tables, gauge colours and balloon shape descriptions, and
// GameText strings written as ASCII.

#include "game/screens/BattleHud.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace OV::Test {

// GameText of an ASCII string: digits, letters and spaces, then the end code.
inline std::vector<uint8_t> GameTextOf(std::string_view ascii, std::initializer_list<uint8_t> tail = {}) {
    std::vector<uint8_t> codes;
    for (char c : ascii) {
        if (c >= '0' && c <= '9') codes.push_back(uint8_t(c - '0'));
        else if (c >= 'A' && c <= 'Z') codes.push_back(uint8_t(Game::kTextCapitalA + (c - 'A')));
        else if (c >= 'a' && c <= 'z') codes.push_back(uint8_t(Game::kTextSmallA + (c - 'a')));
        else codes.push_back(Game::kTextSpace);
    }
    codes.insert(codes.end(), tail);
    codes.push_back(Game::kTextEnd);
    return codes;
}

// Every glyph advances by the bank's width.
inline void InstallGlyphWidths(uint8_t bank0 = 8, uint8_t bank1 = 10) {
    Game::g_GlyphWidthTable[0].fill(bank0);
    Game::g_GlyphWidthTable[1].fill(bank1);
}

// Gauges 0-3 at (20, 16 + 12 g), labels to their left; the shortcut steps count
// down from 11 to the resting step 10 through 0..9 (offset 4 per step); distinct
// texture words for every icon; status bits 21-28 show icons 16 + k.
inline void InstallHudLayout() {
    Game::HudLayoutTables& t = Game::g_HudLayout;
    for (int g = 0; g < 4; ++g) {
        t.gauges[g] = {20, int16_t(16 + 12 * g), uint8_t(16 * g), 0, 16, 0, 2, int16_t(16 + 12 * g)};
        Game::g_GaugeColours[g] = 0x2040C0u + uint32_t(g);
    }
    for (int i = 0; i < 4; ++i) {
        t.categoryIcons[i] = {int16_t(16 * i), 120, 0x100u + uint32_t(i)};
        t.commandIcons[i] = {int16_t(16 * i), 130, 0x200u + uint32_t(i)};
        t.commandBackings[i] = 0x300u + uint32_t(i);
    }
    t.centreIcon = 0x400;
    t.stanceIcon = 0x500;
    for (int i = 0; i < 32; ++i) t.statusIcons[i] = 0x1000u * uint32_t(i + 1);
    for (int k = 0; k < 8; ++k) t.statusIconMasks[k] = uint16_t(1u << k);
    for (int s = 0; s < 12; ++s) t.shortcutSteps[s] = {int16_t(4 * (10 - s)), uint8_t(s == 11 ? 0 : s + 1), 0};
    t.shortcutSteps[10] = {0, 10, 0};
    for (int i = 0; i < 5; ++i) t.conditionRow[i] = {int16_t(260 + 12 * i), 30, 0x600u + uint32_t(i)};
    for (int i = 0; i < 3; ++i)
        for (int level = 0; level < 5; ++level) t.conditionIcons[i][level] = 0x700u + uint32_t(16 * i + level);
}

// A balloon shape description: the outline's vertices and tails of three vertices each.
inline std::vector<uint8_t> BalloonShape(std::initializer_list<std::pair<uint8_t, uint8_t>> outline,
                                         std::initializer_list<std::initializer_list<std::pair<uint8_t, uint8_t>>> tails = {}) {
    std::vector<uint8_t> bytes{uint8_t(outline.size())};
    for (auto [x, y] : outline) bytes.insert(bytes.end(), {x, y});
    bytes.push_back(uint8_t(tails.size()));
    for (const auto& tail : tails)
        for (auto [x, y] : tail) bytes.insert(bytes.end(), {x, y});
    return bytes;
}


// A TIM image: identifier 16, flags (8 with a palette, else 0) and the palette and image
// blocks, each {length, x, y, width, height, 16-bit data}; every word of a block is fill.
inline std::vector<uint8_t> TimFile(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t fill,
                                    int16_t clutEntries = 0, uint16_t clutFill = 0, uint32_t flagsLow = 0) {
    std::vector<uint8_t> out;
    const auto word = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    const auto half = [&out](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    const auto block = [&](int16_t bx, int16_t by, int16_t w, int16_t h, uint16_t value) {
        word(12 + 2u * uint32_t(w) * uint32_t(h));
        half(uint16_t(bx));
        half(uint16_t(by));
        half(uint16_t(w));
        half(uint16_t(h));
        for (int32_t i = 0; i < int32_t(w) * h; ++i) half(value);
    };
    word(16);
    word((clutEntries > 0 ? 8u : 0u) | flagsLow);
    if (clutEntries > 0) block(768, 511, clutEntries, 1, clutFill);
    block(x, y, width, height, fill);
    return out;
}

// The game-over screen's image as the disc holds it: 24 by 128 words of 4-bit pixels
// (96 by 128), here rows of the palette's indexes in bands, so that every entry is used.
inline std::vector<uint8_t> BuildGameOverImage() {
    std::vector<uint8_t> image(6144, 0);
    for (size_t row = 0; row < 128; ++row)
        for (size_t column = 0; column < 48; ++column) {
            const uint8_t index = uint8_t((row / 8 + column / 3) & 15);
            image[row * 48 + column] = uint8_t(index | index << 4);
        }
    return image;
}

// Disc files by start sector for the disc request machine (installed with
// InstallResultDisc); a read of another sector fails.
inline std::map<int32_t, std::vector<uint8_t>>& ResultDiscFiles() {
    static std::map<int32_t, std::vector<uint8_t>> files;
    return files;
}
inline int32_t ReadResultDiscSectors(int32_t sector, uint32_t bytes, void* destination) {
    const auto it = ResultDiscFiles().find(sector);
    if (it == ResultDiscFiles().end()) return 0;
    std::memset(destination, 0, bytes);
    std::memcpy(destination, it->second.data(), std::min<size_t>(bytes, it->second.size()));
    return 1;
}
// A result picture file of byteCount bytes with the images at 33,312-byte steps.
inline std::vector<uint8_t> ResultPictureFile(uint32_t byteCount, std::initializer_list<std::vector<uint8_t>> images) {
    std::vector<uint8_t> file(byteCount, 0);
    size_t offset = 0;
    for (const auto& image : images) {
        std::memcpy(file.data() + offset, image.data(), std::min(image.size(), file.size() - offset));
        offset += 33312;
    }
    return file;
}

}  // namespace OV::Test
