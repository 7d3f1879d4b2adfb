#pragma once
// The game's SDL audio output: one playback device opened as 32-bit float stereo at
// 48,000 Hz. The device callback takes the voice engine's mix from the main stream and
// adds the source streams bound to the device (XA tracks, the movie soundtrack).
//
// Demand mode: the callback renders 200-frame blocks from the attached voice engine as
// the device asks for sound. Push mode: the game renders one block per sound tick and
// pushes it, keeping between 50 ms and 250 ms queued.
//
// SDL2 has no bound audio streams and no queue that coexists with a callback, so the
// main stream is our own fixed FIFO and the source streams are SDL_AudioStream
// converters that the callback pulls from; one lock of ours guards the attached
// renderer, the FIFO, the source streams and the capture hand-over.

#include "core/Result.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <vector>

namespace OV::Audio {

class NativeVoiceEngine;
class NativeMixOutput;
class AudioSourceStream;
void DestroyAudioStreamIfAny(AudioSourceStream* stream);

// A 16-bit PCM source at its own rate and channel count, converted to the output's
// format and mixed into it. Its get-callback runs on the audio thread, under the
// output's lock, whenever the converted data falls short of what the device asks.
class AudioSourceStream {
public:
    using GetCallback = void (*)(void* user, AudioSourceStream* stream, int additionalBytes);

    ~AudioSourceStream();
    AudioSourceStream(const AudioSourceStream&) = delete;
    AudioSourceStream& operator=(const AudioSourceStream&) = delete;

    void SetGetCallback(GetCallback callback, void* user);
    // Input bytes (signed 16-bit, interleaved at the stream's channel count).
    bool Put(const void* data, int bytes);
    // Marks the end of the input: everything put becomes available.
    bool Flush();
    void Clear();
    // Converted bytes not yet mixed into the output.
    int Available() const;
    // Bytes still held by the stream, whether converted or not (SDL2 reports the two as one).
    int Queued() const { return Available(); }
    int Rate() const { return rate_; }
    int Channels() const { return channels_; }

private:
    friend class NativeMixOutput;
    friend void DestroyAudioStreamIfAny(AudioSourceStream* stream);
    AudioSourceStream(NativeMixOutput* owner, SDL_AudioStream* stream, int rate, int channels);
    // Audio thread, lock held: adds up to `bytes` of converted float stereo into out.
    void MixInto(float* out, int bytes, float* scratch, int scratchBytes);

    NativeMixOutput* owner_;
    SDL_AudioStream* stream_;
    int rate_;
    int channels_;
    GetCallback callback_ = nullptr;
    void* user_ = nullptr;
    uint64_t putBytes_ = 0;
};

class NativeMixOutput {
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr int kBlockBytes = 1600;
    static constexpr int kPrimeBytes = 19200;
    static constexpr int kPushCeilingBytes = 96000;
    static constexpr size_t kCaptureFloats = 192000;
    static constexpr size_t kMaxSources = 8;

    explicit NativeMixOutput(bool demandMode);
    ~NativeMixOutput();
    NativeMixOutput(const NativeMixOutput&) = delete;
    NativeMixOutput& operator=(const NativeMixOutput&) = delete;

    Core::Status Open();
    void Close();
    bool IsOpen() const { return device_ != 0; }
    bool DemandMode() const { return demand_; }

    Core::Status AttachRenderer(NativeVoiceEngine* engine);
    // Demand mode, once per sound tick on the game fiber.
    void SubmitRendered();
    // Push mode, once per sound tick: count floats (400 for one block). False when refused.
    bool Push(const float* samples, size_t count);
    void Reset();
    bool Prime();
    // A source bound to this output's device, or null without a device. The caller owns
    // it and destroys it with DestroyAudioStreamIfAny.
    AudioSourceStream* CreateSourceStream(int rate, int channels);
    int QueuedBytes() const;

    // The device callback's work: fills `bytes` of float stereo output.
    void RenderCallback(uint8_t* stream, int bytes);
    // Holds the device's callback (tests drive RenderCallback themselves meanwhile).
    void SetDevicePaused(bool paused);

    // Statistics, for diagnostics and tests.
    uint64_t RenderedFrames() const { return renderedFrames_.load(std::memory_order_relaxed); }
    uint64_t StarvedRequests() const { return starvedRequests_.load(std::memory_order_relaxed); }

private:
    friend class AudioSourceStream;
    friend void DestroyAudioStreamIfAny(AudioSourceStream* stream);

    static void DeviceCallback(void* user, Uint8* stream, int bytes);
    bool PrimeLocked();
    void ReportQueueStats();
    void FlushCapture();
    void CloseCapture();
    bool WriteCapture(const float* samples, size_t count);
    size_t FifoFloats() const { return fifoCount_; }
    bool FifoPut(const float* samples, size_t count);
    size_t FifoTake(float* out, size_t count);
    void CatchUpStalledDevice();
    void UnbindSource(AudioSourceStream* stream);

    const bool demand_;
    SDL_AudioDeviceID device_ = 0;
    bool initedAudio_ = false;
    std::FILE* capture_ = nullptr;
    NativeVoiceEngine* renderer_ = nullptr;

    mutable std::recursive_mutex lock_;
    std::vector<float> fifo_;  // main stream, a ring of floats
    size_t fifoHead_ = 0;
    size_t fifoCount_ = 0;
    std::array<AudioSourceStream*, kMaxSources> sources_{};
    std::vector<float> sourceScratch_;

    std::vector<float> captureBuffer_;
    std::vector<float> captureCopy_;
    size_t captureCount_ = 0;

    std::atomic<bool> captureEnabled_{false};
    std::atomic<bool> captureOverflow_{false};
    std::atomic<bool> submitFailed_{false};
    std::atomic<uint64_t> renderedFrames_{0};
    std::atomic<uint64_t> maxCallbackNs_{0};
    std::atomic<uint64_t> starvedRequests_{0};
    std::atomic<uint64_t> missingBytes_{0};
    std::atomic<bool> starved_{false};
    uint64_t lastSubmitNs_ = 0;
    uint64_t maxSubmitGapNs_ = 0;
    uint64_t lastReportMs_ = 0;
    bool stallReported_ = false;
};

NativeMixOutput* GetNativeMixOutput();
void DestroyAudioStreamIfAny(AudioSourceStream* stream);

}  // namespace OV::Audio
