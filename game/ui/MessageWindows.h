#pragma once
// The battle module's eight message windows: dialogue, captions, battle
// information and the menus' help line (window 7). Event scripts configure a
// window, give it a GameText text, wait until the reader has read it and close it;
// they also run a choice prompt over several windows. UpdateMessageWindows animates
// and draws all eight once per game frame; the text itself is drawn by the
// renderers of MessageText.
//
// A window number outside 0..7 is refused (logged) by every entry.

#include "render/gpu/Packets.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

inline constexpr int32_t kMessageWindowCount = 8;
inline constexpr int32_t kHelpWindow = 7;

// Flags bits above the 16-bit style.
inline constexpr uint32_t kWindowArrowCounterShift = 16;  // bits 16-23
inline constexpr uint32_t kWindowSpeakerShift = 24;       // bits 24-28: the speaker's ActorModel entry
inline constexpr uint32_t kWindowNoSpeaker = 1u << 29;
inline constexpr uint32_t kWindowTextShown = 1u << 30;    // set by the renderer in a frame that showed it all
inline constexpr uint32_t kWindowSkipped = 1u << 31;
// Style kinds (bits 0-3; bit 3 within a kind: only the text is drawn).
inline constexpr uint32_t kStyleTextOnly = 0, kStyleBalloon = 2, kStyleHidden = 3, kStyleHelpBand = 4,
                          kStyleBackdrop = 6, kStyleBalloonShape = 7, kStyleNoFrame = 8;
inline constexpr uint16_t kTypingNone = 0, kTypingRead = 0xFFFF;

struct MessageWindow {
    uint32_t flags;
    uint32_t reserved;         // cleared when configured and when a text is set
    const uint8_t* text;       // the GameText shown; moved past each page end
    uint16_t typingPosition;   // 0 no text, 1.. typing, 0xFFFF read
    uint16_t glyphsShown;      // glyphs drawn in the previous frame (typing sound)
    int16_t textX, textY;      // pen origin of the first line
    int16_t windowX, windowY;  // top-left corner when fully open
    int16_t originX, originY;  // where the window grows from and shrinks into
    int16_t openState;         // 0 closed; 1..steps + 1 opening / open; -1..-steps closing
    uint8_t brightness;        // 128 normal
    uint8_t width;             // inner width in 12-pixel units
    uint8_t lines;             // text lines of 13 pixels
    uint8_t steps;             // opening steps; 8 when closing
    int16_t currentX, currentY, currentWidth, currentHeight;  // this frame's box, pixels
    int16_t speechCountdown;   // > 0 while the speaker talks; < 0 counting up after the text
    int16_t mouthSequence;     // the speaker's texture-animation sequence - 1
    uint32_t reserved2;
    // One past the last byte the text may be read to: every walk of the text stops here.
    const uint8_t* textEnd;
};
// The console's record with a native text pointer.
static_assert(offsetof(MessageWindow, text) == 8 && offsetof(MessageWindow, typingPosition) == 16 &&
              offsetof(MessageWindow, textX) == 20 && offsetof(MessageWindow, windowX) == 24 &&
              offsetof(MessageWindow, originX) == 28 && offsetof(MessageWindow, openState) == 32 &&
              offsetof(MessageWindow, brightness) == 34 && offsetof(MessageWindow, steps) == 37 &&
              offsetof(MessageWindow, currentX) == 38 && offsetof(MessageWindow, speechCountdown) == 46 &&
              offsetof(MessageWindow, mouthSequence) == 48 && offsetof(MessageWindow, reserved2) == 52 &&
              offsetof(MessageWindow, textEnd) == 56 && sizeof(MessageWindow) == 64);

extern std::array<MessageWindow, kMessageWindowCount> g_MessageWindows;

struct ChoicePromptState {
    std::array<uint8_t, 8> order;  // option windows, top to bottom
    uint8_t cursor;                // index into order
    uint8_t count;                 // 0: no prompt running
};
static_assert(sizeof(ChoicePromptState) == 10);
extern ChoicePromptState g_ChoicePrompt;

