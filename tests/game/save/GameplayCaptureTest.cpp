/*
 * Captures a saved state from a small running game made of globals and a player actor, and checks
 * both the captured values and the reasons for refusing. A capture needs the player to stand still
 * on a static floor, with a settled camera and with worn equipment that agrees with the inventory.
 * It works on copies, so the live inventory, equipment blocks and room cache must be unchanged
 * afterwards. The finished body then goes through the content check, whose error texts therefore
 * show up here too. Most tests disturb one value and put it back before the next, as an earlier
 * fault would hide a later one.
 */
#include "game/save/GameplayCapture.h"

#include "content/ContentStore.h"
#include "game/base/InGameState.h"
#include "game/combat/BattleModes.h"
#include "game/save/Resume.h"
#include "game/session/GameServices.h"
#include "support/SaveStateBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace OV::Game::Save {
namespace {

using namespace OV::Test::SaveFixture;

class GameplayCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        WriteSaveContent(data_);
        data_.Write(dir_.Path());
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
        // Built after the reset, which would otherwise wipe the globals that LiveGame fills in.
        live_ = std::make_unique<LiveGame>();
    }
    // The globals are reset while LiveGame still exists, so that none of them is left pointing at
    // its models when it is freed.
    void TearDown() override {
        ResetAllGameState();
        live_.reset();
    }
    Core::Result<SaveStateBody> Capture() { return CaptureGameplayState(storage_); }
    ActorModel& Model() { return *live_->model; }

    OV::Test::TempDir dir_;
    OV::Test::RoomDataFolder data_;
    Content::ScopedContentStore scope_;
    std::unique_ptr<LiveGame> live_;
    // The capture takes stored items as an argument instead of reading them from a global, so the
    // fixture supplies a valid set.
    ContainerImage storage_ = ValidBody().storage;
};

TEST_F(GameplayCaptureTest, CapturesTheStandingPlayer) {
    // The largest clock value. The first three fields run from 0 to 59 and the last from 0 to 100,
    // which gives 60 * 60 * 60 * 101 = 21,816,000 values and 21,815,999 as the highest tick count.
    g_PlayTime = {59, 59, 59, 100};
    Core::Result<SaveStateBody> body = Capture();
    ASSERT_TRUE(body) << body.ErrorText();
    EXPECT_EQ(body->playTicks, 21815999u);
    EXPECT_EQ(body->tavrek.headWord, 1u);
    EXPECT_EQ(body->tavrek.strength, 25);
    EXPECT_EQ(body->tavrek.totalStrength, 30);
    EXPECT_EQ(body->tavrek.cameraDistance, 1536);
    EXPECT_EQ(body->location.position[0], 200);
    EXPECT_EQ(body->location.scene, kSavedScene);
    EXPECT_EQ(body->storage.weapons[2].bladeSlot, 5);
    EXPECT_EQ(body->roomCache[0].actors[0].spawnSlot, 2);
}

TEST_F(GameplayCaptureTest, ReadinessAndSceneIdentity) {
    g_ActorModelTable[0] = nullptr;
    EXPECT_EQ(Capture().ErrorText(), "gameplay is not ready for a semantic capture");
    g_ActorModelTable[0] = live_->model.get();
    // Only a pointer that is not null is needed to make a load look in progress, so the fixture's
    // own address will do.
    g_ZoneState.load.slot = reinterpret_cast<FileLoadSlot*>(this);
    EXPECT_EQ(Capture().ErrorText(), "gameplay is not ready for a semantic capture");
    g_ZoneState.load.slot = nullptr;
    g_ResumePending = 1;
    EXPECT_EQ(Capture().ErrorText(), "gameplay is not ready for a semantic capture");
    g_ResumePending = 0;
    g_RoomScene.lastAreaCode = 1024;
    EXPECT_EQ(Capture().ErrorText(), "live scene identity is invalid");
}

