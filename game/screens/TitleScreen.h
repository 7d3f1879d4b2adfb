#pragma once
// The title screen: the first visit's splash, the title movie, the title picture with its
// four-row menu (New Game, Continue, vibration, sound), the Continue load screen, the
// attract demos after idling, and after the ending the clear-game save screen.
// RunTitleMenu returns the start kind: 0 new game, 1 a game was loaded, 3 and 4 the demos.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

// One menu or option row: active, motion (0 still, 1 up 4 a frame, 2 down 4 a frame,
// 3 option row), brightness 0..128, glow level, position, target, glow position and the
// palette-blend counter 0..16.
struct TitleRowRecord {
    uint8_t active;
    uint8_t motion;
    uint8_t brightness;
    uint8_t glow;
    uint8_t position;
    uint8_t target;
    uint8_t glowPosition;
    uint8_t blend;
};
static_assert(sizeof(TitleRowRecord) == 8 && offsetof(TitleRowRecord, position) == 4 &&
              offsetof(TitleRowRecord, blend) == 7);
inline constexpr int32_t kTitleRowCount = 10;
extern std::array<TitleRowRecord, kTitleRowCount> g_TitleRows;

// The title's pictures: the background's run-length table (zero runs in the low 16 bits
// of a word, literal counts in the high), the two 15-colour palettes and the second
// palette, the splash images with their colour table, the strip and menu images. They
// are the title module's data, whose place in it is not known: empty until it is, and
// an empty picture is not drawn.
inline constexpr size_t kTitleBackgroundWords = 55733;
inline constexpr size_t kTitleBackgroundBytes = 626688;
struct TitleData {
    std::span<const uint32_t> backgroundRuns;
    std::array<uint16_t, 15> paletteA;
    std::array<uint16_t, 15> paletteB;
    std::array<uint16_t, 16> secondPalette;
    std::array<std::span<const uint16_t>, 2> splash;  // 320 x 240 direct-colour pixels
    std::span<const uint16_t> stripImage;              // 180 x 24
    std::span<const uint16_t> menuImage;               // 160 x 128
};
extern TitleData g_TitleData;

// The screen's state across visits: visits since start-up or the last clear-game save
// (the session's ending-clear flag asks for the clear-game save first), the movie-playing
// flag and the last cursor row.
struct TitleState {
    int32_t visits;
    uint8_t moviePlaying;
    uint8_t pad[3];
    int32_t cursor;
};
extern TitleState g_TitleState;

// The services the title reads the player and the saves through (tests replace them).
struct TitleServices {
    int32_t (*readPads)();
    bool (*hasNativeSaves)();
    int32_t (*pollTitleLoad)();
    int32_t (*pollEndingClearSave)();
};
extern TitleServices g_TitleServices;

uint32_t RunTitleMenu();
// Cancels a staged resume, the 640 x 240 game display, script flags cleared, frame
// interval 2.
void ResetNewGameState();
// The start entry and flags 12..14 of a start kind.
void ApplyStartKind(int32_t kind);
int32_t RunTitleContinue();
void RunEndingClearSaveScreen();
void RunIntroSplash();
// Expands the background's runs into out (at most 55,733 words read, out's size written);
// returns the bytes written, or -1 when the runs overrun (logged, nothing more written).
int64_t ExpandTitleBackground(std::span<const uint32_t> runs, std::span<uint8_t> out);
void BuildTitleBackground();
void PresentTitleScreen();
void BuildTitleMenuImage(int32_t row);
void StepTitleMenuRows();
void DrawTitleMenuRows();
void DrawTitleFrame();
void RunVibrationOption();
void RunSoundOption();
// c = u + (t - u) x n / 32 per 5-bit channel.
uint16_t BlendTitlePixel(uint16_t current, uint16_t image, int32_t n);

void ResetTitleScreenState();

}  // namespace OV::Game
