/*
 * Runs the title, statistics and time-trial pages of the records screen, one call of
 * RunRecordsPage a frame. Each page takes three page states in a row: the first fills the shared
 * g_RecordEntries, the second slides the page in and takes input, the third slides it out. The
 * setup must come first, because the draw functions read the entries and also change them,
 * stepping their fades and delays. The slide counter runs 0 to 8 and back, and input counts only
 * at 8. The cursors live apart from the entries, so a page reopens where it was left.
 */
#include "game/screens/RecordsPages.h"

#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/screens/ScoreRecords.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"  // calls CloseMenuHelpWindow, DrawMenuCursor, MenuEntry
#include "game/ui/MenuText.h"  // calls DrawAsciiText, DrawGameTextGlyph, MeasureGameTextWidth
#include "game/ui/MenuWindows.h"  // calls DrawMenuWindow, DrawMenuWindowGradient, DrawMenuWindowWithArrow

#include <algorithm>
#include <cstdio>

namespace OV::Game {

// One table serves all three pages, so its contents belong to the page set up last. The fade field
// is a fade level on the two lists but a start delay on the time-trial page.
std::array<TitleRecordEntry, kRecordEntryCount> g_RecordEntries{};
RecordsTexts g_RecordsTexts{};
RecordsScreenState g_RecordsScreen{};
std::array<uint8_t, 8> g_RecordsCursor{};

// Indexed by the selected trial and written in the layout FormatTime produces, so both kinds of
// time look alike.
const std::array<const char*, 8> kTrialReferenceTimes = {"$00:25:00", "$00:30:00", "$00:40:00", "$00:50:00",
                                                         "$01:00:00", "$01:15:00", "$01:00:00", "$01:25:00"};

// Bit i of the titles word decides entry i: a word of 5 (binary 101) gives entries 0 and 2 their
// names, numbered 1 and 3, and the others the unknown texts. The word is made unsigned so that bit
// 31 shifts down cleanly.
void BuildTitleRecordList() {
    const RecordsTexts& t = g_RecordsTexts;
    const uint32_t titles = uint32_t(g_ScoreRecord.titles);
    for (int32_t i = 0; i < kRecordEntryCount; ++i) {
        TitleRecordEntry& e = g_RecordEntries[size_t(i)];
        const bool earned = (titles >> i) & 1u;
        e = {};
        e.number = int16_t(i + 1);
        e.x = 60;
        e.enabled = earned ? 1 : 0;
        e.name = earned ? t.titleNames[size_t(i)] : t.unknownName;
        e.help = earned ? t.titleHelps[size_t(i)] : t.unknownHelp;
    }
}

// Every row is enabled here, and the order must match the row numbers RecordStatOf and
// DrawRecordStatsList test.
void SetupRecordStatsList() {
    g_RecordEntries = {};
    for (int32_t i = 0; i < kRecordStatCount; ++i) {
        TitleRecordEntry& e = g_RecordEntries[size_t(i)];
        e.number = int16_t(i + 1);
        e.x = 16;
        e.enabled = 1;
        e.name = g_RecordsTexts.statLabels[size_t(i)];
        e.help = g_RecordsTexts.statHelps[size_t(i)];
    }
}

void SetupTimeTrialPage() {
    g_RecordEntries = {};
    for (int32_t i = 0; i < kTrialCount; ++i) {
        TitleRecordEntry& e = g_RecordEntries[size_t(i)];
        // Only the low 24 bits hold the time; the bits above carry the round, so they are masked
        // off before the comparison. First place alone decides whether the trial counts as unset.
        const bool unset = (g_ScoreRecord.trials[size_t(i)][0] & 0xFFFFFF) == kNoTrialTime;
        e.x = 194;  // the window's target
        // Delays of 1, 2, 3 and so on make the windows start one frame apart, from the top down.
        e.fade = uint8_t(i + 1);
        e.unset = unset ? 1 : 0;
        e.name = unset ? g_RecordsTexts.unknownName : g_RecordsTexts.trialNames[size_t(i)];
        e.help = unset ? g_RecordsTexts.unknownHelp : g_RecordsTexts.trialHelps[size_t(i)];
    }
}

// Only the entries change here. DrawTimeTrialRecord notices the new x on its next call and sends
// the open windows there, while 255 matches none of its branches, so such an entry never opens a
// window.
void StepRecordItemFades() {
    for (int32_t i = 0; i < kTrialCount; ++i) {
        TitleRecordEntry& e = g_RecordEntries[size_t(i)];
        if (e.fade > 1 && e.fade != 255)
            e.fade = 255;
        else if (e.fade <= 1)
            e.x = 320;
    }
}

// The row picks the source, and the current counts are raised to at least 0 before the unsigned
// cast, where a negative one would become huge. A row outside the table gives a plain 0.
RecordStatValue RecordStatOf(int32_t row, uint32_t clearFlag, int32_t currentChests, int32_t currentRooms) {
    const ScoreRecord& r = g_ScoreRecord;
    switch (row) {
        case 0: return {clearFlag, false};
        case 1: return {r.clearCount, false};  // shown as the clear-time text
        case 2: return {PercentOf(uint64_t(std::max(currentChests, 0)), kChestCount), true};
        case 3: return {PercentOf(r.openedChests, kChestCount), true};
        case 4: return {PercentOf(uint64_t(std::max(currentRooms, 0)), kCountedRooms), true};
        case 5: return {PercentOf(r.mapCompletion, kCountedRooms), true};
        case 6: return {r.maximumChain, false};
        default: break;
    }
    if (row >= 7 && row <= 12) return {r.classKills[size_t(row - 7)], false};
    // Rows 13 to 21 read elements 1 to 9, and element 0 is shown last, on row 22.
    if (row >= 13 && row <= 21) return {r.weaponAttacks[size_t(row - 12)], false};
    if (row == 22) return {r.weaponAttacks[0], false};
    return {0, false};
}

namespace {

using Render::PacketTag;

// The highest first row that still fills eight rows: 24 for the 32 titles and 15 for the 23
// statistics.
constexpr int32_t kTitleLastTop = kRecordEntryCount - 8, kStatsLastTop = kRecordStatCount - 8;
// The trial windows stay open from frame to frame, so they have slots of their own from 10 up,
// clear of slot 0, which the list rows reuse.
constexpr int32_t kTrialWindowFirst = 10;
constexpr uint32_t kGrey = 0x808080, kDarkGrey = 0x505050;

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }

// Called each frame, but opens a text only when the index changes. Leaving a page closes the help
// window and keeps shownHelp, so the slide-out frames of a list do not open it again. The setup
// states put it back to -1.
void ShowHelpOnce(int32_t index, const uint8_t* help) {
    if (g_RecordsScreen.shownHelp == index) return;
    g_RecordsScreen.shownHelp = index;
    if (const auto text = RecordText(help); !text.empty()) ShowMenuHelpText(text);
}

// Marks entry `selected` (its fade 8 when it is enabled, or always) and fades the others.
void SelectEntry(int32_t count, int32_t selected, bool fadeOnlyEnabled) {
    for (int32_t i = 0; i < count; ++i) {
        TitleRecordEntry& e = g_RecordEntries[size_t(i)];
        if (i == selected) {
            // The fade is set only on the frame the entry becomes selected and holds while it
            // stays so. After the cursor moves on, it drops by one a call, from 8 to 0 in eight
            // frames, so this must run once a frame.
            if (e.selected == 0 && (e.enabled != 0 || !fadeOnlyEnabled)) e.fade = 8;
            e.selected = 1;
        } else {
            e.selected = 0;
            if (e.fade > 0) --e.fade;
        }
    }
}

// One row drawn through window 0 as a scratch record, drawn at once and freed.
void DrawScratchRow(int32_t x, int32_t y, int32_t width, std::span<const uint8_t> text, int32_t fade,
                    int32_t arrow, int32_t palette, bool gradient) {
    MenuWindow* w = SetupMenuWindow(0, x, y, width, 0, text);
    if (w == nullptr) return;
    // The fade is held to 0..8 before it is narrowed to a byte.
    w->fadeLevel = uint8_t(std::clamp(fade, 0, 8));
    w->arrowKind = uint8_t(arrow);
    w->textPalette = uint8_t(palette);
    if (arrow != 0 && gradient) DrawMenuWindowGradient(*w);
    else if (arrow != 0) DrawMenuWindowWithArrow(*w);
    else DrawMenuWindow(*w);
    // Freeing the slot at once lets the next row of the same frame set it up again.
    w->state = kWindowFree;
}

// Must be called from a page's running state, since adding one to the page state is what selects
// the matching slide-out state. Triangle wins when both buttons are pressed together.
void LeavePage(bool triangle) {
    Audio::PlaySystemSfx6();
    CloseMenuHelpWindow();
    g_RecordsScreen.exitCode = triangle ? 1 : 0;
    ++g_RecordsScreen.pageState;
}

// Slides the page out; at 0 hands back to the score page (0) or leaves (2).
int32_t SlideOutAndHandBack(void (*draw)(int32_t)) {
    RecordsScreenState& s = g_RecordsScreen;
    if (s.slide > 0) --s.slide;
    draw(s.slide);
    if (s.slide > 0) return 0;
    // The page state is left alone here, so a further call would return 2 again.
    if (s.exitCode != 0) return 2;
    s.pageState = 1;
    return 0;
}

// The trial windows: started (delay 1 or 255 reached after starting) or still waiting.
bool TrialStarted(const TitleRecordEntry& e) { return e.fade <= 1; }

// Takes one byte for each field and prints it in decimal: 0x00011905 becomes "$01:25:05". The top
// byte is ignored.
void FormatTime(char* out, size_t size, uint32_t word) {
    std::snprintf(out, size, "$%02u:%02u:%02u", (word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
}

}  // namespace

std::span<const uint8_t> RecordText(const uint8_t* text) {
    if (text == nullptr) return {};
    size_t n = 0;
    while (n < 96 && text[n] != kTextEnd) ++n;
    // The end code is part of the span: a text of five bytes and its end code gives 6. Without an
    // end code in the first 96 bytes, the span is those 96 bytes.
    return {text, n < 96 ? n + 1 : n};
}

// The selected entry is top + row. The row moves freely between 1 and 6 and the list scrolls
// beyond that, so rows 0 and 7 are reached only at the two ends of the list. The count must be at
// least 1 for the clamp below.
bool NavigateRecordsList(int32_t count, uint8_t& top, uint8_t& row) {
    if (Pressed(kPadCross | kPadTriangle)) {
        LeavePage(Pressed(kPadTriangle));
        return true;
    }
    const int32_t lastTop = std::max(count - 8, 0);
    int32_t t = top, r = row;
    // Up wins when both directions repeat in one frame.
    const bool up = Repeated(kPadUp), down = Repeated(kPadDown) && !up;
    if (t == 0 && r == 0) {
        // Wrapping asks for a new press, not a repeat, so a held button stops at the end of the
        // list. The same holds at the bottom.
        if (Pressed(kPadUp)) t = lastTop, r = 7;
        else if (down) r = 1;
    } else if (t == lastTop && r == 7) {
        if (Pressed(kPadDown)) t = 0, r = 0;
        else if (up) r = 6;
    } else if (up) {
        if (r >= 2) --r;
        else if (t > 0) --t;
        else if (r == 1) r = 0;
    } else if (down) {
        // With 32 entries, down from top 0, row 6 scrolls to top 1, row 6 (entry 7). At top 24
        // nothing is left to scroll, so the row goes to 7, the last entry, 31.
        if (r < 6) ++r;
        else if (t < lastTop) ++t;
        else if (r == 6) r = 7;
    }
    // A list shorter than eight rows would otherwise wrap to a row 7 it does not have.
    r = std::clamp(r, 0, std::min(count, 8) - 1);
    if (t != top || r != row) Audio::PlaySystemSfx4();
    top = uint8_t(t), row = uint8_t(r);
    return false;
}

void DrawRecordDigits(int32_t x, int32_t y, int32_t value, bool highlighted) {
    char digits[8];
    // The clamp keeps the text at two digits: 7 gives "07" and 120 gives "99". The second digit
    // stands 6 pixels to the right.
    std::snprintf(digits, sizeof digits, "%02d", std::clamp(value, 0, 99));
    SetGameTextGlyphStyle(highlighted ? 1 : 0);
    for (int32_t i = 0; i < 2; ++i) DrawGameTextGlyph(digits[i] - '0', x + 6 * i, y, MenuEntry(kMenuLayerFront));
    // The glyph style outlasts the call, so it is put back for whatever text is drawn next.
    SetGameTextGlyphStyle(0);
}

void DrawScoreFrameBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t style) {
    static constexpr uint32_t kStyles[4][2] = {{0x6B4100, 0x330500}, {0x6C8219, 0x262801},
                                               {0x663040, 0x200808}, {0x203840, 0x081010}};
    const auto& c = kStyles[std::clamp(style, 0, 3)];
    PacketTag* entry = MenuEntry(kMenuLayerRows);
    if (PacketTag* p = EmitPacket(entry, 1)) p[1] = 0xE1000260u;
    // The dark outline behind, then the shaded box over it.
    if (PacketTag* p = EmitPacket(entry, 3)) {
        p[1] = 0x60000000u | 0x101010u;
        p[2] = PackScreenXY(x + 2, y + 2);
        p[3] = PackScreenXY(width, height);
    }
    if (PacketTag* p = EmitPacket(entry, 8)) {
        // The first colour goes to both upper corners and the second to both lower ones, so the
        // shade runs from top to bottom.
        p[1] = 0x3A000000u | c[0], p[2] = PackScreenXY(x, y);
        p[3] = c[0], p[4] = PackScreenXY(x + width - 1, y);
        p[5] = c[1], p[6] = PackScreenXY(x, y + height - 1);
        p[7] = c[1], p[8] = PackScreenXY(x + width - 1, y + height - 1);
    }
}

void DrawRecordsLabelBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t style) {
    static constexpr uint32_t kStyles[4][2] = {{0x6B4100, 0x330500}, {0x6C8219, 0x262801},
                                               {0x663040, 0x200808}, {0x203840, 0x081010}};
    const auto& c = kStyles[std::clamp(style, 0, 3)];
    PacketTag* entry = MenuEntry(kMenuLayerRows);
    // Each line runs from the first colour at the left to the second at the right and ends one
    // pixel earlier than the line above, which slants the right edge. A height of 12 gives 11
    // lines, the last one 10 pixels shorter than the first.
    for (int32_t i = 0; i < height - 1; ++i)
        if (PacketTag* p = EmitPacket(entry, 4)) {
            p[1] = 0x50000000u | c[0];
            p[2] = PackScreenXY(x, y + i);
            p[3] = c[1];
            p[4] = PackScreenXY(x + width - i, y + i);
        }
    if (PacketTag* p = EmitPacket(entry, 3)) {
        p[1] = 0x60000000u | 0x101010u;
        p[2] = PackScreenXY(x + 2, y + 2);
        p[3] = PackScreenXY(width, height);
    }
}

