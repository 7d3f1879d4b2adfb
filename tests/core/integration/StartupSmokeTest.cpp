// OV.Desktop as a program: its start-up messages and exit codes without a display,
// and a real window under a virtual X server.

#include "core/Process.h"
#include "support/Fifo.h"
#include "support/RoomFileBuilder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using OV::Test::TempDir;

namespace {

const std::string kDesktop = std::string(OV_TEST_BIN_DIR) + "/OV.Desktop";

struct Outcome {
    int32_t exitCode = -1;
    std::string output;
};

// The old log is removed first, so a program that prints nothing gives an empty output and not the
// text of the run before. If the program cannot be run at all, the failure is recorded and the
// exit code stays -1, which no expected row uses.
Outcome RunProgram(const std::vector<std::string>& arguments, const TempDir& temp) {
    const std::filesystem::path log = temp / "output.txt";
    std::filesystem::remove(log);
    OV::Core::Result<int32_t> code = OV::Core::RunProcess(arguments, log);
    EXPECT_TRUE(code.Ok()) << code.ErrorText();
    Outcome outcome;
    outcome.exitCode = code.Ok() ? *code : -1;
    if (std::filesystem::exists(log)) outcome.output = OV::Test::ReadFile(log);
    return outcome;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string list = path;
    size_t start = 0;
    // Walks the colon-separated list. For "/usr/bin::/bin" the folders are "/usr/bin" (start 0),
    // an empty one (start 9), which is skipped, and "/bin" (start 10), after which no colon is
    // found and the loop ends. A list that ends in a colon makes start equal to the size; substr
    // still accepts that and yields an empty folder.
    while (start <= list.size()) {
        const size_t colon = list.find(':', start);
        const std::string folder = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return false;
}

class StartupSmokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The boot executable as zeros: enough for the module data to load; the title and
        // in-game program files as zeros: enough for the sessions to load them.
        const size_t bootBytes = 0x800 + 335872;
        std::string manifest = "lba\tsize\tform\tpath\n24\t" + std::to_string(bootBytes) + "\traw\tSLUS_077.13\n";
        std::filesystem::create_directories(temp_ / "data" / "disc");
        OV::Test::WriteFile(temp_ / "data" / "disc" / "SLUS_077.13", std::string(bootBytes, '\0'));
        struct Program {
            const char* name;
            uint32_t sector, bytes;
        };
        // The battle module as zeros too: the combat rules' module data reads it.
        std::filesystem::create_directories(temp_ / "data" / "disc" / "BATTLE");
        std::filesystem::create_directories(temp_ / "data" / "disc" / "ENDING");  // the ending's module data
        for (const Program& p : {Program{"TITLE.PRG", 256000, 555008}, Program{"BATTLE.PRG", 1100, 579584},
                                 Program{"BATTLE2.PRG", 1383, 8192}, Program{"BATTLE/BATTLE.PRG", 3000, 579584},
                                 Program{"ENDING/ENDING.PRG", 269000, 475136}}) {
            // The manifest row and the file come from the same entry, so the listed size and the
            // real size agree.
            manifest += std::to_string(p.sector) + "\t" + std::to_string(p.bytes) + "\traw\t" + p.name + "\n";
            OV::Test::WriteFile(temp_ / "data" / "disc" / p.name, std::string(p.bytes, '\0'));
        }
        // The zone a new game starts in, with one room.
        OV::Test::RoomDataFolder data;
        // The header line is cut off here; only the rows after the first line break are handed on,
        // to stand beside the rows of the zone.
        data.otherRows = manifest.substr(manifest.find('\n') + 1);
        OV::Test::RoomFileSpec room;
        room.sections[10] = std::string(88, '\0');
        data.AddZone(1, {}, {OV::Test::BuildRoomFile(room)});
        data.Write(temp_ / "data");
        // The environment is inherited by the programs that RunProgram starts. OV_DISC is cleared
        // so that a disc set in the developer's own shell cannot reach a run.
        setenv("OV_NO_MESSAGE_BOX", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("OV_DISC");
    }
    TempDir temp_;
};

TEST_F(StartupSmokeTest, MessagesAndExitCodesWithoutDisplay) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::string data = (temp_ / "data").string();
    struct Row {
        std::vector<std::string> arguments;
        int32_t exitCode;
        std::string output;
    };
    // The first row gives no data folder at all. The twenty-digit frame count exceeds the largest
    // unsigned 64-bit value, 18446744073709551615. The last row is a normal run of five frames,
    // which must end with 0 and print nothing, because the whole output is compared.
    const std::vector<Row> rows = {
        {{}, 1, "Game data not prepared: Open OV.Launcher and press Play to prepare your own game disc.\n"},
        {{"--log-level", "loud"}, 1, "--log-level expects trace, debug, info, warn, error, or off\n"},
        {{"--data", data, "--verification-log"}, 1,
         "Game startup failed: player observations/verification log require detailed logging\n"},
        {{"--data", data, "--frames", "99999999999999999999"}, 1,
         "Game startup failed: --frames value does not fit in 64 bits\n"},
        {{"--data", data, "--frames", "5", "--speed", "3x"}, 0, ""},
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments{kDesktop};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const Outcome outcome = RunProgram(arguments, temp_);
        EXPECT_EQ(outcome.exitCode, row.exitCode) << outcome.output;
        EXPECT_EQ(outcome.output, row.output);
    }
}

