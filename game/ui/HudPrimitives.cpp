/*
 * Builds GPU packets for digits, the gauge bar and two full-screen effect layers, and sends images
 * to VRAM. A drawing function gets its packet from EmitPacket, which allocates it and links it
 * into an ordering-table entry, and then fills the data words itself; digits use a sprite helper
 * of the render code instead. A packet linked later to the same entry runs earlier, so the effect
 * layers emit in reverse of the drawing order. The upload ring and the gauge colours are the state
 * kept between calls.
 */
#include "game/ui/HudPrimitives.h"

#include "core/Log.h"
#include "game/base/ViewContext.h"
#include "game/sound/SfxVoiceGroups.h"  // calls PlaySfx (the save-retry sounds)
#include "render/gpu/SoftwareGpu.h"
#include "render/gte/Geometry.h"

#include <algorithm>

namespace OV::Game {

UploadRing g_UploadRing{};
std::array<uint32_t, 4> g_GaugeColours{};

// The data words are not cleared and the packet is already linked on return, so the caller must
// fill all of them before the GPU reads the list.
PacketTag* EmitPacket(PacketTag* entry, uint32_t words) {
    Render::PacketSpace* space = Render::BoundPacketSpace();
    if (space == nullptr || entry == nullptr) return nullptr;
    PacketTag* packet = Render::AllocatePacket(*space, (words + 1) * 4);
    if (packet == nullptr) return nullptr;
    packet[0] = Render::WithLength(0, words);
    Render::LinkPacket(entry, packet);
    return packet;
}

PacketTag* EmitThreeWordPacket(PacketTag* entry, uint32_t w1, uint32_t w2, uint32_t w3) {
    PacketTag* p = EmitPacket(entry, 3);
    if (p != nullptr) {
        p[1] = w1;
        p[2] = w2;
        p[3] = w3;
    }
    return p;
}

PacketTag* EmitOneWordPacket(uint32_t w, PacketTag* entry) {
    PacketTag* p = EmitPacket(entry, 1);
    if (p != nullptr) p[1] = w;
    return p;
}

// The divisor 1024 is the 8 parts of t times the neutral brightness 128. Channels of 200 in a and
// 100 in b with t = 2 and brightness 128 give (6 x 200 + 2 x 100) x 128 / 1024 = 175.
uint32_t BlendColor(uint32_t a, uint32_t b, int32_t brightness, int32_t t) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t ca = int32_t((a >> shift) & 0xFF), cb = int32_t((b >> shift) & 0xFF);
        const int32_t channel = ((8 - t) * ca + t * cb) * brightness / 1024;
        result += uint32_t(channel) << shift;
    }
    return result;
}

void DrawDigitSprite(int32_t digitClass, int32_t x, int32_t y, int32_t digit, PacketTag* entry) {
    int32_t u = 0, v = 0, w = 0, h = 0;
    switch (digitClass) {
        case 0: u = 6 * digit, w = 6, h = 10; break;
        case 1: u = 64 + 8 * digit, w = 7, h = 12; break;
        default: u = 32, v = 11, w = 5, h = 5, y += 2; break;
    }
    PacketTag* p = Render::AddModeSpritePacket(128, PackScreenXY(x, y), PackScreenXY(w, h), entry);
    if (p != nullptr) p[4] = (uint32_t(kHudDigitPalette) << 16) | (uint32_t(v & 0xFF) << 8) | uint32_t(u & 0xFF);
}

// The value is split by repeated division by ten, so it is a plain binary number. The class is
// clamped first because it also sets the step to the left. Value 305 in class 1 at x = 100 puts 5
// at 100, 0 at 94 and 3 at 88, and returns 82.
int32_t DrawBcdDigits(int32_t digitClass, int32_t x, int32_t y, uint32_t value, PacketTag* entry) {
    digitClass = std::clamp(digitClass, 0, 2);
    if (entry == nullptr && g_ViewContext.overlayEntry != nullptr) entry = g_ViewContext.overlayEntry - 4;
    do {
        DrawDigitSprite(digitClass, x, y, int32_t(value % 10), entry);
        value /= 10;
        x -= digitClass + 5;
    } while (value != 0);
    return x;
}

