/*
 * Splits a list of targets into pages and shows the current page as two columns of sliding labels,
 * with highlights on the targeted actors. BindTargets builds the page spans and ShowPage points
 * the shared g_TargetSphere at one of them; the cursor and the rows in the columns are indices
 * within that page. SplitTargetColumns must run before InitTargetLabel, which reads its rows, and
 * StepTargetLabels then moves and draws the labels on each call. Text comes from the name and help
 * tables through TableText.
 */
#include "game/combat/TargetPages.h"

#include "core/CrashHandler.h"
#include "core/Log.h"
#include "game/base/InGameState.h"
#include "game/base/Pads.h"
#include "game/base/ViewContext.h"
#include "game/field/Actors.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/GameText.h"  // calls GameTextCodeLength
#include "game/ui/MenuText.h"  // calls DrawAsciiText, DrawGameTextGlyph
#include "game/ui/MenuWindows.h"  // calls ComputeMenuWindowShade
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

namespace OV::Game {

TargetPages g_TargetPages;
TargetColumns g_TargetColumns{};
// Distances from a label's resting place. StepTargetLabels reads entries 1 to 16 and needs them in
// rising order, as it searches for the label's present distance and steps to the entry before it.
uint8_t g_TargetSlideTable[17] = {};
TextTable g_TargetNameTable{};
TextTable g_TargetHelpTable{};
uint8_t g_TargetWindowPhase = 0;
bool g_TargetWindowFresh = true;

namespace {

const uint8_t kEmptyText[1] = {0};

[[noreturn]] void FatalPages(const std::string& text) {
    Core::FatalStop("targeting.page", text);
}

// Needs a bound g_TargetSphere. A cursor still inside the new page is kept; 255 means no target,
// and since it exceeds a real page's count it becomes 0 once there are entries again.
void ShowPage(uint32_t page) {
    TargetSphereDisplay& d = *g_TargetSphere;
    TargetPages& p = g_TargetPages;
    p.page = page;
    if (p.pages.empty()) {
        d.visibleCount = 0;
        d.pageEntries = p.entries;
    } else {
        d.visibleCount = static_cast<int8_t>(p.pages[page].count);
        d.pageEntries = p.entries + p.pages[page].first;
    }
    if (d.visibleCount <= 0)
        d.cursor = 255;
    else if (d.cursor >= static_cast<uint8_t>(d.visibleCount))
        d.cursor = 0;
    g_TargetWindowPhase = 0;
    g_TargetWindowFresh = true;
}

int32_t PageCount(uint8_t id) {
    const TargetSphereDisplay& d = *g_TargetSphere;
    int32_t n = 0;
    for (int32_t i = 0; i < d.visibleCount; ++i) n += d.pageEntries[i].targetId == id ? 1 : 0;
    return n;
}

TargetColumn& Shorter() {
    return g_TargetColumns.b.length < g_TargetColumns.a.length ? g_TargetColumns.b : g_TargetColumns.a;
}

// Adds the page entries of one target to the shorter column, as one group.
void AddGroup(uint8_t id) {
    const TargetSphereDisplay& d = *g_TargetSphere;
    // The column is chosen once for the whole group, so a target's entries stay together. Equal
    // lengths go to column A.
    TargetColumn& c = Shorter();
    int32_t first = -1;
    for (int32_t i = 0; i < d.visibleCount; ++i) {
        if (d.pageEntries[i].targetId != id) continue;
        if (c.length >= kColumnRows) {
            Core::LogFormat(Core::LogLevel::Warn, "targeting.page", "column full: entry {} of target {} not listed", i,
                            id);
            break;
        }
        if (first < 0) first = c.length;
        c.rows[c.length++] = static_cast<uint8_t>(i);
    }
    if (first < 0) return;
    if (c.groupCount < kColumnGroups)
        c.groups[c.groupCount++] = {c.rows[first], id};
}

Render::PacketTag* Take(uint32_t words) {
    ViewContext& view = *GetViewContext();
    auto* packet = reinterpret_cast<Render::PacketTag*>(view.packetCursor);
    // The length in the tag leaves out the tag word itself: Take(4) moves the cursor by 16 bytes
    // and stores 3.
    view.packetCursor += 4 * words;
    packet[0] = Render::WithLength(0, words - 1);
    return packet;
}
// x is cut to 16 bits so that a negative value such as -4 does not spill into the y half.
uint32_t Xy(int32_t x, int32_t y) { return (static_cast<uint32_t>(y) << 16) | static_cast<uint16_t>(x); }

void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    Render::PacketTag* p = Take(4);
    p[1] = 0x42000000u | (colour & 0xFFFFFF);
    p[2] = Xy(x0, y0);
    p[3] = Xy(x1, y1);
    Render::LinkPacket(GetViewContext()->overlayEntry, p);
}

// The leader line from the target's screen point to the label, diagonally then level,
// in 16 parts: those within 16 steps behind the head are drawn, brightest at the head.
void DrawLeaderLine(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t step) {
    const int32_t dy = toY - fromY;
    // The level part is at most as long as the height difference. From (100, 100) to (200, 140)
    // the bend is at x 160, so the slanted part measures 60 + 40 = 100 and the level part 40. If
    // the label is nearer than that, the line first runs straight up or down.
    const int32_t bendX = toX > fromX ? std::max(fromX, toX - std::abs(dy)) : std::min(fromX, toX + std::abs(dy));
    const int32_t diagonal = std::abs(bendX - fromX) + std::abs(dy), level = std::abs(toX - bendX);
    const int32_t total = std::max(1, diagonal + level);
    const auto at = [&](int32_t i, int32_t& x, int32_t& y) {
        const int32_t d = total * i / 16;
        if (d <= diagonal && diagonal > 0) {
            x = fromX + (bendX - fromX) * d / diagonal;
            y = fromY + dy * d / diagonal;
        } else {
            x = bendX + (toX - bendX) * (d - diagonal) / std::max(1, level);
            y = toY;
        }
    };
    for (int32_t i = 0; i < 16; ++i) {
        if (i < step - 16 || i > step) continue;
        const int32_t k = i - step;
        const uint32_t rg = static_cast<uint32_t>(std::clamp(0xC0 + 12 * k, 0, 255));
        // The head, k = 0, has red and green 192 and blue 255; at k = -16 they have fallen to 0
        // and 32, so the tail ends in dark blue.
        const uint32_t b = static_cast<uint32_t>(std::clamp((0xFF0000 + 0xDF000 * k) >> 16, 0, 255));
        int32_t x0, y0, x1, y1;
        at(i, x0, y0);
        at(i + 1, x1, y1);
        Line(x0, y0, x1, y1, rg | rg << 8 | b << 16);
    }
}

void DrawTargetLabel(TargetLabel& l) {
    ViewContext& view = *GetViewContext();
    if (view.packetCursor == nullptr || view.overlayEntry == nullptr) return;
    // A highlighted label holds the full value of 8. Otherwise fade loses one per drawn call, so
    // the plate fades out after the highlight leaves.
    const int32_t e = l.highlight != 0 ? 8 : l.fade;
    if (l.highlight == 0 && l.fade > 0) --l.fade;
    const bool left = l.x < 160;
    const int32_t y = l.y + g_TargetColumns.offset;
    // The name, then the shaded plate with its shadow.
    int32_t gx = l.x + 6 + (left ? 60 : 0);
    if (l.text != nullptr)
        for (int32_t i = 0; i < 24 && l.text[i] != 0 && l.text[i] < 229; ++i)
            gx = DrawGameTextGlyph(l.text[i], gx, y - 1, view.overlayEntry);
    const uint32_t inner = ComputeMenuWindowShade(8 - e, l.shade * 8, 128), outer = ComputeMenuWindowShade(e, l.shade * 8, 128);
    const uint32_t nearEdge = left ? outer : inner, farEdge = left ? inner : outer;
    Render::PacketTag* quad = Take(9);
    quad[1] = 0x3A000000u | (nearEdge & 0xFFFFFF);
    quad[2] = Xy(l.x, y);
    quad[3] = farEdge & 0xFFFFFF;
    quad[4] = Xy(l.x + 72, y);
    quad[5] = nearEdge & 0xFFFFFF;
    quad[6] = Xy(l.x, y + 8);
    quad[7] = farEdge & 0xFFFFFF;
    quad[8] = Xy(l.x + 72, y + 8);
    Render::LinkPacket(view.overlayEntry, quad);
    Render::PacketTag* shadow = Take(4);
    shadow[1] = 0x62000000u;
    shadow[2] = Xy(l.x + (left ? 2 : 0), y + 2);
    shadow[3] = Xy(left ? 74 : 72, 8);
    Render::LinkPacket(view.overlayEntry, shadow);
    if (l.highlight == 0) return;
    ApplyViewMatrix();
    uint32_t xy = 0, flags = 0;
    int32_t cue = 0;
    // A point that does not project to a positive depth gets no leader line.
    if (Render::TransformPerspectiveFull({l.pointX, l.pointY, l.pointZ, 0}, xy, cue, flags) <= 0) return;
    const int32_t px = static_cast<int16_t>(xy & 0xFFFF), py = static_cast<int16_t>(xy >> 16);
    // The line meets the plate at its inner edge, halfway down its 8 rows.
    const int32_t tx = left ? l.x + 71 : l.x, ty = y + 4;
    DrawLeaderLine(px, py, tx, ty, l.lineStep - 2);
    // A second line follows the first 16 steps behind: at lineStep 18 the first head is at 16,
    // just past the last part, and the second starts at 0.
    if (l.lineStep > 17) DrawLeaderLine(px, py, tx, ty, (l.lineStep + 14) & 31);
}

}  // namespace

