#include "audio/Reverb.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace OV::Audio {

namespace {

constexpr float kMaxSample = 32767.0f / 32768.0f;

inline float Clamp(float value) { return std::clamp(value, -1.0f, kMaxSample); }

using Preset = ReverbPreset;

// off, room, small studio, medium studio, large studio, hall, space echo, echo, delay, pipe echo
constexpr Preset kPresets[kReverbPresetCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {4960, 28032, -17792, 21688, -16688, 0, 0, 22528, 21248, 500, 364, 4952, 3280, 0, 0, 4032, 3536, 0, 0, 1744, 736,
     3276, 1748, 0, 0, 2204, 1980, 0, 0, 1240, 368},
    {4000, 28912, -25600, 20392, -17184, 17424, -16144, 21120, 20160, 204, 148, 3984, 3184, 2416, 1596, 3728, 3528,
     2236, 1864, 720, 304, 3180, 2420, 1592, 724, 2748, 2456, 1236, 732, 512, 152},
    {9248, 28912, -19264, 20392, -17184, 17680, -16656, 21120, 20160, 708, 508, 9232, 7600, 6064, 4284, 8336, 7816,
     5180, 4488, 2448, 1024, 7596, 6068, 4280, 2452, 6524, 6232, 3092, 2780, 1736, 512},
    {14320, 28512, -22912, 20392, -17184, 17680, -16656, 22144, 21184, 908, 676, 14316, 11620, 9060, 6056, 13348,
     12132, 8112, 7100, 3184, 1360, 11616, 9064, 6052, 3188, 10480, 9676, 4800, 3912, 2272, 680},
    {22256, 24576, -16384, 20480, 19456, -18432, -17408, 24576, 23552, 1684, 1252, 22248, 18176, 14080, 9992, 21256,
     18160, 12048, 10240, 5888, 2512, 18156, 14092, 9988, 5892, 17140, 14084, 7940, 6964, 4200, 1256},
    {31584, 32256, -20480, 20480, -19456, -20480, 19456, 24576, 21504, 3316, 2244, 31576, 26824, 22456, 16728, 29776,
     28424, 19664, 18392, 11136, 4496, 26820, 22460, 16724, 11140, 24812, 23240, 15540, 12660, 7816, 2248},
    {49184, 32767, -32512, 32767, 0, 0, 0, 0, 0, 4, 4, 32764, 16404, 0, 0, 16404, 0, 0, 0, 16400, 16, 16380, 20, 0, 0,
     20, 0, 0, 0, 16392, 8},
    {49184, 32767, 0, 32767, 0, 0, 0, 0, 0, 4, 4, 32764, 16404, 0, 0, 16404, 0, 0, 0, 16400, 16, 16380, 20, 0, 0, 20, 0,
     0, 0, 16392, 8},
    {7680, 28912, -31488, 20392, -17184, 17680, -16656, 24448, 21696, 92, 76, 3524, 3424, 1880, 1664, 2964, 2752, 1204,
     1148, 352, 160, 2748, 2472, 1144, 908, 1916, 1884, 708, 356, 256, 80},
};

constexpr const auto& kFilter = kReverbFilter;

inline float V(int32_t v) { return static_cast<float>(v) / 32768.0f; }

// Every odd tap but the centre is zero.
constexpr bool OddTapsAreZero() {
    for (int k = 1; k < kReverbHistory; k += 2)
        if (k != kReverbHistory / 2 && kFilter[k] != 0.0f) return false;
    return kReverbHistory % 2 == 1 && (kReverbHistory / 2) % 2 == 1;
}
static_assert(OddTapsAreZero());

// The filter over the window (window[0] the oldest entry; the filter is symmetric),
// summed in tap order over the even taps (Even) and the centre (Centre) only. The terms
// left out are zero products: the zero taps, and with a zero-stuffed history the taps
// over its zero entries. Adding them would change nothing, as the sum starts at +0 (so
// never becomes -0) and the entries are finite. The taps are unrolled with their
// constants; the two channels are summed side by side, each in tap order.
template <bool Even, bool Centre>
constexpr bool Summed(int k) {
    return k == kReverbHistory / 2 ? Centre : (k % 2 == 0 && Even);
}

#if defined(__SSE2__)
template <bool Even, bool Centre, int... K>
inline StereoFrame FilterTaps(const StereoFrame* window, std::integer_sequence<int, K...>) {
    static_assert(sizeof(StereoFrame) == 2 * sizeof(float));
    __m128 sum = _mm_setzero_ps();
    const auto tap = [&](int k) {
        const __m128 pair = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(window + k)));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(kFilter[k]), pair));
    };
    ((Summed<Even, Centre>(K) ? tap(K) : void()), ...);
    StereoFrame out;
    _mm_store_sd(reinterpret_cast<double*>(&out), _mm_castps_pd(sum));
    return out;
}
#else
template <bool Even, bool Centre, int... K>
inline StereoFrame FilterTaps(const StereoFrame* window, std::integer_sequence<int, K...>) {
    StereoFrame out;
    const auto tap = [&](int k) {
        out.left += kFilter[k] * window[k].left;
        out.right += kFilter[k] * window[k].right;
    };
    ((Summed<Even, Centre>(K) ? tap(K) : void()), ...);
    return out;
}
#endif

