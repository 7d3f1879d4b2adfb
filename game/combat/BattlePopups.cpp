/*
 * Keeps a fixed-capacity queue of short-lived combat popups and draws it, together with markers
 * over actors, into the overlay list. The Queue functions take a cleared slot from
 * AllocBattlePopup, fill it and raise the count themselves. UpdateBattlePopups then ages, places
 * and draws the entries, marks ended ones by setting their kind to kPopupFinished, and compacts
 * the array in a last step. Popups of one actor take turns through their stack number, which is
 * the count of ten-tick turns still to wait. Markers are separate state: one byte per actor slot
 * plus a side mask, drawn by UpdateActorMarkers.
 */
#include "game/combat/BattlePopups.h"

#include "core/Log.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"  // reads g_OptionSettings; uses OptionSettings, kOptionAbilityTiming
#include "game/base/Random.h"
#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
#include "game/combat/BattleModes.h"
#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "game/field/Crates.h"
#include "game/ui/MenuText.h"  // calls DrawAsciiText
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <fmt/format.h>

namespace OV::Game {

namespace {
// Storage used until BindBattlePopupQueue supplies a block, and again after a null bind or
// ResetBattlePopupsState.
std::array<BattlePopup, kBattlePopupCount> g_OwnPopupEntries{};
}  // namespace
BattlePopupQueue g_BattlePopups{g_OwnPopupEntries.data()};
std::array<uint8_t, 32> g_ActorMarkers{};
std::array<StatusNameEntry, kStatusNameBits> g_StatusNameAtlas{};
std::array<StatusNameGlyph, kStatusNameGlyphCount> g_StatusNameGlyphs{};
// One bit per slot, remembered between frames so that a marker does not flip while its actor sits
// between two thresholds.
uint32_t g_ActorMarkerSides = 0;

// Indexed by rating. Entry 2 is empty because UpdateBattlePopups shows one of kPraiseTexts for
// that rating.
const char* const kRatingTexts[5] = {"$TOO   FAST!", "$FAST!", "", "$SLOW!", "$TOO   SLOW!"};
const uint32_t kRatingColours[5] = {0x808000, 0x608020, 0x408040, 0x208060, 0x008080};
const char* const kPraiseTexts[8] = {"$COOL!",    "$GOOD!",         "$EXCELLENT!", "$RIGHT   ON!",
                                     "$PERFECT!", "$WELL   TIMED!", "$NICE!",      "$GREAT!"};

namespace {

// Returns false for a point with depth zero or less and then leaves x and y untouched, so callers
// must test the result before using them. A projector set in g_TestSeams replaces the whole
// calculation, including the view matrix setup.
bool ProjectPoint(const Render::ShortVector& p, int32_t& x, int32_t& y) {
    if (g_TestSeams.popupProjector != nullptr) return g_TestSeams.popupProjector(p, x, y);
    ApplyViewMatrix();
    uint32_t xy = 0, flags = 0;
    int32_t cue = 0;
    const int32_t depth = Render::TransformPerspectiveFull(p, xy, cue, flags);
    if (depth <= 0) return false;
    // Both halves are signed: 0xFFF0 in the low half means x = -16, a point left of the screen.
    x = static_cast<int16_t>(xy & 0xFFFF);
    y = static_cast<int16_t>(xy >> 16);
    return true;
}

bool HeadPoint(int32_t actor, Render::ShortVector& out) {
    JointPoint p{};
    if (GetActorAnchorPosition(actor, kAnchorHead, &p, 0) != 0) return false;
    out = {p.x, p.y, static_cast<int16_t>(p.z), 0};
    return true;
}

// The on-screen test of style bit 7: the head point must project inside the screen.
bool HeadOnScreen(int32_t actor) {
    Render::ShortVector head{};
    int32_t x = 0, y = 0;
    if (!HeadPoint(actor, head) || !ProjectPoint(head, x, y)) return false;
    return x <= 320 && y <= 240;
}

// Expects sign and magnitude, not an ordinary negative number. 0x80000005 becomes 0x8005, a
// lowering 5, while -5 has 0x7FFB in its low bits and so becomes a lowering 999.
uint16_t PopupValue(int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const uint16_t sign = (v & 0x80000000u) != 0 ? 0x8000 : 0;
    return static_cast<uint16_t>(sign | std::min<uint32_t>(v & 0x7FFF, 999));
}

// The cap of 999 leaves at most three digits and the terminator, which is exactly what text holds.
// The length is later used to lay out the digits and the learning plate.
void SetDigits(BattlePopup& p) {
    const int32_t n = std::min(p.value & 0x7FFF, 999);
    std::snprintf(p.text, sizeof(p.text), "%d", n);
    p.length = static_cast<uint8_t>(std::strlen(p.text));
}

// Stops after one removal, which is enough because the rating and chain functions call it before
// each add and so keep one entry of their kind at most.
void RemoveFirstOfKind(uint8_t kind) {
    BattlePopupQueue& q = g_BattlePopups;
    for (int32_t i = 0; i < q.count; ++i)
        if (q.entries[i].kind == kind) {
            RemoveBattlePopup(i);
            return;
        }
}

// The slide of the rating and chain texts over their first four ticks.
int32_t SlideIn(int32_t tick) {
    // The tick is used directly as an index, so it must not be negative; the rating's exit clamps
    // it to 0 before calling.
    static constexpr int32_t kOffsets[4] = {-64, -16, -4, -1};
    return tick < 4 ? kOffsets[tick] : 0;
}

void DrawText(const std::string& text, int32_t x, int32_t y, uint32_t colour) {
    auto* entry = GetViewContext()->overlayEntry;
    if (entry == nullptr) return;
    // The cast to 16 bits keeps a negative x out of the y half: x = -20, y = 48 packs to
    // 0x0030FFEC.
    DrawAsciiText(text.c_str(), (static_cast<uint32_t>(y) << 16) | static_cast<uint16_t>(x), colour, entry);
}

// A screen shift that keeps a new number clear of those placed this frame.
void PlaceNumber(BattlePopup& p, int32_t x, int32_t y) {
    BattlePopupQueue& q = g_BattlePopups;
    // Tried nearest first within a row, then again 8 pixels lower. With one number already at the
    // same point, shifts up to 16 collide (23 or less), so the second takes 24 to the right, the
    // third 24 to the left and the fourth goes 16 down.
    static constexpr int32_t kShifts[7] = {0, 8, -8, 16, -16, 24, -24};
    const auto collides = [&](int32_t px, int32_t py) {
        for (int32_t i = 0; i < q.placedCount; ++i)
            if (std::abs(q.placed[i][0] - px) <= 23 && std::abs(q.placed[i][1] - py) <= 9) return true;
        return false;
    };
    // Zero stays in force when all 42 positions are taken; the number then overlaps another
    // instead of being lost.
    p.placementX = 0;
    p.placementY = 0;
    for (int32_t dy = 0; dy <= 40; dy += 8)
        for (int32_t dx : kShifts)
            if (!collides(x + dx, y + dy)) {
                p.placementX = static_cast<int16_t>(dx);
                p.placementY = static_cast<int16_t>(dy);
                return;
            }
}

// 4096 in both fields means "not placed yet". The shift is chosen once and kept, so a number does
// not jump about later, but its place is registered again each frame because the list starts
// empty. Entries earlier in the queue register first, so a new number gives way to them.
void TakePlace(BattlePopup& p, int32_t x, int32_t y) {
    BattlePopupQueue& q = g_BattlePopups;
    if (p.placementX == 4096 && p.placementY == 4096) PlaceNumber(p, x, y);
    if (q.placedCount < kBattlePopupCount) {
        // The place is recorded after limiting it to the screen area, while the shift stored in
        // the popup stays unlimited.
        q.placed[q.placedCount][0] = static_cast<int16_t>(std::clamp(x + p.placementX, 32, 288));
        q.placed[q.placedCount][1] = static_cast<int16_t>(std::min(y + p.placementY, 200));
        ++q.placedCount;
    }
}

// A textured sprite of the HUD texture into the overlay list.
void DrawSprite(int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h, uint32_t colour, bool semi) {
    ViewContext& view = *GetViewContext();
    if (view.packetCursor == nullptr || view.overlayEntry == nullptr) return;
    auto* packet = reinterpret_cast<Render::PacketTag*>(view.packetCursor);
    // Claims five words, the tag and the four that WithLength announces. The cursor must advance
    // by the same amount, or the next packet would overwrite this one.
    view.packetCursor += 20;
    packet[0] = Render::WithLength(0, 4);
    packet[1] = (semi ? 0x66000000u : 0x64000000u) | (colour & 0xFFFFFF);
    packet[2] = (static_cast<uint32_t>(y) << 16) | static_cast<uint16_t>(x);
    packet[3] = (static_cast<uint32_t>(v & 0xFF) << 8) | static_cast<uint32_t>(u & 0xFF);
    packet[4] = (static_cast<uint32_t>(h) << 16) | static_cast<uint16_t>(w);
    Render::LinkPacket(view.overlayEntry, packet);
}

// The digits of a number, right to left 6 pixels apart; styles 0-2 bounce and centre.
void DrawDigits(const BattlePopup& p, int32_t x, int32_t y) {
    // Indexed by timer. A raising number starts at 0 and stops at entry 15; a lowering one starts
    // at entry 4, the top of the first bounce (-16), and stops at entry 18.
    static constexpr int8_t kBounce[19] = {0, -6, -12, -14, -16, -10, -5, -1, 0, -3, -6, -7, -8, -5, -3, -1, 0, -2, -1};
    const bool lowering = (p.value & 0x8000) != 0;
    const int32_t style = p.style & 0x7F;
    // Colour words hold red in the low byte, so style 0 raises in green and lowers in grey, and
    // style 1 raises in cyan and lowers in magenta.
    uint32_t colour = 0x808080;
    if (style == 0) colour = lowering ? 0x808080 : 0x008000;
    if (style == 1) colour = lowering ? 0x800080 : 0x808000;
    const int32_t n = std::min<int32_t>(p.length, 3);
    // Lowering numbers read four entries further on (the last entry holds past the end).
    int32_t bounce = style <= 2 ? kBounce[std::min<int32_t>(std::min<int32_t>(p.timer, 15) + (lowering ? 4 : 0), 18)] : 0;
    // The left edge of the last digit. Three digits centred on x land at x + 3, x - 3 and x - 9;
    // for styles above 2 the caller passes the last digit's position itself.
    int32_t gx = x + (style <= 2 ? 3 * n - 6 : 0);
    for (int32_t i = n - 1; i >= 0; --i) {
        // Texture cells are 8 pixels wide in character order: '0' gives 384 - 64 = 320, which
        // wraps to 64, and '9' gives 136.
        const int32_t u = (8 * static_cast<uint8_t>(p.text[i]) - 64) & 0xFF;
        DrawSprite(gx, y + bounce, u, 0, 8, 12, colour, false);
        gx -= 6;
        // Each digit further left moves half as far, so a bounce of -16 becomes -16, -8, -4 across
        // the number.
        bounce /= 2;
    }
}

// The miss banner: four segments side by side that open over the first four ticks and
// close over the last four; segments wholly off the screen are skipped.
void DrawMissBanner(int32_t x, int32_t y, int32_t timer) {
    static constexpr int32_t kHalfHeight[5] = {0, 2, 4, 6, 8};
    // Counts from the nearer end of the 30-tick life: timer 2 and timer 28 both give half height
    // 4. Timers past 30 clamp to 0 and draw nothing.
    const int32_t half = kHalfHeight[std::clamp(std::min(timer, 30 - timer), 0, 4)];
    if (half == 0) return;
    ViewContext& view = *GetViewContext();
    if (view.packetCursor == nullptr || view.overlayEntry == nullptr) return;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t sx = x - 32 + 16 * i;
        if (sx + 16 <= 0 || sx >= 320) continue;
        auto* packet = reinterpret_cast<Render::PacketTag*>(view.packetCursor);
        view.packetCursor += 16;
        packet[0] = Render::WithLength(0, 3);
        packet[1] = 0x62000000u | 0x606060u;
        packet[2] = (static_cast<uint32_t>(y - half) << 16) | static_cast<uint16_t>(sx);
        packet[3] = (static_cast<uint32_t>(2 * half) << 16) | 16u;
        Render::LinkPacket(view.overlayEntry, packet);
    }
}

// Stops at 255 instead of wrapping, so a large step cannot make an old popup young again.
void Advance(BattlePopup& p, int32_t ticks) { p.timer = static_cast<uint8_t>(std::min(255, p.timer + ticks)); }

}  // namespace

