#pragma once
// The battle module's tables of the model and bank files on the disc (a size in
// 2,048-byte sectors and a 16-bit sector relative to a base, per id), and the
// animation event lengths, copied at boot. A zero size makes a load fail.

#include "content/ModuleData.h"

#include <cstdint>

namespace OV::Game {

inline constexpr uint32_t kActorModelBaseSector = 95000;
inline constexpr uint32_t kEquipmentModelBaseSector = 104024;
inline constexpr uint32_t kSharedBankBaseSector = 104343;
inline constexpr uint32_t kCompanionBankBaseSector = 98371;
inline constexpr uint32_t kBankTableBaseSector = 103486;
inline constexpr uint32_t kBankImageBaseSector = 104351;

struct ModelDiscTables {
    uint16_t actorModelSectors[256];
    uint8_t actorModelSizes[256];
    uint16_t equipmentSectors[128];
    uint8_t equipmentSizes[128];
    uint16_t sharedBankSectors[112];
    uint8_t sharedBankSizes[112];
    // The companion bank's sector table: only its first 21 bytes lie before its size
    // table (+0x806A3), so rows 0..9 have a sector; the size table's 5 bytes end at
    // the type-4/5 sector table (+0x806A8): rows 0..4 have a file.
    uint8_t companionSectorBytes[21];
    uint8_t companionSizes[5];
    uint16_t bankImageSectors[112];  // bank images: ids beyond the table are refused
    uint8_t bankImageSizes[112];
    // The type-4/5 bank table, indexed row x 4 + column: sectors from +0x806A8 to the
    // size table at +0x806FC (84 bytes, 42 entries), sizes from there to +0x80728 (44
    // bytes); an index reaches only as far as both tables.
    uint16_t bankTableSectors[42];
    uint8_t bankTableSizes[44];
};
extern ModelDiscTables g_ModelDiscTables;

// Event lengths by opcode 0..64: the bytes of an event before its delay.
extern uint8_t g_AnimationEventLengths[65];
// Material remap of equipment palettes (values 0..6).
extern uint8_t g_EquipmentMaterialRemap[8];

// One file of a table: sector base + entry, entry x 2048 bytes. False when the index
// lies outside the table or its size is 0.
struct ModelFileLocation {
    uint32_t sector;
    uint32_t bytes;
};
bool LocateActorModelFile(int32_t modelId, ModelFileLocation* out);
bool LocateEquipmentModelFile(int32_t modelId, ModelFileLocation* out);
bool LocateSharedBankFile(int32_t fileId, ModelFileLocation* out);
bool LocateBankImageFile(int32_t imageId, ModelFileLocation* out);
bool LocateCompanionBankFile(int32_t row, ModelFileLocation* out);
bool LocateBankTableFile(int32_t index, ModelFileLocation* out);

Content::ModuleDataSection ActorModelModuleData();

}  // namespace OV::Game
