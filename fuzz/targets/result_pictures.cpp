// The result screens' and the title's picture data: a picture file split into its images
// and uploaded, the reference-time table looked up, and the same bytes as the title
// background's run-length table.
#include "fuzz/FuzzTarget.h"
#include "game/screens/ResultScreens.h"
#include "game/screens/TitleScreen.h"
#include "render/RenderState.h"

#include <cstring>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Game;
    std::vector<uint16_t> aligned((size + 1) / 2);
    if (size != 0) std::memcpy(aligned.data(), data, size);
    const auto* bytes = reinterpret_cast<const uint8_t*>(aligned.data());
    for (int32_t kind : {0, 4}) {
        const ResultPictureFile* file = ResultPictureFileOf(kind);
        UploadResultPictureFile(bytes, uint32_t(size), *file);
    }
    LookUpReferenceTime(bytes, uint32_t(size), 1, 2);
    std::vector<uint32_t> runs(size / 4);
    if (!runs.empty()) std::memcpy(runs.data(), data, runs.size() * 4);
    static std::vector<uint8_t> picture(kTitleBackgroundBytes);
    (void)ExpandTitleBackground(runs, picture);
    ResetResultScreensState();
}
