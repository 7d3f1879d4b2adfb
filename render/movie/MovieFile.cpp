// Matroska reading over libwebm's callback parser. The parser hands over element
// headers, parsed track entries, block headers and frame bodies; this callback keeps
// the AV1 video track, the FLAC sound track and their frames, and refuses any element
// whose declared size runs past the end of the file before libwebm or we allocate
// for it.
#include "render/movie/MovieFile.h"

#include "core/AtomicFile.h"

#include <fmt/format.h>
#include <webm/callback.h>
#include <webm/reader.h>
#include <webm/status.h>
#include <webm/webm_parser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

namespace OV::Render {

namespace {

using webm::Status;

// Largest accepted video track size: 3 bytes a pixel must still fit a signed 32-bit row.
constexpr uint64_t kMaxTrackWidth = 715'827'882;
constexpr uint64_t kMaxTrackHeight = 2'147'483'647;

class SpanReader final : public webm::Reader {
public:
    explicit SpanReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    Status Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* done) override {
        const size_t n = std::min<uint64_t>(count, bytes_.size() - position_);
        *done = n;
        if (n == 0) return Status(Status::kEndOfFile);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return Status(n == count ? Status::kOkCompleted : Status::kOkPartial);
    }
    Status Skip(std::uint64_t count, std::uint64_t* done) override {
        const uint64_t n = std::min<uint64_t>(count, bytes_.size() - position_);
        *done = n;
        if (n == 0) return Status(Status::kEndOfFile);
        position_ += n;
        return Status(n == count ? Status::kOkCompleted : Status::kOkPartial);
    }
    std::uint64_t Position() const override { return position_; }

private:
    std::span<const uint8_t> bytes_;
    uint64_t position_ = 0;
};

class StdioReader final : public webm::Reader {
public:
    StdioReader(std::FILE* file, uint64_t size) : file_(file), size_(size) {}
    Status Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* done) override {
        const size_t n = std::fread(buffer, 1, std::min<uint64_t>(count, size_ - position_), file_);
        *done = n;
        position_ += n;
        if (n == 0) return Status(Status::kEndOfFile);
        return Status(n == count ? Status::kOkCompleted : Status::kOkPartial);
    }
    Status Skip(std::uint64_t count, std::uint64_t* done) override {
        const uint64_t n = std::min<uint64_t>(count, size_ - position_);
        *done = 0;
        if (n == 0) return Status(Status::kEndOfFile);
        if (fseeko(file_, off_t(position_ + n), SEEK_SET) != 0) return Status(Status::kEndOfFile);
        *done = n;
        position_ += n;
        return Status(n == count ? Status::kOkCompleted : Status::kOkPartial);
    }
    std::uint64_t Position() const override { return position_; }

private:
    std::FILE* file_;
    uint64_t size_;
    uint64_t position_ = 0;
};

// Consumes the rest of a frame body into destination (null: skips it).
Status ConsumeFrame(webm::Reader* reader, uint8_t* destination, uint64_t* remaining) {
    while (*remaining > 0) {
        uint64_t done = 0;
        Status status = destination != nullptr
                            ? reader->Read(size_t(*remaining), destination, &done)
                            : reader->Skip(*remaining, &done);
        if (destination != nullptr) destination += done;
        *remaining -= done;
        if (!status.ok() || (done == 0 && *remaining > 0)) return status.ok() ? Status(Status::kEndOfFile) : status;
    }
    return Status(Status::kOkCompleted);
}

struct TrackChoice {
    uint64_t number = 0;  // 0: none chosen
};

class MovieCallback final : public webm::Callback {
public:
    MovieCallback(const std::string& name, uint64_t fileSize) : name_(name), fileSize_(fileSize) {}

    MovieContainer movie;
    std::optional<std::string> error;  // the first refusal, with its cause
    bool sawHeader = false;
    bool tracksInvalid = false;
    uint64_t videoTrack = 0;
    uint64_t soundTrack = 0;

    Status OnElementBegin(const webm::ElementMetadata& metadata, webm::Action* action) override {
        *action = webm::Action::kRead;
        if (!sawHeader) {
            if (metadata.id != webm::Id::kEbml) return Refuse(fmt::format("{}: not a Matroska file", name_));
            sawHeader = true;
        }
        if (metadata.size != webm::kUnknownElementSize && metadata.position != webm::kUnknownElementPosition &&
            metadata.header_size != webm::kUnknownHeaderSize) {
            const uint64_t start = metadata.position + metadata.header_size;
            if (start > fileSize_ || metadata.size > fileSize_ - start)
                return Refuse(fmt::format("{}: element at byte {} declares {} bytes, past the end of the file ({} bytes)",
                                          name_, metadata.position, metadata.size, fileSize_));
        }
        return Status(Status::kOkCompleted);
    }

