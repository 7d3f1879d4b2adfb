#include "game/save/SaveScreens.h"

#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/InGameState.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/save/CardImages.h"
#include "game/save/NativeSaves.h"
#include "game/save/SaveScreenModuleData.h"
#include "game/session/GameServices.h"
#include "game/ui/MenuWindows.h"
#include "render/gpu/Packets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace OV::Game::Save {
namespace {

class SaveScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
        packets_.assign(8192, 0);
        table_.assign(32, 0);
        Render::ClearOrderingTable(reinterpret_cast<Render::PacketTag*>(table_.data()), table_.size());
        g_ViewContext.packetCursor = reinterpret_cast<uint8_t*>(packets_.data());
        g_ViewContext.overlayEntry = reinterpret_cast<Render::PacketTag*>(table_.data()) + 20;
    }
    std::vector<uint32_t> packets_, table_;
};

uint8_t& Byte(ContainerImage& c, size_t at) { return reinterpret_cast<uint8_t*>(&c)[at]; }
uint16_t Word(const ContainerImage& c, size_t at) {
    uint16_t w;
    std::memcpy(&w, reinterpret_cast<const uint8_t*>(&c) + at, 2);
    return w;
}
void SetWord(ContainerImage& c, size_t at, uint16_t w) { std::memcpy(reinterpret_cast<uint8_t*>(&c) + at, &w, 2); }

TEST_F(SaveScreensTest, ContainerTableRenumbersEveryReference) {
    auto source = std::make_unique<ContainerImage>();
    auto out = std::make_unique<ContainerImage>();
    ContainerReferenceList refs{};
    // Source: weapon 3 (blade 5, grip 2, gem 7), shield 2 (gem 4), gem 7 owned by weapon 3,
    // gem 4 owned by shield 2 (bit 7), blade 5 and grip 2 owned by weapon 3.
    Byte(*source, 32 * 2 + 1) = 5;
    Byte(*source, 32 * 2 + 2) = 2;
    Byte(*source, 32 * 2 + 4) = 7;
    Byte(*source, 1024 + 48 * 1 + 44) = 4;
    Byte(*source, 2560 + 44 * 4 + 42) = 3;
    SetWord(*source, 5376 + 16 * 1 + 12, 3);
    SetWord(*source, 8960 + 28 * 6 + 24, 3);
    SetWord(*source, 8960 + 28 * 3 + 24, 0x80 | 2);
    Byte(*source, 8960 + 28 * 3 + 5) = 0x44;  // a payload byte that travels with the record
    // Display order: weapon 3 first, blade 5 second, grip 2 first, shield 2 first, gems 4 then 7.
    refs[0] = 3;
    refs[32 + 1] = 5;
    refs[96 + 0] = 2;
    refs[160 + 0] = 2;
    refs[256 + 0] = 4;
    refs[256 + 1] = 7;
    BuildContainerItemTable(*out, *source, refs);
    EXPECT_EQ(Byte(*out, 0), 1);      // own position
    EXPECT_EQ(Byte(*out, 1), 2);      // blade now at position 2
    EXPECT_EQ(Byte(*out, 2), 1);      // grip at 1
    EXPECT_EQ(Byte(*out, 4), 2);      // gem 7 now at 2
    EXPECT_EQ(Byte(*out, 1024 + 44), 1);
    EXPECT_EQ(Byte(*out, 2560 + 44 + 42), 1);
    EXPECT_EQ(Byte(*out, 2560 + 44 + 43), 2);
    EXPECT_EQ(Word(*out, 5376 + 12), 1);
    EXPECT_EQ(Word(*out, 8960 + 24), 0x80 | 1);  // the shield's gem keeps bit 7
    EXPECT_EQ(Byte(*out, 8960 + 5), 0x44);
    EXPECT_EQ(Word(*out, 8960 + 28 + 24), 1);

    // Out-of-range list values and references leave positions and fields empty.
    refs = {};
    refs[0] = 40;        // above the 32 weapons
    refs[160 + 1] = 2;   // shield 2, naming gem 4 which is not listed
    SetWord(*source, 8960 + 28 * 0 + 24, 0x1234);
    refs[256 + 5] = 1;   // gem 1 with an owner past every category
    BuildContainerItemTable(*out, *source, refs);
    EXPECT_EQ(Byte(*out, 0), 0);
    EXPECT_EQ(Byte(*out, 1024 + 48 + 44), 0);
    EXPECT_EQ(Byte(*out, 1024 + 48), 2);
    EXPECT_EQ(Word(*out, 8960 + 28 * 5 + 24), 0);

    // Into the selected container.
    g_NativeSaves.containerSelected = 1;
    refs = {};
    refs[448] = 1;  // misc position 1 from misc record 1
    Byte(*source, 14336) = 9;
    BuildContainerItemTable(*source, refs);
    EXPECT_EQ(g_NativeSaves.selectedContainer.misc[0].definition, 9);
    EXPECT_EQ(g_NativeSaves.selectedContainer.misc[0].index, 1);

    std::memset(out.get(), 0x77, sizeof *out);
    BuildContainerItemTable(*out, *source, ContainerReferenceList{});
    const auto* bytes = reinterpret_cast<const uint8_t*>(out.get());
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof *out, [](uint8_t b) { return b == 0; }));
}