void DrawGaugeBar(int32_t gauge, int32_t fill, PacketTag* entry, int32_t x, int32_t y) {
    fill = std::clamp(fill, 0, 64);
    PacketTag* p = EmitPacket(entry, fill != 0 ? 13 : 3);
    if (p == nullptr) return;
    p[1] = 0x60000000u | 0x402800u;  // flat rectangle of (0, 40, 64)
    p[2] = PackScreenXY(x, y);
    p[3] = PackScreenXY(66, 5);
    if (fill == 0) return;
    const uint32_t c = g_GaugeColours[size_t(std::clamp(gauge, 0, int32_t(g_GaugeColours.size()) - 1))] & 0xFFFFFF;
    // Moves one channel of the gauge colour towards its target in proportion to the fill: a
    // channel of 0 with target 255 becomes 63 at fill 16 and 255 at fill 64.
    const auto towards = [&](int shift, uint32_t target) {
        const uint32_t channel = (c >> shift) & 0xFF;
        return ((target * uint32_t(fill) + channel * uint32_t(64 - fill)) / 64) << shift;
    };
    const uint32_t e = towards(0, 255) | towards(8, 240) | towards(16, 158);
    // The bar is inset by one pixel, which leaves the background visible as a border; at fill 64
    // it ends at x + 65, inside the 66 pixel width.
    const int32_t left = x + 1, right = x + 1 + fill, top = y + 1, bottom = y + 4;
    p[4] = 0xE1000200u;  // dithering on
    p[5] = 0x38000000u | e;
    p[6] = PackScreenXY(left, top);
    p[7] = c;
    p[8] = PackScreenXY(right, top);
    p[9] = e;
    p[10] = PackScreenXY(left, bottom);
    p[11] = c;
    p[12] = PackScreenXY(right, bottom);
    p[13] = 0xE1000000u;  // dithering off
}

void UploadImageRect(uint32_t xy, const uint16_t* pixels, uint32_t wh) {
    Render::ScreenRect& rect = g_UploadRing.rects[size_t(g_UploadRing.index)];
    // The ring moves on before the checks below, so a rejected upload uses up a record too.
    g_UploadRing.index = (g_UploadRing.index + 1) % int32_t(g_UploadRing.rects.size());
    rect = Render::ScreenRect{int16_t(xy & 0xFFFF), int16_t(xy >> 16), int16_t(wh & 0xFFFF), int16_t(wh >> 16)};
    if (pixels == nullptr || rect.width <= 0 || rect.height <= 0) return;
    Render::UploadVramRect(rect, pixels);
}

namespace {

// A 15-bit sprite of the off-screen copy at (704, 256): screen (x, y) samples (704 + x, 256 + y).
void EmitCopySprite(PacketTag* entry, int32_t x, int32_t y, int32_t w, int32_t h, int32_t semiMode, bool semi) {
    PacketTag* p = EmitPacket(entry, 5);
    if (p == nullptr) return;
    // Texture pages start every 64 pixels, so x rounded down to 64 picks the page and u holds the
    // rest. For x = 130 the page starts at 832 and u is 2.
    const int32_t pageX = 704 + (x & 0x1C0);
    p[1] = Render::DrawModeWord(false, false, Render::MakeTexturePageId(2, semiMode, pageX, 256));
    p[2] = (semi ? 0x66000000u : 0x64000000u) | 0x606060u;  // grey 96
    p[3] = PackScreenXY(x, y);
    p[4] = (uint32_t((y) & 0xFF) << 8) | uint32_t((x - (pageX - 704)) & 0xFF);
    p[5] = PackScreenXY(w, h);
}

// A turn has 64 steps of 64 angle units, and r counts in 64ths. Without glow, cosScale 128 and r =
// 64 put step 0 at (336, 112) and step 16 at (160, 240).
uint32_t RingPoint(int32_t step, int32_t r, int32_t cosScale, bool glow) {
    const int32_t angle = step * 64;
    const int32_t c = Render::CosineFixed(angle), s = Render::SineFixed(angle);
    int32_t x, y;
    if (glow) {
        x = 160 + r * (c * 1408 / 32768) / 64;
        y = 112 + r * ((s / 32) * 1024 / 65536) / 64;
    } else {
        x = 160 + r * (cosScale * c * 11 / 32768) / 64;
        y = 112 + r * (cosScale * s / 4096) / 64;
    }
    return PackScreenXY(x, y);
}

// The radius rises and falls once every 16 steps, for example 72 at step 7 and 64 at step 15.
int32_t OuterRadius(int32_t i) { return std::abs(((i - 7) & 15) - 8) + 64; }

}  // namespace

