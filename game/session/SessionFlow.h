#pragma once
// The main executable's session flow: its one-time start, the title session's
// initialisation, the program-file loads, and the moves between the title, the
// in-game (battle) session and the ending. GameMain is the game fiber's entry;
// RunTitleSession and RunBattleSession are where a session change starts it again,
// and each first does the preparation the change asked for (game/base/SessionRequest).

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
// At a session's entry: the preparation of the session change recorded in
// g_SessionRequest (ReturnToTitle, EnterBattleSession, RunEndingAndReturnToTitle), once.
void PrepareRequestedSession();

// Runs one combat-lab session with the staged encounter, as the game fiber's entry;
// returns when the session ends. Its title entry sets the encounter up and enters the
// battle session; a change to the title after that ends the session.
void RunCombatLabSession();
uint32_t CombatLabSessionSetup();
uint32_t CombatLabSessionStart();

void ResetSessionFlowState();

}  // namespace OV::Game
