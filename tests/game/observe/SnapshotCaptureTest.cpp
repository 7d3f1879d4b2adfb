/*
 * Builds small synthetic worlds, captures an observation snapshot from the game's globals and
 * compares it with values set by hand. The tests install rooms, actors and loot through
 * fx::ObservedWorld, write further globals directly, and then call CaptureEncounterSnapshot. State
 * set after EnterPlay still counts, because the capture reads the globals at the moment it is
 * called. Between them the cases cover defaults outside play, menus, targeting, storage limits,
 * the sign of narrow fields and the ownership of copied lists.
 */
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/ScriptFlags.h"
#include "game/menu/MenuDrive.h"
#include "game/observe/ObservationRecords.h"
#include "game/screens/ResultScreens.h"
#include "game/ui/MenuLists.h"
#include "support/ObservationFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace OV::Game::Observe {
namespace fx = OV::Test;
namespace {

// Index-like fields use -1 for "none", since 0 is a valid row, kind or selection; totals and lists
// are simply zero or empty.
void ExpectDefaults(const ObservationSnapshot& s) {
    EXPECT_FALSE(s.active);
    EXPECT_EQ(s.menuState, -1);
    EXPECT_EQ(s.menuHighlightedRow, -1);
    EXPECT_EQ(s.resultScreenKind, -1);
    EXPECT_EQ(s.targetPage.selected, -1);
    EXPECT_EQ(s.targetPage.total, 0);
    EXPECT_TRUE(s.actors.empty() && s.learnedActions.empty() && s.itemStacks.empty() && s.pendingLoot.empty() &&
                s.floorTriggers.empty() && s.targetPreviews.empty() && s.areaVolumes.empty());
}

// A world in play with an actor, a learned action, a carried stack, loot and a tile event:
// each of the three in-play marks missing gives the defaults and samples nothing.
TEST(SnapshotCapture, OutsidePlayEveryFieldKeepsItsDefault) {
    // Each entry undoes a single mark and leaves the other two set, so a capture that tested just
    // one or two of them would fail on the remaining entry.
    const std::function<void()> unmark[] = {
        [] { ClearFieldFrameActive(); },
        [] { g_Session.inGameSessionActive = false; },
        [] { g_InGameMode = 0; },
    };
    for (const auto& clear : unmark) {
        // A fresh world per pass keeps the mark cleared by the previous entry from hiding the
        // effect of the next one.
        fx::ObservedWorld w;
        w.InstallFlatRoom(2, 2, {}, fx::TileEventBytes(1, 1, 3, 0, 0));
        w.AddActor(0);
        w.QueueLoot(4, {{10, 1}});
        g_Inventory.misc[0] = {400, 2, 0};
        LearnAction(5);
        w.EnterPlay();
        // The mark goes last, after the world is filled and in play, so empty lists in the
        // snapshot cannot come from an empty world.
        clear();
        ObservationSnapshot s;
        CaptureEncounterSnapshot(s);
        ExpectDefaults(s);
    }
}

TEST(SnapshotCapture, MenuAndResultScreenFields) {
    // The highlighted row is the list's top plus its cursor, here 3 + 4 = 7, and needs both a menu
    // screen and an open list. The result kind comes from script flag 182 and is reported under
    // menu state 15; under state 5 it stays -1 even though the flag holds 0.
    struct Case {
        uint8_t menu;
        bool listOpen;
        int32_t kind;
        int32_t highlighted, resultKind;
        bool roulette;
    } const cases[] = {
        {63, true, 0, -1, -1, false},  // no menu screen: the open list is not read
        {5, true, 0, 7, -1, false},
        {5, false, 0, -1, -1, false},
        {15, false, 0, -1, 0, true},   // the tally: roulette words sampled
        {15, false, 2, -1, 2, false},  // another result kind: kind only
    };
    for (const Case& c : cases) {
        fx::ObservedWorld w;
        w.EnterPlay();
        // The single element just supplies a non-null pointer. Row 7 lies far past it, so the
        // expected index can come from top and cursor but not from the row contents.
        static MenuListRow rows[1]{};
        g_MenuDrive.state = c.menu;
        g_MenuList.rows = c.listOpen ? rows : nullptr;
        g_MenuList.top = 3;
        g_MenuList.cursor = 4;
        SetScriptFlag(182, c.kind);
        // Phase and frame are set in every case, so the zeros expected outside the tally show that
        // these words were not sampled, not that they were zero.
        g_ResultScreenState.phase = 2;
        g_ResultScreenState.frame = 77;
        ObservationSnapshot s;
        CaptureEncounterSnapshot(s);
        EXPECT_TRUE(s.active);
        EXPECT_EQ(s.menuState, c.menu);
        EXPECT_EQ(s.menuHighlightedRow, c.highlighted) << int(c.menu);
        EXPECT_EQ(s.resultScreenKind, c.resultKind) << int(c.menu);
        EXPECT_EQ(s.rouletteActive, c.roulette);
        EXPECT_EQ(s.rouletteScreenState, c.roulette ? 2 : 0);
        EXPECT_EQ(s.rouletteTimer, c.roulette ? 77 : 0);
        // The list is a global; clearing the pointer keeps it from outliving this test as an open
        // list.
        g_MenuList.rows = nullptr;
    }
}

TEST(SnapshotCapture, TargetingAreaAndPreviewsOnlyWhileTheActionIsTargeted) {
    // Phases 1 and 3 count as targeting and phase 4 does not. The action, its source and the
    // target count are reported in all three, while previews and area data belong to targeting.
    for (int32_t phase : {1, 3, 4}) {
        fx::ObservedWorld w;
        w.EnterPlay(2, phase);
        w.SetCandidates(255);
        ActionState& a = w.Action();
        // The action id is unsigned: it has to come back as 65520, not as -16.
        a.slots[0].action = 0xFFF0;
        a.slots[0].attacker.actorSlot = 3;
        a.slots[0].targetCount = 2;
        a.cursorPoint = {-5, 6, -7, 0};
        // A part byte of 255 is reported as limb -1.
        a.entries[1].part = 255;
        TargetSphereDisplay& d = w.Sphere();
        // The half sizes are stored in steps of 32 world units: 2 becomes halfX 64 and 4 becomes
        // halfZ 128. The angle of -300 and the position of -1 pass through with their signs.
        d.first = {1, 0, -300, 2, 0, 4, 0, -1, 2, -3, 0};
        d.second.kind = 6;
        d.stage = 1;
        ObservationSnapshot s;
        CaptureEncounterSnapshot(s);
        EXPECT_EQ(s.action, 0xFFF0);
        EXPECT_EQ(s.sourceActor, 3);
        EXPECT_EQ(s.targetCount, 2);
        if (phase == 4) {
            EXPECT_TRUE(s.targetPreviews.empty());
            EXPECT_TRUE(s.areaVolumes.empty());
            // The cursor point still holds -5 here, so the zero shows that the centre is left at
            // its default once targeting is over.
            EXPECT_EQ(s.areaCenterX, 0);
            continue;
        }
        ASSERT_EQ(s.targetPreviews.size(), 255u);
        EXPECT_EQ(s.targetPreviews[1].limb, -1);
        // The fixture numbers its candidates: entry 254 targets actor 254 % 16 = 14 and sits at
        // height -254. Checking the last entry proves the whole list was walked.
        EXPECT_EQ(s.targetPreviews[254].actor, 254u % 16);
        EXPECT_EQ(s.targetPreviews[254].positionY, -254);
        EXPECT_EQ(s.areaCenterX, -5);
        EXPECT_EQ(s.areaCenterZ, -7);
        EXPECT_TRUE(s.areaPositioning);
        ASSERT_EQ(s.areaVolumes.size(), 2u);
        EXPECT_EQ(s.areaVolumes[0].kind, 1u);
        EXPECT_EQ(s.areaVolumes[0].angle, -300);
        EXPECT_EQ(s.areaVolumes[0].halfX, 64);
        EXPECT_EQ(s.areaVolumes[0].halfZ, 128);
        EXPECT_EQ(s.areaVolumes[0].positionX, -1);
        EXPECT_EQ(s.areaVolumes[1].kind, 6u);
    }
}

TEST(SnapshotCapture, StorageLimitsRaiseBeforeAnythingIsKept) {
    // The first case sits exactly on both limits, 255 previews and 16 loot records, and must pass.
    // The other two go one past a single limit, so the message tells which check raised.
    struct Case {
        uint32_t candidates;
        size_t loot;
        const char* error;  // null: captured
    } const cases[] = {
        {255, 16, nullptr},
        {256, 0, "encounter target previews exceed storage"},
        {0, 17, "encounter loot list exceeds actor storage"},
    };
    for (const Case& c : cases) {
        fx::ObservedWorld w;
        w.EnterPlay(2, 2);
        w.SetCandidates(c.candidates);
        for (size_t i = 0; i < c.loot; ++i) w.QueueLoot(static_cast<uint32_t>(i), {{1, 1}});
        // With an actor in the world the capture has something to list before it fails, which
        // gives the emptiness check on actors below its meaning.
        w.AddActor(0);
        ObservationSnapshot s;
        if (c.error == nullptr) {
            CaptureEncounterSnapshot(s);
            EXPECT_EQ(s.targetPreviews.size(), c.candidates);
            EXPECT_EQ(s.pendingLoot.size(), c.loot);
            continue;
        }
        try {
            CaptureEncounterSnapshot(s);
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        // The lists filled before the error are released.
        EXPECT_TRUE(s.actors.empty());
        EXPECT_TRUE(s.learnedActions.empty());
        EXPECT_TRUE(s.pendingLoot.empty());
    }
}

TEST(SnapshotCapture, ItemsLootFlagsAndTriggersKeepTheirSigns) {
    fx::ObservedWorld w;
    // The second-to-last argument is the signed activation and the last one the unsigned marker
    // fade, so -1 stays -1 and 200 stays 200.
    std::string events = fx::TileEventBytes(3, -2, 16, -1, 200) + fx::TileEventBytes(0, 1, 5, 2, 0);
    events.append(6, '\0');  // a 30-byte section: two whole records
    w.InstallFlatRoom(4, 4, {}, events);
    w.EnterPlay();
    // Stack counts are signed bytes: 200 reads back as 200 - 256 = -56.
    g_Inventory.misc[2] = {400, 200, 0};
    g_Inventory.misc[5] = {401, 0, 0};  // the count is not tested
    w.QueueLoot(255, {{0, 4}, {12, 0}});  // neither entry listed
    // Entries are id and count. The middle one has id 0 and is dropped, yet the entry after it
    // keeps its original position, so items[1] reports slot 2.
    w.QueueLoot(6, {{12, 200}, {0, 0}, {13, 1}});
    LearnAction(7);
    LearnAction(200);
    ObservationSnapshot s;
    CaptureEncounterSnapshot(s);
    ASSERT_EQ(s.itemStacks.size(), 2u);
    EXPECT_EQ(s.itemStacks[0].slot, 2u);
    EXPECT_EQ(s.itemStacks[0].count, -56);
    EXPECT_EQ(s.itemStacks[1].count, 0);
    ASSERT_EQ(s.pendingLoot.size(), 2u);  // newest first
    EXPECT_EQ(s.pendingLoot[0].sourceActor, 6u);
    ASSERT_EQ(s.pendingLoot[0].items.size(), 2u);
    EXPECT_EQ(s.pendingLoot[0].items[0].count, -56);
    EXPECT_EQ(s.pendingLoot[0].items[1].slot, 2u);
    EXPECT_EQ(s.pendingLoot[1].sourceActor, 255u);
    // A loot record whose entries are all dropped is still listed, with its source actor and an
    // empty item list.
    EXPECT_TRUE(s.pendingLoot[1].items.empty());
    EXPECT_EQ(s.learnedActions, (std::vector<uint32_t>{7, 200}));
    ASSERT_EQ(s.floorTriggers.size(), 2u);
    EXPECT_EQ(s.floorTriggers[0].kind, 16);
    EXPECT_EQ(s.floorTriggers[0].tileZ, -2);
    EXPECT_EQ(s.floorTriggers[0].activation, -1);
    EXPECT_EQ(s.floorTriggers[0].markerFade, 200u);

    // Rewards are available from 3 to 127. The result for 128 fits a flag byte read with its sign,
    // where 128 becomes -128 and falls below 3.
    for (const auto& [flag, rewards] : {std::pair{0, false}, {2, false}, {3, true}, {127, true}, {128, false}}) {
        SetScriptFlag(171, flag);
        ObservationSnapshot r;
        CaptureEncounterSnapshot(r);
        EXPECT_EQ(r.rewardsAvailable, rewards) << flag;
    }
}

TEST(SnapshotCapture, ActorsListOnlySlotsWithStatsAndCopiesAreDeep) {
    fx::ObservedWorld w;
    w.EnterPlay();
    w.AddActor(0);
    // Slot 4 has an actor but no stats, so it is skipped and slot 9 becomes the second element of
    // the list.
    w.AddActor(4).actor->stats = nullptr;
    w.AddActor(9, true);
    w.QueueLoot(1, {{5, 1}});
    ObservationSnapshot s;
    CaptureEncounterSnapshot(s);
    ASSERT_EQ(s.actors.size(), 2u);
    EXPECT_EQ(s.actors[1].slot, 9);
    EXPECT_TRUE(s.actors[1].aiPresent);
    ObservationSnapshot copy;
    CopyObservationSnapshot(copy, s);
    // The source is destroyed before the copy is read. Were the nested loot items shared, the
    // checks below would read released storage.
    DestroyObservationSnapshot(s);
    ASSERT_EQ(copy.pendingLoot.size(), 1u);
    EXPECT_EQ(copy.pendingLoot[0].items[0].id, 5u);
    // Copying onto itself must keep the contents; an implementation that emptied the destination
    // first would lose both actors.
    CopyObservationSnapshot(copy, copy);
    EXPECT_EQ(copy.actors.size(), 2u);
}

// The plain capture would list the actor of this in-play world. The IfActive form writes the
// defaults instead, and it does write them rather than leaving the snapshot untouched.
TEST(SnapshotCapture, TheLabFormWritesDefaultsWhileNoLabRuns) {
    fx::ObservedWorld w;
    w.EnterPlay();
    w.AddActor(0);
    ObservationSnapshot s;
    CaptureEncounterSnapshotIfActive(s);
    ExpectDefaults(s);
}

}  // namespace
}  // namespace OV::Game::Observe
