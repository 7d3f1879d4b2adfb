/*
 * Lets the player edit a weapon's name in a line of 20 places and writes it to the weapon's record
 * on confirmation. RunNameEntryScreen steps through loading, starting, editing and leaving; while
 * editing it calls RunNameEditor each frame, whose focus moves from a short delay to the letter
 * grid or command column, then to the commit and the prompt. The shown flag slides the panel in or
 * out, and the editor waits on that slide before it prompts or resumes. Progress between frames is
 * kept in g_NameEntry.
 */
#include "game/menu/NameEntry.h"

#include "game/base/InGameState.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/combat/EquipParts.h"
#include "game/combat/Inventory.h"
#include "game/combat/ItemTexts.h"
#include "game/menu/MenuDrive.h"
#include "game/sound/SfxVoiceGroups.h"
#include "game/ui/GameText.h"
#include "game/ui/HudPrimitives.h"
#include "game/ui/MenuDrawing.h"
#include "game/ui/MenuText.h"
#include "game/ui/MenuWindows.h"
#include "game/ui/MessageWindows.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

std::array<uint8_t, 96> g_MenuTextStaging{};
NameEntryTexts g_NameEntryTexts{};
NameEntryState g_NameEntry{};

namespace {

using Audio::PlaySystemSfx4;
using Audio::PlaySystemSfx5;
using Audio::PlaySystemSfx6;

constexpr uint32_t kPadL1 = 0x0004, kPadR1 = 0x0008;
constexpr uint8_t kWorkshopState = 13;
constexpr int32_t kGridRows = 9, kGridColumns = 14;

bool Pressed(uint32_t mask) { return (g_Pads.pressed & mask) != 0; }
bool Repeated(uint32_t mask) { return (g_Pads.repeat & mask) != 0; }
bool Held(uint32_t mask) { return (g_Pads.held & mask) != 0; }

WeaponEntry* Weapon() {
    // Weapon numbers count from 1. With 0 or a number past the inventory there is no weapon, and
    // callers must handle null.
    const int32_t w = g_NameEntry.weapon;
    return w >= 1 && w <= int32_t(Inventory::kWeapons) ? &g_Inventory.weapons[size_t(w - 1)] : nullptr;
}

// The blade's item name, as a 24-byte name.
void BladeName(std::array<uint8_t, kStagedNameBytes>& out) {
    out.fill(0);
    const WeaponEntry* w = Weapon();
    if (w == nullptr || w->bladeSlot < 1 || w->bladeSlot > Inventory::kBlades) {
        // A leading end code makes an empty name when there is no weapon or its blade slot is out
        // of range.
        out[0] = kTextEnd;
        return;
    }
    CopyGameText(out, ItemNameText(g_Inventory.blades[w->bladeSlot - 1u].definition));
}

void InsertSpace(int32_t at) {
    auto& p = g_NameEntry.buffer.places;
    // Shifting runs from the right end so that no place is overwritten before it is copied. The
    // last place falls off: ABC with a space inserted at 1 becomes A, space, B, C.
    for (int32_t i = kNamePlaces - 1; i > at; --i) p[size_t(i)] = p[size_t(i - 1)];
    p[size_t(at)] = kTextSpace;
}

void DeleteAt(int32_t at) {
    auto& p = g_NameEntry.buffer.places;
    // The places behind move one to the left and a space fills the last: ABC with place 1 deleted
    // becomes AC.
    for (int32_t i = at; i < kNamePlaces - 1; ++i) p[size_t(i)] = p[size_t(i + 1)];
    p[kNamePlaces - 1] = kTextSpace;
}

// A shaded box over the panel (semi-transparent flat rectangle).
void ShadedBox(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    EmitThreeWordPacket(MenuEntry(kMenuLayerFront + 1), 0x62000000u | colour, PackScreenXY(x, y), PackScreenXY(w, h));
}

void OpenPrompt() {
    NameEntryState& n = g_NameEntry;
    for (int32_t k = 0; k < 3; ++k)
        if (MenuWindow* w = SetupMenuWindow(20 + k, kMenuScreenRight, 128 + 16 * k, 126, 0, g_NameEntryTexts.answers[size_t(k)])) {
            w->state = kWindowSlideX;
            w->targetX = 194;
        }
    // The prompt begins on its first answer each time it opens.
    n.promptCursor = 0;
    n.promptOpen = true;
}

}  // namespace

