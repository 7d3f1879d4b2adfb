#pragma once
// The sound chip's ADSR envelope, stepped at the chip's 44,100 Hz rate. The render
// voices and the game-side shadow envelopes run this same code, so the game can ask
// for envelope levels that match what the renderer computes.

#include <cstdint>

namespace OV::Audio {

enum EnvelopePhaseIndex : int32_t {
    kEnvelopeAttack = 0,
    kEnvelopeDecay = 1,
    kEnvelopeSustain = 2,
    kEnvelopeRelease = 3,
    kEnvelopeOff = 4,
};

constexpr int32_t kEnvelopeMaxLevel = 0x7FFF;

// One phase's rate: a hold record leaves the envelope untouched while it is current.
struct EnvelopePhase {
    int32_t shift = 0;  // 0..31
    int32_t step = 0;   // 0..3
    uint8_t exponential = 0;
    uint8_t decreasing = 0;
    uint8_t hold = 0;

    bool operator==(const EnvelopePhase&) const = default;
};

// The posted envelope: attack, decay, sustain, release and the sustain level.
struct EnvelopeParams {
    EnvelopePhase phases[4]{};
    int32_t sustainLevel = 0;

    bool operator==(const EnvelopeParams&) const = default;
};

struct EnvelopeState {
    EnvelopePhase phases[4]{};
    int32_t sustainLevel = 0;
    int32_t phase = kEnvelopeOff;
    int32_t level = 0;
    int32_t counter = 0;
    int32_t rateAccumulator = 0;  // 44,100 steps per 48,000 output frames

    void TakeParams(const EnvelopeParams& params);
    // Key-on: the given parameters, attack from level 0.
    void Start(const EnvelopeParams& params);
    // Silence: no parameters, off at level 0.
    void Clear();
};

// One tick of the chip's envelope.
void StepEnvelope(EnvelopeState& envelope);

// Advances the 48,000 Hz rate accumulator by one output frame, stepping the envelope
// each time a 44,100 Hz tick falls inside it.
inline void AdvanceEnvelopeFrame(EnvelopeState& envelope) {
    envelope.rateAccumulator += 44100;
    while (envelope.rateAccumulator >= 48000) {
        envelope.rateAccumulator -= 48000;
        StepEnvelope(envelope);
    }
}

// frames output frames: the state of that many AdvanceEnvelopeFrame calls. With levels,
// the level after each frame is stored there.
void AdvanceEnvelopeFrames(EnvelopeState& envelope, int32_t frames, int32_t* levels = nullptr);

// The envelope of a voice from the chip's two 16-bit envelope words.
EnvelopeParams DecodeEnvelopeWords(uint16_t lower, uint16_t upper);

}  // namespace OV::Audio
