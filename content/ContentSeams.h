#pragma once
// The places where tests and fuzz targets put their own code into the content library's
// path. One table, one global; a null member means the library's own behaviour (named at
// each member), so the table at its reset value is the production form. ResetContentState
// and the game's field reset put it back there.

#include <cstdint>

namespace OV::Content {

// Reads byte count bytes of consecutive 2,048-byte sectors; 1 on success, 0 on failure.
using DiscSectorReader = int32_t (*)(int32_t firstSector, uint32_t byteCount, void* destination);

struct ContentSeams {
    // Serves the disc drive's data reads in place of the content store (ReadDiscSectors).
    DiscSectorReader discSectorReader = nullptr;
};

extern ContentSeams g_ContentSeams;

void ResetContentSeams();

}  // namespace OV::Content
