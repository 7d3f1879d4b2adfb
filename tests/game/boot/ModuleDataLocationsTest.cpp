// Every place in the disc's modules that the game reads, one line each: the row that
// reads it is there, with its size and native record, and after start-up from a
// disc-shaped module the record holds that module's bytes.
#include "audio/driver/DriverRecords.h"
#include "audio/driver/SoundCommands.h"
#include "game/ai/AiBehaviours.h"
#include "game/ai/AiRecords.h"
#include "game/base/ActionTable.h"
#include "game/base/BootImage.h"
#include "game/base/ModelTables.h"
#include "game/boot/ModuleDataTables.h"
#include "game/combat/CombatModuleData.h"
#include "game/combat/Inventory.h"
#include "game/combat/StatusEffects.h"
#include "game/combat/TargetSphere.h"
#include "game/combat/Targeting.h"
#include "game/effects/EffectKeyframes.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/effects/EffectScript.h"
#include "game/effects/ScanlineWave.h"
#include "game/effects/programs/RotatingQuadEmitter.h"
#include "game/field/ModelTextures.h"
#include "game/screens/Ending.h"
#include "game/script/EventScript.h"
#include "game/script/FlowOpcodes.h"
#include "game/script/SceneOpcodes.h"
#include "game/session/GameServices.h"
#include "game/ui/MessageWindows.h"
#include "render/math/MathTables.h"
#include "support/SyntheticModules.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace OV::Game {
namespace {

// Module names are compared as exact text with the rows and are also the keys of the synthetic
// files, so case and folder must match the rows' spelling.
constexpr const char* kBattle = "BATTLE/BATTLE.PRG";
constexpr const char* kBoot = "SLUS_077.13";

// One expected row. FindRecord uses native as part of its search, while FindTable leaves it out
// and the test compares it afterwards.
struct Location {
    const char* module;
    // This is a file offset, not a console address. The boot executable's image starts at file
    // byte 0x800 and loads at 0x80010000, so offset 0x3C1DC there is console address 0x8004B9DC.
    uint32_t offset;  // in the module file
    uint32_t size;    // bytes (for a table: entries)
    const void* native;
};

// Finds the first row with the same module, offset and destination, or null. The destination is
// needed because two rows may start at the same place: battle offset 0x7F984 fills both
// BattleDataImage and g_TargetCategoryTables.chooseInRange.
const Content::ModuleDataRecord* FindRecord(const Location& l) {
    for (const Content::ModuleDataSection& section : GameModuleDataSections()) {
        for (const Content::ModuleDataRecord& row : section.records) {
            // Wrapping the name in a string_view makes == compare text instead of pointers. It
            // also means that a row's module must not be null here.
            if (std::string_view(row.module) == l.module && row.sourceOffset == l.offset && row.destination == l.native)
                return &row;
        }
    }
    return nullptr;
}

// Matches on module and offset alone, so a table row with another destination is still found and
// shows up as a destination mismatch, not as a missing row.
const Content::PointerTableRecord* FindTable(const Location& l) {
    for (const Content::ModuleDataSection& section : GameModuleDataSections()) {
        for (const Content::PointerTableRecord& row : section.pointerTables) {
            if (std::string_view(row.module) == l.module && row.sourceOffset == l.offset) return &row;
        }
    }
    return nullptr;
}

// Records filled byte for byte.
const Location kRecords[] = {
    {kBoot, 0x800, 335872, MainExecutableImage},
    {kBoot, 0x3C1DC, 13312, &g_ActionTable},
    {kBoot, 0x3F6CC, 512, g_StatusRules},
    {kBattle, 0x7F984, 0x91000 - 0x7F984, BattleDataImage},  // to the module's end
    {kBattle, 0x7F994, 16, g_CategoryReactionTable},
    {kBattle, 0x7FA00, sizeof g_PlayerLimbStatuses, &g_PlayerLimbStatuses},
    {kBattle, 0x7FA14, 32, g_ItemIdBounds},
    {kBattle, 0x7FAF4, 24, g_AmountScale},
    {kBattle, 0x7FE60, 512, g_ModelDiscTables.actorModelSectors},
    {kBattle, 0x80060, 256, g_ModelDiscTables.actorModelSizes},
    {kBattle, 0x80260, 224, g_ModelDiscTables.sharedBankSectors},
    {kBattle, 0x80340, 112, g_ModelDiscTables.sharedBankSizes},
    {kBattle, 0x803B0, 224, g_ModelDiscTables.bankImageSectors},
    {kBattle, 0x80490, 112, g_ModelDiscTables.bankImageSizes},
    {kBattle, 0x80500, 256, g_ModelDiscTables.equipmentSectors},
    {kBattle, 0x80600, 128, g_ModelDiscTables.equipmentSizes},
    {kBattle, 0x8068E, 21, g_ModelDiscTables.companionSectorBytes},
    {kBattle, 0x806A3, 5, g_ModelDiscTables.companionSizes},
    {kBattle, 0x806A8, 84, g_ModelDiscTables.bankTableSectors},
    {kBattle, 0x806FC, 44, g_ModelDiscTables.bankTableSizes},
    {kBattle, 0x80730, 96, g_BandPositions},
    {kBattle, 0x80790, 36, g_BandRows},
    {kBattle, 0x807C8, 8, g_EquipmentMaterialRemap},
    {kBattle, 0x80A98, 65, g_AnimationEventLengths},
    {kBattle, 0x8135C, 468, g_BuiltinEventScript.bytes},
    {kBattle, 0x813E0, 8, g_SkipEndTemplate},
    {kBattle, 0x813E8, 4, g_SkipEndPattern},
    {kBattle, 0x813F0, 3, g_BattleModeBytes},
    {kBattle, 0x813F4, 4, g_ScriptTimerModes},
    {kBattle, 0x813F8, 8, g_ScriptTimerValues},
    {kBattle, 0x81400, 48, g_CameraPitchPresets},
    {kBattle, 0x81430, 256, g_EventOpLengthTable},
    {kBattle, 0x835A8, 4, g_ActionGroupCounts},
    // Sizes of the rows below are their records' own.
    {kBoot, 0x30A10, sizeof g_OctantSines, g_OctantSines},
    {kBoot, 0x31214, Render::kConsoleTableBlockSize, Render::g_ConsoleTableBlock},
    {kBattle, 0x7F984, sizeof g_TargetCategoryTables.chooseInRange, &g_TargetCategoryTables.chooseInRange},
    {kBattle, 0x7F9B4, sizeof g_TargetCategoryTables.selfAllowed, &g_TargetCategoryTables.selfAllowed},
    {kBattle, 0x7F9C4, sizeof g_TargetCategoryTables.bodyParts, &g_TargetCategoryTables.bodyParts},
    {kBattle, 0x7F9D4, sizeof g_TargetCategoryTables.sideMask, &g_TargetCategoryTables.sideMask},
    {kBattle, 0x81A34, sizeof g_SphereRings, &g_SphereRings},
    {kBattle, 0x81AC4, sizeof g_SpherePoints, &g_SpherePoints},
    {kBattle, 0x81C38, sizeof g_SphereMeshIndex, &g_SphereMeshIndex},
    {kBattle, 0x81C6C, sizeof g_SphereCommands, &g_SphereCommands},
    {kBattle, 0x81E70, sizeof g_SphereMarkers.texture, &g_SphereMarkers.texture},
    {kBattle, 0x81E84, sizeof g_SphereMarkers.offset, &g_SphereMarkers.offset},
    {kBattle, 0x81E98, sizeof g_SphereMarkers.size, &g_SphereMarkers.size},
    {kBattle, 0x81EAC, 1, &g_SphereMarkerFrame},
    {kBattle, 0x83B2C, 4, g_EffectVariantColours},
    {kBattle, 0x83B30, 56, g_EffectColourPairs},
    {kBattle, 0x83B68, 140, g_EffectColourFives},
    {kBattle, 0x83CBC, 20992, g_BuiltinEffectPackage},
    {kBattle, 0x88E98, 24, g_RotatingQuadColours},
    {kBattle, 0x88EEC, 8, &g_AiDirectionOffsets},
    {kBattle, 0x88EF4, 4, &g_AiFrameBudget},
    {kBattle, 0x88F58, 4, &g_AiHesitationLengths},
    {"ENDING/ENDING.PRG", 0, 440236, &g_EndingModule},
};

// Tables of console addresses rebuilt as native pointers (size: entries).
const Location kTables[] = {
    {kBattle, 0x7FA34, 8, g_HitChanceTable},
    {kBattle, 0x7FA54, 40, g_ConditionTable},
    {kBattle, 0x7FB0C, 27, g_AmountCalculatorTable},
    {kBattle, 0x7FB78, 70, g_EffectCallbackTable},
    {kBattle, 0x81530, 256, g_EventDispatchTable},
    {kBattle, 0x82D88, 16, g_BalloonShapeTable},
    {kBattle, 0x835AC, 4, g_ActionGroupLists},
    {kBattle, 0x83A5C, 4, g_WaveModeDrawers},
    {kBattle, 0x83B24, 2, g_BuiltinEffectPrograms},
    {kBattle, 0x83BF4, 49, g_EffectOpcodeTable},
    {kBattle, 0x88F90, 9, g_AiBehaviourTable.data()},
    {kBoot, 0x209A0, 256, Audio::g_LfoWaveformTable},
    {kBoot, 0x209E0, 256, Audio::g_SoundCommandDiscHandlers},
    {kBoot, 0x20DE0, 96, Audio::g_SequenceOpcodeTable},
    {kBoot, 0x20F60, 32, Audio::g_SequenceExtendedOpcodeTable},
};

// Starts the game's module data once from synthetic files, then checks the records by row and by
// content, and the tables by row only. The content checks run after the whole start-up, so they
// would also show a later row writing over an earlier record.
TEST(ModuleDataLocationsTest, EveryLocationHasItsRowAndItsBytes) {
    ResetAllGameState();
    const OV::Test::SyntheticModules modules = OV::Test::MakeSyntheticModules(GameModuleDataSet());
    // The reader holds modules by reference and hands out a copy of each file, so modules must
    // outlive the start-up call and stays unchanged for the comparisons below.
    const Content::ModuleFileReader reader = [&](std::string_view path) -> Core::Result<std::vector<uint8_t>> {
        auto found = modules.files.find(path);
        if (found == modules.files.end()) return Core::MakeError("not listed");
        return found->second;
    };
    // The result counts failures. The test stops here if there are any, as the byte comparisons
    // would then say little.
    ASSERT_EQ(InitModuleData(&reader), 0);
    for (const Location& l : kRecords) {
        SCOPED_TRACE(fmt::format("{} +0x{:X}", l.module, l.offset));
        const Content::ModuleDataRecord* row = FindRecord(l);
        // A missing row has to end the test, because the next check reads through the pointer.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->size, l.size);
        const std::vector<uint8_t>& file = modules.files.at(l.module);
        // Compares only what the file holds. The battle image row asks for 0x91000 - 0x7F984 =
        // 71292 bytes; a file of 0x90000 bytes would leave 0x90000 - 0x7F984 = 67196 to compare.
        // The file must reach at least l.offset, or the unsigned subtraction wraps and the full
        // size is compared.
        const size_t held = std::min<size_t>(l.size, file.size() - l.offset);
        // Battle records lie within the range that BattleDataImage also covers, so the same file
        // bytes are expected in two native places.
        EXPECT_EQ(std::memcmp(l.native, file.data() + l.offset, held), 0);
    }
    // The entries themselves cannot be compared with the file: the file holds 4-byte console
    // addresses and the destination holds native pointers.
    for (const Location& l : kTables) {
        SCOPED_TRACE(fmt::format("{} +0x{:X}", l.module, l.offset));
        const Content::PointerTableRecord* row = FindTable(l);
        ASSERT_NE(row, nullptr);
        // Both sides count entries, not bytes: 8 entries take 32 bytes in the module.
        EXPECT_EQ(row->entryCount, l.size);
        EXPECT_EQ(row->destination, l.native);
    }
    // Empties the filled globals again, so that later tests in the same process do not start with
    // this data.
    ResetAllGameState();
}

}  // namespace
}  // namespace OV::Game