// Whatever was queued is dropped, and the block is not owned or freed here. The pointer must be
// set before the reset, because the reset writes all 32 entries through it; the block therefore
// has to be large enough and aligned for BattlePopup.
void BindBattlePopupQueue(void* block) {
    g_BattlePopups.entries = block != nullptr ? static_cast<BattlePopup*>(block) : g_OwnPopupEntries.data();
    ResetBattlePopups();
}

void ResetBattlePopups() {
    // Saved first because a fresh queue has a null entries pointer. Everything else in the queue
    // starts over too, including marker suppression, the cue timer and the defeat flag; the marker
    // bytes are not touched.
    BattlePopup* entries = g_BattlePopups.entries;
    g_BattlePopups = BattlePopupQueue{};
    g_BattlePopups.entries = entries;
    std::fill_n(entries, kBattlePopupCount, BattlePopup{});
}

// The returned slot is not counted yet: the caller fills it and then raises count. Finish with one
// slot before asking for another, since a second call without the increment returns the same slot,
// and later calls or removals can shift the array under the pointer.
BattlePopup* AllocBattlePopup() {
    BattlePopupQueue& q = g_BattlePopups;
    if (q.count < kBattlePopupCount) {
        q.entries[q.count] = BattlePopup{};
        return &q.entries[q.count];
    }
    // Full: the oldest is dropped, and the count with it, so the caller's add keeps 32.
    std::memmove(&q.entries[0], &q.entries[1], sizeof(BattlePopup) * (kBattlePopupCount - 1));
    q.entries[kBattlePopupCount - 1] = BattlePopup{};
    --q.count;
    return &q.entries[kBattlePopupCount - 1];
}

