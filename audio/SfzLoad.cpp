#include "audio/SfzLoad.h"

#include "audio/formats/SampleFiles.h"

#include <fmt/format.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

namespace OV::Audio {

namespace {

using Core::MakeError;

std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

Core::Error SfzError(const std::filesystem::path& path, std::string_view cause) {
    return MakeError(fmt::format("SFZ instrument {}: {}", PathText(path), cause));
}

Core::Error WavError(const std::filesystem::path& path, std::string_view cause) {
    return MakeError(fmt::format("audio sample {}: {}", PathText(path), cause));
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

uint32_t ReadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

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
            return SfzError(sfzPath, fmt::format("unexpected text '{}'", piece));
        }
        at = end;
    }

    SfzRegionText region;
    bool hasSample = false, hasLoopMode = false;
    for (const auto& [name, value] : opcodes) {
        int64_t number = 0;
        const bool numeric = ParseInt(value, number);
        auto requireValue = [&given = value](std::string_view expected) -> bool { return given == expected; };
        if (name == "sample") {
            region.sample = value;
            hasSample = true;
        } else if (name == "key") {
            if (!numeric || number < 0 || number > 127) return SfzError(sfzPath, "key must be 0..127");
            region.key = static_cast<int32_t>(number);
        } else if (name == "bend_up" || name == "bend_down") {
            if (!numeric || number < -9600 * 2 || number > 9600 * 2)
                return SfzError(sfzPath, fmt::format("{} must be a whole number of cents", name));
            (name == "bend_up" ? region.bendUp : region.bendDown) = static_cast<int32_t>(number);
        } else if (name == "loop_mode") {
            if (value == "loop_continuous") region.loopMode = SfzLoopMode::LoopContinuous;
            else if (value == "no_loop") region.loopMode = SfzLoopMode::NoLoop;
            else return SfzError(sfzPath, fmt::format("unsupported loop_mode {}", value));
            hasLoopMode = true;
        } else if (name == "loop_start" || name == "loop_end") {
            if (!numeric || number < 0 || number > 0xFFFFFFFFll)
                return SfzError(sfzPath, fmt::format("{} must be a sample index", name));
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
            if (!requireValue("0")) return SfzError(sfzPath, fmt::format("unsupported {}={}", name, value));
        } else if (name == "ampeg_sustain") {
            if (!requireValue("100")) return SfzError(sfzPath, fmt::format("unsupported {}={}", name, value));
        } else {
            return SfzError(sfzPath, fmt::format("unsupported opcode {}", name));
        }
    }
    if (!hasSample) return SfzError(sfzPath, "no sample=");
    if (!IsBareSampleFileName(region.sample))
        return SfzError(sfzPath, fmt::format("sample '{}' is not a bare file name", region.sample));
    if (!hasLoopMode) return SfzError(sfzPath, "no loop_mode=");
    if (region.loopMode == SfzLoopMode::LoopContinuous && !(region.hasLoopStart && region.hasLoopEnd))
        return SfzError(sfzPath, "a continuous loop needs loop_start and loop_end");
    return region;
}

Core::Result<std::shared_ptr<const SfzSampleData>> LoadWavSample(const std::filesystem::path& wavPath) {
    std::ifstream file(wavPath, std::ios::binary);
    if (!file) return WavError(wavPath, "cannot open");
    unsigned char header[44];
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return WavError(wavPath, "shorter than its header");
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVEfmt ", 8) != 0 ||
        std::memcmp(header + 36, "data", 4) != 0 || ReadU32(header + 16) != 16)
        return WavError(wavPath, "not a plain RIFF/WAVE file with a 16-byte format chunk and its data");
    const uint32_t rate = ReadU32(header + 24);
    if (ReadU16(header + 20) != 1 || ReadU16(header + 22) != 1 || ReadU16(header + 32) != 2 ||
        ReadU16(header + 34) != 16 || rate == 0 || rate > 0x7FFFFFFF || ReadU32(header + 28) != rate * 2)
        return WavError(wavPath, "not mono 16-bit PCM");
    const uint32_t bytes = ReadU32(header + 40);
    if (bytes == 0 || bytes % 2 != 0) return WavError(wavPath, "data size is empty or odd");

    std::error_code error;
    const uintmax_t fileSize = std::filesystem::file_size(wavPath, error);
    if (error || fileSize < 44 || fileSize - 44 < bytes) return WavError(wavPath, "data extends past the end of the file");

    std::vector<unsigned char> raw(bytes);
    if (!file.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(bytes)))
        return WavError(wavPath, "cannot read the samples");
    auto data = std::make_shared<SfzSampleData>();
    data->sampleRate = static_cast<int32_t>(rate);
    data->sourcePath = PathText(wavPath);
    data->pcm.resize(bytes / 2);
    for (size_t i = 0; i < data->pcm.size(); ++i)
        data->pcm[i] = static_cast<float>(static_cast<int16_t>(ReadU16(&raw[i * 2]))) / 32768.0f;
    return std::shared_ptr<const SfzSampleData>(std::move(data));
}

