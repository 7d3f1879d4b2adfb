#include "content/ChdCodecs.h"

#include "content/CdSector.h"
#include "content/Chd.h"

#include <FLAC/stream_decoder.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace OV::Content {

using Core::MakeError;
using Core::Status;

namespace {

constexpr uint32_t kFrameBytes = 2448;
constexpr uint32_t kSectorBytes = 2352;
constexpr uint32_t kSubcodeBytes = 96;

constexpr uint32_t kCdlz = ChdTag("cdlz");
constexpr uint32_t kCdzl = ChdTag("cdzl");
constexpr uint32_t kCdzs = ChdTag("cdzs");
constexpr uint32_t kCdfl = ChdTag("cdfl");


// Dictionary size the writer's LZMA encoder picks for a block of this size.
uint32_t LzmaDictionarySize(uint32_t bytes) {
    for (uint32_t i = 11; i <= 30; ++i) {
        if (bytes <= (2u << i)) return 2u << i;
        if (bytes <= (3u << i)) return 3u << i;
    }
    return 1u << 26;
}

struct FlacSource {
    const uint8_t* header = nullptr;
    size_t headerBytes = 0;
    std::span<const uint8_t> data;
    size_t position = 0;  // over header then data
    uint8_t* output = nullptr;
    size_t samplesWanted = 0;
    size_t samplesDone = 0;
    bool failed = false;
};

FLAC__StreamDecoderReadStatus FlacRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client) {
    auto& source = *static_cast<FlacSource*>(client);
    size_t n = 0;
    if (source.position < source.headerBytes) {
        n = std::min(*bytes, source.headerBytes - source.position);
        std::memcpy(buffer, source.header + source.position, n);
    } else if (source.position - source.headerBytes < source.data.size()) {
        const size_t at = source.position - source.headerBytes;
        n = std::min(*bytes, source.data.size() - at);
        std::memcpy(buffer, source.data.data() + at, n);
    }
    source.position += n;
    *bytes = n;
    return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderTellStatus FlacTell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client) {
    *offset = static_cast<FlacSource*>(client)->position;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderWriteStatus FlacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const channels[], void* client) {
    auto& source = *static_cast<FlacSource*>(client);
    if (frame->header.channels != 2 || frame->header.bits_per_sample != 16 ||
        frame->header.blocksize > source.samplesWanted - source.samplesDone) {
        source.failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // Samples are stored as big-endian 16-bit stereo pairs; one 32-bit word per pair
    // (bytes left high, left low, right high, right low) lets the loop vectorise.
    static_assert(std::endian::native == std::endian::little);
    uint8_t* out = source.output + source.samplesDone * 4;
    const FLAC__int32* left = channels[0];
    const FLAC__int32* right = channels[1];
    for (uint32_t i = 0; i < frame->header.blocksize; ++i) {
        const uint32_t l = static_cast<uint16_t>(left[i]), r = static_cast<uint16_t>(right[i]);
        const uint32_t word = (l >> 8) | ((l & 0xFF) << 8) | ((r >> 8) << 16) | ((r & 0xFF) << 24);
        std::memcpy(out + 4 * size_t{i}, &word, 4);
    }
    source.samplesDone += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client) {
    static_cast<FlacSource*>(client)->failed = true;
}

}  // namespace

bool IsSupportedCdCodec(uint32_t codec) { return codec == kCdlz || codec == kCdzl || codec == kCdzs || codec == kCdfl; }

struct CdCodecSet::State {
    z_stream inflater{};
    bool inflaterReady = false;
    lzma_stream lzma = LZMA_STREAM_INIT;
    ZSTD_DCtx* zstd = nullptr;
    FLAC__StreamDecoder* flac = nullptr;

    ~State() {
        if (inflaterReady) inflateEnd(&inflater);
        lzma_end(&lzma);
        if (zstd) ZSTD_freeDCtx(zstd);
        if (flac) FLAC__stream_decoder_delete(flac);
    }

