#pragma once
// The battle HUD, drawn once per game frame: HP, MP and RISK gauges with their
// numbers, the shortcut icon row and its slide, the stance indicator, three
// equipment condition icons and the carousel of status icons. And the script timer:
// a countdown or stopwatch of the event scripts, mirrored into script flags 160-163,
// that asks the room's timed triggers once per second and is shown as "00:00:00".

#include "game/base/ScriptTimerRecord.h"

#include <array>
#include <cstdint>

namespace OV::Game {

struct ActorStats;

struct HudState {
    int32_t slideOffset;     // 16.16 pixels, 0..32 upwards off the screen; other screens write it
    uint8_t hidden;          // nonzero slides the HUD out; other screens write it
    uint8_t refresh;         // the shortcut row's refresh request of this frame
    uint8_t shortcutStep;    // index into the shortcut step table
    uint8_t stanceVariant;   // 1 shows the stance indicator
    uint8_t stanceCounter;   // 0..4
    uint8_t carouselOff;     // nonzero: no status carousel
    uint8_t timerDisplay;    // bit 0 the script timer is shown; bit 1 hides the condition icons
    uint8_t unused11;
    int32_t stancePhase;     // 0..2047
    uint8_t carouselPrevious, carouselCurrent, carouselNext;  // status icons, 255 none
    uint8_t carouselCounter;  // 0..15
};
static_assert(sizeof(HudState) == 20 && offsetof(HudState, hidden) == 4 && offsetof(HudState, stancePhase) == 12);
extern HudState g_HudState;

inline constexpr int32_t kHudSlideStep = 8 << 16;
inline constexpr int32_t kHudSlideOut = 32 << 16;
inline constexpr uint8_t kHudNoIcon = 255;
inline constexpr uint8_t kShortcutResting = 10, kShortcutRefreshEnd = 11;

// The battle module's HUD layout tables (native records; their place in the module
// is not known, so nothing fills them at boot).
struct HudGaugeLayout {
    int16_t x, y;
    uint8_t labelU, labelV, labelWidth, unused5;
    int16_t labelX, labelY;
};
struct HudIconLayout {
    int16_t x, y;
    uint32_t texture;  // u, v, palette word of the sprite
};
struct HudShortcutStep {
    int16_t offset;  // the row's offset c
    uint8_t next;    // successor step
    uint8_t unused3;
};
struct HudLayoutTables {
    std::array<HudGaugeLayout, 4> gauges;          // HP, MP, RISK, a fourth shown in 1/256
    std::array<HudIconLayout, 4> categoryIcons;    // shortcut types 4-7
    std::array<HudIconLayout, 4> commandIcons;     // shortcut types 0-3, x relative to c + 160
    std::array<uint32_t, 4> commandBackings;
    uint32_t centreIcon;
    uint32_t stanceIcon;
    std::array<uint32_t, 32> statusIcons;          // by status icon number
    std::array<uint16_t, 8> statusIconMasks;       // status bits 21-28
    std::array<HudShortcutStep, 12> shortcutSteps;
    std::array<HudIconLayout, 5> conditionRow;     // three condition icons, then two fixed icons
    std::array<std::array<uint32_t, 5>, 3> conditionIcons;  // texture by condition level
};
extern HudLayoutTables g_HudLayout;

void DrawBattleHud();
void SetHudHidden(int32_t hidden);
void SetHudRefresh();
void SetHudStanceIcon(int32_t variant);
void DrawHudGauge(int32_t gauge, int32_t value, int32_t maximum);
void DrawHudIconSlide(int32_t icon, int32_t offset, int32_t column);
uint32_t GetActorStatusIconBits(const ActorStats& stats);
int32_t GetHpConditionLevel(int32_t value, int32_t maximum);
int32_t GetHudIconBrightness(int32_t type);
void DrawHudShortcutIcons();
void DrawHudBadge(int32_t x, int32_t y, int32_t brightness);

// The script timer and its display.
void ShowHudTimer();
void HideHudTimer();
bool IsHudTimerShown();
// The eight characters last written, "MM:SS:hh".
const char* HudTimerText();
void DrawHudTimer(const ScriptTimer& timer);

void ResetBattleHudState();

}  // namespace OV::Game
