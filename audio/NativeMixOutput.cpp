#include "audio/NativeMixOutput.h"

#include "audio/NativeVoiceEngine.h"
#include "audio/XaPlayback.h"
#include "core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace OV::Audio {

namespace {

using Core::LogLevel;
using Core::MakeError;

std::atomic<NativeMixOutput*> g_current{nullptr};

uint64_t NowNs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Frames the device is asked for per callback (about 10.7 ms).
constexpr Uint16 kDeviceFrames = 512;
// Main-stream capacity: the push ceiling, priming and a few blocks of slack fit easily.
constexpr size_t kFifoFloats = 1 << 16;

// A stalled device (suspend, device switch) stops the callback while the game keeps
// publishing ticks. Past this many unrendered ticks, or with the ring this full, the game
// side renders the backlog itself so the command ring never overflows.
constexpr uint64_t kStallTicks = 120;      // half a second of sound
constexpr uint64_t kStallCommands = 3072;  // three quarters of the ring
constexpr uint64_t kResumeTicks = 2;

void RaiseMax(std::atomic<uint64_t>& target, uint64_t value) {
    uint64_t seen = target.load(std::memory_order_relaxed);
    while (value > seen && !target.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

}  // namespace

// ---- source streams ----------------------------------------------------------------

AudioSourceStream::AudioSourceStream(NativeMixOutput* owner, SDL_AudioStream* stream, int rate, int channels)
    : owner_(owner), stream_(stream), rate_(rate), channels_(channels) {}

AudioSourceStream::~AudioSourceStream() {
    if (stream_) SDL_FreeAudioStream(stream_);
}

void AudioSourceStream::SetGetCallback(GetCallback callback, void* user) {
    std::unique_lock<std::recursive_mutex> lock;
    if (owner_) lock = std::unique_lock(owner_->lock_);
    callback_ = callback;
    user_ = user;
}

bool AudioSourceStream::Put(const void* data, int bytes) {
    if (bytes <= 0) return bytes == 0;
    std::unique_lock<std::recursive_mutex> lock;
    if (owner_) lock = std::unique_lock(owner_->lock_);
    if (SDL_AudioStreamPut(stream_, data, bytes) != 0) return false;
    putBytes_ += static_cast<uint64_t>(bytes);
    return true;
}

bool AudioSourceStream::Flush() {
    std::unique_lock<std::recursive_mutex> lock;
    if (owner_) lock = std::unique_lock(owner_->lock_);
    return SDL_AudioStreamFlush(stream_) == 0;
}

void AudioSourceStream::Clear() {
    std::unique_lock<std::recursive_mutex> lock;
    if (owner_) lock = std::unique_lock(owner_->lock_);
    SDL_AudioStreamClear(stream_);
}

int AudioSourceStream::Available() const {
    std::unique_lock<std::recursive_mutex> lock;
    if (owner_) lock = std::unique_lock(owner_->lock_);
    return SDL_AudioStreamAvailable(stream_);
}

void AudioSourceStream::MixInto(float* out, int bytes, float* scratch, int scratchBytes) {
    int available = SDL_AudioStreamAvailable(stream_);
    // Ask the source for about what the shortfall takes at its own rate, a little more
    // for the resampler's look-ahead, until it is covered or the source gives nothing.
    for (int round = 0; round < 8 && available < bytes && callback_; ++round) {
        const int64_t missingFrames = (bytes - available + 7) / 8;
        const int64_t inputFrames = missingFrames * rate_ / NativeMixOutput::kRate + 16;
        const uint64_t before = putBytes_;
        callback_(user_, this, static_cast<int>(inputFrames * channels_ * 2));
        if (putBytes_ == before) break;
        available = SDL_AudioStreamAvailable(stream_);
    }
    int done = 0;
    while (done < bytes) {
        const int want = std::min(bytes - done, scratchBytes) & ~7;
        if (want <= 0) break;
        const int got = SDL_AudioStreamGet(stream_, scratch, want);
        if (got <= 0) break;
        const int floats = got / 4;
        float* target = out + done / 4;
        for (int i = 0; i < floats; ++i) target[i] += scratch[i];
        done += got;
        if (got < want) break;
    }
}

// ---- output --------------------------------------------------------------------------

NativeMixOutput* GetNativeMixOutput() { return g_current.load(std::memory_order_acquire); }

void DestroyAudioStreamIfAny(AudioSourceStream* stream) {
    if (!stream) return;
    if (stream->owner_) stream->owner_->UnbindSource(stream);
    delete stream;
}

NativeMixOutput::NativeMixOutput(bool demandMode) : demand_(demandMode) {}

NativeMixOutput::~NativeMixOutput() { Close(); }

Core::Status NativeMixOutput::Open() {
    if (device_ != 0) return MakeError("audio device is already open");
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return MakeError(std::string("SDL_OpenAudioDevice failed: ") + SDL_GetError());
        initedAudio_ = true;
    }

    fifo_.assign(kFifoFloats, 0.0f);
    fifoHead_ = fifoCount_ = 0;

    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32LSB;
    want.channels = kChannels;
    want.samples = kDeviceFrames;
    want.callback = &NativeMixOutput::DeviceCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        std::string message = std::string("SDL_OpenAudioDevice failed: ") + SDL_GetError();
        Close();
        return MakeError(std::move(message));
    }
    sourceScratch_.assign(static_cast<size_t>(std::max<int>(have.size, kDeviceFrames * 8)) / 4 + 64, 0.0f);

