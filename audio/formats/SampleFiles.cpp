#include "audio/formats/SampleFiles.h"

#include "core/PathText.h"

#include <fmt/format.h>

#include <charconv>
#include <cstring>
#include <utility>

namespace OV::Audio {
namespace {

// B + 36 must fit the RIFF size field.
constexpr uint64_t kMaxWavSamples = 0x7FFFFFED;

void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

void PutText(std::vector<uint8_t>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

}  // namespace

std::vector<uint8_t> BuildWavFile(const std::vector<int16_t>& samples, int32_t sampleRate) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    const auto rate = static_cast<uint32_t>(sampleRate);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutText(out, "RIFF");
    PutU32(out, dataBytes + 36);
    PutText(out, "WAVEfmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, 1);  // mono
    PutU32(out, rate);
    PutU32(out, rate * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    PutText(out, "data");
    PutU32(out, dataBytes);
    out.resize(44 + static_cast<size_t>(dataBytes));
    uint8_t* data = out.data() + 44;
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto value = static_cast<uint16_t>(samples[i]);
        data[2 * i] = static_cast<uint8_t>(value);
        data[2 * i + 1] = static_cast<uint8_t>(value >> 8);
    }
    return out;
}

std::string BuildSfzText(const DecodedSample& sample, std::string_view wavFileName) {
    std::string text = fmt::format(
        "<region> sample={} key=60 pitch_keytrack=0 amp_veltrack=0 ampeg_attack=0 ampeg_decay=0 ampeg_sustain=100"
        " ampeg_release=0 bend_up=14400 bend_down=-14400 bend_smooth=0 loop_mode={}",
        wavFileName, sample.loops ? "loop_continuous" : "no_loop");
    if (sample.loops) fmt::format_to(std::back_inserter(text), " loop_start={} loop_end={}", sample.loopStart,
                                     sample.samples.size() - 1);
    text += '\n';
    return text;
}

bool IsBareSampleFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || c == ' ' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

std::filesystem::path WavPathForSfz(const std::filesystem::path& sfzPath) {
    std::filesystem::path wavPath = sfzPath;
    wavPath.replace_extension(".wav");
    return wavPath;
}

Core::Status WriteWavAndSfz(const DecodedSample& sample, const Core::OpenFolder& folder, std::string_view sfzName,
                            int32_t sampleRate) {
    const uint64_t count = sample.samples.size();
    if (count == 0 || sampleRate < 1 || count > kMaxWavSamples || (sample.loops && sample.loopStart >= count)) {
        return Core::MakeError("invalid audio sample size, rate or loop");
    }
    const std::string wavName = WavPathForSfz(std::filesystem::path(sfzName)).filename().string();
    if (!IsBareSampleFileName(wavName)) return Core::MakeError("unsafe SFZ sample name " + wavName);

    // The folder is flushed once, before the caller's marker, not after every file.
    Core::DurableWriteOptions options;
    options.flushFolder = false;
    options.refuseLinkAtName = true;
    const std::vector<uint8_t> wav = BuildWavFile(sample.samples, sampleRate);
    if (auto failed = Core::WriteDurably(folder, wavName, {reinterpret_cast<const char*>(wav.data()), wav.size()},
                                         options)) {
        return Core::MakeError(
            fmt::format("writing audio sample {}: {}", (folder.path / wavName).string(), failed->Reason()));
    }
    if (auto failed = Core::WriteDurably(folder, sfzName, BuildSfzText(sample, wavName), options)) {
        return Core::MakeError(
            fmt::format("writing SFZ instrument {}: {}", (folder.path / sfzName).string(), failed->Reason()));
    }
    return {};
}

Core::Status WriteWavAndSfz(const DecodedSample& sample, const std::filesystem::path& sfzPath, int32_t sampleRate) {
    Core::Result<Core::OpenFolder> folder = Core::OpenFolderAt(sfzPath.parent_path());
    if (!folder) {
        return Core::MakeError(
            fmt::format("writing audio sample {}: {}", WavPathForSfz(sfzPath).string(), folder.ErrorText()));
    }
    return WriteWavAndSfz(sample, *folder, sfzPath.filename().string(), sampleRate);
}

namespace {

Core::Error SfzError(const std::filesystem::path& path, std::string_view cause) {
    return Core::MakeError(fmt::format("SFZ instrument {}: {}", Core::PathToUtf8(path), cause));
}

bool ParseInt(std::string_view text, int64_t& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool IsOpcodeName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

}  // namespace

Core::Result<SfzRegionText> ParseSfzRegion(std::string_view text, const std::filesystem::path& sfzPath) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (text.find_first_of("\r\n") != std::string_view::npos) return SfzError(sfzPath, "more than one line");
    constexpr std::string_view kHeader = "<region>";
    if (text.substr(0, kHeader.size()) != kHeader) return SfzError(sfzPath, "does not start with <region>");
    text.remove_prefix(kHeader.size());

