#pragma once
// The records screen's enemy viewer: the list of the game's 78 creatures (known once
// one of the enemies a creature stands for was defeated) and a viewer that loads a
// known creature's model from the disc into the menu's model slot to turn and zoom.
// Page states 13..27 of the records screen.
//
// The enemy table file (sector 86000, 14,336 bytes): 78 EnemyRecords from byte 0 and
// a table of 16-bit description offsets (2-byte units) at byte 6600. Every record's
// model, class, bitmap range and description offset is checked before use.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game {

struct EnemyViewerRecord {
    uint16_t model;
    uint16_t enemyClass;  // 0..5
    uint16_t first, count;  // bits of the defeated-enemies bitmap
    uint16_t selected;
    uint8_t fade;
    uint8_t unused11;
    uint8_t known;
    uint8_t previous, next;  // the ring of known records
    uint8_t unused15;
    std::array<uint8_t, 28> name;  // GameText; the viewer's caption from byte 18 of the record
};
static_assert(sizeof(EnemyViewerRecord) == 44 && offsetof(EnemyViewerRecord, known) == 12 && offsetof(EnemyViewerRecord, name) == 16);

inline constexpr int32_t kEnemyViewerRecords = 78;
inline constexpr uint32_t kEnemyDescriptionTable = 6600;
inline constexpr int32_t kEnemyListLastTop = kEnemyViewerRecords - 8;
inline constexpr int32_t kDefeatedEnemyBits = 832;
inline constexpr uint8_t kNoEnemyLink = 255;

// The model files by model number (sector, bytes, the loader's flag byte). Only the
// entries the game's data is known to give are filled; the rest are empty (a creature
// whose model file is empty cannot be opened).
struct EnemyModelFile {
    uint32_t sector, bytes;
    uint8_t flags;
};
extern std::array<EnemyModelFile, 256> g_EnemyModelFiles;
// The records module's texts for an unknown creature.
struct EnemyViewerTexts {
    std::span<const uint8_t> unknownName, unknownDescription;
};
extern EnemyViewerTexts g_EnemyViewerTexts;

struct EnemyViewerState {
    uint8_t* table = nullptr;  // the enemy table file (game heap, top end)
    void* tableSlot = nullptr;
    int32_t current = 0, direction = 0;
    int32_t stepCounter = 0, blink = 0;
    int32_t shownDescription = -1;
    uint32_t labelColour[2] = {0x808080, 0x808080};  // ROTATION, ZOOM
    // The model load.
    int32_t loadStep = 0;
    void* modelSlot = nullptr;
    uint8_t* modelFile = nullptr;
    uint32_t modelBytes = 0;
    uint8_t* modelBuffer = nullptr;
    uint8_t modelFlags = 0;
    int32_t special = 0;
    bool modelReady = false;
};
extern EnemyViewerState g_EnemyViewer;

// Takes the table's block from the heap top and queues its read; false (logged) when
// the heap cannot hold it.
bool StartEnemyTableRead();
// One frame of page states 13..27: 0 while running or back on the score page, 2 to leave.
int32_t RunEnemyViewerPage();
// Known flags and the ring links of the known records.
void PrepareEnemyList();
EnemyViewerRecord* GetEnemyViewerRecord(int32_t index);
void DrawEnemyList(int32_t k);
void DrawEnemyViewer(int32_t k, int32_t direction);
void ShowEnemyDescription();
// 1 while loading, 0 when the model is ready (or could not be loaded: nothing shown).
int32_t LoadViewerModel(int32_t model);
void ReleaseViewerModel();
void FreeEnemyTable();
void ResetEnemyViewerTables();

void ResetEnemyViewerState();

}  // namespace OV::Game
