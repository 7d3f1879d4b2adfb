/*
 * Reads the coded text of message windows and draws it in three ways: typed out glyph by glyph,
 * scaled as a whole, or blended into the picture in video memory. All three walk the same codes
 * with their own pen position, font bank and palette, starting from the window's style.
 * DrawMessageWindowText also advances the window's typing position, arrow and speech counters, so
 * it is meant to run once per frame for a window. The scaled form changes nothing in the window;
 * the stamping form changes only the typing position, on a button press.
 */
#include "game/ui/MessageText.h"

#include "core/Log.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/TextureAnimation.h"
#include "game/base/ViewContext.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuText.h"
#include "game/ui/MessageWindows.h"
#include "render/gpu/SoftwareGpu.h"

#include <algorithm>
#include <span>

namespace OV::Game {

namespace {

// A press of any button in the low eight pad bits passes a wait mark or closes a finished text.
constexpr uint32_t kFaceAndShoulderButtons = 0xFF;

bool ValidWindow(int32_t window) { return window >= 0 && window < kMessageWindowCount; }

// The font of a window's style: bank 1 but for style 4; palette 4, or 0 with flags
// bit 0; style 2 bank 0 and palette 0.
void WindowFont(uint32_t flags, uint8_t& bank, uint8_t& palette) {
    // Flags bit 0 is also the lowest bit of the style, so odd styles get palette 0. Style 0 gives
    // bank 1, palette 4; style 4 gives bank 0, palette 4.
    const uint32_t style = flags & 15;
    bank = style == 4 ? 0 : 1;
    palette = (flags & 1) != 0 ? 0 : 4;
    if (style == 2) bank = 0, palette = 0;
}

// A text read position that returns from one inserted text (a number or a string slot).
struct TextCursor {
    // p and end always delimit the text being read now. The return pair is set only while an
    // insert is being read, and that is what Inserted tests.
    const uint8_t* p;
    const uint8_t* end;
    const uint8_t* returnP = nullptr;
    const uint8_t* returnEnd = nullptr;
    // Insert keeps pointers and no copy, so the digits must live as long as the cursor. The extra
    // byte holds the end code.
    std::array<uint8_t, kTextNumberCodesMax + 1> scratch{};

