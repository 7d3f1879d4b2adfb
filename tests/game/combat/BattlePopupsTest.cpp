/*
 * Tests the popup queue, the drawing of status names and the actor markers. Popups are queued into
 * g_BattlePopups, then UpdateBattlePopups ages, draws and removes them, and the tests read the
 * table or the packet bytes after a chosen number of frames. A fixed projector keeps screen
 * positions independent of a camera. The marker tests instead place actors at known distances and
 * step UpdateActorMarkers directly.
 */
#include "game/combat/BattlePopups.h"

#include "game/base/OptionSettings.h"
#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
#include "game/field/Actors.h"
#include "game/session/GameServices.h"
#include "support/CombatBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace OV::Game {
namespace {

// Every point projects to the middle of the screen.
bool Centre(const Render::ShortVector&, int32_t& x, int32_t& y) {
    x = 160;
    y = 120;
    return true;
}

class BattlePopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        g_TestSeams.popupProjector = Centre;
        build.AddActor(1);
        OV::Test::GiveTestActorJoints(*g_ActorModelTable[1], {{0, -50, 0, 1, -1}, {0, -60, 0, 2, 0}});
        g_FramePacing = 2;  // one tick a frame
    }
    // With the pacing at 2 an update is one tick, so n is also the number of ticks that pass.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) UpdateBattlePopups();
    }
    OV::Test::CombatBuilder build;
};

TEST_F(BattlePopupsTest, AFullQueueDropsTheOldestAndKeepsThirtyTwo) {
    // The values run from 0 to 32, one more than the table holds. Dropping value 0 moves the
    // others down a place, so entry 0 holds 1 and entry 31 holds 32. Queueing into a full table
    // still returns 0.
    for (int i = 0; i < 33; ++i) ASSERT_EQ(QueueDamagePopup(1, -1, i, 0), 0);
    ASSERT_EQ(g_BattlePopups.count, kBattlePopupCount);
    EXPECT_EQ(g_BattlePopups.entries[0].value, 1) << "the first popup was dropped";
    EXPECT_EQ(g_BattlePopups.entries[31].value, 32);
    Frames(1);  // the update stays within the table
    EXPECT_LE(g_BattlePopups.count, kBattlePopupCount);
}

TEST_F(BattlePopupsTest, NumbersAreCappedKeepTheirSignAndContinueOnTheSameLimb) {
    // Bit 31 of the argument is the sign and 1000 the magnitude. The entry keeps the sign in bit
    // 15 and caps the magnitude at 999, giving 0x83E7, while the text shows the digits alone.
    ASSERT_EQ(QueueDamagePopup(1, 0, static_cast<int32_t>(0x80000000u | 1000), 0), 0);
    const BattlePopup& first = g_BattlePopups.entries[0];
    EXPECT_EQ(first.value, 0x8000 | 999);
    EXPECT_STREQ(first.text, "999");
    EXPECT_EQ(first.length, 3);
    EXPECT_EQ(first.joint, 1);
    EXPECT_EQ(first.y, -60) << "an offset from the head point";
    ASSERT_EQ(QueueDamagePopup(1, 0, 5, 0), 0);
    EXPECT_EQ(g_BattlePopups.entries[1].style & 0x80, 0x80) << "the same limb continues";
    EXPECT_EQ(g_BattlePopups.entries[1].stack, 1);
    // The joint argument -1 names no limb, so this popup does not count as a continuation of limb
    // 0 and its style bit 0x80 stays clear.
    ASSERT_EQ(QueueDamagePopup(1, -1, 5, 0), 0);
    EXPECT_EQ(g_BattlePopups.entries[2].style & 0x80, 0) << "another joint waits its turn";
    EXPECT_EQ(QueueDamagePopup(1, 4, 5, 0), -2) << "no such limb";
    EXPECT_EQ(QueueDamagePopup(9, -1, 5, 0), -2) << "no such actor";
}

TEST_F(BattlePopupsTest, RatingsAndChainCountsReplaceTheirPredecessors) {
    QueueTimingRatingPopup(1);
    QueueTimingRatingPopup(3);
    ASSERT_EQ(g_BattlePopups.count, 1);
    EXPECT_EQ(g_BattlePopups.entries[0].value, 3);
    // For a rating, the length field carries the index of a text and not a number of characters.
    EXPECT_LT(g_BattlePopups.entries[0].length, 8) << "a praise text index";
    QueueChainCountPopup(2);
    // The count of 2 is replaced, not joined, so the table holds the rating and one counter; 1003
    // is capped at 999.
    QueueChainCountPopup(1003);
    ASSERT_EQ(g_BattlePopups.count, 2);
    EXPECT_EQ(g_BattlePopups.entries[1].value, 999);
    QueueChainCountPopup(0);
    EXPECT_EQ(g_BattlePopups.count, 1) << "a count of 0 only removes the counter";
    // One tick more than the rating's last, so that the update which removes it has run.
    Frames(46);
    EXPECT_EQ(g_BattlePopups.count, 0) << "the rating ends after tick 45";
}

