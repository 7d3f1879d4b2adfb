#pragma once
// Decoders of the CHD CD codecs. A CD hunk holds whole frames of 2,352 sector bytes
// and 96 subcode bytes; the codecs compress all sector bytes of a hunk as one block
// and all subcode bytes as another:
//   cdlz: LZMA sectors, deflate subcode    cdzl: deflate both
//   cdzs: zstd both                        cdfl: FLAC sectors (as 16-bit stereo), deflate subcode
// cdlz, cdzl and cdzs start with a bitmap of frames whose sync and ECC were
// stripped (rebuilt here) and the compressed length of the sector block.

#include "core/Result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace OV::Content {

bool IsSupportedCdCodec(uint32_t codec);

class CdCodecSet {
public:
    CdCodecSet();
    ~CdCodecSet();
    CdCodecSet(const CdCodecSet&) = delete;
    CdCodecSet& operator=(const CdCodecSet&) = delete;

    // Decodes one compressed hunk; destination is exactly one hunk of whole frames.
    Core::Status Decode(uint32_t codec, std::span<const uint8_t> source, std::span<uint8_t> destination);

private:
    struct State;
    std::unique_ptr<State> state_;
    std::vector<uint8_t> sectors_;
    std::vector<uint8_t> subcode_;
};

}  // namespace OV::Content