    NativeMixOutput* none = nullptr;
    g_current.compare_exchange_strong(none, this, std::memory_order_acq_rel);
    renderedFrames_ = 0;
    maxCallbackNs_ = 0;
    starvedRequests_ = 0;
    missingBytes_ = 0;
    starved_ = false;
    lastSubmitNs_ = 0;
    maxSubmitGapNs_ = 0;
    lastReportMs_ = SDL_GetTicks64();

    if (!Prime()) {
        Close();
        return MakeError(std::string("buffered audio stream: ") + SDL_GetError());
    }
    SDL_PauseAudioDevice(device_, 0);

    if (const char* path = std::getenv("OV_AUDIO_CAPTURE"); path && *path) {
        capture_ = std::fopen(path, "wb");
        if (!capture_) {
            Close();
            return MakeError(std::string("cannot open native mix capture: ") + path);
        }
        captureBuffer_.assign(kCaptureFloats, 0.0f);
        captureCopy_.assign(kCaptureFloats, 0.0f);
        captureCount_ = 0;
        captureEnabled_ = true;
        Core::LogFormat(LogLevel::Info, "audio", "native mix capture: {} (f32le, {} Hz, {} ch)", path, kRate, kChannels);
    }
    Core::LogFormat(LogLevel::Info, "audio", "output {} Hz, {} ch", kRate, kChannels);
    return {};
}

