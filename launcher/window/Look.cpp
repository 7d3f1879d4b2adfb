#include "launcher/window/Look.h"

#include <cstdlib>

namespace OV::Launcher {

FontSpec GetFontSpec(FontIndex index) {
    switch (index) {
    case FontIndex::Title: return {28, 600};
    case FontIndex::Heading: return {13, 600};
    case FontIndex::Body: return {11, 400};
    case FontIndex::Small: return {9, 400};
    }
    return {11, 400};
}

int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator) {
    if (denominator == 0) return -1;
    const int64_t product = int64_t{value} * numerator;
    const int64_t half = std::llabs(int64_t{denominator}) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t magnitude = (std::llabs(product) + half) / std::llabs(int64_t{denominator});
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

ButtonLook GetButtonLook(ButtonState state, bool primary) {
    using namespace Colour;
    if (state.disabled) return {kField, kMuted, kBorder};
    if (state.pressed) return primary ? ButtonLook{kPressedPrimary, kBackground, kPressedPrimary}
                                      : ButtonLook{kField, kLight, kBorder};
    if (state.hot) return primary ? ButtonLook{kHotPrimary, kBackground, kHotPrimary} : ButtonLook{kHot, kLight, kBorder};
    return primary ? ButtonLook{kAccent, kBackground, kAccent} : ButtonLook{kPanel, kLight, kBorder};
}

}  // namespace OV::Launcher
