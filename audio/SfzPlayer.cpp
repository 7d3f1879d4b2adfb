#include "audio/SfzPlayer.h"

#include "audio/SfzLoad.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace OV::Audio {

// Interpolation: 4-point cubic Hermite (Catmull-Rom) between source samples. It keeps
// the sample's top octave far better than linear interpolation at the 44,100 -> 48,000
// conversion every instrument goes through, and costs a handful of multiplies per frame.
// The points around a loop seam are read through the loop, so a one-sample loop holds
// a constant level.
//
// Pan law: a mono sample is written unchanged (0 dB) to both channels. The voice engine
// applies the console voice's own left and right volumes afterwards, as the sound chip
// did to its mono voices, so the player must not attenuate the centre.

namespace {

inline float Hermite(float p0, float p1, float p2, float p3, float t) {
    const float c1 = 0.5f * (p2 - p0);
    const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const float c3 = 0.5f * (p3 - p0) + 1.5f * (p1 - p2);
    return ((c3 * t + c2) * t + c1) * t + p1;
}

constexpr uint64_t kFractionMask = 0xFFFFFFFFull;
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// Adds run frames of interpolation at position, position + step, ... to mono, every
// one with its four points inside the sample; returns the position after them.
uint64_t AddHermiteRunPortable(const float* pcm, float* mono, uint64_t position, uint64_t step, uint64_t run) {
    for (uint64_t j = 0; j < run; ++j) {
        const float* p = pcm + (position >> 32);
        const float t = static_cast<float>(position & kFractionMask) * kFractionScale;
        mono[j] += Hermite(p[-1], p[0], p[1], p[2], t);
        position += step;
    }
    return position;
}

#if defined(__x86_64__) || defined(__i386__)
// Lane k of the 24 floats lo:mid:hi at offset[k] (0..23).
__attribute__((target("avx2"))) inline __m256 Pick(__m256 lo, __m256 mid, __m256 hi, __m256i offset) {
    const __m256 inMid = _mm256_castsi256_ps(_mm256_cmpgt_epi32(offset, _mm256_set1_epi32(7)));
    const __m256 inHi = _mm256_castsi256_ps(_mm256_cmpgt_epi32(offset, _mm256_set1_epi32(15)));
    const __m256 r = _mm256_blendv_ps(_mm256_permutevar8x32_ps(lo, offset), _mm256_permutevar8x32_ps(mid, offset), inMid);
    return _mm256_blendv_ps(r, _mm256_permutevar8x32_ps(hi, offset), inHi);
}

// The same eight frames at a time: with a step of at most two, the eight frames' points
// lie in 24 samples from the first one's, loaded at once and picked per lane; then the
// portable path's operations in its order on every lane (no fused multiply-adds, so the
// same bits). The fraction's conversion is exact in two halves and rounded once by their
// sum, as the scalar conversion rounds it. size is the sample's length: the 24 samples
// are read only where they lie inside it.
__attribute__((target("avx2"))) uint64_t AddHermiteRunAvx2(const float* pcm, int64_t size, float* mono,
                                                           uint64_t position, uint64_t step, uint64_t run) {
    if (step > (uint64_t{2} << 32)) return AddHermiteRunPortable(pcm, mono, position, step, run);
    const __m256 half = _mm256_set1_ps(0.5f), twoHalf = _mm256_set1_ps(2.5f), two = _mm256_set1_ps(2.0f),
                 oneHalf = _mm256_set1_ps(1.5f), scale = _mm256_set1_ps(kFractionScale),
                 upper = _mm256_set1_ps(65536.0f);
    const __m256i low = _mm256_set1_epi32(0xFFFF), one = _mm256_set1_epi32(1);
    // The eight frames' positions in two registers of four, stepped by eight steps
    // (the same 64-bit sums as the scalar loop's).
    __m256i first4 = _mm256_add_epi64(_mm256_set1_epi64x(static_cast<int64_t>(position)),
                              _mm256_setr_epi64x(0, static_cast<int64_t>(step), static_cast<int64_t>(2 * step),
                                                 static_cast<int64_t>(3 * step)));
    __m256i second4 = _mm256_add_epi64(first4, _mm256_set1_epi64x(static_cast<int64_t>(4 * step)));
    const __m256i eightSteps = _mm256_set1_epi64x(static_cast<int64_t>(8 * step));
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    uint64_t j = 0;
    for (; j + 8 <= run; j += 8) {
        const int64_t first = static_cast<int64_t>(position >> 32);
        if (first + 23 > size) break;
        // Upper and lower halves of the eight positions, in frame order.
        const __m256 a = _mm256_castsi256_ps(first4), b = _mm256_castsi256_ps(second4);
        const __m256i upperHalves =
            _mm256_permutevar8x32_epi32(_mm256_castps_si256(_mm256_shuffle_ps(a, b, 0xDD)), order);
        const __m256i f =
            _mm256_permutevar8x32_epi32(_mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88)), order);
        const __m256i at = _mm256_sub_epi32(upperHalves, _mm256_set1_epi32(static_cast<int32_t>(first)));
        first4 = _mm256_add_epi64(first4, eightSteps);
        second4 = _mm256_add_epi64(second4, eightSteps);
        position += 8 * step;
        const float* window = pcm + first - 1;
        const __m256 lo = _mm256_loadu_ps(window), mid = _mm256_loadu_ps(window + 8), hi = _mm256_loadu_ps(window + 16);
        const __m256 p0 = Pick(lo, mid, hi, at);
        const __m256 p1 = Pick(lo, mid, hi, _mm256_add_epi32(at, one));
        const __m256 p2 = Pick(lo, mid, hi, _mm256_add_epi32(at, _mm256_set1_epi32(2)));
        const __m256 p3 = Pick(lo, mid, hi, _mm256_add_epi32(at, _mm256_set1_epi32(3)));
        const __m256 whole = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(f, 16)), upper),
                                           _mm256_cvtepi32_ps(_mm256_and_si256(f, low)));
        const __m256 t = _mm256_mul_ps(whole, scale);
        const __m256 c1 = _mm256_mul_ps(half, _mm256_sub_ps(p2, p0));
        const __m256 c2 = _mm256_sub_ps(_mm256_add_ps(_mm256_sub_ps(p0, _mm256_mul_ps(twoHalf, p1)), _mm256_mul_ps(two, p2)),
                                        _mm256_mul_ps(half, p3));
        const __m256 c3 = _mm256_add_ps(_mm256_mul_ps(half, _mm256_sub_ps(p3, p0)),
                                        _mm256_mul_ps(oneHalf, _mm256_sub_ps(p1, p2)));
        __m256 h = _mm256_add_ps(_mm256_mul_ps(c3, t), c2);
        h = _mm256_add_ps(_mm256_mul_ps(h, t), c1);
        h = _mm256_add_ps(_mm256_mul_ps(h, t), p1);
        _mm256_storeu_ps(mono + j, _mm256_add_ps(_mm256_loadu_ps(mono + j), h));
    }
    _mm256_zeroupper();
    return AddHermiteRunPortable(pcm, mono + j, position, step, run - j);
}

