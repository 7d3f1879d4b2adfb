#include "core/host/CommandLine.h"

#include "core/Log.h"
#include "core/host/PadButtons.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

namespace OV::Core {
namespace {

constexpr const char* kTickRangeError = "--trace-effect-paths requires first:last positive logical ticks";
constexpr const char* kPressError = "--press expects tick:Buttons entries";
constexpr const char* kAtError = "--at contains an invalid tick";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole run of decimal digits within 64 bits.
std::optional<uint64_t> ParseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

enum class LeadingDigits { None, Overflow, Value };

// The leading decimal digits of the text (anything after them is ignored), bounded by max.
LeadingDigits ParseLeading(std::string_view text, uint64_t max, uint64_t& value) {
    size_t digits = 0;
    while (digits < text.size() && IsDigit(text[digits])) ++digits;
    if (digits == 0) return LeadingDigits::None;
    value = 0;
    for (size_t i = 0; i < digits; ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        if (value > (max - digit) / 10) return LeadingDigits::Overflow;
        value = value * 10 + digit;
    }
    return LeadingDigits::Value;
}

// Comma-separated entries: an empty entry is an error, except after a trailing comma.
bool SplitEntries(std::string_view list, std::vector<std::string_view>& entries) {
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        const std::string_view piece = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        if (comma == std::string_view::npos) {
            if (piece.empty() && start == 0) return false;  // an empty list
            if (!piece.empty()) entries.push_back(piece);
            return true;
        }
        if (piece.empty()) return false;
        entries.push_back(piece);
        start = comma + 1;
    }
}

Result<std::vector<ScriptedPress>> ParsePresses(std::string_view list) {
    std::vector<std::string_view> entries;
    if (!SplitEntries(list, entries)) return MakeError(kPressError);
    std::vector<ScriptedPress> presses;
    presses.reserve(entries.size());
    for (std::string_view entry : entries) {
        const size_t colon = entry.find(':');
        if (colon == std::string_view::npos) return MakeError(kPressError);
        const std::optional<uint64_t> tick = ParseDecimal(entry.substr(0, colon));
        if (!tick) return MakeError(kPressError);
        presses.push_back({*tick, ParsePadButtons(entry.substr(colon + 1))});
    }
    return presses;
}

Status ParseCaptureTicks(std::string_view list, CaptureSettings& capture) {
    std::vector<std::string_view> entries;
    if (!SplitEntries(list, entries)) return MakeError(kAtError);
    for (std::string_view entry : entries) {
        if (entry.find(':') != std::string_view::npos) {
            Result<TickRange> range = ParseEffectPathTraceRange(entry);
            if (!range)
                return MakeError(fmt::format("--at: the range {} needs first:last positive logical ticks, first <= last",
                                             entry));
            capture.ranges.push_back(*range);
            continue;
        }
        const std::optional<uint64_t> tick = ParseDecimal(entry);
        if (!tick) return MakeError(kAtError);
        capture.ticks.push_back(*tick);
    }
    std::sort(capture.ticks.begin(), capture.ticks.end());
    return {};
}

}  // namespace

bool CaptureSettings::Selects(uint64_t tick) const {
    if (std::binary_search(ticks.begin(), ticks.end(), tick)) return true;
    return std::any_of(ranges.begin(), ranges.end(),
                       [tick](const TickRange& range) { return range.first <= tick && tick <= range.last; });
}

std::optional<std::string> FindOptionValue(int argc, const char* const* argv, std::string_view name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (name == argv[i]) return std::string(argv[i + 1]);
    return std::nullopt;
}

Status CheckOptionNames(int argc, const char* const* argv) {
    static constexpr std::string_view kWithValue[] = {"--log-level", "--log-channels", "--disc",  "--data",
                                                      "--speed",     "--frames",       "--capture", "--at",
                                                      "--press",     "--save-dir",     "--trace-effect-paths"};
    static constexpr std::string_view kFlags[] = {"--capture-pages", "--scripted", "--player-observations",
                                                  "--verification-log", "--help", "-h"};
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (std::find(std::begin(kWithValue), std::end(kWithValue), argument) != std::end(kWithValue)) {
            // Its value, whatever it looks like; these three take none that begins with
            // "--", which their own checks refuse by name.
            const bool refusesDashes =
                argument == "--save-dir" || argument == "--log-level" || argument == "--log-channels";
            if (!(refusesDashes && i + 1 < argc && std::string_view(argv[i + 1]).starts_with("--"))) ++i;
            continue;
        }
        if (std::find(std::begin(kFlags), std::end(kFlags), argument) != std::end(kFlags)) continue;
        if (argument.starts_with("-"))
            return MakeError(fmt::format("unknown option {} (OV.Desktop --help lists the options)", argument));
        return MakeError(fmt::format("unexpected argument {} (OV.Desktop --help lists the options)", argument));
    }
    return {};
}

