#include "content/CdSector.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace OV::Content {

const uint8_t kSectorSync[kSyncBytes] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

namespace {

struct Tables {
    std::array<uint32_t, 256> edc{};
    std::array<uint8_t, 256> eccForward{};   // multiplication by alpha in GF(2^8)
    std::array<uint8_t, 256> eccBackward{};  // division by (alpha + 1)

    constexpr Tables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t crc = i;
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xD8018001u : 0u);
            edc[i] = crc;
            const uint32_t doubled = (i << 1) ^ ((i & 0x80) ? 0x11Du : 0u);
            eccForward[i] = static_cast<uint8_t>(doubled);
            eccBackward[i ^ doubled] = static_cast<uint8_t>(i);
        }
    }
};

constexpr Tables kTables;

// One parity family: majorCount codewords of minorCount bytes each, walking the
// 2,340 covered bytes (seen as 1,170 16-bit words split into their two byte planes).
void ComputeParity(const uint8_t* source, uint32_t majorCount, uint32_t minorCount, uint32_t majorStep,
                   uint32_t minorStep, uint8_t* parity) {
    const uint32_t size = majorCount * minorCount;
    for (uint32_t major = 0; major < majorCount; ++major) {
        uint32_t index = (major >> 1) * majorStep + (major & 1);
        uint8_t a = 0;
        uint8_t b = 0;
        for (uint32_t minor = 0; minor < minorCount; ++minor) {
            const uint8_t value = source[index];
            index += minorStep;
            if (index >= size) index -= size;
            a ^= value;
            b ^= value;
            a = kTables.eccForward[a];
        }
        a = kTables.eccBackward[kTables.eccForward[a] ^ b];
        parity[major] = a;
        parity[major + majorCount] = a ^ b;
    }
}

void ComputeEcc(const uint8_t* sector, bool zeroAddress, uint8_t* p, uint8_t* q) {
    // The parity is computed over bytes 12..2075 (and Q also over P); a local copy
    // lets Mode 2 see a zero header without touching the caller's bytes.
    std::array<uint8_t, kRawSectorBytes - kSyncBytes> work;
    std::memcpy(work.data(), sector + kSyncBytes, work.size());
    if (zeroAddress) std::fill_n(work.begin(), 4, uint8_t{0});
    ComputeParity(work.data(), 86, 24, 2, 86, work.data() + (kEccPOffset - kSyncBytes));
    ComputeParity(work.data(), 52, 43, 86, 88, work.data() + (kEccQOffset - kSyncBytes));
    std::memcpy(p, work.data() + (kEccPOffset - kSyncBytes), 172);
    std::memcpy(q, work.data() + (kEccQOffset - kSyncBytes), 104);
}

uint8_t ToBcd(uint32_t value) { return static_cast<uint8_t>(((value / 10) << 4) | (value % 10)); }

void WriteEdc(uint8_t* target, uint32_t edc) {
    for (int i = 0; i < 4; ++i) target[i] = static_cast<uint8_t>(edc >> (8 * i));
}

}  // namespace

uint32_t ComputeEdc(std::span<const uint8_t> bytes, uint32_t crc) {
    for (uint8_t byte : bytes) crc = (crc >> 8) ^ kTables.edc[(crc ^ byte) & 0xFF];
    return crc;
}

void GenerateEcc(std::span<uint8_t, kRawSectorBytes> sector, bool zeroAddress) {
    ComputeEcc(sector.data(), zeroAddress, sector.data() + kEccPOffset, sector.data() + kEccQOffset);
}

bool EccMatches(std::span<const uint8_t, kRawSectorBytes> sector, bool zeroAddress) {
    uint8_t p[172];
    uint8_t q[104];
    ComputeEcc(sector.data(), zeroAddress, p, q);
    return std::memcmp(p, sector.data() + kEccPOffset, sizeof p) == 0 &&
           std::memcmp(q, sector.data() + kEccQOffset, sizeof q) == 0;
}

void WriteSectorAddress(uint8_t* header, uint32_t lba) {
    const uint32_t address = lba + 150;
    header[0] = ToBcd(address / (60 * 75));
    header[1] = ToBcd((address / 75) % 60);
    header[2] = ToBcd(address % 75);
}

void EncodeMode1Sector(uint32_t lba, std::span<const uint8_t, kUserDataBytes> data,
                       std::span<uint8_t, kRawSectorBytes> sector) {
    uint8_t* s = sector.data();
    std::memcpy(s, kSectorSync, kSyncBytes);
    WriteSectorAddress(s + 12, lba);
    s[15] = 1;
    std::memcpy(s + 16, data.data(), kUserDataBytes);
    WriteEdc(s + 2064, ComputeEdc(std::span<const uint8_t>(s, 2064)));
    std::fill(s + 2068, s + 2076, uint8_t{0});
    GenerateEcc(sector, false);
}

void EncodeMode2Form1Sector(uint32_t lba, uint8_t submode, std::span<const uint8_t, kUserDataBytes> data,
                            std::span<uint8_t, kRawSectorBytes> sector) {
    uint8_t* s = sector.data();
    std::memcpy(s, kSectorSync, kSyncBytes);
    WriteSectorAddress(s + 12, lba);
    s[15] = 2;
    const uint8_t subheader[4] = {0, 0, submode, 0};
    std::memcpy(s + 16, subheader, 4);
    std::memcpy(s + 20, subheader, 4);
    std::memcpy(s + 24, data.data(), kUserDataBytes);
    WriteEdc(s + 2072, ComputeEdc(std::span<const uint8_t>(s + 16, 2056)));
    GenerateEcc(sector, true);
}

}  // namespace OV::Content