bool HasAvx2() {
    __builtin_cpu_init();  // static initialisers may run before the library's own
    return __builtin_cpu_supports("avx2");
}

bool g_VectorRendering = HasAvx2();
#else
bool g_VectorRendering = false;
#endif

uint64_t AddHermiteRun(const float* pcm, int64_t size, float* mono, uint64_t position, uint64_t step, uint64_t run) {
#if defined(__x86_64__) || defined(__i386__)
    if (g_VectorRendering) return AddHermiteRunAvx2(pcm, size, mono, position, step, run);
#else
    (void)size;
#endif
    return AddHermiteRunPortable(pcm, mono, position, step, run);
}

// An instrument's sample as a voice reads it: the loop (if any) and the seam rule.
struct LoopedSample {
    explicit LoopedSample(const SfzInstrument& inst)
        : pcm(inst.sample->pcm.data()),
          size(static_cast<int64_t>(inst.sample->pcm.size())),
          loops(inst.loopMode == SfzLoopMode::LoopContinuous),
          loopStart(inst.loopStart),
          loopEnd(inst.loopEnd),
          loopLength(loopEnd - loopStart + 1),
          last(loops ? loopEnd : size - 1) {}

    // Sample k as heard from a voice's current position (through the loop seam).
    float At(int64_t k, bool wrapped) const {
        if (loops) {
            if (k > loopEnd) k = loopStart + (k - loopStart) % loopLength;
            else if (k < loopStart && wrapped) k += loopLength;
        } else if (k >= size) {
            return 0.0f;
        }
        return k < 0 ? 0.0f : pcm[k];
    }

