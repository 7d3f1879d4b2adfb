#pragma once
// The battle module's small drawing functions shared by the HUD, the message
// windows, the menus and the event scripts: packet emitters that link a packet into
// an ordering-table entry at the frame's packet cursor, a colour blend, digit
// sprites and number rows, the gauge bar, an image upload through a ring of eight
// rectangles and the two full-screen layers of the screen effect.
//
// Packets come from the bound packet space (the frame's packet buffer); with no
// space bound, or a full buffer, nothing is emitted.

#include "render/gpu/Packets.h"

#include <array>
#include <cstdint>

namespace OV::Game {

using Render::PacketTag;

constexpr uint32_t PackScreenXY(int32_t x, int32_t y) { return (uint32_t(uint16_t(y)) << 16) | uint16_t(x); }

// The texture pages and palettes of the HUD art.
inline constexpr uint16_t kHudDigitPalette = Render::MakeClutId(832, 223);
inline constexpr uint32_t kHudDrawMode = 0xE100000Cu;  // texture page (768, 0), 4-bit

// A packet of words data words at the cursor, linked in front of the entry (it takes
// the entry's old link and the entry links to it). Null when nothing fits or no
// entry is given; the caller fills words 1..words.
PacketTag* EmitPacket(PacketTag* entry, uint32_t words);
PacketTag* EmitThreeWordPacket(PacketTag* entry, uint32_t w1, uint32_t w2, uint32_t w3);
PacketTag* EmitOneWordPacket(uint32_t w, PacketTag* entry);


// ((8 - t) a + t b) x brightness / 1024 per 8-bit channel of the 24-bit colours
// (t in eighths, brightness 128 unchanged); a channel above 255 carries over.
uint32_t BlendColor(uint32_t a, uint32_t b, int32_t brightness, int32_t t);

// Digit sprites: class 0 6x10, class 1 7x12, class 2 the 5x5 separator glyph.
void DrawDigitSprite(int32_t digitClass, int32_t x, int32_t y, int32_t digit, PacketTag* entry);
// Value in decimal from right to left, the last digit at x, each further one
// class + 5 pixels further left; 0 draws one digit. Returns the x the next digit
// would take. A null entry is the entry four before the view's overlay entry.
int32_t DrawBcdDigits(int32_t digitClass, int32_t x, int32_t y, uint32_t value, PacketTag* entry);

// A 66x5 background and, for a nonzero fill (0..64, clamped), a dithered Gouraud bar
// from the gauge's colour on the right towards (255, 240, 158) on the left: one packet.
void DrawGaugeBar(int32_t gauge, int32_t fill, PacketTag* entry, int32_t x, int32_t y);

// The ring of rectangles the image uploads name; the ninth upload reuses record 0.
struct UploadRing {
    std::array<Render::ScreenRect, 8> rects;
    int32_t index;
};
extern UploadRing g_UploadRing;
void UploadImageRect(uint32_t xy, const uint16_t* pixels, uint32_t wh);

// The screen effect's two layers, drawn by the effect each frame: the copy layer
// (for a nonzero copy depth) and the ring layer.
void DrawScreenEffectCopy(int32_t copyDepth);
void DrawScreenEffectGlow();
// The packed screen position of one ring point.
uint32_t ScreenEffectRingPoint(int32_t angleStep, int32_t radiusScale);

// Native records of the battle module's data (their place in it is not known, so
// they are not filled at boot): the gauge colours, by gauge number.
extern std::array<uint32_t, 4> g_GaugeColours;

// The save screens' retry prompt sounds: system sounds 4, 5 and 6 on voice group 126.
void PlaySaveRetrySound4();
void PlaySaveRetrySound5();
void PlaySaveRetrySound6();

void ResetHudPrimitivesState();

}  // namespace OV::Game
