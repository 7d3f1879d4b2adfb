// Rasterisers of the software GPU: triangles, lines, rectangles, texel fetch and
// the pixel stage (modulation, dithering, blending, mask bits).
//
// Triangles are defined by edge functions and barycentric attributes rounded to
// nearest: attribute = (W0*a0 + WP*aP + WQ*aQ + |A|/2) / |A|. The scan here
// produces exactly those values without per-pixel divisions:
//  - each row's span comes from the three edge functions, whose bounds are
//    stepped from row to row with an exact quotient/remainder stepper;
//  - the attributes are linear in x and y: their exact numerators are stepped
//    down the rows, each span starts from the exact 24.40 fixed-point value at
//    its first pixel and steps along the span with enough precision that the
//    integer parts stay exact (see kFraction).
// The pixel stage is a template over the texture depth, raw texture, Gouraud
// shading, blend mode, dithering and the plain state (no texture window, no
// mask check), so the inner loops carry no flag tests. Where the CPU has AVX2, small
// triangles whose texels lie apart from their box take a sixteen-lane stage instead.
#include "render/gpu/SoftwareGpu.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace OV::Render {

namespace {

constexpr int8_t kDither[4][4] = {{-4, 0, -3, 1}, {2, -2, 3, -1}, {-3, 1, -4, 0}, {3, -1, 2, -2}};

constexpr int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

__extension__ typedef unsigned __int128 Uint128;

inline uint32_t MulHi(uint64_t reciprocal, uint32_t n) {
    return uint32_t((Uint128(reciprocal) * n) >> 64);
}

constexpr int32_t Clamp255(int32_t c) { return c < 0 ? 0 : (c > 255 ? 255 : c); }

// A channel after modulation and dithering lies in -4..497; these map it
// (offset by 8) to the clamped 8-bit value >> 3 and >> 5.
inline constexpr int kClampOffset = 8;
struct ClampTables {
    uint8_t to5[520];
    uint8_t to3[520];
};
constexpr ClampTables MakeClampTables() {
    ClampTables t{};
    for (int i = 0; i < 520; ++i) {
        const int c = Clamp255(i - kClampOffset);
        t.to5[i] = uint8_t(c >> 3);
        t.to3[i] = uint8_t(c >> 5);
    }
    return t;
}
constexpr ClampTables kClamp = MakeClampTables();

// Per-primitive constants of the pixel stage.
struct PixelContext {
    uint16_t* vram;
    int32_t pageX;
    uint32_t pageRow;   // page base y << 10
    int32_t clutX;
    uint32_t clutRow;   // CLUT y << 10
    uint32_t clutBase;  // clutRow + CLUT x (a 16-entry CLUT never wraps)
    uint32_t andU, orU, andV, orV;  // texture window: u' = (u & andU) | orU
    uint32_t maskOr;
    bool maskCheck;
    // Flat-colour modulation without dithering: for each channel, texel channel
    // -> final 5-bit channel in place ([0] red, [32] green, [64] blue), then the
    // clamped 8-bit channel >> 5 for blend mode 3 ([96], [128], [160]).
    const uint16_t* modulation;
};

// The modulation table of the last flat colour used; rebuilt when it changes.
struct ModulationTable {
    uint32_t colour = 0xFFFFFFFF;
    uint16_t entries[192];
};

const uint16_t* GetModulationTable(uint32_t colour) {
    thread_local ModulationTable table;
    if (table.colour != colour) {
        table.colour = colour;
        for (int channel = 0; channel < 3; ++channel) {
            const int32_t c = int32_t((colour >> (8 * channel)) & 0xFF);
            for (int32_t t = 0; t < 32; ++t) {
                const int32_t value = std::min(((t << 3) * c) >> 7, 255);
                table.entries[channel * 32 + t] = uint16_t((value >> 3) << (5 * channel));
                table.entries[96 + channel * 32 + t] = uint16_t(value >> 5);
            }
        }
    }
    return table.entries;
}

PixelContext MakePixelContext(uint16_t* vram, const GpuDrawState& draw, uint16_t clut) {
    PixelContext c;
    c.vram = vram;
    c.pageX = draw.pageX & 0x3FF;
    c.pageRow = uint32_t(draw.pageY & 0x1FF) << 10;
    c.clutX = (clut & 0x3F) * 16;
    c.clutRow = uint32_t((clut >> 6) & 0x1FF) << 10;
    c.clutBase = c.clutRow + uint32_t(c.clutX);
    c.andU = ~uint32_t(draw.windowMaskX) & 0xFF;
    c.orU = uint32_t(draw.windowOffsetX & draw.windowMaskX) & 0xFF;
    c.andV = ~uint32_t(draw.windowMaskY) & 0xFF;
    c.orV = uint32_t(draw.windowOffsetY & draw.windowMaskY) & 0xFF;
    c.maskOr = draw.maskSet ? 0x8000 : 0;
    c.maskCheck = draw.maskCheck;
    c.modulation = nullptr;
    return c;
}

// Texel fetch. The page base x is a multiple of 64 up to 960 and the base y 0
// or 256 (as every setter leaves them), so a page row never leaves VRAM and a
// 4-bit page never wraps in x; wider pages wrap in x as VRAM does. The final
// index is masked in any case, so other states stay inside VRAM.
// Plain: no texture window and no mask check (the common state), which drops
// their per-pixel work.
template <int Depth, bool Plain>
inline uint32_t Fetch(const PixelContext& c, uint32_t u, uint32_t v) {
    if constexpr (!Plain) {
        u = (u & c.andU) | c.orU;
        v = (v & c.andV) | c.orV;
    }
    const uint16_t* vram = c.vram;
    const uint32_t row = c.pageRow + (v << 10);
    if constexpr (Depth == 0) {
        const uint32_t word = vram[(row + uint32_t(c.pageX) + (u >> 2)) & 0x7FFFF];
        return vram[c.clutBase + ((word >> ((u & 3) * 4)) & 0xF)];
    } else if constexpr (Depth == 1) {
        const uint32_t word = vram[(row + ((uint32_t(c.pageX) + (u >> 1)) & 0x3FF)) & 0x7FFFF];
        return vram[c.clutRow + ((uint32_t(c.clutX) + ((word >> ((u & 1) * 8)) & 0xFF)) & 0x3FF)];
    } else {
        return vram[(row + ((uint32_t(c.pageX) + u) & 0x3FF)) & 0x7FFFF];
    }
}

// Depth -1 = untextured; Blend -1 = opaque, else the semi-transparency mode.
// Lut: textured, modulated by a flat colour, not dithered (PixelContext::modulation).
template <int Depth, bool Raw, int Blend, bool Dither, bool Lut, bool Plain>
inline void Shade(const PixelContext& c, uint16_t* destination, int32_t clampIndex, int32_t r, int32_t g, int32_t b,
                  uint32_t u, uint32_t v) {
    static_assert(!Lut || (Depth >= 0 && !Raw && !Dither));
    const uint32_t back = *destination;
    if constexpr (!Plain) {
        if (c.maskCheck && (back & 0x8000)) return;
    }
    uint32_t top = 0;
    [[maybe_unused]] bool semi = Blend >= 0;
    uint32_t r5, g5, b5;
    if constexpr (Lut) {
        const uint32_t texel = Fetch<Depth, Plain>(c, u, v);
        if (texel == 0) return;
        top = texel & 0x8000;
        const uint16_t* m = c.modulation;
        const uint32_t tr = texel & 0x1F, tg = (texel >> 5) & 0x1F, tb = (texel >> 10) & 0x1F;
        const uint32_t packed = uint32_t(m[tr]) | m[32 + tg] | m[64 + tb];
        if constexpr (Blend < 0) {
            *destination = uint16_t(packed | top | c.maskOr);
            return;
        } else {
            semi = top != 0;
            r5 = packed & 0x1F, g5 = (packed >> 5) & 0x1F, b5 = packed >> 10;
            if constexpr (Blend == 3) r = m[96 + tr] << 5, g = m[128 + tg] << 5, b = m[160 + tb] << 5;
        }
    } else {
        if constexpr (Depth >= 0) {
            const uint32_t texel = Fetch<Depth, Plain>(c, u, v);
            if (texel == 0) return;
            top = texel & 0x8000;
            if constexpr (Blend >= 0) semi = top != 0;
            const int32_t tr = int32_t(texel & 0x1F), tg = int32_t((texel >> 5) & 0x1F);
            const int32_t tb = int32_t((texel >> 10) & 0x1F);
            if constexpr (Raw) {
                r = tr << 3, g = tg << 3, b = tb << 3;
            } else {
                // (t << 3) * c >> 7 == t * c >> 4
                r = (tr * r) >> 4, g = (tg * g) >> 4, b = (tb * b) >> 4;
            }
        }
        if constexpr (Dither || (Depth >= 0 && !Raw)) {
            // The dither offset moves the clamp table instead of the channels:
            // clampIndex is kClampOffset plus the pixel's dither offset.
            const int32_t index = Dither ? clampIndex : kClampOffset;
            const uint8_t* to5 = kClamp.to5 + index;
            r5 = to5[r], g5 = to5[g], b5 = to5[b];
            if constexpr (Blend == 3) {
                const uint8_t* to3 = kClamp.to3 + index;
                r = to3[r] << 5, g = to3[g] << 5, b = to3[b] << 5;
            }
        } else {
            r5 = uint32_t(r) >> 3, g5 = uint32_t(g) >> 3, b5 = uint32_t(b) >> 3;
        }
    }
    if constexpr (Blend == 0) {
        // (B + F) >> 1 on all three packed channels at once.
        uint32_t colour = (b5 << 10) | (g5 << 5) | r5;
        if (semi) colour = (((back & 0x7BDE) + (colour & 0x7BDE)) >> 1) + (back & colour & 0x0421);
        *destination = uint16_t(colour | top | c.maskOr);
        return;
    }
    if constexpr (Blend > 0) {
        if (semi) {
            const uint32_t br = back & 0x1F, bg = (back >> 5) & 0x1F, bb = (back >> 10) & 0x1F;
            if constexpr (Blend == 1) {
                r5 = std::min(br + r5, 31u), g5 = std::min(bg + g5, 31u), b5 = std::min(bb + b5, 31u);
            } else if constexpr (Blend == 2) {
                r5 = br > r5 ? br - r5 : 0, g5 = bg > g5 ? bg - g5 : 0, b5 = bb > b5 ? bb - b5 : 0;
            } else {
                r5 = std::min(br + (uint32_t(r) >> 5), 31u);
                g5 = std::min(bg + (uint32_t(g) >> 5), 31u);
                b5 = std::min(bb + (uint32_t(b) >> 5), 31u);
            }
        }
    }
    *destination = uint16_t((b5 << 10) | (g5 << 5) | r5 | top | c.maskOr);
}

// The dither offsets of Lanes pixels from x, by y & 3 and x & 3.
template <int Lanes>
struct DitherLanes {
    alignas(2 * Lanes) int16_t lanes[4][4][Lanes];
};
template <int Lanes>
constexpr DitherLanes<Lanes> MakeDitherLanes() {
    DitherLanes<Lanes> d{};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int i = 0; i < Lanes; ++i) d.lanes[y][x][i] = kDither[y][(x + i) & 3];
    return d;
}

