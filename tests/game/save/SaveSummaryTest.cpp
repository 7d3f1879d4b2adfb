/*
 * Checks that a saved location turns into a room name and a save point picture, and that the panel
 * built from such summaries shows the right digits. The first half writes a small set of map files
 * to a temporary folder, opens it as the content store and calls BuildSaveSummary on a save state
 * pointing into it. The second half skips content: it fills rows and summaries by hand, draws
 * them, and reads back either the recorded sprite packets or the pixels. The fixtures begin with
 * ResetAllGameState because the state they work on is global.
 */
#include "game/save/SaveSummary.h"

#include "content/ContentStore.h"
#include "game/save/SaveScreenResources.h"
#include "game/save/SaveScreenWindows.h"
#include "game/screens/ScoreRecords.h"
#include "game/session/GameServices.h"
#include "render/RenderState.h"
#include "render/gpu/Packets.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/RoomFileBuilder.h"
#include "support/RoomSectionBuilder.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::Game::Save {
namespace {

using OV::Test::AreaMapRoomSpec;

// Encoded text: 231 ends the name and 143 is a blank, so this is nine characters and an end.
const std::vector<uint8_t> kName{22, 14, 10, 13, 143, 16, 10, 27, 13, 231};

// The saved room: zone 7, room 1, scene 5; room 1's section 8 holds the given triggers.
struct SummaryWorld {
    // The defaults describe a world that succeeds with picture 4. A refusal case changes one thing
    // in it, so the expected error can only come from that change.
    std::vector<AreaMapRoomSpec> arm{{7, 0, {10, 231}}, {7, 1, kName}};
    std::string armPath = "SMALL/SCEN005.ARM";
    // The first argument is the trigger's type, the second its state. Type 16 marks a save point,
    // and state 5 leads to picture 4.
    std::string triggers = OV::Test::BuildFloorTrigger(16, 5);
    // When set, the zone's table gives each room a size of 2048 instead of its file's real length.
    bool sectorSizedRequest = false;
    int32_t zoneRooms = 2;
};

class SaveSummaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        state_ = std::make_unique<SaveState>();
        state_->body.location.zone = 7;
        state_->body.location.room = 1;
        state_->body.location.scene = 5;
    }

    // Room files go in first, because the zone file stores the location that Add returns for each
    // of them. The store is loaded last, once everything is on disk.
    void Install(const SummaryWorld& w) {
        OV::Test::RoomDataFolder folder;
        folder.Add(w.armPath, OV::Test::BuildAreaMapFile(w.arm));
        OV::Test::ZoneFileSpec zone;
        for (int32_t r = 0; r < w.zoneRooms; ++r) {
            OV::Test::RoomFileSpec room;
            // Only room 1 gets triggers, so a summary that read room 0 would find no save point
            // and return -1.
            if (r == 1) room.sections[8] = w.triggers;
            const std::string bytes = OV::Test::BuildRoomFile(room);
            auto where = folder.Add("MAP/Z007R0" + std::to_string(r) + ".MPD", bytes);
            if (w.sectorSizedRequest) where.second = 2048;
            zone.rooms.push_back(where);
        }
        folder.Add("MAP/ZONE007.ZND", OV::Test::BuildZoneFile(zone));
        folder.Write(dir_.Path());
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
    }

    Content::ScopedContentStore scope_;
    OV::Test::TempDir dir_;
    std::unique_ptr<SaveState> state_;
};

TEST_F(SaveSummaryTest, ReadsTheRoomNameAndTheSavePointPicture) {
    Install({});
    Core::Result<SaveSummary> s = BuildSaveSummary(*state_);
    ASSERT_TRUE(s.Ok()) << s.ErrorText();
    EXPECT_TRUE(std::equal(kName.begin(), kName.end(), s->roomName.begin()));
    // The bytes after the end mark stay zero.
    EXPECT_EQ(s->roomName[kName.size()], 0);
    // The picture is the save point's state less one: 5 gives 4.
    EXPECT_EQ(s->picture, 4);
}

TEST_F(SaveSummaryTest, FixedNameForARestartStateNeedsNoContent) {
    // With no store open, success here proves that the restart branch returns before any content
    // lookup. Scene 999 proves the same for the scene check.
    Content::UninstallContentStore();
    state_->hasNewGameEntry = 1;
    state_->body.location.scene = 999;
    Core::Result<SaveSummary> s = BuildSaveSummary(*state_);
    ASSERT_TRUE(s.Ok());
    const std::vector<uint8_t> fixed{12, 21, 14, 10, 27, 143, 16, 10, 22, 14, 231};
    EXPECT_TRUE(std::equal(fixed.begin(), fixed.end(), s->roomName.begin()));
    EXPECT_EQ(s->picture, -1);
    state_->hasNewGameEntry = 0;
    // With the flag cleared, the same state is refused for the closed store and not for scene 999,
    // so the store is checked before the scene.
    EXPECT_EQ(BuildSaveSummary(*state_).ErrorText(), "save summary: extracted content is not open");
}

