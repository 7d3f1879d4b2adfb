#pragma once
// The reverb frame by frame as plainly as it can be written, for tests that pin the
// reverb unit and the mix to it.
#include "audio/Reverb.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace OV::Audio {

// One history each, every one of the 39 taps summed in order with the index wrapped,
// the work area read through a modulo. The unit must give exactly its output.
class PlainReverb {
public:
    explicit PlainReverb(const ReverbControls& controls) : c_(controls), p_(GetReverbPreset(controls.preset)) {
        work_.assign(size_t(std::max(p_.size, 1)), 0.0f);
    }

    StereoFrame Frame(StereoFrame in) {
        if (c_.preset == 0 || c_.preset >= kReverbPresetCount) return {};
        accumulator_ += 44100;
        if (accumulator_ >= 48000) {
            accumulator_ -= 48000;
            previous_ = current_;
            const float t = 1.0f - float(accumulator_) / 44100.0f;
            current_ = Step({last_.left + (in.left - last_.left) * t, last_.right + (in.right - last_.right) * t});
        }
        last_ = in;
        const float t = float(accumulator_) / 48000.0f;
        return {c_.leftDepth * (previous_.left + (current_.left - previous_.left) * t),
                c_.rightDepth * (previous_.right + (current_.right - previous_.right) * t)};
    }

private:
    static float Clamp(float v) { return std::clamp(v, -1.0f, 32767.0f / 32768.0f); }
    static float V(int32_t v) { return float(v) / 32768.0f; }

    StereoFrame Fir(const StereoFrame* history) const {
        StereoFrame out;
        for (int k = 0; k < kReverbHistory; ++k) {
            const StereoFrame& e = history[(at_ + 1 + k) % kReverbHistory];
            out.left += kReverbFilter[k] * e.left;
            out.right += kReverbFilter[k] * e.right;
        }
        return out;
    }

    float& W(int32_t offset) { return work_[size_t(((position_ + offset) % p_.size + p_.size) % p_.size)]; }

    StereoFrame Step(StereoFrame in) {
        input_[at_] = {Clamp(in.left), Clamp(in.right)};
        up_[at_] = {};
        if (toggle_) {
            const StereoFrame net = Network(Fir(input_));
            up_[at_] = {2.0f * net.left, 2.0f * net.right};
        }
        const StereoFrame out = Fir(up_);
        at_ = (at_ + 1) % kReverbHistory;
        toggle_ ^= 1;
        return out;
    }

    StereoFrame Network(StereoFrame in) {
        const ReverbPreset& p = p_;
        const float iir = V(p.vIIR), wall = V(p.vWALL);
        if (c_.enabled) {
            W(p.mLSAME) = Clamp((W(p.dLSAME) * wall - in.left - W(p.mLSAME - 1)) * iir + W(p.mLSAME - 1));
            W(p.mLDIFF) = Clamp((W(p.dRDIFF) * wall - in.left - W(p.mLDIFF - 1)) * iir + W(p.mLDIFF - 1));
            W(p.mRSAME) = Clamp((W(p.dRSAME) * wall - in.right - W(p.mRSAME - 1)) * iir + W(p.mRSAME - 1));
            W(p.mRDIFF) = Clamp((W(p.dLDIFF) * wall - in.right - W(p.mRDIFF - 1)) * iir + W(p.mRDIFF - 1));
        }
        auto side = [&](int32_t c1, int32_t c2, int32_t c3, int32_t c4, int32_t apf1, int32_t apf2) {
            float a = V(p.vCOMB1) * W(c1) + V(p.vCOMB2) * W(c2) + V(p.vCOMB3) * W(c3) + V(p.vCOMB4) * W(c4);
            const float b = W(apf1 - p.dAPF1);
            a = Clamp(a - V(p.vAPF1) * b);
            if (c_.enabled) W(apf1) = a;
            const float c = W(apf2 - p.dAPF2);
            a = Clamp((a * V(p.vAPF1) + b) - V(p.vAPF2) * c);
            if (c_.enabled) W(apf2) = a;
            return Clamp(a * V(p.vAPF2) + c);
        };
        const float left = side(p.mLCOMB1, p.mLCOMB2, p.mLCOMB3, p.mLCOMB4, p.mLAPF1, p.mLAPF2);
        const float right = side(p.mRCOMB1, p.mRCOMB2, p.mRCOMB3, p.mRCOMB4, p.mRAPF1, p.mRAPF2);
        position_ = (position_ + 1) % p.size;
        return {left, right};
    }

    ReverbControls c_;
    const ReverbPreset& p_;
    std::vector<float> work_;
    StereoFrame input_[kReverbHistory] = {}, up_[kReverbHistory] = {};
    StereoFrame last_, previous_, current_;
    int32_t position_ = 0, at_ = 0, accumulator_ = 0;
    int toggle_ = 0;
};

}  // namespace OV::Audio
