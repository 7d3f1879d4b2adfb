#include "audio/formats/SampleFiles.h"

#include "audio/formats/AtomicFile.h"

#include <fmt/format.h>

#include <cstring>

namespace OV::Audio {
namespace {

// B + 36 must fit the RIFF size field.
constexpr uint64_t kMaxWavSamples = 0x7FFFFFED;
constexpr uint64_t kMaxSfzBytes = 64 * 1024;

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

Core::Status WriteWavAndSfz(const DecodedSample& sample, const std::filesystem::path& sfzPath, int32_t sampleRate) {
    const uint64_t count = sample.samples.size();
    if (count == 0 || sampleRate < 1 || count > kMaxWavSamples || (sample.loops && sample.loopStart >= count)) {
        return Core::MakeError("invalid audio sample size, rate or loop");
    }
    const std::filesystem::path wavPath = WavPathForSfz(sfzPath);
    const std::string wavName = wavPath.filename().string();
    if (!IsBareSampleFileName(wavName)) return Core::MakeError("unsafe SFZ sample name " + wavName);

    const std::vector<uint8_t> wav = BuildWavFile(sample.samples, sampleRate);
    if (!WriteFileDurably(wavPath, {reinterpret_cast<const char*>(wav.data()), wav.size()})) {
        return Core::MakeError("writing audio sample " + wavPath.string());
    }
    if (!WriteFileDurably(sfzPath, BuildSfzText(sample, wavName))) {
        return Core::MakeError("writing SFZ instrument " + sfzPath.string());
    }
    return {};
}

Core::Result<std::filesystem::path> ReadSfzSamplePath(const std::filesystem::path& sfzPath) {
    const ReadFileResult file = ReadSmallFile(sfzPath, kMaxSfzBytes);
    if (file.outcome == ReadFileOutcome::TooLarge) return Core::MakeError("SFZ instrument is too large: " + sfzPath.string());
    if (file.outcome != ReadFileOutcome::Ok) {
        return Core::MakeError(fmt::format("Cannot read SFZ instrument {}: {}", sfzPath.string(), file.error));
    }
    const auto refuse = [&](std::string_view why) -> Core::Error {
        return Core::MakeError(fmt::format("unsupported SFZ instrument {}: {}", sfzPath.string(), why));
    };
    std::string_view rest = file.bytes;
    std::string sample;
    bool sawRegion = false;
    bool sawSample = false;
    while (true) {
        const size_t begin = rest.find_first_not_of(" \t\r\n");
        if (begin == std::string_view::npos) break;
        rest.remove_prefix(begin);
        const size_t end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
        const std::string_view token = rest.substr(0, end);
        rest.remove_prefix(end);
        if (token == "<region>") {
            if (sawRegion) return refuse("more than one region");
            sawRegion = true;
            continue;
        }
        const size_t equals = token.find('=');
        if (!sawRegion || equals == 0 || equals == std::string_view::npos) return refuse("unexpected text");
        const std::string_view opcode = token.substr(0, equals);
        for (const char c : opcode) {
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return refuse("unexpected text");
        }
        if (opcode == "default_path") return refuse("default_path is not allowed");
        if (opcode == "sample") {
            if (sawSample) return refuse("more than one sample");
            sawSample = true;
            sample = token.substr(equals + 1);
            if (!IsBareSampleFileName(sample)) return refuse("sample is not a file name beside it: " + sample);
        }
    }
    if (!sawSample) return refuse("no sample");
    return sfzPath.parent_path() / sample;
}

}  // namespace OV::Audio