TEST_F(SaveSummaryTest, RefusalsAndPictureRules) {
    struct Case {
        const char* what;
        std::function<void(SummaryWorld&, SaveState&)> change;
        std::string error;  // empty: succeeds with the picture
        int32_t picture = -1;
    };
    const std::vector<Case> cases{
        {"scene 0 reads the dummy map", [](SummaryWorld&, SaveState& s) { s.body.location.scene = 0; },
         "save summary: missing SMALL/DUMMY.ARM"},
        {"scene 31", [](SummaryWorld&, SaveState& s) { s.body.location.scene = 31; }, "save summary: missing SMALL/SCEN031.ARM"},
        {"scene 32", [](SummaryWorld&, SaveState& s) { s.body.location.scene = 32; }, "save summary: unsupported map scene"},
        {"two records of the room", [](SummaryWorld& w, SaveState&) { w.arm.push_back({7, 1, kName}); },
         "save summary: ambiguous ARM room"},
        {"record holding the room itself",
         [](SummaryWorld& w, SaveState&) { w.arm[1].roomField = 1; }, "save summary: room absent from ARM"},
        {"no rooms in the map", [](SummaryWorld& w, SaveState&) { w.arm.clear(); },
         "save summary: SMALL/SCEN005.ARM: Invalid map scene"},
        {"name of blanks", [](SummaryWorld& w, SaveState&) { w.arm[1].name = {143, 143, 231}; },
         "save summary: invalid encoded ARM room name"},
        {"room past the zone's table", [](SummaryWorld& w, SaveState&) { w.zoneRooms = 1; },
         "save summary: truncated content record"},
        {"trigger stride", [](SummaryWorld& w, SaveState&) { w.triggers += "x"; },
         "save summary: invalid floor-trigger stride"},
        {"sector-sized request", [](SummaryWorld& w, SaveState&) { w.sectorSizedRequest = true; }, "", 4},
        {"no save point", [](SummaryWorld& w, SaveState&) { w.triggers = OV::Test::BuildFloorTrigger(3, 5); }, "", -1},
        {"two agreeing save points",
         [](SummaryWorld& w, SaveState&) { w.triggers += OV::Test::BuildFloorTrigger(16, 5); }, "", 4},
        {"disagreeing save points",
         [](SummaryWorld& w, SaveState&) { w.triggers += OV::Test::BuildFloorTrigger(16, 6); }, "", -1},
        {"states 0 and 49 are ignored",
         [](SummaryWorld& w, SaveState&) {
             // States 1 to 48 count, giving pictures 0 to 47. If 0 or 49 were counted, they would
             // disagree with 48 and the result would be -1, not 47.
             w.triggers = OV::Test::BuildFloorTrigger(16, 0) + OV::Test::BuildFloorTrigger(16, 49) +
                          OV::Test::BuildFloorTrigger(16, 48);
         },
         "", 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SummaryWorld w;
        SaveState& s = *state_;
        // The state is shared by all cases while the world is built afresh, so the scene that an
        // earlier case changed must be put back. It is the only state field the cases touch.
        s.body.location.scene = 5;
        c.change(w, s);
        // Clears the files of the previous case, so that a room file this case does not write
        // cannot linger. On the first pass there is nothing to remove, which is not an error.
        std::filesystem::remove_all(dir_.Path() / "disc");
        Install(w);
        Core::Result<SaveSummary> r = BuildSaveSummary(s);
        if (c.error.empty()) {
            ASSERT_TRUE(r.Ok()) << r.ErrorText();
            EXPECT_EQ(r->picture, c.picture);
        } else {
            // An unexpected success is compared as "ok", so the failure message shows it and
            // ErrorText is read only from a failed result.
            EXPECT_EQ(r.Ok() ? std::string("ok") : r.ErrorText(), c.error);
        }
    }
}

TEST_F(SaveSummaryTest, EncodedNameRule) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool valid;
    };
    // The end mark may sit in the last of the 32 bytes: 31 characters and then 231 is valid, while
    // 32 characters without an end are not.
    std::vector<uint8_t> endLast(31, 10);
    endLast.push_back(231);
    std::vector<uint8_t> noEnd(32, 10);
    // Code 250 takes the next byte as its argument. As byte 32 it has none, so the name is
    // refused; in {250, 231, 10, 231} the first 231 is the argument and the second ends the name.
    std::vector<uint8_t> argLast(31, 10);
    argLast.push_back(250);
    const std::vector<Case> cases{{{10, 231}, true},         {{143, 143, 231}, false}, {endLast, true},
                                  {noEnd, false},             {argLast, false},         {{10, 229, 231}, false},
                                  {{250, 231, 10, 231}, true}, {{231}, false}};
    for (size_t i = 0; i < cases.size(); ++i) {
        // Zero filled, so a short case is followed by zeros up to the full 32 bytes.
        std::array<uint8_t, 32> name{};
        std::copy(cases[i].bytes.begin(), cases[i].bytes.end(), name.begin());
        EXPECT_EQ(IsValidRoomName(name.data(), 32), cases[i].valid) << "case " << i;
    }
}

