/*
 * Loads, shares and frees the animation sequence data of the models. LoadAnimationBank is called
 * repeatedly while it returns -1: it finds the file, reads it into a heap buffer and hands the
 * bytes to ParseAnimationBank or ParseSharedBank, which store the data and point the model's
 * fields at it. LoadBankImage does the same for a shared bank's texture page. Progress lives in
 * the one g_ModelLoader, so only one load can be under way at a time. Models can hold the same
 * block, so per-model blocks are freed through FreeBank, which checks the other models first.
 */
#include "game/field/AnimationBanks.h"

#include "core/Log.h"
#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/ModelTables.h"
#include "game/field/ModelFiles.h"
#include "game/field/ModelLoader.h"
#include "game/field/ModelTextures.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace OV::Game {

SharedAnimationBank g_SharedAnimationBanks[3];
uint8_t g_ActiveSharedBank = 1;
uint8_t g_CompanionBank[18432];
uint32_t g_CompanionBankBytes = 0;
uint8_t g_PlayerExtraBank[30720];
uint8_t g_CompanionExtraBank[30720];

namespace {

constexpr const char* kChannel = "actors";

ActorModel* ModelAt(int32_t id) { return id >= 0 && id < kActorModelCount ? g_ActorModelTable[id] : nullptr; }

// These static arrays are not heap blocks, so a pointer into one of them must not reach the heap's
// free.
bool InFixedBuffer(const uint8_t* p) {
    return (p >= g_PlayerExtraBank && p < g_PlayerExtraBank + sizeof g_PlayerExtraBank) ||
           (p >= g_CompanionExtraBank && p < g_CompanionExtraBank + sizeof g_CompanionExtraBank) ||
           (p >= g_CompanionBank && p < g_CompanionBank + sizeof g_CompanionBank);
}

// Compares start addresses in the six bank fields of the other models. The sharedBanks pointers
// are left out: they point inside a shared bank's buffer, which RetireModelBank frees.
bool BankUsedElsewhere(int32_t actor, const uint8_t* bank) {
    for (int32_t i = 0; i < kActorModelCount; ++i) {
        const ActorModel* o = g_ActorModelTable[i];
        if (i == actor || o == nullptr) continue;
        if (o->baseBank == bank || o->secondBank == bank || o->extraBank == bank || o->ownBank == bank ||
            o->weaponBank == bank || o->alternateBank == bank)
            return true;
    }
    return false;
}

// Frees a block only when no other model points at it: with two models on one base bank, the first
// release leaves the block and the second frees it. The actor's own fields are not cleared, so the
// caller has to overwrite them.
void FreeBank(int32_t actor, const uint8_t* bank) {
    if (bank != nullptr && !InFixedBuffer(bank) && !BankUsedElsewhere(actor, bank))
        GameHeapFreeBottom(const_cast<uint8_t*>(bank));
}

// A copy of n bytes of sequence data in a new heap-bottom block, or in a fixed buffer.
const uint8_t* CopyBankData(std::span<const uint8_t> data, uint8_t* fixed, size_t fixedBytes) {
    if (fixed != nullptr) {
        if (data.size() > fixedBytes) return nullptr;
        std::memcpy(fixed, data.data(), data.size());
        return fixed;
    }
    return static_cast<const uint8_t*>(CopyIntoBuffer(nullptr, data.data(), static_cast<uint32_t>(data.size())));
}

uint8_t* FixedExtraBuffer(int32_t actor) {
    return actor == 0 ? g_PlayerExtraBank : actor == 1 ? g_CompanionExtraBank : nullptr;
}

// The offset counts from the start of the model file, while m.parameters begins at
// kModelParameterOffset, hence the subtraction. The offset is not checked here, so callers bound
// their index first.
uint32_t ParameterU32(const ActorModel& m, uint32_t fileOffset) {
    uint32_t v;
    std::memcpy(&v, m.parameters.data() + (fileOffset - kModelParameterOffset), 4);
    return v;
}
uint16_t ParameterU16(const ActorModel& m, uint32_t fileOffset) {
    uint16_t v;
    std::memcpy(&v, m.parameters.data() + (fileOffset - kModelParameterOffset), 2);
    return v;
}

namespace {

// A type-5 bank: bank `model` - 1 of the model's alternate tables. Model 2 keeps its
// alternate banks in the type-4/5 table (row `extra`), where an entry of size 0 falls
// back to row 2, column 0.
bool LocateAlternateBank(const ActorModel& m, const ModelLoadRequest& r, ModelFileLocation* out) {
    const int32_t index = r.model - 1;
    if (m.modelId == 2) {
        if (index < 0 || index > 3) return false;
        int32_t entry = r.extra * 4 + index;
        if (entry < int32_t(std::size(g_ModelDiscTables.bankTableSectors)) && g_ModelDiscTables.bankTableSizes[entry] == 0)
            entry = 2 * 4 + 0;
        return LocateBankTableFile(entry, out);
    }
    // Eight 4-byte start sectors at 196 end at 228, where the eight 2-byte sizes begin, so a
    // larger index would read sizes as sectors.
    if (index < 0 || index >= 8) return false;
    const uint32_t bytes = ParameterU16(m, 228 + 2 * uint32_t(index));
    if (bytes == 0) return false;
    *out = {ParameterU32(m, 196 + 4 * uint32_t(index)), (bytes + 2047) / 2048 * 2048};
    return true;
}

}  // namespace

// Takes over keptBuffer when given: on success it becomes the bank's buffer, while an unreadable
// file or an occupied bank frees it. Without one, the file is copied to the heap. The whole file
// is kept because the entry offsets count from its start.
int32_t ParseSharedBank(ModelLoadRequest& r, std::span<const uint8_t> file, uint8_t* keptBuffer) {
    const int32_t number = r.actor;
    if (number < 1 || number > 3) return -2;
    SharedAnimationBank& bank = g_SharedAnimationBanks[number - 1];
    // A loaded bank is not replaced in place, since models hold pointers into it; RetireModelBank
    // has to clear those first.
    if (bank.buffer != nullptr) {
        Core::LogFormat(Core::LogLevel::Warn, kChannel, "shared bank {} is still loaded", number);
        if (keptBuffer != nullptr) GameHeapFreeBottom(keptBuffer);
        return -2;
    }
    SharedBankFile parsed;
    if (ReadSharedBankFile(file, &parsed, "shared bank") != 0) {
        if (keptBuffer != nullptr) GameHeapFreeBottom(keptBuffer);
        return -2;
    }
    uint8_t* buffer = keptBuffer;
    if (buffer == nullptr) buffer = static_cast<uint8_t*>(CopyIntoBuffer(nullptr, file.data(), static_cast<uint32_t>(file.size())));
    if (buffer == nullptr) return -2;
    bank.buffer = buffer;
    bank.bytes = static_cast<uint32_t>(file.size());
    bank.count = parsed.count;
    std::copy(std::begin(parsed.keys), std::end(parsed.keys), bank.keys);
    std::copy(std::begin(parsed.values), std::end(parsed.values), bank.values);
    std::copy(std::begin(parsed.entryOffsets), std::end(parsed.entryOffsets), bank.entryOffsets);
    for (int32_t i = 0; i < kActorModelCount; ++i)
        if (ActorModel* m = g_ActorModelTable[i]) BindSharedAnimationBank(*m, number);
    // Type 2 also has a texture page: a second request loads it, with the bank number in actor and
    // the page in link.
    if (r.type == 2) {
        ModelLoadRequest image{};
        image.kind = kModelKindBankImage;
        image.actor = static_cast<int8_t>(number);
        image.model = r.model;
        image.link = r.link;
        QueueModelLoad(image);
    }
    return 0;
}

}  // namespace

