// ADPCM decoding (ours, and ffmpeg's adpcm_psx run as a child on the same data), and the
// decode and export of a wave bank with 512 KiB of sample data.
#include "audio/formats/Adpcm.h"
#include "audio/formats/BankFiles.h"
#include "audio/formats/QuavStream.h"
#include "audio/formats/WaveBank.h"
#include "core/Process.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace OV::Audio;

constexpr size_t kDataBytes = 512 * 1024;
constexpr size_t kBlocks = kDataBytes / kAdpcmBlockBytes;

// Blocks with every filter and shifts 8..12 (no clipping), random codes.
std::vector<uint8_t> MakeBlocks(size_t count, uint8_t lastFlags = 0) {
    std::vector<uint8_t> data(count * kAdpcmBlockBytes);
    uint32_t seed = 12345;
    for (size_t b = 0; b < count; ++b) {
        uint8_t* block = &data[b * kAdpcmBlockBytes];
        block[0] = static_cast<uint8_t>((b % 5) << 4 | (8 + b % 5));
        for (size_t i = 2; i < kAdpcmBlockBytes; ++i) {
            seed = seed * 1103515245u + 12345u;
            block[i] = static_cast<uint8_t>(seed >> 16);
        }
    }
    if (count) data[(count - 1) * kAdpcmBlockBytes + 1] = lastFlags;
    return data;
}

fs::path BenchFolder() {
    std::string pattern = (fs::temp_directory_path() / "ov-bench-audio-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

void AdpcmDecode(benchmark::State& state) {
    const std::vector<uint8_t> data = MakeBlocks(kBlocks);
    std::vector<int16_t> out(kBlocks * kAdpcmBlockSamples);
    for (auto _ : state) {
        AdpcmHistory history;
        for (size_t b = 0; b < kBlocks; ++b) {
            DecodeAdpcmBlock(history, &data[b * kAdpcmBlockBytes], &out[b * kAdpcmBlockSamples]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBlocks * kAdpcmBlockSamples));
    state.SetLabel("samples");
}
BENCHMARK(AdpcmDecode)->Unit(benchmark::kMicrosecond);

// The same 512 KiB decoded by ffmpeg from a VAG file into raw PCM, process start included;
// with the argument 1 a single block, which measures ffmpeg's start-up alone.
void FfmpegAdpcmDecode(benchmark::State& state) {
    const fs::path folder = BenchFolder();
    const size_t blocks = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> data = MakeBlocks(blocks);
    std::vector<uint8_t> vag(48, 0);
    std::memcpy(vag.data(), "VAGp", 4);
    const auto putBe = [&](size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) vag[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    };
    putBe(4, 0x20);
    putBe(12, static_cast<uint32_t>(data.size()));
    putBe(16, 44100);
    vag.insert(vag.end(), data.begin(), data.end());
    std::ofstream(folder / "in.vag", std::ios::binary).write(reinterpret_cast<const char*>(vag.data()),
                                                             static_cast<std::streamsize>(vag.size()));
    const std::vector<std::string> arguments = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "vag",
                                                "-i", (folder / "in.vag").string(), "-f", "s16le", "-acodec",
                                                "pcm_s16le", (folder / "out.raw").string()};
    for (auto _ : state) {
        auto run = OV::Core::RunProcess(arguments, folder / "ffmpeg.log");
        if (!run || *run != 0) {
            state.SkipWithError("ffmpeg failed or is not installed");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * blocks * kAdpcmBlockSamples));
    state.SetLabel("samples, including process start");
    fs::remove_all(folder);
}
BENCHMARK(FfmpegAdpcmDecode)->Arg(kBlocks)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// A bank of 16 instruments of 32 KiB each: 64-byte header, 16-byte records, 512 KiB of data.
std::vector<uint8_t> MakeBank() {
    constexpr uint32_t kInstruments = 16;
    constexpr size_t kPerInstrument = kDataBytes / kInstruments;
    std::vector<uint8_t> bank(64 + 16 * kInstruments, 0);
    std::memcpy(bank.data(), "QUAV", 4);
    const auto put32 = [&](size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) bank[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put32(4, 3);
    put32(20, static_cast<uint32_t>(kDataBytes));
    put32(28, kInstruments);
    for (uint32_t i = 0; i < kInstruments; ++i) {
        put32(64 + 16 * i, static_cast<uint32_t>(i * kPerInstrument));
        put32(64 + 16 * i + 4, static_cast<uint32_t>(i * kPerInstrument));
        const std::vector<uint8_t> sample = MakeBlocks(kPerInstrument / kAdpcmBlockBytes, kAdpcmFlagEnd | kAdpcmFlagRepeat);
        bank.insert(bank.end(), sample.begin(), sample.end());
    }
    return bank;
}

void WaveBankDecode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = MakeBank();
    for (auto _ : state) {
        auto bank = DecodeQuavWaveBank(bytes);
        if (!bank) state.SkipWithError(bank.ErrorText().c_str());
        benchmark::DoNotOptimize(bank);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(WaveBankDecode)->Unit(benchmark::kMicrosecond);

// Export into the same folder each time, as a re-run of the extractor does: the old
// bank.json is removed, 16 WAV/SFZ pairs are written and flushed, then bank.json.
void WaveBankExport(benchmark::State& state) {
    auto bank = DecodeQuavWaveBank(MakeBank());
    if (!bank) {
        state.SkipWithError(bank.ErrorText().c_str());
        return;
    }
    const fs::path folder = BenchFolder();
    for (auto _ : state) {
        if (auto exported = ExportAudioBank(*bank, folder); !exported) {
            state.SkipWithError(exported.ErrorText().c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataBytes));
    state.SetLabel("ADPCM bytes");
    fs::remove_all(folder);
}
BENCHMARK(WaveBankExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void StreamValidate(benchmark::State& state) {
    std::vector<uint8_t> stream(64, 0);
    std::memcpy(stream.data(), "QUAV", 4);
    stream[17] = kDataBytes >> 8 & 0xFF;
    stream[18] = kDataBytes >> 16 & 0xFF;
    stream[29] = 0x10;  // pitch 4096
    const std::vector<uint8_t> data = MakeBlocks(kBlocks);
    stream.insert(stream.end(), data.begin(), data.end());
    for (auto _ : state) {
        auto info = ValidateQuavStream(stream);
        if (!info) state.SkipWithError(info.ErrorText().c_str());
        benchmark::DoNotOptimize(info);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(StreamValidate)->Unit(benchmark::kMicrosecond);

}  // namespace
