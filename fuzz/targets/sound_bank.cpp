// A sound bank uploaded in pieces: the first byte picks the piece size and the slot
// kind, the rest is the bank file (header, instrument records, samples).
#include "audio/driver/SoundMemory.h"
#include "fuzz/FuzzTarget.h"

#include <algorithm>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Audio;
    if (size < 1) return;
    const uint32_t chunk = 64u + data[0] * 16u;
    const uint32_t kind = data[0] & 3;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    ResetSoundMemoryState();
    BeginBankUpload();
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        // Each piece in its own exact-size buffer, so a read past it is caught.
        const std::vector<uint8_t> piece(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + chunk)));
        if (UploadBankChunk(piece.data(), static_cast<uint32_t>(piece.size()), kind, true) == 0) break;
    }
}
