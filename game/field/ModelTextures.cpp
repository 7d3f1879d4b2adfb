/*
 * Shares out video memory for model textures and plays the texture animations of actors. Whole
 * pages are tracked by an owner byte, while actor textures take runs of 64-line bands and
 * equipment takes strips, both with use counts. The band position and row tables must be loaded
 * before InitTextureBandTables, which derives the page and palette ids from them, and
 * ResetModelTexturesState wipes those ids again. Each animation step picks a frame from a sequence
 * and queues a VRAM copy from the active shared bank's image page into the band of the model.
 */
#include "game/field/ModelTextures.h"

#include "core/Log.h"
#include "core/console/ConsoleStubs.h"
#include "game/base/Actor.h"
#include "game/base/PacketChains.h"
#include "game/base/ViewContext.h"
#include "game/field/AnimationBanks.h"
#include "render/gpu/SoftwareGpu.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace OV::Game {

// One byte per page: 0 is free, and other values are an owner code or one of the release and
// never-available markers. An owner code must differ from those markers, or ageing would free a
// page still in use.
uint8_t g_VramSlotOwners[kVramPageCount];
TextureBandEntry g_TextureBands[kTextureBandCount];
BandPosition g_BandPositions[kBandPositionCount];
uint8_t g_BandRows[kBandRowCount];
EquipmentStripEntry g_EquipmentStrips[kEquipmentStripCount];
TextureSequenceTables g_TextureSequences;

namespace {

bool PageRangeValid(int32_t first, int32_t count) {
    return first >= kFirstDynamicPage && count >= 0 && first + count <= kVramPageCount;
}

// Band b's position entry: bands 0..11 the first entries, 12 and up the second half.
const BandPosition& PositionOf(int32_t band) {
    // The table is used in two halves, so band 12 reads the first entry of the second half and
    // band 13 the one after it. The clamp keeps an out-of-range band inside the table.
    const int32_t index = band < 12 ? band : kBandPositionCount / 2 + (band - 12);
    return g_BandPositions[std::clamp(index, 0, kBandPositionCount - 1)];
}

}  // namespace

// All or nothing: the whole range is checked before the first byte is written, so a refused
// request changes no page. Returns the first page, or 0 when the range is invalid or a page is not
// free.
int32_t ReserveVramSlots(int32_t first, int32_t count, int32_t owner) {
    bool ok = PageRangeValid(first, count);
    for (int32_t p = first; ok && p < first + count; ++p) ok = g_VramSlotOwners[p] == 0;
    if (!ok) {
        Core::NoOpHook(100, first);
        return 0;
    }
    for (int32_t p = first; p < first + count; ++p) g_VramSlotOwners[p] = static_cast<uint8_t>(owner);
    return first;
}

// Succeeds only if the given owner holds the whole range, and otherwise changes nothing. Released
// pages are marked, not freed, and ReserveVramSlots goes on refusing them until two ageing passes
// have gone by.
int32_t ReleaseVramSlots(int32_t first, int32_t count, int32_t owner) {
    bool ok = PageRangeValid(first, count);
    for (int32_t p = first; ok && p < first + count; ++p) ok = g_VramSlotOwners[p] == static_cast<uint8_t>(owner);
    if (!ok) {
        Core::NoOpHook(101, first);
        return 0;
    }
    for (int32_t p = first; p < first + count; ++p) g_VramSlotOwners[p] = kPageReleasedNow;
    return 1;
}

void AgeVramSlotReleases() {
    for (uint8_t& owner : g_VramSlotOwners) {
        // The older marker is tested first and the branches exclude each other, so a page moves
        // one stage per call: released now, released last frame, free.
        if (owner == kPageReleasedLastFrame) owner = 0;
        else if (owner == kPageReleasedNow) owner = kPageReleasedLastFrame;
    }
}

void ResetVramSlots() {
    for (int32_t p = 0; p < kVramPageCount; ++p) g_VramSlotOwners[p] = p < kFirstDynamicPage ? kPageNeverAvailable : 0;
}

