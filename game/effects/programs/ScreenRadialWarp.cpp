#include "game/effects/programs/ScreenRadialWarp.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/base/ViewContext.h"
#include "render/gpu/Packets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace OV::Game {

namespace {

constexpr int32_t kWalkStartEntry = 2046;
// Far beyond any factor an entry can hold, and small enough that a product with
// the falloff base stays inside 64 bits.
constexpr int64_t kFactorBound = int64_t{1} << 40;

uint16_t FactorEntry(int64_t value) {
    if (value > 0xFFFF) return 0xFFFF;
    if (value < INT32_MIN) return 0;
    return uint16_t(value);  // the low 16 bits, as a 32-bit product stored them
}

// Squared distances of 443 pixels and more take the last entry.
constexpr uint64_t kLastEntrySquared = uint64_t(kWarpTableEntries - 1) * (kWarpTableEntries - 1);

bool IsEnvironmentWord(uint32_t word) {
    const uint32_t top = word >> 29;
    return top == 0 || top == 7;
}

void WarpPacket(Render::PacketTag* packet, const std::array<uint16_t, kWarpTableEntries>& table) {
    const uint32_t words = Render::PacketLength(*packet);
    uint32_t i = 1;
    while (i <= words && IsEnvironmentWord(packet[i])) ++i;
    if (i > words) return;
    const uint32_t command = packet[i] >> 24;
    if (command < 0x20 || command > 0x3F) return;
    const uint32_t vertices = (command & 8) != 0 ? 4 : 3;
    const bool gouraud = command >= 0x30;
    const uint32_t perVertex = 1 + ((command & 4) != 0 ? 1 : 0) + (gouraud ? 1 : 0);
    const uint32_t needed = vertices * perVertex - (gouraud ? 1 : 0);
    if (words - i < needed) FatalRadialWarp("polygon coordinates exceed the declared packet length");
    for (uint32_t k = 0; k < vertices; ++k) {
        uint32_t& word = packet[i + 1 + k * perVertex];
        const int32_t dx = int16_t(word & 0xFFFF) - kWarpCentreX;
        const int32_t dy = int16_t(word >> 16) - kWarpCentreY;
        const int64_t t = table[WarpTableIndex(dx, dy)];
        const int64_t x = int64_t{dx} * t / 8192 + kWarpCentreX;
        const int64_t y = ((int64_t{dy} * t) >> 13) + kWarpCentreY;
        word = (uint32_t(x) & 0xFFFF) | uint32_t(y) << 16;
    }
}

// The next packet of the chain, or null at the end (entry 0 or the end link).
Render::PacketTag* NextPacket(const Render::PacketTag* packet, const Render::PacketTag* last) {
    if (packet == last) return nullptr;
    const uint32_t link = Render::PacketLink(*packet);
    if (link == Render::kEndOfChain) return nullptr;
    Render::PacketTag* next = Render::ResolvePacketIndex(link);
    if (next == nullptr) FatalRadialWarp("ordering link has no registered native packet");
    return next;
}

}  // namespace

void FatalRadialWarp(const char* message) {
    Core::FatalStopFormat("effects", "screen radial warp: {}", message);
}

std::array<uint16_t, kWarpTableEntries> BuildWarpFalloffTable(uint16_t scale, int16_t falloff) {
    std::array<uint16_t, kWarpTableEntries> table{};
    const int64_t q = 4096 + int64_t{falloff};
    int64_t c = 16 * int64_t{scale};
    for (int32_t k = 0; k < kWarpTableEntries; ++k) {
        table[size_t(k)] = FactorEntry(c >> 3);
        c = std::clamp((c * q) >> 12, -kFactorBound, kFactorBound);
    }
    return table;
}

// The whole pixels of the distance: the integer part of its 20.12 square root, whose
// clamp (a root above 1814527) is a squared distance of 443² or more.
int32_t WarpTableIndex(int32_t dx, int32_t dy) {
    const uint64_t squared = uint64_t(int64_t{dx} * dx) + uint64_t(int64_t{dy} * dy);
    if (squared >= kLastEntrySquared) return kWarpTableEntries - 1;
    uint32_t root = uint32_t(std::sqrt(double(squared)));
    while (uint64_t{root} * root > squared) --root;
    while (uint64_t{root + 1} * (root + 1) <= squared) ++root;
    return int32_t(root);
}

void ApplyScreenRadialWarp(const ScreenWarpParameters* active) {
    if (active == nullptr || g_ViewContext.overlayEntry == nullptr)
        FatalRadialWarp("active controller and ordering table are required");
    const auto table = BuildWarpFalloffTable(active->scale, active->falloff);
    Render::PacketTag* const last = g_ViewContext.overlayEntry;
    Render::PacketTag* slow = g_ViewContext.overlayEntry + kWalkStartEntry;
    Render::PacketTag* fast = slow;
    while (slow != nullptr) {
        WarpPacket(slow, table);
        slow = NextPacket(slow, last);
        for (int step = 0; step < 2 && fast != nullptr; ++step) fast = NextPacket(fast, last);
        if (fast != nullptr && fast == slow) FatalRadialWarp("cyclic ordering list");
    }
}

}  // namespace OV::Game
