/*
 * Checks how a flat list of target entries becomes pages, two columns of labels and a line of help
 * text. BindTargets cuts the list into pages, SplitTargetColumns lays out the page being shown,
 * and the label functions slide that layout in and out. The tests read the outcome from shared
 * globals, chiefly g_TargetPages, g_TargetColumns and g_TargetSphere. The display must be built
 * and targets bound before columns or labels are used.
 */
#include "game/combat/TargetPages.h"

#include "game/base/InGameState.h"
#include "game/base/Pads.h"
#include "game/base/ViewContext.h"
#include "game/combat/TargetSphere.h"
#include "game/combat/Targeting.h"
#include "game/field/FieldCamera.h"
#include "game/session/GameServices.h"
#include "support/ActorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Game {
namespace {

class TargetPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        OV::Test::PlaceTestActor(0);  // sets the heap up
        BuildTargetSphereDisplay();
        g_InGameMode = kModeAction;
        g_InGameSubMode = 1;
    }
    // Entries grouped by target: sizes[i] entries of target ids[i].
    std::vector<TargetEntry>& Groups(std::vector<int> sizes, std::vector<uint8_t> ids = {}) {
        // The entries live in a member, so the pointer passed on from data() stays good until the
        // next call, which refills the vector.
        entries.clear();
        for (size_t g = 0; g < sizes.size(); ++g)
            for (int i = 0; i < sizes[g]; ++i) {
                TargetEntry e{};
                // Without ids the group's number serves as its target id. Entries of one target
                // must be adjacent, since a run of equal ids forms a group.
                e.targetId = ids.empty() ? static_cast<uint8_t>(g) : ids[g];
                e.part = static_cast<uint8_t>(i);
                entries.push_back(e);
            }
        return entries;
    }
    std::vector<TargetEntry> entries;
};

TEST_F(TargetPagesTest, WholeTargetsFillPagesOfTwentyFour) {
    BindTargets(24, Groups({24}).data(), 0);
    ASSERT_EQ(g_TargetPages.pages.size(), 1u);
    EXPECT_EQ(g_TargetSphere->visibleCount, 24);
    // A target's entries are never split between pages, so a group of 25 cannot be placed at all.
    EXPECT_DEATH(BindTargets(25, Groups({25}).data(), 0), "actor group exceeds visible capacity");
    EXPECT_DEATH(BindTargets(256, Groups({1}).data(), 0), "invalid targets count=256");

    // The first four groups make 6 + 4 + 4 + 6 = 20 entries. The group of five would bring that to
    // 25, over the limit of 24, so it opens the second page at index 20.
    BindTargets(25, Groups({6, 4, 4, 6, 5}).data(), 0);
    ASSERT_EQ(g_TargetPages.pages.size(), 2u);
    EXPECT_EQ(g_TargetPages.pages[0].first, 0u);
    EXPECT_EQ(g_TargetPages.pages[0].count, 20u);
    EXPECT_EQ(g_TargetPages.pages[1].first, 20u);
    EXPECT_EQ(g_TargetPages.pages[1].count, 5u);
    EXPECT_TRUE(CanPageTargets());
    g_Pads.held = 0x4;
    UpdateFieldCameraRotation();
    EXPECT_EQ(g_FieldCamera.rotationState, 0) << "the shoulders page: the camera does not turn";
    g_Pads.pressed = 0x4;  // L1 on the first page wraps to the last
    EXPECT_EQ(HandleTargetPageButtons(), 1);
    EXPECT_EQ(g_TargetPages.page, 1u);
    // An index on the page has the page's first entry added: 20 + 2 = 22. The value 255 means no
    // entry and passes through unchanged.
    EXPECT_EQ(PageToGlobalIndex(2), 22);
    EXPECT_EQ(PageToGlobalIndex(255), 255);
    const TargetPageSnapshot snap = SnapshotTargetPage();
    // The snapshot counts pages from 1, whereas g_TargetPages.page counts from 0. Its cursor is an
    // index into the whole list, so the first row of this page reads 20.
    EXPECT_EQ(snap.page, 2u);
    EXPECT_EQ(snap.pageCount, 2u);
    EXPECT_EQ(snap.cursor, 20);
    g_Pads.pressed = 0xC;  // both shoulders: nothing
    EXPECT_EQ(HandleTargetPageButtons(), 0);
    EXPECT_DEATH(PageTargets(2), "invalid page direction=2");
}

