#include "content/SafePath.h"

namespace OV::Content {

bool IsSafePathComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}

bool IsSafeRelativePath(std::string_view path) {
    while (true) {
        const size_t slash = path.find('/');
        if (!IsSafePathComponent(path.substr(0, slash))) return false;
        if (slash == std::string_view::npos) return true;
        path.remove_prefix(slash + 1);
    }
}

}  // namespace OV::Content
