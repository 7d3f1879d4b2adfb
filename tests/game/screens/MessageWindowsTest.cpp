#include "game/ui/MessageWindows.h"

#include "ScreensTestSupport.h"
#include "game/base/ActionTable.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/field/ActorAnimation.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MessageText.h"
#include "render/gte/Geometry.h"
#include "support/ScreenDataBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

class MessageWindowsTest : public OV::Test::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        OV::Test::InstallSfxRecorder();
    }
    // One game frame of the windows with the given new presses.
    void Frame(uint32_t pressed = 0) {
        g_Pads.pressed = pressed;
        UpdateMessageWindows();
        g_Pads.pressed = 0;
    }
    int32_t FramesUntilOpen(int32_t window) {
        const MessageWindow& w = g_MessageWindows[window];
        int32_t frames = 0;
        while (w.openState != w.steps + 1 && frames < 100) Frame(), ++frames;
        return frames;
    }
};

TEST_F(MessageWindowsTest, OpeningTakesHalfTheFramesAtFourBlanks) {
    for (int32_t pacing : {2, 4}) {
        g_FramePacing = pacing;
        ConfigureMessageWindow(0, 0x00, 40, 100, 10, 2, 160, 120);
        EXPECT_EQ(FramesUntilOpen(0), pacing == 2 ? 10 : 5) << pacing;
        EXPECT_EQ(CloseMessageWindow(0), -1);
        while (g_MessageWindows[0].openState != 0) Frame();
    }
}

// The box of each frame follows the style's curve: x and y from the origin towards
// the corner, width 12 w + 10 and height 13 lines + 4 scaled.
TEST_F(MessageWindowsTest, TheBoxOfEachFrameFollowsItsCurve) {
    struct Case {
        uint32_t curve;
        int32_t steps;
    };
    for (const Case c : {Case{0, 10}, Case{1, 4}, Case{2, 10}, Case{3, 8}}) {
        ResetMessageWindowsState();
        ConfigureMessageWindow(1, c.curve << 4, 100, 40, 10, 3, 20, 200);
        ASSERT_EQ(g_MessageWindows[1].steps, c.steps);
        for (int32_t f = 2; f <= c.steps + 1; ++f) {
            Frame();
            const int32_t d = c.steps, t = f - 1;
            int32_t g;
            if (c.curve < 2)
                g = Render::SineFixed(t * 1024 / d) * 16;
            else if (f == d)
                g = 69632;  // 1.0625
            else if (f == d + 1)
                g = 65536;
            else
                g = c.curve == 2 ? t * 65536 / (d - 2) : 24576 + 49152 * t / (d - 2);
            const MessageWindow& w = g_MessageWindows[1];
            EXPECT_EQ(w.openState, f);
            EXPECT_EQ(w.currentX, (20 * 65536 + g * 80) >> 16) << c.curve << " frame " << f;
            EXPECT_EQ(w.currentY, (200 * 65536 + g * -160) >> 16) << c.curve << " frame " << f;
            EXPECT_EQ(w.currentWidth, (g * 130) >> 16) << c.curve << " frame " << f;
            EXPECT_EQ(w.currentHeight, (g * 43) >> 16) << c.curve << " frame " << f;
        }
    }
    // Worked values: the overshoot frame is 1.0625 wide, the first of curve 3 is half.
    ResetMessageWindowsState();
    ConfigureMessageWindow(1, 0x30, 0, 0, 10, 3, 0, 0);
    Frame();
    EXPECT_EQ(g_MessageWindows[1].currentWidth, 65);
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(g_MessageWindows[1].currentWidth, 138);
    Frame();
    EXPECT_EQ(g_MessageWindows[1].currentWidth, 130);
}

TEST_F(MessageWindowsTest, ClosingTwiceKeepsTheCountdown) {
    EXPECT_EQ(CloseMessageWindow(2), 0);  // closed already
    ConfigureMessageWindow(2, 0x10, 10, 10, 4, 1, 0, 0);
    FramesUntilOpen(2);
    EXPECT_EQ(CloseMessageWindow(2), -1);
    EXPECT_EQ(g_MessageWindows[2].steps, 8);
    Frame();
    Frame();
    EXPECT_EQ(g_MessageWindows[2].openState, -3);
    EXPECT_EQ(CloseMessageWindow(2), -1);
    EXPECT_EQ(g_MessageWindows[2].openState, -3);
    int32_t frames = 0;
    while (CloseMessageWindow(2) != 0 && frames < 20) Frame(), ++frames;
    EXPECT_EQ(frames, 6);  // -4 .. -8, then closed
    EXPECT_EQ(g_MessageWindows[2].currentWidth, 7);  // the last frame drawn, at -8: 58 / 8
}

