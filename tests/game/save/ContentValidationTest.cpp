/*
 * Checks which saved states are accepted against a small set of game content written to a
 * temporary folder, and which exact error text a refused state gives. Most tests start from a
 * valid state, change one thing and compare the result, so a failure points at one rule. The
 * content store has to be loaded first, through Open or directly, because the validator looks up
 * zones, rooms, equipment models and the item category table there. The later tests cover the
 * restart state of a cleared game, first built by hand and then collected from live globals.
 */
#include "game/save/ContentValidation.h"

#include "content/ContentStore.h"
#include "game/base/ActionTable.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/SaveBlock.h"
#include "game/base/ScriptFlags.h"
#include "game/base/ViewContext.h"
#include "game/combat/Inventory.h"
#include "game/save/SaveStateBody.h"
#include "game/session/GameServices.h"
#include "support/SaveStateBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace OV::Game::Save {
namespace {

using namespace OV::Test::SaveFixture;

class StateContentCheck : public ::testing::Test {
protected:
    // `more` runs after the standard content is added and before anything is written, so a test
    // can add zones of its own. `models` lists the equipment model files that will exist. The
    // ASSERT ends only this function on failure, not the calling test.
    void Open(const std::function<void(OV::Test::RoomDataFolder&)>& more = {},
              const std::vector<uint8_t>& models = {0x2A, 0x31}) {
        WriteSaveContent(data_, models);
        if (more) more(data_);
        data_.Write(dir_.Path());
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
    }

    OV::Test::TempDir dir_;
    OV::Test::RoomDataFolder data_;
    Content::ScopedContentStore scope_;
};

// One change to a valid body and the result it must give. The error is compared as a whole text,
// so a case also fails when a different rule refuses the body first.
struct BodyCase {
    const char* name;
    std::function<void(SaveStateBody&)> edit;
    const char* error;  // null: accepted
};

void RunCases(std::initializer_list<BodyCase> cases) {
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh body, so edits do not add up.
        SaveStateBody body = ValidBody();
        c.edit(body);
        const Core::Status result = ValidateStateAgainstContent(body);
        if (c.error == nullptr) {
            EXPECT_TRUE(result) << result.ErrorText();
        } else {
            EXPECT_EQ(result.ErrorText(), c.error);
        }
    }
}

constexpr const char* kClock = "invalid location, angle, room-cache slot or clock";
constexpr const char* kShuffle = "invalid random shuffle state";
constexpr const char* kTimer = "invalid scene timer";
constexpr const char* kHpMp = "invalid Tavrek HP/MP";
constexpr const char* kOrbit = "unsupported or unfinished orbit camera state";
constexpr const char* kCache = "room cache contains an invalid actor reference";