// The history is kept twice over (entry i also at i + kReverbHistory), so the window
// that starts after the newest entry is contiguous.
template <bool Even, bool Centre>
StereoFrame Filter(const std::array<StereoFrame, 2 * kReverbHistory>& history, int32_t newest) {
    return FilterTaps<Even, Centre>(history.data() + newest + 1, std::make_integer_sequence<int, kReverbHistory>{});
}

// Every work-area offset of a preset lies in [-1, size), so one wrap step keeps
// position + offset inside the area.
constexpr bool OffsetsFitTheArea(const Preset& p) {
    const int32_t offsets[] = {p.mLSAME, p.mLSAME - 1, p.dLSAME, p.mLDIFF, p.mLDIFF - 1, p.dLDIFF, p.mRSAME,
                               p.mRSAME - 1, p.dRSAME, p.mRDIFF, p.mRDIFF - 1, p.dRDIFF, p.mLCOMB1, p.mLCOMB2,
                               p.mLCOMB3, p.mLCOMB4, p.mLAPF1, p.mLAPF1 - p.dAPF1, p.mLAPF2, p.mLAPF2 - p.dAPF2,
                               p.mRCOMB1, p.mRCOMB2, p.mRCOMB3, p.mRCOMB4, p.mRAPF1, p.mRAPF1 - p.dAPF1, p.mRAPF2,
                               p.mRAPF2 - p.dAPF2};
    for (int32_t offset : offsets)
        if (offset < -1 || offset >= p.size) return false;
    return true;
}
constexpr bool AllOffsetsFit() {
    for (uint32_t i = 1; i < kReverbPresetCount; ++i)
        if (!OffsetsFitTheArea(kPresets[i])) return false;
    return true;
}
static_assert(AllOffsetsFit());

}  // namespace

const ReverbPreset& GetReverbPreset(uint32_t preset) { return kPresets[preset < kReverbPresetCount ? preset : 0]; }

void Reverb::Clear() {
    work_.fill(0.0f);
    inputHistory_.fill(StereoFrame{});
    upsampledHistory_.fill(StereoFrame{});
    last_ = previousOut_ = currentOut_ = StereoFrame{};
    position_ = 0;
    historyPosition_ = 0;
    accumulator_ = 0;
    toggle_ = 0;
    knownSilent_ = true;
}

namespace {

// +0 in every float (a -0 or any other value is not silence): every byte zero,
// tested 64 bytes at a time.
template <typename T>
bool AllPositiveZero(const T& values) {
    static_assert(sizeof(T) % sizeof(uint64_t) == 0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&values);
    constexpr size_t kWords = sizeof(T) / sizeof(uint64_t);
    for (size_t at = 0; at < kWords; at += 8) {
        uint64_t any = 0;
        for (size_t k = at; k < std::min(at + 8, kWords); ++k) {
            uint64_t word;
            std::memcpy(&word, bytes + k * sizeof(uint64_t), sizeof word);
            any |= word;
        }
        if (any != 0) return false;
    }
    return true;
}

}  // namespace

bool Reverb::StateIsSilent() {
    if (knownSilent_) return true;
    knownSilent_ = AllPositiveZero(last_) && AllPositiveZero(previousOut_) && AllPositiveZero(currentOut_) &&
                   AllPositiveZero(inputHistory_) && AllPositiveZero(upsampledHistory_) && AllPositiveZero(work_);
    return knownSilent_;
}

StereoFrame Reverb::SilentOutput() const {
    if (controls_.preset == 0 || controls_.preset >= kReverbPresetCount) return {};
    return {controls_.leftDepth * 0.0f, controls_.rightDepth * 0.0f};
}

void Reverb::SkipSilentFrames(int count) {
    if (controls_.preset == 0 || controls_.preset >= kReverbPresetCount) return;
    const int32_t size = kPresets[controls_.preset].size;
    for (int i = 0; i < count; ++i) {
        accumulator_ += 44100;
        if (accumulator_ < 48000) continue;
        accumulator_ -= 48000;
        // One Step44: the network runs on every other one.
        if (toggle_) position_ = position_ + 1 == size ? 0 : position_ + 1;
        historyPosition_ = historyPosition_ + 1 == kReverbHistory ? 0 : historyPosition_ + 1;
        toggle_ ^= 1;
    }
}