// ---- The panel, as the sprite packets it draws ----

struct Sprite {
    int32_t x, y, u, v, w, h;
};
// Global because the packet observer is a plain function with no object to write to. Sprites add
// up over draws until SetUp clears the list.
std::vector<Sprite> g_Sprites;

// Word 0 is skipped. A sprite is four words: command 0x64 in the top byte, then position, texture
// corner and size. Positions are read as signed 16-bit values, so sprites left of or above the
// screen keep negative coordinates.
void RecordSprites(const uint32_t* words, size_t count) {
    for (size_t i = 1; i + 4 < count + 1 && i < count; ++i) {
        if ((words[i] >> 24) != 0x64 || i + 3 >= count) continue;
        g_Sprites.push_back({int16_t(words[i + 1] & 0xFFFF), int16_t(words[i + 1] >> 16), int32_t(words[i + 2] & 0xFF),
                             int32_t((words[i + 2] >> 8) & 0xFF), int32_t(words[i + 3] & 0xFFFF),
                             int32_t(words[i + 3] >> 16)});
        // Together with the loop's own step this moves past all four words, so a sprite's data is
        // never taken for a command.
        i += 3;
    }
}

// The small digits (6 x 10 at v 0) drawn on one line, left to right.
std::string DigitsAt(int32_t y, int32_t fromX, int32_t toX) {
    std::vector<Sprite> line;
    for (const Sprite& s : g_Sprites)
        if (s.w == 6 && s.h == 10 && s.v == 0 && s.y == y && s.x >= fromX && s.x <= toX) line.push_back(s);
    // Sorting by x makes the text independent of the order in which the digits were drawn.
    std::sort(line.begin(), line.end(), [](const Sprite& a, const Sprite& b) { return a.x < b.x; });
    std::string out;
    // Digits are 6 texels apart in the texture, so u 54 is a 9. Each entry ends in a space, and no
    // digits at all give an empty string.
    for (const Sprite& s : line) out += fmt::format("{}@{} ", s.u / 6, s.x);
    return out;
}

class SaveSummaryPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        // The global resources keep only a raw pointer to these bytes, so the vector must not be
        // resized while a test draws.
        iconFile_.assign(kSaveIconFileBytes, 231);
        g_SaveScreenResources.iconFile = iconFile_.data();
        g_SaveScreenResources.loaded = 1;
        g_Sprites.clear();
        SetSavePacketObserver(RecordSprites);
        for (SlotLoadResult& r : rows_) {
            r.status = SlotStatus::Valid;
            r.hasRecord = true;
        }
        for (SaveSummary& s : summaries_) {
            s = EmptySaveSummary();
            // The shortest valid name, one character and the end mark; without a valid name a row
            // shows no details.
            s.roomName[0] = 10;
            s.roomName[1] = 231;
        }
        for (uint32_t& w : g_MapCompletionMask) w = 0xFFFFFFFF;
    }
    // The view only points at the fixture's arrays, and a row and its summary share an index.
    // Tests change the arrays first and then draw.
    void Draw(int32_t fromTitle = 0) {
        SaveRequestView v{};
        v.valid = true;
        v.fromTitle = fromTitle;
        v.rows = rows_.data();
        v.rowCount = 3;
        v.summaries = summaries_.data();
        v.summaryCount = 3;
        DrawSaveSummary(v);
    }
    std::vector<uint8_t> iconFile_;
    std::array<SlotLoadResult, 3> rows_;
    std::array<SaveSummary, 3> summaries_;
};

