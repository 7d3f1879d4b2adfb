/*
 * Loads and runs one primary effect request, and steps a separate list of secondary instances
 * beside it. BeginEffectRequest sets the load state, and each StepEffectManager call moves it on
 * through common plug-in, textures, plug-in and package to ready. There it waits until
 * LaunchEffectPhase creates an instance, whose script then runs once per step until it ends. When
 * no instance and no unstarted phase is left, the clean-up returns what the request held. Both
 * sides share the current block table and instance globals, so the context (1 primary, 0
 * secondary) has to be selected before either side works.
 */
#include "game/effects/EffectManager.h"

#include "audio/driver/RoomStream.h"
#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/effects/EffectCamera.h"
#include "game/effects/EffectNodePool.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/EffectScript.h"
#include "game/effects/ScreenEffect.h"
#include "game/field/ModelTextures.h"
#include "game/sound/SoundSlots.h"
#include "render/gpu/Packets.h"

#include <cstring>

namespace OV::Game {

namespace {

// The low half holds a sector offset and the high half a byte count, so a file described this way
// has to stay below 65536 bytes.
constexpr EffectFileWord FileWord(uint16_t offset, uint32_t bytes) { return offset | bytes << 16; }

// A row with a CLUT file (row offset 1; the flag's value is not known, only non-zero is
// read) and `count` textures back to back from sector offset `first` for slots 25 on,
// whose entries start at texture entry `entry`.
constexpr void PutTexturedRow(EffectResourceTables& r, uint32_t id, uint16_t clut, uint16_t first, uint8_t count,
                              uint32_t entry, EffectFileWord package, EffectFileWord plugin) {
    constexpr uint16_t kTextureSectors = kEffectTextureBufferBytes / 2048;
    r.clutFlags[id] = 1;
    r.clutFiles[id] = FileWord(clut, 2048);
    r.clutRows[id] = 1;
    r.textureCounts[id] = count;
    for (uint8_t k = 0; k < count; ++k) {
        r.textureFiles[entry + k] = FileWord(uint16_t(first + kTextureSectors * k), kEffectTextureBufferBytes);
        r.textureSlots[entry + k] = uint8_t(1 + k);
    }
    r.packageFiles[id] = package;
    r.pluginFiles[id] = plugin;
}

// The three rows whose contents are known (effects 25, 44 and 128); where the tables lie
// in the battle module is not known, so every other row stays empty. Only those rows
// hold textures, so effect 44's entries start the texture list and effect 128's follow.
constexpr EffectResourceTables KnownResourceRows() {
    EffectResourceTables r{};
    r.packageFiles[25] = FileWord(963, 2048);
    // Effect 44: textures at 1791, 1807 and 1823.
    PutTexturedRow(r, 44, 1790, 1791, 3, 0, FileWord(1779, 22528), FileWord(1839, 4096));
    // Effect 128: six textures between sectors 6741 and 6821, 16 sectors each, so back to back.
    PutTexturedRow(r, 128, 6740, 6741, 6, 3, FileWord(6723, 34816), FileWord(6837, 30720));
    return r;
}
// Entry 2 is effect 44's third texture at 1791 + 2 x 16 = 1823. Entry 8, checked next, is effect
// 128's sixth: its entries start at 3, and 6741 + 5 x 16 = 6821.
static_assert(KnownResourceRows().textureFiles[2] == FileWord(1823, kEffectTextureBufferBytes));
static_assert(KnownResourceRows().textureFiles[8] == FileWord(6821, kEffectTextureBufferBytes));

}  // namespace

EffectResourceTables g_EffectResources = KnownResourceRows();

void ResetEffectResources() { g_EffectResources = KnownResourceRows(); }

EffectManagerGlobals g_EffectManager;
EffectLoaderGlobals g_EffectLoader;
uint8_t g_PluginArea[kEffectPluginAreaBytes];

namespace {

EffectManagerGlobals& M() { return g_EffectManager; }
EffectLoaderGlobals& L() { return g_EffectLoader; }

uint32_t FileSector(EffectFileWord word) { return kEffectFileBaseSector + (word & 0xFFFF); }
uint32_t FileBytes(EffectFileWord word) { return word >> 16; }

// For these ids SpawnEffectInstances exchanges the B pair: sourceB receives the target and targetB
// the source, while the A pair keeps its usual order.
bool UsesSourceAsTargetB(uint32_t effectId) {
    return effectId == 23 || effectId == 25 || effectId == 40 || effectId == 41 || (effectId >= 44 && effectId <= 53);
}

// Keeps the list in rising key order. The test passes equal keys too, so instances with the same
// key stay in the order they were created, which is also the order they run in.
void InsertByOrderKey(EffectInstance** head, EffectInstance* instance) {
    EffectInstance** link = head;
    while (*link != nullptr && (*link)->orderKey <= instance->orderKey) link = &(*link)->next;
    instance->next = *link;
    *link = instance;
}

// Walking the links rather than the instances lets the head be removed like any other entry. An
// instance that is not in this list leaves it unchanged.
void Unlink(EffectInstance** head, EffectInstance* instance) {
    for (EffectInstance** link = head; *link != nullptr; link = &(*link)->next) {
        if (*link == instance) {
            *link = instance->next;
            return;
        }
    }
}

// Each secondary instance of a spawn counts as one holder of the shared id: three targets give a
// count of 3, and the third DropId frees the id. Id 0 means none was available and is not counted.
void HoldId(uint8_t id) {
    if (id != 0 && id < 128 && M().idHolders[id] < 255) ++M().idHolders[id];
}

// A secondary instance ended: the id goes back once its request's last instance has.
void DropId(uint8_t id) {
    if (id == 0 || id >= 128) return;
    if (M().idHolders[id] > 0) --M().idHolders[id];
    if (M().idHolders[id] == 0) FreeEffectInstanceId(id);
}

// The caller unlinks the instance first, because its next pointer is gone after this. Nodes and
// objects are returned while the record still exists, since both calls take the instance itself.
void FreeInstanceRecord(EffectInstance* instance) {
    ReturnInstanceNodes(instance);
    DestroyEffectObjects(instance);
    if (instance->timeline != nullptr) GameHeapFreeTop(instance->timeline);
    instance->timeline = nullptr;
    GameHeapFreeTop(instance);
}

// A claim and queue of one effect file; false while the slot cannot be had.
bool ClaimAndQueue(uint32_t sector, uint32_t bytes, void* buffer) {
    // One file is in flight at a time: the claimed slot is kept in fileSlot, and callers come here
    // only while that is null. The buffer has to stay allocated until the slot is done or
    // cancelled.
    FileLoadSlot* slot = ClaimFileLoadSlot({sector, bytes});
    if (slot == nullptr) return false;  // retried on the next poll
    QueueFileLoad(slot, buffer);
    L().fileSlot = slot;
    return true;
}

// Reports a finished read once. The slot is released on that call and the next one answers false,
// so the caller has to use the data or advance its state right away.
bool FileSlotDone() {
    if (L().fileSlot == nullptr || L().fileSlot->state != kFileLoadDone) return false;
    ReleaseFileLoadSlot(L().fileSlot);
    L().fileSlot = nullptr;
    return true;
}

}  // namespace

// The call that claims the slot returns 1, as does one whose claim failed, so 0 comes on the
// second call at the earliest. Sector, size and buffer are read only when claiming. After a 0 the
// caller must move on, because another call would start the same read again.
int32_t LoadEffectFileStep(uint32_t sector, uint32_t bytes, void* buffer) {
    if (L().fileSlot == nullptr) {
        ClaimAndQueue(sector, bytes, buffer);
        return 1;
    }
    return FileSlotDone() ? 0 : 1;
}

namespace {

void CancelFileSlot() {
    if (L().fileSlot != nullptr) CancelFileLoad(L().fileSlot);
    L().fileSlot = nullptr;
}

// A refused claim is not an error: loading goes on without the owner, and the flag makes
// ReleaseOwner give back only what was really obtained.
void ClaimOwner() {
    if (L().screenOwnerHeld) return;
    if (ClaimScreenEffectOwner(kEffectScreenOwner) != 0) L().screenOwnerHeld = 1;
}

void ReleaseOwner() {
    if (!L().screenOwnerHeld) return;
    ReleaseScreenEffectOwner(kEffectScreenOwner);
    L().screenOwnerHeld = 0;
}

void FreeTextureBuffer() {
    if (L().textureBuffer != nullptr) GameHeapFreeTop(L().textureBuffer);
    L().textureBuffer = nullptr;
}

void ReleaseEffectResources() {
    for (int32_t slot = 24; slot < 32; ++slot) {
        // One bit per slot records what LoadEffectTexturesStep reserved, so slots 24 to 31 that
        // belong to others are left alone.
        if (L().reservedSlots & (1u << slot)) {
            ReleaseVramSlots(slot, 1, kEffectScreenOwner);
            L().reservedSlots &= ~(1u << slot);
        }
    }
    if (L().packageBuffer != nullptr) GameHeapFreeTop(L().packageBuffer);
    L().packageBuffer = nullptr;
    L().packageBufferBytes = 0;
}

// The end of a primary request, also taken when one cannot go on.
void CleanUpEffectRequest() {
    EffectBlockTable& table = g_EffectBlockTables[1];
    // The read goes first, since it may still be writing into the texture or package buffer freed
    // further down.
    CancelFileSlot();
    FreeTextureBuffer();
    // The sound and stream slots hold data from the package, so playback is stopped and the slots
    // are emptied before ReleaseEffectResources frees that buffer.
    if (table.slots[kEffectSlotSfx].data != nullptr) {
        Audio::ClearRoomSfxBank();
        ClearEffectBlockSlot(table, kEffectSlotSfx);
    }
    if (table.slots[kEffectSlotStream].data != nullptr) {
        Audio::StopRoomStream();
        ClearEffectBlockSlot(table, kEffectSlotStream);
        ClearEffectBlockSlot(table, kEffectSlotStreamValue);
    }
    StopVibration(0, 1);
    ReleaseEffectResources();
    ReleaseEffectNodePool();
    FreeEffectInstanceId(M().primaryId);
    M().requestActive = 0;
    M().primaryId = 0;
    ReleaseOwner();
    ResetEffectCameraControl();
    // The state is finishing rather than idle because the seek queued with the package may still
    // be pending; StepEffectLoad waits for it there.
    M().loadState = kEffectFinishing;
}

// Refuses a request that cannot go on: everything it holds is released.
void EndEffectRequest(const char* why) {
    Core::LogFormat(Core::LogLevel::Error, "effects", "effect request {} ended: {}", g_EffectRequests[1].effectId,
                    why);
    // Instances point at their script inside the package buffer, so they have to go before the
    // clean-up frees it. The clean-up also sets the load state, so a step that ends the request
    // must return without setting another.
    FreeEffectInstances();
    CleanUpEffectRequest();
}

// The texture list, plug-in and package of the primary request; false (logged)
// when the effect id or its table rows are out of range.
bool PrepareEffectLoad() {
    const uint32_t id = g_EffectRequests[1].effectId;
    // The test is on id + 1 because BindEffectPluginPrograms reads the start index of the
    // following effect as the end of this one's range.
    if (id + 1 >= kEffectPluginCount) {
        EndEffectRequest("effect id above 398");
        return false;
    }
    const EffectResourceTables& r = g_EffectResources;
    // Texture entries of all effects lie back to back, so an effect's first entry is the sum of
    // the counts before it. With the known rows, effect 128 starts at 3, after the three entries
    // of effect 44.
    uint32_t first = 0;
    for (uint32_t i = 0; i < id; ++i) first += r.textureCounts[i];
    const uint32_t count = r.textureCounts[id];
    // Seven textures and one CLUT fill the eight entries of the texture list.
    if (count > 7 || first + count > kEffectTextureFileEntries) {
        EndEffectRequest("texture entries outside the table");
        return false;
    }
    uint32_t n = 0;
    if (r.clutFlags[id] != 0) {
        // The CLUT upload is 5 - row lines high, so row 4 is the last one that still leaves a line
        // to copy.
        if (r.clutRows[id] > 4) {
            EndEffectRequest("CLUT row above 4");
            return false;
        }
        L().textureList[n++] = {r.clutFiles[id], r.clutRows[id], 1};
    }
    for (uint32_t k = 0; k < count; ++k) {
        // An offset of 7 gives slot 31, the last one ReleaseEffectResources looks at when it
        // returns reservations.
        if (r.textureSlots[first + k] > 7) {
            EndEffectRequest("texture slot offset above 7");
            return false;
        }
        L().textureList[n++] = {r.textureFiles[first + k], r.textureSlots[first + k], 0};
    }
    L().textureListLength = n;
    L().textureLoadState = 0;
    L().textureReadPosition = 0;
    L().pluginFile = r.pluginFiles[id];
    // A zero result has two meanings: the effect has no programs of its own, which is fine, or its
    // range was refused. The load state 0xFF tells the second case apart.
    if (!BindEffectPluginPrograms()) {
        if (L().pluginLoadState == 0xFF) {
            EndEffectRequest("plug-in program range above 8");
            return false;
        }
    }
    L().packageFile = r.packageFiles[id];
    // This share of the pool belongs to the primary request and is given back by
    // CleanUpEffectRequest.
    if (AcquireEffectNodePool(kEffectNodePoolNodes) == 0) {
        EndEffectRequest("no particle node pool");
        return false;
    }
    // Every slot of the primary table pointed into the previous package, which the
    // clean-up freed: none is kept for the next walk.
    EffectBlockTable& primary = g_EffectBlockTables[1];
    for (uint32_t slot = 1; slot < kEffectSlotRequest; ++slot) ClearEffectBlockSlot(primary, slot);
    return true;
}

// 1 while busy, 0 when done, -1 when the request has been ended.
int32_t LoadCommonPluginStep() {
    // The flag limits the owner claim to the first poll of a request. It is cleared when the file
    // is in, so the next request claims again.
    if (!L().commonPluginStarted) {
        ClaimOwner();
        L().commonPluginStarted = 1;
    }
    // The common image and an effect's own plug-in share g_PluginArea, so the later plug-in read
    // overwrites this one from its start.
    if (LoadEffectFileStep(kCommonPluginSector, kCommonPluginBytes, g_PluginArea) != 0) return 1;
    L().commonPluginStarted = 0;
    return 0;
}

// Works through the list one file at a time with a single buffer: claim, wait, upload, then the
// next entry. Effect 44 has four entries, its CLUT and three textures. State 1 covers the reading,
// and state 2 frees the buffer one poll after the last upload.
int32_t LoadEffectTexturesStep() {
    switch (L().textureLoadState) {
    case 0:
        // Without entries the step is done at once and no buffer is allocated.
        if (L().textureListLength == 0) return 0;
        L().textureReadPosition = 0;
        L().textureLoadState = 1;
        [[fallthrough]];
    case 1: {
        if (L().textureBuffer == nullptr) {
            L().textureBuffer = static_cast<uint8_t*>(GameHeapAllocTop(kEffectTextureBufferBytes));
            if (L().textureBuffer == nullptr) {
                EndEffectRequest("no texture buffer");
                return -1;
            }
        }
        const EffectTextureListEntry& entry = L().textureList[L().textureReadPosition];
        if (L().fileSlot == nullptr) {
            const uint32_t bytes = FileBytes(entry.file);
            if (bytes > kEffectTextureBufferBytes) {
                EndEffectRequest("texture file larger than its buffer");
                return -1;
            }
            ClaimAndQueue(FileSector(entry.file), bytes, L().textureBuffer);
            return 1;
        }
        if (!FileSlotDone()) return 1;
        const auto* pixels = reinterpret_cast<const uint16_t*>(L().textureBuffer);
        if (entry.clutFlag) {
            const int16_t row = static_cast<int16_t>(entry.slotOrRow);
            Render::UploadVramRect({768, static_cast<int16_t>(240 + row), 256, static_cast<int16_t>(5 - row)}, pixels);
        } else {
            const int32_t slot = 24 + entry.slotOrRow;
            ReserveVramSlots(slot, 1, kEffectScreenOwner);
            L().reservedSlots |= 1u << slot;
            // Sixteen slots of 64 words make up one 1024-word row of VRAM. Slot 25 lies at x =
            // 1600 % 1024 = 576 and y = 256, and 64 x 256 words take 32768 bytes.
            Render::UploadVramRect({static_cast<int16_t>((slot * 64) % 1024), static_cast<int16_t>((slot / 16) * 256),
                                    64, 256},
                                   pixels);
        }
        // Even after the last upload the answer is still busy; the buffer is released on the
        // following poll.
        if (++L().textureReadPosition < L().textureListLength) return 1;
        L().textureLoadState = 2;
        return 1;
    }
    default:
        FreeTextureBuffer();
        L().textureLoadState = 0;
        return 0;
    }
}

int32_t LoadEffectPluginStep() {
    // BindEffectPluginPrograms leaves state 1 when the effect has programs and 0 when it has none.
    // With 0 the default case reports done without reading anything; 3 marks an image already
    // loaded.
    switch (L().pluginLoadState) {
    case 1: ClaimOwner(); L().pluginLoadState = 2; [[fallthrough]];
    case 2:
        if (L().fileSlot == nullptr) {
            const uint32_t bytes = FileBytes(L().pluginFile);
            if (bytes > kEffectPluginAreaBytes) {
                EndEffectRequest("plug-in image larger than its area");
                return -1;
            }
            ClaimAndQueue(FileSector(L().pluginFile), bytes, g_PluginArea);
            return 1;
        }
        if (!FileSlotDone()) return 1;
        L().pluginLoadState = 3;
        return 0;
    default: return 0;
    }
}

int32_t LoadEffectPackageStep() {
    const uint32_t bytes = FileBytes(L().packageFile);
    // This step is polled until the read ends, so the buffer from the first poll is found again
    // here. It is replaced only when it is too small for the package.
    if (L().packageBuffer != nullptr && L().packageBufferBytes < bytes) {
        GameHeapFreeTop(L().packageBuffer);
        L().packageBuffer = nullptr;
    }
    if (L().packageBuffer == nullptr) {
        // A package word without a size still gets a small block, so a null pointer here means
        // only that the heap is full.
        L().packageBuffer = static_cast<uint8_t*>(GameHeapAllocTop(bytes > 0 ? bytes : 4));
        if (L().packageBuffer == nullptr) {
            EndEffectRequest("no package buffer");
            return -1;
        }
        L().packageBufferBytes = bytes;
    }
    return LoadEffectFileStep(FileSector(L().packageFile), bytes, L().packageBuffer);
}

EffectInstance* CreatePrimaryPhase(uint32_t phase) {
    const EffectRequest& request = g_EffectRequests[1];
    const EffectBlockEntry& script = g_EffectBlockTables[1].slots[kEffectSlotScript];
    // All phases start from the request's source and its first target. The script begins with
    // three units per phase, so phase 2 starts at cursor 6.
    EffectSpawnParams params{&request.source, &request.source, &request.targets[0], &request.targets[0], 0,
                             script.data, script.length, static_cast<uint16_t>(3 * phase), nullptr,
                             M().primaryId};
    return CreateEffectInstance(params, 1);
}

// The sequences and keyframes are brought to the instance's frame before its script runs. A
// non-zero result means the script goes on; the caller then advances the frame, so the first run
// sees frame 0.
int32_t RunInstanceFrame(EffectInstance* instance) {
    g_CurrentEffectInstance = instance;
    if (g_CurrentEffectBlockTable->slots[kEffectSlotSequences].data != nullptr) UpdateFrameSequences(instance->frame);
    EvaluateEmissionKeyframes();
    return RunEffectInstanceScript(instance);
}

// Advances the primary request by at most one state per call and returns 0 only when it is idle.
// The ready state falls to the default case: it stays busy and does nothing until
// LaunchEffectPhase changes it.
int32_t StepEffectLoad() {
    switch (M().loadState) {
    case kEffectCommonPlugin: {
        if (LoadCommonPluginStep() != 0) return 1;
        if (!PrepareEffectLoad()) return 1;
        const uint32_t id = g_EffectRequests[1].effectId;
        // An effect without a package offset has nothing to load. It goes to running with no
        // phases, where the next step finds an empty list and cleans up. Effect 0 is exempt from
        // this test.
        if (id != 0 && (g_EffectResources.packageFiles[id] & 0xFFFF) == 0) {
            M().phaseCount = 0;
            M().phasesStarted = 0;
            M().loadState = kEffectRunning;
        } else {
            M().loadState = kEffectTextures;
        }
        // The owner is given back after the common image. An effect with its own plug-in claims it
        // again in LoadEffectPluginStep and keeps it until the clean-up.
        ReleaseOwner();
        return 1;
    }
    case kEffectTextures:
        if (LoadEffectTexturesStep() == 0) M().loadState = kEffectPlugin;
        return 1;
    case kEffectPlugin:
        if (LoadEffectPluginStep() == 0) M().loadState = kEffectPackage;
        return 1;
    case kEffectPackage: {
        if (LoadEffectPackageStep() != 0) return 1;
        // From here the block table refers to the package buffer, which therefore has to outlive
        // the instances.
        FillEffectBlockTable(L().packageBuffer, FileBytes(L().packageFile));
        // A package without a phase would be ready for a launch that never comes, and
        // the action waiting for it would wait for ever.
        if (EffectHeaderByte(20) == 0) {
            EndEffectRequest("its package has no phase");
            return 1;
        }
        M().loadState = kEffectReady;
        M().phaseCount = EffectHeaderByte(20);
        M().phasesStarted = 0;
        // One bit per phase that may still be launched: three phases add 0b111. A shift by 32 or
        // more is undefined, so larger counts take the full mask directly.
        M().phaseMask |= M().phaseCount >= 32 ? 0xFFFFFFFFu : ((1u << M().phaseCount) - 1);
        M().requestActive = 1;
        // A read of zero bytes without a buffer. It keeps its own slot, apart from fileSlot, and
        // if no slot is free it is simply left out.
        L().seekSlot = ClaimFileLoadSlot({kEffectSeekSector, 0});
        if (L().seekSlot != nullptr) QueueFileLoad(L().seekSlot, nullptr);
        return 1;
    }
    case kEffectRunning: {
        for (EffectInstance* instance = M().primary; instance != nullptr;) {
            // The next pointer is taken first because the instance may be destroyed below. A child
            // inserted directly behind the running instance is therefore first run in the next
            // step.
            EffectInstance* next = instance->next;
            if (RunInstanceFrame(instance) != 0) ++instance->frame;
            else DestroyEffectInstance(instance);
            instance = next;
        }
        g_CurrentEffectInstance = nullptr;
        if (M().primary != nullptr) return 1;
        // All launched phases have ended but some have not been started, so the request returns to
        // ready and keeps its package for the next launch.
        if (M().phasesStarted < M().phaseCount) {
            M().loadState = kEffectReady;
            return 1;
        }
        CleanUpEffectRequest();
        return 1;
    }
    case kEffectFinishing:
        if (L().seekSlot != nullptr && L().seekSlot->state != kFileLoadDone) return 1;
        if (L().seekSlot != nullptr) ReleaseFileLoadSlot(L().seekSlot);
        L().seekSlot = nullptr;
        M().loadState = kEffectIdle;
        return 0;
    case kEffectIdle: return 0;
    default: return 1;
    }
}

int32_t StepSecondaryEffectInstances() {
    int32_t bits = 0;
    for (EffectInstance* instance = M().secondary; instance != nullptr;) {
        EffectInstance* next = instance->next;
        // The kind is collected before the instance runs, so one that ends in this step is still
        // reported as active for it.
        bits |= EffectInstanceKind(*instance);
        if (instance->state == kEffectInstanceRunning) {
            g_CurrentEffectInstance = instance;
            if (g_CurrentEffectBlockTable->slots[kEffectSlotSequences].data != nullptr)
                UpdateFrameSequences(instance->frame);
            EvaluateEmissionKeyframes();
            StepEffectObjects(instance);
            if (RunEffectInstanceScript(instance) != 0) {
                ++instance->frame;
            } else {
                // The id is saved before the record is freed. The pool release matches the acquire
                // made when this instance changed from created to running.
                Unlink(&M().secondary, instance);
                const uint8_t id = instance->id;
                FreeInstanceRecord(instance);
                DropId(id);
                ReleaseEffectNodePool();
            }
        } else if (instance->state == kEffectInstanceCreated) {
            // Each secondary instance takes its own share of the pool. This step only changes its
            // state; its script first runs in the next one.
            if (AcquireEffectNodePool(kEffectNodePoolNodes) == 0) {
                // Without a pool the instance cannot run: it ends unplayed.
                Unlink(&M().secondary, instance);
                const uint8_t id = instance->id;
                FreeInstanceRecord(instance);
                DropId(id);
            } else {
                instance->state = kEffectInstanceRunning;
            }
        }
        instance = next;
    }
    g_CurrentEffectInstance = nullptr;
    return bits;
}

}  // namespace

void SetEffectLoadState(uint32_t state) { M().loadState = state; }
void SetEffectInstanceState(EffectInstance* instance, uint16_t state) { instance->state = state; }

void DestroySecondaryEffectInstance(EffectInstance* instance) {
    Unlink(&M().secondary, instance);
    FreeInstanceRecord(instance);
}

// Fills the same fields as CreateEffectInstance, but in storage the caller provides and without
// entering a list. The clearing also wipes the next pointer, so the instance must not be linked at
// this point.
void InitEffectInstanceInPlace(EffectInstance* instance, const EffectSpawnParams& params) {
    std::memset(static_cast<void*>(instance), 0, sizeof(*instance));
    instance->parent = params.parent;
    instance->orderKey = params.orderKey;
    instance->cursor = params.startCursor;
    instance->script = params.script;
    instance->scriptLength = params.script != nullptr ? params.scriptLength : 0;
    instance->id = params.id;
    if (params.sourceA) instance->sourceA = *params.sourceA;
    if (params.sourceB) instance->sourceB = *params.sourceB;
    if (params.targetA) instance->targetA = *params.targetA;
    if (params.targetB) instance->targetB = *params.targetB;
}

void SetEffectTextureLoadState(uint32_t state) { L().textureLoadState = state; }
uint32_t GetEffectTextureLoadState() { return L().textureLoadState; }
void SetEffectPluginLoadState(uint32_t state) { L().pluginLoadState = state; }
void SetEffectPackageFile(uint32_t offset, uint32_t bytes) { L().packageFile = (offset & 0xFFFF) | (bytes << 16); }

void SetEffectPluginFile(uint32_t offset, uint32_t bytes, uint32_t count) {
    L().pluginFile = (offset & 0xFFFF) | (bytes << 16);
    // The count is cut to the size of the active program table, so loops over the active programs
    // stay inside it.
    g_ActiveEffectProgramCount = count <= kActiveEffectProgramSlots ? count : kActiveEffectProgramSlots;
}

void SetEffectTextureFileCount(uint32_t count) { L().textureListLength = count <= 8 ? count : 8; }

void SetEffectTextureFile(uint32_t offset, uint32_t bytes, uint32_t slot, uint32_t flag, uint32_t n) {
    if (n >= 8) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "texture list entry {} refused: entries are 0..7", n);
        return;
    }
    L().textureList[n] = {(offset & 0xFFFF) | (bytes << 16), static_cast<uint16_t>(slot), static_cast<uint16_t>(flag)};
}
void EffectErrorHook(int32_t) {}

