/*
 * Keeps up to forty menu bars in one zeroed heap block, moves each toward its target and turns it
 * into GPU packets. Setup functions fill a slot at rest; closing and dismissing functions only
 * write a state and a target. DrawMenuWindows then steps each used window before drawing its
 * numbers, bar, text and decorations into the ordering-table entries of the window's layer. Fades
 * advance inside the drawing functions, so drawing a window twice in a frame would run its fade at
 * double speed. The block has to be allocated before a window can be set up.
 */
#include "game/ui/MenuWindows.h"

#include "core/Log.h"
#include "core/console/ConsoleTiming.h"
#include "game/base/GameHeap.h"
#include "game/base/ViewContext.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuModuleData.h"
#include "game/ui/MenuText.h"
#include "render/gpu/SoftwareGpu.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace OV::Game {

MenuWindowBlock* g_MenuWindowBlock = nullptr;
MenuWindowDrawState g_MenuWindowDraw{};

// Indexed by icon number minus one. Icon 1 is 0x6050, so its 16 by 16 picture starts at u 80, v
// 96.
const std::array<uint16_t, kMenuIconCount> kMenuIconTable = {
    0x6050, 0x6090, 0x60A0, 0x6070, 0x6080, 0x60B0, 0x60D0, 0x6060, 0x7030, 0x7080, 0x7000,
    0x7010, 0x7020, 0x60E0, 0x7040, 0x7050, 0x7060, 0x7070, 0x7080, 0x7090, 0x70A0, 0x6020,
    0x70B0, 0x8078, 0x8088, 0x8098, 0x80A8, 0x80B8, 0x80C8, 0x80D8, 0x80E8, 0x8060, 0x8050};