TEST_F(GameplayCaptureTest, StaticFloorAndQuiescence) {
    // Bits 8 to 15 of the tile position hold the layer. Layers 0 and 1 pass as static floor, while
    // layer 2 is refused with every examined value listed in the message.
    Model().tilePosition |= 2u << 8;
    Core::Result<SaveStateBody> platform = Capture();
    EXPECT_EQ(platform.ErrorText(),
              "schema3 requires a static floor and quiescent unattached actor: tileLayer=2 supportLayer=0 "
              "placementLayer=0 attached=0 movementPending=0 movementMode=0 locomotionState=0 motionLocked=0 "
              "jumping=0 jumpCountdown=0 turnFrames=0 animation=0 rootMotion=0,0,0 supportGimmick=0 routePhase=0 "
              "destinationMode=0 jumpFrames=0 momentumDistance=0 transitionFrames=0");
    Model().tilePosition &= ~(0xFFu << 8);
    Model().tilePosition |= 1u << 8;
    EXPECT_TRUE(Capture()) << "layer 1 is a static floor";

    Model().motion = 0x80;  // bit 7 is not examined
    EXPECT_TRUE(Capture());
    // 0x59 is 0x40 + 0x18 + 0x01, which the message shows as jumping, locomotion state 3 and
    // movement mode 1.
    Model().motion = 0x59;  // mode 1, locomotion 3, jumping
    EXPECT_NE(Capture().ErrorText().find("movementMode=1 locomotionState=3 motionLocked=0 jumping=1"), std::string::npos);
    Model().motion = 0;

    // A step frozen half-way: accepted in the menu modes under the dimmed pause only.
    Model().turnFrames = 3;
    const struct {
        int32_t mode;
        int32_t frozen;
        bool accepted;
    } frozen[] = {{kModeCommandMenu, 1, true}, {kModeShortcutChoice, 1, true}, {kModeFreeMovement, 1, false},
                  {kModeCommandMenu, 0, false}};
    // Both conditions are needed: free movement with frozen motion is refused, and so is the
    // command menu without it.
    for (const auto& f : frozen) {
        SCOPED_TRACE(f.mode * 10 + f.frozen);
        g_InGameMode = f.mode;
        g_RoomMotionFrozen = f.frozen;
        EXPECT_EQ(bool(Capture()), f.accepted);
    }
    g_InGameMode = kModeFreeMovement;
    g_RoomMotionFrozen = 0;
    Model().turnFrames = 0;
    // Turn frames are back at 0, so the leftover momentum is the only reason to refuse.
    Model().momentumDistance = 7;
    EXPECT_NE(Capture().ErrorText().find("momentumDistance=7"), std::string::npos);
}