    const float* pcm;
    int64_t size;
    bool loops;
    int64_t loopStart, loopEnd, loopLength;
    int64_t last;  // last sample played before a wrap or the end
};

}  // namespace

SfzSynth::SfzSynth() {
    SetNumVoices(1);
    SetSamplesPerBlock(samplesPerBlock_);
}

SfzSynth::~SfzSynth() = default;

void SfzSynth::SetSampleRate(float rate) {
    if (rate > 0.0f && std::isfinite(rate)) sampleRate_ = rate;
    UpdateStep();
    UpdateWheelTable();
}

void SfzSynth::SetSamplesPerBlock(int frames) {
    samplesPerBlock_ = std::max(1, frames);
    // Rendering never allocates: the event list and the mono buffer are sized here.
    events_.reserve(static_cast<size_t>(samplesPerBlock_) * 2 + 16);
    scratch_.assign(static_cast<size_t>(samplesPerBlock_), 0.0f);
    steps_.assign(static_cast<size_t>(samplesPerBlock_), 0);
}

void SfzSynth::SetNumVoices(int voices) { voices_.assign(static_cast<size_t>(std::clamp(voices, 1, 256)), Voice{}); }

// The whole sample is decoded at load; the preload size only matters to players that
// stream from disk.
void SfzSynth::SetPreloadSize(uint32_t samples) { preloadSize_ = samples; }

void SfzSynth::SetVolume(float decibels) {
    if (std::isfinite(decibels)) gain_ = std::pow(10.0f, decibels / 20.0f);
}

Core::Status SfzSynth::LoadFile(const std::filesystem::path& path) {
    AllSoundOff();
    instrument_.reset();
    auto loaded = LoadSfzInstrument(path);
    if (!loaded) return std::move(loaded).TakeError();
    SetInstrument(std::move(loaded.Value()));
    return {};
}

void SfzSynth::SetInstrument(std::shared_ptr<const SfzInstrument> instrument) {
    AllSoundOff();
    instrument_ = std::move(instrument);
    UpdateStep();
    UpdateWheelTable();
}

void SfzSynth::NoteOn(int delay, int note, int velocity) {
    QueueEvent(Event{std::max(0, delay), 0, note, static_cast<float>(velocity)});
}

void SfzSynth::HdPitchWheel(int delay, float value) {
    if (!std::isfinite(value)) return;
    QueueEvent(Event{std::max(0, delay), 1, 0, std::clamp(value, -1.0f, 1.0f)});
}

void SfzSynth::AllSoundOff() {
    for (Voice& voice : voices_) voice.active = false;
    events_.erase(std::remove_if(events_.begin(), events_.end(), [](const Event& e) { return e.type == 0; }),
                  events_.end());
}

int SfzSynth::NumActiveVoices() const {
    int count = 0;
    for (const Voice& voice : voices_) count += voice.active ? 1 : 0;
    return count;
}

void SfzSynth::QueueEvent(const Event& event) {
    // Full list (more events than twice the block): the event is dropped rather than
    // allocating on the render thread.
    if (events_.size() == events_.capacity()) return;
    if (events_.empty() || events_.back().delay <= event.delay) {
        events_.push_back(event);
        return;
    }
    auto at = std::upper_bound(events_.begin(), events_.end(), event.delay,
                               [](int delay, const Event& e) { return delay < e.delay; });
    events_.insert(at, event);
}

