/*
 * Copies and clears raw memory, cutting lengths with bit masks so that leftover bytes are skipped;
 * only MoveBytes handles the exact length.
 */
#include "game/base/GameHeapMemory.h"

#include <cstring>

namespace OV::Game {

void CopyWords(void* destination, const void* source, uint32_t length) {
    std::memcpy(destination, source, length & ~3u);
}

void ZeroWords(void* block, uint32_t length) { std::memset(block, 0, length & ~3u); }

void ZeroWordsIfPositive(void* block, int32_t length) {
    if (length > 0) ZeroWords(block, static_cast<uint32_t>(length));
}

void CopyHalfwordAligned(void* destination, const void* source, int32_t count) {
    if (count <= 0) return;
    // For a count of 15 the sum below is 6 + 8 = 14, so the last byte is not copied.
    const auto n = static_cast<uint32_t>(count);
    // The halfwords first, then the doublewords after them; count rounds down to even.
    std::memcpy(destination, source, (n & 6u) + (n & ~7u));
}

void CopyDoublewords(void* destination, const void* source, int32_t count) {
    if (count <= 0) return;
    std::memcpy(destination, source, static_cast<uint32_t>(count) & ~7u);
}

void ZeroBlock(void* block, int32_t length) {
    if (length <= 0) return;
    const auto n = static_cast<uint32_t>(length);
    // The skipped bytes lie at the front: a length of 7 clears bytes 3 to 6 and leaves 0 to 2 as
    // they were.
    std::memset(static_cast<uint8_t*>(block) + (n & 3u), 0, n & ~3u);
}

void MoveBytes(void* destination, const void* source, int32_t length) {
    auto* out = static_cast<uint8_t*>(destination);
    const auto* in = static_cast<const uint8_t*>(source);
    // Going downward reads each source byte before an overlapping higher destination overwrites
    // it.
    for (int32_t i = length - 1; i >= 0; --i) out[i] = in[i];
}

}  // namespace OV::Game
