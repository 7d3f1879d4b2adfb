// A stop of the game reaches the player with its reason whatever the log level: the
// game runs with its logging off, and the start-up's crash handlers carry the reason to
// standard error and the error message box (OV_NO_MESSAGE_BOX=1: standard error only).
#include "core/CrashHandler.h"
#include "core/Log.h"
#include "core/host/HostServices.h"
#include "game/ai/AiNavigation.h"
#include "game/base/GameHeap.h"
#include "game/effects/EffectErrors.h"
#include "render/math/FixedMath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace OV::Game {
namespace {

// As OV.Desktop starts: its crash handlers, logging off.
void StartAsTheGame() {
    setenv("OV_NO_MESSAGE_BOX", "1", 1);
    Core::DefaultHostServices().installCrashHandlers();
    Core::SetLogLevel(Core::LogLevel::Off);
    Core::SetConsoleLogLevel(Core::LogLevel::Off);
}

// Ends in the terminate handler with the exception in flight, as an uncaught one does.
void TerminateWithAnException() {
    try {
        throw std::runtime_error("the frame loop lost its window");
    } catch (...) {
        std::terminate();
    }
}

TEST(GameStopDeathTest, EveryStopNamesItsReasonWithLoggingOff) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        void (*stop)();
        const char* shown;  // a pattern of standard error
    };
    const Case cases[] = {
        {"AI", [] { IsAiTileFree(nullptr, 0); }, "Game stopped: AI ground navigation requires state\n"},
        {"effects", [] { FatalEffectsError("effect instance table is damaged"); },
         "Game stopped: effect instance table is damaged\n"},
        {"heap", [] {
             static int outside = 0;
             GameHeapFreeTop(&outside);
         },
         "Game stopped: game heap: free of 0x[0-9a-f]+ outside the heap\n"},
        {"math", [] { Render::SquareVector(nullptr, nullptr); },
         "Game stopped: Vector square requires input and output\n"},
        {"uncaught exception", [] { TerminateWithAnException(); },
         "Game stopped: uncaught exception: the frame loop lost its window\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                StartAsTheGame();
                c.stop();
            },
            testing::ExitedWithCode(Core::kFatalExitCode), c.shown)
            << c.name;
    }
}

TEST(GameStopDeathTest, WithoutTheGamesNoticeTheReasonIsALogLine) {
    EXPECT_EXIT(
        {
            Core::SetLogLevel(Core::LogLevel::Off);
            Core::InstallCrashHandlers();
            Core::FatalStop("ai", "AI ground direction has an invalid delta");
        },
        testing::ExitedWithCode(Core::kFatalExitCode),
        "\\[error\\] \\[tick=0\\] ai: AI ground direction has an invalid delta\n"
        "\\[warn\\] \\[tick=0\\] stack: runtime abort");
}

}  // namespace
}  // namespace OV::Game