// Returns kEmptyText, never null, for a missing table, a bad index or offset, or text without an
// end inside the table. InitTargetLabel relies on this when it reads the first code unchecked.
const uint8_t* TableText(const TextTable& table, uint32_t index) {
    if (table.data == nullptr || table.offsets == nullptr || index >= table.count) return kEmptyText;
    const uint32_t at = table.offsets[index];
    if (at >= table.length) return kEmptyText;
    // The text must end inside the table; a code's operand (which may be 0) ends nothing.
    for (uint32_t i = at; i < table.length; i += static_cast<uint32_t>(GameTextCodeLength(table.data[i])))
        if (table.data[i] == 0 || table.data[i] == 231) return table.data + at;
    return kEmptyText;
}

void ResetTargetPages() {
    g_TargetPages.pages.clear();
    g_TargetPages.entries = nullptr;
    g_TargetPages.total = 0;
    g_TargetPages.page = 0;
}

// Keeps the caller's entries pointer without copying, so the array must outlive the binding. The
// limit of 255 keeps the highest index at 254, leaving 255 free to mean no target.
void BindTargets(int32_t count, TargetEntry* entries, int32_t groupConfirm) {
    ResetTargetPages();
    if (g_TargetSphere == nullptr) {
        Core::LogFormat(Core::LogLevel::Debug, "targeting.page", "no active sphere for target binding");
        return;
    }
    if (count > 255 || count < 0 || (entries == nullptr && count > 0))
        FatalPages(fmt::format("invalid targets count={} data={}", count, entries != nullptr ? 1 : 0));
    TargetPages& p = g_TargetPages;
    p.entries = entries;
    p.total = static_cast<uint32_t>(count);
    int32_t b = 0;
    while (b < count) {
        int32_t end = b;
        // Adds whole runs of equal targetId until the next would not fit. With a capacity of 24,
        // runs of 10, 10 and 6 give pages of 20 and 6. Only neighbouring entries form a run, and
        // the capacity check guarantees that at least one run fits, so the outer loop always
        // advances.
        while (end < count) {
            int32_t g = end + 1;
            while (g < count && entries[g].targetId == entries[end].targetId) ++g;
            if (g - end > kTargetPageCapacity) FatalPages("actor group exceeds visible capacity");
            if (g - b > kTargetPageCapacity) break;
            end = g;
        }
        p.pages.push_back({static_cast<uint32_t>(b), static_cast<uint32_t>(end - b)});
        b = end;
    }
    g_TargetSphere->groupConfirm = static_cast<uint8_t>(groupConfirm);
    ShowPage(0);
}

