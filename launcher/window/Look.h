#pragma once
// The launcher window's colours, fonts and the faces of its owner-drawn buttons.
// Everything is a plain value so that the drawing code and the tests share one table.

#include <cstdint>

namespace OV::Launcher {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    constexpr bool operator==(const Rgb&) const = default;
};

namespace Colour {
inline constexpr Rgb kBackground{15, 23, 35};      // window; text of the Play button
inline constexpr Rgb kPanel{25, 36, 51};           // panels, static texts, normal button face
inline constexpr Rgb kBorder{52, 68, 87};          // panel, field and button outlines
inline constexpr Rgb kField{12, 21, 33};           // edit fields, badges, progress background
inline constexpr Rgb kAccent{226, 187, 111};       // subtitle, step numbers, focus, progress, Play
inline constexpr Rgb kLight{238, 243, 249};        // title, labels, button text
inline constexpr Rgb kMuted{155, 174, 195};        // hints, disabled text, idle status
inline constexpr Rgb kSuccess{123, 219, 171};      // disc verified
inline constexpr Rgb kFailure{247, 151, 151};      // verification failed
inline constexpr Rgb kHot{41, 58, 78};             // normal button under the mouse
inline constexpr Rgb kHotPrimary{243, 208, 146};   // Play under the mouse
inline constexpr Rgb kPressedPrimary{190, 151, 78};  // pressed Play
}  // namespace Colour

// The one family every text is drawn in; it ships with the fonts-dejavu-core package,
// so the window looks the same on every installation.
inline constexpr const char* kFontFamily = "DejaVu Sans";

enum class FontIndex : int { Title = 0, Heading = 1, Body = 2, Small = 3 };

struct FontSpec {
    int points = 0;
    int weight = 400;
};

FontSpec GetFontSpec(FontIndex index);

// Logical units are pixels at 96 DPI: v becomes v * dpi / 96, rounded as MulDiv rounds
// (half away from zero).
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator);
inline int32_t Scale(int32_t logical, int32_t dpi) { return MulDiv(logical, dpi, 96); }
inline int32_t Unscale(int32_t pixels, int32_t dpi) { return MulDiv(pixels, 96, dpi); }
// A font's pixel height for its point size.
inline int32_t FontPixels(int32_t points, int32_t dpi) { return MulDiv(points, dpi, 72); }

struct ButtonState {
    bool disabled = false;
    bool pressed = false;
    bool hot = false;  // under the mouse
};

struct ButtonLook {
    Rgb face;
    Rgb text;
    Rgb outline;

    constexpr bool operator==(const ButtonLook&) const = default;
};

// Disabled goes before pressed, and pressed before the mouse. The primary button (Play)
// is outlined in its own face colour, so it shows no outline.
ButtonLook GetButtonLook(ButtonState state, bool primary);

}  // namespace OV::Launcher
