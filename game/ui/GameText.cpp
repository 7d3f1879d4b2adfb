#include "game/ui/GameText.h"

#include "core/Log.h"

namespace OV::Game {

std::array<std::array<uint8_t, kFontBankGlyphs>, 2> g_GlyphWidthTable{};
std::array<int32_t, kTextSlotCount> g_TextNumberSlots{};
std::array<std::span<const uint8_t>, kTextSlotCount> g_TextStringSlots{};

size_t GameTextLength(std::span<const uint8_t> text) {
    size_t i = 0;
    while (i < text.size() && text[i] != kTextEnd) i += GameTextCodeLength(text[i]);
    return i < text.size() ? i : text.size();
}

namespace {

// Appends codes [0, length) of source at position at, whole codes only, leaving room
// for the end code. Returns the new end position, where the end code is written.
size_t PutCodes(std::span<uint8_t> destination, size_t at, std::span<const uint8_t> source) {
    const size_t length = GameTextLength(source);
    size_t i = 0;
    while (i < length) {
        const size_t n = GameTextCodeLength(source[i]);
        if (i + n > length || at + n + 1 > destination.size()) break;
        for (size_t k = 0; k < n; ++k) destination[at + k] = source[i + k];
        at += n;
        i += n;
    }
    destination[at] = kTextEnd;
    return at;
}

size_t DecimalCodes(uint32_t value, std::array<uint8_t, 10>& digits) {
    size_t n = 0;
    do {
        digits[n++] = uint8_t(value % 10);
        value /= 10;
    } while (value != 0);
    return n;
}

size_t FormatNumber(std::span<uint8_t> destination, uint32_t value, bool suffixed) {
    if (destination.empty()) return 0;
    std::array<uint8_t, 10> digits{};
    const size_t n = DecimalCodes(value, digits);
    std::array<uint8_t, 12> codes{};
    size_t count = 0;
    for (size_t i = n; i-- > 0;) codes[count++] = digits[i];
    if (suffixed) codes[count++] = 37;
    codes[count] = kTextEnd;
    return PutCodes(destination, 0, std::span<const uint8_t>(codes.data(), count + 1));
}

}  // namespace

size_t CopyGameText(std::span<uint8_t> destination, std::span<const uint8_t> source) {
    if (destination.empty()) return 0;
    return PutCodes(destination, 0, source);
}

size_t AppendGameText(std::span<uint8_t> destination, std::span<const uint8_t> source) {
    if (destination.empty()) return 0;
    size_t end = GameTextLength(destination);
    if (end >= destination.size()) {
        // No end code anywhere: the last byte becomes one.
        end = destination.size() - 1;
        destination[end] = kTextEnd;
    }
    if (GameTextLength(source) == 0) return end;
    return PutCodes(destination, end, source);
}

size_t FormatGameTextNumber(std::span<uint8_t> destination, uint32_t value) {
    return FormatNumber(destination, value, false);
}

size_t FormatGameTextNumberSuffixed(std::span<uint8_t> destination, uint32_t value) {
    return FormatNumber(destination, value, true);
}

size_t FormatTextInsertNumber(uint8_t code, uint8_t operand, std::span<uint8_t, kTextNumberCodesMax> out) {
    const bool hex = code == kTextInsertHex;
    const uint32_t base = hex ? 16 : 10;
    const uint32_t maxDigits = hex ? 8 : 10;
    uint32_t fixed = operand / 10u;
    if (fixed > maxDigits) fixed = maxDigits;
    const int32_t value = g_TextNumberSlots[operand % 10u];
    // The magnitude is taken unsigned, so that -2^31 has one.
    const uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    std::array<uint8_t, 10> digits{};
    uint32_t n = 0;
    uint32_t rest = magnitude;
    do {
        digits[n++] = uint8_t(rest % base);
        rest /= base;
    } while (rest != 0 && n < maxDigits);
    if (fixed != 0) {
        while (n < fixed) digits[n++] = 0;
        n = fixed;
    }
    size_t count = 0;
    if (value < 0) out[count++] = kTextMinus;
    for (uint32_t i = n; i-- > 0;) out[count++] = digits[i];
    return count;
}

std::span<const uint8_t> TextInsertString(uint8_t operand) {
    if (operand >= kTextSlotCount) {
        Core::LogFormat(Core::LogLevel::Warn, "text", "string insert {} is outside the ten slots; nothing inserted",
                        operand);
        return {};
    }
    return g_TextStringSlots[operand];
}

void ClearGameTextSlots() {
    g_TextNumberSlots.fill(0);
    g_TextStringSlots.fill({});
}

}  // namespace OV::Game
