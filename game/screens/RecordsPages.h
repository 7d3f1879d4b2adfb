#pragma once
// The records screen's title, statistics and time-trial pages: their item tables and the
// values they show. The texts are the records module's data (their place in it is not
// known, so the tables are empty until it is: an entry without a text shows none).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

// One row of a page: selected, enabled, fade or start delay, unset, x, number or y, and
// its name and help texts.
struct TitleRecordEntry {
    uint8_t selected;
    uint8_t enabled;
    uint8_t fade;  // the fade level, or the time-trial page's start delay
    uint8_t unset;
    int16_t x;
    int16_t number;
    const uint8_t* name;
    const uint8_t* help;
};
static_assert(sizeof(TitleRecordEntry) == 24 && offsetof(TitleRecordEntry, x) == 4 &&
              offsetof(TitleRecordEntry, name) == 8 && offsetof(TitleRecordEntry, help) == 16);
inline constexpr int32_t kRecordEntryCount = 32;
extern std::array<TitleRecordEntry, kRecordEntryCount> g_RecordEntries;

inline constexpr int32_t kRecordStatCount = 23;
struct RecordsTexts {
    std::array<const uint8_t*, 32> titleNames;
    std::array<const uint8_t*, 32> titleHelps;
    std::array<const uint8_t*, kRecordStatCount> statLabels;
    std::array<const uint8_t*, kRecordStatCount> statHelps;
    std::array<const uint8_t*, 8> trialNames;
    std::array<const uint8_t*, 8> trialHelps;
    const uint8_t* unknownName;
    const uint8_t* unknownHelp;
};
extern RecordsTexts g_RecordsTexts;

// The reference time of each trial as the page shows it.
extern const std::array<const char*, 8> kTrialReferenceTimes;

void BuildTitleRecordList();
void SetupRecordStatsList();
void SetupTimeTrialPage();
// Leaving the time-trial page: entries still waiting to start are stopped (delay 255),
// started ones slide out to x 320.
void StepRecordItemFades();

// A statistics row's value: a number, or a percentage (the chest and map rows).
struct RecordStatValue {
    uint32_t value;
    bool percent;
};
RecordStatValue RecordStatOf(int32_t row, uint32_t clearFlag, int32_t currentChests, int32_t currentRooms);

// The records screen's state, shared by its score page, these pages and the enemy
// viewer: the page state (4-6 titles, 7-9 statistics, 10-12 time trials), the slide
// counter k (0..8), the exit code (0 back to the score page, 1 back to the main
// menu, 2 close the menu) and the values the records screen prepared on opening.
struct RecordsView {
    int32_t distance;
    int16_t height, size;
    int16_t pitch, yaw, roll;
};
struct RecordsScreenState {
    int32_t openDelay = 0;
    uint8_t prepared = 0;
    int32_t result = 0;
    int32_t pageState = 0;
    int32_t textsHidden = 0;
    int32_t slide = 0;
    int32_t exitCode = 0;
    uint16_t rank = 0;
    RecordsView view{};
    std::array<uint8_t, 32> savedCamera{};
    uint16_t mapCount = 0, chestCount = 0;
    uint16_t clearFlag = 0;
    int32_t shownHelp = -1;  // the entry whose help text is on the help line
};
extern RecordsScreenState g_RecordsScreen;
// 0 title list top, 1 its row, 2 enemy list top, 3 its row, 4 statistics top, 5 its
// row, 6 the selected trial, 7 the score page's choice. Kept across openings.
extern std::array<uint8_t, 8> g_RecordsCursor;

// The 8-row lists' navigation over count entries (top and row updated, sound 4 on a
// move). A new Cross or Triangle leaves: sound 6, help window closed, exit code 0 or
// 1; returns true then.
bool NavigateRecordsList(int32_t count, uint8_t& top, uint8_t& row);
// Page states 4..12, one frame: 0 while a page runs (also once it hands back to the
// score page, state 1), 2 when the menu is to be left (the caller restores the view).
int32_t RunRecordsPage();
void DrawTitleRecordList(int32_t k);
void DrawRecordStatsList(int32_t k);
void DrawTimeTrialRecord(int32_t k);
// "%02d" of value as two digit sprites at (x, y), brighter when highlighted.
void DrawRecordDigits(int32_t x, int32_t y, int32_t value, bool highlighted);
// A gradient box of style 0..3 (semi-transparent, with a dark outline), and the same
// colours as a stack of lines.
void DrawScoreFrameBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t style);
void DrawRecordsLabelBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t style);
// The GameText of a page text (up to its end code, at most 96 bytes; empty for none).
std::span<const uint8_t> RecordText(const uint8_t* text);

void ResetRecordsPagesState();

}  // namespace OV::Game
