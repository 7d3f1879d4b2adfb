/*
 * Shortens a packed line in place: words 3 and 4 hold the end points as signed 16-bit x and y, and
 * only word 4 is rewritten.
 */
#include "game/effects/EffectsRuntimeStandIn.h"

#include <cstdlib>

namespace OV::Game {

void PullLineEndPoint(Render::PacketTag* packet) {
    const int32_t x0 = int16_t(packet[3] & 0xFFFF), y0 = int16_t(packet[3] >> 16);
    int32_t x1 = int16_t(packet[4] & 0xFFFF), y1 = int16_t(packet[4] >> 16);
    const int32_t dx = std::abs(x0 - x1), dy = std::abs(y0 - y1);
    const auto toward = [](int32_t from, int32_t to) { return from < to ? from + 1 : from > to ? from - 1 : from; };
    if (dx == 0 && dy == 0) return;
    if (dy < dx) {
        x1 = toward(x1, x0);
        // From (0,0), an end at (10,6) moves to (9,5) because 10 < 12; one at (10,5) moves only in
        // x, to (9,5).
        if (dx < 2 * dy) y1 = toward(y1, y0);
    } else {
        y1 = toward(y1, y0);
        if (dy < 2 * dx) x1 = toward(x1, x0);
    }
    packet[4] = (uint32_t(x1) & 0xFFFF) | uint32_t(y1) << 16;
}

}  // namespace OV::Game

