#pragma once
// Synthetic data of the battle module's text and HUD tables for tests: glyph
// widths, HUD layout tables, gauge colours and balloon shape descriptions, and
// GameText strings written as ASCII.

#include "game/screens/BattleHud.h"
#include "game/screens/GameText.h"
#include "game/screens/HudPrimitives.h"

#include <cstdint>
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

}  // namespace OV::Test
