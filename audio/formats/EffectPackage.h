#pragma once
// The block walk over an effect package that finds its embedded QUAV streams.

#include "core/Result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace OV::Audio {

// Block types read by the walk: 0 ends the package, 13 holds a whole QUAV stream.
constexpr uint16_t kEffectBlockTerminator = 0;
constexpr uint16_t kEffectBlockQuavStream = 13;

// One embedded stream: its payload's offset from the package start and its bytes
// (a view into the package the walk was given).
struct EffectStreamBlock {
    uint64_t payloadOffset = 0;
    std::span<const uint8_t> payload;
};

// The package's stream blocks in package order.
Core::Result<std::vector<EffectStreamBlock>> WalkEffectPackage(std::span<const uint8_t> bytes);

}  // namespace OV::Audio
