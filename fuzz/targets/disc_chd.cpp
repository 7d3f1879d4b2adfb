// A CHD file: header, metadata chain, hunk map, every hunk's codec; then the disc
// layer's view of it (track metadata, ISO volume, files).
#include "content/Chd.h"
#include "content/Disc.h"
#include "fuzz/FuzzTarget.h"

#include <algorithm>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    const auto path = OV::Fuzz::WriteInput("image.chd", std::span(data, size));
    if (auto chd = OV::Content::ChdFile::Open(path)) {
        const OV::Content::ChdHeader& header = (*chd)->Header();
        (void)(*chd)->TrackMetadata(0);
        // Hunks are bounded by the reader's own checks; decode the first few of them.
        std::vector<uint8_t> hunk(header.hunkBytes);
        for (uint32_t i = 0; i < std::min<uint32_t>(header.hunkCount, 64); ++i) (void)(*chd)->ReadHunk(i, hunk);
    }
    OV::Fuzz::ReadWholeDisc(path);
}
