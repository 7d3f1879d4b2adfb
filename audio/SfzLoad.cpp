#include "audio/SfzLoad.h"

#include "audio/formats/SampleFiles.h"
#include "core/AtomicFile.h"
#include "core/ByteOrder.h"
#include "core/PathText.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace OV::Audio {

namespace {

using Core::MakeError;
using Core::ReadU16;
using Core::ReadU32;

Core::Error SfzError(const std::filesystem::path& path, std::string_view cause) {
    return MakeError(fmt::format("SFZ instrument {}: {}", Core::PathToUtf8(path), cause));
}

// Reads exactly size bytes; false on a read error or an early end.
bool ReadExactly(int fd, unsigned char* out, size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, out, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

Core::Error WavError(const std::filesystem::path& path, std::string_view cause) {
    return MakeError(fmt::format("audio sample {}: {}", Core::PathToUtf8(path), cause));
}

}  // namespace

Core::Result<std::shared_ptr<const SfzSampleData>> LoadWavSample(const std::filesystem::path& wavPath) {
    Core::Result<Core::UniqueFd> file = Core::OpenRegularFile(wavPath);
    if (!file) return WavError(wavPath, file.ErrorText() == "not a regular file" ? "not a regular file" : "cannot open");
    unsigned char header[44];
    if (!ReadExactly(file->Get(), header, sizeof header)) return WavError(wavPath, "shorter than its header");
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVEfmt ", 8) != 0 ||
        std::memcmp(header + 36, "data", 4) != 0 || ReadU32(header + 16) != 16)
        return WavError(wavPath, "not a plain RIFF/WAVE file with a 16-byte format chunk and its data");
    const uint32_t rate = ReadU32(header + 24);
    if (ReadU16(header + 20) != 1 || ReadU16(header + 22) != 1 || ReadU16(header + 32) != 2 ||
        ReadU16(header + 34) != 16 || rate == 0 || rate > 0x7FFFFFFF || ReadU32(header + 28) != rate * 2)
        return WavError(wavPath, "not mono 16-bit PCM");
    const uint32_t bytes = ReadU32(header + 40);
    if (bytes == 0 || bytes % 2 != 0) return WavError(wavPath, "data size is empty or odd");

    struct stat info {};
    if (::fstat(file->Get(), &info) != 0 || info.st_size < 44 || static_cast<uint64_t>(info.st_size) - 44 < bytes)
        return WavError(wavPath, "data extends past the end of the file");

    std::vector<unsigned char> raw(bytes);
    if (!ReadExactly(file->Get(), raw.data(), bytes)) return WavError(wavPath, "cannot read the samples");
    auto data = std::make_shared<SfzSampleData>();
    data->sampleRate = static_cast<int32_t>(rate);
    data->sourcePath = Core::PathToUtf8(wavPath);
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
    const std::filesystem::file_status status = std::filesystem::status(canonical, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return WavError(wavPath, "not a regular file");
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
    const Core::ReadFileResult file = Core::ReadRegularFile(sfzPath, kMaxSfzBytes);
    switch (file.outcome) {
        case Core::ReadFileOutcome::Ok: break;
        case Core::ReadFileOutcome::TooLarge: return SfzError(sfzPath, "larger than one region line");
        case Core::ReadFileOutcome::NotRegular: return SfzError(sfzPath, "not a regular file");
        default: return SfzError(sfzPath, "cannot open");
    }
    const std::string& text = file.bytes;
    auto region = ParseSfzRegion(text, sfzPath);
    if (!region) return std::move(region).TakeError();

    const std::u8string sampleName(region->sample.begin(), region->sample.end());
    auto sample = CachedSample(sfzPath.parent_path() / std::filesystem::path(sampleName));
    if (!sample) return SfzError(sfzPath, sample.ErrorText());

    auto instrument = std::make_shared<SfzInstrument>();
    instrument->sample = std::move(sample.Value());
    instrument->key = region->key;
    instrument->loopMode = region->loopContinuous ? SfzLoopMode::LoopContinuous : SfzLoopMode::NoLoop;
    instrument->bendUpCents = region->bendUp;
    instrument->bendDownCents = region->bendDown;
    if (region->loopContinuous) {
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
