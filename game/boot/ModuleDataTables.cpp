#include "game/boot/ModuleDataTables.h"

#include "audio/driver/Sequencer.h"
#include "audio/driver/SoundCommands.h"
#include "content/ModuleDataStore.h"
#include "game/ai/AiModuleData.h"
#include "game/ai/AiThinkModuleData.h"
#include "game/base/BootImage.h"
#include "game/base/ModelTables.h"
#include "game/combat/CombatFlowModuleData.h"
#include "game/combat/CombatModuleData.h"
#include "game/effects/EffectsModuleData.h"
#include "game/menu/MenuFlowModuleData.h"
#include "game/screens/Ending.h"
#include "game/screens/ScreensModuleData.h"
#include "game/script/ScriptState.h"
#include "render/math/MathTables.h"

#include <string_view>

namespace OV::Game {

static_assert(std::string_view(Render::kFixedMathModule) == kBootExecutablePath,
              "the fixed-point library is part of the boot executable");
static_assert(std::string_view(Audio::kSoundDriverModule) == kBootExecutablePath,
              "the sound driver is part of the boot executable");

namespace {

constexpr Content::ModuleLayout kModuleLayouts[] = {
    {kBootExecutablePath, {kMainExecutableLoadAddress, kMainExecutableHeaderSize, kMainExecutableImageSize}},
    {kBattleModulePath, {0x80068800, 0, 0x800F9800 - 0x80068800}},
    {"EFFECT/PLG###.BIN", {0x800F9800, 0, 0x80200000 - 0x800F9800}},
    {kEndingModulePath, {kEndingLoadAddress, 0, kEndingModuleBytes}},
};

}  // namespace

std::span<const Content::ModuleDataSection> GameModuleDataSections() {
    // The boot image is copied last.
    static const Content::ModuleDataSection sections[] = {
        Render::FixedMathModuleData(),
        Audio::SoundDriverModuleData(),
        Audio::SoundCommandModuleData(),
        CombatModuleData(),
        CombatFlowModuleData(),
        MenuFlowModuleData(),
        EffectsModuleData(),
        AiModuleData(),
        AiThinkModuleData(),
        ActorModelModuleData(),
        EventScriptModuleData(),
        ScreensModuleData(),
        BootModuleData(),
    };
    return sections;
}

Content::ModuleList GameModules() { return {kModuleLayouts, kBootExecutablePath}; }

Content::ModuleDataSet GameModuleDataSet() { return {GameModuleDataSections(), GameModules()}; }

int32_t InitModuleData() { return Content::InitModuleDataFromContentStore(GameModuleDataSet()); }

int32_t InitModuleData(const Content::ModuleFileReader* reader) {
    return Content::InitModuleData(GameModuleDataSet(), reader);
}

}  // namespace OV::Game