// Gives the band's top left corner in VRAM words and lines. A page is 64 words wide and 256 lines
// high and holds four bands of 64 lines. Column 5, page row 1 and band row 2 give x = 320 and y =
// 256 + 128 = 384. The overflow band takes its page from a constant instead of the position table.
void BandOrigin(int32_t band, int32_t* x, int32_t* y) {
    const uint8_t row = g_BandRows[std::clamp(band, 0, kBandRowCount - 1)] & 3;
    if (band == kOverflowBand) {
        *x = (kOverflowPage % 16) * 64;
        *y = (kOverflowPage / 16) * 256 + row * 64;
        return;
    }
    const BandPosition& p = PositionOf(band);
    *x = (p.column & 15) * 64;
    *y = (p.row & 1) * 256 + row * 64;
}

void InitTextureBandTables() {
    for (int32_t i = 0; i < kTextureBandCount; ++i) {
        TextureBandEntry& e = g_TextureBands[i];
        int32_t x = 0, y = 0;
        BandOrigin(i, &x, &y);
        e.texturePage = Render::MakeTexturePageId(0, 0, x, y);
        // Bands 0 to 11 get a palette row of their own for each id; from band 12 up they all share
        // rows 229 and 247.
        e.clutA = i < 12 ? Render::MakeClutId(768, 228 + i) : Render::MakeClutId(768, 229);
        e.clutB = i < 12 ? Render::MakeClutId(768, 246 + i) : Render::MakeClutId(768, 247);
        e.useCount = 0;
        e.pad = 0;
    }
    for (int32_t s = 0; s < kEquipmentStripCount; ++s) {
        EquipmentStripEntry& e = g_EquipmentStrips[s];
        e = {};
        // Two neighbouring strips share one 64-word column and differ in the palette's x. Strip 5
        // lies in the column at x = 128 with its palette at (976, 230).
        e.texturePage = Render::MakeTexturePageId(1, 0, (s / 2) * 64, 0);
        e.clut = Render::MakeClutId(s % 2 == 0 ? 928 : 976, 228 + s / 2);
    }
}

// A band is 64 lines, which is 32 in half-height units, so a half height of 64 needs 2 bands. A
// width byte of 128 takes 8 bands whatever the height, and small textures still take one.
int32_t TextureBandCount(uint8_t widthByte, uint8_t halfHeight) {
    if (widthByte == 128) return 8;
    return std::max(1, halfHeight / 32);
}

// Actors 1 and 16 search bands 12 to 19, the others 0 to 11. Runs longer than two start at band 4,
// which leaves 0 to 3 to the small textures. Returns the first band of a free run without claiming
// it, or -1.
int32_t FindFreeTextureBands(int32_t actor, int32_t n) {
    if (n < 1 || n > 8) return -1;
    const bool upper = actor == 1 || actor == 16;
    const int32_t first = upper ? 12 : (n > 2 ? 4 : 0);
    const int32_t end = upper ? 20 : 12;
    auto runFree = [&](int32_t k) {
        if (k + n > end) return false;
        for (int32_t b = k; b < k + n; ++b)
            if (g_TextureBands[b].useCount != 0) return false;
        return true;
    };
    // Eight bands fit in one place only: 4 to 11, or 12 to 19 for the upper actors.
    if (n == 8) return runFree(first) ? first : -1;
    if (n <= 2) {
        // Stepping by n keeps pairs on even bands, so a pair never straddles two pages.
        for (int32_t k = first; k < end; k += n)
            if (runFree(k)) return k;
        return -1;
    }
    for (int32_t k = first; k < end; ++k) {
        // A run stays inside one texture page of four bands where it can.
        if (n <= 4 && (k % 4) + n > 4) {
            // Stops one short of the next page because the loop adds 1. With n = 4 and k = 5 this
            // sets k to 7, and the search goes on at 8.
            k = (k / 4 + 1) * 4 - 1;
            continue;
        }
        if (runFree(k)) return k;
    }
    return -1;
}

