#pragma once
// The target window's pages and labels: candidates grouped by target into pages of at
// most 24 entries turned with L1 and R1, laid out in two columns at the screen edges
// that slide in and out, with the highlight of the targeted actors.

#include "game/base/ActionRecords.h"
#include "game/combat/TargetSphere.h"

#include <cstdint>
#include <vector>

namespace OV::Game {

inline constexpr int32_t kTargetPageCapacity = 24;
inline constexpr int32_t kColumnRows = 16;
inline constexpr int32_t kColumnGroups = 8;

struct TargetPageSpan {
    uint32_t first;
    uint32_t count;
};

struct TargetPages {
    std::vector<TargetPageSpan> pages;
    TargetEntry* entries = nullptr;  // not owned
    uint32_t total = 0;
    uint32_t page = 0;
};
extern TargetPages g_TargetPages;

struct TargetGroup {
    uint8_t first;  // entry index on the page
    uint8_t id;
};
struct TargetColumn {
    uint8_t rows[kColumnRows];
    int32_t length;
    TargetGroup groups[kColumnGroups];
    int32_t groupCount;
};
struct TargetColumns {
    TargetColumn a, b;  // a right, b left
    int32_t offset;     // vertical offset of both columns
};
extern TargetColumns g_TargetColumns;

// Battle-module texts: the 17-byte slide table, the part name table and the help texts
// (offset-indexed, zero-terminated); empty until filled.
extern uint8_t g_TargetSlideTable[17];
struct TextTable {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    const uint16_t* offsets = nullptr;
    uint32_t count = 0;
};
extern TextTable g_TargetNameTable;
extern TextTable g_TargetHelpTable;
// The text of entry i of a table (bounded), or an empty text.
const uint8_t* TableText(const TextTable& table, uint32_t index);

void ResetTargetPages();
void BindTargets(int32_t count, TargetEntry* entries, int32_t groupConfirm);
int32_t PageTargets(int32_t direction);
int32_t HandleTargetPageButtons();
bool CanPageTargets();
int32_t PageToGlobalIndex(int32_t index);
int32_t CheckTargetPreviewIndex(int32_t index);
struct TargetPageSnapshot {
    uint32_t total, page, pageCount, first, visible;
    int32_t cursor;
};
TargetPageSnapshot SnapshotTargetPage();
void DrawTargetPageIndicator();

int32_t SplitTargetColumns();
int32_t LabelIndex(int32_t row, int32_t column);
void InitTargetLabel(int32_t row, int32_t state, int32_t column);
void StepTargetLabels();
void SlideOutTargetLabels();
bool AreTargetLabelsSettled();
void UpdateTargetHighlights(int32_t flags);
const uint8_t* StatusIconText(uint32_t status);

// The window step resets its phase whenever targets are bound or paged.
extern uint8_t g_TargetWindowPhase;
extern bool g_TargetWindowFresh;  // the next window step is the first after a reset

void ResetTargetPagesState();

}  // namespace OV::Game