// Bit 0 of each word is never handed out, so ids 0, 32, 64 and 96 do not occur and 124 remain. The
// first is 1, and once the first word is full the next is 33. A result of 0 means none is free.
int32_t AllocateEffectInstanceId() {
    for (uint32_t word = 0; word < 4; ++word) {
        uint32_t& bits = M().idPool[word];
        if (bits == 0xFFFFFFFEu || bits == 0xFFFFFFFFu) continue;
        for (uint32_t bit = 1; bit < 32; ++bit) {
            if ((bits & (1u << bit)) == 0) {
                bits |= 1u << bit;
                return static_cast<int32_t>(32 * word + bit);
            }
        }
    }
    return 0;
}

void FreeEffectInstanceId(int32_t id) {
    // Id 0 is ignored, so a request that never got an id can pass through the same clean-up.
    if (id <= 0 || id >= 128) return;
    M().idPool[id / 32] &= ~(1u << (id % 32));
    M().idHolders[id] = 0;
}

uint32_t BindEffectPluginPrograms() {
    const uint32_t id = g_EffectRequests[1].effectId;
    L().pluginLoadState = 0;
    if (id + 1 >= kEffectPluginCount) return 0;
    // The start table gives a half-open range of the program table: a start of 10 and an end of 13
    // would copy entries 10 to 12 into active slots 0 to 2. Equal values mean the effect has no
    // programs.
    const uint32_t start = g_EffectPluginStartIndex[id], end = g_EffectPluginStartIndex[id + 1];
    if (end < start || end - start > kActiveEffectProgramSlots || end > kEffectProgramTableSlots) {
        L().pluginLoadState = 0xFF;  // refused
        return 0;
    }
    for (uint32_t k = start; k < end; ++k) g_ActiveEffectPrograms[k - start] = g_EffectProgramTable[k];
    g_ActiveEffectProgramCount = end - start;
    L().pluginFile = g_EffectResources.pluginFiles[id];
    L().pluginLoadState = g_ActiveEffectProgramCount != 0 ? 1 : 0;
    return g_ActiveEffectProgramCount != 0 ? 1 : 0;
}