// Copies just the data part of the bank, so the source may go away afterwards. Too short,
// unreadable or empty input returns before the fields are touched.
void StoreOwnAnimationBank(int32_t, ActorModel& m, std::span<const uint8_t> bank) {
    AnimationBankFile f;
    if (bank.size() < 8 || ReadAnimationBankFile(bank, &f, "model bank") != 0 || f.dataLength == 0) return;
    const uint8_t* copy = CopyBankData(bank.subspan(f.dataOffset, f.dataLength), nullptr, 0);
    if (copy == nullptr) return;
    m.ownBank = copy;
    m.ownBankBytes = f.dataLength;
    m.ownBankCount = f.bankByte;
}

void ReleaseOwnAnimationBank(int32_t actor, ActorModel& m) {
    FreeBank(actor, m.ownBank);
    m.ownBank = nullptr;
    m.ownBankBytes = 0;
}

// Parsing gives secondBank and weaponBank the same pointers as extraBank and alternateBank, so
// three frees cover the five fields; freeing the aliases too would free a block twice. ownBank has
// its own release.
void ReleaseModelAnimationBanks(int32_t actor, ActorModel& m) {
    FreeBank(actor, m.baseBank);
    FreeBank(actor, m.extraBank);
    FreeBank(actor, m.alternateBank);
    m.baseBank = m.extraBank = m.secondBank = m.alternateBank = m.weaponBank = nullptr;
}

