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

// Sixteen bytes at once (GCC vector extensions: SSE2 on x86-64, plain code elsewhere).
typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef int8_t Signed16 __attribute__((vector_size(16)));

inline Bytes16 Load16(const uint8_t* p) {
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Multiplication by alpha in GF(2^8) of every lane.
inline Bytes16 TimesAlpha(Bytes16 x) {
    const Bytes16 carry = reinterpret_cast<Bytes16>(reinterpret_cast<Signed16>(x) < Signed16{}) & uint8_t{0x1D};
    return (x + x) ^ carry;
}

// One parity family over the 2,340 covered bytes: codeword j (0 <= j < count <=
// 16 * Vectors) is rows[k][j] for k < length, with a = alpha * (a ^ byte) and
// b ^= byte along it. Each row has 16 * Vectors readable bytes; the lanes past
// count are computed and thrown away. The whole row goes through the lanes at once.
template <int Vectors>
void ComputeParityRows(const uint8_t* const* rows, uint32_t length, uint32_t count, uint8_t* parity) {
    Bytes16 a[Vectors] = {}, b[Vectors] = {};
    for (uint32_t k = 0; k < length; ++k)
        for (int i = 0; i < Vectors; ++i) {
            const Bytes16 value = Load16(rows[k] + 16 * i);
            a[i] = TimesAlpha(a[i] ^ value);
            b[i] ^= value;
        }
    alignas(16) uint8_t as[16 * Vectors], bs[16 * Vectors];
    std::memcpy(as, a, sizeof as);
    std::memcpy(bs, b, sizeof bs);
    for (uint32_t j = 0; j < count; ++j) {
        const uint8_t value = kTables.eccBackward[kTables.eccForward[as[j]] ^ bs[j]];
        parity[j] = value;
        parity[j + count] = value ^ bs[j];
    }
}

// Byte offsets (from byte 12) of the Q codewords' bytes, by position in the codeword:
// Q codeword 2m + plane takes 16-bit word (43m + 44k) mod 1118 at position k.
struct QLayout {
    uint16_t offset[43][52];
    constexpr QLayout() : offset{} {
        for (uint32_t k = 0; k < 43; ++k)
            for (uint32_t major = 0; major < 52; ++major)
                offset[k][major] = static_cast<uint16_t>(((major >> 1) * 86 + (major & 1) + 88 * k) % 2236);
    }
};
constexpr QLayout kQLayout;

void ComputeEcc(const uint8_t* sector, bool zeroAddress, uint8_t* p, uint8_t* q) {
    // The parity is computed over bytes 12..2075 (and Q also over P); a local copy
    // lets Mode 2 see a zero header without touching the caller's bytes. The copy
    // has room for the P rows' overreach past the last codeword.
    constexpr uint32_t kCovered = kRawSectorBytes - kSyncBytes;
    alignas(16) uint8_t work[kCovered + 32];
    std::memcpy(work, sector + kSyncBytes, kCovered);
    std::memset(work + kCovered, 0, 32);
    if (zeroAddress) std::memset(work, 0, 4);
    // P: codeword j is bytes j + 86k of the 24 rows of 86 bytes.
    const uint8_t* pRows[24];
    for (uint32_t k = 0; k < 24; ++k) pRows[k] = work + 86 * k;
    ComputeParityRows<6>(pRows, 24, 86, work + (kEccPOffset - kSyncBytes));
    // Q runs along diagonals: gather each position of the 52 codewords into a row first.
    alignas(16) uint8_t gathered[43][64];
    const uint8_t* qRows[43];
    for (uint32_t k = 0; k < 43; ++k) {
        for (uint32_t major = 0; major < 52; ++major) gathered[k][major] = work[kQLayout.offset[k][major]];
        std::memset(gathered[k] + 52, 0, 12);
        qRows[k] = gathered[k];
    }
    ComputeParityRows<4>(qRows, 43, 52, work + (kEccQOffset - kSyncBytes));
    std::memcpy(p, work + (kEccPOffset - kSyncBytes), 172);
    std::memcpy(q, work + (kEccQOffset - kSyncBytes), 104);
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
