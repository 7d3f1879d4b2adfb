#include "audio/Envelope.h"

#include <algorithm>
#include <climits>

namespace OV::Audio {

void EnvelopeState::TakeParams(const EnvelopeParams& params) {
    for (int i = 0; i < 4; ++i) phases[i] = params.phases[i];
    sustainLevel = params.sustainLevel;
}

void EnvelopeState::Start(const EnvelopeParams& params) {
    TakeParams(params);
    phase = kEnvelopeAttack;
    level = 0;
    counter = 0;
    rateAccumulator = 0;
}

void EnvelopeState::Clear() { *this = EnvelopeState{}; }

namespace {

// The counter's increase per tick in the given phase at the given level.
[[gnu::always_inline]] inline int32_t TicksOf(const EnvelopePhase& record, int32_t level) {
    const int32_t shift = record.shift;
    int32_t ticks = 0x8000 >> std::min(31, std::max(0, shift - 11));
    if (record.exponential && !record.decreasing && level > 0x6000) {
        if (shift == 10) ticks = 0x4000;
        else if (shift > 10) ticks = 0x2000 >> std::min(31, shift - 11);
    }
    return std::max(ticks, 1);
}

// One tick of the chip's envelope (StepEnvelope), inlined into the block loops.
[[gnu::always_inline]] inline void Step(EnvelopeState& envelope) {
    if (envelope.phase < kEnvelopeAttack || envelope.phase >= kEnvelopeOff) return;
    const EnvelopePhase& record = envelope.phases[envelope.phase];
    if (record.hold) return;

    const int32_t shift = record.shift;
    int32_t step = record.decreasing ? (record.step - 8) : (7 - record.step);
    step = static_cast<int32_t>(static_cast<uint32_t>(step) << std::max(0, 11 - shift));
    const int32_t ticks = TicksOf(record, envelope.level);

    if (record.exponential) {
        if (record.decreasing) {
            step = static_cast<int32_t>((static_cast<int64_t>(step) * envelope.level) >> 15);
        } else if (envelope.level > 0x6000) {
            if (shift <= 9) {
                step /= 4;
            } else if (shift == 10) {
                step >>= 1;
            }
        }
    }

    envelope.counter += ticks;
    if (envelope.counter > 0x7FFF) {
        envelope.counter = 0;
        envelope.level = std::clamp(envelope.level + step, 0, kEnvelopeMaxLevel);
    }

    switch (envelope.phase) {
        case kEnvelopeAttack:
            if (envelope.level == kEnvelopeMaxLevel) envelope.phase = kEnvelopeDecay;
            break;
        case kEnvelopeDecay:
            if (envelope.level <= envelope.sustainLevel) envelope.phase = kEnvelopeSustain;
            break;
        case kEnvelopeRelease:
            if (envelope.level == 0) envelope.phase = kEnvelopeOff;
            break;
        default:
            break;
    }
}

// Whether the current phase ends at the current level (checked after every tick).
[[gnu::always_inline]] inline bool PhaseEndsAtLevel(const EnvelopeState& envelope) {
    switch (envelope.phase) {
        case kEnvelopeAttack: return envelope.level == kEnvelopeMaxLevel;
        case kEnvelopeDecay: return envelope.level <= envelope.sustainLevel;
        case kEnvelopeRelease: return envelope.level == 0;
        default: return false;
    }
}

// How many of the next ticks only add ticks (set here) to the counter, changing neither
// the level nor the phase (INT32_MAX while the envelope stands still).
[[gnu::always_inline]] inline int32_t Quiet(const EnvelopeState& envelope, int32_t& ticks) {
    ticks = 0;
    if (envelope.phase < kEnvelopeAttack || envelope.phase >= kEnvelopeOff) return INT32_MAX;
    const EnvelopePhase& record = envelope.phases[envelope.phase];
    if (record.hold) return INT32_MAX;
    if (PhaseEndsAtLevel(envelope)) return 0;
    ticks = TicksOf(record, envelope.level);
    // The level and with it the tick size stay until the counter passes 0x7FFF.
    return envelope.counter > 0x7FFF ? 0 : (0x7FFF - envelope.counter) / ticks;
}

// count ticks: the state of count StepEnvelope calls, the quiet ticks between two level
// changes counted at once.
void StepEnvelopeTicks(EnvelopeState& envelope, int64_t count) {
    while (count > 0) {
        int32_t ticks = 0;
        const int64_t quiet = Quiet(envelope, ticks);
        if (quiet >= count) {
            envelope.counter += int32_t(count) * ticks;
            return;
        }
        envelope.counter += int32_t(quiet) * ticks;
        Step(envelope);
        count -= quiet + 1;
    }
}

}  // namespace

void StepEnvelope(EnvelopeState& envelope) { Step(envelope); }

void AdvanceEnvelopeFrames(EnvelopeState& envelope, int32_t frames, int32_t* levels) {
    if (levels == nullptr) {
        const int64_t total = int64_t(envelope.rateAccumulator) + int64_t(frames) * 44100;
        envelope.rateAccumulator = int32_t(total % 48000);
        StepEnvelopeTicks(envelope, total / 48000);
        return;
    }
    int32_t quiet = 0, ticks = 0;
    for (int32_t i = 0; i < frames; ++i) {
        envelope.rateAccumulator += 44100;
        if (envelope.rateAccumulator >= 48000) {
            envelope.rateAccumulator -= 48000;
            if (quiet > 0) {
                --quiet;
                envelope.counter += ticks;
            } else {
                Step(envelope);
                quiet = Quiet(envelope, ticks);
            }
        }
        levels[i] = envelope.level;
    }
}

EnvelopeParams DecodeEnvelopeWords(uint16_t lower, uint16_t upper) {
    EnvelopeParams params;
    EnvelopePhase& attack = params.phases[kEnvelopeAttack];
    attack.shift = (lower >> 10) & 31;
    attack.step = (lower >> 8) & 3;
    attack.exponential = (lower >> 15) & 1;
    attack.decreasing = 0;
    attack.hold = ((lower >> 8) & 127) == 127;

    EnvelopePhase& decay = params.phases[kEnvelopeDecay];
    decay.shift = (lower >> 4) & 15;
    decay.step = 0;
    decay.exponential = 1;
    decay.decreasing = 1;
    decay.hold = 0;

    EnvelopePhase& sustain = params.phases[kEnvelopeSustain];
    sustain.shift = (upper >> 8) & 31;
    sustain.step = (upper >> 6) & 3;
    sustain.exponential = (upper >> 15) & 1;
    sustain.decreasing = (upper >> 14) & 1;
    sustain.hold = ((upper >> 6) & 127) == 127;

    EnvelopePhase& release = params.phases[kEnvelopeRelease];
    release.shift = upper & 31;
    release.step = 0;
    release.exponential = (upper >> 5) & 1;
    release.decreasing = 1;
    release.hold = (upper & 31) == 31;

    params.sustainLevel = (lower & 15) == 15 ? 0x7FFF : ((lower & 15) + 1) * 2048;
    return params;
}

}  // namespace OV::Audio
