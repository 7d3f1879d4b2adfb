#include "game/screens/RecordsPages.h"

#include "game/screens/ScoreRecords.h"

#include <algorithm>

namespace OV::Game {

std::array<TitleRecordEntry, kRecordEntryCount> g_RecordEntries{};
RecordsTexts g_RecordsTexts{};

const std::array<const char*, 8> kTrialReferenceTimes = {"$00:25:00", "$00:30:00", "$00:40:00", "$00:50:00",
                                                         "$01:00:00", "$01:15:00", "$01:00:00", "$01:25:00"};

void BuildTitleRecordList() {
    const RecordsTexts& t = g_RecordsTexts;
    const uint32_t titles = uint32_t(g_ScoreRecord.titles);
    for (int32_t i = 0; i < kRecordEntryCount; ++i) {
        TitleRecordEntry& e = g_RecordEntries[size_t(i)];
        const bool earned = (titles >> i) & 1u;
        e = {};
        e.number = int16_t(i + 1);
        e.x = 60;
        e.enabled = earned ? 1 : 0;
        e.name = earned ? t.titleNames[size_t(i)] : t.unknownName;
        e.help = earned ? t.titleHelps[size_t(i)] : t.unknownHelp;
    }
}

void SetupRecordStatsList() {
    g_RecordEntries = {};
    for (int32_t i = 0; i < kRecordStatCount; ++i) {
        TitleRecordEntry& e = g_RecordEntries[size_t(i)];
        e.number = int16_t(i + 1);
        e.x = 16;
        e.enabled = 1;
        e.name = g_RecordsTexts.statLabels[size_t(i)];
        e.help = g_RecordsTexts.statHelps[size_t(i)];
    }
}

void SetupTimeTrialPage() {
    g_RecordEntries = {};
    for (int32_t i = 0; i < kTrialCount; ++i) {
        TitleRecordEntry& e = g_RecordEntries[size_t(i)];
        const bool unset = (g_ScoreRecord.trials[size_t(i)][0] & 0xFFFFFF) == kNoTrialTime;
        e.x = 194;  // the window's target
        e.fade = uint8_t(i + 1);
        e.unset = unset ? 1 : 0;
        e.name = unset ? g_RecordsTexts.unknownName : g_RecordsTexts.trialNames[size_t(i)];
        e.help = unset ? g_RecordsTexts.unknownHelp : g_RecordsTexts.trialHelps[size_t(i)];
    }
}

void StepRecordItemFades() {
    for (int32_t i = 0; i < kTrialCount; ++i) {
        TitleRecordEntry& e = g_RecordEntries[size_t(i)];
        if (e.fade > 1 && e.fade != 255)
            e.fade = 255;
        else if (e.fade <= 1)
            e.x = 320;
    }
}

RecordStatValue RecordStatOf(int32_t row, uint32_t clearFlag, int32_t currentChests, int32_t currentRooms) {
    const ScoreRecord& r = g_ScoreRecord;
    switch (row) {
        case 0: return {clearFlag, false};
        case 1: return {r.clearCount, false};  // shown as the clear-time text
        case 2: return {PercentOf(uint64_t(std::max(currentChests, 0)), kChestCount), true};
        case 3: return {PercentOf(r.openedChests, kChestCount), true};
        case 4: return {PercentOf(uint64_t(std::max(currentRooms, 0)), kCountedRooms), true};
        case 5: return {PercentOf(r.mapCompletion, kCountedRooms), true};
        case 6: return {r.maximumChain, false};
        default: break;
    }
    if (row >= 7 && row <= 12) return {r.classKills[size_t(row - 7)], false};
    if (row >= 13 && row <= 21) return {r.weaponAttacks[size_t(row - 12)], false};
    if (row == 22) return {r.weaponAttacks[0], false};
    return {0, false};
}

void ResetRecordsPagesState() {
    g_RecordEntries = {};
    g_RecordsTexts = {};
}

}  // namespace OV::Game
