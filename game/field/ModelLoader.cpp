/*
 * Works through a queue of model requests, one at a time. ServiceModelLoadQueue gives entry 0 to
 * RunHead, which picks a loader by kind; a result of -1 means "call again", and anything else ends
 * the request and moves the queue up. Progress between calls lives in g_ModelLoader: the phase
 * follows a disc read in ReadThenParse, the stage follows a parse that takes two calls. Models
 * with the same id share geometry and texture space, so the release functions compare pointers and
 * lower use counts before they free anything. The tables hold records supplied by the requester,
 * which are not freed here.
 */
#include "game/field/ModelLoader.h"

#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/ModelTables.h"
#include "game/base/TestSeams.h"
#include "game/field/ActorAnimation.h"
#include "game/field/ActorJoints.h"
#include "game/field/ActorSpawn.h"
#include "game/field/Actors.h"
#include "game/field/AnimationBanks.h"
#include "game/field/ModelFiles.h"
#include "game/field/ModelTextures.h"
#include "game/field/PaletteFades.h"
#include "game/sound/SfxVoiceGroups.h"

#include <algorithm>
#include <cstring>

namespace OV::Game {

// Entry 0 is the request in progress. Entries stay packed, because finished ones are shifted out
// and new ones take the first free place.
ModelLoadRequest g_ModelLoadQueue[kModelLoadQueueLength];
// Runs parallel to the queue: the byte length of the memory a request's data field points to. Both
// arrays must be shifted together.
uint32_t g_ModelLoadQueueBytes[kModelLoadQueueLength];
// Belongs to the request at the head alone and is reset before the next one starts.
ModelLoaderState g_ModelLoader;
// Geometry storage of equipment slots 0 and 1. It does not come from the heap, so it must never be
// passed to a heap free.
uint8_t g_EquipmentGeometryBuffers[2][2048];

namespace {

constexpr const char* kChannel = "actors";
// Bits of ActorModel::textureFlags. The owner bit means that the model holds a use of its texture
// band, to be given back on release; the shared bit marks a texture borrowed from another model.
constexpr uint8_t kTextureOwner = 1, kTextureShared = 2, kTextureLayoutTwo = 0x10, kTextureEightBit = 0x80;
constexpr uint8_t kDisplayDrawable = 2;
constexpr uintptr_t kNoSharedData = 0xFFFF;  // a request's data field naming no resident model

// Null stands both for an id outside the table and for an empty entry.
ActorModel* ModelAt(int32_t id) { return id >= 0 && id < kActorModelCount ? g_ActorModelTable[id] : nullptr; }
EquipmentModel* EquipmentAt(int32_t slot) {
    return slot >= 0 && slot < kEquipmentModelCount ? g_EquipmentModelTable[slot] : nullptr;
}
// Widened to 32 bits, as three 16-bit counts can add up to more than 65535.
uint32_t PolygonTotal(const std::array<uint16_t, 3>& c) { return uint32_t{c[0]} + c[1] + c[2]; }
// The data field of a request holds either a table index, the 0xFFFF marker or a memory address.
// Values below the table size are taken as an index.
bool IsSmallId(uintptr_t data, uintptr_t limit) { return data < limit; }

// ---- the disc-reading pattern ------------------------------------------------------

// Phase 0 claim and queue; phase 1 wait; phase 2 parse. `parse` runs on the buffer.
template <typename Parse>
int32_t ReadThenParse(ModelLoadRequest& r, const ModelFileLocation& where, bool keepBuffer, Parse&& parse) {
    // The phase outlives the call, so the function resumes where it stopped. `where` is read in
    // phase 0 only, which is why later calls may pass an empty one.
    ModelLoaderState& s = g_ModelLoader;
    if (s.phase == 0) {
        // A buffer to be kept comes from the bottom of the heap, a temporary one from the top.
        // bufferKind records which, and only the temporary kind is freed at the end.
        uint8_t* buffer = static_cast<uint8_t*>(keepBuffer ? GameHeapAllocBottom(where.bytes) : GameHeapAllocTop(where.bytes));
        if (buffer == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, kChannel, "no heap room for a {}-byte model file (kind {})",
                            where.bytes, r.kind);
            return -2;
        }
        s.buffer = buffer;
        s.bufferBytes = where.bytes;
        s.bufferFromDisc = true;
        s.bufferKind = keepBuffer ? 1 : 0;
        s.slot = ClaimFileLoadSlot({where.sector, where.bytes});
        QueueFileLoad(s.slot, buffer);
        s.phase = 1;
    }
    if (s.phase == 1) {
        // Still reading: -1 keeps the request at the head, and the next service looks again.
        if (s.slot->state != kFileLoadDone) return -1;
        ReleaseFileLoadSlot(s.slot);
        s.slot = nullptr;
        s.phase = 2;
        // Parsing waits for the next call, so the end of the read and the parse do not fall into
        // one service.
        return -1;
    }
    const int32_t result = parse(std::span<const uint8_t>(s.buffer, s.bufferBytes));
    // The parser wants another call. Buffer and phase stay as they are, so it gets the same bytes
    // again for its next stage.
    if (result == -1) return -1;
    if (s.bufferKind == 0) GameHeapFreeTop(s.buffer);
    // Forgetting the buffer here keeps the clean-up in ServiceModelLoadQueue from freeing it a
    // second time.
    s.buffer = nullptr;
    s.bufferBytes = 0;
    s.bufferFromDisc = false;
    s.phase = 0;
    return result;
}

// ---- actor models -------------------------------------------------------------------

void PlaceLoadedActor(int32_t actor, const ModelLoadRequest& r) {
    // Runs after InitialiseLoadedModel, which resets the parent and carry links that are set here.
    ActorModel* model = ModelAt(actor);
    // The request's type field holds the parent's actor id, with 255 for an actor that stands by
    // itself.
    const int32_t parent = r.type;
    if (parent == 255) {
        PlaceActorOnTile(actor, r.position, 0, r.extra);
        return;
    }
    ActorModel* holder = ModelAt(parent);
    // A missing parent, or an actor named as its own parent, falls back to the tile, so the model
    // still ends up in the world.
    if (holder == nullptr || parent == actor) {
        Core::LogFormat(Core::LogLevel::Warn, kChannel, "actor {}: parent {} has no model; placed on its tile", actor,
                        parent);
        PlaceActorOnTile(actor, r.position, 0, r.extra);
        return;
    }
    // This link value asks for carrying in place of a joint attachment. Both records are updated,
    // the holder naming the carried actor and the other way round.
    if (r.link == -4) {
        holder->carriedActor = static_cast<uint8_t>(actor);
        holder->carryState = 0;
        model->holder = static_cast<uint8_t>(parent);
        return;
    }
    AttachActorToParent(actor, parent, static_cast<uint8_t>(r.link));
}

// The working palette from the file's palette colours (variants 160 apart), copied to
// both saved palettes and uploaded.
void TakePaletteVariant(int32_t actor, ActorModel& m, std::span<const uint8_t> colours, uint32_t variant) {
    // Works on workingPalette and the two saved copies. The callers follow it with
    // UploadActorModelPalette, which sends the colours out. The word count must be set before.
    const uint32_t count = std::min<uint32_t>(m.paletteWordCount, 160);
    const uint64_t available = colours.size() / 2;
    // Variant 2 starts at colour 320, so a 160-colour model needs 480 colours in the file for it.
    // If they are not there, variant 0 is used.
    uint64_t first = uint64_t{variant} * 160;
    if (first + count > available) {
        Core::LogFormat(Core::LogLevel::Warn, kChannel, "actor {}: palette variant {} lies outside its {} colours",
                        actor, variant, available);
        first = 0;
    }
    // Colours that a short file does not supply stay 0 instead of keeping those of an earlier
    // palette.
    m.workingPalette.fill(0);
    // Even variant 0 may be longer than the file's colours, so the copy is cut to what exists.
    const uint32_t taken = static_cast<uint32_t>(std::min<uint64_t>(count, available - std::min(available, first)));
    if (taken > 0) std::memcpy(m.workingPalette.data(), colours.data() + first * 2, taken * 2);
    m.savedPalettes[0] = m.workingPalette;
    m.savedPalettes[1] = m.workingPalette;
}

// Common last step for fresh, texture-sharing and copied models. A copied record still carries its
// source's links and actor id, so they are overwritten here, and PlaceLoadedActor must come
// afterwards.
void InitialiseLoadedModel(int32_t actor, ActorModel& m, const ModelLoadRequest& r) {
    m.actorId = static_cast<uint8_t>(actor);
    m.paletteVariant = r.variant;
    m.loaded = 1;
    m.scale = {4096, 4096, 4096};
    m.modelScale = 4096;
    m.sequenceStep = 1;
    m.boundHeaderIndex = 255;
    m.byteAfterBound = 13;
    m.parentId = 255;
    m.carriedActor = 255;
    m.holder = 255;
    m.sharedBankRows = {255, 255, 255};
    m.sharedBankTexture = {255, 255, 255};
    m.display |= kDisplayDrawable;
    BindSharedAnimationBanks(actor);
    ResetActorModelState(actor);
}

// The player's new look: palette colours and a 64 x 128 image into its texture.
int32_t ReskinPlayer(const ModelLoadRequest& r, std::span<const uint8_t> file) {
    // Changes only the colours and pixels of actor 0. Its geometry, joints and bank stay, so the
    // file's own geometry is not used. A file with a shared texture is refused, having neither
    // palette nor image.
    ActorModel* m = ModelAt(0);
    ActorModelFile f;
    if (m == nullptr || ReadActorModelFile(file, &f, "player skin") != 0 || f.texture.kind == kTextureKindShared)
        return -2;
    const auto palette = file.subspan(f.texture.paletteOffset, size_t{f.texture.paletteWords} * 4);
    // The upload takes a fixed 64 x 128 units, 16384 bytes. With a smaller image, or a model
    // without a texture band, the pixels stay and just the palette changes.
    if (f.texture.imageBytes >= 64u * 128 * 2 && m->textureSlot <= kOverflowBand) {
        int32_t x = 0, y = 0;
        BandOrigin(m->textureSlot, &x, &y);
        UploadVramPixels(x, y, 64, 128, file.subspan(f.texture.imageOffset, 64u * 128 * 2));
    }
    m->paletteVariant = 0;
    (void)r;
    TakePaletteVariant(0, *m, palette, 0);
    UploadActorModelPalette(0, *m);
    return 0;
}

// Stage 0 settles where the model comes from: a new skin, no model at all, a copy of a resident
// one, or the file. A file with its own texture ends stage 0 with -1 after the upload, and stage 1
// finishes the model on the next call. Returns 0 when done and -2 when refused.
int32_t ParseActorModel(ModelLoadRequest& r, std::span<const uint8_t> file) {
    const int32_t actor = r.actor;
    if (actor < 0 || actor >= kActorModelCount) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "model request names actor {}", actor);
        return -2;
    }
    ModelLoaderState& s = g_ModelLoader;
    if (s.stage == 1) {
        ActorModel* m = ModelAt(actor);
        // The parsed view is not kept between calls, so it is read again from the same bytes.
        ActorModelFile f;
        if (m == nullptr || ReadActorModelFile(file, &f, "model") != 0) {
            s.stage = 0;
            return -2;
        }
        int32_t x = 0, y = 0;
        BandOrigin(m->textureSlot, &x, &y);
        // Moves v to where the band lies within its 256-line page: a band at y = 384 adds 128.
        // This must happen once per geometry block. Copies made later point to the same moved data
        // and skip this step.
        ShiftModelUvs(std::span<uint8_t>(const_cast<uint8_t*>(m->modelData), m->modelDataSize),
                      PolygonTotal(m->polygonCounts), (m->textureFlags & kTextureLayoutTwo) != 0, 0, y % 256);
        // The palette has to be in workingPalette before the upload on the next line reads it.
        TakePaletteVariant(actor, *m, file.subspan(f.texture.paletteOffset, size_t{f.texture.paletteWords} * 4),
                           r.variant);
        UploadActorModelPalette(actor, *m);
        InitialiseLoadedModel(actor, *m, r);
        PlaceLoadedActor(actor, r);
        s.stage = 0;
        return 0;
    }
    // With a model already present, this request only repaints the player and keeps the record.
    if (actor == 0 && r.model == 6 && ModelAt(0) != nullptr) return ReskinPlayer(r, file);
    ActorModel* m = ModelAt(actor);
    if (m == nullptr) {
        // A new actor lives in memory that the requester supplies. The table keeps the pointer, so
        // that memory must outlast the model.
        if (r.record == nullptr) return -2;
        m = static_cast<ActorModel*>(r.record);
        g_ActorModelTable[actor] = m;
        std::memset(static_cast<void*>(m), 0, sizeof(ActorModel));
        // Zero would name the first band. 255 lies above kOverflowBand and so counts as no
        // texture.
        m->textureSlot = 255;
        m->holder = 255;
    }
    // An actor without a model gets an id, a size and a tile but no geometry. It cannot be drawn,
    // and FindSharedActorModel passes it over because modelData is null.
    if (r.model == kNoModelId) {
        m->modelId = kNoModelId;
        m->actorId = static_cast<uint8_t>(actor);
        m->radius = 64;
        m->height = 10000;
        ResetActorModelState(actor);
        // Comes after the reset, so that the drawable bit is off whatever the reset leaves in it.
        m->display &= static_cast<uint8_t>(~kDisplayDrawable);
        PlaceActorOnTile(actor, r.position, 0, 1);
        return 0;
    }
    ActorModel* source = IsSmallId(r.data, kActorModelCount) ? ModelAt(static_cast<int32_t>(r.data)) : nullptr;
    // An empty file means that the bytes are expected from a resident model, so the table is
    // searched once more if the request names none.
    if (source == nullptr && file.empty() && FindSharedActorModel(r)) source = ModelAt(static_cast<int32_t>(r.data));
    if (source != nullptr && source != m) {
        // The whole record is copied, so both actors point to the same geometry and band.
        // ReleaseActorModel recognises this by equal modelData pointers.
        std::memcpy(static_cast<void*>(m), source, sizeof(ActorModel));
        // The copy inherits the owner bit and will lower the band's use on release, so it has to
        // raise it here.
        if (m->textureFlags & kTextureOwner) RaiseTextureBandUse(m->textureSlot, m->textureBandExtra);
        m->paletteWordCount = (m->textureFlags & kTextureEightBit) ? 160 : 16;
        m->tilePosition = r.position;
        UploadActorModelPalette(actor, *m);
        InitialiseLoadedModel(actor, *m, r);
        PlaceLoadedActor(actor, r);
        return 0;
    }
    ActorModelFile f;
    if (ReadActorModelFile(file, &f, "model") != 0) return -2;
    const auto geometry = file.subspan(f.geometryOffset, f.geometryLength);
    const bool second = (f.texture.flags & 0x10) != 0;
    // A file with a shared texture does not say which polygon layout it uses, so its check waits
    // until the texture's owner is found.
    if (f.texture.kind != kTextureKindShared &&
        !ValidateModelGeometry(geometry, f.header.limbCount, f.header.polygonCounts, second)) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "model {}: geometry fails its checks", r.model);
        return -2;
    }
    m->tilePosition = r.position;
    m->jointCount = f.header.limbCount;
    m->headerByte1 = f.header.byte1;
    for (int i = 0; i < 3; ++i) m->polygonCounts[i] = f.header.polygonCounts[i];
    // Parameters fill bytes 12 to 243, ending right before the geometry length at 244.
    std::memcpy(m->parameters.data(), file.data() + kModelParameterOffset, kModelParameterBytes);
    // The geometry needs its own block, because the file buffer is temporary and the coordinates
    // are edited in place.
    auto* data = static_cast<uint8_t*>(GameHeapAllocBottom(f.geometryLength));
    if (data == nullptr) return -2;
    std::memcpy(data, geometry.data(), f.geometryLength);
    m->modelData = data;
    m->modelDataSize = f.geometryLength;
    m->modelId = static_cast<uint8_t>(r.model);
    // The span takes in the bank's 8-byte header, hence 8 + B bytes.
    StoreOwnAnimationBank(actor, *m, file.subspan(f.bankOffset, 8 + size_t{f.bankLength}));
    m->textureFlags = kTextureOwner;
    if (f.texture.kind == kTextureKindShared) {
        ActorModel* owner = nullptr;
        // The first resident model with that id and a valid band wins. The last table entry is not
        // searched.
        for (int32_t i = 0; i < kActorModelCount - 1 && owner == nullptr; ++i) {
            ActorModel* c = ModelAt(i);
            if (c != nullptr && c != m && c->modelId == f.texture.sharedModelId && c->textureSlot <= kOverflowBand)
                owner = c;
        }
        if (owner == nullptr) {
            Core::LogFormat(Core::LogLevel::Error, kChannel, "model {}: the texture of model {} is not resident",
                            r.model, f.texture.sharedModelId);
            // Without the owner bit, a later release will not lower the use of a band that was
            // never taken.
            m->textureFlags = 0;
            return -2;
        }
        // The layout is now known from the owner's flags, and the geometry must pass before its
        // coordinates are shifted.
        if (!ValidateModelGeometry(geometry, f.header.limbCount, f.header.polygonCounts,
                                   (owner->textureFlags & kTextureLayoutTwo) != 0)) {
            Core::LogFormat(Core::LogLevel::Error, kChannel, "model {}: geometry fails its checks", r.model);
            m->textureFlags = 0;
            return -2;
        }
        m->paletteWordCount = owner->paletteWordCount;
        m->workingPalette = owner->workingPalette;
        m->textureSlot = owner->textureSlot;
        m->textureBandExtra = owner->textureBandExtra;
        // Layout and colour depth come from the owner, but the owner bit does not: this model
        // raised no band use and will lower none.
        m->textureFlags = static_cast<uint8_t>(kTextureShared | (owner->textureFlags & (kTextureLayoutTwo | kTextureEightBit)));
        int32_t x = 0, y = 0;
        BandOrigin(m->textureSlot, &x, &y);
        // The texture is already in VRAM, so the shift and the remaining steps are done in this
        // call, without a second stage.
        ShiftModelUvs(std::span<uint8_t>(data, f.geometryLength), PolygonTotal(m->polygonCounts),
                      (m->textureFlags & kTextureLayoutTwo) != 0, 0, y % 256);
        m->savedPalettes = {m->workingPalette, m->workingPalette};
        UploadActorModelPalette(actor, *m);
        InitialiseLoadedModel(actor, *m, r);
        PlaceLoadedActor(actor, r);
        return 0;
    }
    const bool eightBit = (f.texture.flags & 1) != 0;
    m->textureFlags = static_cast<uint8_t>(kTextureOwner | (second ? kTextureLayoutTwo : 0) | (eightBit ? kTextureEightBit : 0));
    // Count of 16-bit colours in the working palette, also used to limit the copy and the upload.
    m->paletteWordCount = eightBit ? 160 : 16;
    const int32_t n = TextureBandCount(f.texture.width, f.texture.halfHeight);
    bool upload = true;
    const int32_t band = AllocateTextureBands(actor, n, eightBit, &upload);
    m->textureSlot = static_cast<uint8_t>(band);
    // Bands held beyond the first: a texture of n = 2 bands stores 1. It is 0 in the overflow
    // band, or when the allocator asked for no upload.
    m->textureBandExtra = static_cast<uint8_t>(band == kOverflowBand || !upload ? 0 : n - 1);
    // The allocator can clear `upload`; the pixels are then not sent, but the model still goes on
    // to stage 1.
    if (upload) {
        int32_t x = 0, y = 0;
        BandOrigin(band, &x, &y);
        UploadVramPixels(x, y, f.texture.width, 2 * f.texture.halfHeight,
                         file.subspan(f.texture.imageOffset, f.texture.imageBytes));
    }
    g_ModelLoader.stage = 1;
    // Keeps the request and its file buffer alive, since stage 1 reads the palette from the same
    // bytes.
    return -1;
}