void DrawTitleRecordList(int32_t k) {
    uint8_t& top = g_RecordsCursor[0];
    uint8_t& row = g_RecordsCursor[1];
    const int32_t selected = top + row;
    SelectEntry(kRecordEntryCount, selected, true);
    if (selected < kRecordEntryCount) ShowHelpOnce(selected, g_RecordEntries[size_t(selected)].help);
    for (int32_t r = 0; r < 8; ++r) {
        const int32_t i = top + r;
        if (i >= kRecordEntryCount) break;
        const TitleRecordEntry& e = g_RecordEntries[size_t(i)];
        // The rows drop in from above as one stack and each stops at its own place. At k 4 the
        // limit is 76, so rows 0 and 1 rest at 56 and 72 and the others wait at 76; at k 8 it is
        // 168, the place of row 7.
        const int32_t y = std::min(23 * k - 16, 56 + 16 * r);
        // Arrow 1 marks entries above the first visible row, arrow 2 entries below the last.
        const int32_t arrow = r == 0 && top > 0 ? 1 : r == 7 && top != kTitleLastTop ? 2 : 0;
        DrawScratchRow(e.x, y, 200, RecordText(e.name), e.fade, arrow, e.enabled != 0 ? 0 : 3, k == 8);
        DrawRecordDigits(e.x - 14, y + 2, e.number, i == selected);
        if (k == 8 && r == row) DrawMenuCursor(0, PackScreenXY(e.x - 12, y - 8));
    }
}

