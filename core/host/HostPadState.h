#pragma once
// One tick's input sample, as the host hands it to pad port 0.

#include <array>
#include <cstdint>

namespace OV::Core {

struct HostPadState {
    uint32_t buttons = 0;   // held now (console mask, PadButtons.h)
    uint32_t pressed = 0;   // held now, not in the previous sample
    uint32_t released = 0;  // held in the previous sample, not now
    uint32_t repeated = 0;  // pressed plus this tick's auto-repeat bits
    // Left X, left Y, right X, right Y; 128 at rest.
    std::array<uint8_t, 4> analog{128, 128, 128, 128};
    bool analogConnected = false;
};

}  // namespace OV::Core
