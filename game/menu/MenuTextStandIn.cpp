/*
 * Expands inserts in game text and advances the typing state of message windows, while the other
 * drawing calls just note in g_MenuTextStandIn that they were made. The typing walk starts again
 * from the page's first code on each call and spends the window's typing position as a budget, so
 * all progress lives in the window record.
 */
#include "game/menu/MenuTextStandIn.h"

#include "core/Log.h"
#include "game/boot/Pads.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ViewContext.h"
#include "game/screens/GameText.h"
#include "game/screens/MessageWindows.h"
#include "game/sound/SfxVoiceGroups.h"

namespace OV::Game {

MenuTextStandIn g_MenuTextStandIn;

namespace {

// Once a code does not fit, nothing after it is written either: a cut text is a prefix.
size_t Expand(std::span<uint8_t> destination, size_t at, std::span<const uint8_t> source, int32_t depth,
              bool& full) {
    // The destination must hold at least one byte. One place past the written codes is kept free
    // at every depth, so the end code always fits.
    const size_t length = GameTextLength(source);
    const auto put = [&](std::span<const uint8_t> codes) {
        // The extra 1 is the end code: in 8 bytes with 5 written, two more codes fit and three do
        // not.
        if (at + codes.size() + 1 > destination.size()) full = true;
        if (full) return false;
        for (uint8_t c : codes) destination[at++] = c;
        return true;
    };
    for (size_t i = 0; i < length && !full;) {
        const uint8_t code = source[i];
        const size_t n = GameTextCodeLength(code);
        // A code whose operand lies beyond the end of the text is dropped.
        if (i + n > length) break;
        const uint8_t operand = n == 2 ? source[i + 1] : 0;
        i += n;
        if (code == kTextInsertString) {
            // The limit also ends the recursion of a string that inserts itself. Only the insert
            // is skipped, and the text after it is still copied.
            if (depth >= kTextMaxInsertDepth) {
                Core::LogFormat(Core::LogLevel::Warn, "text", "string inserts nested past {} levels; nothing inserted",
                                kTextMaxInsertDepth);
                continue;
            }
            // The inner call writes its own end code, which the next code from this level
            // overwrites. The shared full flag makes a cut inside the insert stop the outer text
            // too.
            at = Expand(destination, at, TextInsertString(operand), depth + 1, full);
        } else if (code == kTextInsertHex || code == kTextInsertDecimal) {
            std::array<uint8_t, kTextNumberCodesMax> digits{};
            const size_t count = FormatTextInsertNumber(code, operand, digits);
            // Digits go in together or not at all, so a number is never cut in the middle.
            if (!put(std::span<const uint8_t>(digits.data(), count))) break;
        } else {
            const uint8_t codes[2] = {code, operand};
            if (!put(std::span<const uint8_t>(codes, n))) break;
        }
    }
    destination[at] = kTextEnd;
    return at;
}

}  // namespace

size_t ExpandGameText(std::span<uint8_t> destination, std::span<const uint8_t> source) {
    // Without any room not even the end code could be written.
    if (destination.empty()) return 0;
    bool full = false;
    return Expand(destination, 0, source, 0, full);
}

void DrawMessageWindowText(int32_t window) {
    if (window < 0 || window >= kMessageWindowCount) return;
    MessageWindow& w = g_MessageWindows[size_t(window)];
    if (w.typingPosition == kTypingNone || w.text == nullptr) return;
    // Cleared on each walk and set again only when the walk reaches the end code.
    w.flags &= ~kWindowTextShown;
    const bool pressed = (g_Pads.pressed & 0xFF) != 0;
    const bool all = w.typingPosition == kTypingRead;
    int32_t remaining = w.typingPosition;
    int32_t cost = 1, glyphs = 0;
    uint8_t sound = 0;
    bool passedWait = false, ended = false, stopped = false, waiting = false;
    const uint8_t* p = w.text;
    // A glyph takes the typing cost; false once it used up the rest.
    const auto glyph = [&] {
        ++glyphs;
        if (all || cost == 0) return true;
        // The glyph that uses up the budget is still counted: position 5 at cost 2 leaves 3, then
        // 1, and stops on the third glyph.
        if (cost >= remaining) return false;
        remaining -= cost;
        return true;
    };
    while (!stopped && p < w.textEnd) {
        const uint8_t code = *p;
        const size_t n = GameTextCodeLength(code);
        if (p + n > w.textEnd) break;
        const uint8_t operand = n == 2 ? p[1] : 0;
        p += n;
        // True only for the code straight after a passed wait mark. An end code there finishes the
        // text without another press.
        const bool wasWait = passedWait;
        passedWait = false;
        if (IsGameTextGlyph(code)) {
            stopped = !glyph();
        } else if (code == kTextPageEnd) {
            // The next page becomes the window's text and typing starts again at 1. The return
            // skips the sound and the speaker for this call.
            w.text = p;
            w.typingPosition = 1;
            w.glyphsShown = uint16_t(glyphs);
            return;
        } else if (code == kTextWaitMark) {
            // Passing a mark costs 1. With just 1 left the text halts until a press raises the
            // position, so the next walk arrives with 2 and passes.
            if (all || remaining > 1) {
                if (!all) --remaining;
                passedWait = true;
            } else if (pressed) {
                ++w.typingPosition;
                passedWait = true;
            } else {
                stopped = waiting = true;
            }
        } else if (code == kTextEnd) {
            ended = true;
            w.flags |= kWindowTextShown;
            // A positive count grows with each call. At the end of the text it turns negative, 40
            // becoming -30, and climbs back to 0, where the speaker's texture animation is set
            // back.
            if (w.speechCountdown > 0) w.speechCountdown = int16_t(w.speechCountdown / 4 - w.speechCountdown);
            if (pressed || wasWait) w.typingPosition = kTypingRead;
            break;
        } else if (code == kTextTypingCost) {
            cost = operand;
        } else if (code == kTextTypingSound) {
            sound = operand;
        } else if (code == kTextMouthEnd) {
            if (w.speechCountdown > 0) w.speechCountdown = int16_t(-int32_t(operand));
        } else if (code == kTextInsertHex || code == kTextInsertDecimal) {
            std::array<uint8_t, kTextNumberCodesMax> digits{};
            const size_t count = FormatTextInsertNumber(code, operand, digits);
            for (size_t k = 0; k < count && !stopped; ++k) stopped = !glyph();
        } else if (code == kTextInsertString) {
            const std::span<const uint8_t> inserted = TextInsertString(operand);
            const size_t length = GameTextLength(inserted);
            // Only the inserted string's own glyphs are counted here; its other codes are stepped
            // over.
            for (size_t k = 0; k < length && !stopped; k += GameTextCodeLength(inserted[k]))
                if (IsGameTextGlyph(inserted[k])) stopped = !glyph();
        }
    }
    // Typing halts at a wait mark until the press.
    if (!ended && !waiting && w.typingPosition != kTypingRead) w.typingPosition = uint16_t(w.typingPosition + g_FramePacing / 2);
    // The sound plays only when the number of visible glyphs changed, so halted text stays silent.
    if (glyphs != w.glyphsShown && sound != 0) Audio::PlaySfx(Audio::kSfxGroupSystem, sound);
    if ((w.flags & kWindowNoSpeaker) == 0) {
        if (w.speechCountdown != 0)
            ++w.speechCountdown;
        else
            SetActorTextureAnimation(int32_t((w.flags >> kWindowSpeakerShift) & 31), 0, 0, 0);
    }
    w.glyphsShown = uint16_t(glyphs);
}

void DrawMessageWindowTextScaled(int32_t, int32_t) { ++g_MenuTextStandIn.scaledDraws; }
void CaptureMessageWindowBackdrop(int32_t, int32_t) { ++g_MenuTextStandIn.backdropCaptures; }

void DrawAsciiTextPlain(const char* text, uint32_t position, Render::PacketTag*) {
    ++g_MenuTextStandIn.asciiDraws;
    // A std::string must not be assigned a null pointer, so null is recorded as empty text.
    g_MenuTextStandIn.lastAscii = text != nullptr ? text : "";
    g_MenuTextStandIn.lastAsciiPosition = position;
}

uint32_t ComputeMenuAvailabilityFlags(int32_t) { return g_MenuTextStandIn.availabilityFlags; }

void ResetMenuTextStandInState() { g_MenuTextStandIn = MenuTextStandIn{}; }

}  // namespace OV::Game