// A tile is 128 units wide, and the division drops the fraction towards zero. For tile 0, x = 127
// gives 0 and x = -1 gives 0 as well, so both match. x = 128 gives 1 and x = -128 gives -1, so
// both are refused.
TEST_F(GameplayCaptureTest, TileMustMatchThePosition) {
    const struct {
        int16_t x;
        bool accepted;
    } cases[] = {{-1, true}, {-128, false}, {127, true}, {128, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Model().x = c.x;
        Model().tilePosition &= ~0xFFu;  // tile x 0
        const Core::Result<SaveStateBody> result = Capture();
        if (c.accepted) {
            // Past the tile rule (x = -1 is then outside the room).
            EXPECT_TRUE(result.Ok() || result.ErrorText() != "current tile does not match the static world position");
        } else {
            EXPECT_EQ(result.ErrorText(), "current tile does not match the static world position");
        }
    }
}

TEST_F(GameplayCaptureTest, CameraAndClockRefusals) {
    g_FieldCamera.rotationState = 1;
    EXPECT_EQ(Capture().ErrorText(), "schema3 requires a settled orbit camera, not a transition/custom view");
    g_FieldCamera.rotationState = 0;
    g_ViewNearDepth = 32;
    EXPECT_EQ(Capture().ErrorText(), "schema3 requires a settled orbit camera, not a transition/custom view");
    g_ViewNearDepth = 64;
    // A camera one unit away from the computed orbit is already refused, because only the orbit
    // values are saved and the eye position must follow from them.
    g_ViewContext.eye.x += 1;
    EXPECT_EQ(Capture().ErrorText(), "current camera position is not the captured orbit");
    g_ViewContext.eye.x -= 1;
    // Zoom mode 3 does not go with the live camera distance of 1536.
    g_FieldCamera.zoomMode = 3;
    EXPECT_EQ(Capture().ErrorText(), "unsupported or unfinished orbit camera state");
    g_FieldCamera.zoomMode = 1;
    g_PlayTime = {0, 0, 0, 101};
    EXPECT_EQ(Capture().ErrorText(), "live play clock is invalid");
    // The first field ends at 59, so 60 is refused just like 101 in the last field.
    g_PlayTime = {60, 0, 0, 0};
    EXPECT_EQ(Capture().ErrorText(), "live play clock is invalid");
}

// Worn equipment names its inventory slot counting from 1, with 0 for nothing worn. The comparison
// works in both directions: a worn part must match its slot, and an item the inventory marks as
// worn must be present on the player. Gems are checked both ways too.
TEST_F(GameplayCaptureTest, EquipmentAgainstTheInventory) {
    const struct {
        const char* name;
        std::function<void(ActorStats&)> edit;
        const char* error;
    } cases[] = {
        {"no weapon held, one marked", [](ActorStats& s) { s.weapon.ownSlot = 0; },
         "live equipment presence disagrees with inventory"},
        {"weapon slot 9", [](ActorStats& s) { s.weapon.ownSlot = 9; }, "live weapon index is invalid"},
        {"blade part empty", [](ActorStats& s) { s.weapon.blade.definition = 0; },
         "live weapon does not match its inventory slot"},
        {"other blade", [](ActorStats& s) { s.weapon.blade.definition = 2; },
         "live weapon part identity disagrees with inventory"},
        {"gem part without its slot", [](ActorStats& s) { s.weapon.gems[1].definition = 90; },
         "live weapon gem reference is invalid"},
        {"slot without its gem part", [](ActorStats& s) { s.weapon.gems[0].definition = 0; },
         "live weapon gem is missing"},
        {"shield slot 9", [](ActorStats& s) { s.shield.ownSlot = 9; }, "live shield index is invalid"},
        {"other shield", [](ActorStats& s) { s.shield.base.definition = 44; },
         "live shield does not match its inventory slot"},
        {"shield gem of another definition", [](ActorStats& s) { s.shield.gems[0].definition = 92; },
         "live shield gem reference is invalid"},
        {"shield gem missing", [](ActorStats& s) { s.shield.gems[0].definition = 0; }, "live shield gem is missing"},
        {"worn armour not held", [](ActorStats& s) { s.bodyParts[1].armor.ownSlot = 0; }, "live limb armor is missing"},
        {"armour on another limb", [](ActorStats& s) {
             // Copied before it is cleared, so the same armour ends up on another limb and the
             // inventory's mark no longer fits.
             s.bodyParts[2].armor = s.bodyParts[1].armor;
             s.bodyParts[1].armor = {};
         },
         "live limb armor is missing"},
        {"armour slot 17", [](ActorStats& s) { s.bodyParts[1].armor.ownSlot = 17; },
         "live armor does not match its inventory limb"},
        {"accessory not held", [](ActorStats& s) { s.accessory.ownSlot = 0; }, "live accessory is missing"},
        {"accessory of the body slot", [](ActorStats& s) { s.accessory.ownSlot = 1; },
         "live accessory does not match its inventory limb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A full copy of the stats is put back after the case, so each edit starts from matching
        // equipment.
        const ActorStats kept = live_->stats;
        c.edit(live_->stats);
        EXPECT_EQ(Capture().ErrorText(), c.error);
        live_->stats = kept;
    }
}

// Wear changes in the live equipment blocks first, and the capture writes it into the matching
// slots of its inventory copy. The weapon's DP of 33 goes to its blade, since that is where the
// inventory keeps it.
TEST_F(GameplayCaptureTest, StoresLiveWearAndNameIntoTheCopyOnly) {
    live_->stats.weapon.dp = 33;
    live_->stats.shield.dp = 61;
    live_->stats.bodyParts[1].armor.dp = 70;
    live_->stats.weapon.name = {7, 8, 9, 231};
    Core::Result<SaveStateBody> body = Capture();
    ASSERT_TRUE(body) << body.ErrorText();
    EXPECT_EQ(body->inventory.blades[0].dp, 33);
    EXPECT_EQ(body->inventory.shields[0].base.dp, 61);
    EXPECT_EQ(body->inventory.armor[0].dp, 70);
    EXPECT_EQ(body->inventory.weapons[0].nameGlyphs[1], 8);
    EXPECT_EQ(g_Inventory.blades[0].dp, 50) << "the live inventory is not changed";
    EXPECT_EQ(live_->stats.weapon.blade.dp, 50) << "the live blocks are not changed";
}

TEST_F(GameplayCaptureTest, OrderRowsAreCompacted) {
    g_InventoryOrder.misc = {};
    // Rows 2, 9, 1 with gaps become 2, 1, 0: the gaps close, the order stays, and 9 is dropped.
    g_InventoryOrder.misc[2] = 2, g_InventoryOrder.misc[4] = 9, g_InventoryOrder.misc[5] = 1;
    Core::Result<SaveStateBody> body = Capture();
    ASSERT_TRUE(body) << body.ErrorText();
    EXPECT_EQ(body->inventoryOrder.misc[0], 2);
    EXPECT_EQ(body->inventoryOrder.misc[1], 1);
    EXPECT_EQ(body->inventoryOrder.misc[2], 0);
    // The error names slot 7, which is index 6 of the live row plus one, so duplicates are
    // reported by their place before the gaps are closed.
    g_InventoryOrder.misc[6] = 2;
    EXPECT_EQ(Capture().ErrorText(), "inventory_order.misc/slot 7: duplicate reference 2");
}

TEST_F(GameplayCaptureTest, RoomCacheFromTheLiveActors) {
    Actor& known = live_->AddActor(1, 1);  // placement 1 = spawn slot 2, record 0
    known.stats->hp = 12;
    live_->AddActor(2, 128);               // not placed from the table
    live_->AddActor(3, 0);                 // a new one: record next_slot 1
    Core::Result<SaveStateBody> body = Capture();
    ASSERT_TRUE(body) << body.ErrorText();
    const RoomCacheEntry& entry = body->roomCache[0];
    // The first actor's spawn slot is already in record 0, so that record is updated in place and
    // keeps its index.
    EXPECT_EQ(entry.actors[0].spawnSlot, 2);
    EXPECT_EQ(entry.actors[0].hp, 12);
    EXPECT_EQ(entry.actors[0].maximumHp, 50);
    // Placement 0 had no record yet. It takes record 1, where the cursor stood, and the cursor
    // moves on to 2. The actor with placement 128 leaves no record.
    EXPECT_EQ(entry.actors[1].spawnSlot, 1);
    EXPECT_EQ(entry.nextSlot, 2u);
    EXPECT_EQ(g_RoomCache.slots[0].nextSlot, 1u) << "the live cache is not changed";

    // A state value of 1..5 in the model's flag byte saves 1 HP.
    static_cast<ActorModel*>(known.model)->state = 3;
    EXPECT_EQ(Capture()->roomCache[0].actors[0].hp, 1);

    // The last argument leaves this actor unready, and one such actor is enough to refuse the
    // capture.
    live_->AddActor(4, 2, false);
    EXPECT_EQ(Capture().ErrorText(), "live room actor is not ready");
}

TEST_F(GameplayCaptureTest, RoomCacheCursorWrapsAndSlotIsChecked) {
    // With the old records cleared, both actors count as new and take their records from the
    // cursor.
    for (auto& a : g_RoomCache.slots[0].actors) a.spawnSlot = 0;
    g_RoomCache.slots[0].nextSlot = 7;
    live_->AddActor(5, 0);
    live_->AddActor(6, 1);
    // The capture's actors must still name placements of the room (two of them).
    Core::Result<SaveStateBody> body = Capture();
    ASSERT_TRUE(body) << body.ErrorText();
    // The cursor wraps after eight records: the first actor takes 7, the second takes 0, and the
    // cursor ends at 1.
    EXPECT_EQ(body->roomCache[0].actors[7].spawnSlot, 1);
    EXPECT_EQ(body->roomCache[0].actors[0].spawnSlot, 2);
    EXPECT_EQ(body->roomCache[0].nextSlot, 1u);
    g_RoomCache.current = 4;
    EXPECT_EQ(Capture().ErrorText(), "live room-cache slot is invalid");
    // Entry 1 is within range, but it does not hold the room the player is in.
    g_RoomCache.current = 1;
    EXPECT_EQ(Capture().ErrorText(), "live room cache does not identify the current room");
}

TEST_F(GameplayCaptureTest, EndsWithTheContentCheck) {
    // The carried and the worn blade get the same model so that the equipment comparison passes.
    // Only the content check is then left to refuse it, as there is no file for model 0x40.
    g_Inventory.blades[0].model = 0x40;
    live_->stats.weapon.blade.modelId = 0x40;
    EXPECT_EQ(Capture().ErrorText(), "required equipment model is unavailable: OBJ/40.WEP");
}

}  // namespace
}  // namespace OV::Game::Save
