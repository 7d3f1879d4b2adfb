#pragma once
// Converted wave banks: audio/banks/<id>/ with <i>.sfz and <i>.wav per instrument that
// has a sample, and bank.json, which is written last and marks a completed export.

#include "audio/formats/WaveBank.h"
#include "core/Result.h"

#include <cstdint>
#include <filesystem>

namespace OV::Audio {

constexpr int32_t kBankSampleRate = 44100;

// root/audio/banks/<bank id in decimal>.
std::filesystem::path BankDirectory(const std::filesystem::path& root, uint32_t bankId);
// BankDirectory/<index>.sfz, where index is the instrument's position within the bank.
std::filesystem::path BankInstrumentSfzPath(const std::filesystem::path& root, uint32_t bankId, uint32_t index);

// Writes the bank's folder. An existing bank.json is removed before any sample is
// rewritten, so a failed export never leaves a completion marker over partial files.
Core::Status ExportAudioBank(const DecodedWaveBank& bank, const std::filesystem::path& root);

// Reads and checks bank.json of one bank; the result has no samples.
Core::Result<DecodedWaveBank> LoadBankJson(const std::filesystem::path& root, uint32_t bankId);

}  // namespace OV::Audio