void LoadNameEditBuffer(const uint8_t* name, size_t bytes) {
    NameEditBuffer& b = g_NameEntry.buffer;
    // Unused places hold spaces rather than end codes, so the cursor can go anywhere on the line.
    b.places.fill(kTextSpace);
    b.bounce = 0;
    if (name == nullptr) return;
    bytes = std::min(bytes, kStagedNameBytes);
    // From place 0, at most 20 places and the name's 24 bytes.
    size_t place = 0;
    // Bytes and places advance separately, since a code with an operand takes two bytes but one
    // place. A glyph, a pen move with its operand and another glyph fill three places, the middle
    // one a space.
    for (size_t i = 0; i < bytes && place < size_t(kNamePlaces); ++place) {
        const uint8_t code = name[i];
        if (code == kTextEnd) break;
        if (code == kTextPenMove) {
            i += 2;  // a pixel skip and its operand leave a space
            continue;
        }
        b.places[place] = IsGameTextGlyph(code) ? code : kTextSpace;
        i += GameTextCodeLength(code);
    }
}

int32_t EditNameLine(int32_t cursor) {
    NameEntryState& n = g_NameEntry;
    cursor = std::clamp(cursor, 0, kNamePlaces - 1);
    const int32_t before = cursor;
    bool changed = false;
    // Inserting and deleting take precedence over moving the cursor in the same frame, while the
    // backspace below is tested on its own.
    if (Repeated(kPadTriangle)) {
        InsertSpace(cursor);
        changed = true;
    } else if (Repeated(kPadSquare)) {
        DeleteAt(cursor);
        changed = true;
    } else if (!(Held(kPadL1) && Held(kPadR1))) {
        // With both buttons held the cursor stays where it is.
        if (Repeated(kPadL1)) {
            // Wrapping from place 0 to 19 needs a fresh press, so a held button stops at the end
            // of the line.
            if (cursor > 0) --cursor;
            else if (Pressed(kPadL1)) cursor = kNamePlaces - 1;
        } else if (Repeated(kPadR1)) {
            if (cursor < kNamePlaces - 1) ++cursor;
            else if (Pressed(kPadR1)) cursor = 0;
        }
    }
    // Backspace steps left first and deletes there, so at place 0 it does nothing.
    if (Repeated(kPadCross) && cursor > 0) {
        --cursor;
        DeleteAt(cursor);
        changed = true;
    }
    if (changed || cursor != before) PlaySystemSfx4();
    // Runs from 0 to 11; the panel divides it by 4 to move its arrows by 0, 1 or 2 pixels.
    n.buffer.bounce = uint8_t((n.buffer.bounce + 1) % 12);
    return cursor;
}

int32_t CommitNameBuffer() {
    NameEntryState& n = g_NameEntry;
    n.staged.fill(0);
    int32_t last = -1;
    // Finds the last place that is not a space. Trailing spaces are dropped while leading and
    // inner ones stay.
    for (int32_t i = 0; i < kNamePlaces; ++i)
        if (n.buffer.places[size_t(i)] != kTextSpace) last = i;
    for (int32_t i = 0; i <= last; ++i) n.staged[size_t(i)] = n.buffer.places[size_t(i)];
    // A full line puts the end code at index 20, still inside the 24 bytes. A blank line puts it
    // at 0 and the return value is 1.
    n.staged[size_t(last + 1)] = kTextEnd;
    return last < 0 ? 1 : 0;
}

void HighlightNameCommand(int32_t command) { g_NameEntry.highlight = command; }

