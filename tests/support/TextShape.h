#pragma once
// Checks of a text's shape without std::regex (whose <regex> g++ 12 reports falsely as
// reading uninitialised memory when built with the sanitizers at -O1).

#include <algorithm>
#include <cctype>
#include <string_view>

namespace OV::Test {

// Whether text has the shape given character by character: '9' a digit, 'x' a lower-case
// hex digit, 'A' an upper-case letter, 'a' a lower-case letter, '_' a space or a digit,
// '#' anything but a space; any other character stands for itself.
inline bool HasShape(std::string_view text, std::string_view shape) {
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool digit = std::isdigit(c) != 0;
        bool fits = false;
        switch (shape[i]) {
            case '9': fits = digit; break;
            case 'x': fits = digit || (c >= 'a' && c <= 'f'); break;
            case 'A': fits = c >= 'A' && c <= 'Z'; break;
            case 'a': fits = c >= 'a' && c <= 'z'; break;
            case '_': fits = digit || c == ' '; break;
            case '#': fits = c != ' '; break;
            default: fits = text[i] == shape[i]; break;
        }
        if (!fits) return false;
    }
    return true;
}

// One or more digits and nothing else.
inline bool IsDigits(std::string_view text) {
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    return !text.empty() && std::all_of(text.begin(), text.end(), digit);
}

}  // namespace OV::Test
