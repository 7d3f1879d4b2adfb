// The host-facing duties of the software GPU: composing the displayed area into
// an RGBA image, and the effect-path trace of semi-transparent primitives.
#include "core/Log.h"
#include "render/gpu/SoftwareGpu.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace OV::Render {

namespace {

constexpr std::string_view kTraceChannel = "effect-path";

constexpr uint32_t Expand5(uint32_t c) { return (c << 3) | (c >> 2); }

constexpr uint32_t ToRgba(uint32_t pixel) {
    return 0xFF000000u | Expand5(pixel & 0x1F) | (Expand5((pixel >> 5) & 0x1F) << 8) |
           (Expand5((pixel >> 10) & 0x1F) << 16);
}

// A 15-bit pixel as RGBA. Each output bit copies one input bit, so the low and
// the high byte of the pixel convert apart and their results combine by OR.
struct RgbaTables {
    uint32_t low[256], high[256];
    constexpr RgbaTables() : low{}, high{} {
        for (uint32_t i = 0; i < 256; ++i) {
            low[i] = ToRgba(i);
            high[i] = ToRgba((i & 0x7F) << 8);
        }
    }
};
constexpr RgbaTables kRgba;

// n pixels of a 15-bit VRAM row (without wrap) to RGBA.
void ConvertRow15(const uint16_t* source, uint32_t* out, uint32_t n) {
    uint32_t j = 0;
#if defined(__SSE2__)
    const __m128i five = _mm_set1_epi16(0x1F), alpha = _mm_set1_epi16(int16_t(0xFF00));
    auto expand = [](__m128i c) { return _mm_or_si128(_mm_slli_epi16(c, 3), _mm_srli_epi16(c, 2)); };
    for (; j + 8 <= n; j += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + j));
        const __m128i r = expand(_mm_and_si128(p, five));
        const __m128i g = expand(_mm_and_si128(_mm_srli_epi16(p, 5), five));
        const __m128i b = expand(_mm_and_si128(_mm_srli_epi16(p, 10), five));
        const __m128i low = _mm_or_si128(r, _mm_slli_epi16(g, 8)), high = _mm_or_si128(b, alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_unpacklo_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j + 4), _mm_unpackhi_epi16(low, high));
    }
#endif
    for (; j < n; ++j) out[j] = kRgba.low[source[j] & 0xFF] | kRgba.high[source[j] >> 8];
}

// width pixels of a 24-bit VRAM row from pixel x on: three bytes per output pixel,
// two per VRAM pixel (low byte first); the row wraps at the right edge of VRAM.
void ConvertRow24(const uint16_t* line, uint32_t x, uint32_t* out, uint32_t width) {
    uint32_t j = 0;
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        // The row's bytes in memory order up to its right edge; four pixels (12 bytes)
        // per 16-byte load, as long as the load stays inside the row.
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(line) + 2 * size_t(x);
        const size_t available = 2 * (1024 - size_t(x));
        const __m128i lane0 = _mm_setr_epi32(0x00FFFFFF, 0, 0, 0), lane1 = _mm_setr_epi32(0, 0x00FFFFFF, 0, 0);
        const __m128i lane2 = _mm_setr_epi32(0, 0, 0x00FFFFFF, 0), lane3 = _mm_setr_epi32(0, 0, 0, 0x00FFFFFF);
        const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
        for (; j + 4 <= width && 3 * size_t(j) + 16 <= available; j += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 3 * size_t(j)));
            // Output pixel i's three bytes start at byte 3i; shifting up by i bytes puts them at 4i.
            const __m128i a = _mm_and_si128(p, lane0), b = _mm_and_si128(_mm_slli_si128(p, 1), lane1);
            const __m128i c = _mm_and_si128(_mm_slli_si128(p, 2), lane2), d = _mm_and_si128(_mm_slli_si128(p, 3), lane3);
            const __m128i rgba = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(_mm_or_si128(c, d), alpha));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), rgba);
        }
    }
#endif
    auto byteAt = [&](uint32_t k) -> uint32_t {
        const uint16_t pixel = line[(x + (k >> 1)) & 0x3FF];
        return (k & 1) ? uint32_t(pixel >> 8) : uint32_t(pixel & 0xFF);
    };
    for (; j < width; ++j) {
        const uint32_t k = 3 * j;
        out[j] = 0xFF000000u | byteAt(k) | (byteAt(k + 1) << 8) | (byteAt(k + 2) << 16);
    }
}

}  // namespace