namespace {

// Icons 1..23 sit inside the bar and move the text right; icons 24..33 hang 12 pixels left of the
// bar and leave the text where it is.
constexpr int32_t kIconsPushingText = 23;
// Packed as GPU command words hold them, with red in the low byte: 0x6B4100 is red 0, green 65,
// blue 107.
constexpr uint32_t kNormalRight = 0x6B4100, kHighlightRight = 0x6C8219;
constexpr uint32_t kNormalLeft = 0x330500, kHighlightLeft = 0x262801;

// The range is tested before the block, so a bad number is logged as such even while the menu is
// closed. The message spells out 0..39 and has to change together with kMenuWindowCount.
bool ValidWindow(int32_t n, const char* what) {
    if (n >= 0 && n < kMenuWindowCount) {
        if (g_MenuWindowBlock != nullptr) return true;
        Core::LogFormat(Core::LogLevel::Warn, "menu", "{}: no menu window block is open", what);
        return false;
    }
    Core::LogFormat(Core::LogLevel::Warn, "menu", "{}: window {} is outside 0..39; refused", what, n);
    return false;
}

// Checks nothing: the caller must already know that the block is open and n is within it.
MenuWindow& Window(int32_t n) { return g_MenuWindowBlock->windows[size_t(n)]; }

void SlideOut(MenuWindow& w) {
    // A free slot stays free; giving it a sliding state would bring an unused window back to life.
    // A window sent out this way ends at rest at x 320, past the screen, and its slot is not
    // freed.
    if (w.state == kWindowFree) return;
    w.state = kWindowSlideX;
    w.targetX = kMenuScreenRight;
}

void StretchToRightEdge(MenuWindow& w) {
    // Keeps a bar bound for the right side touching the screen edge while it slides. At x 200 a
    // 100-pixel bar becomes 120 wide; left of x 155 the width is set to 165, which still fits the
    // byte field.
    if (w.targetX > 154 && w.width < kMenuScreenRight - w.x) w.width = uint8_t(w.x < 155 ? 165 : (320 - w.x) & 0xFF);
}

int32_t LayerOf(const MenuWindow& w) {
    // The slot number comes from the address, so w must be an element of the open block and not a
    // copy of one.
    const auto index = &w - g_MenuWindowBlock->windows.data();
    return index >= 32 ? kMenuLayerPopups : kMenuLayerRows;
}

// The pair of bar colours: A the right end at mix 0, B the left end.
void BarColours(int32_t colour, uint32_t& a, uint32_t& b) {
    if (colour <= 8) {
        a = BlendColor(kNormalRight, kHighlightRight, 128, colour);
        b = BlendColor(kNormalLeft, kHighlightLeft, 128, colour);
        return;
    }
    // Colours 16, 24, 32 and 40 select entries 0..3, and the clamp sends other values to the
    // nearest entry: 9 gives 9 / 8 - 2 = -1, hence 0. The left colours fill the first four table
    // places, the right colours the next four.
    const size_t entry = size_t(std::clamp(colour / 8 - 2, 0, 3));
    b = g_MenuModuleTables.barColours[entry];
    a = g_MenuModuleTables.barColours[entry + 4];
}

int32_t MixLevel(const MenuWindow& w) {
    // 8 is full highlight. A restricted window ignores selection and shows only what is left of
    // its fade, capped at 8 because the blends work in eighths.
    return (w.selected != 0 || w.alwaysHighlighted != 0) && w.restricted == 0 ? 8 : std::min<int32_t>(w.fadeLevel, 8);
}

// An explicit textPalette wins over restricted. With textPalette 0, a restricted value of 1 gives
// row 7 and 0 gives row 4; textPalette 1 gives row 5.
int32_t GlyphPalette(const MenuWindow& w) { return 4 + (w.textPalette != 0 ? w.textPalette : 3 * w.restricted); }

int32_t TextStartX(const MenuWindow& w) {
    // 22 is the 16-pixel icon plus the usual 6-pixel margin.
    return w.x + (w.icon >= 1 && w.icon <= kIconsPushingText ? 22 : 6);
}

// Calls glyph(code, x) for each glyph of the stored text and returns the pen's end.
template <typename F>
int32_t WalkWindowText(const MenuWindow& w, int32_t x, F&& glyph) {
    // The array size bounds the walk even if no end byte is met. A pen move takes its operand
    // along, so an operand is never read as a glyph or as the end; it is an unsigned step to the
    // right.
    for (size_t i = 0; i < w.text.size();) {
        const uint8_t code = w.text[i];
        if (code == kMenuTextEnd) break;
        if (code == kTextPenMove) {
            if (i + 1 < w.text.size()) x += w.text[i + 1];
            i += 2;
            continue;
        }
        x = glyph(code, x);
        ++i;
    }
    return x;
}

void EmitShadow(PacketTag* entry, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Word 0 of a packet is its tag, so the payload starts at p[1]. Command 0x60 with colour 0 is
    // an opaque black rectangle. When no packet is returned the shape is left out.
    if (PacketTag* p = EmitPacket(entry, 3)) {
        p[1] = 0x60000000u;
        p[2] = PackScreenXY(x, y);
        p[3] = PackScreenXY(width, height);
    }
}

void EmitBar(PacketTag* entry, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t left, uint32_t right,
             bool semi) {
    if (PacketTag* p = EmitPacket(entry, 10)) {
        // Turns dithering on for the shaded quad; the last word turns it off again so that packets
        // drawn afterwards are not dithered.
        p[1] = 0xE1000200u;
        p[2] = (semi ? 0x3A000000u : 0x38000000u) | (left & 0xFFFFFF);
        // Corners go top left, top right, bottom left, bottom right, the order a GPU quad needs.
        // Giving both left corners one colour and both right corners the other makes the shading
        // purely horizontal.
        p[3] = PackScreenXY(x, y);
        p[4] = right & 0xFFFFFF;
        p[5] = PackScreenXY(x + width, y);
        p[6] = left & 0xFFFFFF;
        p[7] = PackScreenXY(x, y + height);
        p[8] = right & 0xFFFFFF;
        p[9] = PackScreenXY(x + width, y + height);
        p[10] = 0xE1000000u;
    }
}

void FinishDrawnFrame(MenuWindow& w) {
    // Runs only for windows that are really drawn, so hidden or off-screen windows keep their
    // fade. A colour of 1 climbs to 8 in seven drawn frames and stops there, since 8 is outside
    // the tested range.
    if (w.fadeLevel != 0) --w.fadeLevel;
    if (w.colour >= 1 && w.colour <= 7) w.colour = uint8_t((w.colour + 1) % 16);
}

std::string RightAligned(uint32_t value) { return "#" + std::to_string(value); }

void DrawNumbers(const MenuWindow& w) {
    PacketTag* front = MenuEntry(LayerOf(w) + kMenuTextOffset);
    if (w.maximum != 0) {
        // The anchor for the "number/maximum" pair. Apart from 126-wide bars it travels at 19/16
        // of the window's speed: x 16 puts it at 115, x 180 at 309.
        const int32_t ax = w.width == 126 ? w.x + 116 : (w.x * 19) / 16 + 96, ay = w.y + 1;
        DrawAsciiText(RightAligned(w.maximum).c_str(), PackScreenXY(ax, ay), kTextNeutral, front);
        DrawAsciiText("/", PackScreenXY(ax - 30, ay), kTextNeutral, front);
        DrawAsciiText(RightAligned(w.number).c_str(), PackScreenXY(ax - 30, ay), kTextNeutral, front);
        // Only a window in the top row at y 18 and left of x 96 also shows extraNumber, 32 pixels
        // further right after a dash. ShowMenuInfoPopup fills that field in window 31.
        if (w.y == 18 && w.x < 96) {
            DrawAsciiText(RightAligned(w.extraNumber).c_str(), PackScreenXY(ax + 32, ay), kTextNeutral, front);
            DrawAsciiText("-", PackScreenXY(ax, ay), kTextNeutral, front);
        }
    } else if (w.number != 0) {
        DrawBcdDigits(0, w.x + w.width - 16, w.y + 3, w.number, front);
    }
}

void DrawDecorations(const MenuWindow& w) {
    PacketTag* front = MenuEntry(LayerOf(w) + kMenuTextOffset);
    // Tags run right to left in the texture: tag 1 is at u 96, tag 6 at u 16.
    if (w.tag >= 1 && w.tag <= 6)
        DrawMenuSprite(kMenuArtDrawMode, w.x - 24, w.y - 3, 112 - 16 * w.tag, 128, 16, 16, kPaletteIconHigh, 128,
                       front);
    if (w.marker != 0) {
        // The low two bits pick one of four columns and bit 2 the other texture page: marker 6
        // gives k 5, so column 1 (u 16) of the high page.
        const int32_t k = w.marker - 1;
        DrawMenuSprite((k & 4) != 0 ? kMenuArtDrawModeHigh : kMenuArtDrawMode, w.x + 5, w.y - 2, (k & 3) * 16, 128,
                       16, 16, kPaletteMarker, 128, front);
    }
    // The upper bound protects the table lookup. ShowMenuInfoPopup stores a six-bit value here,
    // which can reach 63.
    if (w.icon >= 1 && w.icon <= kMenuIconCount) {
        const uint16_t uv = kMenuIconTable[size_t(w.icon - 1)];
        const bool high = w.icon > kIconsPushingText;
        DrawMenuSprite(kMenuArtDrawMode, w.x - (high ? 12 : 0), w.y - 2, uv & 0xFF, uv >> 8, 16, 16,
                       high ? kPaletteIconHigh : kPaletteIconLow, w.selected != 0 ? 128 : 64, front);
    }
    if (w.gemKind >= 1 && w.gemKind <= 7) {
        // Gems lie in columns of three, 8 pixels apart: kind 5 gives g 4, so column 1, row 1, at u
        // 224, v 208.
        const int32_t g = w.gemKind - 1;
        DrawMenuSprite(kMenuArtDrawMode, w.x + 13, w.y - 3, 216 + 8 * (g / 3), 200 + 8 * (g % 3), 7, 7,
                       w.gemKind == 3 ? kPaletteCursorBlink : kPaletteArrow, 128, front);
    }
}

}  // namespace

