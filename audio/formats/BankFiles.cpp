#include "audio/formats/BankFiles.h"

#include "audio/formats/SampleFiles.h"
#include "core/AtomicFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>

namespace OV::Audio {
namespace {

using nlohmann::json;

constexpr const char* kBankJsonName = "bank.json";
// A bank of 256 instruments with 64-byte records takes about 220 KiB; larger files are
// not bank metadata.
constexpr uint64_t kMaxBankJsonBytes = 4 * 1024 * 1024;

json InstrumentJson(const BankInstrument& instrument) {
    json object = json::object();
    object["adsr_lower"] = instrument.adsrLower;
    object["adsr_upper"] = instrument.adsrUpper;
    object["available"] = instrument.available;
    object["fine_tune"] = instrument.fineTune;
    object["loop_offset"] = instrument.loopOffset;
    object["root_note"] = instrument.rootNote;
    object["sample_offset"] = instrument.sampleOffset;
    object["source_record"] = instrument.sourceRecord;
    return object;
}

// An integer (either JSON integer form, never a floating-point number) within [low, high].
bool IntegerInRange(const json& value, int64_t low, uint64_t high) {
    if (value.is_number_unsigned()) {
        const uint64_t v = value.get<uint64_t>();
        return (low <= 0 || v >= static_cast<uint64_t>(low)) && v <= high;
    }
    if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        return v >= low && (v < 0 || static_cast<uint64_t>(v) <= high);
    }
    return false;
}

// Throws the JSON library's own errors for missing keys and wrong types; the caller
// turns them into "invalid audio bank metadata: ...".
Core::Result<DecodedWaveBank> ReadBankDocument(const json& document, uint32_t bankId) {
    constexpr uint64_t kU32Max = std::numeric_limits<uint32_t>::max();
    const json& version = document.at("version");
    const json& id = document.at("bank_id");
    if (!IntegerInRange(version, 1, 1) || !IntegerInRange(id, 0, kU32Max) || id.get<uint64_t>() != bankId) {
        return Core::MakeError("unsupported audio bank version or mismatched ID");
    }
    const json& first = document.at("first_instrument");
    const json& destination = document.at("source_destination");
    const json& list = document.at("instruments");
    if (!IntegerInRange(first, 0, kU32Max) || !IntegerInRange(destination, 0, kU32Max) || !list.is_array()) {
        return Core::MakeError("invalid native bank metadata");
    }

    DecodedWaveBank bank;
    bank.bankId = bankId;
    bank.firstInstrument = first.get<uint32_t>();
    bank.sourceDestination = destination.get<uint32_t>();
    for (const json& element : list) {
        BankInstrument instrument;
        // Checked one key at a time, in document order of the checks.
        const auto field = [&](const char* key, int64_t low, uint64_t high) -> const json* {
            const json& value = element.at(key);
            return IntegerInRange(value, low, high) ? &value : nullptr;
        };
        const json* sampleOffset = field("sample_offset", 0, kU32Max);
        const json* loopOffset = sampleOffset ? field("loop_offset", 0, kU32Max) : nullptr;
        const json* fineTune = loopOffset ? field("fine_tune", -32768, 32767) : nullptr;
        const json* rootNote = fineTune ? field("root_note", -32768, 32767) : nullptr;
        const json* adsrLower = rootNote ? field("adsr_lower", 0, 65535) : nullptr;
        const json* adsrUpper = adsrLower ? field("adsr_upper", 0, 65535) : nullptr;
        if (!adsrUpper) return Core::MakeError("out-of-range native instrument metadata");
        instrument.sampleOffset = sampleOffset->get<uint32_t>();
        instrument.loopOffset = loopOffset->get<uint32_t>();
        instrument.fineTune = fineTune->get<int16_t>();
        instrument.rootNote = rootNote->get<int16_t>();
        instrument.adsrLower = adsrLower->get<uint16_t>();
        instrument.adsrUpper = adsrUpper->get<uint16_t>();
        instrument.available = element.at("available").get<bool>();
        if (element.contains("source_record")) {
            const json& record = element.at("source_record");
            if (!record.is_array() || (record.size() != 0 && record.size() != kShortInstrumentRecordBytes &&
                                       record.size() != kLongInstrumentRecordBytes)) {
                return Core::MakeError("invalid original instrument record");
            }
            for (const json& byte : record) {
                if (!IntegerInRange(byte, 0, 255)) return Core::MakeError("invalid original instrument byte");
                instrument.sourceRecord.push_back(byte.get<uint8_t>());
            }
        }
        bank.instruments.push_back(std::move(instrument));
    }
    if (bank.firstInstrument >= kNativeInstrumentSlots || bank.instruments.empty() ||
        bank.instruments.size() > kNativeInstrumentSlots - bank.firstInstrument) {
        return Core::MakeError("invalid audio bank instrument range");
    }
    return bank;
}

}  // namespace

