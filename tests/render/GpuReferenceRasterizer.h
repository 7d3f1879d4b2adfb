#pragma once
// Plain per-pixel reference rasteriser: the triangle, line, rectangle, texel and
// pixel rules written out literally (whole bounding box, three 64-bit edge
// functions and up to five divisions per pixel). The fast rasteriser of
// SoftwareGpu must leave VRAM exactly as this one does; the benchmark runs it
// beside the fast one.

#include "render/gpu/SoftwareGpu.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace OV::Render::Reference {

inline constexpr int32_t kDither[4][4] = {{-4, 0, -3, 1}, {2, -2, 3, -1}, {-3, 1, -4, 0}, {3, -1, 2, -2}};

inline uint16_t Vram(const SoftwareGpu& gpu, int64_t x, int64_t y) {
    return gpu.Vram()[((y & 0x1FF) << 10) | (x & 0x3FF)];
}

inline uint16_t FetchTexel(const SoftwareGpu& gpu, int32_t u, int32_t v, uint16_t clut) {
    const GpuDrawState& s = gpu.draw;
    const int32_t uu = ((u & ~s.windowMaskX) | (s.windowOffsetX & s.windowMaskX)) & 0xFF;
    const int32_t vv = ((v & ~s.windowMaskY) | (s.windowOffsetY & s.windowMaskY)) & 0xFF;
    const int32_t clutX = (clut & 0x3F) * 16;
    const int32_t clutY = (clut >> 6) & 0x1FF;
    if (s.textureDepth == 0) {
        const uint16_t word = Vram(gpu, s.pageX + (uu >> 2), s.pageY + vv);
        const int32_t index = (word >> ((uu & 3) * 4)) & 0xF;
        return Vram(gpu, clutX + index, clutY);
    }
    if (s.textureDepth == 1) {
        const uint16_t word = Vram(gpu, s.pageX + (uu >> 1), s.pageY + vv);
        const int32_t index = (word >> ((uu & 1) * 8)) & 0xFF;
        return Vram(gpu, (clutX + index) & 0x3FF, clutY);
    }
    return Vram(gpu, s.pageX + uu, s.pageY + vv);
}

inline void PlotPixel(SoftwareGpu& gpu, int64_t x, int64_t y, int32_t red, int32_t green, int32_t blue, int32_t u,
                      int32_t v, const PrimitiveAttributes& a, bool dither) {
    const GpuDrawState& s = gpu.draw;
    if (x < s.areaLeft || x > s.areaRight || y < s.areaTop || y > s.areaBottom) return;
    uint16_t& destination = gpu.Vram()[(y << 10) | x];
    if (s.maskCheck && (destination & 0x8000)) return;
    bool semi = a.semiTransparent;
    int32_t topBit = 0;
    int32_t c[3] = {red, green, blue};
    if (a.textured) {
        const uint16_t texel = FetchTexel(gpu, u, v, a.clut);
        if (texel == 0) return;
        topBit = texel >> 15;
        semi = semi && (texel & 0x8000);
        const int32_t t[3] = {(texel & 0x1F) << 3, ((texel >> 5) & 0x1F) << 3, ((texel >> 10) & 0x1F) << 3};
        for (int i = 0; i < 3; ++i) c[i] = a.rawTexture ? t[i] : (t[i] * c[i]) >> 7;
    }
    if (dither)
        for (int& channel : c) channel += kDither[y & 3][x & 3];
    int32_t f[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = std::clamp(c[i], 0, 255);
        f[i] = c[i] >> 3;
    }
    if (semi) {
        const int32_t b[3] = {destination & 0x1F, (destination >> 5) & 0x1F, (destination >> 10) & 0x1F};
        for (int i = 0; i < 3; ++i) {
            switch (s.semiMode) {
                case 0: f[i] = (b[i] + f[i]) >> 1; break;
                case 1: f[i] = std::min(b[i] + f[i], 31); break;
                case 2: f[i] = std::max(b[i] - f[i], 0); break;
                default: f[i] = std::min(b[i] + (c[i] >> 5), 31); break;
            }
        }
    }
    destination = uint16_t((f[2] << 10) | (f[1] << 5) | f[0] | (topBit << 15) | (s.maskSet ? 0x8000 : 0));
}