void BindSharedAnimationBank(ActorModel& m, int32_t number) {
    if (number < 1 || number > 3) return;
    const SharedAnimationBank& bank = g_SharedAnimationBanks[number - 1];
    const int32_t b = number - 1;
    // Unbound values go in first, so an unloaded bank, a model without an entry or an offset past
    // the end leaves null, 0 and row 255, not pointers from an earlier bind.
    m.sharedBanks[b] = nullptr;
    m.sharedBankBytes[b] = 0;
    m.sharedBankRows[b] = 255;
    if (bank.buffer == nullptr) return;
    for (uint32_t i = 0; i < bank.count; ++i) {
        // An entry fits by model id or by model kind, and the first fit in file order wins.
        if (bank.keys[i] != m.modelId && bank.keys[i] != m.modelKind) continue;
        // The data begins 8 bytes after the entry offset: offset 256 in a 4096-byte bank gives a
        // start of 264 and 3832 bytes, counted to the end of the bank, not of the entry.
        const uint32_t entry = bank.entryOffsets[i] + 8;
        if (entry > bank.bytes) return;
        m.sharedBanks[b] = bank.buffer + entry;
        m.sharedBankBytes[b] = bank.bytes - entry;
        m.sharedBankRows[b] = bank.values[i];
        return;
    }
}

void BindSharedAnimationBanks(int32_t actor) {
    ActorModel* m = ModelAt(actor);
    if (m == nullptr) return;
    for (int32_t b = 1; b <= 3; ++b) BindSharedAnimationBank(*m, b);
}

// Looks for another model with the same model id that already holds the wanted bank and leaves its
// table index in r.data for ParseAnimationBank. Number 0 asks for the base bank; other numbers
// must equal that model's extraBankNumber.
int32_t FindSharedAnimationBank(ModelLoadRequest& r) {
    const ActorModel* self = ModelAt(r.actor);
    if (self == nullptr) return 0;
    for (int32_t i = 0; i < kActorModelCount; ++i) {
        const ActorModel* o = g_ActorModelTable[i];
        if (i == r.actor || o == nullptr || o->modelId != self->modelId) continue;
        const bool match = r.model == 0 ? o->baseBank != nullptr
                                        : (o->extraBank != nullptr && o->extraBankNumber == static_cast<uint8_t>(r.model));
        if (match) {
            r.data = static_cast<uintptr_t>(i);
            return 1;
        }
    }
    return 0;
}