// Returns -2 when the joint or a position cannot be found, and 0 both when the number is queued
// and when the on-screen test turns it away. A limb of -1 stands for the whole body: joint 255,
// positioned at the root anchor.
int32_t QueueDamagePopup(int32_t actor, int32_t limb, int32_t value, int32_t style) {
    int32_t joint = 255;
    if (limb != -1) {
        joint = FindActorJoint(actor, limb, 2);
        if (joint < 0) return -2;
    }
    BattlePopupQueue& q = g_BattlePopups;
    int32_t n = 0, timer = 0;
    for (int32_t i = 0; i < q.count; ++i) {
        const BattlePopup& e = q.entries[i];
        // Numbers whose stack is still 0 or more hold a turn. With stacks 0 and 1 present the new
        // one gets 2, and it copies the last one's timer so that their turns count down in step.
        if (e.kind == kPopupNumber && e.actor == actor && e.stack >= 0) {
            ++n;
            timer = e.timer;
        }
    }
    uint8_t continueBit = 0;
    for (int32_t i = 0; i < q.count; ++i) {
        const BattlePopup& e = q.entries[i];
        // When the last number in line sits on the same joint, the new one gets the continue bit,
        // which makes UpdateBattlePopups restart its timer and so wait a full ten ticks.
        if (e.kind == kPopupNumber && e.actor == actor && e.joint == joint && e.stack + 1 == n) continueBit = 0x80;
    }
    JointPoint at{};
    const int32_t got = joint != 255 ? GetActorJointPosition(actor, joint, &at, 2)
                                     : GetActorAnchorPosition(actor, kAnchorRoot, &at, 2);
    if (got != 0) return -2;
    // Bit 7 of the style argument asks for the on-screen test. It is masked off before storing,
    // because in the stored style the same bit means "continues the previous popup".
    if ((style & 0x80) != 0 && !HeadOnScreen(actor)) return 0;
    Render::ShortVector head{};
    if (!HeadPoint(actor, head)) return -2;
    BattlePopup* p = AllocBattlePopup();
    // Stored relative to the head, so the number follows the actor; UpdateBattlePopups adds the
    // current head position back each frame.
    p->x = static_cast<int16_t>(at.x - head.x);
    p->y = static_cast<int16_t>(at.y - head.y);
    p->z = static_cast<int16_t>(at.z - head.z);
    p->placementX = p->placementY = 4096;
    p->kind = kPopupNumber;
    p->stack = static_cast<int16_t>(n);
    p->actor = static_cast<uint8_t>(actor);
    p->joint = static_cast<uint8_t>(joint);
    p->timer = static_cast<uint8_t>(timer);
    p->style = static_cast<uint8_t>(continueBit | (style & 0x7F));
    p->value = PopupValue(value);
    SetDigits(*p);
    ++q.count;
    return 0;
}