    Status Inflate(std::span<const uint8_t> source, std::span<uint8_t> destination) {
        if (!inflaterReady) {
            if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK) return MakeError("deflate decoder unavailable");
            inflaterReady = true;
        } else if (inflateReset(&inflater) != Z_OK) {
            return MakeError("deflate decoder unavailable");
        }
        inflater.next_in = const_cast<Bytef*>(source.data());
        inflater.avail_in = static_cast<uInt>(source.size());
        inflater.next_out = destination.data();
        inflater.avail_out = static_cast<uInt>(destination.size());
        const int result = inflate(&inflater, Z_FINISH);
        if (inflater.avail_out != 0 || (result != Z_STREAM_END && result != Z_OK && result != Z_BUF_ERROR))
            return MakeError("bad deflate data");
        return {};
    }

    Status Unlzma(std::span<const uint8_t> source, std::span<uint8_t> destination) {
        lzma_options_lzma options{};
        options.dict_size = std::max<uint32_t>(LZMA_DICT_SIZE_MIN, LzmaDictionarySize(static_cast<uint32_t>(destination.size())));
        options.lc = 3;
        options.lp = 0;
        options.pb = 2;
        const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_raw_decoder(&lzma, filters) != LZMA_OK) return MakeError("LZMA decoder unavailable");
        lzma.next_in = source.data();
        lzma.avail_in = source.size();
        lzma.next_out = destination.data();
        lzma.avail_out = destination.size();
        // The stream has no end marker: it ends when the block is full.
        while (lzma.avail_out > 0) {
            const size_t before = lzma.avail_in + lzma.avail_out;
            const lzma_ret result = lzma_code(&lzma, LZMA_RUN);
            if (result == LZMA_STREAM_END) break;
            if (result != LZMA_OK || lzma.avail_in + lzma.avail_out == before) break;
        }
        if (lzma.avail_out != 0) return MakeError("bad LZMA data");
        return {};
    }

    Status Unzstd(std::span<const uint8_t> source, std::span<uint8_t> destination) {
        if (!zstd && !(zstd = ZSTD_createDCtx())) return MakeError("zstd decoder unavailable");
        const size_t result = ZSTD_decompressDCtx(zstd, destination.data(), destination.size(), source.data(), source.size());
        if (ZSTD_isError(result) || result != destination.size()) return MakeError("bad zstd data");
        return {};
    }

    // Decodes the FLAC frames at the start of source into destination and returns,
    // through consumed, where the frames end.
    Status Unflac(std::span<const uint8_t> source, std::span<uint8_t> destination, size_t& consumed) {
        if (!flac && !(flac = FLAC__stream_decoder_new())) return MakeError("FLAC decoder unavailable");
        // The hunk holds frames only; a stream header for 44.1 kHz 16-bit stereo goes in front.
        uint32_t block = static_cast<uint32_t>(destination.size() / 4);
        while (block > 2048) block /= 2;
        uint8_t header[42] = {'f', 'L', 'a', 'C', 0x80, 0, 0, 34};
        uint8_t* info = header + 8;
        info[0] = static_cast<uint8_t>(block >> 8);
        info[1] = static_cast<uint8_t>(block);
        info[2] = static_cast<uint8_t>(block >> 8);
        info[3] = static_cast<uint8_t>(block);
        // Sample rate 44100 (20 bits), 2 channels, 16 bits per sample, length unknown.
        const uint32_t rate = 44100;
        info[10] = static_cast<uint8_t>(rate >> 12);
        info[11] = static_cast<uint8_t>(rate >> 4);
        info[12] = static_cast<uint8_t>(((rate & 0xF) << 4) | (1 << 1) | (15 >> 4));
        info[13] = static_cast<uint8_t>((15 & 0xF) << 4);

        FlacSource state;
        state.header = header;
        state.headerBytes = sizeof header;
        state.data = source;
        state.output = destination.data();
        state.samplesWanted = destination.size() / 4;
        FLAC__stream_decoder_set_md5_checking(flac, false);
        if (FLAC__stream_decoder_init_stream(flac, FlacRead, nullptr, FlacTell, nullptr, nullptr, FlacWrite, nullptr,
                                             FlacError, &state) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return MakeError("FLAC decoder unavailable");
        bool ok = FLAC__stream_decoder_process_until_end_of_metadata(flac);
        while (ok && !state.failed && state.samplesDone < state.samplesWanted) {
            ok = FLAC__stream_decoder_process_single(flac);
            if (FLAC__stream_decoder_get_state(flac) == FLAC__STREAM_DECODER_END_OF_STREAM) break;
        }
        FLAC__uint64 position = 0;
        const bool located = FLAC__stream_decoder_get_decode_position(flac, &position);
        FLAC__stream_decoder_finish(flac);
        if (!ok || state.failed || state.samplesDone != state.samplesWanted || !located || position < sizeof header ||
            position - sizeof header > source.size())
            return MakeError("bad FLAC data");
        consumed = static_cast<size_t>(position - sizeof header);
        return {};
    }
};