inline void DrawTriangle(SoftwareGpu& gpu, const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2,
                         const PrimitiveAttributes& a) {
    const GpuDrawState& s = gpu.draw;
    const int64_t minX = std::min({v0.x, v1.x, v2.x}), maxX = std::max({v0.x, v1.x, v2.x});
    const int64_t minY = std::min({v0.y, v1.y, v2.y}), maxY = std::max({v0.y, v1.y, v2.y});
    if (maxX - minX >= 1024 || maxY - minY >= 512) return;
    const int64_t area = (int64_t(v1.x) - v0.x) * (int64_t(v2.y) - v0.y) - (int64_t(v2.x) - v0.x) * (int64_t(v1.y) - v0.y);
    if (area == 0) return;
    const RasterVertex& p = area >= 0 ? v1 : v2;
    const RasterVertex& q = area >= 0 ? v2 : v1;
    const int64_t weight = std::abs(area);
    const bool dither = a.gouraud ? s.dither : (s.dither && a.textured && !a.rawTexture);
    const int64_t left = std::max<int64_t>(minX, s.areaLeft), right = std::min<int64_t>(maxX, s.areaRight);
    const int64_t top = std::max<int64_t>(minY, s.areaTop), bottom = std::min<int64_t>(maxY, s.areaBottom);
    auto edge = [](const RasterVertex& from, const RasterVertex& to, int64_t px, int64_t py) {
        return (int64_t(to.x) - from.x) * (py - from.y) - (int64_t(to.y) - from.y) * (px - from.x);
    };
    auto bias = [](const RasterVertex& from, const RasterVertex& to) -> int64_t {
        return (to.y < from.y || (to.y == from.y && to.x > from.x)) ? 0 : 1;
    };
    const int64_t bias0 = bias(p, q), biasP = bias(q, v0), biasQ = bias(v0, p);
    auto interpolate = [&](int64_t w0, int64_t wp, int64_t wq, int32_t a0, int32_t ap, int32_t aq) {
        return int32_t((w0 * a0 + wp * ap + wq * aq + (weight >> 1)) / weight);
    };
    for (int64_t py = top; py <= bottom; ++py) {
        for (int64_t px = left; px <= right; ++px) {
            const int64_t w0 = edge(p, q, px, py), wp = edge(q, v0, px, py), wq = edge(v0, p, px, py);
            if (w0 < bias0 || wp < biasP || wq < biasQ) continue;
            int32_t r = v0.red, g = v0.green, b = v0.blue, u = 0, v = 0;
            if (a.gouraud) {
                r = interpolate(w0, wp, wq, v0.red, p.red, q.red);
                g = interpolate(w0, wp, wq, v0.green, p.green, q.green);
                b = interpolate(w0, wp, wq, v0.blue, p.blue, q.blue);
            }
            if (a.textured) {
                u = interpolate(w0, wp, wq, v0.u, p.u, q.u);
                v = interpolate(w0, wp, wq, v0.v, p.v, q.v);
            }
            PlotPixel(gpu, px, py, r, g, b, u, v, a, dither);
        }
    }
}

inline void DrawLine(SoftwareGpu& gpu, const RasterVertex& v0, const RasterVertex& v1, const PrimitiveAttributes& a) {
    const int64_t dx = int64_t(v1.x) - v0.x, dy = int64_t(v1.y) - v0.y;
    if (std::abs(dx) > 1023 || std::abs(dy) > 511) return;
    const int64_t n = std::max(std::abs(dx), std::abs(dy));
    const bool dither = a.gouraud && gpu.draw.dither;
    if (n == 0) {
        PlotPixel(gpu, v0.x, v0.y, v0.red, v0.green, v0.blue, 0, 0, a, dither);
        return;
    }
    int64_t ax = dx < 0 ? -(n >> 1) : (n >> 1), ay = dy < 0 ? -(n >> 1) : (n >> 1);
    for (int64_t i = 0; i <= n; ++i) {
        int32_t r = v0.red, g = v0.green, b = v0.blue;
        if (a.gouraud) {
            r = int32_t(v0.red + (int64_t(v1.red) - v0.red) * i / n);
            g = int32_t(v0.green + (int64_t(v1.green) - v0.green) * i / n);
            b = int32_t(v0.blue + (int64_t(v1.blue) - v0.blue) * i / n);
        }
        PlotPixel(gpu, v0.x + ax / n, v0.y + ay / n, r, g, b, 0, 0, a, dither);
        ax += dx;
        ay += dy;
    }
}

inline void DrawRectangle(SoftwareGpu& gpu, int32_t x, int32_t y, int32_t width, int32_t height, int32_t u, int32_t v,
                          uint32_t colour, const PrimitiveAttributes& a) {
    const GpuDrawState& s = gpu.draw;
    const int64_t top = std::max<int64_t>(s.areaTop, y), bottom = std::min<int64_t>(s.areaBottom, int64_t(y) + height - 1);
    const int64_t left = std::max<int64_t>(s.areaLeft, x), right = std::min<int64_t>(s.areaRight, int64_t(x) + width - 1);
    for (int64_t py = top; py <= bottom; ++py)
        for (int64_t px = left; px <= right; ++px)
            PlotPixel(gpu, px, py, int32_t(colour & 0xFF), int32_t((colour >> 8) & 0xFF), int32_t((colour >> 16) & 0xFF),
                      int32_t((u + px - x) & 0xFF), int32_t((v + py - y) & 0xFF), a, false);
}

}  // namespace OV::Render::Reference