int32_t LoadActorModelFromDisc(ModelLoadRequest& r) {
    // The choice between a resident model and a file is made once, before a read starts. Later
    // calls just resume the read.
    if (g_ModelLoader.phase == 0) {
        // Neither case needs a file, so the parser runs at once on an empty span. A successful
        // search has put the table index into r.data.
        if (r.model == kNoModelId || FindSharedActorModel(r)) return ParseActorModel(r, {});
        ModelFileLocation where;
        if (!LocateActorModelFile(r.model, &where)) {
            const int32_t asked = r.model;
            r.model = 0;  // a model id without a file loads model 0
            if (!LocateActorModelFile(0, &where)) {
                Core::LogFormat(Core::LogLevel::Error, kChannel, "no file for actor model {} nor model 0", asked);
                return -2;
            }
        }
        // Overwrites whatever the request held. A leftover 0, for example, would make the parser
        // copy actor 0 instead of using the file.
        r.data = kNoSharedData;
        return ReadThenParse(r, where, false, [&](std::span<const uint8_t> f) { return ParseActorModel(r, f); });
    }
    return ReadThenParse(r, {}, false, [&](std::span<const uint8_t> f) { return ParseActorModel(r, f); });
}

// ---- equipment models ---------------------------------------------------------------

void MoveEquipmentUvs(EquipmentModel& e) {
    const int32_t du = (e.textureStrip % 2) ? 64 : 0;
    ShiftModelUvs(std::span<uint8_t>(const_cast<uint8_t*>(e.geometry), e.geometryLength), PolygonTotal(e.polygonCounts),
                  false, du, -32);
}

