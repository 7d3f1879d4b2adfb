#include "content/Chd.h"

#include "content/CdSector.h"
#include "content/ChdCodecs.h"
#include "core/AtomicFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace OV::Content {

using Core::MakeError;
using Core::Result;
using Core::Status;

namespace {

constexpr uint32_t kHeaderBytesV5 = 124;
constexpr uint32_t kMaxHunkBytes = 16u << 20;
constexpr uint32_t kMaxHunkCount = 1u << 22;
constexpr uint32_t kMaxMetadataItems = 4096;

// Hunk kinds of the version 5 map.
enum : uint8_t {
    kCodec0 = 0,  // 0..3: compressed with the header's codec of that index
    kCodec3 = 3,
    kUncompressed = 4,
    kSelf = 5,
    kParent = 6,
    kRleSmall = 7,
    kRleLarge = 8,
    kSelf0 = 9,
    kSelf1 = 10,
    kParentSelf = 11,
    kParent0 = 12,
    kParent1 = 13,
    kZeroFilled = 0xFF,  // uncompressed CHDs: a hunk that was never written
};

uint64_t ReadBe(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

std::string TagText(uint32_t tag) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((tag >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

// MSB-first reader over the compressed map; reading past the end sets overflow.
class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> data) : data_(data) {}

    uint32_t Peek(int bits) {
        while (count_ < bits) {
            const uint64_t byte = position_ < data_.size() ? data_[position_] : 0;
            if (position_ >= data_.size()) overflowBits_ += 8;
            ++position_;
            buffer_ |= byte << (56 - count_);
            count_ += 8;
        }
        return bits == 0 ? 0 : static_cast<uint32_t>(buffer_ >> (64 - bits));
    }
    void Remove(int bits) {
        buffer_ <<= bits;
        count_ -= bits;
    }
    uint32_t Read(int bits) {
        const uint32_t value = Peek(bits);
        Remove(bits);
        return value;
    }
    // True when more bits were consumed than the data holds.
    bool Overflowed() const { return overflowBits_ > count_; }

private:
    std::span<const uint8_t> data_;
    size_t position_ = 0;
    uint64_t buffer_ = 0;
    int count_ = 0;
    int overflowBits_ = 0;
};

// Huffman decoder of the map's hunk kinds: 16 symbols, codes of at most 8 bits,
// with the code lengths sent run-length coded ahead of the data.
class MapHuffman {
public:
    static constexpr int kSymbols = 16;
    static constexpr int kMaxBits = 8;

    bool ImportTree(BitReader& bits) {
        int node = 0;
        while (node < kSymbols) {
            uint32_t length = bits.Read(4);
            if (length != 1) {
                lengths_[node++] = static_cast<uint8_t>(length);
                continue;
            }
            length = bits.Read(4);
            if (length == 1) {
                lengths_[node++] = 1;
                continue;
            }
            const uint32_t repeat = bits.Read(4) + 3;
            if (node + repeat > kSymbols) return false;
            for (uint32_t i = 0; i < repeat; ++i) lengths_[node++] = static_cast<uint8_t>(length);
        }
        return !bits.Overflowed() && BuildLookup();
    }

    uint32_t Decode(BitReader& bits) {
        const uint16_t entry = lookup_[bits.Peek(kMaxBits)];
        bits.Remove(entry & 0x1F);
        return entry >> 5;
    }

private:
    // Canonical codes, longest lengths first, as the writer assigns them.
    bool BuildLookup() {
        uint32_t histogram[33] = {};
        for (uint8_t length : lengths_) {
            if (length > kMaxBits) return false;
            ++histogram[length];
        }
        uint32_t start = 0;
        for (int length = 32; length > 0; --length) {
            const uint32_t next = (start + histogram[length]) >> 1;
            if (length != 1 && next * 2 != start + histogram[length]) return false;
            histogram[length] = start;
            start = next;
        }
        std::fill(std::begin(lookup_), std::end(lookup_), uint16_t{0});
        for (int symbol = 0; symbol < kSymbols; ++symbol) {
            const int length = lengths_[symbol];
            if (length == 0) continue;
            const uint32_t code = histogram[length]++;
            const int shift = kMaxBits - length;
            if ((code << shift) >= (1u << kMaxBits)) return false;
            for (uint32_t i = 0; i < (1u << shift); ++i)
                lookup_[(code << shift) + i] = static_cast<uint16_t>((symbol << 5) | length);
        }
        return true;
    }

    uint8_t lengths_[kSymbols] = {};
    uint16_t lookup_[1 << kMaxBits] = {};
};

}  // namespace

namespace {

// CRC-16/CCITT (polynomial 0x1021, MSB first) sliced by 16: table[n][x] is the CRC
// register after byte x followed by n zero bytes, so sixteen bytes take sixteen
// independent lookups instead of a chain of sixteen dependent ones.
struct Crc16Tables {
    uint16_t table[16][256];
    constexpr Crc16Tables() : table{} {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t crc = i << 8;
            for (int bit = 0; bit < 8; ++bit) crc = (crc << 1) ^ ((crc & 0x8000) ? 0x1021u : 0u);
            table[0][i] = static_cast<uint16_t>(crc);
        }
        for (int n = 1; n < 16; ++n)
            for (uint32_t i = 0; i < 256; ++i) {
                const uint32_t previous = table[n - 1][i];
                table[n][i] = static_cast<uint16_t>((previous << 8) ^ table[0][previous >> 8]);
            }
    }
};
constexpr Crc16Tables kCrc16;

}  // namespace