std::string DesktopHelpText() {
    return "usage: OV.Desktop [options]\n"
           "The game; normally started by OV.Launcher's Play (--data <assets> --save-dir <saves>).\n"
           "  --data <folder>           the extracted data folder (else Native/data beside the program or above it)\n"
           "  --save-dir <folder>       the save folder (else the user-data folder's saves)\n"
           "  --disc <image>            a disc image opened beside the data folder (else OV_DISC)\n"
           "  --speed <n>               n game ticks per fixed step (fast-forward); 1 is normal speed\n"
           "  --frames <n>              stop after n ticks\n"
           "  --scripted                ignore the keyboard and controllers: only --press drives the pad\n"
           "  --press <tick>:<buttons>,...  press buttons at ticks, e.g. 400:Start,520:Cross+Up\n"
           "  --capture <folder>        write the picture as frame_<tick>.bmp at the ticks of --at\n"
           "  --at <ticks>              capture ticks and ranges, e.g. 100,200:210\n"
           "  --capture-pages           with --capture, also write the whole VRAM as pages_<tick>.bmp and .bin\n"
           "  --log-level <level>, --log-channels <names>\n"
           "                            checked only: the game always runs with its logging off\n"
           "  --trace-effect-paths <first>:<last>  refused: it needs trace logging, which the game never runs with\n"
           "  -h, --help                print this help\n"
           "There is no key to quit: close the window to end the game.\n";
}

bool HasOption(int argc, const char* const* argv, std::string_view name) {
    for (int i = 1; i < argc; ++i)
        if (name == argv[i]) return true;
    return false;
}

Result<TickRange> ParseEffectPathTraceRange(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return MakeError(kTickRangeError);
    const std::optional<uint64_t> first = ParseDecimal(text.substr(0, colon));
    const std::optional<uint64_t> last = ParseDecimal(text.substr(colon + 1));
    if (!first || !last || *first < 1 || *last < *first) return MakeError(kTickRangeError);
    return TickRange{*first, *last};
}

Result<RunSettings> ParseRunSettings(int argc, const char* const* argv) {
    RunSettings settings;

    const std::optional<std::string> speedText = FindOptionValue(argc, argv, "--speed");
    if (speedText) {
        uint64_t value = 0;
        if (ParseLeading(*speedText, std::numeric_limits<uint32_t>::max(), value) == LeadingDigits::Value && value != 0)
            settings.speed = static_cast<uint32_t>(value);
    }

    if (const std::optional<std::string> frames = FindOptionValue(argc, argv, "--frames")) {
        uint64_t value = 0;
        switch (ParseLeading(*frames, std::numeric_limits<uint64_t>::max(), value)) {
            case LeadingDigits::None: break;
            // A tick count beyond 64 bits is a typing error, not a wish for an endless run.
            case LeadingDigits::Overflow: return MakeError("--frames value does not fit in 64 bits");
            case LeadingDigits::Value: settings.tickLimit = value; break;
        }
    }

    settings.capture.pages = HasOption(argc, argv, "--capture-pages");
    if (const std::optional<std::string> folder = FindOptionValue(argc, argv, "--capture")) {
        settings.capture.folder = PathFromUtf8(*folder);
        if (const std::optional<std::string> at = FindOptionValue(argc, argv, "--at")) {
            Status status = ParseCaptureTicks(*at, settings.capture);
            if (!status) return std::move(status).TakeError();
        }
    }

    if (const std::optional<std::string> press = FindOptionValue(argc, argv, "--press")) {
        Result<std::vector<ScriptedPress>> presses = ParsePresses(*press);
        if (!presses) return std::move(presses).TakeError();
        settings.presses = std::move(*presses);
    }

    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--save-dir") {
            if (i + 1 >= argc) return MakeError("--save-dir requires a directory");
            const std::string_view value = argv[i + 1];
            if (value.empty() || value.starts_with("--")) return MakeError("--save-dir requires a directory");
            settings.saveDirectory = PathFromUtf8(value);
            std::error_code error;
            if (std::filesystem::exists(*settings.saveDirectory, error) &&
                !std::filesystem::is_directory(*settings.saveDirectory, error))
                return MakeError(fmt::format("--save-dir: {} is a file, not a folder", value));
            ++i;
        } else if (argument == "--trace-effect-paths") {
            if (i + 1 >= argc) return MakeError("--trace-effect-paths requires first:last");
            Result<TickRange> range = ParseEffectPathTraceRange(argv[i + 1]);
            if (!range) return std::move(range).TakeError();
            settings.effectPathTrace = *range;
            ++i;
        }
    }

    settings.useKeyboardAndGamepad = !HasOption(argc, argv, "--scripted");

    if (settings.effectPathTrace) {
        if (speedText && *speedText != "1") return MakeError("--trace-effect-paths requires normal --speed 1");
        if (!IsLogEnabled(LogLevel::Trace, "effect-path"))
            return MakeError("effect-path tracing requires trace logging and the effect-path channel");
    }
    return settings;
}

}  // namespace OV::Core