int32_t PageTargets(int32_t direction) {
    if (direction != -1 && direction != 1) FatalPages(fmt::format("invalid page direction={}", direction));
    TargetPages& p = g_TargetPages;
    if (p.pages.size() < 2 || g_TargetSphere == nullptr) return 0;
    // Must come before ShowPage: in group mode the highlights to clear are found through the old
    // page's entries.
    UpdateTargetHighlights(1);
    const uint32_t count = static_cast<uint32_t>(p.pages.size());
    // Wraps at both ends: of three pages, going back from page 0 leads to 2 and forward from 2 to
    // 0.
    const uint32_t page = direction == -1 ? (p.page != 0 ? p.page : count) - 1 : (p.page + 1) % count;
    for (TargetLabel& l : g_TargetSphere->labels) l = TargetLabel{};
    g_TargetSphere->cursor = 0;
    ShowPage(page);
    Core::LogFormat(Core::LogLevel::Info, "targeting.page", "page={}/{} first={} visible={} total={}", page + 1, count,
                    p.pages[page].first, p.pages[page].count, p.total);
    return 1;
}

bool CanPageTargets() {
    return g_TargetPages.pages.size() > 1 && g_TargetSphere != nullptr && g_TargetSphere->visibleCount > 0 &&
           g_InGameMode == kModeAction && (g_InGameSubMode == 1 || g_InGameSubMode == 3);
}

