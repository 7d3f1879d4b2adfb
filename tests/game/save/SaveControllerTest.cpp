/*
 * Drives the load, save, container and ending-clear requests one poll at a time against slot files
 * in a temporary folder. A request begins with a non-zero argument and reads its page on the next
 * poll. It then goes from selecting through confirming and executing to a result, with the buttons
 * taken from g_Pads. A poll returns 0 while the request goes on, 1 when it has succeeded and -1
 * when it is left. The tests read progress from g_NativeSlotCache, the prompt buffer and other
 * globals, which is why SetUp starts with ResetAllGameState. The last test covers changing and
 * dropping the save folder.
 */
#include "game/save/SaveController.h"

#include "content/ContentStore.h"
#include "game/base/FileLoad.h"
#include "game/base/InGameState.h"
#include "game/base/OptionSettings.h"
#include "game/base/PadBits.h"
#include "game/base/Pads.h"
#include "game/base/ScriptFlags.h"
#include "game/base/TestSeams.h"
#include "game/combat/Inventory.h"
#include "game/save/NativeSaves.h"
#include "game/save/Resume.h"
#include "game/save/ResumeStaging.h"
#include "game/save/SaveScreenWindows.h"
#include "game/save/SaveStateBody.h"
#include "game/session/GameServices.h"
#include "support/Fifo.h"
#include "support/LogCapture.h"
#include "support/SaveStateBuilder.h"
#include "support/TempDir.h"
#include "tests/game/save/SaveSamples.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace OV::Game::Save {
namespace {

// A broken invariant logs at error before it aborts: shown on the console whatever an
// earlier test left the log levels at.
[[maybe_unused]] void LogToConsole() {
    Core::SetLogLevel(Core::LogLevel::Error);
    Core::SetConsoleLogLevel(Core::LogLevel::Error);
    Core::SetLogChannels("*");
}

// The prompt buffer read back as ASCII.
std::string PromptText() {
    std::string out;
    for (uint8_t c : g_NativeSaves.prompt) {
        // Code 231 ends the text. Digits start at 0, capitals at 10 and small letters at 36, so 27
        // reads as 'A' + 17 = 'R' and 40 as 'a' + 4 = 'e'. A code outside the handled ones becomes
        // '?', which makes it show up in a failed comparison.
        if (c == 231) break;
        if (c <= 9) out += char('0' + c);
        else if (c <= 35) out += char('A' + c - 10);
        else if (c <= 61) out += char('a' + c - 36);
        else if (c == 143) out += ' ';
        else if (c == 158) out += ':';
        else if (c == 161) out += '/';
        else if (c == 167) out += '-';
        else out += '?';
    }
    return out;
}

// Gives each test reset globals, a loaded content store and a save folder of its own. Content and
// saves live in separate temporary folders, so slot files never mix with the content files.
class SaveControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllGameState();
        // The content the saved states are checked against (zone 1 for the clear game).
        OV::Test::RoomDataFolder data;
        OV::Test::SaveFixture::WriteSaveContent(data);
        // EndingClearSaveTest::Stage places its cleared game in zone 1, so that zone needs a room
        // here besides the content for the usual valid body.
        data.AddZone(1, {}, {OV::Test::BuildRoomFile(OV::Test::SaveRoomSpec(2, 3, 5))});
        data.Write(content_.Path());
        ASSERT_TRUE(Content::LoadContentStore(content_.Path()));
        std::copy(OV::Test::SaveFixture::kItemBounds.begin(), OV::Test::SaveFixture::kItemBounds.end(), g_ItemIdBounds);
        SetNativeSaveDirectory(dir_.Path());
    }

    // A valid document in the slot (its scene has no area map: its summary is unavailable).
    void Put(int32_t slot, uint64_t generation = 3) {
        auto state = std::make_unique<SaveState>();
        state->body = OV::Test::SaveFixture::ValidBody();
        // The generation is what sets two documents from this helper apart. A test can store a
        // second one with another number to change a slot's file while a request is open.
        state->generation = generation;
        state->savedUnixMs = 1000;
        ASSERT_TRUE((*OpenNativeSaves())->Store(slot, *state, false).Ok());
    }
    // One poll with the buttons newly pressed.
    int32_t Poll(uint32_t pressed = 0, int32_t (*entry)(int32_t) = PollNativeLoad) {
        // The press is visible to exactly one call and repeat is cleared, so a test that needs a
        // repeat must set g_Pads.repeat and call the entry function itself. The argument 0
        // continues the request that is already running.
        g_Pads.pressed = pressed;
        g_Pads.repeat = 0;
        const int32_t r = entry(0);
        g_Pads.pressed = 0;
        return r;
    }
    // Begins a request and reads its first page.
    void Begin(int32_t (*entry)(int32_t), int32_t begin = 1) {
        // The first call only starts the request and the second one reads the files, so after
        // Begin a page is ready for input. A failed ASSERT in here leaves this helper but not the
        // calling test.
        ASSERT_EQ(entry(begin), 0);
        ASSERT_EQ(Poll(0, entry), 0);
    }
    const NativeSlotCache& C() const { return g_NativeSlotCache; }
    Content::ScopedContentStore scope_;
    OV::Test::TempDir content_;
    OV::Test::TempDir dir_;
};

