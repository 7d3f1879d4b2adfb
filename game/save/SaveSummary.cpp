/*
 * Turns a saved game into the short summary the slot list shows, and draws that list. Building
 * follows a chain through the extracted content: the area map gives the room name, the zone's room
 * table gives a disc sector, and the room file found there gives the save-point picture; a broken
 * link ends the build with an error. Drawing works from the request view and the loaded icon file.
 * Both halves use the same name check, so a summary without a usable name shows as unavailable
 * instead of as stray glyphs.
 */
#include "game/save/SaveSummary.h"

#include "content/ContentStore.h"
#include "core/Log.h"
#include "game/base/ScoreRecord.h"
#include "game/field/Minimap.h"
#include "game/save/SaveScreenResources.h"
#include "game/save/SaveScreenWindows.h"
#include "game/ui/DrawingServices.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fmt/format.h>

namespace OV::Game::Save {

namespace {

// 4 MiB, inclusive. The limit is compared with the entry's recorded size, so an oversized file is
// refused before it is read.
constexpr uint32_t kSummaryFileLimit = 4194304;
// Ends with the terminator 231 and is shorter than the 32-byte name field; the rest of the field
// keeps the zeros from EmptySaveSummary.
constexpr std::array<uint8_t, 11> kNewGameName{12, 21, 14, 10, 27, 143, 16, 10, 22, 14, 231};

Core::Error Fail(std::string_view what) { return Core::MakeError(fmt::format("save summary: {}", what)); }

// Does no bounds check: the caller must have proved that at + 4 lies inside the buffer. The memcpy
// allows offsets that are not aligned.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
int32_t S32(const std::vector<uint8_t>& b, size_t at) { return int32_t(U32(b, at)); }
int16_t S16(const std::vector<uint8_t>& b, size_t at) {
    int16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

}  // namespace

// The picture has to be set to -1 because 0 is a real picture. The zero name fails
// IsValidRoomName, since 32 zero bytes hold no terminator, and that is how the panel recognises an
// empty summary.
SaveSummary EmptySaveSummary() {
    SaveSummary s{};
    s.picture = -1;
    return s;
}

Core::Result<std::vector<uint8_t>> ReadSummaryContentFile(const Content::ContentStore& store, std::string_view path) {
    const Content::ContentEntry* entry = store.FindByPath(path);
    if (entry == nullptr) return Fail(fmt::format("missing {}", path));
    if (entry->form != "raw" || entry->size > kSummaryFileLimit) return Fail(fmt::format("unsupported {}", path));
    return store.ReadFile(*entry);
}

// Needs a 231 inside length and at least one visible glyph before it; 143 is allowed but does not
// count as visible. So {10, 231} passes and {143, 231} fails. Bytes after the terminator are not
// looked at.
bool IsValidRoomName(const uint8_t* bytes, size_t length) {
    bool glyph = false;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = bytes[i];
        if (c <= 228) {
            if (c != 143) glyph = true;
            continue;
        }
        // These codes take one operand byte, which is skipped unread. An operand of 231 therefore
        // does not end the name: {250, 231} runs out of bytes and is refused.
        if (c == 248 || c == 250 || c == 251) {
            if (i + 1 >= length) return false;
            ++i;
            continue;
        }
        if (c == 231) return glyph;
        return false;
    }
    return false;
}

Core::Result<SaveSummary> BuildSaveSummary(const SaveState& state) {
    SaveSummary summary = EmptySaveSummary();
    // A new-game entry has a fixed name and no picture, so it is answered before the content store
    // is needed.
    if (state.hasNewGameEntry == 1) {
        std::copy(kNewGameName.begin(), kNewGameName.end(), summary.roomName.begin());
        return summary;
    }
    const Content::ContentStore* store = Content::InstalledContentStore();
    if (store == nullptr) return Fail("extracted content is not open");
    const uint32_t zone = state.body.location.zone, room = state.body.location.room, scene = state.body.location.scene;
    if (scene >= 32) return Fail("unsupported map scene");
    const std::string armPath = scene == 0 ? std::string("SMALL/DUMMY.ARM") : fmt::format("SMALL/SCEN{:03}.ARM", scene);

    // The area map: room records, the map scene, then one 36-byte name per room.
    Core::Result<std::vector<uint8_t>> arm = ReadSummaryContentFile(*store, armPath);
    if (!arm) return std::move(arm).TakeError();
    const std::vector<uint8_t>& a = *arm;
    if (a.size() < 4) return Fail("truncated content record");
    // Widened to 64 bits so that the products with 12 and 36 below cannot wrap, whatever count the
    // file claims.
    const uint64_t count = U32(a, 0);
    uint32_t sceneEnd = 0;
    if (!MinimapScene::Parse(a, false, nullptr, &sceneEnd)) return Fail(fmt::format("{}: Invalid map scene", armPath));
    // One check covers both tables. Room for count names of 36 bytes also means the file holds the
    // 4 + 12 * count bytes of records: with count 1 the file has at least 36 bytes and the record
    // ends at 16.
    if (sceneEnd > a.size() || (a.size() - sceneEnd) / 36 < count) return Fail("content section exceeds file");
    bool matched = false;
    for (uint64_t i = 0; i < count; ++i) {
        const size_t record = 4 + 12 * i, name = sceneEnd + 36 * i;
        // The record stores the room number plus one, so saved room 0 matches a record holding 1.
        if (S16(a, record + 8) != int32_t(zone) || S16(a, record + 10) != int32_t(room) + 1) continue;
        // The loop runs on after a match to catch a second one; two records for the same room are
        // an error even if their names agree.
        if (matched) return Fail("ambiguous ARM room");
        // Takes 32 of the 36 name bytes. The validation after the loop then guarantees that the
        // terminator lies within those 32.
        std::memcpy(summary.roomName.data(), a.data() + name, 32);
        matched = true;
    }
    if (!matched) return Fail("room absent from ARM");
    if (!IsValidRoomName(summary.roomName.data(), 32)) return Fail("invalid encoded ARM room name");

    // The zone's room table names the room file by disc sector.
    Core::Result<std::vector<uint8_t>> znd = ReadSummaryContentFile(*store, fmt::format("MAP/ZONE{:03}.ZND", zone));
    if (!znd) return std::move(znd).TakeError();
    const std::vector<uint8_t>& z = *znd;
    if (z.size() < 28) return Fail("truncated content record");
    const int32_t tableAt = S32(z, 0), tableBytes = S32(z, 4);
    if (tableAt < 0 || tableBytes < 0) return Fail("invalid zone room table");
    // Both values are known to be non-negative here, and the 64-bit sum cannot overflow.
    if (uint64_t(tableAt) + uint64_t(tableBytes) > z.size()) return Fail("content section exceeds file");
    if (tableBytes % 8 != 0) return Fail("invalid zone room stride");
    // Each room has 8 bytes, a sector and a request size, so room 3 needs a table of at least 32
    // bytes.
    if (uint64_t{room} * 8 + 8 > uint64_t(tableBytes)) return Fail("truncated content record");
    const uint32_t sector = U32(z, size_t(tableAt) + 8 * room), requestBytes = U32(z, size_t(tableAt) + 8 * room + 4);
    const Content::ContentEntry* mpd = store->FindBySector(sector);
    // The entry must begin at exactly this sector. The length test comes before the compare
    // because size() - 4 would wrap on a shorter path.
    if (mpd == nullptr || mpd->sector != sector || mpd->path.size() < 4 ||
        mpd->path.compare(mpd->path.size() - 4, 4, ".MPD") != 0)
        return Fail("room does not identify an MPD");
    // The table may give either the exact file size or the size rounded up to whole 2048-byte
    // sectors: a 5000-byte file of 3 sectors may be listed as 5000 or 6144.
    if (requestBytes == 0 || (requestBytes != mpd->size && uint64_t{requestBytes} != mpd->SectorCount() * 2048))
        return Fail("invalid MPD request size");
    // The room file is read by path like the others, so the raw-form and size limits apply to it
    // too.
    const std::string mpdPath = mpd->path;

    // The room file: the section length table, then the sections; section 8 holds the
    // floor triggers, whose save points carry the picture.
    Core::Result<std::vector<uint8_t>> room8 = ReadSummaryContentFile(*store, mpdPath);
    if (!room8) return std::move(room8).TakeError();
    const std::vector<uint8_t>& m = *room8;
    if (m.size() <= 47) return Fail("truncated content record");
    const int32_t sectionsAt = S32(m, 0);
    if (sectionsAt < 0) return Fail("invalid MPD room section");
    // The length table is 24 sections of 4 bytes, 96 in all.
    if (uint64_t(sectionsAt) > m.size() || m.size() - uint64_t(sectionsAt) < 96) return Fail("truncated content record");
    // Sections follow the table back to back, so a section's start is the sum of the lengths
    // before it. The position never passes the file's end, which keeps the subtraction in the loop
    // from wrapping.
    uint64_t at = uint64_t(sectionsAt) + 96, triggersAt = 0, triggerBytes = 0;
    for (int32_t s = 0; s < 24; ++s) {
        const uint64_t bytes = U32(m, size_t(sectionsAt) + 4 * size_t(s));
        if (bytes > m.size() - at) return Fail("content section exceeds file");
        if (s == 8) {
            triggersAt = at;
            triggerBytes = bytes;
        }
        at += bytes;
    }
    if (triggerBytes % 12 != 0) return Fail("invalid floor-trigger stride");
    for (uint64_t r = 0; r < triggerBytes / 12; ++r) {
        const size_t rec = size_t(triggersAt + 12 * r);
        const uint16_t kind = uint16_t(S16(m, rec + 6));
        const uint8_t s = m[rec + 10];
        // Only kind 16 with a picture number of 1 to 48 counts; the summary stores it from zero,
        // as 0 to 47.
        if (kind != 16 || s < 1 || s > 48) continue;
        if (summary.picture == -1) {
            summary.picture = s - 1;
        } else if (summary.picture != s - 1) {
            // Save points that disagree leave the room without a picture. The break matters: -1
            // also means none found yet, so a later trigger would otherwise set a picture again.
            summary.picture = -1;
            break;
        }
    }
    return summary;
}

// ---- The panel ----

namespace {

// DrawWithPalette names this same spot, x 768 and y 227, in its palette id; the two must change
// together.
constexpr uint32_t kPicturePaletteAt = PackXY(768, 227);
constexpr uint32_t kPaletteSize = PackXY(256, 1);

const uint8_t* IconFile() { return g_SaveScreenResources.iconFile; }

// The span runs to the end of the icon file, and the text's own end code stops the drawing. The
// pointer must not be null, which DrawSaveSummary checks first.
std::span<const uint8_t> IconText(size_t offset) {
    return {IconFile() + offset, kSaveIconFileBytes - offset};
}

void DrawCodes(int32_t set, std::initializer_list<uint8_t> codes, int32_t x, int32_t y) {
    for (uint8_t c : codes) x = DrawSaveGlyphOf(set, c, x, y, 0);
}

// Letters map to glyph codes, 'A' to 10 and 'a' to 36; every other character, digits and
// punctuation included, becomes 143.
void DrawAscii(int32_t set, std::string_view text, int32_t x, int32_t y) {
    for (char c : text) {
        uint8_t code = 143;
        if (c >= 'A' && c <= 'Z') code = uint8_t(c - 'A' + 10);
        else if (c >= 'a' && c <= 'z') code = uint8_t(c - 'a' + 36);
        x = DrawSaveGlyphOf(set, code, x, y, 0);
    }
}

void DrawPanelWindow(int32_t set, int32_t x, int32_t y, int32_t w, int32_t h, bool highlighted) {
    SaveScreenWindow win{};
    win.state = 1;
    win.kind = kSaveWindowTextKind;
    win.colourPhase = 8;
    win.fade = 0;
    win.highlighted = highlighted ? 1 : 0;
    win.x = int16_t(x);
    win.y = int16_t(y);
    win.width = int16_t(w);
    win.height = int16_t(h);
    win.text[0] = 255;
    DrawSaveWindowOf(set, win);
}

// Draws a 64 x 32 sprite of an 8-bit page with a palette put in place for the draw.
void DrawWithPalette(int32_t set, const uint8_t* palette, uint32_t page, uint32_t texel, int32_t rowY, bool selected) {
    // Holds the 256 colours that are overwritten for the draw. They are put back at the end, so
    // the palette area is left as it was found and each row can bring its own palette.
    std::array<uint16_t, 256> saved{};
    ReadImageFromVram(kPicturePaletteAt, saved.data(), kPaletteSize);
    // Reads 256 entries of two bytes, so 512 bytes must follow the palette pointer.
    UploadImageToVram(kPicturePaletteAt, reinterpret_cast<const uint16_t*>(palette), kPaletteSize);
    const uint32_t clut = (227u << 6) | (768u >> 4);
    DrawSaveSpriteOf(set, PackXY(0, rowY), texel | (clut << 16), PackXY(64, 32),
                     0x80u | 0x10u | page | (selected ? 0u : (64u << 16)));
    UploadImageToVram(kPicturePaletteAt, saved.data(), kPaletteSize);
}

void DrawCursor(int32_t set, int32_t x, int32_t y) {
    const uint32_t clut = (223u << 6) | (896u >> 4);
    DrawSaveSpriteOf(set, PackXY(x, y), 32u | (48u << 8) | (clut << 16), PackXY(16, 16), 0x0Cu);
}

}  // namespace

// Works on a copy of each word, so the save is not altered. In word 1 a set bit 23 also sets bit
// 22 before the mask is applied; if both were set already, bit 22 still counts once.
int32_t CountCompletedMaps(const std::array<uint32_t, 16>& maps) {
    int32_t count = 0;
    for (size_t w = 0; w < 16; ++w) {
        uint32_t word = maps[w];
        if (w == 1) word |= (word >> 1) & (1u << 22);
        count += std::popcount(word & g_MapCompletionMask[w]);
    }
    return count;
}

void DrawSummaryText(int32_t set, std::span<const uint8_t> text, int32_t x, int32_t y, int32_t paletteRow,
                     int32_t rightLimit) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t c = text[i];
        if (c == 250 || c == 248 || c == 251) {
            if (i + 1 >= text.size()) return;
            const uint8_t a = text[++i];
            // The operand is a signed step: 239 moves right by 239, while 240 moves left by 16 and
            // 255 left by 1.
            if (c == 250) x += a < 240 ? int32_t(a) : int32_t(a) - 256;
            continue;
        }
        if (c > 228) return;
        // Glyphs are taken as 12 wide, and the text is cut at the first that would not fit: with a
        // limit of 320 a glyph may start at 308 but not at 309.
        if (x > rightLimit - 12) return;
        x = DrawSaveGlyphOf(set, c, x, y, paletteRow);
    }
}