TEST_F(SaveScreensTest, GameOverPromptFadesInTakesSelectAndFadesOutIn16Frames) {
    RunGameOverChoice(1);
    int32_t frames = 0;
    while (g_GameOverChoice.fade < 128) {
        g_Pads.pressed = 0x20;  // presses during the fade-in are not taken
        EXPECT_EQ(RunGameOverChoice(0), 0);
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    g_Pads.pressed = 0x100;  // Select flips the choice like Up and Down
    RunGameOverChoice(0);
    EXPECT_EQ(g_GameOverChoice.choice, 1);
    g_Pads.pressed = 0x800;  // Start confirms like Circle
    EXPECT_EQ(RunGameOverChoice(0), 0);
    EXPECT_EQ(g_GameOverChoice.fade, -128);
    g_Pads.pressed = 0;
    int32_t result = 0;
    frames = 0;
    while (result == 0 && frames < 40) {
        result = RunGameOverChoice(0);
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(result, 2);
}

TEST_F(SaveScreensTest, ContainerPromptTriangleDependsOnTheStartCode) {
    ASSERT_TRUE(AllocateMenuWindowBlock());
    auto settle = [] {
        g_Pads.pressed = 0;
        for (int32_t i = 0; i < 40 && g_ContainerPrompt.phase < 2; ++i) {
            RunContainerConfirmPrompt(0);
            for (int32_t n = 30; n <= 31; ++n)
                if (MenuWindow* w = GetMenuWindow(n)) StepMenuWindowMotion(*w);
        }
    };
    RunContainerConfirmPrompt(1);
    EXPECT_EQ(g_ContainerPrompt.choice, 0);
    settle();
    ASSERT_EQ(g_ContainerPrompt.phase, 2);
    g_Pads.pressed = 0x10;  // Triangle refused
    RunContainerConfirmPrompt(0);
    EXPECT_EQ(g_ContainerPrompt.phase, 2);
    g_Pads.pressed = 0x20;  // Circle on the first answer confirms
    RunContainerConfirmPrompt(0);
    EXPECT_EQ(g_ContainerPrompt.result, 1);

    RunContainerConfirmPrompt(5);
    EXPECT_EQ(g_ContainerPrompt.choice, 0);
    settle();
    g_Pads.pressed = 0x10;  // Triangle cancels
    RunContainerConfirmPrompt(0);
    EXPECT_EQ(g_ContainerPrompt.phase, 3);
    EXPECT_EQ(g_ContainerPrompt.result, -1);
    g_Pads.pressed = 0;
    FreeMenuWindowBlock();
}

TEST_F(SaveScreensTest, PlayTimeReadout) {
    g_PlayTime = {59, 1, 2, 3};
    for (int32_t i = 0; i < 20; ++i) {
        DrawPlayTimeReadout();
        const std::string text(g_SaveScreenModuleData.playTimeText.data());
        EXPECT_EQ(text.substr(0, 9), "03:02:01:");
        EXPECT_LE(std::stoi(text.substr(9)), 99) << text;  // the hundredths never pass 99
        EXPECT_GE(std::stoi(text.substr(9)), 98) << text;
    }
    g_PlayTime = {0, 0, 0, 100};
    DrawPlayTimeReadout();
    EXPECT_STREQ(g_SaveScreenModuleData.playTimeText.data(), "00:00:00:00");
}

}  // namespace
}  // namespace OV::Game::Save

namespace OV::Game::Save {
namespace {

// The game-over screen's preset continue: a built-in image that fails its checks is not
// applied, and the screen goes to the title instead of starting the battle session.
TEST_F(SaveScreensTest, GameOverPresetThatFailsItsChecksGoesToTheTitle) {
    SetScriptFlag(171, 1);  // the mode that selects the preset continue
    uint8_t step = 0;
    RunGameOverScreen(&step);
    ASSERT_EQ(step, 1);
    EXPECT_EQ(GetScriptFlag(164), 1);
    auto* slot = static_cast<FileLoadSlot*>(g_GameOverScreen.slot);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->request.startSector, kGameOverImageSector);
    slot->state = kFileLoadDone;
    RunGameOverScreen(&step);
    EXPECT_EQ(g_GameOverScreen.loaded, 1);
    RunGameOverScreen(&step);
    ASSERT_EQ(step, 2);
    for (int32_t i = 0; i < 20 && g_GameOverChoice.fade < 128; ++i) RunGameOverScreen(&step);
    g_Pads.pressed = 0x20;
    RunGameOverScreen(&step);
    g_Pads.pressed = 0;
    for (int32_t i = 0; i < 20 && step == 2; ++i) RunGameOverScreen(&step);
    ASSERT_EQ(step, 6);  // reading the preset image
    auto* image = static_cast<FileLoadSlot*>(g_CardLayer.builtInSlot);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->request.startSector, kBuiltInImageSectors[0]);
    std::memset(g_CardLayer.builtInBuffer, 0, kCardImageBytes);  // nothing valid arrived
    image->state = kFileLoadDone;
    RunGameOverScreen(&step);
    EXPECT_EQ(step, 7);
    EXPECT_EQ(g_GameOverScreen.countdown, 1);  // one frame, then the title
    EXPECT_EQ(GetScriptFlag(164), 1);
}

}  // namespace
}  // namespace OV::Game::Save
