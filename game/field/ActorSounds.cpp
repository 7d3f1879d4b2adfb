/*
 * Turns requests for an actor's noises into audio calls, either as entries of the sound table
 * inside the model's own data or as system effect ids. Footsteps and landings look up a surface
 * number for the crate or tile under the actor, shift it by event or weather, and then go through
 * PlayActorSound as voices do. One helper derives pan and volume from the screen position, except
 * for effects placed by world position. The surface tables are shared state that footsteps read on
 * each call.
 */
#include "game/field/ActorSounds.h"

#include "game/base/Actor.h"
#include "game/base/Random.h"
#include "game/field/ActorJoints.h"
#include "game/field/Actors.h"
#include "game/field/Crates.h"
#include "game/field/ModelFiles.h"
#include "game/field/RoomEnvironment.h"
#include "game/field/Terrain.h"
#include "game/sound/SfxVoiceGroups.h"

namespace OV::Game {

ActorSurfaceTables g_ActorSurfaceTables{};

namespace {

constexpr int32_t kQuietHeight = 3000;  // at or below the floor of the world: silent
constexpr uint32_t kSoundTableOffset = 48;  // u32 in the model data

// Pan and volume from the actor's screen position; the model's own non-zero pan and
// volume override the computed ones.
void SoundParams(ActorModel& m, uint32_t* pan, uint32_t* volume) {
    int32_t screen[3] = {m.screenX, m.screenY, m.screenDepth};
    // The mask leaves bits 5 and 6 of the state out, so 0xE0 still counts as resting and 0x81 does
    // not. A resting model reuses its stored screen position; any other has it worked out again.
    const bool resting = (m.state & 0x9F) == 0x80 && (m.motion & 0x3F) == 0;
    if (!resting) GetActorJointScreenPosition(m.actorId, 255, screen, 0);
    // Pan comes back in bits 16-23 and volume in the low 16 bits. The vertical screen coordinate
    // is not passed, so it affects neither.
    const uint32_t params = Audio::ComputePositionalSfxParams(screen[0], screen[2]);
    *pan = m.panOverride != 0 ? m.panOverride : (params >> 16) & 0xFF;
    *volume = m.volumeOverride != 0 ? m.volumeOverride : params & 0xFFFF;
}

// The model's sound table: from the offset at byte 48 of its data to the data's end.
Audio::ByteSpan SoundTable(const ActorModel& m) {
    if (m.modelData == nullptr) return {};
    const uint32_t at = ReadModelU32({m.modelData, m.modelDataSize}, kSoundTableOffset);
    // An offset of zero or past the data yields the empty span that PlayActorSound tests for.
    if (at == 0 || at >= m.modelDataSize) return {};
    return {m.modelData + at, m.modelData + m.modelDataSize};
}

bool Silent(const ActorModel* m) { return m == nullptr || m->soundMode == 2 || m->y >= kQuietHeight; }

}  // namespace

void PlayActorSound(ActorModel* model, int32_t index) {
    if (Silent(model) || index < 0) return;
    const Audio::ByteSpan table = SoundTable(*model);
    if (table.begin == nullptr) return;
    uint32_t pan = 0, volume = 0;
    SoundParams(*model, &pan, &volume);
    uint32_t group = Audio::kSfxGroupPair;
    if (index == 4) {
        // Only a request for 4 is randomised and moved to the system group; asking for 5 directly
        // plays entry 5 in the pair group.
        index = 4 + NextRandom() % 4;
        group = Audio::kSfxGroupSystem;
    } else if (index == 8) {
        PlayRandomVoiceEntry(table.begin, static_cast<uint32_t>(table.end - table.begin), pan, volume);
        return;
    }
    Audio::PlaySoundTableEntry(group, table, static_cast<uint32_t>(index), pan, volume);
}

// Variant 0 becomes index 4, the random pick, and variant 4 becomes 8, the random voice.
void PlayActorSoundVariant(int32_t actor, int32_t index) { PlayActorSound(GetActorModel(actor), index + 4); }

void PlayActorSfx(ActorModel* model, int32_t id, int32_t second) {
    // Unlike PlayActorSound, this has no height limit, so effects still play at or below
    // kQuietHeight.
    if (model == nullptr || model->soundMode == 2) return;
    uint32_t pan = 0, volume = 0;
    SoundParams(*model, &pan, &volume);
    Audio::PlaySfxOnVoices(Audio::kSfxGroupSystem, id, pan, volume);
    if (second != 0) Audio::PlaySfxOnVoices(Audio::kSfxGroupSystem, second, pan, volume);
}

void PlayActorSfxAtPosition(ActorModel* model, int32_t id, int32_t second) {
    if (model == nullptr || model->soundMode == 2) return;
    // The world position is handed over as it is, so the model's pan and volume overrides play no
    // part here.
    const Render::ShortVector at{model->x, model->y, model->z, 0};
    Audio::PlaySfxAtPosition(Audio::kSfxGroupSystem, id, at);
    if (second != 0) Audio::PlaySfxAtPosition(Audio::kSfxGroupSystem, second, at);
}

void PlayRandomVoiceEntry(const uint8_t* table, uint32_t bytes, uint32_t pan, uint32_t volume) {
    if (table == nullptr) return;
    Audio::PlaySoundTableEntry(Audio::kSfxGroupSystem, {table, table + bytes},
                               static_cast<uint32_t>(8 + ShuffledRandom(3)), pan, volume);
}

int32_t GetActorSoundParams(int32_t actor, uint32_t* pan, uint32_t* volume) {
    ActorModel* m = GetActorModel(actor);
    if (m == nullptr || pan == nullptr || volume == nullptr) return -1;
    SoundParams(*m, pan, volume);
    // Mode 2 forces the centre value even over the model's own pan override; the volume stays as
    // computed.
    if (m->soundMode == 2) *pan = 128;
    return 0;
}

void PlayActorSurfaceSound(int32_t kind, ActorModel* model, int32_t event) {
    if (kind == 1 || model == nullptr) return;
    if (model->animationId >= 202 && model->animationId <= 219) return;
    // A tile is 128 units wide, so x = 300 lies in tile 2.
    const int32_t tileX = model->x / 128, tileZ = model->z / 128;
    int32_t surface = kNoTileSurface;
    if ((model->flagsD >> 4) != 0) {
        // Standing on a stacked crate: its variant's material.
        const int32_t g = FindGimmickAtTile(tileX, tileZ);
        const Gimmick* gimmick = g >= 0 && g < kGimmickCount ? g_GimmickTable[g] : nullptr;
        surface = gimmick != nullptr && gimmick->variant < kCrateSurfaceEntries
                      ? g_ActorSurfaceTables.crate[gimmick->variant]
                      : kNoTileSurface;
    } else if (const RoomTileWord* word = GetTileWord(tileX, tileZ, (model->tilePosition >> 8) & 0xFF)) {
        surface = g_ActorSurfaceTables.tile[ReadTileWord(word) & kTileMaterialMask];
    }
    int32_t index = surface;
    // With surface 3, event 66 plays entry 27, event 65 entry 19, and other events entry 3, or 11
    // in weather 1 or 2 stronger than 5.
    if (event == 66) {
        index = surface + 24;
    } else if (event == 65) {
        index = surface + 16;
    } else {
        int32_t weather = 0, strength = 0;
        GetRoomWeather(&weather, &strength);
        if ((weather == 1 || weather == 2) && strength > 5) index = surface + 8;
    }
    PlayActorSound(model, index);
}

void ResetActorSoundsState() { g_ActorSurfaceTables = ActorSurfaceTables{}; }

}  // namespace OV::Game
