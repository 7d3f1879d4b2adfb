// The movie player over dav1d. The whole compressed movie is in memory; each call
// decodes, in order, every frame that has become due and converts it into the one
// RGB buffer, which is then written into VRAM.
#include "render/movie/MoviePlayer.h"

#include "content/ContentStore.h"
#include "core/Log.h"
#include "render/gpu/SoftwareGpu.h"
#include "render/movie/MovieColour.h"
#include "render/movie/MovieSoundtrack.h"

#include <dav1d/dav1d.h>
#include <fmt/format.h>

#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace OV::Render {

static_assert(std::endian::native == std::endian::little, "RGB bytes go into VRAM units low byte first");

namespace {

constexpr std::string_view kChannel = "movie";
constexpr int kTryAgain = DAV1D_ERR(EAGAIN);
// dav1d refuses pictures above this many pixels (4K) instead of allocating for them.
constexpr unsigned kMaxDecodedPixels = 4096u * 2304u;
// Refusals in a row from both ends of the decoder before a call gives up.
constexpr int kMaxStalls = 64;

std::unique_ptr<MoviePlayer> g_player;
MovieHost g_host;

void LogDav1d(void*, const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
    Core::LogFormat(Core::LogLevel::Debug, kChannel, "dav1d: {}", std::string_view(text, n));
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t difference;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

}  // namespace

void InstallMovieHost(const MovieHost& host) { g_host = host; }
const MovieHost& InstalledMovieHost() { return g_host; }

const MoviePlayer* GetMoviePlayer() { return g_player.get(); }

MoviePlayer::~MoviePlayer() {
    if (pending_) dav1d_data_unref(pending_.get());
    if (decoder_) dav1d_close(&decoder_);
    sound_.reset();
}

void StopMovie() { g_player.reset(); }

void MoviePlayer::StartSoundtrack() {
    const bool device = g_host.soundOutput != nullptr && g_host.soundOutput->HasDevice();
    if (!device || movie_.soundtrack.size() <= 3 || movie_.sampleRate <= 0) {
        Core::LogFormat(Core::LogLevel::Warn, kChannel, "soundtrack not played (device {}, {} bytes of FLAC, {} Hz)",
                        device, movie_.soundtrack.size(), movie_.sampleRate);
        return;
    }
    Core::Result<DecodedSound> sound = DecodeFlacSoundtrack(movie_.soundtrack);
    if (!sound) {
        Core::LogFormatPlain(Core::LogLevel::Error, kChannel, sound.ErrorText());
        return;
    }
    sound_ = g_host.soundOutput->Play(sound->sampleRate, sound->channels, sound->samples);
    if (!sound_) return;
    Core::LogFormat(Core::LogLevel::Info, kChannel, "soundtrack: {:.1f} s, {} Hz, {} ch",
                    double(sound->Frames()) / sound->sampleRate, sound->sampleRate, sound->channels);
}

int32_t MoviePlayer::Open(std::string_view discPath) {
    const Content::ContentStore* store = Content::InstalledContentStore();
    const Content::ContentEntry* entry = store ? store->FindByPath(discPath) : nullptr;
    if (!entry || entry->form != "mkv") {
        Core::LogFormat(Core::LogLevel::Warn, kChannel, "{}: no converted movie (run OV.Extract extract with FFmpeg available)",
                        discPath);
        return 0;
    }
    const std::filesystem::path path = store->FilePath(*entry);
    if (path.empty()) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "cannot open {}", discPath);
        return 0;
    }
    Core::Result<MovieContainer> movie = ReadMovieFile(path);
    if (!movie) {
        Core::LogFormatPlain(Core::LogLevel::Error, kChannel, movie.ErrorText());
        return 0;
    }
    const std::string name = path.string();
    if (movie->width > kMaxMovieWidth || movie->height > kMaxMovieHeight) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "{}: a {}x{} picture does not fit in VRAM", name,
                        movie->width, movie->height);
        return 0;
    }

    std::unique_ptr<MoviePlayer> player(new MoviePlayer());
    player->movie_ = std::move(*movie);
    player->name_ = name;
    player->width_ = player->movie_.width;
    player->height_ = player->movie_.height;

    Dav1dSettings settings;
    dav1d_default_settings(&settings);
    settings.n_threads = 2;
    settings.max_frame_delay = 1;
    settings.frame_size_limit = kMaxDecodedPixels;
    settings.logger.cookie = nullptr;
    settings.logger.callback = LogDav1d;
    if (dav1d_open(&player->decoder_, &settings) < 0) {
        player->decoder_ = nullptr;
        Core::LogFormatPlain(Core::LogLevel::Error, kChannel, "dav1d_open failed");
        return 0;
    }
    player->pending_ = std::make_unique<Dav1dData>();
    std::memset(player->pending_.get(), 0, sizeof(Dav1dData));

    player->rowUnits_ = (player->width_ * 3 + 1) / 2;
    player->rgb_.assign(size_t(player->rowUnits_) * size_t(player->height_), 0);

    player->StartSoundtrack();

    const MoviePlayer& p = *player;
    Core::LogFormat(Core::LogLevel::Info, kChannel, "{}: {}x{}, {} frames, {:.1f} s", name, p.width_, p.height_,
                    p.FrameCount(), double(p.movie_.frames.back().timestamp) / 1e9);
    g_player = std::move(player);
    return 1;
}

