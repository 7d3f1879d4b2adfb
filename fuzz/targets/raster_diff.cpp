// The fast rasterisers against the literal reference: from the same VRAM and drawing
// state, every primitive must leave VRAM identical.
#include "fuzz/FuzzTarget.h"
#include "render/gpu/SoftwareGpu.h"
#include "tests/render/GpuReferenceRasterizer.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace OV::Render;

// Vertices as the command interpreter can produce them: 11-bit signed coordinates
// plus an 11-bit signed drawing offset.
RasterVertex Vertex(OV::Fuzz::ByteCursor& in) {
    RasterVertex v;
    // The sum spans -3072 to 3070 on either axis, so vertices also land far outside the 1024 x 512
    // VRAM and clipping is exercised.
    v.x = in.Between(-2048, 2047) + in.Between(-1024, 1023);
    v.y = in.Between(-2048, 2047) + in.Between(-1024, 1023);
    v.red = in.U8();
    v.green = in.U8();
    v.blue = in.U8();
    v.u = in.U8();
    v.v = in.U8();
    return v;
}

GpuDrawState State(OV::Fuzz::ByteCursor& in) {
    GpuDrawState s;
    // The four edges are picked independently, so left can exceed right (900 and 100, say) or top
    // exceed bottom; both rasterisers must treat such an area alike.
    s.areaLeft = in.Between(0, 1023);
    s.areaTop = in.Between(0, 511);
    s.areaRight = in.Between(0, 1023);
    s.areaBottom = in.Between(0, 511);
    const uint8_t bits = in.U8();
    // One byte packs the texture page and the blend mode: 0x35 gives pageX 5 * 64 = 320, pageY 256
    // and semiMode 1.
    s.pageX = (bits & 15) * 64;
    s.pageY = bits & 16 ? 256 : 0;
    s.semiMode = (bits >> 5) & 3;
    const uint8_t more = in.U8();
    s.textureDepth = more & 3;
    s.dither = more & 4;
    s.maskSet = more & 8;
    s.maskCheck = more & 16;
    // Without this bit the window keeps the defaults of GpuDrawState and takes no input bytes;
    // with it, each value is a multiple of 8 from 0 to 248.
    if (more & 32) {
        s.windowMaskX = (in.U8() & 31) * 8;
        s.windowMaskY = (in.U8() & 31) * 8;
        s.windowOffsetX = (in.U8() & 31) * 8;
        s.windowOffsetY = (in.U8() & 31) * 8;
    }
    return s;
}

PrimitiveAttributes Attributes(OV::Fuzz::ByteCursor& in) {
    const uint8_t bits = in.U8();
    PrimitiveAttributes a;
    a.textured = bits & 1;
    a.gouraud = bits & 2;
    a.semiTransparent = bits & 4;
    a.rawTexture = bits & 8;
    a.clut = in.U16();
    return a;
}

struct GpuPair {
    SoftwareGpu fast;
    SoftwareGpu reference;
    std::unique_ptr<uint16_t[]> start{new uint16_t[kVramPixels]};
    GpuPair() {
        // Texels of every kind: zero, mask bit set and clear.
        uint32_t x = 12345;
        for (size_t i = 0; i < kVramPixels; ++i) {
            // The fixed seed gives the same starting image in every run, so a failing input can be
            // replayed.
            x = x * 1103515245u + 12345u;
            const uint32_t kind = (x >> 28) & 15;
            // Of the 16 kinds, 0 gives a zero texel, 1 to 4 set the mask bit and 5 to 15 leave it
            // clear.
            start[i] = kind == 0 ? 0 : uint16_t(((x >> 8) & 0x7FFF) | (kind < 5 ? 0x8000 : 0));
        }
    }
};

}  // namespace

OV_FUZZ_TARGET(data, size) {
    static GpuPair pair;
    // The pair outlives the input, so both sides restart from the same image; otherwise a result
    // would depend on the inputs run before it.
    std::memcpy(pair.fast.Vram(), pair.start.get(), kVramPixels * 2);
    std::memcpy(pair.reference.Vram(), pair.start.get(), kVramPixels * 2);
    OV::Fuzz::ByteCursor in(data, size);
    // VRAM is not restored between primitives, so later ones draw over and sample what earlier
    // ones left. Comparing after each one names the first that differs.
    for (int primitive = 0; primitive < 8 && !in.Empty(); ++primitive) {
        const GpuDrawState state = State(in);
        pair.fast.draw = state;
        pair.reference.draw = state;
        PrimitiveAttributes a = Attributes(in);
        const uint8_t kind = in.U8() % 3;
        if (kind == 0) {
            const RasterVertex v0 = Vertex(in), v1 = Vertex(in), v2 = Vertex(in);
            pair.fast.DrawTriangle(v0, v1, v2, a);
            Reference::DrawTriangle(pair.reference, v0, v1, v2, a);
        } else if (kind == 1) {
            a.textured = false;
            const RasterVertex v0 = Vertex(in), v1 = Vertex(in);
            pair.fast.DrawLine(v0, v1, a);
            Reference::DrawLine(pair.reference, v0, v1, a);
        } else {
            a.gouraud = false;
            const RasterVertex at = Vertex(in);
            const int32_t width = in.Between(0, 1023), height = in.Between(0, 511);
            const uint32_t colour = in.U32() & 0xFFFFFF;
            pair.fast.DrawRectangle(at.x, at.y, width, height, at.u, at.v, colour, a);
            Reference::DrawRectangle(pair.reference, at.x, at.y, width, height, at.u, at.v, colour, a);
        }
        // The quick whole compare comes first; pixels are searched only on a mismatch. Rows are
        // 1024 pixels long, so index 2053 is reported as (5, 2).
        if (std::memcmp(pair.fast.Vram(), pair.reference.Vram(), kVramPixels * 2) != 0) {
            for (size_t i = 0; i < kVramPixels; ++i)
                if (pair.fast.Vram()[i] != pair.reference.Vram()[i])
                    FuzzFail("primitive " + std::to_string(primitive) + " (kind " + std::to_string(kind) +
                             "): pixel (" + std::to_string(i & 1023) + ", " + std::to_string(i >> 10) + ") fast " +
                             std::to_string(pair.fast.Vram()[i]) + ", reference " +
                             std::to_string(pair.reference.Vram()[i]));
        }
    }
}