TEST_F(TargetPagesTest, OnePageLeavesTheShouldersFreeAndAnEmptyPageHasNoCursor) {
    BindTargets(3, Groups({3}).data(), 0);
    EXPECT_FALSE(CanPageTargets()) << "the camera keeps L1 and R1";
    g_Pads.held = 0x4;
    UpdateFieldCameraRotation();
    // The same held button that was ignored with two pages now turns the camera.
    EXPECT_EQ(g_FieldCamera.rotationState, 2);
    g_Pads.held = 0;
    g_Pads.pressed = 0x8;
    EXPECT_EQ(HandleTargetPageButtons(), 0);
    EXPECT_EQ(g_TargetSphere->cursor, 0);
    // A null list is accepted when the count is 0.
    BindTargets(0, nullptr, 0);
    EXPECT_EQ(g_TargetSphere->cursor, 255);
    EXPECT_EQ(g_TargetSphere->visibleCount, 0);
    // The cursor's 255 for no entry becomes -1 in the snapshot.
    EXPECT_EQ(SnapshotTargetPage().cursor, -1);
}

TEST_F(TargetPagesTest, ColumnsTakeLargerGroupsFirstIntoTheShorterColumn) {
    // Target 0 with 2 entries, target 1 with 3, target 2 with 1, a container (0x20) with 1.
    BindTargets(7, Groups({2, 3, 1, 1}, {0, 1, 2, 0x20}).data(), 0);
    // The rows hold entry indices: target 0 owns 0 and 1, target 1 owns 2 to 4, target 2 owns 5
    // and the container owns 6. The lengths of A and B go from 3 and 0 to 3 and 2, then 3 and 3,
    // and the tie gives A its fourth row.
    SplitTargetColumns();
    const TargetColumns& c = g_TargetColumns;
    ASSERT_EQ(c.a.length, 4);
    ASSERT_EQ(c.b.length, 3);
    EXPECT_EQ(c.a.rows[0], 2) << "the group of three first, in column A";
    EXPECT_EQ(c.b.rows[0], 0) << "then the pair in the shorter column B";
    EXPECT_EQ(c.b.rows[2], 5) << "the single target to B, still the shorter";
    EXPECT_EQ(c.a.rows[3], 6) << "the container to A on a tie";
    // The longer column has 4 rows of 11, 44 in all, which is centred in a height of 176: (176 -
    // 44) / 2 = 66.
    EXPECT_EQ(c.offset, (176 - 11 * 4) / 2);
}

TEST_F(TargetPagesTest, ColumnsStopAtTheirGroups) {
    // Twenty-four single targets: twelve rows in each column, but only eight groups each
    // are L2 stops.
    std::vector<uint8_t> ids;
    for (uint8_t i = 0; i < 16; ++i) ids.push_back(i);
    // These ids start at 0x20 so that all 24 differ and no two entries join into one group.
    for (uint8_t i = 0; i < 8; ++i) ids.push_back(static_cast<uint8_t>(0x20 + i));
    BindTargets(24, Groups(std::vector<int>(24, 1), ids).data(), 0);
    SplitTargetColumns();
    EXPECT_EQ(g_TargetColumns.a.length, 12);
    EXPECT_EQ(g_TargetColumns.b.length, 12);
    // Each column holds twelve groups of one row, but the count of stops ends at its limit while
    // the length goes on to 12.
    EXPECT_EQ(g_TargetColumns.a.groupCount, kColumnGroups);
    EXPECT_EQ(g_TargetColumns.b.groupCount, kColumnGroups);
}

TEST_F(TargetPagesTest, LabelsSlideInSettleAndDraw) {
    std::vector<uint8_t> packets(64 * 1024);
    Render::PacketTag entry = 0;
    // Settled labels write draw packets at this cursor, so it must point at real storage before
    // they are stepped.
    g_ViewContext.packetCursor = packets.data();
    g_ViewContext.overlayEntry = &entry;
    BindTargets(2, Groups({1, 1}).data(), 0);
    SplitTargetColumns();
    InitTargetLabel(0, kLabelRight, 0);
    InitTargetLabel(0, kLabelLeft, 1);
    const TargetLabel& right = g_TargetSphere->labels[LabelIndex(0, 0)];
    const TargetLabel& left = g_TargetSphere->labels[LabelIndex(0, 1)];
    EXPECT_EQ(right.x, 320);
    EXPECT_EQ(left.x, -72);
    EXPECT_EQ(left.shade, 1);
    // Three steps bring both labels to rest, the right one 72 to the left and the left one 68 to
    // the right.
    for (int i = 0; i < 3; ++i) StepTargetLabels();
    EXPECT_EQ(right.state, kLabelSettled);
    EXPECT_EQ(right.x, 248);
    EXPECT_EQ(left.x, -4);
    EXPECT_TRUE(AreTargetLabelsSettled());
    EXPECT_GT(g_ViewContext.packetCursor, packets.data()) << "settled labels are drawn";
    SlideOutTargetLabels();
    for (int i = 0; i < 8; ++i) StepTargetLabels();
    EXPECT_EQ(right.state, kLabelOff) << "gone off the right edge";
    EXPECT_EQ(left.state, kLabelOff);
    // The buffer and the entry are locals of this test, so the globals must let go of them before
    // it returns.
    g_ViewContext.packetCursor = nullptr;
    g_ViewContext.overlayEntry = nullptr;
}

