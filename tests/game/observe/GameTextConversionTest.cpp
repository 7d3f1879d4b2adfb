#include "game/observe/GameTextConversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game::Observe {
namespace {

struct TextCase {
    std::vector<uint8_t> bytes;
    const char* text;
};

TEST(GameTextConversion, MapsGlyphsEndsAndControlCodes) {
    const TextCase cases[] = {
        {{0x0A, 0x24, 0x8F, 0x01, 0xE7, 0x05}, "Aa 1"},
        {{0x40}, "[40]"},
        {{0xF8, 0x12, 0x0B}, "B"},
        {{0x09, 0x23, 0x3D, 0xA7, 0x3E, 0xF7}, "9Zz-[3E][F7]"},
        {{0x0B, 0xF9}, "B"},  // a lone control byte at the end ends the text
        {{0xE7, 0x0A}, ""},
        {{}, ""},
    };
    for (const TextCase& c : cases) EXPECT_EQ(GameTextToUtf8(c.bytes), c.text);
}

TEST(GameTextConversion, AViewWithoutTheEndByteConvertsWhole) {
    std::vector<uint8_t> bytes(24, 0x0C);
    EXPECT_EQ(GameTextToUtf8(bytes), std::string(24, 'C'));
    // The view bounds the read: a longer buffer cut at 5 gives 5 characters.
    EXPECT_EQ(GameTextToUtf8(std::span(bytes).first(5)), "CCCCC");
}

}  // namespace
}  // namespace OV::Game::Observe