// The extra argument counts the bands after the first, so 0 touches one band. A negative band
// touches none, and the count stops at 255 instead of wrapping to 0, which would make a used band
// look free.
void RaiseTextureBandUse(int32_t band, int32_t extra) {
    for (int32_t b = band; b <= band + extra && b >= 0 && b < kTextureBandCount; ++b)
        if (g_TextureBands[b].useCount < 255) ++g_TextureBands[b].useCount;
}

void LowerTextureBandUse(int32_t band, int32_t extra) {
    for (int32_t b = band; b <= band + extra && b >= 0 && b < kTextureBandCount; ++b)
        if (g_TextureBands[b].useCount > 0) --g_TextureBands[b].useCount;
}

// Tries a free run first, then the overflow page, then sharing band 0. It returns a band in each
// case, so the upload flag is what tells the caller whether the texture may be written.
int32_t AllocateTextureBands(int32_t actor, int32_t n, bool eightBit, bool* upload) {
    *upload = true;
    int32_t band = FindFreeTextureBands(actor, n);
    int32_t extra = n - 1;
    if (band < 0) {
        extra = 0;
        // The overflow page is claimed through the page owners, so giving it back takes
        // ReleaseVramSlots with the same owner code.
        if (ReserveVramSlots(kOverflowPage, 1, kBankImageOwner) == kOverflowPage) {
            band = kOverflowBand;
        } else {
            band = 0;
            *upload = false;
            // Band 0 already holds another texture. Its use count is raised, but its pixels and
            // colour depth are left alone for the models that use it.
            RaiseTextureBandUse(0, 0);
            return band;
        }
    }
    for (int32_t b = band; b <= band + extra; ++b) {
        g_TextureBands[b].useCount = 1;
        uint16_t& page = g_TextureBands[b].texturePage;
        // Bits 7 and 8 of a page id select the colour depth: 0x80 means 8-bit texels, and both
        // bits clear means 4-bit.
        page = eightBit ? static_cast<uint16_t>(page | 0x80) : static_cast<uint16_t>(page & ~0x180);
    }
    return band;
}

int32_t FindFreeEquipmentStrip(bool doubleWidth) {
    if (doubleWidth) {
        // A double-width texture needs both strips of one column, hence the step of 2: free strips
        // 1 and 2 do not make a pair.
        for (int32_t s = 0; s + 1 < kEquipmentStripCount; s += 2)
            if (g_EquipmentStrips[s].useCount == 0 && g_EquipmentStrips[s + 1].useCount == 0) return s;
        return -1;
    }
    for (int32_t s = 0; s < kEquipmentStripCount; ++s)
        if (g_EquipmentStrips[s].useCount == 0) return s;
    return -1;
}

// Width counts 16-bit words, not texels, so a 64 by 64 area needs 8192 bytes. Surplus bytes are
// ignored. The sizes are tested for being positive before they are multiplied as size_t.
bool UploadVramPixels(int32_t x, int32_t y, int32_t width, int32_t height, std::span<const uint8_t> pixels) {
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > Render::kVramWidth ||
        y + height > Render::kVramHeight || pixels.size() < size_t(width) * height * 2) {
        Core::LogFormat(Core::LogLevel::Error, "render", "texture upload {}x{} at ({},{}) leaves VRAM", width, height,
                        x, y);
        return false;
    }
    // The copy gives the upload properly aligned 16-bit words, which a span of bytes does not
    // promise.
    std::vector<uint16_t> words(size_t(width) * height);
    std::memcpy(words.data(), pixels.data(), words.size() * 2);
    const Render::ScreenRect rect{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width),
                                  static_cast<int16_t>(height)};
    Render::UploadVramRect(rect, words.data());
    return true;
}