// Shared end of both ways to get equipment, by copy and by file. Base and material palettes must
// already be in the record, because selecting the material reads them.
int32_t FinishEquipment(int32_t slot, EquipmentModel& e, const ModelLoadRequest& r) {
    SelectEquipmentMaterial(slot, r.extra & 7);
    const int32_t owner = r.type;
    // The low four bits name the owning actor; the high bits keep the width and colour depth
    // flags.
    e.flags = static_cast<uint8_t>((e.flags & 0xF0) | (owner & 0x0F));
    e.jointId = static_cast<uint8_t>(r.link);
    const int32_t index = FindActorJoint(owner, e.jointId, 0);
    // A joint that is not found falls back to index 0.
    e.jointIndex = static_cast<uint8_t>(index < 0 ? 0 : index);
    e.shade = {64, 64, 64};
    e.loaded = 1;
    g_ModelLoader.stage = 0;
    return 0;
}

// Slots 0 and 1 ignore `bytes`: their buffers are fixed at 2048, the most that
// ReadEquipmentModelFile accepts. Other slots take a heap block, which may be null.
uint8_t* EquipmentGeometryStorage(int32_t slot, uint32_t bytes) {
    if (slot == 0 || slot == 1) return g_EquipmentGeometryBuffers[slot];
    return static_cast<uint8_t*>(GameHeapAllocBottom(bytes));
}

