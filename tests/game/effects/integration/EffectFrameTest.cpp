// A primary effect read from the disc through the file-load slots and played by the
// real in-game frame, its timeline applying results at the hit frame, with a
// secondary effect of the built-in package running beside it.

#include "content/ContentStore.h"
#include "core/host/GameHost.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/TestSeams.h"
#include "game/base/ViewContext.h"
#include "game/combat/BattlePopups.h"
#include "game/effects/EffectManager.h"
#include "game/effects/EffectPackage.h"
#include "game/effects/EffectPrograms.h"
#include "game/screens/TitleScreen.h"
#include "game/session/GameServices.h"
#include "game/session/SessionFlow.h"
#include "render/RenderState.h"
#include "support/EffectPackageFixture.h"
#include "support/HostTestSupport.h"
#include "support/NewGameHost.h"
#include "support/RoomFileBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>

namespace OV::Game {
namespace {

using OV::Test::Bytes;

// The index of this effect's row in the resource tables, which the fixture fills for this id
// alone.
constexpr uint16_t kEffect = 44;
// Selects the third jump entry of the built-in script, so BuiltinPackage needs at least three
// entries.
constexpr uint16_t kSecondary = 2;

constexpr uint8_t kTrackEventKind = 12;
constexpr uint8_t kTrackProgramKind = 4;

// File word of a file at `offset` sectors past the effect base.
EffectFileWord File(uint16_t offset, uint32_t bytes) { return offset | (bytes << 16); }

Bytes PrimaryPackage() {
    // Phase 0: start timeline 0, step it each frame until it is idle, then end.
    Bytes script = OV::Test::JumpTable({3});
    // Jump targets are byte positions in the script, and the jump table takes 3 bytes per entry,
    // so the code starts at 3. The loop steps the timeline at 5, leaves for the end at 14 once the
    // timelines are idle, and otherwise jumps back to 5 and waits a frame.
    script.insert(script.end(), {OV::Test::kOpStartTimeline, 0, OV::Test::kOpTimelineCommand, 0, 0,
                                 OV::Test::kOpJumpIfTimelinesIdle, 14, 0, OV::Test::kOpJumpAndWait, 5, 0, OV::Test::kOpEnd});
    Bytes hit;  // event: combat results at frame 3
    // The low nine bits are the start frame, here 3. The popup check in the test depends on this
    // number.
    OV::Test::PutU16(hit, 3 | (0 << 9));
    hit.insert(hit.end(), {0, 0});
    Bytes program;  // program of slot 0 at frame 1
    // The start frame is in the low bits and the program slot begins at bit 18. Slot 0 is the one
    // whose bound program the test looks up at the end.
    OV::Test::PutU32(program, 1 | (0 << 18));
    OV::Test::PutU32(program, 0);
    return OV::Test::EffectPackageBuilder()
        .Header({.phases = 1})
        .Timelines({{{kTrackEventKind, 1, hit}, {kTrackProgramKind, 1, program}}})
        .Script(script)
        .Build();
}
Bytes BuiltinPackage() {
    // Effect 2's entry (cursor 6): wait three frames, then end.
    Bytes script = OV::Test::JumpTable({18, 18, 9});
    // Three table entries take 9 bytes, so effect 2 starts at 9. Each jump only goes to the next
    // instruction (12, 15, 18) and costs one frame. Entries 0 and 1 go straight to the end at 18.
    script.insert(script.end(), {OV::Test::kOpJumpAndWait, 12, 0, OV::Test::kOpJumpAndWait, 15, 0, OV::Test::kOpJumpAndWait, 18,
                                 0, OV::Test::kOpEnd});
    return OV::Test::EffectPackageBuilder().Script(script).Build();
}

class EffectFrameTest : public OV::Test::NewGameHostTest {
protected:
    void SetUp() override {
        NewGameHostTest::SetUp();
        OV::Test::RoomDataFolder data;
        const Bytes package = PrimaryPackage();
        // Sectors and sizes must agree with the resource rows set below: offsets 10, 11, 30 and 40
        // from the effect base appear in both places. Each file is filled with its own letter,
        // except the package, which has to parse.
        const struct {
            uint32_t sector, bytes;
            const char* name;
            std::string content;
        } files[] = {
            {kCommonPluginSector, kCommonPluginBytes, "COMMON.BIN", std::string(kCommonPluginBytes, 'c')},
            {kEffectFileBaseSector + 10, 2048, "CLUT.BIN", std::string(2048, 'l')},
            {kEffectFileBaseSector + 11, kEffectTextureBufferBytes, "TEX.BIN", std::string(kEffectTextureBufferBytes, 't')},
            {kEffectFileBaseSector + 30, 4096, "PLG.BIN", std::string(4096, 'p')},
            {kEffectFileBaseSector + 40, static_cast<uint32_t>(package.size()), "PKG.BIN",
             std::string(package.begin(), package.end())},
        };
        for (const auto& f : files) {
            // The row ties a sector and a size to a file name; the file itself is written into the
            // disc folder under the same name.
            data.otherRows += fmt::format("{}\t{}\traw\t{}\n", f.sector, f.bytes, f.name);
            OV::Test::WriteFile(dir_ / "disc" / f.name, f.content);
        }
        OV::Test::RoomFileSpec room;
        room.sections[10] = std::string(88, '\0');
        const std::string plain = OV::Test::BuildRoomFile(room);
        data.AddZone(1, {}, {plain, plain, plain, plain});
        Install(data);
        game_.initModuleData = []() -> OV::Core::Status {
            // What module data gives: the built-in package and the resource rows.
            const Bytes builtin = BuiltinPackage();
            std::memcpy(g_BuiltinEffectPackage, builtin.data(), builtin.size());
            OV::Test::InstallTestEffectOpcodes();
            EffectResourceTables& r = g_EffectResources;
            r.clutFlags[kEffect] = 1;
            // File puts the sector offset into the lower 16 bits and the size above it: File(10,
            // 2048) is 0x0800000A. A size of 65536 or more would lose its upper bits.
            r.clutFiles[kEffect] = File(10, 2048);
            r.clutRows[kEffect] = 1;
            r.textureCounts[kEffect] = 1;
            r.textureFiles[0] = File(11, kEffectTextureBufferBytes);
            r.textureSlots[0] = 1;
            r.pluginFiles[kEffect] = File(30, 4096);
            // The package is built anew just for its size. The builder gets the same input both
            // times, so the size matches the file written above.
            r.packageFiles[kEffect] = File(40, static_cast<uint32_t>(PrimaryPackage().size()));
            return {};
        };
    }
};

TEST_F(EffectFrameTest, PrimaryEffectLoadsLaunchesAndHitsBesideASecondaryOne) {
    // The host needs many ticks to get from its start into the in-game loop. The count of stepped
    // effect frames shows the arrival, and the bound keeps a stuck start from hanging the test.
    for (int i = 0; i < 2000 && g_EffectManager.framesStepped == 0; ++i) Tick(1);
    ASSERT_GT(g_EffectManager.framesStepped, 0u) << "the in-game loop runs";

    EffectRequest request{};
    request.effectId = kEffect;
    request.targetCount = 1;
    request.source.kind = kEffectPositionActor;
    request.targets[0].kind = kEffectPositionPoint;
    const int16_t point[4] = {100, -20, 300, 0x80};  // a world point; its popup target 0x80
    std::memcpy(request.targets[0].data, point, sizeof(point));
    ASSERT_NE(BeginEffectRequest(request, 0, 0), 0);

    EffectRequest side{};
    side.effectId = kSecondary;
    side.targetCount = 1;
    side.source.kind = kEffectPositionActor;
    side.targets[0].kind = kEffectPositionActor;
    const int32_t sideId = SpawnSecondaryEffect(side, 0);
    ASSERT_NE(sideId, 0);

    // The state right after the request is the first entry, because the loop below adds only
    // changes and would miss it.
    std::vector<uint32_t> states{GetEffectManagerState()};
    bool sideRan = false;
    uint32_t launchFrame = 0, popupFrame = 0;
    int32_t mostPopups = 0;
    BattlePopup firstPopup{};
    // The idle state ends the loop only after at least one change has been seen, and 4000 ticks
    // are the limit if the effect never finishes.
    for (int i = 0; i < 4000 && !(states.size() > 1 && GetEffectManagerState() == kEffectIdle); ++i) {
        Tick(1);
        if (states.back() != GetEffectManagerState()) states.push_back(GetEffectManagerState());
        if (GetEffectManagerState() == kEffectReady) {
            // A loaded effect waits in the ready state until someone launches its phase, and here
            // the test does that. The launch changes the state at once, between two ticks, so the
            // new state is added by hand.
            ASSERT_EQ(LaunchEffectPhase(0), 1);
            launchFrame = g_EffectManager.framesStepped;
            states.push_back(GetEffectManagerState());
        }
        // The flag goes away when the secondary effect ends, long before the loop does, so having
        // been set once is remembered.
        sideRan = sideRan || (g_EffectBusyFlags & 2) != 0;
        if (popupFrame == 0 && g_BattlePopups.count > 0) {
            popupFrame = g_EffectManager.framesStepped;
            // The popup is copied because its entry may be gone by the time the loop ends.
            firstPopup = g_BattlePopups.entries[0];
        }
        // The highest count is kept, since a second application of the results would show only
        // while its popup lives.
        mostPopups = std::max<int32_t>(mostPopups, g_BattlePopups.count);
    }
    EXPECT_EQ(states, (std::vector<uint32_t>{6, 2, 8, 3, 5, 4, 9, 0}));
    EXPECT_TRUE(sideRan) << "the secondary effect ran beside the request";
    // The built-in script ended after its three waits, so the list of secondary effects must be
    // empty again.
    EXPECT_EQ(g_EffectManager.secondary, nullptr);
    ASSERT_EQ(mostPopups, 1) << "results applied once";
    EXPECT_EQ(popupFrame - launchFrame, 4u) << "timeline frame 3 is the fourth frame the phase runs";
    EXPECT_EQ(firstPopup.kind, kPopupBanner) << "a popup at the world point";
    EXPECT_EQ(firstPopup.x, 100);
    EXPECT_EQ(firstPopup.z, 300);
    EXPECT_EQ(g_ActiveEffectPrograms[0], RotatingQuadEmitterProgram) << "the plug-in's programs were bound";
    EXPECT_EQ(g_EffectLoader.reservedSlots, 0u) << "the texture slot is given back";
    EXPECT_EQ(g_EffectManager.primaryId, 0);
    EXPECT_EQ(g_EffectManager.idPool[0], 0u);
}

}  // namespace
}  // namespace OV::Game