TEST_F(SaveControllerTest, PageFollowsTheLastSelectedSlot) {
    struct Case {
        int32_t last, first, row;
    };
    // The page has three rows and tries to show the last slot in the middle: slot 50 gives first
    // slot 49 and row 1. At the ends it stays within slots 0 to 99, so slot 0 lands in row 0 and
    // slot 99 in row 2 of the page starting at 97.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{50, 49, 1}, Case{98, 97, 1}, Case{99, 97, 2}}) {
        g_LastSelectedSlot = c.last;
        Begin(PollNativeLoad);
        EXPECT_EQ(C().firstSlot, c.first) << c.last;
        EXPECT_EQ(C().cursorRow, c.row) << c.last;
        EXPECT_EQ(C().state, kSaveSelectingFile);
        EXPECT_EQ(C().page[size_t(c.row)].slot, c.last);
    }
}

TEST_F(SaveControllerTest, CursorWrapsAndCachedPagesAreNotReadAgain) {
    OV::Test::LogCapture log(Core::LogLevel::Debug, "*");
    Begin(PollNativeLoad);
    EXPECT_EQ(Poll(kPadUp), 0);  // slot 0 -> 99 on the page 97..99, read on the next poll
    EXPECT_EQ(C().state, kSaveReadingFiles);
    EXPECT_EQ(PromptText(), "Reading save files");
    Poll();
    EXPECT_EQ(C().firstSlot, 97);
    EXPECT_EQ(C().cursorRow, 2);
    // Moving to an uncached page needed an extra poll in the reading state. Here the state is back
    // to selecting within the same poll because slots 0 to 2 were read by Begin.
    EXPECT_EQ(Poll(kPadDown), 0);  // back to slot 0: its page is cached
    EXPECT_EQ(C().state, kSaveSelectingFile);
    EXPECT_EQ(C().firstSlot, 0);
    EXPECT_EQ(C().cursorRow, 0);
    const auto lines = log.Messages(Core::LogLevel::Debug, "save.perf");
    ASSERT_FALSE(lines.empty());
    // Comparing rfind at position 0 with 0 is a starts-with test. It leaves out the measured time
    // at the end of the line, which differs from run to run.
    EXPECT_EQ(lines.back().rfind("ReadFiles first_slot=0 cache_hits=3 total_us=", 0), 0u) << lines.back();
    EXPECT_EQ(Poll(kPadCross), -1);
    EXPECT_EQ(C().state, kSaveIdle);
}

