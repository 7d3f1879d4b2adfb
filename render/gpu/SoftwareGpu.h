#pragma once
// Software model of the console's graphics processor: a 1024 x 512 frame of
// 16-bit pixels, the drawing and display state, the command-word interpreter,
// the rasterisers, the displayed-image composition and the effect-path trace.


#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace OV::Render {

inline constexpr int32_t kVramWidth = 1024;
inline constexpr int32_t kVramHeight = 512;
inline constexpr size_t kVramPixels = size_t(kVramWidth) * kVramHeight;

// Index of VRAM pixel (x, y); both coordinates wrap.
constexpr uint32_t VramIndex(int32_t x, int32_t y) {
    return (uint32_t(y & 0x1FF) << 10) | uint32_t(x & 0x3FF);
}

struct VramRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// One vertex handed to a rasteriser: VRAM coordinates (drawing offset applied),
// colour 0-255 per channel, texture coordinates 0-255.
struct RasterVertex {
    int32_t x = 0, y = 0;
    int32_t red = 0, green = 0, blue = 0;
    int32_t u = 0, v = 0;
};

struct PrimitiveAttributes {
    bool textured = false;
    bool gouraud = false;
    bool semiTransparent = false;
    bool rawTexture = false;
    uint16_t clut = 0;
};

struct EffectPathTraceRange {
    uint64_t first = 0;
    uint64_t last = 0;
};

// Drawing state set by the E1-E6 commands, textured polygons and the setters.
struct GpuDrawState {
    int32_t areaLeft = 0, areaTop = 0, areaRight = 1023, areaBottom = 511;
    int32_t offsetX = 0, offsetY = 0;
    int32_t pageX = 0, pageY = 0;  // x a multiple of 64 in 0..960, y 0 or 256
    int32_t semiMode = 0;
    int32_t textureDepth = 0;  // 0 = 4-bit CLUT, 1 = 8-bit CLUT, 2 or 3 = 15-bit direct
    bool dither = false;
    bool maskSet = false;
    bool maskCheck = false;
    int32_t windowMaskX = 0, windowMaskY = 0, windowOffsetX = 0, windowOffsetY = 0;
};

// Which part of VRAM is shown and how.
struct GpuDisplayState {
    int32_t x = 0, y = 0, width = 320, height = 240;
    int32_t firstLine = 0;
    int32_t outputHeight = 240;
    bool colour24 = false;
    bool interlace = false;
    bool enabled = false;
};

class SoftwareGpu {
public:
    SoftwareGpu();
    SoftwareGpu(const SoftwareGpu&) = delete;
    SoftwareGpu& operator=(const SoftwareGpu&) = delete;

    // Back to the construction state: VRAM zero, default drawing and display state, no trace.
    void Init();

    uint16_t* Vram() { return vram_.get(); }
    const uint16_t* Vram() const { return vram_.get(); }
    uint16_t VramAt(int32_t x, int32_t y) const { return vram_[VramIndex(x, y)]; }

    GpuDrawState draw;
    GpuDisplayState display;
    // Whether triangles may take the sixteen-lane pixel stage (same output); on where the CPU has it.
    bool wideLanes = WideLanesSupported();
    static bool WideLanesSupported();

    // VRAM transfers; every access wraps.
    void FillRect(const VramRect& rect, int32_t red, int32_t green, int32_t blue);
    void WriteRect(const VramRect& rect, const uint16_t* pixels);
    void ReadRect(const VramRect& rect, uint16_t* destination) const;
    void CopyRect(const VramRect& rect, int32_t x, int32_t y);

    void SetDrawArea(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetDrawOffset(int32_t x, int32_t y);
    void SetTexturePage(uint16_t id);
    void SetTextureWindow(uint32_t word);

    // Decodes and executes the one command at the start of the span; returns the
    // words consumed, or 0 when the span is empty or too short for the command.
    uint32_t ExecuteCommand(std::span<const uint32_t> words);

    // Rasterisers. Vertices are VRAM coordinates with the drawing offset applied;
    // colours and texture coordinates are 0-255, as the interpreter decodes them.
    void DrawTriangle(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2,
                      const PrimitiveAttributes& attributes);
    void DrawLine(const RasterVertex& v0, const RasterVertex& v1, const PrimitiveAttributes& attributes);
    void DrawRectangle(int32_t x, int32_t y, int32_t width, int32_t height, int32_t u, int32_t v,
                       uint32_t colour, const PrimitiveAttributes& attributes);
    uint16_t FetchTexel(int32_t u, int32_t v, uint16_t clut) const;
    void PlotPixel(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue, int32_t u, int32_t v,
                   const PrimitiveAttributes& attributes, bool dither);

    // Displayed area as RGBA pixels (R in bits 0-7, alpha 255); returns whether
    // the display is enabled (the image is black when it is not).
    bool ComposeDisplayImage(std::vector<uint32_t>& image, uint32_t& width, uint32_t& height) const;

    // Effect-path trace (channel "effect-path", level Trace).
    void SetEffectPathTraceRange(std::optional<EffectPathTraceRange> range);
    void TraceFrameBegin(uint64_t tick);
    bool EffectPathTraceActive() const { return traceActive_; }
    void TracePrimitive(const uint32_t* commandWord, std::span<const RasterVertex> vertices,
                        const PrimitiveAttributes& attributes);

private:
    struct AlignedFree {
        void operator()(uint16_t* p) const;
    };
    std::unique_ptr<uint16_t[], AlignedFree> vram_;
    EffectPathTraceRange traceRange_{};
    bool traceRangeSet_ = false;
    bool traceActive_ = false;
};

// The one GPU of the process.
SoftwareGpu& GetSoftwareGpu();

}  // namespace OV::Render