// Returns 0 when the request is handled and -2 when it is rejected. The file may be empty when
// r.data names a model to share from, as that path does not read it.
int32_t ParseAnimationBank(ModelLoadRequest& r, std::span<const uint8_t> file) {
    if (r.type == 1 || r.type == 2) return ParseSharedBank(r, file, nullptr);
    ActorModel* m = ModelAt(r.actor);
    if (r.type == 3) {
        AnimationBankFile f;
        if (ReadAnimationBankFile(file, &f, "companion bank") != 0 || f.dataLength > sizeof g_CompanionBank) return -2;
        std::memcpy(g_CompanionBank, file.data() + f.dataOffset, f.dataLength);
        g_CompanionBankBytes = f.dataLength;
        return 0;
    }
    if (m == nullptr) return -2;
    const ActorModel* shared = r.data < kActorModelCount ? ModelAt(static_cast<int32_t>(r.data)) : nullptr;
    if (r.type == 0 && r.model == 255) {
        StoreOwnAnimationBank(r.actor, *m, file);
        return 0;
    }
    if (r.type == 0 && shared != nullptr && shared != m) {
        if (r.model == 0) {
            // The base bank is shared by pointer, which is why FreeBank has to look through the
            // other models.
            m->baseBank = shared->baseBank;
            m->baseBankBytes = shared->baseBankBytes;
            m->baseBankNumber = shared->baseBankNumber;
            return 0;
        }
        // Actors 0 and 1 hold their extra bank in a static buffer of their own, so the data is
        // copied there. Other ids get null here and take over the pointer.
        uint8_t* fixed = FixedExtraBuffer(r.actor);
        const uint8_t* bank = shared->extraBank;
        const bool poseBuffer = bank == g_PlayerExtraBank || bank == g_CompanionExtraBank;
        if (fixed != nullptr && poseBuffer && bank != fixed) {
            // From the other fixed buffer: the whole pose buffer.
            CopyPoseBuffer(fixed, bank);
            bank = fixed;
        } else if (fixed != nullptr && bank != nullptr && bank != fixed) {
            // A heap bank is copied by its recorded length, since reading a full 30720 bytes could
            // run past its block.
            bank = CopyBankData({bank, shared->secondBankBytes}, fixed, sizeof g_PlayerExtraBank);
        }
        if (bank == nullptr) return -2;
        m->extraBank = m->secondBank = bank;
        m->secondBankBytes = shared->secondBankBytes;
        m->extraBankNumber = static_cast<uint8_t>(r.model);
        m->extraBankByte = shared->extraBankByte;
        m->secondBankCount = shared->secondBankCount;
        return 0;
    }
    AnimationBankFile f;
    if (ReadAnimationBankFile(file, &f, "animation bank") != 0) return -2;
    const auto data = file.subspan(f.dataOffset, f.dataLength);
    if (r.type == 0 && r.model == 0) {
        FreeBank(r.actor, m->baseBank);
        // The result goes straight into the field, so a failed copy leaves null there and not the
        // freed address.
        m->baseBank = CopyBankData(data, nullptr, 0);
        if (m->baseBank == nullptr) return -2;
        m->baseBankBytes = f.dataLength;
        m->baseBankNumber = f.bankByte;
        return 0;
    }
    if (r.type == 0) {
        // A bank made for another skeleton is refused; a limb count of 0 in the file skips this
        // test.
        if (f.limbCount != 0 && f.limbCount != m->jointCount) {
            Core::LogFormat(Core::LogLevel::Warn, kChannel, "bank {} was made for {} limbs, actor {} has {}", r.model,
                            f.limbCount, r.actor, m->jointCount);
            return -2;
        }
        uint8_t* fixed = FixedExtraBuffer(r.actor);
        if (!InFixedBuffer(m->extraBank)) FreeBank(r.actor, m->extraBank);
        const uint8_t* bank = CopyBankData(data, fixed, sizeof g_PlayerExtraBank);
        if (bank == nullptr) {
            Core::LogFormat(Core::LogLevel::Warn, kChannel, "extra bank of {} bytes does not fit", f.dataLength);
            return -2;
        }
        m->extraBank = m->secondBank = bank;
        m->secondBankBytes = f.dataLength;
        m->extraBankNumber = static_cast<uint8_t>(r.model);
        m->extraBankByte = f.bankByte;
        m->secondBankCount = f.bankByte;
        return 0;
    }
    if (r.type == 4 || r.type == 5) {
        FreeBank(r.actor, m->alternateBank);
        const uint8_t* bank = CopyBankData(data, nullptr, 0);
        if (bank == nullptr) return -2;
        m->alternateBank = m->weaponBank = bank;
        m->weaponBankBytes = f.dataLength;
        m->alternateBankByte = f.bankByte;
        m->weaponBankCount = f.bankByte;
        return 0;
    }
    Core::LogFormat(Core::LogLevel::Warn, kChannel, "animation bank of type {} has no parser", r.type);
    return -2;
}

