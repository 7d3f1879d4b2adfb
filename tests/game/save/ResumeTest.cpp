/*
 * Takes a resume from staging to finish or cancel and checks the global game records along the
 * way. Beginning validates the state, keeps a pending copy and writes the live records; the room
 * and player are then set up from the save block, and finishing restores the rest. Cancelling puts
 * the previous records back. The fixture gives each test a reset game and a small content folder
 * on disk, and the last test sends a live game through capture, document, decode and resume, then
 * compares the captured bodies byte for byte.
 */
#include "game/save/Resume.h"

#include "audio/driver/DriverRecords.h"
#include "content/ContentStore.h"
#include "game/ai/RoomAi.h"
#include "game/base/ActionTable.h"
#include "game/base/GameHeap.h"
#include "game/base/OptionSettings.h"
#include "game/base/RoomData.h"
#include "game/base/ScriptFlags.h"
#include "game/base/TestSeams.h"
#include "game/combat/ArtsProgress.h"
#include "game/field/MapProgress.h"
#include "game/field/RoomCache.h"
#include "game/save/GameplayCapture.h"
#include "game/save/ResumeStaging.h"
#include "game/save/SaveDocument.h"
#include "game/screens/ScoreRecords.h"
#include "game/session/GameServices.h"
#include "game/session/RoomEntry.h"
#include "support/LogCapture.h"
#include "support/SaveStateBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace OV::Game::Save {
namespace {

using namespace OV::Test::SaveFixture;

// Returns a reference so that tests can assign to it. The low two bits select the output: 1 is
// stereo, 2 is mono.
uint32_t& SoundStatus() { return Audio::g_SoundDriver.status.word1; }

// Every live record a resume writes or keeps, as bytes.
std::vector<uint8_t> LiveRecords() {
    std::vector<uint8_t> bytes;
    // Copies raw object bytes, so the records must be plain data without owning pointers, and any
    // padding is compared too.
    auto add = [&](const auto& record) {
        const auto* p = reinterpret_cast<const uint8_t*>(&record);
        bytes.insert(bytes.end(), p, p + sizeof record);
    };
    for (int32_t i = 0; i < 1088; ++i) bytes.push_back(GetScriptFlag(i));
    // Of the action table just the known flags go in, so a change to another action field would
    // not show in the comparison.
    for (const ActionRecord& r : g_ActionTable.records) bytes.push_back(r.knownFlags);
    add(g_LearnedActionBits);
    add(g_Inventory);
    add(g_InventoryOrder);
    add(g_OptionSettings);
    add(g_MapProgressBitmap);
    add(g_VisitedRoomBitmap);
    add(g_ScoreRecord);
    add(g_Arts);
    add(g_RoomCache);
    add(g_SaveBlockPlayer);
    add(g_SaveBlockPlacement);
    add(SoundStatus());
    add(g_PlayTime);
    return bytes;
}

// Live records unlike ValidBody's in every block.
void FillDistinctLiveRecords() {
    // The values run from 1 to 200, which keeps them nonzero and within a byte.
    for (int32_t i = 0; i < 1088; i += 7) SetScriptFlag(i, i % 200 + 1);
    for (int32_t i = 0; i < 256; i += 3) g_ActionTable.records[i].knownFlags = 0x85;
    g_LearnedActionBits[4] = 0xA5;
    PutMisc(g_Inventory, 9, 120, 4);
    g_InventoryOrder.misc[0] = 9;
    g_OptionSettings.menuFlags = 0x1234;
    g_OptionSettings.monoSound = 0;
    g_MapProgressBitmap[3] = 0xDEADBEEF;
    g_VisitedRoomBitmap = 0x0123456789ABCDEFull;
    g_ScoreRecord.clearCount = 5;
    g_Arts.totalKills = 99;
    g_RoomCache.slots[2].recency = 2;
    g_RoomCache.slots[2].actors[1].spawnSlot = 4;
    // Slot 2 is both filled in and made current, so the cache index and its content agree.
    g_RoomCache.current = 2;
    g_SaveBlockPlayer.player.hp = 321;
    g_SaveBlockPlayer.tail[35] = 0x77;
    g_SaveBlockPlacement = {9, 9, 9, 9, 9};
    SoundStatus() = 0x1F01;  // stereo
    g_PlayTime = {1, 2, 3, 4};
}

// Leaves hasNewGameEntry at zero, so the state is treated as an ordinary save and not as a
// restart.
SaveState LoadedState(const SaveStateBody& body = ValidBody()) {
    SaveState state{};
    state.body = body;
    state.generation = 4;
    return state;
}

// The order in SetUp matters: the game is reset first, and the content must be written to the
// folder before the store loads it.
class ResumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        WriteSaveContent(data_);
        // Zone 1 exists for the new-game test. The 5 is the scene number that test expects to be
        // read from the room.
        data_.AddZone(1, {}, {OV::Test::BuildRoomFile(OV::Test::SaveRoomSpec(2, 3, 5))});
        data_.Write(dir_.Path());
        ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
        g_TestSeams.audioConsumerReady = 1;
    }

    OV::Test::TempDir dir_;
    OV::Test::RoomDataFolder data_;
    Content::ScopedContentStore scope_;
};