bool AllocateMenuWindowBlock() {
    // A second call keeps the open block and its windows as they are.
    if (g_MenuWindowBlock != nullptr) return true;
    void* block = GameHeapAllocTop(sizeof(MenuWindowBlock));
    if (block == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "menu", "no room in the game heap for the menu windows ({} bytes)",
                        sizeof(MenuWindowBlock));
        return false;
    }
    // Zero is kWindowFree, so clearing the block also marks all forty slots free.
    std::memset(block, 0, sizeof(MenuWindowBlock));
    g_MenuWindowBlock = static_cast<MenuWindowBlock*>(block);
    return true;
}

void FreeMenuWindowBlock() {
    if (g_MenuWindowBlock == nullptr) return;
    GameHeapFreeTop(g_MenuWindowBlock);
    g_MenuWindowBlock = nullptr;
}

void FreeMenuWindows() { FreeMenuWindowBlock(); }

MenuWindow* GetMenuWindow(int32_t n) {
    // Same test as ValidWindow but without logging, so it can be used to ask whether a window is
    // there.
    if (g_MenuWindowBlock == nullptr || n < 0 || n >= kMenuWindowCount) return nullptr;
    return &Window(n);
}

int32_t CopyMenuWindowText(MenuWindow& w, std::span<const uint8_t> source) {
    int32_t stored = 0;
    // At most 30 codes, which leaves index 30 for the end byte.
    constexpr int32_t kLimit = kMenuWindowTextStored - 1;
    for (size_t i = 0; i < source.size();) {
        const uint8_t code = source[i];
        if (code == kTextEnd) break;
        if (code == kTextPenMove) {
            // A pen move is stored whole or not at all. With 29 codes stored the pair would need
            // 31, so the copy ends there instead of leaving a code without its operand.
            if (i + 1 >= source.size() || stored + 2 > kLimit) break;
            w.text[size_t(stored++)] = code;
            w.text[size_t(stored++)] = source[i + 1];
            i += 2;
            continue;
        }
        ++i;
        if (code > 228) continue;
        if (stored + 1 > kLimit) break;
        w.text[size_t(stored++)] = code;
    }
    w.text[size_t(stored)] = kMenuTextEnd;
    return stored;
}