// Positions are copied into the instance, and a null one stays zero. The script is kept as a
// pointer, so its block must remain in place while the instance lives. A full heap gives null and
// leaves the list untouched.
EffectInstance* CreateEffectInstance(const EffectSpawnParams& params, int32_t primaryList) {
    auto* instance = static_cast<EffectInstance*>(GameHeapAllocTop(sizeof(EffectInstance)));
    if (instance == nullptr) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "effect instance: the heap is full, not spawned");
        return nullptr;
    }
    std::memset(static_cast<void*>(instance), 0, sizeof(EffectInstance));
    instance->parent = params.parent;
    instance->orderKey = params.orderKey;
    instance->cursor = params.startCursor;
    instance->script = params.script;
    instance->scriptLength = params.script != nullptr ? params.scriptLength : 0;
    instance->id = params.id;
    if (params.sourceA) instance->sourceA = *params.sourceA;
    if (params.sourceB) instance->sourceB = *params.sourceB;
    if (params.targetA) instance->targetA = *params.targetA;
    if (params.targetB) instance->targetB = *params.targetB;
    InsertByOrderKey(primaryList ? &M().primary : &M().secondary, instance);
    return instance;
}

// A child joins the list its parent is in. On the primary list it keeps the request running until
// it ends too. On the secondary list it takes the parent's effect id and kind, and holds the id so
// that it survives the parent.
EffectInstance* CreateChildEffectInstance(const EffectSpawnParams& params, const EffectInstance* parent) {
    const bool secondary = EffectInstanceKind(*parent) != 0;
    EffectInstance* child = CreateEffectInstance(params, secondary ? 0 : 1);
    if (child == nullptr || !secondary) return child;
    child->effectId = parent->effectId;
    child->kindAndCount = static_cast<uint8_t>(EffectInstanceKind(*parent));
    child->state = kEffectInstanceCreated;
    HoldId(child->id);
    return child;
}