// Same two stages as ParseActorModel: stage 0 copies a resident model or stores the file's data
// and uploads the image, stage 1 moves the coordinates and finishes.
int32_t ParseEquipmentModel(ModelLoadRequest& r, std::span<const uint8_t> file) {
    const int32_t slot = r.actor;
    if (slot < 0 || slot >= kEquipmentModelCount) {
        Core::LogFormat(Core::LogLevel::Error, kChannel, "equipment request names slot {}", slot);
        return -2;
    }
    ModelLoaderState& s = g_ModelLoader;
    if (s.stage == 1) {
        EquipmentModel* e = EquipmentAt(slot);
        EquipmentModelFile f;
        if (e == nullptr || ReadEquipmentModelFile(file, &f, "equipment") != 0) {
            s.stage = 0;
            return -2;
        }
        MoveEquipmentUvs(*e);
        // The file's limb count sets the length, so it is cut to the size of the record's array.
        const uint32_t extra = std::min<uint32_t>(f.extraBytes, sizeof(e->extraWords));
        std::memcpy(e->extraWords.data(), file.data() + f.extraOffset, extra);
        return FinishEquipment(slot, *e, r);
    }
    EquipmentModel* e = EquipmentAt(slot);
    // An occupied slot is not replaced; ReleaseEquipmentModel has to empty it first. The queue
    // reports this as a failure.
    if (e != nullptr && e->geometry != nullptr) return -3;
    if (e == nullptr) {
        if (r.record == nullptr) return -2;
        e = static_cast<EquipmentModel*>(r.record);
        g_EquipmentModelTable[slot] = e;
        std::memset(static_cast<void*>(e), 0, sizeof(EquipmentModel));
        e->textureStrip = 255;
    }
    EquipmentModel* source = IsSmallId(r.data, kEquipmentModelCount) ? EquipmentAt(static_cast<int32_t>(r.data)) : nullptr;
    if (source == nullptr && file.empty() && FindSharedEquipmentModel(r)) source = EquipmentAt(static_cast<int32_t>(r.data));
    // An entry that is still without geometry has nothing to copy and does not count as a source.
    if (source != nullptr && source != e && source->geometry != nullptr) {
        std::memcpy(static_cast<void*>(e), source, sizeof(EquipmentModel));
        if (e->textureStrip < kEquipmentStripCount) {
            // The copy uses the same strip, and a double-width texture the next one too. Both
            // counts rise, matching what ReleaseEquipmentModel lowers.
            ++g_EquipmentStrips[e->textureStrip].useCount;
            if ((e->flags & 0x20) && e->textureStrip + 1 < kEquipmentStripCount) ++g_EquipmentStrips[e->textureStrip + 1].useCount;
        }
        if (slot < 4) {
            // The player's and the first companion's equipment keep a private copy.
            const uint32_t length = std::min<uint32_t>(e->geometryLength, kEquipmentGeometryBytes);
            uint8_t* copy = EquipmentGeometryStorage(slot, kEquipmentGeometryBytes);
            if (copy == nullptr) return -2;
            // The source's coordinates are already moved to the strip, so the copy is ready for
            // use without another shift.
            std::memcpy(copy, source->geometry, length);
            e->geometry = copy;
        }
        return FinishEquipment(slot, *e, r);
    }
    EquipmentModelFile f;
    if (ReadEquipmentModelFile(file, &f, "equipment") != 0) return -2;
    for (int i = 0; i < 3; ++i) e->polygonCounts[i] = f.header.polygonCounts[i];
    uint8_t* geometry = EquipmentGeometryStorage(slot, f.geometryLength);
    if (geometry == nullptr) return -2;
    std::memcpy(geometry, file.data() + f.geometryOffset, f.geometryLength);
    const bool doubleWidth = f.width > 32;
    const int32_t strip = FindFreeEquipmentStrip(doubleWidth);
    if (strip < 0) {
        // Slots 0 and 1 use the fixed buffers, so only a block of a higher slot goes back to the
        // heap.
        if (slot > 1) GameHeapFreeBottom(geometry);
        Core::LogFormat(Core::LogLevel::Warn, kChannel, "no free texture strip for equipment slot {}", slot);
        return -2;
    }
    // Set only once a strip is found. A load refused before this leaves geometry null, and the
    // slot can be tried again.
    e->geometry = geometry;
    e->geometryLength = static_cast<uint16_t>(f.geometryLength);
    e->modelId = static_cast<uint8_t>(r.model);
    e->textureStrip = static_cast<uint8_t>(strip);
    g_EquipmentStrips[strip].useCount = 1;
    if (doubleWidth) g_EquipmentStrips[strip + 1].useCount = 1;
    // 0x20 marks a second strip, 0x80 the larger palettes. The owner in the low bits is filled in
    // by FinishEquipment.
    e->flags = static_cast<uint8_t>((doubleWidth ? 0x20 : 0) | (f.eightBit ? 0x80 : 0));
    // Base plus one material: 32 + 64 bytes are 48 colours, 64 + 128 bytes are 96.
    e->paletteWordCount = f.eightBit ? 96 : 48;
    std::memcpy(e->basePalette.data(), file.data() + f.basePaletteOffset, f.basePaletteBytes);
    // All seven palettes are kept, so SelectEquipmentMaterial can change the material later
    // without the file.
    for (uint32_t k = 0; k < kEquipmentMaterialCount; ++k)
        std::memcpy(e->materialPalettes[k].data(), file.data() + f.materialOffset + k * f.materialPaletteBytes,
                    f.materialPaletteBytes);
    UploadVramPixels(strip * 32, 224, f.width, 32, file.subspan(f.imageOffset, f.imageBytes));
    s.stage = 1;
    return -1;
}