#if defined(__SSE2__)
constexpr DitherLanes<8> kDitherLanes = MakeDitherLanes<8>();

// The pixel stage for eight pixels of a textured primitive in the plain state on
// 16-bit lanes; same results as Shade. texels, red, green and blue hold the
// pixels' texels and colours (a flat colour in every lane); lanes at and beyond
// count have texel 0 and keep their destination; direct: eight pixels may be read
// and written back even when fewer are drawn.
// Untextured (flat rectangles): every drawn lane's texel is 0x8000 | the colour's
// 5-bit channels, taken raw; the semi-transparency applies and no mask bit comes
// from the texel.
// Untextured and not raw (Gouraud triangles): the channels are the lanes' 8-bit colours,
// dithered when asked; every drawn lane has texel 0x8000.
template <bool Raw, int Blend, bool Dither, bool Textured = true>
[[gnu::always_inline]] inline void ShadeChunk(const PixelContext& c, uint16_t* destination, int count, bool direct,
                                              __m128i texel, __m128i red, __m128i green, __m128i blue, __m128i dither) {
    static_assert(Textured || !Raw || !Dither);
    alignas(16) uint16_t part[8];
    const bool whole = count == 8 || direct;
    if (!whole) std::copy(destination, destination + count, part);
    const __m128i back = whole ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination))
                               : _mm_load_si128(reinterpret_cast<const __m128i*>(part));
    const __m128i five = _mm_set1_epi16(0x1F);
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    // A channel's clamped 8-bit value: raw (t << 3) or modulated ((t << 3) * c >> 7
    // == t * c >> 4), then dithered.
    auto channel = [&](__m128i t, [[maybe_unused]] __m128i colour) {
        __m128i m;
        if constexpr (!Textured && !Raw) {
            m = colour;
        } else if constexpr (Raw) {
            m = _mm_slli_epi16(_mm_and_si128(t, five), 3);
        } else {
            m = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(t, five), colour), 4);
        }
        if constexpr (Dither) m = _mm_add_epi16(m, dither);
        return _mm_min_epi16(_mm_max_epi16(m, zero), full);
    };
    const __m128i r8 = channel(texel, red), g8 = channel(_mm_srli_epi16(texel, 5), green);
    const __m128i b8 = channel(_mm_srli_epi16(texel, 10), blue);
    const __m128i r5 = _mm_srli_epi16(r8, 3), g5 = _mm_srli_epi16(g8, 3), b5 = _mm_srli_epi16(b8, 3);
    __m128i colour = _mm_or_si128(_mm_or_si128(r5, _mm_slli_epi16(g5, 5)), _mm_slli_epi16(b5, 10));
    const __m128i bit15 = _mm_and_si128(texel, _mm_set1_epi16(int16_t(0x8000)));
    const __m128i top = Textured ? bit15 : zero;
    if constexpr (Blend >= 0) {
        __m128i mixed;
        if constexpr (Blend == 0) {
            // (B + F) >> 1 on all three packed channels at once.
            const __m128i half = _mm_set1_epi16(0x7BDE), low = _mm_set1_epi16(0x0421);
            mixed = _mm_add_epi16(
                _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(back, half), _mm_and_si128(colour, half)), 1),
                _mm_and_si128(_mm_and_si128(back, colour), low));
        } else {
            const __m128i br = _mm_and_si128(back, five), bg = _mm_and_si128(_mm_srli_epi16(back, 5), five);
            const __m128i bb = _mm_and_si128(_mm_srli_epi16(back, 10), five);
            auto mix = [&](__m128i b, __m128i f5, __m128i f8) {
                if constexpr (Blend == 1) return _mm_min_epi16(_mm_add_epi16(b, f5), five);
                else if constexpr (Blend == 2) return _mm_subs_epu16(b, f5);
                else return _mm_min_epi16(_mm_add_epi16(b, _mm_srli_epi16(f8, 5)), five);
            };
            mixed = _mm_or_si128(_mm_or_si128(mix(br, r5, r8), _mm_slli_epi16(mix(bg, g5, g8), 5)),
                                 _mm_slli_epi16(mix(bb, b5, b8), 10));
        }
        const __m128i semi = _mm_cmpeq_epi16(bit15, _mm_set1_epi16(int16_t(0x8000)));
        colour = _mm_or_si128(_mm_and_si128(semi, mixed), _mm_andnot_si128(semi, colour));
    }
    colour = _mm_or_si128(_mm_or_si128(colour, top), _mm_set1_epi16(int16_t(c.maskOr)));
    const __m128i keep = _mm_cmpeq_epi16(texel, zero);
    const __m128i out = _mm_or_si128(_mm_and_si128(keep, back), _mm_andnot_si128(keep, colour));
    if (whole) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), out);
    } else {
        _mm_store_si128(reinterpret_cast<__m128i*>(part), out);
        std::copy(part, part + count, destination);
    }
}
#endif

// floor(num / d) for a numerator that changes by a constant from row to row.
struct RowStepper {
    int64_t q = 0, r = 0, dq = 0, dr = 0, d = 1;
    void Init(int64_t num, int64_t delta, int64_t divisor) {
        d = divisor;
        q = FloorDiv(num, d);
        r = num - q * d;
        dq = FloorDiv(delta, d);
        dr = delta - dq * d;
    }
    void Step() {
        q += dq;
        r += dr;
        if (r >= d) r -= d, ++q;
    }
};

enum class EdgeKind : uint8_t { Lower, Upper, Level };

struct TriangleSetup {
    PixelContext pixel;
    int32_t top, bottom, left, right;  // clipped bounding box
    RowStepper edge[3];
    EdgeKind kind[3];
    // Numerators of the attributes r, g, b, u, v at x = 0 on the current row, and
    // their steps per row and per pixel; the value is numerator / divisor.
    int64_t numerator[5];
    int64_t numeratorRowStep[5];
    int64_t numeratorStep[5];
    int64_t divisor;
    uint64_t reciprocal;  // 2^64 / divisor, rounded up
    // The attributes' steps per pixel in 24.40 fixed point, rounded down.
    int64_t fixedStep[5];
    int32_t red, green, blue;  // flat colour
    // The box overlaps neither the texture page nor the CLUT, so texels can be
    // fetched ahead of the writes.
    bool separate;
};

// Whether [start, start + length) modulo period meets [low, high] (0 <= low <= high < period).
constexpr bool WrappedOverlap(int32_t start, int32_t length, int32_t low, int32_t high, int32_t period) {
    const int32_t fromStart = ((low - start) % period + period) % period;
    const int32_t toStart = ((start - low) % period + period) % period;
    return fromStart < length || toStart <= high - low;
}

// Whether the box [left, right] x [top, bottom] misses the texture page (64 << depth
// words, the window only narrows that, by 256 rows) and the CLUT, so that texels
// can be fetched ahead of the writes.
bool TexelsApartFromBox(const PixelContext& c, int32_t depth, int32_t left, int32_t right, int32_t top,
                        int32_t bottom) {
    const int32_t clutWidth = depth == 0 ? 16 : 1024;
    const bool page = WrappedOverlap(c.pageX, 64 << depth, left, right, 1024) &&
                      WrappedOverlap(int32_t(c.pageRow >> 10), 256, top, bottom, 512);
    const bool clut = depth < 2 && WrappedOverlap(c.clutX, clutWidth, left, right, 1024) &&
                      WrappedOverlap(int32_t(c.clutRow >> 10), 1, top, bottom, 512);
    return !page && !clut;
}

// Attributes are stepped in 24.40 fixed point along each span, from the exact
// value at its first pixel, with every step rounded down. The exact value at a
// pixel is N / d with N an integer and d = divisor < 2^21, so it is either an
// integer or at least 2^-21 below the next one. The roundings lose less than
// 2^-40 per step, under 2^-30 over a span of 1024; a bias of 2^-27 on the start
// covers that loss and stays far below 2^-21, so the integer part is always
// floor(N / d), the rounded attribute.
// Every span starts at a drawn pixel, where each attribute lies between its
// vertex values, so the fixed-point values stay in range: extrapolating to the
// clipped box's corner instead reaches about 2^24 for a sliver triangle of area
// weight 1 and overflows the 24.40 format. (The lanes step on past a span's end
// with wrapping vector adds; those values are never used.)
inline constexpr int kFraction = 40;
inline constexpr int64_t kFixedBias = int64_t(1) << (kFraction - 27);
inline constexpr int64_t kFixedOne = int64_t(1) << kFraction;