// Queues the copy in the draw list instead of moving pixels at once, so it takes its turn among
// the drawing packets. Returns false when either rectangle leaves VRAM, or when there is no packet
// space or ordering table.
bool AddVramCopyPacket(const Render::ScreenRect& rect, int32_t x, int32_t y) {
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 || rect.x + rect.width > Render::kVramWidth ||
        rect.y + rect.height > Render::kVramHeight || x < 0 || y < 0 || x + rect.width > Render::kVramWidth ||
        y + rect.height > Render::kVramHeight) {
        Core::LogFormat(Core::LogLevel::Error, "render", "VRAM copy {}x{} from ({},{}) to ({},{}) leaves VRAM", rect.width,
                        rect.height, rect.x, rect.y, x, y);
        return false;
    }
    Render::PacketSpace* space = Render::BoundPacketSpace();
    if (space == nullptr || g_CurrentOrderingTable == nullptr) return false;
    Render::PacketTag* packet = Render::AllocatePacket(*space, 24);
    if (packet == nullptr) return false;
    Render::InitVramCopyPacket(packet, rect, x, y);
    return AppendPacketToDrawList(packet) != 0;
}

void ResetModelTexturesState() {
    std::memset(g_VramSlotOwners, 0, sizeof g_VramSlotOwners);
    std::memset(g_TextureBands, 0, sizeof g_TextureBands);
    std::memset(g_EquipmentStrips, 0, sizeof g_EquipmentStrips);
    std::memset(&g_TextureSequences, 0, sizeof g_TextureSequences);
    std::memset(g_ActorTextureAnimations, 0, sizeof g_ActorTextureAnimations);
}

namespace {

// The image page of the active shared bank, 0 when it has none.
int32_t ActiveBankPage() {
    if (g_ActiveSharedBank < 1 || g_ActiveSharedBank > 3) return 0;
    return g_SharedAnimationBanks[g_ActiveSharedBank - 1].page;
}

ActorTextureAnimation* AnimationOf(const ActorModel* m) {
    return m != nullptr && m->actorId < kActorModelCount ? &g_ActorTextureAnimations[m->actorId] : nullptr;
}

// Sequence numbers start at 1, and 0 means none. A sequence is a row of byte pairs, frame and
// duration, and the pair count comes from the row's size. The count is not written when the result
// is null.
const uint8_t* SequenceOf(int32_t channel, int32_t number, int32_t* pairs) {
    if (number < 1 || number > kTextureSequenceCount) return nullptr;
    *pairs = channel == 0 ? int32_t(sizeof g_TextureSequences.channel0[0] / 2)
                          : int32_t(sizeof g_TextureSequences.channel1[0] / 2);
    return channel == 0 ? g_TextureSequences.channel0[number - 1] : g_TextureSequences.channel1[number - 1];
}

}  // namespace