int32_t LoadEquipmentModelFromDisc(ModelLoadRequest& r) {
    if (g_ModelLoader.phase == 0) {
        // An id outside 1..127 asks for no equipment and counts as success, leaving the slot as it
        // was.
        if (r.model <= 0 || r.model > 127) return 0;
        if (FindSharedEquipmentModel(r)) return ParseEquipmentModel(r, {});
        ModelFileLocation where;
        if (!LocateEquipmentModelFile(r.model, &where)) {
            Core::LogFormat(Core::LogLevel::Error, kChannel, "no file for equipment model {}", r.model);
            return -2;
        }
        // Keeps a small leftover value from being read as the index of a slot to copy.
        r.data = kNoSharedData;
        return ReadThenParse(r, where, false, [&](std::span<const uint8_t> f) { return ParseEquipmentModel(r, f); });
    }
    return ReadThenParse(r, {}, false, [&](std::span<const uint8_t> f) { return ParseEquipmentModel(r, f); });
}

int32_t RunHead(ModelLoadRequest& r, uint32_t bytes) {
    // Only data above 0xFFFF is an address. For an index or the marker the span stays empty, which
    // the parsers take as "look for a resident model".
    const std::span<const uint8_t> memory =
        r.data > kNoSharedData && bytes > 0 ? std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(r.data), bytes)
                                       : std::span<const uint8_t>();
    switch (r.kind) {
        case kModelKindActorDisc: return LoadActorModelFromDisc(r);
        case kModelKindActorMemory: return ParseActorModel(r, memory);
        case kModelKindEquipmentDisc: return LoadEquipmentModelFromDisc(r);
        case kModelKindEquipmentMemory: return ParseEquipmentModel(r, memory);
        case kModelKindBankDisc: return LoadAnimationBank(r);
        case kModelKindBankMemory: return ParseAnimationBank(r, memory);
        case kModelKindBankImage: return LoadBankImage(r);
        default:
            // Room-object models and unknown kinds end at once, so no drain waits on them.
            Core::LogFormat(Core::LogLevel::Warn, kChannel, "model request of kind {} has no loader", r.kind);
            return -2;
    }
}

}  // namespace