// floor(numerator / divisor).
inline int64_t FloorQuotient(uint64_t reciprocal, int64_t divisor, int64_t numerator) {
    // With reciprocal = 2^64 / divisor rounded up (an excess under divisor < 2^21),
    // the high product is the exact quotient for 0 <= numerator < 2^43.
    return (numerator >= 0 && numerator < (int64_t(1) << 43))
               ? int64_t((Uint128(reciprocal) * uint64_t(numerator)) >> 64)
               : FloorDiv(numerator, divisor);
}

// floor(numerator * 2^40 / divisor) for any numerator of magnitude below 2^22 * divisor.
inline int64_t FixedQuotient(uint64_t reciprocal, int64_t divisor, int64_t numerator) {
    const int64_t q = FloorQuotient(reciprocal, divisor, numerator);
    const uint64_t r = uint64_t(numerator - q * divisor);  // 0 <= r < divisor < 2^21
    const uint64_t fraction = uint64_t((Uint128(r) * reciprocal) >> (64 - kFraction));
    return q * kFixedOne + int64_t(fraction);
}

#if defined(__SSE2__)
// The texels of eight lanes in the plain state: Fetch<Depth, true> of each lane's u and v
// (16-bit lanes; the drawn ones hold 0..255, the others anything), with the VRAM indices
// worked out on the lanes and only the reads done one by one.
template <int Depth>
[[gnu::always_inline]] inline __m128i GatherTexels(const PixelContext& c, __m128i u, __m128i v) {
    alignas(16) uint32_t index[8];
    alignas(16) uint16_t shift[8];
    // The texels go into the lanes one by one: a vector load of eight separate stores
    // would wait for all of them to reach memory.
    __m128i texels = _mm_setzero_si128();
    auto gather = [&](auto texel) {
        [&]<int... I>(std::integer_sequence<int, I...>) {
            ((texels = _mm_insert_epi16(texels, int(texel(I)), I)), ...);
        }(std::make_integer_sequence<int, 8>{});
    };
    // x (16 bits) + y * 1024 on 32-bit lanes, plus the page row, inside VRAM.
    auto store = [&](__m128i x) {
        const __m128i scale = _mm_set1_epi32(1 | (1024 << 16)), base = _mm_set1_epi32(int32_t(c.pageRow));
        const __m128i mask = _mm_set1_epi32(0x7FFFF);
        const __m128i low = _mm_and_si128(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(x, v), scale), base), mask);
        const __m128i high = _mm_and_si128(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(x, v), scale), base), mask);
        _mm_store_si128(reinterpret_cast<__m128i*>(index), low);
        _mm_store_si128(reinterpret_cast<__m128i*>(index + 4), high);
    };
    // v is masked to 0..255 (x must stay below 1024 for the products to fit).
    v = _mm_and_si128(v, _mm_set1_epi16(0xFF));
    const __m128i pageX = _mm_set1_epi16(int16_t(c.pageX));
    const uint16_t* vram = c.vram;
    if constexpr (Depth == 0) {
        store(_mm_add_epi16(pageX, _mm_srli_epi16(_mm_and_si128(u, _mm_set1_epi16(0xFF)), 2)));
        _mm_store_si128(reinterpret_cast<__m128i*>(shift), _mm_slli_epi16(_mm_and_si128(u, _mm_set1_epi16(3)), 2));
        gather([&](int i) { return vram[c.clutBase + ((uint32_t(vram[index[i]]) >> shift[i]) & 0xF)]; });
    } else if constexpr (Depth == 1) {
        store(_mm_and_si128(_mm_add_epi16(pageX, _mm_srli_epi16(_mm_and_si128(u, _mm_set1_epi16(0xFF)), 1)),
                            _mm_set1_epi16(0x3FF)));
        _mm_store_si128(reinterpret_cast<__m128i*>(shift), _mm_slli_epi16(_mm_and_si128(u, _mm_set1_epi16(1)), 3));
        gather([&](int i) {
            return vram[c.clutRow + ((uint32_t(c.clutX) + ((uint32_t(vram[index[i]]) >> shift[i]) & 0xFF)) & 0x3FF)];
        });
    } else {
        store(_mm_and_si128(_mm_add_epi16(pageX, _mm_and_si128(u, _mm_set1_epi16(0xFF))), _mm_set1_epi16(0x3FF)));
        gather([&](int i) { return vram[index[i]]; });
    }
    return texels;
}

// Triangles whose divisor is at most kLaneDivisor step each attribute exactly on eight
// 16-bit lanes (eight pixels): the value N / d at a pixel as its quotient (modulo 2^16;
// inside a span the true value is small) and its remainder (0..d-1), moved on by the
// quotient and remainder of the numerator's step per eight pixels.
inline constexpr int64_t kLaneDivisor = 1 << 14;  // remainder sums stay below 2^15

struct AttributeLanes {
    __m128i offsetQ, offsetR;  // lane i: i pixels past the first
    __m128i stepQ, stepR;      // eight pixels
    __m128i q, r;

    void Init(int64_t step, int64_t divisor) {
        alignas(16) int16_t quotients[8], remainders[8];
        for (int i = 0; i < 8; ++i) {
            const int64_t quotient = FloorDiv(i * step, divisor);
            quotients[i] = int16_t(uint16_t(uint64_t(quotient) & 0xFFFF));
            remainders[i] = int16_t(i * step - quotient * divisor);
        }
        offsetQ = _mm_load_si128(reinterpret_cast<const __m128i*>(quotients));
        offsetR = _mm_load_si128(reinterpret_cast<const __m128i*>(remainders));
        const int64_t quotient = FloorDiv(8 * step, divisor);
        stepQ = _mm_set1_epi16(int16_t(uint16_t(uint64_t(quotient) & 0xFFFF)));
        stepR = _mm_set1_epi16(int16_t(8 * step - quotient * divisor));
    }
    // The lanes from the first pixel's quotient and remainder.
    void Start(int64_t quotient, int64_t remainder, __m128i divisor, __m128i divisorLess1) {
        q = _mm_add_epi16(_mm_set1_epi16(int16_t(uint16_t(uint64_t(quotient) & 0xFFFF))), offsetQ);
        r = _mm_add_epi16(_mm_set1_epi16(int16_t(remainder)), offsetR);
        Carry(divisor, divisorLess1);
    }
    void Step(__m128i divisor, __m128i divisorLess1) {
        q = _mm_add_epi16(q, stepQ);
        r = _mm_add_epi16(r, stepR);
        Carry(divisor, divisorLess1);
    }
    void Carry(__m128i divisor, __m128i divisorLess1) {
        const __m128i over = _mm_cmpgt_epi16(r, divisorLess1);
        r = _mm_sub_epi16(r, _mm_and_si128(over, divisor));
        q = _mm_sub_epi16(q, over);
    }
};
#endif

// The current row's span [lo, hi] within [left, right] (empty when false); the edges move on
// to the next row.
inline bool NextSpan(RowStepper* edge, const EdgeKind* kind, int64_t left, int64_t right, int64_t& lo, int64_t& hi) {
    lo = left, hi = right;
    bool inside = true;
    for (int e = 0; e < 3; ++e) {
        const int64_t q = edge[e].q;
        switch (kind[e]) {
            case EdgeKind::Lower: lo = std::max(lo, q); break;
            case EdgeKind::Upper: hi = std::min(hi, q); break;
            case EdgeKind::Level: inside = inside && q >= 0; break;
        }
        edge[e].Step();
    }
    return inside && lo <= hi;
}