bool SoftwareGpu::ComposeDisplayImage(std::vector<uint32_t>& image, uint32_t& widthOut, uint32_t& heightOut) const {
    // Locals: the image's words could alias the two outputs, which would reload them per pixel.
    const uint32_t width = uint32_t(std::max(display.width, 1));
    const uint32_t height = display.interlace ? 480 : 240;
    widthOut = width;
    heightOut = height;
    // resize() reallocates only when the image grows; every row is written below.
    image.resize(size_t(width) * height);
    uint32_t* const pixels = image.data();
    if (!display.enabled) {
        std::fill(pixels, pixels + size_t(width) * height, 0xFF000000u);
        return false;
    }

    const int32_t shift = display.interlace ? 1 : 0;
    const int64_t rows = std::clamp(display.height, 0, std::max(display.outputHeight, 0) << shift);
    const int64_t firstRow = int64_t(display.firstLine) << shift;  // output row of display row 0
    const uint16_t* vram = vram_.get();
    const uint32_t x = uint32_t(display.x) & 0x3FF;
    for (uint32_t destinationRow = 0; destinationRow < height; ++destinationRow) {
        uint32_t* out = pixels + size_t(destinationRow) * width;
        const int64_t i = int64_t(destinationRow) - firstRow;
        if (i < 0 || i >= rows) {
            std::fill(out, out + width, 0xFF000000u);
            continue;
        }
        const uint16_t* line = vram + VramIndex(0, int32_t(display.y + i));
        if (!display.colour24) {
            // The row wraps at the right edge of VRAM.
            for (uint32_t j = 0; j < width;) {
                const uint32_t start = (x + j) & 0x3FF;
                const uint32_t n = std::min(width - j, 1024 - start);
                ConvertRow15(line + start, out + j, n);
                j += n;
            }
        } else {
            ConvertRow24(line, x, out, width);
        }
    }
    return true;
}

void SoftwareGpu::SetEffectPathTraceRange(std::optional<EffectPathTraceRange> range) {
    if (range && (range->first == 0 || range->last < range->first))
        throw std::invalid_argument("Invalid effect-path trace range");
    traceRangeSet_ = range.has_value();
    traceRange_ = range.value_or(EffectPathTraceRange{});
    traceActive_ = false;
}

void SoftwareGpu::TraceFrameBegin(uint64_t tick) {
    traceActive_ = traceRangeSet_ && traceRange_.first <= tick && tick <= traceRange_.last;
    if (traceActive_)
        Core::LogFormat(Core::LogLevel::Trace, kTraceChannel, "{{\"kind\":\"frame\",\"logical_tick\":{}}}", tick);
}

void SoftwareGpu::TracePrimitive(const uint32_t* commandWord, std::span<const RasterVertex> vertices,
                                 const PrimitiveAttributes& attributes) {
    if (!traceActive_ || !attributes.semiTransparent) return;
    if (!Core::IsLogEnabled(Core::LogLevel::Trace, kTraceChannel)) return;

    fmt::memory_buffer out;
    auto it = std::back_inserter(out);
    const auto boolText = [](bool b) { return b ? "true" : "false"; };
    fmt::format_to(it,
                   "{{\"kind\":\"primitive\",\"command_address\":{},\"opcode\":{},\"textured\":{},\"raw\":{},"
                   "\"clut\":{},\"texture_page\":[{},{}],\"texture_depth\":{},\"blend\":{},\"draw_offset\":[{},{}],"
                   "\"draw_area\":[{},{},{},{}],\"display\":[{},{},{},{}],\"display_lines\":[{},{}],\"vertices\":[",
                   uint64_t(reinterpret_cast<uintptr_t>(commandWord)), *commandWord >> 24,
                   boolText(attributes.textured), boolText(attributes.rawTexture),
                   attributes.textured ? attributes.clut : 0, draw.pageX, draw.pageY, draw.textureDepth,
                   draw.semiMode, draw.offsetX, draw.offsetY, draw.areaLeft, draw.areaTop, draw.areaRight,
                   draw.areaBottom, display.x, display.y, display.width, display.height, display.firstLine,
                   display.outputHeight);
    bool first = true;
    for (const RasterVertex& v : vertices) {
        if (!first) out.push_back(',');
        first = false;
        fmt::format_to(it, "{{\"screen\":[{},{}],\"raster\":[{},{}],\"uv\":[{},{}],\"rgb\":[{},{},{}]}}",
                       v.x - draw.offsetX, v.y - draw.offsetY, v.x, v.y, attributes.textured ? v.u : 0,
                       attributes.textured ? v.v : 0, v.red, v.green, v.blue);
    }
    fmt::format_to(it, "]}}");
    Core::WriteLog(Core::LogLevel::Trace, kTraceChannel, std::string_view(out.data(), out.size()));
}

}  // namespace OV::Render
