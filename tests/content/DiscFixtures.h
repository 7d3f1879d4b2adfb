#pragma once
// Synthetic disc fixtures: a tiny ISO 9660 writer for hand-made directory trees,
// and the wrapping of 2,048-byte ISO sectors into raw Mode 1 or Mode 2 Form 1
// sectors with sync, address, subheader, EDC and ECC as a real raw dump has them.

#include "content/CdSector.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::Test {

class IsoImage {
public:
    explicit IsoImage(uint32_t sectors) : bytes(size_t{sectors} * 2048, 0) {}

    uint8_t* Sector(uint32_t sector) { return bytes.data() + size_t{sector} * 2048; }

    // Primary volume descriptor at sector 16 and the set terminator at 17.
    void WritePvd(std::string_view label, uint32_t rootExtent, uint32_t rootSize) {
        uint8_t* pvd = Sector(16);
        pvd[0] = 1;
        std::memcpy(pvd + 1, "CD001", 5);
        pvd[6] = 1;
        std::memset(pvd + 40, ' ', 32);
        std::memcpy(pvd + 40, label.data(), std::min<size_t>(label.size(), 32));
        PutBoth32(pvd + 80, static_cast<uint32_t>(bytes.size() / 2048));
        PutRecord(pvd + 156, std::string_view("\0", 1), rootExtent, rootSize, true);
        uint8_t* end = Sector(17);
        end[0] = 255;
        std::memcpy(end + 1, "CD001", 5);
        end[6] = 1;
    }

    static uint32_t RecordLength(std::string_view name, bool xa = false) {
        const uint32_t length = 33 + static_cast<uint32_t>(name.size()) + (name.size() % 2 == 0 ? 1 : 0);
        return length + (xa ? 14 : 0);
    }

    // Writes one directory record at `at` and returns its length.
    static uint32_t PutRecord(uint8_t* at, std::string_view name, uint32_t extent, uint32_t size, bool directory,
                              std::optional<uint16_t> xaAttributes = std::nullopt) {
        const uint32_t length = RecordLength(name, xaAttributes.has_value());
        std::memset(at, 0, length);
        at[0] = static_cast<uint8_t>(length);
        PutBoth32(at + 2, extent);
        PutBoth32(at + 10, size);
        at[25] = directory ? 2 : 0;
        at[32] = static_cast<uint8_t>(name.size());
        std::memcpy(at + 33, name.data(), name.size());
        if (xaAttributes) {
            uint8_t* su = at + 33 + name.size() + (name.size() % 2 == 0 ? 1 : 0);
            su[4] = static_cast<uint8_t>(*xaAttributes >> 8);
            su[5] = static_cast<uint8_t>(*xaAttributes);
            su[6] = 'X';
            su[7] = 'A';
        }
        return length;
    }

    // A directory at `extent` holding "." and ".." and then the given records,
    // packed without crossing sector ends. Returns the directory's byte size.
    struct Record {
        std::string name;
        uint32_t extent;
        uint32_t size;
        bool directory = false;
        std::optional<uint16_t> xa = std::nullopt;
    };
    uint32_t WriteDirectory(uint32_t extent, uint32_t parentExtent, const std::vector<Record>& records,
                            uint32_t sectors = 1) {
        uint8_t* base = Sector(extent);
        uint32_t offset = 0;
        const uint32_t size = sectors * 2048;
        auto put = [&](std::string_view name, uint32_t e, uint32_t s, bool d, std::optional<uint16_t> xa) {
            const uint32_t length = RecordLength(name, xa.has_value());
            if (offset % 2048 + length > 2048) offset = (offset / 2048 + 1) * 2048;
            offset += PutRecord(base + offset, name, e, s, d, xa);
        };
        put(std::string_view("\0", 1), extent, size, true, std::nullopt);
        put(std::string_view("\1", 1), parentExtent, 2048, true, std::nullopt);
        for (const Record& r : records) put(r.name, r.extent, r.size, r.directory, r.xa);
        return size;
    }

    void WriteFileData(uint32_t extent, std::string_view data) { std::memcpy(Sector(extent), data.data(), data.size()); }

    std::string Iso() const { return std::string(bytes.begin(), bytes.end()); }

    std::vector<uint8_t> bytes;

private:
    static void PutBoth32(uint8_t* at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            at[i] = static_cast<uint8_t>(value >> (8 * i));
            at[7 - i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }
};

// Wraps 2,048-byte sectors into raw 2,352-byte sectors.
inline std::string WrapIsoSectors(std::string_view iso, bool mode1) {
    const size_t sectors = iso.size() / 2048;
    std::string bin(sectors * Content::kRawSectorBytes, '\0');
    for (size_t s = 0; s < sectors; ++s) {
        const auto* data = reinterpret_cast<const uint8_t*>(iso.data()) + s * 2048;
        auto* raw = reinterpret_cast<uint8_t*>(bin.data()) + s * Content::kRawSectorBytes;
        const std::span<const uint8_t, 2048> user(data, 2048);
        const std::span<uint8_t, Content::kRawSectorBytes> sector(raw, Content::kRawSectorBytes);
        if (mode1) {
            Content::EncodeMode1Sector(static_cast<uint32_t>(s), user, sector);
        } else {
            // Data sectors; the last one also ends the record and the file.
            Content::EncodeMode2Form1Sector(static_cast<uint32_t>(s), s + 1 == sectors ? 0x89 : 0x08, user, sector);
        }
    }
    return bin;
}

inline std::string CueSheet(std::string_view binName, std::string_view mode) {
    return "FILE \"" + std::string(binName) + "\" BINARY\n  TRACK 01 " + std::string(mode) + "\n    INDEX 01 00:00:00\n";
}

}  // namespace OV::Test