TEST_F(SaveControllerTest, RefusedSlotsShowTheirPromptAndAcknowledgingReadsThePageAgain) {
    Begin(PollNativeLoad);
    EXPECT_EQ(Poll(kPadCircle), 0);  // slot 0 is empty: nothing to load
    EXPECT_EQ(C().state, kSaveShowingResult);
    EXPECT_EQ(PromptText(), "No usable native save");
    // Acknowledging a refusal does not end the request, so the poll returns 0. The page is read by
    // the poll after it.
    EXPECT_EQ(Poll(kPadCross), 0);
    EXPECT_EQ(C().state, kSaveReadingFiles);
    Poll();
    EXPECT_EQ(C().state, kSaveSelectingFile);
}

TEST_F(SaveControllerTest, OneSlotWithoutSummaryKeepsThePageLoadable) {
    OV::Test::LogCapture log(Core::LogLevel::Info, "*");
    Put(1);
    Begin(PollNativeLoad);
    EXPECT_EQ(C().state, kSaveSelectingFile);  // not ended with -1
    EXPECT_EQ(C().page[1].status, SlotStatus::Valid);
    // A missing summary is marked by picture -1 and an invalid room name, while the slot's status
    // stays Valid. Whether a slot can be loaded thus does not depend on its summary.
    EXPECT_EQ(C().summaries[1].picture, -1);
    EXPECT_FALSE(IsValidRoomName(C().summaries[1].roomName.data(), 32));
    EXPECT_TRUE(log.Has(Core::LogLevel::Warn, "Native slot 1: save summary: unsupported map scene"));
}

// A slot file that is a folder or a FIFO fails as an unreadable file does: its good
// backup is offered, and it keeps neither its page nor the other slots from loading.
TEST_F(SaveControllerTest, ASlotPathThatIsNoFileOffersItsBackupAndLeavesTheOtherSlotsLoadable) {
    namespace fs = std::filesystem;
    const fs::path slot0 = dir_.Path() / "slot00.ovsave", slot1 = dir_.Path() / "slot01.ovsave";
    Put(0);
    // The path is copied first because concat changes the object it is called on, and slot0 is
    // still needed for the folder created next.
    fs::rename(slot0, fs::path(slot0).concat(".bak"));
    fs::create_directory(slot0);
    // Opening a FIFO for reading normally blocks until a writer appears, so the file type has to
    // be checked before opening or this test would hang. The slot has no backup, hence Invalid
    // without a record below.
    OV::Test::MakeFifo(slot1);
    Put(2);
    Begin(PollNativeLoad);
    ASSERT_EQ(C().state, kSaveSelectingFile) << PromptText();
    EXPECT_EQ(C().page[0].status, SlotStatus::BackupAvailable);
    EXPECT_TRUE(C().page[0].hasRecord);
    // The reason why the main file failed is kept in the text even though the backup supplied a
    // usable record.
    EXPECT_EQ(C().page[0].text, fmt::format("Inspect '{}': not a regular file", slot0.string()));
    EXPECT_EQ(C().page[1].status, SlotStatus::Invalid);
    EXPECT_FALSE(C().page[1].hasRecord);
    EXPECT_EQ(C().page[2].status, SlotStatus::Valid);
}

TEST_F(SaveControllerTest, AFileReplacedBeforeConfirmingIsNeitherLoadedNorWritten) {
    Put(0);
    Begin(PollNativeLoad);
    Poll(kPadCircle);
    EXPECT_EQ(C().state, kSaveConfirming);
    EXPECT_EQ(PromptText(), "Load selected game");
    // The confirmation choice follows repeat, not pressed, so the Poll helper cannot move it. Down
    // brings it to 1, the choice that the next Circle carries out.
    g_Pads.repeat = kPadDown;
    PollNativeLoad(0);
    g_Pads.repeat = 0;
    EXPECT_EQ(C().confirmChoice, 1);
    // The page was read with generation 3, and the slot now holds generation 9. The request must
    // notice this by itself, since nothing tells it about the write.
    Put(0, 9);  // another game lands in the slot meanwhile
    Poll(kPadCircle);
    EXPECT_EQ(C().state, kSaveExecuting);
    // Confirming only enters the executing state. The work, and with it the check for a changed
    // file, happens on this following poll.
    EXPECT_EQ(Poll(), 0);
    EXPECT_EQ(C().state, kSaveShowingResult);
    EXPECT_EQ(PromptText(), "File changed - select again");
    EXPECT_EQ(C().result, 0);
}

