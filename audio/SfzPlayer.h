#pragma once
// A small SFZ sample player for the instruments the extractor writes: one region,
// one mono sample on one key, no key or velocity tracking, a flat amplitude envelope,
// a pitch-wheel range set by bend_up/bend_down, and either a continuous loop over an
// inclusive [loop start, loop end] or no loop (the voice ends at the sample's end).
//
// It offers what the voice engine needs of an SFZ synthesizer: sample rate, block
// size, voice count, preload size, volume, loading an instrument, note on, a
// high-resolution pitch wheel, all sound off, the active voice count and rendering.
// Events carry a frame offset into the next rendered block; playback state carries
// across blocks of any length.

#include "core/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace OV::Audio {

// Decoded mono PCM of one sample file, shared by every voice that loads the file.
struct SfzSampleData {
    std::vector<float> pcm;  // -1..1 (signed 16-bit / 32768)
    int32_t sampleRate = 44100;
    std::string sourcePath;  // for messages
};

enum class SfzLoopMode : uint8_t { NoLoop, LoopContinuous };

// The instrument a synthesizer plays, already checked: the sample is not empty and a
// looping sample has loopStart <= loopEnd < sample size.
struct SfzInstrument {
    std::shared_ptr<const SfzSampleData> sample;
    int32_t key = 60;
    SfzLoopMode loopMode = SfzLoopMode::NoLoop;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;  // inclusive
    int32_t bendUpCents = 200;
    int32_t bendDownCents = -200;
};

class SfzSynth {
public:
    SfzSynth();
    ~SfzSynth();
    SfzSynth(const SfzSynth&) = delete;
    SfzSynth& operator=(const SfzSynth&) = delete;

    // Settings (game side, before rendering).
    void SetSampleRate(float rate);
    void SetSamplesPerBlock(int frames);
    void SetNumVoices(int voices);
    void SetPreloadSize(uint32_t samples);
    void SetVolume(float decibels);

    // Loads the .sfz file (see SfzLoad.h); on failure the synthesizer keeps no instrument.
    Core::Status LoadFile(const std::filesystem::path& path);
    void SetInstrument(std::shared_ptr<const SfzInstrument> instrument);
    const SfzInstrument* Instrument() const { return instrument_.get(); }

    // Events for the next rendered block, at a frame offset into it.
    void NoteOn(int delay, int note, int velocity);
    // value -1..1 across the region's bend range.
    void HdPitchWheel(int delay, float value);
    // Immediate: every voice stops.
    void AllSoundOff();

    int NumActiveVoices() const;

    // Overwrites frames samples of left and right.
    void RenderBlock(float* left, float* right, int frames);
    // For pitch that moves on every frame (FM). Game side (allocates): a table of wheel
    // values whose steps are worked out once, for the instrument and output rate in use
    // and again whenever they change.
    void SetWheelTable(const float* wheels, size_t count);
    // The same sound as a pitch-wheel event of table[indices[i]] at every frame i followed
    // by RenderBlock, without queuing the events; an index outside the table leaves the
    // wheel as it is.
    void RenderBlockWithWheelIndex(float* left, float* right, const uint16_t* indices, int frames);

private:
    struct Voice {
        bool active = false;
        bool wrapped = false;  // the loop has run at least once
        uint64_t position = 0;  // source position, 32.32 fixed point
        uint64_t age = 0;
    };
    struct Event {
        int delay;
        uint8_t type;  // 0 note on, 1 pitch wheel
        int note;
        float value;
    };

    void QueueEvent(const Event& event);
    void ApplyEvent(const Event& event);
    void StartVoice();
    void UpdateStep();
    void UpdateWheelTable();
    // The step of table entry index (below the table's size), worked out on first use.
    uint64_t TableStep(size_t index);
    // Fills steps_[0, frames) from the wheel table and leaves the wheel and the step as
    // the last frame's.
    void FillFrameSteps(const uint16_t* indices, int frames);
    // Adds `frames` frames of one voice into mono.
    void RenderVoice(Voice& voice, float* mono, int frames);
    // The same with the step of each frame from steps.
    void RenderVoiceSteps(Voice& voice, float* mono, const uint64_t* steps, int frames);

    std::shared_ptr<const SfzInstrument> instrument_;
    std::vector<Voice> voices_;
    std::vector<Event> events_;
    std::vector<float> scratch_;
    std::vector<uint64_t> steps_;  // per-frame steps for RenderBlockWithWheelIndex
    std::vector<float> tableWheels_;  // SetWheelTable, clamped; NaN where the value is not finite
    std::vector<uint64_t> tableSteps_;  // their steps (0 for NaN) once used, while there is an instrument
    float sampleRate_ = 48000.0f;
    int samplesPerBlock_ = 1024;
    uint32_t preloadSize_ = 8192;
    float gain_ = 1.0f;
    float wheel_ = 0.0f;
    uint64_t step_ = uint64_t{1} << 32;  // source samples per output frame at the current wheel, 32.32
    uint64_t nextAge_ = 0;
    int32_t baseRate_ = 0;  // the sample rate over the output rate, kept for pitch events
    float baseOutput_ = 0.0f;
    double baseStep_ = 1.0;
};

// Voices render eight frames at a time where the processor has AVX2 (the same samples
// as the portable path); false keeps every synthesizer on the portable path. Returns the
// previous choice.
bool SetSfzVectorRendering(bool enabled);

// Destroy function for a synthesizer carried as an opaque handle.
void DestroySfzSynth(void* synth);

}  // namespace OV::Audio
