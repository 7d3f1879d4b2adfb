// The host-facing duties of the software GPU: composing the displayed area into
// an RGBA image, and the effect-path trace of semi-transparent primitives.
#include "core/Log.h"
#include "render/gpu/SoftwareGpu.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace OV::Render {

namespace {

constexpr std::string_view kTraceChannel = "effect-path";

constexpr uint32_t Expand5(uint32_t c) { return (c << 3) | (c >> 2); }

}  // namespace

bool SoftwareGpu::ComposeDisplayImage(std::vector<uint32_t>& image, uint32_t& width, uint32_t& height) const {
    width = uint32_t(std::max(display.width, 1));
    height = display.interlace ? 480 : 240;
    // assign() reallocates only when the image grows.
    image.assign(size_t(width) * height, 0xFF000000u);
    if (!display.enabled) return false;

    const int32_t shift = display.interlace ? 1 : 0;
    const int32_t rows = std::clamp(display.height, 0, std::max(display.outputHeight, 0) << shift);
    const uint16_t* vram = vram_.get();
    for (int32_t i = 0; i < rows; ++i) {
        const int64_t destinationRow = int64_t(i) + (int64_t(display.firstLine) << shift);
        if (destinationRow < 0 || destinationRow >= int64_t(height)) continue;
        uint32_t* out = image.data() + size_t(destinationRow) * width;
        const uint16_t* line = vram + VramIndex(0, display.y + i);
        if (!display.colour24) {
            for (uint32_t j = 0; j < width; ++j) {
                const uint32_t pixel = line[(uint32_t(display.x) + j) & 0x3FF];
                out[j] = 0xFF000000u | Expand5(pixel & 0x1F) | (Expand5((pixel >> 5) & 0x1F) << 8) |
                         (Expand5((pixel >> 10) & 0x1F) << 16);
            }
        } else {
            // Bytes of the row, two per VRAM pixel (low byte first), three per output pixel.
            auto byteAt = [&](uint32_t k) -> uint32_t {
                const uint16_t pixel = line[(uint32_t(display.x) + (k >> 1)) & 0x3FF];
                return (k & 1) ? uint32_t(pixel >> 8) : uint32_t(pixel & 0xFF);
            };
            for (uint32_t j = 0; j < width; ++j) {
                const uint32_t k = 3 * j;
                out[j] = 0xFF000000u | byteAt(k) | (byteAt(k + 1) << 8) | (byteAt(k + 2) << 16);
            }
        }
    }
    return true;
}

Core::Result<EffectPathTraceRange> ParseEffectPathTraceRange(std::string_view text) {
    const auto failure = [] { return Core::MakeError("--trace-effect-paths requires first:last positive logical ticks"); };
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return failure();
    const auto parse = [](std::string_view part, uint64_t& value) {
        if (part.empty()) return false;
        for (char c : part)
            if (c < '0' || c > '9') return false;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        return error == std::errc() && end == part.data() + part.size();
    };
    EffectPathTraceRange range;
    if (!parse(text.substr(0, colon), range.first) || !parse(text.substr(colon + 1), range.last)) return failure();
    if (range.first < 1 || range.last < range.first) return failure();
    return range;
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