TEST_F(SaveControllerTest, ALoadStagesItsResumeAndAFailedPreparationReturnsToTheList) {
    Put(0);
    // Takes a new load request up to the executing state and stops there, so the caller makes the
    // deciding poll and sees its return value.
    auto confirm = [&] {
        Begin(PollNativeLoad);
        Poll(kPadCircle);
        g_Pads.repeat = kPadUp;
        PollNativeLoad(0);
        g_Pads.repeat = 0;
        Poll(kPadCircle);
    };
    confirm();
    EXPECT_EQ(Poll(), 1);  // prepared: the restarted session applies it
    EXPECT_EQ(C().state, kSaveIdle);
    EXPECT_TRUE(IsResumePending());
    // The loaded body waits in g_PendingResume. The zone shows that it came from the slot's
    // document.
    EXPECT_EQ(g_PendingResume.stateBody.location.zone, OV::Test::SaveFixture::kSavedZone);

    confirm();
    // The resume from the first load is still pending, so this failure needs no damaged file. The
    // poll returns 0 and not -1 because the request stays open to show its message.
    EXPECT_EQ(Poll(), 0);  // a second preparation is refused while one is pending
    EXPECT_EQ(PromptText(), "Load failed - game unchanged");
    EXPECT_EQ(Poll(kPadCircle), 0);
    EXPECT_EQ(C().state, kSaveReadingFiles);
    CancelResume();
    EXPECT_FALSE(IsResumePending());
}

TEST_F(SaveControllerTest, ContainerRequestOnAnEmptySlotGivesAnEmptyContainer) {
    // A non-empty container is put in place first. Otherwise the emptiness check at the end would
    // pass even if the request had changed nothing.
    g_NativeSaves.selectedContainer.misc[0].definition = 7;
    Begin(PollContainerRequest);
    // The press stays set after this direct call, but the next Poll overwrites it, so the cursor
    // moves down just once.
    g_Pads.pressed = kPadDown;
    PollContainerRequest(0);  // to slot 1
    Poll(kPadCircle, PollContainerRequest);
    EXPECT_EQ(PromptText(), "Use empty container");
    g_Pads.repeat = kPadUp;
    PollContainerRequest(0);
    g_Pads.repeat = 0;
    Poll(kPadCircle, PollContainerRequest);
    // An empty slot is a valid answer here, unlike in a load request: the poll returns 1 and the
    // container counts as selected.
    EXPECT_EQ(Poll(0, PollContainerRequest), 1);
    EXPECT_EQ(C().state, kSaveIdle);
    EXPECT_EQ(g_NativeSaves.containerSelected, 1);
    EXPECT_TRUE(ContainerImageIsEmpty(GetSelectedContainer()));
    EXPECT_NE(g_OptionSettings.optionFlags & kOptionContainerEmpty, 0);
    EXPECT_EQ(g_LastSelectedSlot, 1);
}

TEST_F(SaveControllerTest, AContainerIsWrittenBackOnlyIntoItsOwnFile) {
    // The selected container belongs to the last selected slot, so slot 0 is its file in this
    // test.
    g_LastSelectedSlot = 0;
    g_NativeSaves.containerSelected = 1;
    // Beginning with 2 starts the write-back of a container, which the next check sees as
    // containerTransaction. The default of 1 starts an ordinary save.
    Begin(PollNativeSave, 2);
    EXPECT_EQ(C().containerTransaction, 1);
    g_Pads.pressed = kPadDown;
    PollNativeSave(0);  // slot 1: not the container's file
    Poll(kPadCircle, PollNativeSave);
    // The wrong slot is refused as soon as it is chosen, without a confirmation step.
    EXPECT_EQ(C().state, kSaveShowingResult);
    EXPECT_EQ(C().result, 0);
    EXPECT_EQ(PromptText(), "Select the container file");
}