int32_t HandleTargetPageButtons() {
    const uint32_t shoulders = g_Pads.pressed & 0xC;
    int32_t changed = 0;
    // Both shoulder buttons pressed at once give 12, which matches neither test and changes
    // nothing.
    if (shoulders == 4) changed = PageTargets(-1);
    if (shoulders == 8) changed = PageTargets(1);
    if (changed != 0) Audio::PlaySystemSfx4();
    return changed;
}

int32_t PageToGlobalIndex(int32_t index) {
    if (index == 255) return 255;
    const TargetPages& p = g_TargetPages;
    if (p.pages.empty() || index < 0 || static_cast<uint32_t>(index) >= p.pages[p.page].count)
        FatalPages(fmt::format("invalid local target index={}", index));
    // Local index 3 on a page that starts at 20 becomes 23.
    return static_cast<int32_t>((p.pages[p.page].first + static_cast<uint32_t>(index)) & 0xFF);
}

int32_t CheckTargetPreviewIndex(int32_t index) {
    if (index < 0 || index >= 255) {
        Core::FatalStopFormat("targeting", "target preview index exceeds capacity: {}", index);
    }
    return index;
}

TargetPageSnapshot SnapshotTargetPage() {
    const TargetPages& p = g_TargetPages;
    if (p.pages.empty() || g_TargetSphere == nullptr) return {0, 0, 0, 0, 0, -1};
    const TargetSphereDisplay& d = *g_TargetSphere;
    const TargetPageSpan& s = p.pages[p.page];
    // The cursor is reported as an index into the whole list, or -1 if nothing is selected.
    const int32_t cursor = d.cursor == 255 || d.cursor >= s.count ? -1 : static_cast<int32_t>(s.first + d.cursor);
    return {p.total, p.page + 1, static_cast<uint32_t>(p.pages.size()), s.first, s.count, cursor};
}

void DrawTargetPageIndicator() {
    const TargetPages& p = g_TargetPages;
    if (p.pages.size() < 2) return;
    const std::string text = fmt::format("L1  {}/{}  R1", p.page + 1, p.pages.size());
    DrawAsciiText(text.c_str(), (32u << 16) | 112u, 0x808080, GetViewContext()->overlayEntry);
}

