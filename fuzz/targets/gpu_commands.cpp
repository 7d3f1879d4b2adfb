// A GPU command stream: the command-word interpreter, every rasteriser behind it and
// the displayed-image composition.
#include "fuzz/FuzzTarget.h"
#include "render/gpu/SoftwareGpu.h"

#include <cstring>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    static OV::Render::SoftwareGpu gpu;
    gpu.Init();
    std::vector<uint32_t> words(size / 4);
    if (!words.empty()) std::memcpy(words.data(), data, words.size() * 4);
    std::span<const uint32_t> rest(words);
    while (!rest.empty()) {
        const uint32_t used = gpu.ExecuteCommand(rest);
        if (used == 0) break;
        if (used > rest.size()) FuzzFail("a command consumed more words than it was given");
        rest = rest.subspan(used);
    }
    std::vector<uint32_t> image;
    uint32_t width = 0, height = 0;
    (void)gpu.ComposeDisplayImage(image, width, height);
}
