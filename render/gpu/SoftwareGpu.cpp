// State, VRAM transfers and the command-word interpreter of the software GPU.
#include "render/gpu/SoftwareGpu.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace OV::Render {

namespace {

// Moves bit 10 up to bit 31, then lets the arithmetic right shift copy it down, so 0x7FF becomes
// -1 and 0x400 becomes -1024. Bits above the low eleven fall out on the way up.
constexpr int32_t SignExtend11(uint32_t value) { return int32_t(value << 21) >> 21; }

// Drops the low three bits of each channel and puts red lowest, so pure blue at 255 becomes
// 0x7C00. Bit 15, which WriteRect treats as the mask bit, stays clear.
uint16_t Pack15(int32_t red, int32_t green, int32_t blue) {
    return uint16_t(((red >> 3) & 0x1F) | (((green >> 3) & 0x1F) << 5) | (((blue >> 3) & 0x1F) << 10));
}

// The drawing offset is added after sign extension and the sum is not wrapped again, so a vertex
// may lie outside VRAM. Texture coordinates stay zero here and ExecuteCommand fills them in.
RasterVertex DecodeVertex(uint32_t word, const GpuDrawState& draw, uint32_t colour) {
    RasterVertex v;
    v.x = SignExtend11(word & 0x7FF) + draw.offsetX;
    v.y = SignExtend11((word >> 16) & 0x7FF) + draw.offsetY;
    v.red = int32_t(colour & 0xFF);
    v.green = int32_t((colour >> 8) & 0xFF);
    v.blue = int32_t((colour >> 16) & 0xFF);
    return v;
}

// The fill of a row segment that may wrap at the right edge of VRAM.
void FillRow(uint16_t* row, int32_t x, int32_t width, uint16_t value) {
    // At this width every column is covered whatever x is, and the split below would overrun the
    // row.
    if (width >= kVramWidth) {
        std::fill(row, row + kVramWidth, value);
        return;
    }
    // With x 1020 and width 16, four pixels go to columns 1020..1023 and the other twelve to
    // columns 0..11. The mask also brings a negative x into the row.
    const int32_t x0 = x & 0x3FF;
    const int32_t first = std::min(width, kVramWidth - x0);
    std::fill(row + x0, row + x0 + first, value);
    std::fill(row, row + (width - first), value);
}

// VRAM and two spare words after it: the sixteen-lane texel reads take four bytes at a time,
// up to the last word.
constexpr size_t kVramAllocation = kVramPixels + 2;

}  // namespace

// Memory from the aligned array form of operator new must go back through the matching delete with
// the same alignment, so the 32 here and in the constructor must change together.
void SoftwareGpu::AlignedFree::operator()(uint16_t* p) const { ::operator delete[](p, std::align_val_t(32)); }

// The allocation is raw and uninitialised; Init zeroes it, spare words included, before anything
// can read it.
SoftwareGpu::SoftwareGpu()
    : vram_(static_cast<uint16_t*>(::operator new[](kVramAllocation * sizeof(uint16_t), std::align_val_t(32)))) {
    Init();
}

// Keeps the same allocation, so pointers taken from Vram() stay valid. The wideLanes choice is not
// reset.
void SoftwareGpu::Init() {
    std::memset(vram_.get(), 0, kVramAllocation * sizeof(uint16_t));
    draw = GpuDrawState{};
    display = GpuDisplayState{};
    traceRange_ = {};
    traceRangeSet_ = false;
    traceActive_ = false;
}

SoftwareGpu& GetSoftwareGpu() {
    static SoftwareGpu gpu;
    return gpu;
}

// Works directly on VRAM: drawing area, drawing offset and both mask settings are ignored. Rows
// past the bottom continue at the top because VramIndex wraps y.
void SoftwareGpu::FillRect(const VramRect& rect, int32_t red, int32_t green, int32_t blue) {
    if (rect.width <= 0 || rect.height <= 0) return;
    const uint16_t value = Pack15(red, green, blue);
    for (int32_t row = 0; row < rect.height; ++row)
        FillRow(vram_.get() + VramIndex(0, rect.y + row), rect.x, rect.width, value);
}

