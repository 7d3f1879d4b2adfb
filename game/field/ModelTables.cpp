#include "game/field/ModelTables.h"

#include "game/field/ModelTextures.h"

#include <cstring>
#include <iterator>

namespace OV::Game {

ModelDiscTables g_ModelDiscTables;
uint8_t g_AnimationEventLengths[65];
uint8_t g_EquipmentMaterialRemap[8];

namespace {

template <size_t N, size_t M>
bool Locate(const uint16_t (&sectors)[N], const uint8_t (&sizes)[M], uint32_t base, int32_t index,
            ModelFileLocation* out) {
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

bool LocateCompanionBankFile(int32_t row, ModelFileLocation* out) {
    if (row < 0 || row >= 10 || g_ModelDiscTables.companionSizes[row] == 0) return false;
    const uint32_t sector = g_ModelDiscTables.companionSectorBytes[2 * row] |
                            (uint32_t{g_ModelDiscTables.companionSectorBytes[2 * row + 1]} << 8);
    *out = {kCompanionBankBaseSector + sector, uint32_t{g_ModelDiscTables.companionSizes[row]} * 2048};
    return true;
}

Content::ModuleDataSection ActorModelModuleData() {
    static const Content::ModuleDataRecord rows[] = {
        Content::CopyRecord(kBattleModulePath, 0x7FE60, g_ModelDiscTables.actorModelSectors),
        // One size per model id of the sector table before it (256 ids); it ends well
        // before the shared bank's sector table at +0x80260.
        Content::CopyRecord(kBattleModulePath, 0x80060, g_ModelDiscTables.actorModelSizes),
        Content::CopyRecord(kBattleModulePath, 0x80500, g_ModelDiscTables.equipmentSectors),
        Content::CopyRecord(kBattleModulePath, 0x80340, g_ModelDiscTables.sharedBankSizes),
        Content::CopyRecord(kBattleModulePath, 0x80730, g_BandPositions),
        Content::CopyRecord(kBattleModulePath, 0x80790, g_BandRows),
        Content::CopyRecord(kBattleModulePath, 0x80A98, g_AnimationEventLengths),
        Content::CopyRecord(kBattleModulePath, 0x8068E, g_ModelDiscTables.companionSectorBytes),
    };
    static_assert(sizeof g_ModelDiscTables.actorModelSectors == 512 && sizeof g_ModelDiscTables.actorModelSizes == 256 &&
                  sizeof g_ModelDiscTables.equipmentSectors == 256 &&
                  sizeof g_ModelDiscTables.sharedBankSizes == 112 && sizeof g_BandPositions == 152 &&
                  sizeof g_BandRows == 56 && sizeof g_AnimationEventLengths == 65);
    return {"game/field", rows, {}, {}};
}

void ResetModelTablesState() {
    // The tables no module-data row fills; the copied ones keep their boot values, but for
    // the model sizes, which say whether a model has a file at all.
    std::memset(g_ModelDiscTables.actorModelSizes, 0, sizeof g_ModelDiscTables.actorModelSizes);
    std::memset(g_ModelDiscTables.equipmentSizes, 0, sizeof g_ModelDiscTables.equipmentSizes);
    std::memset(g_ModelDiscTables.sharedBankSectors, 0, sizeof g_ModelDiscTables.sharedBankSectors);
    std::memset(g_ModelDiscTables.companionSizes, 0, sizeof g_ModelDiscTables.companionSizes);
    std::memset(g_ModelDiscTables.bankImageSectors, 0, sizeof g_ModelDiscTables.bankImageSectors);
    std::memset(g_ModelDiscTables.bankImageSizes, 0, sizeof g_ModelDiscTables.bankImageSizes);
    std::memset(g_EquipmentMaterialRemap, 0, sizeof g_EquipmentMaterialRemap);
}

}  // namespace OV::Game
