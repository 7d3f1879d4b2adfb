#pragma once
// The records screen's title, statistics and time-trial pages: their item tables and the
// values they show. The texts are the records module's data (their place in it is not
// known, so the tables are empty until it is: an entry without a text shows none).

#include <array>
#include <cstddef>
#include <cstdint>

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

void ResetRecordsPagesState();

}  // namespace OV::Game
