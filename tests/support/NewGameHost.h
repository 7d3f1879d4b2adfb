#pragma once
// The real host, game fiber, session flow and in-game loop of a new game started
// without the title screen, over a synthetic data folder: a fixture that resets the
// game, installs the folder (with or without the session's program files) and runs
// host ticks or whole game frames with buttons held.

#include "content/ContentStore.h"
#include "core/host/GameHost.h"
#include "game/effects/EffectManager.h"
#include "game/base/TestSeams.h"
#include "game/screens/TitleScreen.h"
#include "game/session/GameServices.h"
#include "render/RenderState.h"
#include "support/HostTestSupport.h"
#include "support/ProgramFiles.h"
#include "support/RoomFileBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace OV::Test {

class NewGameHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetHostGlobals();
        Game::ResetAllGameState();
        Game::g_TestSeams.titleMenu = [] {
            Game::ApplyStartKind(0);
            return uint32_t{0};
        };
        Render::ResetRenderState();
    }
    void TearDown() override {
        Core::DestroyGameHost(host_);
        ResetHostGlobals();
        Game::ResetAllGameState();
        Render::ResetRenderState();
    }
    // Writes the folder, loads it and makes the game (without module data: the test sets
    // the records the modules would give).
    void Load(RoomDataFolder& data) {
        data.Write(dir_.Path());
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
        game_ = Game::InstallGameCore();
        game_.initModuleData = [] { return Core::Status{}; };
    }
    // The same with the session's program files added to the folder.
    void Install(RoomDataFolder& data) {
        AddProgramFiles(data, dir_.Path());
        Load(data);
    }
    // Host ticks with this pad (two ticks a game frame); the first starts the game.
    void Tick(int ticks, Core::HostPadState pad = {}) {
        if (!host_.fiber) Core::CreateGameHost(host_, {.game = game_});
        for (int i = 0; i < ticks; ++i) Core::GameHostTick(host_, pad, true);
    }
    // Host ticks with the buttons held.
    void Tick(int ticks, uint32_t buttons) {
        Core::HostPadState pad;
        pad.buttons = buttons;
        Tick(ticks, pad);
    }
    bool TickUntil(auto done, int ticks = 4000) {
        for (int i = 0; i < ticks && !done(); ++i) Tick(1);
        return done();
    }
    // One press of a button: held for a frame, then let go for one.
    void Press(uint32_t button) {
        Tick(2, button);
        Tick(2);
    }

    // The game frames the in-game loop has run.
    static int32_t Frames() { return static_cast<int32_t>(Game::g_EffectManager.framesStepped); }
    // One game frame with these buttons held: ticks until the loop has run it.
    void Frame(uint32_t held = 0) {
        const int32_t before = Frames();
        for (int i = 0; i < 8 && Frames() == before; ++i) Tick(1, held);
    }
    TempDir dir_;
    Content::ScopedContentStore scope_;
    Core::GameInterface game_;
    Core::GameHost host_;
};

}  // namespace OV::Test
