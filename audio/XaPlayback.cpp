#include "audio/XaPlayback.h"

#include "audio/NativeMixOutput.h"
#include "content/DiscDrive.h"
#include "audio/driver/DriverRecords.h"
#include "audio/driver/SoundApi.h"
#include "audio/formats/XaTrack.h"
#include "content/ContentStore.h"
#include "core/Log.h"
#include "core/AtomicFile.h"
#include "core/PathText.h"

#include <FLAC/stream_decoder.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::Audio {

namespace {

using Core::LogLevel;

// The decoded track is held whole: a FLAC file can declare (and pack tightly) far more
// sound than any XA track holds, so a track beyond this is refused before its buffer is
// sized (about 23 minutes of 48 kHz stereo).
constexpr uint64_t kMaxXaPcmBytes = uint64_t(256) << 20;

struct XaState {
    AudioSourceStream* stream = nullptr;
    std::vector<int16_t> pcm;
    std::atomic<uint64_t> frames{0};
    uint32_t channels = 0;
    std::atomic<uint64_t> position{0};
    std::atomic<uint32_t> packedVolume{0};
    std::atomic<bool> failed{false};
};

XaState g_xa;
uint8_t g_attenuation = 127;
int16_t g_cdVolume = 0;
bool g_mono = false;

// The disc file holding a sector, as the installed content store knows it.
struct XaTrackEntry {
    std::string discPath;            // normalised disc path, "/" separators
    int64_t firstSector = 0;         // the file's first sector
    std::filesystem::path dataRoot;  // the folder that holds files.tsv
};

// None without a content store (no data folder loaded).
std::optional<XaTrackEntry> FindXaTrack(int64_t sector) {
    const Content::ContentStore* store = Content::InstalledContentStore();
    if (!store || sector < 0 || sector > int64_t{UINT32_MAX}) return std::nullopt;
    const Content::ContentEntry* entry = store->FindBySector(static_cast<uint32_t>(sector));
    if (!entry) return std::nullopt;
    return XaTrackEntry{entry->path, entry->sector, store->Root()};
}


// ---- FLAC ----------------------------------------------------------------------------

struct FlacContext {
    bool haveInfo = false;
    uint32_t rate = 0;
    uint32_t channels = 0;
    uint32_t bits = 0;
    uint64_t totalFrames = 0;
    std::vector<int16_t>* pcm = nullptr;
    uint64_t decoded = 0;
};

FLAC__StreamDecoderWriteStatus FlacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const buffer[], void* client) {
    auto& context = *static_cast<FlacContext*>(client);
    if (!context.pcm) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    if (frame->header.channels != context.channels || frame->header.bits_per_sample != 16)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    const uint64_t room = context.totalFrames - context.decoded;
    const uint64_t take = std::min<uint64_t>(frame->header.blocksize, room);
    for (uint64_t i = 0; i < take; ++i)
        for (uint32_t c = 0; c < context.channels; ++c)
            context.pcm->push_back(static_cast<int16_t>(std::clamp<FLAC__int32>(buffer[c][i], -32768, 32767)));
    context.decoded += take;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client) {
    auto& context = *static_cast<FlacContext*>(client);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    context.haveInfo = true;
    context.rate = metadata->data.stream_info.sample_rate;
    context.channels = metadata->data.stream_info.channels;
    context.bits = metadata->data.stream_info.bits_per_sample;
    context.totalFrames = metadata->data.stream_info.total_samples;
}

void FlacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

struct DecoderDeleter {
    void operator()(FLAC__StreamDecoder* decoder) const {
        FLAC__stream_decoder_finish(decoder);
        FLAC__stream_decoder_delete(decoder);
    }
};

// ---- playback ------------------------------------------------------------------------

void StopTrack() {
    DestroyAudioStreamIfAny(g_xa.stream);
    g_xa.stream = nullptr;
    g_xa.pcm = {};
    g_xa.frames = 0;
    g_xa.position = 0;
    g_xa.failed = false;
    g_xa.channels = 0;
}

int16_t Clamp16(float value) {
    return static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
}