    bool AtEnd() const { return p >= end; }
    bool Inserted() const { return returnP != nullptr; }
    void Return() {
        // Call only while Inserted is true; otherwise the read position would become null.
        p = returnP;
        end = returnEnd;
        returnP = returnEnd = nullptr;
    }
    // Continues in the text; a second insert inside an insert is skipped (only one
    // return point is kept), and so is a slot that inserts itself.
    void Insert(std::span<const uint8_t> text) {
        if (Inserted() || text.empty()) return;
        returnP = p;
        returnEnd = end;
        p = text.data();
        end = text.data() + text.size();
    }
    void InsertNumber(uint8_t code, uint8_t operand) {
        // Tested before formatting, because the insert being read may itself be in scratch and
        // would be overwritten.
        if (Inserted()) return;
        std::array<uint8_t, kTextNumberCodesMax> digits{};
        const size_t n = FormatTextInsertNumber(code, operand, digits);
        std::copy_n(digits.begin(), n, scratch.begin());
        scratch[n] = kTextEnd;
        Insert(std::span<const uint8_t>(scratch.data(), n + 1));
    }
};

int32_t CentredX(const MessageWindow& w, const uint8_t* line, const uint8_t* end) {
    // Widths are measured in units of 6 pixels, and window widths in cells of 12. For 20 cells and
    // 10 units the line starts 120 - 30 = 90 pixels in, which leaves 90 on either side of its 60
    // pixels.
    const int32_t units = MeasureGameTextWidth(std::span<const uint8_t>(line, size_t(std::max<ptrdiff_t>(end - line, 0))));
    return w.textX + w.width * 6 - 3 * units;
}

}  // namespace

void DrawMessageWindowText(int32_t window) {
    if (!ValidWindow(window)) return;
    MessageWindow& w = g_MessageWindows[size_t(window)];
    if (w.typingPosition == kTypingNone || w.text == nullptr || w.textEnd == nullptr) return;
    // Cleared on every call and set again only when the reading gets as far as the end code.
    w.flags &= ~kWindowTextShown;
    uint8_t basePalette = 0;
    // Layout codes change the global style while the text is read, so each call starts again from
    // the window's own font.
    WindowFont(w.flags, g_GameTextGlyphStyle.bank, basePalette);
    g_GameTextGlyphStyle.palette = basePalette;
    g_GameTextGlyphStyle.shade = w.brightness;
    PacketTag* entry = MessageWindowEntry(window);

    const bool pressed = (g_Pads.pressed & kFaceAndShoulderButtons) != 0;
    const bool all = w.typingPosition == kTypingRead;
    // The whole page is read again on each call, and remaining is the budget that decides how far.
    // The typing position grows between calls, which makes the text appear gradually.
    int32_t remaining = w.typingPosition, step = 1, glyphs = 0, x = w.textX, y = w.textY;
    uint8_t sound = 0;
    bool centring = false, passedWait = false, ended = false, stopped = false, waiting = false;
    TextCursor c{w.text, w.textEnd};
    // A glyph takes one reveal step; false once it used up the rest.
    const auto reveal = [&] {
        // The glyph has already been drawn when this runs, so the one that uses up the budget
        // still shows. Position 3 at cost 1 goes 3, 2, 1 and stops after the third glyph. A cost
        // of 0 reveals glyphs for free.
        ++glyphs;
        if (all || step == 0) return true;
        if (step >= remaining) return false;
        remaining -= step;
        return true;
    };
    while (!stopped) {
        if (c.AtEnd()) {
            if (!c.Inserted()) break;
            c.Return();
            continue;
        }
        const uint8_t code = *c.p;
        const size_t n = GameTextCodeLength(code);
        // A two-byte code cut off by the end of its text counts as the end, so the operand is
        // never read from beyond it.
        if (c.p + n > c.end) {
            if (!c.Inserted()) break;
            c.Return();
            continue;
        }
        const uint8_t operand = n == 2 ? c.p[1] : 0;
        c.p += n;
        // Remembers whether the code just before this one was a passed wait mark; any other code
        // in between clears it.
        const bool wasWait = passedWait;
        passedWait = false;
        if (IsGameTextGlyph(code)) {
            x = DrawGameTextGlyph(code, x, y, entry);
            stopped = !reveal();
        } else if (code == kTextPageEnd) {
            // A page end inside an insert is ignored, since moving w.text there would lose the
            // window's own text.
            if (c.Inserted()) continue;
            // The next call starts on the next page with one step revealed. This return skips the
            // typing, sound and speech updates below.
            w.text = c.p;
            w.typingPosition = 1;
            w.glyphsShown = uint16_t(glyphs);
            return;
        } else if (code == kTextWaitMark) {
            // A wait mark costs one step of the budget. After three glyphs, position 4 arrives
            // here with 1 left and waits; a press makes the position 5, so later calls pass the
            // mark without a press.
            if (all || remaining > 1) {
                if (!all) --remaining;
                passedWait = true;
            } else if (pressed) {
                ++w.typingPosition;
                passedWait = true;
            } else {
                // The arrow cycles 188, 187, 186 while the reader has not pressed.
                uint32_t phase = (w.flags >> kWindowArrowCounterShift) & 0xFF;
                DrawGameTextGlyph(kTextMoreArrowFirst + 2 - int32_t(phase / 8), x, y, entry);
                // The counter runs 0..23 at the speed of the frame pacing and is kept in eight
                // bits of the window's flags, so it lasts between calls.
                phase = (phase + uint32_t(std::max(g_FramePacing, 0))) % 24;
                w.flags = (w.flags & ~(0xFFu << kWindowArrowCounterShift)) | (phase << kWindowArrowCounterShift);
                stopped = waiting = true;
            }
        } else if (code == kTextEnd) {
            if (c.Inserted()) {
                c.Return();
                continue;
            }
            ended = true;
            w.flags |= kWindowTextShown;
            // A positive count has been rising while the speaker talks. Here it becomes minus
            // three quarters of itself, 40 turning into -30, and then climbs back to 0. Being
            // negative, it is not converted again on the next call.
            if (w.speechCountdown > 0) w.speechCountdown = int16_t(w.speechCountdown / 4 - w.speechCountdown);
            // A wait mark directly before the end has already had its press, so no second one is
            // asked for.
            if (pressed || wasWait) w.typingPosition = kTypingRead;
            break;
        } else if (code == kTextNewLine) {
            y += 13;
            // Each new line is centred anew, measured from the text that follows the code.
            x = centring ? CentredX(w, c.p, c.end) : w.textX;
        } else if (code == kTextTypingCost) {
            step = operand;
        } else if (code == kTextTypingSound) {
            sound = operand;
        } else if (code == kTextPenMove) {
            // Operands from 240 up are negative: 250 moves the pen 6 pixels left, while 16 moves
            // it 16 right.
            x += operand >= 240 ? -(256 - operand) : operand;
        } else if (code == kTextLayout) {
            // One code serves four purposes by operand. From 8 up it moves the pen down by an
            // eighth, so 24 means 3 pixels; 4 toggles centring; 5 and 6 choose the font bank; the
            // rest choose a palette, and operand 2 over base palette 4 gives 6.
            if (operand >= 8) {
                y += operand / 8;
            } else if (operand == 4) {
                centring = !centring;
                x = centring ? CentredX(w, c.p, c.end) : w.textX;
            } else if (operand == 5 || operand == 6) {
                g_GameTextGlyphStyle.bank = operand == 5 ? 1 : 0;
            } else {
                g_GameTextGlyphStyle.palette = uint8_t(operand | (basePalette & 4));
            }
        } else if (code == kTextMouthEnd) {
            if (w.speechCountdown > 0) w.speechCountdown = int16_t(-int32_t(operand));
        } else if (code == kTextInsertHex || code == kTextInsertDecimal) {
            c.InsertNumber(code, operand);
        } else if (code == kTextInsertString) {
            const std::span<const uint8_t> inserted = TextInsertString(operand);
            // A slot that holds the text being read would never end.
            if (inserted.data() != nullptr && inserted.data() <= c.p - 2 && c.p <= inserted.data() + inserted.size())
                continue;
            c.Insert(inserted);
        }
        if (!stopped && !all && remaining <= 0) stopped = true;
    }
    // Typing halts at a wait mark until the press.
    if (!ended && !waiting && w.typingPosition != kTypingRead)
        w.typingPosition = uint16_t(w.typingPosition + g_FramePacing / 2);
    // Sounds only when the number of visible glyphs has changed since the last call, so a halted
    // text is silent. The last sound code reached is the one used.
    if (glyphs != w.glyphsShown && sound != 0) Audio::PlaySfx(Audio::kSfxGroupSystem, sound);
    if ((w.flags & kWindowNoSpeaker) == 0) {
        // Counts up from either side of zero: a positive value grows during speech, a negative one
        // runs out. At 0 the speaker's texture animation is reset on each call.
        if (w.speechCountdown != 0)
            ++w.speechCountdown;
        else
            SetActorTextureAnimation(int32_t((w.flags >> kWindowSpeakerShift) & 31), 0, 0, 0);
    }
    w.glyphsShown = uint16_t(glyphs);
}

void DrawMessageWindowTextScaled(int32_t window, int32_t scale) {
    if (!ValidWindow(window)) return;
    const MessageWindow& w = g_MessageWindows[size_t(window)];
    if (w.text == nullptr || w.textEnd == nullptr || scale <= 0) return;
    uint8_t bank = 0, palette = 0;
    WindowFont(w.flags, bank, palette);
    const uint8_t basePalette = palette;
    PacketTag* entry = MessageWindowEntry(window);
    // Positions are 16.16 fixed point, 65536 being full size, in 64 bits so the products have
    // room. Half size, 32768, makes m 393216, or 6 pixels per glyph cell.
    const int64_t s = scale, m = 12 * s;
    // The left margin: the window's origin plus the scaled distance from window edge to text.
    const int64_t b = int64_t(w.originX) * 65536 + s * (w.textX - w.windowX);
    int64_t x = b, y = int64_t(w.originY) * 65536 + s * (w.textY - w.windowY);
    bool centring = false;
    const auto centred = [&](const uint8_t* line) {
        const int32_t units =
            MeasureGameTextWidth(std::span<const uint8_t>(line, size_t(std::max<ptrdiff_t>(w.textEnd - line, 0))));
        // The same centring as CentredX in scaled form, m / 4 being 3 text pixels: 20 cells and 10
        // units again give 90.
        return b + (m / 4) * (2 * w.width - units);
    };
    const uint32_t colour = uint32_t(w.brightness) * 0x010101u + 0x2C000000u;
    for (const uint8_t* p = w.text; p < w.textEnd;) {
        const uint8_t code = *p;
        const size_t n = GameTextCodeLength(code);
        if (p + n > w.textEnd) break;
        const uint8_t operand = n == 2 ? p[1] : 0;
        p += n;
        if (code == kTextEnd) break;
        if (IsGameTextGlyph(code)) {
            const int32_t cell = int32_t(code) + bank * kFontBankGlyphs;
            if (code != kTextSpace && cell < kGameFontGlyphs) {
                // Each corner is rounded from the exact position instead of adding a rounded size,
                // so rounding errors do not pile up along a line.
                const int32_t x0 = int32_t(x >> 16), y0 = int32_t(y >> 16);
                const int32_t x1 = int32_t((x + m) >> 16), y1 = int32_t((y + m) >> 16);
                const uint32_t u = uint32_t((cell % 21) * 12), v = uint32_t((cell / 21) * 12);
                const uint32_t clut = 0x3780u | ((palette + 52u) & 63u);
                if (PacketTag* q = EmitPacket(entry, 9)) {
                    q[1] = colour;
                    q[2] = PackScreenXY(x0, y0);
                    q[3] = clut << 16 | v << 8 | u;
                    q[4] = PackScreenXY(x1, y0);
                    q[5] = uint32_t(kGlyphDrawMode & 0x9FF) << 16 | v << 8 | (u + 12);
                    // In a textured quad the second coordinate word carries the texture page in
                    // its upper half, as the first carries the palette.
                    q[6] = PackScreenXY(x0, y1);
                    q[7] = (v + 12) << 8 | u;
                    q[8] = PackScreenXY(x1, y1);
                    q[9] = (v + 12) << 8 | (u + 12);
                }
            }
            x += int64_t(GameFontAdvance(cell)) * s;
        } else if (code == kTextPenMove) {
            x += operand >= 240 ? -(256 - operand) * m / 12 : operand * m / 12;
        } else if (code == kTextLayout) {
            if (operand >= 8)
                y += s * (operand / 8);
            else if (operand == 4) {
                centring = !centring;
                x = centring ? centred(p) : b;
            } else if (operand == 5 || operand == 6)
                bank = operand == 5 ? 1 : 0;
            else
                palette = uint8_t(operand | (basePalette & 4));
        } else if (code == kTextNewLine) {
            x = centring ? centred(p) : b;
            y += 13 * s;
        }
    }
}

void BlendGlyphIntoImage(uint16_t* image, int32_t stride, int32_t x, int32_t y, int32_t cell, int32_t palette,
                         int32_t weight) {
    if (image == nullptr || cell < 0 || cell >= kGameFontGlyphs) return;
    const Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    // Font pixels are 4 bits wide, four to a video memory word, so a 12-pixel cell is three words
    // across.
    const int32_t fontX = 832 + (cell % 21) * 3, fontY = (cell / 21) * 12;
    const int32_t paletteX = 16 * ((palette + 52) & 63), paletteY = 222;
    // 0 leaves the image as it is and 65536 replaces it with the glyph's colour. Nothing here
    // checks x and y against the image; the caller must keep the whole 12 by 12 cell inside.
    const int64_t w = std::clamp(weight, 0, 65536);
    for (int32_t row = 0; row < 12; ++row) {
        for (int32_t column = 0; column < 12; ++column) {
            const uint16_t texels = gpu.VramAt(fontX + column / 4, fontY + row);
            // Column 6 is in the second word at bit 8. Index 0 is the transparent background and
            // is skipped.
            const int32_t index = (texels >> ((column % 4) * 4)) & 15;
            if (index == 0) continue;
            const uint16_t target = gpu.VramAt(paletteX + index, paletteY);
            uint16_t& pixel = image[size_t((y + row) * stride + x + column)];
            uint16_t out = 0;
            for (int shift = 0; shift < 15; shift += 5) {
                const int64_t old = (pixel >> shift) & 31, to = (target >> shift) & 31;
                // Blends each five-bit channel separately: 10 toward 30 at weight 32768 gives 20.
                // Bit 15 of the result is always clear.
                out = uint16_t(out | (((old * (65536 - w) + to * w) >> 16) & 31) << shift);
            }
            pixel = out;
        }
    }
}

void StampMessageWindowText(int32_t window, int32_t weight) {
    if (!ValidWindow(window)) return;
    MessageWindow& w = g_MessageWindows[size_t(window)];
    if (w.text == nullptr || w.textEnd == nullptr) return;
    // The copied area is 10 pixels wider and 4 taller than the text cells, so these limits keep it
    // left of 320 and above 224.
    if (w.windowX < 0 || w.windowY < 0 || w.windowX + 12 * w.width >= 310 || w.windowY + 13 * w.lines >= 220) return;
    const int32_t width = 12 * w.width + 10, height = 13 * w.lines + 4;
    // Two bytes per pixel, held only during this call: 20 cells by 3 lines is 250 by 43 pixels, or
    // 21500 bytes.
    auto* pixels = static_cast<uint16_t*>(GameHeapAllocTop(uint32_t(width * height * 2)));
    if (pixels == nullptr) {
        Core::LogFormat(Core::LogLevel::Warn, "message", "no room in the game heap to stamp window {} ({} bytes); skipped",
                        window, width * height * 2);
        return;
    }
    const Render::ScreenRect rect{int16_t(w.windowX + Render::GetSoftwareGpu().display.x), w.windowY, int16_t(width),
                                  int16_t(height)};
    // The present picture has to be fetched before the glyphs go in, because they are blended with
    // it and the whole rectangle is written back.
    Render::DownloadVramRect(rect, pixels);
    uint8_t bank = 1, palette = 0, ignored = 0;
    // Only the palette comes from the style; the bank starts at 1 and changes through layout codes
    // 5 and 6.
    WindowFont(w.flags, ignored, palette);
    const uint8_t basePalette = palette;
    bool centring = false;
    const int32_t left = w.textX - w.windowX;
    int32_t x = left, y = w.textY - w.windowY;
    for (const uint8_t* p = w.text; p < w.textEnd;) {
        const uint8_t code = *p;
        const size_t n = GameTextCodeLength(code);
        if (p + n > w.textEnd) break;
        const uint8_t operand = n == 2 ? p[1] : 0;
        p += n;
        if (code == kTextEnd) break;
        if (IsGameTextGlyph(code)) {
            const int32_t cell = int32_t(code) + bank * kFontBankGlyphs;
            // These limits keep the 12-pixel cell inside the image: x + 11 is at most width - 1
            // and y + 11 at most height - 1. A glyph outside is not drawn, but the pen still
            // advances.
            if (code != kTextSpace && x >= 0 && y >= 0 && x <= 12 * w.width - 2 && y <= 13 * w.lines - 8)
                BlendGlyphIntoImage(pixels, width, x, y, cell, palette, std::min(weight, 65536));
            x += GameFontAdvance(cell);
        } else if (code == kTextPenMove) {
            x += operand >= 240 ? -(256 - operand) : operand;
        } else if (code == kTextLayout) {
            if (operand >= 8)
                y += operand / 8;
            else if (operand == 4) {
                centring = !centring;
                x = centring ? CentredX(w, p, w.textEnd) - w.windowX : left;
            } else if (operand == 5 || operand == 6)
                bank = operand == 5 ? 1 : 0;
            else
                palette = uint8_t(operand | (basePalette & 4));
        } else if (code == kTextNewLine) {
            x = centring ? CentredX(w, p, w.textEnd) - w.windowX : left;
            y += 13;
        }
    }
    // Lets the player close the window while its text is being stamped, as the typed drawing does
    // at the end of a text.
    if ((g_Pads.pressed & kPadCircle) != 0) w.typingPosition = kTypingRead;
    Render::UploadVramRect(rect, pixels);
    GameHeapFreeTop(pixels);
}

}  // namespace OV::Game