void DestroyEffectInstance(EffectInstance* instance) {
    // Takes primary instances only: a secondary one would not be found here, and its own list
    // would go on pointing at the freed record.
    Unlink(&M().primary, instance);
    FreeInstanceRecord(instance);  // a timeline the script left is freed with it
}

// Clears the pointers without freeing anything, so buffers, file slots and VRAM reservations have
// to be returned beforehand.
void ResetEffectLoader() { std::memset(&L(), 0, sizeof(L())); }

// Drops both list heads without freeing their instances, and makes all ids available again. Ids
// and instance pointers from before the call must not be used afterwards.
void ResetEffectManagerState() {
    M().loadState = kEffectIdle;
    M().phasesStarted = 0;
    M().phaseCount = 0;
    M().requestActive = 0;
    M().primaryId = 0;
    M().primary = nullptr;
    M().secondary = nullptr;
    g_CurrentEffectInstance = nullptr;
    L().seekSlot = nullptr;
    g_FrameSequenceValues[0] = 0;
    M().variant = 0;
    std::memset(M().idPool, 0, sizeof(M().idPool));
    std::memset(M().idHolders, 0, sizeof(M().idHolders));
}

void ResetEffectManager() {
    ResetEffectManagerState();
    ResetEffectBlockTables();
    ResetEffectNodePool();
}

