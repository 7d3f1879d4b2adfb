#pragma once
// The in-game menu's windows: every row, title, prompt, pop-up and list entry is a
// 12-pixel bar with a drop shadow, a short GameText and optional decorations. The
// 40 windows live in the MenuWindowBlock, which exists only while the menu is open
// (taken from the top of the game heap). Screens set a window up and give it a
// target; DrawMenuWindows moves each window one step a frame and draws it.
//
// Window numbers: 0..9 main-menu rows and list bank 0, 10..19 and 20..29 list banks
// 1 and 2, 30 and 31 prompts (31 also the title backing), 32..39 pop-ups (32..38
// the rows of an item list). A window number outside 0..39 is refused (logged).

#include "render/gpu/Packets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr int32_t kMenuWindowCount = 40;
inline constexpr int32_t kMenuWindowTextBytes = 36;
inline constexpr int32_t kMenuWindowTextStored = 31;  // the end code included
inline constexpr int32_t kMenuRowValueCount = 49;
inline constexpr int32_t kMenuIconCount = 33;
inline constexpr uint8_t kMenuTextEnd = 255;  // end of a window's stored text
inline constexpr int32_t kMenuScreenRight = 320;

enum MenuWindowState : uint8_t {
    kWindowFree = 0,
    kWindowAtRest = 1,
    kWindowSlideX = 2,
    kWindowSlideY = 3,
    kWindowSlideXThenY = 4,
    kWindowCollapse = 5,
};

#pragma pack(push, 4)
struct MenuWindow {
    uint8_t state;
    uint8_t width;
    uint8_t colour;        // 0..8 normal-to-highlight mix; 1..7 fade up; 16, 24, 32, 40 table pairs
    uint8_t openDelay;
    uint8_t fadeLevel;     // 0..8, drops one each drawn frame
    uint8_t arrowKind;     // 0 none, 1 rows above, 2 rows below
    uint8_t selected;
    uint8_t restricted;
    uint8_t marker;        // 1..8
    uint8_t icon;          // 1..33
    uint8_t textPalette;   // glyph palette row - 4; 0: three times restricted
    uint8_t alwaysHighlighted;
    uint8_t gemKind;       // 1..7
    uint8_t tag;           // 1..6
    uint16_t extraNumber;
    uint16_t number;
    uint16_t maximum;
    int16_t x;
    int16_t y;
    int16_t targetX;       // the target y in state 3
    int16_t secondTargetY;
    std::array<uint8_t, kMenuWindowTextBytes> text;
    const char* label;     // ASCII, drawn left of the bar
};
static_assert(sizeof(MenuWindow) == 72 && offsetof(MenuWindow, extraNumber) == 14 && offsetof(MenuWindow, x) == 20 &&
              offsetof(MenuWindow, targetX) == 24 && offsetof(MenuWindow, text) == 28 &&
              offsetof(MenuWindow, label) == 64);

struct MenuWindowBlock {
    std::array<MenuWindow, kMenuWindowCount> windows;
    std::array<uint8_t, 96> screenScratch;  // the screens' name/description pairs
    std::array<uint32_t, kMenuRowValueCount> rowValues;
};
static_assert(sizeof(MenuWindowBlock) == 3172 && offsetof(MenuWindowBlock, screenScratch) == 2880 &&
              offsetof(MenuWindowBlock, rowValues) == 2976);
#pragma pack(pop)

// Null while the menu is closed.
extern MenuWindowBlock* g_MenuWindowBlock;

struct MenuWindowDrawState {
    bool hidden = false;        // windows move but are not drawn
    int32_t arrowCounter = 0;   // 0..11, once per new vertical blank
    uint32_t arrowVblank = 0;
    // The gradient windows' arrow: 0..11, once per change of the draw buffer.
    int32_t gradientCounter = 0;
    int32_t gradientBuffer = -1;
};
extern MenuWindowDrawState g_MenuWindowDraw;

// The icons' texture coordinates (u low byte, v high byte), icons 1..33.
extern const std::array<uint16_t, kMenuIconCount> kMenuIconTable;

// Takes the block from the top of the game heap (cleared); false, logged, when it
// does not fit. FreeMenuWindowBlock gives it back.
bool AllocateMenuWindowBlock();
void FreeMenuWindowBlock();
// The menu's windows given back when a menu has closed.
void FreeMenuWindows();

// Null when no block is open or n is outside 0..39.
MenuWindow* GetMenuWindow(int32_t n);
// Copies a GameText into a window's text: up to the source's end code 231 (or its
// end), spacing pairs 250 n kept, other control codes dropped, cut to 30 codes and
// ended with 255. Returns the codes stored before the end byte.
int32_t CopyMenuWindowText(MenuWindow& w, std::span<const uint8_t> source);
MenuWindow* SetupMenuWindow(int32_t n, int32_t x, int32_t y, int32_t width, int32_t colour,
                            std::span<const uint8_t> text);
void HideMenuWindow(int32_t n);
void CloseMenuWindow(int32_t n);
int32_t CloseOtherMenuWindows(int32_t n);
// Window n slides out right unless n is the exception; windows 0..31.
void CloseMenuWindowsExcept5();
void CloseMenuWindowBank(int32_t row, int32_t bank);
void PinMenuWindowAsTitle(int32_t n);
void DismissPopupWindow(int32_t k);
void DismissOtherPopupWindows(int32_t k);
// The entry: {name, description}; a name or description may be empty.
void ShowMenuInfoPopup(int32_t n, std::span<const uint8_t> name, std::span<const uint8_t> description,
                       uint32_t value, int32_t count);
int32_t ShowMenuSubtitle(std::span<const uint8_t> text);
bool AreMenuWindowsIdle();
// Windows 0..31 (windows32 false) or 32..39 (true) all at rest or free.
bool AreMenuWindowGroupIdle(bool popups);

// One step of a window's motion toward its target.
void StepMenuWindowMotion(MenuWindow& w);
// The eased position toward target from pos, with the module's slide step table.
int32_t EaseMenuPosition(int32_t pos, int32_t target);
uint32_t ComputeMenuWindowShade(int32_t t, int32_t colour, int32_t brightness);
void DrawMenuWindow(MenuWindow& w);
void DrawMenuWindowWithArrow(MenuWindow& w);
// The records screens' form of a window: a bobbing arrow left of a resting window
// under x 128, its text, twelve shaded lines and the screen under it line by line.
void DrawMenuWindowGradient(MenuWindow& w);
void DrawMenuWindows();
void SetMenuWindowsHidden(bool hidden);

void ResetMenuWindowsState();

}  // namespace OV::Game