// Both passes must restore the same bytes. Without an audio consumer the sound mode is put back
// through the status word, and a warning says so.
TEST_F(ResumeTest, BeginThenCancelLeavesEveryLiveRecordAsItWas) {
    for (int32_t consumer : {1, 0}) {
        SCOPED_TRACE(consumer);
        g_TestSeams.audioConsumerReady = consumer;
        FillDistinctLiveRecords();
        const std::vector<uint8_t> before = LiveRecords();
        SaveStateBody body = ValidBody();
        // Mono is chosen because the live records are set to stereo, so the status word has to
        // change and then change back.
        body.settings.monoSound = 1;
        body.learnedActions[10] = 1;
        ASSERT_TRUE(BeginResume(LoadedState(body)));
        EXPECT_TRUE(IsResumePending());
        // Without this check the final comparison would also pass if beginning had written
        // nothing.
        EXPECT_NE(LiveRecords(), before);
        EXPECT_EQ(SoundStatus() & 3, 2u) << "mono selected";
        EXPECT_EQ(g_SaveBlockPlayer.player.headWord, 1u);
        EXPECT_EQ(g_SaveBlockPlayer.tail[35], 0x77) << "the block's last 36 bytes keep their values";
        // Opened after the begin, so warnings logged while staging are not mistaken for the one
        // from the cancel.
        OV::Test::LogCapture log(Core::LogLevel::Warn);
        CancelResume();
        EXPECT_FALSE(IsResumePending());
        EXPECT_EQ(LiveRecords(), before);
        EXPECT_EQ(log.Has("CancelResume: audio consumer unavailable; restoring output latch"), consumer == 0);
    }
}

// Covers refusal before anything is staged and refusal while something is. Neither may disturb the
// live records or the pending state.
TEST_F(ResumeTest, RefusalsChangeNothing) {
    FillDistinctLiveRecords();
    const std::vector<uint8_t> before = LiveRecords();
    SaveStateBody bad = ValidBody();
    // Zero HP fails validation, which must happen before the first live record is written.
    bad.tavrek.hp = 0;
    EXPECT_EQ(BeginResume(LoadedState(bad)).ErrorText(), "invalid Tavrek HP/MP");
    EXPECT_FALSE(IsResumePending());
    EXPECT_EQ(LiveRecords(), before);

    ASSERT_TRUE(BeginResume(LoadedState()));
    // A copy, so the pending body can be compared after the second begin has been refused.
    const SaveStateBody first = g_PendingResume.stateBody;
    SaveStateBody other = ValidBody();
    other.tavrek.hp = 55;
    EXPECT_EQ(BeginResume(LoadedState(other)).ErrorText(), "a resume is already pending");
    EXPECT_EQ(std::memcmp(&g_PendingResume.stateBody, &first, sizeof first), 0);
    // This failure does not drop the pending resume, so the cancel below still has something to
    // undo.
    EXPECT_EQ(FinishResume().ErrorText(), "the staged resume room/Tavrek spawn is not ready");
    CancelResume();
    EXPECT_EQ(FinishResume().ErrorText(), "no resume is pending");
}