std::filesystem::path BankDirectory(const std::filesystem::path& root, uint32_t bankId) {
    return root / "audio" / "banks" / std::to_string(bankId);
}

std::filesystem::path BankInstrumentSfzPath(const std::filesystem::path& root, uint32_t bankId, uint32_t index) {
    return BankDirectory(root, bankId) / (std::to_string(index) + ".sfz");
}

Core::Status ExportAudioBank(const DecodedWaveBank& bank, const std::filesystem::path& root) {
    if (bank.instruments.empty() || bank.instruments.size() != bank.samples.size()) {
        return Core::MakeError("bank export requires decoded samples");
    }
    // Every folder below the output folder is reached without following links.
    Core::Result<Core::OpenFolder> folder =
        Core::OpenFolderBelow(root, std::filesystem::path("audio") / "banks" / std::to_string(bank.bankId), true);
    if (!folder) return Core::MakeError("creating audio bank directory: " + folder.ErrorText());
    // The marker of an earlier export goes first: from here until the new one is written
    // the folder reads as not converted.
    if (auto removed = Core::RemoveDurably(*folder, kBankJsonName); !removed) {
        return Core::MakeError("removing old audio bank metadata: " + removed.ErrorText());
    }

    json document = json::object();
    document["version"] = 1;
    document["bank_id"] = bank.bankId;
    document["first_instrument"] = bank.firstInstrument;
    document["source_destination"] = bank.sourceDestination;
    json& instruments = document["instruments"] = json::array();
    for (size_t i = 0; i < bank.instruments.size(); ++i) {
        instruments.push_back(InstrumentJson(bank.instruments[i]));
        if (!bank.instruments[i].available) continue;
        const std::string sfzName = std::to_string(i) + ".sfz";
        if (auto written = WriteWavAndSfz(bank.samples[i], *folder, sfzName, kBankSampleRate); !written) return written;
    }
    Core::DurableWriteOptions options;
    options.refuseLinkAtName = true;
    options.flushFolderFirst = true;  // the samples' renames reach the disk before the marker's
    if (auto failed = Core::WriteDurably(*folder, kBankJsonName, document.dump(2) + "\n", options)) {
        return Core::MakeError(fmt::format("writing audio bank metadata {}: {}", failed->path.string(), failed->Reason()));
    }
    return {};
}

Core::Result<DecodedWaveBank> LoadBankJson(const std::filesystem::path& root, uint32_t bankId) {
    const Core::ReadFileResult file =
        Core::ReadRegularFile(BankDirectory(root, bankId) / kBankJsonName, kMaxBankJsonBytes);
    switch (file.outcome) {
        case Core::ReadFileOutcome::Ok: break;
        case Core::ReadFileOutcome::Missing:
            return Core::MakeError(fmt::format("audio bank {} is missing; run OV.Extract audio", bankId));
        case Core::ReadFileOutcome::TooLarge:
            return Core::MakeError("invalid audio bank metadata: file is larger than 4 MiB");
        case Core::ReadFileOutcome::NotRegular:
            return Core::MakeError("invalid audio bank metadata: bank.json is not a regular file");
        case Core::ReadFileOutcome::CannotOpen:
        case Core::ReadFileOutcome::ReadFailed: return Core::MakeError("invalid audio bank metadata: " + file.error);
    }
    try {
        return ReadBankDocument(json::parse(file.bytes), bankId);
    } catch (const std::exception& exception) {
        return Core::MakeError(std::string("invalid audio bank metadata: ") + exception.what());
    }
}

}  // namespace OV::Audio