int32_t SplitTargetColumns() {
    g_TargetColumns = TargetColumns{};
    if (g_TargetSphere == nullptr) return 0;
    const TargetSphereDisplay& d = *g_TargetSphere;
    // Placing the largest groups first keeps the columns even. Groups of 6, 4 and 3 put 6 rows in
    // A and 7 in B; the longest then takes 77 of 176 lines, so the offset is 49.
    for (int32_t k = 6; k >= 1; --k)
        for (uint8_t id = 0; id < 16; ++id)
            if (PageCount(id) == k) AddGroup(id);
    // Position targets in page order; an id met again is added again.
    for (int32_t i = 0; i < d.visibleCount; ++i)
        if (d.pageEntries[i].targetId > 15) {
            const uint8_t id = d.pageEntries[i].targetId;
            bool first = true;
            // AddGroup takes every entry of the id at once, so only the first entry with that id
            // may call it.
            for (int32_t j = 0; j < i; ++j) first = first && d.pageEntries[j].targetId != id;
            if (first) AddGroup(id);
        }
    const int32_t longest = std::max(g_TargetColumns.a.length, g_TargetColumns.b.length);
    g_TargetColumns.offset = (176 - 11 * longest) / 2;
    return g_TargetColumns.offset;
}

// Column A's rows use labels 0.., column B's 23 down: a page of 24 never makes them meet.
int32_t LabelIndex(int32_t row, int32_t column) { return column == 0 ? row : kTargetLabelCount - 1 - row; }

// Rows of a column must be set up in rising order, because the shade is derived from the label of
// the row before.
void InitTargetLabel(int32_t row, int32_t state, int32_t column) {
    if (g_TargetSphere == nullptr || row < 0) return;
    TargetSphereDisplay& d = *g_TargetSphere;
    const TargetColumn& c = column == 0 ? g_TargetColumns.a : g_TargetColumns.b;
    if (row >= c.length || row >= kTargetLabelCount) return;
    TargetLabel& l = d.labels[LabelIndex(row, column)];
    l = TargetLabel{};
    const TargetEntry& e = d.pageEntries[c.rows[row]];
    l.state = static_cast<uint8_t>(state);
    // Both columns start just outside the screen: A at the right border, B one plate width of 72
    // left of it.
    l.x = column == 0 ? 320 : -72;
    l.y = static_cast<uint8_t>(row * 11 + 32);
    l.pointX = e.x;
    l.pointY = e.y;
    l.pointZ = e.z;
    l.pointW = e.w;
    const uint8_t* name = TableText(g_TargetNameTable, e.nameIndex);
    // Column A skips the first code of the name. The test keeps an empty name from being read past
    // its end.
    l.text = (column == 0 && name[0] != 0) ? name + 1 : name;
    // The shade alternates per target; column B starts from 1.
    if (row == 0) {
        l.shade = column == 0 ? 0 : 1;
    } else {
        const TargetLabel& prev = d.labels[LabelIndex(row - 1, column)];
        const uint8_t prevId = d.pageEntries[c.rows[row - 1]].targetId;
        l.shade = prevId == e.targetId ? prev.shade : static_cast<uint8_t>(prev.shade ^ 1);
    }
}

void StepTargetLabels() {
    if (g_TargetSphere == nullptr) return;
    const uint8_t* t = g_TargetSlideTable;
    for (TargetLabel& l : g_TargetSphere->labels) {
        // The state gives the side to rest on, so its effect depends on where the label is: on the
        // right half kLabelRight brings it in to x 248, on the left half it drives the label out
        // by 32 a step.
        if (l.state == kLabelRight) {
            if (l.x < 160) {
                l.x = static_cast<int16_t>(l.x - 32);
            } else if (l.x <= 248 + t[1]) {
                l.x = 248;
                l.state = kLabelSettled;
            } else if (l.x > 248 + t[16]) {
                l.x = static_cast<int16_t>(248 + t[16]);
            } else {
                // Finds the first entry not below the present distance and moves to the one before
                // it. A label at 248 + t[5] goes to 248 + t[4], and the first branch settles it
                // once t[1] is reached.
                int32_t k = 2;
                while (k < 15 && 248 + t[k] < l.x) ++k;
                l.x = static_cast<int16_t>(248 + t[k - 1]);
            }
        } else if (l.state == kLabelLeft) {
            if (l.x >= 160) {
                l.x = static_cast<int16_t>(l.x + 32);
            } else {
                const int32_t d = -l.x - 4;
                if (d <= t[1]) {
                    l.x = -4;
                    l.state = kLabelSettled;
                } else if (d > t[16]) {
                    l.x = static_cast<int16_t>(-4 - t[16]);
                } else {
                    int32_t k = 2;
                    while (k < 15 && t[k] < d) ++k;
                    l.x = static_cast<int16_t>(-4 - t[k - 1]);
                }
            }
        }
        if (l.state == kLabelOff) continue;
        // Tested after the move, so a new label at 320 is brought in before it could count as
        // gone. A settled one leaving to the right is drawn at 280 and 312 and switched off at
        // 344.
        if (l.x + 126 < 0 || l.x + 126 > 445)
            l.state = kLabelOff;
        else
            DrawTargetLabel(l);
    }
}

