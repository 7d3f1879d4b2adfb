/*
 * Builds small, fixed inputs in memory, the same on every call, by passing constants to the tests'
 * builders.
 */
#include "fuzz/FuzzFixtures.h"

#include "tests/audio/AudioFixtures.h"
#include "tests/audio/formats/AudioFormatFixtures.h"
#include "tests/support/SyntheticDisc.h"

namespace OV::Fuzz {

std::string SmallDiscBin(int variant) {
    std::vector<std::string> xa;
    for (uint32_t i = 0; i < 4; ++i) {
        // The index goes in as the last argument, so the four sectors are not built from identical
        // values.
        const Test::Bytes sector = Test::XaSector(1, 0, 0x64, 0x01, uint8_t(i));
        xa.emplace_back(sector.begin(), sector.end());
    }
    return Test::BuildRawDisc(variant == 0 ? "FUZZ" : "OTHER",
                              {{"SYSTEM.CNF", "BOOT = cdrom:\\SLUS_000.00;1\n", {}},
                               {"DATA/A.BIN", std::string(variant == 0 ? 3000 : 5000, 'a'), {}},
                               {"DATA/SUB/B.BIN", std::string(10, 'b'), {}},
                               {"XA/MUSIC.XA", "", xa}});
}

std::vector<uint8_t> SmallQuavStream() {
    std::vector<Test::Bytes> channels(2);
    // Each channel gets 256 ADPCM blocks of 16 bytes, 4,096 bytes in all, or two interleave blocks
    // of 2,048. Only the last block carries flag 0x01.
    for (Test::Bytes& channel : channels)
        for (int block = 0; block < 256; ++block)
            Test::Append(channel, Test::AdpcmBlock(0x0C, block == 255 ? 0x01 : 0, {uint8_t(block)}));
    return Test::InterleavedStream(channels, 0, 1);
}

std::string SmallWav() { return Test::WavBytes({0, 1000, -1000, 32767, -32768, 5, 6, 7}, 44100); }

}  // namespace OV::Fuzz
