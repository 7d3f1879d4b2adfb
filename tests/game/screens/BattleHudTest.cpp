#include "game/screens/BattleHud.h"

#include "ScreensTestSupport.h"
#include "game/base/ActionTable.h"
#include "game/base/Actor.h"
#include "game/combat/CombatFlow.h"
#include "game/menu/MenuDrive.h"
#include "game/script/ScriptTimer.h"
#include "game/ui/MessageWindows.h"
#include "render/gte/Geometry.h"
#include "support/MenuDataBuilder.h"
#include "support/ScreenDataBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

class BattleHudTest : public OV::Test::ScreensTest {
protected:
    static const Render::PacketTag* FrameHead() { return g_CurrentOrderingTable->data() + kChainHeadEntry; }
    void SetUp() override {
        ScreensTest::SetUp();
        OV::Test::InstallHudLayout();
        player_.stats = &stats_;
        g_PlayerActor = &player_;
        stats_.hp = stats_.maximumHp = 100;
        stats_.mp = stats_.maximumMp = 40;
    }
    void TearDown() override {
        g_PlayerActor = nullptr;
        ScreensTest::TearDown();
    }
    Actor player_{};
    ActorStats stats_{};
};

TEST_F(BattleHudTest, ConditionLevels) {
    struct Case {
        int32_t value, maximum, level;
    };
    for (const Case c : {Case{0, 100, 0}, Case{1, 100, 0}, Case{2, 100, 1}, Case{25, 100, 2}, Case{74, 100, 2},
                         Case{75, 100, 3}, Case{99, 100, 3}, Case{100, 100, 4}, Case{120, 100, 4}})
        EXPECT_EQ(GetHpConditionLevel(c.value, c.maximum), c.level) << c.value;
}

TEST_F(BattleHudTest, RiskZeroShowsItsLabelAndFullRiskFillsTheGauge) {
    OV::Test::ScreensFrame frame;
    OV::Test::InstallLabelFont();
    DrawBattleHud();
    const auto riskZero = [] {
        for (const OV::Test::LabelRun& run : OV::Test::LabelRuns(FrameHead()))
            if (run.firstPosition == PackScreenXY(12, 22) && run.glyphs == 10) return true;
        return false;
    };
    EXPECT_TRUE(riskZero());
    const size_t withoutRisk = frame.BytesUsed();
    frame.Restart();
    stats_.risk = 100;
    DrawBattleHud();
    EXPECT_FALSE(riskZero());
    // The RISK gauge adds its bar (13 words), three digits and its label; the label
    // "RISK  ZERO" (its draw mode, ten glyphs and its end) is gone.
    EXPECT_EQ(frame.BytesUsed(), withoutRisk + 56 + 3 * 24 + 24 - (8 + 10 * 20 + 4));
    frame.Draw();
    // Filled to 64: x 21..84 of row 16 + 24 + 2 is the bar's, not the background's.
    const uint16_t back = OV::Test::Rgb15(0, 40, 64);
    int32_t background = 0;
    for (int32_t x = 20; x < 86; ++x) background += Render::GetSoftwareGpu().VramAt(x, 42) == back;
    EXPECT_EQ(background, 2);
    // A maximum of 0 draws no gauge.
    frame.Restart();
    DrawHudGauge(0, 5, 0);
    EXPECT_EQ(frame.BytesUsed(), 0u);
}

// The sprites linked into the HUD's entry, in drawing order: (x, y, width, height).
std::vector<std::array<int32_t, 4>> HudSprites() {
    std::vector<std::array<int32_t, 4>> sprites;
    const Render::PacketTag* p = g_ViewContext.frontEntry;
    for (int guard = 0; guard < 4096; ++guard) {
        p = Render::ResolvePacketIndex(Render::PacketLink(*p));
        if (p == nullptr || p == g_ViewContext.frontEntry - 1) break;
        if (Render::PacketLength(*p) == 5 && (p[2] >> 24 & 0xFC) == 0x64)
            sprites.push_back({int16_t(p[3] & 0xFFFF), int16_t(p[3] >> 16), int32_t(p[5] & 0xFFFF), int32_t(p[5] >> 16)});
    }
    return std::vector<std::array<int32_t, 4>>(sprites.rbegin(), sprites.rend());
}