MenuWindow* SetupMenuWindow(int32_t n, int32_t x, int32_t y, int32_t width, int32_t colour,
                            std::span<const uint8_t> text) {
    if (!ValidWindow(n, "SetupMenuWindow")) return nullptr;
    MenuWindow& w = Window(n);
    // Every field is reset first, so selected, icon, numbers, label and targets have to be set
    // after this call. The window is at rest where it was put; to make it slide in, the caller
    // changes state and target through the returned pointer, which is valid only while the block
    // is open.
    w = MenuWindow{};
    w.state = kWindowAtRest;
    w.x = int16_t(x);
    w.y = int16_t(y);
    w.width = uint8_t(width);
    w.colour = uint8_t(colour);
    CopyMenuWindowText(w, text);
    return &w;
}

void HideMenuWindow(int32_t n) {
    // Vanishes at once, without a slide, and leaves the slot free.
    if (ValidWindow(n, "HideMenuWindow")) Window(n).state = kWindowFree;
}

void CloseMenuWindow(int32_t n) {
    if (ValidWindow(n, "CloseMenuWindow")) SlideOut(Window(n));
}

int32_t CloseOtherMenuWindows(int32_t n) {
    if (g_MenuWindowBlock == nullptr) return n;
    // Pop-ups 32..39 are left alone. An n outside 0..31 excepts nothing, so all the rows slide
    // out.
    for (int32_t k = 0; k < 32; ++k)
        if (k != n) SlideOut(Window(k));
    return n;
}

void CloseMenuWindowsExcept5() { CloseOtherMenuWindows(5); }

void CloseMenuWindowBank(int32_t row, int32_t bank) {
    if (bank < 0 || bank > 2 || row < 0 || row > 9) {
        Core::LogFormat(Core::LogLevel::Warn, "menu", "CloseMenuWindowBank: row {} of bank {} is no list row", row,
                        bank);
        return;
    }
    if (!ValidWindow(10 * bank + row, "CloseMenuWindowBank")) return;
    // Clears this bank and the ones after it, the chosen row included, so the row's own motion
    // must be set afterwards. For row 3 of bank 1, windows 10..29 are sent out, then window 13 is
    // redirected to x 180 and y 34.
    for (int32_t k = 10 * bank; k < 30; ++k) SlideOut(Window(k));
    MenuWindow& w = Window(10 * bank + row);
    w.state = kWindowSlideXThenY;
    w.targetX = 180;
    w.secondTargetY = int16_t(18 + 16 * bank);
    // Starts the climb from normal to highlight colour that the drawing carries on by itself.
    if (w.colour == 0) w.colour = 1;
}

void PinMenuWindowAsTitle(int32_t n) {
    if (!ValidWindow(n, "PinMenuWindowAsTitle")) return;
    // Window 31 is the backing that slides to x 16 while window n moves up or down to y 18. In the
    // vertical slide targetX holds a y value.
    MenuWindow& title = Window(31);
    title.state = kWindowSlideX;
    title.width = 164;
    title.targetX = 16;
    MenuWindow& w = Window(n);
    w.state = kWindowSlideY;
    w.targetX = 18;
}

