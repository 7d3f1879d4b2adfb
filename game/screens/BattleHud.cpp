/*
 * Draws the battle display each frame: shortcut icons, stance strip, equipment condition, gauges,
 * status icons and the script timer. The setters only record wishes in one shared state, and the
 * draw calls act on them and advance the animations, so speed depends on how often drawing runs. A
 * shared slide offset moves the parts up together when the display is hidden. Positions and
 * textures come from the layout tables, and the packets go to the view's front entry.
 */
#include "game/screens/BattleHud.h"

#include "core/Log.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/base/Random.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/field/MenuAvailability.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuText.h"  // calls DrawAsciiTextPlain
#include "game/ui/MessageWindows.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace OV::Game {

HudState g_HudState{};
HudLayoutTables g_HudLayout{};

namespace {

// The carousel slots start at kHudNoIcon because 0 is a real icon number.
constexpr HudState kHudStart{.shortcutStep = kShortcutRefreshEnd,
                             .carouselPrevious = kHudNoIcon,
                             .carouselCurrent = kHudNoIcon,
                             .carouselNext = kHudNoIcon};

// Eight characters and the terminating null; DrawHudTimer limits its values to two digits so the
// text always fits.
char g_HudTimerText[9] = "00:00:00";

constexpr uint16_t kLabelPalette = Render::MakeClutId(864, 223);
constexpr uint16_t kBadgePalette = Render::MakeClutId(976, 220);

Render::PacketTag* HudEntry() { return g_ViewContext.frontEntry; }
// The offset is 16.16 fixed point; the callers subtract these whole pixels from y, so a larger
// offset moves things up.
int32_t Slide() { return g_HudState.slideOffset >> 16; }
// At least 1, so the carousel advances even when g_FramePacing is 0 or 1.
int32_t HalfInterval() { return std::max(g_FramePacing / 2, 1); }

const ActorStats* PlayerStats() { return g_PlayerActor != nullptr ? g_PlayerActor->stats : nullptr; }

// When no packet is returned, the sprite is skipped for this frame.
void Sprite(int32_t shade, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t texture) {
    Render::PacketTag* p = Render::AddModeSpritePacket(shade, PackScreenXY(x, y), PackScreenXY(w, h), HudEntry());
    if (p != nullptr) p[4] = texture;
}

void FlatTile(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    EmitThreeWordPacket(HudEntry(), 0x60000000u | colour, PackScreenXY(x, y), PackScreenXY(w, h));
}

// The counter moves one step per call between 0 and 4, and the strip's y follows it, from -1 at
// step 1 to 8 at step 4, less the slide. While it opens the phase is held at 0, so the pulse
// starts from the beginning.
void DrawStanceIndicator() {
    HudState& s = g_HudState;
    if (s.stanceVariant == 1) {
        if (s.stanceCounter < 4) {
            ++s.stanceCounter;
            s.stancePhase = 0;
        }
    } else if (s.stanceCounter > 0) {
        --s.stanceCounter;
    }
    if (s.stanceCounter == 0) return;
    const int32_t red = 64 + Render::SineFixed(s.stancePhase) / 32;
    Render::PacketTag* p =
        Render::AddModeSpritePacket(0x100 | 64, PackScreenXY(236, 3 * s.stanceCounter - 4 - Slide()),
                                    PackScreenXY(73, 10), HudEntry());
    if (p != nullptr) {
        // Keeps the packet's top byte, fixes two colour channels at 64 and lets only the lowest
        // byte, red, pulse.
        p[2] = (p[2] & 0xFF000000u) | 0x404000u | uint32_t(std::clamp(red, 0, 255));
        p[4] = g_HudLayout.stanceIcon;
    }
    s.stancePhase = (s.stancePhase + 64 * g_FramePacing) & 2047;
}

void DrawConditionIcons(const ActorStats& stats) {
    const std::array<std::pair<int32_t, int32_t>, 3> pairs{{
        {stats.weapon.dp, stats.weapon.maximumDp},
        {stats.shield.dp, stats.shield.maximumDp},
        {stats.accessory.part.dp, stats.accessory.part.maximumDp},
    }};
    // Each stance step pushes the icons down 3 pixels, up to 12, to make room for the strip.
    const int32_t row = g_HudState.stanceCounter;
    for (size_t i = 0; i < g_HudLayout.conditionRow.size(); ++i) {
        const HudIconLayout& at = g_HudLayout.conditionRow[i];
        const uint32_t texture =
            i < pairs.size() ? g_HudLayout.conditionIcons[i][size_t(GetHpConditionLevel(pairs[i].first, pairs[i].second))]
                             : at.texture;
        Sprite(128, at.x, at.y + 3 * row - Slide(), 16, 16, texture);
    }
}

// The first icon of the set after icon, cyclically over the 32 bits; 255 when none other.
uint8_t NextIconAfter(uint32_t set, uint8_t icon) {
    // Without a current icon the search starts at bit 0. With bits 2 and 9 set, the icon after 9
    // is 2; a lone icon has no successor, because it is never returned as its own.
    const int32_t from = icon == kHudNoIcon ? -1 : icon;
    for (int32_t k = 1; k <= 32; ++k) {
        const int32_t bit = (from + k) & 31;
        if (bit != from && (set >> bit & 1) != 0) return uint8_t(bit);
    }
    return kHudNoIcon;
}

void DrawStatusCarousel(const ActorStats& stats) {
    HudState& s = g_HudState;
    const uint32_t set = GetActorStatusIconBits(stats);
    // Clears slots whose status has ended. The range test comes first, so the shift is never by
    // more than 31.
    for (uint8_t* slot : {&s.carouselPrevious, &s.carouselCurrent, &s.carouselNext})
        if (*slot != kHudNoIcon && (*slot > 31 || (set >> *slot & 1) == 0)) *slot = kHudNoIcon;
    const int32_t n = std::popcount(set);
    if (n == 0) return;
    const int32_t before = s.carouselCounter;
    const int32_t after = before + HalfInterval();
    s.carouselCounter = uint8_t(after & 15);
    // Crossing 12 happens once per 16-count cycle and moves every icon on one place.
    if (before < 12 && after >= 12) {
        s.carouselPrevious = s.carouselCurrent;
        s.carouselCurrent = s.carouselNext;
        s.carouselNext = NextIconAfter(set, s.carouselCurrent);
    }
    const int32_t c = s.carouselCounter;
    // Rests at -8 for counts 0 to 8, then moves 2 pixels per count. At 11 the next icon is 2
    // pixels from its place in column 1; at 12 it has become the current icon at offset 0, so the
    // handover shows no jump.
    int32_t p = c < 9 ? -8 : c < 12 ? 8 - 2 * c : 24 - 2 * c;
    if (n <= 2) p = -8;
    // The current icon is drawn in both columns, each cutting off its part. At rest, column 0
    // shows the left half at x 168 and column 1 the right half at x 176, which join into one icon.
    DrawHudIconSlide(s.carouselNext, p + 16, 1);
    DrawHudIconSlide(s.carouselCurrent, p, 1);
    DrawHudIconSlide(s.carouselCurrent, p + 16, 0);
    DrawHudIconSlide(s.carouselPrevious, p, 0);
    // The position marker under the icons.
    if (n > 2) {
        // Counts the active icons below the current one. Markers run eight to a row, so index 10
        // is lit at x 154, y 11.
        const int32_t index = s.carouselCurrent == kHudNoIcon
                                  ? 0
                                  : std::popcount(set & ((uint32_t(1) << s.carouselCurrent) - 1));
        FlatTile(148 + 3 * (index % 8), index >= 8 ? 11 : 8, 4, 4, 0x808080u);
        FlatTile(148, 8, 3 * std::min(n, 8) + 1, 4, 0x404040u);
        if (n > 8) FlatTile(148, 11, 3 * (n - 8) + 1, 4, 0x404040u);
    } else {
        for (int32_t i = 0; i < n; ++i) FlatTile(148 + 3 * i, 8, 4, 4, 0x808080u);
    }
}


}  // namespace

