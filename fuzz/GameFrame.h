#pragma once
// The frame a game-side target runs in: the game's state reset, a fresh heap, disc
// reads served from the input (zero past its end), and an ordering table (with the
// front and overlay entries the in-game loop sets) and packet space that each Next()
// empties again. Everything is put back when it goes.
#include "content/ContentSeams.h"
#include "game/base/GameHeap.h"
#include "game/base/ViewContext.h"
#include "game/field/ModelTextures.h"
#include "game/session/GameServices.h"
#include "render/gpu/Packets.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace OV::Fuzz {

class GameFrame {
public:
    GameFrame(const uint8_t* data, size_t size) {
        Game::ResetAllGameState();
        Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
        Game::ResetVramSlots();
        Input() = {data, size};
        previous_ = std::exchange(Content::g_ContentSeams.discSectorReader, &ReadInput);
        cursor_ = Buffer().data();
        space_ = Render::PacketSpace{&cursor_, Buffer().data() + Buffer().size(), nullptr, false};
        Render::BindPacketSpace(&space_);
        Game::g_CurrentOrderingTable = &Table();
        Game::g_ViewContext.frontEntry = Table().data() + Game::kFrontEntry;
        Game::g_ViewContext.overlayEntry = Table().data() + Game::kOverlayEntry;
        Next();
    }
    ~GameFrame() {
        Render::BindPacketSpace(nullptr);
        Game::g_CurrentOrderingTable = nullptr;
        Game::g_ViewContext.frontEntry = nullptr;
        Game::g_ViewContext.overlayEntry = nullptr;
        Content::g_ContentSeams.discSectorReader = previous_;
        Input() = {};
    }
    GameFrame(const GameFrame&) = delete;
    GameFrame& operator=(const GameFrame&) = delete;

    // Empties the packet space and the ordering table for the next frame.
    void Next() {
        cursor_ = Buffer().data();
        Render::ResetPacketRegistry();
        Render::ClearOrderingTableReversed(Table().data(), Table().size());
    }

private:
    struct Bytes {
        const uint8_t* data = nullptr;
        size_t size = 0;
    };
    static Bytes& Input() {
        static Bytes input;
        return input;
    }
    static std::array<Render::PacketTag, Game::kOrderingTableEntries>& Table() {
        static std::array<Render::PacketTag, Game::kOrderingTableEntries> table;
        return table;
    }
    static std::vector<uint8_t>& Buffer() {
        static std::vector<uint8_t> buffer(1 << 20);
        return buffer;
    }
    static int32_t ReadInput(int32_t, uint32_t bytes, void* destination) {
        std::memset(destination, 0, bytes);
        if (Input().data != nullptr) std::memcpy(destination, Input().data, std::min<size_t>(bytes, Input().size));
        return 1;
    }

    Content::DiscSectorReader previous_ = nullptr;
    uint8_t* cursor_ = nullptr;
    Render::PacketSpace space_{};
};

}  // namespace OV::Fuzz