// Since entries are packed, a result of 0 means that the queue is empty, and -1 that it is full.
int32_t FindFreeModelLoadSlot() {
    for (int32_t i = 0; i < kModelLoadQueueLength; ++i)
        if (g_ModelLoadQueue[i].kind == kModelKindFree) return i;
    return -1;
}

// The request is copied, but the record and memory it points to are not, so these must stay valid
// until it has been served. Returns the queue place, or -1 when full.
int32_t QueueModelLoad(const ModelLoadRequest& request, uint32_t dataBytes) {
    const int32_t i = FindFreeModelLoadSlot();
    if (i < 0) return -1;
    Core::LogFormat(Core::LogLevel::Debug, kChannel, "queue kind={} actor={} model={} phase={} parse={}", request.kind,
                    static_cast<uint8_t>(request.actor), static_cast<uint16_t>(request.model), g_ModelLoader.phase,
                    g_ModelLoader.stage);
    g_ModelLoadQueue[i] = request;
    g_ModelLoadQueueBytes[i] = dataBytes;
    if (g_TestSeams.modelLoadObserver != nullptr) g_TestSeams.modelLoadObserver(request);
    return i;
}

// Returns 0 for an empty queue, 1 when a request is under way or has finished, and -1 when it has
// failed. A failed request is removed as well, so it does not block those behind it.
int32_t ServiceModelLoadQueue() {
    ModelLoadRequest& head = g_ModelLoadQueue[0];
    if (head.kind == kModelKindFree) return 0;
    const int32_t result = RunHead(head, g_ModelLoadQueueBytes[0]);
    if (result == -1) return 1;
    // Taken before the queue moves: after the shift, `head` refers to the next request.
    const int32_t a = head.actor;
    Core::LogFormat(Core::LogLevel::Debug, kChannel, "loaded kind={} actor={} model={} result={} record={}", head.kind,
                    static_cast<uint8_t>(a), head.model, result,
                    static_cast<const void*>(a >= 0 && a < kActorModelCount ? g_ActorModelTable[a] : nullptr));
    // A request that ended in the middle of a read or parse leaves nothing behind.
    if (g_ModelLoader.slot != nullptr) ReleaseFileLoadSlot(g_ModelLoader.slot);
    if (g_ModelLoader.buffer != nullptr && g_ModelLoader.bufferKind == 0) GameHeapFreeTop(g_ModelLoader.buffer);
    // The next request has to start at phase 0 and stage 0.
    g_ModelLoader = {};
    std::memmove(&g_ModelLoadQueue[0], &g_ModelLoadQueue[1], sizeof(ModelLoadRequest) * (kModelLoadQueueLength - 1));
    std::memmove(&g_ModelLoadQueueBytes[0], &g_ModelLoadQueueBytes[1], sizeof(uint32_t) * (kModelLoadQueueLength - 1));
    g_ModelLoadQueue[kModelLoadQueueLength - 1] = {};
    g_ModelLoadQueueBytes[kModelLoadQueueLength - 1] = 0;
    return result < 0 ? -1 : 1;
}