void DrawScreenEffectCopy(int32_t copyDepth) {
    PacketTag* entry = g_ViewContext.overlayEntry;
    if (copyDepth == 0 || entry == nullptr || g_CurrentOrderingTable == nullptr) return;
    // Seam strips along the 4-pixel seams of the inset blocks.
    for (int32_t y : {194, 162, 130, 98, 66, 34, 2}) {
        for (int32_t column = 0; column < 5; ++column) {
            const int32_t x = 64 * column + 2;
            EmitCopySprite(entry, x, y + 28, 64, 4, 3, true);
            EmitCopySprite(entry, x + 28, y, 4, 28, 3, true);
            EmitCopySprite(entry, x + 60, y, 4, 28, 3, true);
        }
    }
    for (int32_t y = 0; y <= 192; y += 32) {
        for (int32_t x = 0; x <= 288; x += 32) {
            // These run in reverse: the opaque block first, then the displaced block averaged over
            // it, then the inset block added at quarter strength. The seam strips were linked
            // before all blocks and so run after them.
            EmitCopySprite(entry, x + 2, y + 2, 28, 28, 3, true);
            EmitCopySprite(entry, x - 2, y - 2, 32, 32, 0, true);
            EmitCopySprite(entry, x, y, 32, 32, 0, false);
        }
    }
    PacketTag* table = g_CurrentOrderingTable->data();
    const int32_t redirect = std::clamp(copyDepth - 3, 0, kOrderingTableEntries - 1);
    if (PacketTag* p = EmitPacket(table + redirect, 7)) {
        // Points the drawing area and offset at the 320 x 224 copy area, so what runs next lands
        // there. The fill command ignores the drawing offset and therefore needs the full
        // position.
        p[1] = 0xE3000000u | (256u << 10) | 704u;
        p[2] = 0xE4000000u | (479u << 10) | 1023u;
        p[3] = 0xE5000000u | (256u << 11) | 704u;
        p[4] = 0x02000000u;  // fill black
        p[5] = PackScreenXY(704, 256);
        p[6] = PackScreenXY(320, 224);
        // Pixels drawn from here on get their mask bit. In a 15-bit texture that bit decides
        // whether a semi-transparent sprite blends the texel, and the blended copy sprites depend
        // on it.
        p[7] = 0xE6000001u;  // mask setting on
    }
    const int32_t bufferX = (g_DrawBufferIndex & 1) != 0 ? 320 : 0;
    if (PacketTag* p = EmitPacket(table, 4)) {
        p[1] = 0xE3000000u | uint32_t(bufferX);
        p[2] = 0xE4000000u | (223u << 10) | uint32_t(bufferX + 319);
        p[3] = 0xE5000000u | uint32_t(bufferX);
        p[4] = 0xE6000000u;
    }
}

void DrawScreenEffectGlow() {
    PacketTag* entry = g_ViewContext.overlayEntry;
    if (entry == nullptr) return;
    constexpr uint32_t kGrey = 0xA0A0A0u;
    struct Corner {
        int32_t x, y, step;
    };
    for (const Corner& corner : {Corner{320, 224, 6}, Corner{0, 224, 22}, Corner{0, 0, 38}, Corner{320, 0, 54}}) {
        for (int32_t k = 0; k < 3; ++k) {
            PacketTag* p = EmitPacket(entry, 4);
            if (p == nullptr) return;
            const int32_t a = corner.step + k - 1, b = corner.step + k;
            p[1] = 0x22000000u | kGrey;  // flat triangle, semi-transparent
            p[2] = PackScreenXY(corner.x, corner.y);
            p[3] = RingPoint(a, OuterRadius(a), 0, true);
            p[4] = RingPoint(b, OuterRadius(b), 0, true);
        }
    }
    // Packets linked later to one entry run first: the reset is linked before the
    // quads and the additive, dithered mode after them.
    EmitOneWordPacket(0xE1000000u, entry);
    for (int32_t i = 0; i < 64; ++i) {
        PacketTag* p = EmitPacket(entry, 8);
        if (p == nullptr) return;
        p[1] = 0x3A000000u | kGrey;  // Gouraud quad, semi-transparent
        // The outer corners are grey and the inner ones black. Black adds nothing under additive
        // blending, so the ring fades out inwards. The corners go in the zigzag order the GPU
        // expects of a quad.
        p[2] = RingPoint(i + 1, OuterRadius(i + 1), 0, true);
        p[3] = kGrey;
        p[4] = RingPoint(i, OuterRadius(i), 0, true);
        p[5] = 0;
        p[6] = RingPoint(i + 1, 48, 0, true);
        p[7] = 0;
        p[8] = RingPoint(i, 48, 0, true);
    }
    EmitOneWordPacket(0xE1000220u, entry);
}

// The low four bits of the step are read as a signed number from -8 to 7, and its size widens the
// radius: step 10 counts as -6 and gives 70.
uint32_t ScreenEffectRingPoint(int32_t angleStep, int32_t radiusScale) {
    const int32_t nibble = (angleStep & 15) >= 8 ? (angleStep & 15) - 16 : (angleStep & 15);
    return RingPoint(angleStep, std::abs(nibble) + 64, radiusScale, false);
}

void PlaySaveRetrySound4() { Audio::PlaySfx(Audio::kSfxGroupSystem, 4); }
void PlaySaveRetrySound5() { Audio::PlaySfx(Audio::kSfxGroupSystem, 5); }
void PlaySaveRetrySound6() { Audio::PlaySfx(Audio::kSfxGroupSystem, 6); }

void ResetHudPrimitivesState() {
    g_UploadRing = {};
    g_GaugeColours.fill(0);
}

}  // namespace OV::Game