int32_t RunNamePrompt(int32_t begin) {
    NameEntryState& n = g_NameEntry;
    if (begin != 0) {
        OpenPrompt();
        return 0;
    }
    if (!n.promptOpen) return 0;
    int32_t answer = 0;
    if (Repeated(kPadUp)) {
        // Adding 2 modulo 3 steps back without going negative, so 0 wraps to 2.
        n.promptCursor = (n.promptCursor + 2) % 3;
        PlaySystemSfx4();
    } else if (Repeated(kPadDown)) {
        n.promptCursor = (n.promptCursor + 1) % 3;
        PlaySystemSfx4();
    } else if (Pressed(kPadCircle)) {
        answer = n.promptCursor + 1;
    } else if (Pressed(kPadCross)) {
        // Cross gives the same answer as choosing the middle row.
        answer = 2;
    }
    for (int32_t k = 0; k < 3; ++k)
        if (MenuWindow* w = GetMenuWindow(20 + k)) w->selected = k == n.promptCursor ? 1 : 0;
    if (answer != 0) {
        n.promptOpen = false;
        for (int32_t k = 0; k < 3; ++k) CloseMenuWindow(20 + k);
    }
    return answer;
}

int32_t RunNameEditor(int32_t begin) {
    NameEntryState& n = g_NameEntry;
    if (begin != 0) {
        n.focus = 0;
        // Counted down once per call, so the eighth call hands the focus to the grid.
        n.delay = 8;
        return 0;
    }
    switch (n.focus) {
    case 0:
        if (--n.delay <= 0) n.focus = 1;
        return 0;
    case 1:
    case 2: {
        // The line buttons work in the grid and in the command column alike, before either handles
        // its own input.
        n.cursor = EditNameLine(n.cursor);
        // Start confirms from either focus. Clearing shown slides the panel out, which focus 3
        // waits for.
        if (Pressed(kPadStart)) {
            PlaySystemSfx5();
            n.focus = 3;
            HighlightNameCommand(0);
            n.shown = false;
            return 0;
        }
        if (n.focus == 1) {
            const int32_t row = n.row, column = n.column;
            if (Pressed(kPadCircle)) {
                // The chosen letter replaces the one under the cursor, and on the last place the
                // cursor stays put.
                n.buffer.places[size_t(n.cursor)] = g_NameEntryTexts.grid[size_t(n.row)][size_t(n.column)];
                if (n.cursor < kNamePlaces - 1) ++n.cursor;
                PlaySystemSfx4();
            }
            if (Repeated(kPadUp)) {
                if (n.row > 0) --n.row;
                else if (Pressed(kPadUp)) n.row = kGridRows - 1;
            } else if (Repeated(kPadDown)) {
                if (n.row < kGridRows - 1) ++n.row;
                else if (Pressed(kPadDown)) n.row = 0;
            }
            if (Repeated(kPadRight)) {
                if (n.column < kGridColumns - 1) ++n.column;
                else if (Pressed(kPadRight)) n.column = 0;
            } else if (Repeated(kPadLeft)) {
                if (n.column > 0) --n.column;
                else if (Pressed(kPadLeft)) {
                    n.focus = 2;
                    // Leaving the grid from the top row lands on delete and from any lower row on
                    // insert. The way back mirrors this: insert returns to row 1 and the other
                    // commands to row 0.
                    n.command = n.row == 0 ? 2 : 3;
                    HighlightNameCommand(n.command);
                    PlaySystemSfx4();
                }
            }
            if (n.row != row || n.column != column) PlaySystemSfx4();
            return 0;
        }
        // The command column: confirm, backspace, delete, insert.
        if (Pressed(kPadRight)) {
            n.row = n.command == 3 ? 1 : 0;
            n.column = 0;
            n.focus = 1;
            // 255 matches none of the commands 0 to 3, so no command is highlighted.
            HighlightNameCommand(255);
            PlaySystemSfx4();
        } else if (Pressed(kPadCircle)) {
            switch (n.command) {
            case 0:
                PlaySystemSfx5();
                n.focus = 3;
                n.shown = false;
                return 0;
            case 1:
                if (n.cursor > 0) DeleteAt(--n.cursor);
                break;
            case 2: DeleteAt(n.cursor); break;
            default: InsertSpace(n.cursor); break;
            }
            PlaySystemSfx4();
        } else if (Repeated(kPadUp)) {
            if (n.command > 0) --n.command;
            else if (Pressed(kPadUp)) n.command = 3;
            PlaySystemSfx4();
        } else if (Repeated(kPadDown)) {
            if (n.command < 3) ++n.command;
            else if (Pressed(kPadDown)) n.command = 0;
            PlaySystemSfx4();
        }
        // Skipped once the focus has gone back to the grid, where the highlight was just cleared.
        if (n.focus == 2) HighlightNameCommand(n.command);
        return 0;
    }
    case 3: {
        // The slide grows by one a frame, so the question appears only after the panel has left
        // the screen.
        if (n.slide < 10) return 0;
        // A line of spaces only is replaced by the blade's item name.
        if (CommitNameBuffer() != 0) BladeName(n.staged);
        ConfigureHelpWindow(1);
        // The slot is filled before the question is expanded, so that an insert of string 0 shows
        // the new name.
        g_TextStringSlots[0] = n.staged;
        // This overwrites the request bytes that the screen read on entry; the weapon number was
        // copied to the state by then.
        ExpandGameText(g_MenuTextStaging, g_NameEntryTexts.question);
        ShowMenuHelpText(g_MenuTextStaging);
        RunNamePrompt(1);
        n.focus = 4;
        return 0;
    }
    case 4: {
        const int32_t a = RunNamePrompt(0);
        if (a == 0) return 0;
        WeaponEntry* w = Weapon();
        // Answer 1 stores the name, 2 goes back to editing and 3 leaves without the edited name.
        if (a == 1) {
            Audio::PlaySfx(126, 13);
            if (w != nullptr) {
                std::copy(n.staged.begin(), n.staged.end(), w->nameGlyphs.begin());
                // An equipped weapon is equipped again only after its record has the new name.
                if (w->equipped != 0) EquipPlayerWeapon(w);
            }
            return 1;
        }
        PlaySystemSfx6();
        if (a == 2) {
            // Slides the panel back in; focus 5 holds input until the slide reaches 0. The edited
            // line and its cursor are kept, and only the grid position starts over.
            n.shown = true;
            n.focus = 5;
            return 0;
        }
        // A weapon that had no name, its first byte being 0 or the end code, still gets the
        // blade's item name.
        if (w != nullptr && (w->nameGlyphs[0] == kTextEnd || w->nameGlyphs[0] == 0)) {
            std::array<uint8_t, kStagedNameBytes> blade{};
            BladeName(blade);
            std::copy(blade.begin(), blade.end(), w->nameGlyphs.begin());
        }
        return 1;
    }
    default:
        if (n.slide > 0) return 0;
        n.row = n.column = 0;
        n.focus = 1;
        return 0;
    }
}

