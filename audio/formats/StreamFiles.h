#pragma once
// Converted sound streams: audio/streams/quav/<identity>/ with <c>.sfz and <c>.wav per
// channel and stream.json, which is written last and marks a completed export.

#include "audio/formats/QuavStream.h"
#include "core/Result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>

namespace OV::Audio {

std::filesystem::path QuavStreamDirectory(const std::filesystem::path& root, const StreamIdentity& identity);
std::filesystem::path QuavStreamSfzPath(const std::filesystem::path& root, const QuavStreamInfo& stream,
                                        uint32_t channel);

// The 64 header bytes as an array of numbers.
nlohmann::json WriteSourceHeaderJson(const QuavStreamInfo& stream);
// The stream.json document; the reader compares against the same builder.
nlohmann::json WriteStreamJson(const QuavStreamInfo& stream);

// Writes the stream's folder. An existing stream.json is removed before any channel is
// rewritten, so a failed export never leaves a completion marker over partial files.
Core::Status ExportQuavStream(const DecodedQuavStream& stream, const std::filesystem::path& root);

// Checks that stream.json describes exactly this stream and that each channel's SFZ
// (naming a sample beside it) and WAV are present.
Core::Status LoadStreamJson(const QuavStreamInfo& stream, const std::filesystem::path& root);

}  // namespace OV::Audio
