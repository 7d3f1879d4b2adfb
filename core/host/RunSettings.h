#pragma once
// The game's parsed run options, made by the start-up and handed to the host.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace OV::Core {

// An inclusive range of logical ticks, first >= 1.
struct TickRange {
    uint64_t first = 0;
    uint64_t last = 0;
    bool operator==(const TickRange&) const = default;
};

struct CaptureSettings {
    std::filesystem::path folder;  // empty: capture off
    std::vector<uint64_t> ticks;   // sorted ascending
    std::vector<TickRange> ranges;  // command-line order
    bool pages = false;

    // Whether the tick is one of the capture ticks or lies in a capture range.
    bool Selects(uint64_t tick) const;
};

struct ScriptedPress {
    uint64_t tick = 0;
    uint32_t buttons = 0;
    bool operator==(const ScriptedPress&) const = default;
};

struct RunSettings {
    uint64_t tickLimit = 0;  // 0: no limit
    uint32_t speed = 1;      // game ticks per fixed step, at least 1
    bool useKeyboardAndGamepad = true;
    CaptureSettings capture;
    std::vector<ScriptedPress> presses;
    std::optional<std::filesystem::path> saveDirectory;
    std::optional<TickRange> effectPathTrace;
};

}  // namespace OV::Core