void DrawRecordStatsList(int32_t k) {
    uint8_t& top = g_RecordsCursor[4];
    uint8_t& row = g_RecordsCursor[5];
    const RecordsScreenState& s = g_RecordsScreen;
    const int32_t selected = top + row;
    SelectEntry(kRecordStatCount, selected, false);
    if (selected < kRecordStatCount) ShowHelpOnce(selected, g_RecordEntries[size_t(selected)].help);
    for (int32_t r = 0; r < 8; ++r) {
        const int32_t i = top + r;
        if (i >= kRecordStatCount) break;
        const TitleRecordEntry& e = g_RecordEntries[size_t(i)];
        // The mirror of the title list: rows rise from 240 and stop at their places, row 0 last,
        // when k 8 brings the limit to 56.
        const int32_t y = std::max(56 + 16 * r, 240 - 23 * k);
        const int32_t arrow = r == 0 && top > 0 ? 1 : r == 7 && top != kStatsLastTop ? 2 : 0;
        DrawScratchRow(e.x, y, 142, RecordText(e.name), e.fade, arrow, 0, k == 8);
        // The value, right-aligned in the second box by a leading skip code.
        std::array<uint8_t, 40> value{};
        std::array<uint8_t, 38> digits{};
        if (i == 1) {
            FormatClearTimeEntry(digits, s.clearFlag, g_ScoreRecord.clearCount, g_ScoreRecord.completionMinutes,
                                 RecordText(g_RecordsTexts.unknownName));
        } else {
            const RecordStatValue v = RecordStatOf(i, s.clearFlag, s.chestCount, s.mapCount);
            if (v.percent) FormatGameTextNumberSuffixed(digits, v.value);
            else FormatGameTextNumber(digits, v.value);
        }
        const int32_t cells = MeasureGameTextWidth(digits);
        value[0] = 250;
        // The line is taken as 22 cells of 6 pixels: a value 3 cells wide is preceded by a skip of
        // 114. A text wider than 22 cells gets no skip.
        value[1] = uint8_t(std::clamp(6 * (22 - cells), 0, 255));
        std::copy(digits.begin(), digits.end(), value.begin() + 2);
        // The value box fades opposite to the label box, so one is at 8 when the other is at 0.
        DrawScratchRow(e.x + 142, y, 142, value, 8 - e.fade, 0, 0, false);
        if (k == 8 && r == row) DrawMenuCursor(0, PackScreenXY(e.x - 12, y - 8));
    }
}