inline constexpr uint32_t kBattleInfoBytes = 112;
inline constexpr int32_t kBattleInfoTimer = 120;
struct BattleInfoMessage {
    uint8_t* buffer = nullptr;  // from the top of the game heap; null while no message is shown
    int32_t timed = 0;
    int32_t timer = 0;
    int32_t kind = -1;  // the kind last asked for (diagnostics)
};
extern BattleInfoMessage g_BattleInfoMessage;

// The battle module's text tables (native records: their place in the module is
// not known, so nothing fills them at boot). Kind 11 shows the category text of
// the action (bits 1-3 of its record's byte 2), kind 12 the learned text, any other
// kind the information message of that kind with string slot 0 set to a name.
struct BattleTextTables {
    std::array<std::span<const uint8_t>, 8> categoryTexts;
    std::span<const uint8_t> learnedText;
    std::array<std::span<const uint8_t>, 16> messages;
    std::span<const uint8_t> names;  // 24-byte names; action a names entry a - 458
};
extern BattleTextTables g_BattleTextTables;
inline constexpr int32_t kBattleNameBase = 458;
inline constexpr size_t kBattleNameBytes = 24;

// Balloon shapes 0-15, picked by style bits 8-11. 0-8 are the battle module's,
// 9-15 the loaded event script's. A description: a vertex count n (3..32), n
// (x, y) byte pairs of the outline in 0..255 of the box, a tail count t and t
// tails of three (x, y) pairs; tail choice k (style bits 12-15, 0 none) draws tail
// k - 1.
inline constexpr int32_t kBalloonShapeCount = 16;
inline constexpr int32_t kScriptBalloonShapeFirst = 9;
extern std::array<std::span<const uint8_t>, kBalloonShapeCount> g_BalloonShapes;
// The battle module's table of the 16 shape descriptions (data pointers into its
// data, +0x82D88); a shape 0-8 with no span of its own is read from here.
extern const uint8_t* g_BalloonShapeTable[kBalloonShapeCount];
// The seven shape tables of the loaded script's header (an empty span: none).
void SetScriptBalloonShapes(std::span<const std::span<const uint8_t>, 7> shapes);

// The anchor entries of the speech icons (two per icon) and the three message icons.
extern std::array<uint32_t, 16> g_MessageIconAnchors;
extern std::array<uint32_t, 3> g_MessageIconTextures;

MessageWindow* ConfigureMessageWindow(int32_t window, uint32_t style, int32_t x, int32_t y, int32_t width,
                                      int32_t lines, int32_t originX, int32_t originY);
void ConfigureHelpWindow(int32_t icon);
// With a text (non-null data): shows it from the start and returns 0. With none:
// -1 while the text is being typed or waits to be read, else 0.
int32_t SetMessageWindowText(int32_t window, std::span<const uint8_t> text);
// Starts closing; -1 while closing, 0 once closed.
int32_t CloseMessageWindow(int32_t window);
bool CloseAllMessageWindows();
MessageWindow* GetMessageWindow(int32_t window);
// One frame of the choice prompt over the windows of bits 0-7 of the mask; the
// caller passes its event's default-choice byte (counted from 1). Returns the
// chosen option from 1 (top), 0 while running.
int32_t RunChoicePrompt(uint32_t windowMask, int32_t defaultChoice);

void ShowBattleInfoMessage(int32_t kind, int32_t action, int32_t timed);
int32_t IsBattleInfoMessageShown();
void CloseBattleInfoMessage();

// The frame's animation and drawing of all windows (the loop draws the HUD timer and
// steps the screen effect right after).
void UpdateMessageWindows();
// The entry of the windows' current ordering table that window (or another user) draws into.
Render::PacketTag* MessageWindowEntry(int32_t index);

uint32_t ComputeMessageIconUv(int32_t icon, int32_t direction, int32_t width, int32_t lines);
void DrawMessageWindowIcon(int32_t y, int32_t icon);
uint32_t MirrorPackedUv(uint32_t uv, int32_t mode);

// The 16.16 scale of a window's opening curve at step f (1..steps + 1).
int32_t MessageWindowCurve(uint32_t style, int32_t f, int32_t steps);

void ResetMessageWindowsState();

}  // namespace OV::Game