TEST_F(SaveControllerTest, SavingNeedsAnEnabledSavePointOrTheClearGameState) {
    // The session is active but no save point is enabled, so the missing save point is the
    // condition under test.
    g_Session.inGameSessionActive = true;
    Begin(PollNativeSave);
    Poll(kPadCircle, PollNativeSave);
    EXPECT_EQ(PromptText(), "Save to selected file");
    g_Pads.repeat = kPadUp;
    PollNativeSave(0);
    g_Pads.repeat = 0;
    Poll(kPadCircle, PollNativeSave);
    // The slot can be chosen and confirmed as usual, and the refusal comes only when the save
    // executes. The missing file proves that nothing was written before the check.
    Poll(0, PollNativeSave);
    EXPECT_EQ(PromptText(), "Save failed - see log");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "slot00.ovsave"));
}

// The clear-game save after the ending: needs no save point and no gameplay.
class EndingClearSaveTest : public SaveControllerTest {
protected:
    void Stage(uint32_t sourceGeneration, uint16_t cumulative) {
        // A cleared game's restart state: the first round's flags, nothing campaign-bound kept.
        auto state = std::make_unique<SaveState>();
        // Starts from the valid body and clears what a restart does not carry over. The flags are
        // wiped before the three kept ones are set, so that order matters.
        SaveStateBody body = OV::Test::SaveFixture::ValidBody();
        body.inventory.misc = {};
        body.inventoryOrder.misc = {};
        body.scriptFlags = {};
        body.scriptFlags[0] = 2, body.scriptFlags[1] = 1;
        body.scriptFlags[kFlagModeBit3Mirror] = 1;
        body.location = {};
        body.location.zone = 1;
        body.camera = {};
        body.roomCache = {};
        state->body = body;
        state->hasNewGameEntry = 1;
        state->newGameEntry.zone = 1;
        state->newGameEntry.conditionWord = (1u << 8) | (2u << 26);
        // These two values go into state->body because the local body was already copied there.
        // Setting them on the local one at this point would have no effect.
        state->body.settings.sourceSaveGeneration = sourceGeneration;
        state->body.settings.cumulativeSaves = cumulative;
        // The save request needs both the state and the staged mark. Without the mark it ends as
        // in NothingStagedEndsTheRequestAtOnce.
        g_NativeSaves.endingClearState = *state;
        g_NativeSaves.endingClearStaged = 1;
    }
    // Saves into slot `slot` from a page starting at it.
    void SaveInto(int32_t slot) {
        // The last selected slot decides where the cursor starts, so Circle can choose the slot
        // without any cursor moves.
        g_LastSelectedSlot = slot;
        Begin(PollEndingClearSave);
        Poll(kPadCircle, PollEndingClearSave);
        g_Pads.repeat = kPadUp;
        PollEndingClearSave(0);
        g_Pads.repeat = 0;
        Poll(kPadCircle, PollEndingClearSave);
        // This poll does the saving and leaves the result on screen. The caller reads the prompt
        // and still has to acknowledge it.
        Poll(0, PollEndingClearSave);
    }
    Core::Result<SlotLoadResult> Slot(int32_t slot) { return (*OpenNativeSaves())->LoadSlot(slot); }
};