// Most limits are tried on both sides or just past the edge. Angles have 4,096 steps to a turn:
// 4,095 passes and 4,096 is refused, and a pitch of 1,024 is a quarter turn, where the cosine is
// 0. Body HP may not be 0, yet a limb may have both HP and maximum at 0. The look-at bound is the
// same in both directions: -0x805A000 passes and 0x805A001 does not.
TEST_F(StateContentCheck, BoundsOfTheBodyInRuleOrder) {
    Open();
    RunCases({
        {"valid", [](SaveStateBody&) {}, nullptr},
        {"clock 21,815,999", [](SaveStateBody& b) { b.playTicks = 21815999; }, nullptr},
        {"clock 21,816,000", [](SaveStateBody& b) { b.playTicks = 21816000; }, kClock},
        {"zone 0", [](SaveStateBody& b) { b.location.zone = 0; }, kClock},
        {"scene 1,024", [](SaveStateBody& b) { b.location.scene = 1024; }, kClock},
        {"facing -1", [](SaveStateBody& b) { b.location.facing = -1; }, kClock},
        {"facing 4,095", [](SaveStateBody& b) { b.location.facing = 4095; }, nullptr},
        {"camera yaw 4,096", [](SaveStateBody& b) { b.location.cameraYaw = 4096; }, kClock},
        {"cache slot 4", [](SaveStateBody& b) { b.roomCacheSlot = 4; }, kClock},
        {"shuffle word 0x8000", [](SaveStateBody& b) { b.random.shuffle[40] = 0x8000; }, kShuffle},
        {"shuffle word -1", [](SaveStateBody& b) { b.random.shuffle[0] = -1; }, kShuffle},
        {"shuffle index 97", [](SaveStateBody& b) { b.random.shuffleIndex = 97; }, kShuffle},
        {"timer hours 127", [](SaveStateBody& b) { b.sceneTimer.hours = 127; }, nullptr},
        {"timer hours -1", [](SaveStateBody& b) { b.sceneTimer.hours = -1; }, kTimer},
        {"timer minutes 60", [](SaveStateBody& b) { b.sceneTimer.minutes = 60; }, kTimer},
        {"timer frames -1", [](SaveStateBody& b) { b.sceneTimer.frames = -1; }, kTimer},
        {"camera distance 2,000", [](SaveStateBody& b) { b.tavrek.cameraDistance = 2000; },
         "saved camera distance is not a field camera preset"},
        {"HP 0", [](SaveStateBody& b) { b.tavrek.hp = 0; }, kHpMp},
        {"HP over maximum", [](SaveStateBody& b) { b.tavrek.hp = 101; }, kHpMp},
        {"MP -1", [](SaveStateBody& b) { b.tavrek.mp = -1; }, kHpMp},
        {"limb HP = maximum = 0", [](SaveStateBody& b) { b.tavrek.limbs[2].hp = b.tavrek.limbs[2].maximumHp = 0; },
         nullptr},
        {"limb maximum -1", [](SaveStateBody& b) { b.tavrek.limbs[2].maximumHp = 0xFFFF; }, "invalid Tavrek limb HP"},
        {"limb HP over maximum", [](SaveStateBody& b) { b.tavrek.limbs[5].hp = 16; }, "invalid Tavrek limb HP"},
        {"far camera with zoom 1",
         [](SaveStateBody& b) { b.tavrek.cameraDistance = b.camera.distance = 2304; }, kOrbit},
        {"far camera with zoom 3",
         [](SaveStateBody& b) {
             // The far distance 2304 goes with zoom mode 3; the case before has the same two
             // distances with zoom mode 1 and is refused. The player's and the camera's distance
             // are changed together so that they agree.
             b.tavrek.cameraDistance = b.camera.distance = 2304;
             b.camera.zoomMode = 3;
         },
         nullptr},
        {"pitch 1,024 (cosine 0)", [](SaveStateBody& b) { b.camera.pitch = 1024; }, kOrbit},
        {"rotation step 41", [](SaveStateBody& b) { b.camera.rotationStep = 41; }, kOrbit},
        {"tracking speed -1", [](SaveStateBody& b) { b.camera.trackingSpeed = -1; }, kOrbit},
        {"zoom velocity 65", [](SaveStateBody& b) { b.camera.zoomVelocity = 65; }, kOrbit},
        {"view angle z 1", [](SaveStateBody& b) { b.camera.viewAngles[2] = 1; }, kOrbit},
        {"look-at at the bound", [](SaveStateBody& b) { b.camera.lookAt[1] = -0x805A000; }, nullptr},
        {"look-at past the bound", [](SaveStateBody& b) { b.camera.lookAt[1] = 0x805A001; },
         "camera look-at exceeds native arithmetic bounds"},
        {"inventory rule", [](SaveStateBody& b) { b.inventory.misc[0].count = 0; },
         "inventory.misc/slot 1: invalid ID or count"},
        {"saved room missing", [](SaveStateBody& b) { b.location.zone = 9; }, "zone asset is missing"},
        {"location outside the room", [](SaveStateBody& b) { b.location.position[0] = 512; },
         "location.position is outside the room/native domain"},
        {"current cache entry inactive", [](SaveStateBody& b) { b.roomCacheSlot = 1; },
         "current cache does not identify the saved room"},
        {"current cache entry of another room", [](SaveStateBody& b) { b.roomCache[0].map = 1; },
         "current cache does not identify the saved room"},
    });
}

