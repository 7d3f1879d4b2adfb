#pragma once
// The sound chip's reverb unit: the send is taken down to the chip's 22,050 Hz reverb
// rate through its 39-tap half-band filter, run through the chip's network over a
// circular work area of the selected preset, and brought back up to 48,000 Hz.

#include <array>
#include <cstdint>

namespace OV::Audio {

struct ReverbControls {
    uint32_t preset = 0;  // 0..9
    uint8_t enabled = 0;  // 0 freezes the work area (it is still read)
    float leftDepth = 0.0f;
    float rightDepth = 0.0f;
};
static_assert(sizeof(ReverbControls) == 16);

struct StereoFrame {
    float left = 0.0f;
    float right = 0.0f;
};

constexpr uint32_t kReverbPresetCount = 10;
constexpr int32_t kReverbWorkAreaSize = 49184;
constexpr int kReverbHistory = 39;

// One preset: work-area size, eight volumes (v / 32768) and the offsets, in samples.
struct ReverbPreset {
    int32_t size;
    int32_t vIIR, vWALL, vCOMB1, vCOMB2, vCOMB3, vCOMB4, vAPF1, vAPF2;
    int32_t dAPF1, dAPF2;
    int32_t mLSAME, dLSAME, mLDIFF, dLDIFF, mLCOMB1, mLCOMB2, mLCOMB3, mLCOMB4, mLAPF1, mLAPF2;
    int32_t mRSAME, dRSAME, mRDIFF, dRDIFF, mRCOMB1, mRCOMB2, mRCOMB3, mRCOMB4, mRAPF1, mRAPF2;
};
// The preset's values (preset 0, all zero, for one out of range).
const ReverbPreset& GetReverbPreset(uint32_t preset);

// The chip's half-band resampling filter, c / 32768.
constexpr float kReverbFilter[kReverbHistory] = {
    -1 / 32768.0f, 0, 2 / 32768.0f, 0, -10 / 32768.0f, 0, 35 / 32768.0f, 0, -103 / 32768.0f, 0, 266 / 32768.0f, 0,
    -616 / 32768.0f, 0, 1332 / 32768.0f, 0, -2960 / 32768.0f, 0, 10246 / 32768.0f, 16384 / 32768.0f,
    10246 / 32768.0f, 0, -2960 / 32768.0f, 0, 1332 / 32768.0f, 0, -616 / 32768.0f, 0, 266 / 32768.0f, 0,
    -103 / 32768.0f, 0, 35 / 32768.0f, 0, -10 / 32768.0f, 0, 2 / 32768.0f, 0, -1 / 32768.0f};

class Reverb {
public:
    // Reset or a preset change clears the work area and the resampler state.
    void SetControls(const ReverbControls& controls, bool reset);
    const ReverbControls& Controls() const { return controls_; }

    // One 48,000 Hz frame of send in, one frame of reverb out.
    StereoFrame ProcessFrame(StereoFrame input);

    // True when every value the reverb holds is +0: a send of +0 then gives the
    // output SilentOutput() and leaves every value +0, so the frames need not be run.
    bool StateIsSilent();
    // What ProcessFrame returns for a send of +0 through a silent state (the depths
    // times zero, signs and all).
    StereoFrame SilentOutput() const;
    // Frames of a +0 send through a silent state: the resampling phase and the
    // positions move on exactly as ProcessFrame would move them.
    void SkipSilentFrames(int count);

private:
    void Clear();
    StereoFrame Step44(StereoFrame input);
    StereoFrame Network(StereoFrame input);

    ReverbControls controls_{};
    std::array<float, kReverbWorkAreaSize> work_{};
    // Each history twice over: entry i also at i + kReverbHistory.
    std::array<StereoFrame, 2 * kReverbHistory> inputHistory_{};
    std::array<StereoFrame, 2 * kReverbHistory> upsampledHistory_{};
    StereoFrame last_{};
    StereoFrame previousOut_{};
    StereoFrame currentOut_{};
    int32_t position_ = 0;
    int32_t historyPosition_ = 0;
    int32_t accumulator_ = 0;
    uint8_t toggle_ = 0;
    bool knownSilent_ = true;  // set by Clear and by a scan that found the state silent
};

}  // namespace OV::Audio
