#pragma once
// Raw CD-ROM sector layout (ECMA-130): sync pattern, address header, EDC and the
// Reed-Solomon product code (P and Q parity) of Mode 1 and Mode 2 Form 1 sectors.
// Used to wrap user data into raw sectors and to rebuild sectors whose sync and
// ECC a CHD stored stripped.

#include <cstdint>
#include <span>

namespace OV::Content {

inline constexpr uint32_t kRawSectorBytes = 2352;
inline constexpr uint32_t kUserDataBytes = 2048;
inline constexpr uint32_t kSyncBytes = 12;
inline constexpr uint32_t kEccPOffset = 2076;  // 172 bytes of P parity
inline constexpr uint32_t kEccQOffset = 2248;  // 104 bytes of Q parity
inline constexpr uint32_t kEccBytes = 276;

// The 12-byte sync pattern 00 FF*10 00 that starts every data sector.
extern const uint8_t kSectorSync[kSyncBytes];

// CRC-32 used as the EDC of data sectors (polynomial x^32+x^31+x^16+x^15+x^4+x^3+x+1,
// reflected, initial value 0, no final inversion).
uint32_t ComputeEdc(std::span<const uint8_t> bytes, uint32_t crc = 0);

// Writes P and Q parity (bytes 2076..2351) for a raw sector. The parity covers
// bytes 12..2075; with zeroAddress the four header bytes count as zero, as Mode 2
// Form 1 requires.
void GenerateEcc(std::span<uint8_t, kRawSectorBytes> sector, bool zeroAddress);

// True when the sector's stored P and Q parity equal GenerateEcc's.
bool EccMatches(std::span<const uint8_t, kRawSectorBytes> sector, bool zeroAddress);

// Writes the 3-byte BCD minute:second:frame address of a logical sector (lba + 150).
void WriteSectorAddress(uint8_t* header, uint32_t lba);

// Builds a complete raw sector around 2048 bytes of user data.
void EncodeMode1Sector(uint32_t lba, std::span<const uint8_t, kUserDataBytes> data,
                       std::span<uint8_t, kRawSectorBytes> sector);
void EncodeMode2Form1Sector(uint32_t lba, uint8_t submode, std::span<const uint8_t, kUserDataBytes> data,
                            std::span<uint8_t, kRawSectorBytes> sector);

}  // namespace OV::Content
