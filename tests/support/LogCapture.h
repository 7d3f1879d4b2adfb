#pragma once
// Collects the log records written while it lives, with the console echo off; the log
// level, console level, channel filter and sink in force before are restored at the end.

#include "core/Log.h"
#include "core/LogState.h"

#include <fmt/format.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Test {

struct CapturedRecord {
    Core::LogLevel level;
    std::string channel;
    std::string message;
    uint64_t tick = 0;
};

class LogCapture {
public:
    // minimum: the log level while capturing; channels: a SetLogChannels filter to set
    // ("*" for every channel), or none to leave the filter as it is.
    explicit LogCapture(Core::LogLevel minimum = Core::LogLevel::Trace,
                        std::optional<std::string_view> channels = std::nullopt) {
        previousLevel_ = Core::GetLogLevel();
        previousConsole_ = Core::SetConsoleLogLevel(Core::LogLevel::Off);
        Core::SetLogLevel(minimum);
        previousChannels_ = Core::GetLogChannels();
        if (channels) Core::SetLogChannels(*channels);
        previousSink_ = Core::SetLogSink([this](const Core::LogRecord& r) {
            std::lock_guard lock(mutex_);
            records.push_back({r.level, std::string(r.channel), std::string(r.message), r.tick});
        });
    }
    ~LogCapture() {
        Core::SetLogSink(previousSink_);
        Core::SetLogChannels(previousChannels_);
        Core::SetLogLevel(previousLevel_);
        Core::SetConsoleLogLevel(previousConsole_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy, safe while other threads still log.
    std::vector<CapturedRecord> Lines() const {
        std::lock_guard lock(mutex_);
        return records;
    }
    bool Has(std::string_view message) const {
        for (const CapturedRecord& r : Lines())
            if (r.message == message) return true;
        return false;
    }
    bool Has(Core::LogLevel level, std::string_view message) const {
        for (const CapturedRecord& r : Lines())
            if (r.level == level && r.message == message) return true;
        return false;
    }
    // A record of the channel whose message contains part.
    bool Contains(std::string_view channel, std::string_view part) const {
        for (const CapturedRecord& r : Lines())
            if (r.channel == channel && r.message.find(part) != std::string::npos) return true;
        return false;
    }
    // The messages, optionally of one level and one channel, in order.
    std::vector<std::string> Messages(std::optional<Core::LogLevel> level = std::nullopt,
                                      std::string_view channel = {}) const {
        std::vector<std::string> out;
        for (const CapturedRecord& r : Lines())
            if ((!level || r.level == *level) && (channel.empty() || r.channel == channel)) out.push_back(r.message);
        return out;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        records.clear();
    }
    // Every record as "[level] message" lines, for failure output.
    std::string All() const {
        std::string text;
        for (const CapturedRecord& r : Lines()) text += fmt::format("[{}] {}\n", Core::LogLevelName(r.level), r.message);
        return text;
    }

    // Written by the sink; read it directly only once no other thread logs.
    std::vector<CapturedRecord> records;

private:
    mutable std::mutex mutex_;
    Core::LogSink previousSink_;
    std::string previousChannels_;
    Core::LogLevel previousLevel_;
    Core::LogLevel previousConsole_;
};

}  // namespace OV::Test