void XaGetCallback(void*, AudioSourceStream* stream, int additionalBytes) {
    const uint32_t packed = g_xa.packedVolume.load(std::memory_order_acquire);
    const float volume = static_cast<float>(static_cast<int16_t>(packed & 0xFFFF));
    const bool mono = (packed >> 24) & 1;
    uint32_t attenuation = (packed >> 16) & 0xFF;
    if (mono) attenuation = (attenuation * 46448) >> 17;
    const float gain = static_cast<float>(attenuation) * volume / 32768.0f / 128.0f;

    const uint64_t frames = g_xa.frames.load(std::memory_order_acquire);
    const uint32_t channels = g_xa.channels;
    int16_t chunk[1024 * 2];
    int remaining = additionalBytes;
    while (remaining > 0 && !g_xa.failed.load(std::memory_order_acquire)) {
        const uint64_t position = g_xa.position.load(std::memory_order_relaxed);
        if (position >= frames) break;
        const uint64_t count = std::min<uint64_t>(1024, frames - position);
        const int16_t* source = g_xa.pcm.data() + position * channels;
        for (uint64_t i = 0; i < count; ++i) {
            const float l = source[i * channels];
            const float r = source[i * channels + channels - 1];
            if (mono) {
                chunk[2 * i] = chunk[2 * i + 1] = Clamp16((l + r) * gain);
            } else {
                chunk[2 * i] = Clamp16(l * gain);
                chunk[2 * i + 1] = Clamp16(r * gain);
            }
        }
        const int bytes = static_cast<int>(count * 4);
        const bool ends = position + count >= frames;
        if (!stream->Put(chunk, bytes) || (ends && !stream->Flush())) {
            g_xa.failed = true;
            return;
        }
        g_xa.position.store(position + count, std::memory_order_release);
        remaining -= bytes;
    }
}

}  // namespace

void SetXaVolumeSource(int16_t cdVolume, bool mono) {
    g_cdVolume = cdVolume;
    g_mono = mono;
}

void PublishXaVolume() {
    const uint32_t packed = static_cast<uint16_t>(g_cdVolume) | static_cast<uint32_t>(g_attenuation) << 16 |
                            (g_mono ? 1u << 24 : 0u);
    g_xa.packedVolume.store(packed, std::memory_order_release);
}

uint32_t XaPackedVolume() { return g_xa.packedVolume.load(std::memory_order_acquire); }
uint64_t XaTrackFrames() { return g_xa.frames.load(std::memory_order_acquire); }
uint64_t XaTrackPosition() { return g_xa.position.load(std::memory_order_acquire); }

int SetXaMixAttenuation(uint32_t value) {
    if (value >= 256) {
        Core::LogFormat(LogLevel::Error, "audio", "invalid XA mix attenuation: {}", value);
        return -1;
    }
    g_attenuation = static_cast<uint8_t>(value);
    PublishXaVolume();
    return 0;
}

void ResetXaPlayback() {
    StopTrack();
    g_attenuation = 127;
    g_cdVolume = 0;
    g_mono = false;
    g_xa.packedVolume.store(0, std::memory_order_release);
}

void StopXaPlayback() {
    StopTrack();
    Content::OnXaPlaybackStopped();
}