    Status OnEbml(const webm::ElementMetadata&, const webm::Ebml& ebml) override {
        const std::string& type = ebml.doc_type.value();
        if (type != "matroska" && type != "webm") return Refuse(fmt::format("{}: not a Matroska file", name_));
        return Status(Status::kOkCompleted);
    }

    Status OnSegmentBegin(const webm::ElementMetadata&, webm::Action* action) override {
        // Only the first segment is the movie.
        *action = segments_++ == 0 ? webm::Action::kRead : webm::Action::kSkip;
        return Status(Status::kOkCompleted);
    }

    Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override {
        timecodeScale_ = info.timecode_scale.value();
        if (timecodeScale_ == 0 || timecodeScale_ > uint64_t(std::numeric_limits<int64_t>::max()))
            return Refuse(fmt::format("{}: invalid timecode scale {}", name_, timecodeScale_));
        return Status(Status::kOkCompleted);
    }

    Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& track) override {
        const uint64_t number = track.track_number.value();
        if (number == 0) return Status(Status::kOkCompleted);
        const std::string& codec = track.codec_id.value();
        if (track.track_type.value() == webm::TrackType::kVideo && codec == "V_AV1") {
            const webm::Video& video = track.video.value();
            const uint64_t w = video.pixel_width.value(), h = video.pixel_height.value();
            if (w < 1 || w > kMaxTrackWidth || h < 1 || h > kMaxTrackHeight) {
                tracksInvalid = true;
            } else {
                videoTrack = number;
                movie.width = int32_t(w);
                movie.height = int32_t(h);
            }
        } else if (track.track_type.value() == webm::TrackType::kAudio && codec == "A_FLAC") {
            const webm::Audio& audio = track.audio.value();
            if (track.codec_private.is_present() && track.codec_private.value().empty()) {
                tracksInvalid = true;
                return Status(Status::kOkCompleted);
            }
            soundTrack = number;
            movie.hasSound = true;
            // A rate or channel count out of range counts as none (the movie then plays silently).
            const double rate = audio.sampling_frequency.value();
            movie.sampleRate = std::isfinite(rate) && rate >= 1.0 && rate <= 2147483647.0 ? int32_t(rate) : 0;
            const uint64_t channels = audio.channels.value();
            movie.channels = channels <= 255 ? int32_t(channels) : 0;
            movie.soundtrack = track.codec_private.value();
        }
        return Status(Status::kOkCompleted);
    }

    Status OnClusterBegin(const webm::ElementMetadata&, const webm::Cluster& cluster, webm::Action* action) override {
        *action = webm::Action::kRead;
        clusterTimecode_ = cluster.timecode.value();
        return Status(Status::kOkCompleted);
    }

    Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block,
                              webm::Action* action) override {
        return BeginBlock(block, action);
    }
    Status OnBlockBegin(const webm::ElementMetadata&, const webm::Block& block, webm::Action* action) override {
        return BeginBlock(block, action);
    }

    Status OnFrame(const webm::FrameMetadata& metadata, webm::Reader* reader, std::uint64_t* remaining) override {
        if (metadata.size == 0) return Refuse(fmt::format("{}: empty frame at byte {}", name_, metadata.position));
        if (metadata.position > fileSize_ || *remaining > fileSize_ - std::min(metadata.position, fileSize_))
            return Refuse(fmt::format("{}: frame at byte {} declares {} bytes, past the end of the file", name_,
                                      metadata.position, metadata.size));
        if (blockTrack_ == videoTrack && videoTrack != 0) {
            if (movie.frames.size() >= kMaxMovieFrames)
                return Refuse(fmt::format("{}: more than {} video frames", name_, kMaxMovieFrames));
            if (*remaining > std::numeric_limits<uint32_t>::max())
                return Refuse(fmt::format("{}: video frame at byte {} is too large", name_, metadata.position));
            const uint64_t offset = movie.frameBytes.size();
            const uint32_t size = uint32_t(*remaining);
            movie.frameBytes.resize(offset + size);
            const Status status = ConsumeFrame(reader, movie.frameBytes.data() + offset, remaining);
            if (!status.completed_ok()) return status;
            movie.frames.push_back(MovieFrame{blockTime_, offset, size});
            return status;
        }
        if (blockTrack_ == soundTrack && soundTrack != 0) {
            const size_t offset = movie.soundtrack.size();
            movie.soundtrack.resize(offset + size_t(*remaining));
            return ConsumeFrame(reader, movie.soundtrack.data() + offset, remaining);
        }
        return ConsumeFrame(reader, nullptr, remaining);
    }

