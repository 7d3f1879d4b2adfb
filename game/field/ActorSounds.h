#pragma once
// The sounds actors make: entries of a model's own sound table (voices, footsteps and
// landings by surface) and system effects placed at the actor.

#include <array>
#include <cstdint>

namespace OV::Game {

struct ActorModel;

// The surface a tile material (tile word bits 0-4) and a crate variant sound as: the
// offset of its footstep entries in a model's sound table. Battle-module data of
// unknown place: zero until set.
inline constexpr int32_t kTileSurfaceEntries = 32;
inline constexpr int32_t kCrateSurfaceEntries = 16;
inline constexpr int32_t kNoTileSurface = 13;
struct ActorSurfaceTables {
    std::array<uint8_t, kTileSurfaceEntries> tile;
    std::array<uint8_t, kCrateSurfaceEntries> crate;
};
extern ActorSurfaceTables g_ActorSurfaceTables;

// Entry `index` of the model's sound table (4: a random one of 4..7, 8: of 8..10).
void PlayActorSound(ActorModel* model, int32_t index);
void PlayActorSoundVariant(int32_t actor, int32_t index);
void PlayActorSfx(ActorModel* model, int32_t id, int32_t second);
void PlayActorSfxAtPosition(ActorModel* model, int32_t id, int32_t second);
// A random one of entries 8..10 of a sound table (count, offsets, effects) of `bytes`.
void PlayRandomVoiceEntry(const uint8_t* table, uint32_t bytes, uint32_t pan, uint32_t volume);
// Pan (128 for a fixed-sound model) and volume of the actor's sounds; -1 without a model.
int32_t GetActorSoundParams(int32_t actor, uint32_t* pan, uint32_t* volume);
// Footsteps (and landings: event 65 a short drop, 66 a long one) on the actor's surface.
void PlayActorSurfaceSound(int32_t kind, ActorModel* model, int32_t event);

void ResetActorSoundsState();

}  // namespace OV::Game
