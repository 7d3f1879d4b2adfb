#pragma once
// The launcher form: its controls, their places in logical units for a given client
// size, DPI and scroll position, and the panels and texts painted behind them.

#include "launcher/window/Look.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace OV::Launcher {

enum ControlId : int32_t {
    kDiscField = 101,
    kSavesField = 102,
    kFfmpegField = 103,
    kChooseDisc = 104,
    kChooseFolder = 105,
    kBrowseFfmpeg = 106,
    kDetectFfmpeg = 107,
    kDownloadFfmpeg = 108,
    kInstallFfmpeg = 109,
    kPlay = 110,
    kSetupLog = 111,
    kVerifyDisc = 112,
    kDiscDetails = 113,
    kDiscStatus = 114,
    kStatusHeading = 115,
    kStatusDetail = 116,
    kFfmpegStatus = 117,
    kProgress = 118,
    kCheckUpdates = 119,
};

enum class ControlKind { Edit, Button, Static, Progress };

struct ControlSpec {
    int32_t id;
    ControlKind kind;
    const char* text;         // initial text of buttons and fixed statics; empty for the rest
    const char* placeholder;  // edit fields only
    bool alignRight = false;
};

// In creation order, which is also the keyboard focus order.
std::span<const ControlSpec> LauncherControls();
const ControlSpec* FindControlSpec(int32_t id);

// The content is at least this tall; a shorter window scrolls.
inline constexpr int32_t kFormHeight = 660;
inline constexpr int32_t kMinTrackWidth = 800;
inline constexpr int32_t kMinTrackHeight = 450;
inline constexpr int32_t kInitialWidth = 940;
inline constexpr int32_t kInitialHeight = 710;
inline constexpr int32_t kScrollLine = 28;
inline constexpr int32_t kScrollPage = 160;
inline constexpr int32_t kWheelStep = 48;

struct LogicalRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    constexpr bool operator==(const LogicalRect&) const = default;
};

struct PixelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    constexpr bool operator==(const PixelRect&) const = default;
};

struct PlacedControl {
    int32_t id = 0;
    LogicalRect rect;  // unscrolled
};

struct FormLayout {
    int32_t width = 900;           // W: client width in logical units
    int32_t height = kFormHeight;  // H: content height, at least kFormHeight
    int32_t visible = kFormHeight; // h: client height in logical units
    int32_t scroll = 0;            // clamped to 0..max(H - h, 0)
    std::vector<PlacedControl> controls;

    // The scroll bar: range 0..height - 1 with a page of `visible`.
    bool Scrollable() const { return height > visible; }
    std::optional<LogicalRect> Find(int32_t id) const;
};

// Lays the form out for a client area of the given device pixels.
FormLayout ComputeLayout(int32_t clientWidthPx, int32_t clientHeightPx, int32_t dpi, int32_t scroll);

// Logical rectangle to device pixels, y reduced by the scroll offset first: painted
// shapes scale their corners, controls their origin and size.
PixelRect ToPixels(const LogicalRect& rect, int32_t dpi, int32_t scroll);
PixelRect ControlPixels(const LogicalRect& rect, int32_t dpi, int32_t scroll);

// Scroll offset after a wheel turn (positive delta = away from the user, 120 per notch).
int32_t WheelScroll(int32_t scroll, int32_t wheelDelta);
// Scroll offset that brings a control into view when it receives the focus.
int32_t ScrollIntoView(int32_t scroll, int32_t visible, const LogicalRect& control);

// What is painted behind the controls.
struct PaintedText {
    std::string text;
    LogicalRect rect;
    FontIndex font;
    Rgb colour;
    bool alignRight = false;
    bool centred = false;  // centred horizontally too (step badges)
};

struct PaintedBox {
    LogicalRect rect;
    Rgb fill;
    Rgb outline;
    int32_t corner = 0;  // logical corner size (width and height of the rounding ellipse)
};

// Painted in order, over the background colour.
using PaintItem = std::variant<PaintedBox, PaintedText>;
using PaintPlan = std::vector<PaintItem>;

// focusedControl is the id that last took the keyboard focus (0 for none).
PaintPlan BuildPaintPlan(const FormLayout& layout, int32_t focusedControl);

}  // namespace OV::Launcher