void QueueStatusPopups(int32_t actor, int32_t, uint32_t mask, int32_t style) {
    // Names are queued in ascending bit order, so mask 0x5 shows bit 0 first and bit 2 ten ticks
    // later and 12 pixels higher.
    for (int32_t bit = 0; bit <= 28; ++bit)
        if ((mask & (1u << bit)) != 0) QueueStatusPopup(actor, kAnchorHead, bit, style);
}

int32_t QueueStatusPopup(int32_t actor, int32_t anchor, int32_t statusBit, int32_t style) {
    BattlePopupQueue& q = g_BattlePopups;
    int32_t offset = 0, n = 0, timer = 0;
    for (int32_t i = 0; i < q.count; ++i) {
        const BattlePopup& e = q.entries[i];
        if (e.kind != kPopupStatus || e.actor != actor) continue;
        // For status popups, length is the height above the head. Successive names get 0, 12, 24
        // and 36; the next would be 48, which is over the limit of 36 and starts again at 0.
        offset = e.length + 12;
        if (e.stack >= 0) {
            ++n;
            timer = e.timer;
        }
    }
    if ((style & 0x80) != 0 && !HeadOnScreen(actor)) return 0;
    BattlePopup* p = AllocBattlePopup();
    p->kind = kPopupStatus;
    p->stack = static_cast<int16_t>(n);
    p->timer = static_cast<uint8_t>(timer);
    p->length = static_cast<uint8_t>(offset < 37 ? offset : 0);
    p->actor = static_cast<uint8_t>(actor);
    p->joint = static_cast<uint8_t>(anchor);
    p->style = static_cast<uint8_t>(style & 0x7F);
    p->value = static_cast<uint16_t>(statusBit);
    p->placementX = p->placementY = 4096;
    ++q.count;
    return 0;
}

// Reads three values from point, a world position that is kept as it is: this banner belongs to no
// actor and does not move with one.
void QueuePositionPopup(const int16_t* point) {
    if (point == nullptr) return;
    BattlePopup* p = AllocBattlePopup();
    p->x = point[0];
    p->y = point[1];
    p->z = point[2];
    p->kind = kPopupBanner;
    p->style = 2;
    p->placementX = p->placementY = 4096;
    ++g_BattlePopups.count;
}

void QueueTimingRatingPopup(int32_t rating) {
    RemoveFirstOfKind(kPopupRating);
    BattlePopup* p = AllocBattlePopup();
    p->kind = kPopupRating;
    p->value = static_cast<uint16_t>(std::clamp(rating, 0, 4));
    // Length holds the choice of praise text here. It is drawn once at queue time so that the text
    // stays the same for the popup's whole life, and it is drawn for every rating, so the random
    // sequence advances equally whatever the rating.
    p->length = static_cast<uint8_t>(NextRandom() & 7);
    ++g_BattlePopups.count;
}

void QueueChainCountPopup(int32_t count) {
    RemoveFirstOfKind(kPopupChain);
    // A count of 0 only takes the old counter away.
    if (count == 0) return;
    BattlePopup* p = AllocBattlePopup();
    p->kind = kPopupChain;
    // 1000 is a multiple of 8, so masking the low three bits does not move the limit: 999 masks to
    // 992 and is kept, 1000 is shown as 999.
    p->value = static_cast<uint16_t>((count & ~7) >= 1000 ? 999 : count);
    ++g_BattlePopups.count;
}