// Does one step of a load per call: -1 means call again, 0 done, -2 failed. Phase 0 finds the file
// and queues the read, phase 1 waits for it, and phase 2 parses in the call after the read was
// seen to finish.
int32_t LoadAnimationBank(ModelLoadRequest& r) {
    ModelLoaderState& s = g_ModelLoader;
    if (s.phase == 0) {
        ModelFileLocation where{};
        bool keep = false;
        if (r.type == 0) {
            ActorModel* m = ModelAt(r.actor);
            if (m == nullptr) return -2;
            if (r.model < 0 || r.model >= 12) {
                Core::LogFormat(Core::LogLevel::Error, kChannel, "actor {}: bank number {} outside 0..11", r.actor, r.model);
                return -2;
            }
            // A bank that another model holds saves the read: the request ends in this same call,
            // with the loader state untouched. Actor 0 skips this and reads its own.
            if (r.actor != 0 && FindSharedAnimationBank(r)) return ParseAnimationBank(r, {});
            const uint32_t bytes = ParameterU16(*m, 172 + 2 * uint32_t(r.model));
            if (bytes < 2048) return 0;  // the model has no such bank
            where = {ParameterU32(*m, 124 + 4 * uint32_t(r.model)), (bytes + 2047) / 2048 * 2048};
            // An extra bank for actor 0 brings the companion bank row of the same number with it,
            // as a request of its own.
            if (r.actor == 0 && r.model != 0) QueueCompanionBankLoad(r.model);
        } else if (r.type == 1 || r.type == 2) {
            if (r.actor < 1 || r.actor > 3 || !LocateSharedBankFile(r.model, &where)) {
                Core::LogFormat(Core::LogLevel::Error, kChannel, "shared bank {} from file {}: no such bank or file",
                                r.actor, r.model);
                return -2;
            }
            // The file itself becomes the bank, so it is read into a heap-bottom block, the end
            // RetireModelBank frees it from. The other types need the file only during the parse
            // and use the top.
            keep = true;
        } else if (r.type == 3) {
            if (!LocateCompanionBankFile(r.extra, &where)) {
                Core::LogFormat(Core::LogLevel::Warn, kChannel, "companion bank row {} has no file", r.extra);
                return -2;
            }
        } else if (r.type == 5) {
            const ActorModel* m = ModelAt(r.actor);
            if (m == nullptr || !LocateAlternateBank(*m, r, &where)) {
                Core::LogFormat(Core::LogLevel::Warn, kChannel, "actor {}: alternate bank {} (row {}) has no file",
                                r.actor, r.model, r.extra);
                return -2;
            }
        } else if (r.type == 4) {
            if (r.model < 0 || r.model > 3 || !LocateBankTableFile(r.extra * 4 + r.model, &where)) {
                Core::LogFormat(Core::LogLevel::Warn, kChannel, "type-4 bank row {} column {} has no file", r.extra,
                                r.model);
                return -2;
            }
        } else {
            Core::LogFormat(Core::LogLevel::Warn, kChannel, "animation bank of type {} has no file table", r.type);
            return -2;
        }
        if (keep) {
            uint8_t* buffer = static_cast<uint8_t*>(GameHeapAllocBottom(where.bytes));
            if (buffer == nullptr) return -2;
            s = {1, 0, ClaimFileLoadSlot({where.sector, where.bytes}), buffer, where.bytes, true, 1};
        } else {
            uint8_t* buffer = static_cast<uint8_t*>(GameHeapAllocTop(where.bytes));
            if (buffer == nullptr) return -2;
            s = {1, 0, ClaimFileLoadSlot({where.sector, where.bytes}), buffer, where.bytes, true, 0};
        }
        QueueFileLoad(s.slot, s.buffer);
    }
    if (s.phase == 1) {
        if (s.slot->state != kFileLoadDone) return -1;
        ReleaseFileLoadSlot(s.slot);
        s.slot = nullptr;
        s.phase = 2;
        return -1;
    }
    const std::span<const uint8_t> bytes(s.buffer, s.bufferBytes);
    int32_t result;
    if (r.type == 1 || r.type == 2) {
        uint8_t* kept = s.buffer;
        s.buffer = nullptr;  // the buffer becomes the bank (or is freed by the parse)
        result = ParseSharedBank(r, bytes, kept);
    } else {
        result = ParseAnimationBank(r, bytes);
        GameHeapFreeTop(s.buffer);
        s.buffer = nullptr;
    }
    s = {};
    return result;
}

