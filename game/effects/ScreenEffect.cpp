/*
 * Keeps the exclusive screen token and drives the scripted effect through one static record,
 * g_ScreenEffectState. Starting points g_ScreenEffect at that record and queues the data read; the
 * updates poll the read and, once it is done, draw from the fields the setters store. The setters
 * act only while the pointer is set, and stopping hands back the token, the VRAM slots and any
 * load slot before it clears the record.
 */
#include "game/effects/ScreenEffect.h"

#include "core/console/ConsoleStubs.h"
#include "game/effects/programs/ScreenRadialWarp.h"
#include "game/field/ModelTextures.h"
#include "game/ui/HudPrimitives.h"  // calls DrawScreenEffectCopy, DrawScreenEffectGlow

#include <cstring>

namespace OV::Game {

uint8_t g_ScreenEffectOwner = 0;
ScreenEffectState g_ScreenEffectState{0, 0, 0, 0, kScreenEffectNeutralScale, 0, 0, {}, nullptr};
ScreenEffectState* g_ScreenEffect = nullptr;
uint8_t g_ScreenEffectData[kScreenEffectDataBytes];

int32_t ClaimScreenEffectOwner(int32_t id) {
    if (g_ScreenEffectOwner != 0) {
        Core::NoOpHook(kErrorScreenOwnerHeld, id);
        return 0;
    }
    // Ids must lie in 1..255, because the token keeps a single byte and 0 means free.
    g_ScreenEffectOwner = static_cast<uint8_t>(id);
    return 1;
}

int32_t ReleaseScreenEffectOwner(int32_t id) {
    if (g_ScreenEffectOwner != id) {
        Core::NoOpHook(kErrorScreenOwnerNotHeld, id);
        return 0;
    }
    g_ScreenEffectOwner = 0;
    return 1;
}

// This only overwrites the record, so a held load slot or VRAM range has to go back first, as
// StopScreenEffect does.
void ResetScreenEffectState() {
    g_ScreenEffect = nullptr;
    g_ScreenEffectState = ScreenEffectState{};
    // The value-initialised record has scale 0, which the update would take for an active warp.
    g_ScreenEffectState.scale = kScreenEffectNeutralScale;
}

namespace {

void QueueDataRead(ScreenEffectState& s) {
    s.loading = 1;
    s.loadSlot = ClaimFileLoadSlot({kScreenEffectDataSector, kScreenEffectDataBytes});
    QueueFileLoad(s.loadSlot, g_ScreenEffectData);
}

// Once the read has finished its slot is given back and loading ends.
void FinishDataRead(ScreenEffectState& s) {
    if (s.loadSlot == nullptr || s.loadSlot->state != kFileLoadDone) return;
    ReleaseFileLoadSlot(s.loadSlot);
    // A non-null slot marks a pending read for StopScreenEffect and LoadScreenEffectData, so it is
    // cleared as soon as the slot is given back.
    s.loadSlot = nullptr;
    s.loading = 0;
    Core::NoOpHookVoid();  // the file-load-done hook
}

}  // namespace

void StartScreenEffect() {
    if (g_ScreenEffect != nullptr) return;
    g_ScreenEffect = &g_ScreenEffectState;
    ClaimScreenEffectOwner(kScreenOwnerScreenEffect);  // a menu may hold 6 already
    QueueDataRead(*g_ScreenEffect);
}

void StopScreenEffect() {
    ScreenEffectState* s = g_ScreenEffect;
    if (s == nullptr) return;
    ReleaseScreenEffectOwner(kScreenOwnerScreenEffect);
    if (s->vramHeld == 1) ReleaseVramSlots(kScreenEffectVramFirst, kScreenEffectVramCount, kScreenOwnerScreenEffect);
    // A read still pending would keep its slot for ever: the slot is given back, and
    // a queued read is never started.
    if (s->loadSlot != nullptr) CancelFileLoad(s->loadSlot);
    ResetScreenEffectState();
}

void UpdateScreenEffect() {
    ScreenEffectState* s = g_ScreenEffect;
    if (s == nullptr) return;
    if (s->loading != 0) {
        // The frame that completes the read draws nothing either; values set during loading take
        // effect from the next update.
        FinishDataRead(*s);
        return;
    }
    if (s->scale != kScreenEffectNeutralScale || s->rotation != 0) {
        // The cast restores scales above 32767: 40000 is stored as -25536 and reaches the warp as
        // 40000 again.
        const ScreenWarpParameters warp{static_cast<uint16_t>(s->scale), s->rotation};
        ApplyScreenRadialWarp(&warp);
    }
    if (s->overlayA != 0) DrawScreenEffectCopy(s->overlayA);
    if (s->overlayB != 0) DrawScreenEffectGlow();
}

void LoadScreenEffectData(int32_t flag) {
    // Uses the static record directly, so a read can be queued and polled with flag 0 even while
    // the effect is stopped.
    ScreenEffectState& s = g_ScreenEffectState;
    if (flag == 0) {
        if (s.loading != 0) FinishDataRead(s);
        return;
    }
    if (s.loadSlot != nullptr) CancelFileLoad(s.loadSlot);  // one read at a time
    QueueDataRead(s);
}

void SetDistortionKind(int32_t kind) {
    ScreenEffectState* s = g_ScreenEffect;
    if (s == nullptr) return;
    if (kind != 0) {
        // Going from kind 3 to kind 5 keeps the existing reservation and changes only the depth.
        if (s->vramHeld == 0) {
            ReserveVramSlots(kScreenEffectVramFirst, kScreenEffectVramCount, kScreenOwnerScreenEffect);
            s->vramHeld = 1;
        }
    } else if (s->vramHeld != 0) {
        ReleaseVramSlots(kScreenEffectVramFirst, kScreenEffectVramCount, kScreenOwnerScreenEffect);
        s->vramHeld = 0;
    }
    s->overlayA = static_cast<uint8_t>(kind);
}

void SetDistortionWave(int32_t scale, int32_t falloff) {
    if (g_ScreenEffect == nullptr) return;
    g_ScreenEffect->scale = static_cast<int16_t>(scale);
    g_ScreenEffect->rotation = static_cast<int16_t>(falloff);
}

void SetDistortionParameter(int32_t value) {
    if (g_ScreenEffect == nullptr) return;
    g_ScreenEffect->overlayB = static_cast<uint8_t>(value);
}

bool IsScreenDistortionLoading() { return g_ScreenEffect != nullptr && g_ScreenEffect->loading != 0; }

void ResetScreenEffectModuleState() {
    g_ScreenEffectOwner = 0;
    ResetScreenEffectState();
    std::memset(g_ScreenEffectData, 0, sizeof g_ScreenEffectData);
}

}  // namespace OV::Game