void SlideOutTargetLabels() {
    if (g_TargetSphere == nullptr) return;
    // Column A sits on the right half, column B on the left: each leaves by its own edge.
    for (TargetLabel& l : g_TargetSphere->labels)
        if (l.state != kLabelOff) l.state = l.x >= 160 ? kLabelLeft : kLabelRight;
}

// Labels that are off count as settled, so this turns true after sliding in and after sliding out.
bool AreTargetLabelsSettled() {
    if (g_TargetSphere == nullptr) return true;
    for (const TargetLabel& l : g_TargetSphere->labels)
        if (l.state == kLabelRight || l.state == kLabelLeft) return false;
    return true;
}

void UpdateTargetHighlights(int32_t flags) {
    if (g_TargetSphere == nullptr) return;
    TargetSphereDisplay& d = *g_TargetSphere;
    if (d.groupConfirm == 0) {
        if (d.cursor == 255 || d.pageEntries == nullptr) return;
        // Uses the remembered id and part, because the cursor may already point at another entry.
        // Ids from 16 up are not actors and carry no highlight.
        if ((flags & 1) != 0 && d.previousId < 16) {
            ClearActorHighlightBit(d.previousId, d.previousPart);
            SetActorFixedLight(d.previousId, nullptr);
        }
        if ((flags & 2) != 0) {
            const TargetEntry& e = d.pageEntries[d.cursor];
            d.previousId = e.targetId;
            d.previousPart = e.part;
            if (e.targetId < 16) {
                SetActorHighlightBit(e.targetId, e.part);
                SetActorFixedLight(e.targetId, reinterpret_cast<const uint8_t*>(&d.highlightColour));
            }
        }
        return;
    }
    // In group mode the whole page is lit, so a request to clear the old target and set the new
    // one has nothing to change.
    if (flags == 3) return;
    for (int32_t i = 0; i < d.visibleCount; ++i) {
        const TargetEntry& e = d.pageEntries[i];
        if (e.targetId >= 16) continue;
        if (flags == 1) ClearActorHighlightBit(e.targetId, e.part);
        if (flags == 2) SetActorHighlightBit(e.targetId, e.part);
    }
}

const uint8_t* StatusIconText(uint32_t status) {
    for (int32_t p = 0; p < 12; ++p) {
        // Reads bits 5 to 28 as twelve pairs, and the lowest pair with a bit set decides. Bit 8
        // alone is the upper bit of pair 1, giving text 39 + 2 + 1 = 42; if both bits are set, the
        // lower one wins.
        const uint32_t pair = (status >> (5 + 2 * p)) & 3;
        if (pair == 0) continue;
        return TableText(g_TargetHelpTable, static_cast<uint32_t>(39 + 2 * p + ((pair & 1) ? 0 : 1)));
    }
    return kEmptyText;
}

void ResetTargetPagesState() {
    ResetTargetPages();
    g_TargetNameTable = {};
    g_TargetHelpTable = {};
    std::fill(std::begin(g_TargetSlideTable), std::end(g_TargetSlideTable), uint8_t{0});
    // Clearing the vector keeps its storage, so this asks for that to be released as well.
    g_TargetPages.pages.shrink_to_fit();
    g_TargetColumns = TargetColumns{};
    g_TargetWindowPhase = 0;
    g_TargetWindowFresh = true;
}

}  // namespace OV::Game