void DismissPopupWindow(int32_t k) {
    if (k < 0 || k > 7 || !ValidWindow(32 + k, "DismissPopupWindow")) return;
    MenuWindow& w = Window(32 + k);
    // A free pop-up must stay free, or the collapse state would make it appear again.
    if (w.state == kWindowFree) return;
    w.state = kWindowCollapse;
    // The target is just past the left edge, and arriving there frees the slot. A 165-wide bar at
    // x 155 has 320 pixels to go and is gone after ten steps of 32.
    w.targetX = int16_t(-int32_t(w.width));
}

void DismissOtherPopupWindows(int32_t k) {
    // A k outside 0..7 excepts nothing, so all eight pop-ups are dismissed.
    for (int32_t j = 0; j < 8; ++j)
        if (j != k) DismissPopupWindow(j);
}

void ShowMenuInfoPopup(int32_t n, std::span<const uint8_t> name, std::span<const uint8_t> description,
                       uint32_t value, int32_t count) {
    MenuWindow* w = SetupMenuWindow(n, 155, 18, 165, 0, name);
    if (w == nullptr) return;
    w->selected = 1;
    // The top six bits of value are the icon and bits 16..18 the gem kind: 0x14030000 gives icon 5
    // and gem 3.
    w->icon = uint8_t(value >> 26);
    w->gemKind = uint8_t((value >> 16) & 7);
    ShowMenuHelpText(description);
    // Needs no check of its own, since the setup above succeeds only with an open block. The
    // number appears in the title bar, not in this pop-up.
    Window(31).extraNumber = uint16_t(count + 1);
}

int32_t ShowMenuSubtitle(std::span<const uint8_t> text) {
    // Starts just off the right edge and slides to x 180, where 140 pixels reach the edge exactly.
    // Colour 9 picks the first table pair and, being above 7, does not animate.
    MenuWindow* w = SetupMenuWindow(10, 320, 34, 140, 9, text);
    if (w == nullptr) return 0;
    w->state = kWindowSlideX;
    w->targetX = 180;
    w->selected = 1;
    w->textPalette = 1;
    return int32_t(std::find(w->text.begin(), w->text.end(), kMenuTextEnd) - w->text.begin());
}

bool AreMenuWindowsIdle() {
    if (g_MenuWindowBlock == nullptr) return true;
    // Relies on the enum order: free and at rest come before all the moving states.
    return std::none_of(g_MenuWindowBlock->windows.begin(), g_MenuWindowBlock->windows.end(),
                        [](const MenuWindow& w) { return w.state >= kWindowSlideX; });
}

bool AreMenuWindowGroupIdle(bool popups) {
    if (g_MenuWindowBlock == nullptr) return true;
    for (int32_t k = popups ? 32 : 0; k < (popups ? 40 : 32); ++k)
        if (Window(k).state >= kWindowSlideX) return false;
    return true;
}

int32_t EaseMenuPosition(int32_t pos, int32_t target) {
    // Distances shrink through the step table. The first entry from index 2 up that is at least d
    // marks the current step, and the entry before it is the new distance. If neighbouring entries
    // were 40 and 60, a window at 235 bound for 180 (distance 55) would move to 220. Distances
    // beyond the searched entries continue from entry 16.
    const int32_t d = std::abs(pos - target);
    if (d == 0) return target;
    const auto& steps = g_MenuModuleTables.slideSteps;
    int32_t k = 16;
    for (int32_t j = 1; j <= 15; ++j)
        if (steps[size_t(j + 1)] >= d) {
            k = j;
            break;
        }
    const int32_t remaining = steps[size_t(k)];
    // A table that would not bring the window nearer ends the slide.
    if (remaining >= d) return target;
    return pos > target ? target + remaining : target - remaining;
}