template <int Depth, bool Raw, bool Gouraud, int Blend, bool Dither, bool Plain>
void TriangleKernel(TriangleSetup& t) {
    constexpr bool Textured = Depth >= 0;
    const PixelContext pixel = t.pixel;
    const int64_t fr = t.fixedStep[0], fg = t.fixedStep[1], fb = t.fixedStep[2];
    const int64_t fu = t.fixedStep[3], fv = t.fixedStep[4];
    const int32_t red = t.red, green = t.green, blue = t.blue;
#if defined(__SSE2__)
    constexpr bool Chunked = Textured && Plain;
    // The exact lanes: textured or Gouraud, plain, texels apart from the box (always,
    // untextured) and a small divisor.
    constexpr bool Laned = (Textured || (Gouraud && !Raw)) && Plain;
    [[maybe_unused]] const bool laned = Laned && t.separate && t.divisor <= kLaneDivisor;
    [[maybe_unused]] AttributeLanes lanes[5];
    [[maybe_unused]] const __m128i laneDivisor = _mm_set1_epi16(int16_t(t.divisor));
    [[maybe_unused]] const __m128i laneDivisorLess1 = _mm_set1_epi16(int16_t(t.divisor - 1));
    constexpr int FirstAttribute = Gouraud ? 0 : 3, LastAttribute = Textured ? 5 : 3;
    if constexpr (Laned) {
        if (laned)
            for (int c = FirstAttribute; c < LastAttribute; ++c) lanes[c].Init(t.numeratorStep[c], t.divisor);
    }
#endif
    for (int32_t y = t.top; y <= t.bottom; ++y) {
        int64_t lo, hi;
        const bool inside = NextSpan(t.edge, t.kind, t.left, t.right, lo, hi);
        bool spanDone = false;
#if defined(__SSE2__)
        if constexpr (Laned) if (laned && inside) {
            spanDone = true;
            const int32_t xs = int32_t(lo), xe = int32_t(hi);
            for (int c = FirstAttribute; c < LastAttribute; ++c) {
                const int64_t n = t.numerator[c] + xs * t.numeratorStep[c];
                const int64_t q = FloorQuotient(t.reciprocal, t.divisor, n);
                lanes[c].Start(q, n - q * t.divisor, laneDivisor, laneDivisorLess1);
            }
            uint16_t* destination = pixel.vram + (uint32_t(y) << 10) + xs;
            uint16_t* const end = destination + (xe - xs) + 1;
            const uint16_t* const vramEnd = pixel.vram + (size_t(kVramHeight) << 10);
            __m128i ditherLanes = _mm_setzero_si128();
            if constexpr (Dither)
                ditherLanes = _mm_load_si128(reinterpret_cast<const __m128i*>(kDitherLanes.lanes[y & 3][xs & 3]));
            const __m128i laneIndex = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
            const __m128i drawn = _mm_set1_epi16(int16_t(Textured ? 0 : 0x8000));
            while (destination != end) {
                const int count = int(std::min<ptrdiff_t>(end - destination, 8));
                // Lanes past the span get texel 0 and write their pixel back
                // unchanged; near the end of VRAM only the span is touched.
                const bool direct = count == 8 || vramEnd - destination >= 8;
                __m128i tv = drawn;
                if constexpr (Textured) tv = GatherTexels<Depth>(pixel, lanes[3].q, lanes[4].q);
                tv = _mm_and_si128(tv, _mm_cmplt_epi16(laneIndex, _mm_set1_epi16(int16_t(count))));
                __m128i rv = _mm_set1_epi16(int16_t(red)), gv = _mm_set1_epi16(int16_t(green));
                __m128i bv = _mm_set1_epi16(int16_t(blue));
                if constexpr (Gouraud) rv = lanes[0].q, gv = lanes[1].q, bv = lanes[2].q;
                ShadeChunk<Raw, Blend, Dither, Textured>(pixel, destination, count, direct, tv, rv, gv, bv,
                                                         ditherLanes);
                destination += count;
                for (int c = FirstAttribute; c < LastAttribute; ++c) lanes[c].Step(laneDivisor, laneDivisorLess1);
            }
        }
#endif
        if (!spanDone && inside) {
            const int32_t xs = int32_t(lo), xe = int32_t(hi);
            auto start = [&](int c) {
                return FixedQuotient(t.reciprocal, t.divisor, t.numerator[c] + xs * t.numeratorStep[c]) + kFixedBias;
            };
            int64_t ar = 0, ag = 0, ab = 0, au = 0, av = 0;
            if constexpr (Gouraud) ar = start(0), ag = start(1), ab = start(2);
            if constexpr (Textured) au = start(3), av = start(4);
            uint16_t* destination = pixel.vram + (uint32_t(y) << 10) + xs;
            uint16_t* const end = destination + (xe - xs) + 1;
            // The clamp indices (kClampOffset + dither offset) of the next four
            // pixels, one per byte, rotated by one pixel per step.
            uint32_t dither = 0;
            if constexpr (Dither) {
                for (int i = 3; i >= 0; --i)
                    dither = (dither << 8) | uint32_t(kClampOffset + kDither[y & 3][(xs + i) & 3]);
            }
#if defined(__SSE2__)
            // The accumulators step two to a register. Within a span every value
            // is small (an attribute in 0..255 plus the bias), so the low 16 bits
            // of the shifted lane, sign-extended, are the integer part.
            [[maybe_unused]] __m128i accRG, accB, stepRG, stepB, accUV, stepUV;
            if constexpr (Gouraud) {
                accRG = _mm_set_epi64x(ag, ar), stepRG = _mm_set_epi64x(fg, fr);
                accB = _mm_set_epi64x(0, ab), stepB = _mm_set_epi64x(0, fb);
            }
            if constexpr (Textured) accUV = _mm_set_epi64x(av, au), stepUV = _mm_set_epi64x(fv, fu);
            bool chunked = false;
            if constexpr (Chunked) chunked = t.separate;
            if constexpr (Chunked) if (chunked) {
                // Texels and colours of up to eight pixels, then their pixel stage at once.
                auto load = [](const void* lanes) { return _mm_load_si128(static_cast<const __m128i*>(lanes)); };
                __m128i ditherLanes = _mm_setzero_si128();
                if constexpr (Dither) ditherLanes = load(kDitherLanes.lanes[y & 3][xs & 3]);
                const __m128i laneIndex = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
                const __m128i flatRed = _mm_set1_epi16(int16_t(red)), flatGreen = _mm_set1_epi16(int16_t(green));
                const __m128i flatBlue = _mm_set1_epi16(int16_t(blue));
                const uint16_t* const vramEnd = pixel.vram + (size_t(kVramHeight) << 10);
                // The colour and texel of the next pixel into lane I, then one step on.
                auto gather = [&]<int I>(std::integral_constant<int, I>, __m128i& tv, __m128i& rv, __m128i& gv,
                                         __m128i& bv) {
                    if constexpr (Gouraud) {
                        const __m128i rg = _mm_srli_epi64(accRG, kFraction);
                        const __m128i hb = _mm_srli_epi64(accB, kFraction);
                        rv = _mm_insert_epi16(rv, _mm_cvtsi128_si32(rg), I);
                        gv = _mm_insert_epi16(gv, _mm_extract_epi16(rg, 4), I);
                        bv = _mm_insert_epi16(bv, _mm_cvtsi128_si32(hb), I);
                        accRG = _mm_add_epi64(accRG, stepRG), accB = _mm_add_epi64(accB, stepB);
                    }
                    const __m128i uv = _mm_srli_epi64(accUV, kFraction);
                    const uint32_t u = uint32_t(int32_t(int16_t(_mm_cvtsi128_si32(uv))));
                    const uint32_t v = uint32_t(int32_t(int16_t(_mm_extract_epi16(uv, 4))));
                    tv = _mm_insert_epi16(tv, int(Fetch<Depth, Plain>(pixel, u, v)), I);
                    accUV = _mm_add_epi64(accUV, stepUV);
                };
                while (destination != end) {
                    const int count = int(std::min<ptrdiff_t>(end - destination, 8));
                    // Lanes past the span get texel 0 and write their pixel back
                    // unchanged; near the end of VRAM only the span is touched.
                    const bool direct = count == 8 || vramEnd - destination >= 8;
                    __m128i tv = _mm_setzero_si128(), rv = flatRed, gv = flatGreen, bv = flatBlue;
                    [&]<int... I>(std::integer_sequence<int, I...>) {
                        (gather(std::integral_constant<int, I>{}, tv, rv, gv, bv), ...);
                    }(std::make_integer_sequence<int, 8>{});
                    tv = _mm_and_si128(tv, _mm_cmplt_epi16(laneIndex, _mm_set1_epi16(int16_t(count))));
                    ShadeChunk<Raw, Blend, Dither>(pixel, destination, count, direct, tv, rv, gv, bv, ditherLanes);
                    destination += count;
                }
            }
            if (!chunked)
            for (; destination != end; ++destination) {
                int32_t r = red, g = green, b = blue;
                uint32_t u = 0, v = 0;
                if constexpr (Gouraud) {
                    const __m128i rg = _mm_srli_epi64(accRG, kFraction), hb = _mm_srli_epi64(accB, kFraction);
                    r = int16_t(_mm_cvtsi128_si32(rg)), g = int16_t(_mm_extract_epi16(rg, 4));
                    b = int16_t(_mm_cvtsi128_si32(hb));
                    accRG = _mm_add_epi64(accRG, stepRG), accB = _mm_add_epi64(accB, stepB);
                }
                if constexpr (Textured) {
                    const __m128i uv = _mm_srli_epi64(accUV, kFraction);
                    u = uint32_t(int32_t(int16_t(_mm_cvtsi128_si32(uv))));
                    v = uint32_t(int32_t(int16_t(_mm_extract_epi16(uv, 4))));
                    accUV = _mm_add_epi64(accUV, stepUV);
                }
#else
            for (; destination != end; ++destination) {
                int32_t r = red, g = green, b = blue;
                uint32_t u = 0, v = 0;
                if constexpr (Gouraud) {
                    r = int32_t(ar >> kFraction), g = int32_t(ag >> kFraction), b = int32_t(ab >> kFraction);
                    ar += fr, ag += fg, ab += fb;
                }
                if constexpr (Textured) {
                    u = uint32_t(au >> kFraction), v = uint32_t(av >> kFraction);
                    au += fu, av += fv;
                }
#endif
                Shade<Depth, Raw, Blend, Dither, Textured && !Raw && !Gouraud && !Dither, Plain>(
                    pixel, destination, int32_t(dither & 0xFF), r, g, b, u, v);
                if constexpr (Dither) dither = std::rotr(dither, 8);
            }
        }
        for (int c = 0; c < 5; ++c) t.numerator[c] += t.numeratorRowStep[c];
    }
}

struct RectangleSetup {
    PixelContext pixel;
    int32_t top, bottom, left, right;
    int32_t x, y, u, v;
    int32_t red, green, blue;
    // The box misses the texture page and the CLUT (always, untextured).
    bool separate;
};

template <int Depth, bool Raw, int Blend, bool Plain>
void RectangleKernel(const RectangleSetup& s) {
    const PixelContext& pixel = s.pixel;
    if constexpr (Depth < 0 && Blend < 0) {
        if (!pixel.maskCheck) {
            const uint16_t value = uint16_t(uint32_t(s.red >> 3) | (uint32_t(s.green >> 3) << 5) |
                                            (uint32_t(s.blue >> 3) << 10) | pixel.maskOr);
            for (int32_t y = s.top; y <= s.bottom; ++y) {
                uint16_t* row = pixel.vram + (uint32_t(y) << 10);
                std::fill(row + s.left, row + s.right + 1, value);
            }
            return;
        }
    }
#if defined(__SSE2__)
    // Eight pixels at a time in the plain state (no mask check, no texture window)
    // when no write can change a texel still to be read: a flat colour, or texels
    // of a row gathered ahead, then the same pixel stage on eight lanes.
    if constexpr (Plain && (Depth >= 0 || Blend >= 0)) {
        if (s.separate) {
            constexpr bool Textured = Depth >= 0;
            const __m128i red = _mm_set1_epi16(int16_t(s.red)), green = _mm_set1_epi16(int16_t(s.green));
            const __m128i blue = _mm_set1_epi16(int16_t(s.blue)), zero = _mm_setzero_si128();
            const __m128i laneIndex = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
            const uint16_t* const vramEnd = pixel.vram + (size_t(kVramHeight) << 10);
            const __m128i flat = _mm_set1_epi16(int16_t(0x8000 | (s.red >> 3) | ((s.green >> 3) << 5) |
                                                        ((s.blue >> 3) << 10)));
            for (int32_t y = s.top; y <= s.bottom; ++y) {
                uint16_t* destination = pixel.vram + (uint32_t(y) << 10) + s.left;
                uint16_t* const end = destination + (s.right - s.left) + 1;
                [[maybe_unused]] const uint32_t v = uint32_t(s.v + y - s.y) & 0xFF;
                [[maybe_unused]] uint32_t u = uint32_t(s.u + s.left - s.x);
                while (destination != end) {
                    const int count = int(std::min<ptrdiff_t>(end - destination, 8));
                    // Lanes past the row get texel 0 and write their pixel back
                    // unchanged; near the end of VRAM only the row is touched.
                    const bool direct = count == 8 || vramEnd - destination >= 8;
                    __m128i texels = flat;
                    if constexpr (Textured) {
                        alignas(16) uint16_t fetched[8];
                        for (int i = 0; i < 8; ++i) fetched[i] = uint16_t(Fetch<Depth, true>(pixel, (u + i) & 0xFF, v));
                        texels = _mm_load_si128(reinterpret_cast<const __m128i*>(fetched));
                        u += uint32_t(count);
                    }
                    texels = _mm_and_si128(texels, _mm_cmplt_epi16(laneIndex, _mm_set1_epi16(int16_t(count))));
                    ShadeChunk<Raw || !Textured, Blend, false, Textured>(pixel, destination, count, direct, texels,
                                                                         red, green, blue, zero);
                    destination += count;
                }
            }
            return;
        }
    }
#endif
    for (int32_t y = s.top; y <= s.bottom; ++y) {
        uint16_t* row = pixel.vram + (uint32_t(y) << 10);
        const uint32_t v = uint32_t(s.v + y - s.y) & 0xFF;
        uint32_t u = uint32_t(s.u + s.left - s.x);
        for (int32_t x = s.left; x <= s.right; ++x, ++u)
            Shade<Depth, Raw, Blend, false, (Depth >= 0 && !Raw), Plain>(pixel, row + x, kClampOffset, s.red,
                                                                         s.green, s.blue, u & 0xFF, v);
    }
}

using TriangleFunction = void (*)(TriangleSetup&);
using RectangleFunction = void (*)(const RectangleSetup&);

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same pixel stage on sixteen lanes with AVX2, chosen at run time: texels gathered
// by the CPU (the 4-bit CLUT looked up in registers), triangles of the exact lanes only
// (texels apart from the box, divisor at most kLaneDivisor) in any state, the mask check
// and texture window worked out on the lanes.
#define OV_WIDE __attribute__((target("avx2")))
#define OV_WIDE_INLINE __attribute__((target("avx2"), always_inline)) inline

constexpr DitherLanes<16> kWideDitherLanes = MakeDitherLanes<16>();

// An attribute on sixteen lanes as in AttributeLanes: quotient (modulo 2^16) and remainder.
struct WideAttribute {
    __m256i offsetQ, offsetR;  // lane i: i pixels past the first
    __m256i stepQ, stepR;      // sixteen pixels
    __m256i q, r;
};

OV_WIDE_INLINE void WideCarry(WideAttribute& a, __m256i divisor, __m256i divisorLess1) {
    const __m256i over = _mm256_cmpgt_epi16(a.r, divisorLess1);
    a.r = _mm256_sub_epi16(a.r, _mm256_and_si256(over, divisor));
    a.q = _mm256_sub_epi16(a.q, over);
}

// floor(n / divisor) and the remainder on 32-bit lanes, for 0 <= n < 2^24: worked out in
// single precision (exact for such n, the quotient at most one off) and put right.
OV_WIDE_INLINE void WideDivide(__m256i n, __m256i divisor, __m256 reciprocal, __m256i& q, __m256i& r) {
    q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), reciprocal));
    r = _mm256_sub_epi32(n, _mm256_mullo_epi32(q, divisor));
    const __m256i under = _mm256_cmpgt_epi32(_mm256_setzero_si256(), r);
    q = _mm256_add_epi32(q, under), r = _mm256_add_epi32(r, _mm256_and_si256(under, divisor));
    const __m256i over = _mm256_cmpgt_epi32(r, _mm256_sub_epi32(divisor, _mm256_set1_epi32(1)));
    q = _mm256_sub_epi32(q, over), r = _mm256_sub_epi32(r, _mm256_and_si256(over, divisor));
}