namespace {

// Decoded samples by file (path, size, modification time), held as long as a voice uses them.
struct SampleKey {
    std::filesystem::path path;
    uintmax_t size;
    std::filesystem::file_time_type time;
    bool operator<(const SampleKey& other) const {
        if (path != other.path) return path < other.path;
        if (size != other.size) return size < other.size;
        return time < other.time;
    }
};

std::mutex g_cacheMutex;
std::map<SampleKey, std::weak_ptr<const SfzSampleData>> g_cache;

Core::Result<std::shared_ptr<const SfzSampleData>> CachedSample(const std::filesystem::path& wavPath) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(wavPath, error);
    if (error) canonical = wavPath;
    const uintmax_t size = std::filesystem::file_size(canonical, error);
    if (error) return WavError(wavPath, "cannot open");
    const auto time = std::filesystem::last_write_time(canonical, error);
    if (error) return WavError(wavPath, "cannot open");
    const SampleKey key{canonical, size, time};

    std::lock_guard lock(g_cacheMutex);
    if (auto found = g_cache.find(key); found != g_cache.end()) {
        if (auto shared = found->second.lock()) return shared;
    }
    auto loaded = LoadWavSample(wavPath);
    if (!loaded) return loaded;
    for (auto it = g_cache.begin(); it != g_cache.end();) it = it->second.expired() ? g_cache.erase(it) : std::next(it);
    g_cache[key] = loaded.Value();
    return loaded;
}

}  // namespace

Core::Result<std::shared_ptr<const SfzInstrument>> LoadSfzInstrument(const std::filesystem::path& sfzPath) {
    std::ifstream file(sfzPath, std::ios::binary);
    if (!file) return SfzError(sfzPath, "cannot open");
    std::string text;
    char buffer[4096];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(file.gcount()));
        if (text.size() > 65536) return SfzError(sfzPath, "larger than one region line");
    }
    auto region = ParseSfzRegion(text, sfzPath);
    if (!region) return std::move(region).TakeError();

    const std::u8string sampleName(region->sample.begin(), region->sample.end());
    auto sample = CachedSample(sfzPath.parent_path() / std::filesystem::path(sampleName));
    if (!sample) return SfzError(sfzPath, sample.ErrorText());

    auto instrument = std::make_shared<SfzInstrument>();
    instrument->sample = std::move(sample.Value());
    instrument->key = region->key;
    instrument->loopMode = region->loopMode;
    instrument->bendUpCents = region->bendUp;
    instrument->bendDownCents = region->bendDown;
    if (region->loopMode == SfzLoopMode::LoopContinuous) {
        const size_t count = instrument->sample->pcm.size();
        if (region->loopStart > region->loopEnd || region->loopEnd >= count)
            return SfzError(sfzPath, fmt::format("loop {}..{} lies outside the {} samples of {}", region->loopStart,
                                                 region->loopEnd, count, region->sample));
        instrument->loopStart = region->loopStart;
        instrument->loopEnd = region->loopEnd;
    }
    return std::shared_ptr<const SfzInstrument>(std::move(instrument));
}

}  // namespace OV::Audio