// Frames count from 0 and lie in a grid on the bank's image page. With 4 frames per row, frame 5
// is column 1 of row 1. The model, its bank row and its channel descriptor must all be present,
// otherwise nothing is queued.
void CopyTextureAnimationFrame(ActorModel* m, int32_t channel, int32_t frame) {
    ActorTextureAnimation* a = AnimationOf(m);
    const int32_t page = ActiveBankPage();
    if (a == nullptr || page == 0 || channel < 0 || channel > 1 || frame < 0) return;
    // The index is in range because a page other than 0 implies an active bank from 1 to 3.
    const uint8_t row = m->sharedBankRows[g_ActiveSharedBank - 1];
    if (row == 255) return;
    TextureFrameDescriptor d = a->channels[channel];
    if (d.perRow == 0) {
        d = a->defaults[channel];
        d.rect = channel == 0 ? 5 : 7;
    }
    // A zero here means the default descriptor is empty as well; going on would divide by zero
    // below.
    if (d.perRow == 0 || d.rect >= kTextureRectCount) return;
    const TextureRectBytes& r = a->rects[d.rect];
    // VRAM positions count 16-bit words, which hold two 8-bit or four 4-bit texels. A rectangle 32
    // texels wide is thus 16 or 8 words; heights need no conversion.
    const int32_t divisor = (m->textureFlags & 0x80) ? 2 : 4;
    const int32_t width = r.width / divisor, height = r.height;
    if (width == 0 || height == 0) return;
    const int32_t srcX = (page % 16) * 64 + d.sourceX / divisor + width * (frame % d.perRow);
    const int32_t srcY = 256 + row + d.sourceY + height * (frame / d.perRow);
    int32_t dstX = 0, dstY = 0;
    BandOrigin(m->textureSlot, &dstX, &dstY);
    dstX += r.x / divisor;
    dstY += r.y;
    const int32_t overlay = g_CurrentOrderingTable != nullptr && g_ViewContext.overlayEntry != nullptr
                                ? int32_t(g_ViewContext.overlayEntry - g_CurrentOrderingTable->data())
                                : 0;
    Core::LogFormat(Core::LogLevel::Debug, "texture",
                    "actor={} model={} bank={} slot={} clut={} channel={} frame={} overlay={} row={} src=({},{}) "
                    "dst=({},{}) size=({},{})",
                    m->actorId, m->modelId, g_ActiveSharedBank, m->textureSlot, m->cluts[0], channel, frame, overlay,
                    row, srcX, srcY, dstX, dstY, width, height);
    const Render::ScreenRect source{static_cast<int16_t>(srcX), static_cast<int16_t>(srcY),
                                    static_cast<int16_t>(width), static_cast<int16_t>(height)};
    AddVramCopyPacket(source, dstX, dstY);
}

// The low four bits of a channel's state are the sequence number and the high four its mode: 0
// runs out and stops, 2 is paused, and other values keep playing.
void StepActorTextureAnimations(ActorModel* m) {
    ActorTextureAnimation* a = AnimationOf(m);
    if (a == nullptr || ActiveBankPage() == 0) return;
    for (int32_t ch = 0; ch < 2; ++ch) {
        uint8_t& state = m->textureChannelState[ch];
        uint8_t& position = m->textureChannelSequence[ch];
        int32_t pairs = 0;
        const uint8_t* sequence = SequenceOf(ch, state & 0x0F, &pairs);
        const int32_t mode = state >> 4;
        if (sequence == nullptr || mode == 2) continue;  // no sequence, or paused
        if (position >= pairs) position = 0;
        bool taken = false;
        // The counter must exceed the duration, so a frame with duration 3 lasts four steps.
        if (++a->ticks[ch] > sequence[position * 2 + 1]) {
            a->ticks[ch] = 0;
            // A sequence ends at the end of its row or at a frame byte of 0, and then starts over.
            if (++position >= pairs || sequence[position * 2] == 0) position = 0;
            taken = true;
        }
        const uint8_t frame = sequence[position * 2];
        if (frame == 0) {
            // An empty sequence: the channel lets it go.
            state = 0;
            position = 0;
        } else if (mode == 0) {
            // A stopped channel runs on to its first frame, then lets its sequence go.
            if (taken) CopyTextureAnimationFrame(m, ch, frame - 1);
            if (frame == 1) state = 0;
        } else {
            // Stored frames are one-based, hence the minus 1. A running channel queues its copy on
            // each step, even when the frame has not changed.
            CopyTextureAnimationFrame(m, ch, frame - 1);
        }
    }
}

void RestoreBankTextures(int32_t bank) {
    // CopyTextureAnimationFrame reads from the active bank only, so a request for another bank
    // would copy the wrong image.
    if (bank != g_ActiveSharedBank || bank < 1 || bank > 3) return;
    for (ActorModel* m : g_ActorModelTable) {
        if (m == nullptr || m->sharedBankRows[bank - 1] == 255) continue;
        CopyTextureAnimationFrame(m, 0, 0);
        CopyTextureAnimationFrame(m, 1, 0);
    }
}

// The scroll windows' place in the model record and parameter block is not known: no window moves.
void StepActorTextureScroll(ActorModel*) {}

}  // namespace OV::Game