OV_WIDE_INLINE void WideInit(WideAttribute& a, int64_t step, int64_t divisor) {
    // Lane i: i * step / divisor as i * quotient + (i * remainder) / divisor (i * remainder < 2^18).
    const int64_t stepQ = FloorDiv(step, divisor), stepR = step - stepQ * divisor;
    const __m256i d = _mm256_set1_epi32(int32_t(divisor));
    const __m256 reciprocal = _mm256_set1_ps(1.0f / float(divisor));
    __m256i quotients[2], remainders[2];
    for (int half = 0; half < 2; ++half) {
        const __m256i i = _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(8 * half));
        __m256i q, r;
        WideDivide(_mm256_mullo_epi32(i, _mm256_set1_epi32(int32_t(stepR))), d, reciprocal, q, r);
        q = _mm256_add_epi32(q, _mm256_mullo_epi32(i, _mm256_set1_epi32(int32_t(stepQ))));
        quotients[half] = _mm256_and_si256(q, _mm256_set1_epi32(0xFFFF));
        remainders[half] = r;
    }
    // The 32-bit packs work per half; the permute puts the lanes back in order.
    a.offsetQ = _mm256_permute4x64_epi64(_mm256_packus_epi32(quotients[0], quotients[1]), 0xD8);
    a.offsetR = _mm256_permute4x64_epi64(_mm256_packus_epi32(remainders[0], remainders[1]), 0xD8);
    const int64_t q16 = FloorDiv(16 * step, divisor);
    a.stepQ = _mm256_set1_epi16(int16_t(uint16_t(uint64_t(q16) & 0xFFFF)));
    a.stepR = _mm256_set1_epi16(int16_t(16 * step - q16 * divisor));
}

// The lanes from the first pixel's quotient and remainder, each in every 16-bit lane.
OV_WIDE_INLINE void WideStart(WideAttribute& a, __m256i quotient, __m256i remainder, __m256i divisor,
                              __m256i divisorLess1) {
    a.q = _mm256_add_epi16(quotient, a.offsetQ);
    a.r = _mm256_add_epi16(remainder, a.offsetR);
    WideCarry(a, divisor, divisorLess1);
}

OV_WIDE_INLINE void WideStep(WideAttribute& a, __m256i divisor, __m256i divisorLess1) {
    a.q = _mm256_add_epi16(a.q, a.stepQ);
    a.r = _mm256_add_epi16(a.r, a.stepR);
    WideCarry(a, divisor, divisorLess1);
}

// Per-primitive constants of the sixteen-lane stage.
struct WideContext {
    const uint16_t* vram;
    __m256i andU, orU, andV, orV;  // texture window (and 0..255)
    __m256i pageX;                 // 16-bit lanes
    __m256i pageRow, clutRow, clutX;  // 32-bit lanes
    __m256i clutLow, clutHigh;     // the 4-bit CLUT's low and high bytes, in both halves
    __m256i maskOr, maskCheck;     // 0x8000 or 0
};

OV_WIDE_INLINE WideContext MakeWideContext(const PixelContext& c, int depth) {
    WideContext w;
    w.vram = c.vram;
    w.andU = _mm256_set1_epi16(int16_t(c.andU)), w.orU = _mm256_set1_epi16(int16_t(c.orU));
    w.andV = _mm256_set1_epi16(int16_t(c.andV)), w.orV = _mm256_set1_epi16(int16_t(c.orV));
    w.pageX = _mm256_set1_epi16(int16_t(c.pageX));
    w.pageRow = _mm256_set1_epi32(int32_t(c.pageRow)), w.clutRow = _mm256_set1_epi32(int32_t(c.clutRow));
    w.clutX = _mm256_set1_epi32(c.clutX);
    w.clutLow = w.clutHigh = _mm256_setzero_si256();
    if (depth == 0) {
        // The CLUT lies apart from the box, so it holds still while the primitive is drawn.
        const __m128i* clut = reinterpret_cast<const __m128i*>(c.vram + c.clutBase);
        const __m128i first = _mm_loadu_si128(clut), second = _mm_loadu_si128(clut + 1);
        const __m128i low = _mm_set1_epi16(0xFF);
        const __m128i lows = _mm_packus_epi16(_mm_and_si128(first, low), _mm_and_si128(second, low));
        const __m128i highs = _mm_packus_epi16(_mm_srli_epi16(first, 8), _mm_srli_epi16(second, 8));
        w.clutLow = _mm256_broadcastsi128_si256(lows), w.clutHigh = _mm256_broadcastsi128_si256(highs);
    }
    w.maskOr = _mm256_set1_epi16(int16_t(c.maskOr));
    w.maskCheck = _mm256_set1_epi16(int16_t(c.maskCheck ? 0x8000 : 0));
    return w;
}

