#pragma once
// Collects the log records written while it lives (console echo off).

#include "core/Log.h"

#include <string>
#include <vector>

namespace OV::Test {

struct CapturedRecord {
    Core::LogLevel level;
    std::string channel;
    std::string message;
};

class LogCapture {
public:
    explicit LogCapture(Core::LogLevel minimum = Core::LogLevel::Trace) {
        previousLevel_ = Core::GetLogLevel();
        previousConsole_ = Core::SetConsoleLogLevel(Core::LogLevel::Off);
        Core::SetLogLevel(minimum);
        previousSink_ = Core::SetLogSink([this](const Core::LogRecord& r) {
            records.push_back({r.level, std::string(r.channel), std::string(r.message)});
        });
    }
    ~LogCapture() {
        Core::SetLogSink(previousSink_);
        Core::SetLogLevel(previousLevel_);
        Core::SetConsoleLogLevel(previousConsole_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedRecord> records;

private:
    Core::LogSink previousSink_;
    Core::LogLevel previousLevel_;
    Core::LogLevel previousConsole_;
};

}  // namespace OV::Test
