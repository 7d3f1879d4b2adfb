// Help book chapter files from the disc: the text file's lines rebuilt into a page
// and its pictures and lines drawn, the picture file's tiles and palettes uploaded.
// Input: the first two bytes give the text file's length; the rest is the picture file.
#include "fuzz/FuzzTarget.h"
#include "game/menu/HelpBook.h"
#include "render/RenderState.h"

#include <algorithm>
#include <array>
#include <vector>

OV_FUZZ_TARGET(data, size) {
    using namespace OV::Game;
    if (size < 2) return;
    const size_t split = std::min<size_t>(size_t(data[0] | data[1] << 8), size - 2);
    std::vector<uint8_t> text(data + 2, data + 2 + split);
    const std::vector<uint8_t> picture(data + 2 + split, data + size);
    std::array<uint8_t, 1024> page{};
    const int32_t lines = HelpLineCount(text);
    for (int32_t top = 0; top <= ComputeHelpLastTop(lines); top += 10) BuildHelpPageText(text, top, page);
    UploadHelpPictureTiles(picture);
    UploadHelpPalettes(picture);
}
