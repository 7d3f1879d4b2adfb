#pragma once
// Event opcodes of the message windows (0..7): open and place them, show texts of the
// running script's text table and wait until they are read, close them, set message
// variables, run the choice prompt, and switch the player's weapon mode during an
// event. Window numbers, text indices and variable indices are script data: one
// outside its table is logged on "event" and the script goes on. A weapon-mode
// opcode without the player's state is a broken invariant: logged, then abort.

#include "game/script/EventScript.h"

#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kMessageProgressBytes = 80;
inline constexpr int32_t kSpeechPlacementCount = 4;
inline constexpr int32_t kWeaponModeIndexMax = 120;

struct EventMessageState {
    uint8_t progress[kMessageProgressBytes];  // per window: 1 while a shown text still waits
    int32_t lastTextResult;
    uint8_t choiceToggle;
    uint8_t weaponModePending;
    int32_t lastClampDistance;  // PlaceSpeechWindow's distance when it had to clamp
};
extern EventMessageState g_EventMessages;
// The four placement words tried for a speech window (battle module data whose place
// is not known: zero unless set).
extern uint32_t g_SpeechPlacementWords[kSpeechPlacementCount];

// At every script load: progress of windows 0..7, the choice and weapon-mode bytes.
void ClearMessageStateOnScriptLoad();
// The progress of windows 0..count-1.
void ClearMessageProgress(int32_t count);

// The text of the running script's text table, to the end of its region; empty when
// the index or the text lies outside.
std::span<const uint8_t> EventScriptText(int32_t index);

// A window corner beside the screen point for a placement word, clamped into the
// screen: 1 when no clamping was needed, else 0 with the clamp distance stored.
struct SpeechPlacement {
    int32_t x, y;
    uint32_t tailBits;  // style bits 12-15
};
int32_t PlaceSpeechWindow(int32_t pointX, int32_t pointY, int32_t quadrant, uint32_t word, int32_t width,
                          int32_t height, SpeechPlacement* out);

EventOpResult EventOpOpenWindow(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpShowText(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpCloseWindow(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpSpeechWindow(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWaitWindowClosed(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpSetMessageVariable(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWindowParameter(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpChoice(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpWindowSpeaker(const uint8_t* pc, int32_t thread, uint32_t opcode);
EventOpResult EventOpScriptWeaponMode(const uint8_t* pc, int32_t thread, uint32_t opcode);

void ResetMessageOpcodesState();

}  // namespace OV::Game
