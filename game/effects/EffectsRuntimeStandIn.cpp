#include "game/effects/EffectsRuntimeStandIn.h"

#include <cstdlib>

namespace OV::Game {

void PullLineEndPoint(Render::PacketTag* packet) {
    const int32_t x0 = int16_t(packet[3] & 0xFFFF), y0 = int16_t(packet[3] >> 16);
    int32_t x1 = int16_t(packet[4] & 0xFFFF), y1 = int16_t(packet[4] >> 16);
    const int32_t dx = std::abs(x0 - x1), dy = std::abs(y0 - y1);
    const auto toward = [](int32_t from, int32_t to) { return from < to ? from + 1 : from > to ? from - 1 : from; };
    if (dx == 0 && dy == 0) return;
    if (dy < dx) {
        x1 = toward(x1, x0);
        if (dx < 2 * dy) y1 = toward(y1, y0);
    } else {
        y1 = toward(y1, y0);
        if (dy < 2 * dx) x1 = toward(x1, x0);
    }
    packet[4] = (uint32_t(x1) & 0xFFFF) | uint32_t(y1) << 16;
}

}  // namespace OV::Game

#include "game/effects/EffectPrograms.h"

#include <cstring>

namespace OV::Game {

EffectRequest g_EffectRequests[2] = {};
EffectBlockTable g_EffectBlockTables[2] = {};
EffectBlockTable* g_CurrentEffectBlockTable = &g_EffectBlockTables[0];
EffectInstance* g_CurrentEffectInstance = nullptr;
Render::ShortVector g_EffectOrigin{};

EffectBlockTable* CurrentEffectBlockTable() { return g_CurrentEffectBlockTable; }
bool IsPrimaryEffectContext() { return g_CurrentEffectBlockTable == &g_EffectBlockTables[1]; }
uint16_t CurrentEffectRequestId() { return g_EffectRequests[IsPrimaryEffectContext() ? 1 : 0].effectId; }
int32_t EffectFrameTableCount() { return int32_t(g_CurrentEffectBlockTable->slots[kEffectSlotFrameTableCount].number); }

const uint8_t* EffectDefinitionBytes(uint32_t index) {
    const EffectBlockEntry& e = g_CurrentEffectBlockTable->slots[kEffectSlotDefinitions];
    if (e.data == nullptr || index >= g_CurrentEffectBlockTable->definitionCount) return nullptr;
    return e.data + 4 + 204 * size_t(index);
}
bool ReadEffectDefinition(uint32_t index, EffectDefinition& out) {
    const uint8_t* row = EffectDefinitionBytes(index);
    if (row == nullptr) return false;
    std::memcpy(&out, row, sizeof out);
    return true;
}

uint32_t EffectSequenceCount() {
    const EffectBlockEntry& e = g_CurrentEffectBlockTable->slots[kEffectSlotSequences];
    return e.data != nullptr ? e.number : 0;
}
int32_t GetFrameSequenceValue(uint32_t n, uint32_t frame) {
    if (n == 0 || n > EffectSequenceCount()) return 0;
    const EffectBlockEntry& s = g_CurrentEffectBlockTable->slots[kEffectSlotFirstSequence + n - 1];
    return s.data != nullptr && s.length != 0 ? s.data[frame % s.length] : 0;
}

int32_t LerpPair(const int16_t* pair, int32_t f) { return pair[0] + ((pair[1] - pair[0]) * f >> 7); }
void LerpPairs2(const int16_t* pairs, int32_t f, int32_t* out) {
    for (int i = 0; i < 2; ++i) out[i] = LerpPair(pairs + 2 * i, f);
}
void LerpPairs3(const int16_t* pairs, int32_t f, int32_t* out) {
    for (int i = 0; i < 3; ++i) out[i] = LerpPair(pairs + 2 * i, f);
}
void LerpPairs3Short(const int16_t* pairs, int32_t f, int16_t* out) {
    for (int i = 0; i < 3; ++i) out[i] = int16_t(LerpPair(pairs + 2 * i, f));
}
int32_t CubicInterpolate(int32_t p, int32_t q, int32_t r, int32_t s, int32_t t) {
    const int32_t b = t - 8192, c = t - 4096, d = t + 4096;
    const int32_t wq = b * (c * d >> 12) >> 13;
    const int32_t wr = ((-t * d) >> 12) * b >> 13;
    const int32_t wp = (((c * -t) >> 12) * b >> 12) * 2730 >> 14;
    const int32_t ws = ((c * ((t * d) >> 12)) >> 12) * 2730 >> 14;
    return (wq * q + wr * r + wp * p + ws * s) >> 12;
}
void CubicInterpolate3(const int16_t* p, const int16_t* q, const int16_t* r, const int16_t* s, int32_t t,
                       int16_t* out) {
    for (int i = 0; i < 3; ++i) out[i] = int16_t(CubicInterpolate(p[i], q[i], r[i], s[i], t));
}

void ClearTextureFrameCursor(EffectTextureFrameCursor* cursor) { std::memset(cursor, 0, sizeof *cursor); }
// Shows the first entry of the frame table, which the stand-in never advances.
void BindTextureFrames(EffectTextureFrameCursor* cursor, int32_t tableNumber, int32_t) {
    cursor->tableNumber = uint8_t(tableNumber);
    if (tableNumber < 0 || tableNumber > 3) return;
    cursor->currentFrame = g_CurrentEffectBlockTable->slots[kEffectSlotFrameTable0 + tableNumber].data;
}
void StepTextureFrame(EffectTextureFrameCursor*) {}
void EmitParticles(EffectInstance*, uint32_t, uint32_t, uint32_t, const EffectParticleNode*) {}

}  // namespace OV::Game
