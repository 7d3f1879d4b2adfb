#pragma once
// The effect tests' common set-up: every game record reset, the game heap over its
// arena, the test opcode numbering installed, and a package walked into a context.

#include "game/base/GameHeap.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/session/GameServices.h"
#include "support/EffectPackageFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::Test {

class EffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        Game::ResetAllGameState();
        Game::InitGameHeap(Game::GetGameHeapArena(), Game::kGameHeapArenaBytes);
        InstallTestEffectOpcodes();
    }

    // Walks the package into the primary (1) or secondary (0) table and selects it.
    void Load(const Bytes& package, int32_t primary = 1) {
        package_ = package;
        Game::SelectEffectContext(primary);
        Game::FillEffectBlockTable(package_.data(), static_cast<uint32_t>(package_.size()));
    }

    // An instance of the current context's script at `cursor`, in the primary list.
    Game::EffectInstance* Instance(uint16_t cursor = 0) {
        const Game::EffectBlockEntry& script = Game::g_CurrentEffectBlockTable->slots[Game::kEffectSlotScript];
        Game::EffectSpawnParams params{nullptr, nullptr, nullptr, nullptr, 0, script.data, script.length, cursor,
                                       nullptr, 1};
        return Game::CreateEffectInstance(params, 1);
    }

    Bytes package_;
};

inline Game::EffectPositionRecord EffectActorAt(uint8_t slot, uint8_t limb = 0) {
    Game::EffectPositionRecord r{};
    r.kind = Game::kEffectPositionActor;
    r.data[0] = slot;
    r.data[1] = limb;
    return r;
}

inline Game::EffectPositionRecord EffectPointAt(int16_t x, int16_t y, int16_t z) {
    Game::EffectPositionRecord r{};
    r.kind = Game::kEffectPositionPoint;
    const int16_t xyz[3] = {x, y, z};
    std::memcpy(r.data, xyz, sizeof(xyz));
    return r;
}

}  // namespace OV::Test
