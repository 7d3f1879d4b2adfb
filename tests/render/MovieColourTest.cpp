// The picture conversion: BT.601 in single precision for both colour ranges.
#include "render/movie/MovieColour.h"

#include "MovieTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace OV::Render {
namespace {

using OV::Test::ReferenceYuvToRgb;

bool operator==(const Rgb& a, const Rgb& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

TEST(MovieColour, KnownColours) {
    struct Case {
        uint8_t y, u, v;
        bool full;
        Rgb expected;
    } cases[] = {
        {16, 128, 128, false, {0, 0, 0}},      {235, 128, 128, false, {255, 255, 255}},
        {0, 128, 128, false, {0, 0, 0}},       {255, 128, 128, false, {255, 255, 255}},
        {0, 128, 128, true, {0, 0, 0}},        {255, 128, 128, true, {255, 255, 255}},
        {128, 128, 128, true, {128, 128, 128}}, {76, 85, 255, true, {254, 0, 0}},
        {81, 90, 240, false, {254, 0, 0}},     {145, 54, 34, false, {0, 255, 1}},
        {41, 240, 110, false, {0, 0, 255}},    {29, 255, 107, true, {0, 0, 254}},
    };
    for (const Case& c : cases) {
        const Rgb got = ConvertYuvPixel(c.y, c.u, c.v, c.full);
        EXPECT_TRUE(got == c.expected) << int(c.y) << "," << int(c.u) << "," << int(c.v) << " full " << c.full << " -> "
                                       << int(got.red) << "," << int(got.green) << "," << int(got.blue);
    }
}

TEST(MovieColour, EveryValueMatchesThePerPixelFormula) {
    for (bool full : {false, true})
        for (int y = 0; y < 256; ++y)
            for (int u = 0; u < 256; u += 5)
                for (int v = 0; v < 256; v += 3) {
                    const Rgb got = ConvertYuvPixel(uint8_t(y), uint8_t(u), uint8_t(v), full);
                    ASSERT_TRUE(got == ReferenceYuvToRgb(y, u, v, full)) << y << "," << u << "," << v << " full " << full;
                }
}

TEST(MovieColour, PicturesUseHalfResolutionChromaAndClipToBothSizes) {
    std::mt19937 random(3);
    // An odd-sized picture with padded strides, converted into smaller and larger destinations.
    const int32_t w = 37, h = 9, lumaStride = 40, chromaStride = 21;
    std::vector<uint8_t> luma(lumaStride * h), cu(chromaStride * 5), cv(chromaStride * 5);
    for (auto* plane : {&luma, &cu, &cv})
        for (uint8_t& b : *plane) b = uint8_t(random());
    for (bool full : {false, true})
        for (auto [dw, dh] : {std::pair{37, 9}, std::pair{4, 3}, std::pair{20, 6}, std::pair{41, 10}}) {
            SCOPED_TRACE(testing::Message() << dw << "x" << dh << " full " << full);
            const size_t rowBytes = size_t(dw) * 3 + 1;
            std::vector<uint8_t> rgb(rowBytes * dh, 0xEE);
            PicturePlanes planes{luma.data(), cu.data(), cv.data(), lumaStride, chromaStride, w, h, full};
            ConvertPictureToRgb(planes, rgb.data(), rowBytes, dw, dh);
            for (int32_t r = 0; r < dh; ++r)
                for (int32_t c = 0; c < dw; ++c) {
                    const uint8_t* px = &rgb[r * rowBytes + c * 3];
                    if (r < h && c < w) {
                        const Rgb want = ReferenceYuvToRgb(luma[r * lumaStride + c], cu[(r / 2) * chromaStride + c / 2],
                                                   cv[(r / 2) * chromaStride + c / 2], full);
                        ASSERT_TRUE((Rgb{px[0], px[1], px[2]} == want)) << r << "," << c;
                    } else {
                        ASSERT_EQ(px[0], 0xEE);  // outside the picture: untouched
                    }
                }
        }
}

}  // namespace
}  // namespace OV::Render