// There is room for one primary request and it is overwritten here, so the previous one has to be
// finished. Nothing is read yet: the first StepEffectManager call starts the loading. The result
// is the instance id, or 0 when none was free.
int32_t BeginEffectRequest(const EffectRequest& request, int32_t variant, int32_t variantParam) {
    g_EffectRequests[1] = request;
    if (g_EffectRequests[1].targetCount > kEffectRequestTargetLimit) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "effect request {} with {} targets: keeping {}",
                        request.effectId, request.targetCount, kEffectRequestTargetLimit);
        g_EffectRequests[1].targetCount = kEffectRequestTargetLimit;
    }
    // A variant of 0, or a source that is not an actor, leaves the stored variant as it was.
    if (variant != 0 && request.source.kind == kEffectPositionActor) {
        M().variant = static_cast<uint8_t>(variant);
        M().variantParam = static_cast<uint8_t>(variantParam);
    }
    M().primaryId = static_cast<uint8_t>(AllocateEffectInstanceId());
    SelectEffectContext(1);
    SaveEffectCameraSnapshots();
    L().commonPluginStarted = 0;
    M().loadState = kEffectCommonPlugin;
    return M().primaryId;
}

uint32_t GetEffectManagerState() { return M().loadState; }

int32_t CanLaunchEffectPhase() {
    const uint32_t s = M().loadState;
    // Running is allowed as well as ready, so a phase can be launched while an earlier one is
    // still playing.
    return (s == kEffectRunning || s == kEffectReady) && M().phasesStarted < M().phaseCount && M().phaseMask != 0;
}