private:
    Status Refuse(std::string text) {
        if (!error) error = std::move(text);
        return Status(Status::kInvalidElementValue);
    }

    Status BeginBlock(const webm::Block& block, webm::Action* action) {
        *action = webm::Action::kRead;
        blockTrack_ = block.track_number;
        // (cluster time + block offset) x scale, in nanoseconds; refused when it overflows.
        int64_t units = 0, time = 0;
        if (clusterTimecode_ > uint64_t(std::numeric_limits<int64_t>::max()) ||
            __builtin_add_overflow(int64_t(clusterTimecode_), int64_t(block.timecode), &units) ||
            __builtin_mul_overflow(units, int64_t(timecodeScale_), &time))
            return Refuse(fmt::format("{}: block time out of range in cluster at time {}", name_, clusterTimecode_));
        blockTime_ = time;
        return Status(Status::kOkCompleted);
    }

    const std::string& name_;
    const uint64_t fileSize_;
    int segments_ = 0;
    uint64_t timecodeScale_ = 1'000'000;
    uint64_t clusterTimecode_ = 0;
    uint64_t blockTrack_ = 0;
    int64_t blockTime_ = 0;
};

std::string DescribeStatus(const Status& status) {
    switch (status.code) {
        case Status::kEndOfFile: return "unexpected end of file";
        case Status::kInvalidElementId: return "invalid element id";
        case Status::kInvalidElementSize: return "invalid element size";
        case Status::kIndefiniteUnknownElement: return "element of unknown size where none is allowed";
        case Status::kElementOverflow: return "element overflows its parent";
        case Status::kNotEnoughMemory: return "not enough memory";
        case Status::kInvalidElementValue: return "invalid element value";
        case Status::kExceededRecursionDepthLimit: return "elements nested too deeply";
        default: return fmt::format("parser status {}", status.code);
    }
}

Core::Result<MovieContainer> Parse(webm::Reader& reader, uint64_t fileSize, const std::string& name) {
    MovieCallback callback(name, fileSize);
    Status status;
    try {
        webm::WebmParser parser;
        status = parser.Feed(&callback, &reader);
    } catch (const std::bad_alloc&) {
        return Core::MakeError(fmt::format("{}: not enough memory to read the movie", name));
    } catch (const std::exception& e) {
        return Core::MakeError(fmt::format("{}: damaged Matroska data ({})", name, e.what()));
    }
    if (callback.error) return Core::MakeError(*callback.error);
    if (!callback.sawHeader) return Core::MakeError(fmt::format("{}: not a Matroska file", name));
    if (!status.completed_ok())
        return Core::MakeError(
            fmt::format("{}: damaged Matroska data at byte {} ({})", name, reader.Position(), DescribeStatus(status)));
    if (callback.tracksInvalid || callback.videoTrack == 0)
        return Core::MakeError(fmt::format("{}: missing or invalid supported tracks", name));
    if (callback.movie.frames.empty()) return Core::MakeError(fmt::format("{}: no video frames", name));
    return std::move(callback.movie);
}

}  // namespace

Core::Result<MovieContainer> ReadMovieContainer(std::span<const uint8_t> bytes, const std::string& name) {
    SpanReader reader(bytes);
    return Parse(reader, bytes.size(), name);
}

Core::Result<MovieContainer> ReadMovieFile(const std::filesystem::path& path) {
    const std::string name = path.string();
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // Opened non-blocking and only as a regular file: a FIFO or device there is refused.
    Core::Result<Core::UniqueFd> opened = Core::OpenRegularFile(path);
    if (!opened) {
        if (opened.ErrorText() == "not a regular file") return Core::MakeError(fmt::format("{}: not a regular file", name));
        return Core::MakeError(fmt::format("cannot open {}", name));
    }
    std::unique_ptr<std::FILE, Closer> file(::fdopen(opened->Get(), "rb"));
    if (!file) return Core::MakeError(fmt::format("cannot open {}", name));
    opened->Release();
    if (fseeko(file.get(), 0, SEEK_END) != 0) return Core::MakeError(fmt::format("cannot open {}", name));
    const off_t size = ftello(file.get());
    if (size < 0 || fseeko(file.get(), 0, SEEK_SET) != 0) return Core::MakeError(fmt::format("cannot open {}", name));
    StdioReader reader(file.get(), uint64_t(size));
    return Parse(reader, uint64_t(size), name);
}

}  // namespace OV::Render