// The position is read once per call and the cue then stays there even if the player moves. Frames
// are added to the time left, so repeated calls lengthen the cue.
void ShowChainCue(int32_t frames) {
    if ((g_OptionSettings.optionFlags & kOptionAbilityTiming) == 0) return;
    int32_t out[3] = {};
    if (GetActorJointScreenPosition(0, kAnchorHead, out, 0) != 0) return;
    int32_t x = out[0], y = out[1];
    // The sprite is drawn 32 pixels above this point, so a high head is mirrored about y = 40 and
    // the cue moves sideways by the same distance. A head at (160, 20) gives (180, 60); at (280,
    // 20) the right side would reach 300, so it goes left to (260, 60).
    if (y < 40) {
        const int32_t oldY = y;
        y = 80 - oldY;
        x = x - oldY + 40 < 288 ? x - oldY + 40 : x + oldY - 40;
    }
    g_BattlePopups.cueX = static_cast<int16_t>(x);
    g_BattlePopups.cueY = static_cast<int16_t>(y);
    g_BattlePopups.chainCueTimer = static_cast<int16_t>(g_BattlePopups.chainCueTimer + frames);
}

// Source 240 depends on the weapon option, every other source on the armour option; with the
// option off nothing is queued and the result is still 0. The style selects the digits' colour and
// whether they bounce.
int32_t QueueLearningPopup(int32_t source, int32_t index, int32_t value) {
    const uint8_t options = g_OptionSettings.optionFlags;
    int32_t style = 0;
    if (source == 240) {
        if ((options & kOptionWeaponStatus) == 0) return 0;
    } else {
        if ((options & kOptionArmorStatus) == 0) return 0;
        switch (source) {
            case 1: style = 4; break;
            case 4: style = 6; break;
            case 6: style = 5; break;
            case 241: style = 1; break;
            default: style = source; break;
        }
    }
    BattlePopupQueue& q = g_BattlePopups;
    // Shown and held numbers both count, so the new one appears after those already queued. Its
    // placement stays 0, not 4096, because the learning plates use it as a plain offset.
    int32_t n = 0;
    for (int32_t i = 0; i < q.count; ++i)
        n += (q.entries[i].kind == kPopupLearningShown || q.entries[i].kind == kPopupLearningHeld) ? 1 : 0;
    BattlePopup* p = AllocBattlePopup();
    // UpdateBattlePopups neither draws nor ages this kind, so the number waits here until
    // ReleaseLearningPopups changes it.
    p->kind = kPopupLearningHeld;
    p->actor = 127;
    p->stack = static_cast<int16_t>(n);
    p->style = static_cast<uint8_t>(style);
    p->joint = static_cast<uint8_t>(index);
    p->value = PopupValue(value);
    SetDigits(*p);
    ++q.count;
    return 0;
}

void ReleaseLearningPopups() {
    BattlePopupQueue& q = g_BattlePopups;
    for (int32_t i = 0; i < q.count; ++i)
        if (q.entries[i].kind == kPopupLearningHeld) q.entries[i].kind = kPopupLearningShown;
}

// Later entries move down by one, so indices and pointers past the removed entry go stale. An
// index outside the queue is ignored.
void RemoveBattlePopup(int32_t index) {
    BattlePopupQueue& q = g_BattlePopups;
    if (index < 0 || index >= q.count) return;
    std::memmove(&q.entries[index], &q.entries[index + 1], sizeof(BattlePopup) * (q.count - index - 1));
    --q.count;
    q.entries[q.count] = BattlePopup{};
}

// The scan starts again after each removal because the entries have shifted. An n above the number
// of finished entries changes nothing further.
void DropFinishedPopups(int32_t n) {
    for (int32_t k = 0; k < n; ++k)
        for (int32_t i = 0; i < g_BattlePopups.count; ++i)
            if (g_BattlePopups.entries[i].kind == kPopupFinished) {
                RemoveBattlePopup(i);
                break;
            }
}

void DrawStatusName(const BattlePopup& p, int32_t x, int32_t y) {
    // The timer limit also protects the fade table, which is read at 30 - t near the end.
    if (p.value >= kStatusNameBits || p.timer > 30) return;  // bits 29-31 have no name
    const StatusNameEntry& name = g_StatusNameAtlas[p.value];
    // The colour index picks the name's colour (the first for style bit 0); (r, g, b).
    static constexpr uint8_t kColours[4][3] = {{208, 208, 208}, {255, 192, 64}, {48, 208, 255}, {96, 224, 160}};
    const bool plain = (p.style & 1) != 0;
    const uint8_t* colour = kColours[plain || name.colourIndex >= 4 ? 0 : name.colourIndex];
    static constexpr uint8_t kFadeIn[4] = {5, 9, 13, 15}, kSlide[4] = {32, 14, 6, 2};
    const int32_t t = p.timer;
    uint32_t word = 0;
    for (int32_t c = 0; c < 3; ++c) {
        // For a component of 208: 32 at tick 0, 97 at tick 3, a flash of 200 at ticks 4 and 5, 104
        // while held, another flash at 25 and 26, then 97 down to 32 at tick 30.
        int32_t level = colour[c] / 2;  // held at half colour
        if (t < 4) level = colour[c] * kFadeIn[t] / 32;
        if (t == 4 || t == 5 || t == 25 || t == 26) level = std::min(255, colour[c] / 2 + 96);
        if (t >= 27) level = colour[c] * kFadeIn[30 - t] / 32;
        word |= static_cast<uint32_t>(level) << (8 * c);
    }
    const int32_t count = std::min<int32_t>(name.glyphCount, 2);
    const uint8_t glyphs[2] = {name.first, name.second};
    int32_t width = 0;
    for (int32_t i = 0; i < count; ++i)
        if (glyphs[i] < kStatusNameGlyphCount) width += g_StatusNameGlyphs[glyphs[i]].width;
    // Names that are not plain come in from the right, starting 32 pixels out.
    int32_t gx = x - width / 2 + (!plain && t < 4 ? kSlide[t] : 0);
    for (int32_t i = 0; i < count; ++i) {
        if (glyphs[i] >= kStatusNameGlyphCount) continue;
        const StatusNameGlyph& g = g_StatusNameGlyphs[glyphs[i]];
        // Subtracting the height lines the glyphs up on their bottom edge at y.
        DrawSprite(gx, y - g.height, g.u, g.v, g.width, g.height, word, false);
        gx += g.width;
    }
}