TEST_F(MessageWindowsTest, AWaitMarkBeforeTheEndIsReadWithOnePress) {
    ConfigureMessageWindow(0, 0x10, 10, 10, 10, 2, 0, 0);
    FramesUntilOpen(0);
    static const std::vector<uint8_t> text = OV::Test::GameTextOf("Hi", {kTextWaitMark});
    ASSERT_EQ(SetMessageWindowText(0, text), 0);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(SetMessageWindowText(0, {}), -1);  // waiting at the mark
    EXPECT_EQ(g_MessageWindows[0].flags & kWindowTextShown, 0u);
    Frame(0x20);  // Circle passes the mark, and the end follows it
    EXPECT_EQ(g_MessageWindows[0].typingPosition, kTypingRead);
    EXPECT_EQ(SetMessageWindowText(0, {}), 0);

    // Without a mark the text is shown, then read by the press that follows.
    static const std::vector<uint8_t> plain = OV::Test::GameTextOf("Hi");
    SetMessageWindowText(0, plain);
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_NE(g_MessageWindows[0].flags & kWindowTextShown, 0u);
    EXPECT_EQ(SetMessageWindowText(0, {}), -1);
    Frame(0x40);
    EXPECT_EQ(SetMessageWindowText(0, {}), 0);
}

TEST_F(MessageWindowsTest, TypingPlaysItsSoundAndMovesTheSpeakersMouth) {
    ActorModel speaker{};
    g_ActorModelTable[5] = &speaker;
    MessageWindow* w = ConfigureMessageWindow(3, 0x10, 10, 10, 10, 2, 0, 0);
    w->flags = (w->flags & ~kWindowNoSpeaker) | (5u << kWindowSpeakerShift);
    w->mouthSequence = 6;
    FramesUntilOpen(3);
    static const std::vector<uint8_t> text{kTextTypingSound, 9, 10, 11, 12, kTextEnd};
    SetMessageWindowText(3, text);
    EXPECT_EQ(speaker.textureChannelState[0], 0x17) << "actor 5's mouth channel plays sequence 7";
    for (int i = 0; i < 5; ++i) Frame();
    // One more glyph in each of three frames; none once all are shown.
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{9, 9, 9}));
    EXPECT_EQ(CloseMessageWindow(3), -1);
    EXPECT_EQ(speaker.textureChannelState[0], 0x07) << "stopped, its sequence kept";
    g_ActorModelTable[5] = nullptr;
}

TEST_F(MessageWindowsTest, WindowNumbersOutsideTheTableAreRefused) {
    EXPECT_EQ(ConfigureMessageWindow(8, 0, 0, 0, 1, 1, 0, 0), nullptr);
    EXPECT_EQ(ConfigureMessageWindow(-1, 0, 0, 0, 1, 1, 0, 0), nullptr);
    static const std::vector<uint8_t> text = OV::Test::GameTextOf("a");
    EXPECT_EQ(SetMessageWindowText(9, text), 0);
    EXPECT_EQ(CloseMessageWindow(100), 0);
    EXPECT_EQ(GetMessageWindow(8), nullptr);
}

TEST_F(MessageWindowsTest, SpeechIconAnchorsAndIconsStayInTheirTables) {
    g_MessageIconAnchors[14] = (100u << 12) | 30u;  // icon 7, facing right
    g_MessageIconAnchors[15] = (100u << 12) | 30u;  // icon 7, facing left
    // x = 30 - 6 x 2 - 5; y 100 lowered by 6.5 lines.
    EXPECT_EQ(ComputeMessageIconUv(7, 1, 2, 2), (13u | (87u << 12)));
    // Mirrored: the entry's x negated, bit 25 toggled.
    EXPECT_EQ(ComputeMessageIconUv(7, 5, 2, 2), (uint32_t(-47) & 0xFFFu) | (87u << 12) | (2u << 24));
    EXPECT_EQ(ComputeMessageIconUv(8, 1, 2, 2), 0u);
    EXPECT_EQ(ComputeMessageIconUv(-1, 1, 2, 2), 0u);
    OV::Test::ScreensFrame frame;
    DrawMessageWindowIcon(40, 3);
    EXPECT_EQ(frame.BytesUsed(), 0u);
    DrawMessageWindowIcon(40, 2);
    EXPECT_EQ(frame.BytesUsed(), 24u);
}