TEST_F(BattleHudTest, HpShowsItsMaximumSeparatorAndValue) {
    OV::Test::ScreensFrame frame;
    DrawHudGauge(0, 57, 100);  // gauge 0 at (20, 16)
    // The maximum's class-0 digits end at (76, 8), the separator left of them two rows
    // lower, the value's class-1 digits end 7 pixels further left, 1 higher; then the label.
    const std::vector<std::array<int32_t, 4>> expected{
        {76, 8, 6, 10}, {71, 8, 6, 10}, {66, 8, 6, 10}, {61, 10, 5, 5}, {54, 7, 7, 12}, {48, 7, 7, 12},
        {2, 16, 16, 9}};
    EXPECT_EQ(HudSprites(), expected);
    frame.Restart();
    DrawHudGauge(3, 257, 1024);  // the fourth gauge shows 1/256, rounded up: 2
    EXPECT_EQ(HudSprites().front(), (std::array<int32_t, 4>{20 + 54, 52 + 3, 7, 12}));
    EXPECT_EQ(HudSprites().size(), 2u);
}

TEST_F(BattleHudTest, TheStanceIndicatorRisesAndPulses) {
    OV::Test::ScreensFrame frame;
    SetHudStanceIcon(1);
    for (int32_t counter = 1; counter <= 4; ++counter) {
        frame.Restart();
        DrawBattleHud();
        EXPECT_EQ(g_HudState.stanceCounter, counter);
    }
    // Risen: at y 3 x 4 - 4, red 64 + sin(phase) / 32 with the phase 128 on per frame.
    EXPECT_EQ(g_HudState.stancePhase, 128);
    for (int32_t f = 0; f < 4; ++f) DrawBattleHud();
    EXPECT_EQ(g_HudState.stancePhase, 640);
    frame.Restart();
    DrawBattleHud();
    bool found = false;
    const Render::PacketTag* p = g_ViewContext.frontEntry;
    for (int guard = 0; guard < 4096 && !found; ++guard) {
        p = Render::ResolvePacketIndex(Render::PacketLink(*p));
        if (p == nullptr) break;
        if (Render::PacketLength(*p) == 5 && (p[5] & 0xFFFF) == 73) {
            found = true;
            EXPECT_EQ(p[3], PackScreenXY(236, 8));
            EXPECT_EQ(p[2] & 0xFF, uint32_t(64 + Render::SineFixed(640) / 32));
            EXPECT_EQ(p[2] >> 8 & 0xFFFF, 0x4040u);
        }
    }
    EXPECT_TRUE(found);
    SetHudStanceIcon(0);
    for (int32_t f = 0; f < 4; ++f) DrawBattleHud();
    EXPECT_EQ(g_HudState.stanceCounter, 0);
}

TEST_F(BattleHudTest, TheHudSlidesOutAndBack) {
    OV::Test::ScreensFrame frame;
    OV::Test::InstallLabelFont();
    SetHudHidden(1);
    uint32_t lastLabel = 0;
    for (int32_t frameIndex = 1; frameIndex <= 4; ++frameIndex) {
        frame.Restart();
        DrawBattleHud();
        EXPECT_EQ(g_HudState.slideOffset, std::min(8 * frameIndex, 32) << 16);
        const auto runs = OV::Test::LabelRuns(FrameHead());
        EXPECT_EQ(runs.size(), frameIndex < 4 ? 1u : 0u) << frameIndex;
        if (!runs.empty()) lastLabel = runs.back().firstPosition;
    }
    EXPECT_EQ(lastLabel, PackScreenXY(12, 22 - 24));
    SetHudHidden(0);
    DrawBattleHud();
    EXPECT_EQ(g_HudState.slideOffset, 24 << 16);
}

// Status bits 5, 6 and 7 are icons 0, 1 and 2. The counter runs 0..15 and turns the
// carousel when it reaches 12.
TEST_F(BattleHudTest, TheCarouselTurnsThroughThreeIcons) {
    OV::Test::ScreensFrame frame;
    stats_.statuses = 0xE0;
    EXPECT_EQ(GetActorStatusIconBits(stats_), 0x7u);
    std::vector<std::array<int32_t, 4>> seen;
    for (int32_t i = 0; i < 32; ++i) {
        DrawBattleHud();
        const HudState& s = g_HudState;
        seen.push_back({s.carouselCounter, s.carouselPrevious, s.carouselCurrent, s.carouselNext});
    }
    EXPECT_EQ(seen[10], (std::array<int32_t, 4>{11, 255, 255, 255}));
    EXPECT_EQ(seen[11], (std::array<int32_t, 4>{12, 255, 255, 0}));
    EXPECT_EQ(seen[27], (std::array<int32_t, 4>{12, 255, 0, 1}));
    EXPECT_EQ(seen[31], (std::array<int32_t, 4>{0, 255, 0, 1}));
    for (int32_t i = 0; i < 16; ++i) DrawBattleHud();
    EXPECT_EQ(g_HudState.carouselPrevious, 0);
    EXPECT_EQ(g_HudState.carouselCurrent, 1);
    EXPECT_EQ(g_HudState.carouselNext, 2);
    for (int32_t i = 0; i < 16; ++i) DrawBattleHud();
    EXPECT_EQ(g_HudState.carouselNext, 0);  // wraps over the set
    // An icon that leaves the set leaves the carousel.
    stats_.statuses = 0x20;
    DrawBattleHud();
    EXPECT_EQ(g_HudState.carouselCurrent, 255);
    EXPECT_EQ(g_HudState.carouselNext, 0);
    // Status bits 21-28 add their icon masks above bit 16.
    stats_.statuses = (1u << 22) | (1u << 28);
    EXPECT_EQ(GetActorStatusIconBits(stats_), (2u | 128u) << 16);
}