TEST_F(TargetPagesTest, TurningAPageLaysOutItsColumnsAnew) {
    BindTargets(25, Groups({6, 4, 4, 6, 5}).data(), 0);
    uint8_t out = 0;
    // Twenty frames are enough for the window to open and lay out the first page.
    for (int i = 0; i < 20; ++i) {
        StepTargetWindow(&out);
        StepTargetLabels();
    }
    EXPECT_EQ(g_TargetColumns.a.length + g_TargetColumns.b.length, 20);
    g_Pads.pressed = 0x8;  // R1
    StepTargetWindow(&out);
    // The button is released before the next step so that it does not turn the page again. The
    // columns are checked after that second step.
    g_Pads.pressed = 0;
    EXPECT_EQ(g_TargetPages.page, 1u);
    StepTargetWindow(&out);
    EXPECT_EQ(g_TargetColumns.a.length + g_TargetColumns.b.length, 5) << "the second page's five entries";
}

TEST_F(TargetPagesTest, TheHelpLineWritesThePreviewedAmountAndChance) {
    // Text 21 (a previewed HP change): "<amount> 40 <chance>"; every other text empty.
    static const uint8_t data[] = {231, 254, 0, 40, 254, 1, 231};
    static uint16_t offsets[48] = {};
    // Text 21 starts at byte 1. The other offsets stay 0 and lead to the 231 there, which ends a
    // text at once.
    offsets[21] = 1;
    g_TargetHelpTable = {data, sizeof data, offsets, 48};
    BuildTargetSphereDisplay();
    TargetEntry e{};
    e.targetId = 20;  // a position: no actor name
    e.previewKind = 58;
    e.previewAmount = 120;
    e.previewChance = 85;
    ComposeTargetHelpLine(e);
    // Byte 254 starts an insert and the byte after it picks the number: 0 the amount, 1 the
    // chance. Digits are stored as their own values, so 120 becomes 1, 2, 0 and 85 becomes 8, 5;
    // the seventh byte is the end mark 231.
    const std::vector<uint8_t> line(g_TargetSphere->helpText, g_TargetSphere->helpText + 7);
    EXPECT_EQ(line, (std::vector<uint8_t>{1, 2, 0, 40, 8, 5, 231})) << "both numbers expanded";
    // An insert whose operand would lie past the table's end leaves the text out.
    g_TargetHelpTable = {data, 6, offsets, 48};
    ComposeTargetHelpLine(e);
    EXPECT_EQ(g_TargetSphere->helpText[0], 231);
    FreeTargetSphereDisplay();
}

TEST_F(TargetPagesTest, StatusIconsPickTheFirstPair) {
    static const uint8_t data[] = {'a', 0, 'b', 0, 'c', 0};
    static uint16_t offsets[48] = {};
    // Texts 39, 40 and 41 belong to status bits 5, 6 and 7.
    offsets[39] = 0;
    offsets[40] = 2;
    offsets[41] = 4;
    g_TargetHelpTable = {data, sizeof data, offsets, 48};
    EXPECT_EQ(StatusIconText(1u << 5)[0], 'a');
    EXPECT_EQ(StatusIconText(1u << 6)[0], 'b');
    // With bits 7 and 20 both set, the lower one decides the text.
    EXPECT_EQ(StatusIconText((1u << 7) | (1u << 20))[0], 'c');
    EXPECT_EQ(StatusIconText(0x1F)[0], 0) << "bits below 5 name nothing";
    // The table is only six bytes long, so an offset of 200 must give an empty text and not a read
    // beyond it.
    offsets[39] = 200;
    EXPECT_EQ(StatusIconText(1u << 5)[0], 0) << "an offset past the table";
}

}  // namespace
}  // namespace OV::Game