void NativeMixOutput::Close() {
    if (GetNativeMixOutput() == this) StopXaPlayback();
    if (device_ != 0) {
        // Closing the device stops its callback thread.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    FlushCapture();
    {
        std::lock_guard lock(lock_);
        renderer_ = nullptr;
        for (AudioSourceStream*& source : sources_) {
            if (source) source->owner_ = nullptr;
            source = nullptr;
        }
        fifoHead_ = fifoCount_ = 0;
    }
    CloseCapture();
    captureBuffer_ = {};
    captureCopy_ = {};
    captureCount_ = 0;
    renderedFrames_ = 0;
    maxCallbackNs_ = 0;
    starvedRequests_ = 0;
    missingBytes_ = 0;
    starved_ = false;
    NativeMixOutput* self = this;
    g_current.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    if (initedAudio_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initedAudio_ = false;
    }
}

void NativeMixOutput::SetDevicePaused(bool paused) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

Core::Status NativeMixOutput::AttachRenderer(NativeVoiceEngine* engine) {
    if (device_ == 0) return MakeError("native audio stream is not open");
    if (!demand_) return MakeError("accelerated playback uses sequencer-driven PCM");
    std::lock_guard lock(lock_);
    if (renderer_ == engine) return {};
    if (renderer_) return MakeError("native renderer is already attached");
    renderer_ = engine;
    starved_ = false;
    return {};
}

bool NativeMixOutput::FifoPut(const float* samples, size_t count) {
    if (fifo_.size() - fifoCount_ < count) return false;
    size_t at = (fifoHead_ + fifoCount_) % fifo_.size();
    for (size_t i = 0; i < count; ++i) {
        fifo_[at] = samples ? samples[i] : 0.0f;
        if (++at == fifo_.size()) at = 0;
    }
    fifoCount_ += count;
    return true;
}

size_t NativeMixOutput::FifoTake(float* out, size_t count) {
    const size_t taken = std::min(count, fifoCount_);
    for (size_t i = 0; i < taken; ++i) {
        out[i] = fifo_[fifoHead_];
        if (++fifoHead_ == fifo_.size()) fifoHead_ = 0;
    }
    fifoCount_ -= taken;
    return taken;
}

bool NativeMixOutput::PrimeLocked() {
    if (fifo_.empty() || !FifoPut(nullptr, kPrimeBytes / 4)) {
        SDL_SetError("native mix queue is full");
        Core::LogFormat(LogLevel::Error, "audio", "priming native mix: {}", SDL_GetError());
        return false;
    }
    return true;
}

bool NativeMixOutput::Prime() {
    std::lock_guard lock(lock_);
    return PrimeLocked();
}

void NativeMixOutput::Reset() {
    std::lock_guard lock(lock_);
    fifoHead_ = fifoCount_ = 0;
    starved_ = false;
    PrimeLocked();
}

int NativeMixOutput::QueuedBytes() const {
    if (device_ == 0) return 0;
    std::lock_guard lock(lock_);
    return static_cast<int>(fifoCount_ * 4);
}

void NativeMixOutput::DeviceCallback(void* user, Uint8* stream, int bytes) {
    static_cast<NativeMixOutput*>(user)->RenderCallback(stream, bytes);
}

void NativeMixOutput::RenderCallback(uint8_t* stream, int bytes) {
    if (bytes <= 0) return;
    const uint64_t start = NowNs();
    float* out = reinterpret_cast<float*>(stream);
    const size_t floats = static_cast<size_t>(bytes) / 4;
    std::lock_guard lock(lock_);

    if (renderer_) {
        float block[kBlockSamples];
        while (fifoCount_ < floats) {
            renderer_->RenderBlock(block);
            if (!FifoPut(block, kBlockSamples)) {
                submitFailed_ = true;
                break;
            }
            renderedFrames_.fetch_add(kBlockFrames, std::memory_order_relaxed);
            if (captureEnabled_.load(std::memory_order_relaxed)) {
                if (captureCount_ > kCaptureFloats - kBlockSamples) {
                    captureOverflow_ = true;
                } else {
                    std::copy(block, block + kBlockSamples, captureBuffer_.begin() + captureCount_);
                    captureCount_ += kBlockSamples;
                }
            }
        }
        RaiseMax(maxCallbackNs_, NowNs() - start);
    }
    const size_t taken = FifoTake(out, floats);
    if (taken < floats) {
        std::fill(out + taken, out + floats, 0.0f);
        starvedRequests_.fetch_add(1, std::memory_order_relaxed);
        missingBytes_.fetch_add((floats - taken) * 4, std::memory_order_relaxed);
        starved_ = true;
    }

    // Source streams add to the mix, as streams bound to one device are mixed.
    for (AudioSourceStream* source : sources_) {
        if (source)
            source->MixInto(out, static_cast<int>(floats * 4), sourceScratch_.data(),
                            static_cast<int>(sourceScratch_.size() * 4));
    }
    for (size_t i = 0; i < floats; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void NativeMixOutput::ReportQueueStats() {
    const uint64_t now = NowNs();
    if (lastSubmitNs_ != 0) maxSubmitGapNs_ = std::max(maxSubmitGapNs_, now - lastSubmitNs_);
    lastSubmitNs_ = now;
    const uint64_t nowMs = SDL_GetTicks64();
    if (nowMs - lastReportMs_ < 1000) return;
    lastReportMs_ = nowMs;
    Core::LogFormat(LogLevel::Debug, "audio",
                    "output queue: starved_requests={} missing_frames={} max_submit_gap_ms={} rendered_frames={} "
                    "max_callback_ms={}",
                    starvedRequests_.exchange(0), missingBytes_.exchange(0) / 8,
                    static_cast<double>(maxSubmitGapNs_) / 1e6, renderedFrames_.load(),
                    static_cast<double>(maxCallbackNs_.exchange(0)) / 1e6);
    maxSubmitGapNs_ = 0;
}

void NativeMixOutput::CatchUpStalledDevice() {
    if (!renderer_) return;
    const VoiceCommandQueue& queue = renderer_->Queue();
    if (queue.PendingTicks() <= kStallTicks && queue.Written() - queue.Read() <= kStallCommands) return;
    std::lock_guard lock(lock_);
    uint64_t ticks = 0;
    float block[kBlockSamples];
    while (queue.PendingTicks() > kResumeTicks) {
        renderer_->RenderBlock(block);
        renderedFrames_.fetch_add(kBlockFrames, std::memory_order_relaxed);
        ++ticks;
    }
    if (!stallReported_) {
        Core::LogFormat(LogLevel::Warn, "audio", "audio device stalled; rendered {} sound ticks without it", ticks);
        stallReported_ = true;
    }
}

void NativeMixOutput::SubmitRendered() {
    ReportQueueStats();
    CatchUpStalledDevice();
    FlushCapture();
    if (submitFailed_.exchange(false))
        Core::LogFormatPlain(LogLevel::Error, "audio", "submitting callback-rendered native mix failed");
}

bool NativeMixOutput::WriteCapture(const float* samples, size_t count) {
    if (!capture_) return true;
    if (std::fwrite(samples, sizeof(float), count, capture_) != count) {
        Core::LogFormatPlain(LogLevel::Error, "audio", "writing native mix capture failed");
        CloseCapture();
        return false;
    }
    return true;
}

void NativeMixOutput::FlushCapture() {
    if (!capture_) return;
    if (captureOverflow_.exchange(false)) {
        Core::LogFormatPlain(LogLevel::Error, "audio", "native mix capture exceeded its two-second backlog");
        CloseCapture();
        return;
    }
    size_t count;
    {
        std::lock_guard lock(lock_);
        count = captureCount_;
        std::copy(captureBuffer_.begin(), captureBuffer_.begin() + static_cast<std::ptrdiff_t>(count),
                  captureCopy_.begin());
        captureCount_ = 0;
    }
    WriteCapture(captureCopy_.data(), count);
}

void NativeMixOutput::CloseCapture() {
    captureEnabled_ = false;
    if (!capture_) return;
    if (std::fclose(capture_) != 0)
        Core::LogFormatPlain(LogLevel::Error, "audio", "native mix capture could not be finalized");
    capture_ = nullptr;
}

bool NativeMixOutput::Push(const float* samples, size_t count) {
    if (renderer_) {
        Core::LogFormatPlain(LogLevel::Error, "audio", "cannot push PCM into a demand-rendered native mix");
        return false;
    }
    if (count % 2 != 0 || count >= 0x20000000) {
        Core::LogFormat(LogLevel::Error, "audio", "invalid native mix block: {} samples", count);
        return false;
    }
    if (capture_) WriteCapture(samples, count);
    if (device_ == 0 || count == 0) return true;
    ReportQueueStats();
    const int queued = QueuedBytes();
    if (starved_.exchange(false)) {
        Core::LogFormatPlain(LogLevel::Warn, "audio", "native mix starved; restoring 50 ms scheduling buffer");
        if (!Prime()) return false;
    }
    if (queued > kPushCeilingBytes) {
        Core::LogFormatPlain(LogLevel::Warn, "audio", "native mix exceeded 250 ms queue; discarding stale output");
        Reset();
    }
    std::lock_guard lock(lock_);
    if (!FifoPut(samples, count)) {
        Core::LogFormat(LogLevel::Error, "audio", "submitting native mix: {}", "queue is full");
        return false;
    }
    return true;
}

AudioSourceStream* NativeMixOutput::CreateSourceStream(int rate, int channels) {
    if (device_ == 0) return nullptr;
    SDL_AudioStream* converter = SDL_NewAudioStream(AUDIO_S16LSB, static_cast<Uint8>(channels), rate, AUDIO_F32LSB,
                                                    kChannels, kRate);
    if (!converter || channels < 1 || channels > 8) {
        Core::LogFormat(LogLevel::Error, "audio", "source {} Hz {} ch: {}", rate, channels,
                        converter ? "unsupported channel count" : SDL_GetError());
        if (converter) SDL_FreeAudioStream(converter);
        return nullptr;
    }
    auto* stream = new AudioSourceStream(this, converter, rate, channels);
    std::lock_guard lock(lock_);
    for (AudioSourceStream*& slot : sources_) {
        if (!slot) {
            slot = stream;
            return stream;
        }
    }
    stream->owner_ = nullptr;
    delete stream;
    Core::LogFormat(LogLevel::Error, "audio", "source {} Hz {} ch: {}", rate, channels, "too many source streams");
    return nullptr;
}

void NativeMixOutput::UnbindSource(AudioSourceStream* stream) {
    std::lock_guard lock(lock_);
    for (AudioSourceStream*& slot : sources_)
        if (slot == stream) slot = nullptr;
    stream->owner_ = nullptr;
}

}  // namespace OV::Audio