// The VRAM words at x (16-bit lanes, 0..1086) + page row + v * 1024 (v 0..255), modulo
// VRAM, on 32-bit lanes: low holds lanes 0-3 and 8-11, high lanes 4-7 and 12-15, as the
// 16-bit unpacks leave them (a 32-bit pack puts them back in order). Each read takes four
// bytes, the word and the one after it (VRAM has a spare word at its end).
OV_WIDE_INLINE void WideGatherWords(const WideContext& w, __m256i x, __m256i v, __m256i& low, __m256i& high) {
    const __m256i scale = _mm256_set1_epi32(1 | (1024 << 16)), mask = _mm256_set1_epi32(0x7FFFF);
    const __m256i lowIndex =
        _mm256_and_si256(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(x, v), scale), w.pageRow), mask);
    const __m256i highIndex =
        _mm256_and_si256(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(x, v), scale), w.pageRow), mask);
    const int* base = reinterpret_cast<const int*>(w.vram);
    low = _mm256_i32gather_epi32(base, lowIndex, 2);
    high = _mm256_i32gather_epi32(base, highIndex, 2);
}

// Fetch<Depth, false> of sixteen lanes (the drawn ones' u and v hold 0..255 in their low byte).
template <int Depth>
OV_WIDE_INLINE __m256i WideTexels(const WideContext& w, __m256i u, __m256i v) {
    u = _mm256_or_si256(_mm256_and_si256(u, w.andU), w.orU);
    v = _mm256_or_si256(_mm256_and_si256(v, w.andV), w.orV);
    const __m256i zero = _mm256_setzero_si256(), word = _mm256_set1_epi32(0xFFFF);
    __m256i low, high;
    if constexpr (Depth == 0) {
        WideGatherWords(w, _mm256_add_epi16(w.pageX, _mm256_srli_epi16(u, 2)), v, low, high);
        const __m256i shift = _mm256_slli_epi16(_mm256_and_si256(u, _mm256_set1_epi16(3)), 2);
        const __m256i nibble = _mm256_set1_epi32(0xF);
        low = _mm256_and_si256(_mm256_srlv_epi32(low, _mm256_unpacklo_epi16(shift, zero)), nibble);
        high = _mm256_and_si256(_mm256_srlv_epi32(high, _mm256_unpackhi_epi16(shift, zero)), nibble);
        const __m256i index = _mm256_packus_epi32(low, high);
        return _mm256_or_si256(_mm256_and_si256(_mm256_shuffle_epi8(w.clutLow, index), _mm256_set1_epi16(0xFF)),
                               _mm256_slli_epi16(_mm256_shuffle_epi8(w.clutHigh, index), 8));
    } else if constexpr (Depth == 1) {
        const __m256i x = _mm256_and_si256(_mm256_add_epi16(w.pageX, _mm256_srli_epi16(u, 1)), _mm256_set1_epi16(0x3FF));
        WideGatherWords(w, x, v, low, high);
        const __m256i shift = _mm256_slli_epi16(_mm256_and_si256(u, _mm256_set1_epi16(1)), 3);
        const __m256i byte = _mm256_set1_epi32(0xFF), row = _mm256_set1_epi32(0x3FF);
        const int* base = reinterpret_cast<const int*>(w.vram);
        low = _mm256_and_si256(_mm256_srlv_epi32(low, _mm256_unpacklo_epi16(shift, zero)), byte);
        high = _mm256_and_si256(_mm256_srlv_epi32(high, _mm256_unpackhi_epi16(shift, zero)), byte);
        low = _mm256_add_epi32(w.clutRow, _mm256_and_si256(_mm256_add_epi32(w.clutX, low), row));
        high = _mm256_add_epi32(w.clutRow, _mm256_and_si256(_mm256_add_epi32(w.clutX, high), row));
        low = _mm256_and_si256(_mm256_i32gather_epi32(base, low, 2), word);
        high = _mm256_and_si256(_mm256_i32gather_epi32(base, high, 2), word);
        return _mm256_packus_epi32(low, high);
    } else {
        const __m256i x = _mm256_and_si256(_mm256_add_epi16(w.pageX, u), _mm256_set1_epi16(0x3FF));
        WideGatherWords(w, x, v, low, high);
        return _mm256_packus_epi32(_mm256_and_si256(low, word), _mm256_and_si256(high, word));
    }
}

// A channel's clamped 8-bit value on sixteen lanes, as in ShadeChunk.
template <bool Textured, bool Raw, bool Dither>
OV_WIDE_INLINE __m256i WideChannel(__m256i t, __m256i colour, __m256i dither) {
    __m256i m;
    if constexpr (!Textured) {
        m = colour;
    } else if constexpr (Raw) {
        m = _mm256_slli_epi16(_mm256_and_si256(t, _mm256_set1_epi16(0x1F)), 3);
    } else {
        m = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(t, _mm256_set1_epi16(0x1F)), colour), 4);
    }
    if constexpr (Dither) m = _mm256_add_epi16(m, dither);
    return _mm256_min_epi16(_mm256_max_epi16(m, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

template <int Blend>
OV_WIDE_INLINE __m256i WideMix(__m256i back, __m256i front5, __m256i front8) {
    const __m256i five = _mm256_set1_epi16(0x1F);
    if constexpr (Blend == 1) return _mm256_min_epi16(_mm256_add_epi16(back, front5), five);
    else if constexpr (Blend == 2) return _mm256_subs_epu16(back, front5);
    else return _mm256_min_epi16(_mm256_add_epi16(back, _mm256_srli_epi16(front8, 5)), five);
}

// ShadeChunk on sixteen lanes, with the mask check: texel 0 (and lanes at and beyond count)
// keep their pixel; untextured, every drawn lane has texel 0x8000.
template <bool Textured, bool Raw, int Blend, bool Dither>
OV_WIDE_INLINE void WideShade(const WideContext& w, uint16_t* destination, int count, bool direct, __m256i texel,
                              __m256i red, __m256i green, __m256i blue, __m256i dither) {
    alignas(32) uint16_t part[16];
    const bool whole = count == 16 || direct;
    if (!whole) std::copy(destination, destination + count, part);
    const __m256i back = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(destination))
                               : _mm256_load_si256(reinterpret_cast<const __m256i*>(part));
    const __m256i five = _mm256_set1_epi16(0x1F), zero = _mm256_setzero_si256();
    const __m256i r8 = WideChannel<Textured, Raw, Dither>(texel, red, dither);
    const __m256i g8 = WideChannel<Textured, Raw, Dither>(_mm256_srli_epi16(texel, 5), green, dither);
    const __m256i b8 = WideChannel<Textured, Raw, Dither>(_mm256_srli_epi16(texel, 10), blue, dither);
    const __m256i r5 = _mm256_srli_epi16(r8, 3), g5 = _mm256_srli_epi16(g8, 3), b5 = _mm256_srli_epi16(b8, 3);
    __m256i colour = _mm256_or_si256(_mm256_or_si256(r5, _mm256_slli_epi16(g5, 5)), _mm256_slli_epi16(b5, 10));
    const __m256i bit15 = _mm256_and_si256(texel, _mm256_set1_epi16(int16_t(0x8000)));
    if constexpr (Blend >= 0) {
        __m256i mixed;
        if constexpr (Blend == 0) {
            const __m256i half = _mm256_set1_epi16(0x7BDE), low = _mm256_set1_epi16(0x0421);
            mixed = _mm256_add_epi16(
                _mm256_srli_epi16(_mm256_add_epi16(_mm256_and_si256(back, half), _mm256_and_si256(colour, half)), 1),
                _mm256_and_si256(_mm256_and_si256(back, colour), low));
        } else {
            const __m256i br = _mm256_and_si256(back, five), bg = _mm256_and_si256(_mm256_srli_epi16(back, 5), five);
            const __m256i bb = _mm256_and_si256(_mm256_srli_epi16(back, 10), five);
            mixed = _mm256_or_si256(
                _mm256_or_si256(WideMix<Blend>(br, r5, r8), _mm256_slli_epi16(WideMix<Blend>(bg, g5, g8), 5)),
                _mm256_slli_epi16(WideMix<Blend>(bb, b5, b8), 10));
        }
        colour = _mm256_blendv_epi8(colour, mixed, _mm256_srai_epi16(bit15, 15));
    }
    if constexpr (Textured) colour = _mm256_or_si256(colour, bit15);
    colour = _mm256_or_si256(colour, w.maskOr);
    const __m256i keep = _mm256_or_si256(_mm256_cmpeq_epi16(texel, zero),
                                         _mm256_srai_epi16(_mm256_and_si256(back, w.maskCheck), 15));
    const __m256i out = _mm256_blendv_epi8(colour, back, keep);
    if (whole) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination), out);
    } else {
        _mm256_store_si256(reinterpret_cast<__m256i*>(part), out);
        std::copy(part, part + count, destination);
    }
}

// The low 32 bits of five numerators, on the first five 32-bit lanes.
OV_WIDE_INLINE __m256i WideLow32(const int64_t* n) {
    return _mm256_setr_epi32(int32_t(n[0]), int32_t(n[1]), int32_t(n[2]), int32_t(n[3]), int32_t(n[4]), 0, 0, 0);
}