int32_t OpenMovie(std::string_view discPath) {
    StopMovie();
    // Nothing may unwind out of here into the game fiber.
    try {
        return MoviePlayer::Open(discPath);
    } catch (const std::bad_alloc&) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "{}: not enough memory for the movie", discPath);
    } catch (const std::exception& e) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "{}: {}", discPath, e.what());
    }
    StopMovie();
    return 0;
}

int32_t MoviePlayer::DecodeNext() {
    const size_t total = movie_.frames.size();
    for (int stalls = 0;;) {
        if (pending_->sz == 0 && nextToSend_ < total) {
            const std::span<const uint8_t> bytes = movie_.FrameData(nextToSend_);
            uint8_t* data = dav1d_data_create(pending_.get(), bytes.size());
            if (data == nullptr) {
                Core::LogFormat(Core::LogLevel::Error, kChannel, "{}: no memory for frame {}", name_, nextToSend_);
                return 0;
            }
            std::memcpy(data, bytes.data(), bytes.size());
            ++nextToSend_;
        }
        bool accepted = false;
        if (pending_->sz > 0) {
            const size_t before = pending_->sz;
            const int sent = dav1d_send_data(decoder_, pending_.get());
            if (sent < 0 && sent != kTryAgain) {
                Core::LogFormat(Core::LogLevel::Error, kChannel, "dav1d_send_data: {}", sent);
                // The refused packet is dropped so that the next frame can still be decoded.
                dav1d_data_unref(pending_.get());
                return 0;
            }
            accepted = pending_->sz < before;
        }
        Dav1dPicture picture;
        std::memset(&picture, 0, sizeof picture);
        const int got = dav1d_get_picture(decoder_, &picture);
        if (got == kTryAgain) {
            if (pending_->sz == 0 && nextToSend_ >= total) return 0;
            stalls = accepted ? 0 : stalls + 1;
            if (stalls > kMaxStalls) {
                Core::LogFormat(Core::LogLevel::Error, kChannel, "{}: decoder makes no progress at frame {}", name_,
                                nextToSend_);
                return 0;
            }
            continue;
        }
        if (got < 0) {
            Core::LogFormat(Core::LogLevel::Error, kChannel, "dav1d_get_picture: {}", got);
            return 0;
        }
        if (picture.p.bpc != 8 || picture.p.layout != DAV1D_PIXEL_LAYOUT_I420 || !picture.data[0] ||
            !picture.data[1] || !picture.data[2]) {
            Core::LogFormatPlain(Core::LogLevel::Error, kChannel, "unsupported decoded picture layout");
            dav1d_picture_unref(&picture);
            return 0;
        }
        PicturePlanes planes;
        planes.luma = static_cast<const uint8_t*>(picture.data[0]);
        planes.chromaU = static_cast<const uint8_t*>(picture.data[1]);
        planes.chromaV = static_cast<const uint8_t*>(picture.data[2]);
        planes.lumaStride = picture.stride[0];
        planes.chromaStride = picture.stride[1];
        planes.width = picture.p.w;
        planes.height = picture.p.h;
        planes.fullRange = picture.seq_hdr == nullptr || picture.seq_hdr->color_range != 0;
        ConvertPictureToRgb(planes, reinterpret_cast<uint8_t*>(rgb_.data()), size_t(rowUnits_) * 2, width_, height_);
        dav1d_picture_unref(&picture);
        ++lastShown_;
        return 1;
    }
}

int32_t DecodeMovieUntil(int64_t ticks, int32_t x, int32_t y) {
    MoviePlayer* player = g_player.get();
    if (!player) return 0;
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1'000'000'000;
    const int64_t target = ticks > kLimit    ? std::numeric_limits<int64_t>::max()
                           : ticks < -kLimit ? std::numeric_limits<int64_t>::min()
                                             : ticks * 1'000'000'000 / 60;
    const std::vector<MovieFrame>& frames = player->movie_.frames;
    int32_t running = 0;
    bool failed = false;
    while (size_t(player->lastShown_ + 1) < frames.size() && frames[size_t(player->lastShown_ + 1)].timestamp <= target) {
        if (player->DecodeNext() == 0) {
            failed = true;
            break;
        }
    }
    if (!failed) {
        const int64_t duration = frames.size() > 1 ? SaturatingSub(frames[1].timestamp, frames[0].timestamp)
                                                   : kSingleFrameDurationNs;
        running = target < SaturatingAdd(frames.back().timestamp, duration) ? 1 : 0;
    }
    GetSoftwareGpu().WriteRect(VramRect{x, y, player->rowUnits_, player->height_}, player->rgb_.data());
    return running;
}

}  // namespace OV::Render
