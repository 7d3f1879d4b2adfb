#pragma once
// The records screen of main-menu row 9: the score page (the player's model in an
// orbit view, the score and the rank title) with a list of four choices that open
// the title records, the play statistics, the time-trial records and the enemy
// viewer. Its state record is the records pages' (game/screens/RecordsPages.h).

#include "render/gte/GeometryTypes.h"

#include <array>
#include <cstdint>
#include <span>

namespace OV::Game {

// The records module's texts: the four choices (name, description) and the sixteen
// rank titles. A native record with no known place in the module; empty until filled.
struct RecordsScreenTexts {
    std::array<std::span<const uint8_t>, 4> choiceNames{}, choiceDescriptions{};
    std::array<std::span<const uint8_t>, 16> rankTitles{};
};
extern RecordsScreenTexts g_RecordsScreenTexts;

inline constexpr uint32_t kEnemyTableSector = 86000, kEnemyTableBytes = 14336;

int32_t RunRecordsScreen(uint8_t* step);
void PrepareRecordsScreen();
// 0 while a page runs, else 1 (back to the main menu) or 2 (close the menu).
int32_t RunRecordsPages();
// start nonzero opens the four-choice list (-1); then -1 while open, the row 0..3, -2 or -3.
int32_t PollRecordsPageList(int32_t start);
void DrawScoreScreen(int32_t k);
void DrawScoreBand(int32_t y);
void DrawRecordsBackdrop();
// The orbit view of the records view record into the view context and the matrix.
void SetRecordsViewMatrix(Render::Matrix4096& matrix);
void RestoreRecordsView();
void PoseRecordsPlayerModel();

void ResetRecordsScreenState();

}  // namespace OV::Game