int32_t LaunchEffectPhase(int32_t phase) {
    SelectEffectContext(1);
    if (!CanLaunchEffectPhase()) return 0;
    if (phase < 0 || phase >= 32) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "effect phase {} refused: phases are 0..31", phase);
        return 0;
    }
    // A phase that was already launched counts as success and does not get a second instance.
    if ((M().phaseMask & (1u << phase)) == 0) return 1;
    // The state, count and mask change only once the instance exists, so after a failed allocation
    // the phase can be tried again. Launching phase 1 of three turns the mask from 0b111 into
    // 0b101.
    if (CreatePrimaryPhase(static_cast<uint32_t>(phase)) == nullptr) return 0;
    M().loadState = kEffectRunning;
    ++M().phasesStarted;
    M().phaseMask &= ~(1u << phase);
    return 1;
}

// Takes back one LaunchEffectPhase, and must match one because the count goes down
// unconditionally. With its bit set again the phase can be launched once more.
void ReleaseEffectPhase(int32_t phase) {
    --M().phasesStarted;
    if (phase >= 0 && phase < 32) M().phaseMask |= 1u << phase;
}

int32_t GetEffectPhaseCount() {
    const uint32_t s = M().loadState;
    return s == kEffectRunning || s == kEffectReady ? M().phaseCount : 0;
}