void WaitForModelQueue() {
    // A full queue gives -1 and a partly filled one a place above 0, so both keep the loop going.
    while (FindFreeModelLoadSlot() != 0) {
        ServiceModelLoadQueue();
        // Lets a frame pass so that a disc read can progress, but does not wait once the queue is
        // empty.
        if (FindFreeModelLoadSlot() != 0) WaitFileLoadFrame();
    }
}

// Besides answering 1 or 0, it writes the index of the match into r.data, where ParseActorModel
// looks for its source.
int32_t FindSharedActorModel(ModelLoadRequest& r) {
    for (int32_t i = 0; i < kActorModelCount; ++i) {
        const ActorModel* m = g_ActorModelTable[i];
        if (i == r.actor || m == nullptr || m->modelData == nullptr) continue;
        // Model ids are stored as a byte, so the low 8 bits of the request are compared. The full
        // value is used to rule out kNoModelId.
        if (m->modelId == static_cast<uint8_t>(r.model) && r.model != kNoModelId) {
            r.data = static_cast<uintptr_t>(i);
            return 1;
        }
    }
    return 0;
}

int32_t FindSharedEquipmentModel(ModelLoadRequest& r) {
    for (int32_t i = 0; i < kEquipmentModelCount; ++i) {
        const EquipmentModel* e = g_EquipmentModelTable[i];
        if (i == r.actor || e == nullptr || e->geometry == nullptr || e->modelId != static_cast<uint8_t>(r.model))
            continue;
        // Slots above 3 do not borrow from equipment whose owner is actor 0.
        if (r.actor > 3 && (e->flags & 0x0F) == 0) continue;
        r.data = static_cast<uintptr_t>(i);
        return 1;
    }
    return 0;
}

// With a null destination the caller gets a heap block and has to free it. Returns null when no
// room was found.
void* CopyIntoBuffer(void* destination, const void* source, uint32_t length) {
    if (destination == nullptr) destination = GameHeapAllocBottom(length);
    if (destination != nullptr && length > 0) std::memcpy(destination, source, length);
    return destination;
}

// Rebuilds the working palette from the base and one of the seven materials, then uploads it to
// the owner's row. The owner is read from the low flag bits.
void SelectEquipmentMaterial(int32_t slot, int32_t material) {
    EquipmentModel* e = EquipmentAt(slot);
    if (e == nullptr) return;
    material &= 7;
    e->flags2 = static_cast<uint8_t>((e->flags2 & 0x0F) | (material << 4));
    // Material numbers run from 0 to 7 but there are seven palettes, so a table maps one to the
    // other and a bad entry falls back to palette 0.
    uint8_t remap = g_EquipmentMaterialRemap[material];
    if (remap >= kEquipmentMaterialCount) {
        Core::LogFormat(Core::LogLevel::Warn, kChannel, "material {} maps to palette {} of 7", material, remap);
        remap = 0;
    }
    const bool eightBit = (e->flags & 0x80) != 0;
    const size_t base = eightBit ? 64 : 32, part = eightBit ? 128 : 64;
    std::memcpy(e->workingPalette.data(), e->basePalette.data(), base);
    std::memcpy(e->workingPalette.data() + base, e->materialPalettes[remap].data(), part);
    uint16_t colours[96];
    std::memcpy(colours, e->workingPalette.data(), base + part);
    const int32_t owner = e->flags & 0x0F;
    // Actor colours take up to 160 places of the row, so equipment starts behind them: even slots
    // at 160, odd slots at 208.
    const int32_t first = slot % 2 == 0 ? 160 : 208;
    // The count is cut at the end of the 256-colour row: 96 colours fit from 160 on, but just 48
    // from 208.
    SetPaletteColours(colours, owner + 4, first, std::min<int32_t>(static_cast<int32_t>((base + part) / 2), 256 - first));
}

