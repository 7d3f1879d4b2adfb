/*
 * Resets the menu module twice and compares the results, then checks the option values a reset
 * leaves.
 */
#include "game/menu/MenuHelpers.h"

#include "MenuTestSupport.h"
#include "game/base/OptionSettings.h"

#include <gtest/gtest.h>

namespace OV::Game {
namespace {

class MenuHelpersTest : public OV::Test::MenuTest {};

TEST_F(MenuHelpersTest, TheBaseModuleResetIsIdempotentAndOptionsStartAsANewGame) {
    g_MenuDraw.backdropLevel = 9;
    g_MenuDraw.headerWanted = 3;
    ResetMenuModule(0);
    // Taken after the first reset, so a second one that toggled or advanced the header fields
    // would show as a difference.
    const MenuDrawState once = g_MenuDraw;
    ResetMenuModule(0);
    EXPECT_EQ(g_MenuDraw.backdropLevel, 0);
    EXPECT_EQ(g_MenuDraw.headerWanted, once.headerWanted);
    EXPECT_EQ(g_MenuDraw.headerSlide, once.headerSlide);
    EXPECT_EQ(g_MenuDraw.pageHintCounter, 11);

    ResetOptionSettings();
    // 0x02D8 is bits 3, 4, 6, 7 and 9, the same numbers as the windows MenuDriveTest expects
    // enabled.
    EXPECT_EQ(g_OptionSettings.menuFlags, 0x02D8);
    EXPECT_EQ(g_OptionSettings.optionFlags, 0x30);
    EXPECT_EQ(g_OptionSettings.cursorMemory, 1);
    EXPECT_EQ(g_OptionSettings.information, 1);
    EXPECT_EQ(g_OptionSettings.simpleMap, 3);
    EXPECT_EQ(g_OptionSettings.vibration, 0);
}

}  // namespace
}  // namespace OV::Game
