#pragma once
// The effect manager: the primary context that loads and plays one requested effect
// phase by phase, the secondary context that plays any number of small effects from
// the built-in package, the instance lists and the id pool.

#include "game/effects/EffectRecords.h"

#include <cstdint>

namespace OV::Game {

// An effect file: low 16 bits a sector offset from sector 115009, high 16 the bytes.
using EffectFileWord = uint32_t;

inline constexpr uint32_t kEffectFileBaseSector = 115009;
inline constexpr uint32_t kEffectTextureFileEntries = 756;
inline constexpr uint32_t kEffectTextureBufferBytes = 32768;
inline constexpr uint32_t kEffectPluginAreaBytes = 30720;
inline constexpr uint32_t kCommonPluginSector = 115000;
inline constexpr uint32_t kCommonPluginBytes = 18432;
inline constexpr uint32_t kEffectSeekSector = 85000;
inline constexpr uint8_t kEffectScreenOwner = 2;

// The per-effect resource tables, indexed by effect id.
struct EffectResourceTables {
    uint8_t clutFlags[kEffectPluginCount];
    EffectFileWord clutFiles[kEffectPluginCount];
    uint8_t clutRows[kEffectPluginCount];
    uint8_t textureCounts[kEffectPluginCount];
    EffectFileWord textureFiles[kEffectTextureFileEntries];
    uint8_t textureSlots[768];
    EffectFileWord packageFiles[kEffectPluginCount];
    EffectFileWord pluginFiles[kEffectPluginCount];
};
extern EffectResourceTables g_EffectResources;
// Back to the rows whose contents are known.
void ResetEffectResources();

// Primary load states.
enum EffectLoadStates : uint32_t {
    kEffectIdle = 0,
    kEffectTextures = 2,
    kEffectPackage = 3,
    kEffectRunning = 4,
    kEffectReady = 5,
    kEffectCommonPlugin = 6,
    kEffectPlugin = 8,
    kEffectFinishing = 9,
};

struct EffectTextureListEntry {
    EffectFileWord file;
    uint16_t slotOrRow;
    uint16_t clutFlag;
};

struct EffectManagerGlobals {
    uint32_t loadState;
    int32_t phaseCount;
    int32_t phasesStarted;
    uint8_t requestActive;
    uint8_t primaryId;
    uint8_t frameParity;
    uint8_t variant;
    uint8_t variantParam;
    uint8_t globalRegister;  // the effect-wide script register
    uint32_t phaseMask;
    uint32_t idPool[4];
    EffectInstance* primary;
    EffectInstance* secondary;
    // Live instances per id, so a multi-target request's id is freed after its last.
    uint8_t idHolders[128];
    uint32_t framesStepped;  // StepEffectManager calls since the reset
};
extern EffectManagerGlobals g_EffectManager;

struct EffectLoaderGlobals {
    struct FileLoadSlot* fileSlot;
    uint8_t* packageBuffer;
    uint32_t packageBufferBytes;
    uint8_t* textureBuffer;
    uint32_t reservedSlots;  // bits 24-31
    uint8_t screenOwnerHeld;
    uint8_t commonPluginStarted;
    uint32_t textureLoadState;
    EffectTextureListEntry textureList[8];
    uint32_t textureListLength;
    uint32_t textureReadPosition;
    uint32_t pluginLoadState;
    EffectFileWord packageFile;
    EffectFileWord pluginFile;
    struct FileLoadSlot* seekSlot;
};
extern EffectLoaderGlobals g_EffectLoader;
extern uint8_t g_PluginArea[kEffectPluginAreaBytes];

void ResetEffectManager();
void ResetEffectManagerState();
void ResetEffectLoader();
int32_t BeginEffectRequest(const EffectRequest& request, int32_t variant, int32_t variantParam);
uint32_t GetEffectManagerState();
int32_t CanLaunchEffectPhase();
int32_t LaunchEffectPhase(int32_t phase);
void ReleaseEffectPhase(int32_t phase);
int32_t GetEffectPhaseCount();
int32_t IsEffectRequestActive();
int32_t SpawnSecondaryEffect(const EffectRequest& request, uint32_t argument);
int32_t SpawnEffectInstances(const EffectRequest& request, uint32_t argument);
int32_t SpawnEffectInstancesHere(const EffectRequest& request, uint32_t argument);
void SpawnFollowUpEffect();
void FreeEffectInstances();
// One frame: bit 0 while the primary context is busy, bit 1 while an ordinary
// secondary effect runs, bit 2 while a limb-trail effect runs.
int32_t StepEffectManager();

// Creates an instance in the primary (1) or secondary (0) list; null (logged) when
// the heap cannot give it.
EffectInstance* CreateEffectInstance(const EffectSpawnParams& params, int32_t primaryList);
// A child of a running instance, in its parent's list: a secondary child is created
// for its first step and holds the request's id like its parent.
EffectInstance* CreateChildEffectInstance(const EffectSpawnParams& params, const EffectInstance* parent);
void DestroyEffectInstance(EffectInstance* instance);
int32_t AllocateEffectInstanceId();
void FreeEffectInstanceId(int32_t id);
void SetEffectLoadState(uint32_t state);
// Setters of the console program without native callers.
void SetEffectInstanceState(EffectInstance* instance, uint16_t state);
// Unlinks a secondary instance, returns its nodes and frees it (its id and the pool stay).
void DestroySecondaryEffectInstance(EffectInstance* instance);
// Fills a caller's instance record from spawn parameters, in no list.
void InitEffectInstanceInPlace(EffectInstance* instance, const EffectSpawnParams& params);
// One poll of a read of an absolute sector into a caller buffer: 1 while it runs, 0
// when it is done.
int32_t LoadEffectFileStep(uint32_t sector, uint32_t bytes, void* buffer);
void SetEffectTextureLoadState(uint32_t state);
uint32_t GetEffectTextureLoadState();
void SetEffectPluginLoadState(uint32_t state);
void SetEffectPackageFile(uint32_t offset, uint32_t bytes);
// Also sets the bound program count (at most 8).
void SetEffectPluginFile(uint32_t offset, uint32_t bytes, uint32_t count);
void SetEffectTextureFileCount(uint32_t count);
// Texture list entry n (0..7; another n is refused, logged).
void SetEffectTextureFile(uint32_t offset, uint32_t bytes, uint32_t slot, uint32_t flag, uint32_t n);
// Receives the runtime's error codes (20: the node pool is empty); does nothing.
void EffectErrorHook(int32_t code);

}  // namespace OV::Game