TEST_F(BattlePopupsTest, StatusNamesStackAndHighBitsShowNothing) {
    QueueStatusPopups(1, 0, 0xE0000000u | 0xF, 0);
    ASSERT_EQ(g_BattlePopups.count, 4) << "bits 0-3; 29-31 never show";
    // For status names, the length field holds the stacking offset, which grows by 12 a name.
    // After 36 it returns to 0, so a fifth name shares the first one's place.
    const uint8_t offsets[4] = {g_BattlePopups.entries[0].length, g_BattlePopups.entries[1].length,
                                g_BattlePopups.entries[2].length, g_BattlePopups.entries[3].length};
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[1], 12);
    EXPECT_EQ(offsets[2], 24);
    EXPECT_EQ(offsets[3], 36);
    QueueStatusPopup(1, 251, 4, 0);
    EXPECT_EQ(g_BattlePopups.entries[4].length, 0) << "the fifth starts over";
}

TEST_F(BattlePopupsTest, StatusNamesFadeInFlashHoldAndFadeOut) {
    std::vector<uint8_t> packets(4096);
    Render::PacketTag entry = 0;
    g_ViewContext.overlayEntry = &entry;
    // Glyphs 5 and 6 are 10 and 6 wide, which makes the 16-pixel name centred on x 100 and puts
    // the second glyph 10 to the right of the first.
    g_StatusNameAtlas[3] = {2, 5, 6, 1};  // two glyphs in the second colour, (255, 192, 64)
    g_StatusNameGlyphs[5] = {16, 32, 10, 12};
    g_StatusNameGlyphs[6] = {26, 32, 6, 12};
    const auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; };
    // Drawn at (100, 50): the 16-pixel name starts 8 left of the point.
    struct Case {
        int tick, style;
        uint32_t colour;
        int x;
    };
    // Tick 0 shows 5/32 of the full colour: 255, 192 and 64 become 39, 30 and 10. Tick 10 holds
    // half of it, and the flashes at ticks 4 and 26 add 96 to each channel of that half, so 127
    // becomes 223. The slide starts 32 pixels to the right and is over by tick 4.
    const Case cases[] = {
        {0, 0, rgb(39, 30, 10), 92 + 32},  {3, 0, rgb(119, 90, 30), 92 + 2}, {4, 0, rgb(223, 192, 128), 92},
        {10, 0, rgb(127, 96, 32), 92},     {26, 0, rgb(223, 192, 128), 92}, {30, 0, rgb(39, 30, 10), 92},
        {0, 1, rgb(32, 32, 32), 92},  // style bit 0: the first colour, no slide
    };
    BattlePopup p{};
    p.kind = 2;
    p.value = 3;
    for (const Case& c : cases) {
        // Rewound for each case, so that the packets start at word 0 of the buffer and the fixed
        // word indices below hold.
        g_ViewContext.packetCursor = packets.data();
        p.timer = static_cast<uint8_t>(c.tick);
        p.style = static_cast<uint8_t>(c.style);
        DrawStatusName(p, 100, 50);
        // A glyph takes 20 bytes, or five words: the colour is in word 1 and the position in word
        // 2, with x in the low half and y in the high half. The second glyph's position is
        // therefore word 7.
        ASSERT_EQ(g_ViewContext.packetCursor - packets.data(), 40) << "two glyphs, tick " << c.tick;
        const auto* w = reinterpret_cast<const uint32_t*>(packets.data());
        EXPECT_EQ(w[1] & 0xFFFFFF, c.colour) << "tick " << c.tick;
        EXPECT_EQ(static_cast<int16_t>(w[2] & 0xFFFF), c.x) << "tick " << c.tick;
        EXPECT_EQ(static_cast<int16_t>(w[2] >> 16), 38);
        EXPECT_EQ(static_cast<int16_t>(w[7] & 0xFFFF), c.x + 10) << "the second glyph follows the first";
    }
    // The player's names hide once the defeat flag is set.
    build.AddActor(0);
    OV::Test::GiveTestActorJoints(*g_ActorModelTable[0], {{0, -50, 0, 1, -1}, {0, -60, 0, 2, 0}});
    QueueStatusPopup(0, 251, 3, 0);
    QueueStatusPopup(1, 251, 3, 0);
    SetPopupDefeatFlag();
    // The defeat flag suppresses only the drawing of actor 0's name, so one two-glyph name of 40
    // bytes is written although both were queued.
    g_ViewContext.packetCursor = packets.data();
    Frames(1);
    EXPECT_EQ(g_ViewContext.packetCursor - packets.data(), 40) << "only actor 1's name";
    // Both pointers lead to locals of this test and must be cleared before those go out of scope.
    g_ViewContext.packetCursor = nullptr;
    g_ViewContext.overlayEntry = nullptr;
}