// A spawn slot is a placement number plus one, with 0 for an unused record. The saved room has two
// placements, so slot 2 is the last valid one and slot 3 is refused. Tiles count from 0, so a tile
// equal to the width or height is already outside.
TEST_F(StateContentCheck, RoomCacheRules) {
    Open();
    // A recency other than 0 makes entry 2 active, so that its zone and map are checked as well.
    // Entry 0 stays the current room, and the second entry must name a different room that exists
    // in the content.
    auto second = [](SaveStateBody& b, uint8_t zone, uint16_t map) {
        b.roomCache[2].recency = 3, b.roomCache[2].zone = zone, b.roomCache[2].map = map;
    };
    RunCases({
        {"cursor 8", [](SaveStateBody& b) { b.roomCache[3].nextSlot = 8; }, "invalid room-cache cursor or recency"},
        {"recency 5", [](SaveStateBody& b) { b.roomCache[0].recency = 5; }, "invalid room-cache cursor or recency"},
        {"inactive entry with an actor", [](SaveStateBody& b) { b.roomCache[1].actors[7].spawnSlot = 1; },
         "inactive room cache contains actor references"},
        {"two entries of one room", [&](SaveStateBody& b) { second(b, kSavedZone, 0); },
         "duplicate active room-cache identity"},
        {"second room of the zone", [&](SaveStateBody& b) { second(b, kSavedZone, 1); }, nullptr},
        {"room of a missing zone", [&](SaveStateBody& b) { second(b, 8, 0); }, "room cache: zone asset is missing"},
        {"placement = count", [](SaveStateBody& b) { b.roomCache[0].actors[0].spawnSlot = 2; }, nullptr},
        {"placement = count + 1", [](SaveStateBody& b) { b.roomCache[0].actors[0].spawnSlot = 3; }, kCache},
        {"one placement twice", [](SaveStateBody& b) { b.roomCache[0].actors[5].spawnSlot = 2; }, kCache},
        {"tile x = width", [](SaveStateBody& b) { b.roomCache[0].actors[0].tileX = kRoomWidth; }, kCache},
        {"tile z = height", [](SaveStateBody& b) { b.roomCache[0].actors[0].tileZ = kRoomHeight; }, kCache},
        {"other room's extent",
         [&](SaveStateBody& b) {
             // The actor is measured against the size of the room its own entry names, here in
             // zone 4, and not against the saved room.
             second(b, 4, 0);
             b.roomCache[2].actors[0] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, 0, 0, 2, 0, 1, 0};
         },
         kCache},
    });
}

// Covers the whole grid from tile 0,0 to the last column and row, so that no tile of the room is
// refused by mistake.
TEST_F(StateContentCheck, StandingBodyFitsItsRoomOnEveryTile) {
    Open();
    for (uint8_t z = 0; z < kRoomHeight; ++z)
        for (uint8_t x = 0; x < kRoomWidth; ++x) {
            const Core::Status result = ValidateStateAgainstContent(StandingBody(kSavedZone, 0, kSavedScene, x, z, {400}));
            EXPECT_TRUE(result) << int(x) << "," << int(z) << ": " << result.ErrorText();
        }
    // Column kRoomWidth is the first one past the edge.
    EXPECT_EQ(ValidateStateAgainstContent(StandingBody(kSavedZone, 0, kSavedScene, kRoomWidth, 0)).ErrorText(),
              "location.position is outside the room/native domain");
    // Room 1 of the zone exists, but its area does not belong to kSavedScene, so a scene must
    // agree with the room it is saved with.
    EXPECT_EQ(ValidateStateAgainstContent(StandingBody(kSavedZone, 1, kSavedScene, 0, 0)).ErrorText(),
              "location.scene does not match the MPD actor area");
}