void SetHudHidden(int32_t hidden) { g_HudState.hidden = hidden != 0 ? 1 : 0; }
// Lasts for one draw, as DrawHudShortcutIcons clears it; it has to be set again before each frame
// that should keep stepping back.
void SetHudRefresh() { g_HudState.refresh = 1; }
void SetHudStanceIcon(int32_t variant) { g_HudState.stanceVariant = uint8_t(variant == 1 ? 1 : 0); }

void DrawHudGauge(int32_t gauge, int32_t value, int32_t maximum) {
    if (maximum <= 0 || gauge < 0 || gauge > 3) return;
    const HudGaugeLayout& at = g_HudLayout.gauges[size_t(gauge)];
    const int32_t x = at.x, y = at.y - Slide();
    // Rounds up to 64ths, so any value above zero shows at least one step: 1 of 999 gives 1, 0
    // gives 0 and 999 gives 64. The 64-bit product avoids overflow.
    const int32_t fill = std::clamp(int32_t((int64_t(maximum) + 64 * int64_t(value) - 1) / maximum), 0, 64);
    DrawGaugeBar(gauge, fill, HudEntry(), x, y);
    const uint32_t shown = uint32_t(std::max(value, 0));
    if (gauge >= 2) {
        // Gauge 3 counts in 256ths and is shown rounded up, so 257 reads as 2.
        DrawBcdDigits(1, x + 54, y + 3, gauge == 3 ? (shown + 255) / 256 : shown, HudEntry());
    } else {
        // Drawn from right to left: each position depends on where the digits before it ended, so
        // the maximum must come first.
        const int32_t left = DrawBcdDigits(0, x + 56, y - 8, uint32_t(maximum), HudEntry());
        DrawDigitSprite(2, left, y - 8, 0, HudEntry());
        DrawBcdDigits(1, left - 7, y - 9, shown, HudEntry());
    }
    Sprite(0x100 | 128, at.labelX, at.labelY - Slide(), at.labelWidth, 9,
           (uint32_t(kLabelPalette) << 16) | (uint32_t(at.labelV) << 8) | at.labelU);
}

