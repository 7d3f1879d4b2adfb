#pragma once
// The native voice engine: 24 voices that behave like the console sound chip's voices
// (envelope, noise, pitch modulation by the previous voice, reverb send) while their
// sound comes from one SFZ synthesizer per voice.
//
// The game fiber decides every change and posts it as a voice command into a fixed ring
// of 4,096 slots; the render side (the audio thread in demand mode, the game fiber
// otherwise) applies one sound tick's commands per rendered block of 200 frames. The two
// sides share only the ring, a few 64-bit counters and one status word per voice.
// Synthesizers are created and destroyed only on the game fiber: a replaced one travels
// back in the ring slot of the command that replaced it.

#include "audio/Envelope.h"
#include "audio/Noise.h"
#include "audio/Reverb.h"
#include "audio/SfzPlayer.h"
#include "audio/VoiceCommand.h"
#include "core/Result.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>

namespace OV::Audio {

constexpr int kBlockFrames = 200;
constexpr int kBlockSamples = kBlockFrames * 2;
constexpr float kMaxOutputSample = 32767.0f / 32768.0f;

class VoiceCommandQueue {
public:
    static constexpr uint64_t kCapacity = 4096;

    VoiceCommandQueue() = default;
    ~VoiceCommandQueue();
    VoiceCommandQueue(const VoiceCommandQueue&) = delete;
    VoiceCommandQueue& operator=(const VoiceCommandQueue&) = delete;

    // Producer (game fiber). A full ring is a fatal error.
    void Push(VoiceCommand command);
    // Makes everything pushed so far visible to the consumer.
    void Publish();
    // Takes back every pushed but unpublished command, destroying the handles.
    void WithdrawUnpublished();
    void AdvanceGeneration() { producerGeneration_.fetch_add(1, std::memory_order_acq_rel); }
    // Destroys the handles of every slot the consumer has finished with.
    void Reclaim();

    uint64_t ProducerGeneration() const { return producerGeneration_.load(std::memory_order_acquire); }
    uint64_t Published() const { return published_.load(std::memory_order_acquire); }
    uint64_t Read() const { return read_.load(std::memory_order_acquire); }
    uint64_t Written() const { return write_; }
    // Sound ticks published and not yet rendered.
    uint64_t PendingTicks() const {
        return publishedTicks_.load(std::memory_order_acquire) - drainedTicks_.load(std::memory_order_acquire);
    }

private:
    friend class NativeVoiceEngine;

    std::array<VoiceCommand, kCapacity> slots_{};
    std::atomic<uint64_t> published_{0};
    std::atomic<uint64_t> read_{0};
    uint64_t write_ = 0;
    uint64_t reclaimed_ = 0;
    std::atomic<uint64_t> producerGeneration_{1};
    std::atomic<uint64_t> appliedGeneration_{0};
    std::atomic<uint64_t> publishedTicks_{0};
    std::atomic<uint64_t> drainedTicks_{0};
};

class NativeVoiceEngine {
public:
    NativeVoiceEngine();
    ~NativeVoiceEngine();
    NativeVoiceEngine(const NativeVoiceEngine&) = delete;
    NativeVoiceEngine& operator=(const NativeVoiceEngine&) = delete;

    // Game fiber. A voice of 24 or more is a fatal error.
    void PostVoiceCommand(uint32_t voice, const NativeVoiceParams& params);
    Core::Status LoadVoiceInstrument(uint32_t voice);
    void SilenceVoice(uint32_t voice);
    void KeyOffVoice(uint32_t voice);
    void SetVoiceRelease(uint32_t voice, const EnvelopePhase& release);
    void SetNativeNoiseClock(uint32_t clock);
    void SetNativeReverbControls(const ReverbControls& controls, bool reset);
    void SetNativeOutputMono(bool mono);
    void ResetNativeVoices();
    // Once per sound tick: advances the shadow envelopes by one block and publishes the
    // tick's commands behind a block marker.
    void AdvanceShadowEnvelopes();
    int GetVoiceEnvelopeLevel(uint32_t voice) const;
    bool IsVoiceSounding(uint32_t voice) const;

    // Render side, one thread at a time.
    void DrainCommands();
    // Fills 200 interleaved stereo frames; returns the last right-channel sample.
    float RenderBlock(float* out);

    VoiceCommandQueue& Queue() { return queue_; }
    const VoiceCommandQueue& Queue() const { return queue_; }
    uint64_t VoiceStatus(uint32_t voice) const { return status_[voice].load(std::memory_order_acquire); }

private:
    struct GameSlot {
        std::filesystem::path path;
        VoiceParameters parameters{};
        std::filesystem::path loadedPath;
        EnvelopeState shadow{};
        uint64_t serial = 0;
        uint8_t active = 0;
    };
    struct RenderVoice {
        VoiceHandleCallback destroy = nullptr;
        void* synth = nullptr;  // SfzSynth
        VoiceParameters parameters{};
        EnvelopeState envelope{};
        uint64_t serial = 0;
        uint8_t active = 0;
        float heldLeft = 0.0f;
        float heldRight = 0.0f;
    };

    void Push(VoiceCommand command) { queue_.Push(command); }
    void ApplyVoiceCommand(VoiceCommand& command);
    void RenderVoiceSynth(RenderVoice& voice, const float* modulator, float* left, float* right, bool fm);

    std::array<GameSlot, kVoiceCount> slots_{};
    std::array<RenderVoice, kVoiceCount> voices_{};
    std::array<std::atomic<uint64_t>, kVoiceCount> status_{};
    VoiceCommandQueue queue_;
    uint64_t keyOnSerial_ = 0;

    // Render state.
    NoiseGenerator noise_;
    Reverb reverb_;
    uint8_t mono_ = 0;
};

// Pitch-wheel value for a playback ratio over the instruments' ±14,400-cent bend range.
float PitchWheelForRatio(float ratio);

// The process-wide engine, created on first use.
NativeVoiceEngine& GetNativeVoiceEngine();

}  // namespace OV::Audio