// Model numbers become file names in two hex digits, so 0x2A needs OBJ/2A.WEP. Carried and stored
// equipment are both checked.
TEST_F(StateContentCheck, EquipmentModelsMustBeInTheContent) {
    // OBJ/00.WEP is listed, but no blade or shield is made with model 0.
    Open({}, {0x00, 0x31});
    SaveStateBody body = ValidBody();
    EXPECT_EQ(ValidateStateAgainstContent(body).ErrorText(), "required equipment model is unavailable: OBJ/2A.WEP");
    // With the carried blade moved to a model that exists, the check gets as far as the stored
    // blade. Model 0 is refused there even though its file is listed.
    body.inventory.blades[0].model = 0x31;
    body.storage.blades[4].model = 0;
    EXPECT_EQ(ValidateStateAgainstContent(body).ErrorText(), "required equipment model is unavailable: OBJ/00.WEP");
}

// The table has eight bounds that must start above 0, rise strictly and end at 512. A wrong end
// value is reported as unsupported, a wrong order as invalid. The second half compares the table
// in the content with the copy the running game uses.
TEST_F(StateContentCheck, ItemCategoryTableOfTheContentAndTheLiveCopy) {
    const struct {
        const char* name;
        std::array<uint32_t, 8> bounds;
        const char* error;
    } cases[] = {
        {"ending at 511", {20, 40, 60, 90, 110, 200, 300, 511}, "unsupported BATTLE item category table"},
        {"two equal bounds", {20, 40, 40, 90, 110, 200, 300, 512}, "invalid BATTLE item category table"},
        {"first bound 0", {0, 40, 60, 90, 110, 200, 300, 512}, "invalid BATTLE item category table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OV::Test::TempDir dir;
        OV::Test::RoomDataFolder data;
        WriteSaveContent(data);
        // Relies on WriteSaveContent adding the BATTLE module last; a file added after it would be
        // overwritten here instead.
        data.files.back().bytes = BuildBattleModule(c.bounds);
        data.Write(dir.Path());
        ASSERT_TRUE(Content::LoadContentStore(dir.Path()));
        EXPECT_EQ(ValidateStateAgainstContent(ValidBody()).ErrorText(), c.error);
    }
    // The loop leaves the store with a faulty table, so the standard content is loaded again
    // before the live copy is tested.
    Open();
    std::copy(kItemBounds.begin(), kItemBounds.end(), g_ItemIdBounds);
    EXPECT_TRUE(ValidateStateAgainstContent(ValidBody()));
    // One differing bound is enough to refuse the state, although the table in the content is
    // still valid.
    g_ItemIdBounds[3] = 91;
    EXPECT_EQ(ValidateStateAgainstContent(ValidBody()).ErrorText(), "live BATTLE item categories disagree with content");
}

TEST_F(StateContentCheck, RefusesWithoutContentOrBattleModule) {
    // Must come before Open, while no content is loaded.
    EXPECT_EQ(ValidateStateAgainstContent(ValidBody()).ErrorText(), "extracted content is not open");
    Open();
    OV::Test::TempDir dir;
    OV::Test::RoomDataFolder data;
    WriteSaveContent(data);
    // The eight bounds take 8 * 4 = 32 bytes. Keeping 31 of them cuts into the last bound, so the
    // table has to be refused as a whole.
    data.files.back().bytes.resize(kItemBoundsOffset + 31);
    data.Write(dir.Path());
    ASSERT_TRUE(Content::LoadContentStore(dir.Path()));
    EXPECT_EQ(ValidateStateAgainstContent(ValidBody()).ErrorText(), "BATTLE item category data is unavailable");
}

// A cleared game's restart state: the first round's flags, nothing campaign-bound kept.
SaveState ClearGameState() {
    SaveState state{};
    SaveStateBody body = ValidBody();
    // The order rows name inventory slots, so they are emptied together with the items.
    body.inventory.misc = {};
    body.inventoryOrder.misc = {};
    body.scriptFlags = {};
    body.scriptFlags[0] = 2, body.scriptFlags[1] = 1;
    // The flag holds the inverse of option bit 3: 1 while the bit is clear and 0 while it is set.
    body.scriptFlags[kFlagModeBit3Mirror] = 1;  // mode bit 3 clear
    body.location = {};
    body.location.zone = 1;
    body.camera = {};
    // An ordinary save needs a settled camera and a cache entry for its current room. A restart
    // state passes with both empty, because play begins from newGameEntry.
    body.roomCache = {};
    state.body = body;
    // Selects the restart rules; with 0 the state is checked as an ordinary save.
    state.hasNewGameEntry = 1;
    state.newGameEntry.zone = 1;
    // The entry's tile x starts at bit 8 and is 1 here, the last column of a room two tiles wide.
    state.newGameEntry.conditionWord = (1u << 8) | (2u << 26);
    return state;
}

// A restart may keep low script flags such as 15, but not campaign flags such as 700. Carried misc
// items must be gone, and so must the first 64 stored ones; slot 65 may stay filled. PutMisc
// counts slots from 1. An entry tile x of 2 equals the room's width and is refused.
TEST_F(StateContentCheck, ClearGameRestartRules) {
    Open([](OV::Test::RoomDataFolder& d) {
        // The entry names zone 1, so the content must hold that zone for its starting tile to be
        // checked.
        d.AddZone(1, {}, {OV::Test::BuildRoomFile(OV::Test::SaveRoomSpec(2, 3, 5))});
    });
    const struct {
        const char* name;
        std::function<void(SaveState&)> edit;
        const char* error;
    } cases[] = {
        {"valid", [](SaveState&) {}, nullptr},
        {"round 100", [](SaveState& s) { s.body.scriptFlags[0] = 100; }, "invalid original clear-game restart state"},
        {"flag 284 = 2", [](SaveState& s) { s.body.scriptFlags[kFlagModeBit3Mirror] = 2; },
         "invalid original clear-game restart state"},
        {"flag 284 equal to the mode bit", [](SaveState& s) { s.body.settings.optionFlags = 0x08; },
         "invalid original clear-game restart state"},
        {"mode bit 3 with flag 0",
         [](SaveState& s) {
             // Bit and flag change together here. Setting the bit alone leaves both at 1, which
             // the case before shows to be refused.
             s.body.settings.optionFlags = 0x08;
             s.body.scriptFlags[kFlagModeBit3Mirror] = 0;
         },
         nullptr},
        {"saves counted", [](SaveState& s) { s.body.settings.currentGameSaves = 1; }, "invalid original clear-game restart state"},
        {"menu bit 5", [](SaveState& s) { s.body.settings.menuFlags = 0x20; }, "invalid original clear-game restart state"},
        {"clock running", [](SaveState& s) { s.body.playTicks = 1; }, "invalid original clear-game restart state"},
        {"entry room 1", [](SaveState& s) { s.newGameEntry.room = 1; }, "invalid original clear-game restart state"},
        {"campaign flag", [](SaveState& s) { s.body.scriptFlags[700] = 1; }, "clear game retains per-campaign script flags"},
        {"low flags kept", [](SaveState& s) { s.body.scriptFlags[15] = 9; }, nullptr},
        {"misc kept", [](SaveState& s) { PutMisc(s.body.inventory, 1); }, "clear game retains reset inventory or map visits"},
        {"stored misc kept", [](SaveState& s) { PutMisc(s.body.storage, 64); },
         "clear game retains reset inventory or map visits"},
        {"stored misc past 64", [](SaveState& s) { PutMisc(s.body.storage, 65); }, nullptr},
        {"map visits kept", [](SaveState& s) { s.body.visits.areas[1] = 1; }, "clear game retains reset inventory or map visits"},
        {"entry tile x = width", [](SaveState& s) { s.newGameEntry.conditionWord = 2u << 8; },
         "clear-game entry requires an in-bounds static starting-room tile"},
        {"entry direction's top bits", [](SaveState& s) { s.newGameEntry.tileWord = 0x4000; },
         "clear-game entry requires an in-bounds static starting-room tile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveState state = ClearGameState();
        c.edit(state);
        const Core::Status result = ValidateClearGameRestart(state);
        if (c.error == nullptr) {
            EXPECT_TRUE(result) << result.ErrorText();
        } else {
            EXPECT_EQ(result.ErrorText(), c.error);
        }
    }
    // Without a restart point the body's own checks hold.
    SaveState plain{};
    // hasNewGameEntry stays 0, so this ordinary body passes although it keeps items and room cache
    // entries that a restart may not have.
    plain.body = ValidBody();
    EXPECT_TRUE(ValidateClearGameRestart(plain));
}

// Sets up the live globals step by step and builds the state from them. The builder applies the
// restart rules to its own result, so a leftover campaign flag comes back as the same error text
// that the validator gives.
TEST_F(StateContentCheck, EndingClearStateFromTheLiveGame) {
    Open([](OV::Test::RoomDataFolder& d) {
        d.AddZone(1, {}, {OV::Test::BuildRoomFile(OV::Test::SaveRoomSpec(2, 3, 5))});
    });
    EXPECT_EQ(BuildEndingClearState().ErrorText(), "no original ending clear-save inputs are pending");
    // The builder refuses until this is set.
    g_Session.endingClearPending = true;
    g_StartLocation = {1, 0, 0, 0, (1u << 8) | (1u << 26), 0};
    SetScriptFlag(0, 1);
    SetScriptFlag(1, 1);
    SetScriptFlag(700, 1);  // a campaign flag the restart must not carry
    EXPECT_EQ(BuildEndingClearState().ErrorText(), "clear game retains per-campaign script flags");
    SetScriptFlag(700, 0);
    // The live inventory gets an item and an order row, so that the checks below can show them
    // dropped from the built state only.
    PutMisc(g_Inventory, 4);
    g_InventoryOrder.misc[0] = 4;
    // Learned actions are packed from the top bit down: 0x80 is action 0 and 0x40 is action 1. The
    // state stores one value for each action, so only entry 1 becomes 1.
    g_LearnedActionBits[0] = 0x40;
    PlayerSpawnRecord().hp = PlayerSpawnRecord().maximumHp = 50;
    PlayerSpawnRecord().cameraDistance = 1536;
    PlayerSpawnRecord().headWord = 1;
    Core::Result<SaveState> state = BuildEndingClearState();
    ASSERT_TRUE(state) << state.ErrorText();
    EXPECT_EQ(state->generation, 1u);
    EXPECT_EQ(state->hasNewGameEntry, 1);
    EXPECT_EQ(state->newGameEntry.conditionWord, (1u << 8) | (1u << 26));
    EXPECT_EQ(state->body.learnedActions[1], 1);
    EXPECT_EQ(state->body.learnedActions[0], 0);
    // The test never sets this flag; the builder derives it from option bit 3, which is clear.
    EXPECT_EQ(state->body.scriptFlags[kFlagModeBit3Mirror], 1);
    EXPECT_EQ(state->body.inventory.misc[3].definition, 0);
    EXPECT_EQ(state->body.tavrek.headWord, 1u);
    EXPECT_EQ(state->body.tavrek.hp, 50);
    EXPECT_EQ(state->body.location.zone, 1);
    // The pending inputs stay.
    EXPECT_TRUE(g_Session.endingClearPending);
    EXPECT_EQ(g_Inventory.misc[3].definition, 110);
    // The pending mark is still set, but an active in-game session is enough to refuse the build.
    g_Session.inGameSessionActive = true;
    EXPECT_EQ(BuildEndingClearState().ErrorText(), "no original ending clear-save inputs are pending");
}

}  // namespace
}  // namespace OV::Game::Save