// Hides the status names of actor 0; their entries still age and leave the queue.
// ResetBattlePopups clears the flag.
void SetPopupDefeatFlag() { g_BattlePopups.defeatFlag = 1; }
void RefreshBattlePopupDisplay() {}

void UpdateBattlePopups() {
    BattlePopupQueue& q = g_BattlePopups;
    // A pacing of 2 gives one tick per call and 4 gives two; below 2 nothing ages. The chain cue
    // is the exception and counts calls, not ticks.
    const int32_t ticks = std::max(0, g_FramePacing / 2);
    if (q.chainCueTimer > 0) {
        --q.chainCueTimer;
        DrawSprite(q.cueX - 11, q.cueY - 32, 192, 0, 22, 32, 0x2040F0, false);
    }
    // Learning pace: one held number appears per 20 ticks.
    const bool paused = g_RoomMotionFrozen != 0;
    // The pace runs even when no number is waiting, so the first one after a release may appear
    // sooner than a full step.
    if (!paused) q.learningPace = static_cast<int16_t>(q.learningPace + ticks);
    if (q.learningPace > 20) {
        q.learningPace = 0;
        for (int32_t i = 0; i < q.count; ++i) {
            BattlePopup& e = q.entries[i];
            if (e.kind != kPopupLearningShown) continue;
            --e.stack;
            // Reaching -1 is the moment a number becomes visible. Earlier shown plates move 10
            // pixels down to free the top row; the stack keeps falling afterwards, so this happens
            // once per number.
            if (e.stack == -1)
                for (int32_t j = 0; j < i; ++j)
                    if (q.entries[j].kind == kPopupLearningShown)
                        q.entries[j].placementY = static_cast<int16_t>(q.entries[j].placementY + 10);
        }
    }
    q.placedCount = 0;
    int32_t ended = 0;
    for (int32_t i = 0; i < q.count; ++i) {
        BattlePopup& p = q.entries[i];
        int32_t sx = 0, sy = 0;
        switch (p.kind) {
            case kPopupNumber:
            case kPopupStatus: {
                Render::ShortVector head{};
                if (!HeadPoint(p.actor, head)) {
                    p.kind = kPopupFinished;
                    break;
                }
                // A head height above 0 counts as 0 before the stored offset is added.
                head.y = static_cast<int16_t>(std::min<int32_t>(head.y, 0) + p.y);
                head.x = static_cast<int16_t>(head.x + p.x);
                head.z = static_cast<int16_t>(head.z + p.z);
                // A point behind the view ends the popup for good; it does not return when the
                // camera turns back.
                if (!ProjectPoint(head, sx, sy)) {
                    p.kind = kPopupFinished;
                    break;
                }
                sx = std::clamp(sx, 32, 288);
                sy = std::clamp(sy, 40, 200);
                if (p.kind == kPopupNumber) {
                    if (p.stack > 0) {
                        // A waiting number already reserves its place, though it is not drawn yet.
                        TakePlace(p, sx, sy + 8);
                        if ((p.style & 0x80) != 0) {
                            // The first update of a continuing number clears the bit and the
                            // copied timer; counting starts with the next update.
                            p.style &= 0x7F;
                            p.timer = 0;
                        } else {
                            Advance(p, ticks);
                            if (p.timer >= 10) {
                                p.timer = 0;
                                // At stack 0 the number is drawn from the next update on, with its
                                // timer starting at 0.
                                --p.stack;
                            }
                        }
                        break;
                    }
                    p.style &= 0x7F;
                    TakePlace(p, sx, sy + 8);
                    if ((p.style & 0x7F) != 2)
                        DrawDigits(p, sx + p.placementX, std::min(sy + 8 + p.placementY, 200));
                    else
                        DrawMissBanner(sx + p.placementX, std::min(sy + 8 + p.placementY, 200), p.timer);
                    Advance(p, ticks);
                    // From ten ticks on the number no longer holds a turn, so a new one for this
                    // actor can start at once while this one stays visible until its timer passes
                    // 30.
                    if (p.timer > 9) p.stack = -1;
                    if (p.timer > 30) p.kind = kPopupFinished;
                } else {
                    if (p.stack > 0) {
                        Advance(p, ticks);
                        if (p.timer >= 10) {
                            p.timer = 0;
                            --p.stack;
                        }
                        break;
                    }
                    if (p.actor != 0 || q.defeatFlag == 0) {
                        if ((p.style & 0x7F) == 2)
                            DrawMissBanner(sx, sy - p.length, p.timer);
                        else
                            DrawStatusName(p, sx, sy - p.length);
                    }
                    Advance(p, ticks);
                    if (p.timer >= 10) p.stack = -1;
                    if (p.timer > 30) p.kind = kPopupFinished;
                }
                break;
            }
            case kPopupBanner: {
                if (!ProjectPoint({p.x, p.y, p.z, 0}, sx, sy)) {
                    p.kind = kPopupFinished;
                    break;
                }
                DrawMissBanner(sx, sy, p.timer);
                Advance(p, ticks);
                if (p.timer > 30) p.kind = kPopupFinished;
                break;
            }
            case kPopupRating: {
                const int32_t tick = p.timer;
                // The exit runs the entry backwards: ticks 42 to 45 give offsets -1, -4, -16 and
                // -64.
                const int32_t x = tick >= 42 ? 44 + SlideIn(std::max(0, 45 - tick)) : 44 + SlideIn(tick);
                const int32_t rating = std::min<int32_t>(p.value, 4);
                if (rating == 2)
                    DrawText(kPraiseTexts[p.length & 7], x, 48, kRatingColours[2]);
                else
                    DrawText(kRatingTexts[rating], x, 48, kRatingColours[rating]);
                Advance(p, ticks);
                if (p.timer > 45) p.kind = kPopupFinished;
                break;
            }
            case kPopupChain: {
                const int32_t tick = p.timer;
                int32_t x = 44;
                // Only the first link slides in. Higher counts replace the text where it stands,
                // so the counter appears to change in place.
                if (p.value == 1 && tick < 4) x += SlideIn(tick);
                // Leaves to the left by 16 pixels a tick, from -16 at tick 87 to -64 at tick 90.
                if (tick >= 87) x -= 16 * (tick - 86);
                DrawText(p.value == 1 ? std::string("$1 CHAIN") : fmt::format("${} CHAINS", p.value), x, 64, 0x1040A0);
                Advance(p, ticks);
                if (p.timer > 90) p.kind = kPopupFinished;
                break;
            }
            case kPopupLearningShown:
                if (p.stack >= 0) break;
                {
                    // A plate the width of the icon, the sign and the digits, at the lower left.
                    const int32_t x = 8 + p.placementX, y = 172 + p.placementY;
                    ViewContext& view = *GetViewContext();
                    if (view.packetCursor != nullptr && view.overlayEntry != nullptr) {
                        auto* plate = reinterpret_cast<Render::PacketTag*>(view.packetCursor);
                        view.packetCursor += 16;
                        plate[0] = Render::WithLength(0, 3);
                        plate[1] = 0x62000000u | 0x302010u;
                        plate[2] = (static_cast<uint32_t>(y) << 16) | static_cast<uint16_t>(x);
                        // Room for 16 pixels of icon, 6 per digit and 12 for the sign and margin:
                        // 46 pixels for three digits.
                        plate[3] = (12u << 16) | static_cast<uint32_t>(16 + 6 * p.length + 12);
                        Render::LinkPacket(view.overlayEntry, plate);
                    }
                    // The signs use the same cell rule as the digits: '-' lands at u = 40 and '+'
                    // at u = 24.
                    DrawSprite(x + 16, y + 1, (p.value & 0x8000) != 0 ? 8 * ('-' - 8) & 0xFF : 8 * ('+' - 8) & 0xFF, 0, 8,
                               10, 0x808080, false);
                    DrawDigits(p, x + 24 + 6 * (p.length - 1), y);
                }
                // While the room is frozen the plate is still drawn but does not age.
                if (!paused) Advance(p, ticks);
                if (p.timer > 60) p.kind = kPopupFinished;
                break;
            default: break;
        }
        if (p.kind == kPopupFinished) ++ended;
    }
    // Drop every finished entry, keeping the order of the rest.
    int32_t kept = 0;
    // Done after the loop because removing entries inside it would shift the ones still to be
    // visited. Copying in place works since kept never passes i.
    for (int32_t i = 0; i < q.count; ++i)
        if (q.entries[i].kind != kPopupFinished) q.entries[kept++] = q.entries[i];
    for (int32_t i = kept; i < q.count; ++i) q.entries[i] = BattlePopup{};
    q.count = static_cast<int16_t>(kept);
    (void)ended;
}