void DrawHudIconSlide(int32_t icon, int32_t offset, int32_t column) {
    // Status icons vanish as soon as the display starts to slide and return only when it is fully
    // back.
    if (icon == kHudNoIcon || icon < 0 || icon > 31 || g_HudState.slideOffset != 0) return;
    const int32_t width = 16 - std::abs(offset);
    if (width <= 0) return;
    const int32_t cut = std::max(-offset, 0);
    const uint32_t texture = g_HudLayout.statusIcons[size_t(icon)];
    const int32_t x = 160 + 16 * column + std::max(offset, 0);
    Sprite(128, x, 8, width, 16, texture + uint32_t(cut));
    // Icons from 16 up are 24 pixels high; this adds the lower 8 rows, taken from 16 texture rows
    // further down.
    if (icon >= 16) Sprite(128, x, 24, width, 8, texture + uint32_t(cut) + (16u << 8));
}

// Status bits 5 to 20 become icons 0 to 15 directly. Each of bits 21 to 28 adds a mask of icons
// from 16 up, and statuses that share an icon show it once.
uint32_t GetActorStatusIconBits(const ActorStats& stats) {
    uint32_t bits = (stats.statuses >> 5) & 0xFFFF;
    for (int32_t k = 0; k < 8; ++k)
        if ((stats.statuses >> (21 + k) & 1) != 0) bits |= uint32_t(g_HudLayout.statusIconMasks[size_t(k)]) << 16;
    return bits;
}

// For a maximum of 100, the values 24, 25, 75 and 100 give levels 1, 2, 3 and 4. Below 2 the level
// is 0 whatever the maximum. The result indexes the five condition textures.
int32_t GetHpConditionLevel(int32_t value, int32_t maximum) {
    if (value < 2) return 0;
    if (4 * value < maximum) return 1;
    if (4 * value < 3 * maximum) return 2;
    if (value < maximum) return 3;
    return 4;
}

// Returns 0 for an icon that must not be drawn at all; the other two results differ only in shade,
// 64 against 128, on top of the 0x100 mode bit.
int32_t GetHudIconBrightness(int32_t type) {
    constexpr int32_t kDim = 320, kShown = 384;
    const uint32_t flags = ComputeMenuAvailabilityFlags(0);
    switch (type) {
        case 0:
        case 1:
        case 2:
        case 3: {
            static constexpr int32_t kGroups[4] = {1, 2, 0, 3};
            if (!IsAnyActionKnownInGroup(kGroups[type])) return 0;
            return (flags & 0xB7) != 0 ? kDim : kShown;
        }
        case 4: return (flags & 0x07) != 0 ? kDim : kShown;
        case 5:
        case 6: return IsAnyActionKnownInList(type == 5 ? 1 : 0) ? kShown : 0;
        case 7:
            if (!IsAnyWeaponActionKnown()) return 0;
            return (flags & 0x15F) != 0 ? kDim : kShown;
        default: return kShown;
    }
}

