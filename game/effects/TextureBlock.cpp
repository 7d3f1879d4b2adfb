/*
 * Validates an effect's texture block and records where its parts lie. CheckEffectTextureBlock
 * works only on the payload and a layout of offsets; ParseEffectTextureBlock turns that layout
 * into pointers in the current block table. The slots point into the payload itself, so it must
 * outlive their use.
 */
#include "game/effects/TextureBlock.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "core/PrintBridge.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"

#include <cstdlib>

namespace OV::Game {

namespace {

constexpr uint16_t kSharedTableEffect = 84;

// Joining single bytes reads little-endian values at any alignment: bytes 34 12 give 0x1234.
uint32_t ReadU16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t ReadU32(const uint8_t* p) { return ReadU16(p) | ReadU16(p + 2) << 16; }

}  // namespace

const char* CheckEffectTextureBlock(const uint8_t* payload, uint32_t n, bool shareSingleTable,
                                    TextureBlockLayout& layout) {
    if (payload == nullptr) return "missing package or source block";
    if (n < 4) return "truncated field";
    const uint32_t tables = ReadU16(payload);
    const uint32_t d = ReadU16(payload + 2);
    if (tables > kTextureFrameTableLimit) return "too many source tables";
    // Four bytes of counts and offset, then one u32 start per table: two tables need 12 bytes.
    const uint32_t headerBytes = 4 * tables + 4;
    if (d < headerBytes || d > n) return "texture descriptor offset is outside the block";
    if ((n - d) % kTextureDescriptorBytes != 0) return "truncated texture descriptor";
    if ((reinterpret_cast<uintptr_t>(payload) & 1) != 0) return "unaligned texture storage";
    const uint32_t k = (n - d) / kTextureDescriptorBytes;
    TextureBlockLayout out{};
    out.descriptorOffset = d;
    out.descriptorCount = k;
    out.tableCount = tables;
    // The header fits (d >= 4 T + 4 and d <= n), so every table's start field is inside.
    for (uint32_t i = 0; i < tables; ++i) {
        const uint32_t start = ReadU32(payload + 4 + 4 * i);
        // A table ends where the next one starts, and the last ends at the descriptors. With
        // starts 12 and 20 and d = 28, each table holds two entries; equal starts make an empty
        // table.
        uint32_t end = d;
        if (i + 1 < tables) {
            const uint32_t field = 4 + 4 * (i + 1);
            if (field + 4 > n) return "truncated field";
            end = ReadU32(payload + field);
        }
        if (start < headerBytes || end < start || end > d) return "texture table offset is outside the block";
        if ((start & 1) != 0 || (end - start) % 4 != 0) return "truncated texture frame record";
        for (uint32_t at = start; at < end; at += 4) {
            if (at + 4 > n) return "truncated field";
            const uint32_t entry = ReadU32(payload + at);
            const uint32_t count = entry & 0xFFFF;
            const uint32_t first = entry >> 16;
            // Testing first against k keeps k - first from wrapping. With 10 descriptors, first 8
            // and count 3 fail because only 2 remain.
            if (first > k || count > k - first) return "frame references unavailable texture descriptors";
        }
        out.tableStart[i] = start;
        out.tableBytes[i] = end - start;
    }
    if (tables == 1 && shareSingleTable) {
        out.tableCount = 2;
        out.tableStart[1] = out.tableStart[0];
        out.tableBytes[1] = out.tableBytes[0];
    }
    // The caller's layout is written only on success, never half filled.
    layout = out;
    return nullptr;
}

void ParseEffectTextureBlock(uint8_t* payload, uint32_t length) {
    EffectBlockTable* table = g_CurrentEffectBlockTable;
    // This runs before the block is checked, so the null and length tests must precede the
    // ReadU16.
    const bool share = table != nullptr && IsPrimaryEffectContext() &&
                       g_EffectRequests[1].effectId == kSharedTableEffect && payload != nullptr && length >= 2 &&
                       ReadU16(payload) == 1;
    TextureBlockLayout layout{};
    const char* reason = table == nullptr ? "missing package or source block"
                                          : CheckEffectTextureBlock(payload, length, share, layout);
    if (reason != nullptr) {
        Core::FatalStopFormat("effects.material", "Invalid effect texture block: {}", reason);
    }
    if (share && layout.tableCount == 2)
        Core::LogDebugPrintf("effects.material", "E084 material channel 1 shares authored source table 0");
    // The count travels in the entry's third field, with no data pointer.
    table->slots[kEffectSlotFrameTableCount] = {nullptr, 0, layout.tableCount};
    // All four table slots are written, so an unused one cannot keep an entry from an earlier
    // block.
    for (uint32_t i = 0; i < kTextureFrameTableLimit; ++i) {
        table->slots[kEffectSlotFrameTable0 + i] =
            i < layout.tableCount ? EffectBlockEntry{payload + layout.tableStart[i], layout.tableBytes[i], 0}
                                  : EffectBlockEntry{};
    }
    table->slots[kEffectSlotFrameRecords] = {payload + layout.descriptorOffset,
                                             layout.descriptorCount * kTextureDescriptorBytes, 0};
}

}  // namespace OV::Game
