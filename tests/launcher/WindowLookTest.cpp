// Faces of the owner-drawn buttons and the window's fonts.

#include "launcher/window/Look.h"

#include <gtest/gtest.h>

namespace OV::Launcher {
namespace {

TEST(LauncherLook, ButtonFacesByStateAndKind) {
    using namespace Colour;
    struct Case {
        ButtonState state;
        bool primary;
        ButtonLook look;
    };
    const Case cases[] = {
        {{false, false, false}, false, {kPanel, kLight, kBorder}},
        {{false, false, false}, true, {kAccent, kBackground, kAccent}},  // Play shows no outline
        {{false, false, true}, false, {kHot, kLight, kBorder}},
        {{false, false, true}, true, {kHotPrimary, kBackground, kHotPrimary}},
        {{false, true, false}, false, {kField, kLight, kBorder}},
        {{false, true, true}, false, {kField, kLight, kBorder}},  // pressed goes before the mouse
        {{false, true, true}, true, {kPressedPrimary, kBackground, kPressedPrimary}},
        {{true, false, false}, true, {kField, kMuted, kBorder}},  // a disabled Play looks like any button
        {{true, true, true}, true, {kField, kMuted, kBorder}},    // disabled goes before everything
        {{true, true, true}, false, {kField, kMuted, kBorder}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "disabled " << c.state.disabled << " pressed " << c.state.pressed << " hot "
                                        << c.state.hot << " primary " << c.primary);
        EXPECT_EQ(GetButtonLook(c.state, c.primary), c.look);
    }
}

TEST(LauncherLook, FontsAndPalette) {
    EXPECT_EQ(GetFontSpec(FontIndex::Title).points, 28);
    EXPECT_EQ(GetFontSpec(FontIndex::Title).weight, 600);
    EXPECT_EQ(GetFontSpec(FontIndex::Heading).points, 13);
    EXPECT_EQ(GetFontSpec(FontIndex::Body).points, 11);
    EXPECT_EQ(GetFontSpec(FontIndex::Body).weight, 400);
    EXPECT_EQ(GetFontSpec(FontIndex::Small).points, 9);
    EXPECT_EQ(Colour::kBackground, (Rgb{15, 23, 35}));
    EXPECT_EQ(Colour::kAccent, (Rgb{226, 187, 111}));
    EXPECT_EQ(Colour::kFailure, (Rgb{247, 151, 151}));
}

}  // namespace
}  // namespace OV::Launcher
