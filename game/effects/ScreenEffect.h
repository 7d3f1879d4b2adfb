#pragma once
// The screen-effect owner token and the scripted screen effect.
//
// Full-screen effects share one exclusive token: whoever holds it may use the
// screen-effect resources (the effect manager while it loads plug-ins, the in-game
// menu while it is open, the scripted screen effect). The scripted screen effect is a
// small controller: started by an event script, it reads a 4,096-byte data block
// from the disc and then, once per frame, runs the radial screen warp while the warp
// differs from neutral and the two screen overlays while their switches are on.
// The same record is the event scripts' screen-distortion record. Game fiber only.

#include "game/base/FileLoad.h"

#include <cstddef>
#include <cstdint>

namespace OV::Game {

inline constexpr int32_t kScreenOwnerEffectManager = 2;
inline constexpr int32_t kScreenOwnerScreenEffect = 6;
inline constexpr int32_t kErrorScreenOwnerHeld = 102;
inline constexpr int32_t kErrorScreenOwnerNotHeld = 103;
inline constexpr uint32_t kScreenEffectDataSector = 135000;
inline constexpr uint32_t kScreenEffectDataBytes = 4096;
// VRAM texture page slots of the screen copy the copy overlay samples.
inline constexpr int32_t kScreenEffectVramFirst = 27, kScreenEffectVramCount = 5;
inline constexpr int16_t kScreenEffectNeutralScale = 4096;

// 0 free, else the holder's id.
extern uint8_t g_ScreenEffectOwner;

struct ScreenEffectState {
    uint8_t loading;   // 1 while the data block is being read
    uint8_t vramHeld;  // 1: VRAM slots 27..31 are held for owner 6 and go back at the stop
    uint8_t overlayA;  // copy overlay: the ordering-table depth of the copy, 0 = off
    uint8_t pad3;
    int16_t scale;     // warp scale, 4096 = neutral
    int16_t rotation;  // warp falloff, 0 = neutral
    uint8_t overlayB;  // ring overlay switch
    uint8_t pad9[7];
    FileLoadSlot* loadSlot;
};
static_assert(offsetof(ScreenEffectState, loading) == 0);
static_assert(offsetof(ScreenEffectState, vramHeld) == 1);
static_assert(offsetof(ScreenEffectState, overlayA) == 2);
static_assert(offsetof(ScreenEffectState, scale) == 4);
static_assert(offsetof(ScreenEffectState, rotation) == 6);
static_assert(offsetof(ScreenEffectState, overlayB) == 8);
static_assert(offsetof(ScreenEffectState, loadSlot) == 16);
static_assert(sizeof(ScreenEffectState) == 24);

extern ScreenEffectState g_ScreenEffectState;
// Points at g_ScreenEffectState while the effect is started, else null.
extern ScreenEffectState* g_ScreenEffect;
extern uint8_t g_ScreenEffectData[kScreenEffectDataBytes];

// 1 when the token was free (id now holds it); else error 102 and 0, owner unchanged.
int32_t ClaimScreenEffectOwner(int32_t id);
// 1 when id held the token (now free); else error 103 and 0.
int32_t ReleaseScreenEffectOwner(int32_t id);

// Pointer null, every field 0, scale 4096.
void ResetScreenEffectState();
void StartScreenEffect();
void StopScreenEffect();
void UpdateScreenEffect();
// 0: the completion check of the update; else a new read of the data block (the
// token is not touched).
void LoadScreenEffectData(int32_t flag);

// The event scripts' distortion setters; nothing happens while the effect is stopped.
// Kind: the copy overlay's depth; the first non-zero kind reserves the copy's VRAM
// slots 27..31 for owner 6, kind 0 gives them back.
void SetDistortionKind(int32_t kind);
// The warp's scale and falloff.
void SetDistortionWave(int32_t scale, int32_t falloff);
// The ring overlay switch.
void SetDistortionParameter(int32_t value);
// True while the started effect still reads its data block.
bool IsScreenDistortionLoading();

// Owner token, record and data block back to their start values (tests, session start).
void ResetScreenEffectModuleState();

}  // namespace OV::Game
