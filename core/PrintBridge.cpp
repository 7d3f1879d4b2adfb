#include "core/PrintBridge.h"

#include <cstdio>

namespace OV::Core {

int32_t GameVsprintf(char* buffer, size_t size, const char* format, va_list arguments) {
    if (buffer == nullptr || size == 0 || format == nullptr) return -1;
    const int needed = std::vsnprintf(buffer, size, format, arguments);
    if (needed < 0) {
        buffer[0] = '\0';
        return -1;
    }
    const size_t stored = static_cast<size_t>(needed) < size ? static_cast<size_t>(needed) : size - 1;
    return static_cast<int32_t>(stored);
}

int32_t GameSprintf(char* buffer, size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int32_t written = GameVsprintf(buffer, size, format, arguments);
    va_end(arguments);
    return written;
}

void LogVPrintf(LogLevel level, std::string_view channel, const char* format, va_list arguments) {
    if (format == nullptr || !IsLogEnabled(level, channel)) return;
    char buffer[kPrintBridgeBufferBytes];
    const int32_t length = GameVsprintf(buffer, sizeof(buffer), format, arguments);
    if (length < 0) return;
    WriteLog(level, channel, std::string_view(buffer, static_cast<size_t>(length)));
}

#define OV_PRINT_BRIDGE(Name, level)                                      \
    void Name(std::string_view channel, const char* format, ...) {        \
        va_list arguments;                                                \
        va_start(arguments, format);                                      \
        LogVPrintf(level, channel, format, arguments);                    \
        va_end(arguments);                                                \
    }
OV_PRINT_BRIDGE(LogDebugPrintf, LogLevel::Debug)
OV_PRINT_BRIDGE(LogWarnPrintf, LogLevel::Warn)
OV_PRINT_BRIDGE(LogErrorPrintf, LogLevel::Error)
#undef OV_PRINT_BRIDGE

void LogTracePrintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogVPrintf(LogLevel::Trace, "trace", format, arguments);
    va_end(arguments);
}

}  // namespace OV::Core
