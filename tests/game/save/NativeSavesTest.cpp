/*
 * Exercises the shared native-save state: the prompt line, the test for an empty container, the
 * opening of the save folder, and the selected container with the ending's staged save. The tests
 * act on the global g_NativeSaves and read its fields directly. Folder tests replace the user-data
 * source first, because opening asks that source for the base path.
 */
#include "game/save/NativeSaves.h"

#include "core/PathText.h"
#include "game/save/SaveScreenWindows.h"
#include "game/session/GameServices.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tests/game/save/SaveSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OV::Game::Save {
namespace {

// A broken invariant logs at error before it aborts: shown on the console whatever an
// earlier test left the log levels at.
[[maybe_unused]] void LogToConsole() {
    // Called inside the death-test statement, so the log levels change in the dying child process
    // and not in the test run itself. The expected text is matched against the child's error
    // output, which is why the console has to show it.
    Core::SetLogLevel(Core::LogLevel::Error);
    Core::SetConsoleLogLevel(Core::LogLevel::Error);
    Core::SetLogChannels("*");
}

class NativeSavesTest : public ::testing::Test {
protected:
    // Copies the first n bytes, so n must not exceed the prompt buffer.
    std::vector<uint8_t> Prompt(size_t n) const { return {g_NativeSaves.prompt.begin(), g_NativeSaves.prompt.begin() + n}; }
    OV::Test::TempDir dir_;
};

Core::Result<std::filesystem::path> NoUserData() { return Core::MakeError("no preference path"); }

TEST_F(NativeSavesTest, PromptTextBecomesGameTextForTheRequestsScreenSet) {
    SetSavePromptText("Reading save files");
    // Digits map to 0-9, capitals start at 10 and small letters at 36, so R is 10 + 17 = 27. A
    // space is 143, and 231 ends the text.
    const std::vector<uint8_t> codes{27, 40, 36, 39, 44, 49, 42, 143, 54, 36, 57, 40, 143, 41, 44, 47, 40, 54, 231};
    EXPECT_EQ(Prompt(19), codes);
    // The screen points at the shared buffer itself, so later prompts overwrite the text it shows.
    EXPECT_EQ(g_MenuSaveScreen.helpText, g_NativeSaves.prompt.data());
    EXPECT_EQ(g_TitleSaveScreen.helpText, nullptr);

    SetSavePromptSet(1);
    SetSavePromptText("0:9/Z-z");
    EXPECT_EQ(Prompt(8), (std::vector<uint8_t>{0, 158, 9, 161, 35, 167, 61, 231}));
    EXPECT_EQ(g_TitleSaveScreen.helpText, g_NativeSaves.prompt.data());

    const std::string line(48, 'A');
    SetSavePromptText(line);
    // Forty-eight characters fill indices 0 to 47, and the terminator still needs index 48.
    EXPECT_EQ(g_NativeSaves.prompt[47], 10);
    EXPECT_EQ(g_NativeSaves.prompt[48], 231);
}

TEST_F(NativeSavesTest, PromptsOutsideTheLineRulesAreProgrammingErrors) {
    EXPECT_DEATH((LogToConsole(), SetSavePromptText(std::string(49, 'A'))), "Native save prompt exceeds one game text line");
    EXPECT_DEATH((LogToConsole(), SetSavePromptText("Saved.")), "Unsupported native save label character");
}

TEST_F(NativeSavesTest, ContainerIsEmptyOnlyWithoutAnyIdentifyingField) {
    auto image = std::make_unique<ContainerImage>();
    EXPECT_TRUE(ContainerImageIsEmpty(*image));
    reinterpret_cast<uint8_t*>(&image->weapons[3])[0] = 5;  // byte 0 is not the weapon's identity
    EXPECT_TRUE(ContainerImageIsEmpty(*image));
    struct Case {
        const char* what;
        size_t offset;
    };
    // Offsets are written out as raw bytes, so they pin the layout as well: 192 gems of 28 bytes
    // run from 8960 to 14336, where misc begins. The high-byte rows set just the upper half of a
    // 16-bit ID, which must count too.
    const Case cases[] = {{"weapon byte 1", 1},
                          {"shield byte 4", 1024 + 4},
                          {"blade byte 0", 2560},
                          {"grip high byte", 5376 + 1},
                          {"armor byte 0", 6400 + 40},
                          {"gem high byte", 8960 + 28 * 191 + 1},
                          {"last misc entry", 14336 + 4 * 255 + 1}};
    for (const Case& c : cases) {
        auto one = std::make_unique<ContainerImage>();
        reinterpret_cast<uint8_t*>(one.get())[c.offset] = 1;
        EXPECT_FALSE(ContainerImageIsEmpty(*one)) << c.what;
    }
}

TEST_F(NativeSavesTest, WithoutAFolderEveryOpenFailsAndInspectionStillOffersContinue) {
    OV::Test::LogCapture log(Core::LogLevel::Info, "*");
    SetUserDataSource(NoUserData);
    EXPECT_EQ(OpenNativeSaves().ErrorText(), "no preference path");
    // Asking again must give the same error, so a failed open is not remembered as done.
    EXPECT_EQ(OpenNativeSaves().ErrorText(), "no preference path");
    // An unreadable folder is logged but still answers true.
    EXPECT_TRUE(InspectNativeSaves());
    EXPECT_TRUE(log.Has("Cannot inspect native saves: no preference path"));
}

TEST_F(NativeSavesTest, UserDataFolderGetsASavesFolderAndAFailedOpenIsRetried) {
    OV::Test::LogCapture log(Core::LogLevel::Info, "*");
    // A static can be read by a lambda that captures nothing; the fixture's member could not.
    static std::filesystem::path base;
    base = dir_.Path();
    SetUserDataSource([]() -> Core::Result<std::filesystem::path> { return base; });
    // A plain file with the folder's name makes the first open fail. Removing it lets the retry
    // succeed.
    OV::Test::WriteFile(dir_ / "saves", "a file where the folder should be");
    EXPECT_FALSE(OpenNativeSaves().Ok());
    EXPECT_EQ(g_NativeSaves.directory, dir_ / "saves");
    std::filesystem::remove(dir_ / "saves");
    ASSERT_TRUE(OpenNativeSaves().Ok());
    ASSERT_TRUE(OpenNativeSaves().Ok());
    const std::vector<std::string> lines = log.Messages(Core::LogLevel::Info, "save");
    // Two successful opens log the directory once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Native save directory: " + Core::PathToUtf8(dir_ / "saves")), 1);
    EXPECT_FALSE(HasNativeSaves());
    // The content is not a valid save, so presence is judged without decoding the file.
    OV::Test::WriteFile(dir_ / "saves" / "slot42.ovsave", "whatever the slot holds");
    EXPECT_TRUE(HasNativeSaves());
}

TEST_F(NativeSavesTest, SelectedContainerIsRequiredAndEndingStagingKeepsItsError) {
    EXPECT_DEATH((LogToConsole(), GetSelectedContainer()), "Container access without a selected native file");
    g_NativeSaves.containerSelected = 1;
    g_NativeSaves.selectedContainer.misc[0].definition = 9;
    EXPECT_EQ(GetSelectedContainer().misc[0].definition, 9);
    // Releasing clears the flag and leaves the data, so the flag alone tells whether the container
    // may be used.
    ReleaseSelectedContainer();
    EXPECT_EQ(g_NativeSaves.containerSelected, 0);
    EXPECT_EQ(g_NativeSaves.selectedContainer.misc[0].definition, 9);

    // Outside the ending no clear-game state can be built: the text is kept for the save.
    OV::Test::LogCapture log(Core::LogLevel::Info, "*");
    StageEndingClearSave();
    EXPECT_EQ(g_NativeSaves.endingClearStaged, 0);
    EXPECT_FALSE(g_NativeSaves.endingClearError.empty());
    EXPECT_TRUE(log.Has("Cannot stage ending clear save: " + g_NativeSaves.endingClearError));
}

}  // namespace
}  // namespace OV::Game::Save