uint16_t ChdCrc16(std::span<const uint8_t> bytes) {
    const auto& t = kCrc16.table;
    uint32_t crc = 0xFFFF;
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    for (; left >= 16; left -= 16, p += 16) {
        crc = t[15][(crc >> 8) ^ p[0]] ^ t[14][(crc & 0xFF) ^ p[1]] ^ t[13][p[2]] ^ t[12][p[3]] ^ t[11][p[4]] ^
              t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^
              t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
    }
    for (; left > 0; --left, ++p) crc = ((crc << 8) & 0xFFFF) ^ t[0][(crc >> 8) ^ *p];
    return static_cast<uint16_t>(crc);
}

struct ChdFile::Codecs {
    CdCodecSet set;
};

ChdFile::ChdFile() = default;

ChdFile::~ChdFile() {
    if (fd_ >= 0) ::close(fd_);
}

Result<std::unique_ptr<ChdFile>> ChdFile::Open(const std::filesystem::path& path) {
    std::unique_ptr<ChdFile> file(new ChdFile());
    file->path_ = path;
    Result<Core::UniqueFd> opened = Core::OpenRegularFile(path, nullptr, &file->fileSize_);
    if (!opened) return std::move(opened).TakeError();
    file->fd_ = opened->Release();
    for (Status (ChdFile::*step)() : {&ChdFile::ReadHeader, &ChdFile::ReadMetadata, &ChdFile::ReadMap}) {
        Status done = (file.get()->*step)();
        if (!done) return std::move(done).TakeError();
    }
    file->codecs_ = std::make_unique<Codecs>();
    return file;
}