int32_t IsEffectRequestActive() { return M().requestActive; }

int32_t SpawnSecondaryEffect(const EffectRequest& request, uint32_t argument) {
    // SpawnEffectInstances takes its script from the current block table, so the context has to be
    // selected before it.
    SelectEffectContext(0);
    SaveEffectCameraSnapshots();
    return SpawnEffectInstances(request, argument);
}

// Leaves the selected context as it is, so the script comes from whichever table the caller has
// current.
int32_t SpawnEffectInstancesHere(const EffectRequest& request, uint32_t argument) {
    return SpawnEffectInstances(request, argument);
}

int32_t SpawnEffectInstances(const EffectRequest& request, uint32_t argument) {
    const int32_t id = AllocateEffectInstanceId();
    // The copy goes to the request entry of the current context; called with table 1 selected,
    // this replaces the primary request.
    EffectRequest& copy = g_EffectRequests[g_CurrentEffectBlockTable == &g_EffectBlockTables[1] ? 1 : 0];
    copy = request;
    uint32_t count = request.targetCount;
    if (count > kEffectRequestTargetLimit) {
        Core::LogFormat(Core::LogLevel::Error, "effects", "secondary effect {} with {} targets: keeping {}",
                        request.effectId, count, kEffectRequestTargetLimit);
        count = kEffectRequestTargetLimit;
        copy.targetCount = static_cast<uint16_t>(count);
    }
    const EffectBlockEntry& script = g_CurrentEffectBlockTable->slots[kEffectSlotScript];
    const bool swap = UsesSourceAsTargetB(request.effectId);
    uint32_t spawned = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const EffectPositionRecord* target = &copy.targets[i];
        // The low byte of the target's kind becomes the order key, so the instances of one spawn
        // are grouped by target kind. The script starts at three units per effect id: effect 56 at
        // cursor 168.
        EffectSpawnParams params{&copy.source,
                                 swap ? target : &copy.source,
                                 target,
                                 swap ? &copy.source : target,
                                 static_cast<uint8_t>(target->kind & 0xFF),
                                 script.data,
                                 script.length,
                                 static_cast<uint16_t>(3 * request.effectId),
                                 nullptr,
                                 static_cast<uint8_t>(id)};
        EffectInstance* instance = CreateEffectInstance(params, 0);
        // A target whose instance cannot be allocated is skipped and the others are still tried.
        if (instance == nullptr) continue;
        instance->spawnArgument = argument;
        instance->effectId = request.effectId;
        // The low three bits hold the kind, which also marks the instance as secondary for
        // CreateChildEffectInstance and is what StepEffectManager reports.
        instance->kindAndCount = static_cast<uint8_t>((instance->kindAndCount & ~7) |
                                                      (request.effectId == 54 ? kEffectInstanceKindLimbTrail
                                                                              : kEffectInstanceKindSecondary));
        instance->state = kEffectInstanceCreated;
        HoldId(static_cast<uint8_t>(id));
        ++spawned;
    }
    if (spawned == 0) FreeEffectInstanceId(id);  // nothing holds it
    return id & 0xFF;
}