CdCodecSet::CdCodecSet() : state_(std::make_unique<State>()) {}
CdCodecSet::~CdCodecSet() = default;

Status CdCodecSet::Decode(uint32_t codec, std::span<const uint8_t> source, std::span<uint8_t> destination) {
    if (destination.size() % kFrameBytes != 0 || destination.empty()) return MakeError("hunk is not whole CD frames");
    const size_t frames = destination.size() / kFrameBytes;
    sectors_.resize(frames * kSectorBytes);
    subcode_.resize(frames * kSubcodeBytes);

    std::span<const uint8_t> eccBitmap;
    if (codec == kCdfl) {
        size_t consumed = 0;
        Status base = state_->Unflac(source, sectors_, consumed);
        if (!base) return base;
        Status sub = state_->Inflate(source.subspan(consumed), subcode_);
        if (!sub) return sub;
    } else {
        const size_t eccBytes = (frames + 7) / 8;
        const size_t lengthBytes = destination.size() < 65536 ? 2 : 3;
        if (source.size() < eccBytes + lengthBytes) return MakeError("block is too short");
        eccBitmap = source.first(eccBytes);
        size_t baseLength = 0;
        for (size_t i = 0; i < lengthBytes; ++i) baseLength = (baseLength << 8) | source[eccBytes + i];
        const size_t start = eccBytes + lengthBytes;
        if (baseLength > source.size() - start) return MakeError("sector block length beyond the hunk");
        const std::span<const uint8_t> base = source.subspan(start, baseLength);
        const std::span<const uint8_t> sub = source.subspan(start + baseLength);
        Status decoded = codec == kCdlz   ? state_->Unlzma(base, sectors_)
                         : codec == kCdzl ? state_->Inflate(base, sectors_)
                         : codec == kCdzs ? state_->Unzstd(base, sectors_)
                                          : Status(MakeError("unsupported codec"));
        if (!decoded) return decoded;
        decoded = codec == kCdzs ? state_->Unzstd(sub, subcode_) : state_->Inflate(sub, subcode_);
        if (!decoded) return decoded;
    }

    for (size_t frame = 0; frame < frames; ++frame) {
        uint8_t* out = destination.data() + frame * kFrameBytes;
        std::memcpy(out, sectors_.data() + frame * kSectorBytes, kSectorBytes);
        std::memcpy(out + kSectorBytes, subcode_.data() + frame * kSubcodeBytes, kSubcodeBytes);
        if (!eccBitmap.empty() && (eccBitmap[frame / 8] & (1u << (frame % 8)))) {
            std::memcpy(out, kSectorSync, kSyncBytes);
            // Mode 2 Form 1 parity counts the address header as zero; Mode 1 covers it.
            GenerateEcc(std::span<uint8_t, kRawSectorBytes>(out, kRawSectorBytes), out[15] == 2);
        }
    }
    return {};
}

}  // namespace OV::Content
