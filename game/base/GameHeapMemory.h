#pragma once
// Block copy and clear helpers of the game code. Lengths are in bytes; each helper
// rounds its length down as the console routine did. Only MoveBytes may be used on
// overlapping ranges, and only to move data to a higher address.

#include <cstdint>

namespace OV::Game {

// Copies length rounded down to a multiple of 4.
void CopyWords(void* destination, const void* source, uint32_t length);
// Clears length rounded down to a multiple of 4.
void ZeroWords(void* block, uint32_t length);
// The same for a positive signed length; nothing otherwise.
void ZeroWordsIfPositive(void* block, int32_t length);
// Copies count rounded down to an even number: (count & 6) bytes as halfwords,
// then (count & ~7) bytes as 8-byte words. Nothing for a count of 0 or less.
void CopyHalfwordAligned(void* destination, const void* source, int32_t count);
// Copies count rounded down to a multiple of 8. Nothing for a count of 0 or less.
void CopyDoublewords(void* destination, const void* source, int32_t count);
// Clears length rounded down to a multiple of 4, starting (length mod 4) bytes into
// the block. Nothing for a length of 0 or less.
void ZeroBlock(void* block, int32_t length);
// Copies length bytes one by one from the last to the first. Nothing for a length
// of 0 or less.
void MoveBytes(void* destination, const void* source, int32_t length);

}  // namespace OV::Game