template <int Depth, bool Raw, bool Gouraud, int Blend, bool Dither>
OV_WIDE void WideTriangleKernel(TriangleSetup& t) {
    constexpr bool Textured = Depth >= 0;
    constexpr int FirstAttribute = Gouraud ? 0 : 3, LastAttribute = Textured ? 5 : 3;
    const WideContext w = MakeWideContext(t.pixel, Depth);
    const __m256i divisor = _mm256_set1_epi16(int16_t(t.divisor));
    const __m256i divisorLess1 = _mm256_set1_epi16(int16_t(t.divisor - 1));
    WideAttribute lanes[5];
    for (int c = FirstAttribute; c < LastAttribute; ++c) WideInit(lanes[c], t.numeratorStep[c], t.divisor);
    const __m256i red = _mm256_set1_epi16(int16_t(t.red)), green = _mm256_set1_epi16(int16_t(t.green));
    const __m256i blue = _mm256_set1_epi16(int16_t(t.blue));
    const __m256i laneIndex = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const uint16_t* const vramEnd = t.pixel.vram + (size_t(kVramHeight) << 10);
    // The five numerators on 32-bit lanes, modulo 2^32: at a drawn pixel each value lies
    // between the vertices' (0..255), so the numerator there is below 2^23 and its low 32
    // bits are the whole of it.
    __m256i numerators = WideLow32(t.numerator);
    const __m256i rowSteps = WideLow32(t.numeratorRowStep), pixelSteps = WideLow32(t.numeratorStep);
    const __m256i divisor32 = _mm256_set1_epi32(int32_t(t.divisor));
    const __m256 reciprocal = _mm256_set1_ps(1.0f / float(t.divisor));
    // The edges in locals: nothing the stage writes can touch them.
    RowStepper edge[3] = {t.edge[0], t.edge[1], t.edge[2]};
    const EdgeKind kind[3] = {t.kind[0], t.kind[1], t.kind[2]};
    for (int32_t y = t.top; y <= t.bottom; ++y) {
        int64_t lo, hi;
        if (NextSpan(edge, kind, t.left, t.right, lo, hi)) {
            const int32_t xs = int32_t(lo), xe = int32_t(hi);
            __m256i q, r;
            WideDivide(_mm256_add_epi32(numerators, _mm256_mullo_epi32(_mm256_set1_epi32(xs), pixelSteps)),
                       divisor32, reciprocal, q, r);
            // Each 32-bit lane as two copies of its 16-bit quotient (remainder), then
            // each attribute's lane into all eight.
            q = _mm256_or_si256(_mm256_and_si256(q, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(q, 16));
            r = _mm256_or_si256(r, _mm256_slli_epi32(r, 16));
#pragma GCC unroll 5
            for (int c = FirstAttribute; c < LastAttribute; ++c) {
                const __m256i which = _mm256_set1_epi32(c);
                WideStart(lanes[c], _mm256_permutevar8x32_epi32(q, which), _mm256_permutevar8x32_epi32(r, which),
                          divisor, divisorLess1);
            }
            uint16_t* destination = t.pixel.vram + (uint32_t(y) << 10) + xs;
            uint16_t* const end = destination + (xe - xs) + 1;
            __m256i dither = _mm256_setzero_si256();
            if constexpr (Dither)
                dither = _mm256_load_si256(reinterpret_cast<const __m256i*>(kWideDitherLanes.lanes[y & 3][xs & 3]));
            for (;;) {
                const int count = int(std::min<ptrdiff_t>(end - destination, 16));
                // Lanes past the span get texel 0 and write their pixel back
                // unchanged; near the end of VRAM only the span is touched.
                const bool direct = count == 16 || vramEnd - destination >= 16;
                __m256i texel = _mm256_set1_epi16(int16_t(0x8000));
                if constexpr (Textured) texel = WideTexels<Depth>(w, lanes[3].q, lanes[4].q);
                texel = _mm256_and_si256(texel, _mm256_cmpgt_epi16(_mm256_set1_epi16(int16_t(count)), laneIndex));
                if constexpr (Gouraud) {
                    WideShade<Textured, Raw, Blend, Dither>(w, destination, count, direct, texel, lanes[0].q,
                                                            lanes[1].q, lanes[2].q, dither);
                } else {
                    WideShade<Textured, Raw, Blend, Dither>(w, destination, count, direct, texel, red, green, blue,
                                                            dither);
                }
                destination += count;
                if (destination == end) break;
#pragma GCC unroll 5
                for (int c = FirstAttribute; c < LastAttribute; ++c) WideStep(lanes[c], divisor, divisorLess1);
            }
        }
        numerators = _mm256_add_epi32(numerators, rowSteps);
    }
}

// Kernel index: ((((depth + 1) * 2 + raw) * 2 + gouraud) * 5 + blend + 1) * 2 + dither; none for
// untextured flat or raw triangles.
template <size_t I>
constexpr TriangleFunction WideTriangleEntry() {
    constexpr int Depth = int(I / 40) - 1;
    constexpr bool Raw = ((I / 20) % 2) != 0, Gouraud = ((I / 10) % 2) != 0;
    if constexpr (Depth < 0 && (Raw || !Gouraud)) {
        return nullptr;
    } else {
        return &WideTriangleKernel<Depth, Raw, Gouraud, int((I / 2) % 5) - 1, (I % 2) != 0>;
    }
}
template <size_t... I>
constexpr auto MakeWideTriangleTable(std::index_sequence<I...>) {
    return std::array<TriangleFunction, sizeof...(I)>{WideTriangleEntry<I>()...};
}
constexpr auto kWideTriangleKernels = MakeWideTriangleTable(std::make_index_sequence<160>{});
#endif

// Kernel index: (((((depth + 1) * 2 + raw) * 2 + gouraud) * 5 + blend + 1) * 2 + dither) * 2 + plain.
template <size_t I>
void TriangleEntry(TriangleSetup& t) {
    TriangleKernel<int(I / 80) - 1, ((I / 40) % 2) != 0, ((I / 20) % 2) != 0, int((I / 4) % 5) - 1,
                   ((I / 2) % 2) != 0, (I % 2) != 0>(t);
}
template <size_t... I>
constexpr auto MakeTriangleTable(std::index_sequence<I...>) {
    return std::array<TriangleFunction, sizeof...(I)>{&TriangleEntry<I>...};
}
constexpr auto kTriangleKernels = MakeTriangleTable(std::make_index_sequence<320>{});

// Kernel index: (((depth + 1) * 2 + raw) * 5 + blend + 1) * 2 + plain.
template <size_t I>
void RectangleEntry(const RectangleSetup& s) {
    RectangleKernel<int(I / 20) - 1, ((I / 10) % 2) != 0, int((I / 2) % 5) - 1, (I % 2) != 0>(s);
}
template <size_t... I>
constexpr auto MakeRectangleTable(std::index_sequence<I...>) {
    return std::array<RectangleFunction, sizeof...(I)>{&RectangleEntry<I>...};
}
constexpr auto kRectangleKernels = MakeRectangleTable(std::make_index_sequence<80>{});

// The specialisation keys of a primitive: depth (-1 untextured), raw, blend (-1 opaque).
struct KernelKey {
    int depth;
    bool raw;
    int blend;
    bool plain;
};

KernelKey MakeKey(const GpuDrawState& draw, const PrimitiveAttributes& attributes) {
    KernelKey key;
    key.depth = attributes.textured ? std::min(draw.textureDepth, 2) : -1;
    key.raw = attributes.textured && attributes.rawTexture;
    key.blend = attributes.semiTransparent ? (draw.semiMode & 3) : -1;
    const bool window = (draw.windowMaskX & 0xFF) != 0 || (draw.windowMaskY & 0xFF) != 0;
    key.plain = !draw.maskCheck && !(attributes.textured && window);
    return key;
}

}  // namespace