void UploadActorModelPalette(int32_t actor, ActorModel& m) {
    const int32_t count = std::min<int32_t>(m.paletteWordCount, 160);
    // Actor 16 writes a single row. Row 23 is also 1 + 22, the second row of actor 1, which fits
    // its use of band 1's clutB twice.
    if (actor == 16) {
        SetPaletteColours(m.workingPalette.data(), 23, 0, count);
        m.cluts = {g_TextureBands[1].clutB, g_TextureBands[1].clutB};
        return;
    }
    // The same colours go to two rows, 18 apart. Actor 2, for example, fills rows 6 and 24.
    SetPaletteColours(m.workingPalette.data(), actor + 4, 0, count);
    SetPaletteColours(m.workingPalette.data(), actor + 22, 0, count);
    m.cluts = {g_TextureBands[actor].clutA, g_TextureBands[actor].clutB};
}

int32_t ReleaseEquipmentModel(int32_t slot) {
    EquipmentModel* e = EquipmentAt(slot);
    // A slot without geometry or polygons has nothing to release. ReleaseActorModel calls this
    // without checking and ignores the -1.
    if (e == nullptr || e->geometry == nullptr || PolygonTotal(e->polygonCounts) == 0) return -1;
    bool sharedElsewhere = false;
    for (int32_t i = 0; i < kEquipmentModelCount; ++i) {
        const EquipmentModel* o = g_EquipmentModelTable[i];
        // Equal geometry pointers mean that another slot still draws from this block. Private
        // copies have their own pointer and do not count.
        if (i != slot && o != nullptr && o->geometry == e->geometry) sharedElsewhere = true;
    }
    const bool fixed = e->geometry == g_EquipmentGeometryBuffers[0] || e->geometry == g_EquipmentGeometryBuffers[1];
    if (!fixed && !sharedElsewhere) GameHeapFreeBottom(const_cast<uint8_t*>(e->geometry));
    // Strip use is counted apart from geometry, so it drops even when the geometry stays for
    // another slot.
    if (e->textureStrip < kEquipmentStripCount) {
        auto& a = g_EquipmentStrips[e->textureStrip];
        if (a.useCount > 0) --a.useCount;
        if ((e->flags & 0x20) && e->textureStrip + 1 < kEquipmentStripCount && g_EquipmentStrips[e->textureStrip + 1].useCount > 0)
            --g_EquipmentStrips[e->textureStrip + 1].useCount;
    }
    std::memset(static_cast<void*>(e), 0, sizeof(EquipmentModel));
    e->textureStrip = 255;
    g_EquipmentModelTable[slot] = nullptr;
    return 0;
}

int32_t ReleaseActorModel(int32_t actor) {
    ActorModel* m = ModelAt(actor);
    if (m == nullptr) return -1;
    bool shared = false;
    for (int32_t i = 0; i < kActorModelCount; ++i) {
        const ActorModel* o = g_ActorModelTable[i];
        // Actors copied from one another hold the same pointer. The block goes only with the last
        // of them.
        if (i != actor && o != nullptr && o->modelData != nullptr && o->modelData == m->modelData) shared = true;
    }
    if (!shared && m->modelData != nullptr) {
        // The model's own sound table (from the offset at byte 48 of its data) falls silent.
        const uint32_t table = ReadModelU32(std::span<const uint8_t>(m->modelData, m->modelDataSize), 48);
        // The sound data lies inside the geometry block, so it must be stopped before the block is
        // freed below.
        if (table != 0 && table < m->modelDataSize)
            Audio::StopSoundTableEntry(Audio::kSfxGroupPrivate, {m->modelData + table, m->modelData + m->modelDataSize}, 384);
        GameHeapFreeBottom(const_cast<uint8_t*>(m->modelData));
        ReleaseOwnAnimationBank(actor, *m);
    }
    ReleaseModelAnimationBanks(actor, *m);
    // Actors 0 to 9 own the equipment slots 2a and 2a + 1: actor 3 has 6 and 7.
    if (actor <= 9) {
        ReleaseEquipmentModel(actor * 2);
        ReleaseEquipmentModel(actor * 2 + 1);
    }
    // The counterpart of the uses taken on loading and copying. Models that borrow a texture lack
    // the owner bit and skip this.
    if ((m->textureFlags & kTextureOwner) && m->textureSlot <= kOverflowBand) {
        LowerTextureBandUse(m->textureSlot, m->textureBandExtra);
        // The overflow band's page is given back only when its last user is gone.
        if (m->textureSlot == kOverflowBand && g_TextureBands[kOverflowBand].useCount == 0)
            ReleaseVramSlots(kOverflowPage, 1, kBankImageOwner);
    }
    // The record belongs to its supplier and lives on, so its pointer to the geometry is cleared.
    m->modelData = nullptr;
    g_ActorModelTable[actor] = nullptr;
    return 0;
}

void InitActorModelSystem() {
    ResetModelLoaderState();
    ResetVramSlots();
    InitTextureBandTables();
    ResetAnimationBankState();
}

// Forgets queue and progress without releasing a file slot or buffer, so it expects that no load
// is under way.
void ResetModelLoaderState() {
    for (auto& r : g_ModelLoadQueue) r = {};
    for (auto& b : g_ModelLoadQueueBytes) b = 0;
    g_ModelLoader = {};
}

// What the model-load option changes in the loads is not known: it is not kept.
void SetModelLoadOption(int32_t) {}

// Which model an ability loads is not known: none is queued.
void QueueAbilityModelLoad(int32_t) {}
// What the end of a frame does to the model request flags is not known: nothing.
void EndFrameModelRequestFlags() {}

}  // namespace OV::Game
