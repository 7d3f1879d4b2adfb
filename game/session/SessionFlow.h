#pragma once
// The main executable's session flow: its one-time start, the title session's
// initialisation, the program-file loads, and the moves between the title, the
// in-game (battle) session and the ending. GameMain is the game fiber's entry;
// RunTitleSession and RunBattleSession are where a session change starts it again.

#include "game/base/InGameState.h"

#include <cstddef>
#include <cstdint>

namespace OV::Game {

struct ProgramFileRequest {
    uint32_t sector;
    uint32_t bytes;
};

inline constexpr ProgramFileRequest kInGameProgramFirst{1100, 579584};
inline constexpr ProgramFileRequest kInGameProgramSecond{1383, 8192};
inline constexpr ProgramFileRequest kTitleProgram{256000, 555008};
inline constexpr ProgramFileRequest kEndingProgram{269000, 475136};
inline constexpr uint32_t kSecondLoadAreaOffset = 593920;
inline constexpr size_t kProgramLoadAreaBytes = kSecondLoadAreaOffset + kInGameProgramSecond.bytes;

// The program load area; the second load area follows it at kSecondLoadAreaOffset.
uint8_t* ProgramLoadArea();

void GameMain();
void InitMainExe();
void InitTitleSession();
uint32_t RunTitleSession();
uint32_t RunBattleSession();
void LoadGameFiles();
void LoadTitleFiles();
void LoadEndingFile();
[[noreturn]] void ReturnToTitle();
[[noreturn]] void EnterBattleSession();
[[noreturn]] void RunEndingAndReturnToTitle();

void ResetSessionFlowState();

}  // namespace OV::Game