// Steps like LoadAnimationBank, with a phase 3 that lets the pixel buffer outlive the upload by
// one call. -3 means that the old texture page could not be released.
int32_t LoadBankImage(ModelLoadRequest& r) {
    ModelLoaderState& s = g_ModelLoader;
    const int32_t number = r.actor;
    if (number < 1 || number > 3) return -2;
    if (s.phase == 0) {
        ModelFileLocation where;
        if (!LocateBankImageFile(r.model, &where)) return -2;
        uint8_t* buffer = static_cast<uint8_t*>(GameHeapAllocTop(where.bytes));
        if (buffer == nullptr) return -2;
        s = {1, 0, ClaimFileLoadSlot({where.sector, where.bytes}), buffer, where.bytes, true, 0};
        QueueFileLoad(s.slot, s.buffer);
    }
    if (s.phase == 1) {
        if (s.slot->state != kFileLoadDone) return -1;
        ReleaseFileLoadSlot(s.slot);
        s.slot = nullptr;
        s.phase = 2;
        return -1;
    }
    if (s.phase == 3) {  // the upload was made in the last call
        GameHeapFreeTop(s.buffer);
        s = {};
        return 0;
    }
    SharedAnimationBank& bank = g_SharedAnimationBanks[number - 1];
    const std::span<const uint8_t> file(s.buffer, s.bufferBytes);
    BankImageFile image;
    auto fail = [&](int32_t result) {
        GameHeapFreeTop(s.buffer);
        s = {};
        return result;
    };
    if (ReadBankImageFile(file, &image, "bank image") != 0) return fail(-2);
    // The old page is given back before the new one is reserved, so the same page can be taken
    // again. bank.page is 0 in between, so a failed reservation leaves no page recorded.
    if (bank.page != 0 && ReleaseVramSlots(bank.page, 1, kBankImageOwner) == 0) return fail(-3);
    bank.page = 0;
    const int32_t page = static_cast<uint8_t>(r.link);
    if (ReserveVramSlots(page, 1, kBankImageOwner) == 0) return fail(-2);
    bank.page = static_cast<uint8_t>(page);
    // Page 21 lands at x = (21 % 16) * 64 = 320, y = 256. A row of 64 pixels takes 128 bytes, so a
    // height of 256 takes 32768.
    UploadVramPixels((page % 16) * 64, 256, 64, image.height, file.subspan(image.pixelOffset, size_t{image.height} * 128));
    s.phase = 3;
    return -1;
}

// For kinds 1 and 2 the first argument is a shared bank number 1..3; for 0, 4 and 5 it is an actor
// id. Kind 0 drops the extra bank and leaves the base bank alone.
int32_t RetireModelBank(int32_t retirement, int32_t kind) {
    if (kind == 1 || kind == 2) {
        if (retirement < 1 || retirement > 3) return -1;
        SharedAnimationBank& bank = g_SharedAnimationBanks[retirement - 1];
        // The models let go of the bank before its buffer is freed, or they would keep pointers
        // into freed memory.
        for (ActorModel* m : g_ActorModelTable) {
            if (m == nullptr) continue;
            m->sharedBanks[retirement - 1] = nullptr;
            m->sharedBankBytes[retirement - 1] = 0;
        }
        // A page that cannot be released stops here with the buffer still held, so the call can be
        // repeated.
        if (RetireBankImage(retirement) != 0) return -3;
        if (bank.buffer != nullptr) GameHeapFreeBottom(bank.buffer);
        bank = {};
        return 0;
    }
    ActorModel* m = ModelAt(retirement);
    if (m == nullptr) return -1;
    if (kind == 0) {
        if (!InFixedBuffer(m->extraBank)) FreeBank(retirement, m->extraBank);
        m->extraBank = m->secondBank = nullptr;
        m->secondBankBytes = 0;
        return 0;
    }
    if (kind == 4 || kind == 5) {
        FreeBank(retirement, m->alternateBank);
        m->alternateBank = m->weaponBank = nullptr;
        m->weaponBankBytes = 0;
        return 0;
    }
    return -1;
}

int32_t RetireBankImage(int32_t number) {
    if (number < 1 || number > 3) return -1;
    SharedAnimationBank& bank = g_SharedAnimationBanks[number - 1];
    if (bank.page == 0) return 0;
    // Textures are restored while the page is still reserved.
    RestoreBankTextures(number);
    if (ReleaseVramSlots(bank.page, 1, kBankImageOwner) == 0) return -3;
    bank.page = 0;
    return 0;
}

// Copies the full 30720 bytes whatever the bank's real length, so both pointers must have that
// much room. Null on either side does nothing.
void CopyPoseBuffer(uint8_t* destination, const uint8_t* source) {
    if (destination != nullptr && source != nullptr) std::memmove(destination, source, sizeof g_PlayerExtraBank);
}

int32_t QueueCompanionBankLoad(int32_t row) {
    ModelLoadRequest r{};
    r.kind = kModelKindBankDisc;
    r.type = 3;
    r.extra = static_cast<uint8_t>(row);
    return QueueModelLoad(r);
}

// Forgets the shared banks without freeing their buffers or texture pages, so banks still loaded
// have to be retired first unless the heap and the pages are themselves started anew.
void ResetAnimationBankState() {
    for (auto& b : g_SharedAnimationBanks) b = {};
    g_ActiveSharedBank = 1;
    g_CompanionBankBytes = 0;
}

}  // namespace OV::Game
