#pragma once
// Paths as UTF-8 text, for messages, logs and file formats, and back; outside text
// made safe to quote in a message.

#include <filesystem>
#include <string>
#include <string_view>

namespace OV::Core {

inline std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Text from outside (a file's content, a name read from a disc or a sheet) as it may
// be quoted in a message: control characters (C0, DEL and C1), bytes that are not
// UTF-8 and the backslash become "\xNN", so that no terminal sequence reaches the
// console and the quoted text reads back unambiguously. Valid UTF-8 stays as it is.
std::string EscapeOutsideText(std::string_view text);

}  // namespace OV::Core