// Plays effect 56 as a secondary effect from the actor of the primary request. The target is a
// point whose remaining data is zero from the initialisation. Context 0 stays selected on return.
void SpawnFollowUpEffect() {
    EffectRequest request{};
    request.effectId = 56;
    request.targetCount = 1;
    request.source.kind = kEffectPositionActor;
    request.source.data[0] = g_EffectRequests[1].source.data[0];
    request.targets[0].kind = kEffectPositionPoint;
    SelectEffectContext(0);
    SaveEffectCameraSnapshots();
    SpawnEffectInstances(request, 0);
}

void FreeEffectInstances() {
    StopVibration(0, 1);
    // Destroying the head moves the list on, so the loop ends when it is empty. Secondary
    // instances are not touched.
    while (M().primary != nullptr) {
        EffectInstance* instance = M().primary;
        if (instance->timeline != nullptr) GameHeapFreeTop(instance->timeline);
        instance->timeline = nullptr;
        DestroyEffectInstance(instance);
    }
}

// Call once per frame. The primary side runs in context 1 and the secondary side in context 0, and
// context 1 is current again on return. Bit 0 of the result reports a busy primary request, with
// the kinds of the secondary instances added to it; 0 means that nothing is active.
int32_t StepEffectManager() {
    M().frameParity ^= 1;
    ++M().framesStepped;
    SelectEffectContext(1);
    const int32_t primary = StepEffectLoad();
    SelectEffectContext(0);
    const int32_t secondary = StepSecondaryEffectInstances();
    SelectEffectContext(1);
    // The state is read after the load step, so the camera already stands still in the step that
    // ends the request.
    if (M().loadState == kEffectRunning) StepEffectCamera();
    return (primary != 0 ? 1 : 0) | secondary;
}

}  // namespace OV::Game
