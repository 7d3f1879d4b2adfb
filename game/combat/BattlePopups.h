#pragma once
// The battle popups: damage and recovery numbers over the hit limb, status names over
// the head, the miss banner, the timing rating of a chain press, the chain counter, the
// chain cue over the player and the learning numbers of equipment; and the markers over
// enemies. Combat code queues popups; UpdateBattlePopups animates, draws and drops them.

#include "render/gte/GeometryTypes.h"

#include <array>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kBattlePopupCount = 32;

enum BattlePopupKind : uint8_t {
    kPopupFinished = 0,
    kPopupNumber = 1,
    kPopupStatus = 2,
    kPopupBanner = 3,
    kPopupRating = 4,
    kPopupChain = 5,
    kPopupLearningShown = 6,
    kPopupLearningHeld = 7,
};

struct BattlePopup {
    int16_t x, y, z;
    int16_t stack;
    uint8_t kind;
    uint8_t actor;
    uint8_t joint;
    uint8_t timer;
    uint16_t value;  // bit 15 lowering
    uint8_t style;   // bit 7 continues the previous popup of the actor and joint
    uint8_t length;
    int16_t placementX, placementY;
    char text[4];
};
static_assert(sizeof(BattlePopup) == 24);

// The status-name atlas of the HUD texture: per status bit 0-28 its glyph count (0-2),
// two glyph numbers and a colour index; per glyph its cell in the texture. Their place in
// the game's data is not known, so nothing fills them at boot and names draw no glyph.
struct StatusNameEntry {
    uint8_t glyphCount, first, second, colourIndex;
};
struct StatusNameGlyph {
    uint8_t u, v, width, height;
};
inline constexpr int32_t kStatusNameBits = 29;
inline constexpr int32_t kStatusNameGlyphCount = 64;
extern std::array<StatusNameEntry, kStatusNameBits> g_StatusNameAtlas;
extern std::array<StatusNameGlyph, kStatusNameGlyphCount> g_StatusNameGlyphs;
// Draws a status popup's name centred on (x, y) at its tick: fading and sliding in,
// flashing, held at half colour and fading out.
void DrawStatusName(const BattlePopup& p, int32_t x, int32_t y);

struct BattlePopupQueue {
    BattlePopup* entries;  // 32 entries: the in-game session's 768-byte heap block
    int16_t count;
    int16_t markersSuppressed;
    int16_t chainCueTimer;
    int16_t learningPace;
    int16_t defeatFlag;
    int16_t placedCount;
    std::array<std::array<int16_t, 2>, kBattlePopupCount> placed;
    int16_t cueX, cueY;
};
extern BattlePopupQueue g_BattlePopups;

// Marker bytes of the 32 actor slots and the side mask.
extern std::array<uint8_t, 32> g_ActorMarkers;
extern uint32_t g_ActorMarkerSides;

// Puts the queue's 32 entries into the session's 768-byte block (null: the queue's own).
void BindBattlePopupQueue(void* block);
static_assert(sizeof(BattlePopup) * kBattlePopupCount == 768);
void ResetBattlePopups();
BattlePopup* AllocBattlePopup();
int32_t QueueDamagePopup(int32_t actor, int32_t limb, int32_t value, int32_t style);
void QueueStatusPopups(int32_t actor, int32_t unused, uint32_t mask, int32_t style);
int32_t QueueStatusPopup(int32_t actor, int32_t anchor, int32_t statusBit, int32_t style);
void QueuePositionPopup(const int16_t* point);
void QueueTimingRatingPopup(int32_t rating);
void QueueChainCountPopup(int32_t count);
void ShowChainCue(int32_t frames);
int32_t QueueLearningPopup(int32_t source, int32_t index, int32_t value);
void ReleaseLearningPopups();
void RemoveBattlePopup(int32_t index);
void DropFinishedPopups(int32_t n);
void SetPopupDefeatFlag();
// Results are applied while the popups of the hit are still queued: nothing to redo.
void RefreshBattlePopupDisplay();
void UpdateBattlePopups();
void SetActorMarkersSuppressed(int32_t value);
void SetActorMarkerFlags(int32_t actor, int32_t value);
void UpdateActorMarkers();

// The texts of the rating and chain popups.
extern const char* const kRatingTexts[5];
extern const uint32_t kRatingColours[5];
extern const char* const kPraiseTexts[8];

void ResetBattlePopupsState();

}  // namespace OV::Game