void SoftwareGpu::DrawTriangle(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2,
                               const PrimitiveAttributes& attributes) {
    const int64_t minX = std::min({v0.x, v1.x, v2.x}), maxX = std::max({v0.x, v1.x, v2.x});
    const int64_t minY = std::min({v0.y, v1.y, v2.y}), maxY = std::max({v0.y, v1.y, v2.y});
    if (maxX - minX >= 1024 || maxY - minY >= 512) return;
    const int64_t area = (int64_t(v1.x) - v0.x) * (int64_t(v2.y) - v0.y) - (int64_t(v2.x) - v0.x) * (int64_t(v1.y) - v0.y);
    if (area == 0) return;
    const RasterVertex& p = area >= 0 ? v1 : v2;
    const RasterVertex& q = area >= 0 ? v2 : v1;
    const int64_t absArea = std::abs(area);
    const bool dither = attributes.gouraud ? draw.dither
                                           : (draw.dither && attributes.textured && !attributes.rawTexture);

    TriangleSetup t;
    t.top = int32_t(std::max<int64_t>(minY, draw.areaTop));
    t.bottom = int32_t(std::min<int64_t>(maxY, draw.areaBottom));
    t.left = int32_t(std::max<int64_t>(minX, draw.areaLeft));
    t.right = int32_t(std::min<int64_t>(maxX, draw.areaRight));
    if (t.top > t.bottom || t.left > t.right) return;
    // From here on every vertex lies within 1024 pixels of the draw area.

    // Edges P->Q (weight of vertex 0), Q->0 (weight of P), 0->P (weight of Q).
    const RasterVertex* from[3] = {&p, &q, &v0};
    const RasterVertex* to[3] = {&q, &v0, &p};
    int64_t ax[3], by[3], rowValue[3];  // E = rowValue + ax * x on the top row; rowValue grows by by per row
    for (int e = 0; e < 3; ++e) {
        const RasterVertex& a = *from[e];
        const RasterVertex& b = *to[e];
        ax[e] = int64_t(a.y) - b.y;
        by[e] = int64_t(b.x) - a.x;
        rowValue[e] = by[e] * (t.top - a.y) - ax[e] * a.x;
        const int64_t bias = (b.y < a.y || (b.y == a.y && b.x > a.x)) ? 0 : 1;
        if (ax[e] > 0) {
            t.kind[e] = EdgeKind::Lower;  // x >= ceil((bias - E0) / ax)
            t.edge[e].Init(bias - rowValue[e] + ax[e] - 1, -by[e], ax[e]);
        } else if (ax[e] < 0) {
            t.kind[e] = EdgeKind::Upper;  // x <= floor((E0 - bias) / -ax)
            t.edge[e].Init(rowValue[e] - bias, by[e], -ax[e]);
        } else {
            t.kind[e] = EdgeKind::Level;  // the whole row is in when E0 >= bias
            t.edge[e].Init(rowValue[e] - bias, by[e], 1);
        }
    }

    // Numerator of attribute a: |A|*a0 + WP*(aP - a0) + WQ*(aQ - a0) + |A|/2, with
    // W0 = |A| - WP - WQ. A triangle of area weight 1 is scaled by 2 so that the
    // reciprocal (2^64 / divisor) fits in 64 bits.
    const int64_t scale = absArea == 1 ? 2 : 1;
    const int64_t divisor = absArea * scale;
    const uint64_t reciprocal = ~uint64_t(0) / uint64_t(divisor) + 1;  // 2^64 / divisor, rounded up
    const int32_t base[5] = {v0.red, v0.green, v0.blue, v0.u, v0.v};
    const int32_t atP[5] = {p.red, p.green, p.blue, p.u, p.v};
    const int32_t atQ[5] = {q.red, q.green, q.blue, q.u, q.v};
    t.divisor = divisor;
    t.reciprocal = reciprocal;
    for (int c = 0; c < 5; ++c) {
        if ((c < 3 && !attributes.gouraud) || (c >= 3 && !attributes.textured)) {
            t.numerator[c] = t.numeratorRowStep[c] = t.numeratorStep[c] = t.fixedStep[c] = 0;
            continue;
        }
        // Every vertex lies within 1024 pixels of the draw area, so the numerators
        // stay below 2^36 and a step per pixel below 2^21 (times 2^40: below 2^61).
        const int64_t dp = atP[c] - base[c], dq = atQ[c] - base[c];
        // Numerator on the top row at x = 0, and its steps per row and per pixel.
        t.numerator[c] = scale * (absArea * base[c] + (absArea >> 1) + dp * rowValue[1] + dq * rowValue[2]);
        t.numeratorRowStep[c] = scale * (dp * by[1] + dq * by[2]);
        t.numeratorStep[c] = scale * (dp * ax[1] + dq * ax[2]);
        t.fixedStep[c] = FloorDiv(t.numeratorStep[c] * kFixedOne, divisor);
    }
    t.red = v0.red, t.green = v0.green, t.blue = v0.blue;
    t.pixel = MakePixelContext(vram_.get(), draw, attributes.clut);
    if (attributes.textured && !attributes.rawTexture && !attributes.gouraud && !dither)
        t.pixel.modulation = GetModulationTable(uint32_t(v0.red) | uint32_t(v0.green) << 8 | uint32_t(v0.blue) << 16);

    t.separate = !attributes.textured ||
                 TexelsApartFromBox(t.pixel, std::min(draw.textureDepth, 2), t.left, t.right, t.top, t.bottom);

    const KernelKey key = MakeKey(draw, attributes);
    const size_t index = ((size_t(key.depth + 1) * 2 + key.raw) * 2 + attributes.gouraud) * 5 + size_t(key.blend + 1);
#if defined(OV_WIDE)
    if (wideLanes && t.separate && t.divisor <= kLaneDivisor && (attributes.textured || attributes.gouraud)) {
        kWideTriangleKernels[index * 2 + (dither ? 1 : 0)](t);
        return;
    }
#endif
    kTriangleKernels[(index * 2 + (dither ? 1 : 0)) * 2 + (key.plain ? 1 : 0)](t);
}

bool SoftwareGpu::WideLanesSupported() {
#if defined(OV_WIDE)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

void SoftwareGpu::DrawRectangle(int32_t x, int32_t y, int32_t width, int32_t height, int32_t u, int32_t v,
                                uint32_t colour, const PrimitiveAttributes& attributes) {
    RectangleSetup s;
    s.top = int32_t(std::max<int64_t>(draw.areaTop, y));
    s.bottom = int32_t(std::min<int64_t>(draw.areaBottom, int64_t(y) + height - 1));
    s.left = int32_t(std::max<int64_t>(draw.areaLeft, x));
    s.right = int32_t(std::min<int64_t>(draw.areaRight, int64_t(x) + width - 1));
    if (s.top > s.bottom || s.left > s.right) return;
    s.x = x, s.y = y, s.u = u, s.v = v;
    s.red = int32_t(colour & 0xFF), s.green = int32_t((colour >> 8) & 0xFF), s.blue = int32_t((colour >> 16) & 0xFF);
    s.pixel = MakePixelContext(vram_.get(), draw, attributes.clut);
    if (attributes.textured && !attributes.rawTexture) s.pixel.modulation = GetModulationTable(colour & 0xFFFFFF);
    s.separate = !attributes.textured ||
                 TexelsApartFromBox(s.pixel, std::min(draw.textureDepth, 2), s.left, s.right, s.top, s.bottom);
    const KernelKey key = MakeKey(draw, attributes);
    kRectangleKernels[((size_t(key.depth + 1) * 2 + key.raw) * 5 + size_t(key.blend + 1)) * 2 + (key.plain ? 1 : 0)](s);
}

void SoftwareGpu::DrawLine(const RasterVertex& v0, const RasterVertex& v1, const PrimitiveAttributes& attributes) {
    const int64_t dx = int64_t(v1.x) - v0.x, dy = int64_t(v1.y) - v0.y;
    if (std::abs(dx) > 1023 || std::abs(dy) > 511) return;
    const int64_t n = std::max(std::abs(dx), std::abs(dy));
    const bool dither = attributes.gouraud && draw.dither;
    if (n == 0) {
        PlotPixel(v0.x, v0.y, v0.red, v0.green, v0.blue, 0, 0, attributes, dither);
        return;
    }
    int64_t accumulatorX = dx < 0 ? -(n >> 1) : (n >> 1);
    int64_t accumulatorY = dy < 0 ? -(n >> 1) : (n >> 1);
    for (int64_t i = 0; i <= n; ++i) {
        const int32_t x = int32_t(v0.x + accumulatorX / n);
        const int32_t y = int32_t(v0.y + accumulatorY / n);
        int32_t r = v0.red, g = v0.green, b = v0.blue;
        if (attributes.gouraud) {
            r = int32_t(v0.red + (int64_t(v1.red) - v0.red) * i / n);
            g = int32_t(v0.green + (int64_t(v1.green) - v0.green) * i / n);
            b = int32_t(v0.blue + (int64_t(v1.blue) - v0.blue) * i / n);
        }
        PlotPixel(x, y, r, g, b, 0, 0, attributes, dither);
        accumulatorX += dx;
        accumulatorY += dy;
    }
}

uint16_t SoftwareGpu::FetchTexel(int32_t u, int32_t v, uint16_t clut) const {
    const PixelContext c = MakePixelContext(vram_.get(), draw, clut);
    switch (draw.textureDepth) {
        case 0: return uint16_t(Fetch<0, false>(c, uint32_t(u) & 0xFF, uint32_t(v) & 0xFF));
        case 1: return uint16_t(Fetch<1, false>(c, uint32_t(u) & 0xFF, uint32_t(v) & 0xFF));
        default: return uint16_t(Fetch<2, false>(c, uint32_t(u) & 0xFF, uint32_t(v) & 0xFF));
    }
}

void SoftwareGpu::PlotPixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t u, int32_t v,
                            const PrimitiveAttributes& attributes, bool dither) {
    if (x < draw.areaLeft || x > draw.areaRight || y < draw.areaTop || y > draw.areaBottom) return;
    uint16_t& destination = vram_[VramIndex(x, y)];
    if (draw.maskCheck && (destination & 0x8000)) return;
    bool semi = attributes.semiTransparent;
    uint32_t top = 0;
    if (attributes.textured) {
        const uint32_t texel = FetchTexel(u, v, attributes.clut);
        if (texel == 0) return;
        top = texel & 0x8000;
        semi = semi && top != 0;
        const int32_t tr = int32_t(texel & 0x1F) << 3;
        const int32_t tg = int32_t((texel >> 5) & 0x1F) << 3;
        const int32_t tb = int32_t((texel >> 10) & 0x1F) << 3;
        if (attributes.rawTexture) {
            red = tr, green = tg, blue = tb;
        } else {
            red = (tr * red) >> 7, green = (tg * green) >> 7, blue = (tb * blue) >> 7;
        }
    }
    if (dither) {
        const int32_t offset = kDither[y & 3][x & 3];
        red += offset, green += offset, blue += offset;
    }
    red = Clamp255(red), green = Clamp255(green), blue = Clamp255(blue);
    uint32_t r5 = uint32_t(red) >> 3, g5 = uint32_t(green) >> 3, b5 = uint32_t(blue) >> 3;
    if (semi) {
        const uint32_t back = destination;
        const uint32_t br = back & 0x1F, bg = (back >> 5) & 0x1F, bb = (back >> 10) & 0x1F;
        switch (draw.semiMode & 3) {
            case 0: r5 = (br + r5) >> 1, g5 = (bg + g5) >> 1, b5 = (bb + b5) >> 1; break;
            case 1: r5 = std::min(br + r5, 31u), g5 = std::min(bg + g5, 31u), b5 = std::min(bb + b5, 31u); break;
            case 2: r5 = br > r5 ? br - r5 : 0, g5 = bg > g5 ? bg - g5 : 0, b5 = bb > b5 ? bb - b5 : 0; break;
            default:
                r5 = std::min(br + (uint32_t(red) >> 5), 31u);
                g5 = std::min(bg + (uint32_t(green) >> 5), 31u);
                b5 = std::min(bb + (uint32_t(blue) >> 5), 31u);
                break;
        }
    }
    destination = uint16_t((b5 << 10) | (g5 << 5) | r5 | top | (draw.maskSet ? 0x8000u : 0u));
}

}  // namespace OV::Render
