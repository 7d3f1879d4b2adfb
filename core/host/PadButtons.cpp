#include "core/host/PadButtons.h"

#include <utility>

namespace OV::Core {
namespace {

constexpr std::pair<std::string_view, uint32_t> kButtonNames[] = {
    {"Up", PadButton::Up},         {"Down", PadButton::Down},     {"Left", PadButton::Left},
    {"Right", PadButton::Right},   {"Cross", PadButton::Cross},   {"Circle", PadButton::Circle},
    {"Square", PadButton::Square}, {"Triangle", PadButton::Triangle}, {"L1", PadButton::L1},
    {"R1", PadButton::R1},         {"L2", PadButton::L2},         {"R2", PadButton::R2},
    {"L3", PadButton::L3},         {"R3", PadButton::R3},         {"Start", PadButton::Start},
    {"Select", PadButton::Select},
};

}  // namespace

std::string FormatPadButtons(uint32_t mask) {
    std::string text;
    for (const auto& [name, bit] : kButtonNames) {
        if ((mask & bit) == 0) continue;
        if (!text.empty()) text += '+';
        text += name;
    }
    return text.empty() ? std::string("-") : text;
}

uint32_t ParsePadButtons(std::string_view text) {
    uint32_t mask = 0;
    size_t start = 0;
    while (true) {
        const size_t plus = text.find('+', start);
        const std::string_view piece = text.substr(start, plus == std::string_view::npos ? text.npos : plus - start);
        for (const auto& [name, bit] : kButtonNames)
            if (name == piece) mask |= bit;
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    return mask;
}

}  // namespace OV::Core
