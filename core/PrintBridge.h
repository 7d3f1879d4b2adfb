#pragma once
// The ported game code's printf-style output: its sprintf into bounded buffers, and
// the print calls that become records of the logger.

#include "core/Log.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace OV::Core {

// Longest message of a printf-style log call (the rest is cut off).
constexpr size_t kPrintBridgeBufferBytes = 512;

// printf-style formatting into buffer[0..size), always terminated. Longer text is
// cut at size - 1 characters. Returns the number of characters stored, or -1 on a
// formatting error or an unusable buffer (null or size 0).
int32_t GameVsprintf(char* buffer, size_t size, const char* format, va_list arguments);
int32_t GameSprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The same for a character array, whose size bounds the text.
template <size_t N>
__attribute__((format(printf, 2, 3))) int32_t GameSprintf(char (&buffer)[N], const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int32_t written = GameVsprintf(buffer, N, format, arguments);
    va_end(arguments);
    return written;
}

// When the level is enabled for the channel: formats into a 512-byte buffer and
// writes it as one record.
void LogVPrintf(LogLevel level, std::string_view channel, const char* format, va_list arguments);

void LogTracePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogDebugPrintf(std::string_view channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogWarnPrintf(std::string_view channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogErrorPrintf(std::string_view channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace OV::Core
