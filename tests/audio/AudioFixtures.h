#pragma once
// Small synthetic instruments in the converted form: a mono PCM16 WAV with the plain
// 44-byte header and its one-region .sfz line.

#include "support/TempDir.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::Test {

inline std::string WavBytes(const std::vector<int16_t>& samples, int32_t rate) {
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    u32(out, bytes + 36);
    out += "WAVEfmt ";
    u32(out, 16);
    u16(out, 1);
    u16(out, 1);
    u32(out, static_cast<uint32_t>(rate));
    u32(out, static_cast<uint32_t>(rate) * 2);
    u16(out, 2);
    u16(out, 16);
    out += "data";
    u32(out, bytes);
    for (int16_t s : samples) u16(out, static_cast<uint16_t>(s));
    return out;
}

inline std::string SfzLine(const std::string& wavName, bool loops, uint32_t loopStart, size_t count) {
    std::string line = "<region> sample=" + wavName + " key=60 pitch_keytrack=0" +
                       " amp_veltrack=0 ampeg_attack=0 ampeg_decay=0 ampeg_sustain=100" +
                       " ampeg_release=0 bend_up=14400 bend_down=-14400 bend_smooth=0 loop_mode=" +
                       (loops ? "loop_continuous" : "no_loop");
    if (loops) line += " loop_start=" + std::to_string(loopStart) + " loop_end=" + std::to_string(count - 1);
    return line + "\n";
}

// Writes <name>.wav and <name>.sfz into dir; returns the .sfz path.
inline std::filesystem::path WriteInstrument(const std::filesystem::path& dir, const std::string& name,
                                             const std::vector<int16_t>& samples, bool loops, uint32_t loopStart = 0,
                                             int32_t rate = 44100) {
    WriteFile(dir / (name + ".wav"), WavBytes(samples, rate));
    WriteFile(dir / (name + ".sfz"), SfzLine(name + ".wav", loops, loopStart, samples.size()));
    return dir / (name + ".sfz");
}

// One period of a 441 Hz sine at 44,100 Hz (100 samples), to loop.
inline std::vector<int16_t> SinePeriod441(double amplitude = 16000.0) {
    std::vector<int16_t> samples(100);
    for (int i = 0; i < 100; ++i)
        samples[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * i / 100.0)));
    return samples;
}

// Frequency from the positive-going zero crossings, interpolated between samples.
inline double MeasureFrequency(const std::vector<float>& signal, double rate) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < signal.size(); ++i) {
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f) {
            const double t = static_cast<double>(i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * rate / (last - first);
}

}  // namespace OV::Test