void DrawNameEntryPanel(int32_t x) {
    NameEntryState& n = g_NameEntry;
    // Places are 6 pixels apart from x 161, so place 19 is drawn at 275 plus the slide offset x.
    for (int32_t i = 0; i < kNamePlaces; ++i)
        if (n.buffer.places[size_t(i)] != kTextSpace)
            DrawGameTextGlyph(n.buffer.places[size_t(i)], 161 + 6 * i + x, 48, MenuEntry(kMenuLayerFront));
    for (int32_t r = 0; r < kGridRows; ++r)
        for (int32_t c = 0; c < kGridColumns; ++c) {
            const uint8_t g = g_NameEntryTexts.grid[size_t(r)][size_t(c)];
            if (g != kTextSpace) DrawGameTextGlyph(g, 130 + 12 * c + x, 78 + 16 * r, MenuEntry(kMenuLayerFront));
        }
    const bool editing = n.focus == 1 || n.focus == 2;
    // L1/R1 labels with their arrows, bouncing while the line is edited.
    const uint32_t grey = editing ? 0x808080u : 0x404040u;
    // The left arrow subtracts this and the right one adds it, so they move apart together and
    // rest while nothing is edited.
    const int32_t bounce = editing ? n.buffer.bounce / 4 : 0;
    DrawAsciiText("L", PackScreenXY(146 + x, 51), grey, nullptr);
    DrawAsciiText("1", PackScreenXY(152 + x, 51), grey, nullptr);
    DrawAsciiText("R", PackScreenXY(286 + x, 51), grey, nullptr);
    DrawAsciiText("1", PackScreenXY(292 + x, 51), grey, nullptr);
    DrawMenuSprite(kMenuArtDrawMode, 136 - bounce + x, 48, 0, 48, 16, 16, kPaletteArrow, editing ? 128 : 64, nullptr);
    DrawMenuSprite(kMenuArtDrawMode, 296 + bounce + x, 48, 16, 48, 16, 16, kPaletteArrow, editing ? 128 : 64, nullptr);
    if (!editing) return;
    ShadedBox(161 + 6 * n.cursor + x, 48, 8, 12, 0x606060);
    if (n.focus == 1) {
        ShadedBox(128 + 12 * n.column + x, 76 + 16 * n.row, 10, 18, 0x606060);
        DrawMenuCursor(0, PackScreenXY(112 + 12 * n.column + x, 66 + 16 * n.row));
    }
}

