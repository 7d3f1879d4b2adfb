#pragma once
// The room's environment: what is drawn behind the room mesh (a five-colour
// gradient dome, a flat colour or a scrolling background picture), the weather
// with its particles, wind and loop sound, and the cache of the actors of the
// last four rooms. The room information record (section 10) and the background
// picture header (section 15) supply the data; both come from the disc, so every
// value that picks a table entry, a count or a size is bounded where it is read.

#include "game/base/FileLoad.h"
#include "game/base/RoomData.h"
#include "game/field/PaletteFades.h"
#include "game/field/RoomCache.h"
#include "game/field/RoomRenderer.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::Game {

// Offsets in the room information record (section 10).
inline constexpr uint32_t kRoomInfoBackdropPlacement = 20;  // position, then angles: three 32-bit words each
inline constexpr uint32_t kRoomInfoWeatherKind = 52;
inline constexpr uint32_t kRoomInfoDirection = 54;  // start, then its two bounds with 56
inline constexpr uint32_t kRoomInfoDirectionPeriod = 58;
inline constexpr uint32_t kRoomInfoIntensity = 60;  // start and bound, then the other bound at 62
inline constexpr uint32_t kRoomInfoIntensityPeriod = 64;
inline constexpr uint32_t kRoomInfoElevation = 66;
inline constexpr uint32_t kRoomInfoElevationPeriod = 70;
inline constexpr uint32_t kRoomInfoParticleArea = 72;

struct RoomEnvironment {
    std::array<FileLoadSlot*, 2> pictureSlots;
    uint8_t* pictureImage;  // top-of-heap blocks while a picture is loaded
    uint8_t* pictureTileMap;
    uint32_t pictureImageBytes;  // the bytes each load delivers
    uint32_t pictureTileMapBytes;
    int32_t pictureVisible;
    int32_t scrollX, scrollY;
    int32_t scrollFactorX, scrollFactorY;  // 4096 = 1.0
    uint8_t flatBackground;                // five equal colours, not black
    std::array<uint32_t, 5> colours;       // last given to SetBackgroundGradient
    uint8_t pictureOwner;                  // bits 0-4 first VRAM slot, bit 4 also the upper half
    int16_t pictureSlotCount;
};
extern RoomEnvironment g_RoomEnvironment;
// The dome's vertices and triangles come with the battle module's data; only the
// colour words are written here.
extern BackdropMesh g_BackdropMesh;

struct WeatherWind {
    int16_t x, y, z;
    int16_t elevation, direction;  // 4096 units per turn
    int16_t speed;
    std::array<int16_t, 3> words;
};

// One particle; the array is a 2,048-byte block from the bottom of the heap.
struct WeatherParticle {
    int16_t x, y, z;
    int16_t spare;
    int16_t screenX, screenY;  // where it was drawn last
    uint8_t landed;
    uint8_t phase;  // phase, or splash frame once landed
    uint8_t state;
    uint8_t speed;  // speed or sway
};
static_assert(sizeof(WeatherParticle) == 16 && offsetof(WeatherParticle, landed) == 12);
inline constexpr int32_t kMaxWeatherParticles = 128;
inline constexpr uint32_t kWeatherParticleBytes = 2048;

struct RoomWeather {
    uint8_t kind;        // 0 none, 1-4
    uint16_t intensity;  // 0-15
    int16_t loopSound;   // -2 never set, -1 suppressed, 254 none
    uint8_t updateEnabled;
    int16_t capacity, activeCount;
    int32_t computedSpeed;  // 1.75 x clamp(6 x intensity, 12, 90): nothing reads it
    WeatherWind wind;
    uint8_t brightness;  // screen particles, 0-96
    WeatherParticle* particles;
    uint32_t frameCounter;  // drives the random walks
};
extern RoomWeather g_RoomWeather;

inline constexpr std::array<uint8_t, 16> kWeatherLoopVolume = {0,  0,   0,   0,   0,   0,   32,  64,
                                                               94, 103, 110, 116, 121, 124, 126, 127};
inline constexpr std::array<uint32_t, 4> kWeatherPeriodMask = {15, 31, 63, 127};
inline constexpr int32_t kWeatherLoopGroup = 512;

// Background.
void ResetRoomEnvironment();
void InitRoomEnvironment();
// Five colours 0x00BBGGRR, as 20 bytes.
void SetBackgroundGradient(const uint8_t* colours);
// The colour copy: five 32-bit colours as 20 bytes.
const uint8_t* GetBackgroundGradientColours();
void SetBackgroundScrollFactors(int32_t x, int32_t y);
void SetBackgroundScrollOffsets(int32_t x, int32_t y);
void SetBackgroundPictureVisible(int32_t flag);
int32_t LoadBackgroundPicture(int32_t owner);
int32_t FinishBackgroundPictureLoad();
int32_t ReleaseBackgroundPicture();
// The background step of the frame; placement is 24 bytes (position, angles) or null.
void DrawRoomBackground(const uint8_t* placement = nullptr);
// Draws a picture's tile map (checked against its bytes) at scroll x, y.
void DrawBackgroundPicture(const uint8_t* tileMap, uint32_t bytes, int32_t x, int32_t y, int32_t owner);

// Weather.
int32_t StartRoomWeather(int32_t flag);
void SetRoomWeather(int32_t kind);
void SetWeatherIntensity(int32_t n);
void SetWindDirection(int32_t direction, int32_t elevation);
int32_t SetWeatherLoopSound(int32_t id);
void SetWeatherSoundDucked(int32_t flag);
void SetWeatherUpdateEnabled(int32_t flag);
int32_t GetRoomWeather(int32_t* kind, int32_t* intensity);
void ApplyWeatherIntensity();
void RecomputeWindVector();
bool AllocWeatherParticles();
void FreeWeatherParticles();
void UpdateRoomWeather();
// The room scene's environment step after the platforms. The glow records it would
// fade and draw are not known; it does nothing.
void UpdateRoomEnvironment();
void NoOpFieldHook();

// Room cache of actor states.
void ClearRoomCacheEntries(int32_t zone, int32_t room);
RoomCacheActor* FindRoomCacheActorState(int32_t placement);
RoomCacheActor* GetRoomCacheActorState(int32_t placement);
// Keeps the state of the actor in `slot` in the room cache before the slot is
// released: nothing for an empty slot or an actor not placed from the room's table.
void DetachActorFromAiGroups(int32_t slot, int32_t value);

void ResetRoomEnvironmentState();

}  // namespace OV::Game
