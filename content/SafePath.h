#pragma once
// Checks that a path taken from outside data (a disc directory, a manifest) stays
// inside the folder it is joined to.

#include <string_view>

namespace OV::Content {

// One name: not empty, not "." or "..", no "/" or "\\", no control character.
bool IsSafePathComponent(std::string_view name);

// A relative path of safe components separated by single "/" characters.
bool IsSafeRelativePath(std::string_view path);

}  // namespace OV::Content