int32_t RunNameEntryScreen(uint8_t* stepByte) {
    uint8_t& step = *stepByte;
    NameEntryState& n = g_NameEntry;
    switch (step) {
    case 0: {
        // The staging buffer carries the request: byte 1 is the weapon's number, and a 1 in byte 0
        // asks for its present name to be loaded. Otherwise the line starts blank.
        n.weapon = g_MenuTextStaging[1];
        CloseMenuHelpWindow();
        const WeaponEntry* w = Weapon();
        if (g_MenuTextStaging[0] == 1 && w != nullptr)
            LoadNameEditBuffer(w->nameGlyphs.data(), w->nameGlyphs.size());
        else
            LoadNameEditBuffer(nullptr, 0);
        // 10 is fully off the screen, so nothing is drawn until the next step sets shown.
        n.slide = 10;
        n.shown = false;
        step = 1;
        break;
    }
    case 1:
        n.cursor = n.row = n.column = 0;
        n.highlight = 255;
        RunNameEditor(1);
        n.shown = true;
        step = 2;
        break;
    case 2:
        // Both ways out of the editor come after the panel has slid away, so step 3 finds the
        // slide at 10 and finishes on the next call.
        if (RunNameEditor(0) != 0) {
            CloseMenuWindow(10);
            DismissPopupWindow(0);
            ResetMenuHelpWindow();
            n.shown = false;
            step = 3;
        }
        break;
    case 3:
        if (n.slide >= 10) {
            step = 0;
            g_MenuDrive.state = kWorkshopState;
        }
        break;
    default: step = 0; break;
    }
    // The panel slides in by the module's table and out by 32 pixels a frame.
    if (n.shown) {
        // The slide moves before it is drawn, so the first frame coming in uses table entry 9.
        if (n.slide > 0) --n.slide;
        DrawNameEntryPanel(g_NameEntryTexts.slide[size_t(std::clamp(n.slide, 0, 10))]);
    } else {
        // Going out, slides 1 to 9 draw the panel at 32 to 288 pixels, and at 10 nothing is drawn.
        if (n.slide < 10) ++n.slide;
        if (n.slide < 10) DrawNameEntryPanel(32 * n.slide);
    }
    // The result is 0 in every step; the screen is left through the drive's state set in step 3.
    return 0;
}

void ResetNameEntryState() {
    g_NameEntry = {};
    g_NameEntryTexts = {};
    g_MenuTextStaging = {};
}

}  // namespace OV::Game
