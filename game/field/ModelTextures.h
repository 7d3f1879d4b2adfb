#pragma once
// Texture and palette areas of the actor and equipment models in VRAM: the owners of
// the dynamic texture pages 25..31 with their deferred release, the 64-line texture
// bands of actor models and the per-actor CLUT rows, the 32-line strips of weapons and
// shields, and the VRAM copy packets of texture animation. Game fiber only.

#include "game/base/TextureAnimation.h"
#include "render/gpu/Packets.h"

#include <cstdint>
#include <span>

namespace OV::Game {

struct ActorModel;

inline constexpr int32_t kVramPageCount = 32;
inline constexpr int32_t kFirstDynamicPage = 25;
inline constexpr uint8_t kPageReleasedNow = 253, kPageReleasedLastFrame = 254, kPageNeverAvailable = 255;
inline constexpr uint8_t kBankImageOwner = 4;

extern uint8_t g_VramSlotOwners[kVramPageCount];

// Claims pages [first, first + count) for owner: first >= 25, first + count <= 32 and
// every page free. Returns first; else error 100 (to the no-op hook) and 0.
int32_t ReserveVramSlots(int32_t first, int32_t count, int32_t owner);
// Marks pages of owner released (253): 1; else error 101 and 0.
int32_t ReleaseVramSlots(int32_t first, int32_t count, int32_t owner);
// Once a frame: 254 -> 0, 253 -> 254, so a released page is reused only after the
// frames that still draw from it have been shown.
void AgeVramSlotReleases();
// Pages 0..24 never available, 25..31 free.
void ResetVramSlots();

// One entry per band 0..23; as an actor id 0..16 its CLUT identifiers are that actor's.
struct TextureBandEntry {
    uint16_t texturePage;
    uint16_t clutA;
    uint16_t clutB;
    uint8_t useCount;
    uint8_t pad;
};
static_assert(sizeof(TextureBandEntry) == 8);
inline constexpr int32_t kTextureBandCount = 24;
inline constexpr int32_t kOverflowBand = 20;  // lies in texture page 31
inline constexpr int32_t kOverflowPage = 31;
extern TextureBandEntry g_TextureBands[kTextureBandCount];

// Page column and row of each band (battle-module data at +0x80730) and the row 0..3 of
// the 64-line band inside its page (+0x80790). The tables run to their neighbours:
// positions to the row table (96 bytes: 24 entries, the texture band table's two halves
// of 12), rows to the crate handler table at +0x807B4 (36 bytes).
struct BandPosition {
    uint16_t column;
    uint16_t row;
};
inline constexpr int32_t kBandPositionCount = 24;
inline constexpr int32_t kBandRowCount = 36;
extern BandPosition g_BandPositions[kBandPositionCount];
extern uint8_t g_BandRows[kBandRowCount];

// The top-left VRAM corner of band b (0..20), each coordinate kept inside VRAM.
void BandOrigin(int32_t band, int32_t* x, int32_t* y);

struct EquipmentStripEntry {
    uint16_t texturePage;
    uint16_t clut;
    uint8_t useCount;
    uint8_t pad[3];
};
inline constexpr int32_t kEquipmentStripCount = 20;
extern EquipmentStripEntry g_EquipmentStrips[kEquipmentStripCount];

// Rebuilds the band and strip tables (in-game start).
void InitTextureBandTables();

// Number of 64-line bands a texture needs: 8 for the full double-width width byte 128,
// else halfHeight / 32, at least 1 (a texture of fewer than 64 lines still takes a band).
int32_t TextureBandCount(uint8_t widthByte, uint8_t halfHeight);
// The first band of a free run for actor `actor` needing n bands in its range, or -1.
// n 1 and 2 step by n and need every band of the step free; the other counts take the
// first free run inside one texture page (n 8: the whole range).
int32_t FindFreeTextureBands(int32_t actor, int32_t n);
// Chooses the bands of a new actor texture: a free run, else band 20 once page 31 is
// reserved for owner 4, else band 0 without an upload (*upload false). Raises the use
// counts and sets the page word's depth. Returns the band.
int32_t AllocateTextureBands(int32_t actor, int32_t n, bool eightBit, bool* upload);
// Raises / lowers the use counts of bands [band, band + extra].
void RaiseTextureBandUse(int32_t band, int32_t extra);
void LowerTextureBandUse(int32_t band, int32_t extra);

// The first free equipment strip (or an even pair for a double-width texture), -1 when none.
int32_t FindFreeEquipmentStrip(bool doubleWidth);

// Uploads width x height 16-bit pixels (any alignment) to VRAM at (x, y); refused (false,
// logged on "render") when the rectangle leaves VRAM.
bool UploadVramPixels(int32_t x, int32_t y, int32_t width, int32_t height, std::span<const uint8_t> pixels);

// One 24-byte VRAM copy of rect to (x, y) at the view context's packet cursor, appended
// to the frame's draw list so that it runs before anything of the frame is drawn. False
// when no packet space or draw list is bound, the buffer is full or a rectangle leaves VRAM.
bool AddVramCopyPacket(const Render::ScreenRect& rect, int32_t x, int32_t y);

void ResetModelTexturesState();

// Texture animation of an actor model: two frame-sequence channels copy frames of the
// active shared bank's image page into the model's band. A sequence is (frame, ticks)
// byte pairs ended by frame 0; channel 0 sequences are 56 bytes, channel 1 16 bytes.
inline constexpr int32_t kTextureSequenceCount = 15;  // sequence numbers 1..15
struct TextureSequenceTables {
    uint8_t channel0[kTextureSequenceCount][56];
    uint8_t channel1[kTextureSequenceCount][16];
};
extern TextureSequenceTables g_TextureSequences;


// Once a frame per drawn actor: the texture scroll windows and the texture frame sequences.
void StepActorTextureScroll(ActorModel* model);
void StepActorTextureAnimations(ActorModel* model);
// Copies frame `frame` (from 0) of channel 0 or 1 from the active bank's image page to its
// rectangle in the model's band. Nothing without an image page, a bank row, or a descriptor.
void CopyTextureAnimationFrame(ActorModel* model, int32_t channel, int32_t frame);
// Before shared bank `bank`'s image page is released: every model with a row in it gets
// frame 0 of both channels back (the active bank only).
void RestoreBankTextures(int32_t bank);

}  // namespace OV::Game
