/*
 * Draws from a linear congruential generator, either directly or through a shuffle table that each
 * draw partly refills. The global functions and the caller-owned records share the same templates
 * and differ only in the draw they pass in. Direct draws and shuffled ones advance the same
 * g_RandomState, so the order of calls decides every later result. A table has to be filled before
 * its draws are well mixed.
 */
#include "game/base/Random.h"

#include "core/Log.h"

namespace OV::Game {

uint32_t g_RandomState = 1;
RandomShuffleTable g_RandomShuffleTable{};
uint32_t g_QuickRandomState = 0;

namespace {

constexpr uint32_t LcgStep(uint32_t state) { return state * kRandomMultiplier + kRandomIncrement; }
// Bits 16 to 30 of the state: from state 1 the next state is 1103527590, which gives 16838.
constexpr int32_t LcgValue(uint32_t state) { return static_cast<int32_t>((state >> 16) & 0x7FFF); }

// (32767 - value) * range / 32768 with the product wrapped to 32 bits, as the
// console computes it, and the signed division truncating toward zero.
int32_t ScaleToRange(int32_t value, int32_t range) {
    // Large draws give small results: for range 100, value 0 gives 99 and 32767 gives 0. The
    // product stays positive up to range 65538; beyond that it wraps and results can be negative.
    const uint32_t product = static_cast<uint32_t>(32767 - value) * static_cast<uint32_t>(range);
    return static_cast<int32_t>(product) / 32768;
}

// One shuffle step: the entry read picks the next index, and is replaced by a fresh draw.
template <typename Draw>
int32_t ShuffleStep(RandomShuffleTable& table, Draw draw) {
    // Entries of at most 32767 keep the index within 0..96: 16838 * 97 / 32768 gives 49.
    const int32_t index = table.entries[table.index] * kShuffleEntries / 32768;
    table.index = index;
    const int32_t value = table.entries[index];
    table.entries[index] = draw();
    return value;
}

int32_t RecordDraw(RandomRecord* record) {
    record->state = LcgStep(record->state);
    return LcgValue(record->state);
}

template <typename Draw>
int32_t BellCurve(RandomShuffleTable& table, int32_t range, Draw draw) {
    // The mean of twelve scaled draws gathers around the middle of the range, and one call
    // advances the generator twelve times.
    int32_t sum = 0;
    for (int i = 0; i < 12; ++i)
        sum = static_cast<int32_t>(static_cast<uint32_t>(sum) +
                                   static_cast<uint32_t>(ScaleToRange(ShuffleStep(table, draw), range)));
    return sum / 12;
}

}  // namespace

int32_t NextRandom() {
    const uint32_t before = g_RandomState;
    g_RandomState = LcgStep(before);
    const int32_t value = LcgValue(g_RandomState);
    if (Core::IsLogEnabled(Core::LogLevel::Trace, "rng"))
        Core::LogFormat(Core::LogLevel::Trace, "rng", "raw before={} after={} value={}", before, g_RandomState, value);
    return value;
}

void SeedRandom(uint32_t seed) {
    if (Core::IsLogEnabled(Core::LogLevel::Trace, "rng")) Core::LogFormat(Core::LogLevel::Trace, "rng", "seed={}", seed);
    g_RandomState = seed;
}

uint32_t GetRandomState() { return g_RandomState; }

void InitRandomShuffle() {
    // The fixed seed makes every session's sequence the same, given the same calls.
    SeedRandom(1);
    for (int32_t& entry : g_RandomShuffleTable.entries) entry = NextRandom();
    g_RandomShuffleTable.index = kShuffleEntries - 1;
}

int32_t ShuffledRandom(int32_t range) { return ScaleToRange(ShuffleStep(g_RandomShuffleTable, NextRandom), range); }

int32_t BellCurveRandom(int32_t range) { return BellCurve(g_RandomShuffleTable, range, NextRandom); }

int32_t RandomBetween(int32_t a, int32_t b) {
    // Equal bounds consume no draw. Unsigned arithmetic keeps negative bounds right: for -5 and 5
    // the span is 10, and a draw of 7 gives 2.
    if (a == b) return a;
    const uint32_t low = static_cast<uint32_t>(a < b ? a : b);
    const uint32_t span = a < b ? static_cast<uint32_t>(b) - low : static_cast<uint32_t>(a) - low;
    return static_cast<int32_t>(low + static_cast<uint32_t>(NextRandom()) % span);
}

uint32_t NextQuickRandomBits(int32_t n) {
    const uint32_t state = g_QuickRandomState;
    // The bits returned come from the state before this step. A state of 0 stays 0, so the results
    // are 0 until a non-zero state is stored.
    g_QuickRandomState = state * kQuickRandomMultiplier;
    // The console's variable shift uses the low five bits of its amount: n = 0 or 32 shifts by 0.
    return state >> ((32u - static_cast<uint32_t>(n)) & 31u);
}

void InitRandomRecord(RandomRecord* record, uint32_t seed) {
    record->state = seed;
    // Same fill as InitRandomShuffle, so a record seeded with 1 starts with the same table, yet
    // never touches the global state.
    for (int32_t& entry : record->shuffle.entries) entry = RecordDraw(record);
    record->shuffle.index = kShuffleEntries - 1;
}

int32_t RecordShuffledRandom(RandomRecord* record, int32_t range) {
    return ScaleToRange(ShuffleStep(record->shuffle, [record] { return RecordDraw(record); }), range);
}

int32_t RecordBellCurveRandom(RandomRecord* record, int32_t range) {
    return BellCurve(record->shuffle, range, [record] { return RecordDraw(record); });
}

void ResetRandomState() {
    g_RandomState = 1;
    // The table is zeroed, not filled: until InitRandomShuffle runs, the first shuffled draw reads
    // 0, which scales to range - 1.
    g_RandomShuffleTable = {};
    g_QuickRandomState = 0;
}

}  // namespace OV::Game
