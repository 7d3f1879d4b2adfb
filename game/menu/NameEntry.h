#pragma once
// The name entry screen (direct screen 8): edits the name of one carried weapon, at
// most 20 glyphs of game text, from a character grid and with the pad's line editing,
// then asks whether to keep it. The workshop opens it and gets it back (menu state 13).

#include "game/menu/FieldMenuTexts.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kNamePlaces = 20;
inline constexpr size_t kStagedNameBytes = 24;

// The menu's text staging buffer: the workshop's name entry request sits in its first
// two bytes (byte 0: 1 start from the weapon's name, 0 blank; byte 1: the weapon's
// entry, 1-based); the prompt's question is expanded into it.
extern std::array<uint8_t, 96> g_MenuTextStaging;

struct NameEditBuffer {
    std::array<uint8_t, kNamePlaces> places;  // one glyph code each, 143 a space
    uint8_t bounce;                           // the L1/R1 arrows' counter 0..11
};
static_assert(sizeof(NameEditBuffer) == 21);

// The menu module's data for the screen (no known place in it): the character grid
// (9 rows of 15 bytes, 14 glyphs used), the prompt's three answers and question, and
// the panel's slide-in table.
struct NameEntryTexts {
    std::array<std::array<uint8_t, 15>, 9> grid{};
    std::array<MenuTextSpan, 3> answers{};
    MenuTextSpan question;
    std::array<int16_t, 11> slide{};
};
extern NameEntryTexts g_NameEntryTexts;

struct NameEntryState {
    int32_t weapon = 0;  // 1-based entry
    NameEditBuffer buffer{};
    std::array<uint8_t, kStagedNameBytes> staged{};
    int32_t cursor = 0, row = 0, column = 0;
    uint8_t focus = 0;  // 0 waiting, 1 grid, 2 commands, 3 finishing, 4 prompt, 5 back to editing
    int32_t command = 0, highlight = 255, delay = 0;
    int32_t slide = 10;  // 0 in .. 10 out
    bool shown = false;
    int32_t answer = 0, promptCursor = 0;
    bool promptOpen = false;
};
extern NameEntryState g_NameEntry;

int32_t RunNameEntryScreen(uint8_t* step);
// Nonzero begins; 0 polls: nonzero once the screen is finished.
int32_t RunNameEditor(int32_t begin);
// The L1/R1/Triangle/Square/Cross line editing; returns the new cursor.
int32_t EditNameLine(int32_t cursor);
// Fills the places from a stored name (at most 20 glyphs and 24 bytes; a pixel skip
// leaves a space, the end code stops), or with spaces.
void LoadNameEditBuffer(const uint8_t* name, size_t bytes);
// The places into the staged name: the glyphs, trailing spaces dropped, the end code,
// zero bytes. 1 when the name is empty.
int32_t CommitNameBuffer();
int32_t RunNamePrompt(int32_t begin);
void HighlightNameCommand(int32_t command);
void DrawNameEntryPanel(int32_t x);

void ResetNameEntryState();

}  // namespace OV::Game
