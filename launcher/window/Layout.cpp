#include "launcher/window/Layout.h"

#include <algorithm>

namespace OV::Launcher {

namespace {

constexpr ControlSpec kControls[] = {
    {kDiscField, ControlKind::Edit, "", "Select your .cue, .chd or .bin"},
    {kChooseDisc, ControlKind::Button, "Choose disc...", ""},
    {kDiscStatus, ControlKind::Static, "No disc selected", ""},
    {kVerifyDisc, ControlKind::Button, "Verify disc", ""},
    {kProgress, ControlKind::Progress, "", ""},
    {kSavesField, ControlKind::Edit, "", "Choose where your game saves will be stored"},
    {kChooseFolder, ControlKind::Button, "Choose folder...", ""},
    {kFfmpegField, ControlKind::Edit, "", "Click Detect, or choose your own ffmpeg"},
    {kBrowseFfmpeg, ControlKind::Button, "Browse...", ""},
    {kFfmpegStatus, ControlKind::Static, "", "", true},
    {kDetectFfmpeg, ControlKind::Button, "Detect", ""},
    {kInstallFfmpeg, ControlKind::Button, "Install FFmpeg", ""},
    {kDownloadFfmpeg, ControlKind::Button, "Download", ""},
    {kDiscDetails, ControlKind::Button, "Disc details", ""},
    {kStatusHeading, ControlKind::Static, "Verify your disc to begin", ""},
    {kStatusDetail, ControlKind::Static, "Only the supported USA dump can prepare assets or start the game.", ""},
    {kPlay, ControlKind::Button, "Play", ""},
    {kSetupLog, ControlKind::Button, "Setup log", ""},
    {kCheckUpdates, ControlKind::Button, "Check for updates", ""},
};

LogicalRect At(int32_t left, int32_t top, int32_t width, int32_t height) {
    return {left, top, left + width, top + height};
}

}  // namespace

std::span<const ControlSpec> LauncherControls() { return kControls; }

const ControlSpec* FindControlSpec(int32_t id) {
    for (const ControlSpec& spec : kControls)
        if (spec.id == id) return &spec;
    return nullptr;
}

std::optional<LogicalRect> FormLayout::Find(int32_t id) const {
    for (const PlacedControl& control : controls)
        if (control.id == id) return control.rect;
    return std::nullopt;
}

FormLayout ComputeLayout(int32_t clientWidthPx, int32_t clientHeightPx, int32_t dpi, int32_t scroll) {
    FormLayout layout;
    const int32_t W = Unscale(clientWidthPx, dpi);
    const int32_t h = Unscale(clientHeightPx, dpi);
    const int32_t H = std::max(h, kFormHeight);
    layout.width = W;
    layout.visible = h;
    layout.height = H;
    layout.scroll = std::max(std::min(scroll, std::max(H - h, 0)), 0);
    layout.controls = {
        {kSetupLog, At(W - 164, 28, 120, 32)},
        {kCheckUpdates, At(W - 328, 28, 152, 32)},
        {kDiscField, At(45, 154, W - 213, 26)},
        {kChooseDisc, At(W - 156, 149, 112, 36)},
        {kDiscStatus, At(44, 197, W - 276, 24)},
        {kVerifyDisc, At(W - 212, 192, 168, 34)},
        {kProgress, At(44, 237, W - 88, 8)},
        {kSavesField, At(45, 340, W - 213, 26)},
        {kChooseFolder, At(W - 156, 335, 112, 36)},
        {kFfmpegStatus, At(W - 274, 409, 230, 22)},
        {kFfmpegField, At(45, 443, W - 213, 26)},
        {kBrowseFfmpeg, At(W - 156, 438, 112, 36)},
        {kDetectFfmpeg, At(44, 486, 110, 32)},
        {kInstallFfmpeg, At(166, 486, 176, 32)},
        {kDownloadFfmpeg, At(354, 486, 122, 32)},
        {kDiscDetails, At(W - 164, 486, 120, 32)},
        {kStatusHeading, At(44, H - 94, W - 304, 25)},
        {kStatusDetail, At(44, H - 65, W - 304, 38)},
        {kPlay, At(W - 220, H - 89, 176, 48)},
    };
    return layout;
}

PixelRect ToPixels(const LogicalRect& rect, int32_t dpi, int32_t scroll) {
    const int32_t x = Scale(rect.left, dpi);
    const int32_t y = Scale(rect.top - scroll, dpi);
    return {x, y, Scale(rect.right, dpi) - x, Scale(rect.bottom - scroll, dpi) - y};
}

PixelRect ControlPixels(const LogicalRect& rect, int32_t dpi, int32_t scroll) {
    return {Scale(rect.left, dpi), Scale(rect.top - scroll, dpi), Scale(rect.Width(), dpi), Scale(rect.Height(), dpi)};
}

int32_t WheelScroll(int32_t scroll, int32_t wheelDelta) { return scroll - (wheelDelta / 120) * kWheelStep; }

int32_t ScrollIntoView(int32_t scroll, int32_t visible, const LogicalRect& control) {
    if (control.top < scroll) scroll = control.top;
    if (scroll + visible < control.bottom) scroll = control.bottom - visible + 8;
    return scroll;
}

PaintPlan BuildPaintPlan(const FormLayout& layout, int32_t focusedControl) {
    using namespace Colour;
    const int32_t W = layout.width;
    const int32_t H = layout.height;
    PaintPlan plan;
    auto panel = [&](int32_t top, int32_t bottom) { plan.push_back(PaintedBox{{24, top, W - 24, bottom}, kPanel, kBorder, 14}); };
    auto text = [&](std::string value, LogicalRect rect, FontIndex font, Rgb colour, bool right = false) {
        plan.push_back(PaintedText{std::move(value), rect, font, colour, right});
    };
    auto step = [&](const char* badge, const char* label, int32_t y) {
        plan.push_back(PaintedBox{{44, y, 69, y + 25}, kField, kBorder, 7});
        plan.push_back(PaintedText{badge, {44, y, 69, y + 25}, FontIndex::Small, kAccent, false, true});
        plan.push_back(PaintedText{label, {80, y - 1, W - 240, y + 26}, FontIndex::Heading, kLight});
    };

    panel(96, 274);
    panel(286, 380);
    panel(392, 536);
    panel(H - 110, H - 20);
    text("Ostrevane", {24, 13, W - 190, 62}, FontIndex::Title, kLight);
    text("KILNBRIDGE  /  PLAYTEST EDITION", {26, 66, W - 100, 84}, FontIndex::Small, kAccent);
    step("01", "Game disc", 112);
    step("02", "Save location", 302);
    step("03", "First-time media setup", 408);
    text("USA / SLUS-07713", {W - 260, 115, W - 44, 137}, FontIndex::Small, kMuted, true);
    text("Whole-file checksum verification. Renaming a file cannot bypass it.", {44, 250, W - 44, 266}, FontIndex::Small,
         kMuted);
    text("Your existing saves are never moved or deleted.", {W - 450, 306, W - 44, 326}, FontIndex::Small, kMuted, true);
    for (int32_t id : {kDiscField, kSavesField, kFfmpegField}) {
        const std::optional<LogicalRect> field = layout.Find(id);
        if (!field) continue;
        const LogicalRect box{field->left - 1, field->top - 5, field->right + 1, field->bottom + 5};
        plan.push_back(PaintedBox{box, kField, focusedControl == id ? kAccent : kBorder, 8});
    }
    return plan;
}

}  // namespace OV::Launcher
