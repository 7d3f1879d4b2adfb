/*
 * Checks the rounding and overlap rules of the heap's memory helpers by running them on buffers
 * with known contents and looking at which bytes changed. The copy and clear tests are tables: a
 * row holds a function, a length and the expected extent, and one loop runs the rows, with a fresh
 * destination for each. The filler 0xEE marks untouched bytes, so a helper that writes too much
 * fails as surely as one that writes too little.
 */
#include "game/base/GameHeapMemory.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace OV::Game {
namespace {

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    // Counting from 1 gives the 32 source bytes the values 1 to 32, so none equals the 0xEE filler
    // and an uncopied byte can't pass for a copied one.
    std::iota(bytes.begin(), bytes.end(), uint8_t{1});
    return bytes;
}

// How many leading bytes of the destination a copy changed, and that it changed no others.
size_t CopiedPrefix(const std::vector<uint8_t>& destination, const std::vector<uint8_t>& source) {
    size_t n = 0;
    while (n < destination.size() && destination[n] == source[n]) ++n;
    for (size_t i = n; i < destination.size(); ++i) EXPECT_EQ(destination[i], 0xEE) << i;
    return n;
}

TEST(GameHeapMemoryTest, CopiesRoundTheirLengthDown) {
    struct Case {
        const char* name;
        void (*copy)(void*, const void*, int32_t);
        int32_t length;
        size_t copied;
    };
    const Case cases[] = {
        {"words", [](void* d, const void* s, int32_t n) { CopyWords(d, s, static_cast<uint32_t>(n)); }, 23, 20},
        {"words", [](void* d, const void* s, int32_t n) { CopyWords(d, s, static_cast<uint32_t>(n)); }, 3, 0},
        {"halfwords", &CopyHalfwordAligned, 13, 12},
        {"halfwords", &CopyHalfwordAligned, 7, 6},
        {"halfwords", &CopyHalfwordAligned, 1, 0},
        {"halfwords", &CopyHalfwordAligned, 0, 0},
        {"halfwords", &CopyHalfwordAligned, -8, 0},
        {"doublewords", &CopyDoublewords, 23, 16},
        {"doublewords", &CopyDoublewords, 7, 0},
        {"doublewords", &CopyDoublewords, -1, 0},
        {"bytes", &MoveBytes, 5, 5},
        {"bytes", &MoveBytes, -3, 0},
    };
    const std::vector<uint8_t> source = Pattern(32);
    for (const Case& c : cases) {
        std::vector<uint8_t> destination(32, 0xEE);
        c.copy(destination.data(), source.data(), c.length);
        EXPECT_EQ(CopiedPrefix(destination, source), c.copied) << c.name << " " << c.length;
    }
}

TEST(GameHeapMemoryTest, ClearsRoundTheirLengthDown) {
    struct Case {
        const char* name;
        void (*clear)(void*, int32_t);
        int32_t length;
        // Nonzero only in ZeroBlock rows, because that function clears whole words counted back
        // from the end: length 6 leaves bytes 0 and 1 alone and clears 2 to 5.
        size_t first;  // first cleared byte
        size_t count;
    };
    const Case cases[] = {
        {"words", [](void* b, int32_t n) { ZeroWords(b, static_cast<uint32_t>(n)); }, 93348, 0, 93348},
        {"words", [](void* b, int32_t n) { ZeroWords(b, static_cast<uint32_t>(n)); }, 7, 0, 4},
        {"words if positive", &ZeroWordsIfPositive, 11, 0, 8},
        {"words if positive", &ZeroWordsIfPositive, -4, 0, 0},
        {"block", &ZeroBlock, 16, 0, 16},
        {"block", &ZeroBlock, 6, 2, 4},
        {"block", &ZeroBlock, 3, 3, 0},
        {"block", &ZeroBlock, -5, 0, 0},
    };
    for (const Case& c : cases) {
        // The largest row clears 93348 bytes, which leaves 12 filler bytes after it to show an
        // overrun.
        std::vector<uint8_t> block(93360, 0xEE);
        c.clear(block.data(), c.length);
        for (size_t i = 0; i < block.size(); ++i) {
            const bool cleared = i >= c.first && i < c.first + c.count;
            ASSERT_EQ(block[i], cleared ? 0 : 0xEE) << c.name << " " << c.length << " at " << i;
        }
    }
}

TEST(GameHeapMemoryTest, MoveBytesShiftsUpInsideOneBuffer) {
    std::vector<uint8_t> buffer = Pattern(64);
    const std::vector<uint8_t> original = buffer;
    // Source and destination share 62 bytes. A plain ascending byte copy would overwrite source
    // bytes before reading them and smear buffer[0] over the whole buffer.
    MoveBytes(buffer.data() + 1, buffer.data(), 63);
    EXPECT_EQ(buffer[0], original[0]);
    for (size_t i = 1; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], original[i - 1]) << i;
}

}  // namespace
}  // namespace OV::Game