void DrawTimeTrialRecord(int32_t k) {
    // The mask keeps the index inside the eight trials.
    const int32_t selected = g_RecordsCursor[6] & 7;
    bool allIdle = true;
    for (int32_t i = 0; i < kTrialCount; ++i) {
        TitleRecordEntry& e = g_RecordEntries[size_t(i)];
        const int32_t n = kTrialWindowFirst + i;
        // A start delay counts down to 1, where the entry's window is set up (once).
        if (e.fade > 1 && e.fade != 255) {
            --e.fade;
            allIdle = false;
        } else if (const MenuWindow* free = GetMenuWindow(n); e.fade == 1 && free != nullptr && free->state == kWindowFree) {
            // The delay stays at 1 after this, and the window is no longer free, so later frames
            // take the branch below instead.
            if (MenuWindow* w = SetupMenuWindow(n, kMenuScreenRight, 50 + 16 * i, 136, 0, RecordText(e.name))) {
                w->restricted = e.unset;
                w->state = kWindowSlideX;
                w->targetX = e.x;
            }
            allIdle = false;
        } else if (TrialStarted(e)) {
            if (MenuWindow* w = GetMenuWindow(n); w != nullptr && w->state != kWindowFree) {
                // This is how a changed entry x reaches an open window, which then slides to it.
                if (w->targetX != e.x) w->targetX = e.x, w->state = kWindowSlideX;
                if (w->state != kWindowAtRest) allIdle = false;
            }
        }
    }
    // Cursor, help and reference time wait until every window rests and the page is fully in. On
    // leaving, the windows are sent off before this test, so these parts vanish at once.
    const bool ready = allIdle && k == 8;
    if (ready) {
        for (int32_t i = 0; i < kTrialCount; ++i)
            if (MenuWindow* w = GetMenuWindow(kTrialWindowFirst + i)) w->selected = i == selected ? 1 : 0;
        ShowHelpOnce(selected, g_RecordEntries[size_t(selected)].help);
        DrawMenuCursor(0, PackScreenXY(182, 42 + 16 * selected));
    }
    // The left column moves 16 pixels a step, from 0 to 128, so the heading at o - 120 travels
    // from -120 to 8.
    const int32_t o = 16 * k;
    DrawAsciiText("PLAYER TIME", PackScreenXY(o - 120, 32), kGrey, nullptr);
    DrawScoreFrameBox(o - 128, 32, 96, 12, 1);
    static constexpr const char* kPlaces[3] = {"1ST", "2ND", "3RD"};
    for (int32_t place = 0; place < 3; ++place) {
        const int32_t y = 50 + 30 * place;
        DrawAsciiText(kPlaces[place], PackScreenXY(o - 104, y), kGrey, nullptr);
        const uint32_t word = g_ScoreRecord.trials[size_t(selected)][size_t(place)];
        if ((word & 0xFFFFFF) == kNoTrialTime) {
            DrawAsciiText("$--:--:--", PackScreenXY(o - 40, y), kDarkGrey, nullptr);
        } else {
            char text[24];
            FormatTime(text, sizeof text, word);
            DrawAsciiText(text, PackScreenXY(o - 40, y), kGrey, nullptr);
            // Bits 24 to 30 hold the round less one: a word of 0x02011905 shows round 3.
            std::snprintf(text, sizeof text, "ROUND    %u", ((word >> 24) & 0x7F) + 1);
            DrawAsciiText(text, PackScreenXY(o - 60, y + 12), kGrey, nullptr);
        }
    }
    DrawScoreFrameBox(o - 112, 50, 128, 84, 2);
    DrawAsciiText("REFERENCE TIME", PackScreenXY(o - 120, 140), kGrey, nullptr);
    DrawScoreFrameBox(o - 128, 140, 112, 12, 1);
    if (ready) {
        if (g_RecordEntries[size_t(selected)].unset != 0)
            DrawAsciiText("$--:--:--", PackScreenXY(88, 158), kDarkGrey, nullptr);
        else
            DrawAsciiText(kTrialReferenceTimes[size_t(selected)], PackScreenXY(88, 158), kGrey, nullptr);
    }
    DrawScoreFrameBox(o - 112, 158, 128, 12, 2);
}