// The title's set and the in-game set each draw with their own routines (the in-game
// set's sprites through the menu's save sprite); the page they draw is the same.
TEST_F(SaveSummaryPanelTest, TheTitleSetDrawsTheSamePanelAsTheInGameSet) {
    // This test compares pixels in video memory, so packets are not recorded.
    SetSavePacketObserver(nullptr);
    Render::ResetRenderState();
    Render::GetSoftwareGpu().Init();
    // Every texel and palette entry of the save pages nonzero, so every sprite shows.
    const Render::ScreenRect pages{768, 0, 256, 512}, screen{0, 0, 320, 240};
    const std::vector<uint16_t> pattern(size_t(pages.width) * size_t(pages.height), 0x1234);
    Render::UploadVramRect(pages, pattern.data());
    std::array<std::vector<uint16_t>, 2> drawn;
    for (int32_t fromTitle : {0, 1}) {
        Render::ClearVramRect(screen, 0, 0, 0);
        Draw(fromTitle);
        drawn[size_t(fromTitle)].resize(size_t(screen.width) * size_t(screen.height));
        Render::DownloadVramRect(screen, drawn[size_t(fromTitle)].data());
    }
    // Two blank screens would also be equal, so the first must hold a fair number of drawn pixels.
    EXPECT_GT(std::count_if(drawn[0].begin(), drawn[0].end(), [](uint16_t p) { return p != 0; }), 1000);
    EXPECT_TRUE(drawn[1] == drawn[0]);
}

TEST_F(SaveSummaryPanelTest, NumbersAreClampedAndWidened) {
    rows_[0].slot = 99;
    rows_[1].slot = -4;
    // At 60 ticks a second, 100 hours are 100 x 3600 x 60 = 21600000 ticks; one tick less is still
    // 99:59:59.
    rows_[0].record.body.playTicks = 21599999;
    rows_[1].record.body.playTicks = 21600000;
    rows_[2].record.body.playTicks = 99999999999ull;
    rows_[0].record.body.settings.cumulativeSaves = 12345;
    for (int32_t i = 0; i < 361; ++i) rows_[0].record.body.visits.maps[size_t(i / 32)] |= 1u << (i % 32);
    for (int32_t i = 0; i < 360; ++i) rows_[1].record.body.visits.maps[size_t(i / 32)] |= 1u << (i % 32);
    // SetUp sets every mask bit. Here exactly 361 maps are left to count, so that the first row
    // can reach 100 % and the second misses one map.
    for (uint32_t& w : g_MapCompletionMask) w = 0;
    for (int32_t i = 0; i < 361; ++i) g_MapCompletionMask[size_t(i / 32)] |= 1u << (i % 32);
    Draw();
    EXPECT_EQ(DigitsAt(72, 40, 70), "1@50 0@55 0@60 ");   // slot 99 shows as 100
    EXPECT_EQ(DigitsAt(112, 40, 70), "0@55 1@60 ");       // a negative slot shows as 1
    EXPECT_EQ(DigitsAt(89, 260, 310), "9@268 9@273 5@282 9@287 5@296 9@301 ");
    EXPECT_EQ(DigitsAt(129, 260, 310), "1@263 0@268 0@273 0@282 0@287 0@296 0@301 ");
    // Play time stops at 100:59:59, however large the tick count.
    EXPECT_EQ(DigitsAt(169, 260, 310), "1@263 0@268 0@273 5@282 9@287 5@296 9@301 ");
    EXPECT_EQ(DigitsAt(76, 240, 265), "9@242 9@247 9@252 9@257 ");  // 12,345 saves show 9,999
    EXPECT_EQ(DigitsAt(76, 190, 210), "1@192 0@197 0@202 ");        // 361 maps: 100 %
    // 360 of 361 is 99.7 %, rounded down so that 100 % appears only when nothing is missing.
    EXPECT_EQ(DigitsAt(116, 190, 210), "9@192 9@197 ");             // 360 maps: 99 %
}

TEST_F(SaveSummaryPanelTest, RowsWithoutAValidSummaryStillShowTheirSlot) {
    rows_[1].slot = 5;
    summaries_[1].roomName.fill(0);  // the mended page: this row's summary failed
    Draw();
    // The slot is stored from zero and shown from one with at least two digits: 5 appears as 06.
    EXPECT_EQ(DigitsAt(112, 40, 70), "0@55 6@60 ");
    // No details for that row: no play-time digits on its second line.
    EXPECT_EQ(DigitsAt(129, 260, 310), "");
    // The row above still has its play time, so the missing digits belong to the failed row alone.
    EXPECT_NE(DigitsAt(89, 260, 310), "");
}

TEST(SaveSummaryCountTest, MapBit22CountsWhenItOrBit23IsSet) {
    std::array<uint32_t, 16> maps{};
    // No fixture resets the state for this test, so it clears the global mask both before and
    // after use.
    g_MapCompletionMask.fill(0);
    g_MapCompletionMask[1] = 1u << 22;
    // The mask asks only for bit 22 and the save has only bit 23, so the count of 1 comes from the
    // neighbouring bit.
    maps[1] = 1u << 23;
    EXPECT_EQ(CountCompletedMaps(maps), 1);
    maps[1] = 0;
    EXPECT_EQ(CountCompletedMaps(maps), 0);
    g_MapCompletionMask.fill(0);
}

}  // namespace
}  // namespace OV::Game::Save
