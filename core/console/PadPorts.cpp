#include "core/console/PadPorts.h"

#include "core/Log.h"

namespace OV::Core {

PadPortGlobals g_PadPorts;

namespace {

constexpr uint8_t kNoPad = 0xFF;
constexpr uint8_t kAnalogType = 0x73, kDigitalType = 0x41;
constexpr int32_t kConnectedState = 6;

// Port codes 0 and 16 name ports 0 and 1; codes of 32 and more are invalid.
PadPort* PortOfCode(int32_t code) {
    if (code < 0 || code >= 32) return nullptr;
    return &g_PadPorts.ports[static_cast<size_t>(code >> 4)];
}

}  // namespace

void ResetPadPortsState() { g_PadPorts = PadPortGlobals{}; }

void InitPadPorts(uint8_t* buffer0, uint8_t* buffer1) {
    g_PadPorts.ports = {};
    g_PadPorts.ports[0].receive = buffer0;
    g_PadPorts.ports[1].receive = buffer1;
    for (PadPort& port : g_PadPorts.ports)
        if (port.receive != nullptr) port.receive[0] = kNoPad;
}

void FeedPadPort(uint32_t index, const HostPadState& pad, bool connected) {
    if (index > 1) return;
    PadPort& port = g_PadPorts.ports[index];
    port.connected = connected;
    port.analog = pad.analogConnected;
    if (port.receive == nullptr) return;
    uint8_t* packet = port.receive;
    if (!connected) {
        packet[0] = kNoPad;
        return;
    }
    packet[0] = 0;
    packet[1] = port.analog ? kAnalogType : kDigitalType;
    const uint32_t inverted = ~pad.buttons;
    packet[2] = static_cast<uint8_t>(inverted >> 8);
    packet[3] = static_cast<uint8_t>(inverted);
    packet[4] = pad.analog[2];
    packet[5] = pad.analog[3];
    packet[6] = pad.analog[0];
    packet[7] = pad.analog[1];
}

int32_t GetPadPortState(int32_t code) {
    const PadPort* port = PortOfCode(code);
    return port != nullptr && port->connected ? kConnectedState : 0;
}

int32_t GetPadPortInfo(int32_t code, int32_t query) {
    const PadPort* port = PortOfCode(code);
    if (port == nullptr || !port->connected) return 0;
    switch (query) {
        case 1: return port->analog ? 7 : 4;
        case 2: return 7;
        case 3: return port->analog ? 1 : 0;
        default: return 0;
    }
}

int32_t SetPadActuatorAlignment(int32_t code, const uint8_t* table) {
    PadPort* port = PortOfCode(code);
    if (port == nullptr || table == nullptr) {
        LogFormat(LogLevel::Warn, "input", "invalid actuator alignment for port {}", code);
        return 0;
    }
    if (table[0] == 0 && table[1] == 1) {
        port->aligned = true;
        return 1;
    }
    port->aligned = false;
    LogFormat(LogLevel::Warn, "input", "unsupported actuator alignment for port {}", code);
    return 0;
}

void SetPadActuatorBuffer(int32_t code, uint8_t* buffer, int32_t length) {
    PadPort* port = PortOfCode(code);
    if (port == nullptr) {
        LogFormat(LogLevel::Warn, "input", "invalid actuator registration port {}", code);
        return;
    }
    if (length < 0 || length > 2 || (buffer == nullptr && length != 0)) {
        port->actuators = nullptr;
        port->actuatorBytes = 0;
        LogFormat(LogLevel::Warn, "input", "invalid actuator buffer length {} for port {}", length, code);
        return;
    }
    port->actuators = length == 0 ? nullptr : buffer;
    port->actuatorBytes = length;
}

int32_t SetPadModeStub() { return 1; }

uint32_t GetPadRumble(uint32_t index) {
    if (index >= 2) {
        LogFormat(LogLevel::Warn, "input", "invalid actuator port index {}", index);
        return 0;
    }
    const PadPort& port = g_PadPorts.ports[index];
    if (!port.connected || !port.analog || !port.aligned || port.actuators == nullptr || port.actuatorBytes < 1 ||
        g_PadPorts.vibrationOption == 0)
        return 0;
    const uint32_t low = port.actuatorBytes == 2 ? uint32_t{port.actuators[1]} * 257 : 0;
    const uint32_t high = (port.actuators[0] & 1) != 0 ? 0xFFFFu : 0;
    return low | high << 16;
}

}  // namespace OV::Core