    // Opcodes are name=value separated by spaces; a sample name may contain spaces,
    // so a piece without '=' continues the previous value.
    std::vector<std::pair<std::string, std::string>> opcodes;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size()) break;
        size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(at, end - at);
        const size_t eq = piece.find('=');
        if (eq != std::string_view::npos && IsOpcodeName(piece.substr(0, eq))) {
            opcodes.emplace_back(std::string(piece.substr(0, eq)), std::string(piece.substr(eq + 1)));
        } else if (!opcodes.empty() && opcodes.back().first == "sample") {
            opcodes.back().second += ' ';
            opcodes.back().second += piece;
        } else {
            return SfzError(sfzPath, fmt::format("unexpected text '{}'", Core::EscapeOutsideText(piece)));
        }
        at = end;
    }

    SfzRegionText region;
    bool hasSample = false, hasLoopMode = false;
    for (const auto& opcode : opcodes) {
        const std::string& name = opcode.first;
        const std::string& value = opcode.second;
        int64_t number = 0;
        const bool numeric = ParseInt(value, number);
        if (name == "sample") {
            if (hasSample) return SfzError(sfzPath, "more than one sample=");
            region.sample = value;
            hasSample = true;
        } else if (name == "key") {
            if (!numeric || number < 0 || number > 127) return SfzError(sfzPath, "key must be 0..127");
            region.key = static_cast<int32_t>(number);
        } else if (name == "bend_up" || name == "bend_down") {
            if (!numeric || number < -9600 * 2 || number > 9600 * 2)
                return SfzError(sfzPath, fmt::format("{} must be a whole number of cents", Core::EscapeOutsideText(name)));
            (name == "bend_up" ? region.bendUp : region.bendDown) = static_cast<int32_t>(number);
        } else if (name == "loop_mode") {
            if (value == "loop_continuous") region.loopContinuous = true;
            else if (value == "no_loop") region.loopContinuous = false;
            else return SfzError(sfzPath, fmt::format("unsupported loop_mode {}", Core::EscapeOutsideText(value)));
            hasLoopMode = true;
        } else if (name == "loop_start" || name == "loop_end") {
            if (!numeric || number < 0 || number > 0xFFFFFFFFll)
                return SfzError(sfzPath, fmt::format("{} must be a sample index", Core::EscapeOutsideText(name)));
            if (name == "loop_start") {
                region.loopStart = static_cast<uint32_t>(number);
                region.hasLoopStart = true;
            } else {
                region.loopEnd = static_cast<uint32_t>(number);
                region.hasLoopEnd = true;
            }
        } else if (name == "pitch_keytrack" || name == "amp_veltrack" || name == "ampeg_attack" ||
                   name == "ampeg_decay" || name == "ampeg_release" || name == "bend_smooth") {
            // The player has no key or velocity tracking, envelope or bend smoothing of its own.
            if (value != "0") return SfzError(sfzPath, fmt::format("unsupported {}={}", Core::EscapeOutsideText(name), Core::EscapeOutsideText(value)));
        } else if (name == "ampeg_sustain") {
            if (value != "100") return SfzError(sfzPath, fmt::format("unsupported {}={}", Core::EscapeOutsideText(name), Core::EscapeOutsideText(value)));
        } else {
            return SfzError(sfzPath, fmt::format("unsupported opcode {}", Core::EscapeOutsideText(name)));
        }
    }
    if (!hasSample) return SfzError(sfzPath, "no sample=");
    if (!IsBareSampleFileName(region.sample))
        return SfzError(sfzPath, fmt::format("sample '{}' is not a bare file name", Core::EscapeOutsideText(region.sample)));
    if (!hasLoopMode) return SfzError(sfzPath, "no loop_mode=");
    if (region.loopContinuous && !(region.hasLoopStart && region.hasLoopEnd))
        return SfzError(sfzPath, "a continuous loop needs loop_start and loop_end");
    if (region.loopContinuous && region.loopStart > region.loopEnd)
        return SfzError(sfzPath, fmt::format("loop_start {} lies after loop_end {}", region.loopStart, region.loopEnd));
    return region;
}

Core::Result<std::filesystem::path> ReadSfzSamplePath(const std::filesystem::path& sfzPath) {
    const Core::ReadFileResult file = Core::ReadRegularFile(sfzPath, kMaxSfzBytes);
    if (file.outcome == Core::ReadFileOutcome::TooLarge)
        return Core::MakeError("SFZ instrument is too large: " + sfzPath.string());
    if (file.outcome != Core::ReadFileOutcome::Ok) {
        return Core::MakeError(fmt::format("Cannot read SFZ instrument {}: {}", sfzPath.string(), file.error));
    }
    Core::Result<SfzRegionText> region = ParseSfzRegion(file.bytes, sfzPath);
    if (!region) return std::move(region).TakeError();
    return sfzPath.parent_path() / Core::PathFromUtf8(region->sample);
}

}  // namespace OV::Audio