void Reverb::SetControls(const ReverbControls& controls, bool reset) {
    if (reset || controls.preset != controls_.preset) Clear();
    controls_ = controls;
}

StereoFrame Reverb::ProcessFrame(StereoFrame input) {
    if (controls_.preset == 0 || controls_.preset >= kReverbPresetCount) return {};
    knownSilent_ = false;
    accumulator_ += 44100;
    if (accumulator_ >= 48000) {
        accumulator_ -= 48000;
        previousOut_ = currentOut_;
        const float t = 1.0f - static_cast<float>(accumulator_) / 44100.0f;
        currentOut_ = Step44({last_.left + (input.left - last_.left) * t, last_.right + (input.right - last_.right) * t});
    }
    last_ = input;
    const float t = static_cast<float>(accumulator_) / 48000.0f;
    return {controls_.leftDepth * (previousOut_.left + (currentOut_.left - previousOut_.left) * t),
            controls_.rightDepth * (previousOut_.right + (currentOut_.right - previousOut_.right) * t)};
}

StereoFrame Reverb::Step44(StereoFrame input) {
    const StereoFrame clamped{Clamp(input.left), Clamp(input.right)};
    inputHistory_[historyPosition_] = inputHistory_[historyPosition_ + kReverbHistory] = clamped;
    StereoFrame upsampled{};
    if (toggle_) {
        const StereoFrame net = Network(Filter<true, true>(inputHistory_, historyPosition_));
        upsampled = {2.0f * net.left, 2.0f * net.right};
    }
    upsampledHistory_[historyPosition_] = upsampledHistory_[historyPosition_ + kReverbHistory] = upsampled;
    // Every other entry of the upsampled history is zero: those of the newest entry's
    // parity when it is zero (all but the centre's), else the others (the centre's).
    const StereoFrame out = toggle_ ? Filter<true, false>(upsampledHistory_, historyPosition_)
                                    : Filter<false, true>(upsampledHistory_, historyPosition_);
    historyPosition_ = historyPosition_ + 1 == kReverbHistory ? 0 : historyPosition_ + 1;
    toggle_ ^= 1;
    return out;
}

StereoFrame Reverb::Network(StereoFrame input) {
    const Preset& p = kPresets[controls_.preset];
    const int32_t size = p.size;
    float* const work = work_.data();
    const int32_t position = position_;
    // One wrap step either way, without a branch (the offsets lie in [-1, size)).
    auto at = [work, position, size](int32_t offset) -> float& {
        const int32_t index = position + offset;
        return work[index + (index < 0 ? size : 0) - (index >= size ? size : 0)];
    };
    const bool enabled = controls_.enabled != 0;
    const float vIIR = V(p.vIIR), vWALL = V(p.vWALL);
    const float inL = input.left, inR = input.right;

    if (enabled) {
        at(p.mLSAME) = Clamp((at(p.dLSAME) * vWALL - inL - at(p.mLSAME - 1)) * vIIR + at(p.mLSAME - 1));
        at(p.mLDIFF) = Clamp((at(p.dRDIFF) * vWALL - inL - at(p.mLDIFF - 1)) * vIIR + at(p.mLDIFF - 1));
        at(p.mRSAME) = Clamp((at(p.dRSAME) * vWALL - inR - at(p.mRSAME - 1)) * vIIR + at(p.mRSAME - 1));
        at(p.mRDIFF) = Clamp((at(p.dLDIFF) * vWALL - inR - at(p.mRDIFF - 1)) * vIIR + at(p.mRDIFF - 1));
    }

    auto side = [&](int32_t comb1, int32_t comb2, int32_t comb3, int32_t comb4, int32_t apf1, int32_t apf2) {
        float a = V(p.vCOMB1) * at(comb1) + V(p.vCOMB2) * at(comb2) + V(p.vCOMB3) * at(comb3) + V(p.vCOMB4) * at(comb4);
        const float b = at(apf1 - p.dAPF1);
        a = Clamp(a - V(p.vAPF1) * b);
        if (enabled) at(apf1) = a;
        const float c = at(apf2 - p.dAPF2);
        a = Clamp((a * V(p.vAPF1) + b) - V(p.vAPF2) * c);
        if (enabled) at(apf2) = a;
        return Clamp(a * V(p.vAPF2) + c);
    };
    const float left = side(p.mLCOMB1, p.mLCOMB2, p.mLCOMB3, p.mLCOMB4, p.mLAPF1, p.mLAPF2);
    const float right = side(p.mRCOMB1, p.mRCOMB2, p.mRCOMB3, p.mRCOMB4, p.mRAPF1, p.mRAPF2);

    position_ = position_ + 1 == size ? 0 : position_ + 1;
    return {left, right};
}

}  // namespace OV::Audio