bool StartXaPlayback(int64_t sector, int32_t volume) {
    std::optional<XaTrackEntry> entry;
    if (sector >= 0) entry = FindXaTrack(sector);
    // A disc path is a relative path inside the data folder.
    const bool safePath = entry && !entry->discPath.empty() && entry->discPath.front() != '/' &&
                          entry->discPath.find("..") == std::string::npos;
    const bool isXa = safePath && entry->discPath.size() >= 3 &&
                      entry->discPath.compare(entry->discPath.size() - 3, 3, ".XA") == 0;
    if (!isXa || volume >= 0x8000 || entry->firstSector > sector) {
        Core::LogFormat(LogLevel::Error, "audio", "invalid XA request: sector={} volume={}", sector, volume);
        return false;
    }

    SetCdVolume(volume);
    g_cdVolume = static_cast<int16_t>(static_cast<uint32_t>(g_SoundDriver.cdVolume) >> 16);
    g_attenuation = 127;
    PublishXaVolume();

    StopTrack();
    NativeMixOutput* output = GetNativeMixOutput();
    if (!output || !output->IsOpen()) {
        Core::LogFormatPlain(LogLevel::Error, "audio", "XA playback requires an open audio device");
        return false;
    }

    const std::filesystem::path path = XaFlacPath(entry->dataRoot, entry->discPath);
    const std::string pathText = Core::PathToUtf8(path);
    // Opened non-blocking and only as a regular file, so that a FIFO there cannot stall playback.
    Core::Result<Core::UniqueFd> opened = Core::OpenRegularFile(path);
    if (!opened) {
        Core::LogFormat(LogLevel::Error, "audio", "cannot decode XA FLAC {}: {}; run OV.Extract streams", pathText,
                        opened.ErrorText());
        return false;
    }
    std::FILE* file = ::fdopen(opened->Get(), "rb");
    if (file) opened->Release();  // the decoder closes it from here on
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
    FlacContext context;
    if (!decoder || !file) {
        if (file) std::fclose(file);
        Core::LogFormat(LogLevel::Error, "audio", "cannot decode XA FLAC {}; run OV.Extract streams", pathText);
        return false;
    }
    if (FLAC__stream_decoder_init_FILE(decoder.get(), file, &FlacWrite, &FlacMetadata, &FlacError, &context) !=
            FLAC__STREAM_DECODER_INIT_STATUS_OK ||
        !FLAC__stream_decoder_process_until_end_of_metadata(decoder.get()) || !context.haveInfo) {
        Core::LogFormat(LogLevel::Error, "audio", "cannot decode XA FLAC {}; run OV.Extract streams", pathText);
        return false;
    }
    const uint64_t frames = context.totalFrames;
    if (context.bits != 16 || context.channels < 1 || context.channels > 2 || context.rate < 8000 ||
        context.rate > 192000 || frames == 0 || frames * context.channels * 2 > kMaxXaPcmBytes) {
        Core::LogFormat(LogLevel::Error, "audio", "XA asset must be nonempty mono/stereo PCM16: {}", pathText);
        return false;
    }
    const uint64_t startFrame = static_cast<uint64_t>(context.rate) * static_cast<uint64_t>(sector - entry->firstSector) / 75;
    if (startFrame >= frames) {
        Core::LogFormat(LogLevel::Error, "audio", "XA sector {} is past decoded EOF: {}", sector, pathText);
        return false;
    }

    std::vector<int16_t> pcm;
    pcm.reserve(frames * context.channels);
    context.pcm = &pcm;
    FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    if (context.decoded < frames) {
        Core::LogFormat(LogLevel::Error, "audio", "XA FLAC ended before its declared frame count: {}", pathText);
        StopXaPlayback();
        return false;
    }
    decoder.reset();

    g_xa.pcm = std::move(pcm);
    g_xa.channels = context.channels;
    g_xa.frames = frames;
    g_xa.position = startFrame;
    g_xa.failed = false;

    AudioSourceStream* stream = output->CreateSourceStream(static_cast<int>(context.rate), 2);
    if (!stream) {
        Core::LogFormat(LogLevel::Error, "audio", "starting XA output: {}", SDL_GetError());
        StopXaPlayback();
        return false;
    }
    stream->SetGetCallback(&XaGetCallback, nullptr);
    g_xa.stream = stream;
    Core::LogFormat(LogLevel::Info, "audio", "XA start: {} sector={} rate={} channels={} frames={}", pathText, sector,
                    context.rate, context.channels, frames);
    return true;
}

int PollXaPlayback() {
    if (!g_xa.stream) return 0;
    if (!g_xa.failed.load(std::memory_order_acquire)) {
        if (g_xa.position.load(std::memory_order_acquire) < g_xa.frames.load(std::memory_order_acquire)) return 1;
        const int available = g_xa.stream->Available();
        const int queued = g_xa.stream->Queued();
        if (available == 0 && queued == 0) return 0;
        if (available > 0 || queued > 0) return 1;
    }
    Core::LogFormatPlain(LogLevel::Error, "audio", "XA output failed while supplying or draining PCM");
    StopXaPlayback();
    return -1;
}

const Content::XaOutput& XaPlaybackOutput() {
    static constexpr Content::XaOutput kOutput{&StartXaPlayback, &PollXaPlayback, &StopXaPlayback};
    return kOutput;
}

}  // namespace OV::Audio
