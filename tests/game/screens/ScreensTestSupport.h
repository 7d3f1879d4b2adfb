#pragma once
// A drawing frame for the screens tests: an ordering table and a packet buffer bound
// as the view's, drawn into the process GPU's VRAM on request.

#include "game/base/ViewContext.h"
#include "game/session/GameServices.h"
#include "render/RenderState.h"
#include "render/gpu/Packets.h"
#include "render/gpu/SoftwareGpu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace OV::Test {

class ScreensFrame {
public:
    ScreensFrame() : buffer_(Render::kFramePacketBufferBytes) {
        table_ = std::make_unique<Game::FrameOrderingTable>();
        Render::ClearOrderingTableReversed(table_->data(), Game::kOrderingTableEntries);
        Game::g_CurrentOrderingTable = table_.get();
        Game::g_ViewContext.packetCursor = buffer_.data();
        Game::g_ViewContext.frontEntry = table_->data() + Game::kFrontEntry;
        Game::g_ViewContext.overlayEntry = table_->data() + Game::kOverlayEntry;
        space_.cursor = &Game::g_ViewContext.packetCursor;
        space_.end = buffer_.data() + buffer_.size();
        space_.frontEntry = &Game::g_ViewContext.frontEntry;
        Render::BindPacketSpace(&space_);
    }
    ~ScreensFrame() {
        Render::BindPacketSpace(nullptr);
        Game::g_CurrentOrderingTable = nullptr;
        Game::g_ViewContext = {};
    }
    // An empty table and buffer, as a new frame starts (the windows link their table into
    // it once per frame, so a table is drawn for one frame only).
    void Restart() {
        Render::ClearOrderingTableReversed(table_->data(), Game::kOrderingTableEntries);
        Game::g_ViewContext.packetCursor = buffer_.data();
    }
    // Executes the whole table, deepest entry first.
    void Draw() { ASSERT_GE(Render::DrawOrderingTable(table_->data() + Game::kChainHeadEntry), 0); }
    size_t BytesUsed() const { return size_t(Game::g_ViewContext.packetCursor - buffer_.data()); }

private:
    std::vector<uint8_t> buffer_;
    std::unique_ptr<Game::FrameOrderingTable> table_;
    Render::PacketSpace space_{};
};

// 15-bit colour of 8-bit channels, as the GPU stores it (no dithering).
constexpr uint16_t Rgb15(int r, int g, int b) { return uint16_t((r >> 3) | ((g >> 3) << 5) | ((b >> 3) << 10)); }

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        Game::ResetAllGameState();
        Render::ResetRenderState();
        Render::GetSoftwareGpu().Init();
    }
    void TearDown() override {
        Game::ResetAllGameState();
        Render::ResetRenderState();
    }
};

}  // namespace OV::Test
