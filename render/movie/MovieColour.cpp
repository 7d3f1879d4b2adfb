// Every product of a coefficient and a sample is formed once in single precision,
// so the per-value tables below give exactly the sums a per-pixel evaluation gives
// (the compiler does not contract them into fused multiply-adds in ISO C++ mode).
#include "render/movie/MovieColour.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Values stay within a few hundred of the range, so truncating first and limiting the
// integer gives what limiting first would, without branches.
inline uint8_t ToByte(float value) { return uint8_t(std::clamp(int32_t(value), 0, 255)); }

inline void StorePixel(const ColourTables& t, uint8_t y, float redV, float greenU, float greenV, float blueU,
                       uint8_t* out) {
    const float luma = t.luma[y];
    out[0] = ToByte((luma + redV) + 0.5f);
    out[1] = ToByte(((greenU + luma) + greenV) + 0.5f);
    out[2] = ToByte((blueU + luma) + 0.5f);
}

#if defined(__SSE2__)
// Eight pixels of a row with the same single-precision operations, in the same order,
// as StorePixel; the saturating packs limit the truncated values to 0..255.
struct VectorCoefficients {
    __m128 luma, redV, greenU, greenV, blueU, half;
    __m128i lumaBias, chromaBias;
    bool fullRange;
};

VectorCoefficients MakeVectorCoefficients(bool fullRange) {
    const float k = fullRange ? 1.0f : 1.1383928f;
    return VectorCoefficients{_mm_set1_ps(1.1643835f), _mm_set1_ps(k * 1.402f), _mm_set1_ps(k * -0.344136f),
                              _mm_set1_ps(k * -0.714136f), _mm_set1_ps(k * 1.772f), _mm_set1_ps(0.5f),
                              _mm_set1_epi32(fullRange ? 0 : 16), _mm_set1_epi32(128), fullRange};
}

inline __m128i Channel(__m128 low, __m128 high) {
    const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(low), _mm_cvttps_epi32(high));
    return _mm_packus_epi16(words, words);
}

inline void StoreEightPixels(const VectorCoefficients& k, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                             uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i y16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(y)), zero);
    int32_t u4, v4;
    std::memcpy(&u4, u, 4);
    std::memcpy(&v4, v, 4);
    __m128i u16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(u4), zero);
    __m128i v16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(v4), zero);
    u16 = _mm_unpacklo_epi16(u16, u16);  // each chroma sample serves two pixels
    v16 = _mm_unpacklo_epi16(v16, v16);
    __m128 luma[2], cu[2], cv[2];
    for (int half = 0; half < 2; ++half) {
        const __m128i yi = half ? _mm_unpackhi_epi16(y16, zero) : _mm_unpacklo_epi16(y16, zero);
        const __m128i ui = half ? _mm_unpackhi_epi16(u16, zero) : _mm_unpacklo_epi16(u16, zero);
        const __m128i vi = half ? _mm_unpackhi_epi16(v16, zero) : _mm_unpacklo_epi16(v16, zero);
        const __m128 yf = _mm_cvtepi32_ps(_mm_sub_epi32(yi, k.lumaBias));
        luma[half] = k.fullRange ? yf : _mm_mul_ps(yf, k.luma);
        cu[half] = _mm_cvtepi32_ps(_mm_sub_epi32(ui, k.chromaBias));
        cv[half] = _mm_cvtepi32_ps(_mm_sub_epi32(vi, k.chromaBias));
    }
    __m128 r[2], g[2], b[2];
    for (int half = 0; half < 2; ++half) {
        r[half] = _mm_add_ps(_mm_add_ps(luma[half], _mm_mul_ps(k.redV, cv[half])), k.half);
        g[half] = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(k.greenU, cu[half]), luma[half]), _mm_mul_ps(k.greenV, cv[half])), k.half);
        b[half] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(k.blueU, cu[half]), luma[half]), k.half);
    }
    alignas(16) uint8_t red[16], green[16], blue[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(red), Channel(r[0], r[1]));
    _mm_store_si128(reinterpret_cast<__m128i*>(green), Channel(g[0], g[1]));
    _mm_store_si128(reinterpret_cast<__m128i*>(blue), Channel(b[0], b[1]));
    for (int i = 0; i < 8; ++i) {
        out[3 * i] = red[i];
        out[3 * i + 1] = green[i];
        out[3 * i + 2] = blue[i];
    }
}
#endif

}  // namespace

Rgb ConvertYuvPixel(uint8_t y, uint8_t u, uint8_t v, bool fullRange) {
    const ColourTables& t = Tables(fullRange);
    uint8_t out[3];
    StorePixel(t, y, t.redV[v], t.greenU[u], t.greenV[v], t.blueU[u], out);
    return Rgb{out[0], out[1], out[2]};
}

void ConvertPictureToRgb(const PicturePlanes& picture, uint8_t* rgb, size_t rowBytes, int32_t width, int32_t height) {
    const ColourTables& t = Tables(picture.fullRange);
#if defined(__SSE2__)
    const VectorCoefficients k = MakeVectorCoefficients(picture.fullRange);
#endif
    const int32_t rows = std::min(picture.height, height);
    const int32_t columns = std::min(picture.width, width);
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* yRow = picture.luma + ptrdiff_t(r) * picture.lumaStride;
        const uint8_t* uRow = picture.chromaU + ptrdiff_t(r / 2) * picture.chromaStride;
        const uint8_t* vRow = picture.chromaV + ptrdiff_t(r / 2) * picture.chromaStride;
        uint8_t* out = rgb + size_t(r) * rowBytes;
        int32_t c = 0;
#if defined(__SSE2__)
        for (; c + 8 <= columns; c += 8, out += 24) StoreEightPixels(k, yRow + c, uRow + c / 2, vRow + c / 2, out);
#endif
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
