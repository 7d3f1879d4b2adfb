#pragma once
// A drawing frame for the menu tests (an ordering table and a packet buffer bound as
// the view's, drawn into the process GPU's VRAM on request), the fixture that resets
// the game, opens the game heap and installs the synthetic menu data, and the screen
// fixture on top of it that adds a drawing frame and what a screen needs.

#include "game/base/FileLoad.h"
#include "game/base/GameHeap.h"
#include "game/base/Pads.h"
#include "game/base/ViewContext.h"
#include "game/menu/MenuDrive.h"
#include "game/menu/MenuFrame.h"
#include "game/session/GameServices.h"
#include "game/ui/MenuLists.h"
#include "game/ui/MenuWindows.h"
#include "render/RenderState.h"
#include "render/gpu/Packets.h"
#include "render/gpu/SoftwareGpu.h"
#include "support/LogCapture.h"
#include "support/MenuDataBuilder.h"
#include "support/SoundCommandRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace OV::Test {

class MenuFrameFixture {
public:
    MenuFrameFixture() : buffer_(Render::kFramePacketBufferBytes) {
        table_ = std::make_unique<Game::FrameOrderingTable>();
        Restart();
        Game::g_CurrentOrderingTable = table_.get();
        space_.cursor = &Game::g_ViewContext.packetCursor;
        space_.end = buffer_.data() + buffer_.size();
        space_.frontEntry = &Game::g_ViewContext.frontEntry;
        Render::BindPacketSpace(&space_);
    }
    ~MenuFrameFixture() {
        Render::BindPacketSpace(nullptr);
        Game::g_CurrentOrderingTable = nullptr;
        Game::g_ViewContext = {};
    }
    void Restart() {
        Render::ClearOrderingTableReversed(table_->data(), Game::kOrderingTableEntries);
        Game::g_ViewContext.packetCursor = buffer_.data();
        Game::g_ViewContext.frontEntry = table_->data() + Game::kFrontEntry;
        Game::g_ViewContext.overlayEntry = table_->data() + Game::kOverlayEntry;
    }
    const Render::PacketTag* Head() const { return table_->data() + Game::kChainHeadEntry; }
    // Links the menu's table into the frame and executes the whole frame.
    void Draw() {
        Game::LinkMenuOrderingTable();
        ASSERT_GE(Render::DrawOrderingTable(table_->data() + Game::kChainHeadEntry), 0);
    }
    size_t BytesUsed() const { return size_t(Game::g_ViewContext.packetCursor - buffer_.data()); }

private:
    std::vector<uint8_t> buffer_;
    std::unique_ptr<Game::FrameOrderingTable> table_;
    Render::PacketSpace space_{};
};

constexpr uint16_t Rgb15(int r, int g, int b) { return uint16_t((r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10)); }

// 15-bit pixel against a 24-bit GPU colour word (0xBBGGRR): each 5-bit channel within
// one step (the bars are dithered).
inline bool NearColour(uint16_t pixel, uint32_t colour) {
    for (int shift = 0; shift < 3; ++shift) {
        const int got = (pixel >> (5 * shift)) & 31, want = int((colour >> (8 * shift)) & 0xFF) >> 3;
        if (std::abs(got - want) > 1) return false;
    }
    return true;
}
inline bool Logged(const LogCapture& log, std::string_view part) {
    for (const auto& r : log.Lines())
        if (r.message.find(part) != std::string::npos) return true;
    return false;
}
// The hand cursors (menu-art sprites at u 32, v 48) in a chain of packets, from start
// to stop (or the chain's end): their packed positions in drawing order.
inline std::vector<uint32_t> HandsBetween(const Render::PacketTag* p, const Render::PacketTag* stop) {
    std::vector<uint32_t> hands;
    for (int steps = 0; p != nullptr && p != stop && steps < 20000; ++steps) {
        if (Render::PacketLength(*p) == 5 && p[1] == Game::kMenuArtDrawMode && (p[4] & 0xFFFF) == ((48u << 8) | 32u))
            hands.push_back(p[3]);
        const uint32_t link = Render::PacketLink(*p);
        if (link == Render::kEndOfChain) break;
        p = Render::ResolvePacketIndex(link);
    }
    return hands;
}
// The hands of the menu table linked into this frame (after a DrawMenuFrame).
inline std::vector<uint32_t> FrameHands() {
    return HandsBetween(Game::g_ViewContext.frontEntry, Game::g_CurrentOrderingTable->data() + 1);
}
// The hands of the menu table being filled (before it is linked).
inline std::vector<uint32_t> TableHands() {
    return HandsBetween(Game::MenuEntry(Game::kMenuLayerFront), Game::MenuEntry(Game::kMenuLayerFront + 1));
}

inline uint16_t Pixel(int32_t x, int32_t y) { return Render::GetSoftwareGpu().VramAt(x, y); }

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Game::ResetAllGameState();
        Render::ResetRenderState();
        Render::GetSoftwareGpu().Init();
        Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
        InstallMenuModuleTables();
        InstallLabelFont();
        InstallGlyphWidths();
    }
};

// A menu screen's test: the menu fixture with a drawing frame, and what the screen
// needs: the synthetic menu disc (screens that load their module data), the sound
// recorder, the menu window block (screens stepped without the menu drive).
struct MenuScreenNeeds {
    bool disc = false, sfx = true, windows = false;
};

class MenuScreenTest : public MenuTest {
protected:
    explicit MenuScreenTest(MenuScreenNeeds needs = {}) : needs_(needs) {}
    void SetUp() override {
        MenuTest::SetUp();
        if (needs_.disc) InstallMenuDisc();
        if (needs_.sfx) InstallSfxRecorder();
        frame_.emplace();
        if (needs_.windows) {
            ASSERT_TRUE(Game::AllocateMenuWindowBlock());
        }
    }
    void TearDown() override {
        frame_.reset();
        MenuTest::TearDown();
    }
    // One frame of the in-game menu with `pressed` new and repeating.
    void Frame(uint32_t pressed = 0) {
        Game::ServiceFileLoadSlots();
        frame_->Restart();
        Game::g_Pads.pressed = Game::g_Pads.repeat = pressed;
        Game::UpdateInGameMenu();
        Game::g_Pads.pressed = Game::g_Pads.repeat = 0;
    }
    // Frames until a list of count rows takes input.
    void UntilList(int32_t count) {
        for (int i = 0; i < 300 && !(Game::g_MenuList.rows != nullptr && Game::g_MenuList.count == count &&
                                     Game::g_MenuList.revealStep == Game::kListActive);
             ++i)
            Frame();
        ASSERT_EQ(Game::g_MenuList.count, count);
        ASSERT_EQ(Game::g_MenuList.revealStep, Game::kListActive);
    }
    std::optional<MenuFrameFixture> frame_;

private:
    MenuScreenNeeds needs_;
};

}  // namespace OV::Test