TEST_F(EndingClearSaveTest, WritesGenerationOneThenRaisesAnExistingGeneration) {
    // The source generation goes from 6 to 7, while the cumulative count of 9,999 is already at
    // its limit and must stay there.
    Stage(6, 9999);
    SaveInto(4);
    EXPECT_EQ(PromptText(), "Save complete");
    EXPECT_EQ(Poll(kPadCircle, PollEndingClearSave), 1);
    Core::Result<SlotLoadResult> written = Slot(4);
    ASSERT_TRUE(written.Ok());
    ASSERT_EQ(written->status, SlotStatus::Valid);
    EXPECT_EQ(written->record.generation, 1u);
    EXPECT_EQ(written->record.body.settings.sourceSaveGeneration, 7u);
    EXPECT_EQ(written->record.body.settings.cumulativeSaves, 9999);
    EXPECT_EQ(written->record.body.settings.currentGameSaves, 0);  // not counted for a clear-game save
    EXPECT_EQ(g_OptionSettings.sourceSaveGeneration, 7u);
    EXPECT_EQ(g_LastSelectedSlot, 4);
    EXPECT_EQ(g_SavedInRequest, 1);
    EXPECT_TRUE(HasNativeSaveCommitted());

    // An occupied slot continues its own numbering, so generation 7 becomes 8, whereas the empty
    // slot 4 started at 1. The new cumulative count of 10 lies below the limit and therefore shows
    // the increase to 11.
    Put(8, 7);
    Stage(6, 10);
    SaveInto(8);
    EXPECT_EQ(PromptText(), "Save complete");
    EXPECT_EQ(Slot(8)->record.generation, 8u);
    EXPECT_EQ(Slot(8)->record.body.settings.cumulativeSaves, 11);
}

TEST_F(EndingClearSaveTest, CounterAndClockLimitsRefuseTheSave) {
    // Adding one to the largest 32-bit source generation would wrap to 0. The save is refused
    // instead and no file is left behind.
    Stage(std::numeric_limits<uint32_t>::max(), 1);
    SaveInto(2);
    EXPECT_EQ(PromptText(), "Save failed - see log");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "slot02.ovsave"));

    Stage(1, 1);
    // Counters staged as 1 rule out the first cause, so the negative clock value alone must make
    // this save fail.
    g_TestSeams.saveClock = []() -> int64_t { return -10000; };
    Poll(kPadCircle, PollEndingClearSave);  // acknowledge, re-read
    SaveInto(2);
    EXPECT_EQ(PromptText(), "Save failed - see log");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "slot02.ovsave"));
}

TEST_F(EndingClearSaveTest, NothingStagedEndsTheRequestAtOnce) {
    g_NativeSaves.endingClearError = "no pending inputs";
    // The entry is called directly because Begin would poll once more for a page. With nothing
    // staged, the result appears on the very first call.
    EXPECT_EQ(PollEndingClearSave(1), 0);
    EXPECT_EQ(C().state, kSaveShowingResult);
    EXPECT_EQ(PromptText(), "No ending clear save available");
    // There is no slot list to return to, so acknowledging this result ends the request with -1.
    EXPECT_EQ(Poll(kPadCross, PollEndingClearSave), -1);
}

}  // namespace
}  // namespace OV::Game::Save

#include "game/save/Resume.h"

namespace OV::Game::Save {
namespace {

TEST_F(SaveControllerTest, TheFolderIsSetAtStartAndDroppedAtTeardown) {
    ASSERT_TRUE(OpenNativeSaves().Ok());
    g_ResumePending = 1;
    // The statement runs in a child process, so neither the raised log settings nor the abort
    // reach this test. The extra parentheses keep the macro from splitting the statement at its
    // comma.
    EXPECT_DEATH((LogToConsole(), SetNativeSaveDirectory(dir_ / "other")), "Cannot change save directory during resume");
    // The pending mark has to be cleared before the folder can be changed in this process.
    g_ResumePending = 0;
    SetNativeSaveDirectory(dir_ / "other");
    // Changing the folder drops the opened storage, so the next OpenNativeSaves works on the new
    // folder and not on the old one.
    EXPECT_FALSE(g_NativeSaves.storage.has_value());
    ASSERT_TRUE(OpenNativeSaves().Ok());
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "other"));
    // Setting a prompt first gives the teardown a help text pointer to drop.
    SetSavePromptText("Select a file");
    ShutdownNativeSaves();
    EXPECT_FALSE(g_NativeSaves.directory.has_value());
    EXPECT_FALSE(g_NativeSaves.storage.has_value());
    EXPECT_EQ(g_MenuSaveScreen.helpText, nullptr);  // the prompt buffer's pointer is dropped
}

}  // namespace
}  // namespace OV::Game::Save