Status ChdFile::ReadAt(uint64_t offset, void* destination, size_t length) const {
    if (offset > fileSize_ || length > fileSize_ - offset) return MakeError("file is truncated");
    size_t done = 0;
    auto* bytes = static_cast<uint8_t*>(destination);
    while (done < length) {
        const ssize_t got = ::pread(fd_, bytes + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return MakeError(fmt::format("read error: {}", std::strerror(errno)));
        if (got == 0) return MakeError("file is truncated");
        done += static_cast<size_t>(got);
    }
    return {};
}

Status ChdFile::ReadHeader() {
    uint8_t raw[kHeaderBytesV5] = {};
    if (fileSize_ < 16 || !ReadAt(0, raw, 16)) return MakeError("not a CHD file (too short for a header)");
    if (std::memcmp(raw, "MComprHD", 8) != 0) return MakeError("not a CHD file (no MComprHD tag)");
    header_.version = static_cast<uint32_t>(ReadBe(raw + 12, 4));
    if (header_.version != 5)
        return MakeError(fmt::format("unsupported CHD version {}; version 5 is read", header_.version));
    if (ReadBe(raw + 8, 4) != kHeaderBytesV5 || !ReadAt(0, raw, kHeaderBytesV5))
        return MakeError("damaged CHD header (wrong header length)");
    for (int i = 0; i < 4; ++i) header_.compressors[i] = static_cast<uint32_t>(ReadBe(raw + 16 + 4 * i, 4));
    header_.logicalBytes = ReadBe(raw + 32, 8);
    header_.mapOffset = ReadBe(raw + 40, 8);
    header_.metaOffset = ReadBe(raw + 48, 8);
    header_.hunkBytes = static_cast<uint32_t>(ReadBe(raw + 56, 4));
    header_.unitBytes = static_cast<uint32_t>(ReadBe(raw + 60, 4));
    if (header_.hunkBytes == 0 || header_.hunkBytes > kMaxHunkBytes)
        return MakeError(fmt::format("damaged CHD header (hunk size {})", header_.hunkBytes));
    if (header_.unitBytes == 0 || header_.unitBytes > header_.hunkBytes)
        return MakeError(fmt::format("damaged CHD header (unit size {})", header_.unitBytes));
    const uint64_t hunks = header_.logicalBytes / header_.hunkBytes + (header_.logicalBytes % header_.hunkBytes ? 1 : 0);
    if (hunks == 0 || hunks > kMaxHunkCount)
        return MakeError(fmt::format("damaged CHD header (logical size {})", header_.logicalBytes));
    header_.hunkCount = static_cast<uint32_t>(hunks);
    if (header_.mapOffset < kHeaderBytesV5 || header_.mapOffset >= fileSize_)
        return MakeError("damaged CHD header (map offset outside the file)");
    if (std::any_of(raw + 104, raw + 124, [](uint8_t b) { return b != 0; }))
        return MakeError("CHD needs a parent image, which is not supported");
    compressed_ = header_.compressors[0] != 0;
    for (uint32_t codec : header_.compressors)
        if (codec != 0 && !IsSupportedCdCodec(codec))
            return MakeError(fmt::format("unsupported CHD codec '{}'", TagText(codec)));
    return {};
}

Status ChdFile::ReadMetadata() {
    uint64_t offset = header_.metaOffset;
    uint64_t bytesRead = 0;
    while (offset != 0) {
        if (metadata_.size() >= kMaxMetadataItems) return MakeError("damaged CHD metadata (too many items)");
        uint8_t raw[16];
        if (!ReadAt(offset, raw, sizeof raw)) return MakeError("damaged CHD metadata (item outside the file)");
        const uint32_t length = static_cast<uint32_t>(ReadBe(raw + 5, 3));
        bytesRead += 16 + length;
        if (bytesRead > fileSize_) return MakeError("damaged CHD metadata (chain loops)");
        MetadataItem item{static_cast<uint32_t>(ReadBe(raw, 4)), std::string(length, '\0')};
        if (!ReadAt(offset + 16, item.data.data(), length))
            return MakeError("damaged CHD metadata (item outside the file)");
        // Text metadata ends in a NUL that is not part of the text.
        const size_t end = item.data.find('\0');
        if (end != std::string::npos) item.data.resize(end);
        metadata_.push_back(std::move(item));
        offset = ReadBe(raw + 8, 8);
    }
    return {};
}

std::optional<std::string> ChdFile::Metadata(uint32_t tag, uint32_t index) const {
    for (const MetadataItem& item : metadata_)
        if (item.tag == tag && index-- == 0) return item.data;
    return std::nullopt;
}

std::optional<std::string> ChdFile::TrackMetadata(uint32_t index) const {
    std::optional<std::string> track = Metadata(kChdTrackMetadataTag, index);
    return track ? track : Metadata(kChdOldTrackMetadataTag, index);
}

Status ChdFile::ReadMap() {
    map_.assign(header_.hunkCount, MapEntry{});
    if (compressed_) {
        Status decoded = DecodeCompressedMap();
        if (!decoded) return decoded;
    } else {
        // One 32-bit block number per hunk; 0 is a hunk that was never written.
        std::vector<uint8_t> raw(size_t{header_.hunkCount} * 4);
        if (!ReadAt(header_.mapOffset, raw.data(), raw.size())) return MakeError("damaged CHD map (truncated)");
        for (uint32_t hunk = 0; hunk < header_.hunkCount; ++hunk) {
            const uint64_t block = ReadBe(raw.data() + size_t{hunk} * 4, 4);
            map_[hunk] = block == 0 ? MapEntry{0, 0, 0, kZeroFilled}
                                    : MapEntry{block * header_.hunkBytes, header_.hunkBytes, 0, kUncompressed};
        }
    }
    return CheckMap();
}

Status ChdFile::DecodeCompressedMap() {
    uint8_t head[16];
    if (!ReadAt(header_.mapOffset, head, sizeof head)) return MakeError("damaged CHD map (truncated)");
    const uint64_t mapBytes = ReadBe(head, 4);
    const uint64_t firstOffset = ReadBe(head + 4, 6);
    const uint16_t mapCrc = static_cast<uint16_t>(ReadBe(head + 10, 2));
    const int lengthBits = head[12];
    const int selfBits = head[13];
    const int parentBits = head[14];
    if (lengthBits > 24 || selfBits > 32 || parentBits > 32) return MakeError("damaged CHD map (field widths)");
    if (mapBytes > uint64_t{header_.hunkCount} * 16 + 4096) return MakeError("damaged CHD map (length)");
    std::vector<uint8_t> packed(mapBytes);
    if (!ReadAt(header_.mapOffset + 16, packed.data(), packed.size())) return MakeError("damaged CHD map (truncated)");

    BitReader bits(packed);
    MapHuffman huffman;
    if (!huffman.ImportTree(bits)) return MakeError("damaged CHD map (code table)");

    // First pass: the kind of every hunk, with runs of the previous kind.
    const uint32_t hunks = header_.hunkCount;
    std::vector<uint8_t> raw(size_t{hunks} * 12, 0);
    uint8_t lastKind = 0;
    uint32_t repeat = 0;
    for (uint32_t hunk = 0; hunk < hunks; ++hunk) {
        uint8_t* entry = raw.data() + size_t{hunk} * 12;
        if (repeat > 0) {
            entry[0] = lastKind;
            --repeat;
            continue;
        }
        const uint32_t kind = huffman.Decode(bits);
        if (kind == kRleSmall) {
            entry[0] = lastKind;
            repeat = 2 + huffman.Decode(bits);
        } else if (kind == kRleLarge) {
            entry[0] = lastKind;
            repeat = 2 + 16 + (huffman.Decode(bits) << 4);
            repeat += huffman.Decode(bits);
        } else {
            entry[0] = lastKind = static_cast<uint8_t>(kind);
        }
    }

    // Second pass: lengths, offsets and checksums, in the map's own byte layout so
    // that its CRC can be checked.
    uint64_t offset = firstOffset;
    uint64_t lastSelf = 0;
    uint64_t lastParent = 0;
    const uint64_t unitsPerHunk = header_.hunkBytes / header_.unitBytes;
    for (uint32_t hunk = 0; hunk < hunks; ++hunk) {
        uint8_t* entry = raw.data() + size_t{hunk} * 12;
        uint64_t entryOffset = offset;
        uint32_t length = 0;
        uint16_t crc = 0;
        switch (entry[0]) {
            case 0: case 1: case 2: case 3:
                length = bits.Read(lengthBits);
                offset += length;
                crc = static_cast<uint16_t>(bits.Read(16));
                break;
            case kUncompressed:
                length = header_.hunkBytes;
                offset += length;
                crc = static_cast<uint16_t>(bits.Read(16));
                break;
            case kSelf:
                entryOffset = lastSelf = bits.Read(selfBits);
                break;
            case kParent:
                entryOffset = lastParent = bits.Read(parentBits);
                break;
            case kSelf1:
                ++lastSelf;
                [[fallthrough]];
            case kSelf0:
                entry[0] = kSelf;
                entryOffset = lastSelf;
                break;
            case kParentSelf:
                entry[0] = kParent;
                entryOffset = lastParent = uint64_t{hunk} * header_.hunkBytes / header_.unitBytes;
                break;
            case kParent1:
                lastParent += unitsPerHunk;
                [[fallthrough]];
            case kParent0:
                entry[0] = kParent;
                entryOffset = lastParent;
                break;
            default:
                return MakeError(fmt::format("damaged CHD map (hunk {} has kind {})", hunk, entry[0]));
        }
        for (int i = 0; i < 3; ++i) entry[1 + i] = static_cast<uint8_t>(length >> (16 - 8 * i));
        for (int i = 0; i < 6; ++i) entry[4 + i] = static_cast<uint8_t>(entryOffset >> (40 - 8 * i));
        entry[10] = static_cast<uint8_t>(crc >> 8);
        entry[11] = static_cast<uint8_t>(crc);
        map_[hunk] = MapEntry{entryOffset & 0xFFFFFFFFFFFFull, length, crc, entry[0]};
    }
    if (bits.Overflowed()) return MakeError("damaged CHD map (truncated)");
    if (ChdCrc16(raw) != mapCrc) return MakeError("damaged CHD map (checksum mismatch)");
    return {};
}

Status ChdFile::CheckMap() {
    for (uint32_t hunk = 0; hunk < header_.hunkCount; ++hunk) {
        const MapEntry& entry = map_[hunk];
        bool valid = true;
        switch (entry.type) {
            case 0: case 1: case 2: case 3:
                valid = header_.compressors[entry.type] != 0 && entry.length > 0 && entry.offset <= fileSize_ &&
                        entry.length <= fileSize_ - entry.offset;
                break;
            case kUncompressed:
                valid = entry.offset <= fileSize_ && entry.length <= fileSize_ - entry.offset;
                break;
            case kSelf:
                valid = entry.offset < header_.hunkCount && entry.offset != hunk;
                break;
            case kParent:
                return MakeError(fmt::format("CHD hunk {} comes from a parent image, which is not supported", hunk));
            case kZeroFilled:
                break;
            default:
                valid = false;
        }
        if (!valid) return MakeError(fmt::format("damaged CHD map (entry of hunk {} is out of range)", hunk));
    }
    return {};
}

std::string ChdFile::HunkError(uint32_t hunk, std::string_view cause) const {
    return fmt::format("{}: hunk {}: {}", path_.string(), hunk, cause);
}

Status ChdFile::ReadHunk(uint32_t hunk, std::span<uint8_t> destination) {
    if (hunk >= header_.hunkCount) return MakeError(HunkError(hunk, "beyond the end of the image"));
    if (destination.size() < header_.hunkBytes) return MakeError(HunkError(hunk, "output buffer too small"));
    // Copies refer to other hunks of this file; follow them, but never round a loop.
    uint32_t source = hunk;
    for (uint32_t hops = 0; map_[source].type == kSelf; ++hops) {
        if (hops >= 64) return MakeError(HunkError(hunk, "copy references loop"));
        source = static_cast<uint32_t>(map_[source].offset);
    }
    Status decoded = DecodeHunk(source, map_[source], destination.first(header_.hunkBytes));
    if (!decoded) return decoded;
    ++hunksDecoded_;
    return {};
}

Status ChdFile::DecodeHunk(uint32_t hunk, const MapEntry& entry, std::span<uint8_t> destination) {
    if (entry.type == kZeroFilled) {
        std::fill(destination.begin(), destination.end(), uint8_t{0});
        return {};
    }
    if (entry.type == kUncompressed) {
        Status read = ReadAt(entry.offset, destination.data(), header_.hunkBytes);
        if (!read) return MakeError(HunkError(hunk, read.ErrorText()));
        if (compressed_ && ChdCrc16(destination) != entry.crc) return MakeError(HunkError(hunk, "data is damaged (checksum mismatch)"));
        return {};
    }
    compressedBuffer_.resize(entry.length);
    Status read = ReadAt(entry.offset, compressedBuffer_.data(), entry.length);
    if (!read) return MakeError(HunkError(hunk, read.ErrorText()));
    const uint32_t codec = header_.compressors[entry.type];
    Status decoded = codecs_->set.Decode(codec, compressedBuffer_, destination);
    if (!decoded) return MakeError(HunkError(hunk, fmt::format("cannot be decompressed ({}: {})", TagText(codec), decoded.ErrorText())));
    if (ChdCrc16(destination) != entry.crc) return MakeError(HunkError(hunk, "data is damaged (checksum mismatch)"));
    return {};
}

}  // namespace OV::Content