void SfzSynth::ApplyEvent(const Event& event) {
    if (event.type == 1) {
        if (event.value != wheel_) {
            wheel_ = event.value;
            UpdateStep();
        }
        return;
    }
    // The region answers its key only; velocity 0 is a note-off, and the region's
    // flat envelope with release 0 has nothing to release.
    if (!instrument_ || event.note != instrument_->key || event.value <= 0.0f) return;
    StartVoice();
}

void SfzSynth::StartVoice() {
    Voice* chosen = nullptr;
    for (Voice& voice : voices_) {
        if (!voice.active) {
            chosen = &voice;
            break;
        }
    }
    if (!chosen) {  // steal the oldest
        chosen = &voices_.front();
        for (Voice& voice : voices_)
            if (voice.age < chosen->age) chosen = &voice;
    }
    *chosen = Voice{true, false, 0, nextAge_++};
}

// 2^x for the pitch, from a table of 2^(i/2048) over one octave with linear
// interpolation between entries (relative error about 1e-8, far below a thousandth of
// a cent), so a pitch event on every frame stays cheap.
namespace {
struct Exp2Table {
    static constexpr int kSize = 2048;
    double values[kSize + 1];
    Exp2Table() {
        for (int i = 0; i <= kSize; ++i) values[i] = std::exp2(static_cast<double>(i) / kSize);
    }
};
const Exp2Table g_exp2;
}  // namespace

static double PitchExp2(double x) {
    x = std::clamp(x, -1000.0, 1000.0);
    int whole = static_cast<int>(x);
    if (static_cast<double>(whole) > x) --whole;
    const double position = (x - whole) * Exp2Table::kSize;
    int index = static_cast<int>(position);
    if (index >= Exp2Table::kSize) index = Exp2Table::kSize - 1;
    const double t = position - index;
    const double p = g_exp2.values[index] + (g_exp2.values[index + 1] - g_exp2.values[index]) * t;
    return p * std::bit_cast<double>(static_cast<uint64_t>(1023 + whole) << 52);
}

// Source samples per output frame, 32.32, at a wheel value: the base step times the
// bend. The step is at most 2^48, so the signed conversion is exact.
static uint64_t StepForWheel(float wheel, double baseStep, int32_t bendUpCents, int32_t bendDownCents) {
    const double cents = wheel >= 0.0f ? wheel * static_cast<double>(bendUpCents)
                                       : -wheel * static_cast<double>(bendDownCents);
    const double step = baseStep * PitchExp2(cents * (1.0 / 1200.0));
    return static_cast<uint64_t>(static_cast<int64_t>(std::clamp(step, 1.0 / 4294967296.0, 65536.0) * 4294967296.0));
}

void SfzSynth::UpdateStep() {
    if (!instrument_) return;
    if (baseRate_ != instrument_->sample->sampleRate || baseOutput_ != sampleRate_) {
        baseRate_ = instrument_->sample->sampleRate;
        baseOutput_ = sampleRate_;
        baseStep_ = static_cast<double>(baseRate_) / baseOutput_;
    }
    step_ = StepForWheel(wheel_, baseStep_, instrument_->bendUpCents, instrument_->bendDownCents);
}

