// Every product of a coefficient and a sample is formed once in single precision,
// so the per-value tables below give exactly the sums a per-pixel evaluation gives
// (the compiler does not contract them into fused multiply-adds in ISO C++ mode).
#include "render/movie/MovieColour.h"

#include <algorithm>
#include <array>

namespace OV::Render {

namespace {

struct ColourTables {
    std::array<float, 256> luma;  // Y'
    std::array<float, 256> redV, greenU, greenV, blueU;
};

ColourTables MakeTables(bool fullRange) {
    const float k = fullRange ? 1.0f : 1.1383928f;  // 255 / 224 for limited-range chroma
    const float kRedV = k * 1.402f, kGreenU = k * -0.344136f, kGreenV = k * -0.714136f, kBlueU = k * 1.772f;
    ColourTables t{};
    for (int i = 0; i < 256; ++i) {
        t.luma[i] = fullRange ? float(i) : float(i - 16) * 1.1643835f;  // 255 / 219 for limited-range luma
        const float c = float(i - 128);
        t.redV[i] = kRedV * c;
        t.greenU[i] = kGreenU * c;
        t.greenV[i] = kGreenV * c;
        t.blueU[i] = kBlueU * c;
    }
    return t;
}

const ColourTables& Tables(bool fullRange) {
    static const ColourTables full = MakeTables(true);
    static const ColourTables limited = MakeTables(false);
    return fullRange ? full : limited;
}

inline uint8_t ToByte(float value) { return uint8_t(std::clamp(value, 0.0f, 255.0f)); }

inline void StorePixel(const ColourTables& t, uint8_t y, float redV, float greenU, float greenV, float blueU,
                       uint8_t* out) {
    const float luma = t.luma[y];
    out[0] = ToByte((luma + redV) + 0.5f);
    out[1] = ToByte(((greenU + luma) + greenV) + 0.5f);
    out[2] = ToByte((blueU + luma) + 0.5f);
}

}  // namespace

Rgb ConvertYuvPixel(uint8_t y, uint8_t u, uint8_t v, bool fullRange) {
    const ColourTables& t = Tables(fullRange);
    uint8_t out[3];
    StorePixel(t, y, t.redV[v], t.greenU[u], t.greenV[v], t.blueU[u], out);
    return Rgb{out[0], out[1], out[2]};
}

void ConvertPictureToRgb(const PicturePlanes& picture, uint8_t* rgb, size_t rowBytes, int32_t width, int32_t height) {
    const ColourTables& t = Tables(picture.fullRange);
    const int32_t rows = std::min(picture.height, height);
    const int32_t columns = std::min(picture.width, width);
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* yRow = picture.luma + ptrdiff_t(r) * picture.lumaStride;
        const uint8_t* uRow = picture.chromaU + ptrdiff_t(r / 2) * picture.chromaStride;
        const uint8_t* vRow = picture.chromaV + ptrdiff_t(r / 2) * picture.chromaStride;
        uint8_t* out = rgb + size_t(r) * rowBytes;
        int32_t c = 0;
        // Two pixels share one chroma sample.
        for (; c + 1 < columns; c += 2, out += 6) {
            const uint8_t u = uRow[c / 2], v = vRow[c / 2];
            const float redV = t.redV[v], greenU = t.greenU[u], greenV = t.greenV[v], blueU = t.blueU[u];
            StorePixel(t, yRow[c], redV, greenU, greenV, blueU, out);
            StorePixel(t, yRow[c + 1], redV, greenU, greenV, blueU, out + 3);
        }
        if (c < columns) {
            const uint8_t u = uRow[c / 2], v = vRow[c / 2];
            StorePixel(t, yRow[c], t.redV[v], t.greenU[u], t.greenV[v], t.blueU[u], out);
        }
    }
}

}  // namespace OV::Render
