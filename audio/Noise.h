#pragma once
// The sound chip's noise generator: a 16-bit shift register with taps 15, 12, 11 and 10,
// clocked at a rate set by the 6-bit noise clock, stepped at 44,100 Hz and read once
// per 48,000 Hz output frame.

#include <cstdint>

namespace OV::Audio {

struct NoiseGenerator {
    int32_t clock = 0;  // 0..63
    int32_t accumulator = 0;
    int32_t timer = 0;
    uint16_t level = 0;

    float Next() {
        accumulator += 44100;
        if (accumulator >= 48000) {
            accumulator -= 48000;
            timer -= (clock & 3) + 4;
            if (timer < 0) {
                const unsigned bits = level;
                const unsigned bit = ((bits >> 15) ^ (bits >> 12) ^ (bits >> 11) ^ (bits >> 10) ^ 1u) & 1u;
                level = static_cast<uint16_t>((bits << 1) + bit);
                const int32_t reload = 0x20000 >> (clock >> 2);
                timer += reload;
                if (timer < 0) timer += reload;
            }
        }
        return static_cast<float>(static_cast<int16_t>(level)) / 32768.0f;
    }
};

}  // namespace OV::Audio