TEST_F(BattleHudTest, IconBrightnessFollowsKnownActionsAndAvailability) {
    // Groups 0 and 2 list one action each; group 2's is known.
    static const uint8_t kGroup0[] = {90}, kGroup2[] = {91};
    g_ActionGroupLists[0] = kGroup0;
    g_ActionGroupLists[2] = kGroup2;
    g_ActionGroupCounts[0] = g_ActionGroupCounts[2] = 1;
    LearnAction(91);
    g_FixedActionLists[1] = {92};
    LearnAction(92);
    EXPECT_EQ(GetHudIconBrightness(0), 0);  // group 1 unknown
    EXPECT_EQ(GetHudIconBrightness(2), 0);  // type 2 is group 0
    LearnAction(90);
    EXPECT_EQ(GetHudIconBrightness(2), 384);
    // Availability bit 3 (the player has no model record) lies outside 0xB7 and 0x07.
    EXPECT_EQ(GetHudIconBrightness(2), 384);
    EXPECT_EQ(GetHudIconBrightness(4), 384);
    stats_.mp = 0;  // availability bit 5
    EXPECT_EQ(GetHudIconBrightness(2), 320);
    EXPECT_EQ(GetHudIconBrightness(4), 384);
    EXPECT_EQ(GetHudIconBrightness(5), 384);
    EXPECT_EQ(GetHudIconBrightness(6), 0);
    EXPECT_EQ(GetHudIconBrightness(7), 0);
    EXPECT_EQ(GetHudIconBrightness(9), 384);
}

TEST_F(BattleHudTest, AStopwatchStopsAtOneHourAndShowsTheTopTime) {
    StartScriptTimer(1, 7, 0xFFFFFFFF);  // the packed time is not used counting up
    EXPECT_EQ(g_ScriptTimer.resetScope, 7);
    g_ScriptTimer.minutes = 59;
    g_ScriptTimer.seconds = 59;
    g_ScriptTimer.frames = 56;
    TickScriptTimer();
    EXPECT_EQ(g_ScriptTimer.frames, 58);
    TickScriptTimer();
    EXPECT_EQ(g_ScriptTimer.hours, 1);
    EXPECT_EQ(g_ScriptTimer.minutes, 0);
    TickScriptTimer();
    EXPECT_EQ(g_ScriptTimer.frames, 0);
    EXPECT_EQ(g_ScriptTimer.seconds, 0);
    {
        OV::Test::ScreensFrame frame;
        OV::Test::InstallLabelFont();
        DrawHudTimer(g_ScriptTimer);
        EXPECT_STREQ(HudTimerText(), "59:59:99");
        const auto runs = OV::Test::LabelRuns(FrameHead());
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back().firstPosition, PackScreenXY(128, 200));
        EXPECT_EQ(runs.back().glyphs, 8);
    }

    // Paused and resumed, the mode comes back; minutes from packed data show two digits.
    EXPECT_EQ(PauseScriptTimer(1), 1);
    EXPECT_EQ(g_ScriptTimer.mode, 0);
    EXPECT_FALSE(IsHudTimerShown());
    EXPECT_EQ(PauseScriptTimer(0), 1);
    EXPECT_TRUE(IsHudTimerShown());
    StartScriptTimer(2, 0, (120u << 16) | (5u << 8));
    DrawHudTimer(g_ScriptTimer);
    EXPECT_STREQ(HudTimerText(), "99:05:00");
}

TEST_F(BattleHudTest, TheShortcutRowRestsAndRefreshes) {
    OV::Test::ScreensFrame frame;
    DrawHudShortcutIcons();
    EXPECT_EQ(g_HudState.shortcutStep, 0);  // 11 leads to 0
    for (int32_t i = 0; i < 12; ++i) DrawHudShortcutIcons();
    EXPECT_EQ(g_HudState.shortcutStep, kShortcutResting);
    SetHudRefresh();
    DrawHudShortcutIcons();
    EXPECT_EQ(g_HudState.shortcutStep, 9);
    EXPECT_EQ(g_HudState.refresh, 0);
    g_HudState.shortcutStep = 200;  // out of the table
    frame.Restart();
    DrawHudShortcutIcons();
    EXPECT_LT(g_HudState.shortcutStep, 12);
}

}  // namespace
}  // namespace OV::Game