void DrawSummaryPicture(int32_t set, int32_t picture, int32_t rowY, bool selected) {
    if (IconFile() == nullptr) return;
    uint32_t page, texel;
    const uint8_t* palette;
    if (picture >= 0 && picture <= 47) {
        // Sixteen pictures share a page, in two columns of eight. Picture 29 is on page 14, at
        // column 64 and row 160, with the first palette; pictures from 32 up use the second, 512
        // bytes on.
        page = (832u + 64u * uint32_t(picture / 16)) / 64;
        texel = ((picture & 8) != 0 ? 64u : 0u) | (uint32_t(32 * (picture % 8)) << 8);
        palette = IconFile() + (picture < 32 ? 0 : 512);
    } else {
        // The empty-slot pictures: -2 saving, -3 loading.
        page = 768u / 64;
        // Any number outside 0 to 47 other than -3 gets the saving picture, -1 included, so
        // callers must test for "no picture" themselves.
        texel = 64u | ((picture == -3 ? 128u : 0u) << 8);
        palette = IconFile() + 512;
    }
    DrawWithPalette(set, palette, page, texel, rowY, selected);
}

void DrawSaveSummary(const SaveRequestView& view) {
    if (!view.valid || IconFile() == nullptr || g_SaveScreenResources.loaded == 0) return;
    const int32_t set = view.fromTitle != 0 ? 1 : 0;
    const bool saving = view.isSave != 0;
    DrawPanelWindow(set, 180, 34, 140, 12, false);
    DrawSummaryText(set, IconText(saving ? 4370 : 4392), 186, 34, 0, 320);
    DrawPanelWindow(set, 180, 50, 140, 12, false);
    DrawCodes(set, {21, 24, 12, 10, 21, 143, 28, 10, 31, 14, 28}, 186, 50);
    // With no page read yet the headings and the key legend are still drawn, just without rows.
    const int32_t rows = view.rows != nullptr ? std::min(view.rowCount, 3) : 0;
    for (int32_t j = 0; j < rows; ++j) {
        const SlotLoadResult& row = view.rows[j];
        const int32_t y = 72 + 40 * j;
        const bool selected = j == view.cursorRow;
        DrawPanelWindow(set, 64, y, 256, 32, selected);
        const int32_t status = int32_t(row.status);
        if (status == 1 || status == 2) {
            const SaveSummary* s = view.summaries != nullptr && j < view.summaryCount ? &view.summaries[j] : nullptr;
            // A loaded save whose summary is absent or failed to build falls through to the
            // "unavailable" text.
            if (row.hasRecord && s != nullptr && IsValidRoomName(s->roomName.data(), 32)) {
                const SaveState& d = row.record;
                const int32_t y4 = y + 4, y17 = y + 17;
                if (s->picture >= 0 && s->picture <= 47) DrawSummaryPicture(set, s->picture, y, selected);
                DrawSummaryText(set, s->roomName, 70, y4, 0, 170);
                const int32_t maps = CountCompletedMaps(d.body.visits.maps);
                const int32_t percent = maps * 100 / 361;
                // True exactly when percent is 100, which is 361 to 364 maps. The third digit then
                // needs its own place value and a percent sign 5 pixels further right.
                const bool three = maps * 100 >= 36100 && maps * 100 <= 36460;
                DrawSaveIconOf(set, PackXY(172, y4), 2);
                DrawSaveIconOf(set, PackXY(189, y4), 0);
                DrawSaveDigits(PackXY(192, y4), percent, three ? 100 : 10);
                DrawSaveIconOf(set, PackXY(three ? 207 : 202, y + 3), 6);
                DrawSaveIconOf(set, PackXY(217, y4), 3);
                DrawSaveIconOf(set, PackXY(239, y4), 0);
                DrawSaveDigits(PackXY(242, y4), std::min<int32_t>(d.body.settings.cumulativeSaves, 9999), 1000);
                const int32_t flag = std::min<int32_t>(d.body.scriptFlags[0], 99);
                DrawSaveIconOf(set, PackXY(267, y4), 4);
                DrawSaveIconOf(set, PackXY(293, y4), 0);
                DrawSaveDigits(PackXY(296, y4), flag, 10);
                if (d.body.scriptFlags[0] != 0)
                    DrawSaveSpriteOf(set, PackXY(69, y17), 240u | (16u << 8) | (((223u << 6) | (912u >> 4)) << 16),
                                     PackXY(16, 16), 0x0Cu);
                // The maximum is limited first because it is the upper bound for the current
                // value, and std::clamp needs that bound to be no lower than 0.
                const int32_t maxHp = std::clamp<int32_t>(d.body.tavrek.maximumHp, 0, 999);
                const int32_t maxMp = std::clamp<int32_t>(d.body.tavrek.maximumMp, 0, 999);
                DrawSaveGaugeOf(set, PackXY(88, y17), 0, std::clamp<int32_t>(d.body.tavrek.hp, 0, maxHp), maxHp);
                DrawSaveGaugeOf(set, PackXY(158, y17), 1, std::clamp<int32_t>(d.body.tavrek.mp, 0, maxMp), maxMp);
                // 60 ticks make a second, and the cap of 363599 seconds shows as 100:59:59.
                const uint64_t seconds = std::min<uint64_t>(d.body.playTicks / 60, 363599);
                // 21600000 ticks are 100 hours, where the hours need a third digit and start 5
                // pixels further left.
                const bool hundred = d.body.playTicks >= 21600000;
                DrawSaveIconOf(set, PackXY(240, y17), 5);
                DrawSaveDigits(PackXY(hundred ? 263 : 268, y17), int32_t(seconds / 3600), hundred ? 100 : 10);
                DrawSaveIconOf(set, PackXY(279, y17), 0);
                DrawSaveDigits(PackXY(282, y17), int32_t(seconds / 60 % 60), 10);
                DrawSaveIconOf(set, PackXY(293, y17), 0);
                DrawSaveDigits(PackXY(296, y17), int32_t(seconds % 60), 10);
                if (status == 2) DrawCodes(set, {27, 40, 38, 50, 57, 40, 53, 40, 39}, 4, y + 20);
            } else {
                DrawAscii(set, "Summary unavailable", 82, y + 10);
            }
        } else if (status == 0) {
            DrawSummaryPicture(set, saving ? -2 : -3, y, selected);
            DrawSummaryText(set, IconText(saving ? 5024 : 5002), 70, y + 10, saving ? 0 : 3, 320);
        } else {
            // Any other status gets a picture from row 64 of the page, which DrawSummaryPicture
            // cannot select, so the sprite is drawn directly.
            DrawWithPalette(set, IconFile() + 512, 768u / 64, 64u | (64u << 8), y, selected);
            DrawCodes(set, {18, 49, 57, 36, 47, 44, 39, 143, 54, 36, 57, 40, 143, 39, 36, 55, 36}, 94, y + 10);
        }
        // Slots count from 0 and are shown from 1; clamping before the addition keeps the label
        // within 1 to 100.
        const int32_t n = std::clamp(row.slot, 0, 99) + 1;
        if (n == 100) {
            DrawSaveIconOf(set, PackXY(37, y), 1);
            DrawSaveDigits(PackXY(50, y), n, 100);
        } else {
            DrawSaveIconOf(set, PackXY(42, y), 1);
            DrawSaveDigits(PackXY(55, y), n, 10);
        }
        if (selected) DrawCursor(set, 20, 64 + 40 * j);
    }
    DrawSaveGlyphOf(set, 180, 16, 209, 0);
    DrawSaveGlyphOf(set, 181, 28, 209, 0);
    DrawCodes(set, {28, 40, 47, 40, 38, 55}, 42, 209);
    DrawSaveGlyphOf(set, 176, 100, 209, 0);
    DrawCodes(set, {12, 50, 49, 41, 44, 53, 48}, 114, 209);
    DrawSaveGlyphOf(set, 177, 188, 209, 0);
    DrawCodes(set, {11, 36, 38, 46}, 202, 209);
    // Drawn last, over the finished panel. The cursor sits 8 pixels above the chosen answer's
    // window, as it does for the rows.
    if (view.confirming) {
        DrawPanelWindow(set, 0, 18, 126, 12, view.confirmChoice == 1);
        DrawPanelWindow(set, 0, 34, 126, 12, view.confirmChoice == 0);
        DrawSummaryText(set, IconText(5654), 6, 18, 0, 320);
        DrawSummaryText(set, IconText(5660), 6, 34, 0, 320);
        DrawCursor(set, 0, view.confirmChoice == 1 ? 10 : 26);
    }
}

}  // namespace OV::Game::Save
