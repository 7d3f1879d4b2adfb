/*
 * Sets up the game and renderer state an effect program reads, calls the program directly, and
 * turns the linked packets it leaves behind into a list that tests can count and inspect. SetUp
 * runs before each test; a test then fills the blocks, calls Install, runs the program and reads
 * Packets. Program and Packets share the ordering table, which this class clears only in SetUp, so
 * the output of successive calls adds up.
 */
#pragma once
// One frame for driving effect programs directly: an ordering table and packet
// buffer bound as the ViewContext's, a view that puts the origin 1,000 units ahead,
// a fresh heap, and the primary context's blocks from the shared fixture.

#include "game/base/GameHeap.h"
#include "game/base/ViewContext.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/session/GameServices.h"
#include "render/gpu/Packets.h"
#include "render/gte/Geometry.h"
#include "tests/support/EffectPackageFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace OV::Test {

struct LinkedPacket {
    Render::PacketTag* packet;
    int32_t depth;  // ordering-table entry relative to the ViewContext's entry 0
};

class ProgramFrame : public ::testing::Test {
protected:
    void SetUp() override {
        Game::ResetAllGameState();
        Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
        Render::InitGeometry();
        Render::SetScreenOffset(160, 112);
        Render::SetProjectionDistance(256);
        Render::ResetPacketRegistry();
        Render::ClearOrderingTableReversed(table.data(), table.size());
        Game::g_ViewContext.overlayEntry = table.data() + Game::kOverlayEntry;
        cursor = buffer.data();
        // The space holds the address of cursor, so setting cursor back to buffer.data() rewinds
        // the packet buffer without binding it again.
        space = {&cursor, buffer.data() + buffer.size(), nullptr, false};
        Render::BindPacketSpace(&space);
        Game::g_ViewContext.viewMatrix = {};
        // 4096 is 1.0 in the matrix's fixed point, so the rotation is the identity.
        Game::g_ViewContext.viewMatrix.m[0] = Game::g_ViewContext.viewMatrix.m[4] =
            Game::g_ViewContext.viewMatrix.m[8] = 4096;
        Game::g_ViewContext.viewMatrix.t[2] = 1000;
        Game::g_ViewNearDepth = 64;
        Game::g_CurrentEffectBlockTable = &Game::g_EffectBlockTables[1];
        Game::g_CurrentEffectInstance = nullptr;
        Game::g_EffectRequests[1] = {};
        Game::g_EffectBlockTables[1].request = &Game::g_EffectRequests[1];
    }

    void Install() { blocks.Install(Game::g_EffectBlockTables[1]); }

    // Packets of the table in drawing order, with their entries.
    std::vector<LinkedPacket> Packets() {
        std::vector<LinkedPacket> out;
        Render::PacketTag* p = &table.back();
        int32_t entry = int32_t(table.size()) - 1;
        // The guard ends the walk even if the links form a loop.
        for (int guard = 0; guard < 100000; ++guard) {
            const uint32_t link = Render::PacketLink(*p);
            if (link == Render::kEndOfChain) break;
            p = Render::ResolvePacketIndex(link);
            if (p == nullptr) break;
            // A link into the table is an entry, not a packet: it only changes the entry under
            // which the following packets are listed. Packets after entry kOverlayEntry + 64 get
            // depth 64.
            if (p >= table.data() && p < table.data() + table.size()) {
                entry = int32_t(p - table.data());
            } else {
                out.push_back({p, entry - Game::kOverlayEntry});
            }
        }
        return out;
    }

    int32_t Run(Game::EffectProgram program, Game::EffectObject& object, uint32_t message, uint32_t argument = 0) {
        return program(&object, message, argument);
    }

    EffectProgramBlocks blocks;
    std::array<Render::PacketTag, Game::kOrderingTableEntries> table{};
    std::vector<uint8_t> buffer = std::vector<uint8_t>(65536);
    uint8_t* cursor = nullptr;
    Render::PacketSpace space;
};

inline int16_t ScreenX(uint32_t xy) { return int16_t(xy & 0xFFFF); }
inline int16_t ScreenY(uint32_t xy) { return int16_t(xy >> 16); }

}  // namespace OV::Test
