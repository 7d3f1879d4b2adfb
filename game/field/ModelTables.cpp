/*
 * Turns a model, bank or equipment id into the disc sector and byte length of its file. The work
 * rests on pairs of tables, one of 16-bit sector offsets and one of sizes in 2048-byte sectors,
 * which the records from ActorModelModuleData fill out of the battle module's image. The tables
 * must therefore be filled before a lookup, because a size of 0 counts as no file. The same
 * records also fill the texture band tables, the material remap and the animation event lengths,
 * so the band code depends on them too.
 */
#include "game/base/ModelTables.h"

#include "game/base/BootImage.h"
#include "game/field/ModelTextures.h"

#include <iterator>

namespace OV::Game {

// Nothing in the lookups writes these tables. They take their contents from the module records
// below, whose lengths follow the array types, so changing an array bound also changes how much is
// copied.
ModelDiscTables g_ModelDiscTables;
uint8_t g_AnimationEventLengths[65];
uint8_t g_EquipmentMaterialRemap[8];

namespace {

// The two array bounds are deduced separately, so an id must lie inside both tables even when
// their lengths differ. Offsets count from the base sector of the file group: offset 10 with size
// 3 gives base + 10 and 3 * 2048 = 6144 bytes. On false the output is left untouched, so a caller
// has to test the result before reading it.
template <size_t N, size_t M>
bool Locate(const uint16_t (&sectors)[N], const uint8_t (&sizes)[M], uint32_t base, int32_t index,
            ModelFileLocation* out) {
    // The signed index is tested for below zero first, since the cast to size_t would turn -1 into
    // a huge value. The size is read last, once the index is known to be inside the table.
    if (index < 0 || static_cast<size_t>(index) >= N || static_cast<size_t>(index) >= M || sizes[index] == 0)
        return false;
    *out = {base + sectors[index], uint32_t{sizes[index]} * 2048};
    return true;
}

}  // namespace

bool LocateActorModelFile(int32_t id, ModelFileLocation* out) {
    return Locate(g_ModelDiscTables.actorModelSectors, g_ModelDiscTables.actorModelSizes, kActorModelBaseSector, id, out);
}
bool LocateEquipmentModelFile(int32_t id, ModelFileLocation* out) {
    return Locate(g_ModelDiscTables.equipmentSectors, g_ModelDiscTables.equipmentSizes, kEquipmentModelBaseSector, id,
                  out);
}
bool LocateSharedBankFile(int32_t id, ModelFileLocation* out) {
    return Locate(g_ModelDiscTables.sharedBankSectors, g_ModelDiscTables.sharedBankSizes, kSharedBankBaseSector, id,
                  out);
}
bool LocateBankImageFile(int32_t id, ModelFileLocation* out) {
    return Locate(g_ModelDiscTables.bankImageSectors, g_ModelDiscTables.bankImageSizes, kBankImageBaseSector, id, out);
}

// The sector table holds 42 entries (84 bytes) and the size table 44, so indexes 42 and 43 are
// refused although they have a size.
bool LocateBankTableFile(int32_t index, ModelFileLocation* out) {
    return Locate(g_ModelDiscTables.bankTableSectors, g_ModelDiscTables.bankTableSizes, kBankTableBaseSector, index,
                  out);
}

// Does by hand what Locate does, because these sectors are stored as loose bytes and not as a
// uint16_t array. The five sizes set the row limit, so at most the first 10 of the 21 sector bytes
// are read.
bool LocateCompanionBankFile(int32_t row, ModelFileLocation* out) {
    if (row < 0 || row >= int32_t(std::size(g_ModelDiscTables.companionSizes)) ||
        g_ModelDiscTables.companionSizes[row] == 0)
        return false;
    // Low byte first: row 2 reads bytes 4 and 5, and 0x34 followed by 0x12 gives sector offset
    // 0x1234.
    const uint32_t sector = g_ModelDiscTables.companionSectorBytes[2 * row] |
                            (uint32_t{g_ModelDiscTables.companionSectorBytes[2 * row + 1]} << 8);
    *out = {kCompanionBankBaseSector + sector, uint32_t{g_ModelDiscTables.companionSizes[row]} * 2048};
    return true;
}

Content::ModuleDataSection ActorModelModuleData() {
    // Static storage keeps the rows alive after the return; they are built once, on the first
    // call.
    static const Content::ModuleDataRecord rows[] = {
        Content::CopyRecord(kBattleModulePath, 0x7FE60, g_ModelDiscTables.actorModelSectors),
        // One size per model id of the sector table before it (256 ids); it ends well
        // before the shared bank's sector table at +0x80260.
        Content::CopyRecord(kBattleModulePath, 0x80060, g_ModelDiscTables.actorModelSizes),
        // Shared banks: 112 sectors up to their size table at +0x80340 (224 bytes).
        Content::CopyRecord(kBattleModulePath, 0x80260, g_ModelDiscTables.sharedBankSectors),
        Content::CopyRecord(kBattleModulePath, 0x80340, g_ModelDiscTables.sharedBankSizes),
        // Bank images: sectors up to the size table at +0x80490 (224 bytes, 112 ids),
        // sizes up to the equipment sectors at +0x80500 (112 bytes).
        Content::CopyRecord(kBattleModulePath, 0x803B0, g_ModelDiscTables.bankImageSectors),
        Content::CopyRecord(kBattleModulePath, 0x80490, g_ModelDiscTables.bankImageSizes),
        // Equipment: 128 sectors up to the size table at +0x80600 (256 bytes), one size per id.
        Content::CopyRecord(kBattleModulePath, 0x80500, g_ModelDiscTables.equipmentSectors),
        Content::CopyRecord(kBattleModulePath, 0x80600, g_ModelDiscTables.equipmentSizes),
        Content::CopyRecord(kBattleModulePath, 0x806A3, g_ModelDiscTables.companionSizes),
        Content::CopyRecord(kBattleModulePath, 0x806A8, g_ModelDiscTables.bankTableSectors),
        Content::CopyRecord(kBattleModulePath, 0x806FC, g_ModelDiscTables.bankTableSizes),
        // Material remap: 8 bytes after the crate handlers (+0x807B4, 5 addresses).
        Content::CopyRecord(kBattleModulePath, 0x807C8, g_EquipmentMaterialRemap),
        Content::CopyRecord(kBattleModulePath, 0x80730, g_BandPositions),
        Content::CopyRecord(kBattleModulePath, 0x80790, g_BandRows),
        Content::CopyRecord(kBattleModulePath, 0x80A98, g_AnimationEventLengths),
        Content::CopyRecord(kBattleModulePath, 0x8068E, g_ModelDiscTables.companionSectorBytes),
    };
    // Ties the array sizes to the distances between the module offsets above. An array that grew
    // would read into the table behind it: the companion sectors, for example, must stay 0x806A3 -
    // 0x8068E = 21 bytes.
    static_assert(sizeof g_ModelDiscTables.actorModelSectors == 512 && sizeof g_ModelDiscTables.actorModelSizes == 256 &&
                  sizeof g_ModelDiscTables.equipmentSectors == 256 &&
                  sizeof g_ModelDiscTables.sharedBankSizes == 112 && sizeof g_BandPositions == 0x80790 - 0x80730 &&
                  sizeof g_BandRows == 0x807B4 - 0x80790 && sizeof g_AnimationEventLengths == 65 &&
                  sizeof g_ModelDiscTables.sharedBankSectors == 0x80340 - 0x80260 &&
                  sizeof g_ModelDiscTables.bankImageSectors == 0x80490 - 0x803B0 &&
                  sizeof g_ModelDiscTables.bankImageSizes == 0x80500 - 0x80490 &&
                  sizeof g_ModelDiscTables.equipmentSizes == 128 &&
                  sizeof g_ModelDiscTables.companionSectorBytes == 0x806A3 - 0x8068E &&
                  sizeof g_ModelDiscTables.companionSizes == 0x806A8 - 0x806A3 &&
                  sizeof g_ModelDiscTables.bankTableSectors == 0x806FC - 0x806A8 &&
                  sizeof g_ModelDiscTables.bankTableSizes == 0x80728 - 0x806FC);
    return {"game/field", rows, {}, {}};
}

}  // namespace OV::Game