void DrawHudShortcutIcons() {
    HudState& s = g_HudState;
    const auto& steps = g_HudLayout.shortcutSteps;
    if (s.shortcutStep >= steps.size()) s.shortcutStep = kShortcutRefreshEnd;
    if (s.refresh != 0) {
        // Stepping back has reached its end, so nothing is drawn, not even the centre icon.
        if (s.shortcutStep == kShortcutRefreshEnd) {
            s.refresh = 0;
            return;
        }
        if (s.shortcutStep > 0) --s.shortcutStep;
    } else if (s.shortcutStep != kShortcutResting) {
        const uint8_t next = steps[s.shortcutStep].next;
        s.shortcutStep = next < steps.size() ? next : kShortcutResting;
    }
    s.refresh = 0;
    // One offset drives both groups in opposite directions: it is subtracted from the category
    // icons' x and added to the command icons' x.
    const int32_t c = steps[s.shortcutStep].offset;
    const int32_t dy = Slide();
    for (int32_t type = 4; type <= 7; ++type) {
        const int32_t brightness = GetHudIconBrightness(type);
        const HudIconLayout& at = g_HudLayout.categoryIcons[size_t(type - 4)];
        if (brightness != 0) Sprite(brightness, at.x - c, at.y - dy, 16, 16, at.texture);
    }
    Sprite(0x100 | 128, 72 - c, 102 - dy, 30, 30, g_HudLayout.centreIcon);
    for (int32_t type = 0; type <= 3; ++type) {
        const int32_t brightness = GetHudIconBrightness(type);
        if (brightness == 0) continue;
        const HudIconLayout& at = g_HudLayout.commandIcons[size_t(type)];
        Sprite(brightness, c + 160 + at.x, at.y - dy, 16, 16, at.texture);
        Sprite(128, c + 160 + at.x, at.y - dy, 16, 16, g_HudLayout.commandBackings[size_t(type)]);
    }
}

void DrawHudBadge(int32_t x, int32_t y, int32_t brightness) {
    Sprite(brightness, x, y, 6, 6, (uint32_t(kBadgePalette) << 16) | (128u << 8) | 192u);
}

void DrawBattleHud() {
    HudState& s = g_HudState;
    // Shortcut icons and the stance strip are drawn before the hidden test, so they appear without
    // a player and still run while the display is hidden.
    DrawHudShortcutIcons();
    DrawStanceIndicator();
    const ActorStats* stats = PlayerStats();
    if (s.hidden != 0) {
        s.slideOffset = std::min(s.slideOffset + kHudSlideStep, kHudSlideOut);
        if (s.slideOffset >= kHudSlideOut) return;
    } else {
        const MessageWindow& help = g_MessageWindows[kHelpWindow];
        // The condition icons give way to a fully opened help window, and also to bit 1 of the
        // timer flags.
        const bool helpOpen = help.openState > 0 && help.openState == help.steps + 1;
        if ((s.timerDisplay & 2) == 0 && !helpOpen && stats != nullptr) DrawConditionIcons(*stats);
        if (s.slideOffset != 0) s.slideOffset = std::max(s.slideOffset - kHudSlideStep, 0);
    }
    // Tested after the slide has moved, so the animation goes on without a player.
    if (stats == nullptr) return;
    DrawHudGauge(0, stats->hp, stats->maximumHp);
    DrawHudGauge(1, stats->mp, stats->maximumMp);
    if (stats->risk != 0)
        DrawHudGauge(2, stats->risk, 100);
    else
        DrawAsciiTextPlain("RISK  ZERO", PackScreenXY(12, 22 - Slide()), HudEntry());
    if (s.carouselOff == 0) DrawStatusCarousel(*stats);
}

// Touches bit 0 only; bit 1, which DrawBattleHud tests, is kept.
void ShowHudTimer() { g_HudState.timerDisplay |= 1; }
void HideHudTimer() { g_HudState.timerDisplay &= uint8_t(~1u); }
bool IsHudTimerShown() { return (g_HudState.timerDisplay & 1) != 0; }
const char* HudTimerText() { return g_HudTimerText; }

void DrawHudTimer(const ScriptTimer& timer) {
    int32_t minutes = std::clamp<int32_t>(timer.minutes, 0, 99);
    int32_t seconds = std::clamp<int32_t>(timer.seconds, 0, 99);
    int32_t hundredths = std::clamp<int32_t>(GetScriptFlag(160), 0, 99);
    // Once an hour has passed the display stays at 59:59:99.
    if (timer.hours != 0) minutes = 59, seconds = 59, hundredths = 99;
    std::snprintf(g_HudTimerText, sizeof g_HudTimerText, "%02d:%02d:%02d", minutes, seconds, hundredths);
    Core::LogFormat(Core::LogLevel::Trace, "hud.timer", "text={} seconds={} minutes={} hours={} frames={}",
                    static_cast<const char*>(g_HudTimerText), timer.seconds, timer.minutes, timer.hours, timer.frames);
    DrawAsciiTextPlain(g_HudTimerText, PackScreenXY(128, 200), HudEntry());
}

// Also empties the layout tables, so they have to be filled again before the display can show its
// icons in place.
void ResetBattleHudState() {
    g_HudState = kHudStart;
    g_HudLayout = {};
    std::snprintf(g_HudTimerText, sizeof g_HudTimerText, "00:00:00");
}

}  // namespace OV::Game