TEST_F(BattlePopupsTest, NumbersWaitTheirTurnAndEnd) {
    QueueDamagePopup(1, -1, 10, 0);
    QueueDamagePopup(1, 0, 20, 0);  // another limb: it waits for the first
    EXPECT_EQ(g_BattlePopups.entries[1].stack, 1);
    // The stack value counts the popups still ahead: 1 while waiting, 0 when shown. The first
    // entry drops to -1 once it has given up its turn, but stays in the table until it ends.
    Frames(10);
    EXPECT_EQ(g_BattlePopups.entries[1].stack, 0) << "its turn after ten ticks";
    EXPECT_EQ(g_BattlePopups.entries[0].stack, -1);
    Frames(60);
    EXPECT_EQ(g_BattlePopups.count, 0);
}

TEST_F(BattlePopupsTest, LearningNumbersWaitForTheirRelease) {
    g_OptionSettings.optionFlags = 0x40;  // weapon numbers only
    QueueLearningPopup(240, 3, 1);
    QueueLearningPopup(241, 3, 1);
    ASSERT_EQ(g_BattlePopups.count, 1) << "the shield's numbers are off";
    // Without a release, time alone must not end or show a learning popup. The release changes its
    // kind, which marks it as shown.
    Frames(30);
    EXPECT_EQ(g_BattlePopups.count, 1) << "held";
    ReleaseLearningPopups();
    EXPECT_EQ(g_BattlePopups.entries[0].kind, kPopupLearningShown);
}

TEST_F(BattlePopupsTest, AlertMarkersTrackTheDistanceToThePlayer) {
    build.AddActor(0);
    OV::Test::GiveTestActorJoints(*g_ActorModelTable[0], {{0, -50, 0, 1, -1}});
    struct Case {
        int16_t x;
        bool far;
    };
    // The side bit sets from 417 and clears at 351 or less; in between it is kept.
    const Case cases[] = {{300, false}, {380, false}, {420, true}, {380, true}, {351, false}};
    // The order of the cases matters, since the side bit carries over: 380 reads near after 300
    // but far after 420.
    for (const Case& c : cases) {
        g_ActorModelTable[1]->jointMatrices[0].t[0] = c.x;
        // Set again for each case, because an update can clear the marker of an actor that has no
        // gimmick.
        SetActorMarkerFlags(1, 8);
        UpdateActorMarkers();
        EXPECT_EQ((g_ActorMarkerSides >> 1) & 1, c.far ? 1u : 0u) << c.x;
    }
    SetActorMarkersSuppressed(1);
    // The bit is still clear from the case at 351, and 420 would set it if the marker were
    // stepped.
    g_ActorModelTable[1]->jointMatrices[0].t[0] = 420;
    UpdateActorMarkers();
    EXPECT_EQ((g_ActorMarkerSides >> 1) & 1, 0u) << "suppressed markers are not stepped";
}

// A near alert marker is drawn for an actor whose gimmick has a variant: variant 0 steps
// the marker's count round 1-7, another variant holds it, none clears the marker.
TEST_F(BattlePopupsTest, AlertMarkersFollowTheActorsVariant) {
    build.AddActor(0);
    OV::Test::GiveTestActorJoints(*g_ActorModelTable[0], {{0, -50, 0, 1, -1}});
    g_ActorModelTable[1]->jointMatrices[0].t[0] = 100;
    Gimmick gimmick{};
    gimmick.flags = 1;
    g_GimmickTable[1] = &gimmick;
    struct Case {
        int variant;
        uint8_t before, after;
    };
    // The low three bits are the count and 8 is the alert bit. A count of 7 wraps to 1, skipping
    // 0. The -1 case must come last, because it removes the gimmick from the table and nothing
    // puts it back.
    for (const Case& c : {Case{0, 8 | 3, 8 | 4}, Case{0, 8 | 7, 8 | 1}, Case{2, 8 | 3, 8 | 3}, Case{-1, 8 | 3, 0}}) {
        if (c.variant < 0) g_GimmickTable[1] = nullptr;
        gimmick.variant = static_cast<uint8_t>(std::max(c.variant, 0));
        g_ActorMarkers[1] = c.before;
        UpdateActorMarkers();
        EXPECT_EQ(g_ActorMarkers[1], c.after) << c.variant << " " << int(c.before);
    }
    g_GimmickTable[1] = nullptr;
}

TEST_F(BattlePopupsTest, MarkersKeepBitSevenApart) {
    // Bit 7 survives a later write of the low bits, so 0x80 and then 5 give 0x85. Writing 0x40
    // clears bit 7 and leaves the 5, without being stored itself.
    SetActorMarkerFlags(3, 0x80);
    SetActorMarkerFlags(3, 5);
    EXPECT_EQ(g_ActorMarkers[3], 0x85);
    SetActorMarkerFlags(3, 0x40);
    EXPECT_EQ(g_ActorMarkers[3], 5);
    SetActorMarkerFlags(0, 2);
    EXPECT_EQ(g_ActorMarkers[31], 2) << "actor 0 fills all";
    // Actor 40 lies outside the marker table. Entry 3 keeps the 2 it got from the fill through
    // actor 0, which replaced its earlier 5.
    SetActorMarkerFlags(40, 1);  // refused
    EXPECT_EQ(g_ActorMarkers[3], 2);
}

}  // namespace
}  // namespace OV::Game
