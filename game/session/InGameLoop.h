#pragma once
// The in-game main loop: the battle session's top level. It sets up the in-game
// state, enters a zone and a room, runs 30 game frames per second in that room
// until a room or zone change has faded the screen out, leaves and enters the next.

#include "game/base/InGameState.h"
#include "game/base/ViewContext.h"

#include <cstdint>
#include <string>

namespace OV::Game {

inline constexpr uint32_t kActionStateBytes = 93348;

// The action record's block (its layout is the combat rules'), from the top of the heap.
extern uint8_t* g_ActionStateBlock;
// The packet space every drawing call writes to: its cursor and front entry are the view context's.
extern Render::PacketSpace g_FramePacketSpace;

// The battle-module work buffers the in-game start takes from the bottom of the heap.
struct BattleGlobals {
    uint8_t backgroundColours[32];
    uint8_t smallRecord8[8];
    uint8_t smallRecord36[36];
    uint8_t* workBuffer;   // 2,048 bytes
    uint8_t* popupQueue;   // 32 popups of 24 bytes
    uint8_t* smallBuffer;  // 128 bytes
    uint16_t transitionResult;
};
extern BattleGlobals g_BattleGlobals;

// Never returns: the session runner leaves it by a session change.
[[noreturn]] void RunInGameLoop();
void InitInGameSession();
void InitBattleGlobals();
// One game frame, up to and including its present.
void RunGameFrame();
// The frame's own work before its present: pads, ordering table, mode handler,
// scene passes, fades and mask packet.
void BuildGameFrame();
int32_t PresentFrame(PacketTag* head);

void ResetInGameLoopState();

}  // namespace OV::Game