void StepMenuWindowMotion(MenuWindow& w) {
    switch (w.state) {
        case kWindowSlideX:
            // Rightward motion is a constant 32 pixels a step, clamped to the target; leftward
            // motion is eased.
            if (w.x < w.targetX)
                w.x = int16_t(std::min(w.x + 32, int32_t(w.targetX)));
            else if (w.x > w.targetX)
                w.x = int16_t(EaseMenuPosition(w.x, w.targetX));
            // Must follow the move, because the width is worked out from the new x.
            StretchToRightEdge(w);
            if (w.x == w.targetX) w.state = kWindowAtRest;
            break;
        case kWindowSlideY:
            w.y = int16_t(EaseMenuPosition(w.y, w.targetX));
            if (w.y == w.targetX) w.state = kWindowAtRest;
            break;
        case kWindowSlideXThenY:
            // The vertical part begins on the step after x has arrived. An eased position changes
            // until it equals its target, so an unchanged y means the window is there, and rest
            // comes one step after arrival.
            if (w.x != w.targetX) {
                w.x = int16_t(EaseMenuPosition(w.x, w.targetX));
                StretchToRightEdge(w);
            } else {
                const int16_t y = int16_t(EaseMenuPosition(w.y, w.secondTargetY));
                if (y == w.y) w.state = kWindowAtRest;
                w.y = y;
            }
            break;
        case kWindowCollapse:
            if (w.x > w.targetX) {
                w.x = int16_t(std::max(w.x - 32, int32_t(w.targetX)));
                // Once the whole bar is left of the screen the slot is freed, even if the target
                // lies further out.
                if (w.x <= -int32_t(w.width)) {
                    w.state = kWindowFree;
                    break;
                }
            } else if (w.x < w.targetX) {
                w.x = int16_t(EaseMenuPosition(w.x, w.targetX));
            }
            // Collapsing to a visible target leaves the window at rest; a negative target frees
            // it.
            if (w.x == w.targetX) w.state = w.targetX >= 0 ? kWindowAtRest : kWindowFree;
            break;
        default: break;
    }
}

uint32_t ComputeMenuWindowShade(int32_t t, int32_t colour, int32_t brightness) {
    uint32_t a = 0, b = 0;
    BarColours(colour, a, b);
    // t 0 gives the right-end colour and 8 the left-end colour; values outside are clamped.
    return BlendColor(a, b, brightness, std::clamp(t, 0, 8));
}

void DrawMenuWindow(MenuWindow& w) {
    if (w.state == kWindowFree || g_MenuWindowBlock == nullptr) return;
    const int32_t layer = LayerOf(w);
    const int32_t a = MixLevel(w);
    uint32_t ca = 0, cb = 0;
    BarColours(w.colour, ca, cb);
    // The two mixes are opposites, so at level 0 each end has its own colour and at level 8 the
    // ends are swapped.
    const uint32_t left = BlendColor(ca, cb, 128, 8 - a), right = BlendColor(ca, cb, 128, a);
    EmitShadow(MenuEntry(layer + kMenuShadowOffset), w.x + 2, w.y + 2, w.width, 12);
    EmitBar(MenuEntry(layer + kMenuBarOffset), w.x, w.y, w.width, 12, left, right, false);
    // The glyph style is global, so it has to be set before this window's first glyph.
    SetGameTextGlyphStyle(GlyphPalette(w));
    PacketTag* text = MenuEntry(layer + kMenuTextOffset);
    WalkWindowText(w, TextStartX(w), [&](uint8_t code, int32_t x) { return DrawGameTextGlyph(code, x, w.y, text); });
    if (w.label != nullptr) DrawAsciiTextPlain(w.label, PackScreenXY(w.x - 10, w.y + 1), MenuEntry(kMenuLayerFront));
    // Comes last so that this frame is drawn with the values from before the step.
    FinishDrawnFrame(w);
}