void SfzSynth::RenderVoice(Voice& voice, float* mono, int frames) {
    const LoopedSample sample(*instrument_);
    const float* pcm = sample.pcm;
    const bool loops = sample.loops;
    const int64_t loopStart = sample.loopStart, loopLength = sample.loopLength, last = sample.last;
    constexpr uint64_t kFractionMask = 0xFFFFFFFFull;
    constexpr float kFractionScale = 1.0f / 4294967296.0f;
    auto at = [&](int64_t k) { return sample.At(k, voice.wrapped); };

    uint64_t position = voice.position;
    const uint64_t step = step_;
    // Positions whose four points lie inside [0, last] without a seam: index 1 .. last - 2.
    const uint64_t fastEnd = last >= 3 ? static_cast<uint64_t>(last - 1) << 32 : 0;
    int i = 0;
    while (i < frames) {
        int64_t index = static_cast<int64_t>(position >> 32);
        if (index > last) {
            if (!loops) {
                voice.active = false;
                break;
            }
            index = loopStart + (index - loopStart) % loopLength;
            position = (static_cast<uint64_t>(index) << 32) | (position & kFractionMask);
            voice.wrapped = true;
        }
        if (index >= 1 && position < fastEnd && !(voice.wrapped && index == loopStart)) {
            const uint64_t run = std::min<uint64_t>((fastEnd - 1 - position) / step + 1, static_cast<uint64_t>(frames - i));
            position = AddHermiteRun(pcm, sample.size, mono + i, position, step, run);
            i += static_cast<int>(run);
            continue;
        }
        const float t = static_cast<float>(position & kFractionMask) * kFractionScale;
        mono[i] += Hermite(at(index - 1), at(index), at(index + 1), at(index + 2), t);
        position += step;
        ++i;
    }
    // A voice that ran off the end of a one-shot sample on its last frame ends here.
    if (!loops && static_cast<int64_t>(position >> 32) > last) voice.active = false;
    voice.position = position;
}

void SfzSynth::RenderVoiceSteps(Voice& voice, float* mono, const uint64_t* steps, int frames) {
    const LoopedSample sample(*instrument_);
    const float* pcm = sample.pcm;
    const bool loops = sample.loops;
    const int64_t loopStart = sample.loopStart, loopLength = sample.loopLength, last = sample.last;
    constexpr uint64_t kFractionMask = 0xFFFFFFFFull;
    constexpr float kFractionScale = 1.0f / 4294967296.0f;
    auto at = [&](int64_t k) { return sample.At(k, voice.wrapped); };

    // Frame by frame as RenderVoice, with the seam and end checks on every frame.
    uint64_t position = voice.position;
    const uint64_t fastEnd = last >= 3 ? static_cast<uint64_t>(last - 1) << 32 : 0;
    for (int i = 0; i < frames; ++i) {
        int64_t index = static_cast<int64_t>(position >> 32);
        if (index > last) {
            if (!loops) {
                voice.active = false;
                break;
            }
            index = loopStart + (index - loopStart) % loopLength;
            position = (static_cast<uint64_t>(index) << 32) | (position & kFractionMask);
            voice.wrapped = true;
        }
        const float t = static_cast<float>(position & kFractionMask) * kFractionScale;
        if (index >= 1 && position < fastEnd && !(voice.wrapped && index == loopStart)) {
            const float* p = pcm + index;
            mono[i] += Hermite(p[-1], p[0], p[1], p[2], t);
        } else {
            mono[i] += Hermite(at(index - 1), at(index), at(index + 1), at(index + 2), t);
        }
        position += steps[i];
    }
    if (!loops && static_cast<int64_t>(position >> 32) > last) voice.active = false;
    voice.position = position;
}

void SfzSynth::SetWheelTable(const float* wheels, size_t count) {
    tableWheels_.assign(wheels, wheels + count);
    for (float& wheel : tableWheels_) wheel = std::isfinite(wheel) ? std::clamp(wheel, -1.0f, 1.0f) : NAN;
    UpdateWheelTable();
}

// A table entry whose step is not worked out yet; no wheel gives it (steps are at most 2^48).
constexpr uint64_t kStepNotWorkedOut = ~uint64_t{0};

// The steps are worked out on first use: most instruments never play a table entry, and
// a load would otherwise work out every one.
void SfzSynth::UpdateWheelTable() {
    tableSteps_.clear();
    if (!instrument_) return;
    tableSteps_.assign(tableWheels_.size(), kStepNotWorkedOut);
}

