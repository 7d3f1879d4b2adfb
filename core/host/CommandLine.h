#pragma once
// OV.Desktop's command line: option lookup, the run options and the UTF-8 paths.

#include "core/PathText.h"
#include "core/Result.h"
#include "core/host/RunSettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace OV::Core {

// The argument after the first one equal to name, looking at positions 1 to argc-2;
// an option given last, without a value, counts as absent.
std::optional<std::string> FindOptionValue(int argc, const char* const* argv, std::string_view name);

// Refuses an argument that is neither an option of the game nor an option's value,
// naming it.
Status CheckOptionNames(int argc, const char* const* argv);

// The options, one a line, for --help.
std::string DesktopHelpText();

// Whether any argument after the program name equals name.
bool HasOption(int argc, const char* const* argv, std::string_view name);

// "first:last": two runs of decimal digits, 1 <= first <= last, each within 64 bits.
Result<TickRange> ParseEffectPathTraceRange(std::string_view text);

// The run options from --speed, --frames, --capture-pages, --capture, --at, --press,
// --save-dir, --trace-effect-paths and --scripted, in that order; the first error wins.
Result<RunSettings> ParseRunSettings(int argc, const char* const* argv);

}  // namespace OV::Core
