#pragma once
// The pad library's layer between the host's pad sample and the game: two ports
// whose receive buffers get console pad packets, and the actuator registration for
// vibration. The host's rumble is taken from port 0's registered actuator bytes
// while the game's vibration option is on.

#include "core/host/HostPadState.h"

#include <array>
#include <cstdint>

namespace OV::Core {

inline constexpr int32_t kPadPacketBytes = 34;

struct PadPort {
    uint8_t* receive = nullptr;  // the game's 34-byte buffer
    bool connected = false;
    bool analog = false;
    uint8_t* actuators = nullptr;
    int32_t actuatorBytes = 0;  // 0..2
    bool aligned = false;
};

struct PadPortGlobals {
    std::array<PadPort, 2> ports{};
    // The receive buffers the game hands to InitPadPorts.
    std::array<std::array<uint8_t, kPadPacketBytes>, 2> receiveBuffers{};
    // The game's vibration option (0 off); written by the game, read for the rumble.
    uint8_t vibrationOption = 1;
};

extern PadPortGlobals g_PadPorts;

void InitPadPorts(uint8_t* buffer0, uint8_t* buffer1);
void FeedPadPort(uint32_t port, const HostPadState& pad, bool connected);
int32_t GetPadPortState(int32_t code);
int32_t GetPadPortInfo(int32_t code, int32_t query);
int32_t SetPadActuatorAlignment(int32_t code, const uint8_t* table);
void SetPadActuatorBuffer(int32_t code, uint8_t* buffer, int32_t length);
int32_t SetPadModeStub();
// Small motor in the high 16 bits (0 or 0xFFFF), large motor in the low 16 bits.
uint32_t GetPadRumble(uint32_t port);

void ResetPadPortsState();

}  // namespace OV::Core
