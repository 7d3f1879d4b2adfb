#pragma once
// The game's random numbers: a linear congruential generator with a 97-entry
// shuffle table in front of it, a second multiplicative generator that hands out
// top bits, and the same shuffle on caller-owned records. All arithmetic is the
// console's 32-bit arithmetic: it wraps.

#include <cstdint>

namespace OV::Game {

inline constexpr uint32_t kRandomMultiplier = 1103515245u;
inline constexpr uint32_t kRandomIncrement = 12345u;
inline constexpr uint32_t kQuickRandomMultiplier = 1664525u;
inline constexpr int32_t kShuffleEntries = 97;

struct RandomShuffleTable {
    int32_t entries[kShuffleEntries];  // each 0..32767
    int32_t index;                     // entry read last, 0..96
};

// A caller-owned generator: word 0 the state, words 1..97 the table, word 98 the index.
struct RandomRecord {
    uint32_t state;
    RandomShuffleTable shuffle;
};
static_assert(sizeof(RandomRecord) == 99 * 4);

extern uint32_t g_RandomState;  // 1 at process start
extern RandomShuffleTable g_RandomShuffleTable;
extern uint32_t g_QuickRandomState;  // 0 at process start

int32_t NextRandom();  // 0..32767
void SeedRandom(uint32_t seed);
uint32_t GetRandomState();
// Seeds with 1 and fills the table: at the start of every battle session.
void InitRandomShuffle();
// 0..range-1 for range > 0 (0 for range 0, the table still advancing).
int32_t ShuffledRandom(int32_t range);
int32_t BellCurveRandom(int32_t range);
// a when a == b, else min(a, b) .. max(a, b) - 1.
int32_t RandomBetween(int32_t a, int32_t b);
// The top n bits of the second generator (n = 0 or 32: all of it), advancing it.
uint32_t NextQuickRandomBits(int32_t n);

void InitRandomRecord(RandomRecord* record, uint32_t seed);
int32_t RecordShuffledRandom(RandomRecord* record, int32_t range);
int32_t RecordBellCurveRandom(RandomRecord* record, int32_t range);

void ResetRandomState();

}  // namespace OV::Game