int32_t RunRecordsPage() {
    RecordsScreenState& s = g_RecordsScreen;
    switch (s.pageState) {
        case 4:
        case 7:
        case 10:
            // The setup frame draws nothing. It clears the help state so that the first drawn
            // frame shows the help of the entry the cursor was left on.
            ResetMenuHelpWindow();
            s.shownHelp = -1;
            if (s.pageState == 4) BuildTitleRecordList();
            else if (s.pageState == 7) SetupRecordStatsList();
            else SetupTimeTrialPage();
            s.slide = 0;
            ++s.pageState;
            return 0;
        case 5:
            // Tested before the counter moves, so the first input is taken on the frame after the
            // page is drawn fully in. A leave changes the page state, yet the page is still drawn
            // this frame.
            if (s.slide == 8) NavigateRecordsList(kRecordEntryCount, g_RecordsCursor[0], g_RecordsCursor[1]);
            if (s.slide < 8) ++s.slide;
            DrawTitleRecordList(s.slide);
            return 0;
        case 8:
            if (s.slide == 8) NavigateRecordsList(kRecordStatCount, g_RecordsCursor[4], g_RecordsCursor[5]);
            if (s.slide < 8) ++s.slide;
            DrawRecordStatsList(s.slide);
            return 0;
        case 11: {
            uint8_t& selected = g_RecordsCursor[6];
            if (s.slide == 8) {
                if (Repeated(kPadUp)) {
                    selected = uint8_t((selected + 7) % 8);
                    Audio::PlaySystemSfx4();
                } else if (Repeated(kPadDown)) {
                    selected = uint8_t((selected + 1) % 8);
                    Audio::PlaySystemSfx4();
                }
                if (Pressed(kPadCross | kPadTriangle)) {
                    // Must come before the draw below, which starts the windows sliding out in
                    // this same frame.
                    StepRecordItemFades();
                    LeavePage(Pressed(kPadTriangle));
                }
            }
            if (s.slide < 8) ++s.slide;
            DrawTimeTrialRecord(s.slide);
            return 0;
        }
        case 6: return SlideOutAndHandBack(DrawTitleRecordList);
        case 9: return SlideOutAndHandBack(DrawRecordStatsList);
        case 12: {
            if (s.slide > 0) --s.slide;
            DrawTimeTrialRecord(s.slide);
            if (s.slide > 0) return 0;
            // Unlike the list rows, these windows outlive the frame, so they are hidden once the
            // slide has reached 0, whichever way the page is left.
            for (int32_t i = 0; i < kTrialCount; ++i)
                if (TrialStarted(g_RecordEntries[size_t(i)])) HideMenuWindow(kTrialWindowFirst + i);
            if (s.exitCode != 0) return 2;
            s.pageState = 1;
            return 0;
        }
        default: return 0;
    }
}

// Also clears the cursors, which otherwise survive from one opening to the next, and the text
// pointers, after which RecordText gives empty spans. shownHelp returns to its default of -1.
void ResetRecordsPagesState() {
    g_RecordEntries = {};
    g_RecordsTexts = {};
    g_RecordsScreen = {};
    g_RecordsCursor = {};
}

}  // namespace OV::Game
