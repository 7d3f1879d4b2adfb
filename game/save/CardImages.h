#pragma once
// Memory-card save images: the console save format kept as it was (a 23,552-byte image
// of 92 blocks with a card header, a slot summary, a check byte per block and a
// scrambled body), and the card routines the card pages drive. The card library only
// reports its calls, so every card operation finds no card or fails in bounded ways;
// the live paths are the built-in continue images of the disc and the seed stirring.

#include "game/save/SaveScreenResources.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace OV::Game::Save {

inline constexpr uint32_t kCardHeaderWord = 0x03114353;
inline constexpr uint32_t kCardFormatTag = 0x20000107;
inline constexpr int32_t kCardImageBlocks = 92;
inline constexpr uint32_t kCardScrambleStart = 388;
// The scrambler shares the quick random generator's multiplier; the disc's built-in
// images can only be read with it.
inline constexpr uint32_t kCardSeedMultiplier = 1664525u;
// Our own choices: the card seed's start state and the identity used when a drawn
// campaign identity is below 3.
inline constexpr uint32_t kCardSeedStart = 0x2C6B5E13u;
inline constexpr uint32_t kCardFixedIdentity = 0x00C0FFEEu;
inline constexpr uint32_t kBuiltInImageSectors[2] = {85207, 85211};

struct CardSlotSummary {
    uint32_t seed;
    int32_t identity;  // 0 empty, 1 room for a save, 2 interrupted, 3 up a saved game
    uint32_t generation;
    uint32_t formatTag;
    std::array<uint8_t, 4> playClock;  // frames, seconds, minutes, hours
    uint16_t cumulativeSaves;
    uint16_t currentGameSaves;
    uint32_t snapshotWord0;
    uint8_t gameStateByte;
    uint8_t firstScriptFlag;
    uint8_t combatByte;
    uint8_t spare31;
    uint32_t snapshotWord1;
    std::array<uint8_t, 92> checks;  // block 0 at 36, block 1 at 37, blocks 2..91 from 38
};
static_assert(sizeof(CardSlotSummary) == 128 && offsetof(CardSlotSummary, formatTag) == 12 &&
              offsetof(CardSlotSummary, playClock) == 16 && offsetof(CardSlotSummary, cumulativeSaves) == 20 &&
              offsetof(CardSlotSummary, snapshotWord0) == 24 && offsetof(CardSlotSummary, gameStateByte) == 28 &&
              offsetof(CardSlotSummary, snapshotWord1) == 32 && offsetof(CardSlotSummary, checks) == 36);

struct CardSaveImage {
    uint32_t header;
    std::array<uint8_t, 64> title;
    std::array<uint8_t, 28> zero68;
    std::array<uint8_t, 32> iconPalette;
    std::array<uint8_t, 128> iconFrame;
    std::array<uint8_t, 128> zero256;
    CardSlotSummary summary;
    std::array<uint8_t, 1088> scriptFlags;
    std::array<uint8_t, 32> learnedActions;
    std::array<uint8_t, 72> visits;
    std::array<uint8_t, 32> settings;
    std::array<uint8_t, 256> player;
    std::array<uint8_t, 3840> inventory;
    std::array<uint8_t, 176> inventoryOrder;
    std::array<uint8_t, 12> placement;
    std::array<uint8_t, 276> score;
    uint32_t roomCacheSlot;
    std::array<uint8_t, 1312> roomCache;
    std::array<uint8_t, 36> arts;
    std::array<uint8_t, 15360> container;
    std::array<uint8_t, 544> zero23008;
};
static_assert(sizeof(CardSaveImage) == kCardImageBytes && offsetof(CardSaveImage, title) == 4 &&
              offsetof(CardSaveImage, iconPalette) == 96 && offsetof(CardSaveImage, iconFrame) == 128 &&
              offsetof(CardSaveImage, summary) == 384 && offsetof(CardSaveImage, scriptFlags) == 512 &&
              offsetof(CardSaveImage, learnedActions) == 1600 && offsetof(CardSaveImage, visits) == 1632 &&
              offsetof(CardSaveImage, settings) == 1704 && offsetof(CardSaveImage, player) == 1736 &&
              offsetof(CardSaveImage, inventory) == 1992 && offsetof(CardSaveImage, inventoryOrder) == 5832 &&
              offsetof(CardSaveImage, placement) == 6008 && offsetof(CardSaveImage, score) == 6020 &&
              offsetof(CardSaveImage, roomCacheSlot) == 6296 && offsetof(CardSaveImage, roomCache) == 6300 &&
              offsetof(CardSaveImage, arts) == 7612 && offsetof(CardSaveImage, container) == 7648 &&
              offsetof(CardSaveImage, zero23008) == 23008);

struct CardFileName {
    std::array<char, 32> text;  // 21 characters and a zero
};
static_assert(sizeof(CardFileName) == 32);

// The card layer's status machine, read and commit state of one copy (0 in-game, 1 title).
struct CardCopyState {
    int32_t port;  // 0x00 port 1, 0x10 port 2
    int32_t statusState, probeCount, waitCount;
    int32_t readStart, readAttempts, readDone;
    int32_t commitStart, commitState, commitFailures;
    int32_t progress;
};

struct CardLayerState {
    uint32_t seed;
    std::array<CardCopyState, 2> copies;
    CardFileName saveName, workingName;
    int32_t directoryCount;
    // Built-in images: the file-load slot and the heap block of the read.
    void* builtInSlot;
    uint8_t* builtInBuffer;
    int32_t builtInResult;
};
extern CardLayerState g_CardLayer;

CardFileName MakeCardSaveFileName(int32_t portFlag, int32_t slot);
CardFileName MakeCardWorkingFileName(int32_t portFlag, int32_t slot);
// 1..5 a save file of this game, -1..-5 a working copy, 0 any other file.
int32_t MatchCardFileName(const char* name);
uint8_t CardBlockCheck(const uint8_t* block);
int32_t CheckCardImageBlocks(const uint8_t* image, int32_t blocks);
void ScrambleCardImage(uint32_t seed, uint8_t* bytes, size_t length);
void DescrambleCardImage(uint32_t seed, uint8_t* bytes, size_t length);
int32_t ReadCardSlotHeader(int32_t portAndSlot, int32_t copy = 0);
int32_t ScanCardDirectory(int32_t port, int32_t copy = 0);
int32_t FindNewestCardSlot();
int32_t FindMatchingCardSlot();
int32_t PollCardStatus(int32_t port, int32_t copy = 0);
int32_t CreateCardFile(int32_t port, int32_t slot);
void BuildCardSaveImage(int32_t fileIndex);
void BuildClearCardSaveImage(int32_t fileIndex);
int32_t PollCardImageRead(int32_t start, int32_t copy = 0);
int32_t PollCardImageCommit(int32_t start, int32_t copy = 0);
// 0 valid (applied when asked), 1 invalid.
int32_t VerifyCardSaveImage(int32_t apply, int32_t blocks = kCardImageBlocks);
// Kind 1 or 2 starts reading that built-in image: 0, or -1 when no heap block is free.
// Polls: 0 busy, 1 applied, -1 refused (logged; the game was not changed).
int32_t LoadCardSaveImage(int32_t kind);
int32_t FindAnyCardSave();
uint32_t AdvanceScrambleSeed(int32_t bits);
void ResetScrambleSeed();

// The card workspace halves and tables of the held resources (null when not held).
uint8_t* CardBuildImage();
uint8_t* CardReadImage();
CardSlotSummary* CardSummaryTable();

void ResetCardImagesState();

}  // namespace OV::Game::Save