uint64_t SfzSynth::TableStep(size_t index) {
    uint64_t& entry = tableSteps_[index];
    if (entry == kStepNotWorkedOut) {
        const float wheel = tableWheels_[index];
        entry = std::isnan(wheel) ? 0 : StepForWheel(wheel, baseStep_, instrument_->bendUpCents, instrument_->bendDownCents);
    }
    return entry;
}

void SfzSynth::FillFrameSteps(const uint16_t* indices, int frames) {
    const size_t count = tableWheels_.size();
    const float* wheels = tableWheels_.data();
    // The last frame that changes the wheel, if any.
    int last = -1;
    for (int i = frames - 1; i >= 0; --i) {
        if (indices[i] < count && !std::isnan(wheels[indices[i]])) {
            last = i;
            break;
        }
    }
    if (last >= 0) wheel_ = wheels[indices[last]];
    if (!instrument_) return;
    uint64_t* steps = steps_.data();
    uint64_t step = step_;
    // A NaN entry's step is 0, which no wheel gives: it keeps the step as well.
    for (int i = 0; i < frames; ++i) {
        const size_t index = indices[i];
        const uint64_t entry = index < count ? TableStep(index) : 0;
        step = entry != 0 ? entry : step;
        steps[i] = step;
    }
    step_ = step;
}

void SfzSynth::RenderBlockWithWheelIndex(float* left, float* right, const uint16_t* indices, int frames) {
    if (frames <= 0) return;
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);

    // Queued events land before the wheel of their frame, as they were queued first.
    size_t next = 0;
    int position = 0;
    while (position < frames) {
        while (next < events_.size() && events_[next].delay <= position) ApplyEvent(events_[next++]);
        int until = next < events_.size() ? std::min(frames, events_[next].delay) : frames;
        until = std::min(until, position + static_cast<int>(scratch_.size()));
        const int chunk = until - position;
        FillFrameSteps(indices + position, chunk);
        if (instrument_) {
            float* mono = scratch_.data();
            std::fill(mono, mono + chunk, 0.0f);
            bool any = false;
            for (Voice& voice : voices_) {
                if (!voice.active) continue;
                RenderVoiceSteps(voice, mono, steps_.data(), chunk);
                any = true;
            }
            if (any) {
                for (int i = 0; i < chunk; ++i) {
                    const float value = mono[i] * gain_;
                    left[position + i] = value;
                    right[position + i] = value;
                }
            }
        }
        position = until;
    }
    while (next < events_.size()) ApplyEvent(events_[next++]);
    events_.clear();
}

void SfzSynth::RenderBlock(float* left, float* right, int frames) {
    if (frames <= 0) return;
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);

    size_t next = 0;
    int position = 0;
    while (position < frames) {
        while (next < events_.size() && events_[next].delay <= position) ApplyEvent(events_[next++]);
        const int until = next < events_.size() ? std::min(frames, events_[next].delay) : frames;
        while (position < until) {
            const int chunk = std::min(until - position, static_cast<int>(scratch_.size()));
            if (instrument_) {
                float* mono = scratch_.data();
                std::fill(mono, mono + chunk, 0.0f);
                bool any = false;
                for (Voice& voice : voices_) {
                    if (!voice.active) continue;
                    RenderVoice(voice, mono, chunk);
                    any = true;
                }
                if (any) {
                    for (int i = 0; i < chunk; ++i) {
                        const float value = mono[i] * gain_;
                        left[position + i] = value;
                        right[position + i] = value;
                    }
                }
            }
            position += chunk;
        }
    }
    // Events beyond this block's length take effect before the next one.
    while (next < events_.size()) ApplyEvent(events_[next++]);
    events_.clear();
}

bool SetSfzVectorRendering(bool enabled) {
#if defined(__x86_64__) || defined(__i386__)
    const bool previous = g_VectorRendering;
    g_VectorRendering = enabled && HasAvx2();
    return previous;
#else
    (void)enabled;
    return false;
#endif
}

void DestroySfzSynth(void* synth) { delete static_cast<SfzSynth*>(synth); }

}  // namespace OV::Audio
