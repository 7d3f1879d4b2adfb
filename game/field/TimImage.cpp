/*
 * Splits a TIM image held in memory into its palette and image blocks without copying any pixels:
 * the pointers handed out lead into the caller's buffer, which must therefore outlive the
 * TimImage. ReadTimImage takes the flags word and then walks the blocks by byte offset, while
 * ReadBlock checks one block and returns where the next one starts. Offset 0 can stand for failure
 * because blocks begin at byte 8 or later.
 */
#include "game/field/TimImage.h"

#include "core/Log.h"

#include <cstring>

namespace OV::Game {

namespace {

constexpr uint32_t kTimHasClut = 1u << 3;
constexpr uint32_t kBlockHeaderBytes = 12;

// One block at `at`: length word, rectangle, data. Returns the offset past it, 0 when it does not fit.
uint64_t ReadBlock(const uint8_t* tim, uint32_t length, uint64_t at, TimRect* rect, const uint16_t** data,
                   const char* source, const char* what) {
    uint32_t blockBytes = 0;
    // The sums are 64-bit, so a block length close to the 32-bit limit cannot wrap round and pass
    // the bounds test.
    if (at + kBlockHeaderBytes <= length) std::memcpy(&blockBytes, tim + at, 4);
    if (at + kBlockHeaderBytes > length || blockBytes < kBlockHeaderBytes || at + blockBytes > length) {
        Core::LogFormat(Core::LogLevel::Error, "field", "{}: TIM {} block at byte {} runs past the {} bytes", source,
                        what, at, length);
        return 0;
    }
    // Blocks hold 16-bit words: an odd length would leave the next block's words unaligned.
    if (blockBytes % 2 != 0) {
        Core::LogFormat(Core::LogLevel::Error, "field", "{}: TIM {} block at byte {} has an odd length of {} bytes",
                        source, what, at, blockBytes);
        return 0;
    }
    std::memcpy(rect, tim + at + 4, sizeof(TimRect));
    // The casts keep a negative size from giving a negative product; the sign itself is tested
    // below. A 16 x 2 palette needs 16 * 2 * 2 = 64 data bytes, so its block length must be at
    // least 76.
    const uint64_t dataBytes = uint64_t{static_cast<uint16_t>(rect->width)} * static_cast<uint16_t>(rect->height) * 2;
    if (rect->width < 0 || rect->height < 0 || dataBytes > blockBytes - kBlockHeaderBytes) {
        Core::LogFormat(Core::LogLevel::Error, "field", "{}: TIM {} of {} x {} does not fit its {}-byte block", source,
                        what, rect->width, rect->height, blockBytes);
        return 0;
    }
    *data = dataBytes == 0 ? nullptr : reinterpret_cast<const uint16_t*>(tim + at + kBlockHeaderBytes);
    return at + blockBytes;
}

}  // namespace

// On failure `out` may already hold the flags, a rectangle or a complete palette, so go by the
// return value and not by the pointers.
bool ReadTimImage(const uint8_t* tim, uint32_t length, TimImage* out, const char* source) {
    *out = {};
    if (length < 8) {
        Core::LogFormat(Core::LogLevel::Error, "field", "{}: TIM of {} bytes has no flags word", source, length);
        return false;
    }
    std::memcpy(&out->flags, tim + 4, 4);
    uint64_t at = 8;
    if (out->flags & kTimHasClut) {
        at = ReadBlock(tim, length, at, &out->clutRect, &out->clut, source, "CLUT");
        if (at == 0) return false;
    }
    // Also reached by an 8-byte image without the CLUT flag, which succeeds with both pointers
    // null.
    if (at == length) return true;  // a palette-only image
    return ReadBlock(tim, length, at, &out->imageRect, &out->pixels, source, "image") != 0;
}

}  // namespace OV::Game