// Zone and room keep their low byte, so 0x103 becomes 3. Tiles are the position divided by 128,
// cut toward zero and kept to five bits: -1 gives 0, while -200 gives -1, which reads as 31. A
// full turn is 4096, so a facing of -1024 wraps to quarter 3.
TEST_F(ResumeTest, SaveBlockPlacementOfALocation) {
    const struct {
        int32_t x, z, facing;
        uint8_t layer;
        uint16_t scene;
        uint32_t tileX, quarter, tileZ;
    } cases[] = {
        {-1, 0, 0, 0, 0, 0, 0, 0},
        {200, 300, 1024, 1, 77, 1, 1, 2},
        {4095, 3968, -1024, 1, 1023, 31, 3, 31},
        {-200, 128, 4095, 0, 5, 31, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        SavedLocation l{};
        l.zone = 0x103, l.room = 0x102, l.scene = c.scene, l.floorLayer = c.layer;
        l.position = {c.x, 0, c.z};
        l.facing = c.facing;
        const SaveBlockPlacement p = PlacementFromLocation(l);
        EXPECT_EQ(p.zone, 3);
        EXPECT_EQ(p.room, 2);
        EXPECT_EQ(p.tileWord, uint16_t(c.layer << 13));
        // The fields must not overlap: tile x from bit 8, quarter from bit 13, ten bits of scene
        // from bit 16, tile z from bit 26. The second row gives 0x100 | 0x2000 | 0x4D0000 |
        // 0x8000000 = 0x084D2100.
        EXPECT_EQ(p.entryWord, c.tileX << 8 | c.quarter << 13 | uint32_t(c.scene) << 16 | c.tileZ << 26);
        EXPECT_EQ(p.doorWord, 0u);
    }
}

// Finishing needs both the saved room to be current and the player to have taken its stats from
// the save block. An early call is refused but keeps the resume pending, so it can be repeated.
TEST_F(ResumeTest, FinishWaitsForThePlayerOfTheSaveBlock) {
    LiveGame room(ValidBody(), false);
    ASSERT_TRUE(BeginResume(LoadedState()));
    EXPECT_EQ(FinishResume().ErrorText(), "the staged resume room/Tavrek spawn is not ready");
    EXPECT_TRUE(IsResumePending());
    ApplyPlayerSavedStats(&room.player);
    EXPECT_FALSE(IsLoadedFromSaveFlagSet());
    EXPECT_EQ(room.stats.hp, 90);
    // The player is ready by now, so the wrong room alone causes the second refusal.
    g_RoomScene.currentRoom = 1;
    EXPECT_EQ(FinishResume().ErrorText(), "the staged resume room/Tavrek spawn is not ready");
    g_RoomScene.currentRoom = 0;
    ASSERT_TRUE(FinishResume());
    EXPECT_FALSE(IsResumePending());
}

TEST_F(ResumeTest, FinishSetsTheClockAndGenerators) {
    LiveGame room(ValidBody(), false);
    SaveStateBody body = ValidBody();
    // At 60 ticks a second this is 60 * 60 * 60, exactly one hour, so the smaller units must all
    // read zero.
    body.playTicks = 216000;
    body.random.biosState = 0xCAFEF00D;
    body.random.movementState = 0x1234;
    body.sceneTimer = {1, 0, 3, 4, 5, 6, 7};
    ASSERT_TRUE(BeginResume(LoadedState(body)));
    ApplyPlayerSavedStats(&room.player);
    ASSERT_TRUE(FinishResume());
    EXPECT_EQ(g_PlayTime.hours, 1);
    EXPECT_EQ(g_PlayTime.minutes, 0);
    EXPECT_EQ(g_PlayTime.seconds, 0);
    EXPECT_EQ(g_PlayTime.frames, 0);
    EXPECT_EQ(GetRandomState(), 0xCAFEF00Du);
    // The saved movement state lands in the room AI's accumulator, separate from the main
    // generator checked above.
    EXPECT_EQ(GetRoomAiHeader()->randomAccumulator, 0x1234u);
    EXPECT_EQ(g_ScriptTimer.minutes, 6);
}

// A restart carries an entry record in place of a saved position. The destination comes from that
// entry, the clock starts at zero, and finishing leaves the player where the room entry put it.
TEST_F(ResumeTest, NewGameEntryStartsFreshAtTheEntry) {
    LiveGame room(ValidBody(), false);
    g_PlayTime = {10, 20, 30, 40};
    SaveState state{};
    SaveStateBody body = ValidBody();
    body.inventory.misc = {};
    // Order rows must not point at empty slots, so the misc rows are cleared together with the
    // misc items.
    body.inventoryOrder.misc = {};
    body.scriptFlags = {};
    body.scriptFlags[0] = 2, body.scriptFlags[1] = 1, body.scriptFlags[kFlagModeBit3Mirror] = 1;
    body.location = {};
    body.location.zone = 1;
    body.roomCache = {};
    state.body = body;
    state.hasNewGameEntry = 1;
    // The entry word holds tile x 1 and tile z 2, with its scene bits left at zero.
    state.newGameEntry = {1, 0, 0x0400, (1u << 8) | (2u << 26), 6, 0, 0, 0};
    ASSERT_TRUE(BeginResume(state));
    EXPECT_EQ(g_PendingResume.stateBody.location.scene, 5) << "the scene of the entry's room";
    EXPECT_EQ(g_PlayTime.hours, 0);
    EXPECT_EQ(g_PlayTime.frames, 0);
    EXPECT_EQ(g_SaveBlockPlacement.tileWord, 0x0400);
    // The word goes through unchanged. The scene found in the room is written to the pending
    // location and not into these bits.
    EXPECT_EQ(g_SaveBlockPlacement.entryWord, (1u << 8) | (2u << 26));
    EXPECT_EQ(g_SaveBlockPlacement.doorWord, 6u);

    // The session enters zone 1, room 0; nothing but the pending flag is touched.
    room.EnterRoom(g_PendingResume.stateBody.location);
    ApplyPlayerSavedStats(&room.player);
    // A marker value: finishing an ordinary save would move the player to the saved position, so
    // an untouched 1234 shows that this path does not.
    room.model->x = 1234;
    ASSERT_TRUE(FinishResume());
    EXPECT_FALSE(IsResumePending());
    EXPECT_EQ(room.model->x, 1234);

    // A cancelled restart gives the clock back.
    ASSERT_TRUE(BeginResume(state));
    CancelResume();
    EXPECT_EQ(g_PlayTime.hours, 0) << "the clock the second begin found";
    // The earlier cancel gave back zeros, which a cleared clock would also show. Nonzero values
    // prove that the clock is really restored; the last of the four is hours.
    g_PlayTime = {10, 20, 30, 40};
    ASSERT_TRUE(BeginResume(state));
    CancelResume();
    EXPECT_EQ(g_PlayTime.hours, 40);
}

TEST_F(ResumeTest, WithoutAnAudioDeviceTheOutputModeIsKeptInTheStatusWord) {
    g_TestSeams.audioConsumerReady = 0;
    LiveGame room(ValidBody(), false);
    SoundStatus() = 0x101;
    SaveStateBody body = ValidBody();
    body.settings.monoSound = 1;
    OV::Test::LogCapture log(Core::LogLevel::Warn);
    ASSERT_TRUE(BeginResume(LoadedState(body)));
    // The low bits go from stereo to mono while the 0x100 above them survives.
    EXPECT_EQ(SoundStatus(), 0x102u);
    EXPECT_TRUE(log.Has("audio consumer unavailable; keeping the mono output latch"));
    ApplyPlayerSavedStats(&room.player);
    ASSERT_TRUE(FinishResume());
}

// Adds nothing to the fixture; it gives the staging functions a suite name of their own.
class ResumeStagingTest : public ResumeTest {};

// The wrapper turns the result into a bool and keeps the text for later reading. A failed apply
// leaves the resume staged, cancelling does not erase the text, and a successful apply empties it.
TEST_F(ResumeStagingTest, AppliesOrKeepsTheFailureText) {
    LiveGame room(ValidBody(), false);
    EXPECT_EQ(IsNativeResumeStaged(), 0);
    ASSERT_TRUE(BeginResume(LoadedState()));
    EXPECT_EQ(IsNativeResumeStaged(), 1);
    {
        OV::Test::LogCapture log(Core::LogLevel::Info);
        EXPECT_FALSE(ApplyStagedResume());
        EXPECT_STREQ(GetLastResumeError(), "the staged resume room/Tavrek spawn is not ready");
        EXPECT_TRUE(log.Has("Native resume failed: the staged resume room/Tavrek spawn is not ready"));
    }
    {
        OV::Test::LogCapture log(Core::LogLevel::Info);
        CancelStagedResume();
        EXPECT_TRUE(log.Has("Cancelling a staged native resume"));
        EXPECT_STREQ(GetLastResumeError(), "the staged resume room/Tavrek spawn is not ready");
        EXPECT_EQ(IsNativeResumeStaged(), 0);
    }
    {
        OV::Test::LogCapture log(Core::LogLevel::Info);
        // Cancelling twice is harmless; the second call finds nothing pending and stays silent.
        CancelStagedResume();
        EXPECT_TRUE(log.Lines().empty()) << "nothing pending: nothing logged";
    }
    ASSERT_TRUE(BeginResume(LoadedState()));
    ApplyPlayerSavedStats(&room.player);
    EXPECT_TRUE(ApplyStagedResume());
    EXPECT_STREQ(GetLastResumeError(), "");
    ClearLastResumeError();
}

// The same flag is taken through zone entry twice, first without a resume and then with one
// pending. The first half shows that entry does clear it, which gives the second half its meaning.
TEST_F(ResumeStagingTest, ZoneEntryKeepsTheResumedLocalFlags) {
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    BuildZoneFileTable();
    SetScriptFlag(70, 3);
    g_RoomDestination = {kSavedZone, 0, 0, 0, 0, 0};
    EnterZone(kSavedZone);
    EXPECT_EQ(GetScriptFlag(70), 0) << "without a resume the zone's local flags are cleared";

    SaveStateBody body = ValidBody();
    body.scriptFlags[70] = 3;
    // The resume must already be pending when the zone is entered, because entry decides then
    // whether to clear the flags.
    ASSERT_TRUE(BeginResume(LoadedState(body)));
    EnterZone(kSavedZone);
    EXPECT_EQ(GetScriptFlag(70), 3);
}

// The session's own room entry applies the staged resume before the room's events run.
TEST_F(ResumeStagingTest, RoomEntryFinishesTheStagedResume) {
    // Static so that the hook, a lambda without captures, can reach it. It is cleared first
    // because a static outlives a repeated run of the test.
    static std::vector<std::string> refusals;
    refusals.clear();
    g_TestSeams.roomDataFailure = [](const std::string& message) { refusals.push_back(message); };
    InitGameHeap(GetGameHeapArena(), kGameHeapArenaBytes);
    BuildZoneFileTable();
    SaveStateBody body = ValidBody();
    body.random.biosState = 0x31415926;
    body.roomCache[0].actors[0].hidden = 1;  // placement 1's enemy was defeated
    ASSERT_TRUE(BeginResume(LoadedState(body)));
    // The session: the room of the save block, the player made from the save block.
    std::memcpy(&g_RoomDestination, &g_SaveBlockPlacement, sizeof g_RoomDestination);
    LiveGame session(body, false);
    // The stats go in before the room is entered, since finishing inside the room entry is refused
    // until the player has them.
    ApplyPlayerSavedStats(&session.player);
    g_RoomSections = {};
    g_RoomScene.lastAreaCode = 0;
    EnterZone(g_RoomDestination.zone);
    EnterRoom(g_RoomDestination.room);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(refusals.empty()) << refusals.front();
    // No finish is called in this test; the room entry itself must have done it.
    EXPECT_FALSE(IsResumePending());
    EXPECT_STREQ(GetLastResumeError(), "");
    EXPECT_EQ(GetRandomState(), 0x31415926u);
    EXPECT_EQ(session.model->x, 200);
    EXPECT_EQ(session.stats.hp, 90);
    // Entered from another area, the room kept the loaded game's cache for its placements.
    ASSERT_EQ(g_RoomPlacements.count, 2u);
    EXPECT_EQ(g_RoomPlacements.records[1].bytes[2], 1) << "the saved room cache was cleared before the placements";
}

// A live game with its own value in every field it saves.
void MakeDistinctLiveGame(LiveGame& live) {
    ActorStats& s = live.stats;
    s.strength = {31, 27}, s.intelligence = {22, 21}, s.agility = {17, 16};
    s.risk = 45, s.recovery = 12, s.statuses = 0x40010;
    s.statusTimers = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 6; ++i) {
        s.bodyParts[i].maximumHp = int16_t(20 + i), s.bodyParts[i].hp = int16_t(10 + i);
        // Some of these numbers are negative to catch a loss of sign. For part 5 the seventh
        // element value is -7 - 5 = -12, which the round trip looks up by name.
        s.bodyParts[i].classValues = {int16_t(i), 2, 3, -4};
        s.bodyParts[i].elementValues = {1, 2, 3, 4, 5, 6, int16_t(-7 - i), 8};
    }
    // This is wear on the equipped weapon's live stats, not on the inventory blade. Capture has to
    // carry it back to the blade.
    s.weapon.dp = 44;
    live.player.stance = 1;
    live.model->previousFacing = 2048;
    live.model->previousTilePosition = 2 | 1u << 8 | 1u << 16;
    live.model->savedPlacement = 1 | 0u << 8 | 2u << 16 | 0x30u << 24;
    live.model->facing = 3072;
    g_FieldCamera.targetYaw = 1024, g_FieldCamera.trackingSpeed = 9, g_FieldCamera.rotationSpeed = 8;
    g_FieldCamera.zoomVelocity = -3, g_FieldCamera.mode = 2;
    g_ViewContext.angles = {-300, 1500, 0, 0};
    // The remainder by 251 keeps the values within a byte. Starting at 2 in steps of 5 misses flag
    // 0, which is set separately below.
    for (int32_t i = 2; i < 1088; i += 5) SetScriptFlag(i, (i * 7) % 251);
    SetScriptFlag(0, 3);
    for (int32_t i = 0; i < 256; i += 9) g_ActionTable.records[i].knownFlags = kActionKnownBit;
    g_OptionSettings.monoSound = 1, g_OptionSettings.vibration = 1, g_OptionSettings.sourceSaveKey = 0xABCDEF;
    g_MapProgressBitmap[7] = 0x13579BDF;
    g_VisitedRoomBitmap = 0xFEDCBA9876543210ull;
    g_ScoreRecord.titles = 3, g_ScoreRecord.clearCount = 2, g_ScoreRecord.defeatedEnemies[4] = 0x55;
    g_Arts.learned[2] = 1, g_Arts.weaponKills[3] = 40;
    g_PlayTime = {12, 34, 56, 78};
    g_ScriptTimer = {1, 0, 2, 3, 4, 5, 6};
    SeedRandom(0x2468ACE0);
    g_QuickRandomState = 0x11223344;
    g_RandomShuffleTable.entries[50] = 777;
    g_RandomShuffleTable.index = 60;
    g_AiRandomAccumulator = 0x5566;
    live.AddActor(3, 1).stats->hp = 33;
}