void DrawMenuWindowWithArrow(MenuWindow& w) {
    if (w.state == kWindowFree || g_MenuWindowBlock == nullptr) return;
    const uint32_t vblank = Core::GetRootCounterState().vblankCount;
    // Several arrow windows share this counter; comparing the vertical blank count keeps it to one
    // step per blank however many are drawn.
    if (vblank != g_MenuWindowDraw.arrowVblank) {
        g_MenuWindowDraw.arrowVblank = vblank;
        g_MenuWindowDraw.arrowCounter = (g_MenuWindowDraw.arrowCounter + 1) % 12;
    }
    const bool up = w.arrowKind == 1;
    const int32_t layer = LayerOf(w);
    PacketTag* text = MenuEntry(layer + kMenuTextOffset);
    // The arrow waits until its group has stopped moving. A window at x 0 waits for the pop-ups,
    // any other for windows 0..31.
    if (AreMenuWindowGroupIdle(w.x == 0)) {
        // Counts 0..11 become an offset of 0, 1 or 2 pixels, each held for four counts.
        const int32_t bob = g_MenuWindowDraw.arrowCounter / 4;
        DrawMenuSprite(kMenuArtDrawMode, w.x != 0 ? w.x - 14 : 126, w.y - 2 + (up ? -bob : bob), up ? 0 : 16, 48, 16,
                       16, kPaletteArrow, 128, MenuEntry(kMenuLayerFront));
    }
    // The text in one-pixel slices that fade toward the hidden side.
    SetGameTextGlyphStyle(GlyphPalette(w));
    WalkWindowText(w, TextStartX(w), [&](uint8_t code, int32_t x) {
        const int32_t index = int32_t(code) + g_GameTextGlyphStyle.bank * kFontBankGlyphs;
        if (code == kTextSpace || index >= kGameFontGlyphs) return x + 6;
        const uint16_t clut = uint16_t(0x3780 | ((g_GameTextGlyphStyle.palette + 52) & 63));
        for (int32_t row = 0; row < 12; ++row) {
            // 128 is full brightness. With rows above, the top slice is 8 and the bottom one 96;
            // with rows below it is the reverse.
            const int32_t brightness = up ? 8 * (row + 1) : 96 - 8 * row;
            if (PacketTag* p = EmitPacket(text, 5)) {
                p[1] = kGlyphDrawMode;
                p[2] = 0x66000000u | uint32_t(brightness) * 0x010101u;
                p[3] = PackScreenXY(x, w.y + row);
                // The font has 21 cells of 12 by 12 pixels in a row: index 30 is in row 1, column
                // 9, so u is 108 and v is 12 plus the slice.
                p[4] = (uint32_t(clut) << 16) | (uint32_t(((index / 21) * 12 + row) & 0xFF) << 8) |
                       uint32_t((index % 21) * 12);
                p[5] = PackScreenXY(12, 1);
            }
        }
        return x + GameFontAdvance(index);
    });
    // The bar as twelve semi-transparent lines, then the screen under it strip by strip.
    const int32_t a = MixLevel(w);
    PacketTag* bar = MenuEntry(layer + kMenuBarOffset);
    const Render::GpuDisplayState& display = Render::GetSoftwareGpu().display;
    for (int32_t row = 0; row < 12; ++row) {
        const int32_t mix = up ? 32 + 8 * row : 120 - 8 * row;
        if (PacketTag* p = EmitPacket(bar, 4)) {
            p[1] = 0x52000000u | (ComputeMenuWindowShade(8 - a, w.colour, mix) & 0xFFFFFF);
            p[2] = PackScreenXY(w.x, w.y + row);
            p[3] = ComputeMenuWindowShade(a, w.colour, mix) & 0xFFFFFF;
            // GPU lines include their end point, hence the -1 to cover exactly width pixels.
            p[4] = PackScreenXY(w.x + w.width - 1, w.y + row);
        }
        // The opposite ramp to mix: the two add up to 152 in each row, so the screen shows through
        // where the bar is dark.
        const int32_t strip = up ? 120 - 8 * row : 32 + 8 * row;
        // Texture coordinates have only eight bits, so a bar from x 128 on reads from a page 128
        // pixels further right. At x 200 u is then 72, and a 120-pixel strip ends at 192, still
        // inside the page. Bit 8 of v goes into the page and the rest into the coordinate.
        const int32_t pageX = display.x + (w.x < 128 ? 0 : 128), v = display.y + w.y + row;
        if (PacketTag* p = EmitPacket(MenuEntry(layer + kMenuShadowOffset), 5)) {
            p[1] = Render::DrawModeWord(false, false, Render::MakeTexturePageId(2, 0, pageX, v & 0x100));
            p[2] = 0x66000000u | uint32_t(strip) * 0x010101u;
            p[3] = PackScreenXY(w.x, w.y + row);
            p[4] = (uint32_t(v & 0xFF) << 8) | uint32_t((w.x - (pageX - display.x)) & 0xFF);
            p[5] = PackScreenXY(w.width, 1);
        }
    }
    if (up) EmitShadow(MenuEntry(layer + kMenuShadowOffset), w.x + 2, w.y + 2, w.width, 12);
    FinishDrawnFrame(w);
}