// The source is tightly packed, width pixels per row with no padding. Both mask settings apply,
// while the drawing area and offset do not.
void SoftwareGpu::WriteRect(const VramRect& rect, const uint16_t* pixels) {
    if (rect.width <= 0 || rect.height <= 0 || pixels == nullptr) return;
    const uint16_t maskOr = draw.maskSet ? 0x8000 : 0;
    const bool maskCheck = draw.maskCheck;
    for (int32_t row = 0; row < rect.height; ++row) {
        uint16_t* line = vram_.get() + VramIndex(0, rect.y + row);
        const uint16_t* source = pixels + size_t(row) * size_t(rect.width);
        // The row in runs that do not wrap at the right edge of VRAM, left to right,
        // so that a rectangle wider than VRAM leaves its last columns on top.
        for (int32_t column = 0; column < rect.width;) {
            // With rect.x 1000 and width 50, the first run is 24 pixels at column 1000 and the
            // second is 26 pixels at column 0. Each run has at least one pixel, so the loop always
            // ends.
            const int32_t start = (rect.x + column) & 0x3FF;
            const int32_t n = std::min(rect.width - column, 1024 - start);
            uint16_t* const destination = line + start;
            const uint16_t* const from = source + column;
            // The protection test looks at the pixel already in VRAM, so it has to be made per
            // pixel; bit 15 of the incoming pixel plays no part in it.
            if (maskCheck) {
                for (int32_t i = 0; i < n; ++i)
                    if (!(destination[i] & 0x8000)) destination[i] = uint16_t(from[i] | maskOr);
            } else if (maskOr != 0) {
                for (int32_t i = 0; i < n; ++i) destination[i] = uint16_t(from[i] | maskOr);
            } else {
                std::copy(from, from + n, destination);
            }
            column += n;
        }
    }
}

// Pixels come out raw, with bit 15 intact, packed at rect.width per row. The destination must hold
// width x height pixels.
void SoftwareGpu::ReadRect(const VramRect& rect, uint16_t* destination) const {
    if (rect.width <= 0 || rect.height <= 0 || destination == nullptr) return;
    for (int32_t row = 0; row < rect.height; ++row) {
        const uint16_t* line = vram_.get() + VramIndex(0, rect.y + row);
        uint16_t* out = destination + size_t(row) * size_t(rect.width);
        for (int32_t column = 0; column < rect.width;) {
            const int32_t start = (rect.x + column) & 0x3FF;
            const int32_t n = std::min(rect.width - column, 1024 - start);
            std::copy(line + start, line + start + n, out + column);
            column += n;
        }
    }
}

void SoftwareGpu::CopyRect(const VramRect& rect, int32_t x, int32_t y) {
    if (rect.width <= 0 || rect.height <= 0) return;
    // The whole source is read before anything is written, so overlapping copies
    // behave like a copy through a buffer.
    std::vector<uint16_t> buffer(size_t(rect.width) * size_t(rect.height));
    ReadRect(rect, buffer.data());
    // Writing through WriteRect makes the mask settings apply at the destination, and each
    // rectangle wraps on its own.
    WriteRect(VramRect{x, y, rect.width, rect.height}, buffer.data());
}

void SoftwareGpu::SetDrawArea(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    draw.areaLeft = std::clamp(left, 0, 1023);
    draw.areaTop = std::clamp(top, 0, 511);
    draw.areaRight = std::clamp(right, 0, 1023);
    draw.areaBottom = std::clamp(bottom, 0, 511);
}

// DecodeVertex adds the offset while a command is being decoded, so a change affects later
// primitives and leaves drawn ones alone.
void SoftwareGpu::SetDrawOffset(int32_t x, int32_t y) {
    draw.offsetX = x;
    draw.offsetY = y;
}

// An id of 0x115 selects pageX 320, pageY 256, semiMode 0 and textureDepth 2. Dithering is left as
// it was, unlike in the 0xE1 command, which sets the same fields.
void SoftwareGpu::SetTexturePage(uint16_t id) {
    draw.pageX = int32_t(id & 0xF) * 64;
    draw.pageY = (id & 0x10) ? 256 : 0;
    draw.semiMode = (id >> 5) & 3;
    draw.textureDepth = (id >> 7) & 3;
}

// Four 5-bit fields in units of 8 texels, giving 0..248 each. Bits 20 and up are ignored, so a
// whole 0xE2 command word can be passed in.
void SoftwareGpu::SetTextureWindow(uint32_t word) {
    draw.windowMaskX = int32_t(word & 0x1F) * 8;
    draw.windowMaskY = int32_t((word >> 5) & 0x1F) * 8;
    draw.windowOffsetX = int32_t((word >> 10) & 0x1F) * 8;
    draw.windowOffsetY = int32_t((word >> 15) & 0x1F) * 8;
}

