#pragma once
// Small valid inputs shared by the targets (fixed companions of the fuzzed file) and
// the seed generator, built with the tests' own fixture builders.

#include <cstdint>
#include <string>
#include <vector>

namespace OV::Fuzz {

// A raw 2,352-byte Mode 2 image with an ISO 9660 volume: a few files in two folders,
// one of them interleaved XA. Variant 1 is another disc: another label, and its first
// data file of another size.
std::string SmallDiscBin(int variant = 0);
// A stereo sound stream of two 2,048-byte blocks per channel.
std::vector<uint8_t> SmallQuavStream();
// A 16-bit mono WAV of a few samples.
std::string SmallWav();

}  // namespace OV::Fuzz