TEST_F(MessageWindowsTest, TheChoicePromptOrdersByHeightWrapsAndDrawsTheSelectionInFront) {
    ConfigureMessageWindow(2, 0, 10, 120, 5, 1, 0, 0);
    ConfigureMessageWindow(5, 0, 10, 80, 5, 1, 0, 0);
    ConfigureMessageWindow(6, 0, 10, 100, 5, 1, 0, 0);
    const uint32_t mask = (1u << 2) | (1u << 5) | (1u << 6) | (1u << 9);  // bit 9 names no window
    EXPECT_EQ(RunChoicePrompt(mask, 0), 0);  // a default of 0 starts at the top
    EXPECT_EQ(g_ChoicePrompt.count, 3);
    EXPECT_EQ(g_ChoicePrompt.cursor, 0);
    // Window 5 (y 80) is the top option; its record moved into window 6, drawn in front.
    EXPECT_EQ(g_ChoicePrompt.order, (std::array<uint8_t, 8>{6, 5, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(g_MessageWindows[6].windowY, 80);
    EXPECT_EQ(g_MessageWindows[6].brightness, 128);
    EXPECT_EQ(g_MessageWindows[5].brightness, 64);
    EXPECT_EQ(g_MessageWindows[2].brightness, 64);
    EXPECT_TRUE(OV::Test::g_RecordedSfx.empty());

    g_Pads.pressed = 0x1000;  // Up on the first option: the last
    EXPECT_EQ(RunChoicePrompt(mask, 0), 0);
    EXPECT_EQ(g_ChoicePrompt.cursor, 2);
    EXPECT_EQ(g_MessageWindows[6].windowY, 120);
    EXPECT_EQ(g_MessageWindows[6].brightness, 128);
    g_Pads.pressed = 0x4000;  // Down on the last: the first
    EXPECT_EQ(RunChoicePrompt(mask, 0), 0);
    EXPECT_EQ(g_ChoicePrompt.cursor, 0);
    EXPECT_EQ(g_MessageWindows[6].windowY, 80);
    g_Pads.pressed = 0;
    EXPECT_EQ(RunChoicePrompt(mask, 0), 0);
    EXPECT_EQ(OV::Test::g_RecordedSfx, (std::vector<int32_t>{4, 4}));
    g_Pads.pressed = 0x20;
    EXPECT_EQ(RunChoicePrompt(mask, 0), 1);
    EXPECT_EQ(g_ChoicePrompt.count, 0);
    EXPECT_EQ(OV::Test::g_RecordedSfx.back(), 5);
    g_Pads.pressed = 0;

    // A default choice from 1 starts there (with the cursor sound); past the options at the top.
    EXPECT_EQ(RunChoicePrompt(mask, 3), 0);
    EXPECT_EQ(g_ChoicePrompt.cursor, 2);
    g_ChoicePrompt.count = 0;
    EXPECT_EQ(RunChoicePrompt(mask, 4), 0);
    EXPECT_EQ(g_ChoicePrompt.cursor, 0);
    g_ChoicePrompt.count = 0;
    // A mask naming no window ends at once.
    EXPECT_EQ(RunChoicePrompt(0x300, 0), 1);
}

class BattleInfoTest : public MessageWindowsTest {
protected:
    void SetUp() override {
        MessageWindowsTest::SetUp();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        message = {kTextCapitalA, 255, 0, kTextEnd};
        names = std::vector<uint8_t>(2 * kBattleNameBytes, kTextEnd);
        names[0] = 1;
        names[kBattleNameBytes] = 2;
        g_BattleTextTables.messages[3] = message;
        g_BattleTextTables.names = names;
    }
    std::vector<uint8_t> Shown() const {
        const MessageWindow& w = g_MessageWindows[kHelpWindow];
        std::vector<uint8_t> codes(w.text, w.text + GameTextLength({w.text, w.textEnd}) + 1);
        return codes;
    }
    std::vector<uint8_t> message, names;
};

TEST_F(BattleInfoTest, AMessageNamesItsEntryAndReusesItsBuffer) {
    ShowBattleInfoMessage(3, 459, 0);
    ASSERT_NE(g_BattleInfoMessage.buffer, nullptr);
    EXPECT_EQ(Shown(), (std::vector<uint8_t>{248, 0, 251, 4, kTextCapitalA, 2, kTextEnd}));
    EXPECT_EQ(g_MessageWindows[kHelpWindow].flags & 0xFFFF, 0x0304u);
    EXPECT_EQ(g_MessageWindows[kHelpWindow].textY, 203);
    uint8_t* buffer = g_BattleInfoMessage.buffer;
    // An action below the name table inserts no name; the second message keeps the buffer.
    ShowBattleInfoMessage(3, 100, 0);
    EXPECT_EQ(g_BattleInfoMessage.buffer, buffer);
    EXPECT_EQ(Shown(), (std::vector<uint8_t>{248, 0, 251, 4, kTextCapitalA, kTextEnd}));
    ShowBattleInfoMessage(3, 460, 0);  // one past the table
    EXPECT_EQ(Shown(), (std::vector<uint8_t>{248, 0, 251, 4, kTextCapitalA, kTextEnd}));
    // A kind outside the table has no text: the message shown goes and none comes.
    ShowBattleInfoMessage(40, 0, 0);
    EXPECT_EQ(g_BattleInfoMessage.buffer, nullptr);
    EXPECT_EQ(g_MessageWindows[kHelpWindow].openState, -1);
    ShowBattleInfoMessage(3, 0, 0);
    CloseBattleInfoMessage();
    EXPECT_EQ(g_BattleInfoMessage.buffer, nullptr);
    EXPECT_EQ(IsBattleInfoMessageShown(), 0);
    EXPECT_EQ(g_MessageWindows[kHelpWindow].openState, -1);
}

TEST_F(BattleInfoTest, CategoryAndLearnedTextsAndAnUntimedMessageWaitsToBeRead) {
    static const std::vector<uint8_t> category = OV::Test::GameTextOf("Cat");
    static const std::vector<uint8_t> learned = OV::Test::GameTextOf("New");
    g_BattleTextTables.categoryTexts[5] = category;
    g_BattleTextTables.learnedText = learned;
    g_ActionTable.records[40].flags = 5 << 1;
    ShowBattleInfoMessage(11, 40, 0);
    EXPECT_EQ(Shown(), (std::vector<uint8_t>{248, 0, 251, 4, 12, 36, 55, kTextEnd}));
    EXPECT_EQ(g_MessageWindows[kHelpWindow].flags & 0xFFFF, 0x0004u);  // no icon
    ShowBattleInfoMessage(12, 40, 0);
    EXPECT_EQ(Shown(), (std::vector<uint8_t>{248, 0, 251, 4, 23, 40, 58, kTextEnd}));
    EXPECT_EQ(IsBattleInfoMessageShown(), 1);
    while (g_MessageWindows[kHelpWindow].openState != 11) Frame();
    Frame();
    EXPECT_EQ(IsBattleInfoMessageShown(), 1);  // shown, not read
    Frame(0x40);
    EXPECT_EQ(IsBattleInfoMessageShown(), 0);
    CloseBattleInfoMessage();
}

TEST_F(BattleInfoTest, ATimedMessageCountsDownOnceShown) {
    ShowBattleInfoMessage(3, 458, 1);
    EXPECT_EQ(IsBattleInfoMessageShown(), 1);  // not yet shown
    while (g_MessageWindows[kHelpWindow].openState != 11) Frame();
    Frame();
    g_FramePacing = 4;
    int32_t frames = 0;
    while (IsBattleInfoMessageShown() != 0 && frames < 100) ++frames;
    EXPECT_EQ(frames, 29);  // 120 - 4 k falls under 4 at k = 30
    CloseBattleInfoMessage();
}

TEST_F(BattleInfoTest, AFullHeapShowsNothing) {
    while (GameHeapAllocTop(1 << 16) != nullptr) {}
    while (GameHeapAllocTop(24) != nullptr) {}
    ShowBattleInfoMessage(3, 458, 0);
    EXPECT_EQ(g_BattleInfoMessage.buffer, nullptr);
    EXPECT_EQ(IsBattleInfoMessageShown(), 0);
}

// The help band darkens the displayed frame row by row from the window's edge,
// then black to the screen's edge.
TEST_F(MessageWindowsTest, TheHelpBandShadesTheDisplayedRows) {
    OV::Test::ScreensFrame frame;
    Render::SoftwareGpu& gpu = Render::GetSoftwareGpu();
    gpu.display.x = 320;
    gpu.display.y = 0;
    gpu.FillRect({320, 0, 320, 240}, 248, 248, 248);
    ConfigureHelpWindow(0);
    FramesUntilOpen(kHelpWindow);
    frame.Restart();
    Frame();
    frame.Draw();
    // Fully open: 4 lines, height 56, band rows clamped to 4 at rows 240 - 56 = 184 on.
    const int32_t rows = 4;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t level = 248 * (128 * (rows - i) / (rows + 1)) / 128;
        EXPECT_EQ(gpu.VramAt(10, 184 + i), OV::Test::Rgb15(level, level, level)) << i;
        EXPECT_EQ(gpu.VramAt(300, 184 + i), OV::Test::Rgb15(level, level, level)) << i;
    }
    EXPECT_EQ(gpu.VramAt(10, 183), 0);
    EXPECT_EQ(gpu.VramAt(10, 188), 0);  // black below the band
    EXPECT_EQ(gpu.VramAt(319, 239), 0);

    // Icon 2 of the help line: the second message icon, 7 pixels above the band's edge.
    g_MessageIconTextures[1] = 0x1234;
    g_MessageWindows[kHelpWindow].flags = (g_MessageWindows[kHelpWindow].flags & ~0xFF00u) | 0x0200u;
    frame.Restart();
    Frame();
    // Linked into the front entry, behind the windows' own table.
    const PacketTag* icon = g_ViewContext.frontEntry;
    const auto isIcon = [](const PacketTag* p) { return Render::PacketLength(*p) == 5 && p[4] == 0x1234u; };
    for (int guard = 0; guard < 64 && icon != nullptr && !isIcon(icon); ++guard)
        icon = Render::ResolvePacketIndex(Render::PacketLink(*icon));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon[3], PackScreenXY(10, 184 - 7));
}

TEST_F(MessageWindowsTest, BalloonShapesAreBoundedByTheirBytes) {
    OV::Test::ScreensFrame frame;
    static const std::vector<uint8_t> shape = OV::Test::BalloonShape({{0, 0}, {255, 0}, {255, 255}, {0, 255}},
                                                                 {{{100, 255}, {150, 255}, {120, 255}}});
    std::vector<uint8_t> cut(shape.begin(), shape.begin() + 6);
    cut[0] = 30;  // says 30 vertices in 6 bytes
    g_BalloonShapes[2] = shape;
    g_BalloonShapes[3] = cut;
    ConfigureMessageWindow(0, 0x1207, 20, 20, 4, 2, 0, 0);  // shape 2, tail 1
    ConfigureMessageWindow(1, 0x0307, 20, 100, 4, 2, 0, 0);
    ConfigureMessageWindow(4, 0x2207, 20, 160, 4, 2, 0, 0);  // tail 2 is not in the shape
    FramesUntilOpen(0);
    frame.Restart();
    Frame();
    // Window 0: four outline lines (16 bytes each), two faces and the tail, each face a
    // triangle and its shadow (20 bytes each). Window 4 the same without its tail.
    EXPECT_EQ(frame.BytesUsed(), size_t(64 + 80 + 40) + size_t(64 + 80));
    frame.Draw();
    // The box of window 0 is 58 x 30 from (20, 20): its outline colour on the top edge.
    EXPECT_EQ(Render::GetSoftwareGpu().VramAt(40, 20), OV::Test::Rgb15(48, 32, 48));
}

}  // namespace
}  // namespace OV::Game