void SetActorMarkersSuppressed(int32_t value) { g_BattlePopups.markersSuppressed = static_cast<int16_t>(value); }

// Actor 0 writes the value as it is to all 32 bytes. For one slot, 0x80 sets bit 7 and 0x40 clears
// it; other values replace the low seven bits and keep bit 7, so 0x83 with value 5 becomes 0x85.
void SetActorMarkerFlags(int32_t actor, int32_t value) {
    if (actor == 0) {
        g_ActorMarkers.fill(static_cast<uint8_t>(value));
        return;
    }
    if (actor < 0 || actor >= static_cast<int32_t>(g_ActorMarkers.size())) {
        Core::LogFormat(Core::LogLevel::Warn, "combat-flow", "marker of actor {} refused: no such slot", actor);
        return;
    }
    uint8_t& m = g_ActorMarkers[actor];
    if (value == 0x80)
        m |= 0x80;
    else if (value == 0x40)
        m &= 0x7F;
    else
        m = static_cast<uint8_t>((m & 0x80) | (value & 0x7F));
}

namespace {

// A flat rectangle of the marker layer (the marker frames' textures are not known).
void DrawMarkerTile(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    ViewContext& view = *GetViewContext();
    if (view.packetCursor == nullptr || view.overlayEntry == nullptr) return;
    auto* packet = reinterpret_cast<Render::PacketTag*>(view.packetCursor);
    view.packetCursor += 16;
    packet[0] = Render::WithLength(0, 3);
    packet[1] = 0x60000000u | (colour & 0xFFFFFF);
    packet[2] = (static_cast<uint32_t>(y) << 16) | static_cast<uint16_t>(x);
    packet[3] = (static_cast<uint32_t>(h) << 16) | static_cast<uint16_t>(w);
    Render::LinkPacket(view.overlayEntry, packet);
}

// Bit 3 of m selects the alert mode; otherwise the low bits choose a shape near the head. If the
// root of the actor or of the player cannot be found, the marker is cleared and has to be set
// again, whereas a failed head or projection only skips this frame.
void DrawActorMarker(int32_t slot, uint8_t m) {
    const uint32_t bit = 1u << slot;
    JointPoint a{}, b{};
    if (GetActorAnchorPosition(slot, kAnchorRoot, &a, 0) != 0 || GetActorAnchorPosition(0, kAnchorRoot, &b, 0) != 0) {
        g_ActorMarkers[slot] = 0;
        return;
    }
    if ((m & 8) != 0) {
        // Alert mode: the side bit records that the actor is far from the player.
        const int32_t d = std::abs(a.x - b.x) + std::abs(a.z - b.z);
        // Between 352 and 416 the earlier state holds: an approaching actor stays unmarked until
        // 351, and a departing one keeps its marker until 417.
        if (d <= 351) g_ActorMarkerSides &= ~bit;
        if (d >= 417) g_ActorMarkerSides |= bit;
        if ((g_ActorMarkerSides & bit) != 0) return;
        int32_t x = 0, y = 0;
        if (!ProjectPoint({a.x, static_cast<int16_t>(a.y - 64), static_cast<int16_t>(a.z), 0}, x, y)) return;
        const int32_t variant = GetGimmickVariant(slot);
        if (variant < 0) {
            g_ActorMarkers[slot] = 0;
            return;
        }
        // The sprite frame of each variant is not known: every variant draws the same tile.
        DrawMarkerTile(x - 8, y - 8, 16, 16, 0x2080C0);
        // Steps the low three bits through 1 to 7 on each draw, with 7 going back to 1, and keeps
        // the higher bits.
        if (variant == 0) g_ActorMarkers[slot] = static_cast<uint8_t>((m & ~7) | ((m & 7) % 7 + 1));
        return;
    }
    Render::ShortVector ah{}, ph{};
    int32_t ax = 0, ay = 0, px = 0, py = 0;
    if (!HeadPoint(slot, ah) || !HeadPoint(0, ph) || !ProjectPoint(ah, ax, ay) || !ProjectPoint(ph, px, py)) return;
    // In this mode the same bit holds the side of the player the actor is on. Within 32 pixels
    // either way it keeps its value, so the colour does not flicker.
    if (ax < px - 32) g_ActorMarkerSides |= bit;
    if (ax > px + 32) g_ActorMarkerSides &= ~bit;
    int32_t n = m & 7;
    // With bit 7 set, low values 1 to 4 stay as they are, and 0, 5, 6 and 7 all become 5.
    if ((m & 0x80) != 0) n = (((m - 1) & 4) != 0) ? 5 : (m & 7);
    const uint32_t colour = (g_ActorMarkerSides & bit) != 0 ? 0x4060C0 : 0xC06040;
    switch (n) {
        case 0: break;
        case 1:
        case 2:
        case 3:
            for (int32_t i = 0; i < n; ++i) DrawMarkerTile(ax - 8 + 6 * i, ay - 12, 5, 5, colour);
            break;
        // The only shape held inside the screen, so it stays visible at the edge when the head is
        // outside.
        case 4: DrawMarkerTile(std::clamp(ax, 16, 304) - 6, std::clamp(ay, 40, 208) - 12, 12, 7, colour); break;
        case 5: DrawMarkerTile(ax - 8, ay - 20, 16, 16, colour); break;
        case 7: DrawMarkerTile(ax - 28, ay - 12, 12, 7, colour); break;
        default: DrawMarkerTile(ax - 6, ay - 12, 12, 7, colour ^ 0x202020); break;
    }
}

}  // namespace

void UpdateActorMarkers() {
    if (g_BattlePopups.markersSuppressed != 0) return;
    // Slot 0 is the player, the reference point for the others, and gets no marker. The byte is
    // passed by value, since drawing may change the stored one.
    for (int32_t slot = 1; slot < 16; ++slot)
        if (g_ActorMarkers[slot] != 0) DrawActorMarker(slot, g_ActorMarkers[slot]);
}

void ResetBattlePopupsState() {
    // Going back to the own array first makes the reset clear that array and leaves a bound block
    // unwritten.
    g_BattlePopups.entries = g_OwnPopupEntries.data();
    ResetBattlePopups();
    g_ActorMarkers.fill(0);
    g_ActorMarkerSides = 0;
    g_StatusNameAtlas = {};
    g_StatusNameGlyphs = {};
}

}  // namespace OV::Game