void DrawMenuWindowGradient(MenuWindow& w) {
    if (w.state == kWindowFree || g_MenuWindowBlock == nullptr) return;
    MenuWindowDrawState& d = g_MenuWindowDraw;
    // Steps only when the draw buffer has changed, so several windows in one frame share a single
    // step.
    if (g_DrawBufferIndex != d.gradientBuffer) {
        d.gradientBuffer = g_DrawBufferIndex;
        d.gradientCounter = (d.gradientCounter + 1) % 12;
    }
    const bool kind1 = w.arrowKind == 1;
    const int32_t layer = LayerOf(w);
    // The arrow: kind 1 bobs down, the others up.
    if (w.arrowKind != 0 && w.state == kWindowAtRest && w.x < 128) {
        const int32_t bob = d.gradientCounter / 4;
        DrawMenuSprite(kMenuArtDrawMode, w.x - 16, w.y - 2 + (kind1 ? bob : -bob), kind1 ? 0 : 16, 48, 16, 16,
                       kPaletteArrow, 128, MenuEntry(kMenuLayerFront));
    }
    SetGameTextGlyphStyle(GlyphPalette(w));
    PacketTag* text = MenuEntry(layer + kMenuTextOffset);
    WalkWindowText(w, w.x + 6, [&](uint8_t code, int32_t x) { return DrawGameTextGlyph(code, x, w.y, text); });
    // With no width there is text only; the fade does not count down either.
    if (w.width == 0) return;
    // Unlike MixLevel, this takes no notice of selected, alwaysHighlighted or restricted.
    const int32_t a = std::min<int32_t>(w.fadeLevel, 8);
    PacketTag* bar = MenuEntry(layer + kMenuBarOffset);
    for (int32_t row = 0; row < 12; ++row) {
        const int32_t level = kind1 ? 32 + 8 * row : 120 - 8 * row;
        if (PacketTag* p = EmitPacket(bar, 4)) {
            p[1] = 0x52000000u | (ComputeMenuWindowShade(8 - a, w.colour, level) & 0xFFFFFF);
            p[2] = PackScreenXY(w.x, w.y + row);
            p[3] = ComputeMenuWindowShade(a, w.colour, level) & 0xFFFFFF;
            p[4] = PackScreenXY(w.x + w.width - 1, w.y + row);
        }
    }
    if (kind1)
        EmitThreeWordPacket(bar, 0x40000000u | (ComputeMenuWindowShade(a, w.colour, 128) & 0xFFFFFF),
                            PackScreenXY(w.x, w.y + 12), PackScreenXY(w.x + w.width - 1, w.y + 12));
    if (w.fadeLevel > 0) --w.fadeLevel;
    // The screen under the bar, line by line from the other draw buffer's half of VRAM.
    const int32_t otherX = g_DrawBufferIndex != 0 ? 0 : 320;
    const int32_t pageX = otherX + (w.x < 128 ? 0 : 128);
    for (int32_t row = 0; row < 12; ++row) {
        const int32_t strip = kind1 ? 120 - 8 * row : 32 + 8 * row;
        const int32_t v = w.y + row;
        if (PacketTag* p = EmitPacket(MenuEntry(layer + kMenuShadowOffset), 5)) {
            p[1] = Render::DrawModeWord(false, false, Render::MakeTexturePageId(2, 0, pageX, v & 0x100));
            p[2] = 0x66000000u | uint32_t(strip) * 0x010101u;
            p[3] = PackScreenXY(w.x, w.y + row);
            p[4] = (uint32_t(v & 0xFF) << 8) | uint32_t((w.x - (pageX - otherX)) & 0xFF);
            p[5] = PackScreenXY(w.width, 1);
        }
    }
}

void DrawMenuWindows() {
    if (g_MenuWindowBlock == nullptr) return;
    for (MenuWindow& w : g_MenuWindowBlock->windows) {
        if (w.state == kWindowFree) continue;
        // Motion runs before the hidden test, so hidden windows still reach their targets and
        // AreMenuWindowsIdle can become true. The step may free the window, which is why the state
        // is tested again below.
        StepMenuWindowMotion(w);
        if (g_MenuWindowDraw.hidden || w.state == kWindowFree) continue;
        DrawNumbers(w);
        // A window parked at the right edge draws no bar, so its fade and colour stand still too.
        if (w.x < kMenuScreenRight) {
            if (w.arrowKind != 0)
                DrawMenuWindowWithArrow(w);
            else
                DrawMenuWindow(w);
            DrawDecorations(w);
        }
    }
}

void SetMenuWindowsHidden(bool hidden) {
    g_MenuWindowDraw.hidden = hidden;
    // The header goes with the windows.
    SetMenuHeaderMode(hidden ? 0 : 2);
}

void ResetMenuWindowsState() {
    // Only forgets the block; giving the memory back is the work of FreeMenuWindowBlock.
    g_MenuWindowBlock = nullptr;
    g_MenuWindowDraw = MenuWindowDrawState{};
}

}  // namespace OV::Game