// A FIFO given as the disc, by option or by environment, whether as the image or as
// the BIN a CUE sheet names, is refused at once: the game starts without a disc.
TEST_F(StartupSmokeTest, AFifoGivenAsTheDiscIsRefusedWithoutWaiting) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::string data = (temp_ / "data").string();
    for (const char* name : {"fifo.bin", "fifo.iso", "fifo.chd"}) OV::Test::MakeFifo(temp_ / name);
    OV::Test::WriteFile(temp_ / "disc.cue", "FILE \"fifo.bin\" BINARY\n  TRACK 01 MODE2/2352\n");
    // "disc" is what the program is given and "fifo" is the pipe it would end up opening; they
    // differ for the CUE sheet, which names fifo.bin.
    const struct {
        const char* disc;
        const char* fifo;
        bool environment;
    } cases[] = {
        {"disc.cue", "fifo.bin", false}, {"fifo.iso", "fifo.iso", false}, {"fifo.chd", "fifo.chd", false},
        {"fifo.bin", "fifo.bin", false}, {"fifo.iso", "fifo.iso", true},  {"disc.cue", "fifo.bin", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.disc) + (c.environment ? " in OV_DISC" : " in --disc"));
        std::vector<std::string> arguments{kDesktop, "--data", data, "--frames", "5"};
        if (c.environment) {
            setenv("OV_DISC", (temp_ / c.disc).c_str(), 1);
        } else {
            arguments.insert(arguments.end(), {"--disc", (temp_ / c.disc).string()});
        }
        // Opening a FIFO for reading normally blocks until a writer appears, so the run is bounded
        // on the pipe itself and a program that waits shows up as a failure, not as a hung test.
        const Outcome outcome = OV::Test::CallBounded(temp_ / c.fifo, [&] { return RunProgram(arguments, temp_); });
        unsetenv("OV_DISC");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    }
}

TEST_F(StartupSmokeTest, RealWindowUnderVirtualXServer) {
    if (!OnPath("xvfb-run") || !OnPath("Xvfb")) GTEST_SKIP() << "xvfb-run is not installed";
    // The other tests set this variable to "dummy" in the same process; left in place, it would
    // keep SDL from opening a window on the virtual server.
    unsetenv("SDL_VIDEODRIVER");
    const std::filesystem::path shots = temp_ / "shots";
    // The option -a lets xvfb-run pick a free server number, so parallel runs do not collide. Of
    // the 20 frames only frame 12 is to be captured.
    const Outcome outcome = RunProgram({"xvfb-run", "-a", kDesktop, "--data", (temp_ / "data").string(), "--frames", "20",
                                 "--capture", shots.string(), "--at", "12", "--scripted", "--press", "3:Cross"},
                                temp_);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    // Stand-in rooms draw nothing: the capture is a black 320 x 240 picture.
    const std::string bmp = OV::Test::ReadFile(shots / "frame_12.bmp");
    // The reads below reach byte 23, so a short file must stop the test here.
    ASSERT_GT(bmp.size(), 26u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // Width and height are little-endian in the BMP header: 320 is the bytes 0x40, 0x01 and 240 is
    // 0xF0, 0x00. The casts matter because a signed char would turn 0xF0 into a negative number.
    EXPECT_EQ(uint8_t(bmp[18]) | uint8_t(bmp[19]) << 8, 320);
    EXPECT_EQ(uint8_t(bmp[22]) | uint8_t(bmp[23]) << 8, 240);
    EXPECT_FALSE(std::filesystem::exists(shots / "frame_11.bmp"));
}

}  // namespace