// The top byte of the first word picks the command. Polygons, lines and rectangles are matched by
// range because their low code bits are option flags; the remaining codes go through the switch.
uint32_t SoftwareGpu::ExecuteCommand(std::span<const uint32_t> words) {
    if (words.empty()) return 0;
    const uint32_t command = words[0];
    const uint32_t code = command >> 24;
    const uint32_t size = uint32_t(std::min<size_t>(words.size(), 0xFFFFFFFFu));
    const uint32_t colour = command & 0xFFFFFF;

    if (code >= 0x20 && code <= 0x3F) {
        const uint32_t n = (command & (1u << 27)) ? 4 : 3;
        PrimitiveAttributes attributes;
        attributes.gouraud = (command & (1u << 28)) != 0;
        attributes.textured = (command & (1u << 26)) != 0;
        attributes.semiTransparent = (command & (1u << 25)) != 0;
        attributes.rawTexture = (command & (1u << 24)) != 0;
        // The first colour sits in the command word, hence n - 1 colour words. A textured gouraud
        // quad takes 1 + 4 + 4 + 3 = 12 words.
        const uint32_t count = 1 + n + (attributes.textured ? n : 0) + (attributes.gouraud ? n - 1 : 0);
        // This test must come before the loop, which can change the texture page, so that an
        // incomplete polygon leaves the state untouched.
        if (size < count) return 0;

        RasterVertex vertices[4];
        uint32_t i = 1;
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t vertexColour = colour;
            // The words of a vertex come in the order colour, position, texture, and i has to step
            // through them in that order.
            if (k > 0 && attributes.gouraud) vertexColour = words[i++] & 0xFFFFFF;
            vertices[k] = DecodeVertex(words[i++], draw, vertexColour);
            if (attributes.textured) {
                const uint32_t texture = words[i++];
                vertices[k].u = int32_t(texture & 0xFF);
                vertices[k].v = int32_t((texture >> 8) & 0xFF);
                // The upper halves of the first two texture words carry the palette and the page;
                // those of later vertices are ignored.
                if (k == 0) attributes.clut = uint16_t(texture >> 16);
                // The page is written into the shared drawing state, so it is in force for the
                // triangles below and stays selected for later primitives.
                if (k == 1) SetTexturePage(uint16_t(texture >> 16));
            }
        }
        TracePrimitive(&words[0], std::span<const RasterVertex>(vertices, n), attributes);
        DrawTriangle(vertices[0], vertices[1], vertices[2], attributes);
        // The quad is two triangles sharing the edge between vertices 1 and 2, so the vertices
        // arrive in a zigzag and not around the outline.
        if (n == 4) DrawTriangle(vertices[1], vertices[2], vertices[3], attributes);
        return count;
    }

    if (code >= 0x40 && code <= 0x5F) {
        PrimitiveAttributes attributes;
        attributes.gouraud = (command & (1u << 28)) != 0;
        attributes.semiTransparent = (command & (1u << 25)) != 0;
        const bool polyline = (command & (1u << 27)) != 0;
        if (size < (attributes.gouraud ? 4u : 3u)) return 0;
        RasterVertex previous = DecodeVertex(words[1], draw, colour);
        uint32_t i = 2;
        for (;;) {
            if (i >= size) return i;
            // The end marker is tested where the next segment would start, which is a colour word
            // when shaded and a vertex word otherwise. 0x55555555 matches, as does any word with 5
            // in those two nibbles, and the marker counts as consumed.
            if (polyline && (words[i] & 0xF000F000u) == 0x50005000u) return i + 1;
            uint32_t nextColour = colour;
            if (attributes.gouraud) {
                nextColour = words[i] & 0xFFFFFF;
                ++i;
                if (i >= size) return i;
            }
            const RasterVertex next = DecodeVertex(words[i], draw, nextColour);
            if (traceActive_ && attributes.semiTransparent) {
                const RasterVertex segment[2] = {previous, next};
                TracePrimitive(&words[0], segment, attributes);
            }
            DrawLine(previous, next, attributes);
            ++i;
            if (!polyline) return i;
            // Each end point, with its colour, starts the next segment of the polyline.
            previous = next;
        }
    }

    if (code >= 0x60 && code <= 0x7F) {
        // 0 means a size word follows, 1 is a single pixel, 2 is 8 x 8 and 3 is 16 x 16.
        const uint32_t sizeCode = (command >> 27) & 3;
        PrimitiveAttributes attributes;
        attributes.textured = (command & (1u << 26)) != 0;
        attributes.semiTransparent = (command & (1u << 25)) != 0;
        attributes.rawTexture = (command & (1u << 24)) != 0;
        const uint32_t count = 2 + (attributes.textured ? 1 : 0) + (sizeCode == 0 ? 1 : 0);
        if (size < count) return 0;
        const RasterVertex corner = DecodeVertex(words[1], draw, colour);
        uint32_t i = 2;
        int32_t u = 0, v = 0;
        if (attributes.textured) {
            const uint32_t texture = words[i++];
            u = int32_t(texture & 0xFF);
            v = int32_t((texture >> 8) & 0xFF);
            // A rectangle brings its palette but no page, so it uses the page left by an earlier
            // 0xE1 command, textured polygon or SetTexturePage call.
            attributes.clut = uint16_t(texture >> 16);
        }
        int32_t width = 1, height = 1;
        if (sizeCode == 0) {
            width = int32_t(words[i] & 0x3FF);
            height = int32_t((words[i] >> 16) & 0x1FF);
        } else if (sizeCode == 2) {
            width = height = 8;
        } else if (sizeCode == 3) {
            width = height = 16;
        }
        if (traceActive_ && attributes.semiTransparent) {
            RasterVertex corners[4];
            // Bit 0 of k selects the right side and bit 1 the bottom, which gives the same zigzag
            // order as a quad.
            for (int k = 0; k < 4; ++k) {
                corners[k] = corner;
                corners[k].x += (k & 1) ? width : 0;
                corners[k].y += (k & 2) ? height : 0;
                corners[k].u = u + ((k & 1) ? width : 0);
                corners[k].v = v + ((k & 2) ? height : 0);
            }
            TracePrimitive(&words[0], corners, attributes);
        }
        DrawRectangle(corner.x, corner.y, width, height, u, v, colour, attributes);
        return count;
    }

    switch (code) {
        case 0x02: {
            if (size < 3) return 1;
            const uint32_t position = words[1], extent = words[2];
            const int32_t height = int32_t((extent >> 16) & 0x1FF);
            // Rounds the width up to a multiple of 16: 1 gives 16, 17 gives 32 and 1023 gives
            // 1024, a full row.
            const int32_t width = int32_t(((extent & 0x3FF) + 15) & 0x7F0);
            if ((extent & 0x3FF) == 0 || height == 0) return 3;
            // x is rounded down to a multiple of 16. y is passed unmasked because FillRect wraps
            // it.
            FillRect(VramRect{int32_t(position & 0x3F0), int32_t(position >> 16), width, height},
                     int32_t(colour & 0xFF), int32_t((colour >> 8) & 0xFF), int32_t((colour >> 16) & 0xFF));
            return 3;
        }
        case 0x80: {
            if (size < 4) return 1;
            // Subtracting one before masking makes a size of 0 mean the maximum, 1024 wide or 512
            // high, while 1 stays 1.
            const VramRect source{int32_t(words[1] & 0x3FF), int32_t((words[1] >> 16) & 0x1FF),
                                  int32_t((((words[3] & 0xFFFF) - 1) & 0x3FF) + 1),
                                  int32_t((((words[3] >> 16) - 1) & 0x1FF) + 1)};
            CopyRect(source, int32_t(words[2] & 0x3FF), int32_t((words[2] >> 16) & 0x1FF));
            return 4;
        }
        case 0xE1:
            draw.pageX = int32_t(command & 0xF) * 64;
            draw.pageY = (command & 0x10) ? 256 : 0;
            draw.semiMode = int32_t((command >> 5) & 3);
            draw.textureDepth = int32_t((command >> 7) & 3);
            draw.dither = (command & (1u << 9)) != 0;
            return 1;
        case 0xE2:
            SetTextureWindow(command);
            return 1;
        case 0xE3:
            // The 10-bit and 9-bit fields cannot exceed 1023 and 511, so the clamping of
            // SetDrawArea is not needed here.
            draw.areaLeft = int32_t(command & 0x3FF);
            draw.areaTop = int32_t((command >> 10) & 0x1FF);
            return 1;
        case 0xE4:
            draw.areaRight = int32_t(command & 0x3FF);
            draw.areaBottom = int32_t((command >> 10) & 0x1FF);
            return 1;
        case 0xE5:
            draw.offsetX = SignExtend11(command & 0x7FF);
            draw.offsetY = SignExtend11((command >> 11) & 0x7FF);
            return 1;
        case 0xE6:
            draw.maskSet = (command & 1) != 0;
            draw.maskCheck = (command & 2) != 0;
            return 1;
        // An unhandled code takes one word, so a caller stepping through a list still advances.
        default:
            return 1;
    }
}

}  // namespace OV::Render
