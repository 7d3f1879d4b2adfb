#pragma once
// Builders of small synthetic audio fixtures: ADPCM blocks, wave banks, QUAV streams,
// effect packages and raw XA sectors.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace OV::Test {

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& bytes, size_t offset, uint32_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline void PutU32(Bytes& bytes, size_t offset, uint32_t value) {
    PutU16(bytes, offset, value & 0xFFFF);
    PutU16(bytes, offset + 2, value >> 16);
}

// One 16-byte ADPCM block; codes are the 28 four-bit codes (missing ones are 0).
inline Bytes AdpcmBlock(uint8_t header, uint8_t flags, std::initializer_list<uint8_t> codes = {}) {
    Bytes block(16, 0);
    block[0] = header;
    block[1] = flags;
    size_t i = 0;
    for (const uint8_t code : codes) {
        block[2 + i / 2] |= static_cast<uint8_t>((code & 0x0F) << (4 * (i & 1)));
        ++i;
    }
    return block;
}

// A block of pseudo-random codes with the given header, deterministic in `seed`.
inline Bytes NoiseBlock(uint8_t header, uint8_t flags, uint32_t& seed) {
    Bytes block(16, 0);
    block[0] = header;
    block[1] = flags;
    for (size_t i = 2; i < 16; ++i) {
        seed = seed * 1103515245u + 12345u;
        block[i] = static_cast<uint8_t>(seed >> 16);
    }
    return block;
}

inline void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

inline Bytes QuavHeader() {
    Bytes header(64, 0);
    std::memcpy(header.data(), "QUAV", 4);
    return header;
}

// A wave-bank header with id, destination, V, first slot and count.
inline Bytes WaveBankHeader(uint32_t bankId, uint32_t destination, uint32_t sampleDataSize, uint32_t first,
                            uint32_t count) {
    Bytes header = QuavHeader();
    PutU32(header, 4, bankId);
    PutU32(header, 16, destination);
    PutU32(header, 20, sampleDataSize);
    PutU32(header, 24, first);
    PutU32(header, 28, count);
    return header;
}

inline Bytes ShortRecord(uint32_t sampleOffset, uint32_t loopOffset, int16_t fineTune = 0, int16_t rootNote = 60,
                         uint16_t adsrLower = 0x80FF, uint16_t adsrUpper = 0x5FC0) {
    Bytes record(16, 0);
    PutU32(record, 0, sampleOffset);
    PutU32(record, 4, loopOffset);
    PutU16(record, 8, static_cast<uint16_t>(fineTune));
    PutU16(record, 10, static_cast<uint16_t>(rootNote));
    PutU16(record, 12, adsrLower);
    PutU16(record, 14, adsrUpper);
    return record;
}

// A plausible long record with base pitch p0 (all octave words 0 when p0 is 0).
inline Bytes LongRecord(uint32_t sampleOffset, uint32_t loopOffset, uint32_t p0,
                        std::initializer_list<uint8_t> envelope = {10, 4, 8, 20, 6, 4, 6, 4}) {
    Bytes record(64, 0);
    PutU32(record, 0, sampleOffset);
    PutU32(record, 4, loopOffset);
    for (uint32_t k = 0; k < 12 && p0 != 0; ++k) {
        const uint64_t word = k == 0 ? p0 : p0 + (static_cast<uint64_t>(p0) * k) / 12 + 1;
        PutU32(record, 8 + 4 * k, static_cast<uint32_t>(word));
    }
    size_t i = 56;
    for (const uint8_t value : envelope) record[i++] = value;
    return record;
}

// A QUAV stream header with L, loop offset, format and pitch.
inline Bytes StreamHeader(uint32_t length, uint32_t loopOffset, uint32_t format, uint32_t pitch = 4096) {
    Bytes header = QuavHeader();
    PutU32(header, 16, length);
    PutU32(header, 20, loopOffset);
    PutU32(header, 24, format);
    PutU32(header, 28, pitch);
    return header;
}

// A whole stream whose channels hold `channels[c]` (each L bytes), interleaved in
// 2,048-byte blocks and cut after the last byte of the last channel.
inline Bytes InterleavedStream(const std::vector<Bytes>& channels, uint32_t loopOffset, uint32_t format,
                               uint32_t pitch = 4096) {
    const auto length = static_cast<uint32_t>(channels[0].size());
    Bytes stream = StreamHeader(length, loopOffset, format, pitch);
    const size_t n = channels.size();
    for (size_t o = 0; o < length; o += 2048) {
        for (size_t c = 0; c < n; ++c) {
            const size_t take = std::min<size_t>(2048, length - o);
            stream.insert(stream.end(), channels[c].begin() + static_cast<std::ptrdiff_t>(o),
                          channels[c].begin() + static_cast<std::ptrdiff_t>(o + take));
            if (take < 2048 && c + 1 < n) stream.insert(stream.end(), 2048 - take, 0);
        }
    }
    return stream;
}

// One raw 2,352-byte CD sector of mode 2 with sync, the doubled subheader and audio bytes
// that are all `fill`.
inline Bytes XaSector(uint8_t file, uint8_t channel, uint8_t submode, uint8_t coding, uint8_t fill,
                      uint32_t lba = 0) {
    Bytes sector(2352, 0);
    sector[0] = 0x00;
    for (int i = 1; i <= 10; ++i) sector[i] = 0xFF;
    sector[11] = 0x00;
    const uint32_t address = lba + 150;
    const auto bcd = [](uint32_t v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); };
    sector[12] = bcd(address / 75 / 60);
    sector[13] = bcd(address / 75 % 60);
    sector[14] = bcd(address % 75);
    sector[15] = 2;
    const uint8_t subheader[4] = {file, channel, submode, coding};
    std::memcpy(&sector[16], subheader, 4);
    std::memcpy(&sector[20], subheader, 4);
    std::memset(&sector[24], fill, 2304);
    return sector;
}

inline std::span<const uint8_t> View(const Bytes& bytes) { return {bytes.data(), bytes.size()}; }

inline std::string AsString(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace OV::Test
