#pragma once
// A small CHD version 5 writer for fixtures: one CD track of raw 2,352-byte sectors,
// hunks compressed with cdzs or cdzl (sync and ECC stripped where they verify),
// identical hunks stored as copies, and the map coded with a flat 4-bit code.
// It exists to cover codecs and map forms the installed chdman cannot produce.

#include "content/CdSector.h"
#include "content/Chd.h"

#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Test {

struct ChdWriterOptions {
    std::string codec = "cdzs";     // "cdzs" or "cdzl"
    uint32_t framesPerHunk = 8;
    std::string trackType = "MODE2_RAW";
    std::string extraMetadata;       // appended to the track text, e.g. " PREGAP:150"
    // Optional override of map entries after the fact: hunk -> (kind, value).
    std::map<uint32_t, std::pair<uint8_t, uint64_t>> forcedEntries;
};

class BitWriter {
public:
    void Put(uint64_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (count_ % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
            ++count_;
        }
    }
    std::vector<uint8_t> bytes;

private:
    size_t count_ = 0;
};

inline void PutBe(std::string& out, size_t at, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>(value >> (8 * (bytes - 1 - i)));
}

inline std::string CompressBlock(const std::string& codec, const uint8_t* data, size_t size) {
    std::string out;
    if (codec == "cdzs") {
        out.resize(ZSTD_compressBound(size));
        out.resize(ZSTD_compress(out.data(), out.size(), data, size, 3));
    } else {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        out.resize(deflateBound(&z, size));
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        out.resize(z.total_out);
        deflateEnd(&z);
    }
    return out;
}

// bin: raw 2,352-byte sectors.
inline std::string WriteChd(std::string_view bin, const ChdWriterOptions& options = {}) {
    const uint32_t frames = static_cast<uint32_t>(bin.size() / 2352);
    const uint32_t perHunk = options.framesPerHunk;
    const uint32_t hunkBytes = perHunk * 2448;
    const uint32_t hunks = (frames + perHunk - 1) / perHunk;
    std::string file(124, '\0');
    std::memcpy(file.data(), "MComprHD", 8);
    PutBe(file, 8, 124, 4);
    PutBe(file, 12, 5, 4);
    PutBe(file, 16, Content::ChdTag(options.codec == "cdzs" ? "cdzs" : "cdzl"), 4);
    PutBe(file, 32, uint64_t{hunks} * hunkBytes, 8);
    PutBe(file, 48, 124, 8);
    PutBe(file, 56, hunkBytes, 4);
    PutBe(file, 60, 2448, 4);
    const std::string track = "TRACK:1 TYPE:" + options.trackType + " SUBTYPE:NONE FRAMES:" + std::to_string(frames) +
                              options.extraMetadata;
    std::string meta(16, '\0');
    PutBe(meta, 0, Content::kChdTrackMetadataTag, 4);
    meta[4] = 1;
    PutBe(meta, 5, track.size() + 1, 3);
    file += meta + track + '\0';

    struct Entry {
        uint8_t kind;
        uint64_t value;  // length for compressed hunks, hunk number for copies
        uint16_t crc;
        uint64_t offset;
    };
    std::vector<Entry> entries;
    std::map<std::string, uint32_t> seen;
    const uint64_t firstOffset = file.size();
    for (uint32_t h = 0; h < hunks; ++h) {
        std::vector<uint8_t> hunk(hunkBytes, 0);
        for (uint32_t f = 0; f < perHunk && h * perHunk + f < frames; ++f)
            std::memcpy(hunk.data() + f * 2448, bin.data() + size_t{h * perHunk + f} * 2352, 2352);
        const std::string key(hunk.begin(), hunk.end());
        if (auto it = seen.find(key); it != seen.end()) {
            entries.push_back({5, it->second, 0, 0});
            continue;
        }
        seen[key] = h;
        const uint16_t crc = Content::ChdCrc16(hunk);
        std::vector<uint8_t> sectors(perHunk * 2352), subcode(perHunk * 96);
        std::string bitmap((perHunk + 7) / 8, '\0');
        for (uint32_t f = 0; f < perHunk; ++f) {
            uint8_t* sector = sectors.data() + f * 2352;
            std::memcpy(sector, hunk.data() + f * 2448, 2352);
            std::memcpy(subcode.data() + f * 96, hunk.data() + f * 2448 + 2352, 96);
            const std::span<uint8_t, 2352> view(sector, 2352);
            if (std::memcmp(sector, Content::kSectorSync, 12) == 0 && Content::EccMatches(view, sector[15] == 2)) {
                bitmap[f / 8] = static_cast<char>(bitmap[f / 8] | (1 << (f % 8)));
                std::memset(sector, 0, 12);
                std::memset(sector + Content::kEccPOffset, 0, Content::kEccBytes);
            }
        }
        const std::string base = CompressBlock(options.codec, sectors.data(), sectors.size());
        const std::string sub = CompressBlock(options.codec, subcode.data(), subcode.size());
        std::string block = bitmap + std::string(hunkBytes < 65536 ? 2 : 3, '\0') + base + sub;
        PutBe(block, bitmap.size(), base.size(), hunkBytes < 65536 ? 2 : 3);
        entries.push_back({0, block.size(), crc, file.size()});
        file += block;
    }
    for (const auto& [hunk, forced] : options.forcedEntries) {
        // A forced codec index keeps the hunk's stored length; other kinds take the value.
        if (forced.first > 3 || entries[hunk].kind > 3) entries[hunk].value = forced.second;
        entries[hunk].kind = forced.first;
    }

    // Map: a flat code (every kind 4 bits), then per hunk its length and CRC, or
    // the hunk it copies; the CRC covers the decoded 12-byte entries.
    BitWriter bits;
    for (int i = 0; i < 16; ++i) bits.Put(4, 4);
    for (const Entry& e : entries) bits.Put(e.kind, 4);
    std::vector<uint8_t> raw;
    uint64_t offset = firstOffset;
    for (const Entry& e : entries) {
        uint64_t length = 0, where = offset;
        uint16_t crc = 0;
        if (e.kind <= 3) {
            bits.Put(e.value, 24);
            bits.Put(e.crc, 16);
            length = e.value;
            crc = e.crc;
            offset += length;
        } else {
            bits.Put(e.value, 32);
            where = e.value;
        }
        const uint8_t entry[12] = {e.kind,
                                   static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
                                   static_cast<uint8_t>(length),
                                   static_cast<uint8_t>(where >> 40), static_cast<uint8_t>(where >> 32),
                                   static_cast<uint8_t>(where >> 24), static_cast<uint8_t>(where >> 16),
                                   static_cast<uint8_t>(where >> 8), static_cast<uint8_t>(where),
                                   static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
        raw.insert(raw.end(), entry, entry + 12);
    }
    std::string head(16, '\0');
    PutBe(head, 0, bits.bytes.size(), 4);
    PutBe(head, 4, firstOffset, 6);
    PutBe(head, 10, Content::ChdCrc16(raw), 2);
    head[12] = 24;
    head[13] = 32;
    head[14] = 32;
    PutBe(file, 40, file.size(), 8);
    file += head + std::string(bits.bytes.begin(), bits.bytes.end());
    return file;
}

}  // namespace OV::Test
