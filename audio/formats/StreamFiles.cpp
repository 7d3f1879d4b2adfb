#include "audio/formats/StreamFiles.h"

#include "audio/formats/SampleFiles.h"
#include "core/AtomicFile.h"

#include <fmt/format.h>

#include <string>

namespace OV::Audio {
namespace {

using nlohmann::json;

constexpr const char* kStreamJsonName = "stream.json";
constexpr uint64_t kMaxStreamJsonBytes = 1024 * 1024;

}  // namespace

std::filesystem::path QuavStreamDirectory(const std::filesystem::path& root, const StreamIdentity& identity) {
    return root / "audio" / "streams" / "quav" / identity;
}

std::filesystem::path QuavStreamSfzPath(const std::filesystem::path& root, const QuavStreamInfo& stream,
                                        uint32_t channel) {
    return QuavStreamDirectory(root, stream.identity) / (std::to_string(channel) + ".sfz");
}

json WriteSourceHeaderJson(const QuavStreamInfo& stream) {
    json header = json::array();
    for (const uint8_t byte : stream.sourceHeader) header.push_back(byte);
    return header;
}

json WriteStreamJson(const QuavStreamInfo& stream) {
    json document = json::object();
    document["channels"] = stream.channels;
    document["frames"] = stream.frames;
    document["id"] = stream.identity;
    document["loop_frame"] = stream.loopFrame;
    document["repeat"] = stream.repeat;
    document["sample_rate"] = stream.sampleRate;
    document["source_header"] = WriteSourceHeaderJson(stream);
    document["source_pitch"] = stream.sourcePitch;
    document["version"] = 1;
    return document;
}

Core::Status ExportQuavStream(const DecodedQuavStream& stream, const std::filesystem::path& root) {
    const size_t channels = stream.channelSamples.size();
    if (channels == 0 || channels > 2 || channels != stream.channels) {
        return Core::MakeError("stream export requires one or two channels");
    }
    // Every folder below the output folder is reached without following links.
    Core::Result<Core::OpenFolder> folder = Core::OpenFolderBelow(
        root, std::filesystem::path("audio") / "streams" / "quav" / stream.identity, true);
    if (!folder) return Core::MakeError("creating stream directory: " + folder.ErrorText());
    if (auto removed = Core::RemoveDurably(*folder, kStreamJsonName); !removed) {
        return Core::MakeError("removing old stream metadata: " + removed.ErrorText());
    }
    for (uint32_t channel = 0; channel < channels; ++channel) {
        const DecodedSample& sample = stream.channelSamples[channel];
        if (sample.samples.size() != stream.frames || sample.loops != stream.repeat ||
            sample.loopStart != stream.loopFrame) {
            return Core::MakeError("stream channel metadata does not match samples");
        }
        const auto rate = static_cast<int32_t>(stream.sampleRate);
        if (auto written = WriteWavAndSfz(sample, *folder, std::to_string(channel) + ".sfz", rate); !written) {
            return written;
        }
    }
    Core::DurableWriteOptions options;
    options.refuseLinkAtName = true;
    options.flushFolderFirst = true;  // the samples' renames reach the disk before the marker's
    if (auto failed = Core::WriteDurably(*folder, kStreamJsonName, WriteStreamJson(stream).dump(2) + "\n", options)) {
        return Core::MakeError(fmt::format("writing stream metadata {}: {}", failed->path.string(), failed->Reason()));
    }
    return {};
}

Core::Status LoadStreamJson(const QuavStreamInfo& stream, const std::filesystem::path& root) {
    const std::filesystem::path folder = QuavStreamDirectory(root, stream.identity);
    const Core::ReadFileResult file = Core::ReadRegularFile(folder / kStreamJsonName, kMaxStreamJsonBytes);
    switch (file.outcome) {
        case Core::ReadFileOutcome::Ok: break;
        case Core::ReadFileOutcome::Missing:
            return Core::MakeError("stream " + stream.identity + " is missing; run OV.Extract streams");
        case Core::ReadFileOutcome::TooLarge:
            return Core::MakeError("invalid stream metadata: file is larger than 1 MiB");
        case Core::ReadFileOutcome::NotRegular:
            return Core::MakeError("invalid stream metadata: stream.json is not a regular file");
        case Core::ReadFileOutcome::CannotOpen:
        case Core::ReadFileOutcome::ReadFailed: return Core::MakeError("invalid stream metadata: " + file.error);
    }
    json document;
    try {
        document = json::parse(file.bytes);
    } catch (const std::exception& exception) {
        return Core::MakeError(std::string("invalid stream metadata: ") + exception.what());
    }
    const json expected = WriteStreamJson(stream);
    for (const auto& [key, value] : expected.items()) {
        if (!document.is_object() || !document.contains(key) || document.at(key) != value) {
            return Core::MakeError("stream metadata mismatch: " + key);
        }
    }
    for (uint32_t channel = 0; channel < stream.channels; ++channel) {
        const std::filesystem::path sfzPath = QuavStreamSfzPath(root, stream, channel);
        std::error_code error;
        if (!std::filesystem::is_regular_file(sfzPath, error) ||
            !std::filesystem::is_regular_file(WavPathForSfz(sfzPath), error)) {
            return Core::MakeError("stream channel asset is missing or unreadable");
        }
        if (auto sample = ReadSfzSamplePath(sfzPath); !sample) return std::move(sample).TakeError();
    }
    return {};
}

}  // namespace OV::Audio