// Captures a live game, writes it as a document, decodes it into a reset session and captures
// again. The spot checks come first, since they tell which field was lost; the byte comparison at
// the end covers the rest.
TEST_F(ResumeTest, RoundTripThroughTheDocumentRestoresTheLiveGame) {
    SaveStateBody original = ValidBody();
    original.tavrek.hp = 77;
    SaveStateBody captured{};
    {
        LiveGame live(original);
        MakeDistinctLiveGame(live);
        Core::Result<SaveStateBody> body = CaptureGameplayState(original.storage);
        ASSERT_TRUE(body) << body.ErrorText();
        // The body is copied out because the live game and the capture result both end with this
        // block.
        captured = *body;
    }
    SaveState state{};
    state.body = captured;
    state.generation = 2;
    state.savedUnixMs = 1700000000000;
    Core::Result<std::string> document = BuildSaveDocument(state);
    ASSERT_TRUE(document) << document.ErrorText();
    Core::Result<SaveState> decoded = DecodeSaveDocument(*document);
    ASSERT_TRUE(decoded) << decoded.ErrorText();

    // A restarted session: the live records are the new game's.
    ResetAllGameState();
    // The reset comes after SetUp, so the audio seam and the content store are set up again here.
    // The files are still in the temporary folder.
    g_TestSeams.audioConsumerReady = 1;
    ASSERT_TRUE(Content::LoadContentStore(dir_.Path()));
    ASSERT_TRUE(BeginResume(*decoded));
    // The session enters the room of the save block and creates the player from it.
    SavedLocation entered{};
    entered.zone = g_SaveBlockPlacement.zone;
    entered.room = g_SaveBlockPlacement.room;
    // Reads the scene back from the ten bits at position 16, the reverse of how the placement
    // packs it.
    entered.scene = uint16_t((g_SaveBlockPlacement.entryWord >> 16) & 0x3FF);
    LiveGame session(original, false);
    session.EnterRoom(entered);
    session.Equip();
    // The saved enemy needs a counterpart in the new session before the resume is finished and the
    // game captured again.
    Actor& enemy = session.AddActor(3, 1);
    ApplyPlayerSavedStats(&session.player);
    ASSERT_TRUE(FinishResume());

    EXPECT_EQ(session.stats.hp, 77);
    EXPECT_EQ(session.stats.strength.current, 31);
    EXPECT_EQ(session.stats.statusTimers[7], 8);
    EXPECT_EQ(session.stats.bodyParts[5].elementValues[6], -12);
    EXPECT_EQ(session.player.stance, 1u);
    EXPECT_EQ(session.model->facing, 3072);
    EXPECT_EQ(session.model->savedPlacement, 1u | 2u << 16 | 0x30u << 24);
    EXPECT_EQ(g_FieldCamera.targetYaw, 1024);
    EXPECT_EQ(g_PlayTime.hours, 78);
    EXPECT_EQ(GetRandomState(), 0x2468ACE0u);
    EXPECT_EQ(g_RandomShuffleTable.index, 60);
    EXPECT_EQ(g_AiRandomAccumulator, 0x5566u);
    EXPECT_EQ(g_VisitedRoomBitmap, 0xFEDCBA9876543210ull);
    EXPECT_EQ(g_ScoreRecord.defeatedEnemies[4], 0x55u);
    EXPECT_EQ(g_Inventory.blades[0].dp, 44) << "the live wear travelled with the blade";

    // Every saved field of the resumed game captures as it was saved.
    enemy.stats->hp = 33;
    Core::Result<SaveStateBody> again = CaptureGameplayState(original.storage);
    ASSERT_TRUE(again) << again.ErrorText();
    SaveStateBody expected = decoded->body;
    expected.tavrek.headWord = 1;  // not carried by the document
    // The comparison takes in the whole structure, so a field added to the body is covered without
    // touching this test.
    EXPECT_EQ(std::memcmp(&*again, &expected, sizeof expected), 0);
    EXPECT_EQ(std::memcmp(&*again, &captured, sizeof captured), 0);
}

}  // namespace
}  // namespace OV::Game::Save
